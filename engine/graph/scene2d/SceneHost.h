#pragma once
// What the scene graph, its actions, text, menus and views ask of the
// Director, so that only the Director's own folder sees the Director: the
// window and its view, the projection, the running scene, the action manager
// and event dispatcher a node keeps, the display link's calls and the
// system-font switches of labels. The renderer's part (RenderHost) and the
// frame's (FrameHost) come with it. The Director implements it and installs
// itself when the program starts; the scene graph's code relies on it: every
// program that links the graph tier keeps the Director's file
// (engine/CMakeLists.txt).
#include <string>

#include "base/Geometry.h"
#include "renderer/RenderHost.h"

namespace cairn {

class ActionManager;
class Director;
class EventDispatcher;
class GLView;
class Scene;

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

class SceneHost : public RenderHost {
public:
    // The installed host; the Director's from the start of the program.
    static SceneHost* get() { return s_sceneHost; }
    static void install(SceneHost* host) {
        s_sceneHost = host;
        RenderHost::install(host);
    }

    // The stack every node's visit pushes its model-view on: handed out
    // once by the Director (RenderHost::matrixStacks), never a call per node.
    static MatrixStacks& matrices() { return *RenderHost::matrixStacks(); }
    static MatrixStack& modelViewStack() { return matrices().modelView; }

    // The window's size in points and in pixels; zero before there is one.
    virtual Size getWinSize() = 0;
    virtual Size getWinSizeInPixels() = 0;
    // The visible part of the design resolution, and the eye's distance
    // of the 3D projection.
    virtual Size getVisibleSize() = 0;
    virtual Vec2 getVisibleOrigin() = 0;
    virtual float getZEye() = 0;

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

protected:
    ~SceneHost() override = default;

private:
    static SceneHost* s_sceneHost;
};

}  // namespace cairn
