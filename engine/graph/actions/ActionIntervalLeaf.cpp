// The leaf interval actions: rotate, move, skew, jump, bezier, scale, blink,
// fade, tint and shake.
#include <cmath>
#include <cstdlib>

#include "actions/ActionInterval.h"
#include "base/Log.h"
#include "scene2d/Node.h"
#include "base/MathBase.h"

namespace cairn {
namespace actionleaf {

// Fades and tints truncate toward zero and keep the low 8 bits (a tint past
// 255 wraps). A value with no integer part to take (NaN, or beyond int, as
// an overshooting ease can hand in) gives 0 instead of an undefined cast.
inline uint8_t lowByte(float value) {
    // For example 254.9 gives 254, 300 gives 44 and -1 gives 255.
    if (!(std::fabs(value) < 2147483648.0f)) return 0;
    return static_cast<uint8_t>(saturatingCast<int>(value));
}

// Turns a difference of angles into the shorter way round: 340 becomes -20 and -270 becomes 90.
// One turn at most is added or taken off, so the result lies within [-180, 180] only for input
// within [-540, 540]. Exactly 180 or -180 is kept.
inline void wrapHalfTurn(float& delta) {
    if (delta > 180) delta -= 360;
    if (delta < -180) delta += 360;
}

// Carries along whatever moved the node since the previous update, so that
// several position actions on one node add up.
inline Vec2 stackedPosition(Node* target, Vec2& start, Vec2& previous, const Vec2& offset) {
    // previous must hold the position this action wrote last, or the start position before the
    // first update. If the action left the node at x = 5 and something else pushed it to 8, start
    // moves by 3 and the offset is applied from there.
    const Vec2 current = target->getPosition();
    start += current - previous;
    const Vec2 next = start + offset;
    target->setPosition(next);
    previous = next;
    return next;
}

}  // namespace actionleaf

using actionleaf::lowByte;

// ------------------------------------------------------------ RotateTo

RotateTo* RotateTo::create(float duration, float dstAngleX, float dstAngleY) {
    return createAction<RotateTo>([&](RotateTo* a) { return a->initWithDuration(duration, dstAngleX, dstAngleY); });
}

// Equal angles on both axes let rotate2D() turn the node with a single setRotation().
RotateTo* RotateTo::create(float duration, float dstAngle) { return create(duration, dstAngle, dstAngle); }

RotateTo* RotateTo::create(float duration, const Vec3& dstAngle3D) {
    return createAction<RotateTo>([&](RotateTo* a) { return a->initWithDuration(duration, dstAngle3D); });
}

bool RotateTo::initWithDuration(float duration, float dstAngleX, float dstAngleY) {
    ActionInterval::initWithDuration(duration);
    // The 2D form keeps its two angles in x and y. _is3D tells clone(), startWithTarget() and
    // update() how to read the vector.
    _dstAngle = Vec3(dstAngleX, dstAngleY, 0);
    _is3D = false;
    return true;
}

bool RotateTo::initWithDuration(float duration, const Vec3& dstAngle3D) {
    ActionInterval::initWithDuration(duration);
    _dstAngle = dstAngle3D;
    _is3D = true;
    return true;
}

RotateTo* RotateTo::clone() const {
    return _is3D ? create(_duration, _dstAngle) : create(_duration, _dstAngle.x, _dstAngle.y);
}

// Reduces startAngle in place and gives the shorter turn to dstAngle. A start of 370 and a target
// of 350 become start 10 and difference 340, which wraps to -20. dstAngle itself is not reduced,
// so a target several turns away still leaves a long rotation after the single wrap.
void RotateTo::calculateAngles(float& startAngle, float& diffAngle, float dstAngle) {
    // fmodf keeps the sign of the start angle.
    startAngle = std::fmod(startAngle, 360.0f);
    diffAngle = dstAngle - startAngle;
    actionleaf::wrapHalfTurn(diffAngle);
}

// Reads the angles at start, not at creation, so the turn begins from wherever the node is by
// then. In 2D mode z is worked out too, but rotate2D() uses x and y alone.
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    if (_is3D) {
        _startAngle = target->getRotation3D();
    } else {
        _startAngle.x = target->getRotationSkewX();
        _startAngle.y = target->getRotationSkewY();
    }
    calculateAngles(_startAngle.x, _diffAngle.x, _dstAngle.x);
    calculateAngles(_startAngle.y, _diffAngle.y, _dstAngle.y);
    calculateAngles(_startAngle.z, _diffAngle.z, _dstAngle.z);
}

namespace actionleaf {
inline void rotate2D(Node* target, const Vec3& start, const Vec3& diff, float t) {
    // The test is for exact equality, which holds when both axes began alike and have the same
    // change. Otherwise each axis is set on its own, so that a skewed node keeps its separate
    // angles.
    if (start.x == start.y && diff.x == diff.y) {
        target->setRotation(start.x + diff.x * t);
    } else {
        target->setRotationSkewX(start.x + diff.x * t);
        target->setRotationSkewY(start.y + diff.y * t);
    }
}
}  // namespace actionleaf

// Writes start plus a share of the difference, so rounding does not build up from update to
// update. Unlike the position actions, it does not take in rotation applied by others in between;
// that is overwritten.
void RotateTo::update(float time) {
    if (!_target) return;
    if (_is3D)
        _target->setRotation3D(_startAngle + _diffAngle * time);
    else
        actionleaf::rotate2D(_target, _startAngle, _diffAngle, time);
}

// ------------------------------------------------------------ RotateBy

RotateBy* RotateBy::create(float duration, float deltaAngle) {
    return createAction<RotateBy>([&](RotateBy* a) { return a->initWithDuration(duration, deltaAngle); });
}

RotateBy* RotateBy::create(float duration, float deltaAngleZ_X, float deltaAngleZ_Y) {
    return createAction<RotateBy>(
        [&](RotateBy* a) { return a->initWithDuration(duration, deltaAngleZ_X, deltaAngleZ_Y); });
}

RotateBy* RotateBy::create(float duration, const Vec3& deltaAngle3D) {
    return createAction<RotateBy>([&](RotateBy* a) { return a->initWithDuration(duration, deltaAngle3D); });
}

bool RotateBy::initWithDuration(float duration, float deltaAngle) {
    return initWithDuration(duration, deltaAngle, deltaAngle);
}

bool RotateBy::initWithDuration(float duration, float deltaAngleZ_X, float deltaAngleZ_Y) {
    ActionInterval::initWithDuration(duration);
    _deltaAngle = Vec3(deltaAngleZ_X, deltaAngleZ_Y, 0);
    _is3D = false;
    return true;
}

bool RotateBy::initWithDuration(float duration, const Vec3& deltaAngle3D) {
    ActionInterval::initWithDuration(duration);
    _deltaAngle = deltaAngle3D;
    _is3D = true;
    return true;
}

RotateBy* RotateBy::clone() const {
    return _is3D ? create(_duration, _deltaAngle) : create(_duration, _deltaAngle.x, _deltaAngle.y);
}

// Negates the change and keeps the 2D or 3D form, so the reverse writes through the same setters.
RotateBy* RotateBy::reverse() const {
    return _is3D ? create(_duration, -_deltaAngle) : create(_duration, -_deltaAngle.x, -_deltaAngle.y);
}

// The change is used as given, with no wrapping: a delta of 720 makes two full turns, where
// RotateTo would pick the short way.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    if (_is3D) {
        _startAngle = target->getRotation3D();
    } else {
        _startAngle.x = target->getRotationSkewX();
        _startAngle.y = target->getRotationSkewY();
    }
}

void RotateBy::update(float time) {
    if (!_target) return;
    if (_is3D)
        _target->setRotation3D(_startAngle + _deltaAngle * time);
    else
        actionleaf::rotate2D(_target, _startAngle, _deltaAngle, time);
}

// ------------------------------------------------------------ MoveBy, MoveTo

MoveBy* MoveBy::create(float duration, const Vec2& deltaPosition) {
    return create(duration, Vec3(deltaPosition.x, deltaPosition.y, 0));
}

MoveBy* MoveBy::create(float duration, const Vec3& deltaPosition) {
    return createAction<MoveBy>([&](MoveBy* a) { return a->initWithDuration(duration, deltaPosition); });
}

bool MoveBy::initWithDuration(float duration, const Vec2& deltaPosition) {
    return initWithDuration(duration, Vec3(deltaPosition.x, deltaPosition.y, 0));
}

bool MoveBy::initWithDuration(float duration, const Vec3& deltaPosition) {
    ActionInterval::initWithDuration(duration);
    _positionDelta = deltaPosition;
    return true;
}

MoveBy* MoveBy::clone() const { return create(_duration, _positionDelta); }

MoveBy* MoveBy::reverse() const { return create(_duration, -_positionDelta); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    // Both start equal, so the first update() finds no outside movement to add.
    _previousPosition = _startPosition = target->getPosition3D();
}

// The same stacking as stackedPosition(), but in three dimensions. Two MoveBy actions of 10 and 5
// along x on one node together move it by 15, because each adds the other's step to its own start.
void MoveBy::update(float t) {
    if (!_target) return;
    const Vec3 current = _target->getPosition3D();
    _startPosition += current - _previousPosition;
    const Vec3 next = _startPosition + _positionDelta * t;
    _target->setPosition3D(next);
    _previousPosition = next;
}

// The 2D form sets the end depth to 0, so a node at another z is moved to 0 along with x and y.
MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return create(duration, Vec3(position.x, position.y, 0));
}

MoveTo* MoveTo::create(float duration, const Vec3& position) {
    return createAction<MoveTo>([&](MoveTo* a) { return a->initWithDuration(duration, position); });
}

bool MoveTo::initWithDuration(float duration, const Vec2& position) {
    return initWithDuration(duration, Vec3(position.x, position.y, 0));
}

bool MoveTo::initWithDuration(float duration, const Vec3& position) {
    ActionInterval::initWithDuration(duration);
    _endPosition = position;
    return true;
}

// Copies the absolute end. _positionDelta depends on the node of the last start and would be wrong
// for another one.
MoveTo* MoveTo::clone() const { return create(_duration, _endPosition); }

// Turns the absolute end into a delta and leaves the movement to MoveBy::update(). From x = 10 to
// x = 50 the delta is 40. Movement by others during the run is still added, so the node ends on
// _endPosition only if nothing else moves it.
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    if (target) _positionDelta = _endPosition - target->getPosition3D();
}

// ------------------------------------------------------------ SkewTo, SkewBy

SkewTo* SkewTo::create(float t, float sx, float sy) {
    return createAction<SkewTo>([&](SkewTo* a) { return a->initWithDuration(t, sx, sy); });
}

bool SkewTo::initWithDuration(float t, float sx, float sy) {
    ActionInterval::initWithDuration(t);
    _endSkewX = sx;
    _endSkewY = sy;
    return true;
}

SkewTo* SkewTo::clone() const { return create(_duration, _endSkewX, _endSkewY); }

void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    // x wraps by 180 and y by 360.
    _startSkewX = std::fmod(target->getSkewX(), 180.0f);
    // The start is reduced first and the difference after it: a skew of 200 becomes 20, and with
    // an end of 10 the change is -10.
    _deltaX = _endSkewX - _startSkewX;
    actionleaf::wrapHalfTurn(_deltaX);
    _startSkewY = std::fmod(target->getSkewY(), 360.0f);
    _deltaY = _endSkewY - _startSkewY;
    actionleaf::wrapHalfTurn(_deltaY);
}

void SkewTo::update(float t) {
    if (!_target) return;
    _target->setSkewX(_startSkewX + _deltaX * t);
    _target->setSkewY(_startSkewY + _deltaY * t);
}

SkewBy* SkewBy::create(float t, float deltaSkewX, float deltaSkewY) {
    return createAction<SkewBy>([&](SkewBy* a) { return a->initWithDuration(t, deltaSkewX, deltaSkewY); });
}

bool SkewBy::initWithDuration(float t, float sx, float sy) {
    // The base call fills the end values with the deltas for now; startWithTarget() replaces them
    // with real ends. _skewX and _skewY keep the deltas for clone() and reverse().
    SkewTo::initWithDuration(t, sx, sy);
    _skewX = sx;
    _skewY = sy;
    return true;
}

SkewBy* SkewBy::clone() const { return create(_duration, _skewX, _skewY); }

SkewBy* SkewBy::reverse() const { return create(_duration, -_skewX, -_skewY); }

// The base class has to run first, because it reads and reduces the start angles. Its deltas are
// then replaced by the requested ones, unwrapped, so a change of more than half a turn is carried
// out in full.
void SkewBy::startWithTarget(Node* target) {
    SkewTo::startWithTarget(target);
    _deltaX = _skewX;
    _deltaY = _skewY;
    _endSkewX = _startSkewX + _deltaX;
    _endSkewY = _startSkewY + _deltaY;
}

// ------------------------------------------------------------ JumpBy, JumpTo

JumpBy* JumpBy::create(float duration, const Vec2& position, float height, int jumps) {
    return createAction<JumpBy>([&](JumpBy* a) { return a->initWithDuration(duration, position, height, jumps); });
}

bool JumpBy::initWithDuration(float duration, const Vec2& position, float height, int jumps) {
    // Refused before any field is set. Zero is allowed and gives a straight move, since the arc in
    // update() is then always 0.
    if (jumps < 0) {
        log("JumpBy::initWithDuration error: Number of jumps must be >= 0");
        return false;
    }
    ActionInterval::initWithDuration(duration);
    _delta = position;
    _height = height;
    _jumps = jumps;
    return true;
}

JumpBy* JumpBy::clone() const { return create(_duration, _delta, _height, _jumps); }

// The way is turned round but the height is not: the node still jumps upward on its way back.
JumpBy* JumpBy::reverse() const { return create(_duration, -_delta, _height, _jumps); }

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _previousPos = _startPosition = target->getPosition();
}

void JumpBy::update(float t) {
    if (!_target) return;
    // frac is the position inside the current jump. 4 * frac * (1 - frac) is a parabola that is 0
    // at both ends and 1 in the middle. With 2 jumps of height 100, t = 0.25 gives frac 0.5 and a
    // rise of 100, added to a quarter of _delta.y. At t = 1 frac is 0, so the node lands on the
    // full delta.
    const float frac = std::fmod(t * static_cast<float>(_jumps), 1.0f);
    const float y = _height * 4 * frac * (1 - frac) + _delta.y * t;
    const float x = _delta.x * t;
    actionleaf::stackedPosition(_target, _startPosition, _previousPos, Vec2(x, y));
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return createAction<JumpTo>([&](JumpTo* a) { return a->initWithDuration(duration, position, height, jumps); });
}

bool JumpTo::initWithDuration(float duration, const Vec2& position, float height, int jumps) {
    // Checked here as well so that the log names JumpTo. The base call below then cannot fail on
    // the count, which is why its result is not looked at.
    if (jumps < 0) {
        log("JumpTo::initWithDuration error:Number of jumps must be >= 0");
        return false;
    }
    JumpBy::initWithDuration(duration, position, height, jumps);
    _endPosition = position;
    return true;
}

// Uses _endPosition, because after a start _delta holds the way from one node's position.
JumpTo* JumpTo::clone() const { return create(_duration, _endPosition, _height, _jumps); }

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // The base class has just stored _startPosition. From here on JumpBy::update() works with a
    // relative delta.
    if (target) _delta = _endPosition - _startPosition;
}

// ------------------------------------------------------------ BezierBy, BezierTo

BezierBy* BezierBy::create(float t, const ccBezierConfig& c) {
    return createAction<BezierBy>([&](BezierBy* a) { return a->initWithDuration(t, c); });
}

bool BezierBy::initWithDuration(float t, const ccBezierConfig& c) {
    ActionInterval::initWithDuration(t);
    // The points are offsets from the node's position at start, which is the origin of the curve.
    _config = c;
    return true;
}

BezierBy* BezierBy::clone() const { return create(_duration, _config); }

// Runs the same curve backward. The origin moves to the old end and the control points change
// places. With control points (20, 50) and (80, 50) and end (100, 0), the reverse has (-20, 50),
// (-80, 50) and (-100, 0).
BezierBy* BezierBy::reverse() const {
    ccBezierConfig r;
    r.endPosition = -_config.endPosition;
    r.controlPoint_1 = _config.controlPoint_2 - _config.endPosition;
    r.controlPoint_2 = _config.controlPoint_1 - _config.endPosition;
    return create(_duration, r);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _previousPosition = _startPosition = target->getPosition();
}

namespace actionleaf {
// The start point is the origin, so the (1 - t)^3 term drops out.
inline float bezierOffset(float b, float c, float d, float t) {
    // At t = 0.5 the weights are 0.375 for b, 0.375 for c and 0.125 for d. At t = 1 only d is
    // left, so the curve ends on the end point.
    return 3 * t * std::pow(1 - t, 2.0f) * b + 3 * std::pow(t, 2.0f) * (1 - t) * c + std::pow(t, 3.0f) * d;
}
}  // namespace actionleaf

void BezierBy::update(float t) {
    if (!_target) return;
    const float x =
        actionleaf::bezierOffset(_config.controlPoint_1.x, _config.controlPoint_2.x, _config.endPosition.x, t);
    const float y =
        actionleaf::bezierOffset(_config.controlPoint_1.y, _config.controlPoint_2.y, _config.endPosition.y, t);
    actionleaf::stackedPosition(_target, _startPosition, _previousPosition, Vec2(x, y));
}

BezierTo* BezierTo::create(float t, const ccBezierConfig& c) {
    return createAction<BezierTo>([&](BezierTo* a) { return a->initWithDuration(t, c); });
}

bool BezierTo::initWithDuration(float t, const ccBezierConfig& c) {
    ActionInterval::initWithDuration(t);
    // _toConfig keeps the absolute points and is not changed by a run. The relative _config that
    // BezierBy::update() reads is filled at start.
    _toConfig = c;
    return true;
}

BezierTo* BezierTo::clone() const { return create(_duration, _toConfig); }

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    if (!target) return;
    // Needs the _startPosition stored by the base class. Because the offsets are taken from
    // _toConfig each time, a second start from another place still leads to the same end.
    _config.controlPoint_1 = _toConfig.controlPoint_1 - _startPosition;
    _config.controlPoint_2 = _toConfig.controlPoint_2 - _startPosition;
    _config.endPosition = _toConfig.endPosition - _startPosition;
}

// ------------------------------------------------------------ ScaleTo, ScaleBy

ScaleTo* ScaleTo::create(float duration, float s) { return create(duration, s, s, s); }

// z is not left alone here: it is scaled toward 1.
ScaleTo* ScaleTo::create(float duration, float sx, float sy) { return create(duration, sx, sy, 1.0f); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy, float sz) {
    return createAction<ScaleTo>([&](ScaleTo* a) { return a->initWithDuration(duration, sx, sy, sz); });
}

bool ScaleTo::initWithDuration(float duration, float s) { return initWithDuration(duration, s, s, s); }

bool ScaleTo::initWithDuration(float duration, float sx, float sy) { return initWithDuration(duration, sx, sy, 1.0f); }

bool ScaleTo::initWithDuration(float duration, float sx, float sy, float sz) {
    ActionInterval::initWithDuration(duration);
    _endScaleX = sx;
    _endScaleY = sy;
    _endScaleZ = sz;
    return true;
}

ScaleTo* ScaleTo::clone() const { return create(_duration, _endScaleX, _endScaleY, _endScaleZ); }

// The deltas come from the scales found at start, so update() goes from there to the end values in
// a straight line. A scale from 0.5 to 2 has a delta of 1.5 and passes 1.25 halfway.
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _startScaleX = target->getScaleX();
    _startScaleY = target->getScaleY();
    _startScaleZ = target->getScaleZ();
    _deltaX = _endScaleX - _startScaleX;
    _deltaY = _endScaleY - _startScaleY;
    _deltaZ = _endScaleZ - _startScaleZ;
}

void ScaleTo::update(float time) {
    if (!_target) return;
    _target->setScaleX(_startScaleX + _deltaX * time);
    _target->setScaleY(_startScaleY + _deltaY * time);
    _target->setScaleZ(_startScaleZ + _deltaZ * time);
}

ScaleBy* ScaleBy::create(float duration, float s) { return create(duration, s, s, s); }

// For ScaleBy the third value is a factor, so 1 leaves the depth scale as it is.
ScaleBy* ScaleBy::create(float duration, float sx, float sy) { return create(duration, sx, sy, 1.0f); }

ScaleBy* ScaleBy::create(float duration, float sx, float sy, float sz) {
    return createAction<ScaleBy>([&](ScaleBy* a) { return a->initWithDuration(duration, sx, sy, sz); });
}

ScaleBy* ScaleBy::clone() const { return create(_duration, _endScaleX, _endScaleY, _endScaleZ); }

// The inverse factor undoes the scaling: growing by 2 is followed by shrinking by 0.5.
ScaleBy* ScaleBy::reverse() const { return create(_duration, 1 / _endScaleX, 1 / _endScaleY, 1 / _endScaleZ); }

// In this class the _endScale fields hold factors, not final scales. The base class would head for
// the factor itself, so its deltas are replaced after it has read the start: 1.5 with factor 2
// gives a delta of 1.5 and an end of 3. ScaleTo::update() does the rest.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    if (!target) return;
    _deltaX = _startScaleX * _endScaleX - _startScaleX;
    _deltaY = _startScaleY * _endScaleY - _startScaleY;
    _deltaZ = _startScaleZ * _endScaleZ - _startScaleZ;
}

// ------------------------------------------------------------ Blink

Blink* Blink::create(float duration, int blinks) {
    return createAction<Blink>([&](Blink* a) { return a->initWithDuration(duration, blinks); });
}

bool Blink::initWithDuration(float duration, int blinks) {
    if (blinks < 0) {
        log("Blink::initWithDuration error:blinks should be >= 0");
        return false;
    }
    ActionInterval::initWithDuration(duration);
    _times = blinks;
    return true;
}

Blink* Blink::clone() const { return create(_duration, _times); }

// A blink has no direction, so the reverse is the same action again.
Blink* Blink::reverse() const { return create(_duration, _times); }

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Kept for stop(), since update() overwrites the node's visibility.
    if (target) _originalState = target->isVisible();
}

void Blink::update(float time) {
    // A finished blink leaves the node alone. At time 1 the remainder is at or near an edge of a
    // slice, and the node could be switched once more.
    if (!_target || isDone()) return;
    // With no blinks the slice is infinite and the node stays hidden.
    const float slice = 1.0f / static_cast<float>(_times);
    const float m = std::fmod(time, slice);
    // Each slice starts hidden and ends visible. With 2 blinks a slice is 0.5, so the node is
    // hidden up to 0.25, visible up to 0.5, and then the same again.
    _target->setVisible(m > slice / 2);
}

// Gives back the visibility from before the blink, wherever in a slice it ends. The node is
// reached through _target, so this is done before the base class stop().
void Blink::stop() {
    if (_target) _target->setVisible(_originalState);
    ActionInterval::stop();
}

// ------------------------------------------------------------ fades

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return createAction<FadeTo>([&](FadeTo* a) { return a->initWithDuration(duration, opacity); });
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity) {
    ActionInterval::initWithDuration(duration);
    _toOpacity = opacity;
    return true;
}

FadeTo* FadeTo::clone() const { return create(_duration, _toOpacity); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _fromOpacity = target->getOpacity();
}

void FadeTo::update(float time) {
    if (!_target) return;
    const float from = _fromOpacity;
    // The difference is taken in float and may be negative: from 200 to 100 at time 0.25 gives
    // 175.
    _target->setOpacity(lowByte(from + (static_cast<float>(_toOpacity) - from) * time));
}

namespace actionleaf {
// The partner is retained (unless it is the fade itself): a reverse started
// after its partner was dropped still reads a live action.
inline void setFadePartner(FadeTo* self, FadeTo*& slot, FadeTo* partner) {
    // The new partner is retained before the old one is released. A fade that is its own partner
    // is not counted, as it would otherwise keep itself alive; the release has to make the same
    // exception to keep the counts even.
    if (slot == partner) return;
    if (partner && partner != self) partner->retain();
    if (slot && slot != self) slot->release();
    slot = partner;
}
}  // namespace actionleaf

FadeIn* FadeIn::create(float d) {
    return createAction<FadeIn>([&](FadeIn* a) { return a->initWithDuration(d, 255); });
}

// Setting the partner to null gives back the reference taken by setReverseAction().
FadeIn::~FadeIn() { actionleaf::setFadePartner(this, _reverseAction, nullptr); }

void FadeIn::setReverseAction(FadeTo* ac) { actionleaf::setFadePartner(this, _reverseAction, ac); }

// The partner is not passed on, so a clone of a reversed fade goes to full opacity.
FadeIn* FadeIn::clone() const { return create(_duration); }

// Gives a fade out that remembers this action and ends at the opacity this one began from. If this
// fade in started at 40, the reverse goes back to 40 and not to 0. The cast is needed because the
// partner is retained and released, which changes its count.
FadeTo* FadeIn::reverse() const {
    FadeOut* action = FadeOut::create(_duration);
    if (action) action->setReverseAction(const_cast<FadeIn*>(this));
    return action;
}

void FadeIn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at start because the partner finds its own _fromOpacity only when it is started, which
    // may be after reverse() was called. It is also read before _fromOpacity is refreshed below: a
    // fade that is its own partner must see the value from its earlier run.
    _toOpacity = _reverseAction ? _reverseAction->_fromOpacity : 255;
    if (target) _fromOpacity = target->getOpacity();
}

FadeOut* FadeOut::create(float d) {
    return createAction<FadeOut>([&](FadeOut* a) { return a->initWithDuration(d, 0); });
}

FadeOut::~FadeOut() { actionleaf::setFadePartner(this, _reverseAction, nullptr); }

void FadeOut::setReverseAction(FadeTo* ac) { actionleaf::setFadePartner(this, _reverseAction, ac); }

FadeOut* FadeOut::clone() const { return create(_duration); }

// The mirror of FadeIn::reverse(): the fade in returned here ends at the opacity this fade out
// began from, which need not be 255.
FadeTo* FadeOut::reverse() const {
    FadeIn* action = FadeIn::create(_duration);
    if (action) action->setReverseAction(const_cast<FadeOut*>(this));
    return action;
}

void FadeOut::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Without a partner the fade goes to 0. With one, the order matters as in FadeIn: the target
    // comes first, then the new _fromOpacity.
    _toOpacity = _reverseAction ? _reverseAction->_fromOpacity : 0;
    if (target) _fromOpacity = target->getOpacity();
}

// ------------------------------------------------------------ tints

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    return createAction<TintTo>([&](TintTo* a) { return a->initWithDuration(duration, red, green, blue); });
}

TintTo* TintTo::create(float duration, const Color3B& color) { return create(duration, color.r, color.g, color.b); }

bool TintTo::initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    ActionInterval::initWithDuration(duration);
    _to = Color3B(red, green, blue);
    return true;
}

TintTo* TintTo::clone() const { return create(_duration, _to); }

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _from = target->getColor();
}

void TintTo::update(float time) {
    if (!_target) return;
    // Each channel is mixed on its own in float, so a falling channel works like a rising one: 200
    // to 100 at time 0.5 gives 150.
    auto channel = [time](uint8_t from, uint8_t to) {
        const float f = from;
        return lowByte(f + (static_cast<float>(to) - f) * time);
    };
    _target->setColor(Color3B(channel(_from.r, _to.r), channel(_from.g, _to.g), channel(_from.b, _to.b)));
}

TintBy* TintBy::create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    return createAction<TintBy>(
        [&](TintBy* a) { return a->initWithDuration(duration, deltaRed, deltaGreen, deltaBlue); });
}

bool TintBy::initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    ActionInterval::initWithDuration(duration);
    // The deltas are signed and wider than a colour channel, so a tint can darken as well as
    // brighten, up to the full range of 255 either way.
    _deltaR = deltaRed;
    _deltaG = deltaGreen;
    _deltaB = deltaBlue;
    return true;
}

TintBy* TintBy::clone() const { return create(_duration, _deltaR, _deltaG, _deltaB); }

TintBy* TintBy::reverse() const {
    // Negating an int16_t yields an int, hence the casts back.
    return create(_duration, static_cast<int16_t>(-_deltaR), static_cast<int16_t>(-_deltaG),
                  static_cast<int16_t>(-_deltaB));
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    const Color3B color = target->getColor();
    _fromR = color.r;
    _fromG = color.g;
    _fromB = color.b;
}

void TintBy::update(float time) {
    if (!_target) return;
    // The sum is not clamped: a channel at 200 with a delta of 100 reaches 255 at time 0.55 and
    // ends at 300, which lowByte() turns into 44.
    auto channel = [time](int16_t from, int16_t delta) {
        return lowByte(static_cast<float>(from) + static_cast<float>(delta) * time);
    };
    _target->setColor(Color3B(channel(_fromR, _deltaR), channel(_fromG, _deltaG), channel(_fromB, _deltaB)));
}

// ------------------------------------------------------------ Shake

Shake* Shake::create(float d, float strength) { return create(d, strength, strength); }

Shake* Shake::create(float d, float strengthX, float strengthY) {
    return createAction<Shake>([&](Shake* a) { return a->initWithDuration(d, strengthX, strengthY); });
}

bool Shake::initWithDuration(float d, float strengthX, float strengthY) {
    ActionInterval::initWithDuration(d);
    _strengthX = strengthX;
    _strengthY = strengthY;
    return true;
}

Shake* Shake::clone() const { return create(_duration, _strengthX, _strengthY); }

// Negative strengths mirror the draw around the start position. The node still shakes over the
// same span.
Shake* Shake::reverse() const { return create(_duration, -_strengthX, -_strengthY); }

void Shake::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The centre of the shake, and the place stop() returns the node to.
    if (target) _startPosition = target->getPosition();
}

// The time is not used: the strength is the same from beginning to end, and each call picks a new
// place.
void Shake::update(float) {
    if (!_target) return;
    // Draws in [0, 1), x first; the position is worked out in double so the
    // largest draw cannot round onto the far edge.
    const double rx = std::rand() / 2147483648.0;
    const double ry = std::rand() / 2147483648.0;
    // Maps a draw onto the span around the start: with start 100 and strength 10, a draw of 0
    // gives 90, 0.5 gives 100 and 0.75 gives 105. It is worked out from _startPosition and not
    // from the current place, so the node does not drift, but movement by other actions is
    // overwritten.
    const double x = _startPosition.x - _strengthX + 2.0 * _strengthX * rx;
    const double y = _startPosition.y - _strengthY + 2.0 * _strengthY * ry;
    _target->setPosition(Vec2(static_cast<float>(x), static_cast<float>(y)));
}

// Returns the node to where it stood when the shake started, so a shake cut short leaves no offset
// behind.
void Shake::stop() {
    if (_target) _target->setPosition(_startPosition);
    ActionInterval::stop();
}

}  // namespace cairn
