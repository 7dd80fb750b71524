#include "actions/ActionCatmullRom.h"

#include <algorithm>
#include <new>

#include "base/Log.h"
#include "scene2d/Node.h"
#include "base/MathBase.h"

namespace cairn {

// ------------------------------------------------------------ PointArray

PointArray* PointArray::create(ssize_t capacity) {
    auto* points = new (std::nothrow) PointArray();
    if (points && points->initWithCapacity(capacity)) {
        points->autorelease();
        return points;
    }
    delete points;
    return nullptr;
}

bool PointArray::initWithCapacity(ssize_t capacity) {
    // Reserving is only a hint: a huge or negative request reserves nothing.
    if (capacity > 0 && capacity <= 1 << 20) _points.reserve(static_cast<size_t>(capacity));
    return true;
}

void PointArray::addPoint(const Vec2& point) { _points.push_back(point); }

void PointArray::insertPoint(const Vec2& point, ssize_t index) {
    const ssize_t at = std::min(std::max<ssize_t>(index, 0), count());
    _points.insert(_points.begin() + at, point);
}

void PointArray::replacePoint(const Vec2& point, ssize_t index) {
    if (index < 0 || index >= count()) return;
    _points[static_cast<size_t>(index)] = point;
}

void PointArray::removePointAtIndex(ssize_t index) {
    if (index < 0 || index >= count()) return;
    _points.erase(_points.begin() + index);
}

Vec2 PointArray::getPointAtIndex(ssize_t index) const {
    if (_points.empty()) return Vec2::ZERO;
    const ssize_t at = std::min(std::max<ssize_t>(index, 0), count() - 1);
    return _points[static_cast<size_t>(at)];
}

PointArray* PointArray::reverse() const {
    PointArray* reversed = create(count());
    if (!reversed) return nullptr;
    reversed->_points.assign(_points.rbegin(), _points.rend());
    return reversed;
}

void PointArray::reverseInline() { std::reverse(_points.begin(), _points.end()); }

PointArray* PointArray::clone() const {
    PointArray* copy = create(count());
    if (copy) copy->_points = _points;
    return copy;
}

// ------------------------------------------------------------ the curve

Vec2 cardinalSplinePoint(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float s = (1 - tension) / 2;
    const float b1 = s * (-t3 + 2 * t2 - t);
    const float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
    const float b3 = s * (t3 - 2 * t2 + t) + (-2 * t3 + 3 * t2);
    const float b4 = s * (t3 - t2);
    return Vec2(p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4, p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4);
}

namespace actioncatmullrom {
// The point at fraction lt of segment p, through the clamped neighbours.
Vec2 segmentPoint(const PointArray& points, ssize_t p, float tension, float lt) {
    return cardinalSplinePoint(points.getPointAtIndex(p - 1), points.getPointAtIndex(p), points.getPointAtIndex(p + 1),
                               points.getPointAtIndex(p + 2), tension, lt);
}
}  // namespace actioncatmullrom

std::vector<Vec2> cardinalSplineCurve(const PointArray* config, float tension, unsigned int segments) {
    std::vector<Vec2> curve;
    if (!config || config->count() == 0 || segments == 0) return curve;
    curve.resize(static_cast<size_t>(segments) + 1);
    const float deltaT = 1.0f / static_cast<float>(config->count());
    for (unsigned int i = 0; i <= segments; ++i) {
        const float dt = static_cast<float>(i) / static_cast<float>(segments);
        ssize_t p;
        float lt;
        if (dt == 1) {
            p = config->count() - 1;
            lt = 1;
        } else {
            p = saturatingCast<ssize_t>(dt / deltaT);
            lt = (dt - deltaT * static_cast<float>(p)) / deltaT;
        }
        curve[i] = actioncatmullrom::segmentPoint(*config, p, tension, lt);
    }
    return curve;
}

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
    ssize_t p;
    float lt;
    if (time == 1 || _deltaT == 0) {
        p = _points->count() - 1;
        lt = 1;
    } else {
        // Clamped so a NaN or out-of-range progress cannot make a wild index.
        float segments = time / _deltaT;
        if (!(segments > 0)) segments = 0;
        segments = std::min(segments, static_cast<float>(_points->count()));
        p = saturatingCast<ssize_t>(segments);
        lt = (time - _deltaT * static_cast<float>(p)) / _deltaT;
    }
    Vec2 newPos = actioncatmullrom::segmentPoint(*_points, p, _tension, lt);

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
    _previousPosition = p;
}

CardinalSplineBy* CardinalSplineBy::clone() const {
    PointArray* points = _points ? _points->clone() : nullptr;
    return create(_duration, points, _tension);
}

CardinalSplineBy* CardinalSplineBy::reverse() const {
    return create(_duration, actioncatmullrom::reversedRelative(_points), _tension);
}

// ------------------------------------------------------------ CatmullRom

CatmullRomTo* CatmullRomTo::create(float duration, PointArray* points) {
    return createAction<CatmullRomTo>([&](CatmullRomTo* a) { return a->initWithDuration(duration, points); });
}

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
