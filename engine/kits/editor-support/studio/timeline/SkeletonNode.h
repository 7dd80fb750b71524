#pragma once
// The root of a studio skeleton of BoneNodes, itself a bone. It keeps every
// bone beneath it by name, switches skins on many bones at once (skin
// groups), draws the skins of all its bones in one z order across the whole
// skeleton, and draws the racks of all its bones in one batched command
// whose arrays are reused from frame to frame. Main thread only.
#include <map>
#include <string>
#include <vector>

#include "base/Map.h"
#include "editor-support/studio/timeline/BoneNode.h"

namespace studio {
namespace timeline {

class SkeletonNode : public BoneNode {
public:
    static SkeletonNode* create();

    SkeletonNode();
    ~SkeletonNode() override;

    BoneNode* getBoneNode(const std::string& boneName);
    const cairn::Map<std::string, BoneNode*>& getAllSubBonesMap() const { return _subBonesMap; }

    // Bone name to skin name; names without a bone are ignored.
    void changeSkins(const std::map<std::string, std::string>& boneSkinNameMap);
    void changeSkins(const std::string& skinGroupName);
    // An existing group keeps its first map.
    void addSkinGroup(std::string groupName, std::map<std::string, std::string> boneSkinNameMap);

    cairn::Rect getBoundingBox() const override;
    void draw(cairn::Renderer* renderer, const cairn::Mat4& transform, uint32_t flags) override;
    void visitTree(cairn::Renderer* renderer, const cairn::Mat4& parentTransform, uint32_t parentFlags) override;
    using BoneNode::draw;
    using BoneNode::visit;
    bool init() override;
    void updateColor() override;

    // The rack's corners in view space as of the last draw.
    const cairn::Vec3* getRackViewVertices() const { return _skeletonViewVertices; }

protected:
    friend class BoneNode;

    void updateRackVertices() override;
    void drawRack(const cairn::Mat4& transform, uint32_t flags) override;

    void refreshBoneOrder();
    void collectVisibleBones();
    void drawBatchedRacks(const cairn::Mat4& transform);

    cairn::Map<std::string, BoneNode*> _subBonesMap;
    cairn::Vec2 _skeletonVertices[8];
    cairn::Color4F _skeletonColors[8];
    cairn::Vec3 _skeletonViewVertices[8];
    std::map<std::string, std::map<std::string, std::string>> _skinGroupMap;
    cairn::Vector<BoneNode*> _subOrderedAllBones;
    bool _sortedAllBonesDirty = true;
    bool _subBonesOrderDirty = true;
    std::vector<cairn::Vec3> _batchedBoneVetices;
    std::vector<cairn::Color4F> _batchedBoneColors;
    int _batchedVeticesCount = 0;
    cairn::CustomCommand _batchBoneCommand;
    cairn::Mat4 _batchTransform;
};

}  // namespace timeline
}  // namespace studio
