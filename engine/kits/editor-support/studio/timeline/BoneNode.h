#pragma once
// One bone of a studio skeleton made of plain nodes. Its children split into
// two typed lists: child bones, and skins (any other node, usually sprites),
// of which it can show one. It can draw a debug rack, a small kite along
// the bone. Inside a SkeletonNode the skeleton draws the skins of all its
// bones in one z order and all racks in one batch; the bone then draws
// neither itself. Main thread only.
#include <string>

#include "base/Types.h"
#include "base/Vec3.h"
#include "base/Vector.h"
#include "core/Protocols.h"
#include "renderer/CustomCommand.h"
#include "scene2d/Node.h"

namespace studio {
namespace timeline {

class SkeletonNode;

class BoneNode : public cairn::Node, public cairn::BlendProtocol {
public:
    static BoneNode* create();
    static BoneNode* create(int length);

    BoneNode();
    ~BoneNode() override;

    using Node::addChild;
    void addChild(cairn::Node* child, int localZOrder, int tag) override;
    void addChild(cairn::Node* child, int localZOrder, const std::string& name) override;
    void removeChild(cairn::Node* child, bool cleanup = true) override;
    // The lists follow the children out as well.
    void removeAllChildrenWithCleanup(bool cleanup) override;

    virtual const cairn::Vector<BoneNode*>& getChildBones() const { return _childBones; }
    virtual cairn::Vector<BoneNode*>& getChildBones() { return _childBones; }
    virtual SkeletonNode* getRootSkeletonNode() const { return _rootSkeleton; }

    // Every bone below this one, depth first (the last pushed taken first).
    cairn::Vector<BoneNode*> getAllSubBones() const;
    // The skins of every bone of getAllSubBones, bone by bone.
    cairn::Vector<cairn::Node*> getAllSubSkins() const;

    virtual void addSkin(cairn::Node* skin, bool display);
    virtual void addSkin(cairn::Node* skin, bool display, bool hideOthers);
    virtual void displaySkin(cairn::Node* skin, bool hideOthers);
    virtual void displaySkin(const std::string& skinName, bool hideOthers);
    virtual cairn::Vector<cairn::Node*> getVisibleSkins() const;
    virtual const cairn::Vector<cairn::Node*>& getSkins() const { return _boneSkins; }
    virtual cairn::Vector<cairn::Node*>& getSkins() { return _boneSkins; }

    void setBlendFunc(const cairn::BlendFunc& blendFunc) override;
    const cairn::BlendFunc& getBlendFunc() const override { return _blendFunc; }

    virtual void setDebugDrawEnabled(bool isDebugDraw) { _isRackShow = isDebugDraw; }
    virtual bool isDebugDrawEnabled() const { return _isRackShow; }
    virtual void setDebugDrawLength(float length);
    virtual float getDebugDrawLength() const { return static_cast<float>(_rackLength); }
    virtual void setDebugDrawWidth(float width);
    virtual float getDebugDrawWidth() const { return static_cast<float>(_rackWidth); }
    virtual void setDebugDrawColor(const cairn::Color4F& color);
    virtual cairn::Color4F getDebugDrawColor() const { return _rackColor; }

    // The union of the visible skins' boxes in this bone's space.
    virtual cairn::Rect getVisibleSkinsRect() const;
    cairn::Rect getBoundingBox() const override;

    void setLocalZOrder(int localZOrder) override;
    void setAnchorPoint(const cairn::Vec2& anchorPoint) override;
    void setContentSize(const cairn::Size& contentSize) override;
    void setVisible(bool visible) override;
    void setName(const std::string& name) override;
    void sortAllChildren() override;
    void draw(cairn::Renderer* renderer, const cairn::Mat4& transform, uint32_t flags) override;
    void visitTree(cairn::Renderer* renderer, const cairn::Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::draw;
    using Node::visit;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const cairn::Color3B& parentColor) override;
    // Its cascades reach its skins, not its children.
    void cascadeToAdoptedChild(cairn::Node*) override { cascadeInFull(); }
    void disableCascadeOpacity() override;
    void disableCascadeColor() override;
    void updateColor() override;
    bool init() override;

    // The rack's corners in view space as of the last draw.
    const cairn::Vec3* getRackViewVertices() const { return _squareViewVertices; }

protected:
    // The smallest rectangle holding both.
    static cairn::Rect unite(const cairn::Rect& a, const cairn::Rect& b);
    friend class SkeletonNode;

    virtual void addToChildLists(cairn::Node* child);
    virtual void removeFromChildLists(cairn::Node* child);
    virtual void addBoneEntry(BoneNode* bone);
    virtual void removeBoneEntry(BoneNode* bone);
    virtual void addSkinEntry(cairn::Node* skin);
    virtual void removeSkinEntry(cairn::Node* skin);
    virtual void updateRackVertices();
    virtual void drawRack(const cairn::Mat4& transform, uint32_t flags);
    // Adds this bone's rack to its root skeleton's batch.
    virtual void appendRackToBatch(BoneNode* bone);
    virtual void visitBoneSkins(cairn::Renderer* renderer, BoneNode* bone);

    // Marks the root skeleton's bone list and order for rebuilding.
    void markSkeletonDirty(bool list) const;
    static cairn::Vec3 toView(const cairn::Mat4& transform, const cairn::Vec2& v, float z);
    // The sorted children around this node's own place: those below zero,
    // this node's draw when `drawHere`, then the rest. With `bonesOnly` the
    // skins are passed over (the root skeleton visits them in its order).
    void visitChildrenAroundRack(cairn::Renderer* renderer, uint32_t flags, bool drawHere, bool bonesOnly);
    // Queues this frame's rack command and puts the rack's `count` corners
    // into view space.
    void queueRack(cairn::Renderer* renderer, const cairn::Mat4& transform, uint32_t flags, const cairn::Vec2* corners,
                   cairn::Vec3* viewCorners, int count);
    // Draws the rack as `shapes` runs of `perShape` view-space corners.
    void drawRackShapes(const cairn::Mat4& transform, const cairn::Vec3* viewCorners, const cairn::Color4F* colors,
                        uint32_t mode, int shapes, int perShape);

    cairn::CustomCommand _customCommand;
    cairn::BlendFunc _blendFunc = cairn::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    bool _isRackShow = false;
    cairn::Color4F _rackColor = cairn::Color4F::WHITE;
    int _rackLength = 50;
    int _rackWidth = 20;
    cairn::Vector<BoneNode*> _childBones;
    cairn::Vector<cairn::Node*> _boneSkins;
    SkeletonNode* _rootSkeleton = nullptr;
    cairn::Vec2 _squareVertices[4];
    cairn::Color4F _squareColors[4];
    cairn::Vec3 _squareViewVertices[4];
    // The transform the pending rack command draws with: kept here so the
    // command's function captures only the node.
    cairn::Mat4 _rackTransform;
    uint32_t _rackFlags = 0;
};

}  // namespace timeline
}  // namespace studio
