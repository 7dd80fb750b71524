/*
 * Keeps a tree of bones and works out where each one stands. An update starts from the tween's
 * values, adds the bone data and the node's own transform, applies the parent, and stores the
 * result both as a record and as a matrix; then it refreshes the display and goes on to the
 * children. A bone needs init before it can do this, then its bone data and its armature. Parents
 * hold references to their children while children point back weakly, so addChildBone and
 * removeChildBone keep the two sides in step.
 */
#include "editor-support/studio/armature/Bone.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/AffineTransform.h"
#include "base/Log.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/ArmatureTransformHelper.h"
#include "editor-support/studio/armature/ColliderDetector.h"
#include "editor-support/studio/armature/DisplayFactory.h"
#include "editor-support/studio/armature/DisplayManager.h"
#include "editor-support/studio/armature/Tween.h"

namespace studio {

CAIRN_DRAWN_RECT_UNKNOWN(Bone, "its display is drawn by the armature it belongs to");

namespace bone_cpp {
constexpr float kDegToRad = 0.017453292f;
}

Bone* Bone::create() { return create(""); }

// Returns null if the allocation or init fails.
Bone* Bone::create(const std::string& name) {
    auto* b = new (std::nothrow) Bone();
    if (b && b->init(name)) {
        b->autorelease();
        return b;
    }
    delete b;
    return nullptr;
}

// Children may outlive this bone through other references, so each loses its parent link before
// the list's reference is given up.
Bone::~Bone() {
    if (_armature) _armature->unlinkBone(this);
    for (Bone* child : _childBones) {
        child->_parentBone = nullptr;
        child->release();
    }
    delete _tweenData;
    delete _tween;
    delete _displayManager;
    delete _worldInfo;
    CC_SAFE_RELEASE(_boneData);
    CC_SAFE_RELEASE(_childArmature);
}

bool Bone::init() { return init(""); }

bool Bone::init(const std::string& name) {
    if (!Node::init()) return false;
    setName(name);
    // The tween holds the tween data and the display manager the bone:
    // gone before new ones are made.
    delete _tween;
    _tween = nullptr;
    delete _tweenData;
    delete _displayManager;
    _displayManager = nullptr;
    delete _worldInfo;
    CC_SAFE_RELEASE(_boneData);

    // Made before the tween, which is initialised with this bone and works on this data. The tween
    // data belongs to the bone alone and is deleted; the bone data is reference counted, because
    // setBoneData can swap in a shared record.
    _tweenData = new FrameData();
    _tween = new Tween();
    _tween->init(this);
    _displayManager = new DisplayManager();
    _worldInfo = new BaseData();
    _boneData = new BoneData();
    _displayManager->init(this);
    return true;
}

void Bone::setBoneData(BoneData* boneData) {
    if (!boneData) return;
    if (_boneData != boneData) {
        // Retained before the old record is released, in case the old one was all that kept the
        // new one alive.
        boneData->retain();
        CC_SAFE_RELEASE(_boneData);
        _boneData = boneData;
    }
    // Runs for the same record too, so passing it again picks up a changed name, z order or
    // display list.
    setName(_boneData->name);
    _setLocalZOrder(_boneData->zOrder);
    if (_displayManager) _displayManager->initDisplayList(boneData);
}

// Data version and parent bone are read from the armature at this moment. If they change later,
// call this again; with the same armature the unlink is skipped and the values are read afresh.
void Bone::setArmature(Armature* armature) {
    if (_armature && _armature != armature) _armature->unlinkBone(this);
    _armature = armature;
    if (_armature) {
        _armature->linkBone(this);
        if (_tween) _tween->setAnimation(_armature->getAnimation());
        _dataVersion = _armature->getArmatureData() ? _armature->getArmatureData()->dataVersion : 0;
        _armatureParentBone = _armature->getParentBone();
    } else {
        if (_tween) _tween->setAnimation(nullptr);
        _armatureParentBone = nullptr;
    }
}

void Bone::update(float delta) {
    // A bone made without init has nothing to update.
    if (!_worldInfo) return;
    const cairn::Node::WalkLevel level(cairn::Node::Walk::BONES);
    if (!level) return;
    // A moved parent moves its children. The parent's flag is still set here because it clears it
    // only after updating them.
    if (_parentBone) _boneTransformDirty = _boneTransformDirty || _parentBone->isTransformDirty();
    if (_armatureParentBone && !_boneTransformDirty) _boneTransformDirty = _armatureParentBone->isTransformDirty();

    if (_boneTransformDirty) {
        // Starts over from the tween data each time, so the additions below do not pile up from
        // one update to the next.
        _worldInfo->copy(_tweenData);
        // From data version 0.3 on, tween values are relative to the bone data; older data already
        // holds the full values. The scales were summed, so one resting 1 comes off: 1.2 and 1.1
        // give 2.3, then 1.3.
        if (_dataVersion >= 0.3f) {
            ArmatureTransformHelper::nodeConcat(*_worldInfo, *_boneData);
            _worldInfo->scaleX -= 1;
            _worldInfo->scaleY -= 1;
        }
        _worldInfo->x += getPositionX();
        _worldInfo->y += getPositionY();
        _worldInfo->scaleX *= getScaleX();
        _worldInfo->scaleY *= getScaleY();
        // The node skews go in as they stand; only the rotations become radians.
        _worldInfo->skewX += skewX() + _rotationZ_X * bone_cpp::kDegToRad;
        // Rotation enters the skews with opposite signs, as a pure rotation needs: 90 degrees adds
        // 1.5708 to skewX and takes 1.5708 from skewY.
        _worldInfo->skewY += skewY() - _rotationZ_Y * bone_cpp::kDegToRad;

        // The bone that carries a nested armature applies to root bones only; deeper bones receive
        // it through their parent.
        if (_parentBone)
            applyParentTransform(_parentBone);
        else if (_armatureParentBone)
            applyParentTransform(_armatureParentBone);

        ArmatureTransformHelper::nodeToMatrix(*_worldInfo, _worldTransform);
        if (_armatureParentBone)
            _worldTransform = cairn::TransformConcat(_worldTransform, _armature->getNodeToParentTransform());
    }

    // Called on clean updates as well; the last argument tells whether the bone or its armature
    // has moved.
    ArmatureDisplayFactory::updateDisplay(this, delta,
                                          _boneTransformDirty || (_armature && _armature->getArmatureTransformDirty()));

    // By index, not by iterator: a nested armature's listener may change
    // the bone tree while it runs.
    for (size_t i = 0; i < _childBones.size(); ++i) _childBones[i]->update(delta);
    // Cleared last, since the children read this flag during their own update.
    _boneTransformDirty = false;
}

// Sends the position through the parent's matrix, but adds skews and multiplies scales field by
// field. The parent must be initialised and already updated. With the parent at x 100 and scaleX
// 2, a child at x 10 lands at 120.
void Bone::applyParentTransform(Bone* parent) {
    // Copied first, because the new x is written before y is worked out.
    const float x = _worldInfo->x, y = _worldInfo->y;
    const float* m = parent->_worldTransform.m;
    const BaseData* p = parent->_worldInfo;
    _worldInfo->x = x * m[0] + y * m[4] + p->x;
    _worldInfo->y = x * m[1] + y * m[5] + p->y;
    _worldInfo->skewX += p->skewX;
    _worldInfo->skewY += p->skewY;
    _worldInfo->scaleX *= p->scaleX;
    _worldInfo->scaleY *= p->scaleY;
}

void Bone::updateDisplayedColor(const cairn::Color3B& parentColor) { Node::updateDisplayedColor(parentColor); }

void Bone::updateDisplayedOpacity(uint8_t parentOpacity) { Node::updateDisplayedOpacity(parentOpacity); }

void Bone::updateColor() {
    cairn::Node* display = getDisplayRenderNode();
    if (!display) return;
    auto channel = [](int displayed, int tween) {
        // Scales the node's displayed value by the tween's: 128 and 128 give 64. The clamp is
        // needed because tween channels are plain ints and may leave 0 to 255.
        const int v = displayed * tween / 255;
        return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    };
    display->setColor(cairn::Color3B(channel(_displayedColor.r, _tweenData->r),
                                     channel(_displayedColor.g, _tweenData->g),
                                     channel(_displayedColor.b, _tweenData->b)));
    display->setOpacity(channel(_displayedOpacity, _tweenData->a));
}

void Bone::updateZOrder() {
    if (!_tweenData) return;
    int z = _tweenData->zOrder;
    // The same version rule as in update: newer data stores z relative to the bone data.
    if (_dataVersion >= 0.3f && _boneData) z += _boneData->zOrder;
    setLocalZOrder(z);
}

void Bone::setLocalZOrder(int zOrder) {
    if (zOrder != getLocalZOrder()) Node::setLocalZOrder(zOrder);
}

cairn::Mat4 Bone::getNodeToWorldTransform() const {
    if (!_armature) return _worldTransform;
    // The bone's own transform applies first, then the armature's.
    return cairn::TransformConcat(_armature->getNodeToWorldTransform(), _worldTransform);
}

void Bone::setBlendFunc(const cairn::BlendFunc& blendFunc) {
    if (_blendFunc.src != blendFunc.src || _blendFunc.dst != blendFunc.dst) {
        _blendFunc = blendFunc;
        // Raised only on a real change and never lowered here; setBlendDirty does that.
        _blendDirty = true;
    }
}

void Bone::setChildArmature(Armature* armature) {
    if (_childArmature == armature) return;
    // Clears the old armature's link to its parent bone while the reference still keeps it alive.
    if (!armature && _childArmature) _childArmature->setParentBone(nullptr);
    CC_SAFE_RETAIN(armature);
    CC_SAFE_RELEASE(_childArmature);
    _childArmature = armature;
}

void Bone::addChildBone(Bone* child) {
    if (!child || child == this) return;
    if (child->_parentBone == this) return;
    // Held by two bones, a bone would be updated and removed from both, and
    // the two could hold each other.
    if (child->_parentBone) {
        cairn::log("Bone::addChildBone: refused, the child is held by another bone; remove it first");
        return;
    }
    // Counts this bone and its ancestors while looking for a cycle. A bone on the third level
    // gives 3; a child with two levels below it makes that 5.
    int depth = 0;
    for (const Bone* b = this; b; b = b->_parentBone, ++depth)
        if (b == child) {
            cairn::log("Bone::addChildBone: refused, the child is an ancestor of this bone");
            return;
        }
    if (depth + boneHeight(child) > kMaxTreeDepth) {
        cairn::log("Bone::addChildBone: refused, the bones would be more than %d levels deep", kMaxTreeDepth);
        return;
    }
    if (_childBones.empty()) _childBones.reserve(4);
    child->retain();
    // Listed before the link is set, as setParentBone refuses a parent that does not hold the
    // bone.
    _childBones.push_back(child);
    child->setParentBone(this);
}

void Bone::setParentBone(Bone* parent) {
    // The link is not retained: only a bone that holds this one as a child
    // (which clears the link when it dies) may be its parent. A held bone
    // keeps its link until it is removed: without it, a second bone could
    // take it.
    const auto holds = [this](const Bone* b) {
        return std::find(b->_childBones.begin(), b->_childBones.end(), this) != b->_childBones.end();
    };
    if (parent && !holds(parent)) {
        cairn::log("Bone::setParentBone: refused, the parent does not hold this bone; use addChildBone");
        return;
    }
    if (!parent && _parentBone && holds(_parentBone)) {
        cairn::log("Bone::setParentBone: refused, the parent still holds this bone; use removeChildBone");
        return;
    }
    _parentBone = parent;
}

int Bone::boneHeight(const Bone* root) {
    // Iterative: the height is asked before the depth is known to be sound.
    int height = 0;
    std::vector<std::pair<const Bone*, int>> pending{{root, 0}};
    while (!pending.empty()) {
        const auto [bone, level] = pending.back();
        pending.pop_back();
        height = std::max(height, level);
        for (const Bone* child : bone->_childBones) pending.emplace_back(child, level + 1);
    }
    return height;
}

// Does nothing for null or for a bone that is not a direct child. Without recursion the removed
// bone keeps its own children; with it, the subtree is taken apart from the bottom up.
void Bone::removeChildBone(Bone* bone, bool recursion) {
    auto it = bone ? std::find(_childBones.begin(), _childBones.end(), bone) : _childBones.end();
    if (it == _childBones.end()) return;
    const cairn::Node::WalkLevel level(cairn::Node::Walk::BONES);
    // Keeps the bone alive until the end, even if the list held the last reference.
    bone->retain();
    if (recursion && level) {
        // A copy, because each nested call erases from the list being walked.
        const std::vector<Bone*> grandChildren = bone->_childBones;
        for (Bone* grandChild : grandChildren) bone->removeChildBone(grandChild, true);
    }
    // Cleared directly: setParentBone(nullptr) would refuse while the list still holds the bone.
    bone->_parentBone = nullptr;
    if (bone->getDisplayManager()) bone->getDisplayManager()->setCurrentDecorativeDisplay(nullptr);
    // Searched again, as the first iterator would be invalid if the calls above had changed the
    // list.
    _childBones.erase(std::find(_childBones.begin(), _childBones.end(), bone));
    bone->release();  // the list's reference
    // Pairs with the retain above and may destroy the bone, so it must not be used after this.
    bone->release();
}

// Leaves the bone tree only, not the node tree, and does nothing for a root bone. This bone may be
// gone when the call returns.
void Bone::removeFromParent(bool recursion) {
    if (_parentBone) _parentBone->removeChildBone(this, recursion);
}

// Like the display calls below, ignored until init has made the display manager.
void Bone::addDisplay(DisplayData* displayData, int index) {
    if (_displayManager) _displayManager->addDisplay(displayData, index);
}

void Bone::addDisplay(cairn::Node* display, int index) {
    if (_displayManager) _displayManager->addDisplay(display, index);
}

void Bone::removeDisplay(int index) {
    if (_displayManager) _displayManager->removeDisplay(index);
}

void Bone::changeDisplayWithIndex(int index, bool force) {
    if (_displayManager) _displayManager->changeDisplayWithIndex(index, force);
}

void Bone::changeDisplayWithName(const std::string& name, bool force) {
    if (_displayManager) _displayManager->changeDisplayWithName(name, force);
}

// Null without a display manager or a current display, so callers have to check.
ColliderDetector* Bone::getColliderDetector() const {
    DecorativeDisplay* deco = _displayManager ? _displayManager->getCurrentDecorativeDisplay() : nullptr;
    return deco ? deco->getColliderDetector() : nullptr;
}

}  // namespace studio
