#pragma once
// The actions that move a node along a cardinal-spline path; the control
// points and the point function they share with the spline drawing of the
// draw node and the drawing primitives are in scene2d/PointArray.h.
//
// The actions space their segments by 1 / (count - 1): at t = 1 the node is
// exactly on the last point. An empty array is refused (create null, init
// false); one point is a path that stays on it. Moves that other code makes
// to the node while the action runs are carried along.

#include <vector>

#include "actions/ActionInterval.h"
#include "scene2d/PointArray.h"
#include "base/Ref.h"
#include "base/Vec2.h"

namespace cairn {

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
