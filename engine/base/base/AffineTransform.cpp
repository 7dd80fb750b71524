/*
 * Converts between six-value 2D transforms and 4×4 matrices, and applies, combines and inverts
 * them. The rectangle functions send the corners through the matching point function and box the
 * results in boundsOf.
 */
#include "base/AffineTransform.h"

#include <algorithm>

namespace cairn {

void affineToMat4(const AffineTransform& t, Mat4* m) {
    *m = Mat4::ZERO;
    // The matrix is stored column by column, so the translation sits in m[12] and m[13]; the ones
    // at m[10] and m[15] pass z and w through unchanged.
    m->m[0] = t.a;
    m->m[1] = t.b;
    m->m[4] = t.c;
    m->m[5] = t.d;
    m->m[12] = t.tx;
    m->m[13] = t.ty;
    m->m[10] = 1.0f;
    m->m[15] = 1.0f;
}

// Only these six elements survive: depth and perspective terms are dropped.
void mat4ToAffine(const Mat4& m, AffineTransform* t) {
    t->a = m.m[0];
    t->b = m.m[1];
    t->c = m.m[4];
    t->d = m.m[5];
    t->tx = m.m[12];
    t->ty = m.m[13];
}

Vec2 PointApplyAffineTransform(const Vec2& point, const AffineTransform& t) {
    double x = (double)t.a * point.x + (double)t.c * point.y + t.tx;
    double y = (double)t.b * point.x + (double)t.d * point.y + t.ty;
    return Vec2((float)x, (float)y);
}

Vec2 PointApplyTransform(const Vec2& point, const Mat4& m) {
    Vec3 v;
    m.transformVector(point.x, point.y, 0.0f, 1.0f, &v);
    return Vec2(v.x, v.y);
}

namespace affine_detail {

// Takes the extremes over all four points because a turn can make any corner the lowest. A quarter
// turn (0, 1, -1, 0, 0, 0) takes the rectangle (0, 0, 2, 1) to (-1, 0, 1, 2).
Rect boundsOf(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3) {
    float minX = std::min(std::min(p0.x, p1.x), std::min(p2.x, p3.x));
    float maxX = std::max(std::max(p0.x, p1.x), std::max(p2.x, p3.x));
    float minY = std::min(std::min(p0.y, p1.y), std::min(p2.y, p3.y));
    float maxY = std::max(std::max(p0.y, p1.y), std::max(p2.y, p3.y));
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace affine_detail

Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t) {
    float minX = rect.getMinX(), maxX = rect.getMaxX();
    float minY = rect.getMinY(), maxY = rect.getMaxY();
    return affine_detail::boundsOf(
        PointApplyAffineTransform(Vec2(minX, minY), t), PointApplyAffineTransform(Vec2(maxX, minY), t),
        PointApplyAffineTransform(Vec2(minX, maxY), t), PointApplyAffineTransform(Vec2(maxX, maxY), t));
}

Rect RectApplyTransform(const Rect& rect, const Mat4& m) {
    float minX = rect.getMinX(), maxX = rect.getMaxX();
    float minY = rect.getMinY(), maxY = rect.getMaxY();
    return affine_detail::boundsOf(PointApplyTransform(Vec2(minX, minY), m), PointApplyTransform(Vec2(maxX, minY), m),
                                   PointApplyTransform(Vec2(minX, maxY), m), PointApplyTransform(Vec2(maxX, maxY), m));
}

// The translation of t1 also passes through t2: moving by 5 and then doubling gives tx 10, the
// other order 5.
AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2) {
    return AffineTransform{t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
                           t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
                           t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

// With column vectors m2 acts first, the reverse of AffineTransformConcat's order.
Mat4 TransformConcat(const Mat4& m1, const Mat4& m2) { return m1 * m2; }

// Scales the swapped coefficients by one over the determinant. For a doubling with tx 6, k is
// 0.25, a becomes 0.5 and tx becomes -3.
AffineTransform AffineTransformInvert(const AffineTransform& t) {
    float k = 1.0f / (t.a * t.d - t.b * t.c);
    return AffineTransform{
        k * t.d, -k * t.b, -k * t.c, k * t.a, k * (t.c * t.ty - t.d * t.tx), k * (t.b * t.tx - t.a * t.ty)};
}

}  // namespace cairn
