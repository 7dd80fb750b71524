#pragma once
// A node with a second list of children that belong to its own
// construction (a widget's labels, images and bars): a user's
// removeAllChildren or getChildByTag never sees them, yet they enter, exit,
// draw, tint and mask together with the node.

#include "scene2d/Node.h"

namespace cairn {

class ProtectedNode : public Node {
public:
    static ProtectedNode* create();

    virtual void addProtectedChild(Node* child);
    virtual void addProtectedChild(Node* child, int localZOrder);
    // Always overwrites the child's tag.
    virtual void addProtectedChild(Node* child, int localZOrder, int tag);
    virtual Node* getProtectedChildByTag(int tag);
    virtual void removeProtectedChild(Node* child, bool cleanup = true);
    virtual void removeProtectedChildByTag(int tag, bool cleanup = true);
    virtual void removeAllProtectedChildren();
    virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);
    virtual void reorderProtectedChild(Node* child, int localZOrder);
    virtual void sortAllProtectedChildren();

    const Vector<Node*>& getProtectedChildren() const { return _protectedChildren; }

    // Negative ordinary children, negative protected children, the node,
    // the other protected children, the other ordinary children.
    void visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    void cleanup() override;
    bool holdsChild(const Node* child) const override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;

    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void disableCascadeColor() override;
    void disableCascadeOpacity() override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;
    void setGlobalZOrder(float globalZOrder) override;
    const Vector<Node*>* otherChildList() const override { return &_protectedChildren; }

    ProtectedNode();

protected:
    ~ProtectedNode() override;

    // Its visit sorts the second list too.
    bool visitChangesNothing() const override { return Node::visitChangesNothing() && !_reorderProtectedChildDirty; }

    Vector<Node*> _protectedChildren;
    bool _reorderProtectedChildDirty = false;
};

}  // namespace cairn
