#pragma once
// The oriented bounding box: a centre, three unit axes and three half
// sizes. Built from an axis-aligned box or fitted to a point cloud through
// the principal axes of its covariance; overlap by the separating-axis test.

#include "geometry/AABB.h"

namespace cairn {

class OBB {
public:
    // Every field zero, axes included.
    OBB();
    OBB(const OBB& obb) = default;
    OBB& operator=(const OBB& obb) = default;
    explicit OBB(const AABB& aabb);
    // Principal-axes fit. A null list, or a count below 1, leaves every field
    // zero.
    OBB(const Vec3* verts, int num);

    // Faces count as inside.
    bool containPoint(const Vec3& point) const;

    // The axes are taken as given (not normalised).
    void set(const Vec3& center, const Vec3& xAxis, const Vec3& yAxis, const Vec3& zAxis, const Vec3& extents);
    void reset();

    // The box's corners in the axis-aligned box's order, with the extent
    // vectors in place of its axes.
    void getCorners(Vec3* verts) const;

    // Separating-axis test over the fifteen axes; touching boxes intersect.
    bool intersects(const OBB& box) const;

    // Moves the centre, turns and renormalises the axes, and scales the half
    // sizes by the matrix's scale.
    void transform(const Mat4& mat);

    Vec3 _center;
    Vec3 _xAxis;
    Vec3 _yAxis;
    Vec3 _zAxis;
    // Each axis times its half size, kept in step by every change.
    Vec3 _extentX;
    Vec3 _extentY;
    Vec3 _extentZ;
    Vec3 _extents;

protected:
    void computeExtAxis() {
        _extentX = _xAxis * _extents.x;
        _extentY = _yAxis * _extents.y;
        _extentZ = _zAxis * _extents.z;
    }
    Vec3 getFaceDirection(int index) const;
    Vec3 getEdgeDirection(int index) const;
    // [min, max] of the corners projected on `axis`.
    float projectPoint(const Vec3& point, const Vec3& axis) const;
    void getInterval(const OBB& box, const Vec3& axis, float& min, float& max) const;
};

}  // namespace cairn
