/*
 * Stores control points and evaluates the cardinal spline through them. The curve function turns
 * each step into a segment and a fraction, the segment function fetches four neighbouring points,
 * and the point function blends them. Clamped reads let the first and last segments work without
 * neighbours of their own, so the curve code needs no end cases for them.
 */
#include "scene2d/PointArray.h"

#include <algorithm>
#include <new>

#include "base/Log.h"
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
    // An index equal to count() is valid here and appends.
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
    // For the spline this repeats the end points: segment 0 asks for index -1 and gets point 0.
    const ssize_t at = std::min(std::max<ssize_t>(index, 0), count() - 1);
    return _points[static_cast<size_t>(at)];
}

// The result comes from create and is autoreleased, so a caller that keeps it must retain it; null
// means the allocation failed. The same holds for clone.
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
    // The four weights sum to 1 for every t, and s scales the pull of the outer points. Tension 0
    // at t = 0.5 gives -0.0625, 0.5625, 0.5625, -0.0625; tension 1 makes s zero, so only p1 and p2
    // count.
    const float s = (1 - tension) / 2;
    const float b1 = s * (-t3 + 2 * t2 - t);
    const float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
    const float b3 = s * (t3 - 2 * t2 + t) + (-2 * t3 + 3 * t2);
    const float b4 = s * (t3 - t2);
    return Vec2(p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4, p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4);
}

Vec2 cardinalSplineSegmentPoint(const PointArray& points, ssize_t p, float tension, float lt) {
    return cardinalSplinePoint(points.getPointAtIndex(p - 1), points.getPointAtIndex(p), points.getPointAtIndex(p + 1),
                               points.getPointAtIndex(p + 2), tension, lt);
}

std::vector<Vec2> cardinalSplineCurve(const PointArray* config, float tension, unsigned int segments) {
    std::vector<Vec2> curve;
    if (!config || config->count() == 0 || segments == 0) return curve;
    curve.resize(static_cast<size_t>(segments) + 1);
    const float deltaT = 1.0f / static_cast<float>(config->count());
    for (unsigned int i = 0; i <= segments; ++i) {
        const float dt = static_cast<float>(i) / static_cast<float>(segments);
        ssize_t p;
        float lt;
        // The final step is the end of the last segment, not the start of one past it.
        if (dt == 1) {
            p = config->count() - 1;
            lt = 1;
        } else {
            // With 4 points and 8 segments, i = 3 gives dt = 0.375, so p = 1 and lt = (0.375 -
            // 0.25) / 0.25 = 0.5.
            p = saturatingCast<ssize_t>(dt / deltaT);
            lt = (dt - deltaT * static_cast<float>(p)) / deltaT;
        }
        curve[i] = cardinalSplineSegmentPoint(*config, p, tension, lt);
    }
    return curve;
}

}  // namespace cairn
