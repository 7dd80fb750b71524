#pragma once
#include "base/Quaternion.h"
#include "base/Vec3.h"
#include "base/Vec4.h"

namespace cairn {

// A 4×4 matrix of 32-bit floats in column-major order: m[0..3] is the first
// column and the translation lives in m[12], m[13], m[14].
class Mat4 {
public:
    float m[16];

    constexpr Mat4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    // The values row by row: m11, m12, m13, m14, m21, ...
    constexpr Mat4(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
                   float m32, float m33, float m34, float m41, float m42, float m43, float m44)
        : m{m11, m21, m31, m41, m12, m22, m32, m42, m13, m23, m33, m43, m14, m24, m34, m44} {}
    // Sixteen values already in column-major order.
    explicit Mat4(const float* mat);
    constexpr Mat4(const Mat4& other) = default;
    Mat4& operator=(const Mat4& other) = default;

    static const Mat4 IDENTITY;
    static const Mat4 ZERO;

    static void createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst);
    static void createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
                             float upY, float upZ, Mat4* dst);
    // fieldOfView in degrees. A field of view of 0 or 180 degrees leaves dst
    // untouched.
    static void createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar, Mat4* dst);
    static void createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear, float zFar,
                                            Mat4* dst);
    static void createScale(float x, float y, float z, Mat4* dst);
    static void createScale(const Vec3& scale, Mat4* dst) { createScale(scale.x, scale.y, scale.z, dst); }
    static void createRotation(const Quaternion& q, Mat4* dst);
    static void createRotation(const Vec3& axis, float angle, Mat4* dst);
    static void createRotationZ(float angle, Mat4* dst);
    static void createTranslation(float x, float y, float z, Mat4* dst);
    static void createTranslation(const Vec3& t, Mat4* dst) { createTranslation(t.x, t.y, t.z, dst); }

    void set(const float* mat);
    void set(const Mat4& mat) { *this = mat; }
    void setIdentity() { *this = IDENTITY; }

    // Any output may be null. False when a scale is below the math
    // tolerance and a rotation was asked for.
    bool decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const;
    float determinant() const;
    bool getRotation(Quaternion* rotation) const { return decompose(nullptr, rotation, nullptr); }

    // False, leaving the matrix unchanged, when |determinant| <= 2e-37.
    bool inverse();
    // An inverted copy; an unchanged copy when the matrix is singular.
    Mat4 getInversed() const {
        Mat4 r(*this);
        r.inverse();
        return r;
    }
    void transpose();
    Mat4 getTransposed() const {
        Mat4 r(*this);
        r.transpose();
        return r;
    }

    // this = this × mat.
    void multiply(const Mat4& mat) { multiply(*this, mat, this); }
    void multiply(float scalar);
    // dst = m1 × m2; dst may be m1 or m2.
    static void multiply(const Mat4& m1, const Mat4& m2, Mat4* dst);

    void rotate(const Quaternion& q);
    void scale(float value) { scale(value, value, value); }
    void scale(float x, float y, float z);
    void scale(const Vec3& s) { scale(s.x, s.y, s.z); }
    void translate(float x, float y, float z);
    void translate(const Vec3& t) { translate(t.x, t.y, t.z); }

    // dst = this × (x, y, z, w), keeping x, y, z.
    void transformVector(float x, float y, float z, float w, Vec3* dst) const;
    // Directions (w = 0).
    void transformVector(Vec3* vector) const { transformVector(*vector, vector); }
    void transformVector(const Vec3& vector, Vec3* dst) const {
        transformVector(vector.x, vector.y, vector.z, 0.0f, dst);
    }
    void transformVector(Vec4* vector) const { transformVector(*vector, vector); }
    void transformVector(const Vec4& vector, Vec4* dst) const;

    Mat4 operator*(const Mat4& mat) const {
        Mat4 r;
        multiply(*this, mat, &r);
        return r;
    }
    Mat4& operator*=(const Mat4& mat) {
        multiply(mat);
        return *this;
    }
    Vec4 operator*(const Vec4& v) const {
        Vec4 r;
        transformVector(v, &r);
        return r;
    }
    bool operator==(const Mat4& mat) const;
    bool operator!=(const Mat4& mat) const { return !(*this == mat); }
};

inline constexpr Mat4 Mat4::IDENTITY{};
inline constexpr Mat4 Mat4::ZERO{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

}  // namespace cairn
