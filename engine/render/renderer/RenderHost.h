#pragma once
// What the renderer and the textures ask of the frame that drives them:
// the renderer and texture cache in use, the content scale, the matrix
// stacks and the camera being visited. The scene graph, its text and its
// views reach the Director's other services here too (the window and its
// view, the projection, the running scene), so that only the Director's
// own folder sees the Director. The Director implements it (with the
// frame's part, FrameHost) and installs itself when the program starts;
// without a host, callers below the scene graph do without (a lower tier's
// own tests). The scene graph's code relies on the host: every program
// that links the graph tier keeps the Director's file (engine/CMakeLists.txt).
#include <atomic>
#include <cstddef>
#include <string>

#include "base/Geometry.h"
#include "base/Mat4.h"
#include "core/FrameHost.h"
#include "renderer/MatrixStack.h"

namespace cairn {

class ActionManager;
class Director;
class EventDispatcher;
class GLProgramState;
class GLView;
class Node;
class Renderer;
class Scene;
class TextureCache;

enum class MATRIX_STACK_TYPE {
    MATRIX_STACK_MODELVIEW = 0,
    MATRIX_STACK_PROJECTION = 1,
    MATRIX_STACK_TEXTURE = 2,
};

// The Director's projection of the window (Director::Projection).
enum class DirectorProjection {
    _2D = 0,
    _3D = 1,
    CUSTOM = 2,
    DEFAULT = _3D,
};

// Why the animation interval changes (Director::SetIntervalReason); the
// application ignores it.
enum class AnimationIntervalReason : char {
    BY_GAME = 0,
    BY_ENGINE = 1,
    BY_SYSTEM = 2,
    BY_SCENE_CHANGE = 3,
    BY_DIRECTOR_PAUSE = 4,
};

// The names of two of the Director's custom events (Director::EVENT_*).
constexpr const char kDirectorEventProjectionChanged[] = "director_projection_changed";
constexpr const char kDirectorEventAfterDraw[] = "director_after_draw";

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

    // The visible part of the design resolution, and the eye's distance
    // of the 3D projection.
    virtual Size getVisibleSize() = 0;
    virtual Vec2 getVisibleOrigin() = 0;
    virtual float getZEye() = 0;

    // The running Director's model-view stack, the one the matrix calls
    // below reach with MATRIX_STACK_MODELVIEW. Every node's visit pushes and
    // pops it, so the Director publishes it once (and withdraws it when it
    // goes); before that, the host finds it (making the Director, as a
    // matrix call would).
    static MatrixStack& modelViewStack() {
        // Atomic because the Director may be made on another thread; an
        // acquire load costs a plain load where the visit runs.
        MatrixStack* stack = s_modelViewStack.load(std::memory_order_acquire);
        return stack ? *stack : s_renderHost->getModelViewStack();
    }
    static void publishModelViewStack(MatrixStack* stack) { s_modelViewStack.store(stack, std::memory_order_release); }
    virtual MatrixStack& getModelViewStack() = 0;

    virtual void pushMatrix(MATRIX_STACK_TYPE type) = 0;
    virtual void popMatrix(MATRIX_STACK_TYPE type) = 0;
    virtual void loadIdentityMatrix(MATRIX_STACK_TYPE type) = 0;
    virtual void loadMatrix(MATRIX_STACK_TYPE type, const Mat4& mat) = 0;
    virtual void multiplyMatrix(MATRIX_STACK_TYPE type, const Mat4& mat) = 0;
    virtual const Mat4& getMatrix(MATRIX_STACK_TYPE type) = 0;
    virtual void pushProjectionMatrix(size_t index) = 0;
    virtual void popProjectionMatrix(size_t index) = 0;
    virtual void loadProjectionMatrix(const Mat4& mat, size_t index) = 0;
    virtual const Mat4& getProjectionMatrix(size_t index) = 0;
    virtual size_t getProjectionMatrixStackSize() = 0;
    virtual void resetMatrixStack() = 0;
    virtual DirectorProjection getProjection() = 0;
    virtual void setProjection(DirectorProjection projection) = 0;
    virtual void setViewport() = 0;

    // The Director itself (a node keeps it for the code of higher tiers),
    // its action manager and its event dispatcher.
    virtual Director* getDirector() = 0;
    virtual ActionManager* getActionManager() = 0;
    virtual EventDispatcher* getEventDispatcher() = 0;
    virtual Scene* getRunningScene() = 0;

    // The GL view; peekOpenGLView does not make the Director.
    virtual GLView* getOpenGLView() = 0;
    virtual GLView* peekOpenGLView() = 0;
    // The view's frame size in pixels (zero without a view), its scissor
    // box and its keyboard; without a view the last two do nothing.
    virtual Size getFrameSize() = 0;
    virtual void setScissorInPoints(float x, float y, float w, float h) = 0;
    virtual void setIMEKeyboardState(bool open) = 0;
    // The view's design resolution changed: the window takes its size and
    // the projection is set up again.
    virtual void designResolutionChanged(const Size& designSize) = 0;

    // What the view's display link drives.
    virtual bool isValid() = 0;
    virtual void mainLoop(float dt) = 0;
    virtual void drawScene() = 0;
    virtual bool isValidAnimationInterval(float interval) = 0;

    // The system-font switches of bitmap-font labels.
    virtual bool getUseSystemFont() = 0;
    virtual const std::string& getUseBMFFilter() = 0;
    virtual int getTTFFontSzie() = 0;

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
    static std::atomic<MatrixStack*> s_modelViewStack;
};

}  // namespace cairn
