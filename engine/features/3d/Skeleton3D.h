#pragma once
// The bone hierarchy of a skinned model. Animation sources post one sample
// per bone each frame; a skeleton update blends them into each bone's local
// matrix and rebuilds the world matrices that skins and attach nodes read.

#include <string>
#include <vector>

#include "base/Mat4.h"
#include "base/Quaternion.h"
#include "base/Ref.h"
#include "base/Vec3.h"
#include "base/Vector.h"

namespace cairn {

class NodeData;

class Bone3D : public Ref {
public:
    // One pending sample of one source (`tag`, compared as a pointer).
    struct BoneBlendEntry {
        Vec3 translation;
        Quaternion rotation;
        Vec3 scale{1.0f, 1.0f, 1.0f};
        float weight = 1.0f;
        void* tag = nullptr;
    };

    static Bone3D* create(const std::string& name);

    const std::string& getName() const { return _name; }
    // Null for a root, and for a child whose parent is gone.
    Bone3D* getParentBone() const { return _parent; }
    void setParentBone(Bone3D* parent) { _parent = parent; }
    // Appended (retained) unless it is a child already; the parent link is
    // the caller's.
    void addChildBone(Bone3D* bone);
    ssize_t getChildBoneCount() const { return _children.size(); }

    void setRestPose(const Mat4& pose) { _restPose = pose; }
    const Mat4& getRestPose() const { return _restPose; }
    // Local matrix = rest pose, here and in every descendant.
    void resetToRestPose();
    void markWorldMatDirty(bool dirty);
    bool isWorldMatDirty() const { return _worldDirty; }
    // Rebuilt first (parent first) when dirty.
    const Mat4& getWorldMat();
    const Mat4& getLocalMat() const { return _local; }
    void refreshWorldMatTree();

    // Any of the three may be null: an earlier sample of the same source
    // keeps that part. Translation and scale are 3 floats, rotation 4
    // (x, y, z, w).
    void setAnimationValue(const float* translation, const float* rotation, const float* scale, void* tag = nullptr,
                           float weight = 1.0f);
    const std::vector<BoneBlendEntry>& getBlendEntries() const { return _blendStates; }

protected:
    explicit Bone3D(const std::string& name) : _name(name) {}
    ~Bone3D() override;
    void blendLocalMat();

    std::string _name;
    Mat4 _restPose;
    Bone3D* _parent = nullptr;
    Vector<Bone3D*> _children;
    bool _worldDirty = true;
    Mat4 _world;
    Mat4 _local;
    std::vector<BoneBlendEntry> _blendStates;
};

class Skeleton3D : public Ref {
public:
    // One bone tree per root node; bones listed in post-order.
    static Skeleton3D* create(const std::vector<NodeData*>& skeletonNodes);
    static Skeleton3D* create();

    ssize_t getBoneCount() const { return _bones.size(); }
    Bone3D* getBoneByIndex(unsigned int index) const;
    ssize_t getRootCount() const { return _rootBones.size(); }
    // Null outside 0 .. root count - 1.
    Bone3D* getRootBone(int index) const;
    Bone3D* getBoneByName(const std::string& name) const;
    int getBoneIndex(Bone3D* bone) const;

    void updateBoneMatrix();
    // Appended to the bone list only; null is refused.
    void addBone(Bone3D* bone);
    void removeAllBones();

    // Public for the scripts' "new": a skeleton without bones.
    Skeleton3D() = default;

protected:
    ~Skeleton3D() override;
    Bone3D* createBoneFromNode(NodeData* node);

    Vector<Bone3D*> _bones;
    Vector<Bone3D*> _rootBones;
};

}  // namespace cairn
