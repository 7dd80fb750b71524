/*
 * Swaps scenes by photographing one of the two on entry and animating that picture's percentage
 * above the live ones. TransitionProgress::onEnter drives every variant: chooseCapturedScene picks
 * the scene and the percentage run, the scene is rendered into a texture, and makeProgressNode
 * turns the texture into a timer whose sequence ends in finish(). The variants mostly supply just
 * the shape of the timer; TransitionProgressInOut also changes which scene is captured. When the
 * texture or the timer is missing, finish() is called straight from onEnter, since no action would
 * ever call it.
 */
#include "director/TransitionProgress.h"

#include <new>

#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "actions/ActionProgressTimer.h"
#include "base/Log.h"
#include "director/Director.h"
#include "scene2d/ProgressTimer.h"
#include "scene2d/RenderTexture.h"
#include "scene2d/Sprite.h"
#include "base/MathBase.h"

namespace cairn {

static const char* const kTransitionProgressDrawnRect =
    "its draw visits the scenes it goes between, which are in neither of its child lists";
// Each class is listed by its own name, derived ones included, so a new progress transition needs
// a line here as well.
CAIRN_DRAWN_RECT_UNKNOWN(TransitionProgress, kTransitionProgressDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionProgressRadialCCW, kTransitionProgressDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionProgressRadialCW, kTransitionProgressDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionProgressHorizontal, kTransitionProgressDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionProgressVertical, kTransitionProgressDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionProgressInOut, kTransitionProgressDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(TransitionProgressOutIn, kTransitionProgressDrawnRect);

namespace transitionprogress {

// 24-bit depth with 8-bit stencil.
constexpr GLuint kDepthStencil = 0x88F0;

}  // namespace transitionprogress

TransitionProgress* TransitionProgress::create(float t, Scene* scene) {
    return transitionscene::make<TransitionProgress>(t, scene);
}

void TransitionProgress::orderScenes() { _isInSceneOnTop = false; }

// Sets the three fields that onEnter reads; an override must set them all, since _from and _to
// otherwise stay at 0 and the timer would not move.
void TransitionProgress::chooseCapturedScene() {
    _sceneToBeModified = _outScene;
    _from = 100;
    _to = 0;
}

ProgressTimer* TransitionProgress::makeProgressNode(RenderTexture*) { return nullptr; }

void TransitionProgress::onEnter() {
    // The base comes first: it enters the in-scene, which may be the one photographed below, and
    // clears the _finished flag that finish() sets.
    TransitionScene::onEnter();
    chooseCapturedScene();
    if (!_sceneToBeModified) return finish();

    const Size s = director()->getWinSize();
    // The window size is in floats; the saturating cast keeps a value too large for int from
    // overflowing in the conversion.
    RenderTexture* texture = RenderTexture::create(saturatingCast<int>(s.width), saturatingCast<int>(s.height),
                                                   Texture2D::PixelFormat::RGBA8888, transitionprogress::kDepthStencil);
    if (!texture) {
        log("TransitionProgress: no snapshot of the scene; switching at once");
        return finish();
    }
    texture->getSprite()->setAnchorPoint(Vec2(0.5f, 0.5f));
    texture->setPosition(s.width / 2, s.height / 2);
    texture->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Clears to opaque black, so places the scene leaves unpainted hide the live scene below
    // instead of letting it show through.
    texture->beginWithClear(0, 0, 0, 1);
    _sceneToBeModified->visit();
    texture->end();

    // Must follow the snapshot, because a hidden scene would draw nothing into the texture. When
    // the in-scene was captured, the out-scene stays visible as the background.
    if (_sceneToBeModified == _outScene) hideOutShowIn();

    ProgressTimer* node = makeProgressNode(texture);
    if (!node) return finish();
    // The base run of 100 to 0 over a duration of 2 s stands at 50 after 1 s. finishCall() comes
    // last, so the hand-over starts only when the wipe is complete.
    runOwned(node, Sequence::create(ProgressFromTo::create(_duration, _from, _to), finishCall(), nullptr));
    addChild(node, 2, kTransitionProgressTag);
}

void TransitionProgress::onExit() {
    // The timer belongs to this run only; onEnter adds a new one under the same tag if the
    // transition is entered again.
    removeChildByTag(kTransitionProgressTag, true);
    TransitionScene::onExit();
}

// Flips the sprite because a render texture's rows run bottom to top. Type, percentage and
// position are left to bar() and radial(), and null goes back through them to onEnter, which then
// finishes.
ProgressTimer* TransitionProgress::progressTimerOf(RenderTexture* texture) {
    ProgressTimer* node = ProgressTimer::create(texture->getSprite());
    if (!node) return nullptr;
    node->getSprite()->setFlippedY(true);
    return node;
}

namespace transitionprogress {

// Expects a node that is not null, which both callers check. The percentage should equal the _from
// of the class, so the first frame already shows the start of the run.
ProgressTimer* centred(ProgressTimer* node, float percentage) {
    node->setPercentage(percentage);
    const Size s = Director::getInstance()->getWinSize();
    node->setPosition(s.width / 2, s.height / 2);
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    return node;
}

// A rate of 1 lets that axis follow the percentage and 0 keeps it at full size, while the midpoint
// is the spot the bar shrinks towards or grows from.
ProgressTimer* bar(ProgressTimer* node, const Vec2& midpoint, const Vec2& rate, float percentage) {
    if (!node) return nullptr;
    node->setType(ProgressTimer::Type::BAR);
    node->setMidpoint(midpoint);
    node->setBarChangeRate(rate);
    return centred(node, percentage);
}

ProgressTimer* radial(ProgressTimer* node, bool reverse) {
    if (!node) return nullptr;
    node->setType(ProgressTimer::Type::RADIAL);
    node->setReverseDirection(reverse);
    return centred(node, 100);
}

}  // namespace transitionprogress

TransitionProgressRadialCCW* TransitionProgressRadialCCW::create(float t, Scene* scene) {
    return transitionscene::make<TransitionProgressRadialCCW>(t, scene);
}
ProgressTimer* TransitionProgressRadialCCW::makeProgressNode(RenderTexture* texture) {
    return transitionprogress::radial(progressTimerOf(texture), false);
}

TransitionProgressRadialCW* TransitionProgressRadialCW::create(float t, Scene* scene) {
    return transitionscene::make<TransitionProgressRadialCW>(t, scene);
}
ProgressTimer* TransitionProgressRadialCW::makeProgressNode(RenderTexture* texture) {
    return transitionprogress::radial(progressTimerOf(texture), true);
}

TransitionProgressHorizontal* TransitionProgressHorizontal::create(float t, Scene* scene) {
    return transitionscene::make<TransitionProgressHorizontal>(t, scene);
}
ProgressTimer* TransitionProgressHorizontal::makeProgressNode(RenderTexture* texture) {
    // Only the width changes, towards the edge at x = 1: at 50 % half of the snapshot's width is
    // left, at full height.
    return transitionprogress::bar(progressTimerOf(texture), Vec2(1, 0), Vec2(1, 0), 100);
}

TransitionProgressVertical* TransitionProgressVertical::create(float t, Scene* scene) {
    return transitionscene::make<TransitionProgressVertical>(t, scene);
}
ProgressTimer* TransitionProgressVertical::makeProgressNode(RenderTexture* texture) {
    return transitionprogress::bar(progressTimerOf(texture), Vec2(0, 0), Vec2(0, 1), 100);
}

TransitionProgressInOut* TransitionProgressInOut::create(float t, Scene* scene) {
    return transitionscene::make<TransitionProgressInOut>(t, scene);
}
ProgressTimer* TransitionProgressInOut::makeProgressNode(RenderTexture* texture) {
    // Starts at 0 to match _from below, and both axes grow from the centre.
    return transitionprogress::bar(progressTimerOf(texture), Vec2(0.5f, 0.5f), Vec2(1, 1), 0);
}
// The out-scene is drawn last and so covers the live in-scene until the growing snapshot has
// covered it in turn.
void TransitionProgressInOut::orderScenes() { _isInSceneOnTop = false; }
void TransitionProgressInOut::chooseCapturedScene() {
    _sceneToBeModified = _inScene;
    _from = 0;
    _to = 100;
}

TransitionProgressOutIn* TransitionProgressOutIn::create(float t, Scene* scene) {
    return transitionscene::make<TransitionProgressOutIn>(t, scene);
}
ProgressTimer* TransitionProgressOutIn::makeProgressNode(RenderTexture* texture) {
    return transitionprogress::bar(progressTimerOf(texture), Vec2(0.5f, 0.5f), Vec2(1, 1), 100);
}

}  // namespace cairn
