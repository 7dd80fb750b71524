#pragma once
#include "base/Geometry.h"
#include "base/Mat4.h"

namespace cairn {

// Maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
struct AffineTransform {
    float a, b, c, d;
    float tx, ty;

    static const AffineTransform IDENTITY;
};

inline constexpr AffineTransform AffineTransform::IDENTITY{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

void affineToMat4(const AffineTransform& t, Mat4* m);
void mat4ToAffine(const Mat4& m, AffineTransform* t);

// Evaluated in double precision and rounded once.
Vec2 PointApplyAffineTransform(const Vec2& point, const AffineTransform& t);
// x and y of m × (x, y, 0, 1).
Vec2 PointApplyTransform(const Vec2& point, const Mat4& m);
// Bounding boxes of the four transformed corners.
Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t);
Rect RectApplyTransform(const Rect& rect, const Mat4& m);
// t1 applied first, then t2.
AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);
// m1 × m2.
Mat4 TransformConcat(const Mat4& m1, const Mat4& m2);
// Not guarded: a singular transform gives infinities.
AffineTransform AffineTransformInvert(const AffineTransform& t);

}  // namespace cairn
