/*
 * Column-major float[16] kernels for scaling, multiplying and transposing matrices, transforming
 * vectors and taking cross products. Products, transposes and cross products are finished in
 * locals before dst is written, so writing over an input does not disturb the values still to be
 * read.
 */
#include "base/MathUtil.h"

#include <cstring>

namespace cairn {

void MathUtil::multiplyMatrix(const float* m, float scalar, float* dst) {
    for (int i = 0; i < 16; ++i) dst[i] = m[i] * scalar;
}

void MathUtil::multiplyMatrix(const float* m1, const float* m2, float* dst) {
    // Built in a temporary: dst may be either input.
    float product[16];
    // Column c of the product is m1 applied to column c of m2: row 1 of column 2 lands in
    // product[9].
    for (int c = 0; c < 4; ++c) {
        const float* col = m2 + c * 4;
        for (int r = 0; r < 4; ++r) {
            product[c * 4 + r] = m1[r] * col[0] + m1[4 + r] * col[1] + m1[8 + r] * col[2] + m1[12 + r] * col[3];
        }
    }
    std::memcpy(dst, product, sizeof(product));
}

void MathUtil::transposeMatrix(const float* m, float* dst) {
    float t[16] = {m[0], m[4], m[8],  m[12], m[1], m[5], m[9],  m[13],
                   m[2], m[6], m[10], m[14], m[3], m[7], m[11], m[15]};
    std::memcpy(dst, t, sizeof(t));
}

// With w = 0 the translation in m[12..14] drops out; with w = 1 it is added in full.
void MathUtil::transformVec4(const float* m, float x, float y, float z, float w, float* dst) {
    dst[0] = x * m[0] + y * m[4] + z * m[8] + w * m[12];
    dst[1] = x * m[1] + y * m[5] + z * m[9] + w * m[13];
    dst[2] = x * m[2] + y * m[6] + z * m[10] + w * m[14];
}

void MathUtil::transformVec4(const float* m, const float* v, float* dst) {
    // Copied first: when dst is v, writing dst[0] would otherwise feed the new x into the next
    // rows.
    float x = v[0], y = v[1], z = v[2], w = v[3];
    dst[0] = x * m[0] + y * m[4] + z * m[8] + w * m[12];
    dst[1] = x * m[1] + y * m[5] + z * m[9] + w * m[13];
    dst[2] = x * m[2] + y * m[6] + z * m[10] + w * m[14];
    dst[3] = x * m[3] + y * m[7] + z * m[11] + w * m[15];
}

void MathUtil::crossVec3(const float* v1, const float* v2, float* dst) {
    float x = v1[1] * v2[2] - v1[2] * v2[1];
    float y = v1[2] * v2[0] - v1[0] * v2[2];
    float z = v1[0] * v2[1] - v1[1] * v2[0];
    dst[0] = x;
    dst[1] = y;
    dst[2] = z;
}

}  // namespace cairn
