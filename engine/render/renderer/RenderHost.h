#pragma once
// What the renderer and the textures ask of the frame that drives them:
// the renderer and texture cache in use, the content scale, the matrix
// stacks and the camera being visited. The Director implements it (with
// the frame's part, FrameHost) and installs itself when the program starts;
// without a host, callers do without (a lower tier's own tests).
#include <cstddef>

#include "base/Geometry.h"
#include "base/Mat4.h"
#include "core/FrameHost.h"

namespace cairn {

class GLProgramState;
class Node;
class Renderer;
class TextureCache;

enum class MATRIX_STACK_TYPE {
    MATRIX_STACK_MODELVIEW = 0,
    MATRIX_STACK_PROJECTION = 1,
    MATRIX_STACK_TEXTURE = 2,
};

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
    // The window's size in points and in pixels; zero before there is one.
    virtual Size getWinSize() = 0;
    virtual Size getWinSizeInPixels() = 0;
    // The frame count and the nominal frame interval (the shaders' clock).
    virtual unsigned int getTotalFrames() = 0;
    virtual float getAnimationInterval() = 0;

    virtual void pushMatrix(MATRIX_STACK_TYPE type) = 0;
    virtual void popMatrix(MATRIX_STACK_TYPE type) = 0;
    virtual void loadIdentityMatrix(MATRIX_STACK_TYPE type) = 0;
    virtual const Mat4& getMatrix(MATRIX_STACK_TYPE type) = 0;
    virtual const Mat4& getProjectionMatrix(size_t index) = 0;
    virtual size_t getProjectionMatrixStackSize() = 0;
    virtual void resetMatrixStack() = 0;

    // The view matrix (the inverse of its node-to-world transform) of the
    // camera being visited; false when no camera is being visited.
    virtual bool getVisitingCameraView(Mat4* view) = 0;
    // The program state of a node (a material's target); the scene graph
    // defines nodes, the renderer only points at them.
    virtual GLProgramState* getNodeProgramState(Node* node) = 0;

protected:
    ~RenderHost() override = default;

private:
    static RenderHost* s_renderHost;
};

}  // namespace cairn
