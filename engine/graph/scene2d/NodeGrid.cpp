#include "scene2d/NodeGrid.h"

#include <new>

#include "base/Log.h"
#include "renderer/Renderer.h"
#include "scene2d/CullView.h"
#include "scene2d/GridBase.h"
#include "scene2d/SceneHost.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(NodeGrid, "draws its children through a grid whose tiles may move their pixels anywhere");

NodeGrid* NodeGrid::create() {
    auto* node = new (std::nothrow) NodeGrid();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    if (node) node->release();
    return nullptr;
}

NodeGrid* NodeGrid::create(const Rect& rect) {
    NodeGrid* node = create();
    if (node) node->setGridRect(rect);
    return node;
}

NodeGrid::~NodeGrid() {
    CC_SAFE_RELEASE(_nodeGrid);
    relink(_gridTarget, nullptr);
    CC_SAFE_RELEASE(_gridTarget);
}

void NodeGrid::setGrid(GridBase* grid) {
    CC_SAFE_RETAIN(grid);
    CC_SAFE_RELEASE(_nodeGrid);
    _nodeGrid = grid;
}

void NodeGrid::setTarget(Node* target) {
    // The target is visited inside this node: one that holds it, through
    // any list or link, would be drawn inside itself.
    if (target == _gridTarget || !canLink(target, "NodeGrid::setTarget")) return;
    CC_SAFE_RETAIN(target);
    relink(_gridTarget, target);
    CC_SAFE_RELEASE(_gridTarget);
    _gridTarget = target;
}

void NodeGrid::onGridBeginDraw() {
    if (_nodeGrid && _nodeGrid->isActive()) _nodeGrid->beforeDraw();
}

void NodeGrid::onGridEndDraw() {
    if (_nodeGrid && _nodeGrid->isActive()) _nodeGrid->afterDraw(this);
}

void NodeGrid::visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!renderer) return;
    // Reached again through its own target: that visit is already drawing.
    if (!_visible || _visiting) return;
    _visiting = true;
    const bool dirty = (parentFlags & FLAGS_TRANSFORM_DIRTY) || _transformUpdated;
    if (dirty) _modelViewTransform = parentTransform * getNodeToParentTransform();
    _transformUpdated = false;

    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    SceneHost::modelViewStack().push(_modelViewTransform);

    DirectorProjection beforeProjectionType = DirectorProjection::_3D;
    // Kept: a handler in the visit below may switch the grid off, and the
    // capture's view must still end.
    const bool captures = _nodeGrid && _nodeGrid->isActive();
    if (captures) {
        beforeProjectionType = SceneHost::get()->getProjection();
        _nodeGrid->set2DProjection();
        // The target and the children draw into the grid's texture, the
        // window's size in pixels, which has no stencil.
        CullView::beginTarget(this, SceneHost::matrices().projection().top(), SceneHost::get()->getWinSizeInPixels(),
                              false);
    }

    _gridBeginCommand.init(_globalZOrder);
    _gridBeginCommand.func = [this]() { onGridBeginDraw(); };
    renderer->addCommand(&_gridBeginCommand);

    const uint32_t flags = dirty ? FLAGS_TRANSFORM_DIRTY : 0;
    if (_gridTarget) _gridTarget->visit(renderer, _modelViewTransform, flags);

    if (!_children.empty()) sortAllChildren();
    visitChildrenAroundSelf(renderer, flags);

    if (captures) CullView::endTarget(this);
    if (_nodeGrid && _nodeGrid->isActive()) SceneHost::get()->setProjection(beforeProjectionType);

    _gridEndCommand.init(_globalZOrder);
    _gridEndCommand.func = [this]() { onGridEndDraw(); };
    renderer->addCommand(&_gridEndCommand);

    renderer->popGroup();
    SceneHost::modelViewStack().pop();
    _visiting = false;
}

}  // namespace cairn
