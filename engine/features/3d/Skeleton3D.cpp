/*
 * Builds a bone tree from node data and computes each bone's world matrix from the animation
 * samples given to it. Samples collect in a bone through setAnimationValue(); updateBoneMatrix()
 * then marks the trees dirty and walks them, and getWorldMat() blends the samples into the local
 * matrix and multiplies it by the parent's world matrix. Blending uses the samples up, so they
 * must be set before each update that should change the pose. _bones serves lookups, while
 * _rootBones holds the trees that the update walks.
 */
#include "3d/Skeleton3D.h"

#include <new>

#include "3d/Bundle3DData.h"
#include "base/Log.h"

namespace cairn {

Bone3D* Bone3D::create(const std::string& name) {
    auto* bone = new (std::nothrow) Bone3D(name);
    if (bone) bone->autorelease();
    return bone;
}

Bone3D::~Bone3D() {
    // A child someone else still holds must not walk up into this bone.
    for (Bone3D* child : _children)
        if (child->_parent == this) child->_parent = nullptr;
    _children.clear();
}

// This sets one direction of the link. The caller also has to call setParentBone() on the child,
// or its world matrix will leave this bone out.
void Bone3D::addChildBone(Bone3D* bone) {
    if (!bone || _children.contains(bone)) return;
    _children.pushBack(bone);
}

// The local matrices change here, but a cached world matrix stays as it was until the bone is
// marked dirty and read again.
void Bone3D::resetToRestPose() {
    _local = _restPose;
    for (Bone3D* child : _children) child->resetToRestPose();
}

// The flag goes down the whole subtree because each descendant's cached matrix includes this
// bone's.
void Bone3D::markWorldMatDirty(bool dirty) {
    _worldDirty = dirty;
    for (Bone3D* child : _children) child->markWorldMatDirty(dirty);
}

// A dirty bone asks its parent first, and so on up to the root, so bones can be read in any order.
// The cached result is returned until the bone is marked dirty again.
const Mat4& Bone3D::getWorldMat() {
    if (_worldDirty) {
        blendLocalMat();
        if (_parent)
            _world = _parent->getWorldMat() * _local;
        else
            _world = _local;
        _worldDirty = false;
    }
    return _world;
}

void Bone3D::refreshWorldMatTree() {
    getWorldMat();
    for (Bone3D* child : _children) child->refreshWorldMatTree();
}

// Each tag owns one entry, so a second call with the same tag before the blend replaces its values
// and weight instead of adding a sample. A null channel leaves what the entry already holds.
void Bone3D::setAnimationValue(const float* translation, const float* rotation, const float* scale, void* tag,
                               float weight) {
    BoneBlendEntry* entry = nullptr;
    for (BoneBlendEntry& e : _blendStates)
        if (e.tag == tag) {
            entry = &e;
            break;
        }
    if (!entry) {
        _blendStates.emplace_back();
        entry = &_blendStates.back();
        entry->tag = tag;
    }
    if (translation) entry->translation.set(translation[0], translation[1], translation[2]);
    if (rotation) entry->rotation = Quaternion(rotation[0], rotation[1], rotation[2], rotation[3]);
    if (scale) entry->scale.set(scale[0], scale[1], scale[2]);
    entry->weight = weight;
}

void Bone3D::blendLocalMat() {
    // Without new samples the local matrix stays, so a bone that is no longer animated keeps its
    // last pose.
    if (_blendStates.empty()) return;
    Vec3 t(0, 0, 0);
    Vec3 s(0, 0, 0);
    Quaternion q(0, 0, 0, 0);
    float total = 0.0f;
    for (const BoneBlendEntry& e : _blendStates) total += e.weight;

    if (total == 0.0f) {
        // Nothing counts: zero translation and scale, identity rotation.
    } else if (_blendStates.size() == 1) {
        // A lone sample applies whole, whatever its weight.
        const BoneBlendEntry& e = _blendStates.front();
        t = e.translation;
        q = e.rotation;
        s = e.scale;
    } else {
        // Weights are divided by their sum: 1 and 3 count as 0.25 and 0.75, so x translations of 0
        // and 8 blend to 6.
        const float inv = 1.0f / total;
        const Quaternion& first = _blendStates.front().rotation;
        for (const BoneBlendEntry& e : _blendStates) {
            const float w = inv * e.weight;
            t += e.translation * w;
            s += e.scale * w;
            float wq = w;
            const bool qZero = q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 0.0f;
            // Keep every rotation on the first one's hemisphere.
            if (!qZero && first.x * q.x + first.y * q.y + first.z * q.z + first.w * q.w < 0.0f) wq = -w;
            q.x += e.rotation.x * wq;
            q.y += e.rotation.y * wq;
            q.z += e.rotation.z * wq;
            q.w += e.rotation.w * wq;
        }
        q.normalize();
    }

    Mat4 translation;
    Mat4 rotation;
    Mat4 scaling;
    Mat4::createTranslation(t, &translation);
    // Not normalised: the all-zero quaternion of a zero total gives the
    // identity through the same formula.
    Mat4::createRotation(q, &rotation);
    Mat4::createScale(s, &scaling);
    // Read from right to left, a point is scaled, then rotated, then moved. In another order the
    // scale or rotation would also change the translation.
    _local = translation * rotation * scaling;
    _blendStates.clear();
}

Skeleton3D* Skeleton3D::create() {
    auto* skeleton = new (std::nothrow) Skeleton3D();
    if (skeleton) skeleton->autorelease();
    return skeleton;
}

Skeleton3D* Skeleton3D::create(const std::vector<NodeData*>& skeletonNodes) {
    Skeleton3D* skeleton = create();
    if (!skeleton) return nullptr;
    for (NodeData* node : skeletonNodes) {
        if (!node) continue;
        Bone3D* root = skeleton->createBoneFromNode(node);
        if (!root) continue;
        // The reset walks down through the children, so one call on the finished root poses the
        // whole tree.
        root->resetToRestPose();
        skeleton->_rootBones.pushBack(root);
    }
    return skeleton;
}

Skeleton3D::~Skeleton3D() { removeAllBones(); }

Bone3D* Skeleton3D::createBoneFromNode(NodeData* node) {
    Bone3D* bone = Bone3D::create(node->id);
    if (!bone) return nullptr;
    for (NodeData* childNode : node->children) {
        if (!childNode) continue;
        Bone3D* child = createBoneFromNode(childNode);
        if (!child) continue;
        bone->addChildBone(child);
        child->setParentBone(bone);
    }
    // A bone is added after its children, so a root with children A and B gives the indices A 0, B
    // 1 and root 2. Code that uses bone indices depends on this order.
    _bones.pushBack(bone);
    bone->setRestPose(node->transform);
    return bone;
}

Bone3D* Skeleton3D::getBoneByIndex(unsigned int index) const {
    return index < static_cast<unsigned int>(_bones.size()) ? _bones.at(static_cast<ssize_t>(index)) : nullptr;
}

Bone3D* Skeleton3D::getRootBone(int index) const {
    return index >= 0 && index < _rootBones.size() ? _rootBones.at(index) : nullptr;
}

// When names repeat, the bone added first is found.
Bone3D* Skeleton3D::getBoneByName(const std::string& name) const {
    for (Bone3D* bone : _bones)
        if (bone->getName() == name) return bone;
    return nullptr;
}

int Skeleton3D::getBoneIndex(Bone3D* bone) const {
    const ssize_t index = _bones.getIndex(bone);
    return index < 0 ? -1 : static_cast<int>(index);
}

void Skeleton3D::updateBoneMatrix() {
    for (Bone3D* root : _rootBones) {
        // The whole tree is marked before any matrix is computed, so no bone is multiplied by a
        // parent matrix left from the previous update.
        root->markWorldMatDirty(true);
        root->refreshWorldMatTree();
    }
}

void Skeleton3D::addBone(Bone3D* bone) {
    if (!bone) {
        log("Skeleton3D: addBone with no bone");
        return;
    }
    // The bone becomes available to lookups but not a root, so updateBoneMatrix() reaches it just
    // when it also hangs below one of the root bones.
    _bones.pushBack(bone);
}

void Skeleton3D::removeAllBones() {
    _bones.clear();
    _rootBones.clear();
}

}  // namespace cairn
