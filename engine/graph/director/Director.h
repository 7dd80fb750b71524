#pragma once
// The engine's single coordinator: it owns the Scheduler, the action
// manager, the event dispatcher, the renderer and the console, keeps the
// scene stack and the matrix stacks, and runs one frame each time the
// platform's display link calls mainLoop.

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "base/Geometry.h"
#include "base/Mat4.h"
#include "base/Ref.h"
#include "base/Types.h"
#include "base/Vec2.h"
#include "base/Vector.h"
#include "renderer/MatrixStack.h"
#include "scene2d/Scene.h"
#include "scene2d/SceneHost.h"

namespace cairn {

class ActionManager;
class Console;
class EventCustom;
class EventDispatcher;
class GLView;
class LabelAtlas;
class Node;
class Renderer;
class TextureCache;
namespace experimental {
class FrameBuffer;
}
class Scheduler;

class Director : public Ref {
public:
    static const char* EVENT_BEFORE_SET_NEXT_SCENE;
    static const char* EVENT_AFTER_SET_NEXT_SCENE;
    static const char* EVENT_PROJECTION_CHANGED;
    static const char* EVENT_BEFORE_DRAW;
    static const char* EVENT_AFTER_DRAW;
    static const char* EVENT_AFTER_VISIT;
    static const char* EVENT_BEFORE_UPDATE;
    static const char* EVENT_AFTER_UPDATE;
    static const char* EVENT_RESET;

    using Projection = DirectorProjection;

    // Why the animation interval changes; the application ignores it here.
    using SetIntervalReason = AnimationIntervalReason;

    static Director* getInstance();
    // Subsystems of the tiers above that live as long as the Director join
    // here when they start; the Director's destruction ends them, the last
    // joined first. A subsystem made again joins again.
    static void addTeardown(void (*teardown)());
    // The Director if one exists; never makes one.
    static Director* peekInstance();

    Director();
    ~Director() override;
    bool init();
    void setDefaultValues();

    // ---- owned services
    // The scheduler and the action manager are never null (a null one is
    // refused); the scheduler updates the action manager, and an exchange of
    // either moves that update.
    Scheduler* getScheduler() const { return _scheduler; }
    void setScheduler(Scheduler* scheduler);
    ActionManager* getActionManager() const { return _actionManager; }
    void setActionManager(ActionManager* actionManager);
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    void setEventDispatcher(EventDispatcher* dispatcher);
    Renderer* getRenderer() const { return _renderer; }
    TextureCache* getTextureCache() const { return _textureCache; }
    Console* getConsole() const { return _console; }

    GLView* getOpenGLView() { return _openGLView; }
    void setOpenGLView(GLView* openGLView);

    // ---- frames and animation
    // One pass: queued console requests; then a pending end or restart, or
    // else one frame: "director_before_update", the Scheduler and
    // "director_after_update" (all three skipped while paused), renderer
    // clear, "director_before_draw", the pending scene switch, the running
    // scene rendered once per visible camera, "director_after_visit", the
    // notification node, renderer flush, "director_after_draw", buffer swap,
    // and last the current autorelease pool drained. A pass (or a
    // drawScene) asked for from inside the frame's visit or render, a draw
    // handler's, is refused with a log line: it would clear the queues the
    // frame is walking and drain what the visit still uses.
    void mainLoop();
    // The display link's form: `dt` is this frame's time, the clock is not
    // read. A `dt` that is negative or not finite is refused (logged once)
    // and the clock's time is used.
    void mainLoop(float dt);
    void drawScene();

    virtual void startAnimation() { startAnimation(SetIntervalReason::BY_ENGINE); }
    virtual void startAnimation(SetIntervalReason reason);
    void stopAnimation();
    // The interval is in seconds, above 0 and at most kMaxAnimationInterval;
    // another is refused (logged) and the old interval stays.
    static constexpr float kMaxAnimationInterval = 60.0f;
    static bool isValidAnimationInterval(float interval);
    virtual void setAnimationInterval(float interval) { setAnimationInterval(interval, SetIntervalReason::BY_GAME); }
    virtual void setAnimationInterval(float interval, SetIntervalReason reason);
    float getAnimationInterval() const { return _animationInterval; }

    void pause();
    void resume();
    bool isPaused() const { return _paused; }
    bool isValid() const { return !_invalid; }
    float getDeltaTime() const { return _deltaTime; }
    unsigned int getTotalFrames() const { return _totalFrames; }
    float getFrameRate() const { return _frameRate; }
    void setNextDeltaTimeZero(bool nextDeltaTimeZero) { _nextDeltaTimeZero = nextDeltaTimeZero; }
    bool isNextDeltaTimeZero() const { return _nextDeltaTimeZero; }

    // Drops cached data that can be loaded again: bitmap-font
    // configurations and font atlases, then (with a GL view) unused sprite
    // frames and textures, and the file utilities' full paths.
    void purgeCachedData();

    // Both take effect at the start of the next main-loop pass.
    void end();
    void restart();

    // ---- game settings read by label creation and the studio reader
    void setUseSystemFont(bool use) { _useSystemFont = use; }
    bool getUseSystemFont() const { return _useSystemFont; }
    void setUseBMFFiter(const std::string& filter) { _bmfontFilter = filter; }
    const std::string& getUseBMFFilter() const { return _bmfontFilter; }
    void setTTFFontSzie(int size) { _ttfFontSize = size; }
    int getTTFFontSzie() const { return _ttfFontSize; }

    // ---- scenes
    // These only choose the next scene; the switch (exit of the old scene,
    // enter of the new) happens in the next frame, before it draws.
    void runWithScene(Scene* scene);
    void pushScene(Scene* scene);
    void replaceScene(Scene* scene);
    void popScene();
    void popToRootScene();
    void popToSceneStackLevel(int level);
    Scene* getRunningScene() { return _runningScene; }
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }
    // The scene the next switch makes the running one; null when none is pending.
    Scene* getNextScene() const { return _nextScene; }
    void setNotificationNode(Node* node);
    Node* getNotificationNode() { return _notificationNode; }

    // ---- projection and GL defaults
    void setProjection(Projection projection);
    Projection getProjection() const { return _projection; }
    void setGLDefaultValues();
    void setAlphaBlending(bool on);
    void setDepthTest(bool on);
    void setViewport();
    void setClearColor(const Color4F& clearColor);
    void flushScene();
    float getZEye() const;

    // ---- matrix stacks
    void pushMatrix(MATRIX_STACK_TYPE type);
    void popMatrix(MATRIX_STACK_TYPE type);
    void loadIdentityMatrix(MATRIX_STACK_TYPE type);
    void loadMatrix(MATRIX_STACK_TYPE type, const Mat4& mat);
    void multiplyMatrix(MATRIX_STACK_TYPE type, const Mat4& mat);
    const Mat4& getMatrix(MATRIX_STACK_TYPE type) const;
    // The stack MATRIX_STACK_MODELVIEW names; it stays at one address for
    // the Director's life (a reset empties it in place).
    MatrixStack& getModelViewMatrixStack() { return _matrixStacks.modelView; }
    void resetMatrixStack();
    // Projection stacks are one per view drawn at once; more than this many
    // is refused.
    static constexpr size_t kMaxProjectionMatrixStacks = 16;
    void initProjectionMatrixStack(size_t stackCount);
    void pushProjectionMatrix(size_t index);
    void popProjectionMatrix(size_t index);
    void loadProjectionIdentityMatrix(size_t index);
    void loadProjectionMatrix(const Mat4& mat, size_t index);
    void multiplyProjectionMatrix(const Mat4& mat, size_t index);
    const Mat4& getProjectionMatrix(size_t index) const;
    size_t getProjectionMatrixStackSize() const { return _matrixStacks.projections.size(); }

    // ---- window and coordinates
    const Size& getWinSize() const { return _winSizeInPoints; }
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Rect getSafeAreaRect() const;
    // From the view's top-left design coordinates to GL coordinates and
    // back. Both need a GL view.
    Vec2 convertToGL(const Vec2& point);
    Vec2 convertToUI(const Vec2& point);
    void setContentScaleFactor(float scaleFactor);
    float getContentScaleFactor() const { return _contentScaleFactor; }

    // ---- statistics: frame rate, draw calls and vertices drawn at the
    // bottom left after the scene, from the embedded "/cc_fps_images".
    void setDisplayStats(bool displayStats) { _displayStats = displayStats; }
    bool isDisplayStats() const { return _displayStats; }
    float getSecondsPerFrame() const { return _secondsPerFrame; }

protected:
    void purgeDirector();
    void restartDirector();
    void reset();
    void setNextScene();
    void showStats();
    // Builds the three statistics labels (again, keeping their texts).
    void createStatsLabel();
    void releaseStatsLabels();
    void calculateDeltaTime();
    void calculateMPF();
    void initMatrixStack();
    // The stack of a kind, or of a projection index; null (with a log line)
    // for a kind or index that names none.
    MatrixStack* matrixStack(MATRIX_STACK_TYPE type);
    MatrixStack* projectionStack(size_t index);
    void dispatchDirectorEvent(EventCustom* event);

    bool _purgeDirectorInNextLoop = false;
    bool _restartDirectorInNextLoop = false;

    // Handed out once to the tiers below (RenderHost::matrixStacks), so it
    // stays at one address for the Director's life.
    MatrixStacks _matrixStacks;

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    EventCustom* _eventBeforeSetNextScene = nullptr;
    EventCustom* _eventAfterSetNextScene = nullptr;
    EventCustom* _eventAfterDraw = nullptr;
    EventCustom* _eventBeforeDraw = nullptr;
    EventCustom* _eventAfterVisit = nullptr;
    EventCustom* _eventBeforeUpdate = nullptr;
    EventCustom* _eventAfterUpdate = nullptr;
    EventCustom* _eventProjectionChanged = nullptr;
    EventCustom* _eventResetDirector = nullptr;

    float _deltaTime = 0.0f;
    bool _deltaTimePassedByCaller = false;
    GLView* _openGLView = nullptr;
    float _animationInterval = 0.0f;
    float _oldAnimationInterval = 0.0f;
    bool _displayStats = false;
    LabelAtlas* _FPSLabel = nullptr;
    LabelAtlas* _drawnBatchesLabel = nullptr;
    LabelAtlas* _drawnVerticesLabel = nullptr;
    // The counts the labels show now; they start with "000" and "00000".
    size_t _shownBatches = 0;
    size_t _shownVertices = 0;
    float _accumDt = 0.0f;
    float _frameRate = 0.0f;
    bool _paused = false;
    // From the visit to the end of the render.
    bool _drawing = false;
    bool _nestedFrameLogged = false;
    bool refusesNestedFrame(const char* caller);
    unsigned int _totalFrames = 0;
    unsigned int _frames = 0;
    float _secondsPerFrame = 1.0f;

    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;  // the stack holds it
    bool _sendCleanupToScene = false;
    Vector<Scene*> _scenesStack;

    std::chrono::steady_clock::time_point _lastUpdate;
    bool _nextDeltaTimeZero = false;
    Projection _projection = Projection::DEFAULT;
    Size _winSizeInPoints;
    float _contentScaleFactor = 1.0f;
    Node* _notificationNode = nullptr;
    Renderer* _renderer = nullptr;
    TextureCache* _textureCache = nullptr;
    experimental::FrameBuffer* _defaultFBO = nullptr;
    Console* _console = nullptr;
    bool _isStatusLabelUpdated = true;
    std::thread::id _engineThreadId;
    bool _invalid = true;

    bool _useSystemFont = false;
    std::string _bmfontFilter = "fnt_num";
    int _ttfFontSize = 25;

    // The view's change of design resolution reaches the window size and
    // the statistics through the Director's host.
    friend class DirectorHost;
};

}  // namespace cairn
