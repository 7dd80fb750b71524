/*
 * Resolves the bones a mesh is skinned by and turns their world matrices into palette rows for the
 * shader. create() fills _skinBones and _invBindPoses side by side, and the two must keep the same
 * length and order, because the palette and the pose lookup pair them by index. The palette takes
 * the bones as they stand at the call, so the skeleton has to be posed first.
 */
#include "3d/MeshSkin.h"

#include <new>

#include "3d/Skeleton3D.h"
#include "base/Log.h"

namespace cairn {

MeshSkin* MeshSkin::create(Skeleton3D* skeleton, const std::vector<std::string>& boneNames,
                           const std::vector<Mat4>& invBindPose) {
    if (!skeleton) {
        log("MeshSkin: a skin needs a skeleton");
        return nullptr;
    }
    auto* skin = new (std::nothrow) MeshSkin();
    if (!skin) return nullptr;
    skin->_skeleton = skeleton;
    skeleton->retain();
    bool shortPoses = false;
    for (size_t i = 0; i < boneNames.size(); ++i) {
        Bone3D* bone = skeleton->getBoneByName(boneNames[i]);
        // A pose belongs to its name: skipping one without the other would
        // skin every later bone with its neighbour's pose.
        if (!bone) continue;
        skin->_skinBones.pushBack(bone);
        if (i < invBindPose.size()) {
            skin->_invBindPoses.push_back(invBindPose[i]);
        } else {
            skin->_invBindPoses.push_back(Mat4::IDENTITY);
            shortPoses = true;
        }
    }
    if (shortPoses)
        log("MeshSkin: %zu bone names but %zu inverse bind poses; the missing ones are the identity", boneNames.size(),
            invBindPose.size());
    // The limit counts the bones found, not the names asked for. Deleting the skin also gives back
    // the skeleton reference taken above.
    if (skin->_skinBones.size() > kMaxBones) {
        log("MeshSkin: %zd bones, more than the %d the skinned shaders hold", skin->_skinBones.size(), kMaxBones);
        delete skin;
        return nullptr;
    }
    skin->autorelease();
    return skin;
}

MeshSkin::~MeshSkin() {
    _skinBones.clear();
    CC_SAFE_RELEASE(_skeleton);
}

const Vec4* MeshSkin::getMatrixPalette() {
    const size_t count = static_cast<size_t>(_skinBones.size());
    if (_matrixPalette.size() != count * 3) _matrixPalette.assign(count * 3, Vec4(0, 0, 0, 0));
    Mat4 t;
    for (size_t k = 0; k < count; ++k) {
        Mat4::multiply(_skinBones.at(static_cast<ssize_t>(k))->getWorldMat(), _invBindPoses[k], &t);
        // Mat4 is stored by columns, so these four elements form row r. The last row is left out,
        // being 0, 0, 0, 1 for an affine matrix. Bone 2 fills entries 6 to 8.
        for (size_t r = 0; r < 3; ++r) _matrixPalette[3 * k + r].set(t.m[r], t.m[4 + r], t.m[8 + r], t.m[12 + r]);
    }
    return _matrixPalette.empty() ? nullptr : _matrixPalette.data();
}

const Mat4& MeshSkin::getInvBindPose(const Bone3D* bone) const {
    for (ssize_t i = 0; i < _skinBones.size(); ++i)
        if (_skinBones.at(i) == bone) return _invBindPoses[static_cast<size_t>(i)];
    return Mat4::IDENTITY;
}

}  // namespace cairn
