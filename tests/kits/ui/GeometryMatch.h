/*
 * Turns a comparison of two sizes or two rectangles into a gtest assertion result, so that a
 * failed EXPECT_TRUE prints the value it got beside the one it wanted instead of a bare false.
 * Whether two values count as the same is left to equals() of the geometry type.
 */
#pragma once
// Readable comparisons of sizes and rectangles, which have no operator==.
#include <gtest/gtest.h>

#include "base/Geometry.h"

namespace cairn {
namespace uitest {

inline ::testing::AssertionResult same(const Size& got, const Size& want) {
    if (got.equals(want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "size (" << got.width << ", " << got.height << "), expected (" << want.width
                                         << ", " << want.height << ")";
}

// The numbers are printed as x, y, width, height, the order the Rect constructor takes, so a
// failure can be copied into a test table.
inline ::testing::AssertionResult same(const Rect& got, const Rect& want) {
    if (got.equals(want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rect (" << got.origin.x << ", " << got.origin.y << ", " << got.size.width
                                         << ", " << got.size.height << "), expected (" << want.origin.x << ", "
                                         << want.origin.y << ", " << want.size.width << ", " << want.size.height << ")";
}

}  // namespace uitest
}  // namespace cairn
