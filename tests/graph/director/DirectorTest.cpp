/*
 * Drives a Director one frame at a time against a null view and a null GL table, and judges each
 * frame by the exact sequence of strings it leaves in one shared log. Script events, action
 * updates, scene callbacks and the Director's own events all append to that log, so the order
 * between subsystems can be compared as well as the calls themselves. A test sets up scenes and
 * timers, then calls frame(), which empties the log, runs one loop and returns what was written.
 * The fixture installs the GL table before it creates the view and puts the old table back last,
 * after the Director has ended.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "NullGLView.h"
#include "TestSupport.h"
#include "scene2d/ActionManager.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "core/EventCustom.h"
#include "scene2d/EventDispatcher.h"
#include "core/Scheduler.h"
#include "core/ScriptSupport.h"
#include "platform/GL.h"
#include "scene2d/Scene.h"

using namespace cairn;

namespace {

// Global so that lambdas without captures and the test doubles can write to it without a pointer
// to the fixture. SetUp and frame() both empty it, so lines written between two frames must be
// read before the next frame() call.
std::vector<std::string> g_dirLog;

// Script engine stub whose only visible effect is a log line for two kinds of event; everything
// else answers with a neutral value.
class DirTestEngine : public ScriptEngineProtocol {
public:
    ccScriptType getScriptType() override { return kScriptTypeNone; }
    void removeScriptObjectByObject(Ref*) override {}
    void removeScriptHandler(int) override {}
    int reallocateScriptHandler(int h) override { return h; }
    int executeString(const char*) override { return 0; }
    int executeScriptFile(const char*) override { return 0; }
    int executeGlobalFunction(const char*) override { return 0; }
    // Any other event type passes without a log line, so a test can't notice it here.
    int sendEvent(ScriptEvent* event) override {
        if (event->type == kScheduleEvent)
            g_dirLog.push_back("script timer");
        else if (event->type == kRestartGame)
            g_dirLog.push_back("restart event");
        return 0;
    }
    bool handleAssert(const char*) override { return false; }
    bool parseConfig(ConfigType, const char*) override { return false; }
};

// Replaces update() without calling the base class, so no action advances. The log line shows both
// that the manager was updated and with which delta.
class RecordingActionManager : public ActionManager {
public:
    // std::to_string writes six decimals, so 0.5f gives "actions 0.500000" and 0.1f gives "actions
    // 0.100000" although the float isn't exactly 0.1.
    void update(float dt) override { g_dirLog.push_back("actions " + std::to_string(dt)); }
};

// The lifecycle overrides log first and call the base class afterwards, so a scene's own line
// stands before anything the base call sets off. The base call has to stay, since it does the real
// entering, leaving and cleanup.
class LoggedScene : public Scene {
public:
    // The label is set before init() so that every later log line carries it. The scene is
    // autoreleased: it must be handed to the Director or retained before the pool is cleared.
    static LoggedScene* create(const std::string& name) {
        auto* scene = new LoggedScene();
        scene->_label = name;
        scene->init();
        scene->autorelease();
        return scene;
    }
    void onEnter() override {
        g_dirLog.push_back(_label + " enter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        g_dirLog.push_back(_label + " enterFinished");
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        g_dirLog.push_back(_label + " exitStart");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        g_dirLog.push_back(_label + " exit");
        Scene::onExit();
    }
    void cleanup() override {
        g_dirLog.push_back(_label + " cleanup");
        Scene::cleanup();
    }
    void update(float dt) override { g_dirLog.push_back(_label + " update " + std::to_string(dt)); }
    // Logs no delta, so an expectation fixes only how often and at which place in the frame it
    // ran.
    void tick(float) { g_dirLog.push_back(_label + " tick"); }

private:
    std::string _label;
};

// Gives each test a Director with a 960 x 640 view and takes it down again. The director member is
// a plain copy of the singleton pointer, so a test that ends the Director must fetch it anew
// before TearDown uses it.
class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        _oldTable = gl::install(gl::nullTable());
        g_dirLog.clear();
        director = Director::getInstance();
        view = test::NullGLView::create(960, 640);
        view->onEnd = [] { g_dirLog.push_back("view end"); };
        director->setOpenGLView(view);
    }
    // The order matters: pooled nodes go first, then the Director, then whatever its shutdown left
    // in the pool, then the script engine manager, and the GL table last, so that earlier steps
    // still run on the null table.
    void TearDown() override {
        // Nodes must not outlive the Director they were made under.
        PoolManager::getInstance()->getCurrentPool()->clear();
        director->end();
        // Ending happens inside the loop, so end() needs one more mainLoop() to be carried out.
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
        ScriptEngineManager::destroyInstance();
        gl::install(_oldTable);
    }
    // The lambda keeps the pointer and not a copy of the text, so the name must outlive the
    // listener, as the Director's constants do. Each event must also carry the current Director as
    // its user data.
    void listen(const char* name) {
        director->getEventDispatcher()->addCustomEventListener(name, [name](EventCustom* e) {
            EXPECT_EQ(e->getUserData(), Director::getInstance());
            g_dirLog.push_back(name);
        });
    }
    // Covers the events of a normal frame and a scene switch. EVENT_RESET and
    // EVENT_PROJECTION_CHANGED aren't among them; tests that need those add their own listener.
    void listenAll() {
        for (const char* name :
             {Director::EVENT_BEFORE_UPDATE, Director::EVENT_AFTER_UPDATE, Director::EVENT_BEFORE_DRAW,
              Director::EVENT_BEFORE_SET_NEXT_SCENE, Director::EVENT_AFTER_SET_NEXT_SCENE, Director::EVENT_AFTER_VISIT,
              Director::EVENT_AFTER_DRAW})
            listen(name);
    }
    // Returns a copy of the log for exactly one loop. After mainLoop() it touches only the global
    // log, so it can still return when the Director was destroyed during the call.
    std::vector<std::string> frame(float dt) {
        g_dirLog.clear();
        director->mainLoop(dt);
        return g_dirLog;
    }
    Director* director = nullptr;
    test::NullGLView* view = nullptr;

private:
    gl::Table _oldTable;
};

using Log = std::vector<std::string>;

TEST_F(DirectorTest, OneFrameRunsInTheSpecifiedOrder) {
    ScriptEngineManager::getInstance()->setScriptEngine(new DirTestEngine());
    auto* actions = new RecordingActionManager();
    // The default manager is taken off the scheduler before it is replaced. The frames below hold
    // one "actions" line each, so scheduling the new manager by hand doesn't lead to a second
    // update.
    director->getScheduler()->unscheduleUpdate(director->getActionManager());
    director->setActionManager(actions);
    director->getScheduler()->scheduleUpdate(actions, Scheduler::PRIORITY_SYSTEM, false);
    // Gives up the reference from new; the Director holds its own from setActionManager().
    actions->release();

    LoggedScene* scene = LoggedScene::create("s");
    director->runWithScene(scene);
    listenAll();
    // The scene hasn't been entered yet, so this update and the timer below wait: the first frame
    // shows neither "s update" nor "s tick".
    scene->scheduleUpdate();
    scene->schedule(static_cast<SEL_SCHEDULE>(&LoggedScene::tick), 0);
    // Not tied to a scene and not paused, so its clock starts in the first frame and it fires from
    // the second on, one frame ahead of the scene's timer.
    director->getScheduler()->scheduleScriptFunc(1, 0, false);
    std::thread worker(
        [&] { director->getScheduler()->performFunctionInMainThread([] { g_dirLog.push_back("queued"); }); });
    // Joining before the frame guarantees that the function is already queued, which makes its
    // place in the log predictable. The lambda itself runs inside the loop, not on the worker
    // thread.
    worker.join();

    // First frame: delta 0, the scene switch between before-draw and drawing.
    EXPECT_EQ(frame(0.5f), (Log{"director_before_update", "actions 0.000000", "queued", "director_after_update",
                                "director_before_draw", "director_before_set_next_scene", "s enter", "s enterFinished",
                                "director_after_set_next_scene", "director_after_visit", "director_after_draw"}));
    // Entering resumed the scene's update and timer; the timer's clock
    // starts now, the script timer's started in the first frame.
    EXPECT_EQ(frame(0.5f),
              (Log{"director_before_update", "actions 0.500000", "s update 0.500000", "script timer",
                   "director_after_update", "director_before_draw", "director_after_visit", "director_after_draw"}));
    std::thread second(
        [&] { director->getScheduler()->performFunctionInMainThread([] { g_dirLog.push_back("queued again"); }); });
    second.join();
    // Updates by priority, timers, script timers, then the queued functions.
    EXPECT_EQ(frame(0.5f), (Log{"director_before_update", "actions 0.500000", "s update 0.500000", "s tick",
                                "script timer", "queued again", "director_after_update", "director_before_draw",
                                "director_after_visit", "director_after_draw"}));
    EXPECT_EQ(director->getTotalFrames(), 3u);
    EXPECT_EQ(view->swaps, 3);
    // The deltas were 0, 0.5 and 0.5, and the rate reads 1 / 0.5 = 2.
    EXPECT_FLOAT_EQ(director->getFrameRate(), 2.0f);
}

TEST_F(DirectorTest, PauseStopsUpdatesButKeepsDrawing) {
    director->runWithScene(LoggedScene::create("s"));
    // Uses up the scene switch and the zero delta of the first frame, so neither disturbs the
    // later expectations.
    frame(0);
    listenAll();
    // The fixture's address serves only as the key under which the callback is stored, and the
    // same key removes it at the end.
    director->getScheduler()->schedulePerFrame([](float) { g_dirLog.push_back("update"); }, this, 0, false);
    const float interval = director->getAnimationInterval();

    director->pause();
    director->pause();  // the first saved interval stays
    EXPECT_TRUE(director->isPaused());
    // Pausing lowers the rate to one frame per quarter second. If the second pause() had saved the
    // interval again, it would have stored 0.25 and resume() would bring that back instead of the
    // original.
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 0.25f);
    EXPECT_EQ(frame(0.25f), (Log{"director_before_draw", "director_after_visit", "director_after_draw"}));

    director->resume();
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), interval);
    // The first frame after resume has delta 0, whatever the caller says.
    frame(1.0f);
    EXPECT_EQ(director->getDeltaTime(), 0.0f);
    EXPECT_EQ(g_dirLog[0], "director_before_update");
    EXPECT_EQ(g_dirLog[1], "update");
    director->resume();  // not paused: nothing
    frame(-3.0f);
    EXPECT_EQ(director->getDeltaTime(), 0.0f);  // negative becomes 0
    // 0.125 has an exact binary form, so plain equality is enough for the delta.
    frame(0.125f);
    EXPECT_EQ(director->getDeltaTime(), 0.125f);
    director->getScheduler()->unscheduleUpdate(this);
}

TEST_F(DirectorTest, StoppedAnimationDrawsNothing) {
    director->runWithScene(LoggedScene::create("s"));
    frame(0);
    director->stopAnimation();
    director->setAnimationInterval(1.0f / 30);  // only stored while stopped
    EXPECT_FALSE(director->isValid());
    listenAll();
    // The listeners are in place, so an empty log means that the loop skipped updating and drawing
    // alike.
    EXPECT_TRUE(frame(0.1f).empty());
    director->startAnimation();
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 30);
    frame(0.1f);
    // Starting again resets the clock: the 0.1 passed in is dropped, so time spent stopped never
    // reaches the timers.
    EXPECT_EQ(director->getDeltaTime(), 0.0f);
}

TEST_F(DirectorTest, SceneSwitchesHappenAtTheFrameBoundary) {
    LoggedScene* a = LoggedScene::create("a");
    LoggedScene* b = LoggedScene::create("b");
    LoggedScene* c = LoggedScene::create("c");
    // The scenes are autoreleased and the Director lets go of those it replaces. The extra
    // reference keeps them alive for reuse and for the pointer comparisons; the loop at the end
    // gives it back.
    for (Scene* s : {a, b, c}) s->retain();
    // replaceScene with nothing running behaves like runWithScene.
    director->stopAnimation();
    // Also starts the stopped animation again, which isValid() shows. The scene itself stays
    // pending until the next frame, so there is no running scene yet.
    director->replaceScene(a);
    EXPECT_TRUE(director->isValid());
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(frame(0), (Log{"a enter", "a enterFinished"}));
    EXPECT_EQ(director->getRunningScene(), a);

    // Pushed during an update: running before drawing in that same frame.
    director->getScheduler()->schedulePerFrame(
        [&](float) {
            director->pushScene(b);
            // The callback removes itself, as otherwise every later frame would push b again.
            director->getScheduler()->unscheduleUpdate(this);
        },
        this, 0, false);
    // A pushed-over scene gets no cleanup, because it stays on the stack and may return; a
    // replaced or popped one does, as the next steps show.
    EXPECT_EQ(frame(0.1f), (Log{"a exitStart", "a exit", "b enter", "b enterFinished"}));
    EXPECT_EQ(director->getRunningScene(), b);
    EXPECT_TRUE(a->isRunning() == false);

    // Two replaces in one frame: the first pending scene is cleaned up
    // without an exit (it never ran); only the second runs.
    g_dirLog.clear();
    director->replaceScene(c);
    director->replaceScene(a);
    // Read before any frame() call, because c is cleaned up at once, inside the second
    // replaceScene(), while b goes on running until the frame.
    EXPECT_EQ(g_dirLog, (Log{"c cleanup"}));
    EXPECT_EQ(frame(0.1f), (Log{"b exitStart", "b exit", "b cleanup", "a enter", "a enterFinished"}));

    // Pop back to the root: the popped scene gets cleanup at the switch.
    director->pushScene(b);
    frame(0.1f);
    director->popScene();
    EXPECT_EQ(frame(0.1f), (Log{"b exitStart", "b exit", "b cleanup", "a enter", "a enterFinished"}));

    director->popToSceneStackLevel(5);  // above the stack size: nothing
    EXPECT_TRUE(frame(0.1f).empty());
    for (Scene* s : {a, b, c}) s->release();
}

// The last scene leaves without an "exitStart" line, unlike in a switch between scenes. It has
// exited and been cleaned up before the reset event goes out, and the view ends after that.
TEST_F(DirectorTest, PoppingTheLastSceneEndsTheDirector) {
    director->runWithScene(LoggedScene::create("a"));
    frame(0);
    director->getEventDispatcher()->addCustomEventListener(Director::EVENT_RESET,
                                                           [](EventCustom*) { g_dirLog.push_back("reset"); });
    director->popScene();
    EXPECT_EQ(frame(0.1f), (Log{"a exit", "a cleanup", "reset", "view end"}));
    // The Director is gone; a fresh one takes its place for the teardown.
    director = Director::getInstance();
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(director->getOpenGLView(), nullptr);
}

TEST_F(DirectorTest, RestartDropsTimersAndListenersAndReschedulesActions) {
    // Needed to make the restart visible: the event sent to the script engine is what writes
    // "restart event".
    ScriptEngineManager::getInstance()->setScriptEngine(new DirTestEngine());
    auto* actions = new RecordingActionManager();
    director->getScheduler()->unscheduleUpdate(director->getActionManager());
    director->setActionManager(actions);
    actions->release();
    director->runWithScene(LoggedScene::create("a"));
    listen(Director::EVENT_BEFORE_UPDATE);
    director->getScheduler()->scheduleScriptFunc(3, 0, false);
    frame(0);
    director->restart();
    // restart() takes effect in the next loop. That frame takes the scene down and then tells the
    // script engine; the before-update listener stays silent.
    EXPECT_EQ(frame(0.1f), (Log{"a exit", "a cleanup", "restart event"}));
    EXPECT_TRUE(director->isValid());
    EXPECT_EQ(director->getRunningScene(), nullptr);
    // Listener and script timer are gone; the action manager runs again.
    EXPECT_EQ(frame(0.1f), (Log{"actions 0.000000"}));
    // The frame before this one had delta 0 although 0.1 was passed in, as after any fresh start;
    // from here on the caller's value counts.
    EXPECT_EQ(frame(0.1f), (Log{"actions 0.100000"}));
}

// The scheduler updates the action manager by a raw pointer: exchanging
// either must leave exactly the Director's manager updated, by the
// Director's scheduler.
TEST_F(DirectorTest, ExchangedSchedulerAndActionManagerKeepOneUpdate) {
    // Spends the first frame, whose delta is forced to 0, so the next ones report the full 0.25. A
    // frame needs no scene to run.
    frame(0);
    auto* actions = new RecordingActionManager();
    director->setActionManager(actions);
    actions->release();  // the Director holds it; the old manager is gone
    // Nothing here schedules the new manager by hand, so setActionManager() must have done it.
    EXPECT_EQ(frame(0.25f), (Log{"actions 0.250000"}));

    auto* scheduler = new Scheduler();
    Scheduler* old = director->getScheduler();
    // Without this reference the old scheduler could be gone after setScheduler(), and it is still
    // to be driven by hand.
    old->retain();
    director->setScheduler(scheduler);
    scheduler->release();
    g_dirLog.clear();
    // Had the old scheduler kept the manager, this would log "actions 0.500000".
    old->update(0.5f);
    EXPECT_TRUE(g_dirLog.empty()) << "the old scheduler let go of the manager";
    old->release();
    EXPECT_EQ(frame(0.25f), (Log{"actions 0.250000"}));

    // The frame needs both: null is refused.
    director->setActionManager(nullptr);
    director->setScheduler(nullptr);
    EXPECT_EQ(director->getScheduler(), scheduler);
    // One line from the same recording manager proves that both refused calls left the earlier
    // objects in place.
    EXPECT_EQ(frame(0.25f), (Log{"actions 0.250000"}));
}

TEST_F(DirectorTest, ProjectionsAndCoordinateConversions) {
    // The eye stands where a 60 degree field of view just covers the height: 320 / tan 30° =
    // 554.256. At that distance the plane z = 0 maps one to one onto the view, so both projections
    // must give the same conversions.
    EXPECT_NEAR(director->getZEye(), 554.256f, 1e-3f);
    for (Director::Projection p : {Director::Projection::_3D, Director::Projection::_2D}) {
        director->setProjection(p);
        const Vec2 centre = director->convertToGL(Vec2(480, 320));
        EXPECT_NEAR(centre.x, 480, 1e-2f);
        EXPECT_NEAR(centre.y, 320, 1e-2f);
        const Vec2 corner = director->convertToGL(Vec2(0, 0));
        EXPECT_NEAR(corner.x, 0, 1e-2f);
        EXPECT_NEAR(corner.y, 640, 1e-2f);
        // The way back flips y too: 640 - 200 = 440, while x stays.
        const Vec2 back = director->convertToUI(Vec2(100, 200));
        EXPECT_NEAR(back.x, 100, 1e-2f);
        EXPECT_NEAR(back.y, 440, 1e-2f);
    }
    // The 3D far plane is the eye distance plus half the height.
    director->setProjection(Director::Projection::_3D);
    Mat4 expected;
    // The aspect is 960 / 640 = 1.5 and the far plane lies at 554.2563 + 320 = 874.2563.
    Mat4::createPerspective(60, 1.5f, 10, 554.2563f + 320, &expected);
    Mat4 look;
    Mat4::createLookAt(Vec3(480, 320, 554.2563f), Vec3(480, 320, 0), Vec3(0, 1, 0), &look);
    // The projection stack holds the camera as well, so the look-at matrix is multiplied in on the
    // right and applies to a point first.
    expected = expected * look;
    const Mat4& p = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(p.m[i], expected.m[i], 1e-4f) << i;

    // Custom: the kind is stored and announced, the matrices stay.
    int announced = 0;
    director->getEventDispatcher()->addCustomEventListener(Director::EVENT_PROJECTION_CHANGED,
                                                           [&](EventCustom*) { ++announced; });
    // A copy and not a second reference, so it keeps the old values if the Director's matrix
    // changes.
    const Mat4 before = p;
    director->setProjection(Director::Projection::CUSTOM);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(director->getProjection(), Director::Projection::CUSTOM);
    EXPECT_EQ(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION), before);
}

TEST_F(DirectorTest, MatrixStacks) {
    const auto bogus = static_cast<MATRIX_STACK_TYPE>(7);
    Mat4 t;
    Mat4::createTranslation(1, 2, 3, &t);
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, t);
    // A kind outside the enum must change no stack. Had this push and the load after it reached
    // the modelview stack, its top would now be the identity and not t.
    director->pushMatrix(bogus);
    director->loadMatrix(bogus, Mat4::IDENTITY);
    EXPECT_EQ(director->getMatrix(bogus), t);  // any other kind reads the modelview top

    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->multiplyMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, t);
    // Element 12 is the x translation: t moves by 1, and t times t by 1 + 1 = 2.
    EXPECT_FLOAT_EQ(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW).m[12], 2);
    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    EXPECT_EQ(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), t);

    director->initProjectionMatrixStack(3);
    EXPECT_EQ(director->getProjectionMatrixStackSize(), 3u);
    director->pushProjectionMatrix(2);
    director->loadProjectionMatrix(t, 2);
    EXPECT_EQ(director->getProjectionMatrix(2), t);
    director->popProjectionMatrix(2);
    // The load replaced only the pushed copy, so the pop uncovers the identity that each new stack
    // starts with. Index 2 is the last of the three stacks.
    EXPECT_EQ(director->getProjectionMatrix(2), Mat4::IDENTITY);
    director->resetMatrixStack();
    EXPECT_EQ(director->getProjectionMatrixStackSize(), 1u);
    EXPECT_EQ(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), Mat4::IDENTITY);
}

TEST_F(DirectorTest, MatrixStacksRefuseBadIndexesAndEmptyingPops) {
    test::LogCapture logs;
    Mat4 t;
    Mat4::createTranslation(4, 5, 6, &t);
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, t);
    // The bottom matrix of every stack stays, however often it is popped.
    for (auto kind : {MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION,
                      MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE}) {
        for (int i = 0; i < 3; ++i) director->popMatrix(kind);
        // A push and a pop after the refused pops show that those didn't upset the stack's depth.
        director->pushMatrix(kind);
        director->popMatrix(kind);
    }
    EXPECT_EQ(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), t);
    for (int i = 0; i < 3; ++i) director->popProjectionMatrix(0);
    EXPECT_TRUE(logs.contains("Director: refused to pop the last"));

    // With one stack only index 0 exists. The values are the first one past it, 2^31, which would
    // turn negative in a signed 32-bit integer, and the largest size_t.
    const size_t badIndexes[] = {1, 2147483648u, static_cast<size_t>(-1)};
    for (size_t index : badIndexes) {
        director->pushProjectionMatrix(index);
        director->popProjectionMatrix(index);
        director->loadProjectionIdentityMatrix(index);
        director->loadProjectionMatrix(t, index);
        director->multiplyProjectionMatrix(t, index);
        EXPECT_EQ(director->getProjectionMatrix(index), Mat4::IDENTITY) << index;
    }
    EXPECT_TRUE(logs.contains("Director: no projection matrix stack 2147483648"));
    EXPECT_EQ(director->getProjectionMatrixStackSize(), 1u);

    // Counts that name no views, or more than can be drawn at once, keep the
    // stacks there are; nothing is allocated for them.
    const size_t badCounts[] = {0, Director::kMaxProjectionMatrixStacks + 1, size_t(1) << 53, static_cast<size_t>(-1)};
    for (size_t count : badCounts) director->initProjectionMatrixStack(count);
    EXPECT_EQ(director->getProjectionMatrixStackSize(), 1u);
    EXPECT_TRUE(logs.contains("Director: refused 0 projection matrix stacks"));
    // The limit itself is still accepted, so valid counts run from 1 to kMaxProjectionMatrixStacks
    // inclusive.
    director->initProjectionMatrixStack(Director::kMaxProjectionMatrixStacks);
    EXPECT_EQ(director->getProjectionMatrixStackSize(), Director::kMaxProjectionMatrixStacks);
    director->resetMatrixStack();
}

TEST_F(DirectorTest, StatisticsFiguresAndGameSettings) {
    director->setDisplayStats(true);
    director->runWithScene(LoggedScene::create("a"));
    frame(0);
    // Each frame keeps nine tenths of the old figure and adds a tenth of the new delta: 0, 0.01,
    // 0.019 and so on, up to about 0.0651 after ten frames.
    for (int i = 0; i < 10; ++i) frame(0.1f);
    // Filtered frame time: 0.1 × (1 − 0.9^10) after ten frames of 0.1 s.
    EXPECT_NEAR(director->getSecondsPerFrame(), 0.1f * (1 - std::pow(0.9f, 10)), 1e-4f);
    director->setDisplayStats(false);

    EXPECT_FALSE(director->getUseSystemFont());
    EXPECT_EQ(director->getUseBMFFilter(), "fnt_num");
    EXPECT_EQ(director->getTTFFontSzie(), 25);
    EXPECT_EQ(director->getWinSize().width, 960);
    director->setContentScaleFactor(2);
    // The size in pixels is the design size times the scale factor: 640 x 2 = 1280.
    EXPECT_EQ(director->getWinSizeInPixels().height, 1280);
}

}  // namespace
