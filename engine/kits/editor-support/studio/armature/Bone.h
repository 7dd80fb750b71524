#pragma once
// One bone of an armature: its description, the tween that animates it, the
// display it shows, and its place in the bone tree. A child node of its
// armature that is never visited: the armature draws its display directly.
#include <vector>

#include "base/Mat4.h"
#include "base/Types.h"
#include "base/Vector.h"
#include "editor-support/studio/armature/ArmatureDatas.h"
#include "editor-support/studio/armature/DisplayManager.h"
#include "scene2d/Node.h"
#include "base/WeakPtr.h"

namespace studio {

class Armature;
class ColliderDetector;
class Tween;

class Bone : public cairn::Node {
public:
    static Bone* create();
    static Bone* create(const std::string& name);
    Bone() = default;
    ~Bone() override;

    bool init() override;
    virtual bool init(const std::string& name);

    void addDisplay(DisplayData* displayData, int index);
    void addDisplay(cairn::Node* display, int index);
    void removeDisplay(int index);
    void changeDisplayWithIndex(int index, bool force);
    void changeDisplayWithName(const std::string& name, bool force);

    // Refused with a log line: a bone another bone holds, an ancestor, and
    // one that would make the bones more than kMaxTreeDepth levels deep.
    void addChildBone(Bone* child);
    void setParentBone(Bone* parent);
    Bone* getParentBone() const { return _parentBone; }
    // Kept apart from the node's children: a child bone's node parent is the
    // armature, and a second node parent would enter and clean it up twice.
    const std::vector<Bone*>& getChildBones() const { return _childBones; }
    using Node::removeFromParent;
    void removeFromParent(bool recursion);
    void removeChildBone(Bone* bone, bool recursion);

    void update(float delta) override;
    void updateDisplayedColor(const cairn::Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    // Its colour reaches its display node too, not only its children.
    void cascadeToAdoptedChild(cairn::Node*) override { cascadeInFull(); }
    void updateColor() override;
    void updateZOrder();
    void setLocalZOrder(int zOrder) override;

    Tween* getTween() const { return _tween; }
    virtual void setTransformDirty(bool dirty) { _boneTransformDirty = dirty; }
    virtual bool isTransformDirty() const { return _boneTransformDirty; }
    virtual cairn::Mat4 getNodeToArmatureTransform() const { return _worldTransform; }
    cairn::Mat4 getNodeToWorldTransform() const override;
    // Inline: the armature asks every bone for these on every draw.
    cairn::Node* getDisplayRenderNode() const {
        return _displayManager ? _displayManager->getDisplayRenderNode() : nullptr;
    }
    DisplayType getDisplayRenderNodeType() const {
        return _displayManager ? _displayManager->getDisplayRenderNodeType() : DISPLAY_NONE;
    }
    virtual ColliderDetector* getColliderDetector() const;

    virtual void setBoneData(BoneData* boneData);
    virtual BoneData* getBoneData() const { return _boneData; }
    virtual void setArmature(Armature* armature);
    virtual Armature* getArmature() const { return _armature; }
    virtual void setChildArmature(Armature* childArmature);
    virtual Armature* getChildArmature() const { return _childArmature; }
    virtual DisplayManager* getDisplayManager() const { return _displayManager; }
    virtual void setIgnoreMovementBoneData(bool ignore) { _ignoreMovementBoneData = ignore; }
    virtual bool isIgnoreMovementBoneData() const { return _ignoreMovementBoneData; }
    virtual bool getIgnoreMovementBoneData() const { return isIgnoreMovementBoneData(); }
    virtual void setBlendFunc(const cairn::BlendFunc& blendFunc);
    virtual cairn::BlendFunc getBlendFunc() const { return _blendFunc; }
    virtual void setBlendDirty(bool dirty) { _blendDirty = dirty; }
    virtual bool isBlendDirty() const { return _blendDirty; }
    virtual FrameData* getTweenData() const { return _tweenData; }
    virtual BaseData* getWorldInfo() const { return _worldInfo; }
    float getDataVersion() const { return _dataVersion; }

protected:
    // The most levels of bones below `root` (0 for a bone with none).
    static int boneHeight(const Bone* root);
    void applyParentTransform(Bone* parent);

    BoneData* _boneData = nullptr;
    // Not retained; reads null once it is gone.
    cairn::WeakPtr<Armature> _armature;
    Armature* _childArmature = nullptr;
    DisplayManager* _displayManager = nullptr;
    bool _ignoreMovementBoneData = false;
    cairn::BlendFunc _blendFunc = cairn::BlendFunc::ALPHA_PREMULTIPLIED;
    bool _blendDirty = false;
    Tween* _tween = nullptr;
    FrameData* _tweenData = nullptr;
    // Not retained; reads null once it is gone.
    cairn::WeakPtr<Bone> _parentBone;
    std::vector<Bone*> _childBones;  // retained
    bool _boneTransformDirty = true;
    cairn::Mat4 _worldTransform;
    BaseData* _worldInfo = nullptr;
    // The armature's parent bone when the armature was set; weak, as the
    // armature's own pointer is.
    cairn::WeakPtr<Bone> _armatureParentBone;
    float _dataVersion = 0;
};

}  // namespace studio
