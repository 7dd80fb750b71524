#pragma once
// A ray for picking against bounding boxes: an origin and a unit direction.

#include "geometry/AABB.h"
#include "geometry/OBB.h"

namespace cairn {

class Ray {
public:
    // From the origin along +z.
    Ray();
    Ray(const Ray& ray) = default;
    Ray& operator=(const Ray& ray) = default;
    // The direction is normalised.
    Ray(const Vec3& origin, const Vec3& direction);

    // Whether the ray meets the box; `distance`, when given, receives the
    // distance from the origin to the nearest hit (0 from inside the box and
    // 0 on a miss).
    bool intersects(const AABB& aabb, float* distance = nullptr) const;
    // The distance is measured in the box's frame: world units for a box
    // with unit, perpendicular axes. A box whose axes span no volume (the
    // zero box) is never hit.
    bool intersects(const OBB& obb, float* distance = nullptr) const;

    void set(const Vec3& origin, const Vec3& direction);
    // Moves the origin as a point and turns the direction, renormalised.
    void transform(const Mat4& matrix);

    Vec3 _origin;
    Vec3 _direction;
};

}  // namespace cairn
