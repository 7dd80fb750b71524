/*
 * Builds a skeleton of bones from the armature and animation data registered under a name, poses
 * it, and draws the display that each bone currently shows. Creation checks the data first, makes
 * bones parents first, applies the first movement's first frames, then measures the result to set
 * content size and anchor. Each update advances the animation and then the top bones, while
 * drawing walks the child list and handles bones differently from ordinary nodes. Bones, parent
 * bones and batch nodes are linked by plain pointers, so removal and destruction must clear these
 * on both sides. A batch node draws neighbouring armatures inside shared render groups.
 */
#include "editor-support/studio/armature/Armature.h"

#include <algorithm>

#include <cfloat>
#include <cmath>

#include "base/AffineTransform.h"
#include "base/Log.h"
#include "director/Director.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/ColliderDetector.h"
#include "editor-support/studio/armature/DisplayManager.h"
#include "editor-support/studio/armature/Skin.h"
#include "editor-support/studio/armature/Tween.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "scene2d/DrawingPrimitives.h"

namespace studio {

CAIRN_DRAWN_RECT_UNKNOWN(Armature, "draws its bones' skins in its own draw, where its animation puts them");
CAIRN_DRAWN_RECT_UNKNOWN(BatchNode, "draws the armatures it holds in its own draw");

namespace armature_cpp {

// The premultiplied default doubles as "no blend chosen": draw cannot tell a bone that was set to
// exactly this pair from one that was never set.
bool isDefaultBlend(const cairn::BlendFunc& f) {
    return f.src == cairn::BlendFunc::ALPHA_PREMULTIPLIED.src && f.dst == cairn::BlendFunc::ALPHA_PREMULTIPLIED.dst;
}

void pushAndLoad(cairn::Director* director, const cairn::Mat4& mv) {
    director->pushMatrix(cairn::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(cairn::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, mv);
}

void pop(cairn::Director* director) { director->popMatrix(cairn::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW); }

}  // namespace armature_cpp

// The create functions share one pattern: a failed init deletes the object and gives null, while
// success gives an autoreleased armature that the caller must retain or add to a parent to keep.
Armature* Armature::create() {
    auto* a = new (std::nothrow) Armature();
    if (a && a->init()) {
        a->autorelease();
        return a;
    }
    delete a;
    return nullptr;
}

Armature* Armature::create(const std::string& name) {
    auto* a = new (std::nothrow) Armature();
    if (a && a->init(name)) {
        a->autorelease();
        return a;
    }
    delete a;
    return nullptr;
}

Armature* Armature::create(const std::string& name, Bone* parentBone) {
    auto* a = new (std::nothrow) Armature();
    if (a && a->init(name, parentBone)) {
        a->autorelease();
        return a;
    }
    delete a;
    return nullptr;
}

// Clears parent pointers that would otherwise still name this armature after the bone leaves or
// the armature dies. A display that really is in _children is skipped, because the normal child
// removal deals with it.
void Armature::forgetDisplayParents(Bone* bone) {
    // Particle displays point at this armature without being its children.
    for (DecorativeDisplay* deco : bone->getDisplayManager()->getDecorativeDisplayList()) {
        cairn::Node* display = deco->getDisplay();
        if (display && display->getParent() == this && _children.getIndex(display) == -1) display->setParent(nullptr);
    }
}

Armature::~Armature() {
    // Bones can outlive the armature if something else holds a reference, so each one is told that
    // its armature is gone.
    for (Bone* bone : _boneList) {
        forgetDisplayParents(bone);
        bone->setArmature(nullptr);
    }
    _boneList.clear();
    _boneDic.clear();
    _topBoneList.clear();
    // The list is moved to a local first, so an unlinkBone call made during the loop below edits
    // the emptied member and not the vector being walked.
    const std::vector<Bone*> linked = std::move(_linkedBones);
    _linkedBones.clear();
    for (Bone* bone : linked) bone->setArmature(nullptr);
    CC_SAFE_RELEASE(_animation);
    CC_SAFE_RELEASE(_armatureData);
}

void Armature::setArmatureData(ArmatureData* armatureData) {
    // Setting the same data again must not touch the reference count. Otherwise the new data is
    // retained before the old is released.
    if (armatureData == _armatureData) return;
    CC_SAFE_RETAIN(armatureData);
    CC_SAFE_RELEASE(_armatureData);
    _armatureData = armatureData;
}

bool Armature::init() { return init(""); }

// The parent bone is stored before the bones are made, because addBone hands this armature to each
// bone while init(name) runs.
bool Armature::init(const std::string& name, Bone* parentBone) {
    _parentBone = parentBone;
    return init(name);
}

// Guards what init does next: it takes the front of movementNames, which must not be empty, and
// createBone recurses up parent names, which would not end on a cycle.
bool Armature::checkArmatureData(const std::string& name, ArmatureData* armatureData,
                                 AnimationData* animationData) const {
    if (!armatureData || !animationData) {
        cairn::log("Armature: \"%s\" has no armature or animation data registered", name.c_str());
        return false;
    }
    if (animationData->movementNames.empty()) {
        cairn::log("Armature: the animation data of \"%s\" has no movement", name.c_str());
        return false;
    }
    const size_t boneCount = static_cast<size_t>(armatureData->boneDatas.size());
    for (const auto& entry : armatureData->boneDatas) {
        // Walk up the parent chain: every parent must exist and the chain
        // must end within the bone count (a cycle would never end).
        const BoneData* data = entry.second;
        // A valid chain among n bones has at most n - 1 parent steps, so passing n proves a cycle.
        // With two bones naming each other as parent, steps reaches 3 on the third lookup, 3 > 2,
        // and the data is refused.
        size_t steps = 0;
        while (!data->parentName.empty()) {
            const BoneData* parent = armatureData->boneDatas.at(data->parentName);
            if (!parent || ++steps > boneCount) {
                cairn::log("Armature: bone \"%s\" of \"%s\" has a missing or cyclic parent \"%s\"", entry.first.c_str(),
                           name.c_str(), data->parentName.c_str());
                return false;
            }
            data = parent;
        }
    }
    return true;
}

// Clears the children, bone lists and animation first, so it starts from an empty skeleton. A
// named armature needs registered data or init fails; an empty name makes new, empty data and
// registers it.
bool Armature::init(const std::string& name) {
    if (!Node::init()) return false;
    removeAllChildren();

    CC_SAFE_RELEASE(_animation);
    _animation = new ArmatureAnimation();
    _animation->init(this);

    _boneList.clear();
    _boneDic.clear();
    _topBoneList.clear();
    _blendFunc = cairn::BlendFunc::ALPHA_PREMULTIPLIED;
    setName(name);

    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    if (!name.empty()) {
        AnimationData* animationData = manager->getAnimationData(name);
        ArmatureData* armatureData = manager->getArmatureData(name);
        if (!checkArmatureData(name, armatureData, animationData)) return false;
        _animation->setAnimationData(animationData);
        setArmatureData(armatureData);

        // The file order when the records keep it, else the dictionary's.
        std::vector<std::string> order = armatureData->boneOrder;
        // A differing count means the recorded order doesn't match the bone records, and following
        // it could leave bones out.
        if (order.size() != static_cast<size_t>(armatureData->boneDatas.size())) order = armatureData->boneDatas.keys();

        // The first movement supplies the starting pose. A bone with no track or no first frame in
        // it is still created, but keeps the display index -1 given by createBone.
        MovementData* firstMovement = animationData->getMovement(animationData->movementNames.front());
        for (const std::string& boneName : order) {
            if (!armatureData->getBoneData(boneName)) continue;
            Bone* bone = createBone(boneName);
            if (!bone || !firstMovement) continue;
            MovementBoneData* track = firstMovement->getMovementBoneData(bone->getName());
            FrameData* frame = track ? track->getFrameData(0) : nullptr;
            if (!frame) continue;
            bone->getTweenData()->copy(frame);
            bone->changeDisplayWithIndex(frame->displayIndex, false);
        }
        // The zero-time update must come before the measuring: updateOffsetPoint reads the bones'
        // display boxes, which depend on the pose just copied in.
        update(0);
        updateOffsetPoint();
    } else {
        // The fallback name is set before the data is created, since both records copy it and are
        // registered under it.
        setName("new_armature");
        setArmatureData(ArmatureData::create());
        _armatureData->name = getName();
        AnimationData* animationData = AnimationData::create();
        animationData->name = getName();
        manager->addArmatureData(getName(), _armatureData);
        manager->addAnimationData(getName(), animationData);
        _animation->setAnimationData(animationData);
    }

    setGLProgramState(
        cairn::GLProgramState::getOrCreateWithGLProgramName(cairn::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

// Returns the existing bone if there is one, so the loop in init may ask for bones in any order.
// For "hand" under "arm" under "body", asking for "hand" first makes body, arm and hand in that
// order, and later requests for body or arm find them ready. Null means there is no data for the
// name.
Bone* Armature::createBone(const std::string& boneName) {
    if (Bone* existing = getBone(boneName)) return existing;
    BoneData* boneData = _armatureData ? _armatureData->getBoneData(boneName) : nullptr;
    if (!boneData) return nullptr;
    Bone* bone = nullptr;
    if (!boneData->parentName.empty()) {
        createBone(boneData->parentName);
        bone = Bone::create(boneName);
        addBone(bone, boneData->parentName);
    } else {
        bone = Bone::create(boneName);
        addBone(bone, "");
    }
    bone->setBoneData(boneData);
    bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
    return bone;
}

// Puts the bone in the hierarchy, the update order, the name lookup and the child list. An unknown
// or empty parent name, or the bone's own name, makes it a top bone.
void Armature::addBone(Bone* bone, const std::string& parentName) {
    // A bone made without init has no tween or displays to animate.
    if (!bone || !bone->getDisplayManager()) return;
    Bone* parent = parentName.empty() ? nullptr : getBone(parentName);
    if (parent && parent != bone)
        parent->addChildBone(bone);
    else if (_topBoneList.getIndex(bone) == -1)
        _topBoneList.pushBack(bone);

    bone->setArmature(this);
    // Adding the same bone again finds itself here and skips the second list entry; the holder
    // test at the end likewise avoids adding it twice as a child.
    Bone* replaced = getBone(bone->getName());
    if (replaced != bone) {
        if (replaced) {
            // The name now belongs to the new bone; the old one leaves the order.
            for (auto it = _boneList.begin(); it != _boneList.end(); ++it)
                if (*it == replaced) {
                    _boneList.erase(it);
                    break;
                }
        }
        _boneList.push_back(bone);
        _boneDic.insert(bone->getName(), bone);
    }
    if (bone->getHolder() != this) addChild(bone);
}

// Gives null for an unknown name, which createBone relies on to decide whether a bone must be
// made.
Bone* Armature::getBone(const std::string& name) const { return _boneDic.at(name); }

void Armature::removeBone(Bone* bone, bool recursion) {
    // Another armature's bone is left alone.
    if (!bone || bone->getArmature() != this) return;
    // The extra reference keeps the bone alive while the lists and the child array let go of it;
    // it is still used up to the final release.
    bone->retain();
    if (_animation) _animation->removeTween(bone->getTween());
    forgetDisplayParents(bone);
    bone->setArmature(nullptr);
    bone->removeFromParent(recursion);
    _topBoneList.eraseObject(bone);
    // A bone whose name was taken over by a later one no longer owns the dictionary entry. Without
    // this test, removing the old bone would erase the new one's entry.
    if (getBone(bone->getName()) == bone) {
        for (auto it = _boneList.begin(); it != _boneList.end(); ++it)
            if (*it == bone) {
                _boneList.erase(it);
                break;
            }
        _boneDic.erase(bone->getName());
    }
    removeChild(bone, true);
    bone->release();
}

void Armature::changeBoneParent(Bone* bone, const std::string& parentName) {
    if (!bone) return;
    if (Bone* oldParent = bone->getParentBone()) {
        // The old parent may hold the last reference. The retain covers the detaching, and the
        // matching autorelease is deferred, so the bone is still valid when it is attached below.
        bone->retain();
        oldParent->removeChildBone(bone, false);
        bone->setParentBone(nullptr);
        bone->autorelease();
    }
    Bone* parent = parentName.empty() ? nullptr : getBone(parentName);
    // Under a new parent the bone must leave the top list, as it is now updated through that
    // parent.
    if (parent && parent != bone) {
        parent->addChildBone(bone);
        _topBoneList.eraseObject(bone);
    } else if (_topBoneList.getIndex(bone) == -1) {
        // An unknown or empty parent name makes it a top bone, once: a bone
        // listed twice would be updated twice a frame, and one in no list
        // never.
        _topBoneList.pushBack(bone);
    }
}

// With a null animation, update, visitTree and draw all return early, so the armature neither
// moves nor shows.
void Armature::setAnimation(ArmatureAnimation* animation) {
    if (animation == _animation) return;
    CC_SAFE_RETAIN(animation);
    CC_SAFE_RELEASE(_animation);
    _animation = animation;
    // The tweens report their key frames to the armature's animation; the
    // old one may be gone now.
    for (Bone* bone : _boneList) bone->getTween()->setAnimation(_animation);
}

void Armature::update(float dt) {
    // An armature made without init (from a script's new) has nothing to play.
    if (!_animation) return;
    // A move since the last draw is seen by this update's bones, not the next.
    getNodeToParentTransform();
    // The animation runs before the bones so that they work from this frame's tween values, not
    // the previous frame's. Only top bones are updated here; child bones are reached through their
    // parents.
    _animation->update(dt);
    // By index: a listener reached from a bone's update may change the list.
    for (ssize_t i = 0; i < _topBoneList.size(); ++i) _topBoneList.at(i)->update(dt);
    // Cleared only after the bones have run, since they are the ones meant to see that the
    // armature moved.
    _armatureTransformDirty = false;
}

// Besides returning the matrix, this notes a pending move in _armatureTransformDirty, which stays
// set until the end of the next update. Calls made for other reasons, such as getBoundingBox,
// therefore cannot lose the move.
const cairn::Mat4& Armature::getNodeToParentTransform() const {
    if (_transformDirty) _armatureTransformDirty = true;
    return Node::getNodeToParentTransform();
}

void Armature::visitTree(cairn::Renderer* renderer, const cairn::Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible || !_animation) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // Every early return comes before the matrix push, which keeps the push and pop below
    // balanced.
    if (!isVisitableByVisitingCamera()) return;
    armature_cpp::pushAndLoad(director(), _modelViewTransform);
    sortAllChildren();
    draw(renderer, _modelViewTransform, flags);
    armature_cpp::pop(director());
}

// Bones themselves are not visited: the node that a bone displays is drawn in its place, and a
// bone with no display is skipped. Children that are not bones are visited as usual, in the same
// child order.
void Armature::draw(cairn::Renderer* renderer, const cairn::Mat4& transform, uint32_t flags) {
    if (!_animation) return;
    // By index: a display's visit may change this armature's children.
    for (ssize_t i = 0; i < _children.size(); ++i) {
        cairn::Node* child = _children.at(i);
        auto* bone = dynamic_cast<Bone*>(child);
        if (!bone) {
            child->visit(renderer, transform, flags);
            continue;
        }
        cairn::Node* node = bone->getDisplayRenderNode();
        if (!node) continue;
        switch (bone->getDisplayRenderNodeType()) {
            case DISPLAY_SPRITE: {
                auto* skin = static_cast<Skin*>(node);
                // The skin's placement is refreshed first because it is drawn directly, without a
                // visit.
                skin->updateTransform();
                // A bone's own non-default blend wins. Otherwise the armature's blend applies,
                // except that when both are default and the texture is not premultiplied, the
                // non-premultiplied blend is used. So a default bone in an armature set to an
                // additive blend is drawn additively whatever its texture.
                const cairn::BlendFunc boneBlend = bone->getBlendFunc();
                if (!armature_cpp::isDefaultBlend(boneBlend))
                    skin->setBlendFunc(boneBlend);
                else if (armature_cpp::isDefaultBlend(_blendFunc) && skin->getTexture() &&
                         !skin->getTexture()->hasPremultipliedAlpha())
                    skin->setBlendFunc(cairn::BlendFunc::ALPHA_NON_PREMULTIPLIED);
                else
                    skin->setBlendFunc(_blendFunc);
                skin->draw(renderer, transform, flags);
                break;
            }
            case DISPLAY_ARMATURE:
                // A nested armature is drawn directly with this transform, so its own visitTree,
                // with its matrix push and child sort, does not run.
                node->draw(renderer, transform, flags);
                break;
            default:
                node->visit(renderer, transform, flags);
                break;
        }
    }
}

// Updates are scheduled only between onEnter and onExit, so an armature outside a running scene
// does not advance by itself.
void Armature::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void Armature::onExit() {
    Node::onExit();
    unscheduleUpdate();
}

// Joins the boxes of the bones' displays and converts the result to the parent's space. Children
// that are not bones do not count, and with no box at all the result has zero size.
cairn::Rect Armature::getBoundingBox() const {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    for (cairn::Node* child : _children) {
        auto* bone = dynamic_cast<Bone*>(child);
        if (!bone) continue;
        const cairn::Rect r = bone->getDisplayManager()->getBoundingBox();
        if (r.equals(cairn::Rect::ZERO)) continue;
        // The first box sets the limits instead of being merged with the initial zeros. A single
        // box from x 10 to 30 would otherwise come out as 0 to 30.
        if (first) {
            minX = r.getMinX();
            minY = r.getMinY();
            maxX = r.getMaxX();
            maxY = r.getMaxY();
            first = false;
        } else {
            minX = std::min(minX, r.getMinX());
            minY = std::min(minY, r.getMinY());
            maxX = std::max(maxX, r.getMaxX());
            maxY = std::max(maxY, r.getMaxY());
        }
    }
    const cairn::Rect box(minX, minY, maxX - minX, maxY - minY);
    return cairn::RectApplyTransform(box, getNodeToParentTransform());
}

// Chooses the anchor so that the skeleton's own origin stays at the node's position. For a box
// with origin (-40, -10) and size 100 x 50, the offset is (40, 10) and the anchor (0.4, 0.2).
// Content size and offset must be set first, as setAnchorPoint computes with both.
void Armature::updateOffsetPoint() {
    const cairn::Rect rect = getBoundingBox();
    setContentSize(rect.size);
    _offsetPoint = cairn::Vec2(-rect.origin.x, -rect.origin.y);
    // An empty box would divide by zero, so the anchor is then left as it was.
    if (rect.size.width != 0 && rect.size.height != 0)
        setAnchorPoint(cairn::Vec2(_offsetPoint.x / rect.size.width, _offsetPoint.y / rect.size.height));
}

void Armature::setAnchorPoint(const cairn::Vec2& point) {
    if (std::fabs(point.x - _anchorPoint.x) < FLT_EPSILON && std::fabs(point.y - _anchorPoint.y) < FLT_EPSILON) return;
    _anchorPoint = point;
    // The offset is subtracted because the content box need not start at the skeleton's origin.
    // With size 100 x 50, offset (40, 10) and anchor (0.4, 0.2) this gives (0, 0), while the real
    // anchor below, measured from the box corner, is (40, 10).
    _anchorPointInPoints = cairn::Vec2(_contentSize.width * _anchorPoint.x - _offsetPoint.x,
                                       _contentSize.height * _anchorPoint.y - _offsetPoint.y);
    _realAnchorPointInPoints = cairn::Vec2(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    markTransformDirty();
}

// Searches from the last child backwards: later children are drawn on top, so the topmost bone
// under the point is found first. Null means that none was hit.
Bone* Armature::getBoneAtPoint(float x, float y) const {
    for (ssize_t i = _children.size() - 1; i >= 0; --i) {
        auto* bone = dynamic_cast<Bone*>(_children.at(i));
        if (bone && bone->getDisplayManager()->containPoint(x, y)) return bone;
    }
    return nullptr;
}

// Keeps a plain pointer, at most once per bone, for the destructor to clear. A linked bone must be
// unlinked before it dies, or the destructor would call into freed memory.
void Armature::linkBone(Bone* bone) {
    if (std::find(_linkedBones.begin(), _linkedBones.end(), bone) == _linkedBones.end()) _linkedBones.push_back(bone);
}

void Armature::unlinkBone(Bone* bone) {
    _linkedBones.erase(std::remove(_linkedBones.begin(), _linkedBones.end(), bone), _linkedBones.end());
}

// Accepts null, or a bone that shows this armature as its child armature or among its displays. A
// refused bone leaves the current link unchanged.
void Armature::setParentBone(Bone* parentBone) {
    if (parentBone && parentBone->getChildArmature() != this) {
        bool displayed = false;
        if (DisplayManager* displays = parentBone->getDisplayManager())
            for (DecorativeDisplay* deco : displays->getDecorativeDisplayList())
                if (deco->getDisplay() == this) displayed = true;
        if (!displayed) {
            cairn::log("Armature::setParentBone: refused, the bone does not display this armature");
            return;
        }
    }
    _parentBone = parentBone;
    // Each bone is handed this armature again only after _parentBone has changed, so whatever it
    // derives from the link uses the new value.
    for (Bone* bone : _boneList) bone->setArmature(this);
}

// The batch node must already be the parent, so it is set after the child is added. Null is
// accepted at any time, which lets the batch node clear the link before removal.
void Armature::setBatchNode(BatchNode* batchNode) {
    if (batchNode && getParent() != batchNode) {
        cairn::log("Armature::setBatchNode: refused, the batch node does not hold this armature");
        return;
    }
    _batchNode = batchNode;
}

// Outlines the collider shapes from their calculated vertices; bones with no detector and bodies
// with no vertices yet are passed over.
void Armature::drawContour() {
    for (Bone* bone : _boneList) {
        ColliderDetector* detector = bone->getColliderDetector();
        if (!detector) continue;
        for (ColliderBody* body : detector->getColliderBodyList()) {
            const std::vector<cairn::Vec2>& vertices = body->getCalculatedVertexList();
            if (vertices.empty()) continue;
            cairn::DrawPrimitives::drawPoly(vertices.data(), static_cast<unsigned int>(vertices.size()), true);
        }
    }
}

// -------------------------------------------------------------- batch node

BatchNode* BatchNode::create() {
    auto* b = new (std::nothrow) BatchNode();
    if (b && b->init()) {
        b->autorelease();
        return b;
    }
    delete b;
    return nullptr;
}

// Armatures held elsewhere may outlive this node, so their links back are cleared while _children
// still exists; the base destructor runs later. The group commands are owned here and deleted with
// the node.
BatchNode::~BatchNode() {
    for (cairn::Node* child : _children)
        if (auto* armature = dynamic_cast<Armature*>(child))
            if (armature->getBatchNode() == this) armature->setBatchNode(nullptr);
    for (cairn::GroupCommand* g : _groupCommands) delete g;
}

bool BatchNode::init() {
    const bool ok = Node::init();
    setGLProgramState(
        cairn::GLProgramState::getOrCreateWithGLProgramName(cairn::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    return ok;
}

// Runs after Node::addChild and checks the holder, because the child may not have ended up here.
// Nodes other than armatures need no link.
void BatchNode::adopted(cairn::Node* child) {
    auto* armature = dynamic_cast<Armature*>(child);
    if (!armature || child->getHolder() != this) return;
    armature->setBatchNode(this);
    if (_groupCommands.empty()) _groupCommands.push_back(new cairn::GroupCommand());
}

void BatchNode::addChild(cairn::Node* child, int localZOrder, int tag) {
    Node::addChild(child, localZOrder, tag);
    adopted(child);
}

void BatchNode::addChild(cairn::Node* child, int localZOrder, const std::string& name) {
    Node::addChild(child, localZOrder, name);
    adopted(child);
}

// The link is cleared before the base call, since removal may release the last reference to the
// armature. An armature linked to another batch node keeps its link.
void BatchNode::removeChild(cairn::Node* child, bool cleanup) {
    if (auto* armature = dynamic_cast<Armature*>(child))
        if (armature->getBatchNode() == this) armature->setBatchNode(nullptr);
    Node::removeChild(child, cleanup);
}

// Bulk removal gets the same treatment, with all links cleared before any child is released.
void BatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    for (cairn::Node* child : _children)
        if (auto* armature = dynamic_cast<Armature*>(child))
            if (armature->getBatchNode() == this) armature->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(cleanup);
}

void BatchNode::visitTree(cairn::Renderer* renderer, const cairn::Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (!isVisitableByVisitingCamera()) return;
    armature_cpp::pushAndLoad(director(), _modelViewTransform);
    sortAllChildren();
    draw(renderer, _modelViewTransform, flags);
    armature_cpp::pop(director());
}

// Commands are kept and reused from frame to frame, one for each run index, because a queued
// command must stay intact until the renderer has processed it. The pool grows to the largest
// number of runs met in a draw.
void BatchNode::openGroup(cairn::Renderer* renderer, size_t run) {
    while (_groupCommands.size() <= run) _groupCommands.push_back(new cairn::GroupCommand());
    cairn::GroupCommand* group = _groupCommands[run];
    group->init(_globalZOrder);
    // The group is queued before its own queue is pushed; in the other order it would be added to
    // itself.
    renderer->addCommand(group);
    renderer->pushGroup(group->getRenderQueueID());
}

// Each unbroken run of armatures shares one group, and any other child closes it so that the child
// order is kept. For armature, armature, sprite, armature, run 0 holds the first two, the sprite
// goes to the outer queue, and run 1 holds the last.
void BatchNode::draw(cairn::Renderer* renderer, const cairn::Mat4& transform, uint32_t flags) {
    // Scripts can call draw with no renderer.
    if (!renderer) return;
    bool groupOpen = false;
    size_t runs = 0;
    for (ssize_t i = 0; i < _children.size(); ++i) {
        cairn::Node* child = _children.at(i);
        if (dynamic_cast<Armature*>(child)) {
            if (!groupOpen) {
                openGroup(renderer, runs++);
                groupOpen = true;
            }
        } else if (groupOpen) {
            renderer->popGroup();
            groupOpen = false;
        }
        child->visit(renderer, transform, flags);
    }
    // A run that reaches the end of the list is still open here; without this pop, later nodes'
    // commands would land in this group.
    if (groupOpen) renderer->popGroup();
}

}  // namespace studio
