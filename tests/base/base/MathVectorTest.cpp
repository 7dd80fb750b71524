/*
 * Checks vector, quaternion and matrix arithmetic against worked tables, and rotations against a
 * second route: a quaternion product must give the same matrix as the product of the matrices, and
 * slerp must follow a trigonometric reference kept here. Quaternions reached by different formulas
 * are compared up to sign and within a tolerance. Exact equality is used where an input should
 * come back unchanged or the result is exactly representable. The tests share no state, so their
 * order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/Mat4.h"
#include "base/Quaternion.h"
#include "base/Vec2.h"
#include "base/Vec3.h"
#include "base/Vec4.h"

using namespace cairn;

namespace {

float quatLength(const Quaternion& q) { return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w); }

// q and -q are the same rotation.
void expectSameRotation(const Quaternion& a, const Quaternion& b, float tol) {
    // A negative dot product means the two lie in opposite hemispheres, so b is flipped first. For
    // w = 1 against w = -1 the dot is -1, s becomes -1 and the comparison is 1 with 1.
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    float s = dot < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(a.x, s * b.x, tol);
    EXPECT_NEAR(a.y, s * b.y, tol);
    EXPECT_NEAR(a.z, s * b.z, tol);
    EXPECT_NEAR(a.w, s * b.w, tol);
}

// Textbook spherical interpolation, for reference.
Quaternion exactSlerp(const Quaternion& a, Quaternion b, float t) {
    // Both inputs must have unit length and must differ as rotations: equal ones give theta 0 and
    // a division by sin(0). The equal-endpoint case is therefore checked without this function.
    double dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (dot < 0) {
        b = Quaternion(-b.x, -b.y, -b.z, -b.w);
        dot = -dot;
    }
    // Rounding can push the dot of two unit quaternions just above 1, where acos returns NaN. No
    // lower clamp is needed because dot was made non-negative above.
    double theta = std::acos(std::min(1.0, dot));
    double sa = std::sin((1 - t) * theta) / std::sin(theta);
    double sb = std::sin(t * theta) / std::sin(theta);
    return Quaternion((float)(sa * a.x + sb * b.x), (float)(sa * a.y + sb * b.y), (float)(sa * a.z + sb * b.z),
                      (float)(sa * a.w + sb * b.w));
}

}  // namespace

// Zero and 1e-38 must come back as they were instead of being stretched to length 1. (3, 4) has
// length 5, hence (0.6, 0.8).
TEST(MathVector, NormalizeLeavesTinyVectorsAlone) {
    const struct {
        Vec2 in;
        Vec2 out;
    } cases[] = {
        {{0, 0}, {0, 0}}, {{1e-38f, 0}, {1e-38f, 0}}, {{3, 4}, {0.6f, 0.8f}}, {{-5, 0}, {-1, 0}}, {{1, 0}, {1, 0}},
    };
    for (const auto& c : cases) {
        Vec2 v = c.in;
        v.normalize();
        EXPECT_FLOAT_EQ(v.x, c.out.x) << c.in.x << "," << c.in.y;
        EXPECT_FLOAT_EQ(v.y, c.out.y) << c.in.x << "," << c.in.y;
        // The copying form has to agree exactly with the in-place one and works on a const source.
        Vec2 n = c.in.getNormalized();
        EXPECT_EQ(n, v);
    }
    Vec3 tiny(1e-38f, 0, 0);
    tiny.normalize();
    EXPECT_EQ(tiny.x, 1e-38f);
    Vec3 v(0, 3, 4);
    v.normalize();
    EXPECT_FLOAT_EQ(v.y, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    EXPECT_FLOAT_EQ(Vec3(1, 2, 2).getNormalized().length(), 1.0f);
}

TEST(MathVector, EqualsAndRotation) {
    // Floats just above 1 are about 1.2e-7 apart, so 1 + 1e-8f rounds back to 1. The next line
    // shows that a difference of exactly FLT_EPSILON already counts as unequal.
    EXPECT_TRUE(Vec2(1, 1).equals(Vec2(1 + 1e-8f, 1)));
    EXPECT_FALSE(Vec2(0, 0).equals(Vec2(0, FLT_EPSILON)));

    const float half = MATH_PI / 2;
    const struct {
        Vec2 p, pivot;
        float angle;
        Vec2 out;
    } cases[] = {
        {{1, 0}, {0, 0}, half, {0, 1}},
        {{2, 1}, {1, 1}, half, {1, 2}},
        {{2, 1}, {1, 1}, -half, {1, 0}},
        {{3, 3}, {1, 1}, MATH_PI, {-1, -1}},
    };
    for (const auto& c : cases) {
        // The pivot is the origin of the turn: (2, 1) about (1, 1) is the offset (1, 0), a quarter
        // turn makes it (0, 1), and adding the pivot back gives (1, 2).
        Vec2 r = c.p.rotateByAngle(c.pivot, c.angle);
        EXPECT_NEAR(r.x, c.out.x, 1e-6);
        EXPECT_NEAR(r.y, c.out.y, 1e-6);
    }
}

TEST(MathVector, LineIntersection) {
    // s is the position along a-b and t along c-d, neither limited to 0..1. In the second case the
    // lines meet at (3, 0), three lengths along a-b and halfway along c-d. Parallel, coincident
    // and zero-length lines report no meeting.
    const struct {
        Vec2 a, b, c, d;
        bool meets;
        float s, t;
    } cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, 0.5f, 0.5f},
        // The infinite lines meet outside the segments.
        {{0, 0}, {1, 0}, {3, -1}, {3, 1}, true, 3.0f, 0.5f},
        {{0, 0}, {2, 2}, {0, 1}, {2, 3}, false, 0, 0},
        {{0, 0}, {2, 2}, {1, 1}, {3, 3}, false, 0, 0},
        {{1, 1}, {1, 1}, {0, 2}, {2, 0}, false, 0, 0},
        {{0, 0}, {2, 2}, {5, 5}, {5, 5}, false, 0, 0},
    };
    for (const auto& c : cases) {
        float s = -99, t = -99;
        EXPECT_EQ(Vec2::isLineIntersect(c.a, c.b, c.c, c.d, &s, &t), c.meets);
        if (c.meets) {
            EXPECT_FLOAT_EQ(s, c.s);
            EXPECT_FLOAT_EQ(t, c.t);
        }
    }
    EXPECT_TRUE(Vec2::isLineIntersect(Vec2(0, 0), Vec2(2, 2), Vec2(0, 2), Vec2(2, 0)));
}

TEST(MathVector, CrossAndColour) {
    Vec3 a(1, 0, 0);
    a.cross(Vec3(0, 1, 0));
    EXPECT_EQ(a, Vec3(0, 0, 1));
    Vec3 b(0, 1, 0);
    // y cross z is x. The destination is also an operand, so writing one component before the
    // others are computed would spoil them.
    Vec3::cross(b, Vec3(0, 0, 1), &b);  // aliased destination
    EXPECT_EQ(b, Vec3(1, 0, 0));
    EXPECT_FLOAT_EQ(Vec3(1, 2, 3).distance(Vec3(4, 6, 3)), 5);

    Vec3 c = Vec3::fromColor(0xFF8000);
    EXPECT_FLOAT_EQ(c.x, 1);
    EXPECT_NEAR(c.y, 0.50196, 1e-5);
    EXPECT_FLOAT_EQ(c.z, 0);
    // Here the lowest byte is alpha: 0x33 is 51, and 51 / 255 is 0.2. The three-component form
    // above has red in its top byte instead.
    Vec4 d = Vec4::fromColor(0xFF800033u);
    EXPECT_FLOAT_EQ(d.x, 1);
    EXPECT_NEAR(d.y, 0.50196, 1e-5);
    EXPECT_FLOAT_EQ(d.z, 0);
    EXPECT_FLOAT_EQ(d.w, 0.2f);
}

TEST(MathVector, QuaternionInverse) {
    const struct {
        Quaternion in;
        bool ok;
        Quaternion out;
    } cases[] = {
        {{0, 0, 0, 2}, true, {0, 0, 0, 0.5f}},
        {{0, 0, 0, 0}, false, {0, 0, 0, 0}},
        {{0, 0, 0, 1e-4f}, false, {0, 0, 0, 1e-4f}},
        {{0.6f, 0, 0.8f, 0}, true, {-0.6f, 0, -0.8f, 0}},
        {{1, 1, 1, 1}, true, {-0.25f, -0.25f, -0.25f, 0.25f}},
    };
    // The inverse is the conjugate divided by the squared length: (1, 1, 1, 1) has squared length
    // 4, giving -0.25 three times and 0.25. When the length is too small, the call returns false
    // and leaves the quaternion unchanged.
    for (const auto& c : cases) {
        Quaternion q = c.in;
        EXPECT_EQ(q.inverse(), c.ok);
        EXPECT_FLOAT_EQ(q.x, c.out.x);
        EXPECT_FLOAT_EQ(q.y, c.out.y);
        EXPECT_FLOAT_EQ(q.z, c.out.z);
        EXPECT_FLOAT_EQ(q.w, c.out.w);
    }
    EXPECT_TRUE(Quaternion::ZERO.isZero());
    EXPECT_TRUE(Quaternion::identity() == Quaternion());
}

TEST(MathVector, QuaternionProductMatchesMatrices) {
    Quaternion a(Vec3(0, 0, 5), MATH_PI / 3);  // axis is normalised
    Quaternion b(Vec3(1, 2, 3), 1.1f);
    EXPECT_NEAR(quatLength(a), 1, 1e-6);

    Quaternion ab;
    Quaternion::multiply(a, b, &ab);
    Mat4 ma, mb, mab;
    Mat4::createRotation(a, &ma);
    Mat4::createRotation(b, &mb);
    Mat4::createRotation(ab, &mab);
    // The factors must stand in the same order as in the quaternion product, since turns about
    // different axes do not commute.
    Mat4 product = ma * mb;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], mab.m[i], 1e-5) << i;

    Quaternion q = a;
    q.multiply(q);  // aliased
    expectSameRotation(q, Quaternion(Vec3(0, 0, 1), 2 * MATH_PI / 3), 1e-6f);

    Quaternion n(0, 0, 3, 4);
    n.normalize();
    EXPECT_FLOAT_EQ(n.z, 0.6f);
    EXPECT_FLOAT_EQ(n.w, 0.8f);
    Quaternion z(0, 0, 0, 1e-7f);
    z.normalize();
    EXPECT_EQ(z.w, 1e-7f);
}

TEST(MathVector, LerpAndSlerp) {
    const Quaternion id;
    const Quaternion quarter(Vec3(0, 0, 1), MATH_PI / 2);

    Quaternion r;
    Quaternion::slerp(id, quarter, 0.5f, &r);
    expectSameRotation(r, Quaternion(Vec3(0, 0, 1), MATH_PI / 4), 1e-3f);
    EXPECT_NEAR(quatLength(r), 1, 1e-3);

    Quaternion::slerp(id, quarter, 0, &r);
    // Both endpoints and equal inputs must return the input exactly, without approximation error.
    EXPECT_EQ(r, id);
    Quaternion::slerp(id, quarter, 1, &r);
    EXPECT_EQ(r, quarter);
    Quaternion::slerp(quarter, quarter, 0.3f, &r);
    EXPECT_EQ(r, quarter);

    // The fast form against the textbook one, including an opposite
    // hemisphere (the shorter way round is taken).
    const Quaternion a(Vec3(1, 1, 0), 0.4f);
    const Quaternion b(Vec3(0, 1, 1), 2.2f);
    const Quaternion negB(-b.x, -b.y, -b.z, -b.w);
    // b and negB are one rotation, but negB has a negative dot with a, so it exercises the sign
    // flip.
    for (const Quaternion& target : {b, negB, quarter}) {
        for (float t : {0.1f, 0.25f, 0.5f, 0.8f, 0.95f}) {
            Quaternion::slerp(a, target, t, &r);
            expectSameRotation(r, exactSlerp(a, target, t), 2e-3f);
            EXPECT_NEAR(quatLength(r), 1, 2e-3);
        }
    }

    // lerp blends components without renormalising: (0, 0, 0.25, 0.75) has a length of about 0.79.
    Quaternion::lerp(Quaternion(0, 0, 0, 1), Quaternion(0, 0, 1, 0), 0.25f, &r);
    EXPECT_FLOAT_EQ(r.z, 0.25f);
    EXPECT_FLOAT_EQ(r.w, 0.75f);
    Quaternion::lerp(id, quarter, 1, &r);
    EXPECT_EQ(r, quarter);
}
