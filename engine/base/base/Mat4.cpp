/*
 * Builds, combines, inverts and takes apart 4x4 float matrices. The sixteen numbers are stored
 * column by column: m[0], m[4] and m[8] start the three axis columns, and m[12] to m[14] hold the
 * translation. The static builders write into a matrix given by the caller, and the member
 * transforms build a temporary with them and multiply it onto the current matrix. Products,
 * transposition and vector transforms are delegated to MathUtil.
 */
#include "base/Mat4.h"

#include <cmath>
#include <cstring>

#include "base/MathUtil.h"

namespace cairn {

Mat4::Mat4(const float* mat) { set(mat); }

// The source must hold sixteen floats in the same column order and must not overlap m, as memcpy
// requires.
void Mat4::set(const float* mat) { std::memcpy(m, mat, sizeof(m)); }

// Exact comparison without a tolerance: a matrix that holds a NaN is not even equal to itself,
// while 0 and -0 match.
bool Mat4::operator==(const Mat4& mat) const {
    for (int i = 0; i < 16; ++i) {
        if (m[i] != mat.m[i]) return false;
    }
    return true;
}

void Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst) {
    createLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z, dst);
}

void Mat4::createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
                        float upY, float upZ, Mat4* dst) {
    Vec3 eye(eyeX, eyeY, eyeZ);
    Vec3 up(upX, upY, upZ);
    up.normalize();

    // The z axis points from the target back to the eye, so the view looks along negative z. Eye
    // and target must differ, or there is no direction.
    Vec3 zaxis(eyeX - targetX, eyeY - targetY, eyeZ - targetZ);
    zaxis.normalize();
    Vec3 xaxis;
    // The up vector need not be perpendicular to the view, but it must not be parallel to it,
    // because the cross product would then vanish and leave no x axis.
    Vec3::cross(up, zaxis, &xaxis);
    xaxis.normalize();
    Vec3 yaxis;
    // Recomputed from the other two axes, so that all three are perpendicular even when the given
    // up vector was tilted.
    Vec3::cross(zaxis, xaxis, &yaxis);
    yaxis.normalize();

    float* d = dst->m;
    // The axes are written as rows, not columns. This is the transpose of the camera's rotation,
    // which for perpendicular unit axes is its inverse, as a world-to-view matrix needs.
    d[0] = xaxis.x;
    d[1] = yaxis.x;
    d[2] = zaxis.x;
    d[3] = 0.0f;
    d[4] = xaxis.y;
    d[5] = yaxis.y;
    d[6] = zaxis.y;
    d[7] = 0.0f;
    d[8] = xaxis.z;
    d[9] = yaxis.z;
    d[10] = zaxis.z;
    d[11] = 0.0f;
    // Moves the eye to the origin of view space. With the eye at (0,0,5) looking at the origin,
    // d[14] is -5, so the origin lands five units in front, at z = -5.
    d[12] = -xaxis.dot(eye);
    d[13] = -yaxis.dot(eye);
    d[14] = -zaxis.dot(eye);
    d[15] = 1.0f;
}

void Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar, Mat4* dst) {
    // The two planes must be at different distances, or this divides by zero.
    float fn = 1.0f / (zFar - zNear);
    // The field of view is the full vertical angle in degrees; theta is half of it in radians.
    // When the check below rejects the angle, dst keeps its old contents.
    float theta = fieldOfView * 0.017453292f * 0.5f;
    // A half-angle of 0 or 90 degrees has no finite cotangent.
    if (std::fabs(std::fmod(theta, 1.5707964f)) < MATH_EPSILON) return;
    float divisor = std::tan(theta);
    // The cotangent of the half-angle: a field of view of 90 degrees gives tan 45 = 1 and a factor
    // of 1.
    float factor = 1.0f / divisor;

    *dst = ZERO;
    dst->m[0] = (1.0f / aspectRatio) * factor;
    dst->m[5] = factor;
    // Together with m[14] this maps the near plane to -1 and the far plane to 1. With planes 1 and
    // 3, m[10] is -2 and m[14] is -3: z = -1 gives -1 over w = 1, and z = -3 gives 3 over w = 3.
    dst->m[10] = -(zFar + zNear) * fn;
    // Puts -z into w, so the later division by w shrinks things with distance.
    dst->m[11] = -1.0f;
    dst->m[14] = -2.0f * zFar * zNear * fn;
}

void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear, float zFar,
                                       Mat4* dst) {
    *dst = ZERO;
    // Opposite bounds must differ. For left 0 and right 800 the factor is 0.0025 and m[12] is -1,
    // so x = 0 maps to -1 and x = 800 to 1.
    dst->m[0] = 2.0f / (right - left);
    dst->m[5] = 2.0f / (top - bottom);
    dst->m[10] = 2.0f / (zNear - zFar);
    dst->m[12] = (left + right) / (left - right);
    dst->m[13] = (bottom + top) / (bottom - top);
    dst->m[14] = (zNear + zFar) / (zNear - zFar);
    dst->m[15] = 1.0f;
}

void Mat4::createScale(float x, float y, float z, Mat4* dst) {
    *dst = IDENTITY;
    dst->m[0] = x;
    dst->m[5] = y;
    dst->m[10] = z;
}

void Mat4::createRotation(const Quaternion& q, Mat4* dst) {
    // The doubled products below give a pure rotation only for a unit quaternion; nothing here
    // normalizes it.
    float x2 = q.x + q.x;
    float y2 = q.y + q.y;
    float z2 = q.z + q.z;

    float xx2 = q.x * x2;
    float yy2 = q.y * y2;
    float zz2 = q.z * z2;
    float xy2 = q.x * y2;
    float xz2 = q.x * z2;
    float yz2 = q.y * z2;
    float wx2 = q.w * x2;
    float wy2 = q.w * y2;
    float wz2 = q.w * z2;

    float* d = dst->m;
    // Example: x = y = 0 and z = w = 0.7071 make zz2 and wz2 about 1, so d[0] is 0, d[1] is 1 and
    // d[4] is -1, a quarter turn that takes x to y.
    d[0] = 1.0f - yy2 - zz2;
    d[1] = xy2 + wz2;
    d[2] = xz2 - wy2;
    d[3] = 0.0f;
    d[4] = xy2 - wz2;
    d[5] = 1.0f - xx2 - zz2;
    d[6] = yz2 + wx2;
    d[7] = 0.0f;
    d[8] = xz2 + wy2;
    d[9] = yz2 - wx2;
    d[10] = 1.0f - xx2 - yy2;
    d[11] = 0.0f;
    d[12] = 0.0f;
    d[13] = 0.0f;
    d[14] = 0.0f;
    d[15] = 1.0f;
}

void Mat4::createRotation(const Vec3& axis, float angle, Mat4* dst) {
    float x = axis.x;
    float y = axis.y;
    float z = axis.z;

    float n = x * x + y * y + z * z;
    // An axis that is already of unit length skips the square root. One no longer than
    // MATH_EPSILON is left unscaled, which avoids a division by zero.
    if (n != 1.0f) {
        n = std::sqrt(n);
        if (n > MATH_EPSILON) {
            n = 1.0f / n;
            x *= n;
            y *= n;
            z *= n;
        }
    }

    // Rodrigues' rotation formula, with the angle in radians. The t terms are symmetric across the
    // diagonal and the s terms change sign, which sets the turning direction.
    float c = std::cos(angle);
    float s = std::sin(angle);
    float t = 1.0f - c;
    float tx = t * x;
    float ty = t * y;
    float tz = t * z;
    float txy = tx * y;
    float txz = tx * z;
    float tyz = ty * z;
    float sx = s * x;
    float sy = s * y;
    float sz = s * z;

    float* d = dst->m;
    d[0] = c + tx * x;
    d[1] = txy + sz;
    d[2] = txz - sy;
    d[3] = 0.0f;
    d[4] = txy - sz;
    d[5] = c + ty * y;
    d[6] = tyz + sx;
    d[7] = 0.0f;
    d[8] = txz + sy;
    d[9] = tyz - sx;
    d[10] = c + tz * z;
    d[11] = 0.0f;
    d[12] = 0.0f;
    d[13] = 0.0f;
    d[14] = 0.0f;
    d[15] = 1.0f;
}

void Mat4::createRotationZ(float angle, Mat4* dst) {
    *dst = IDENTITY;
    float c = std::cos(angle);
    float s = std::sin(angle);
    // A positive angle in radians turns the x axis towards the y axis.
    dst->m[0] = c;
    dst->m[1] = s;
    dst->m[4] = -s;
    dst->m[5] = c;
}

void Mat4::createTranslation(float x, float y, float z, Mat4* dst) {
    *dst = IDENTITY;
    dst->m[12] = x;
    dst->m[13] = y;
    dst->m[14] = z;
}

bool Mat4::decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const {
    // Each output may be null. The translation is written before any check and so is valid even
    // when the result is false.
    if (translation) translation->set(m[12], m[13], m[14]);
    if (!scale && !rotation) return true;

    Vec3 xaxis(m[0], m[1], m[2]);
    Vec3 yaxis(m[4], m[5], m[6]);
    Vec3 zaxis(m[8], m[9], m[10]);
    // The length of each axis column is the scale along it, which holds as long as the matrix has
    // no shear.
    float scaleX = xaxis.length();
    float scaleY = yaxis.length();
    float scaleZ = zaxis.length();
    // A mirrored matrix keeps its handedness in the z scale.
    if (determinant() < 0.0f) scaleZ = -scaleZ;

    // Written before the check for flat axes, so a false result still delivers the scale and
    // leaves only the rotation untouched.
    if (scale) scale->set(scaleX, scaleY, scaleZ);
    if (!rotation) return true;

    // An axis of almost no length has no usable direction, and dividing by its scale would blow
    // up.
    if (scaleX < MATH_TOLERANCE || scaleY < MATH_TOLERANCE || std::fabs(scaleZ) < MATH_TOLERANCE) return false;

    xaxis *= 1.0f / scaleX;
    yaxis *= 1.0f / scaleY;
    // Dividing by the signed z scale flips the axis of a mirrored matrix, so the three axes form a
    // proper rotation. A diagonal of (-2,3,4) gives scale (2,3,-4) and axes with diagonal
    // (-1,1,-1), a half turn about y.
    zaxis *= 1.0f / scaleZ;

    // For a rotation this sum equals four times w squared; the identity gives 4, hence s = 0.25
    // and w = 1.
    float trace = xaxis.x + yaxis.y + zaxis.z + 1.0f;
    // When w is close to zero, dividing by it would lose precision. The other branches start from
    // the largest diagonal element instead, which keeps the square root well away from zero. The
    // half turn about y has a sum of 0 and takes the y branch, where s is 0.25 and y becomes 1.
    if (trace > MATH_EPSILON) {
        float s = 0.5f / std::sqrt(trace);
        rotation->w = 0.25f / s;
        rotation->x = (yaxis.z - zaxis.y) * s;
        rotation->y = (zaxis.x - xaxis.z) * s;
        rotation->z = (xaxis.y - yaxis.x) * s;
    } else if (xaxis.x > yaxis.y && xaxis.x > zaxis.z) {
        float s = 0.5f / std::sqrt(1.0f + xaxis.x - yaxis.y - zaxis.z);
        rotation->w = (yaxis.z - zaxis.y) * s;
        rotation->x = 0.25f / s;
        rotation->y = (yaxis.x + xaxis.y) * s;
        rotation->z = (zaxis.x + xaxis.z) * s;
    } else if (yaxis.y > zaxis.z) {
        float s = 0.5f / std::sqrt(1.0f + yaxis.y - xaxis.x - zaxis.z);
        rotation->w = (zaxis.x - xaxis.z) * s;
        rotation->x = (yaxis.x + xaxis.y) * s;
        rotation->y = 0.25f / s;
        rotation->z = (zaxis.y + yaxis.z) * s;
    } else {
        float s = 0.5f / std::sqrt(1.0f + zaxis.z - xaxis.x - yaxis.y);
        rotation->w = (xaxis.y - yaxis.x) * s;
        rotation->x = (zaxis.x + xaxis.z) * s;
        rotation->y = (zaxis.y + yaxis.z) * s;
        rotation->z = 0.25f / s;
    }
    return true;
}

float Mat4::determinant() const {
    // The a terms are the 2x2 determinants from the first two columns, the b terms those from the
    // last two. Pairing them with alternating signs gives the full determinant without computing
    // any 3x3 one.
    float a0 = m[0] * m[5] - m[1] * m[4];
    float a1 = m[0] * m[6] - m[2] * m[4];
    float a2 = m[0] * m[7] - m[3] * m[4];
    float a3 = m[1] * m[6] - m[2] * m[5];
    float a4 = m[1] * m[7] - m[3] * m[5];
    float a5 = m[2] * m[7] - m[3] * m[6];
    float b0 = m[8] * m[13] - m[9] * m[12];
    float b1 = m[8] * m[14] - m[10] * m[12];
    float b2 = m[8] * m[15] - m[11] * m[12];
    float b3 = m[9] * m[14] - m[10] * m[13];
    float b4 = m[9] * m[15] - m[11] * m[13];
    float b5 = m[10] * m[15] - m[11] * m[14];
    return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0;
}

bool Mat4::inverse() {
    // The same twelve terms as in determinant(), worked out again here because the cofactors below
    // need them one by one.
    float a0 = m[0] * m[5] - m[1] * m[4];
    float a1 = m[0] * m[6] - m[2] * m[4];
    float a2 = m[0] * m[7] - m[3] * m[4];
    float a3 = m[1] * m[6] - m[2] * m[5];
    float a4 = m[1] * m[7] - m[3] * m[5];
    float a5 = m[2] * m[7] - m[3] * m[6];
    float b0 = m[8] * m[13] - m[9] * m[12];
    float b1 = m[8] * m[14] - m[10] * m[12];
    float b2 = m[8] * m[15] - m[11] * m[12];
    float b3 = m[9] * m[14] - m[10] * m[13];
    float b4 = m[9] * m[15] - m[11] * m[13];
    float b5 = m[10] * m[15] - m[11] * m[14];

    float det = a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0;
    // Returns before anything is written, so a refused matrix stays unchanged. The determinant of
    // a uniform scale is its cube, so a strongly shrunk matrix can be refused too.
    if (std::fabs(det) <= MATH_TOLERANCE) return false;

    // The cofactors go into a separate matrix because each of them reads elements of m that
    // writing in place would already have replaced.
    Mat4 inverse;
    float* r = inverse.m;
    r[0] = m[5] * b5 - m[6] * b4 + m[7] * b3;
    r[1] = -m[1] * b5 + m[2] * b4 - m[3] * b3;
    r[2] = m[13] * a5 - m[14] * a4 + m[15] * a3;
    r[3] = -m[9] * a5 + m[10] * a4 - m[11] * a3;

    r[4] = -m[4] * b5 + m[6] * b2 - m[7] * b1;
    r[5] = m[0] * b5 - m[2] * b2 + m[3] * b1;
    r[6] = -m[12] * a5 + m[14] * a2 - m[15] * a1;
    r[7] = m[8] * a5 - m[10] * a2 + m[11] * a1;

    r[8] = m[4] * b4 - m[5] * b2 + m[7] * b0;
    r[9] = -m[0] * b4 + m[1] * b2 - m[3] * b0;
    r[10] = m[12] * a4 - m[13] * a2 + m[15] * a0;
    r[11] = -m[8] * a4 + m[9] * a2 - m[11] * a0;

    r[12] = -m[4] * b3 + m[5] * b1 - m[6] * b0;
    r[13] = m[0] * b3 - m[1] * b1 + m[2] * b0;
    r[14] = -m[12] * a3 + m[13] * a1 - m[14] * a0;
    r[15] = m[8] * a3 - m[9] * a1 + m[10] * a0;

    // The cofactors are already laid out transposed, so dividing by the determinant completes the
    // inverse; only here is m overwritten.
    MathUtil::multiplyMatrix(r, 1.0f / det, m);
    return true;
}

// Source and destination are the same array, so transposeMatrix has to work in place.
void Mat4::transpose() { MathUtil::transposeMatrix(m, m); }

void Mat4::multiply(float scalar) { MathUtil::multiplyMatrix(m, scalar, m); }

// The destination may be one of the factors: rotate, scale and translate pass this matrix as both,
// and rely on multiplyMatrix coping with that.
void Mat4::multiply(const Mat4& m1, const Mat4& m2, Mat4* dst) { MathUtil::multiplyMatrix(m1.m, m2.m, dst->m); }

void Mat4::rotate(const Quaternion& q) {
    Mat4 r;
    createRotation(q, &r);
    // The new rotation is the second factor, after the current matrix. Swapping the two would
    // change the result, since matrix products depend on order; scale and translate keep the same
    // order.
    multiply(*this, r, this);
}

void Mat4::scale(float x, float y, float z) {
    Mat4 s;
    createScale(x, y, z, &s);
    multiply(*this, s, this);
}

void Mat4::translate(float x, float y, float z) {
    Mat4 t;
    createTranslation(x, y, z, &t);
    multiply(*this, t, this);
}

void Mat4::transformVector(float x, float y, float z, float w, Vec3* dst) const {
    // The result is written through the address of x, which relies on Vec3 keeping its components
    // side by side. A w of 1 lets the translation act, as for a point; a w of 0 leaves it out, as
    // for a direction.
    MathUtil::transformVec4(m, x, y, z, w, &dst->x);
}

void Mat4::transformVector(const Vec4& vector, Vec4* dst) const { MathUtil::transformVec4(m, &vector.x, &dst->x); }

}  // namespace cairn
