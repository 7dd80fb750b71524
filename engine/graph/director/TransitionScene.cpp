/*
 * Runs the change from one scene to another as a scene of its own, which holds both, draws them
 * itself and moves them with actions. initWithDuration picks the out-scene from what the director
 * is running; onEnter enters the in-scene and shuts off input, and each variant then starts its
 * actions through runOwned. The last action calls finish(), which puts both scenes at rest and
 * schedules switchToInScene, which asks the director for the real replacement. onExit stops
 * leftover actions, restores input and decides whether the in-scene stays on stage. Variants must
 * call the base onEnter before they touch the scenes.
 */
#include "director/TransitionScene.h"

#include <new>

#include "actions/ActionCamera.h"
#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "scene2d/ActionManager.h"
#include "base/Log.h"
#include "director/Director.h"
#include "scene2d/EventDispatcher.h"
#include "platform/GL.h"
#include "scene2d/Layer.h"
#include "scene2d/RenderTexture.h"
#include "scene2d/Sprite.h"
#include "base/MathBase.h"

namespace cairn {

static const char* const kTransitionSceneDrawnRect =
    "its draw visits the scenes it goes between, which are in neither of its child lists";
// One line per class, derived ones included, all giving the same reason; a new transition in this
// file needs its own line.
CAIRN_DRAWN_RECT_UNKNOWN(TransitionScene, kTransitionSceneDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionSceneOriented, kTransitionSceneDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionRotoZoom, kTransitionSceneDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionJumpZoom, kTransitionSceneDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionMoveInL, kTransitionSceneDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionMoveInR, kTransitionSceneDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionMoveInT, kTransitionSceneDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionMoveInB, kTransitionSceneDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionSlideInL, kTransitionSceneDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionSlideInR, kTransitionSceneDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionSlideInT, kTransitionSceneDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionSlideInB, kTransitionSceneDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionShrinkGrow, kTransitionSceneDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionFlipX, kTransitionSceneDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionFlipY, kTransitionSceneDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionFlipAngular, kTransitionSceneDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionZoomFlipX, kTransitionSceneDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionZoomFlipY, kTransitionSceneDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionZoomFlipAngular, kTransitionSceneDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionFade, kTransitionSceneDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionCrossFade, kTransitionSceneDrawnRect);

namespace transitionscene {

// The rest the hand-over leaves a scene in, whatever the animation did.
void rest(Scene* scene, bool visible) {
    // finish() passes both scenes without checking them, so a missing one is skipped here.
    if (!scene) return;
    scene->setVisible(visible);
    scene->setPosition(0, 0);
    scene->setScale(1.0f);
    scene->setRotation(0.0f);
    scene->setAdditionalTransform(nullptr);
}

// 24-bit depth with 8-bit stencil, the snapshots' depth-stencil format.
constexpr GLuint kSnapshotDepthStencil = 0x88F0;

}  // namespace transitionscene

// ------------------------------------------------------------ TransitionScene

TransitionScene::TransitionScene() = default;

// Gives back the references safeAssign took in initWithDuration. Both stay null if that call
// failed early, which the macro allows for.
TransitionScene::~TransitionScene() {
    CC_SAFE_RELEASE(_inScene);
    CC_SAFE_RELEASE(_outScene);
}

TransitionScene* TransitionScene::create(float t, Scene* scene) {
    return transitionscene::make<TransitionScene>(t, scene);
}

// Returns false on a transition already on stage, a null scene, a scene that is already showing,
// or an ancestor of this node. The duration and the scenes are stored only after those checks, so
// such a failure leaves them unchanged.
bool TransitionScene::initWithDuration(float t, Scene* scene) {
    // Its scenes are entered while it is on stage; they cannot change then.
    if (isRunning()) {
        log("TransitionScene: cannot initialise a transition on stage");
        return false;
    }
    if (!Scene::init()) return false;
    if (!scene) {
        log("TransitionScene: no scene to show");
        return false;
    }
    Scene* out = director()->getRunningScene();
    // A transition that is still on stage leaves its in-scene there: the
    // next one starts from that.
    if (auto* running = dynamic_cast<TransitionScene*>(out)) out = running->getInScene();
    // One scene cannot be both sides: it would be entered twice and drawn twice in a frame.
    // Passing the transition itself would make it draw itself.
    if (scene == out || scene == this) {
        log("TransitionScene: the scene to show is already on stage");
        return false;
    }
    // Drawing visits both scenes, so a transition placed below one of them would be reached again
    // from its own draw, without end.
    if (hasInAncestry(scene) || (out && hasInAncestry(out))) {
        log("TransitionScene: the transition sits under the scene it would draw");
        return false;
    }
    _duration = t;
    safeAssign(_inScene, scene);
    if (!out) {
        out = Scene::create();
        if (!out) return false;
        // The empty scene is entered by hand because onExit will later send it onExit like any
        // other out-scene, and the two calls must pair up.
        out->onEnter();
    }
    safeAssign(_outScene, out);
    // Called from here and not from the constructor, so that the override of the derived class is
    // the one that runs.
    orderScenes();
    return true;
}

void TransitionScene::orderScenes() { _isInSceneOnTop = true; }

// The scenes are not children of the transition, so a walk up the parents would miss this link; a
// node under either one counts as drawn by it.
bool TransitionScene::drawsFromAncestryOf(const Node* node) const {
    if (!node) return false;
    return (_inScene && node->hasInAncestry(_inScene)) || (_outScene && node->hasInAncestry(_outScene));
}

// The scene visited second ends up on top. Both get the transition's own transform and flags, as
// if they were its children.
void TransitionScene::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    Scene::draw(renderer, transform, flags);
    Scene* first = _isInSceneOnTop ? _outScene : _inScene;
    Scene* second = _isInSceneOnTop ? _inScene : _outScene;
    if (first) first->visit(renderer, transform, flags);
    if (second) second->visit(renderer, transform, flags);
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    // Touches and keys are off for the whole transition; onExit turns them on again, also when the
    // run is cut short.
    director()->getEventDispatcher()->setEnabled(false);
    // Both flags describe a single run, so they are cleared in case the same transition is entered
    // again.
    _inSceneAbandoned = false;
    _finished = false;
    // The out-scene hears only that its exit has begun. It keeps running through the animation and
    // gets its onExit when the transition leaves.
    if (_outScene) _outScene->onExitTransitionDidStart();
    if (_inScene) _inScene->onEnter();
}

// Ends the run whether the animation completed or another scene cut it short. The calls to the two
// scenes complete the pairs begun in onEnter.
void TransitionScene::onExit() {
    Scene::onExit();
    // Needed when cut short: the scenes can outlive the transition, and a remaining finish call
    // would use its this pointer after it is gone.
    stopOwnedActions();
    director()->getEventDispatcher()->setEnabled(true);
    if (_outScene) _outScene->onExit();
    if (!_inScene) return;
    // The in-scene stays on stage when it is what follows, directly or as
    // the starting point of the next transition; otherwise nothing would
    // ever exit it.
    Scene* next = director()->getNextScene();
    // Example: a transition from A to B is interrupted by one to C. The new one took B as its
    // out-scene, so B counts as handed over and keeps running, while with a plain replacement by C
    // it is exited below.
    auto* nextTransition = dynamic_cast<TransitionScene*>(next);
    const bool handedOver = next == _inScene || (nextTransition && nextTransition->_outScene == _inScene);
    if (handedOver) {
        // Cut short, the animation never put the in-scene back at rest.
        if (!_finished) transitionscene::rest(_inScene, true);
        _inScene->onEnterTransitionDidFinish();
    } else if (_inScene->isRunning()) {
        // Remembered for cleanup(), which runs later and by then could not tell an abandoned
        // in-scene from one that went on stage.
        _inSceneAbandoned = true;
        _inScene->onExitTransitionDidStart();
        _inScene->onExit();
    }
}

// The scenes are in no child list, so Scene::cleanup does not reach them. The out-scene is cleaned
// only if the director's flag said so at the switch, the in-scene only if onExit abandoned it.
void TransitionScene::cleanup() {
    Scene::cleanup();
    if (_isSendCleanupToScene && _outScene) _outScene->cleanup();
    if (_inSceneAbandoned && _inScene) _inScene->cleanup();
}

// Shared end of all variants, reached from the last action or straight from an onEnter that cannot
// animate. Resting the scenes here undoes offsets, scales and turns before the in-scene is shown
// on its own.
void TransitionScene::finish() {
    _finished = true;
    transitionscene::rest(_inScene, true);
    transitionscene::rest(_outScene, false);
    // The switch waits for the scheduler, so the scene is not replaced in the middle of onEnter or
    // of an action's callback.
    schedule(CC_SCHEDULE_SELECTOR(TransitionScene::switchToInScene), 0);
}

void TransitionScene::switchToInScene(float) {
    // An interval of 0 fires on every frame; without this the replacement would be requested again
    // on the next one.
    unschedule(CC_SCHEDULE_SELECTOR(TransitionScene::switchToInScene));
    if (!_inScene) return;
    // Read before replaceScene, so that it holds the director's setting as it was ahead of the
    // request; cleanup() uses it later.
    _isSendCleanupToScene = director()->isSendCleanupToScene();
    director()->replaceScene(_inScene);
    // finish() hid the out-scene. It may be kept elsewhere and shown again, so it is left visible.
    if (_outScene) _outScene->setVisible(true);
}

void TransitionScene::hideOutShowIn() {
    if (_inScene) _inScene->setVisible(true);
    if (_outScene) _outScene->setVisible(false);
}

// Runs an action and keeps it in the list that onExit stops. Actions whose callbacks use the
// transition must start through here. With a null target or action nothing runs and null is
// returned.
Action* TransitionScene::runOwned(Node* target, Action* action) {
    if (!target || !action) return nullptr;
    _ownedActions.pushBack(action);
    return target->runAction(action);
}

void TransitionScene::stopOwnedActions() {
    // The manager finds an action by its original target only as a key, so
    // one whose target is gone (or that already ended) is simply not found.
    ActionManager* manager = director()->getActionManager();
    // Ended actions stay in the list until now, so the loop also passes over some that the manager
    // no longer knows.
    for (Action* action : _ownedActions) manager->removeAction(action);
    _ownedActions.clear();
}

// The callback holds a plain this pointer and does not keep the transition alive; it relies on
// stopOwnedActions removing it at exit.
CallFunc* TransitionScene::finishCall() {
    return CallFunc::create([this]() { finish(); });
}

CallFunc* TransitionScene::hideOutShowInCall() {
    return CallFunc::create([this]() { hideOutShowIn(); });
}

// ------------------------------------------------------------ oriented

TransitionSceneOriented* TransitionSceneOriented::create(float t, Scene* scene, int orientation) {
    return transitionscene::make<TransitionSceneOriented>(
        [&](TransitionSceneOriented* x) { return x->initWithDuration(t, scene, orientation); });
}

bool TransitionSceneOriented::initWithDuration(float t, Scene* scene, int orientation) {
    if (!TransitionScene::initWithDuration(t, scene)) return false;
    _orientation = orientation;
    return true;
}

// ------------------------------------------------------------ roto-zoom, jump-zoom

TransitionRotoZoom* TransitionRotoZoom::create(float t, Scene* scene) {
    return transitionscene::make<TransitionRotoZoom>(t, scene);
}

// The out-scene spins away during the first half and the in-scene spins up during the second, by
// running the same sequence backwards.
void TransitionRotoZoom::onEnter() {
    TransitionScene::onEnter();
    if (!_inScene || !_outScene) return finish();
    // Must match the factor of the ScaleBy below: its reverse multiplies by 1000, which takes
    // 0.001 back to exactly full size.
    _inScene->setScale(0.001f);
    _outScene->setScale(1.0f);
    _inScene->setAnchorPoint(Vec2(0.5f, 0.5f));
    _outScene->setAnchorPoint(Vec2(0.5f, 0.5f));
    const float d = _duration;
    auto* rotoZoom =
        Sequence::create(Spawn::create(ScaleBy::create(d / 2, 0.001f), RotateBy::create(d / 2, 720), nullptr),
                         DelayTime::create(d / 2), nullptr);
    runOwned(_outScene, rotoZoom);
    // Reversed, the wait comes first. With a duration of 2 s the in-scene stays tiny for 1 s, then
    // grows and makes two full turns, ending upright.
    runOwned(_inScene, Sequence::create(rotoZoom->reverse(), finishCall(), nullptr));
}

TransitionJumpZoom* TransitionJumpZoom::create(float t, Scene* scene) {
    return transitionscene::make<TransitionJumpZoom>(t, scene);
}

// With a duration of 2 s and a width of 800, the out-scene halves in size by 0.5 s and has hopped
// to x = -800 by 1 s. The in-scene waits at x = 800 until then, hops to 0 by 1.5 s and reaches
// full size at 2 s.
void TransitionJumpZoom::onEnter() {
    TransitionScene::onEnter();
    if (!_inScene || !_outScene) return finish();
    const Size s = director()->getWinSize();
    const float d = _duration;
    _inScene->setScale(0.5f);
    _inScene->setPosition(s.width, 0);
    _inScene->setAnchorPoint(Vec2(0.5f, 0.5f));
    _outScene->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Two hops, each a quarter of the window's width high, over one full window width.
    auto* jump = JumpBy::create(d / 4, Vec2(-s.width, 0), s.width / 4, 2);
    // Each scene jumps with its own copy: one action object must not be
    // the running state of two targets.
    auto* jumpIn = jump->clone();
    runOwned(_outScene, Sequence::create(ScaleTo::create(d / 4, 0.5f), jump, nullptr));
    runOwned(_inScene,
             Sequence::create(DelayTime::create(d / 2), Sequence::create(jumpIn, ScaleTo::create(d / 4, 1.0f), nullptr),
                              finishCall(), nullptr));
}

// ------------------------------------------------------------ move-in

TransitionMoveInL* TransitionMoveInL::create(float t, Scene* scene) {
    return transitionscene::make<TransitionMoveInL>(t, scene);
}

// The target is absolute, so the scene ends at the origin whichever edge placeScenes started it
// from.
ActionInterval* TransitionMoveInL::action() { return MoveTo::create(_duration, Vec2(0, 0)); }

ActionInterval* TransitionMoveInL::easeActionWithAction(ActionInterval* action) {
    return EaseOut::create(action, 2.0f);
}

// Puts the in-scene one full window to the left, just out of sight. onEnter checks for null before
// it calls this.
void TransitionMoveInL::placeScenes() { _inScene->setPosition(-director()->getWinSize().width, 0); }

void TransitionMoveInL::onEnter() {
    TransitionScene::onEnter();
    if (!_inScene || !_outScene) return finish();
    placeScenes();
    // Only the in-scene moves, and the out-scene stays put until finish() hides it.
    runOwned(_inScene, Sequence::create(easeActionWithAction(action()), finishCall(), nullptr));
}

TransitionMoveInR* TransitionMoveInR::create(float t, Scene* scene) {
    return transitionscene::make<TransitionMoveInR>(t, scene);
}
void TransitionMoveInR::placeScenes() { _inScene->setPosition(director()->getWinSize().width, 0); }

TransitionMoveInT* TransitionMoveInT::create(float t, Scene* scene) {
    return transitionscene::make<TransitionMoveInT>(t, scene);
}
void TransitionMoveInT::placeScenes() { _inScene->setPosition(0, director()->getWinSize().height); }

TransitionMoveInB* TransitionMoveInB::create(float t, Scene* scene) {
    return transitionscene::make<TransitionMoveInB>(t, scene);
}
void TransitionMoveInB::placeScenes() { _inScene->setPosition(0, -director()->getWinSize().height); }

// ------------------------------------------------------------ slide-in

namespace transitionscene {
// Makes the two scenes overlap by half a unit, so that no gap shows along the moving seam.
constexpr float kSlideAdjust = 0.5f;
}

TransitionSlideInL* TransitionSlideInL::create(float t, Scene* scene) {
    return transitionscene::make<TransitionSlideInL>(t, scene);
}

ActionInterval* TransitionSlideInL::easeActionWithAction(ActionInterval* action) {
    return EaseOut::create(action, 2.0f);
}

// The distance is relative because both scenes use it: with a width of 800 the in-scene goes from
// -799.5 to 0 while the out-scene goes from 0 to 799.5.
ActionInterval* TransitionSlideInL::action() {
    return MoveBy::create(_duration, Vec2(director()->getWinSize().width - transitionscene::kSlideAdjust, 0));
}

// Decides which scene covers the half-unit overlap; here it is the out-scene.
void TransitionSlideInL::orderScenes() { _isInSceneOnTop = false; }

// Must be the exact opposite of the distance in action(), or the in-scene would stop beside the
// origin and jump when finish() rests it.
void TransitionSlideInL::placeScenes() {
    _inScene->setPosition(-(director()->getWinSize().width - transitionscene::kSlideAdjust), 0);
}

void TransitionSlideInL::onEnter() {
    TransitionScene::onEnter();
    if (!_inScene || !_outScene) return finish();
    placeScenes();
    // action() is called once for each scene, since a running action belongs to one target. Equal
    // length and easing keep the seam closed, and only the second sequence calls finish.
    runOwned(_inScene, easeActionWithAction(action()));
    runOwned(_outScene, Sequence::create(easeActionWithAction(action()), finishCall(), nullptr));
}

TransitionSlideInR* TransitionSlideInR::create(float t, Scene* scene) {
    return transitionscene::make<TransitionSlideInR>(t, scene);
}
void TransitionSlideInR::orderScenes() { _isInSceneOnTop = true; }
void TransitionSlideInR::placeScenes() {
    _inScene->setPosition(director()->getWinSize().width - transitionscene::kSlideAdjust, 0);
}
// The mirror of placeScenes: from 799.5 back to 0 on a width of 800, with the out-scene leaving to
// the left.
ActionInterval* TransitionSlideInR::action() {
    return MoveBy::create(_duration, Vec2(-(director()->getWinSize().width - transitionscene::kSlideAdjust), 0));
}

TransitionSlideInT* TransitionSlideInT::create(float t, Scene* scene) {
    return transitionscene::make<TransitionSlideInT>(t, scene);
}
void TransitionSlideInT::orderScenes() { _isInSceneOnTop = false; }
void TransitionSlideInT::placeScenes() {
    _inScene->setPosition(0, director()->getWinSize().height - transitionscene::kSlideAdjust);
}
// Downwards by the height less the overlap, so a height of 600 gives a start at 599.5 and a move
// of -599.5.
ActionInterval* TransitionSlideInT::action() {
    return MoveBy::create(_duration, Vec2(0, -(director()->getWinSize().height - transitionscene::kSlideAdjust)));
}

TransitionSlideInB* TransitionSlideInB::create(float t, Scene* scene) {
    return transitionscene::make<TransitionSlideInB>(t, scene);
}
void TransitionSlideInB::orderScenes() { _isInSceneOnTop = true; }
void TransitionSlideInB::placeScenes() {
    _inScene->setPosition(0, -(director()->getWinSize().height - transitionscene::kSlideAdjust));
}
// Upwards, against the negative start just above; a change to one of the two needs the same change
// to the other.
ActionInterval* TransitionSlideInB::action() {
    return MoveBy::create(_duration, Vec2(0, director()->getWinSize().height - transitionscene::kSlideAdjust));
}

// ------------------------------------------------------------ shrink-grow

TransitionShrinkGrow* TransitionShrinkGrow::create(float t, Scene* scene) {
    return transitionscene::make<TransitionShrinkGrow>(t, scene);
}

ActionInterval* TransitionShrinkGrow::easeActionWithAction(ActionInterval* action) {
    return EaseOut::create(action, 2.0f);
}

// Both scenes scale at the same time over the whole duration, so a single finish call, on the
// out-scene, is enough.
void TransitionShrinkGrow::onEnter() {
    TransitionScene::onEnter();
    if (!_inScene || !_outScene) return finish();
    _inScene->setScale(0.001f);
    _outScene->setScale(1.0f);
    // Scaling happens about the anchor point. On a width of 900 the in-scene grows out of x = 600
    // while the out-scene shrinks into x = 300.
    _inScene->setAnchorPoint(Vec2(2 / 3.0f, 0.5f));
    _outScene->setAnchorPoint(Vec2(1 / 3.0f, 0.5f));
    runOwned(_outScene,
             Sequence::create(easeActionWithAction(ScaleTo::create(_duration, 0.01f)), finishCall(), nullptr));
    runOwned(_inScene, easeActionWithAction(ScaleTo::create(_duration, 1.0f)));
}

// ------------------------------------------------------------ flips

namespace transitionscene {

// Angle Z and its delta of the in-scene's orbit; the out-scene turns by the
// same delta from 0.
struct FlipAngles {
    float inAngleZ;
    float deltaZ;
};
// Either way the in-scene ends facing front: 270 + 90 = 360, or 90 - 90 = 0. The out-scene turns
// from 0 to 90 or to -90, so both are edge-on at the change-over.
inline FlipAngles flipAngles(bool first) { return first ? FlipAngles{270, 90} : FlipAngles{90, -90}; }

// Half the duration, at a constant radius of 1 and a fixed X angle; only the Z angle moves.
inline OrbitCamera* orbit(float d, float angleZ, float deltaZ, float angleX) {
    return OrbitCamera::create(d / 2, 1, 0, angleZ, deltaZ, angleX, 0);
}

}  // namespace transitionscene

// Writes both create functions of a flip class. The short one passes on the default, so
// TransitionFlipY::create(t, scene) runs with orientation 0.
#define CAIRN_TRANSITION_FLIP_CREATE(NAME, DEFAULT_ORIENTATION)                                                  \
    NAME* NAME::create(float t, Scene* scene, int orientation) {                                                 \
        return transitionscene::make<NAME>([&](NAME* x) { return x->initWithDuration(t, scene, orientation); }); \
    }                                                                                                            \
    NAME* NAME::create(float t, Scene* scene) { return create(t, scene, DEFAULT_ORIENTATION); }

CAIRN_TRANSITION_FLIP_CREATE(TransitionFlipX, 1)
CAIRN_TRANSITION_FLIP_CREATE(TransitionFlipY, 0)
CAIRN_TRANSITION_FLIP_CREATE(TransitionFlipAngular, 1)
CAIRN_TRANSITION_FLIP_CREATE(TransitionZoomFlipX, 1)
CAIRN_TRANSITION_FLIP_CREATE(TransitionZoomFlipY, 0)
CAIRN_TRANSITION_FLIP_CREATE(TransitionZoomFlipAngular, 1)

#undef CAIRN_TRANSITION_FLIP_CREATE

void TransitionSceneOriented::runFlip(const FlipShape& shape) {
    // Shared by the six flips, whose onEnter overrides differ only in the shape they pass. It
    // calls the base onEnter itself, so they must not call it too.
    TransitionScene::onEnter();
    if (!_inScene || !_outScene) return finish();
    const float d = _duration;
    // The orientation is only compared with the shape's first one; any other value, not just the
    // opposite one, gives the reverse turn.
    const auto a = transitionscene::flipAngles(_orientation == shape.firstOrientation);
    // Hidden until half time, when the out-scene is edge-on and the two can trade places unseen.
    _inScene->setVisible(false);
    OrbitCamera* orbitIn = transitionscene::orbit(d, a.inAngleZ, a.deltaZ, shape.inAngleX);
    OrbitCamera* orbitOut = transitionscene::orbit(d, 0, a.deltaZ, shape.outAngleX);
    if (!shape.zoom) {
        // With a duration of 1 s the in-scene waits 0.5 s, appears edge-on and turns to the front
        // in the other 0.5 s, and then finish is called.
        runOwned(_inScene, Sequence::create(DelayTime::create(d / 2), Show::create(), orbitIn, finishCall(), nullptr));
        runOwned(_outScene, Sequence::create(orbitOut, Hide::create(), DelayTime::create(d / 2), nullptr));
        return;
    }
    // The size at which the out-scene disappears in the zoom variants, so the change-over does not
    // jump in scale.
    _inScene->setScale(0.5f);
    FiniteTimeAction* zoomIn = Spawn::create(orbitIn, ScaleTo::create(d / 2, 1), Show::create(), nullptr);
    if (shape.showAfterSpawn) {
        runOwned(_inScene, Sequence::create(DelayTime::create(d / 2), zoomIn, Show::create(), finishCall(), nullptr));
    } else {
        runOwned(_inScene, Sequence::create(DelayTime::create(d / 2), zoomIn, finishCall(), nullptr));
    }
    // Shrinks while turning, then hides. The closing delay makes the sequence as long as the
    // in-scene's.
    runOwned(_outScene, Sequence::create(Spawn::create(orbitOut, ScaleTo::create(d / 2, 0.5f), nullptr), Hide::create(),
                                         DelayTime::create(d / 2), nullptr));
}

// The first value is the orientation that selects the 270 to 360 turn; it equals the default given
// to create for each class.
void TransitionFlipX::onEnter() { runFlip({1, 0, 0, false, false}); }
void TransitionFlipY::onEnter() { runFlip({0, 90, 90, false, false}); }
// The two scenes are tilted by opposite angles, -45 and 45, which makes the flip run along a
// diagonal.
void TransitionFlipAngular::onEnter() { runFlip({1, -45, 45, false, false}); }
void TransitionZoomFlipX::onEnter() { runFlip({1, 0, 0, true, false}); }
void TransitionZoomFlipY::onEnter() { runFlip({0, 90, 90, true, false}); }
void TransitionZoomFlipAngular::onEnter() { runFlip({1, -45, 45, true, true}); }

// ------------------------------------------------------------ fade

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    return transitionscene::make<TransitionFade>(
        [&](TransitionFade* x) { return x->initWithDuration(duration, scene, color); });
}

TransitionFade* TransitionFade::create(float duration, Scene* scene) { return create(duration, scene, Color3B::BLACK); }

bool TransitionFade::initWithDuration(float t, Scene* scene, const Color3B& color) {
    if (!TransitionScene::initWithDuration(t, scene)) return false;
    // Alpha starts at 0, so the layer is invisible when added and does not flash before the fade
    // begins.
    _color = Color4B(color.r, color.g, color.b, 0);
    return true;
}

bool TransitionFade::initWithDuration(float t, Scene* scene) { return initWithDuration(t, scene, Color3B::BLACK); }

// The colour covers the out-scene in the first half and uncovers the in-scene in the second. The
// scenes trade places in between, while the layer is opaque.
void TransitionFade::onEnter() {
    TransitionScene::onEnter();
    if (!_inScene || !_outScene) return finish();
    LayerColor* layer = LayerColor::create(_color);
    if (!layer) return finish();
    // The in-scene is on top by default and would otherwise be seen from the first frame.
    _inScene->setVisible(false);
    addChild(layer, 2, kTransitionFadeTag);
    Node* fader = getChildByTag(kTransitionFadeTag);
    runOwned(fader, Sequence::create(FadeIn::create(_duration / 2), hideOutShowInCall(), FadeOut::create(_duration / 2),
                                     finishCall(), nullptr));
}

void TransitionFade::onExit() {
    // The base goes first, so the fader's action is stopped before its layer is taken out, which
    // here happens without a cleanup.
    TransitionScene::onExit();
    removeChildByTag(kTransitionFadeTag, false);
}

// ------------------------------------------------------------ cross-fade

TransitionCrossFade* TransitionCrossFade::create(float t, Scene* scene) {
    return transitionscene::make<TransitionCrossFade>(t, scene);
}

// Deliberately draws nothing: the live scenes must not show beside their snapshots, and the layer
// holding those is a child, visited apart from this call.
void TransitionCrossFade::draw(Renderer*, const Mat4&, uint32_t) {}

// Photographs both scenes once and then fades one picture over the other, so movement in the live
// scenes during the fade is not seen.
void TransitionCrossFade::onEnter() {
    TransitionScene::onEnter();
    if (!_inScene || !_outScene) return finish();
    const Size s = director()->getWinSize();
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, 0));
    auto snapshot = [&](Scene* scene) -> RenderTexture* {
        RenderTexture* texture =
            RenderTexture::create(saturatingCast<int>(s.width), saturatingCast<int>(s.height),
                                  Texture2D::PixelFormat::RGBA8888, transitionscene::kSnapshotDepthStencil);
        if (!texture) return nullptr;
        texture->getSprite()->setAnchorPoint(Vec2(0.5f, 0.5f));
        texture->setPosition(s.width / 2, s.height / 2);
        texture->setAnchorPoint(Vec2(0.5f, 0.5f));
        texture->begin();
        scene->visit();
        texture->end();
        return texture;
    };
    // Each step runs only if the one before it gave something, so the single test of outTexture
    // covers the layer and both textures.
    RenderTexture* inTexture = layer ? snapshot(_inScene) : nullptr;
    RenderTexture* outTexture = inTexture ? snapshot(_outScene) : nullptr;
    if (!outTexture) {
        // Nothing to fade: end at once rather than stay on stage without
        // input forever.
        log("TransitionCrossFade: no snapshot of the scenes; switching at once");
        return finish();
    }
    // The in-scene's picture replaces what lies beneath it, whatever its alpha, and so forms a
    // solid base for the fade.
    inTexture->getSprite()->setBlendFunc(BlendFunc{GL_ONE, GL_ZERO});
    // Blending for premultiplied colour: at half opacity the pixel is half the out-scene and half
    // the in-scene, so brightness holds steady through the fade.
    outTexture->getSprite()->setBlendFunc(BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
    layer->addChild(inTexture);
    layer->addChild(outTexture);
    inTexture->getSprite()->setOpacity(255);
    outTexture->getSprite()->setOpacity(255);
    // Only the upper picture fades, over the full duration; the one beneath stays opaque and needs
    // no action.
    runOwned(outTexture->getSprite(),
             Sequence::create(FadeTo::create(_duration, 0), hideOutShowInCall(), finishCall(), nullptr));
    addChild(layer, 2, kTransitionFadeTag);
}

void TransitionCrossFade::onExit() {
    // Here the layer goes before the base stops the actions, so the fading sprite may already be
    // gone; stopOwnedActions allows for that.
    removeChildByTag(kTransitionFadeTag, false);
    TransitionScene::onExit();
}

}  // namespace cairn
