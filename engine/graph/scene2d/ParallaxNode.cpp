/*
 * Places each layer at its own fraction of the node's absolute position by rewriting child
 * positions when that position changes. A PointObject keeps the ratio and offset of one child, and
 * the parallax list runs beside Node's child list, so adding and removing must update both. A
 * visit repositions the children before Node's visit handles them.
 */
#include "scene2d/ParallaxNode.h"

#include <cfloat>
#include <cmath>
#include <new>

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(ParallaxNode, "its visit moves its children after its own position");

PointObject* PointObject::create(const Vec2& ratio, const Vec2& offset) {
    auto* object = new (std::nothrow) PointObject();
    if (!object) return nullptr;
    object->initWithPoint(ratio, offset);
    object->autorelease();
    return object;
}

bool PointObject::initWithPoint(const Vec2& ratio, const Vec2& offset) {
    _ratio = ratio;
    _offset = offset;
    _child = nullptr;
    return true;
}

ParallaxNode::ParallaxNode() : _parallaxArray(5) {}
ParallaxNode::~ParallaxNode() = default;

ParallaxNode* ParallaxNode::create() {
    auto* node = new (std::nothrow) ParallaxNode();
    if (node) node->autorelease();
    return node;
}

// Both plain forms add nothing: a child without a ratio and an offset could not be placed.
void ParallaxNode::addChild(Node*, int, int) {}
void ParallaxNode::addChild(Node*, int, const std::string&) {}

void ParallaxNode::addChild(Node* child, int z, const Vec2& ratio, const Vec2& offset) {
    if (!child) return;
    PointObject* object = PointObject::create(ratio, offset);
    if (!object) return;
    object->setChild(child);
    _parallaxArray.pushBack(object);
    const Vec2 p = absolutePosition();
    // Cancels the node's position, then adds the scaled one: p.x = 200, ratio 0.5 and offset 10
    // give the child -90, which is 110 in absolute terms.
    child->setPosition(-p.x + p.x * ratio.x + offset.x, -p.y + p.y * ratio.y + offset.y);
    // Qualified, because this class's own override of this form is empty.
    Node::addChild(child, z, child->getName());
}

void ParallaxNode::removeChild(Node* child, bool cleanup) {
    for (ssize_t i = 0; i < _parallaxArray.size(); ++i) {
        if (_parallaxArray.at(i)->getChild() == child) {
            // The entry goes before the child does: its pointer is weak and would dangle if the
            // removal below freed the child.
            _parallaxArray.erase(_parallaxArray.begin() + i);
            break;
        }
    }
    Node::removeChild(child, cleanup);
}

void ParallaxNode::removeAllChildrenWithCleanup(bool cleanup) {
    while (!_parallaxArray.empty()) _parallaxArray.popBack();
    Node::removeAllChildrenWithCleanup(cleanup);
}

// Adds up plain positions along the parents; their scale and rotation do not count.
Vec2 ParallaxNode::absolutePosition() const {
    Vec2 ret = _position;
    for (const Node* cn = _parent; cn; cn = cn->getParent()) ret = ret + cn->getPosition();
    return ret;
}

void ParallaxNode::visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!renderer) return;
    const Vec2 pos = absolutePosition();
    // A ratio or offset changed through a PointObject is applied here only once the absolute
    // position changes.
    if (std::fabs(pos.x - _lastPosition.x) >= FLT_EPSILON || std::fabs(pos.y - _lastPosition.y) >= FLT_EPSILON) {
        for (PointObject* point : _parallaxArray) {
            Node* child = point->getChild();
            if (!child) continue;
            const Vec2& ratio = point->getRatio();
            const Vec2& offset = point->getOffset();
            child->setPosition(-pos.x + pos.x * ratio.x + offset.x, -pos.y + pos.y * ratio.y + offset.y);
        }
        _lastPosition = pos;
    }
    Node::visitTree(renderer, parentTransform, parentFlags);
}

}  // namespace cairn
