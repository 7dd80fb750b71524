#pragma once
#include "base/Vec3.h"

namespace cairn {

class Mat4;

// A rotation as x, y, z, w; the identity is (0, 0, 0, 1).
class Quaternion {
public:
    float x;
    float y;
    float z;
    float w;

    constexpr Quaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quaternion(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
    // Rotation of `angle` radians about `axis` (normalised here).
    Quaternion(const Vec3& axis, float angle);
    constexpr Quaternion(const Quaternion& other) = default;
    Quaternion& operator=(const Quaternion& other) = default;

    static const Quaternion& identity();
    static const Quaternion ZERO;

    bool isIdentity() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 1.0f; }
    bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 0.0f; }

    static void createFromAxisAngle(const Vec3& axis, float angle, Quaternion* dst);
    // The rotation part of `m` (its axes divided by their scales).
    static void createFromRotationMatrix(const Mat4& m, Quaternion* dst);

    void set(float xx, float yy, float zz, float ww) {
        x = xx;
        y = yy;
        z = zz;
        w = ww;
    }
    void setIdentity() { set(0.0f, 0.0f, 0.0f, 1.0f); }
    void conjugate() {
        x = -x;
        y = -y;
        z = -z;
    }

    // False (and unchanged) when the squared length is below 1e-6.
    bool inverse();
    Quaternion getInversed() const {
        Quaternion q(*this);
        q.inverse();
        return q;
    }
    // this = this * q (Hamilton product).
    void multiply(const Quaternion& q) { multiply(*this, q, this); }
    static void multiply(const Quaternion& q1, const Quaternion& q2, Quaternion* dst);
    void normalize();
    Quaternion getNormalized() const {
        Quaternion q(*this);
        q.normalize();
        return q;
    }

    // Component-wise blend without renormalisation.
    static void lerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst);
    // Fast spherical interpolation: no division, trigonometry or square
    // root; the result's length is corrected to about 1.
    static void slerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst);

    Quaternion operator*(const Quaternion& q) const {
        Quaternion r;
        multiply(*this, q, &r);
        return r;
    }
    Quaternion& operator*=(const Quaternion& q) {
        multiply(q);
        return *this;
    }
    bool operator==(const Quaternion& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternion& q) const { return !(*this == q); }
};

inline constexpr Quaternion Quaternion::ZERO{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace cairn
