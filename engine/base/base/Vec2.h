#pragma once
#include <cmath>

#include "base/MathBase.h"

namespace cairn {

// A 2D vector or point of 32-bit floats.
class Vec2 {
public:
    float x;
    float y;

    constexpr Vec2() : x(0.0f), y(0.0f) {}
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}
    constexpr Vec2(const Vec2& other) = default;
    Vec2& operator=(const Vec2& other) = default;

    void set(float xx, float yy) {
        x = xx;
        y = yy;
    }
    void setZero() { x = y = 0.0f; }
    bool isZero() const { return x == 0.0f && y == 0.0f; }

    float dot(const Vec2& v) const { return x * v.x + y * v.y; }
    // The z component of the 3D cross product.
    float cross(const Vec2& v) const { return x * v.y - y * v.x; }
    float getLength() const { return std::sqrt(x * x + y * y); }
    float getLengthSq() const { return x * x + y * y; }
    float getDistance(const Vec2& other) const { return (*this - other).getLength(); }
    float getDistanceSq(const Vec2& other) const { return (*this - other).getLengthSq(); }
    // Angle of the vector against the x axis, in radians.
    float getAngle() const { return std::atan2(y, x); }
    // Signed angle from this vector to `other`, in radians.
    float getAngle(const Vec2& other) const;
    Vec2 getMidpoint(const Vec2& other) const { return Vec2((x + other.x) * 0.5f, (y + other.y) * 0.5f); }
    Vec2 lerp(const Vec2& target, float alpha) const { return *this * (1.0f - alpha) + target * alpha; }

    // Scales to unit length; left unchanged when the length is below the
    // math tolerance.
    void normalize();
    Vec2 getNormalized() const;

    // Both components within FLT_EPSILON.
    bool equals(const Vec2& other) const;
    // Rotated counter-clockwise by `angle` radians about `pivot`.
    Vec2 rotateByAngle(const Vec2& pivot, float angle) const;

    // Whether the infinite lines AB and CD meet; s is the parameter of the
    // meeting point along AB and t along CD. False for a degenerate segment
    // and for parallel or coincident lines.
    static bool isLineIntersect(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D, float* s = nullptr,
                                float* t = nullptr);

    Vec2 operator+(const Vec2& v) const { return Vec2(x + v.x, y + v.y); }
    Vec2 operator-(const Vec2& v) const { return Vec2(x - v.x, y - v.y); }
    Vec2 operator-() const { return Vec2(-x, -y); }
    Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    Vec2 operator/(float s) const { return Vec2(x / s, y / s); }
    Vec2& operator+=(const Vec2& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& v) {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    Vec2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }
    bool operator==(const Vec2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vec2& v) const { return !(*this == v); }
    // Lexicographic, so points can key ordered containers.
    bool operator<(const Vec2& v) const { return x < v.x || (x == v.x && y < v.y); }

    static const Vec2 ZERO;
    static const Vec2 ONE;
    static const Vec2 UNIT_X;
    static const Vec2 UNIT_Y;
};

inline constexpr Vec2 Vec2::ZERO{0.0f, 0.0f};
inline constexpr Vec2 Vec2::ONE{1.0f, 1.0f};
inline constexpr Vec2 Vec2::UNIT_X{1.0f, 0.0f};
inline constexpr Vec2 Vec2::UNIT_Y{0.0f, 1.0f};

inline Vec2 operator*(float s, const Vec2& v) { return Vec2(v.x * s, v.y * s); }

typedef Vec2 Point;

}  // namespace cairn
