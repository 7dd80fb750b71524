#pragma once

namespace cairn {

// Raw float[16] (column-major) matrix kernels. Every `dst` may alias an
// input.
class MathUtil {
public:
    static void multiplyMatrix(const float* m, float scalar, float* dst);
    // dst = m1 × m2.
    static void multiplyMatrix(const float* m1, const float* m2, float* dst);
    static void transposeMatrix(const float* m, float* dst);
    // m × (x, y, z, w); writes x, y, z only.
    static void transformVec4(const float* m, float x, float y, float z, float w, float* dst);
    // m × v; writes all four components.
    static void transformVec4(const float* m, const float* v, float* dst);
    static void crossVec3(const float* v1, const float* v2, float* dst);
};

}  // namespace cairn
