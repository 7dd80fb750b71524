// Launching a temporary bundle in-process: the start-up order, the entry
// script, frames from the display link, the lifecycle events, the exit
// status of the Linux main and its PNG.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "AppController.h"
#include "AppControllerMain.h"
#include "AppDelegate.h"
#include "SplashView.h"
#include "AppTestSupport.h"
#include "TestSupport.h"
#include "base/xxtea.h"
#include "director/Director.h"
#include "scene2d/EventDispatcher.h"
#include "core/EventListenerCustom.h"
#include "core/Scheduler.h"
#include "core/ScriptSupport.h"
#include "core/UserDefault.h"
#include "view/DirectorCaller.h"
#include "files/FileUtils.h"
#include "view/GLView.h"
#include "platform/AppLifecycle.h"
#include "platform/Bundle.h"
#include "platform/DeviceServices.h"
#include "platform/RunLoop.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"

using namespace cairn;
using apptest::LaunchedApp;
using apptest::TempBundle;

namespace {

// What main.lua saw of the launch when it ran.
const char* kProbeMain = R"(
local d = cc.Director:getInstance()
release_print("probe view=" .. tostring(d:getOpenGLView() ~= nil)
    .. " simulator=" .. type(isSimulator()) .. ":" .. tostring(isSimulator())
    .. " signal=" .. tostring(GetSignalLevel()))
)";

}  // namespace

// The log capture is built before LaunchedApp because the launch runs in that object's
// constructor, and the entry script's line would otherwise be missed. The step list is compared as
// a whole, so a step that is added, dropped, doubled or moved fails the test even when the launch
// itself still works.
TEST(AppLaunch, RunsTheSequenceInOrderAndTheEntryScriptLast) {
    TempBundle bundle(kProbeMain);
    test::LogCapture log;
    LaunchedApp app(bundle);
    ASSERT_TRUE(app.launched());

    // A step that contains others is listed when it returns, which is why "run" stands behind the
    // launch handler and everything the handler did. A new step inside the handler belongs before
    // "run", and one that follows the script in the shell belongs after it.
    const std::vector<std::string> expected = {
        "setIdleTimerDisabled", "TopOnManager", "AdjustUtils", "TapDBUtils", "AppStoreUtils", "FaceBookUtils",
        "convertAttrs", "loadView", "createWithEAGLView", "setOpenGLView",
        // The application object's launch handler, inside run:
        "applicationDidFinishLaunching", "getMachineCode", "setAnimationInterval", "setScriptEngine",
        "lua_module_register", "luaopen_protobuf_c", "register_extra_lua_extensions", "register_game_lua_globals",
        "isSimulator", "setXXTEAKeyAndSign", "addSearchPath", "executeScriptFile",
        // after run returned:
        "run", "addSplashImageView"};
    EXPECT_EQ(AppController::launchSteps(), expected);

    // view=true shows that the GL view was set before the script ran. isSimulator gives the number
    // 0 and not false, and 0 counts as true in Lua, so a script has to compare the value instead
    // of testing it bare.
    EXPECT_TRUE(log.contains("[LUA-print] probe view=true simulator=number:0 signal=3"));
    EXPECT_FALSE(AppDelegate::entryScriptFailed());

    // The state the launch leaves behind.
    Director* director = Director::getInstance();
    ASSERT_NE(director->getOpenGLView(), nullptr);
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 60);
    EXPECT_EQ(ScriptEngineManager::getInstance()->getScriptEngine(), LuaEngine::getInstance());
    EXPECT_TRUE(LuaEngine::getInstance()->getLuaStack()->isXXTEAEnabled());
    EXPECT_TRUE(os::idleTimerDisabled());
    const std::vector<std::string>& paths = FileUtils::getInstance()->getOriginalSearchPaths();
    // The std::min keeps the start of the range inside the vector. With six paths the tail starts
    // at index 2; with two it starts at 0, and the comparison below fails normally instead of
    // reading before begin(). Paths in front of the last four are left open.
    const std::vector<std::string> tail(paths.end() - std::min<size_t>(4, paths.size()), paths.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"src/64bit", "assets", "src", "res"}));
    // The surface is RGBA8 with depth and stencil, as the game asks.
    GLContextAttrs attrs = GLView::getGLContextAttrs();
    EXPECT_EQ(attrs.alphaBits, 8);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);
    // The splash is added after the script ran, so it is still up.
    ASSERT_NE(SplashView::getInstance()->splashImageView(), nullptr);
}

TEST(AppLaunch, SplashRemovedByScriptsAfterLaunchStaysHidden) {
    TempBundle bundle(R"(
        -- Removing during main.lua finds no splash yet.
        LuaObjcBridge.callStaticMethod("SplashView", "removeSplashImageView", {})
    )");
    // The script's removal runs during executeScriptFile, while the splash is added after run has
    // returned. The early call therefore has nothing to act on and must not keep the later splash
    // from showing.
    LaunchedApp app(bundle);
    ASSERT_TRUE(app.launched());
    SplashImageView* splash = SplashView::getInstance()->splashImageView();
    ASSERT_NE(splash, nullptr);
    EXPECT_FALSE(splash->hidden);
    EXPECT_FLOAT_EQ(splash->frame.size.height, 1.0f);

    LuaEngine::getInstance()->executeString(
        "LuaObjcBridge.callStaticMethod('SplashView', 'removeSplashImageView', {})");
    // SplashView forgets the image view at once, but the pointer taken earlier is still read
    // below. Those checks need the object to outlive its removal, as a hidden view with zero
    // alpha.
    EXPECT_EQ(SplashView::getInstance()->splashImageView(), nullptr);
    EXPECT_TRUE(splash->hidden);
    EXPECT_FLOAT_EQ(splash->alpha, 0.0f);
    // A second removal does nothing.
    LuaEngine::getInstance()->executeString(
        "LuaObjcBridge.callStaticMethod('SplashView', 'removeSplashImageView', {})");
    EXPECT_TRUE(splash->hidden);
}

TEST(AppLaunch, TheSplashIsDrawnOverTheFramesUntilRemoved) {
    // The game clears to green; the splash picture is red, 4 x 2.
    TempBundle bundle(R"(
        local d = cc.Director:getInstance()
        d:setClearColor({r = 0.0, g = 1.0, b = 0.0, a = 1.0})
        d:runWithScene(cc.Scene:create())
    )");
    test::Pixels picture;
    picture.width = 4;
    picture.height = 2;
    picture.rgba.assign(4 * 2 * 4, 0);
    // Each pixel is four bytes, so stepping by 4 sets red and alpha and leaves green and blue at
    // 0. The buffer of 4 * 2 * 4 = 32 bytes becomes eight pixels of 255,0,0,255.
    for (size_t i = 0; i < picture.rgba.size(); i += 4) picture.rgba[i] = picture.rgba[i + 3] = 255;
    // The picture has to be in the bundle before LaunchedApp is built, since the splash is added
    // during the launch.
    ASSERT_TRUE(test::writePng(bundle.dir() + "/splash.png", picture));
    LaunchedApp app(bundle);
    ASSERT_TRUE(app.launched());
    // Ticks are skipped until the app is active, so without this call the turns below would draw
    // nothing to read back.
    os::AppLifecycle::shared().becomeActive();
    app.turn(3);
    // 64 x 96 points at scale 1: the picture spans the width, 32 rows high,
    // centred on row 48.
    test::Pixels shown = test::readPixels(0, 0, 64, 96);
    // Scaling 4 x 2 to a width of 64 gives 64 x 32, which covers rows 32 to 63 when centred on 48.
    // Row 34 is just inside the edge and must be red; row 10 is well outside and shows the green
    // the scene was cleared to.
    EXPECT_EQ(shown.hex(32, 48), "255,0,0,255");
    EXPECT_EQ(shown.hex(32, 34), "255,0,0,255");
    EXPECT_EQ(shown.hex(32, 10), "0,255,0,255");

    LuaEngine::getInstance()->executeString(
        "LuaObjcBridge.callStaticMethod('SplashView', 'removeSplashImageView', {})");
    // Pixels already drawn keep the splash, so new frames must be drawn before the same point can
    // show the clear colour.
    app.turn(2);
    shown = test::readPixels(0, 0, 64, 96);
    EXPECT_EQ(shown.hex(32, 48), "0,255,0,255");
}

TEST(AppLaunch, EncipheredEntryScriptRunsUnderTheShellsKey) {
    std::string key, sign;
    // The test asks the delegate for the key and sign instead of holding copies, so a change of
    // their values needs no change here. A change of their lengths does, because the two
    // assertions below fix them at 12 and 8 bytes.
    AppDelegate::scriptKeyAndSign(key, sign);
    ASSERT_EQ(key.size(), 12u);
    ASSERT_EQ(sign.size(), 8u);
    const std::string plain = "release_print('enciphered main ran')";
    uint32_t outLen = 0;
    unsigned char* cipher =
        xxtea_encrypt(reinterpret_cast<const unsigned char*>(plain.data()), static_cast<uint32_t>(plain.size()),
                      reinterpret_cast<const unsigned char*>(key.data()), static_cast<uint32_t>(key.size()), &outLen);
    ASSERT_NE(cipher, nullptr);
    // The file is the sign followed directly by the cipher bytes. The length is passed explicitly
    // because cipher text may contain zero bytes, at which a conversion from a plain C string
    // would stop.
    const std::string chunk = sign + std::string(reinterpret_cast<char*>(cipher), outLen);
    // The string above holds its own copy, so the buffer that xxtea_encrypt allocated can be
    // released here.
    free(cipher);

    // The bundle starts with an empty script, and the chunk is then written over src/main.lua.
    // Both must happen before LaunchedApp is built, which runs the file.
    TempBundle bundle("");
    bundle.write("src/main.lua", chunk);
    test::LogCapture log;
    LaunchedApp app(bundle);
    EXPECT_TRUE(log.contains("[LUA-print] enciphered main ran"));
    EXPECT_FALSE(AppDelegate::entryScriptFailed());
    // Neither the key nor the sign reaches the log.
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(key), std::string::npos) << line;
        EXPECT_EQ(line.find(sign), std::string::npos) << line;
    }
}

TEST(AppLaunch, FramesTickOnlyWhileActiveAndResumeWithOneFramePeriod) {
    TempBundle bundle("cc.Director:getInstance():runWithScene(cc.Scene:create())");
    LaunchedApp app(bundle);
    ASSERT_TRUE(app.launched());
    Director* director = Director::getInstance();
    DirectorCaller* caller = DirectorCaller::sharedDirectorCaller();
    EXPECT_TRUE(caller->isTicking());
    EXPECT_EQ(caller->getInterval(), 1);

    std::vector<float> dts;
    int target = 0;
    // The address of target is the handle for this callback: the same address is used at the end
    // to unschedule it. The value of the int plays no part.
    director->getScheduler()->schedulePerFrame([&dts](float dt) { dts.push_back(dt); }, &target, 0, false);

    // Launched but not yet active: the link fires, every tick is skipped.
    const unsigned before = director->getTotalFrames();
    app.turn(5);
    EXPECT_EQ(director->getTotalFrames(), before);
    EXPECT_TRUE(dts.empty());

    os::AppLifecycle::shared().becomeActive();
    // Three turns give three frames and three deltas, so one turn stands for one refresh of the
    // display link. The frame total and the callback count are both checked, as a frame could be
    // counted without the scheduler running, or the reverse.
    app.turn(3);
    EXPECT_EQ(director->getTotalFrames(), before + 3);
    ASSERT_EQ(dts.size(), 3u);
    // The first frame after the animation started counts as zero; the next
    // ones are one refresh apart.
    EXPECT_FLOAT_EQ(dts[0], 0.0f);
    EXPECT_NEAR(dts[1], 1.0f / 60, 1e-4);
    EXPECT_NEAR(dts[2], 1.0f / 60, 1e-4);

    // Ten seconds inactive: nothing drawn, and the first dt back is about
    // one frame period, not the time away.
    os::AppLifecycle::shared().resignActive();
    const unsigned drawn = director->getTotalFrames();
    // At 60 refreshes a second, 600 turns make the ten seconds away. The link goes on firing
    // during them, so the frame total shows whether the ticks are really being skipped.
    for (int i = 0; i < 600; ++i) app.turn();
    EXPECT_EQ(director->getTotalFrames(), drawn);
    os::AppLifecycle::shared().becomeActive();
    // Clearing the list here makes dts[0] the first delta after the return. The bounds below are
    // about 8 ms and 42 ms: a delta of ten seconds fails the upper one, and a zero, as at the very
    // first start, fails the lower one.
    dts.clear();
    app.turn();
    ASSERT_EQ(dts.size(), 1u);
    EXPECT_GT(dts[0], 0.5f / 60);
    EXPECT_LT(dts[0], 2.5f / 60);
    // The callback writes to dts, a local that is destroyed before app is. Left scheduled, a tick
    // during or after the teardown would push into a vector that no longer exists.
    director->getScheduler()->unscheduleUpdate(&target);
}

TEST(AppLaunch, BackgroundAndForegroundStopAndStartTheAnimationWithTheirEvents) {
    TempBundle bundle(R"(
        local d = cc.Director:getInstance()
        d:runWithScene(cc.Scene:create())
    )");
    LaunchedApp app(bundle);
    ASSERT_TRUE(app.launched());
    Director* director = Director::getInstance();
    std::vector<std::string> events;
    // Each listener copies name, because the loop variable is gone when the event arrives, but
    // refers to events, which lives until the test ends. isValid is read inside the callback, so
    // the text records the Director's state at the moment of the event and not afterwards.
    for (const char* name : {"APP_ENTER_BACKGROUND_EVENT", "APP_ENTER_FOREGROUND_EVENT"})
        director->getEventDispatcher()->addCustomEventListener(name, [&events, name](EventCustom*) {
            events.push_back(std::string(name) + (Director::getInstance()->isValid() ? " valid" : " invalid"));
        });

    os::AppLifecycle& lifecycle = os::AppLifecycle::shared();
    lifecycle.becomeActive();
    app.turn(2);
    lifecycle.enterBackground();
    // The count is taken after the move to the background, so the three turns that follow must add
    // nothing. The two turns after the return must then add exactly two, with no catching up on
    // the missed ones.
    const unsigned frames = director->getTotalFrames();
    app.turn(3);
    EXPECT_EQ(director->getTotalFrames(), frames);
    lifecycle.becomeActive();  // through the foreground
    app.turn(2);
    EXPECT_EQ(director->getTotalFrames(), frames + 2);
    // The order of stopping and telling is fixed by the two words: the animation has already
    // stopped when the background event is sent, and it is running again before the foreground
    // event is sent.
    EXPECT_EQ(events,
              (std::vector<std::string>{"APP_ENTER_BACKGROUND_EVENT invalid", "APP_ENTER_FOREGROUND_EVENT valid"}));
}

// A view a script makes and ends is not the one the display link draws:
// the frames go on after its end, whether or not it was ever the
// Director's.
TEST(AppLaunch, FramesGoOnAfterAScriptEndsAViewOfItsOwn) {
    // These texts become the body of a scheduled callback, where d is a local of the enclosing
    // script. Both retain the view first; in the second, giving the Director its old view back
    // could otherwise drop the last reference to v before endToLua is called on it.
    const char* ends[] = {
        "local v = cc.GLViewImpl:createWithRect('spare', {x = 0, y = 0, width = 16, height = 16})\n"
        "v:retain()\n"
        "v:endToLua()\n",
        "local running = d:getOpenGLView()\n"
        "local v = cc.GLViewImpl:create('spare')\n"
        "v:retain()\n"
        "d:setOpenGLView(v)\n"
        "d:setOpenGLView(running)\n"
        "v:endToLua()\n",
    };
    // The callback unschedules itself before the view code, so a view is made and ended just once.
    // In the script, id is declared on a line of its own ahead of the assignment, since the
    // closure would otherwise refer to a global of that name.
    for (const char* end : ends) {
        // In the first frame, once the link ticks (the entry script runs
        // before it starts).
        TempBundle bundle(std::string("local d = cc.Director:getInstance()\n"
                                      "d:runWithScene(cc.Scene:create())\n"
                                      "local id\n"
                                      "id = d:getScheduler():scheduleScriptFunc(function()\n"
                                      "    d:getScheduler():unscheduleScriptEntry(id)\n") +
                          end + "end, 0, false)\n");
        LaunchedApp app(bundle);
        ASSERT_TRUE(app.launched());
        os::AppLifecycle::shared().becomeActive();
        // This turn runs the callback, and the total is read after it. The three frames counted
        // below therefore all come after the end of the script's view.
        app.turn();
        const unsigned before = Director::getInstance()->getTotalFrames();
        app.turn(3);
        EXPECT_TRUE(DirectorCaller::sharedDirectorCaller()->isTicking()) << end;
        EXPECT_EQ(Director::getInstance()->getTotalFrames(), before + 3) << end;
    }
}

// ---------------------------------------------------------------- the Linux main

TEST(AppMain, WritesTheLastFrameAsAPngThatDecodes) {
    TempBundle bundle(R"(
        local d = cc.Director:getInstance()
        d:setClearColor({r = 1.0, g = 0.5, b = 0.0, a = 1.0})
        d:runWithScene(cc.Scene:create())
    )");
    // appMain does the whole launch itself, so no LaunchedApp is built here. With frames set to 4
    // the run ends on its own, and the picture is read from disk only after appMain has returned.
    AppRunOptions options;
    options.bundleDir = bundle.dir();
    options.dataDir = bundle.dataDir();
    options.width = 48;
    options.height = 80;
    options.frames = 4;
    options.pngPath = bundle.dataDir() + "last.png";
    ASSERT_EQ(appMain(options), 0);
    test::Pixels png;
    ASSERT_TRUE(test::readPng(options.pngPath, png));
    EXPECT_EQ(png.width, 48);
    EXPECT_EQ(png.height, 80);
    // The middle pixel of 48 x 80 stands for the cleared window. Green 0.5 becomes 127.5 of 255,
    // which may round to 127 or 128, so each channel is given a tolerance of 2.
    const uint8_t* p = png.at(24, 40);
    EXPECT_NEAR(p[0], 255, 2);
    EXPECT_NEAR(p[1], 128, 2);
    EXPECT_NEAR(p[2], 0, 2);
}

// A bundle that starts red and, at its tenth frame, shows a blue scene
// through `change` (a Director call on the transition `transition`, which
// takes its duration and the blue scene).
std::string transitionBundle(const std::string& change, const std::string& transition, float seconds) {
    // With "replaceScene", "TransitionFade" and 0.5 the last call reads
    // d:replaceScene(cc.TransitionFade:create(0.500000, scene(...))). The callback returns early
    // for frames 1 to 9 and unschedules itself at the tenth, so the change of scene is started
    // once and not again at each later frame.
    return "local d = cc.Director:getInstance()\n"
           "local function scene(c)\n"
           "    local s = cc.Scene:create()\n"
           "    s:addChild(cc.LayerColor:create(c))\n"
           "    return s\n"
           "end\n"
           "d:runWithScene(scene({r = 255, g = 0, b = 0, a = 255}))\n"
           "local frame, id = 0, nil\n"
           "id = d:getScheduler():scheduleScriptFunc(function()\n"
           "    frame = frame + 1\n"
           "    if frame < 10 then return end\n"
           "    d:getScheduler():unscheduleScriptEntry(id)\n"
           "    d:" +
           change + "(cc." + transition + ":create(" + std::to_string(seconds) +
           ", scene({r = 0, g = 0, b = 255, a = 255})))\n"
           "end, 0, false)\n";
}

// The event dispatcher is off while a transition runs, which silenced the
// frame count: the run ended on the Director's frame total with no file and
// status 0. After a transition the picture is the new scene's blue; in the
// middle of one (the fade still running at the last frame) a file is there.
TEST(AppMain, WritesThePngAfterAndDuringASceneTransition) {
    struct Case {
        const char* change;
        const char* transition;
        float seconds;
        int frames;
        bool blue;  // the transition is over at the last frame
    };
    // The durations are chosen against 60 frames a second. A fade of 0.5 s takes 30 frames, so
    // started at frame 10 it is over near frame 40 of 60, and one of 0.3 s near frame 28. The last
    // case needs 300 frames but ends at 30, in the middle of its fade.
    const Case cases[] = {
        {"replaceScene", "TransitionFade", 0.5f, 60, true},
        {"pushScene", "TransitionFade", 0.5f, 60, true},
        {"replaceScene", "TransitionCrossFade", 0.3f, 60, true},
        {"replaceScene", "TransitionSlideInL", 0.3f, 60, true},
        // A grid transition: its capture covers the window.
        {"replaceScene", "TransitionSplitCols", 0.3f, 60, true},
        {"replaceScene", "TransitionFade", 5.0f, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.change) + " " + c.transition);
        TempBundle bundle(transitionBundle(c.change, c.transition, c.seconds));
        AppRunOptions options;
        options.bundleDir = bundle.dir();
        options.dataDir = bundle.dataDir();
        options.width = 48;
        options.height = 80;
        options.frames = c.frames;
        options.pngPath = bundle.dataDir() + "last.png";
        test::LogCapture log;
        EXPECT_EQ(appMain(options), 0);
        test::Pixels png;
        // The file is checked as well as the status, because a status of 0 does not by itself show
        // that a picture was written.
        ASSERT_TRUE(test::readPng(options.pngPath, png)) << "no " << options.pngPath;
        EXPECT_EQ(png.width, 48);
        EXPECT_EQ(png.height, 80);
        // In the middle of a fade the colour depends on how far it has got, so that case is
        // checked for its file and size alone.
        if (!c.blue) continue;
        // Six points near both sides, at the top, middle and bottom of the window, catch a
        // transition that leaves a strip of the old red scene or covers just part of the window.
        for (const int y : {4, 40, 76}) {
            EXPECT_EQ(png.hex(4, y), "0,0,255,255") << y;
            EXPECT_EQ(png.hex(44, y), "0,0,255,255") << y;
        }
    }
}

// A picture asked for and not written is an error: the run says why and
// exits 1.
TEST(AppMain, APngThatIsNotWrittenFailsTheRun) {
    struct Case {
        const char* name;
        const char* mainLua;
        const char* png;  // under the data folder unless absolute
        const char* logged;
    };
    // The first case reaches its last frame and fails at the write. The second ends the Director
    // at frame 2 of 10, so the frame to be saved never comes, and the run has to notice that at
    // its end.
    const Case cases[] = {
        {"unwritable path", "cc.Director:getInstance():runWithScene(cc.Scene:create())",
         "/nonexistent-dir/for-sure/last.png", "could not write /nonexistent-dir/for-sure/last.png"},
        {"the Director ends before the last frame",
         "local d = cc.Director:getInstance()\n"
         "d:runWithScene(cc.Scene:create())\n"
         "local frame = 0\n"
         "d:getScheduler():scheduleScriptFunc(function()\n"
         "    frame = frame + 1\n"
         "    if frame == 2 then d:endToLua() end\n"
         "end, 0, false)\n",
         "last.png", "nothing was written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempBundle bundle(c.mainLua);
        AppRunOptions options;
        options.bundleDir = bundle.dir();
        options.dataDir = bundle.dataDir();
        options.width = options.height = 32;
        options.frames = 10;
        // An absolute path is used as it stands. The data folder is joined without a separator, so
        // dataDir() has to end in a slash.
        options.pngPath = c.png[0] == '/' ? std::string(c.png) : bundle.dataDir() + c.png;
        test::LogCapture log;
        EXPECT_EQ(appMain(options), 1);
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
        struct stat st;
        // stat returns 0 for a file that exists, so a value other than 0 means that nothing was
        // left at the path.
        EXPECT_NE(::stat(options.pngPath.c_str(), &st), 0) << "no file";
    }
}

// --trace-startup logs every phase once, in launch order, up to the first
// frame finished, with times that only grow; without it nothing is logged.
TEST(AppMain, TheStartupTraceListsThePhasesInOrder) {
    TempBundle bundle("cc.Director:getInstance():runWithScene(cc.Scene:create())");
    AppRunOptions options;
    options.bundleDir = bundle.dir();
    options.dataDir = bundle.dataDir();
    options.width = options.height = 32;
    options.frames = 3;
    {
        // This capture lives in a block of its own, so its lines stay apart from those of the
        // traced run below.
        test::LogCapture log;
        ASSERT_EQ(appMain(options), 0);
        EXPECT_FALSE(log.contains("startup trace"));
    }
    std::string error;
    // The flag is parsed on top of the options filled in above, which makes it the one intended
    // difference between the two runs.
    ASSERT_TRUE(parseAppArguments({"--trace-startup"}, options, error));
    ASSERT_TRUE(options.traceStartup);
    test::LogCapture log;
    ASSERT_EQ(appMain(options), 0);
    std::vector<std::string> phases;
    // Starting below zero lets a first total of 0 pass the check that the totals do not shrink.
    double lastTotal = -1;
    bool inTrace = false;
    for (const std::string& line : log.lines()) {
        if (line.find("startup trace") != std::string::npos) {
            EXPECT_FALSE(inTrace) << "the trace is printed once";
            inTrace = true;
            continue;
        }
        if (!inTrace) continue;
        double phase = 0, total = 0;
        char name[64] = {};
        // A trace line is two numbers and a name. The name is read to the end of the line, because
        // names such as "entry script returned" contain spaces, and 63 characters plus the
        // terminator fill the buffer. The first line that does not fit this form ends the trace.
        if (std::sscanf(line.c_str(), " %lf %lf %63[^\n]", &phase, &total, name) != 3) break;
        EXPECT_GE(phase, 0) << name;
        EXPECT_GE(total, lastTotal) << name;
        lastTotal = total;
        phases.push_back(name);
    }
    const std::vector<std::string> expectedOrder = {"main",
                                                    "before launch",
                                                    "setOpenGLView",
                                                    "setScriptEngine",
                                                    "executeScriptFile",
                                                    "entry script returned",
                                                    "launch done",
                                                    "became active",
                                                    "first frame drawn",
                                                    "first frame finished"};
    size_t at = 0;
    // This looks for the expected names as a subsequence, so further phases may stand between
    // them. With main, extra, before launch the index reaches 2. If setScriptEngine were missing
    // it would stop at 3, and the comparison below would fail.
    for (const std::string& phase : phases)
        if (at < expectedOrder.size() && phase == expectedOrder[at]) ++at;
    EXPECT_EQ(at, expectedOrder.size()) << "phases out of order or missing";
    ASSERT_FALSE(phases.empty());
    EXPECT_EQ(phases.back(), "first frame finished");
}

TEST(AppMain, MissingOrFailingEntryScriptsExitWithStatusOne) {
    struct Case {
        const char* name;
        const char* mainLua;  // null: no main.lua at all
    };
    const Case cases[] = {
        {"missing", nullptr},
        {"syntax error", "this is not lua"},
        {"runtime error", "error('boom')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null script is turned into an empty one here, as a std::string must not be built from
        // a null pointer.
        TempBundle bundle(c.mainLua ? c.mainLua : "");
        AppRunOptions options;
        options.bundleDir = bundle.dir();
        options.dataDir = bundle.dataDir();
        options.width = 32;
        options.height = 32;
        options.frames = 2;
        test::LogCapture log;
        EXPECT_EQ(appMain(options), 1);
        EXPECT_TRUE(log.contains("src/main.lua failed"));
    }
    // Without a bundle folder the run ends with a message of its own instead of the one about the
    // entry script, though the status is the same.
    AppRunOptions options;
    options.bundleDir = "/nonexistent/bundle";
    test::LogCapture log;
    EXPECT_EQ(appMain(options), 1);
    EXPECT_TRUE(log.contains("no bundle at /nonexistent/bundle"));
}

// The entry script's error is reported as every call's from native code:
// the game's __G__TRACKBACK__ sees it first, then one log line holds the
// message and the traceback.
TEST(AppMain, AnEntryScriptErrorReachesTheGamesTracebackAndOneLogLine) {
    // The error is raised in a named function and not at the top level of the script, so that the
    // traceback has a name, 'fail', to be checked for.
    TempBundle bundle(
        "function __G__TRACKBACK__(m) release_print('game saw: ' .. tostring(m)) end\n"
        "local function fail() error('boom at start') end\n"
        "fail()");
    AppRunOptions options;
    options.bundleDir = bundle.dir();
    options.dataDir = bundle.dataDir();
    options.width = options.height = 32;
    options.frames = 2;
    test::LogCapture log;
    EXPECT_EQ(appMain(options), 1);
    EXPECT_TRUE(log.contains("game saw: "));
    int errors = 0;
    for (const std::string& line : log.lines()) {
        // One captured line is a whole log message with its line breaks, which is why the message
        // and the traceback are looked for in the same string.
        if (line.find("[LUA ERROR]") == std::string::npos) continue;
        ++errors;
        EXPECT_NE(line.find("boom at start"), std::string::npos) << line;
        EXPECT_NE(line.find("stack traceback:"), std::string::npos) << line;
        EXPECT_NE(line.find("in function 'fail'"), std::string::npos) << line;
    }
    // The count catches an error reported twice. It also catches one not reported at all, in which
    // case the checks inside the loop would not have run.
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(log.contains("src/main.lua failed"));
}

TEST(AppMain, TheFrameCountEndsARunWhoseScriptRestartsTheDirector) {
    // The restart is asked for by the entry script, before any frame is counted. Nothing else in
    // this script ends the run, so the three frames have to be reached after it.
    TempBundle bundle("cc.Director:getInstance():restart()");
    AppRunOptions options;
    options.bundleDir = bundle.dir();
    options.dataDir = bundle.dataDir();
    options.width = options.height = 32;
    options.frames = 3;
    EXPECT_EQ(appMain(options), 0);
}

// os.exit from the entry script or from a frame's callback ends the process
// with its status, as the standard library's does, and what the game saved
// or wrote is on disk; tearing the engine down under the running call
// corrupted the heap at exit.
TEST(AppMain, OsExitEndsTheProcessWithItsStatusAndKeepsWhatWasSaved) {
    // Forked, not re-run: the parent reads the files the child's bundle wrote.
    GTEST_FLAG_SET(death_test_style, "fast");
    struct Case {
        const char* script;
        int status;
    };
    // A status is one byte, so 1e300 ends at 255, while a value that is not a number gives 1. A
    // numeric string is converted. A table raises an error that pcall catches, so that script goes
    // on to os.exit(8); had the table been accepted, the status would not be 8.
    const Case cases[] = {
        {"os.exit(3)", 3},
        {"os.exit()", 0},
        {"os.exit(true)", 0},
        {"os.exit(false)", 1},
        {"os.exit(0/0)", 1},
        {"os.exit(1e300)", 255},
        {"os.exit('7')", 7},
        {"if pcall(os.exit, {}) then os.exit(9) end os.exit(8)", 8},
        {R"(
            cc.UserDefault:getInstance():setStringForKey("best", "42")
            local f = io.open(NOTES, "w")
            f:write("kept")
            local d = cc.Director:getInstance()
            d:runWithScene(cc.Scene:create())
            local frames = 0
            d:getScheduler():scheduleScriptFunc(function()
                frames = frames + 1
                if frames == 2 then os.exit(5) end
            end, 0, false)
        )",
         5},
    };
    // The folder is made outside the loop, and its path reaches each script as the global NOTES.
    // The last script neither closes nor flushes its file, nor the saved default, so both are on
    // disk only if the exit itself writes them.
    test::TempDir written;
    const std::string notes = written.file("notes.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TempBundle bundle("NOTES = '" + notes + "'\n" + c.script);
        AppRunOptions options;
        options.bundleDir = bundle.dir();
        options.dataDir = bundle.dataDir();
        options.width = options.height = 32;
        options.frames = 10;
        // appMain runs in a forked child, so its exit leaves the test process running. The empty
        // pattern accepts whatever the child prints to its error stream.
        EXPECT_EXIT(appMain(options), ::testing::ExitedWithCode(c.status), "");
        // Status 5 marks the one case that saves something. Another case with the same status
        // would be put through these file checks too.
        if (c.status == 5) {
            std::ifstream defaults(bundle.dataDir() + "UserDefaults.plist");
            std::stringstream text;
            text << defaults.rdbuf();
            EXPECT_NE(text.str().find("42"), std::string::npos) << text.str();
            std::ifstream file(notes);
            std::string kept;
            file >> kept;
            EXPECT_EQ(kept, "kept");
        }
    }
}

TEST(AppMain, TestModeFailsOnTheFailureFunction) {
    test::TempDir dir;
    dir.write("pass.lua", "release_print('fine')");
    dir.write("fail.lua", "test_fail('expected failure')");
    AppRunOptions options;
    options.width = options.height = 32;
    // The same options serve both runs, so the script is the only thing that differs between
    // status 0 and status 1.
    options.testScript = dir.file("pass.lua");
    EXPECT_EQ(appMain(options), 0);
    options.testScript = dir.file("fail.lua");
    test::LogCapture log;
    EXPECT_EQ(appMain(options), 1);
    EXPECT_TRUE(log.contains("TEST FAILED: expected failure"));
}

TEST(AppMain, SigtermEndsTheRunAndSavesUserDefaults) {
    TempBundle bundle("cc.Director:getInstance():runWithScene(cc.Scene:create())");
    // The folder must be set before UserDefault is used, so that the value goes to this bundle's
    // store. appMain is given the same folder below.
    os::setAppDataDirectory(bundle.dataDir());
    UserDefault::getInstance()->setStringForKey("last-level", "7");  // pending, not flushed
    AppRunOptions options;
    options.bundleDir = bundle.dir();
    options.dataDir = bundle.dataDir();
    options.width = options.height = 32;
    options.frames = 0;  // until terminated
    // appMain blocks this thread, so the signal has to come from another one. The wait gives the
    // run time to start, since the default action of SIGTERM would end the whole test process.
    std::thread killer([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        kill(getpid(), SIGTERM);
    });
    const int status = appMain(options);
    // The thread must be joined before its object is destroyed, as destroying a joinable
    // std::thread terminates the program.
    killer.join();
    EXPECT_EQ(status, 0);
    std::ifstream in(UserDefault::getStoreFilePath());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("last-level"), std::string::npos);
}

TEST(AppArguments, ParseFlagsAndRejectBadOnes) {
    AppRunOptions o;
    std::string error;
    ASSERT_TRUE(parseAppArguments(
        {"--bundle", "b", "--data", "d", "--size", "320x480", "--window", "--frames", "7", "--png", "f.png"}, o,
        error));
    EXPECT_EQ(o.bundleDir, "b");
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.width, 320);
    EXPECT_EQ(o.height, 480);
    EXPECT_TRUE(o.window);
    EXPECT_EQ(o.frames, 7);
    EXPECT_EQ(o.pngPath, "f.png");
    AppRunOptions defaults;
    EXPECT_TRUE(parseAppArguments({}, defaults, error));
    EXPECT_EQ(defaults.bundleDir, "examples/demo");
    EXPECT_FALSE(defaults.window);
    // In turn: a size without its second number, a width of zero (0x10 is read as 0 by 10 and not
    // as hexadecimal), a negative count, a flag whose value is missing, and an unknown flag.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--size", "320"}, {"--size", "0x10"}, {"--frames", "-3"}, {"--frames"}, {"--bogus"}}) {
        AppRunOptions x;
        EXPECT_FALSE(parseAppArguments(bad, x, error)) << bad[0];
        EXPECT_FALSE(error.empty());
    }
}
