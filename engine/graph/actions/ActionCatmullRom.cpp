/*
 * Moves a node along a cardinal spline through a PointArray, with Catmull-Rom as the case of
 * tension 0.5. startWithTarget fixes the share of the time each segment gets; update turns the
 * progress into a segment and a place within it, and hands the resulting point to updatePosition.
 * CardinalSplineBy overrides that last step to add the position the target had at the start, so
 * its points are offsets.
 */
#include "actions/ActionCatmullRom.h"

#include <algorithm>
#include <new>

#include "base/Log.h"
#include "scene2d/Node.h"
#include "base/MathBase.h"

namespace cairn {

// ------------------------------------------------------------ CardinalSplineTo

CardinalSplineTo* CardinalSplineTo::create(float duration, PointArray* points, float tension) {
    return createAction<CardinalSplineTo>(
        [&](CardinalSplineTo* a) { return a->initWithDuration(duration, points, tension); });
}

bool CardinalSplineTo::initWithDuration(float duration, PointArray* points, float tension) {
    if (!points || points->count() == 0) {
        log("CardinalSplineTo::initWithDuration error: a spline needs at least one control point");
        return false;
    }
    ActionInterval::initWithDuration(duration);
    setPoints(points);
    _tension = tension;
    return true;
}

CardinalSplineTo::~CardinalSplineTo() { CC_SAFE_RELEASE(_points); }

// A refused array leaves the current points in place. Otherwise the pointer itself is stored, so
// later changes by the caller show up in update, and the destructor gives the reference back.
void CardinalSplineTo::setPoints(PointArray* points) {
    if (!points || points->count() == 0) {
        log("CardinalSplineTo::setPoints error: a spline needs at least one control point");
        return;
    }
    safeAssign(_points, points);
}

void CardinalSplineTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    const ssize_t n = _points ? _points->count() : 0;
    // One point has no segments: update then stays on it.
    _deltaT = n > 1 ? 1.0f / static_cast<float>(n - 1) : 0.0f;
    _previousPosition = target ? target->getPosition() : Vec2::ZERO;
    _accumulatedDiff = Vec2::ZERO;
}

void CardinalSplineTo::update(float time) {
    // The array is shared with the caller, who may have emptied it since.
    if (!_target || !_points || _points->count() == 0) return;
    // Example with 5 points, so _deltaT is 0.25: time 0.6 is 2.4 segments, which gives p = 2 and
    // lt = (0.6 - 0.5) / 0.25 = 0.4.
    ssize_t p;
    float lt;
    // Handled apart so the end does not depend on rounding in the division, and so a _deltaT of 0,
    // from a single point, is never divided by.
    if (time == 1 || _deltaT == 0) {
        p = _points->count() - 1;
        lt = 1;
    } else {
        // Clamped so a NaN or out-of-range progress cannot make a wild index.
        float segments = time / _deltaT;
        // Written as a negated comparison because NaN compares false with everything, so it
        // becomes 0 here too.
        if (!(segments > 0)) segments = 0;
        segments = std::min(segments, static_cast<float>(_points->count()));
        p = saturatingCast<ssize_t>(segments);
        lt = (time - _deltaT * static_cast<float>(p)) / _deltaT;
    }
    Vec2 newPos = cardinalSplineSegmentPoint(*_points, p, _tension, lt);

    // How far something other than this action, such as a second action on the same node, has
    // moved the target since updatePosition last set it.
    const Vec2 diff = _target->getPosition() - _previousPosition;
    if (diff.x != 0 || diff.y != 0) {
        _accumulatedDiff = _accumulatedDiff + diff;
        newPos = newPos + _accumulatedDiff;
    }
    updatePosition(newPos);
}

void CardinalSplineTo::updatePosition(const Vec2& newPos) {
    if (!_target) return;
    _target->setPosition(newPos);
    _previousPosition = newPos;
}

CardinalSplineTo* CardinalSplineTo::clone() const {
    PointArray* points = _points ? _points->clone() : nullptr;
    return create(_duration, points, _tension);
}

CardinalSplineTo* CardinalSplineTo::reverse() const {
    PointArray* points = _points ? _points->reverse() : nullptr;
    return create(_duration, points, _tension);
}

// ------------------------------------------------------------ CardinalSplineBy

namespace actioncatmullrom {
// The relative path walked backwards, relative to its end point.
PointArray* reversedRelative(const PointArray* points) {
    if (!points || points->count() == 0) return nullptr;
    PointArray* copy = points->clone();
    if (!copy) return nullptr;
    std::vector<Vec2> r = copy->getControlPoints();
    // Runs from the back so that r[i - 1] is still a point and not yet a step. Along one axis, the
    // points 0, 10, 30 become the steps 0, 10, 20; reversed and subtracted one after another they
    // end as 0, -20, -30, the same path seen from its end. The count check above keeps r.size() -
    // 1 from wrapping.
    for (size_t i = r.size() - 1; i >= 1; --i) r[i] = r[i] - r[i - 1];
    std::reverse(r.begin(), r.end());
    Vec2 p = -r.back();
    r.pop_back();
    r.insert(r.begin(), p);
    for (size_t i = 1; i < r.size(); ++i) {
        r[i] = p - r[i];
        p = r[i];
    }
    copy->setControlPoints(std::move(r));
    return copy;
}
}  // namespace actioncatmullrom

CardinalSplineBy* CardinalSplineBy::create(float duration, PointArray* points, float tension) {
    return createAction<CardinalSplineBy>(
        [&](CardinalSplineBy* a) { return a->initWithDuration(duration, points, tension); });
}

void CardinalSplineBy::startWithTarget(Node* target) {
    CardinalSplineTo::startWithTarget(target);
    _startPosition = target ? target->getPosition() : Vec2::ZERO;
}

void CardinalSplineBy::updatePosition(const Vec2& newPos) {
    if (!_target) return;
    const Vec2 p = newPos + _startPosition;
    _target->setPosition(p);
    // This has to be the position actually set, start included, because update compares it with
    // the target's; the bare spline point would make the start position look like an outside move.
    _previousPosition = p;
}

CardinalSplineBy* CardinalSplineBy::clone() const {
    PointArray* points = _points ? _points->clone() : nullptr;
    return create(_duration, points, _tension);
}

// The points are offsets, so reversing their order alone would make the target jump by the last
// offset at the start.
CardinalSplineBy* CardinalSplineBy::reverse() const {
    return create(_duration, actioncatmullrom::reversedRelative(_points), _tension);
}

// ------------------------------------------------------------ CatmullRom

CatmullRomTo* CatmullRomTo::create(float duration, PointArray* points) {
    return createAction<CatmullRomTo>([&](CatmullRomTo* a) { return a->initWithDuration(duration, points); });
}

// The tension is fixed here, which is why clone and reverse pass on only the duration and the
// points.
bool CatmullRomTo::initWithDuration(float duration, PointArray* points) {
    return CardinalSplineTo::initWithDuration(duration, points, 0.5f);
}

CatmullRomTo* CatmullRomTo::clone() const { return create(_duration, _points ? _points->clone() : nullptr); }

CatmullRomTo* CatmullRomTo::reverse() const { return create(_duration, _points ? _points->reverse() : nullptr); }

CatmullRomBy* CatmullRomBy::create(float duration, PointArray* points) {
    return createAction<CatmullRomBy>([&](CatmullRomBy* a) { return a->initWithDuration(duration, points); });
}

bool CatmullRomBy::initWithDuration(float duration, PointArray* points) {
    return CardinalSplineTo::initWithDuration(duration, points, 0.5f);
}

CatmullRomBy* CatmullRomBy::clone() const { return create(_duration, _points ? _points->clone() : nullptr); }

CatmullRomBy* CatmullRomBy::reverse() const { return create(_duration, actioncatmullrom::reversedRelative(_points)); }

}  // namespace cairn
