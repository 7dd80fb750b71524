#pragma once
// The control points of a cardinal-spline path, and the point function
// that the spline actions, the draw node and the drawing primitives share.

#include <vector>

#include "base/Ref.h"
#include "base/Vec2.h"

namespace cairn {

class PointArray : public Ref, public Clonable {
public:
    static PointArray* create(ssize_t capacity);
    bool initWithCapacity(ssize_t capacity);

    void addPoint(const Vec2& point);
    // Out-of-range indices are clamped for insert (to 0..count) and ignored
    // for replace and remove.
    void insertPoint(const Vec2& point, ssize_t index);
    void replacePoint(const Vec2& point, ssize_t index);
    void removePointAtIndex(ssize_t index);
    // The index is clamped to 0..count - 1; an empty array gives (0, 0).
    Vec2 getPointAtIndex(ssize_t index) const;
    ssize_t count() const { return static_cast<ssize_t>(_points.size()); }
    PointArray* reverse() const;
    void reverseInline();
    PointArray* clone() const override;

    const std::vector<Vec2>& getControlPoints() const { return _points; }
    void setControlPoints(std::vector<Vec2> points) { _points = std::move(points); }

    PointArray() = default;
    ~PointArray() override = default;

private:
    std::vector<Vec2> _points;
};

// The curve through p1 (t = 0) and p2 (t = 1); tension 1 is a straight line.
Vec2 cardinalSplinePoint(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t);
inline Vec2 ccCardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t) {
    return cardinalSplinePoint(p0, p1, p2, p3, tension, t);
}

// The point at fraction lt of segment p (from control point p to p + 1),
// through its neighbours at clamped indices.
Vec2 cardinalSplineSegmentPoint(const PointArray& points, ssize_t p, float tension, float lt);
// The segments + 1 points the draw node and the drawing primitives draw:
// dt = i / segments over segment length 1 / count, so control point k is met
// at dt = k / count. Empty for an empty or null array or 0 segments.
std::vector<Vec2> cardinalSplineCurve(const PointArray* config, float tension, unsigned int segments);

}  // namespace cairn
