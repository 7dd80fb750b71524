#pragma once
// What the renderer, the programs and the textures ask of the frame that
// drives them: the renderer and texture cache in use, the content scale,
// the frame clock, the matrix stacks, and two things of the scene being
// drawn, answered as values: the view of the camera being visited and the
// program state of a material's target. The Director implements it (with
// the frame's part, FrameHost, and the scene graph's, SceneHost) and
// installs itself when the program starts; without a host, callers here do
// without (this tier's own tests).
#include <atomic>

#include "base/Mat4.h"
#include "core/FrameHost.h"
#include "renderer/MatrixStack.h"

namespace cairn {

class GLProgramState;
class Ref;
class Renderer;
class TextureCache;

class RenderHost : public FrameHost {
public:
    // The installed host, or null.
    static RenderHost* get() { return s_renderHost; }
    static void install(RenderHost* host) {
        s_renderHost = host;
        FrameHost::install(host);
    }

    virtual Renderer* getRenderer() = 0;
    virtual TextureCache* getTextureCache() = 0;
    virtual float getContentScaleFactor() = 0;
    // The frame count and the nominal frame interval (the shaders' clock).
    virtual unsigned int getTotalFrames() = 0;
    virtual float getAnimationInterval() = 0;

    // The running Director's matrix stacks. Every node's visit pushes and
    // pops the model-view one, so the Director publishes them once (and
    // withdraws them when it goes); before that, the host finds them
    // (making the Director, as a matrix call on it would). Null only
    // without a host.
    static MatrixStacks* matrixStacks() {
        // Atomic because the Director may be made on another thread; an
        // acquire load costs a plain load where the visit runs.
        MatrixStacks* stacks = s_matrixStacks.load(std::memory_order_acquire);
        if (stacks) return stacks;
        return s_renderHost ? &s_renderHost->getMatrixStacks() : nullptr;
    }
    static void publishMatrixStacks(MatrixStacks* stacks) { s_matrixStacks.store(stacks, std::memory_order_release); }
    virtual MatrixStacks& getMatrixStacks() = 0;

    // The view matrix (the inverse of its node-to-world transform) of the
    // camera being visited; false when no camera is being visited.
    virtual bool getVisitingCameraView(Mat4* view) = 0;
    // The program state of a material's target (a scene-graph node, which
    // this tier knows only as a Ref); null for anything else.
    virtual GLProgramState* getTargetProgramState(Ref* target) = 0;

protected:
    ~RenderHost() override = default;

private:
    static RenderHost* s_renderHost;
    static std::atomic<MatrixStacks*> s_matrixStacks;
};

}  // namespace cairn
