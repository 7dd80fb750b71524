/*
 * Checks the geometry value types and their free functions: equality and edge rules for
 * rectangles, colour conversions, brace-text parsing, affine transforms and vertex struct offsets.
 * Table-driven tests loop over local rows of input and expected result, and stream the input or a
 * row name into the failure message so the failing row can be found. The affine tests first fix
 * the behaviour of the 2D transform on its own, then use it as the yardstick for the Mat4
 * versions. No state is shared between tests, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "base/AffineTransform.h"
#include "base/Geometry.h"
#include "base/Types.h"

using namespace cairn;

namespace {

// EXPECT rather than ASSERT lets one call report all four fields. The comparison allows 4 units in
// the last place, so an expected 0 leaves practically no room for rounding error.
void expectRect(const Rect& r, float x, float y, float w, float h, const std::string& what) {
    EXPECT_FLOAT_EQ(r.origin.x, x) << what;
    EXPECT_FLOAT_EQ(r.origin.y, y) << what;
    EXPECT_FLOAT_EQ(r.size.width, w) << what;
    EXPECT_FLOAT_EQ(r.size.height, h) << what;
}

}  // namespace

TEST(Geometry, SizeAndRectEqualityUseStrictEpsilon) {
    // Float spacing just above 1 is about 1.2e-7, so 1 + 1e-8f rounds back to 1 and both widths
    // hold the same value.
    EXPECT_TRUE(Size(1, 2).equals(Size(1 + 1e-8f, 2)));
    EXPECT_FALSE(Size(1, 2).equals(Size(1, 2.001f)));
    // Exactly FLT_EPSILON apart is not equal.
    EXPECT_FALSE(Size(0, 0).equals(Size(FLT_EPSILON, 0)));
    EXPECT_TRUE(Rect(1, 2, 3, 4).equals(Rect(1, 2, 3, 4)));
    EXPECT_FALSE(Rect(1, 2, 3, 4).equals(Rect(1.01f, 2, 3, 4)));
    EXPECT_FALSE(Rect(1, 2, 3, 4).equals(Rect(1, 2, 3, 4.01f)));
    // Negative sizes are kept as given.
    Rect r(5, 5, -2, -3);
    // 5 + (-2) = 3, so the max edge lies left of the origin. Normalising the rectangle on
    // construction would give 5 here.
    EXPECT_FLOAT_EQ(r.getMaxX(), 3);
    EXPECT_FLOAT_EQ(r.getMaxY(), 2);
}

TEST(Geometry, ContainsPointIncludesEveryEdge) {
    // The edges are x = 10 and 40, y = 20 and 60. The rows cover the inside, the corners, points
    // on the sides, and a point 0.01 beyond each side.
    const Rect r(10, 20, 30, 40);
    const struct {
        Vec2 p;
        bool inside;
    } cases[] = {
        {{25, 35}, true},      {{10, 20}, true},      {{40, 60}, true},      {{10, 60}, true}, {{40, 20}, true},
        {{10, 40}, true},      {{40, 40}, true},      {{25, 20}, true},      {{25, 60}, true}, {{9.99f, 30}, false},
        {{40.01f, 30}, false}, {{25, 19.99f}, false}, {{25, 60.01f}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(Geometry, IntersectsRectCountsTouching) {
    // Sharing an edge or only the corner (10, 10) counts as meeting, while a gap of 0.001 does
    // not. The box at x = -5 with width 5 touches because its right edge is exactly 0.
    const Rect a(0, 0, 10, 10);
    const struct {
        Rect b;
        bool meets;
    } cases[] = {
        {{10, 0, 5, 5}, true}, {{10.001f, 0, 5, 5}, false}, {{-5, 0, 5, 5}, true},   {{-5.001f, 0, 5, 5}, false},
        {{0, 10, 5, 5}, true}, {{0, 10.001f, 5, 5}, false}, {{0, -5, 5, 5}, true},   {{10, 10, 1, 1}, true},
        {{2, 2, 3, 3}, true},  {{-10, -10, 30, 30}, true},  {{20, 20, 1, 1}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(a.intersectsRect(c.b), c.meets) << c.b.origin.x << "," << c.b.origin.y;
        // The relation must be symmetric. The reversed call also turns the row that encloses a
        // into the case where the argument is the enclosed one.
        EXPECT_EQ(c.b.intersectsRect(a), c.meets) << "reversed " << c.b.origin.x << "," << c.b.origin.y;
    }
}

TEST(Geometry, ColourConversions) {
    // Conversion to bytes truncates: 0.5 × 255 = 127.5 becomes 127, where rounding would give 128.
    EXPECT_EQ(Color3B(Color4F(0.5f, 1, 0, 1)), Color3B(127, 255, 0));
    EXPECT_EQ(Color3B(Color4B(1, 2, 3, 4)), Color3B(1, 2, 3));
    const struct {
        float in;
        uint8_t out;
    } bytes[] = {
        {0, 0},
        {1, 255},
        {0.5f, 127},
        {0.999f, 254},
        {-0.001f, 0},
        // Out of range: the low 8 bits of the truncated value.
        {1.5f, 382 & 0xFF},
        {-1, (uint8_t)(-255 & 0xFF)},
        // Undefined for a plain cast; pinned instead.
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e30f, 255},
    };
    // Values that still fit an int after scaling wrap: 1.5 × 255 = 382.5 truncates to 382, and its
    // low byte is 126; -1 gives -255, whose low byte is 1. Far larger values such as 1e30 give 255
    // instead, so overflow does not follow one single rule.
    for (const auto& c : bytes) EXPECT_EQ(Color4B(Color4F(c.in, 0, 0, c.in)).r, c.out) << c.in;

    Color4F f(Color3B(255, 51, 0), 0.25f);
    EXPECT_FLOAT_EQ(f.r, 1);
    EXPECT_FLOAT_EQ(f.g, 0.2f);
    EXPECT_FLOAT_EQ(f.b, 0);
    EXPECT_FLOAT_EQ(f.a, 0.25f);
    EXPECT_EQ(Color4B(Color3B::RED, 9), Color4B(255, 0, 0, 9));

    // Bytes against floats convert the floats; floats against bytes compare
    // exactly, so the two directions can disagree.
    EXPECT_TRUE(Color4B(127, 255, 0, 255) == Color4F(0.5f, 1, 0, 1));
    // 127 / 255 is about 0.498, which is not 0.5, so the exact float comparison fails although the
    // byte comparison above succeeds.
    EXPECT_FALSE(Color4F(0.5f, 1, 0, 1) == Color4B(127, 255, 0, 255));
    // Here the floats were themselves made from the same bytes, so even the exact comparison
    // holds.
    EXPECT_TRUE(Color4F(Color3B(127, 255, 0), 1) == Color4B(127, 255, 0, 255));
    EXPECT_TRUE(Color4F::WHITE == Color4B::WHITE);
    EXPECT_TRUE(Color4B::BLACK != Color4F::WHITE);
}

TEST(Geometry, NamedColoursAgreeAcrossTypes) {
    const struct {
        const char* name;
        Color3B c3;
        Color4B c4;
        Color4F f;
    } cases[] = {
        {"WHITE", Color3B::WHITE, Color4B::WHITE, Color4F::WHITE},
        {"YELLOW", Color3B::YELLOW, Color4B::YELLOW, Color4F::YELLOW},
        {"GREEN", Color3B::GREEN, Color4B::GREEN, Color4F::GREEN},
        {"BLUE", Color3B::BLUE, Color4B::BLUE, Color4F::BLUE},
        {"RED", Color3B::RED, Color4B::RED, Color4F::RED},
        {"MAGENTA", Color3B::MAGENTA, Color4B::MAGENTA, Color4F::MAGENTA},
        {"BLACK", Color3B::BLACK, Color4B::BLACK, Color4F::BLACK},
        {"ORANGE", Color3B::ORANGE, Color4B::ORANGE, Color4F::ORANGE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Color4B(c.c3, 255), c.c4) << c.name;
        // With the bytes on the left, the float constant is truncated before comparing. It only
        // has to land on the same byte: 0.5 and 127/255 would both match 127.
        EXPECT_TRUE(c.c4 == c.f) << c.name;
    }
    // GRAY stays out of the table because its constants do not convert into each other: 0.65 × 255
    // = 165.75 truncates to 165, while the byte constant is 166.
    EXPECT_EQ(Color3B::ORANGE, Color3B(255, 127, 0));
    EXPECT_EQ(Color3B::GRAY, Color3B(166, 166, 166));
    EXPECT_FLOAT_EQ(Color4F::GRAY.r, 0.65f);
}

TEST(Geometry, PointAndSizeFromBraces) {
    const struct {
        const char* text;
        float x, y;
    } cases[] = {
        {"{3.5, -2}", 3.5f, -2}, {"{ 10 , 20 }", 10, 20},
        {"junk{1,2}tail", 1, 2}, {"{0.123456789,1}", 0.1234567f, 1},
        {"{1,2,3}", 0, 0},       {"{,2}", 0, 0},
        {"{1,}", 0, 0},          {"{1}", 0, 0},
        {"}1,2{", 0, 0},         {"{}", 0, 0},
        {"{{1,2}", 0, 0},        {"{1,2", 0, 0},
        {"1,2", 0, 0},           {"", 0, 0},
    };
    // Both parsers must accept and reject the same texts. Text outside the braces and blanks
    // around numbers are ignored, and decimals are cut after the seventh. A malformed text gives
    // (0, 0) with nothing kept from the half that parsed, so "{1,}" is not (1, 0), and a caller
    // cannot tell failure from "{0,0}".
    for (const auto& c : cases) {
        Vec2 p = PointFromString(c.text);
        EXPECT_FLOAT_EQ(p.x, c.x) << c.text;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.text;
        Size s = SizeFromString(c.text);
        EXPECT_FLOAT_EQ(s.width, c.x) << c.text;
        EXPECT_FLOAT_EQ(s.height, c.y) << c.text;
    }
}

TEST(Geometry, RectFromBraces) {
    const struct {
        const char* text;
        Rect r;
    } cases[] = {
        {"{{1,2},{3,4}}", {1, 2, 3, 4}},
        {"  {{-1.5, 2}, { 30 ,40}} trailing", {-1.5f, 2, 30, 40}},
        {"{{1,2},{3,4}", Rect::ZERO},
        {"{{1,2}{3,4}}", Rect::ZERO},
        {"{{1,2,3},{3,4}}", Rect::ZERO},
        {"{{1,2},{,4}}", Rect::ZERO},
        {"{1,2},{3,4}}", Rect::ZERO},
        {"}}}{", Rect::ZERO},
        {"", Rect::ZERO},
    };
    // Parsing is all or nothing: in "{{1,2},{,4}}" the origin is well formed, yet the result is
    // Rect::ZERO because the size is not.
    for (const auto& c : cases) {
        Rect r = RectFromString(c.text);
        expectRect(r, c.r.origin.x, c.r.origin.y, c.r.size.width, c.r.size.height, c.text);
    }
}

TEST(Geometry, AffineTransformsOfPointsAndRects) {
    // 90 degrees counter-clockwise.
    const AffineTransform rot{0, 1, -1, 0, 0, 0};
    // The matrix maps (x, y) to (-y, x). The corners (0,0), (2,0), (0,1), (2,1) go to (0,0),
    // (0,2), (-1,0), (-1,2), and the result is the upright box around them.
    expectRect(RectApplyAffineTransform(Rect(0, 0, 2, 1), rot), -1, 0, 1, 2, "rotated rect");
    Vec2 p = PointApplyAffineTransform(Vec2(1, 0), rot);
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, 1);

    // The sum is formed in double precision: in float 2^24 + 1 + 1 would
    // round back to 2^24.
    const AffineTransform shear{1, 0, 1, 1, 1, 0};
    // Exact equality is needed: floats near 2^24 are 2 apart, so EXPECT_FLOAT_EQ would also accept
    // the wrongly rounded 16777216.
    EXPECT_EQ(PointApplyAffineTransform(Vec2(16777216.0f, 1), shear).x, 16777218.0f);

    // Concat applies t1 first.
    const AffineTransform move{1, 0, 0, 1, 10, 0};
    const AffineTransform twice{2, 0, 0, 2, 0, 0};
    // (1, 1) moves to (11, 1) and doubles to (22, 2). The other order would give (12, 2).
    Vec2 q = PointApplyAffineTransform(Vec2(1, 1), AffineTransformConcat(move, twice));
    EXPECT_FLOAT_EQ(q.x, 22);
    EXPECT_FLOAT_EQ(q.y, 2);

    const AffineTransform t{2, 0.5f, -1, 3, 7, -4};
    AffineTransform inv = AffineTransformInvert(t);
    // The determinant is 2·3 - 0.5·(-1) = 6.5, so an inverse exists. (3, -5) goes to (18, -17.5)
    // and must come back within rounding error.
    Vec2 back = PointApplyAffineTransform(PointApplyAffineTransform(Vec2(3, -5), t), inv);
    EXPECT_NEAR(back.x, 3, 1e-5);
    EXPECT_NEAR(back.y, -5, 1e-5);
    // The determinant is 1·4 - 2·2 = 0. No status is returned, so a caller can only notice this by
    // looking for inf or NaN in the result.
    AffineTransform singular = AffineTransformInvert(AffineTransform{1, 2, 2, 4, 0, 0});
    EXPECT_TRUE(std::isinf(singular.a) || std::isnan(singular.a));
}

TEST(Geometry, AffineAndMatrixAgree) {
    const AffineTransform t{2, 0.5f, -1, 3, 7, -4};
    Mat4 m;
    affineToMat4(t, &m);
    // In column-major order a and b fill the first column, c and d the second, and tx and ty land
    // in m[12] and m[13]. The z axis stays identity.
    const float expected[16] = {2, 0.5f, 0, 0, -1, 3, 0, 0, 0, 0, 1, 0, 7, -4, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], expected[i]) << i;

    AffineTransform back;
    mat4ToAffine(m, &back);
    EXPECT_EQ(back.a, t.a);
    EXPECT_EQ(back.b, t.b);
    EXPECT_EQ(back.c, t.c);
    EXPECT_EQ(back.d, t.d);
    EXPECT_EQ(back.tx, t.tx);
    EXPECT_EQ(back.ty, t.ty);

    const Rect r(-1, 2, 3, 5);
    // With x' = 2x - y + 7 and y' = 0.5x + 3y - 4 both routes give origin (-2, 1.5) and size 11 ×
    // 16.5.
    Rect viaAffine = RectApplyAffineTransform(r, t);
    Rect viaMatrix = RectApplyTransform(r, m);
    EXPECT_TRUE(viaAffine.equals(viaMatrix));
    Vec2 pa = PointApplyAffineTransform(Vec2(4, -2), t);
    Vec2 pm = PointApplyTransform(Vec2(4, -2), m);
    EXPECT_TRUE(pa.equals(pm));

    // TransformConcat(m1, m2) = m1 × m2: m2 acts first on a point.
    Mat4 scale, move;
    Mat4::createScale(2, 2, 1, &scale);
    Mat4::createTranslation(10, 0, 0, &move);
    // (1, 1) scales to (2, 2), then moves to (12, 2). The argument order is the reverse of
    // AffineTransformConcat, which applies its first argument first.
    Vec2 c = PointApplyTransform(Vec2(1, 1), TransformConcat(move, scale));
    EXPECT_FLOAT_EQ(c.x, 12);
    EXPECT_FLOAT_EQ(c.y, 2);
}

TEST(Geometry, VertexLayouts) {
    // Three floats take 12 bytes and the colour 4, so texCoords starts at 16 and a whole vertex is
    // 24 bytes. Padding or a reordered member would shift these offsets.
    EXPECT_EQ(offsetof(V3F_C4B_T2F, colors), 12u);
    EXPECT_EQ(offsetof(V3F_C4B_T2F, texCoords), 16u);
    EXPECT_EQ(offsetof(V2F_C4B_T2F, colors), 8u);
    EXPECT_EQ(offsetof(V3F_C4B_T2F_Quad, bl), 24u);
    // 48 is two vertices of 24 bytes, so tr is the third corner in memory, not the second.
    EXPECT_EQ(offsetof(V3F_C4B_T2F_Quad, tr), 48u);
}
