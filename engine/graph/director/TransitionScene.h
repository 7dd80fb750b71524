#pragma once
// Scenes that carry the picture from the running scene (the out-scene) to a
// new one (the in-scene) with an animation, then hand the stage to the
// in-scene through the Director.
//
// The Director recognises transitions at its scene switch: installing one
// skips the exit calls of the scene it replaces, and the scene that follows
// one gets no entry calls. The transition delivers both itself, so the
// out-scene sees exitTransitionStart, exit (and cleanup) once and the
// in-scene enter, enterTransitionFinish once. From the transition's onEnter
// to its onExit the Director's event dispatcher is off: no event reaches any
// listener.
//
// A transition stops on exit every action it started, on the scenes, its
// children and its proxies: the Finish and swap callbacks point at the
// transition, and a transition the Director replaces half-way may be gone
// before they would fire. One replaced by another scene than its in-scene
// also exits the in-scene it entered; one replaced by its in-scene, or by a
// transition that starts from it, leaves the in-scene at rest.

#include <new>

#include "scene2d/Action.h"
#include "base/Types.h"
#include "base/Vector.h"
#include "scene2d/Scene.h"

namespace cairn {

namespace transitionscene {

// Builds, initialises and autoreleases a transition; null when init refuses.
template <class T, class Init>
T* make(Init init) {
    T* t = new (std::nothrow) T();
    if (t && init(t)) {
        t->autorelease();
        return t;
    }
    if (t) t->release();
    return nullptr;
}

template <class T>
T* make(float duration, Scene* scene) {
    return make<T>([&](T* x) { return x->initWithDuration(duration, scene); });
}

}  // namespace transitionscene

class ActionInterval;
class CallFunc;

// Tag of the fade and cross-fade layers among the transition's children.
constexpr int kTransitionFadeTag = static_cast<int>(0xFADEFADEu);

// Transitions that ease their main action; a second base of theirs.
class TransitionEaseScene {
public:
    virtual ~TransitionEaseScene() {}
    virtual ActionInterval* easeActionWithAction(ActionInterval* action) = 0;
};

class TransitionScene : public Scene {
public:
    // Public: scripts construct transitions with "new", which runs no init.
    TransitionScene();
    static TransitionScene* create(float t, Scene* scene);

    // Takes the running scene as the out-scene (a new empty one, entered at
    // once, when nothing runs; the in-scene of a running transition, which is
    // what that one leaves on stage). Fails, logged, for a null in-scene and
    // for one that is the out-scene, for scenes it sits under, and while on
    // stage.
    bool initWithDuration(float t, Scene* scene);

    // Ends the animation: both scenes back to their rest transform, the
    // out-scene hidden, and the hand-over to the in-scene at the next
    // scheduler tick (not inside the action that called this).
    void finish();
    void hideOutShowIn();

    Scene* getInScene() const { return _inScene; }
    float getDuration() const { return _duration; }
    // A transition draws both its scenes: it goes under neither of them.
    bool drawsFromAncestryOf(const Node* node) const override;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

    // Decides which scene draws last; the base puts the in-scene on top.
    virtual void orderScenes();

protected:
    ~TransitionScene() override;

    void switchToInScene(float dt);
    // Runs `action` on `target` and keeps it, so onExit can stop it.
    Action* runOwned(Node* target, Action* action);
    CallFunc* finishCall();
    CallFunc* hideOutShowInCall();
    void stopOwnedActions();

    Scene* _inScene = nullptr;   // retained
    Scene* _outScene = nullptr;  // retained
    float _duration = 0.0f;
    bool _isInSceneOnTop = false;
    bool _isSendCleanupToScene = false;
    // The in-scene was entered here but another scene took the stage.
    bool _inSceneAbandoned = false;
    bool _finished = false;
    Vector<Action*> _ownedActions;
};

class TransitionSceneOriented : public TransitionScene {
public:
    TransitionSceneOriented() = default;
    // Orientation 0 or 1 picks one of the two mirrored flips.
    static TransitionSceneOriented* create(float t, Scene* scene, int orientation);
    bool initWithDuration(float t, Scene* scene, int orientation);

protected:
    // The six flips: the scenes orbit (and zoom) away and back; `firstOrientation`
    // is the orientation that turns the first way round. The zooming angular flip
    // shows its scene once more after the spawn.
    struct FlipShape {
        int firstOrientation;
        float inAngleX;
        float outAngleX;
        bool zoom;
        bool showAfterSpawn;
    };
    void runFlip(const FlipShape& shape);

    int _orientation = 0;
};

class TransitionRotoZoom : public TransitionScene {
public:
    static TransitionRotoZoom* create(float t, Scene* scene);
    void onEnter() override;
};

class TransitionJumpZoom : public TransitionScene {
public:
    static TransitionJumpZoom* create(float t, Scene* scene);
    void onEnter() override;
};

class TransitionMoveInL : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionMoveInL* create(float t, Scene* scene);
    virtual ActionInterval* action();
    ActionInterval* easeActionWithAction(ActionInterval* action) override;
    void onEnter() override;

protected:
    virtual void placeScenes();
};

class TransitionMoveInR : public TransitionMoveInL {
public:
    static TransitionMoveInR* create(float t, Scene* scene);

protected:
    void placeScenes() override;
};

class TransitionMoveInT : public TransitionMoveInL {
public:
    static TransitionMoveInT* create(float t, Scene* scene);

protected:
    void placeScenes() override;
};

class TransitionMoveInB : public TransitionMoveInL {
public:
    static TransitionMoveInB* create(float t, Scene* scene);

protected:
    void placeScenes() override;
};

// The slides push the out-scene away by W − 0.5 (H − 0.5): the half point
// of overlap hides the seam between the two pictures.
class TransitionSlideInL : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionSlideInL* create(float t, Scene* scene);
    ActionInterval* easeActionWithAction(ActionInterval* action) override;
    virtual ActionInterval* action();
    void onEnter() override;
    void orderScenes() override;

protected:
    virtual void placeScenes();
};

class TransitionSlideInR : public TransitionSlideInL {
public:
    static TransitionSlideInR* create(float t, Scene* scene);
    ActionInterval* action() override;
    void orderScenes() override;

protected:
    void placeScenes() override;
};

class TransitionSlideInT : public TransitionSlideInL {
public:
    static TransitionSlideInT* create(float t, Scene* scene);
    ActionInterval* action() override;
    void orderScenes() override;

protected:
    void placeScenes() override;
};

class TransitionSlideInB : public TransitionSlideInL {
public:
    static TransitionSlideInB* create(float t, Scene* scene);
    ActionInterval* action() override;
    void orderScenes() override;

protected:
    void placeScenes() override;
};

class TransitionShrinkGrow : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionShrinkGrow* create(float t, Scene* scene);
    ActionInterval* easeActionWithAction(ActionInterval* action) override;
    void onEnter() override;
};

// The flips: the out-scene turns away over the first half, the in-scene
// (hidden until then) turns in over the second.
class TransitionFlipX : public TransitionSceneOriented {
public:
    static TransitionFlipX* create(float t, Scene* scene, int orientation);
    static TransitionFlipX* create(float t, Scene* scene);  // orientation 1
    void onEnter() override;
};

class TransitionFlipY : public TransitionSceneOriented {
public:
    static TransitionFlipY* create(float t, Scene* scene, int orientation);
    static TransitionFlipY* create(float t, Scene* scene);  // orientation 0
    void onEnter() override;
};

class TransitionFlipAngular : public TransitionSceneOriented {
public:
    static TransitionFlipAngular* create(float t, Scene* scene, int orientation);
    static TransitionFlipAngular* create(float t, Scene* scene);  // orientation 1
    void onEnter() override;
};

class TransitionZoomFlipX : public TransitionSceneOriented {
public:
    static TransitionZoomFlipX* create(float t, Scene* scene, int orientation);
    static TransitionZoomFlipX* create(float t, Scene* scene);  // orientation 1
    void onEnter() override;
};

class TransitionZoomFlipY : public TransitionSceneOriented {
public:
    static TransitionZoomFlipY* create(float t, Scene* scene, int orientation);
    static TransitionZoomFlipY* create(float t, Scene* scene);  // orientation 0
    void onEnter() override;
};

class TransitionZoomFlipAngular : public TransitionSceneOriented {
public:
    static TransitionZoomFlipAngular* create(float t, Scene* scene, int orientation);
    static TransitionZoomFlipAngular* create(float t, Scene* scene);  // orientation 1
    void onEnter() override;
};

// Fades a layer of one colour in over the out-scene, swaps the scenes while
// it covers the window, and fades it out over the in-scene. The colour's
// alpha is always 0: the layer starts transparent.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
    static TransitionFade* create(float duration, Scene* scene);  // black
    bool initWithDuration(float t, Scene* scene, const Color3B& color);
    bool initWithDuration(float t, Scene* scene);
    void onEnter() override;
    void onExit() override;

protected:
    Color4B _color;
};

// Draws snapshots of both scenes, the out-scene's fading away over the
// in-scene's; the live scenes are not drawn. Without its render textures it
// ends at once.
class TransitionCrossFade : public TransitionScene {
public:
    static TransitionCrossFade* create(float t, Scene* scene);
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onEnter() override;
    void onExit() override;
};

}  // namespace cairn
