#pragma once
// Draws a nested render queue at its own place in the order. Scopes whose
// commands must be drawn together (clipping, render-to-texture, grids) queue
// one, push its queue id on the Renderer while their children are visited
// and pop it afterwards.

#include <vector>

#include "base/Ref.h"
#include "renderer/RenderCommand.h"

namespace cairn {

class Renderer;

// The Renderer's pool of queue ids for group commands. Ids come back through
// releaseGroupID; their queues stay allocated for the Renderer's life. Each
// group command keeps its manager alive, so a node that outlives the
// Renderer (a script's object freed after the Director ended) gives its id
// back to the manager alone; the Renderer's death leaves the manager without
// one, and it then hands out the main queue's id 0.
class GroupCommandManager : public Ref {
public:
    explicit GroupCommandManager(Renderer* renderer);
    ~GroupCommandManager() override;

    int getGroupID();
    void releaseGroupID(int groupID);
    // Called by the dying Renderer.
    void forgetRenderer() { _renderer = nullptr; }

protected:
    Renderer* _renderer;
    std::vector<int> _groupMapping;
};

class GroupCommand : public RenderCommand {
public:
    // Takes its id from the Director's renderer, which must exist.
    GroupCommand();
    // Takes its id from the given renderer.
    explicit GroupCommand(Renderer* renderer);
    ~GroupCommand() override;

    // Stores the order and takes an id again (the same one, unless another
    // group released one in between).
    void init(float globalOrder);
    int getRenderQueueID() const { return _renderQueueID; }

protected:
    GroupCommandManager* _manager = nullptr;
    int _renderQueueID = 0;
};

}  // namespace cairn
