#pragma once
// Binds one mesh to the bones of a skeleton: the bones its vertices name,
// the inverse bind pose of each, and the matrix palette ("u_matrixPalette")
// the skinned vertex shaders read, three rows per bone.

#include <string>
#include <vector>

#include "3d/Skeleton3D.h"
#include "base/Mat4.h"
#include "base/ReadLate.h"
#include "base/Vec4.h"
#include "base/Vector.h"

namespace cairn {

class MeshSkin : public ReadLateRef {
public:
    // The built-in skinned shaders hold a palette of this many bones.
    static constexpr int kMaxBones = 60;

    // Names the skeleton lacks are left out together with their poses; a
    // pose list shorter than the names gives the identity for the rest.
    // Null (logged) without a skeleton or for more than `kMaxBones` bones.
    static MeshSkin* create(Skeleton3D* skeleton, const std::vector<std::string>& boneNames,
                            const std::vector<Mat4>& invBindPose);

    // Recomputed on every call; allocated on the first.
    const Vec4* getMatrixPalette();
    ssize_t getMatrixPaletteSize() const { return _skinBones.size() * 3; }

    // The identity for a bone the skin does not list.
    const Mat4& getInvBindPose(const Bone3D* bone) const;

    const Vector<Bone3D*>& getSkinBones() const { return _skinBones; }
    Skeleton3D* getSkeleton() const { return _skeleton; }

protected:
    MeshSkin() = default;
    ~MeshSkin() override;

    Vector<Bone3D*> _skinBones;
    // One per skin bone, in the same order.
    std::vector<Mat4> _invBindPoses;
    Skeleton3D* _skeleton = nullptr;
    std::vector<Vec4> _matrixPalette;
};

}  // namespace cairn
