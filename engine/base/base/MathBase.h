#pragma once
#include <cfloat>
#include <cmath>

namespace cairn {

// The smallest length or determinant the math code divides by.
constexpr float MATH_TOLERANCE = 2e-37f;
// Quaternion normalisation, axis normalisation, the perspective guard and
// the rotation-extraction trace test.
constexpr float MATH_EPSILON = 1e-6f;
// Tolerant equality of points, sizes and rectangles (strict less-than).
constexpr float MATH_FLOAT_EQUAL_EPSILON = FLT_EPSILON;

constexpr float MATH_PI = 3.14159265358979323846f;

// Float-to-int conversion that clamps out-of-range values and maps NaN to 0;
// a plain cast of such values is undefined behaviour.
inline int saturatingInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

constexpr float MATH_DEG_TO_RAD(float x) { return x * 0.0174532925f; }
constexpr float MATH_RAD_TO_DEG(float x) { return x * 57.29577951f; }

}  // namespace cairn

#define CC_DEGREES_TO_RADIANS(angle) ((angle)*0.01745329252f)
#define CC_RADIANS_TO_DEGREES(angle) ((angle)*57.29577951f)
