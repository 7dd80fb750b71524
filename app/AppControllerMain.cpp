#include "AppControllerMain.h"

#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "AppController.h"
#include "AppDelegate.h"
#include "StartupTrace.h"
#include "audio/AudioEngine.h"
#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "core/EventListenerCustom.h"
#include "core/Scheduler.h"
#include "core/ScriptSupport.h"
#include "core/UserDefault.h"
#include "director/Director.h"
#include "files/FileUtils.h"
#include "image/Image.h"
#include "platform/AppLifecycle.h"
#include "platform/Bundle.h"
#include "platform/GL.h"
#include "platform/RunLoop.h"
#include "platform/SystemFonts.h"
#include "scene2d/EventDispatcher.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "view/Application.h"
#include "view/EAGLView.h"

using namespace cairn;

namespace appcontrollermain_cpp {

std::atomic<int> g_signalBackground{0};
std::atomic<int> g_signalForeground{0};
std::atomic<int> g_signalTerminate{0};
bool g_testFailed = false;
// The test mode's entry script, empty outside it.
std::string g_testEntry;
// The first script error that reached the engine during a test run (a
// handler's, a scheduled function's, the entry script's), which fails it.
bool g_testLuaError = false;
// The script said the errors its handlers raise are expected.
bool g_testErrorsExpected = false;
std::string g_testFirstLuaError;
bool g_firstFrameDrawn = false;
// The run was ended by SIGTERM or SIGINT, not by its frame count.
bool g_endedBySignal = false;

// Who ends the run once SIGTERM or SIGINT has come: the main thread, on its
// usual path, or the watchdog, when a script has kept the main thread from
// that path for kAppInterruptSeconds, or when the main thread's end has not
// finished that long after the signal (a thread it waits for that does not
// end). Whoever claims it first; the other keeps its hands off the engine.
enum AppShutdown : int {
    kAppShutdownNone,
    kAppShutdownSignalled,
    kAppShutdownByMain,
    kAppShutdownByWatchdog,
    kAppShutdownDone,  // the main thread has ended the run
};
std::atomic<int> g_shutdown{kAppShutdownNone};
std::atomic<int> g_shutdownSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler writes it");
std::atomic<pthread_t> g_mainThread;
static_assert(std::atomic<pthread_t>::is_always_lock_free, "the signal handler reads it");
// The handler wakes the watchdog through it ('s'); the end of the run stops
// it ('q').
int g_watchdogPipe[2] = {-1, -1};

void onSignal(int sig) {
    const int savedErrno = errno;
    const pthread_t mainThread = g_mainThread.load();
    if (!pthread_equal(pthread_self(), mainThread)) {
        // A signal sent to the process may come to any thread; the script
        // to interrupt runs on the main one, which gets it instead.
        pthread_kill(mainThread, sig);
    } else if (sig == SIGUSR1) {
        g_signalBackground = 1;
    } else if (sig == SIGUSR2) {
        g_signalForeground = 1;
    } else if (sig == SIGTERM || sig == SIGINT) {
        g_signalTerminate = 1;
        LuaStack::interruptRunningScript();
        int state = kAppShutdownNone;
        // The first signal starts the watchdog's wait, whether the main
        // thread is still in a script or already ending the run.
        if (g_shutdown.compare_exchange_strong(state, kAppShutdownSignalled) || state == kAppShutdownByMain) {
            int none = 0;
            g_shutdownSignal.compare_exchange_strong(none, sig);
            const char wake = 's';
            if (g_watchdogPipe[1] >= 0 && write(g_watchdogPipe[1], &wake, 1) < 0) {
                // Only a full pipe fails, and then the watchdog is awake.
            }
        }
    }
    errno = savedErrno;
}

// The main thread's claim on ending the run, before it tears anything down.
// When the watchdog has it, the process is ending under this thread: it
// must not touch the engine, so it waits for that.
void claimShutdown() {
    int state = g_shutdown.load();
    while (state != kAppShutdownByMain && state != kAppShutdownByWatchdog)
        if (g_shutdown.compare_exchange_weak(state, kAppShutdownByMain)) return;
    while (state == kAppShutdownByWatchdog) std::this_thread::sleep_for(std::chrono::seconds(1));
}

bool parseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != 0 || v < 0 || v > 100000000) return false;
    out = static_cast<int>(v);
    return true;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// The test mode's temporary data folder of the run under way, for an exit
// from a script, which never returns to the end of appMain.
std::string g_tempData;

// Ends the process from the watchdog while the main thread is still in a
// script: only what is safe beside it. User defaults are flushed, never
// destroyed (the script may still be calling them); the rest of the engine
// is left as it is, as a script's os.exit leaves it.
[[noreturn]] void endStuckRun() {
    const int sig = g_shutdownSignal.load();
    log("cairn-app: %s came %.0f s ago and the app is still not back from its script (one that caught the "
        "interruption, or a loop LuaJIT compiled without exits, which never sees it); ending the app now, with "
        "the user defaults saved",
        sig == SIGINT ? "SIGINT" : "SIGTERM", kAppInterruptSeconds);
    UserDefault::flushInstance();
    if (!g_tempData.empty()) nftw(g_tempData.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    fflush(nullptr);
    _exit(128 + sig);
}

// Ends the process from the watchdog while the main thread is ending the
// run but has not finished it: user defaults are flushed (safe beside their
// destruction), nothing else is touched.
[[noreturn]] void endStuckEnd() {
    const int sig = g_shutdownSignal.load();
    log("cairn-app: %s came %.0f s ago and the app is still ending its run (waiting for a thread that does not "
        "end); ending the app now, with the user defaults saved",
        sig == SIGINT ? "SIGINT" : "SIGTERM", kAppInterruptSeconds);
    UserDefault::flushInstance();
    if (!g_tempData.empty()) nftw(g_tempData.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    fflush(nullptr);
    _exit(128 + sig);
}

// Sleeps until the handler's first termination signal, gives the main
// thread kAppInterruptSeconds to come back from the script it interrupted
// and end the run, and ends the process if it has not.
void watchdogMain() {
    using clock = std::chrono::steady_clock;
    bool waiting = false;
    clock::time_point deadline;
    for (;;) {
        int timeout = -1;
        if (waiting) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
            if (left.count() <= 0) {
                waiting = false;
                int signalled = kAppShutdownSignalled;
                if (g_shutdown.compare_exchange_strong(signalled, kAppShutdownByWatchdog)) endStuckRun();
                int ending = kAppShutdownByMain;
                if (g_shutdown.compare_exchange_strong(ending, kAppShutdownByWatchdog)) endStuckEnd();
                continue;
            }
            timeout = static_cast<int>(left.count()) + 1;
        }
        pollfd wake{g_watchdogPipe[0], POLLIN, 0};
        const int ready = poll(&wake, 1, timeout);
        if (ready < 0 && errno != EINTR) return;
        if (ready <= 0) continue;
        char byte = 0;
        const ssize_t got = read(g_watchdogPipe[0], &byte, 1);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0 || byte == 'q') return;
        if (!waiting) {
            waiting = true;
            deadline = clock::now() +
                       std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(kAppInterruptSeconds));
        }
    }
}

void noteTestLuaError(const char* message) {
    if (g_testLuaError || g_testErrorsExpected) return;
    g_testLuaError = true;
    g_testFirstLuaError = message ? message : "";
}

// The status a test run ends with, from the one it would have had, and its
// last line, which says why it failed.
int finishTestRun(int status) {
    LuaStack::setErrorObserver(nullptr);
    if (g_testFailed || g_testLuaError) status = status == 0 ? 1 : status;
    if (status == 0)
        log("TEST PASSED: %s", g_testEntry.c_str());
    else if (g_testLuaError)
        log("TEST FAILED: %s (first Lua error: %s)", g_testEntry.c_str(), g_testFirstLuaError.c_str());
    else
        log("TEST FAILED: %s", g_testEntry.c_str());
    return status;
}

// The script tests' failure function: test_fail(message).
int luaTestFail(lua_State* L) {
    const char* message = lua_tostring(L, 1);
    log("TEST FAILED: %s", message ? message : "(no message)");
    g_testFailed = true;
    return 0;
}

// test_expect_errors(): a script that hands the engine raising handlers on
// purpose (the binding walk) keeps the errors they raise from failing the
// run; they are still logged.
int luaTestExpectErrors(lua_State*) {
    g_testErrorsExpected = true;
    return 0;
}

// A headless run ends after a moment of virtual time, long before a sound
// started in it has been heard: sounds still playing then get up to
// `limitSeconds` of real time to finish, so the audio output holds them.
void letSoundsFinish(double limitSeconds) {
    using experimental::AudioEngine;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (AudioEngine::getPlayingAudioCount() > 0 && std::chrono::steady_clock::now() < until &&
           !g_signalTerminate.load()) {
        scheduler->update(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Ends the start-up trace once the first frame has been swapped.
void finishStartupTrace() {
    if (!startup_trace::enabled() || !g_firstFrameDrawn) return;
    glFinish();
    startup_trace::mark("first frame finished");
    startup_trace::print();
    startup_trace::enable(false);
}

}  // namespace appcontrollermain_cpp

const char* appUsage() {
    return "usage: cairn-app [--bundle DIR] [--data DIR] [--size WxH] [--headless|--window]\n"
           "                 [--frames N] [--png FILE] [--test SCRIPT.lua] [--trace-startup] [--help]";
}

std::string appHelp(const AppRunOptions& o) {
    const AppRunOptions defaults;
    const os::Bundle bundle(o.bundleDir);
    const std::string data = o.dataDir.empty() ? os::defaultAppDataDirectory(bundle) : o.dataDir;
    std::string text = appUsage();
    text += "\n\nRuns a bundle (Info.plist, src/main.lua and its assets) headless or in a window.\n\n";
    auto flag = [&text](const char* name, const std::string& what) {
        text += "  ";
        text += name;
        text.append(std::strlen(name) < 20 ? 20 - std::strlen(name) : 1, ' ');
        text += what;
        text += "\n";
    };
    flag("--bundle DIR", "the bundle to run (default " + defaults.bundleDir + "; now " + bundle.bundlePath() + ")");
    flag("--data DIR", "where the writable folder (Documents/), keychain item and user defaults live");
    flag("", "(default " + os::userDataHome() + "ID/, ID the bundle's CFBundleIdentifier, else its folder's");
    flag("", "name;");
    flag("", (o.dataDir.empty() ? "for this bundle " : "given ") + data + ")");
    flag("--size WxH", "the surface in pixels (default " + std::to_string(defaults.width) + "x" +
                           std::to_string(defaults.height) + ")");
    flag("--headless", "draw off-screen on a virtual clock, frames back to back (the default)");
    flag("--window", "open an X11 window instead; the mouse is one finger, the keyboard types");
    flag("--frames N", "frames to draw before quitting (default 60 headless, 3 with --test, until the window");
    flag("", "is closed with --window)");
    flag("--png FILE", "write the last of those frames as a PNG (read before the splash and native views");
    flag("", "are painted over it); a run that writes no picture exits with status 1");
    flag("--test SCRIPT.lua", "run a script test: its folder is the bundle, the data folder a temporary one");
    flag("", "(removed at the end) unless --data names one");
    flag("--trace-startup", "log the time of each start-up step up to the first frame");
    flag("--help, -h", "this text");
    text +=
        "\nSignals: SIGUSR1 sends the app to the background, SIGUSR2 brings it back; SIGTERM and SIGINT\n"
        "interrupt the script running then, end it and save user defaults.";
    return text;
}

bool parseAppArguments(const std::vector<std::string>& args, AppRunOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--bundle") {
            if (!value(o.bundleDir)) return false;
        } else if (a == "--data") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--size") {
            if (!value(v)) return false;
            const size_t x = v.find('x');
            if (x == std::string::npos || !appcontrollermain_cpp::parseInt(v.substr(0, x), o.width) ||
                !appcontrollermain_cpp::parseInt(v.substr(x + 1), o.height) || o.width < 1 || o.height < 1 ||
                o.width > 8192 || o.height > 8192) {
                error = "--size wants WIDTHxHEIGHT in pixels, e.g. 640x1136";
                return false;
            }
        } else if (a == "--headless") {
            o.window = false;
        } else if (a == "--window") {
            o.window = true;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            if (!appcontrollermain_cpp::parseInt(v, o.frames)) {
                error = "--frames wants a whole number";
                return false;
            }
        } else if (a == "--png") {
            if (!value(o.pngPath)) return false;
        } else if (a == "--test") {
            if (!value(o.testScript)) return false;
        } else if (a == "--trace-startup") {
            o.traceStartup = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    return true;
}

bool writeFramebufferPng(const std::string& path, int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows start at the bottom; the file's at the top.
    std::vector<unsigned char> flipped(pixels.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(&flipped[static_cast<size_t>(height - 1 - y) * row], &pixels[static_cast<size_t>(y) * row], row);
    Image* image = new Image();
    bool ok = image->initWithRawData(flipped.data(), static_cast<int64_t>(flipped.size()), width, height, 8, false) &&
              image->saveToFile(path, false);
    image->release();
    if (!ok) log("cairn-app: could not write %s", path.c_str());
    return ok;
}

void appTerminate() {
    // The Director ends first (its reset writes user defaults and lets go
    // of the GL view), then the script engine.
    // Sounds stop while the Director's scheduler, which drives them, is
    // still there; closing the device also completes a wave-file output.
    experimental::AudioEngine::end();
    Director* director = Director::getInstance();
    director->end();
    director->mainLoop();
    UserDefault::destroyInstance();
    ScriptEngineManager::destroyInstance();
    PoolManager::getInstance()->getCurrentPool()->clear();
    os::AppLifecycle::shared().setDelegate(nullptr);
}

void appExitFromScript(int status) {
    using namespace appcontrollermain_cpp;
    claimShutdown();
    // Only what needs no running frame: what the game saved, and the
    // streams its files and logs write through.
    UserDefault::destroyInstance();
    os::waitForFontPreparation();
    if (!g_tempData.empty()) nftw(g_tempData.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    // A test that ends itself still fails on what went wrong before.
    if (!g_testEntry.empty()) status = finishTestRun(status);
    fflush(nullptr);
    _exit(status);
}

int appMain(const AppRunOptions& options) {
    using namespace appcontrollermain_cpp;
    g_testFailed = false;
    g_testLuaError = false;
    g_testFirstLuaError.clear();
    g_testEntry.clear();
    g_firstFrameDrawn = false;
    g_endedBySignal = false;
    g_signalBackground = g_signalForeground = g_signalTerminate = 0;
    g_shutdown = kAppShutdownNone;
    g_shutdownSignal = 0;
    startup_trace::enable(options.traceStartup);

    if (!Application::getInstance()) {
        log("cairn-app: no application object");
        return 1;
    }

    const bool testMode = !options.testScript.empty();
    std::string bundleDir = options.bundleDir;
    std::string entry = "src/main.lua";
    std::string tempData;
    if (testMode) {
        char* resolved = realpath(options.testScript.c_str(), nullptr);
        if (!resolved) {
            log("cairn-app: no test script %s", options.testScript.c_str());
            return 1;
        }
        entry = resolved;
        std::free(resolved);
        bundleDir = entry.substr(0, entry.rfind('/') + 1);
        // A test of what survives a restart names the folder of the run
        // before with --data; by default each run starts from nothing.
        if (options.dataDir.empty()) {
            char pattern[] = "/tmp/cairn-test-XXXXXX";
            if (!mkdtemp(pattern)) {
                log("cairn-app: no temporary data directory");
                return 1;
            }
            tempData = pattern;
            g_tempData = tempData;
        }
        g_testEntry = entry;
    }
    if (!isDirectory(bundleDir)) {
        log("cairn-app: no bundle at %s", bundleDir.c_str());
        return 1;
    }
    os::Bundle::setMainBundlePath(bundleDir);
    // File utilities made earlier in this process look at another bundle.
    FileUtils::destroyInstance();
    if (!tempData.empty()) {
        os::setAppDataDirectory(tempData);
    } else if (!options.dataDir.empty()) {
        os::setAppDataDirectory(options.dataDir);
    } else {
        // Each bundle has its own folder, so no game reads another's data.
        const os::Bundle& bundle = os::Bundle::main();
        const std::string own = os::defaultAppDataDirectory(bundle);
        const std::string shared = os::sharedDataLeftBehind(bundle);
        if (!shared.empty())
            log("cairn-app: %s holds data an earlier version shared between all bundles; this bundle's data "
                "now lives in %s. To keep using it, run with --data %s, or move its files into the new folder",
                shared.c_str(), own.c_str(), shared.c_str());
        os::setAppDataDirectory(own);
    }
    AppDelegate::setEntryScript(entry);

    os::MainScreen::setPixelSize(options.width, options.height);
    CCEAGLView::setUseWindow(options.window, "cairn");
    os::RunLoop& loop = os::RunLoop::main();
    loop.reset();
    // Headless frames come as fast as they draw, each one frame period apart.
    loop.setVirtualTime(!options.window);

    g_mainThread = pthread_self();
    std::thread watchdog;
    if (pipe2(g_watchdogPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        watchdog = std::thread(watchdogMain);
    } else {
        log("cairn-app: no watchdog pipe (%s); a script that ignores SIGTERM keeps the app running", strerror(errno));
        g_watchdogPipe[0] = g_watchdogPipe[1] = -1;
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction oldActions[4];
    const int signals[4] = {SIGUSR1, SIGUSR2, SIGTERM, SIGINT};
    for (int i = 0; i < 4; ++i) sigaction(signals[i], &action, &oldActions[i]);

    os::AppLifecycle& lifecycle = os::AppLifecycle::shared();
    lifecycle.reset();
    loop.addSource([&lifecycle]() {
        if (g_signalBackground.exchange(0)) lifecycle.enterBackground();
        if (g_signalForeground.exchange(0)) lifecycle.becomeActive();
        if (g_signalTerminate.exchange(0)) {
            claimShutdown();
            g_endedBySignal = true;
            lifecycle.terminate();
        }
    });

    if (!options.window) {
        // The virtual clock turns the loop again at once, and a stopped
        // Director draws nothing: while it is stopped each turn waits one
        // frame period of real time, as a display would, instead of spinning
        // a core until the console or a signal moves it.
        loop.addSource([]() {
            Director* director = Director::peekInstance();
            if (!director || director->isValid()) return;
            const double period = std::clamp(static_cast<double>(director->getAnimationInterval()), 0.001, 0.1);
            std::this_thread::sleep_for(std::chrono::duration<double>(period));
        });
    }

    if (testMode) {
        if (LuaEngine* engine = LuaEngine::getInstance()) {
            lua_register(engine->getLuaStack()->getLuaState(), "test_fail", luaTestFail);
            lua_register(engine->getLuaStack()->getLuaState(), "test_expect_errors", luaTestExpectErrors);
        }
        LuaStack::setErrorObserver(noteTestLuaError);
    }

    int status = 0;
    {
        AppController controller;
        lifecycle.setDelegate(&controller);
        startup_trace::mark("before launch");
        // Fontconfig's set-up runs beside the GL driver's loading, which
        // the launch waits for, instead of in the first label.
        os::prepareFontsInBackground();
        const bool launched = lifecycle.launch();
        startup_trace::mark("launch done");
        if (!launched) {
            log("cairn-app: the GL surface could not be made; nothing can run");
            status = 1;
        } else if (AppDelegate::entryScriptFailed()) {
            log("cairn-app: %s failed (the error is above)", entry.c_str());
            // A signal that interrupted it asked for this end: the status
            // of a run ended so does not hang on when the signal came.
            if (!g_signalTerminate.load()) status = 1;
        } else {
            int frames = options.frames;
            if (frames < 0) frames = options.window ? 0 : (testMode ? 3 : 60);
            int drawn = 0;
            const std::string png = options.pngPath;
            const int w = options.width, h = options.height;
            Director* director = Director::getInstance();
            if (startup_trace::enabled()) {
                // The first frame counts once the GL has finished it, not
                // when its commands were queued, and once it is swapped with
                // the overlays the window puts over it: the trace ends where
                // the next frame begins, or where the run ends.
                director->getEventDispatcher()->addCustomEventListener(Director::EVENT_AFTER_DRAW, [](EventCustom*) {
                    if (!startup_trace::enabled() || g_firstFrameDrawn) return;
                    g_firstFrameDrawn = true;
                    startup_trace::mark("first frame drawn");
                    glFinish();
                    startup_trace::mark("first frame's scene finished");
                });
                director->getEventDispatcher()->addCustomEventListener(Director::EVENT_BEFORE_UPDATE,
                                                                       [](EventCustom*) { finishStartupTrace(); });
            }
            bool pngWritten = false;
            if (frames > 0) {
                // Frames are counted at the swap, not by the Director's
                // after-draw event: the event dispatcher is off while a
                // transition runs, and a script may restart the Director
                // or make its own view.
                CCEAGLView::setBeforePresent([&drawn, frames, png, w, h, &status, &pngWritten, &loop]() {
                    if (++drawn != frames) return;
                    if (!png.empty()) {
                        pngWritten = writeFramebufferPng(png, w, h);
                        if (!pngWritten) status = 1;
                    }
                    loop.stop();
                });
                // A Director that ended (none draws after it), or one that
                // draws without a view, still ends the run.
                const unsigned startFrames = director->getTotalFrames();
                loop.addSource([frames, startFrames, &loop]() {
                    Director* now = Director::peekInstance();
                    if (!now || now->getTotalFrames() > startFrames + static_cast<unsigned>(frames)) loop.stop();
                });
            }
            lifecycle.becomeActive();
            startup_trace::mark("became active");
            loop.run();
            CCEAGLView::setBeforePresent(nullptr);
            finishStartupTrace();
            if (!png.empty() && !pngWritten && status == 0) {
                if (frames > 0)
                    log("cairn-app: --png %s: the run ended after %d of its %d frames were shown; nothing was "
                        "written",
                        png.c_str(), drawn, frames);
                else
                    log("cairn-app: --png %s: no frame count (--frames N), so no last frame; nothing was written",
                        png.c_str());
                status = 1;
            }
            // A signal asks for an end now; letting sounds finish would
            // also run the game's updates again.
            if (!options.window && !g_endedBySignal) letSoundsFinish(3.0);
        }

        claimShutdown();
        appTerminate();
        os::waitForFontPreparation();
        // Ended: the watchdog stands aside, unless it is ending the process
        // already, which this thread then waits for.
        int ending = kAppShutdownByMain;
        if (!g_shutdown.compare_exchange_strong(ending, kAppShutdownDone) && ending == kAppShutdownByWatchdog)
            claimShutdown();
    }
    loop.reset();
    for (int i = 0; i < 4; ++i) sigaction(signals[i], &oldActions[i], nullptr);
    if (watchdog.joinable()) {
        const char stop = 'q';
        while (write(g_watchdogPipe[1], &stop, 1) < 0 && errno == EINTR) {
        }
        watchdog.join();
    }
    for (int& fd : g_watchdogPipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    if (!tempData.empty()) nftw(tempData.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    g_tempData.clear();
    startup_trace::enable(false);
    if (testMode) status = finishTestRun(status);
    g_testEntry.clear();
    return status;
}
