/*
 * Puts the bone's world matrix in front of the node's local transform each time it is asked, so no
 * bone movement has to be reported. The bone is held from create until destruction.
 */
#include "3d/AttachNode.h"

#include "3d/Skeleton3D.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(AttachNode, "its visit places it at a bone of the 3D sprite it belongs to");

AttachNode* AttachNode::create(Bone3D* attachBone) {
    auto* node = new AttachNode();
    node->init();
    node->_attachBone = attachBone;
    if (attachBone) attachBone->retain();
    node->autorelease();
    return node;
}

AttachNode::~AttachNode() {
    if (_attachBone) _attachBone->release();
}

Mat4 AttachNode::boneWorldMat() const { return _attachBone ? _attachBone->getWorldMat() : Mat4(); }

// The returned reference is to a member that the next call overwrites; copy it to keep a value.
const Mat4& AttachNode::getNodeToParentTransform() const {
    _transformToParent = boneWorldMat() * Node::getNodeToParentTransform();
    return _transformToParent;
}

Mat4 AttachNode::getWorldToNodeTransform() const {
    const Mat4 local = boneWorldMat() * Node::getNodeToParentTransform();
    if (_parent) return _parent->getWorldToNodeTransform() * local;
    return local;
}

// The incoming flags are ignored in favour of the full dirty mask.
void AttachNode::visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t) {
    if (!renderer) return;
    // The bone moves without telling the node: recompute every frame.
    Node::visitTree(renderer, parentTransform, FLAGS_DIRTY_MASK);
}

}  // namespace cairn
