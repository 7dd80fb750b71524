#pragma once
// The node of an editor-made skeleton: a flat child list of bones (the bone
// tree lives in the bones), one animation player, and its own draw pass that
// queues every bone's display directly.
#include <string>
#include <vector>

#include "base/Map.h"
#include "base/Vector.h"
#include "core/Protocols.h"
#include "editor-support/studio/armature/ArmatureDatas.h"
#include "editor-support/studio/armature/Bone.h"
#include "renderer/GroupCommand.h"
#include "scene2d/Node.h"
#include "base/WeakPtr.h"

namespace studio {

class ArmatureAnimation;
class BatchNode;

class Armature : public cairn::Node, public cairn::BlendProtocol {
public:
    static Armature* create();
    // Null, with a log line, when the name is not registered with the data
    // manager or its records cannot make an armature.
    static Armature* create(const std::string& name);
    static Armature* create(const std::string& name, Bone* parentBone);

    Armature() = default;
    ~Armature() override;

    bool init() override;
    virtual bool init(const std::string& name);
    virtual bool init(const std::string& name, Bone* parentBone);

    virtual void addBone(Bone* bone, const std::string& parentName);
    virtual Bone* getBone(const std::string& name) const;
    virtual void changeBoneParent(Bone* bone, const std::string& parentName);
    virtual void removeBone(Bone* bone, bool recursion);
    const cairn::Map<std::string, Bone*>& getBoneDic() const { return _boneDic; }
    // Every bone in the order it was added.
    const std::vector<Bone*>& getBoneList() const { return _boneList; }
    const cairn::Vector<Bone*>& getTopBoneList() const { return _topBoneList; }

    void visitTree(cairn::Renderer* renderer, const cairn::Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    void draw(cairn::Renderer* renderer, const cairn::Mat4& transform, uint32_t flags) override;
    using Node::draw;
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    const cairn::Mat4& getNodeToParentTransform() const override;
    using Node::getNodeToParentTransform;
    cairn::Rect getBoundingBox() const override;
    Bone* getBoneAtPoint(float x, float y) const;

    void setBlendFunc(const cairn::BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const cairn::BlendFunc& getBlendFunc() const override { return _blendFunc; }

    virtual void updateOffsetPoint();
    virtual const cairn::Vec2& getOffsetPoints() const { return _offsetPoint; }
    void setAnchorPoint(const cairn::Vec2& point) override;
    const cairn::Vec2& getAnchorPointInPoints() const override { return _realAnchorPointInPoints; }

    // Takes a reference to the new animation and drops the one to the old.
    virtual void setAnimation(ArmatureAnimation* animation);
    virtual ArmatureAnimation* getAnimation() const { return _animation; }
    virtual bool getArmatureTransformDirty() const { return _armatureTransformDirty; }
    virtual void drawContour();

    // Held: the data manager may unload the file while the armature lives.
    virtual void setArmatureData(ArmatureData* armatureData);
    virtual ArmatureData* getArmatureData() const { return _armatureData; }
    virtual void setParentBone(Bone* parentBone);
    virtual Bone* getParentBone() const { return _parentBone; }
    virtual void setVersion(float version) { _version = version; }
    virtual float getVersion() const { return _version; }
    // Neither link is retained: only the batch node that holds this armature
    // as a child, and only a bone that displays it, are accepted (both
    // clear the link when they let it go).
    virtual void setBatchNode(BatchNode* batchNode);
    virtual BatchNode* getBatchNode() const { return _batchNode; }

    // Every bone whose armature this is, held or not (a script may point a
    // bone here, and a bone replaced by name leaves the armature's lists):
    // they forget the armature when it dies.
    void linkBone(Bone* bone);
    void unlinkBone(Bone* bone);

protected:
    Bone* createBone(const std::string& boneName);
    void forgetDisplayParents(Bone* bone);
    // The name and parent links of the records `init` builds from; false,
    // logged, when they cannot make an armature.
    bool checkArmatureData(const std::string& name, ArmatureData* armatureData, AnimationData* animationData) const;

    ArmatureData* _armatureData = nullptr;
    BatchNode* _batchNode = nullptr;
    // Not retained; reads null once it is gone.
    cairn::WeakPtr<Bone> _parentBone;
    float _version = 0;
    mutable bool _armatureTransformDirty = true;
    cairn::Map<std::string, Bone*> _boneDic;
    std::vector<Bone*> _boneList;
    cairn::Vector<Bone*> _topBoneList;
    cairn::BlendFunc _blendFunc = cairn::BlendFunc::ALPHA_PREMULTIPLIED;
    cairn::Vec2 _offsetPoint;
    cairn::Vec2 _realAnchorPointInPoints;
    ArmatureAnimation* _animation = nullptr;
    std::vector<Bone*> _linkedBones;
};

// Wraps each run of armature children into one render group.
class BatchNode : public cairn::Node {
public:
    static BatchNode* create();
    BatchNode() = default;
    ~BatchNode() override;
    bool init() override;

    using Node::addChild;
    void addChild(cairn::Node* child, int localZOrder, int tag) override;
    void addChild(cairn::Node* child, int localZOrder, const std::string& name) override;
    void removeChild(cairn::Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void visitTree(cairn::Renderer* renderer, const cairn::Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    void draw(cairn::Renderer* renderer, const cairn::Mat4& transform, uint32_t flags) override;
    using Node::draw;

protected:
    // Opens the group for the next run; a run after the first in one frame
    // takes a command of its own, since one command sits in the queue once.
    void openGroup(cairn::Renderer* renderer, size_t run);
    void adopted(cairn::Node* child);

    std::vector<cairn::GroupCommand*> _groupCommands;
};

}  // namespace studio
