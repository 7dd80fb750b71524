/*
 * Shows a change of scene as a turning page: both scenes are drawn through grid nodes, and a 3D
 * page-turn action bends the grid of the one that moves. The proxies are made in the constructor,
 * get their scenes in onEnter, are visited by draw and let the scenes go in onExit. One flag, set
 * before the base initialisation, decides which scene moves, which way the turn plays and which
 * scene lies on top.
 */
#include "director/TransitionPageTurn.h"

#include <new>

#include "actions/ActionGrid.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "actions/ActionPageTurn3D.h"
#include "director/Director.h"
#include "scene2d/GridBase.h"
#include "scene2d/NodeGrid.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(TransitionPageTurn,
                         "its draw visits the scenes it goes between, which are in neither of its child lists");

TransitionPageTurn::TransitionPageTurn() {
    _inSceneProxy = NodeGrid::create();
    _outSceneProxy = NodeGrid::create();
    CC_SAFE_RETAIN(_inSceneProxy);
    CC_SAFE_RETAIN(_outSceneProxy);
}

TransitionPageTurn::~TransitionPageTurn() {
    CC_SAFE_RELEASE(_inSceneProxy);
    CC_SAFE_RELEASE(_outSceneProxy);
}

TransitionPageTurn* TransitionPageTurn::create(float t, Scene* scene, bool backwards) {
    auto* transition = new (std::nothrow) TransitionPageTurn();
    if (transition && transition->initWithDuration(t, scene, backwards)) {
        transition->autorelease();
        return transition;
    }
    if (transition) transition->release();
    return nullptr;
}

bool TransitionPageTurn::initWithDuration(float t, Scene* scene, bool backwards) {
    // Before the base: its initialisation orders the scenes by this flag.
    _back = backwards;
    return TransitionScene::initWithDuration(t, scene);
}

void TransitionPageTurn::orderScenes() { _isInSceneOnTop = _back; }

// The longer side gets 16 cells, so a 960 by 640 window has cells 60 wide and about 53 high. A
// square window takes the 12 by 16 grid.
Size TransitionPageTurn::gridSizeForWindow(const Size& winSize) {
    return winSize.width > winSize.height ? Size(16, 12) : Size(12, 16);
}

ActionInterval* TransitionPageTurn::actionWithSize(const Size& vector) {
    // Going back is the same turn played from its end to its start, so the page comes down instead
    // of lifting away.
    if (_back) return ReverseTime::create(PageTurn3D::create(_duration, vector));
    return PageTurn3D::create(_duration, vector);
}

void TransitionPageTurn::onEnter() {
    TransitionScene::onEnter();
    if (!_inScene || !_outScene || !_inSceneProxy || !_outSceneProxy) return finish();
    _inSceneProxy->setTarget(_inScene);
    _outSceneProxy->setTarget(_outScene);
    // The proxies are not added as children here, so enter is passed on by hand; onExit does the
    // same for exit.
    _inSceneProxy->onEnter();
    _outSceneProxy->onEnter();

    ActionInterval* action = actionWithSize(gridSizeForWindow(director()->getWinSize()));
    if (!_back) {
        runOwned(_outSceneProxy, Sequence::create(action, finishCall(), StopGrid::create(), nullptr));
    } else {
        // Hidden until the sequence reaches Show; otherwise the incoming scene, which lies on top,
        // could be seen flat before the reversed turn has bent its grid.
        _inSceneProxy->setVisible(false);
        runOwned(_inSceneProxy, Sequence::create(Show::create(), action, finishCall(), StopGrid::create(), nullptr));
    }
}

void TransitionPageTurn::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    Node::draw(renderer, transform, flags);
    // The second one visited covers the first: going forwards that is the outgoing scene, going
    // backwards the incoming one.
    NodeGrid* first = _isInSceneOnTop ? _outSceneProxy : _inSceneProxy;
    NodeGrid* second = _isInSceneOnTop ? _inSceneProxy : _outSceneProxy;
    if (first) first->visit(renderer, transform, flags);
    if (second) second->visit(renderer, transform, flags);
}

void TransitionPageTurn::onExit() {
    for (NodeGrid* proxy : {_outSceneProxy, _inSceneProxy}) {
        if (!proxy) continue;
        proxy->setTarget(nullptr);
        // A page turn cut short never reached its StopGrid.
        if (proxy->getGrid() && proxy->getGrid()->isActive()) proxy->getGrid()->setActive(false);
    }
    if (_outSceneProxy) _outSceneProxy->onExit();
    if (_inSceneProxy) _inSceneProxy->onExit();
    TransitionScene::onExit();
}

}  // namespace cairn
