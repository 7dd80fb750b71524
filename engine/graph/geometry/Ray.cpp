/*
 * Tests a ray against boxes by trying the faces turned towards its origin and keeping the nearest
 * hit. The oriented case has no face test of its own: it carries a copy of the ray into the box's
 * frame and runs the axis-aligned test there. The ray parameter is a distance because set and
 * transform renormalise the direction, so code that writes _direction directly must keep it at
 * unit length.
 */
#include "geometry/Ray.h"

namespace cairn {

Ray::Ray() : _direction(0.0f, 0.0f, 1.0f) {}

Ray::Ray(const Vec3& origin, const Vec3& direction) { set(origin, direction); }

void Ray::set(const Vec3& origin, const Vec3& direction) {
    _origin = origin;
    _direction = direction;
    _direction.normalize();
}

void Ray::transform(const Mat4& matrix) {
    Vec3 origin;
    matrix.transformVector(_origin.x, _origin.y, _origin.z, 1.0f, &origin);
    _origin = origin;
    matrix.transformVector(&_direction);
    _direction.normalize();
}

bool Ray::intersects(const AABB& box, float* distance) const {
    const Vec3& o = _origin;
    const Vec3& d = _direction;
    const Vec3& lo = box._min;
    const Vec3& hi = box._max;
    // An origin exactly on a face fails these strict tests and goes on to the face tests, which
    // give t = 0 when the ray heads inward.
    if (o.x > lo.x && o.y > lo.y && o.z > lo.z && o.x < hi.x && o.y < hi.y && o.z < hi.z) {
        if (distance) *distance = 0.0f;
        return true;
    }

    bool hit = false;
    float nearest = 0.0f;
    // One face: `axis` is the axis the face is across, `face` its coordinate;
    // the hit point must lie within the box on the two other axes.
    auto tryFace = [&](int axis, float face) {
        const float oc[3] = {o.x, o.y, o.z};
        const float dc[3] = {d.x, d.y, d.z};
        const float t = (face - oc[axis]) / dc[axis];
        // The negated test also rejects a NaN t, which t < 0 would let through.
        if (!(t >= 0.0f)) return;
        const Vec3 p = o + d * t;
        const float pc[3] = {p.x, p.y, p.z};
        const float lc[3] = {lo.x, lo.y, lo.z};
        const float hc[3] = {hi.x, hi.y, hi.z};
        for (int k = 0; k < 3; ++k) {
            if (k == axis) continue;
            if (pc[k] < lc[k] || pc[k] > hc[k]) return;
        }
        if (!hit || t < nearest) nearest = t;
        hit = true;
    };
    // The sign tests keep the division in tryFace away from zero. With lo.x = 0, an origin at x =
    // -2 and direction +x, t = (0 + 2) / 1 = 2.
    if (o.x <= lo.x && d.x > 0.0f) tryFace(0, lo.x);
    if (o.x >= hi.x && d.x < 0.0f) tryFace(0, hi.x);
    if (o.y <= lo.y && d.y > 0.0f) tryFace(1, lo.y);
    if (o.y >= hi.y && d.y < 0.0f) tryFace(1, hi.y);
    if (o.z <= lo.z && d.z > 0.0f) tryFace(2, lo.z);
    if (o.z >= hi.z && d.z < 0.0f) tryFace(2, hi.z);

    if (distance) *distance = hit ? nearest : 0.0f;
    return hit;
}

bool Ray::intersects(const OBB& obb, float* distance) const {
    // In its own frame the box is centred on the origin. The matrix below maps that frame to the
    // world, so its inverse brings the ray in.
    AABB local(-obb._extents, obb._extents);
    Mat4 mat;
    mat.m[0] = obb._xAxis.x;
    mat.m[1] = obb._xAxis.y;
    mat.m[2] = obb._xAxis.z;
    mat.m[3] = 0.0f;
    mat.m[4] = obb._yAxis.x;
    mat.m[5] = obb._yAxis.y;
    mat.m[6] = obb._yAxis.z;
    mat.m[7] = 0.0f;
    mat.m[8] = obb._zAxis.x;
    mat.m[9] = obb._zAxis.y;
    mat.m[10] = obb._zAxis.z;
    mat.m[11] = 0.0f;
    mat.m[12] = obb._center.x;
    mat.m[13] = obb._center.y;
    mat.m[14] = obb._center.z;
    mat.m[15] = 1.0f;
    // Without an inverse the box's frame is undefined; treating the matrix
    // as its own inverse would test a box that is not there.
    if (!mat.inverse()) {
        if (distance) *distance = 0.0f;
        return false;
    }
    Ray ray(*this);
    ray.transform(mat);
    return ray.intersects(local, distance);
}

}  // namespace cairn
