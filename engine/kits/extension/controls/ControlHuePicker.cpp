/*
 * Turns a touch on a ring into a hue from 0 to 360 degrees and places a slider image to match.
 * Touches pass from checkSliderPosition, which tests the ring, to updateSliderPosition, which
 * converts the angle, calls setHue and then sends VALUE_CHANGED. setHue and setHuePercentage send
 * nothing themselves, so an owner can set the hue without being called back.
 */
#include "extension/controls/ControlHuePicker.h"

#include <cmath>

#include "base/Log.h"
#include "scene2d/Sprite.h"

namespace cairn {
namespace extension {

ControlHuePicker* ControlHuePicker::create(Node* target, Vec2 pos) {
    auto* p = new ControlHuePicker();
    if (p->initWithTargetAndPos(target, pos)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

ControlHuePicker::ControlHuePicker() { declareDrawnRect<ControlHuePicker>(DrawnRect::NOTHING); }

// Drops only this picker's references; the two images remain children of the target they were
// added to.
ControlHuePicker::~ControlHuePicker() {
    removeAllChildrenWithCleanup(true);
    CC_SAFE_RELEASE(_background);
    CC_SAFE_RELEASE(_slider);
}

bool ControlHuePicker::initWithTargetAndPos(Node* target, Vec2 pos) {
    if (!target) {
        log("ControlHuePicker: no target for the images");
        return false;
    }
    if (!Control::init()) return false;
    Sprite* background = ControlUtils::addSpriteFromFrameName("huePickerBackground.png", target, pos, Vec2::ZERO);
    Sprite* slider = ControlUtils::addSpriteFromFrameName("colourPicker.png", target, pos, Vec2(0.5f, 0.5f));
    if (!background || !slider) {
        log("ControlHuePicker: the frame \"%s\" is missing",
            background ? "colourPicker.png" : "huePickerBackground.png");
        // Whichever image was found is already a child of the target, so it is taken out again;
        // otherwise a failed init would leave a stray sprite there.
        if (background) target->removeChild(background, true);
        if (slider) target->removeChild(slider, true);
        return false;
    }
    setBackground(background);
    setSlider(slider);
    // The left edge at half height, the side on which hue 0 lies; the first setHue moves the
    // slider onto the ring.
    slider->setPosition(Vec2(pos.x, pos.y + background->getBoundingBox().size.height / 2));
    _startPos = pos;
    _hue = 0;
    _huePercentage = 0;
    return true;
}

void ControlHuePicker::setBackground(Sprite* sprite) {
    if (sprite == _background) return;
    CC_SAFE_RETAIN(sprite);
    CC_SAFE_RELEASE(_background);
    _background = sprite;
}

void ControlHuePicker::setSlider(Sprite* sprite) {
    if (sprite == _slider) return;
    CC_SAFE_RETAIN(sprite);
    CC_SAFE_RELEASE(_slider);
    _slider = sprite;
}

void ControlHuePicker::setHue(float hueValue) {
    _hue = hueValue;
    setHuePercentage(hueValue / 360.0f);
}

// Both fields are written from the percentage, so they agree whichever setter was used, and they
// are kept even when there are no images to move.
void ControlHuePicker::setHuePercentage(float percentage) {
    _huePercentage = percentage;
    _hue = percentage * 360.0f;
    if (!_background || !_slider) return;
    const Rect box = _background->getBoundingBox();
    const Vec2 centre(_startPos.x + box.size.width / 2, _startPos.y + box.size.height / 2);
    const float radius = box.size.width / 2 - 15;
    // Hue 0 points left and the angle grows counterclockwise. Hue 90 is a share of 0.25 and an
    // angle of -90 degrees, which puts the slider straight below the centre.
    const double angle = (percentage * 360.0 - 180.0) * M_PI / 180.0;
    _slider->setPosition(Vec2(centre.x + radius * static_cast<float>(std::cos(angle)),
                              centre.y + radius * static_cast<float>(std::sin(angle))));
}

void ControlHuePicker::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    if (_slider) _slider->setOpacity(enabled ? 255 : 128);
}

void ControlHuePicker::updateSliderPosition(Vec2 location) {
    const Rect box = _background->getBoundingBox();
    const Vec2 centre(_startPos.x + box.size.width / 2, _startPos.y + box.size.height / 2);
    // The inverse of the angle in setHuePercentage: a touch straight below the centre gives -90 +
    // 180 = hue 90. The half turn also lifts atan2's range of -180 to 180 up to 0 to 360.
    const double angle = std::atan2(location.y - centre.y, location.x - centre.x) * 180.0 / M_PI + 180.0;
    setHue(static_cast<float>(angle));
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

bool ControlHuePicker::checkSliderPosition(Vec2 location) {
    if (!_background) return false;
    const double dx = location.x + 10.0;
    const double dy = location.y;
    const double distance = std::sqrt(dx * dx + dy * dy);
    // A touch at (60, 0) is 70 away and counts; one at (40, 0) is 50 away and doesn't.
    if (distance > 59 && distance < 80) {
        updateSliderPosition(location);
        return true;
    }
    return false;
}

bool ControlHuePicker::onTouchBegan(Touch* touch, Event*) {
    if (!isEnabled() || !isVisible()) return false;
    return checkSliderPosition(getTouchLocation(touch));
}

// The ring test applies to moves as well: a finger that leaves the ring keeps the last hue, and
// the slider follows again once it returns.
void ControlHuePicker::onTouchMoved(Touch* touch, Event*) { checkSliderPosition(getTouchLocation(touch)); }

}  // namespace extension
}  // namespace cairn
