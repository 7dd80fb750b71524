#pragma once
// Cardinal-spline paths: the control points (PointArray), the point
// function shared with the spline drawing of the draw node and the drawing
// primitives, and the actions that move a node along such a path.
//
// The actions space their segments by 1 / (count - 1): at t = 1 the node is
// exactly on the last point. An empty array is refused (create null, init
// false); one point is a path that stays on it. Moves that other code makes
// to the node while the action runs are carried along.

#include <vector>

#include "actions/ActionInterval.h"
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

// The segments + 1 points the draw node and the drawing primitives draw:
// dt = i / segments over segment length 1 / count, so control point k is met
// at dt = k / count. Empty for an empty or null array or 0 segments.
std::vector<Vec2> cardinalSplineCurve(const PointArray* config, float tension, unsigned int segments);

class CardinalSplineTo : public ActionInterval {
public:
    // Null (logged) for a null or empty point array.
    static CardinalSplineTo* create(float duration, PointArray* points, float tension);
    bool initWithDuration(float duration, PointArray* points, float tension);

    PointArray* getPoints() const { return _points; }
    // Null or empty arrays are refused (logged) and the old one is kept.
    void setPoints(PointArray* points);
    // Nothing without a target.
    virtual void updatePosition(const Vec2& newPos);

    CardinalSplineTo* clone() const override;
    CardinalSplineTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

    CardinalSplineTo() = default;
    ~CardinalSplineTo() override;

protected:
    PointArray* _points = nullptr;
    float _deltaT = 0;
    float _tension = 0;
    Vec2 _previousPosition;
    Vec2 _accumulatedDiff;
};

class CardinalSplineBy : public CardinalSplineTo {
public:
    static CardinalSplineBy* create(float duration, PointArray* points, float tension);

    CardinalSplineBy* clone() const override;
    CardinalSplineBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void updatePosition(const Vec2& newPos) override;

protected:
    Vec2 _startPosition;
};

class CatmullRomTo : public CardinalSplineTo {
public:
    static CatmullRomTo* create(float duration, PointArray* points);
    bool initWithDuration(float duration, PointArray* points);

    CatmullRomTo* clone() const override;
    CatmullRomTo* reverse() const override;
};

class CatmullRomBy : public CardinalSplineBy {
public:
    static CatmullRomBy* create(float duration, PointArray* points);
    bool initWithDuration(float duration, PointArray* points);

    CatmullRomBy* clone() const override;
    CatmullRomBy* reverse() const override;
};

}  // namespace cairn
