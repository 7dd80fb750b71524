/*
 * Builds, multiplies, inverts, normalises and blends quaternions. The operations on two
 * quaternions finish reading them before they write `dst`, so `dst` may be one of the operands;
 * the in-place member product depends on that. Inversion and normalising leave a near-zero
 * quaternion as it was.
 */
#include "base/Quaternion.h"

#include <cmath>

#include "base/Mat4.h"

namespace cairn {

Quaternion::Quaternion(const Vec3& axis, float angle) { createFromAxisAngle(axis, angle, this); }

// Built on the first call, so other static initialisers can use it whatever order they run in.
const Quaternion& Quaternion::identity() {
    static const Quaternion value(0.0f, 0.0f, 0.0f, 1.0f);
    return value;
}

void Quaternion::createFromAxisAngle(const Vec3& axis, float angle, Quaternion* dst) {
    float halfAngle = angle * 0.5f;
    float sinHalfAngle = std::sin(halfAngle);
    Vec3 normal(axis);
    normal.normalize();
    dst->x = normal.x * sinHalfAngle;
    dst->y = normal.y * sinHalfAngle;
    dst->z = normal.z * sinHalfAngle;
    dst->w = std::cos(halfAngle);
}

void Quaternion::createFromRotationMatrix(const Mat4& m, Quaternion* dst) { m.getRotation(dst); }

// The conjugate divided by the squared length: (0, 0, 0, 2) has n = 4 and becomes (0, 0, 0, 0.5).
bool Quaternion::inverse() {
    float n = x * x + y * y + z * z + w * w;
    if (n == 1.0f) {
        x = -x;
        y = -y;
        z = -z;
        return true;
    }
    if (n < MATH_EPSILON) return false;
    n = 1.0f / n;
    x = -x * n;
    y = -y * n;
    z = -z * n;
    w = w * n;
    return true;
}

void Quaternion::multiply(const Quaternion& q1, const Quaternion& q2, Quaternion* dst) {
    float x = q1.w * q2.x + q1.x * q2.w + q1.y * q2.z - q1.z * q2.y;
    float y = q1.w * q2.y - q1.x * q2.z + q1.y * q2.w + q1.z * q2.x;
    float z = q1.w * q2.z + q1.x * q2.y - q1.y * q2.x + q1.z * q2.w;
    float w = q1.w * q2.w - q1.x * q2.x - q1.y * q2.y - q1.z * q2.z;
    dst->set(x, y, z, w);
}

void Quaternion::normalize() {
    float n = x * x + y * y + z * z + w * w;
    if (n == 1.0f) return;
    n = std::sqrt(n);
    if (n < MATH_EPSILON) return;
    n = 1.0f / n;
    x *= n;
    y *= n;
    z *= n;
    w *= n;
}

// `t` is not clamped, and signs are not aligned as in slerp: halfway between q and -q is zero.
void Quaternion::lerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst) {
    if (t == 0.0f) {
        *dst = q1;
        return;
    }
    if (t == 1.0f) {
        *dst = q2;
        return;
    }
    float t1 = 1.0f - t;
    dst->set(t1 * q1.x + t * q2.x, t1 * q1.y + t * q2.y, t1 * q1.z + t * q2.z, t1 * q1.w + t * q2.w);
}

void Quaternion::slerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst) {
    if (t == 0.0f) {
        *dst = q1;
        return;
    }
    if (t == 1.0f) {
        *dst = q2;
        return;
    }
    if (q1 == q2) {
        *dst = q1;
        return;
    }

    // Polynomial approximations of the half-angle terms stand in for acos,
    // sin and the divisions of the textbook form; they are accurate for
    // unit quaternions and cost a handful of multiplies.
    float cosTheta = q1.x * q2.x + q1.y * q2.y + q1.z * q2.z + q1.w * q2.w;
    // q and -q are the same rotation, so a negative cosine flips q1's weight and the blend takes
    // the shorter arc. For unit input halfY is 2cos²(θ/2), from 1 to 2.
    float alpha = cosTheta >= 0.0f ? 1.0f : -1.0f;
    float halfY = 1.0f + alpha * cosTheta;

    // t = 0.25 gives f2a = 0.5, f2b = 0, u = 0.5 and f1 = 0.5: f1 feeds both weights, the rest
    // only the nearer end's.
    float f2b = t - 0.5f;
    float u = f2b >= 0.0f ? f2b : -f2b;
    float f2a = u - f2b;
    f2b += u;
    u += u;
    float f1 = 1.0f - u;

    // Estimates 1 / (2cos(θ/2)), then refines it with one Newton step; versHalfTheta becomes 1 -
    // cos(θ/2).
    float halfSecHalfTheta = 1.09f - (0.476537f - 0.0903321f * halfY) * halfY;
    halfSecHalfTheta *= 1.5f - halfY * halfSecHalfTheta * halfSecHalfTheta;
    float versHalfTheta = 1.0f - halfY * halfSecHalfTheta;

    float sqNotU = f1 * f1;
    // Leading term of both series: ratio1 must be finished before ratio2 is overwritten below.
    float ratio2 = 0.0000440917108f * versHalfTheta;
    float ratio1 = -0.00158730159f + (sqNotU - 16.0f) * ratio2;
    ratio1 = 0.0333333333f + ratio1 * (sqNotU - 9.0f) * versHalfTheta;
    ratio1 = -0.333333333f + ratio1 * (sqNotU - 4.0f) * versHalfTheta;
    ratio1 = 1.0f + ratio1 * (sqNotU - 1.0f) * versHalfTheta;

    float sqU = u * u;
    ratio2 = -0.00158730159f + (sqU - 16.0f) * ratio2;
    ratio2 = 0.0333333333f + ratio2 * (sqU - 9.0f) * versHalfTheta;
    ratio2 = -0.333333333f + ratio2 * (sqU - 4.0f) * versHalfTheta;
    ratio2 = 1.0f + ratio2 * (sqU - 1.0f) * versHalfTheta;

    f1 *= ratio1 * halfSecHalfTheta;
    f2a *= ratio2;
    f2b *= ratio2;
    alpha *= f1 + f2a;
    float beta = f1 + f2b;

    float w = alpha * q1.w + beta * q2.w;
    float x = alpha * q1.x + beta * q2.x;
    float y = alpha * q1.y + beta * q2.y;
    float z = alpha * q1.z + beta * q2.z;

    // One Newton step towards unit length.
    f1 = 1.5f - 0.5f * (w * w + x * x + y * y + z * z);
    dst->set(x * f1, y * f1, z * f1, w * f1);
}

}  // namespace cairn
