// SIGTERM and SIGINT sent to the real program while a script never returns:
// the script is interrupted and reported, or, where LuaJIT never looks at
// the interruption, the watchdog ends the run. Either way the user defaults
// the script set are on disk and the process is gone in bounded wall time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "AppControllerMain.h"
#include "AppTestSupport.h"
#include "TestSupport.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// ThreadSanitizer holds a signal back until the thread that got it calls
// into the sanitizer, which a thread running LuaJIT's own code never does:
// the program it builds cannot be interrupted from outside at all.
#if defined(__SANITIZE_THREAD__)
#define INTERRUPT_TEST_SIGNALS_HELD_BACK 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define INTERRUPT_TEST_SIGNALS_HELD_BACK 1
#endif
#endif

// The program beside the test programs' folder, which building test_app
// builds too.
std::string interruptTestProgram() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) return "";
    std::string dir(self, static_cast<size_t>(n));
    dir.erase(dir.rfind('/'));
    return dir.substr(0, dir.rfind('/')) + "/cairn-app";
}

struct InterruptRun {
    bool started = false;  // the script reached its loop
    bool ended = false;    // the process ended within the bound after the signal
    int status = -1;       // its exit status, or -1 when a signal ended it
    double seconds = 0;    // from the signal to the end
    std::string log;
    std::string defaults;  // the user defaults file afterwards
};

// A file beside the entry script in the bundle; with `fifo`, a FIFO that
// no one writes.
struct BundleFile {
    std::string name;
    std::string bytes;
    bool fifo = false;
};

// Runs `mainLua` as a bundle's entry script until it logs "looping", lets
// the loop run long enough for LuaJIT to compile it, sends `sig` and waits
// for the end, each wait bounded in wall time. With `sig` 0 the run ends by
// itself, after its `frames`; `seconds` then counts from "looping".
InterruptRun runAndSignal(const std::string& mainLua, int sig, bool leakCheck = true,
                          const std::vector<BundleFile>& files = {}, const char* frames = "0") {
    InterruptRun run;
    apptest::TempBundle bundle(mainLua);
    for (const BundleFile& f : files) {
        if (f.fifo)
            EXPECT_EQ(mkfifo((bundle.dir() + f.name).c_str(), 0600), 0);
        else
            EXPECT_TRUE(bundle.write(f.name, f.bytes));
    }
    cairn::test::TempDir out;
    const std::string logPath = out.file("app.log");
    const std::string program = interruptTestProgram();
    std::vector<std::string> args = {program,  "--bundle", bundle.dir(), "--data", bundle.dataDir(),
                                     "--size", "32x32",    "--frames",   frames};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    // A run the watchdog ends leaves the engine allocated, as os.exit does:
    // there the exit status is the check, not the leak report.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    // Sounds play to no device.
    env.push_back("ALSOFT_DRIVERS=null");
    if (!leakCheck) {
        bool found = false;
        for (std::string& e : env)
            if (e.rfind("ASAN_OPTIONS=", 0) == 0) {
                e += ":detect_leaks=0";
                found = true;
            }
        if (!found) env.push_back("ASAN_OPTIONS=detect_leaks=0");
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return run;
    }

    int waitStatus = 0;
    bool reaped = false;
    auto poll = [&](double seconds, const std::function<bool()>& done) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            if (!reaped && waitpid(pid, &waitStatus, WNOHANG) == pid) reaped = true;
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    };
    const auto looping = [&] { return cairn::test::readFile(logPath).find("looping") != std::string::npos; };
    if (sig == 0) {
        run.started = poll(30, [&] { return reaped || looping(); }) && looping();
        const auto seen = Clock::now();
        run.ended = run.started && poll(20, [&] { return reaped; });
        run.seconds = std::chrono::duration<double>(Clock::now() - seen).count();
    }
    run.started = run.started || (sig != 0 && poll(30, [&] { return reaped || looping(); }) && !reaped);
    if (run.started && sig != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto signalled = Clock::now();
        kill(pid, sig);
        run.ended = poll(5, [&] { return reaped; });
        run.seconds = std::chrono::duration<double>(Clock::now() - signalled).count();
    }
    if (!reaped) {
        kill(pid, SIGKILL);
        waitpid(pid, &waitStatus, 0);
    } else if (WIFEXITED(waitStatus)) {
        run.status = WEXITSTATUS(waitStatus);
    }
    run.log = cairn::test::readFile(logPath);
    run.defaults = cairn::test::readFile(bundle.dataDir() + "UserDefaults.plist");
    return run;
}

// The first line of the bundles: the JIT as the case wants it, and a user
// default that only the end of the run writes out.
std::string interruptPrelude(bool jit) {
    return std::string(jit ? "" : "jit.off() ") +
           "cc.UserDefault:getInstance():setStringForKey('before-loop', 'kept')\n";
}

// The first "[LUA ERROR]" line of the log with the traceback lines under it.
std::string firstScriptError(const std::string& log) {
    size_t at = log.find("[LUA ERROR] ");
    if (at == std::string::npos) return "";
    size_t end = log.find('\n', at);
    if (end != std::string::npos && log.compare(end + 1, 17, "stack traceback:\n") == 0) {
        end += 18;
        while (end < log.size() && log[end] == '\t') {
            end = log.find('\n', end);
            if (end == std::string::npos) break;
            ++end;
        }
    }
    return log.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Each loop calls a C function, where LuaJIT's compiled code goes back to
// its interpreter, which sees the hook.
const char kLoopingMainScript[] =
    "local function spin()\n"
    "  release_print('looping')\n"
    "  local n = 0\n"
    "  while true do n = n + os.clock() end\n"
    "end\n"
    "spin()\n";

const char kLoopingScheduledFunction[] =
    "cc.Director:getInstance():runWithScene(cc.Scene:create())\n"
    "local function spin()\n"
    "  release_print('looping')\n"
    "  local n = 0\n"
    "  while true do n = n + os.clock() end\n"
    "end\n"
    "cc.Director:getInstance():getScheduler():scheduleScriptFunc(spin, 0, false)\n";

// The loop runs in a node's handler, called by the engine inside a call the
// scheduled function makes: once the handler is interrupted, the scheduled
// function is too, instead of going on to its own loop.
const char kLoopingNestedHandler[] =
    "cc.Director:getInstance():runWithScene(cc.Scene:create())\n"
    "cc.Director:getInstance():getScheduler():scheduleScriptFunc(function()\n"
    "  local node = cc.Node:create()\n"
    "  node:registerScriptHandler(function(event)\n"
    "    if event ~= 'enter' then return end\n"
    "    release_print('looping')\n"
    "    while true do os.clock() end\n"
    "  end)\n"
    "  cc.Director:getInstance():getRunningScene():addChild(node)\n"
    "  release_print('the scheduled function went on')\n"
    "  while true do os.clock() end\n"
    "end, 0, false)\n";

void expectDefaultsSaved(const InterruptRun& run) {
    EXPECT_NE(run.defaults.find("before-loop"), std::string::npos) << run.log;
    EXPECT_NE(run.defaults.find("kept"), std::string::npos);
}

}  // namespace

TEST(AppInterrupt, ALoopingScriptIsInterruptedReportedAndTheRunEnds) {
#ifdef INTERRUPT_TEST_SIGNALS_HELD_BACK
    GTEST_SKIP() << "ThreadSanitizer holds the signal back";
#endif
    struct Case {
        const char* name;
        const char* script;
        bool jit;
        int sig;
        const char* traceLine;  // where the traceback finds the loop
    };
    const Case cases[] = {
        {"main script, JIT on", kLoopingMainScript, true, SIGTERM, "in function 'spin'"},
        {"main script, JIT off", kLoopingMainScript, false, SIGTERM, "in function 'spin'"},
        {"main script, JIT off, SIGINT", kLoopingMainScript, false, SIGINT, "in function 'spin'"},
        {"scheduled function, JIT on", kLoopingScheduledFunction, true, SIGTERM, "main.lua\"]:6: in function <"},
        {"scheduled function, JIT off", kLoopingScheduledFunction, false, SIGTERM, "main.lua\"]:6: in function <"},
        {"scheduled function, JIT on, SIGINT", kLoopingScheduledFunction, true, SIGINT, "main.lua\"]:6: in function <"},
        {"handler inside a scheduled function, JIT on", kLoopingNestedHandler, true, SIGTERM, "in function 'addChild'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InterruptRun run = runAndSignal(interruptPrelude(c.jit) + c.script, c.sig);
        ASSERT_TRUE(run.started) << run.log;
        EXPECT_TRUE(run.ended) << run.log;
        EXPECT_EQ(run.status, 0) << run.log;
        const std::string report = firstScriptError(run.log);
        ASSERT_FALSE(report.empty()) << run.log;
        EXPECT_NE(report.find("main.lua\"]:"), std::string::npos) << report;
        EXPECT_NE(report.find(": interrupted\nstack traceback:\n"), std::string::npos) << report;
        EXPECT_NE(report.find(c.traceLine), std::string::npos) << report;
        EXPECT_EQ(run.log.find("still not back"), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find("went on"), std::string::npos) << run.log;
        expectDefaultsSaved(run);
    }
}

TEST(AppInterrupt, AScriptTheInterruptionCannotStopIsEndedByTheWatchdog) {
#ifdef INTERRUPT_TEST_SIGNALS_HELD_BACK
    GTEST_SKIP() << "ThreadSanitizer holds the signal back";
#endif
    struct Case {
        const char* name;
        std::string script;
    };
    const Case cases[] = {
        // Compiled into a trace that loops on itself: no hook is ever seen.
        {"compiled loop without exits",
         interruptPrelude(true) + "release_print('looping')\nlocal n = 0\nwhile true do n = n + 1 end\n"},
        // The interpreter sees the hook; the script swallows what it raises.
        {"script that catches the interruption",
         interruptPrelude(false) +
             "release_print('looping')\nwhile true do pcall(function() while true do os.clock() end end) end\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InterruptRun run = runAndSignal(c.script, SIGTERM, false);
        ASSERT_TRUE(run.started) << run.log;
        EXPECT_TRUE(run.ended) << run.log;
        EXPECT_EQ(run.status, 128 + SIGTERM) << run.log;
        EXPECT_GE(run.seconds, kAppInterruptSeconds * 0.9);
        EXPECT_NE(run.log.find("cairn-app: SIGTERM came 1 s ago and the app is still not back from its script"),
                  std::string::npos)
            << run.log;
        expectDefaultsSaved(run);
    }
}

// A WAV whose LIST chunk claims 0xFFFFFF10 bytes, with an entry that sends
// the codec library's header walk round for ever, once kept the decode
// worker spinning and the end of the run joining it: the run ends with its
// frames, and on SIGTERM, in bounded wall time with the user defaults saved,
// JIT on and off.
TEST(AppInterrupt, ARunPlayingAWavWithALyingListEndsWithItsFramesAndOnSigterm) {
#ifdef INTERRUPT_TEST_SIGNALS_HELD_BACK
    GTEST_SKIP() << "ThreadSanitizer holds the signal back";
#endif
    const std::string wav = cairn::test::readFile(std::string(CAIRN_SOURCE_DIR) +
                                                  "/tests/fuzz/crashes/audio_file/wav_list_entry_past_the_end");
    ASSERT_EQ(wav.size(), 220u);
    const std::string script =
        "cc.Director:getInstance():runWithScene(cc.Scene:create())\n"
        "local id = ccexp.AudioEngine:play2d('lying.wav')\n"
        "release_print('played ' .. tostring(id))\n"
        "release_print('looping')\n";
    struct Case {
        const char* name;
        bool jit;
        int sig;  // 0: the run ends after its frames
    };
    const Case cases[] = {
        {"frames, JIT on", true, 0},
        {"frames, JIT off", false, 0},
        {"SIGTERM, JIT on", true, SIGTERM},
        {"SIGTERM, JIT off", false, SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InterruptRun run =
            runAndSignal(interruptPrelude(c.jit) + script, c.sig, true, {{"lying.wav", wav}}, c.sig ? "0" : "30");
        ASSERT_TRUE(run.started) << run.log;
        EXPECT_TRUE(run.ended) << run.log;
        EXPECT_EQ(run.status, 0) << run.log;
        EXPECT_LT(run.seconds, c.sig ? kAppInterruptSeconds : 10.0) << run.log;
        EXPECT_NE(run.log.find("played 0"), std::string::npos) << run.log;
        EXPECT_NE(run.log.find("claims 4294967056 bytes, past the end of the file (220 bytes)"), std::string::npos)
            << run.log;
        expectDefaultsSaved(run);
    }
}

// The main thread is ending the run when the signal comes, and its end does
// not come back: a scene's exit handler loops as the Director is torn
// down. The interpreter sees the interruption and the end goes on; a loop
// LuaJIT compiled without exits never does, and the watchdog ends the app
// a second after the signal, with the user defaults saved.
TEST(AppInterrupt, AnEndThatDoesNotComeBackIsEndedASecondAfterTheSignal) {
#ifdef INTERRUPT_TEST_SIGNALS_HELD_BACK
    GTEST_SKIP() << "ThreadSanitizer holds the signal back";
#endif
    const std::string script =
        "local scene = cc.Scene:create()\n"
        "local node = cc.Node:create()\n"
        "node:registerScriptHandler(function(event)\n"
        "  if event ~= 'exit' then return end\n"
        "  release_print('looping')\n"
        "  local n = 0\n"
        "  while true do n = n + 1 end\n"
        "end)\n"
        "scene:addChild(node)\n"
        "cc.Director:getInstance():runWithScene(scene)\n";
    for (const bool jit : {false, true}) {
        SCOPED_TRACE(jit ? "JIT on" : "JIT off");
        const InterruptRun run = runAndSignal(interruptPrelude(jit) + script, SIGTERM, !jit, {}, "3");
        ASSERT_TRUE(run.started) << run.log;
        EXPECT_TRUE(run.ended) << run.log;
        EXPECT_LT(run.seconds, kAppInterruptSeconds + 1.0);
        if (jit) {
            EXPECT_EQ(run.status, 128 + SIGTERM) << run.log;
            EXPECT_NE(run.log.find("cairn-app: SIGTERM came 1 s ago and the app is still ending its run"),
                      std::string::npos)
                << run.log;
        } else {
            EXPECT_EQ(run.status, 0) << run.log;
            EXPECT_NE(run.log.find(": interrupted\nstack traceback:\n"), std::string::npos) << run.log;
        }
        expectDefaultsSaved(run);
    }
}

// Sounds of a file that never finishes reading (a FIFO no one writes
// stands for a hung network file system): the audio engine's decode of it
// never comes back on its worker, and every call that stops or drops the
// sound returns at once; the sound engine's effect and music, which open
// on the main thread, and the file utilities refuse the FIFO instead of
// waiting for a writer. The frames go on and the run ends after its last one.
TEST(AppInterrupt, ARunThatStopsSoundsOfAFileThatNeverFinishesReadingEndsWithItsFrames) {
    const std::string script =
        "cc.Director:getInstance():runWithScene(cc.Scene:create())\n"
        "local audio = ccexp.AudioEngine\n"
        "local first = audio:play2d('never.wav')\n"
        "local second = audio:play2d('never.wav')\n"
        "release_print('played ' .. first .. ' ' .. second)\n"
        "local steps = {\n"
        "  function() audio:stop(first) release_print('stopped') end,\n"
        "  function() audio:stopAll() release_print('stopped all') end,\n"
        "  function() audio:play2d('never.wav') audio:uncache('never.wav') release_print('uncached') end,\n"
        "  function() audio:play2d('never.wav') audio:uncacheAll() release_print('uncached all') end,\n"
        "  function()\n"
        "    local sounds = cc.SimpleAudioEngine:getInstance()\n"
        "    release_print('effect ' .. tostring(sounds:playEffect('never.wav')))\n"
        "    sounds:playMusic('never.wav', true)\n"
        "    release_print('music ' .. tostring(sounds:isMusicPlaying()))\n"
        "  end,\n"
        "  function()\n"
        "    local text = cc.FileUtils:getInstance():getStringFromFile('never.wav')\n"
        "    release_print('read ' .. #text .. ' bytes, ' .. audio:getPlayingAudioCount() .. ' playing')\n"
        "    release_print('looping')\n"
        "  end,\n"
        "}\n"
        "local frame = 0\n"
        "cc.Director:getInstance():getScheduler():scheduleScriptFunc(function()\n"
        "  frame = frame + 1\n"
        "  if steps[frame] then steps[frame]() end\n"
        "end, 0, false)\n";
    const InterruptRun run = runAndSignal(interruptPrelude(true) + script, 0, true, {{"never.wav", "", true}}, "30");
    ASSERT_TRUE(run.started) << run.log;
    EXPECT_TRUE(run.ended) << run.log;
    EXPECT_EQ(run.status, 0) << run.log;
    // The end waits its bound for the decodes that did not come back.
    EXPECT_LT(run.seconds, 10.0) << run.log;
    for (const char* line :
         {"played 0 1", "stopped", "stopped all", "uncached", "uncached all", "effect 267312043", "music false",
          "read 0 bytes, 0 playing", "is a FIFO, not a regular file; it is not read", "decode worker(s) still busy"})
        EXPECT_NE(run.log.find(line), std::string::npos) << line << "\n" << run.log;
    expectDefaultsSaved(run);
}
