/*
 * Converts between a point on a round panel and a pair of saturation and brightness, using a
 * square box inside the panel. Touches go through checkSliderPosition, which accepts points within
 * the circle, lets updateSliderPosition work out the values and then sends VALUE_CHANGED.
 * updateDraggerWithHSV runs the same calculation from given values but sends nothing, so an owner
 * can move the dragger silently. updateWithHSV changes only the panel's tint.
 */
#include "extension/controls/ControlSaturationBrightnessPicker.h"

#include <cmath>

#include "base/Log.h"
#include "scene2d/Sprite.h"
#include "base/MathBase.h"

namespace cairn {
namespace extension {

ControlSaturationBrightnessPicker* ControlSaturationBrightnessPicker::create(Node* target, Vec2 pos) {
    auto* p = new ControlSaturationBrightnessPicker();
    if (p->initWithTargetAndPos(target, pos)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

ControlSaturationBrightnessPicker::ControlSaturationBrightnessPicker() {
    declareDrawnRect<ControlSaturationBrightnessPicker>(DrawnRect::NOTHING);
}

// The four sprites are borrowed: this class neither retains nor releases them, and the target's
// child list holds them. The pointers are therefore just cleared.
ControlSaturationBrightnessPicker::~ControlSaturationBrightnessPicker() {
    removeAllChildrenWithCleanup(true);
    _background = _overlay = _shadow = _slider = nullptr;
}

bool ControlSaturationBrightnessPicker::initWithTargetAndPos(Node* target, Vec2 pos) {
    if (!target) {
        log("ControlSaturationBrightnessPicker: no target for the images");
        return false;
    }
    if (!Control::init()) return false;
    static const char* const names[] = {"colourPickerBackground.png", "colourPickerOverlay.png",
                                        "colourPickerShadow.png", "colourPicker.png"};
    Sprite* sprites[4] = {};
    for (int i = 0; i < 4; ++i) {
        // The three panel layers share their lower left corner at pos, while the slider is
        // anchored at its centre so that its position is the point picked.
        sprites[i] = ControlUtils::addSpriteFromFrameName(names[i], target, pos, i < 3 ? Vec2::ZERO : Vec2(0.5f, 0.5f));
        if (!sprites[i]) {
            log("ControlSaturationBrightnessPicker: the frame \"%s\" is missing", names[i]);
            // Takes back the images already added, so a failed init leaves the target as it was.
            for (int j = 0; j < i; ++j) target->removeChild(sprites[j], true);
            return false;
        }
    }
    _background = sprites[0];
    _overlay = sprites[1];
    _shadow = sprites[2];
    _slider = sprites[3];
    _startPos = pos;
    _boxPos = 35;
    // The box is half as wide as the panel: 160 points give a box of 80, starting 35 points in
    // from the panel's corner on both axes.
    _boxSize = saturatingCast<int>(_background->getContentSize().width / 2);
    return true;
}

void ControlSaturationBrightnessPicker::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    if (_slider) _slider->setOpacity(enabled ? 255 : 128);
}

// Tints the panel with the hue at full saturation and brightness; the values passed in for those
// two are ignored.
void ControlSaturationBrightnessPicker::updateWithHSV(HSV hsv) {
    if (!_background) return;
    HSV pure = hsv;
    pure.s = 1;
    pure.v = 1;
    RGBA rgb = ControlUtils::rgbFromHsv(pure);
    _background->setColor(Color3B(saturatingCast<uint8_t>(rgb.r * 255), saturatingCast<uint8_t>(rgb.g * 255),
                                  saturatingCast<uint8_t>(rgb.b * 255)));
}

// Saturation runs from right to left and brightness upwards. With a box of 80, saturation 1 and
// brightness 0.5 land on the box's left edge, 40 points above its bottom.
void ControlSaturationBrightnessPicker::updateDraggerWithHSV(HSV hsv) {
    if (!_background) return;
    Vec2 pos(_startPos.x + _boxPos + _boxSize * (1 - static_cast<float>(hsv.s)),
             _startPos.y + _boxPos + _boxSize * static_cast<float>(hsv.v));
    updateSliderPosition(pos);
}

void ControlSaturationBrightnessPicker::updateSliderPosition(Vec2 p) {
    const Rect box = _background->getBoundingBox();
    const Vec2 centre(_startPos.x + box.size.width / 2, _startPos.y + box.size.height / 2);
    const float dx = p.x - centre.x;
    const float dy = p.y - centre.y;
    const float radius = box.size.width / 2;
    // Pulls a point outside the circle back to the rim along the same angle. Touches arrive
    // already inside, so this matters for positions computed from HSV values.
    if (std::sqrt(dx * dx + dy * dy) > radius) {
        const float angle = std::atan2(dy, dx);
        p = Vec2(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
    }
    // The slider is placed before the clamping to the box, so it can rest in the round area
    // outside the box while the values stay at the box's limits.
    _slider->setPosition(p);

    const float left = _startPos.x + _boxPos;
    const float bottom = _startPos.y + _boxPos;
    if (p.x < left)
        p.x = left;
    else if (p.x > left + _boxSize - 1)
        p.x = left + _boxSize - 1;
    if (p.y < bottom)
        p.y = bottom;
    else if (p.y > bottom + _boxSize)
        p.y = bottom + _boxSize;
    // A panel under two points wide has no box: keep the values finite.
    if (_boxSize <= 0) {
        _saturation = 1;
        _brightness = 0;
        return;
    }
    // In a box of 80, a point 20 right of the left edge and 60 above the bottom gives 0.75 for
    // both. As x stops one point before the right edge, saturation ends at 1 - 79/80 = 0.0125,
    // while brightness covers 0 to 1 in full.
    _saturation = 1.0f - std::fabs((left - p.x) / _boxSize);
    _brightness = std::fabs((bottom - p.y) / _boxSize);
}

bool ControlSaturationBrightnessPicker::checkSliderPosition(Vec2 location) {
    if (!_background) return false;
    const Rect box = _background->getBoundingBox();
    const Vec2 centre(_startPos.x + box.size.width / 2, _startPos.y + box.size.height / 2);
    const float dx = location.x - centre.x;
    const float dy = location.y - centre.y;
    if (std::sqrt(dx * dx + dy * dy) <= box.size.width / 2) {
        // The values are updated before the event goes out, because the handler reads them back
        // from this picker.
        updateSliderPosition(location);
        sendActionsForControlEvents(EventType::VALUE_CHANGED);
        return true;
    }
    return false;
}

bool ControlSaturationBrightnessPicker::onTouchBegan(Touch* touch, Event*) {
    if (!isEnabled() || !isVisible()) return false;
    return checkSliderPosition(getTouchLocation(touch));
}

// A move outside the circle is ignored, so the last values stand until the finger comes back in.
void ControlSaturationBrightnessPicker::onTouchMoved(Touch* touch, Event*) {
    checkSliderPosition(getTouchLocation(touch));
}

}  // namespace extension
}  // namespace cairn
