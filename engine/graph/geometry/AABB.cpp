/*
 * Keeps a box as two opposite corners and does all its work axis by axis. The empty box has its
 * bounds inverted, which lets merge and updateMinMax grow it without a special case; transform
 * relies on the same reset and regrow steps.
 */
#include "geometry/AABB.h"

#include <algorithm>

namespace cairn {

namespace aabb_cpp {
// Not the largest floats: merging and transforming an empty box must stay
// finite.
constexpr float kEmptyBound = 99999.0f;
}  // namespace aabb_cpp

AABB::AABB() { reset(); }

AABB::AABB(const Vec3& min, const Vec3& max) { set(min, max); }

// A freshly reset box gives the origin, as its opposite bounds cancel out.
Vec3 AABB::getCenter() const {
    return Vec3((_min.x + _max.x) * 0.5f, (_min.y + _max.y) * 0.5f, (_min.z + _max.z) * 0.5f);
}

// The caller provides room for eight points.
void AABB::getCorners(Vec3* dst) const {
    dst[0].set(_min.x, _max.y, _max.z);
    dst[1].set(_min.x, _min.y, _max.z);
    dst[2].set(_max.x, _min.y, _max.z);
    dst[3].set(_max.x, _max.y, _max.z);
    dst[4].set(_max.x, _max.y, _min.z);
    dst[5].set(_max.x, _min.y, _min.z);
    dst[6].set(_min.x, _min.y, _min.z);
    dst[7].set(_min.x, _max.y, _min.z);
}

// On each axis, one box's minimum must lie within the other's range. For [0, 2] and [2, 5], the
// second minimum 2 lies in [0, 2], so they meet.
bool AABB::intersects(const AABB& aabb) const {
    return ((_min.x >= aabb._min.x && _min.x <= aabb._max.x) || (aabb._min.x >= _min.x && aabb._min.x <= _max.x)) &&
           ((_min.y >= aabb._min.y && _min.y <= aabb._max.y) || (aabb._min.y >= _min.y && aabb._min.y <= _max.y)) &&
           ((_min.z >= aabb._min.z && _min.z <= aabb._max.z) || (aabb._min.z >= _min.z && aabb._min.z <= _max.z));
}

bool AABB::containPoint(const Vec3& point) const {
    return point.x >= _min.x && point.y >= _min.y && point.z >= _min.z && point.x <= _max.x && point.y <= _max.y &&
           point.z <= _max.z;
}

void AABB::merge(const AABB& box) {
    _min.x = std::min(_min.x, box._min.x);
    _min.y = std::min(_min.y, box._min.y);
    _min.z = std::min(_min.z, box._min.z);
    _max.x = std::max(_max.x, box._max.x);
    _max.y = std::max(_max.y, box._max.y);
    _max.z = std::max(_max.z, box._max.z);
}

// The corners are stored unsorted; a minimum above its maximum makes the box empty.
void AABB::set(const Vec3& min, const Vec3& max) {
    _min = min;
    _max = max;
}

void AABB::reset() {
    _min.set(aabb_cpp::kEmptyBound, aabb_cpp::kEmptyBound, aabb_cpp::kEmptyBound);
    _max.set(-aabb_cpp::kEmptyBound, -aabb_cpp::kEmptyBound, -aabb_cpp::kEmptyBound);
}

bool AABB::isEmpty() const { return _min.x > _max.x || _min.y > _max.y || _min.z > _max.z; }

void AABB::updateMinMax(const Vec3* point, int num) {
    for (int i = 0; i < num; ++i) {
        const Vec3& p = point[i];
        // The tests are separate, not else-if, because the first point added to an empty box must
        // set both bounds.
        if (p.x < _min.x) _min.x = p.x;
        if (p.y < _min.y) _min.y = p.y;
        if (p.z < _min.z) _min.z = p.z;
        if (p.x > _max.x) _max.x = p.x;
        if (p.y > _max.y) _max.y = p.y;
        if (p.z > _max.z) _max.z = p.z;
    }
}

void AABB::transform(const Mat4& mat) {
    Vec3 corners[8];
    getCorners(corners);
    // The w of 1 makes the matrix's translation count.
    for (Vec3& c : corners) mat.transformVector(c.x, c.y, c.z, 1.0f, &c);
    // Without the reset the old bounds would stay in the result. A rotation can enlarge the box: a
    // square of half-width 1 turned by 45° gets half-width 1.414.
    reset();
    updateMinMax(corners, 8);
}

}  // namespace cairn
