/*
 * Translates between a record's position, skews and scales and the matrix they stand for, in
 * affine and 4x4 form. Both forms share one pair of helpers, so they agree on signs and layout.
 * nodeConcat and nodeSub work on the fields directly, without a matrix.
 */
#include "editor-support/studio/armature/ArmatureTransformHelper.h"

#include <cmath>

#include "scene2d/Sprite.h"

namespace studio {

namespace {

struct ArmatureMatrixParts {
    float a, b, c, d;
};

ArmatureMatrixParts armatureMatrixParts(const BaseData& node) {
    // Opposite skews are a plain rotation. The general formula below would give the same values,
    // but needs twice the sine and cosine calls.
    if (node.skewX == -node.skewY) {
        const float sine = std::sin(node.skewX), cosine = std::cos(node.skewX);
        return {node.scaleX * cosine, -node.scaleX * sine, node.scaleY * sine, node.scaleY * cosine};
    }
    return {node.scaleX * std::cos(node.skewY), node.scaleX * std::sin(node.skewY), node.scaleY * std::sin(node.skewX),
            node.scaleY * std::cos(node.skewX)};
}

// Scales come back as lengths, never negative: scaleX -1 with skewY 0 returns as scaleX 1 with
// skewY pi, which is the same matrix. An axis scaled to 0 loses its skew.
void armatureDecompose(float a, float b, float c, float d, float tx, float ty, BaseData& node) {
    node.skewX = -(std::atan2(d, c) - 1.5707964f);
    node.skewY = std::atan2(b, a);
    node.scaleX = std::sqrt(a * a + b * b);
    node.scaleY = std::sqrt(c * c + d * d);
    node.x = tx;
    node.y = ty;
}

}  // namespace

void ArmatureTransformHelper::nodeToMatrix(const BaseData& node, cairn::AffineTransform& matrix) {
    const ArmatureMatrixParts p = armatureMatrixParts(node);
    matrix.a = p.a;
    matrix.b = p.b;
    matrix.c = p.c;
    matrix.d = p.d;
    matrix.tx = node.x;
    matrix.ty = node.y;
}

void ArmatureTransformHelper::nodeToMatrix(const BaseData& node, cairn::Mat4& matrix) {
    const ArmatureMatrixParts p = armatureMatrixParts(node);
    // Starts from a fresh matrix, so entries not set below keep nothing from earlier use.
    matrix = cairn::Mat4();
    matrix.m[0] = p.a;
    matrix.m[1] = p.b;
    matrix.m[4] = p.c;
    matrix.m[5] = p.d;
    matrix.m[12] = node.x;
    matrix.m[13] = node.y;
}

void ArmatureTransformHelper::matrixToNode(const cairn::AffineTransform& m, BaseData& node) {
    armatureDecompose(m.a, m.b, m.c, m.d, m.tx, m.ty, node);
}

void ArmatureTransformHelper::matrixToNode(const cairn::Mat4& m, BaseData& node) {
    armatureDecompose(m.m[0], m.m[1], m.m[4], m.m[5], m.m[12], m.m[13], node);
}

void ArmatureTransformHelper::transformFromParent(BaseData& node, const BaseData& parent) {
    cairn::AffineTransform self, up;
    nodeToMatrix(node, self);
    nodeToMatrix(parent, up);
    // Node first, then the parent's inverse: x 130 under an unrotated, unscaled parent at x 100
    // becomes 30. The parent's scales must not be 0, or there is no inverse.
    matrixToNode(cairn::AffineTransformConcat(self, cairn::AffineTransformInvert(up)), node);
}

// Scales are added, not multiplied, so two resting scales of 1 give 2 and the caller has to take 1
// off.
void ArmatureTransformHelper::nodeConcat(BaseData& target, const BaseData& source) {
    target.x += source.x;
    target.y += source.y;
    target.skewX += source.skewX;
    target.skewY += source.skewY;
    target.scaleX += source.scaleX;
    target.scaleY += source.scaleY;
}

void ArmatureTransformHelper::nodeSub(BaseData& target, const BaseData& source) {
    target.x -= source.x;
    target.y -= source.y;
    target.skewX -= source.skewX;
    target.skewY -= source.skewY;
    target.scaleX -= source.scaleX;
    target.scaleY -= source.scaleY;
}

bool spriteContainsPoint(cairn::Sprite* sprite, cairn::Vec2 point, cairn::Vec2& outPoint) {
    if (!sprite) return false;
    // Written even when the result is false; only a null sprite leaves it untouched.
    outPoint = sprite->convertToNodeSpace(point);
    const cairn::Size& s = sprite->getContentSize();
    return outPoint.x >= 0 && outPoint.y >= 0 && outPoint.x <= s.width && outPoint.y <= s.height;
}

}  // namespace studio
