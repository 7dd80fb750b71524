/*
 * Turns a camera's view-projection matrix into outward-facing planes and tests boxes against them;
 * until initFrustum has succeeded once, no box is reported as outside.
 */
#include "scene2d/Frustum.h"

#include "scene2d/Camera.h"

namespace cairn {

bool Frustum::initFrustum(const Camera* camera) {
    if (!camera) return false;
    const float* m = camera->getViewProjectionMatrix().m;
    // Row i of the column-major matrix.
    auto row = [m](int i, float* r) {
        r[0] = m[i];
        r[1] = m[i + 4];
        r[2] = m[i + 8];
        r[3] = m[i + 12];
    };
    float r[4][4];
    for (int i = 0; i < 4; ++i) row(i, r[i]);
    // Planes come in pairs, row 3 plus and then minus row p / 2: p = 3 gives row 3 - row 1, the
    // top. isOutOfFrustum relies on this order when it leaves out the last two.
    for (int p = 0; p < 6; ++p) {
        const float* axis = r[p / 2];
        const float sign = (p % 2 == 0) ? 1.0f : -1.0f;
        const float c[4] = {r[3][0] + sign * axis[0], r[3][1] + sign * axis[1], r[3][2] + sign * axis[2],
                            r[3][3] + sign * axis[3]};
        _planes[p].initPlane(Vec3(-c[0], -c[1], -c[2]), c[3]);
    }
    _initialized = true;
    return true;
}

bool Frustum::isOutOfFrustum(const AABB& aabb) const {
    if (!_initialized) return false;
    const int planes = _clipZ ? 6 : 4;
    for (int i = 0; i < planes; ++i) {
        const Vec3& n = _planes[i].getNormal();
        // The corner least far along the normal: for n = (1, 0, 0) and a box from x = 2 to 5, it
        // has x = 2. If even that corner is in front, the whole box is.
        const Vec3 corner(n.x < 0.0f ? aabb._max.x : aabb._min.x, n.y < 0.0f ? aabb._max.y : aabb._min.y,
                          n.z < 0.0f ? aabb._max.z : aabb._min.z);
        if (_planes[i].getSide(corner) == PointSide::FRONT_PLANE) return true;
    }
    return false;
}

}  // namespace cairn
