/*
 * Shows an on half, an off half and a thumb that slide together behind a mask, and turns taps and
 * drags into an on or off state. ControlSwitchSprite holds the pictures and places them all from
 * one number, the slider offset, which runs from _offPosition up to _onPosition. ControlSwitch
 * holds the state and handles touches: a drag writes the offset directly, while setOn moves it to
 * one of the ends, at once or through a tween, and sends VALUE_CHANGED.
 */
#include "extension/controls/ControlSwitch.h"

#include "base/Log.h"
#include "core/Touch.h"
#include "renderer/Texture2D.h"
#include "scene2d/ClippingNode.h"
#include "text/Label.h"

namespace cairn {
namespace extension {

CAIRN_DRAWN_RECT_UNKNOWN(ControlSwitchSprite, "its parts draw through a clipping node's stencil");

namespace {
// The new object is retained before the old one is released, so it survives even if the old one
// held its last reference.
template <class T>
void controlSwitchSwap(T*& slot, T* object) {
    if (slot == object) return;
    CC_SAFE_RETAIN(object);
    CC_SAFE_RELEASE(slot);
    slot = object;
}
}  // namespace

ControlSwitchSprite* ControlSwitchSprite::create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite,
                                                 Sprite* thumbSprite, Label* onLabel, Label* offLabel) {
    auto* s = new ControlSwitchSprite();
    if (s->initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

ControlSwitchSprite::ControlSwitchSprite() = default;

ControlSwitchSprite::~ControlSwitchSprite() {
    CC_SAFE_RELEASE(_maskTexture);
    CC_SAFE_RELEASE(_onSprite);
    CC_SAFE_RELEASE(_offSprite);
    CC_SAFE_RELEASE(_thumbSprite);
    CC_SAFE_RELEASE(_onLabel);
    CC_SAFE_RELEASE(_offLabel);
    CC_SAFE_RELEASE(_clipperStencil);
}

bool ControlSwitchSprite::initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite,
                                             Sprite* thumbSprite, Label* onLabel, Label* offLabel) {
    if (!maskSprite || !maskSprite->getTexture() || !onSprite || !offSprite || !thumbSprite) {
        log("ControlSwitch: a part is missing (mask %s, on %s, off %s, thumb %s)", maskSprite ? "set" : "missing",
            onSprite ? "set" : "missing", offSprite ? "set" : "missing", thumbSprite ? "set" : "missing");
        return false;
    }
    Texture2D* mask = maskSprite->getTexture();
    if (!Sprite::initWithTexture(mask)) return false;
    _onPosition = 0;
    // The offset is 0 when on and negative when off. With an on half 100 wide and a thumb 40 wide
    // it is 20 - 100 = -80, which puts the thumb's centre at x 20 and its left edge at 0.
    _offPosition = thumbSprite->getContentSize().width / 2 - onSprite->getContentSize().width;
    _sliderXPosition = _onPosition;
    setOnSprite(onSprite);
    setOffSprite(offSprite);
    setThumbSprite(thumbSprite);
    setOnSideLabel(onLabel);
    setOffSideLabel(offLabel);

    ClippingNode* clipper = ClippingNode::create();
    // The mask's texture also serves as the stencil, so the parts show only where its alpha passes
    // the threshold.
    Sprite* stencil = Sprite::createWithTexture(mask);
    if (!clipper || !stencil) return false;
    controlSwitchSwap(_clipperStencil, stencil);
    clipper->setAlphaThreshold(kAlphaThreshold);
    clipper->setStencil(stencil);
    // The order of adding is the drawing order: halves first, then labels, and the thumb last so
    // that it covers the seam between the halves. Labels are optional.
    clipper->addChild(onSprite);
    clipper->addChild(offSprite);
    if (onLabel) clipper->addChild(onLabel);
    if (offLabel) clipper->addChild(offLabel);
    clipper->addChild(thumbSprite);
    addChild(clipper);
    // A plain pointer without a retain; the clipper lives as a child of this sprite.
    _clipper = clipper;

    // Must come before needsLayout, which returns early as long as there is no mask texture.
    setMaskTexture(mask);
    setContentSize(mask->getContentSize());
    needsLayout();
    return true;
}

void ControlSwitchSprite::setMaskTexture(Texture2D* texture) { controlSwitchSwap(_maskTexture, texture); }
void ControlSwitchSprite::setOnSprite(Sprite* sprite) { controlSwitchSwap(_onSprite, sprite); }
void ControlSwitchSprite::setOffSprite(Sprite* sprite) { controlSwitchSwap(_offSprite, sprite); }
void ControlSwitchSprite::setThumbSprite(Sprite* sprite) { controlSwitchSwap(_thumbSprite, sprite); }
void ControlSwitchSprite::setOnSideLabel(Label* label) { controlSwitchSwap(_onLabel, label); }
void ControlSwitchSprite::setOffSideLabel(Label* label) { controlSwitchSwap(_offLabel, label); }

// Called by the ActionTween that setOn starts, once for each step of the slide. The key is
// ignored, as the offset is the one value tweened here.
void ControlSwitchSprite::updateTweenAction(float value, const std::string&) { setSliderXPosition(value); }

void ControlSwitchSprite::needsLayout() {
    if (!_onSprite || !_offSprite || !_thumbSprite || !_maskTexture) return;
    const Size on = _onSprite->getContentSize();
    const Size off = _offSprite->getContentSize();
    const Size thumb = _thumbSprite->getContentSize();
    const Size mask = _maskTexture->getContentSize();
    const float s = _sliderXPosition;
    // Everything is shifted by the same offset, so the parts keep their distances. The halves meet
    // at on.width + s, which is also the thumb's centre: with an on half 100 wide that is x 100 at
    // offset 0 and x 20 at -80.
    _onSprite->setPosition(Vec2(on.width / 2 + s, on.height / 2));
    _offSprite->setPosition(Vec2(on.width + off.width / 2 + s, off.height / 2));
    _thumbSprite->setPosition(Vec2(on.width + s, mask.height / 2));
    if (_clipperStencil) _clipperStencil->setPosition(Vec2(mask.width / 2, mask.height / 2));
    if (_onLabel) {
        _onLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
        // The labels sit a sixth of the thumb's width away from the seam, on to the left and off
        // to the right, as the thumb covers part of each half. A thumb 60 wide moves them by 10.
        _onLabel->setPosition(Vec2(_onSprite->getPosition().x - thumb.width / 6, on.height / 2));
    }
    if (_offLabel) {
        _offLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
        _offLabel->setPosition(Vec2(_offSprite->getPosition().x + thumb.width / 6, off.height / 2));
    }
    setFlippedY(true);
}

// Holds the offset between the two ends, so neither a drag nor a tween can pull the halves out of
// the mask. With ends of -80 and 0, -90 becomes -80 and 15 becomes 0.
void ControlSwitchSprite::setSliderXPosition(float x) {
    if (x <= _offPosition)
        x = _offPosition;
    else if (x >= _onPosition)
        x = _onPosition;
    _sliderXPosition = x;
    needsLayout();
}

ControlSwitch* ControlSwitch::create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite) {
    return create(maskSprite, onSprite, offSprite, thumbSprite, nullptr, nullptr);
}

ControlSwitch* ControlSwitch::create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                                     Label* onLabel, Label* offLabel) {
    auto* s = new ControlSwitch();
    if (s->initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

ControlSwitch::ControlSwitch() { declareDrawnRect<ControlSwitch>(DrawnRect::NOTHING); }

ControlSwitch::~ControlSwitch() { CC_SAFE_RELEASE(_switchSprite); }

bool ControlSwitch::initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite) {
    return initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, nullptr, nullptr);
}

bool ControlSwitch::initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                                       Label* onLabel, Label* offLabel) {
    if (!Control::init()) return false;
    _on = true;
    // A switch initialised again lets the sprite of the first go.
    if (_switchSprite) {
        // Taken off the parent before the reference is dropped, or the old sprite would stay on
        // screen under the new one.
        _switchSprite->removeFromParent();
        CC_SAFE_RELEASE_NULL(_switchSprite);
    }
    _switchSprite = ControlSwitchSprite::create(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel);
    if (!_switchSprite) return false;
    // create hands back an autoreleased sprite, so the switch takes its own reference, which its
    // destructor gives back.
    _switchSprite->retain();
    const Size size = _switchSprite->getContentSize();
    _switchSprite->setPosition(Vec2(size.width / 2, size.height / 2));
    addChild(_switchSprite);
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(size);
    return true;
}

void ControlSwitch::setOn(bool isOn) { setOn(isOn, false); }

// The state changes and the event goes out at once, even when animated, so listeners hear of it
// before the thumb arrives. The event is also sent when the state was already the one asked for.
void ControlSwitch::setOn(bool isOn, bool animated) {
    _on = isOn;
    if (_switchSprite) {
        const float to = _on ? _switchSprite->getOnPosition() : _switchSprite->getOffPosition();
        if (animated)
            _switchSprite->runAction(
                ActionTween::create(kSlideDuration, "sliderXPosition", _switchSprite->getSliderXPosition(), to));
        else
            _switchSprite->setSliderXPosition(to);
    }
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

void ControlSwitch::setEnabled(bool enabled) {
    _enabled = enabled;
    if (_switchSprite) _switchSprite->setOpacity(enabled ? 255 : 128);
}

Vec2 ControlSwitch::locationFromTouch(Touch* touch) {
    if (!touch) return Vec2::ZERO;
    return convertToNodeSpace(touch->getLocation());
}

bool ControlSwitch::onTouchBegan(Touch* touch, Event*) {
    if (!_switchSprite || !isTouchInside(touch) || !isEnabled() || !isVisible()) return false;
    _moved = false;
    Vec2 location = locationFromTouch(touch);
    // Remembers where the thumb was grabbed, so it doesn't jump to the finger. At offset -80 a
    // touch at x 30 stores 110; moving to x 70 then gives 70 - 110 = -40.
    _initialTouchXPosition = location.x - _switchSprite->getSliderXPosition();
    _switchSprite->getThumbSprite()->setColor(Color3B(166, 166, 166));
    _switchSprite->needsLayout();
    return true;
}

void ControlSwitch::onTouchMoved(Touch* touch, Event*) {
    if (!_switchSprite || !touch) return;
    Vec2 location = locationFromTouch(touch);
    // One move event is enough to make the touch a drag; finishTouch then goes by the finger's
    // place instead of toggling.
    _moved = true;
    _switchSprite->setSliderXPosition(location.x - _initialTouchXPosition);
}

// After a drag the half under the finger decides: in a switch 120 wide, x 59 means off and x 60
// means on. Without a move the state is simply flipped. Either way setOn slides the thumb fully to
// its end.
void ControlSwitch::finishTouch(Touch* touch) {
    if (!_switchSprite || !touch) return;
    Vec2 location = locationFromTouch(touch);
    _switchSprite->getThumbSprite()->setColor(Color3B(255, 255, 255));
    if (_moved)
        setOn(!(location.x < _switchSprite->getContentSize().width / 2), true);
    else
        setOn(!_on, true);
}

void ControlSwitch::onTouchEnded(Touch* touch, Event*) { finishTouch(touch); }
// A cancelled touch settles like a lifted one, so the thumb is not left grey or stuck between the
// two ends.
void ControlSwitch::onTouchCancelled(Touch* touch, Event*) { finishTouch(touch); }

}  // namespace extension
}  // namespace cairn
