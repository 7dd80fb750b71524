#pragma once
// The progress transitions: a snapshot of one scene, taken on entry into a
// render texture, shown through a progress timer that wipes it away (or, for
// the in-out one, grows it) over the duration. The timer is the child of
// tag kTransitionProgressTag, above both live scenes.
//
// Without a render texture, or without a progress node (the bare
// TransitionProgress makes none), the transition ends at once.

#include "director/TransitionScene.h"

namespace cairn {

class ProgressTimer;
class RenderTexture;

constexpr int kTransitionProgressTag = 0xC001;

class TransitionProgress : public TransitionScene {
public:
    static TransitionProgress* create(float t, Scene* scene);
    void onEnter() override;
    void onExit() override;
    void orderScenes() override;

protected:
    virtual ProgressTimer* makeProgressNode(RenderTexture* texture);
    // The scene to photograph and the timer's run; the base takes the
    // out-scene from 100 % to 0 %.
    virtual void chooseCapturedScene();
    // A timer over the texture's sprite, flipped upright, centred on the
    // window.
    ProgressTimer* progressTimerOf(RenderTexture* texture);

    float _to = 0.0f;
    float _from = 0.0f;
    Scene* _sceneToBeModified = nullptr;  // the in- or the out-scene, which the base retains
};

class TransitionProgressRadialCCW : public TransitionProgress {
public:
    static TransitionProgressRadialCCW* create(float t, Scene* scene);

protected:
    ProgressTimer* makeProgressNode(RenderTexture* texture) override;
};

class TransitionProgressRadialCW : public TransitionProgress {
public:
    static TransitionProgressRadialCW* create(float t, Scene* scene);

protected:
    ProgressTimer* makeProgressNode(RenderTexture* texture) override;
};

class TransitionProgressHorizontal : public TransitionProgress {
public:
    static TransitionProgressHorizontal* create(float t, Scene* scene);

protected:
    ProgressTimer* makeProgressNode(RenderTexture* texture) override;
};

class TransitionProgressVertical : public TransitionProgress {
public:
    static TransitionProgressVertical* create(float t, Scene* scene);

protected:
    ProgressTimer* makeProgressNode(RenderTexture* texture) override;
};

// Grows a snapshot of the in-scene from the centre over both live scenes.
class TransitionProgressInOut : public TransitionProgress {
public:
    static TransitionProgressInOut* create(float t, Scene* scene);

protected:
    ProgressTimer* makeProgressNode(RenderTexture* texture) override;
    void orderScenes() override;
    void chooseCapturedScene() override;
};

class TransitionProgressOutIn : public TransitionProgress {
public:
    static TransitionProgressOutIn* create(float t, Scene* scene);

protected:
    ProgressTimer* makeProgressNode(RenderTexture* texture) override;
};

}  // namespace cairn
