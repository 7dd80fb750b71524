#pragma once
// A normalised plane with an exact side test, and the unnormalised plane of
// the 3D particles' plane collider.

#include "base/Vec3.h"

namespace cairn {

enum class PointSide { IN_PLANE = 0, FRONT_PLANE = 1, BEHIND_PLANE = 2 };

// The points p with normal · p = dist.
class Plane {
public:
    // Normal (0, 0, 1) through the origin.
    Plane();

    // Stores the normal and the distance divided by the normal's length. A
    // zero normal is kept as given (a plane through nothing: every point is
    // on the side of -dist).
    void initPlane(const Vec3& normal, float dist);

    const Vec3& getNormal() const { return _normal; }
    float getDist() const { return _dist; }
    // normal · p - dist.
    float dist2Plane(const Vec3& p) const { return _normal.dot(p) - _dist; }
    // Exact: no tolerance band around the plane. Inline: the frustum test
    // runs it six times a box.
    PointSide getSide(const Vec3& point) const {
        const float s = dist2Plane(point);
        if (s > 0.0f) return PointSide::FRONT_PLANE;
        if (s < 0.0f) return PointSide::BEHIND_PLANE;
        return PointSide::IN_PLANE;
    }

protected:
    Vec3 _normal;
    float _dist = 0.0f;
};

// The points p with normal · p + d = 0; the normal is kept as given.
class PUPlane {
public:
    PUPlane() = default;

    // The plane through `point` with that normal.
    void redefine(const Vec3& normal, const Vec3& point);
    // normal · point + d: a true distance only for a unit normal.
    float getDistance(const Vec3& point) const { return normal.dot(point) + d; }

    Vec3 normal;
    float d = 0.0f;
};

}  // namespace cairn
