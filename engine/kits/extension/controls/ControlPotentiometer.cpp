/*
 * Runs a rotary knob whose state is _value within _minimumValue and _maximumValue. setValue is the
 * single place that clamps the value, turns the thumb, fills the progress timer and sends
 * VALUE_CHANGED. A drag works by differences: onTouchBegan stores the touch point in
 * _previousLocation, and each move adds the angle swept since that point and then stores the new
 * one. potentiometerBegan and potentiometerEnded handle the pressed look of the thumb.
 */
#include "extension/controls/ControlPotentiometer.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "core/Touch.h"
#include "scene2d/ProgressTimer.h"
#include "scene2d/Sprite.h"

namespace cairn {
namespace extension {

namespace {
// Retains the new object before releasing the old, so an object kept alive only through the old
// one survives. The early return leaves the count untouched when the same object is set again.
template <class T>
void controlPotentiometerSwap(T*& slot, T* object) {
    if (slot == object) return;
    CC_SAFE_RETAIN(object);
    CC_SAFE_RELEASE(slot);
    slot = object;
}
}  // namespace

ControlPotentiometer* ControlPotentiometer::create(const char* backgroundFile, const char* progressFile,
                                                   const char* thumbFile) {
    // A null name or a file that yields no sprite leaves its part null, and init then reports all
    // three parts in one log line.
    Sprite* track = backgroundFile ? Sprite::create(backgroundFile) : nullptr;
    Sprite* thumb = thumbFile ? Sprite::create(thumbFile) : nullptr;
    Sprite* progress = progressFile ? Sprite::create(progressFile) : nullptr;
    ProgressTimer* timer = progress ? ProgressTimer::create(progress) : nullptr;
    auto* knob = new ControlPotentiometer();
    if (knob->initWithTrackSprite_ProgressTimer_ThumbSprite(track, timer, thumb)) {
        knob->autorelease();
        return knob;
    }
    delete knob;
    return nullptr;
}

ControlPotentiometer::ControlPotentiometer() { declareDrawnRect<ControlPotentiometer>(DrawnRect::NOTHING); }

ControlPotentiometer::~ControlPotentiometer() {
    CC_SAFE_RELEASE(_thumbSprite);
    CC_SAFE_RELEASE(_progressTimer);
}

bool ControlPotentiometer::initWithTrackSprite_ProgressTimer_ThumbSprite(Sprite* trackSprite,
                                                                         ProgressTimer* progressTimer,
                                                                         Sprite* thumbSprite) {
    if (!trackSprite || !progressTimer || !thumbSprite) {
        log("ControlPotentiometer: a part is missing (track %s, progress %s, thumb %s)",
            trackSprite ? "set" : "missing", progressTimer ? "set" : "missing", thumbSprite ? "set" : "missing");
        return false;
    }
    if (!Control::init()) return false;
    setProgressTimer(progressTimer);
    setThumbSprite(thumbSprite);
    thumbSprite->setPosition(progressTimer->getPosition());
    // The z orders stack the thumb over the progress and the progress over the track, whatever the
    // order of these calls.
    addChild(thumbSprite, 2);
    addChild(progressTimer, 1);
    addChild(trackSprite);
    setContentSize(trackSprite->getContentSize());
    // The range has to be set before setValue: the fields start with both ends at 0, and setValue
    // clamps and scales by them.
    _minimumValue = 0.0f;
    _maximumValue = 1.0f;
    setValue(_minimumValue);
    return true;
}

void ControlPotentiometer::setThumbSprite(Sprite* sprite) { controlPotentiometerSwap(_thumbSprite, sprite); }
void ControlPotentiometer::setProgressTimer(ProgressTimer* timer) { controlPotentiometerSwap(_progressTimer, timer); }

// Dims the thumb alone to about half opacity; the track and the progress keep theirs.
void ControlPotentiometer::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    if (_thumbSprite) _thumbSprite->setOpacity(enabled ? 255 : 128);
}

// Every call sends VALUE_CHANGED, even when clamping leaves the value as it was. In a range of 0
// to 10, a value of 2.5 is a share of 0.25: the timer shows 25 percent and the thumb stands at 90
// degrees.
void ControlPotentiometer::setValue(float value) {
    if (value < _minimumValue) value = _minimumValue;
    if (value > _maximumValue) value = _maximumValue;
    _value = value;
    const float range = _maximumValue - _minimumValue;
    // An empty range counts as share 0, which avoids a division by zero.
    const float percent = range != 0 ? (value - _minimumValue) / range : 0.0f;
    if (_progressTimer) _progressTimer->setPercentage(percent * 100.0f);
    if (_thumbSprite) _thumbSprite->setRotation(percent * 360.0f);
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

void ControlPotentiometer::setMinimumValue(float minimumValue) {
    _minimumValue = minimumValue;
    // Keeps the range from being empty or reversed by moving the other end: a minimum of 5 over a
    // maximum of 3 raises the maximum to 6.
    if (_minimumValue >= _maximumValue) _maximumValue = _minimumValue + 1.0f;
    setValue(_maximumValue);
}

void ControlPotentiometer::setMaximumValue(float maximumValue) {
    _maximumValue = maximumValue;
    // The mirror case: a maximum of 2 under a minimum of 4 lowers the minimum to 1.
    if (_maximumValue <= _minimumValue) _minimumValue = _maximumValue - 1.0f;
    setValue(_minimumValue);
}

bool ControlPotentiometer::isTouchInside(Touch* touch) {
    if (!touch || !_progressTimer) return false;
    Vec2 location = getTouchLocation(touch);
    const float distance = distanceBetweenPointAndPoint(_progressTimer->getPosition(), location);
    const Size size = getContentSize();
    // The circle is centred on the progress timer, and its edge is excluded. With a content size
    // of 100 by 80 the radius is 40.
    return distance < std::min(size.width / 2, size.height / 2);
}

bool ControlPotentiometer::onTouchBegan(Touch* touch, Event*) {
    if (!isTouchInside(touch) || !isEnabled() || !isVisible()) return false;
    // The first move measures its angle from here; without this it would start from the end of the
    // previous drag and make the value jump.
    _previousLocation = getTouchLocation(touch);
    potentiometerBegan(_previousLocation);
    return true;
}

void ControlPotentiometer::onTouchMoved(Touch* touch, Event*) {
    if (!_progressTimer || !touch) return;
    potentiometerMoved(getTouchLocation(touch));
}

void ControlPotentiometer::onTouchEnded(Touch* touch, Event*) {
    if (!_progressTimer || !touch) return;
    potentiometerEnded(getTouchLocation(touch));
}

float ControlPotentiometer::distanceBetweenPointAndPoint(Vec2 point1, Vec2 point2) {
    const float dx = point1.x - point2.x;
    const float dy = point1.y - point2.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The result is the direction of line A minus that of line B, not yet wrapped, so it can lie
// anywhere from -360 to 360. The caller brings it back to the shorter way round.
float ControlPotentiometer::angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(Vec2 beginLineA,
                                                                                               Vec2 endLineA,
                                                                                               Vec2 beginLineB,
                                                                                               Vec2 endLineB) {
    // x first: angles from the y axis, clockwise positive.
    const double a = std::atan2(endLineA.x - beginLineA.x, endLineA.y - beginLineA.y);
    const double b = std::atan2(endLineB.x - beginLineB.x, endLineB.y - beginLineB.y);
    return static_cast<float>((a - b) * 180.0 / M_PI);
}

// Needs a thumb for both the selected state and the grey tint; potentiometerEnded undoes both and
// sets the thumb to plain white, whatever colour it had before.
void ControlPotentiometer::potentiometerBegan(Vec2) {
    if (!_thumbSprite) return;
    setSelected(true);
    _thumbSprite->setColor(Color3B(166, 166, 166));
}

void ControlPotentiometer::potentiometerMoved(Vec2 location) {
    if (!_progressTimer) return;
    const Vec2 centre = _progressTimer->getPosition();
    float angle =
        angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(centre, location, centre, _previousLocation);
    // Crossing the line straight below the centre jumps a full turn.
    if (angle > 180) angle -= 360;
    // A move from 170 to -170 degrees gives -340, which becomes the 20 degrees really swept.
    if (angle < -180) angle += 360;
    // One full turn covers the whole range, and clockwise raises the value: a quarter turn in a
    // range of 0 to 1 adds 0.25.
    setValue(_value + angle / 360.0f * (_maximumValue - _minimumValue));
    // Stored even when the value was clamped, so turning back from an end takes effect at once
    // instead of first undoing the overshoot.
    _previousLocation = location;
}

void ControlPotentiometer::potentiometerEnded(Vec2) {
    if (!_thumbSprite) return;
    _thumbSprite->setColor(Color3B(255, 255, 255));
    setSelected(false);
}

}  // namespace extension
}  // namespace cairn
