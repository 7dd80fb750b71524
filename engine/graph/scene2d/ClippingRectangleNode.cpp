/*
 * Brackets a subtree's draw commands between two custom commands, one that turns the scissor test
 * on with the clip rectangle and one that turns it off. The visit queues the opening command,
 * walks the subtree, then queues the closing one. The callbacks run when the renderer executes
 * them, so they read the node's region, transform and enabled flag as they are then. Both commands
 * carry this node's global order, so a descendant with another order can be sorted outside the
 * pair and draw unclipped.
 */
#include "scene2d/ClippingRectangleNode.h"

#include <new>

#include "renderer/Renderer.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/SceneHost.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(ClippingRectangleNode,
                         "the end of its scissor switches off any scissor that was on, for the nodes drawn after it");

ClippingRectangleNode* ClippingRectangleNode::create() {
    auto* node = new (std::nothrow) ClippingRectangleNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    if (node) node->release();
    return nullptr;
}

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& clippingRegion) {
    ClippingRectangleNode* node = create();
    if (node) node->setClippingRegion(clippingRegion);
    return node;
}

// Multiplies the node's own scale by that of each ancestor: a region 100 wide on a node scaled by
// 2 under a parent scaled by 0.5 comes out 100 * 2 * 0.5 = 100 wide. The origin alone goes through
// the full world transform.
Rect ClippingRectangleNode::scissorInPoints() {
    float scaleX = _scaleX;
    float scaleY = _scaleY;
    for (Node* parent = _parent; parent; parent = parent->getParent()) {
        scaleX *= parent->getScaleX();
        scaleY *= parent->getScaleY();
    }
    const Vec2 origin = convertToWorldSpace(_clippingRegion.origin);
    return Rect(origin.x, origin.y, _clippingRegion.size.width * scaleX, _clippingRegion.size.height * scaleY);
}

void ClippingRectangleNode::onBeforeVisitScissor() {
    if (!_clippingEnabled) return;
    glstate::setScissorTest(true);
    const Rect scissor = scissorInPoints();
    SceneHost::get()->setScissorInPoints(scissor.origin.x, scissor.origin.y, scissor.size.width, scissor.size.height);
}

void ClippingRectangleNode::onAfterVisitScissor() {
    if (_clippingEnabled) glstate::setScissorTest(false);
}

void ClippingRectangleNode::visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!renderer) return;
    _beforeVisitCmdScissor.init(_globalZOrder);
    _beforeVisitCmdScissor.func = [this]() { onBeforeVisitScissor(); };
    renderer->addCommand(&_beforeVisitCmdScissor);

    if (_clippingEnabled && _visible) {
        // The scissor's end switches it off, whatever was set before.
        const CullView::Narrowed clip(scissorInPoints(), true, _globalZOrder);
        Node::visitTree(renderer, parentTransform, parentFlags);
    } else {
        Node::visitTree(renderer, parentTransform, parentFlags);
    }

    _afterVisitCmdScissor.init(_globalZOrder);
    _afterVisitCmdScissor.func = [this]() { onAfterVisitScissor(); };
    renderer->addCommand(&_afterVisitCmdScissor);
}

}  // namespace cairn
