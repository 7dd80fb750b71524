/*
 * Runs a tiled-grid action on a proxy that stands in for the out-scene, so the picture breaks up
 * while the transition goes on. Each onEnter runs the base entry first, builds its action and
 * gives it to enterProxy, which ends the animation through finishCall. While it runs, draw visits
 * the proxy in place of the live out-scene. On exit the proxy lets go of its scene before the base
 * exit runs. The subclasses of the column split and of the corner fade change only the action that
 * is built.
 */
#include "director/TransitionTiles.h"

#include <new>

#include "actions/ActionEase.h"
#include "actions/ActionGrid.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "actions/ActionTiledGrid.h"
#include "director/Director.h"
#include "scene2d/GridBase.h"
#include "scene2d/NodeGrid.h"
#include "base/MathBase.h"

namespace cairn {

// Every transition class defined here is named to the macro below, subclasses as well as their
// bases, so a new one needs its own line too.
static const char* const kTransitionTilesDrawnRect =
    "its draw visits the scenes it goes between, which are in neither of its child lists";
CAIRN_DRAWN_RECT_UNKNOWN(TransitionTileScene, kTransitionTilesDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionTurnOffTiles, kTransitionTilesDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionSplitCols, kTransitionTilesDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionSplitRows, kTransitionTilesDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionFadeTR, kTransitionTilesDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionFadeBL, kTransitionTilesDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionFadeUp, kTransitionTilesDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionFadeDown, kTransitionTilesDrawnRect);

// The aspect sets the columns so that tiles come out roughly square. A 960 × 640 window gives 12 ×
// 1.5 = 18 columns, and a 480 × 800 one gives 12 × 0.6 = 7.2, cut to 7.
Size tileTransitionGridSize(const Size& winSize) {
    const float aspect = winSize.width / winSize.height;
    return Size(static_cast<float>(saturatingCast<int>(12 * aspect)), 12);
}

// ------------------------------------------------------------ the proxy

TransitionTileScene::TransitionTileScene() {
    // The transition holds its own reference from construction to destruction, so the proxy
    // outlives any single enter and exit.
    _outSceneProxy = NodeGrid::create();
    CC_SAFE_RETAIN(_outSceneProxy);
}

TransitionTileScene::~TransitionTileScene() { CC_SAFE_RELEASE(_outSceneProxy); }

// A missing proxy or action ends the transition at once instead of leaving it on stage with
// nothing to finish it. The proxy is not added as a child, so its onEnter is called by hand here,
// and its onExit in exitProxy.
void TransitionTileScene::enterProxy(ActionInterval* action) {
    if (!_outSceneProxy || !action) return finish();
    _outSceneProxy->setTarget(_outScene);
    _outSceneProxy->onEnter();
    // The finish call comes before StopGrid, which works because finish only schedules the
    // hand-over for a later tick. Going through runOwned lets the base stop the whole sequence
    // when the transition is replaced early.
    runOwned(_outSceneProxy, Sequence::create(action, finishCall(), StopGrid::create(), nullptr));
}

// Undoes enterProxy: the proxy gives up its scene, its grid is switched off if still active, and
// it leaves the stage.
void TransitionTileScene::exitProxy() {
    if (!_outSceneProxy) return;
    _outSceneProxy->setTarget(nullptr);
    // Cut short, the grid action never reached its StopGrid.
    if (_outSceneProxy->getGrid() && _outSceneProxy->getGrid()->isActive()) _outSceneProxy->getGrid()->setActive(false);
    _outSceneProxy->onExit();
}

void TransitionTileScene::visitProxyAndInScene(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // Calls Node's draw directly, passing over TransitionScene's, because the out-scene must
    // appear through the proxy and not live as well.
    Node::draw(renderer, transform, flags);
    // The later visit lands on top. With _isInSceneOnTop false, the in-scene is drawn first and
    // the proxy over it.
    Node* first = _isInSceneOnTop ? static_cast<Node*>(_outSceneProxy) : _inScene;
    Node* second = _isInSceneOnTop ? static_cast<Node*>(_inScene) : _outSceneProxy;
    if (first) first->visit(renderer, transform, flags);
    if (second) second->visit(renderer, transform, flags);
}

// ------------------------------------------------------------ turn-off-tiles

TransitionTurnOffTiles* TransitionTurnOffTiles::create(float t, Scene* scene) {
    return transitionscene::make<TransitionTurnOffTiles>(t, scene);
}

// The in-scene goes underneath, so each tile that turns off uncovers it. With the base order it
// would hide the effect from the start.
void TransitionTurnOffTiles::orderScenes() { _isInSceneOnTop = false; }

// No easing: the action comes back unchanged. The hook stays virtual, so a subclass can still wrap
// it.
ActionInterval* TransitionTurnOffTiles::easeActionWithAction(ActionInterval* action) { return action; }

void TransitionTurnOffTiles::onEnter() {
    TransitionScene::onEnter();
    if (!_inScene || !_outScene) return finish();
    const Size grid = tileTransitionGridSize(director()->getWinSize());
    enterProxy(easeActionWithAction(TurnOffTiles::create(_duration, grid)));
}

void TransitionTurnOffTiles::onExit() {
    exitProxy();
    TransitionScene::onExit();
}

void TransitionTurnOffTiles::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    visitProxyAndInScene(renderer, transform, flags);
}

// ------------------------------------------------------------ split

TransitionSplitCols* TransitionSplitCols::create(float t, Scene* scene) {
    return transitionscene::make<TransitionSplitCols>(t, scene);
}

// Half the duration, because onEnter plays this action forward and then reversed: a 1 s transition
// splits for 0.5 s and closes for 0.5 s.
ActionInterval* TransitionSplitCols::action() { return SplitCols::create(_duration / 2.0f, 3); }

// Receives the complete sequence from onEnter, so one curve spans both halves instead of
// restarting at the swap.
ActionInterval* TransitionSplitCols::easeActionWithAction(ActionInterval* action) {
    return EaseInOut::create(action, 3.0f);
}

void TransitionSplitCols::retargetToInScene() {
    if (_outSceneProxy) _outSceneProxy->setTarget(_inScene);
}

void TransitionSplitCols::onEnter() {
    TransitionScene::onEnter();
    if (!_inScene || !_outScene) return finish();
    ActionInterval* split = action();
    if (!split) return finish();
    // The swap sits between the split and its reverse, when the columns are furthest apart, so the
    // change of picture is least visible. The callback captures this without retaining it and
    // relies on the base stopping owned actions on exit.
    auto* retarget = CallFunc::create([this]() { retargetToInScene(); });
    enterProxy(easeActionWithAction(Sequence::create(split, retarget, split->reverse(), nullptr)));
}

void TransitionSplitCols::onExit() {
    exitProxy();
    TransitionScene::onExit();
}

// Visits only the proxy, which shows first the out-scene and then the in-scene. Visiting the
// in-scene as well would show it in the gaps before the swap. The scene order is not consulted, so
// this class needs no orderScenes.
void TransitionSplitCols::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    Node::draw(renderer, transform, flags);
    if (_outSceneProxy) _outSceneProxy->visit(renderer, transform, flags);
}

TransitionSplitRows* TransitionSplitRows::create(float t, Scene* scene) {
    return transitionscene::make<TransitionSplitRows>(t, scene);
}

// The only step that differs from the column split; the swap, easing, drawing and exit are
// inherited.
ActionInterval* TransitionSplitRows::action() { return SplitRows::create(_duration / 2.0f, 3); }

// ------------------------------------------------------------ fading tiles

TransitionFadeTR* TransitionFadeTR::create(float t, Scene* scene) {
    return transitionscene::make<TransitionFadeTR>(t, scene);
}

void TransitionFadeTR::orderScenes() { _isInSceneOnTop = false; }

// Subclasses override this to choose the direction in which tiles vanish. It uses the full
// duration, since nothing is played back in reverse.
ActionInterval* TransitionFadeTR::actionWithSize(const Size& size) { return FadeOutTRTiles::create(_duration, size); }

ActionInterval* TransitionFadeTR::easeActionWithAction(ActionInterval* action) { return action; }

void TransitionFadeTR::onEnter() {
    TransitionScene::onEnter();
    if (!_inScene || !_outScene) return finish();
    // The grid size is read from the window on entry, not at creation, so it matches the window at
    // the time the animation starts.
    enterProxy(easeActionWithAction(actionWithSize(tileTransitionGridSize(director()->getWinSize()))));
}

void TransitionFadeTR::onExit() {
    exitProxy();
    TransitionScene::onExit();
}

void TransitionFadeTR::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    visitProxyAndInScene(renderer, transform, flags);
}

TransitionFadeBL* TransitionFadeBL::create(float t, Scene* scene) {
    return transitionscene::make<TransitionFadeBL>(t, scene);
}
// This and the two classes below swap in another tile action and inherit the scene order, entry,
// exit and drawing of TransitionFadeTR.
ActionInterval* TransitionFadeBL::actionWithSize(const Size& size) { return FadeOutBLTiles::create(_duration, size); }

TransitionFadeUp* TransitionFadeUp::create(float t, Scene* scene) {
    return transitionscene::make<TransitionFadeUp>(t, scene);
}
ActionInterval* TransitionFadeUp::actionWithSize(const Size& size) { return FadeOutUpTiles::create(_duration, size); }

TransitionFadeDown* TransitionFadeDown::create(float t, Scene* scene) {
    return transitionscene::make<TransitionFadeDown>(t, scene);
}
ActionInterval* TransitionFadeDown::actionWithSize(const Size& size) {
    return FadeOutDownTiles::create(_duration, size);
}

}  // namespace cairn
