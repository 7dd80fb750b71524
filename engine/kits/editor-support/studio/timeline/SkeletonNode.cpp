#include "editor-support/studio/timeline/SkeletonNode.h"

#include <algorithm>
#include <new>

#include "base/AffineTransform.h"
#include "director/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/ccGLStateCache.h"

namespace studio {
namespace timeline {

CAIRN_DRAWN_RECT_UNKNOWN(SkeletonNode, "draws its bones' racks and skins in its own draw, where its bones put them");

SkeletonNode* SkeletonNode::create() {
    auto* skeleton = new (std::nothrow) SkeletonNode();
    if (skeleton && skeleton->init()) {
        skeleton->autorelease();
        return skeleton;
    }
    delete skeleton;
    return nullptr;
}

SkeletonNode::SkeletonNode() = default;

SkeletonNode::~SkeletonNode() {
    // Bones may outlive the skeleton (a script may hold one); none of them
    // may point at it afterwards, registered under its name or not.
    for (auto& entry : _subBonesMap) entry.second->_rootSkeleton = nullptr;
    for (BoneNode* bone : getAllSubBones())
        if (bone->_rootSkeleton == this) bone->_rootSkeleton = nullptr;
    _rootSkeleton = nullptr;
}

bool SkeletonNode::init() {
    _rackLength = 20;
    _rackWidth = 20;
    updateRackVertices();
    setGLProgramState(
        cairn::GLProgramState::getOrCreateWithGLProgramName(cairn::GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
    _rootSkeleton = this;
    return true;
}

BoneNode* SkeletonNode::getBoneNode(const std::string& boneName) { return _subBonesMap.at(boneName); }

void SkeletonNode::changeSkins(const std::map<std::string, std::string>& boneSkinNameMap) {
    for (const auto& entry : boneSkinNameMap)
        if (BoneNode* bone = _subBonesMap.at(entry.first)) bone->displaySkin(entry.second, true);
}

void SkeletonNode::changeSkins(const std::string& skinGroupName) {
    auto it = _skinGroupMap.find(skinGroupName);
    if (it != _skinGroupMap.end()) changeSkins(it->second);
}

void SkeletonNode::addSkinGroup(std::string groupName, std::map<std::string, std::string> boneSkinNameMap) {
    _skinGroupMap.emplace(std::move(groupName), std::move(boneSkinNameMap));
}

cairn::Rect SkeletonNode::getBoundingBox() const {
    cairn::Rect rect = getVisibleSkinsRect();
    bool any = !rect.equals(cairn::Rect::ZERO);
    for (BoneNode* bone : getAllSubBones()) {
        const cairn::Rect local = bone->getVisibleSkinsRect();
        if (local.equals(cairn::Rect::ZERO)) continue;
        const cairn::Node* ancestor = bone->_rootSkeleton ? bone->_rootSkeleton : this;
        const cairn::Rect box = cairn::RectApplyAffineTransform(
            local, bone->getNodeToParentAffineTransform(const_cast<cairn::Node*>(ancestor)));
        rect = any ? unite(rect, box) : box;
        any = true;
    }
    return cairn::RectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

void SkeletonNode::updateRackVertices() {
    const float h = static_cast<float>(_rackLength) / 2;
    const float w = static_cast<float>(_rackWidth) / 2;
    const cairn::Vec2& a = _anchorPointInPoints;
    _skeletonVertices[0] = cairn::Vec2(0, -w) + a;
    _skeletonVertices[1] = cairn::Vec2(h / 4, 0) + a;
    _skeletonVertices[2] = cairn::Vec2(-h / 4, 0) + a;
    _skeletonVertices[3] = cairn::Vec2(0, w) + a;
    _skeletonVertices[4] = cairn::Vec2(0, -w / 4) + a;
    _skeletonVertices[5] = cairn::Vec2(-h, 0) + a;
    _skeletonVertices[6] = cairn::Vec2(h, 0) + a;
    _skeletonVertices[7] = cairn::Vec2(0, w / 4) + a;
    markTransformDirty();
}

void SkeletonNode::updateColor() {
    for (cairn::Color4F& c : _skeletonColors) c = _rackColor;
    markTransformDirty();
}

void SkeletonNode::refreshBoneOrder() {
    if (_sortedAllBonesDirty) {
        collectVisibleBones();
        _sortedAllBonesDirty = false;
    }
    if (_subBonesOrderDirty) {
        std::stable_sort(_subOrderedAllBones.begin(), _subOrderedAllBones.end(), cairn::Node::drawsBefore);
        _subBonesOrderDirty = false;
    }
}

void SkeletonNode::collectVisibleBones() {
    _subOrderedAllBones.clear();
    std::vector<BoneNode*> stack;
    for (BoneNode* bone : _childBones)
        if (bone->isVisible()) stack.push_back(bone);
    while (!stack.empty()) {
        BoneNode* bone = stack.back();
        stack.pop_back();
        _subOrderedAllBones.pushBack(bone);
        for (BoneNode* child : bone->_childBones)
            if (child->isVisible()) stack.push_back(child);
    }
}

void SkeletonNode::visitTree(cairn::Renderer* renderer, const cairn::Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible || !renderer) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    director()->pushMatrix(cairn::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director()->loadMatrix(cairn::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    if (!_children.empty()) visitChildrenAroundRack(renderer, flags, false, false);

    refreshBoneOrder();
    for (BoneNode* bone : _subOrderedAllBones) visitBoneSkins(renderer, bone);

    if (_isRackShow) {
        draw(renderer, _modelViewTransform, flags);
        _batchTransform = _modelViewTransform;
        _batchBoneCommand.init(_globalZOrder, _modelViewTransform, parentFlags);
        if (!_batchBoneCommand.func) _batchBoneCommand.func = [this]() { drawBatchedRacks(_batchTransform); };
        renderer->addCommand(&_batchBoneCommand);
    }

    director()->popMatrix(cairn::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void SkeletonNode::draw(cairn::Renderer* renderer, const cairn::Mat4& transform, uint32_t flags) {
    queueRack(renderer, transform, flags, _skeletonVertices, _skeletonViewVertices, 8);
}

void SkeletonNode::drawRack(const cairn::Mat4& transform, uint32_t) {
    drawRackShapes(transform, _skeletonViewVertices, _skeletonColors, GL_TRIANGLE_STRIP, 2, 4);
}

void SkeletonNode::drawBatchedRacks(const cairn::Mat4& transform) {
    refreshBoneOrder();
    _batchedVeticesCount = 0;
    for (BoneNode* bone : _subOrderedAllBones) appendRackToBatch(bone);
    cairn::GLProgram* program = getGLProgram();
    if (!program) return;
    program->use();
    program->setUniformsForBuiltins(transform);
    cairn::glstate::enableVertexAttribs(cairn::GLProgram::VERTEX_ATTRIB_FLAG_POSITION |
                                        cairn::GLProgram::VERTEX_ATTRIB_FLAG_COLOR);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(cairn::GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0,
                          _batchedBoneVetices.data());
    glVertexAttribPointer(cairn::GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, _batchedBoneColors.data());
    cairn::glstate::blendFunc(_blendFunc.src, _blendFunc.dst);
    for (int i = 0; i + 4 <= _batchedVeticesCount; i += 4) glDrawArrays(GL_TRIANGLE_FAN, i, 4);
    if (cairn::Renderer* renderer = cairn::Director::getInstance()->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(static_cast<size_t>(_batchedVeticesCount));
    }
}

}  // namespace timeline
}  // namespace studio
