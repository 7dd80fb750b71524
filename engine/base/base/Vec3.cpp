#include "base/Vec3.h"

#include "base/MathUtil.h"

namespace cairn {

Vec3 Vec3::fromColor(unsigned int rgb) {
    return Vec3(((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f);
}

float Vec3::distance(const Vec3& other) const { return std::sqrt(distanceSquared(other)); }

float Vec3::distanceSquared(const Vec3& other) const {
    float dx = other.x - x, dy = other.y - y, dz = other.z - z;
    return dx * dx + dy * dy + dz * dz;
}

void Vec3::cross(const Vec3& v) { cross(*this, v, this); }

void Vec3::cross(const Vec3& a, const Vec3& b, Vec3* dst) { MathUtil::crossVec3(&a.x, &b.x, &dst->x); }

void Vec3::normalize() {
    float n = x * x + y * y + z * z;
    if (n == 1.0f) return;
    n = std::sqrt(n);
    if (n < MATH_TOLERANCE) return;
    n = 1.0f / n;
    x *= n;
    y *= n;
    z *= n;
}

Vec3 Vec3::getNormalized() const {
    Vec3 v(*this);
    v.normalize();
    return v;
}

}  // namespace cairn
