#pragma once
// The axis-aligned bounding box of meshes, sprites and terrain chunks: the
// camera's frustum test and the ray test take it. A plain value.

#include "base/Mat4.h"
#include "base/Vec3.h"

namespace cairn {

class AABB {
public:
    // The empty box.
    AABB();
    AABB(const Vec3& min, const Vec3& max);
    AABB(const AABB& box) = default;
    AABB& operator=(const AABB& box) = default;

    Vec3 getCenter() const;

    // Eight corners, front meaning the larger z: 0 left top front, 1 left
    // bottom front, 2 right bottom front, 3 right top front, 4 right top
    // back, 5 right bottom back, 6 left bottom back, 7 left top back.
    void getCorners(Vec3* dst) const;

    // Faces and corners count as inside; touching boxes intersect.
    bool intersects(const AABB& aabb) const;
    bool containPoint(const Vec3& point) const;

    void merge(const AABB& box);
    void set(const Vec3& min, const Vec3& max);
    void reset();
    // Empty when the minimum exceeds the maximum on any axis; a box whose
    // corners are equal is a point, not empty.
    bool isEmpty() const;

    // Widens the box to hold the points; on an empty box this gives their
    // exact bounds.
    void updateMinMax(const Vec3* point, int num);

    // The axis-aligned bounds of the transformed corners.
    void transform(const Mat4& mat);

    Vec3 _min;
    Vec3 _max;
};

}  // namespace cairn
