#pragma once
// A node that follows one bone: its placement relative to its parent is the
// bone's world matrix times the node's own local transform, recomputed on
// every visit, so whatever hangs under it moves with the bone.

#include "scene2d/Node.h"

namespace cairn {

class Bone3D;

class AttachNode : public Node {
public:
    // The bone is retained; without one the node follows the identity.
    static AttachNode* create(Bone3D* attachBone);

    const Mat4& getNodeToParentTransform() const override;
    Mat4 getWorldToNodeTransform() const override;
    void visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::getNodeToParentTransform;
    using Node::visit;

    // Public for the scripts' "new": a node without a bone.
    AttachNode() = default;

protected:
    ~AttachNode() override;
    Mat4 boneWorldMat() const;

    Bone3D* _attachBone = nullptr;
    mutable Mat4 _transformToParent;
};

}  // namespace cairn
