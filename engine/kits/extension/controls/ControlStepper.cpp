/*
 * Steps a number up or down from touches on two halves, once on release and repeatedly while the
 * finger is held. A touch picks the half in updateLayoutUsingTouchLocation, which stores it in
 * _touchedPart; the scheduled update reads that and steps until the finger leaves, lifts or is
 * cancelled. Both ways of stepping end in setValueWithSendingEvent, which clamps or wraps the
 * value, recolours the labels and sends VALUE_CHANGED if asked.
 */
#include "extension/controls/ControlStepper.h"

#include "base/Log.h"
#include "core/Touch.h"
#include "scene2d/Sprite.h"
#include "text/Label.h"

namespace cairn {
namespace extension {

namespace {
const Color3B kControlStepperLabelEnabled(55, 55, 55);
const Color3B kControlStepperLabelDisabled(147, 147, 147);
const Color3B kControlStepperPressed(166, 166, 166);
const Color3B kControlStepperWhite(255, 255, 255);

// Serves sprites and labels alike. Retaining before releasing keeps the new object alive even if
// the old one held its last reference.
template <class T>
void controlStepperSwap(T*& slot, T* object) {
    if (slot == object) return;
    CC_SAFE_RETAIN(object);
    CC_SAFE_RELEASE(slot);
    slot = object;
}
}  // namespace

ControlStepper* ControlStepper::create(Sprite* minusSprite, Sprite* plusSprite) {
    auto* s = new ControlStepper();
    if (s->initWithMinusSpriteAndPlusSprite(minusSprite, plusSprite)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

ControlStepper::ControlStepper() { declareDrawnRect<ControlStepper>(DrawnRect::NOTHING); }

ControlStepper::~ControlStepper() {
    // Takes the repeat off the scheduler before the members it works on are released.
    unscheduleAllCallbacks();
    CC_SAFE_RELEASE(_minusSprite);
    CC_SAFE_RELEASE(_plusSprite);
    CC_SAFE_RELEASE(_minusLabel);
    CC_SAFE_RELEASE(_plusLabel);
}

bool ControlStepper::initWithMinusSpriteAndPlusSprite(Sprite* minusSprite, Sprite* plusSprite) {
    if (!minusSprite || !plusSprite) {
        log("ControlStepper: the %s sprite is missing", minusSprite ? "plus" : "minus");
        return false;
    }
    if (!Control::init()) return false;
    // The defaults are 0 to 100 in steps of 1, starting at 0. They are written straight to the
    // fields, so init sends no event.
    _continuous = true;
    _autorepeat = true;
    _wraps = false;
    _minimumValue = 0;
    _maximumValue = 100;
    _value = 0;
    _stepValue = 1;
    setIgnoreAnchorPointForPosition(false);

    const Size minusSize = minusSprite->getContentSize();
    setMinusSprite(minusSprite);
    minusSprite->setPosition(Vec2(minusSize.width / 2, minusSize.height / 2));
    addChild(minusSprite);
    // A label that can't be made is simply left out; the other methods test for null before they
    // colour it.
    Label* minusLabel = Label::createWithSystemFont("-", "CourierNewPSMT", 40);
    setMinusLabel(minusLabel);
    if (minusLabel) {
        // The value starts at the minimum, so minus begins greyed out and plus does not.
        minusLabel->setColor(kControlStepperLabelDisabled);
        minusLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
        minusLabel->setPosition(Vec2(minusSize.width / 2, minusSize.height / 2));
        minusSprite->addChild(minusLabel);
    }

    const Size plusSize = plusSprite->getContentSize();
    setPlusSprite(plusSprite);
    // Starts where the minus half ends and shares its vertical centre. Halves of 40 by 30 and 50
    // by 36 put plus at (65, 15), and the control becomes 90 by 36.
    plusSprite->setPosition(Vec2(minusSize.width + plusSize.width / 2, minusSize.height / 2));
    addChild(plusSprite);
    Label* plusLabel = Label::createWithSystemFont("+", "CourierNewPSMT", 40);
    setPlusLabel(plusLabel);
    if (plusLabel) {
        plusLabel->setColor(kControlStepperLabelEnabled);
        plusLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
        plusLabel->setPosition(Vec2(plusSize.width / 2, plusSize.height / 2));
        plusSprite->addChild(plusLabel);
    }

    Rect maxRect = ControlUtils::rectUnion(minusSprite->getBoundingBox(), plusSprite->getBoundingBox());
    setContentSize(Size(minusSize.width + plusSize.width, maxRect.size.height));
    return true;
}

void ControlStepper::setMinusSprite(Sprite* sprite) { controlStepperSwap(_minusSprite, sprite); }
void ControlStepper::setPlusSprite(Sprite* sprite) { controlStepperSwap(_plusSprite, sprite); }
void ControlStepper::setMinusLabel(Label* label) { controlStepperSwap(_minusLabel, label); }
void ControlStepper::setPlusLabel(Label* label) { controlStepperSwap(_plusLabel, label); }

void ControlStepper::setWraps(bool wraps) {
    _wraps = wraps;
    // With wrapping on, a step is possible at both limits, so neither label is grey. It has to be
    // done here because setValueWithSendingEvent leaves the colours alone while wrapping; once
    // wrapping is off, the setValue below colours them again.
    if (_wraps) {
        if (_minusLabel) _minusLabel->setColor(kControlStepperLabelEnabled);
        if (_plusLabel) _plusLabel->setColor(kControlStepperLabelEnabled);
    }
    setValue(_value);
}

// Setting the value again pulls it inside the new limit, updates the labels and sends
// VALUE_CHANGED, even if the value did not move.
void ControlStepper::setMinimumValue(double minimumValue) {
    _minimumValue = minimumValue;
    setValue(_value);
}

void ControlStepper::setMaximumValue(double maximumValue) {
    _maximumValue = maximumValue;
    setValue(_value);
}

void ControlStepper::setValue(double value) { setValueWithSendingEvent(value, true); }

void ControlStepper::setValueWithSendingEvent(double value, bool send) {
    // Wrapping jumps to the opposite limit and drops the excess. In 0 to 100 with a step of 7,
    // going up from 98 gives 105, which becomes 0 with wrapping and 100 without.
    if (value < _minimumValue)
        value = _wraps ? _maximumValue : _minimumValue;
    else if (value > _maximumValue)
        value = _wraps ? _minimumValue : _maximumValue;
    _value = value;
    if (!_wraps) {
        // The exact comparison of doubles works after a clamp, since the value is then a copy of
        // the limit itself.
        if (_minusLabel)
            _minusLabel->setColor(value == _minimumValue ? kControlStepperLabelDisabled : kControlStepperLabelEnabled);
        if (_plusLabel)
            _plusLabel->setColor(value == _maximumValue ? kControlStepperLabelDisabled : kControlStepperLabelEnabled);
    }
    if (send) sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

void ControlStepper::startAutorepeat() {
    // update counts before it tests, so starting at -1 makes its first call see 0 and step at
    // once.
    _autorepeatCount = -1;
    schedule(CC_SCHEDULE_SELECTOR(ControlStepper::update), kAutorepeatInterval, CC_REPEAT_FOREVER, kAutorepeatDelay);
}

void ControlStepper::stopAutorepeat() { unschedule(CC_SCHEDULE_SELECTOR(ControlStepper::update)); }

void ControlStepper::update(float) {
    // The count only tells the first repeats from the later ones.
    if (_autorepeatCount < kAutorepeatIncreaseTimeIncrement) _autorepeatCount++;
    // Below twelve only each third tick steps: counts 0, 3, 6 and 9. From 12 on the count stands
    // still and each tick steps, so the repeat speeds up after about 2.25 s of holding.
    if (_autorepeatCount < kAutorepeatIncreaseTimeIncrement && _autorepeatCount % 3 != 0) return;
    if (_touchedPart == Part::MINUS)
        setValueWithSendingEvent(_value - _stepValue, _continuous);
    else if (_touchedPart == Part::PLUS)
        setValueWithSendingEvent(_value + _stepValue, _continuous);
}

void ControlStepper::updateLayoutUsingTouchLocation(Vec2 location) {
    if (!_minusSprite || !_plusSprite) return;
    const float w = _minusSprite->getContentSize().width;
    // The border belongs to plus: with a minus half 40 wide, x 39 is minus and x 40 is plus. A
    // half whose limit is reached is not picked, so the repeat has nothing to step.
    if (location.x < w && _value > _minimumValue) {
        _touchedPart = Part::MINUS;
        _minusSprite->setColor(kControlStepperPressed);
        _plusSprite->setColor(kControlStepperWhite);
    } else if (location.x >= w && _value < _maximumValue) {
        _touchedPart = Part::PLUS;
        _minusSprite->setColor(kControlStepperWhite);
        _plusSprite->setColor(kControlStepperPressed);
    } else {
        _touchedPart = Part::NONE;
        _minusSprite->setColor(kControlStepperWhite);
        _plusSprite->setColor(kControlStepperWhite);
    }
}

bool ControlStepper::onTouchBegan(Touch* touch, Event*) {
    if (!_minusSprite || !isTouchInside(touch) || !isEnabled() || !isVisible()) return false;
    // The half is chosen before the repeat starts, because update acts on _touchedPart.
    updateLayoutUsingTouchLocation(getTouchLocation(touch));
    _touchInsideFlag = true;
    if (_autorepeat) startAutorepeat();
    return true;
}

void ControlStepper::onTouchMoved(Touch* touch, Event*) {
    if (!_minusSprite || !touch) return;
    if (isTouchInside(touch)) {
        updateLayoutUsingTouchLocation(getTouchLocation(touch));
        // Restarts the repeat only when the finger comes back in. Doing so on each move would
        // reset the count and the delay, and a slightly moving finger would never repeat.
        if (!_touchInsideFlag) {
            _touchInsideFlag = true;
            if (_autorepeat) startAutorepeat();
        }
    } else {
        _touchInsideFlag = false;
        _touchedPart = Part::NONE;
        _minusSprite->setColor(kControlStepperWhite);
        _plusSprite->setColor(kControlStepperWhite);
        if (_autorepeat) stopAutorepeat();
    }
}

void ControlStepper::endPress() {
    if (!_minusSprite) return;
    _minusSprite->setColor(kControlStepperWhite);
    _plusSprite->setColor(kControlStepperWhite);
    if (_autorepeat) stopAutorepeat();
}

void ControlStepper::onTouchEnded(Touch* touch, Event*) {
    if (!_minusSprite) return;
    // The repeat is stopped before the final step, which comes on top of the steps a hold has
    // made.
    endPress();
    if (touch && isTouchInside(touch)) {
        Vec2 location = getTouchLocation(touch);
        // The side comes from the finger and not from _touchedPart, which is NONE when pressing
        // towards a reached limit. So with wrapping on, a tap on plus at 100 still goes to 0.
        setValue(_value + ((location.x < _minusSprite->getContentSize().width) ? (0.0 - _stepValue) : _stepValue));
    }
}

void ControlStepper::onTouchCancelled(Touch*, Event*) {
    // Without this the repeat stays scheduled and steps for ever.
    endPress();
    _touchInsideFlag = false;
    _touchedPart = Part::NONE;
}

}  // namespace extension
}  // namespace cairn
