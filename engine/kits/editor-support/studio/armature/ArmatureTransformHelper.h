#pragma once
// Conversions between a record's transform and a matrix. Stateless, so the
// loader thread and the main thread may use them at the same time.
#include "base/AffineTransform.h"
#include "base/Mat4.h"
#include "base/Vec2.h"
#include "editor-support/studio/armature/ArmatureDatas.h"

namespace cairn {
class Sprite;
}

namespace studio {

class ArmatureTransformHelper {
public:
    // Re-expresses node in the space of parent, in place.
    static void transformFromParent(BaseData& node, const BaseData& parent);
    static void nodeToMatrix(const BaseData& node, cairn::AffineTransform& matrix);
    static void nodeToMatrix(const BaseData& node, cairn::Mat4& matrix);
    static void matrixToNode(const cairn::AffineTransform& matrix, BaseData& node);
    static void matrixToNode(const cairn::Mat4& matrix, BaseData& node);
    // Position, skews and scales only; colour and z order are never touched.
    static void nodeConcat(BaseData& target, const BaseData& source);
    static void nodeSub(BaseData& target, const BaseData& source);
};

// The world point in the sprite's node space, and whether it lies inside the
// content rectangle (edges included).
bool spriteContainsPoint(cairn::Sprite* sprite, cairn::Vec2 point, cairn::Vec2& outPoint);

}  // namespace studio
