#pragma once
// Moves each child by its own ratio of the node's absolute position, so that
// layers of a scrolling background move at different speeds. Children must be
// added with a ratio and an offset; the plain addChild forms refuse them.

#include "base/Vector.h"
#include "scene2d/Node.h"

namespace cairn {

class PointObject : public Ref {
public:
    static PointObject* create(const Vec2& ratio, const Vec2& offset);
    bool initWithPoint(const Vec2& ratio, const Vec2& offset);

    const Vec2& getRatio() const { return _ratio; }
    void setRatio(const Vec2& ratio) { _ratio = ratio; }
    const Vec2& getOffset() const { return _offset; }
    void setOffset(const Vec2& offset) { _offset = offset; }
    Node* getChild() const { return _child; }
    void setChild(Node* child) { _child = child; }

private:
    Vec2 _ratio;
    Vec2 _offset;
    Node* _child = nullptr;  // weak: the parallax node's children own it
};

class ParallaxNode : public Node {
public:
    ParallaxNode();
    static ParallaxNode* create();

    void addChild(Node* child, int z, const Vec2& ratio, const Vec2& offset);
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    using Node::addChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    const Vector<PointObject*>& getParallaxArray() const { return _parallaxArray; }
    Vec2 absolutePosition() const;

protected:
    ~ParallaxNode() override;

    Vec2 _lastPosition{-100.0f, -100.0f};
    Vector<PointObject*> _parallaxArray;
};

}  // namespace cairn
