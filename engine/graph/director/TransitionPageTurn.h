#pragma once
// The page turn: the out-scene curls off over the in-scene like a book
// page, or, backwards, the in-scene's page uncurls over the out-scene. Both
// scenes draw only through grid-node proxies that hold them from onEnter to
// onExit.

#include "director/TransitionScene.h"

namespace cairn {

class NodeGrid;

class TransitionPageTurn : public TransitionScene {
public:
    // Makes the two proxies.
    TransitionPageTurn();
    static TransitionPageTurn* create(float t, Scene* scene, bool backwards);
    bool initWithDuration(float t, Scene* scene, bool backwards);

    // The page-turn action of the grid size, played reversed when backwards.
    ActionInterval* actionWithSize(const Size& vector);

    // 16 × 12 on a landscape window, 12 × 16 otherwise.
    static Size gridSizeForWindow(const Size& winSize);

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onEnter() override;
    void onExit() override;
    void orderScenes() override;

protected:
    ~TransitionPageTurn() override;

    NodeGrid* _inSceneProxy = nullptr;   // retained
    NodeGrid* _outSceneProxy = nullptr;  // retained
    bool _back = false;
};

}  // namespace cairn
