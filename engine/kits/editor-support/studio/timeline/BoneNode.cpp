/*
 * Keeps a bone's children sorted into bones and skins, builds its rack and visits the subtree.
 * Both addChild overrides and both removals go through addToChildLists and removeFromChildLists,
 * which also register bones by name with the root skeleton they share. Changes to bones, z order,
 * visibility or names set dirty flags on that skeleton instead of rebuilding anything here.
 * Drawing runs from visitTree through visitChildrenAroundRack to draw, which queues a command that
 * drawRack carries out later. For bones under a skeleton, appendRackToBatch and visitBoneSkins
 * supply the rack and the skins separately.
 */
#include "editor-support/studio/timeline/BoneNode.h"

#include <algorithm>
#include <new>

#include "base/AffineTransform.h"
#include "director/Director.h"
#include "editor-support/studio/timeline/SkeletonNode.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/ccGLStateCache.h"
#include "base/MathBase.h"

namespace studio {
namespace timeline {

CAIRN_DRAWN_RECT_UNKNOWN(BoneNode, "draws its rack and its skins in its own draw, where its bones put them");

namespace bone_node {

// Truncation to an integer; NaN and values outside the int range give 0.
int truncated(float value) { return value > -2147483648.0f && value < 2147483648.0f ? cairn::saturatingCast<int>(value) : 0; }

}  // namespace bone_node

// The bone comes back autoreleased, so a caller that keeps it has to retain it or give it a
// parent. A failed allocation or init yields null.
BoneNode* BoneNode::create() {
    auto* bone = new (std::nothrow) BoneNode();
    if (bone && bone->init()) {
        bone->autorelease();
        return bone;
    }
    delete bone;
    return nullptr;
}

BoneNode* BoneNode::create(int length) {
    BoneNode* bone = create();
    if (bone) bone->setDebugDrawLength(static_cast<float>(length));
    return bone;
}

BoneNode::BoneNode() = default;

BoneNode::~BoneNode() = default;

bool BoneNode::init() {
    _rackLength = 50;
    _rackWidth = 20;
    updateRackVertices();
    updateColor();
    // The corners handed to this program are already in view space, because toView has applied the
    // transform on the CPU.
    setGLProgramState(
        cairn::GLProgramState::getOrCreateWithGLProgramName(cairn::GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
    return true;
}

// ------------------------------------------------------------- children

void BoneNode::addChild(cairn::Node* child, int localZOrder, int tag) {
    // The check comes before the lists are touched, so a refused child never gets into the typed
    // lists.
    if (!canAdopt(child, "BoneNode::addChild")) return;
    // Listed ahead of Node::addChild because cascadeToAdoptedChild reaches skins through
    // _boneSkins: a skin not yet listed would miss its opacity and colour.
    addToChildLists(child);
    Node::addChild(child, localZOrder, tag);
}

void BoneNode::addChild(cairn::Node* child, int localZOrder, const std::string& name) {
    if (!canAdopt(child, "BoneNode::addChild")) return;
    addToChildLists(child);
    Node::addChild(child, localZOrder, name);
}

void BoneNode::removeChild(cairn::Node* child, bool cleanup) {
    if (!child || !_children.contains(child)) return;
    // This reference keeps the child alive while the typed list and then Node let go of it;
    // without it the second step could work on a destroyed node.
    child->retain();
    removeFromChildLists(child);
    Node::removeChild(child, cleanup);
    child->release();
}

void BoneNode::removeAllChildrenWithCleanup(bool cleanup) {
    // Walks a copy, and clears the typed lists first, so each child bone is unregistered from the
    // root skeleton while it is still a child.
    const cairn::Vector<cairn::Node*> children = _children;
    for (cairn::Node* child : children) removeFromChildLists(child);
    Node::removeAllChildrenWithCleanup(cleanup);
}

void BoneNode::addToChildLists(cairn::Node* child) {
    if (!child) return;
    if (auto* bone = dynamic_cast<BoneNode*>(child))
        addBoneEntry(bone);
    else
        addSkinEntry(child);
}

void BoneNode::removeFromChildLists(cairn::Node* child) {
    if (!child) return;
    if (auto* bone = dynamic_cast<BoneNode*>(child))
        removeBoneEntry(bone);
    else
        removeSkinEntry(child);
}

void BoneNode::markSkeletonDirty(bool list) const {
    if (!_rootSkeleton) return;
    // A change in which bones count needs both flags; a change of z order alone needs just the
    // order flag.
    if (list) _rootSkeleton->_sortedAllBonesDirty = true;
    _rootSkeleton->_subBonesOrderDirty = true;
}

void BoneNode::addBoneEntry(BoneNode* bone) {
    _childBones.pushBack(bone);
    if (!_rootSkeleton) return;
    // A nested skeleton, or a bone that already has a root, keeps its own registration; the outer
    // skeleton is only told to rebuild.
    if (dynamic_cast<SkeletonNode*>(bone) || bone->_rootSkeleton) {
        markSkeletonDirty(true);
        return;
    }
    // getAllSubBones leaves out the bone it is called on, so the bone is put in front to be
    // registered with its subtree.
    cairn::Vector<BoneNode*> bones = bone->getAllSubBones();
    bones.insert(0, bone);
    for (BoneNode* b : bones) {
        b->_rootSkeleton = _rootSkeleton;
        auto& map = _rootSkeleton->_subBonesMap;
        // The map holds one bone per name and the first one keeps it. With two bones named "arm",
        // the second still gets the root pointer but a lookup by name finds the first.
        if (map.find(b->getName()) == map.end()) {
            map.insert(b->getName(), b);
            markSkeletonDirty(true);
        }
    }
}

void BoneNode::removeBoneEntry(BoneNode* bone) {
    if (_rootSkeleton) {
        if (dynamic_cast<SkeletonNode*>(bone)) {
            markSkeletonDirty(true);
        } else {
            // The root is copied to a local because the loop compares against it while clearing
            // the pointers of the removed bones.
            SkeletonNode* skeleton = _rootSkeleton;
            cairn::Vector<BoneNode*> bones = bone->getAllSubBones();
            bones.insert(0, bone);
            for (BoneNode* b : bones) {
                // Bones of a nested skeleton stay with it.
                if (b->_rootSkeleton != skeleton) continue;
                b->_rootSkeleton = nullptr;
                // Another bone may hold the name: only this bone's own entry goes.
                auto it = skeleton->_subBonesMap.find(b->getName());
                if (it != skeleton->_subBonesMap.end() && it->second == b) {
                    skeleton->_subBonesMap.erase(it);
                    skeleton->_sortedAllBonesDirty = true;
                    skeleton->_subBonesOrderDirty = true;
                }
            }
        }
    }
    // Comes last, after the subtree has been unregistered through this bone.
    _childBones.eraseObject(bone);
}

void BoneNode::addSkinEntry(cairn::Node* skin) {
    _boneSkins.pushBack(skin);
    // A new skin takes over the bone's blend function; a skin without BlendProtocol is left as it
    // is.
    if (auto* blend = dynamic_cast<cairn::BlendProtocol*>(skin))
        if (blend->getBlendFunc() != _blendFunc) blend->setBlendFunc(_blendFunc);
}

void BoneNode::removeSkinEntry(cairn::Node* skin) { _boneSkins.eraseObject(skin); }

cairn::Vector<BoneNode*> BoneNode::getAllSubBones() const {
    cairn::Vector<BoneNode*> all;
    // An explicit stack replaces recursion. With children A and B, where A has a child A1, the
    // stack starts as A, B and the result is B, A, A1.
    std::vector<BoneNode*> stack(_childBones.begin(), _childBones.end());
    while (!stack.empty()) {
        BoneNode* bone = stack.back();
        stack.pop_back();
        all.pushBack(bone);
        for (BoneNode* child : bone->_childBones) stack.push_back(child);
    }
    return all;
}

cairn::Vector<cairn::Node*> BoneNode::getAllSubSkins() const {
    cairn::Vector<cairn::Node*> skins;
    // This bone's own skins are not in the result, because getAllSubBones does not list the bone
    // itself.
    for (BoneNode* bone : getAllSubBones()) skins.pushBack(bone->_boneSkins);
    return skins;
}

// ----------------------------------------------------------------- skins

void BoneNode::addSkin(cairn::Node* skin, bool display) { addSkin(skin, display, false); }

void BoneNode::addSkin(cairn::Node* skin, bool display, bool hideOthers) {
    if (!skin) return;
    // Hiding runs before the new skin is added, so the skin is not among those hidden. A null skin
    // has already returned, with nothing hidden.
    if (hideOthers)
        for (cairn::Node* other : _boneSkins) other->setVisible(false);
    addChild(skin);
    skin->setVisible(display);
}

// Matches by pointer. When the skin is not in the list and hideOthers is set, no skin stays
// visible.
void BoneNode::displaySkin(cairn::Node* skin, bool hideOthers) {
    for (cairn::Node* other : _boneSkins) {
        if (other == skin)
            other->setVisible(true);
        else if (hideOthers)
            other->setVisible(false);
    }
}

void BoneNode::displaySkin(const std::string& skinName, bool hideOthers) {
    for (cairn::Node* skin : _boneSkins) {
        // Names need not be unique: every skin with this name is shown.
        if (skin->getName() == skinName)
            skin->setVisible(true);
        else if (hideOthers)
            skin->setVisible(false);
    }
}

cairn::Vector<cairn::Node*> BoneNode::getVisibleSkins() const {
    cairn::Vector<cairn::Node*> visible;
    for (cairn::Node* skin : _boneSkins)
        if (skin->isVisible()) visible.pushBack(skin);
    return visible;
}

void BoneNode::setBlendFunc(const cairn::BlendFunc& blendFunc) {
    // Setting the same value again returns early, so a skin whose blend function was changed
    // directly keeps its own.
    if (blendFunc == _blendFunc) return;
    _blendFunc = blendFunc;
    for (cairn::Node* skin : _boneSkins)
        if (auto* blend = dynamic_cast<cairn::BlendProtocol*>(skin)) blend->setBlendFunc(_blendFunc);
}

// ------------------------------------------------------------------ rack

void BoneNode::setDebugDrawLength(float length) {
    // Stored as a whole number, so a length of 50.9 becomes 50 and getDebugDrawLength returns 50.
    _rackLength = bone_node::truncated(length);
    updateRackVertices();
}

void BoneNode::setDebugDrawWidth(float width) {
    _rackWidth = bone_node::truncated(width);
    updateRackVertices();
}

void BoneNode::setDebugDrawColor(const cairn::Color4F& color) {
    _rackColor = color;
    updateColor();
}

// With length 50, width 20 and a zero anchor the corners are (5, -10), (0, 0), (5, 10) and (50,
// 0). Their order matters: the triangle fan starts at corner 0 and makes the triangles 0-1-2 and
// 0-2-3. The anchor offset is baked in, so a change of anchor point or content size has to run
// this again.
void BoneNode::updateRackVertices() {
    const float l = static_cast<float>(_rackLength);
    const float w = static_cast<float>(_rackWidth);
    const cairn::Vec2& a = _anchorPointInPoints;
    _squareVertices[0] = cairn::Vec2(0.1f * l, -w / 2) + a;
    _squareVertices[1] = cairn::Vec2(0, 0) + a;
    _squareVertices[2] = cairn::Vec2(0.1f * l, w / 2) + a;
    _squareVertices[3] = cairn::Vec2(l, 0) + a;
    markTransformDirty();
}

void BoneNode::updateColor() {
    // The rack takes its colour from _rackColor alone; the node's displayed colour and opacity do
    // not enter.
    for (cairn::Color4F& c : _squareColors) c = _rackColor;
    markTransformDirty();
}

cairn::Vec3 BoneNode::toView(const cairn::Mat4& transform, const cairn::Vec2& v, float z) {
    cairn::Vec4 out;
    transform.transformVector(cairn::Vec4(v.x, v.y, z, 1.0f), &out);
    // Divides by w, so the corners are also right under a perspective transform; under an affine
    // one w is 1 and nothing changes.
    return cairn::Vec3(out.x / out.w, out.y / out.w, out.z / out.w);
}

void BoneNode::draw(cairn::Renderer* renderer, const cairn::Mat4& transform, uint32_t flags) {
    queueRack(renderer, transform, flags, _squareVertices, _squareViewVertices, 4);
}

void BoneNode::queueRack(cairn::Renderer* renderer, const cairn::Mat4& transform, uint32_t flags,
                         const cairn::Vec2* corners, cairn::Vec3* viewCorners, int count) {
    // Scripts can call draw with no renderer.
    if (!renderer) return;
    // The command runs after this call has returned, so what it needs is kept in members. There is
    // one command and one set of corners per bone, so a later draw replaces the values of an
    // earlier one.
    _rackTransform = transform;
    _rackFlags = flags;
    _customCommand.init(_globalZOrder, transform, flags);
    // Set once and reused in later frames: the function reads the members when it runs. It
    // captures a bare pointer, so the node has to outlive the queued command.
    if (!_customCommand.func) _customCommand.func = [this]() { drawRack(_rackTransform, _rackFlags); };
    renderer->addCommand(&_customCommand);
    for (int i = 0; i < count; ++i) viewCorners[i] = toView(transform, corners[i], positionZ());
}

void BoneNode::drawRack(const cairn::Mat4& transform, uint32_t) {
    drawRackShapes(transform, _squareViewVertices, _squareColors, GL_TRIANGLE_FAN, 1, 4);
}

void BoneNode::drawRackShapes(const cairn::Mat4& transform, const cairn::Vec3* viewCorners,
                              const cairn::Color4F* colors, uint32_t mode, int shapes, int perShape) {
    cairn::GLProgram* program = getGLProgram();
    if (!program) return;
    program->use();
    program->setUniformsForBuiltins(transform);
    cairn::glstate::enableVertexAttribs(cairn::GLProgram::VERTEX_ATTRIB_FLAG_POSITION |
                                        cairn::GLProgram::VERTEX_ATTRIB_FLAG_COLOR);
    // With no buffer bound, GL reads the attribute pointers as client memory, so both arrays must
    // stay valid until the draw calls below.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(cairn::GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, viewCorners);
    glVertexAttribPointer(cairn::GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, colors);
    cairn::glstate::blendFunc(_blendFunc.src, _blendFunc.dst);
    // Each shape is a run of its own: with 2 shapes of 4 corners the calls start at 0 and 4, so a
    // fan never joins two shapes.
    for (int i = 0; i < shapes; ++i) glDrawArrays(mode, i * perShape, perShape);
    if (cairn::Renderer* renderer = cairn::Director::getInstance()->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(shapes * perShape);
    }
}

// Works on the bone passed in, not on this one. It reads that bone's _modelViewTransform, so the
// bone must have been visited with its current transform first.
void BoneNode::appendRackToBatch(BoneNode* bone) {
    if (!bone->isVisitableByVisitingCamera() || !bone->_rootSkeleton) return;
    SkeletonNode* skeleton = bone->_rootSkeleton;
    const size_t n = static_cast<size_t>(skeleton->_batchedVeticesCount);
    // _batchedVeticesCount marks how much is filled; the vectors may be longer. From empty they
    // grow to 100, and at a count of 96 (96 + 8 > 100) to 196. Both grow together, since vertex
    // and colour share an index.
    if (skeleton->_batchedBoneVetices.size() < n + 8) {
        skeleton->_batchedBoneVetices.resize(n + 100);
        skeleton->_batchedBoneColors.resize(n + 100);
    }
    for (size_t i = 0; i < 4; ++i) {
        bone->_squareViewVertices[i] = toView(bone->_modelViewTransform, bone->_squareVertices[i], bone->positionZ());
        skeleton->_batchedBoneVetices[n + i] = bone->_squareViewVertices[i];
        skeleton->_batchedBoneColors[n + i] = bone->_squareColors[i];
    }
    skeleton->_batchedVeticesCount += 4;
}

// ------------------------------------------------------------ node hooks

void BoneNode::setLocalZOrder(int localZOrder) {
    Node::setLocalZOrder(localZOrder);
    markSkeletonDirty(false);
}

void BoneNode::setVisible(bool visible) {
    if (visible == _visible) return;
    Node::setVisible(visible);
    markSkeletonDirty(true);
}

void BoneNode::setName(const std::string& name) {
    // The old name is read before Node::setName replaces it, because it is the key of the map
    // entry.
    const std::string oldName = getName();
    Node::setName(name);
    if (!_rootSkeleton || oldName == name) return;
    auto& map = _rootSkeleton->_subBonesMap;
    auto it = map.find(oldName);
    // Only this bone's own entry moves; a bone that shares its old name
    // keeps the entry it holds.
    if (it != map.end() && it->second == this && map.find(name) == map.end()) {
        // Keeps the bone alive between erase and insert, in case the map's reference is the last
        // one.
        retain();
        map.erase(it);
        map.insert(name, this);
        release();
    }
}

void BoneNode::setAnchorPoint(const cairn::Vec2& anchorPoint) {
    Node::setAnchorPoint(anchorPoint);
    updateRackVertices();
}

void BoneNode::setContentSize(const cairn::Size& contentSize) {
    Node::setContentSize(contentSize);
    updateRackVertices();
}

void BoneNode::sortAllChildren() {
    // The flag is tested before Node::sortAllChildren gets a chance to reset it. The sorts are
    // stable, so skins or bones that compare equal keep their order.
    if (_reorderChildDirty) {
        std::stable_sort(_childBones.begin(), _childBones.end(), cairn::Node::drawsBefore);
        std::stable_sort(_boneSkins.begin(), _boneSkins.end(), cairn::Node::drawsBefore);
    }
    Node::sortAllChildren();
}

void BoneNode::updateDisplayedOpacity(uint8_t) {
    if (!_cascadeOpacityEnabled) return;
    // Passes on the bone's own _displayedOpacity, not the argument, so that field has to be
    // current by now. Child bones are not reached.
    for (cairn::Node* skin : _boneSkins) skin->updateDisplayedOpacity(_displayedOpacity);
}

void BoneNode::updateDisplayedColor(const cairn::Color3B&) {
    if (!_cascadeColorEnabled) return;
    for (cairn::Node* skin : _boneSkins) skin->updateDisplayedColor(_displayedColor);
}

void BoneNode::disableCascadeOpacity() {
    // 255 stands for a fully opaque parent, so the skins are no longer dimmed by this bone.
    for (cairn::Node* skin : _boneSkins) skin->updateDisplayedOpacity(255);
}

void BoneNode::disableCascadeColor() {
    for (cairn::Node* skin : _boneSkins) skin->updateDisplayedColor(cairn::Color3B::WHITE);
}

// ------------------------------------------------------- bounds and visit

cairn::Rect BoneNode::getVisibleSkinsRect() const {
    cairn::Rect rect;
    bool any = false;
    // The rack counts only when both this bone and its root skeleton show racks. For a 50 by 20
    // rack and a skin box at (10, -5) sized 20 by 30, the result is (0, -5) sized 50 by 30.
    const bool withRack = _isRackShow && _rootSkeleton && _rootSkeleton->_isRackShow;
    if (withRack) rect = cairn::Rect(0, 0, static_cast<float>(_rackLength), static_cast<float>(_rackWidth));
    bool first = !withRack;
    for (cairn::Node* skin : _boneSkins) {
        if (!skin->isVisible()) continue;
        const cairn::Rect box = skin->getBoundingBox();
        // An all-zero box is passed over, as it would stretch the union to the origin.
        if (box.equals(cairn::Rect::ZERO)) continue;
        any = true;
        rect = first ? box : unite(rect, box);
        first = false;
    }
    // The rack only widens the box of visible skins; with no such skin the result is zero even
    // when the rack shows.
    return any ? rect : cairn::Rect::ZERO;
}

cairn::Rect BoneNode::unite(const cairn::Rect& a, const cairn::Rect& b) {
    const float minX = std::min(a.getMinX(), b.getMinX());
    const float minY = std::min(a.getMinY(), b.getMinY());
    const float maxX = std::max(a.getMaxX(), b.getMaxX());
    const float maxY = std::max(a.getMaxY(), b.getMaxY());
    return cairn::Rect(minX, minY, maxX - minX, maxY - minY);
}

cairn::Rect BoneNode::getBoundingBox() const {
    // Skins give the size here, not the content size; the result is in the parent's space.
    return cairn::RectApplyAffineTransform(getVisibleSkinsRect(), getNodeToParentAffineTransform());
}

void BoneNode::visitTree(cairn::Renderer* renderer, const cairn::Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    // Has to run before _modelViewTransform is read below. A hidden bone has returned by now, so
    // its whole subtree is neither updated nor drawn.
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    director()->pushMatrix(cairn::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director()->loadMatrix(cairn::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    // A bone with a root skeleton does not draw its rack here, as it would then appear a second
    // time beside the batch.
    const bool drawRackHere = isVisitableByVisitingCamera() && _isRackShow && !_rootSkeleton;
    if (!_children.empty())
        visitChildrenAroundRack(renderer, flags, drawRackHere, _rootSkeleton != nullptr);
    else if (drawRackHere)
        draw(renderer, _modelViewTransform, flags);

    director()->popMatrix(cairn::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void BoneNode::visitChildrenAroundRack(cairn::Renderer* renderer, uint32_t flags, bool drawHere, bool bonesOnly) {
    sortAllChildren();
    auto skipped = [bonesOnly](cairn::Node* child) { return bonesOnly && !dynamic_cast<BoneNode*>(child); };
    // Both loops share this index: the second goes on where the first stopped. With z orders -1, 0
    // and 2 the child at -1 is visited, then the rack is drawn, then 0 and 2 follow. This relies
    // on the sort above.
    ssize_t i = 0;
    const ssize_t count = _children.size();
    for (; i < count; ++i) {
        cairn::Node* child = _children.at(i);
        if (!child || child->getLocalZOrder() >= 0) break;
        if (!skipped(child)) child->visit(renderer, _modelViewTransform, flags);
    }
    if (drawHere) draw(renderer, _modelViewTransform, flags);
    for (; i < count; ++i) {
        cairn::Node* child = _children.at(i);
        if (child && !skipped(child)) child->visit(renderer, _modelViewTransform, flags);
    }
}

// Uses the transform the bone got in its own visitTree, so that visit has to come first.
void BoneNode::visitBoneSkins(cairn::Renderer* renderer, BoneNode* bone) {
    if (!bone->_visible) return;
    director()->pushMatrix(cairn::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director()->loadMatrix(cairn::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, bone->_modelViewTransform);
    if (!bone->_boneSkins.empty()) {
        // Brings _boneSkins into z order before the loop, in case children were reordered since
        // the last sort.
        bone->sortAllChildren();
        // The flags of the bone's own visit are not kept, so the transform is always passed as
        // dirty and the skins recompute theirs.
        for (cairn::Node* skin : bone->_boneSkins)
            skin->visit(renderer, bone->_modelViewTransform, cairn::Node::FLAGS_TRANSFORM_DIRTY);
    }
    director()->popMatrix(cairn::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

}  // namespace timeline
}  // namespace studio
