#include "scene2d/ProtectedNode.h"

#include <algorithm>
#include <new>

#include "base/MathBase.h"
#include "scene2d/SceneHost.h"

namespace cairn {

ProtectedNode::ProtectedNode() { declareDrawnRect<ProtectedNode>(DrawnRect::NOTHING); }

ProtectedNode::~ProtectedNode() { ProtectedNode::removeAllProtectedChildrenWithCleanup(true); }

bool ProtectedNode::holdsChild(const Node* child) const {
    return Node::holdsChild(child) ||
           std::find(_protectedChildren.rbegin(), _protectedChildren.rend(), child) != _protectedChildren.rend();
}

ProtectedNode* ProtectedNode::create() {
    auto* node = new (std::nothrow) ProtectedNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

void ProtectedNode::addProtectedChild(Node* child) {
    if (!child) return;
    addProtectedChild(child, child->getLocalZOrder(), child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder) {
    if (!child) return;
    addProtectedChild(child, localZOrder, child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder, int tag) {
    if (!canAdopt(child, "ProtectedNode::addProtectedChild")) return;
    if (_protectedChildren.empty()) _protectedChildren.reserve(4);
    _reorderProtectedChildDirty = true;
    _protectedChildren.pushBack(child);
    child->setLocalZOrder(localZOrder);
    child->setTag(tag);
    child->setGlobalZOrder(_globalZOrder);
    adoptChild(child);
}

Node* ProtectedNode::getProtectedChildByTag(int tag) {
    for (Node* child : _protectedChildren)
        if (child && child->getTag() == tag) return child;
    return nullptr;
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup) {
    if (_protectedChildren.empty()) return;
    if (_protectedChildren.getIndex(child) == -1) return;
    releaseChild(child, cleanup);
    // The exit hooks may have changed the list; look the child up again.
    const ssize_t index = _protectedChildren.getIndex(child);
    if (index != -1) _protectedChildren.erase(index);
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup) {
    if (Node* child = getProtectedChildByTag(tag)) removeProtectedChild(child, cleanup);
}

void ProtectedNode::removeAllProtectedChildren() { removeAllProtectedChildrenWithCleanup(true); }

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup) {
    releaseAllChildren(_protectedChildren, cleanup);
}

void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder) {
    if (!child) return;
    _reorderProtectedChildDirty = true;
    child->updateOrderOfArrival();
    child->setLocalZOrder(localZOrder);
    child->noteDrawnBoundsChange();
}

void ProtectedNode::sortAllProtectedChildren() {
    if (!_reorderProtectedChildDirty) return;
    std::sort(_protectedChildren.begin(), _protectedChildren.end(), Node::drawsBefore);
    _reorderProtectedChildDirty = false;
}

void ProtectedNode::visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!renderer) return;
    if (!_visible) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    SceneHost::modelViewStack().push(_modelViewTransform);

    sortAllChildren();
    sortAllProtectedChildren();

    visitChildrenAroundSelf(renderer, flags, &_protectedChildren);

    SceneHost::modelViewStack().pop();
}

void ProtectedNode::onEnter() {
    Node::onEnter();
    eachHeld(_protectedChildren, [](Node* child) { child->onEnter(); });
}

void ProtectedNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    eachHeld(_protectedChildren, [](Node* child) { child->onEnterTransitionDidFinish(); });
}

void ProtectedNode::onExitTransitionDidStart() {
    Node::onExitTransitionDidStart();
    eachHeld(_protectedChildren, [](Node* child) { child->onExitTransitionDidStart(); });
}

void ProtectedNode::onExit() {
    Node::onExit();
    eachHeld(_protectedChildren, [](Node* child) { child->onExit(); });
}

void ProtectedNode::cleanup() {
    Node::cleanup();
    eachHeld(_protectedChildren, [](Node* child) { child->cleanup(); });
}

void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity) {
    _displayedOpacity = saturatingCast<uint8_t>(_realOpacity * parentOpacity / 255.0);
    updateColor();
    if (_cascadeOpacityEnabled)
        for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
    for (Node* child : _protectedChildren) child->updateDisplayedOpacity(_displayedOpacity);
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor) {
    _displayedColor.r = saturatingCast<uint8_t>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = saturatingCast<uint8_t>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = saturatingCast<uint8_t>(_realColor.b * parentColor.b / 255.0);
    updateColor();
    if (_cascadeColorEnabled)
        for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
    for (Node* child : _protectedChildren) child->updateDisplayedColor(_displayedColor);
}

void ProtectedNode::disableCascadeColor() {
    for (Node* child : _children) child->updateDisplayedColor(Color3B::WHITE);
    for (Node* child : _protectedChildren) child->updateDisplayedColor(Color3B::WHITE);
}

void ProtectedNode::disableCascadeOpacity() {
    _displayedOpacity = _realOpacity;
    for (Node* child : _children) child->updateDisplayedOpacity(255);
    for (Node* child : _protectedChildren) child->updateDisplayedOpacity(255);
}

void ProtectedNode::setCameraMask(unsigned short mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    if (applyChildren)
        for (Node* child : _protectedChildren) child->setCameraMask(mask, true);
}

void ProtectedNode::setGlobalZOrder(float globalZOrder) {
    Node::setGlobalZOrder(globalZOrder);
    for (Node* child : _protectedChildren) child->setGlobalZOrder(globalZOrder);
}

}  // namespace cairn
