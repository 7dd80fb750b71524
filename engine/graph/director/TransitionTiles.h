#pragma once
// Scene transitions that break the out-scene into tiles: the out-scene draws
// through a grid-node proxy on which a tiled-grid action runs, over the live
// in-scene (the split ones retarget the proxy to the in-scene half-way and
// draw only the proxy).

#include "director/TransitionScene.h"

namespace cairn {

class NodeGrid;

// Columns from the window's aspect (12 × W / H, truncated), always 12 rows.
Size tileTransitionGridSize(const Size& winSize);

// The proxy the tile transitions share.
class TransitionTileScene : public TransitionScene {
protected:
    TransitionTileScene();
    ~TransitionTileScene() override;
    // Puts the out-scene into the proxy and runs `action` on it; the proxy
    // is released from its target on exit.
    void enterProxy(ActionInterval* action);
    void exitProxy();
    void visitProxyAndInScene(Renderer* renderer, const Mat4& transform, uint32_t flags);

    NodeGrid* _outSceneProxy = nullptr;  // retained
};

class TransitionTurnOffTiles : public TransitionTileScene, public TransitionEaseScene {
public:
    TransitionTurnOffTiles() = default;
    static TransitionTurnOffTiles* create(float t, Scene* scene);
    ActionInterval* easeActionWithAction(ActionInterval* action) override;
    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void orderScenes() override;
};

class TransitionSplitCols : public TransitionTileScene, public TransitionEaseScene {
public:
    TransitionSplitCols() = default;
    static TransitionSplitCols* create(float t, Scene* scene);
    virtual ActionInterval* action();
    ActionInterval* easeActionWithAction(ActionInterval* action) override;
    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    void retargetToInScene();
};

class TransitionSplitRows : public TransitionSplitCols {
public:
    static TransitionSplitRows* create(float t, Scene* scene);
    ActionInterval* action() override;
};

class TransitionFadeTR : public TransitionTileScene, public TransitionEaseScene {
public:
    TransitionFadeTR() = default;
    static TransitionFadeTR* create(float t, Scene* scene);
    virtual ActionInterval* actionWithSize(const Size& size);
    ActionInterval* easeActionWithAction(ActionInterval* action) override;
    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void orderScenes() override;
};

class TransitionFadeBL : public TransitionFadeTR {
public:
    static TransitionFadeBL* create(float t, Scene* scene);
    ActionInterval* actionWithSize(const Size& size) override;
};

class TransitionFadeUp : public TransitionFadeTR {
public:
    static TransitionFadeUp* create(float t, Scene* scene);
    ActionInterval* actionWithSize(const Size& size) override;
};

class TransitionFadeDown : public TransitionFadeTR {
public:
    static TransitionFadeDown* create(float t, Scene* scene);
    ActionInterval* actionWithSize(const Size& size) override;
};

}  // namespace cairn
