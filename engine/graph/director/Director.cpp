/*
 * Runs the engine's frame: a tick works out a time step, updates the scheduler, brings in a
 * pending scene, visits the scene graph, renders it and swaps the buffers. Calls such as pushScene
 * and popScene note which scene comes next; drawScene makes the change between update and draw. In
 * the same way end and restart set flags that the next mainLoop acts on. DirectorHost offers the
 * Director to lower layers through SceneHost and is installed by a static object at program start.
 * Teardown order matters: reset and the destructor stop threads and drop users before what they
 * use.
 */
#include "director/Director.h"

#include <atomic>
#include <cmath>
#include <new>

#include "scene2d/ActionManager.h"
#include "base/AutoreleasePool.h"
#include "base/Finite.h"
#include "base/Log.h"
#include "base/Vec4.h"
#include "core/AsyncTaskPool.h"
#include "core/Configuration.h"
#include "core/Console.h"
#include "director/ConsoleCommands.h"
#include "core/EventCustom.h"
#include "scene2d/EventDispatcher.h"
#include "core/Scheduler.h"
#include "core/ScriptSupport.h"
#include "core/UserDefault.h"
#include "director/ccFPSImages.h"
#include "view/Application.h"
#include "view/DirectorCaller.h"
#include "files/Decrypt.h"
#include "files/FileUtils.h"
#include "view/GLView.h"
#include "image/Image.h"
#include "platform/GL.h"
#include "renderer/FrameBuffer.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/AnimationCache.h"
#include "scene2d/Camera.h"
#include "scene2d/DrawingPrimitives.h"
#include "scene2d/Scene.h"
#include "scene2d/SpriteFrameCache.h"
#include "director/TransitionScene.h"
#include "text/FontAtlasCache.h"
#include "text/FontFNT.h"
#include "text/FontFreeType.h"
#include "text/LabelAtlas.h"
#include "base/MathBase.h"

namespace cairn {

namespace {
// Worker threads post to the main thread through the Director's scheduler,
// so the shared Director is published once it is whole, and read from any
// thread. The one being initialised answers calls made from inside its init.
std::atomic<Director*> s_SharedDirector{nullptr};
std::atomic<Director*> s_DirectorInInit{nullptr};
// 2 × tan 30°: a 60° field of view shows the window height at depth 0.
constexpr float kDirectorFovFactor = 1.1547005f;
}  // namespace

// The frame's, the renderer's and the scene graph's view of the Director
// (FrameHost.h, RenderHost.h, SceneHost.h). It asks for the Director afresh
// each time, so it also makes the Director on first use, as a call on the
// Director itself would.
class DirectorHost final : public SceneHost {
public:
    // The forwarding methods here share one pattern: ask running() and, if no Director could be
    // made, do nothing or answer with a neutral value such as null, a zero size, a scale of 1 or
    // the point unchanged. Code that uses the pointers must allow for null.
    Scheduler* getScheduler() override {
        Director* director = running();
        return director ? director->getScheduler() : nullptr;
    }
    void dispatchEvent(Event* event) override {
        if (EventDispatcher* dispatcher = eventDispatcher()) dispatcher->dispatchEvent(event);
    }
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) override {
        if (EventDispatcher* dispatcher = eventDispatcher())
            dispatcher->addEventListenerWithFixedPriority(listener, fixedPriority);
    }
    void removeEventListener(EventListener* listener) override {
        if (EventDispatcher* dispatcher = eventDispatcher()) dispatcher->removeEventListener(listener);
    }
    Vec2 convertToGL(const Vec2& point) override {
        Director* director = running();
        return director ? director->convertToGL(point) : point;
    }
    Renderer* getRenderer() override {
        Director* director = running();
        return director ? director->getRenderer() : nullptr;
    }
    TextureCache* getTextureCache() override {
        Director* director = running();
        return director ? director->getTextureCache() : nullptr;
    }
    float getContentScaleFactor() override {
        Director* director = running();
        return director ? director->getContentScaleFactor() : 1.0f;
    }
    Size getWinSize() override {
        Director* director = running();
        return director ? director->getWinSize() : Size::ZERO;
    }
    Size getWinSizeInPixels() override {
        Director* director = running();
        return director ? director->getWinSizeInPixels() : Size::ZERO;
    }
    unsigned int getTotalFrames() override {
        Director* director = running();
        return director ? director->getTotalFrames() : 0;
    }
    float getAnimationInterval() override {
        Director* director = running();
        return director ? director->getAnimationInterval() : 0.0f;
    }
    MatrixStacks& getMatrixStacks() override {
        // Only when no Director could be made: pushes and pops still
        // balance, on stacks nothing reads.
        static MatrixStacks none;
        Director* director = running();
        return director ? director->_matrixStacks : none;
    }
    // The view matrix is the inverse of the camera's world transform: a camera moved 100 to the
    // right makes the world appear moved 100 to the left. With no camera visiting, the result is
    // false and *view is left as it was, so test the result before reading it.
    bool getVisitingCameraView(Mat4* view) override {
        Camera* camera = Camera::getVisitingCamera();
        if (!camera) return false;
        *view = camera->getNodeToWorldTransform().getInversed();
        return true;
    }
    GLProgramState* getTargetProgramState(Ref* target) override {
        auto* node = dynamic_cast<Node*>(target);
        return node ? node->getGLProgramState() : nullptr;
    }

    Size getVisibleSize() override {
        Director* director = running();
        return director ? director->getVisibleSize() : Size::ZERO;
    }
    Vec2 getVisibleOrigin() override {
        Director* director = running();
        return director ? director->getVisibleOrigin() : Vec2::ZERO;
    }
    float getZEye() override {
        Director* director = running();
        return director ? director->getZEye() : 0.0f;
    }
    DirectorProjection getProjection() override {
        Director* director = running();
        return director ? director->getProjection() : DirectorProjection::DEFAULT;
    }
    void setProjection(DirectorProjection projection) override {
        if (Director* director = running()) director->setProjection(projection);
    }
    void setViewport() override {
        if (Director* director = running()) director->setViewport();
    }
    Director* getDirector() override { return running(); }
    ActionManager* getActionManager() override {
        Director* director = running();
        return director ? director->getActionManager() : nullptr;
    }
    EventDispatcher* getEventDispatcher() override { return eventDispatcher(); }
    Scene* getRunningScene() override {
        Director* director = running();
        return director ? director->getRunningScene() : nullptr;
    }
    GLView* getOpenGLView() override {
        Director* director = running();
        return director ? director->getOpenGLView() : nullptr;
    }
    // Unlike getOpenGLView, this never makes a Director. With none running it answers null, so it
    // can be asked before start or after shutdown without bringing the engine up.
    GLView* peekOpenGLView() override {
        Director* director = Director::peekInstance();
        return director ? director->getOpenGLView() : nullptr;
    }
    Size getFrameSize() override {
        GLView* view = getOpenGLView();
        return view ? view->getFrameSize() : Size::ZERO;
    }
    void setScissorInPoints(float x, float y, float w, float h) override {
        if (GLView* view = getOpenGLView()) view->setScissorInPoints(x, y, w, h);
    }
    void setIMEKeyboardState(bool open) override {
        if (GLView* view = getOpenGLView()) view->setIMEKeyboardState(open);
    }
    void designResolutionChanged(const Size& designSize) override {
        Director* director = running();
        if (!director) return;
        // The size has to be stored before setProjection runs, because the viewport, the aspect
        // ratio and the eye distance are worked out from _winSizeInPoints. Passing the current
        // projection keeps its kind and only rebuilds it for the new size.
        director->_winSizeInPoints = designSize;
        // The statistics labels are placed from the view's visible origin, so they are made again
        // at the next showStats.
        director->_isStatusLabelUpdated = true;
        director->setProjection(director->getProjection());
    }
    bool isValid() override {
        Director* director = running();
        return director && director->isValid();
    }
    void mainLoop(float dt) override {
        if (Director* director = running()) director->mainLoop(dt);
    }
    void drawScene() override {
        if (Director* director = running()) director->drawScene();
    }
    bool isValidAnimationInterval(float interval) override { return Director::isValidAnimationInterval(interval); }
    bool getUseSystemFont() override {
        Director* director = running();
        return director && director->getUseSystemFont();
    }
    const std::string& getUseBMFFilter() override {
        // The method returns a reference, so the fallback has to outlive the call; a local string
        // would leave the caller with a dangling reference.
        static const std::string none;
        Director* director = running();
        return director ? director->getUseBMFFilter() : none;
    }
    int getTTFFontSzie() override {
        Director* director = running();
        return director ? director->getTTFFontSzie() : 0;
    }

private:
    // Every node's visit pushes and pops a matrix here: the running
    // Director is read without the call that would make one, which only
    // the first use needs.
    static Director* running() {
        Director* director = s_SharedDirector.load(std::memory_order_acquire);
        return director ? director : Director::getInstance();
    }
    static EventDispatcher* eventDispatcher() {
        Director* director = running();
        return director ? director->getEventDispatcher() : nullptr;
    }
};

namespace {
DirectorHost s_directorHost;

// The list is a static inside a function, so it is built on first use. A static object in another
// source file can then register a teardown before this file's own statics have been constructed.
std::vector<void (*)()>& teardowns() {
    static std::vector<void (*)()> list;
    return list;
}

void runTeardowns() {
    std::vector<void (*)()> list;
    // Swapping the list out first means each registered entry runs once, and a teardown that
    // registers another one adds to a fresh list instead of upsetting this loop. Entries run in
    // reverse: A, B, C registered in that order run as C, B, A, so later ones go before those they
    // may build on.
    list.swap(teardowns());
    for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)();
}

// The Director joins the tiers below it when the program starts: it becomes
// their host and adds its commands to the console.
struct DirectorJoins {
    DirectorJoins() {
        // s_directorHost is defined earlier in this same file, so it is constructed before its
        // address is handed out here.
        SceneHost::install(&s_directorHost);
        Console::addCommandProvider(addEngineConsoleCommands);
    }
} s_directorJoins;
}  // namespace

const char* Director::EVENT_BEFORE_SET_NEXT_SCENE = "director_before_set_next_scene";
const char* Director::EVENT_AFTER_SET_NEXT_SCENE = "director_after_set_next_scene";
const char* Director::EVENT_PROJECTION_CHANGED = kDirectorEventProjectionChanged;
const char* Director::EVENT_AFTER_DRAW = kDirectorEventAfterDraw;
const char* Director::EVENT_BEFORE_DRAW = "director_before_draw";
const char* Director::EVENT_AFTER_VISIT = "director_after_visit";
const char* Director::EVENT_BEFORE_UPDATE = "director_before_update";
const char* Director::EVENT_AFTER_UPDATE = "director_after_update";
const char* Director::EVENT_RESET = "director_reset";

void Director::addTeardown(void (*teardown)()) {
    // A null entry is dropped here because runTeardowns calls what it finds without checking.
    // Duplicates are kept, so a function added twice runs twice.
    if (teardown) teardowns().push_back(teardown);
}
Director* Director::peekInstance() { return s_SharedDirector.load(std::memory_order_acquire); }

Director* Director::getInstance() {
    if (Director* director = s_SharedDirector.load(std::memory_order_acquire)) return director;
    // While init runs, s_SharedDirector is still null. A constructor called from init that asks
    // for the Director gets the half-built one from here; without this line it would make a second
    // Director and recurse.
    if (Director* director = s_DirectorInInit.load(std::memory_order_relaxed)) return director;
    auto* director = new (std::nothrow) Director();
    if (!director) return nullptr;
    s_DirectorInInit.store(director, std::memory_order_relaxed);
    director->init();
    s_DirectorInInit.store(nullptr, std::memory_order_relaxed);
    // The release store pairs with the acquire loads in getInstance, peekInstance and running(): a
    // thread that sees the pointer also sees everything init wrote. It must therefore stay after
    // init().
    s_SharedDirector.store(director, std::memory_order_release);
    // Lower layers receive the address of the stacks, not a copy. That address has to stay valid
    // until the destructor publishes null.
    RenderHost::publishMatrixStacks(&director->_matrixStacks);
    return director;
}

Director::Director() {}

bool Director::init() {
    // A second init (scripts can call it) would drop the scheduler, the
    // dispatcher, the renderer and the scenes of the running Director.
    if (_renderer) {
        cairn::log("Director: already initialised; init ignored");
        return false;
    }
    // Configuration is read first, which settles _animationInterval and _projection before a view
    // or startAnimation uses them.
    setDefaultValues();

    _runningScene = nullptr;
    _nextScene = nullptr;
    _notificationNode = nullptr;
    _scenesStack.reserve(15);
    _accumDt = 0.0f;
    _frameRate = 0.0f;
    _totalFrames = 0;
    _lastUpdate = std::chrono::steady_clock::now();
    _secondsPerFrame = 1.0f;
    _frames = 0;
    _paused = false;
    _purgeDirectorInNextLoop = false;
    _restartDirectorInNextLoop = false;
    _invalid = false;
    _winSizeInPoints = Size::ZERO;
    _openGLView = nullptr;
    _contentScaleFactor = 1.0f;

    _console = new (std::nothrow) Console();

    _scheduler = new (std::nothrow) Scheduler();
    _actionManager = new (std::nothrow) ActionManager();
    // The action manager gets its time from the scheduler, so actions advance inside
    // _scheduler->update and stand still while the Director is paused. The scheduler keeps only a
    // raw pointer, which is why setActionManager and setScheduler undo this registration before
    // they release anything.
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);

    _eventDispatcher = new (std::nothrow) EventDispatcher();
    // Each event object is made once and dispatched again every time its moment comes round, so a
    // frame allocates no events of its own. Its user data is this Director, which lets a listener
    // reach it without a lookup.
    auto makeEvent = [this](const char* name) {
        auto* event = new (std::nothrow) EventCustom(name);
        event->setUserData(this);
        return event;
    };
    _eventBeforeSetNextScene = makeEvent(EVENT_BEFORE_SET_NEXT_SCENE);
    _eventAfterSetNextScene = makeEvent(EVENT_AFTER_SET_NEXT_SCENE);
    _eventAfterDraw = makeEvent(EVENT_AFTER_DRAW);
    _eventBeforeDraw = makeEvent(EVENT_BEFORE_DRAW);
    _eventAfterVisit = makeEvent(EVENT_AFTER_VISIT);
    _eventBeforeUpdate = makeEvent(EVENT_BEFORE_UPDATE);
    _eventAfterUpdate = makeEvent(EVENT_AFTER_UPDATE);
    _eventProjectionChanged = makeEvent(EVENT_PROJECTION_CHANGED);
    _eventResetDirector = makeEvent(EVENT_RESET);

    initMatrixStack();
    _textureCache = new (std::nothrow) TextureCache();
    _renderer = new (std::nothrow) Renderer();
    // Commands point into the nodes that queued them and into what those
    // draw with (program states, textures, materials, meshes, buffers):
    // their last release waits for the render that reads them.
    setRefLastReleaseHook(&Renderer::holdIfQueued);
    // Paired with RenderState::finalize in reset. restartDirector has to call initialize again
    // because it goes through reset.
    RenderState::initialize();
    return true;
}

Director::~Director() {
    // The labels draw with a texture from the texture cache, so they go before the cache does.
    releaseStatsLabels();
    CC_SAFE_RELEASE(_runningScene);
    CC_SAFE_RELEASE(_notificationNode);
    CC_SAFE_RELEASE(_scheduler);
    CC_SAFE_RELEASE(_actionManager);
    for (EventCustom* event :
         {_eventBeforeSetNextScene, _eventAfterSetNextScene, _eventAfterDraw, _eventBeforeDraw, _eventAfterVisit,
          _eventBeforeUpdate, _eventAfterUpdate, _eventProjectionChanged, _eventResetDirector})
        CC_SAFE_RELEASE(event);
    CC_SAFE_RELEASE_NULL(_defaultFBO);
    if (_textureCache) {
        // The loading thread has to finish before the cache is released, or it could still be
        // working for an object that is gone. After purgeDirector the pointer is already null,
        // since reset did both steps, and this block is skipped.
        _textureCache->waitForQuit();
        CC_SAFE_RELEASE_NULL(_textureCache);
    }
    delete _renderer;
    _renderer = nullptr;
    CC_SAFE_RELEASE(_console);
    CC_SAFE_RELEASE(_eventDispatcher);
    Configuration::destroyInstance();
    // Registered teardowns run while peekInstance still returns this Director, but its members
    // have been released by now. A teardown must not use the scheduler, renderer or dispatcher
    // through it.
    runTeardowns();
    // compare_exchange_strong writes the value it found into its first argument when the
    // comparison fails, so it needs a local variable rather than this. The comparison makes sure
    // that a Director which is not the shared one leaves the shared pointer and the published
    // stacks alone.
    Director* self = this;
    if (s_SharedDirector.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel))
        RenderHost::publishMatrixStacks(nullptr);
}

void Director::setDefaultValues() {
    Configuration* conf = Configuration::getInstance();

    const double fps = conf->getValue("cairn.fps", Value(60)).asDouble();
    // The setting is in frames per second and the interval in seconds: 60 becomes 1/60, about
    // 0.0167. Both fields get it, so the interval that resume would restore starts out equal to
    // the running one.
    _oldAnimationInterval = _animationInterval = static_cast<float>(1.0 / fps);

    _displayStats = conf->getValue("cairn.display_fps", Value(false)).asBool();

    // A string that matches none of the three names leaves _projection as it was. The pixel format
    // below works the same way: an unknown name leaves the Texture2D default untouched.
    const std::string projection = conf->getValue("cairn.gl.projection", Value("3d")).asString();
    if (projection == "3d")
        _projection = Projection::_3D;
    else if (projection == "2d")
        _projection = Projection::_2D;
    else if (projection == "custom")
        _projection = Projection::CUSTOM;

    const std::string pngFormat = conf->getValue("cairn.texture.pixel_format_for_png", Value("rgba8888")).asString();
    if (pngFormat == "rgba8888")
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    else if (pngFormat == "rgba4444")
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    else if (pngFormat == "rgba5551")
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB5A1);

    Image::setPVRImagesHavePremultipliedAlpha(
        conf->getValue("cairn.texture.pvrv2_has_alpha_premultiplied", Value(false)).asBool());
}

// A scheduler keeps a raw pointer to what it updates: the action manager's
// per-frame update moves with each exchange, so that no scheduler is left
// updating a manager the Director let go of.
void Director::setScheduler(Scheduler* scheduler) {
    if (_scheduler == scheduler) return;
    // Every frame runs the scheduler.
    if (!scheduler) {
        cairn::log("Director: a null scheduler is refused");
        return;
    }
    // Retain the new one before releasing the old one, so that an object reachable only through
    // the old scheduler is not destroyed halfway through the exchange. The action update is taken
    // off the old scheduler while that scheduler is certain to exist.
    CC_SAFE_RETAIN(scheduler);
    if (_scheduler && _actionManager) _scheduler->unscheduleUpdate(_actionManager);
    CC_SAFE_RELEASE(_scheduler);
    _scheduler = scheduler;
    // Only the action manager's update is carried over. Other callbacks stay registered with the
    // old scheduler, which the Director no longer runs.
    if (_scheduler && _actionManager) _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);
}

void Director::setActionManager(ActionManager* actionManager) {
    if (_actionManager == actionManager) return;
    // Nodes take the Director's manager for their actions.
    if (!actionManager) {
        cairn::log("Director: a null action manager is refused");
        return;
    }
    CC_SAFE_RETAIN(actionManager);
    // This has to come before the release: if the Director held the last reference, the scheduler
    // would be left with a pointer to a destroyed manager and would call it in the next update.
    if (_scheduler && _actionManager) _scheduler->unscheduleUpdate(_actionManager);
    CC_SAFE_RELEASE(_actionManager);
    _actionManager = actionManager;
    if (_scheduler && _actionManager) _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);
}

void Director::setEventDispatcher(EventDispatcher* dispatcher) {
    if (_eventDispatcher == dispatcher) return;
    // Nodes register their listeners with the Director's dispatcher.
    if (!dispatcher) {
        cairn::log("Director: a null event dispatcher is refused");
        return;
    }
    // Listeners already registered stay with the old dispatcher; nothing here moves them to the
    // new one.
    CC_SAFE_RETAIN(dispatcher);
    CC_SAFE_RELEASE(_eventDispatcher);
    _eventDispatcher = dispatcher;
}

void Director::setOpenGLView(GLView* openGLView) {
    if (_openGLView == openGLView) return;
    // This queries the graphics driver, so the GL context has to be current before a view is
    // handed over.
    Configuration::getInstance()->gatherGPUInfo();
    CC_SAFE_RETAIN(openGLView);
    CC_SAFE_RELEASE(_openGLView);
    _openGLView = openGLView;
    // Taking the view away stops here. _winSizeInPoints keeps its last value, and the coordinate
    // conversions fall back on it while there is no view.
    if (!_openGLView) return;
    // The size has to be known before setGLDefaultValues, whose setProjection returns without
    // doing anything while width or height is 0.
    _winSizeInPoints = _openGLView->getDesignResolutionSize();
    _isStatusLabelUpdated = true;
    setGLDefaultValues();
    _renderer->initGLView();
    if (_eventDispatcher) _eventDispatcher->setEnabled(true);
    CC_SAFE_RELEASE(_defaultFBO);
    _defaultFBO = experimental::FrameBuffer::getOrCreateDefaultFBO(_openGLView);
    // The frame buffer is kept in a member across frames, so the Director takes its own reference.
    // The one for the previous view was released just above.
    CC_SAFE_RETAIN(_defaultFBO);
}

void Director::dispatchDirectorEvent(EventCustom* event) {
    if (_eventDispatcher) _eventDispatcher->dispatchEvent(event);
}

// ------------------------------------------------------------------ frames

bool Director::refusesNestedFrame(const char* caller) {
    // _drawing is set in drawScene from the physics step until the renderer has finished. A frame
    // started in that span would clear the command queue and change scenes under the visit in
    // progress. The message is logged once per Director, because the same mistake tends to come
    // back every frame.
    if (!_drawing) return false;
    if (!_nestedFrameLogged) {
        _nestedFrameLogged = true;
        cairn::log("%s: refused a frame started inside the frame's visit or render", caller);
    }
    return true;
}

void Director::mainLoop() {
    if (refusesNestedFrame("Director::mainLoop")) return;
    // Console requests that must work while the Scheduler is held (resume,
    // start, end) arrive here rather than through the Scheduler's queue.
    if (_console) _console->performQueuedDirectorRequests([this] { return _invalid || _paused; });
    // One tick does one thing: a purge, a restart or a frame. The purge is tested first, so it
    // wins if both were asked for. Both tests come before _invalid, so a stopped Director can
    // still be ended or restarted.
    if (_purgeDirectorInNextLoop) {
        // The flag is cleared before the call because purgeDirector finishes by releasing this
        // Director. Once it returns the object may be gone, so nothing after it may touch a
        // member.
        _purgeDirectorInNextLoop = false;
        purgeDirector();
    } else if (_restartDirectorInNextLoop) {
        _restartDirectorInNextLoop = false;
        restartDirector();
    } else if (!_invalid) {
        drawScene();
        // Autoreleased objects live until here, so something created during the update can still
        // be drawn in the same frame. Skipping this would let them pile up from frame to frame.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

void Director::mainLoop(float dt) {
    // 0 is a frame in which no time passes (tests and pauses use it).
    if (refusesNestedFrame("Director::mainLoop")) return;
    if (!(std::isfinite(dt) && dt >= 0)) {
        static bool logged = false;
        if (!logged) {
            logged = true;
            cairn::log("Director::mainLoop: refused a frame time that is negative or not finite (%f); the clock's is used",
                       dt);
        }
        mainLoop();
        return;
    }
    _deltaTime = dt;
    _deltaTimePassedByCaller = true;
    mainLoop();
}

void Director::calculateDeltaTime() {
    // A requested zero wins over a time passed to mainLoop(dt): the first frame after
    // startAnimation has step 0 even if the caller passed 0.016. The request is used up by one
    // frame.
    if (_nextDeltaTimeZero) {
        _deltaTime = 0;
        _nextDeltaTimeZero = false;
    } else if (!_deltaTimePassedByCaller) {
        const auto now = std::chrono::steady_clock::now();
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - _lastUpdate).count();
        // Nanoseconds to seconds, divided in double so that little is lost before the narrowing:
        // 16,666,667 ns gives about 0.0166667.
        _deltaTime = static_cast<float>(static_cast<double>(ns) / 1000.0 / 1000000.0);
        _lastUpdate = now;
    }
    if (_deltaTime < 0.0f) _deltaTime = 0.0f;
}

void Director::drawScene() {
    if (refusesNestedFrame("Director::drawScene")) return;
    calculateDeltaTime();

    // Input is polled before the update, so what the player just did can affect this frame and not
    // only the next. Polling continues while paused, which lets an input handler call resume.
    if (_openGLView) _openGLView->pollEvents();

    if (!_paused) {
        dispatchDirectorEvent(_eventBeforeUpdate);
        _scheduler->update(_deltaTime);
        dispatchDirectorEvent(_eventAfterUpdate);
    }

    // Commands left over from before are dropped before the visit queues this frame's. Without it,
    // old commands would be drawn again.
    _renderer->clear();
    experimental::FrameBuffer::clearAllFBOs();

    dispatchDirectorEvent(_eventBeforeDraw);

    // The scene changes after the update and before the visit. A replaceScene called from an
    // update therefore shows in the same frame, and no scene is removed while its own update or
    // visit is on the call stack.
    if (_nextScene) setNextScene();

    // Matched by the popMatrix below, so whatever the visit leaves on top of the model-view stack
    // is thrown away. An early return between the two would leave the stack one deeper each frame.
    pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);

    _drawing = true;
    if (_runningScene) {
        _runningScene->stepPhysicsAndNavigation(_deltaTime);
        _renderer->clearDrawStats();
        if (_openGLView) _openGLView->renderScene(_runningScene, _renderer);
        dispatchDirectorEvent(_eventAfterVisit);
    }

    // Visited after the scene and with the identity transform, so it does not follow the scene. It
    // is drawn even when no scene is running.
    if (_notificationNode) _notificationNode->visit(_renderer, Mat4::IDENTITY, 0);

    // A zero frame (the first after a start or resume) has no rate.
    _frameRate = _deltaTime > 0.0f ? 1.0f / _deltaTime : 0.0f;

    if (_displayStats) showStats();

    _renderer->render();
    // Lowered only after render has returned, since custom draw commands run code of their own
    // there. Returning earlier with the flag up would make every later frame be refused.
    _drawing = false;

    // Dispatched before swapBuffers, while the finished frame is still in the buffer just drawn
    // to, so a listener can read its pixels back.
    dispatchDirectorEvent(_eventAfterDraw);

    popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);

    _totalFrames++;

    if (_openGLView) _openGLView->swapBuffers();

    if (_displayStats) calculateMPF();
}

void Director::startAnimation(SetIntervalReason reason) {
    // The clock restarts here and the first step is forced to 0, so that time spent loading or
    // stopped does not reach the game as one huge step.
    _lastUpdate = std::chrono::steady_clock::now();
    _invalid = false;
    _engineThreadId = std::this_thread::get_id();
    // The application's display-link driver takes the interval and ticks.
    if (Application* application = Application::getInstance())
        application->setAnimationInterval(_animationInterval, reason);
    _nextDeltaTimeZero = true;
}

void Director::stopAnimation() { _invalid = true; }

bool Director::isValidAnimationInterval(float interval) {
    // A non-finite or huge interval would stop the frames for good.
    if (std::isfinite(interval) && interval > 0 && interval <= kMaxAnimationInterval) return true;
    cairn::log("animation interval: refused %f s (it must be above 0 and at most %g s)", interval,
               static_cast<double>(kMaxAnimationInterval));
    return false;
}

void Director::setAnimationInterval(float interval, SetIntervalReason reason) {
    if (!isValidAnimationInterval(interval)) return;
    _animationInterval = interval;
    // While the frames are stopped, the interval is only stored, and the next startAnimation
    // passes it to the application. While they run, the stop and start pass it on at once, which
    // also makes the next frame's step 0.
    if (!_invalid) {
        stopAnimation();
        startAnimation(reason);
    }
}

void Director::pause() {
    // Without this check a second pause would save the slow interval of 0.25 s as the one to
    // return to, and resume would leave the game at 4 frames a second.
    if (_paused) return;
    _oldAnimationInterval = _animationInterval;
    // Paused frames are still drawn, at 4 a second, but drawScene skips the scheduler, so actions
    // and scheduled callbacks stand still.
    setAnimationInterval(1 / 4.0f, SetIntervalReason::BY_DIRECTOR_PAUSE);
    _paused = true;
}

void Director::resume() {
    if (!_paused) return;
    setAnimationInterval(_oldAnimationInterval, SetIntervalReason::BY_ENGINE);
    _paused = false;
    _deltaTime = 0;
    // The time spent paused must not reach the game as one long step.
    setNextDeltaTimeZero(true);
}

void Director::purgeCachedData() {
    // Order matters: fonts and sprite frames let go of their textures first, so that a texture
    // used by nothing else counts as unused when the texture cache is swept below.
    FontFNT::purgeCachedData();
    FontAtlasCache::purgeCachedData();
    Director* shared = s_SharedDirector.load(std::memory_order_acquire);
    if (shared && shared->getOpenGLView()) {
        SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
        if (_textureCache) {
            _textureCache->removeUnusedTextures();
            cairn::log("%s\n", _textureCache->getCachedTextureInfo().c_str());
        }
    }
    FileUtils::getInstance()->purgeCachedEntries();
}

// Only a flag, so this can be called from an update or a touch handler. The objects on the call
// stack survive until the next mainLoop, which does the real work.
void Director::end() { _purgeDirectorInNextLoop = true; }

void Director::restart() { _restartDirectorInNextLoop = true; }

// Shared by ending and restarting: it returns the engine to a state with no scene and no caches,
// but keeps the view, the scheduler, the dispatcher and the renderer. The scene goes first, while
// the services its exit code calls still exist.
void Director::reset() {
    if (_runningScene) {
        _runningScene->onExit();
        _runningScene->cleanup();
        _runningScene->release();
    }
    _runningScene = nullptr;
    _nextScene = nullptr;

    // The reset event has to go out before removeAllEventListeners below, or nobody would hear it.
    if (_eventDispatcher) _eventDispatcher->dispatchEvent(_eventResetDirector);

    // This also drops the update init registered for the action manager, so restartDirector has to
    // schedule it again.
    _scheduler->unscheduleAll();
    // Entries hold their nodes and nodes hold the manager: dropping every
    // action breaks that ring, so no node outlives the Director by it.
    if (_actionManager) _actionManager->removeAllActions();

    if (_eventDispatcher) _eventDispatcher->removeAllEventListeners();

    if (_notificationNode) {
        _notificationNode->onExit();
        _notificationNode->cleanup();
        _notificationNode->release();
    }
    _notificationNode = nullptr;

    _scenesStack.clear();
    // What waits to be drawn never will be: the renderer lets go of what it
    // holds for those commands (a scene let go of above among them) while
    // the caches their destructors reach are still there. A destructor may
    // run a script that queues and lets go of more, one level of a tree a
    // round; a script that does so without end is left to the exit.
    if (_renderer) {
        int rounds = 0;
        for (; !_renderer->isIdle() && rounds < 4096; ++rounds) _renderer->clean();
        if (!_renderer->isIdle()) cairn::log("Director: scripts kept queueing draws while the scene was let go of");
    }

    stopAnimation();

    releaseStatsLabels();
    FontFNT::purgeCachedData();
    FontAtlasCache::purgeCachedData();
    // FreeType goes down after the two font caches, whose fonts still use it while they are
    // destroyed.
    FontFreeType::shutdownFreeType();

    // The loader thread is stopped before the textures it feeds go away.
    if (_textureCache) {
        _textureCache->waitForQuit();
        CC_SAFE_RELEASE_NULL(_textureCache);
    }

    // The workers are joined first: a running file task still reads
    // through the file utilities.
    AsyncTaskPool::destroyInstance();
    FileUtils::destroyInstance();
    Decrypt::destroyInstance();
    UserDefault::destroyInstance();
    DrawPrimitives::releaseProgram();
    AnimationCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
    // Program states refer to programs, so their cache is emptied before the one that holds the
    // programs.
    GLProgramStateCache::destroyInstance();
    GLProgramCache::destroyInstance();

    // The state cache forgets what it sent; the matrix stacks start over.
    glstate::invalidateStateCache();
    resetMatrixStack();
    RenderState::finalize();
}

void Director::purgeDirector() {
    reset();
    // The display link drives this Director and stops with it; a view's end
    // leaves it alone.
    DirectorCaller::destroy();
    if (_openGLView) {
        // Let go first: a view refuses to end while it is the running one.
        GLView* view = _openGLView;
        _openGLView = nullptr;
        view->end();
    }
    // Drops the reference the Director was created with. If it was the last, the destructor runs
    // and clears the shared pointer, and the next getInstance builds a new Director. Nothing may
    // follow this line.
    release();
}

void Director::restartDirector() {
    reset();
    // What reset destroyed and the next frame needs is built again here: the texture cache, the
    // render state and the action manager's update. Caches reached through getInstance are not
    // rebuilt here.
    _textureCache = new (std::nothrow) TextureCache();
    RenderState::initialize();
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);
    PoolManager::getInstance()->getCurrentPool()->clear();
    // reset left _invalid set; without this call mainLoop would draw nothing from now on.
    startAnimation(SetIntervalReason::BY_ENGINE);
    // The scene stack is empty at this point, so there is nothing to show until a scene is run
    // again. The script engine, if there is one, is told last, when the Director is ready to
    // accept a scene.
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine()) {
        ScriptEvent scriptEvent(kRestartGame, nullptr);
        engine->sendEvent(&scriptEvent);
    }
}

// ------------------------------------------------------------------ scenes

void Director::runWithScene(Scene* scene) {
    // The scene is only queued here; it enters during the next drawScene.
    pushScene(scene);
    startAnimation();
}

void Director::pushScene(Scene* scene) {
    // The covered scene stays on the stack and will come back, so it is exited but not cleaned up
    // and keeps its actions and scheduled callbacks.
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    // _nextScene holds no reference of its own. The Director takes one in setNextScene, when the
    // scene becomes the running one.
    _nextScene = scene;
}

void Director::replaceScene(Scene* scene) {
    if (_runningScene == nullptr) {
        runWithScene(scene);
        return;
    }
    // Asking twice in one frame for the same scene must not clean up the scene that is about to be
    // shown.
    if (scene == _nextScene) return;
    // A different scene was already waiting for this frame. It will not be shown, so it gets its
    // cleanup here; setNextScene sees only the last choice.
    if (_nextScene) {
        if (_nextScene->isRunning()) _nextScene->onExit();
        _nextScene->cleanup();
        _nextScene = nullptr;
    }
    const ssize_t index = _scenesStack.size() - 1;
    _sendCleanupToScene = true;
    // The new scene takes the top place on the stack, so the depth stays the same and a later
    // popScene returns to the scene below.
    _scenesStack.replace(index, scene);
    _nextScene = scene;
}

void Director::popScene() {
    // Leaving the stack does not end the running scene: the Director holds its own reference until
    // setNextScene has exited and cleaned it up. Popping the last scene ends the program's
    // Director instead.
    _scenesStack.popBack();
    if (_scenesStack.empty()) {
        end();
    } else {
        _sendCleanupToScene = true;
        _nextScene = _scenesStack.back();
    }
}

void Director::popToRootScene() { popToSceneStackLevel(1); }

// Keeps the lowest scenes, as many as level says. With A, B, C, D on the stack, D running and
// level 2, D is popped, C is cleaned up and popped, and B becomes the next scene. Level 0 ends the
// Director; a negative level, or one not below the current depth, changes nothing.
void Director::popToSceneStackLevel(int level) {
    if (level == 0) {
        end();
        return;
    }
    ssize_t count = _scenesStack.size();
    if (level < 0 || level >= count) return;

    Scene* top = _scenesStack.back();
    // The running scene is taken off without exit or cleanup, because setNextScene gives it both.
    // Doing it here as well would deliver them twice.
    if (top == _runningScene) {
        _scenesStack.popBack();
        --count;
    }
    while (count > level) {
        Scene* current = _scenesStack.back();
        if (current->isRunning()) current->onExit();
        current->cleanup();
        _scenesStack.popBack();
        --count;
    }
    _nextScene = _scenesStack.back();
    _sendCleanupToScene = true;
}

void Director::setNextScene() {
    dispatchDirectorEvent(_eventBeforeSetNextScene);

    // Scene transitions deliver the exit and enter calls of the scenes they
    // carry themselves. A transition replacing a running one is the
    // exception: the running one would never be exited (and the dispatcher
    // it disabled never enabled again) nor the new one entered, so both are
    // treated as plain scenes; the new one starts from the scene the running
    // one leaves on stage.
    const bool runningIsTransition = dynamic_cast<TransitionScene*>(_runningScene) != nullptr;
    const bool newIsTransition = dynamic_cast<TransitionScene*>(_nextScene) != nullptr;
    const bool chained = runningIsTransition && newIsTransition;

    // Going from a plain scene to a transition skips this block, since the transition still needs
    // the old scene on stage and exits it itself. In the other cases the running scene, which may
    // be a finished transition, is exited here, then cleaned up unless it was merely covered by
    // pushScene.
    if (!newIsTransition || chained) {
        if (_runningScene) {
            _runningScene->onExitTransitionDidStart();
            _runningScene->onExit();
        }
        if (_sendCleanupToScene && _runningScene) _runningScene->cleanup();
    }

    // An update may have drawn it already (into a render texture): then
    // the renderer holds it until those commands have run.
    if (_runningScene) _runningScene->release();
    _runningScene = _nextScene;
    // This reference keeps the scene alive while it runs, even after popScene has taken it off the
    // stack. It is given back at the next change or in reset.
    _nextScene->retain();
    _nextScene = nullptr;

    // After a transition only the scene it entered itself is on stage
    // already; any other (another transition, a scene that cut it short) is
    // entered here.
    if (_runningScene && (!runningIsTransition || !_runningScene->isRunning())) {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }

    dispatchDirectorEvent(_eventAfterSetNextScene);
}

// The node belongs to no scene, so nothing else would deliver its enter and exit calls; they are
// made here. Passing null removes the current node.
void Director::setNotificationNode(Node* node) {
    if (_notificationNode) {
        _notificationNode->onExitTransitionDidStart();
        _notificationNode->onExit();
        _notificationNode->cleanup();
    }
    CC_SAFE_RELEASE(_notificationNode);
    _notificationNode = node;
    if (node == nullptr) return;
    _notificationNode->onEnter();
    _notificationNode->onEnterTransitionDidFinish();
    CC_SAFE_RETAIN(_notificationNode);
}

// -------------------------------------------------------------- projection

void Director::setGLDefaultValues() {
    setAlphaBlending(true);
    setDepthTest(false);
    setProjection(_projection);
}

void Director::setAlphaBlending(bool on) {
    // The blend expects colours already multiplied by their alpha: result = source + destination ×
    // (1 − alpha). Half-transparent red, stored as (0.5, 0, 0, 0.5), over white gives (1, 0.5,
    // 0.5). With blending off, the source simply replaces what was there.
    if (on)
        glstate::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
        glstate::blendFunc(GL_ONE, GL_ZERO);
}

void Director::setDepthTest(bool on) { _renderer->setDepthTest(on); }

void Director::setViewport() {
    if (_openGLView) _openGLView->setViewPortInPoints(0, 0, _winSizeInPoints.width, _winSizeInPoints.height);
}

void Director::setClearColor(const Color4F& clearColor) {
    // The renderer and the default frame buffer each keep a clear colour, so both are set.
    _renderer->setClearColor(clearColor);
    if (_openGLView) {
        if (auto* fbo = experimental::FrameBuffer::getOrCreateDefaultFBO(_openGLView)) fbo->setClearColor(clearColor);
    }
}

void Director::flushScene() { _renderer->render(); }

// The distance at which a 60° view is exactly as tall as the window. For a height of 640: 640 /
// 1.1547005 ≈ 554.3, and half the height over that distance, 320 / 554.3, is tan 30°.
float Director::getZEye() const { return _winSizeInPoints.height / kDirectorFovFactor; }

void Director::setProjection(Projection projection) {
    const Size size = _winSizeInPoints;
    // Before a view has given its size the aspect ratio would divide by zero. In that case the
    // requested kind is not stored and no event goes out.
    if (size.width == 0 || size.height == 0) return;

    if (_openGLView) _openGLView->setViewPortInPoints(0, 0, size.width, size.height);

    switch (projection) {
        case Projection::_2D: {
            Mat4 orthoMatrix;
            // One unit is one point, with the origin at the bottom left. Depth does not change
            // size here; anything beyond 1024 in front or behind is clipped.
            Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1024, 1024, &orthoMatrix);
            loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, orthoMatrix);
            loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
            break;
        }
        case Projection::_3D: {
            const float zeye = getZEye();
            Mat4 matrixPerspective, matrixLookup;
            // The far plane lies half a window height behind depth 0. For a height of 640 it is
            // 554.3 + 320 = 874.3 from the eye, so a node pushed back more than 320 disappears, as
            // does one closer than 10 to the eye.
            Mat4::createPerspective(60, size.width / size.height, 10, zeye + size.height / 2, &matrixPerspective);
            const Vec3 eye(size.width / 2, size.height / 2, zeye), center(size.width / 2, size.height / 2, 0.0f),
                up(0.0f, 1.0f, 0.0f);
            Mat4::createLookAt(eye, center, up, &matrixLookup);
            loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, matrixPerspective * matrixLookup);
            loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
            break;
        }
        // The custom kind leaves the matrices as they are. A listener for the event below can load
        // its own.
        default:
            break;
    }

    // Stored before the event goes out, so a listener that asks for the projection gets the new
    // kind.
    _projection = projection;
    dispatchDirectorEvent(_eventProjectionChanged);
}

// ----------------------------------------------------------- matrix stacks

void Director::initMatrixStack() {
    // Reset in place: the stacks' address is what the tiers below hold
    // (RenderHost::matrixStacks).
    _matrixStacks.reset();
}

void Director::resetMatrixStack() { initMatrixStack(); }

void Director::initProjectionMatrixStack(size_t stackCount) {
    // One stack per view drawn at once; a count beyond that is a caller's
    // fault, and zero stacks would leave nothing for the projection kind.
    if (stackCount == 0 || stackCount > kMaxProjectionMatrixStacks) {
        log("Director: refused %zu projection matrix stacks (1 to %zu)", stackCount, kMaxProjectionMatrixStacks);
        return;
    }
    // Cleared first, so every stack is made new and no matrices from the earlier set survive.
    // Anything still pushed there is lost, so this should not be called between a push and its
    // pop.
    _matrixStacks.projections.clear();
    _matrixStacks.projections.resize(stackCount);
}

// Answers null for a value outside the enumeration, which can arrive as a cast integer. The push,
// pop, load and multiply methods test for it and then do nothing.
MatrixStack* Director::matrixStack(MATRIX_STACK_TYPE type) {
    switch (type) {
        case MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW:
            return &_matrixStacks.modelView;
        case MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION:
            return &_matrixStacks.projection();
        case MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE:
            return &_matrixStacks.texture;
    }
    log("Director: no matrix stack of kind %d", static_cast<int>(type));
    return nullptr;
}

MatrixStack* Director::projectionStack(size_t index) { return _matrixStacks.projectionAt(index); }

void Director::pushMatrix(MATRIX_STACK_TYPE type) {
    if (MatrixStack* stack = matrixStack(type)) stack->push();
}

void Director::popMatrix(MATRIX_STACK_TYPE type) {
    if (MatrixStack* stack = matrixStack(type)) stack->pop("stacked");
}

void Director::loadIdentityMatrix(MATRIX_STACK_TYPE type) { loadMatrix(type, Mat4::IDENTITY); }

void Director::loadMatrix(MATRIX_STACK_TYPE type, const Mat4& mat) {
    if (MatrixStack* stack = matrixStack(type)) stack->load(mat);
}

void Director::multiplyMatrix(MATRIX_STACK_TYPE type, const Mat4& mat) {
    if (MatrixStack* stack = matrixStack(type)) stack->multiply(mat);
}

const Mat4& Director::getMatrix(MATRIX_STACK_TYPE type) const {
    // Projection reads come from the first stack; other views' stacks are read through
    // getProjectionMatrix. A kind that matches neither test gets the model-view matrix.
    if (type == MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION) return _matrixStacks.projections.front().top();
    if (type == MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE) return _matrixStacks.texture.top();
    return _matrixStacks.modelView.top();
}

void Director::pushProjectionMatrix(size_t index) { _matrixStacks.pushProjection(index); }

void Director::popProjectionMatrix(size_t index) { _matrixStacks.popProjection(index); }

void Director::loadProjectionIdentityMatrix(size_t index) { loadProjectionMatrix(Mat4::IDENTITY, index); }

void Director::loadProjectionMatrix(const Mat4& mat, size_t index) { _matrixStacks.loadProjection(mat, index); }

void Director::multiplyProjectionMatrix(const Mat4& mat, size_t index) {
    if (MatrixStack* stack = projectionStack(index)) stack->multiply(mat);
}

const Mat4& Director::getProjectionMatrix(size_t index) const {
    if (index >= _matrixStacks.projections.size()) {
        log("Director: no projection matrix stack %zu (%zu stacks)", index, _matrixStacks.projections.size());
        // The method returns a reference, and the static identity matrix outlives the call, so a
        // wrong index still yields a usable matrix.
        return Mat4::IDENTITY;
    }
    return _matrixStacks.projections[index].top();
}

// ------------------------------------------------------ window, coordinates

Size Director::getWinSizeInPixels() const {
    // With a window of 480 × 320 points and a factor of 2 this gives 960 × 640.
    return Size(_winSizeInPoints.width * _contentScaleFactor, _winSizeInPoints.height * _contentScaleFactor);
}

Size Director::getVisibleSize() const { return _openGLView ? _openGLView->getVisibleSize() : Size::ZERO; }

Vec2 Director::getVisibleOrigin() const { return _openGLView ? _openGLView->getVisibleOrigin() : Vec2(); }

Rect Director::getSafeAreaRect() const { return _openGLView ? _openGLView->getSafeAreaRect() : Rect(); }

// Turns a point with y growing downwards into one with y growing upwards by undoing the current
// projection and model-view transform. The result depends on the matrices in force at the time of
// the call.
Vec2 Director::convertToGL(const Vec2& uiPoint) {
    Mat4 transform;
    Mat4::multiply(getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION),
                   getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), &transform);
    Mat4 transformInv = transform.getInversed();

    // The clip depth of (0, 0, 0) under the current transform.
    const float zClip = transform.m[14] / transform.m[15];

    // A script may take the view away; the last window size stands in.
    const Size glSize = _openGLView ? _openGLView->getDesignResolutionSize() : _winSizeInPoints;
    // Maps the point to the range −1 to 1 and flips y. In a 960 × 640 window, (240, 160) becomes
    // (−0.5, 0.5); under the default projection that comes back as (240, 480).
    Vec4 clipCoord(2.0f * uiPoint.x / glSize.width - 1.0f, 1.0f - 2.0f * uiPoint.y / glSize.height, zClip, 1);
    Vec4 glCoord;
    transformInv.transformVector(clipCoord, &glCoord);
    // With a perspective projection the inverse transform leaves a w other than 1, so the point
    // has to be divided by it to get real coordinates.
    const float factor = 1.0f / glCoord.w;
    return Vec2(glCoord.x * factor, glCoord.y * factor);
}

// The reverse of convertToGL for points at depth 0. Clip position (−0.5, 0.5) in a 960 × 640
// window gives x = 960 × 0.25 = 240 and y = 640 × 0.25 = 160.
Vec2 Director::convertToUI(const Vec2& glPoint) {
    Mat4 transform;
    Mat4::multiply(getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION),
                   getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), &transform);

    Vec4 clipCoord;
    Vec4 glCoord(glPoint.x, glPoint.y, 0.0f, 1.0f);
    transform.transformVector(glCoord, &clipCoord);
    clipCoord.x /= clipCoord.w;
    clipCoord.y /= clipCoord.w;
    clipCoord.z /= clipCoord.w;

    const Size glSize = _openGLView ? _openGLView->getDesignResolutionSize() : _winSizeInPoints;
    return Vec2(glSize.width * (clipCoord.x * 0.5f + 0.5f), glSize.height * (-clipCoord.y * 0.5f + 0.5f));
}

void Director::setContentScaleFactor(float scaleFactor) {
    static bool logged = false;
    if (!acceptFinite(logged, "Director::setContentScaleFactor", {scaleFactor})) return;
    if (scaleFactor == _contentScaleFactor) return;
    _contentScaleFactor = scaleFactor;
    // The labels are scaled by one over this factor when they are made, so they have to be built
    // again to keep their size.
    _isStatusLabelUpdated = true;
}

// -------------------------------------------------------------- statistics

void Director::releaseStatsLabels() {
    CC_SAFE_RELEASE_NULL(_FPSLabel);
    CC_SAFE_RELEASE_NULL(_drawnBatchesLabel);
    CC_SAFE_RELEASE_NULL(_drawnVerticesLabel);
    // The counts go back to 0 with the labels, because they stand for what the labels' text shows.
    _shownBatches = 0;
    _shownVertices = 0;
}

// Builds the three labels, or rebuilds them with the text they had, so a change of size or scale
// does not make the numbers flash back to their starting values.
void Director::createStatsLabel() {
    static const char* const kStatsImageKey = "/cc_fps_images";
    std::string fpsString = "00.0";
    std::string batchesString = "000";
    std::string verticesString = "00000";
    if (_FPSLabel || _drawnBatchesLabel || _drawnVerticesLabel) {
        if (_FPSLabel) fpsString = _FPSLabel->getString();
        if (_drawnBatchesLabel) batchesString = _drawnBatchesLabel->getString();
        if (_drawnVerticesLabel) verticesString = _drawnVerticesLabel->getString();
        const size_t batches = _shownBatches;
        const size_t vertices = _shownVertices;
        releaseStatsLabels();
        // The kept text still shows these counts, so they are put back after releaseStatsLabels
        // cleared them. showStats compares against them to decide whether the text needs changing.
        _shownBatches = batches;
        _shownVertices = vertices;
        // The image is added again below under the same key, so the old texture is removed first;
        // otherwise the cache could hand back the old one.
        if (_textureCache) _textureCache->removeTextureForKey(kStatsImageKey);
        FileUtils::getInstance()->purgeCachedEntries();
    }
    if (!_textureCache) return;

    const Texture2D::PixelFormat currentFormat = Texture2D::getDefaultAlphaPixelFormat();
    // The default pixel format is global and is changed for this one texture. Every way out from
    // here on has to put currentFormat back, or textures loaded later would get the smaller format
    // too.
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    auto* image = new (std::nothrow) Image();
    if (!image || !image->initWithImageData(cc_fps_images_png, cc_fps_images_len())) {
        CC_SAFE_RELEASE(image);
        Texture2D::setDefaultAlphaPixelFormat(currentFormat);
        return;
    }
    Texture2D* texture = _textureCache->addImage(image, kStatsImageKey);
    image->release();

    const float scale = _contentScaleFactor;
    auto make = [&](const std::string& text) -> LabelAtlas* {
        LabelAtlas* label = LabelAtlas::create();
        if (!label) return nullptr;
        // The labels live in plain pointers across frames and have no parent node, so each needs a
        // reference here. releaseStatsLabels gives it back.
        label->retain();
        label->setCountsInPixels(true);
        label->initWithString(text, texture, 12, 32, '.');
        label->setScale(1.0f / scale);
        return label;
    };
    _FPSLabel = make(fpsString);
    _drawnBatchesLabel = make(batchesString);
    _drawnVerticesLabel = make(verticesString);
    Texture2D::setDefaultAlphaPixelFormat(currentFormat);

    // Whole points; summed as floats, since a tiny content scale makes the
    // step as large as an int holds.
    const float spacing = static_cast<float>(saturatingCast<int>(22.0f / scale));
    const Vec2 origin = _openGLView ? _openGLView->getVisibleOrigin() : Vec2::ZERO;
    if (_drawnVerticesLabel) _drawnVerticesLabel->setPosition(origin + Vec2(0, 2 * spacing));
    if (_drawnBatchesLabel) _drawnBatchesLabel->setPosition(origin + Vec2(0, spacing));
    if (_FPSLabel) _FPSLabel->setPosition(origin);
}

void Director::showStats() {
    if (_isStatusLabelUpdated) {
        createStatsLabel();
        _isStatusLabelUpdated = false;
    }
    ++_frames;
    _accumDt += _deltaTime;
    // Label creation can fail, for example without a texture cache. The frame then goes on without
    // statistics.
    if (!_displayStats || !_FPSLabel || !_drawnBatchesLabel || !_drawnVerticesLabel) return;

    // Large enough for the count lines: 9 characters of text, up to 20 digits of a 64-bit number
    // and the closing zero make exactly 30.
    char buffer[30];
    // The rate is averaged over a little more than half a second so that it can be read. At 0.04 s
    // a frame, the 13th frame brings the sum to 0.52 and shows 13 / 0.52 = 25.0.
    if (_accumDt > 0.5f) {
        snprintf(buffer, sizeof buffer, "%.1f / %.3f", static_cast<double>(static_cast<float>(_frames) / _accumDt),
                 static_cast<double>(_secondsPerFrame));
        _FPSLabel->setString(buffer);
        _accumDt = 0;
        _frames = 0;
    }
    const size_t batches = _renderer->getDrawnBatches();
    // The text is set only when the number has changed, which spares rebuilding the label in
    // frames that draw the same amount.
    if (batches != _shownBatches) {
        snprintf(buffer, sizeof buffer, "GL calls:%6lu", static_cast<unsigned long>(batches));
        _drawnBatchesLabel->setString(buffer);
        _shownBatches = batches;
    }
    const size_t vertices = _renderer->getDrawnVertices();
    if (vertices != _shownVertices) {
        snprintf(buffer, sizeof buffer, "GL verts:%6lu", static_cast<unsigned long>(vertices));
        _drawnVerticesLabel->setString(buffer);
        _shownVertices = vertices;
    }
    // Queued after the scene, so they draw on top of it.
    _drawnVerticesLabel->visit(_renderer, Mat4::IDENTITY, 0);
    _drawnBatchesLabel->visit(_renderer, Mat4::IDENTITY, 0);
    _FPSLabel->visit(_renderer, Mat4::IDENTITY, 0);
}

void Director::calculateMPF() {
    static float prevSecondsPerFrame = 0;
    // A running average in which the newest frame counts for a tenth, so one slow frame barely
    // moves it. From an average of 0.020 s, a frame of 0.050 s gives 0.005 + 0.018 = 0.023.
    _secondsPerFrame = _deltaTime * 0.1f + prevSecondsPerFrame * 0.9f;
    prevSecondsPerFrame = _secondsPerFrame;
}

}  // namespace cairn
