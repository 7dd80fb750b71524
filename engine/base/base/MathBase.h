#pragma once
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace cairn {

// The smallest length or determinant the math code divides by.
constexpr float MATH_TOLERANCE = 2e-37f;
// Quaternion normalisation, axis normalisation, the perspective guard and
// the rotation-extraction trace test.
constexpr float MATH_EPSILON = 1e-6f;
// Tolerant equality of points, sizes and rectangles (strict less-than).
constexpr float MATH_FLOAT_EQUAL_EPSILON = FLT_EPSILON;

constexpr float MATH_PI = 3.14159265358979323846f;

// Float-to-integer conversion that clamps out-of-range values to the
// type's limits and maps NaN to 0; a plain cast of such values is undefined
// behaviour. Every conversion of a number that can come from a script (or
// was computed from one) goes through this.
template <typename T>
inline T saturatingCast(double v) {
    static_assert(std::numeric_limits<T>::is_integer, "saturatingCast converts to integer types");
    if (std::isnan(v)) return 0;
    // The limits as doubles: the upper one rounds up to a power of two for
    // 64-bit types, so the comparison is >=.
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::lowest());
    constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
    if (v >= hi) return std::numeric_limits<T>::max();
    if (v <= lo) return std::numeric_limits<T>::lowest();
    return static_cast<T>(v);
}

inline int saturatingInt(double v) { return saturatingCast<int>(v); }

// Integer arithmetic that clamps to the type's limits where the exact result
// does not fit. A size, count or index a script or a file sets may already
// sit at a limit (saturatingCast put it there), so the plain operators on it
// are undefined behaviour; every computation on such a value uses these.
template <typename T>
inline T saturatingAdd(T a, T b) {
    static_assert(std::numeric_limits<T>::is_integer, "saturatingAdd works on integer types");
    T r;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::lowest();
}

template <typename T>
inline T saturatingSub(T a, T b) {
    static_assert(std::numeric_limits<T>::is_integer, "saturatingSub works on integer types");
    T r;
    if (!__builtin_sub_overflow(a, b, &r)) return r;
    return b < 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::lowest();
}

template <typename T>
inline T saturatingMul(T a, T b) {
    static_assert(std::numeric_limits<T>::is_integer, "saturatingMul works on integer types");
    T r;
    if (!__builtin_mul_overflow(a, b, &r)) return r;
    return (a < 0) != (b < 0) ? std::numeric_limits<T>::lowest() : std::numeric_limits<T>::max();
}

// Truncating division; a divisor of 0 gives 0 (the caller that gives a zero
// divisor a meaning tests for it first), and lowest / -1 gives max.
template <typename T>
inline T saturatingDiv(T a, T b) {
    static_assert(std::numeric_limits<T>::is_integer, "saturatingDiv works on integer types");
    if (b == 0) return 0;
    if (std::numeric_limits<T>::is_signed && a == std::numeric_limits<T>::lowest() && b == static_cast<T>(-1))
        return std::numeric_limits<T>::max();
    return a / b;
}

// The low 64 bits, two's complement, of a number truncated toward zero: what
// a C conversion gives for values in range, wrapped for the rest, and 0 for
// NaN and infinities. The script libraries that keep C's wrapping (byte
// packing, protobuf integers, SQLite results) take their bits from here;
// narrower widths are the low bits of this.
inline uint64_t wrappingBits(double v) {
    if (!std::isfinite(v)) return 0;
    const double m = std::fmod(std::trunc(v), 18446744073709551616.0);  // exact, |m| < 2^64
    return m < 0 ? 0 - static_cast<uint64_t>(-m) : static_cast<uint64_t>(m);
}

constexpr float MATH_DEG_TO_RAD(float x) { return x * 0.0174532925f; }
constexpr float MATH_RAD_TO_DEG(float x) { return x * 57.29577951f; }

}  // namespace cairn

#define CC_DEGREES_TO_RADIANS(angle) ((angle)*0.01745329252f)
#define CC_RADIANS_TO_DEGREES(angle) ((angle)*57.29577951f)
