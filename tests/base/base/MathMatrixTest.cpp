/*
 * Checks Mat4 and the raw-array routines of MathUtil, from storage order through projections,
 * rotations, inverses and decomposition to products whose output overlaps an input. Expected
 * values are either written out element by element or follow from what the matrix must do to
 * chosen points, such as sending the near plane to -1. The helper trs builds inputs for the
 * inverse, decompose and product tests, apply turns a matrix into a transformed point, and
 * expectMatNear compares two matrices. Later tests lean on the column-major layout and
 * post-multiplication order that other tests here pin down.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/Mat4.h"
#include "base/MathUtil.h"

using namespace cairn;

namespace {

// The tolerance is absolute and applies to each element, whatever its size. A tolerance of 0
// demands equal values.
void expectMatNear(const Mat4& a, const Mat4& b, float tol, const std::string& what) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << what << " m[" << i << "]";
}

// transformVector overwrites its argument, so the work is done on a local copy. The result keeps
// its w undivided, and projection tests must divide by it themselves.
Vec4 apply(const Mat4& m, float x, float y, float z, float w) {
    Vec4 v(x, y, z, w);
    m.transformVector(&v);
    return v;
}

// Fills the matrix with 42 to 57, so an element that a function leaves unwritten, or writes when
// it should not, stands out. These values are exact in float and can be compared with ==.
Mat4 sentinel() {
    Mat4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = 42.0f + i;
    return m;
}

// rotate and scale post-multiply, so the result is T · R · S: a point is scaled first, then
// rotated, then moved. The decompose test depends on this order to rebuild its matrices.
Mat4 trs(const Vec3& t, const Quaternion& r, const Vec3& s) {
    Mat4 m;
    Mat4::createTranslation(t, &m);
    m.rotate(r);
    m.scale(s);
    return m;
}

}  // namespace

TEST(MathMatrix, StorageIsColumnMajor) {
    // The constructor takes its values row by row, while m.m stores them column by column. The
    // array constructor below copies in storage order and does no reordering.
    Mat4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const float cols[16] = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], cols[i]) << i;
    EXPECT_EQ(Mat4(cols), m);
    m.transpose();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], (float)(i + 1)) << i;

    Mat4 t;
    Mat4::createTranslation(5, 6, 7, &t);
    EXPECT_EQ(t.m[12], 5);
    EXPECT_EQ(t.m[13], 6);
    EXPECT_EQ(t.m[14], 7);
    Vec4 p = apply(t, 1, 2, 3, 1);
    EXPECT_EQ(p, Vec4(6, 8, 10, 1));
    // Directions ignore translation.
    Vec3 d(1, 2, 3);
    t.transformVector(&d);
    EXPECT_EQ(d, Vec3(1, 2, 3));
    Vec3 moved;
    // The same numbers with an explicit w of 1 are treated as a point and do pick up the
    // translation.
    t.transformVector(1, 2, 3, 1, &moved);
    EXPECT_EQ(moved, Vec3(6, 8, 10));
}

TEST(MathMatrix, Perspective) {
    // Starting from sentinel values proves that the zero elements are written too, not just
    // assumed to be zero already.
    Mat4 p = sentinel();
    Mat4::createPerspective(60, 1.5f, 1, 100, &p);
    // 1 / tan of half the field of view: 60 degrees gives about 1.732, and the x scale divides
    // this by the aspect ratio, giving about 1.155.
    float f = 1.0f / std::tan(MATH_DEG_TO_RAD(30));
    Mat4 expected = Mat4::ZERO;
    expected.m[0] = f / 1.5f;
    expected.m[5] = f;
    // Depth terms for near 1 and far 100: -(far + near) / (far - near) here, and -2 · far · near /
    // (far - near) in m[14].
    expected.m[10] = -101.0f / 99.0f;
    expected.m[11] = -1;
    expected.m[14] = -200.0f / 99.0f;
    expectMatNear(p, expected, 1e-5f, "fov 60");

    // Near and far planes land on -1 and +1 after the divide.
    Vec4 nearPt = apply(p, 0, 0, -1, 1);
    Vec4 farPt = apply(p, 0, 0, -100, 1);
    // m[11] = -1 makes w equal to -z. At z = -100 the clip z is 102.02 - 2.02 = 100 and w is 100,
    // which divides to 1.
    EXPECT_NEAR(nearPt.z / nearPt.w, -1, 1e-5);
    EXPECT_NEAR(farPt.z / farPt.w, 1, 1e-4);
    // The top of the frustum at the near plane maps to y = 1.
    Vec4 top = apply(p, 0, std::tan(MATH_DEG_TO_RAD(30)), -1, 1);
    EXPECT_NEAR(top.y / top.w, 1, 1e-5);

    // Half of these angles is 0, 90 and 180 degrees, where the tangent is zero or unbounded and no
    // usable scale exists. The function returns nothing, so the output keeping its old contents is
    // the only sign of refusal.
    for (float fov : {0.0f, 180.0f, 360.0f}) {
        Mat4 untouched = sentinel();
        Mat4::createPerspective(fov, 1.5f, 1, 100, &untouched);
        EXPECT_EQ(untouched, sentinel()) << "fov " << fov;
    }
}

TEST(MathMatrix, OrthographicAndLookAt) {
    Mat4 o;
    Mat4::createOrthographicOffCenter(0, 480, 0, 320, -1024, 1024, &o);
    // The view looks down -z, so near = -1024 lies at z = +1024 and maps to -1, while far = 1024
    // lies at z = -1024.
    Vec4 lo = apply(o, 0, 0, 1024, 1);
    Vec4 hi = apply(o, 480, 320, -1024, 1);
    EXPECT_NEAR(lo.x, -1, 1e-6);
    EXPECT_NEAR(lo.y, -1, 1e-6);
    EXPECT_NEAR(lo.z, -1, 1e-6);
    EXPECT_NEAR(hi.x, 1, 1e-6);
    EXPECT_NEAR(hi.y, 1, 1e-6);
    EXPECT_NEAR(hi.z, 1, 1e-6);
    EXPECT_EQ(lo.w, 1);

    // A camera on +z looking at the origin, with an unnormalised up.
    Mat4 v;
    Mat4::createLookAt(Vec3(0, 0, 10), Vec3(0, 0, 0), Vec3(0, 3, 0), &v);
    Mat4 expected;
    Mat4::createTranslation(0, 0, -10, &expected);
    expectMatNear(v, expected, 1e-6f, "look down -z");

    // In general: the eye goes to the origin, the target onto -z, up onto +y.
    const Vec3 eye(3, 4, 5), target(-1, 2, 0), up(0, 1, 0);
    Mat4::createLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z, &v);
    Vec4 e = apply(v, eye.x, eye.y, eye.z, 1);
    EXPECT_NEAR(e.x, 0, 1e-5);
    EXPECT_NEAR(e.y, 0, 1e-5);
    EXPECT_NEAR(e.z, 0, 1e-5);
    Vec4 t = apply(v, target.x, target.y, target.z, 1);
    EXPECT_NEAR(t.x, 0, 1e-5);
    EXPECT_NEAR(t.y, 0, 1e-5);
    // eye - target is (4, 2, 5), so the target must end up √45, about 6.71, in front of the
    // camera.
    EXPECT_NEAR(t.z, -(eye - target).length(), 1e-5);
    Vec4 u = apply(v, eye.x, eye.y + 1, eye.z, 1);
    EXPECT_NEAR(u.x, 0, 1e-5);
    // The up vector is not perpendicular to the view direction, so a step along it has y of about
    // 0.95 rather than 1. An x of 0 shows that the camera has no roll.
    EXPECT_GT(u.y, 0.8f);
}

TEST(MathMatrix, RotationForms) {
    Mat4 z;
    Mat4::createRotationZ(MATH_PI / 2, &z);
    Vec4 p = apply(z, 1, 0, 0, 1);
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, 1, 1e-6);

    const struct {
        Vec3 axis;
        float angle;
    } cases[] = {
        {{0, 0, 1}, MATH_PI / 2}, {{0, 0, 7}, 0.3f}, {{1, 2, 3}, 1.1f}, {{-1, 0, 0}, MATH_PI}, {{0, 1, 0}, -2.5f}};
    // Some axes are not unit length, such as (0, 0, 7) and (1, 2, 3). Both routes must still
    // agree, and the rows include a half turn and a negative angle.
    for (const auto& c : cases) {
        Mat4 fromAxis, fromQuat;
        Mat4::createRotation(c.axis, c.angle, &fromAxis);
        Mat4::createRotation(Quaternion(c.axis, c.angle), &fromQuat);
        expectMatNear(fromAxis, fromQuat, 1e-5f, "axis-angle vs quaternion");
    }
    Mat4 zAxis;
    Mat4::createRotation(Vec3(0, 0, 1), MATH_PI / 2, &zAxis);
    expectMatNear(zAxis, z, 1e-6f, "z rotation");
}

TEST(MathMatrix, InverseRoundTrips) {
    Mat4 persp;
    Mat4::createPerspective(45, 1.25f, 0.5f, 500, &persp);
    Mat4 look;
    Mat4::createLookAt(Vec3(3, 4, 5), Vec3(0, 1, 0), Vec3(0, 1, 0), &look);
    // The last matrix has zeros on its diagonal, a bottom row that is not 0, 0, 0, 1, and
    // determinant (2·5 - 1·1)·(0 - 3·4) = -108. It catches an inverse that assumes an affine
    // matrix or a nonzero pivot.
    const Mat4 cases[] = {
        trs(Vec3(1, -2, 3), Quaternion(Vec3(1, 1, 0), 0.7f), Vec3(2, 3, 0.5f)),
        persp,
        look,
        persp * look,
        Mat4(2, 0, 0, 1, 0, 0, 3, 0, 0, 4, 0, 0, 1, 0, 0, 5),
    };
    for (const Mat4& m : cases) {
        Mat4 inv = m;
        ASSERT_TRUE(inv.inverse());
        expectMatNear(m * inv, Mat4::IDENTITY, 1e-4f, "m × m⁻¹");
        expectMatNear(inv * m, Mat4::IDENTITY, 1e-4f, "m⁻¹ × m");
        expectMatNear(m.getInversed(), inv, 0, "getInversed");
    }
}

TEST(MathMatrix, SingularInverseLeavesMatrixAlone) {
    Mat4 zeroColumn(1, 0, 3, 4, 5, 0, 7, 8, 9, 0, 11, 12, 13, 0, 15, 16);
    Mat4 tiny;
    Mat4::createScale(1e-13f, 1e-13f, 1e-13f, &tiny);  // determinant 1e-39
    // 1e-39 is still nonzero as a float, so refusing it means that tiny determinants count as
    // singular as well as exact zeros.
    for (const Mat4& m : {zeroColumn, Mat4::ZERO, tiny}) {
        Mat4 copy = m;
        EXPECT_FALSE(copy.inverse());
        EXPECT_EQ(copy, m);
        // getInversed hands back the original matrix when there is no inverse. A caller who needs
        // to know must use the result of inverse().
        EXPECT_EQ(m.getInversed(), m);
    }
    EXPECT_FLOAT_EQ(zeroColumn.determinant(), 0);
}

TEST(MathMatrix, Decompose) {
    const struct {
        Vec3 t;
        Quaternion r;
        Vec3 s;
    } cases[] = {
        {{1, 2, 3}, Quaternion(Vec3(1, 2, 3), 0.5f), {2, 3, 4}},
        {{0, 0, 0}, Quaternion(Vec3(0, 0, 1), 0.3f), {2, 3, -4}},
        // Trace near zero: each axis-dominant branch of the extraction.
        {{5, 0, 0}, Quaternion(Vec3(1, 0, 0), MATH_PI), {1, 1, 1}},
        {{0, 5, 0}, Quaternion(Vec3(0, 1, 0), MATH_PI), {1, 2, 1}},
        {{0, 0, 5}, Quaternion(Vec3(0, 0, 1), MATH_PI), {3, 1, 1}},
        {{-1, -1, -1}, Quaternion(Vec3(1, 0.1f, 0.1f), 3.0f), {1, 1, 1}},
        {{-1, -1, -1}, Quaternion(Vec3(0.1f, 1, 0.1f), 3.0f), {1, 1, 1}},
        {{-1, -1, -1}, Quaternion(Vec3(0.1f, 0.1f, 1), 3.0f), {1, 1, 1}},
    };
    for (const auto& c : cases) {
        // A mirrored matrix can be split into scale and rotation in more than one way. The row
        // with scale (2, 3, -4) keeps its minus on z, where decompose is expected to put it.
        Mat4 m = trs(c.t, c.r, c.s);
        Vec3 s, t;
        Quaternion r;
        ASSERT_TRUE(m.decompose(&s, &r, &t));
        EXPECT_NEAR(t.x, c.t.x, 1e-5);
        EXPECT_NEAR(t.y, c.t.y, 1e-5);
        EXPECT_NEAR(t.z, c.t.z, 1e-5);
        EXPECT_NEAR(s.x, c.s.x, 1e-5);
        EXPECT_NEAR(s.y, c.s.y, 1e-5);
        EXPECT_NEAR(s.z, c.s.z, 1e-5);
        // r is not compared with c.r, because q and -q describe the same rotation. Unit length
        // plus the rebuilt matrix below prove the same thing without depending on the sign.
        EXPECT_NEAR(std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w), 1, 1e-5);
        // Rebuilding from the parts gives the matrix back (near a half turn the
        // extraction loses a few bits).
        expectMatNear(trs(t, r, s), m, 5e-5f, "recomposed");

        Quaternion q;
        ASSERT_TRUE(m.getRotation(&q));
        // Exact equality: both of these routes must yield the very quaternion that decompose gave,
        // with the scale removed in the same way.
        EXPECT_EQ(q, r);
        Quaternion::createFromRotationMatrix(m, &q);
        EXPECT_EQ(q, r);
    }
}

TEST(MathMatrix, DecomposeDegenerateScale) {
    Mat4 flat;
    Mat4::createScale(1, 0, 1, &flat);
    flat.m[12] = 9;
    Vec3 s, t;
    // Recognisable values, to show that the failed call leaves the rotation unwritten.
    Quaternion r(1, 2, 3, 4);
    // A y scale of 0 leaves no direction to recover for that axis, so the rotation fails. The
    // translation is still delivered, so false does not mean that all outputs were left alone.
    EXPECT_FALSE(flat.decompose(&s, &r, &t));
    EXPECT_EQ(r, Quaternion(1, 2, 3, 4));
    EXPECT_EQ(t, Vec3(9, 0, 0));
    // Without a rotation request the scale alone is fine.
    EXPECT_TRUE(flat.decompose(&s, nullptr, nullptr));
    EXPECT_EQ(s, Vec3(1, 0, 1));
    EXPECT_TRUE(flat.decompose(nullptr, nullptr, &t));
}

TEST(MathMatrix, ProductsAndAliasing) {
    const Mat4 a = trs(Vec3(1, 2, 3), Quaternion(Vec3(0, 1, 0), 0.4f), Vec3(1, 2, 1));
    const Mat4 b(1, 2, 0, 1, 0, 1, 0, 2, 3, 0, 1, 0, 0, 0, 0, 1);
    // dst[c·4 + r] = Σk a[k·4 + r]·b[c·4 + k]
    Mat4 ref = Mat4::ZERO;
    // The reference product is summed straight from the definition, so it does not rely on the
    // multiply code under test.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) ref.m[c * 4 + r] += a.m[k * 4 + r] * b.m[c * 4 + k];
    expectMatNear(a * b, ref, 1e-5f, "product");

    Mat4 x = a;
    x.multiply(b);
    expectMatNear(x, ref, 1e-5f, "multiply in place");
    Mat4 y = b;
    // The output is also the second operand. Writing results straight into it would destroy
    // elements that are still needed for the rest of the product.
    Mat4::multiply(a, y, &y);
    expectMatNear(y, ref, 1e-5f, "aliased second operand");
    float raw[16];
    std::copy(a.m, a.m + 16, raw);
    MathUtil::multiplyMatrix(raw, b.m, raw);
    expectMatNear(Mat4(raw), ref, 1e-5f, "raw aliased");
    MathUtil::transposeMatrix(raw, raw);
    expectMatNear(Mat4(raw), ref.getTransposed(), 0, "raw transpose aliased");

    // translate/scale/rotate post-multiply: they act on the point first.
    Mat4 m;
    Mat4::createScale(2, 2, 2, &m);
    m.translate(1, 0, 0);
    // The origin moves to (1, 0, 0) and is then doubled to (2, 0, 0). Pre-multiplying would leave
    // it at (1, 0, 0).
    EXPECT_EQ(apply(m, 0, 0, 0, 1), Vec4(2, 0, 0, 1));
    m.rotate(Quaternion(Vec3(0, 0, 1), MATH_PI / 2));
    // The rotation now acts first: (1, 0, 0) turns to (0, 1, 0), moves to (1, 1, 0) and doubles to
    // (2, 2, 0).
    Vec4 p = apply(m, 1, 0, 0, 1);
    EXPECT_NEAR(p.x, 2, 1e-6);
    EXPECT_NEAR(p.y, 2, 1e-6);

    Mat4 k = b;
    k.multiply(0.5f);
    EXPECT_EQ(k.m[4], 1);
    float v4[4] = {1, 2, 3, 1};
    // Input and output are the same array, so the first result must not feed into the second: row
    // 0 gives 1 + 2·2 + 1 = 6, and row 1 must still see x = 1 and y = 2 to give 4.
    MathUtil::transformVec4(b.m, v4, v4);
    EXPECT_EQ(v4[0], 6);
    EXPECT_EQ(v4[1], 4);
    EXPECT_EQ(v4[2], 6);
    EXPECT_EQ(v4[3], 1);
}
