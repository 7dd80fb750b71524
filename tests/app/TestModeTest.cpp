// The real program's test mode: a script error that reaches the engine after
// the main chunk has returned (a scheduled function, an enter handler, a
// touch handler) fails the run with status 1 and a last line naming it,
// however the run ends; an error the script catches itself does not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"

extern char** environ;

namespace {

// The program beside the test programs' folder, which building test_app
// builds too.
std::string testModeProgram() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) return "";
    std::string dir(self, static_cast<size_t>(n));
    dir.erase(dir.rfind('/'));
    return dir.substr(0, dir.rfind('/')) + "/cairn-app";
}

struct TestModeRun {
    int status = -1;  // the exit status, -1 when it did not exit by itself in time
    std::string log;
    std::string lastLine;
};

// Runs `script` with --test and --frames `frames`, bounded in wall time.
TestModeRun runTest(const std::string& script, int frames, bool leakCheck) {
    TestModeRun run;
    cairn::test::TempDir dir;
    dir.write("test.lua", script);
    const std::string logPath = dir.file("app.log");
    const std::string program = testModeProgram();
    std::vector<std::string> args = {program, "--test", dir.file("test.lua"), "--size", "64x64",
                                     "--frames", std::to_string(frames)};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    // A script's os.exit leaves the engine allocated: there the exit status
    // is the check, not the leak report.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    if (!leakCheck) {
        bool found = false;
        for (std::string& e : env)
            if (e.rfind("ASAN_OPTIONS=", 0) == 0) {
                e += ":detect_leaks=0";
                found = true;
            }
        if (!found) env.push_back("ASAN_OPTIONS=detect_leaks=0");
    }
    env.push_back("ALSOFT_DRIVERS=null");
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
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!reaped && std::chrono::steady_clock::now() < until) {
        if (waitpid(pid, &waitStatus, WNOHANG) == pid)
            reaped = true;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!reaped) {
        kill(pid, SIGKILL);
        waitpid(pid, &waitStatus, 0);
    } else if (WIFEXITED(waitStatus)) {
        run.status = WEXITSTATUS(waitStatus);
    }
    run.log = cairn::test::readFile(logPath);
    const size_t end = run.log.find_last_not_of('\n');
    if (end != std::string::npos) {
        const size_t before = run.log.rfind('\n', end);
        const size_t start = before == std::string::npos ? 0 : before + 1;
        run.lastLine = run.log.substr(start, end + 1 - start);
    }
    return run;
}

// A scene running, then `body`; `frame(n)` (if the body defines it) runs
// each frame from a scheduled function.
std::string withScene(const std::string& body) {
    return "local d = cc.Director:getInstance()\n"
           "local scene = cc.Scene:create()\n" +
           body +
           "\nd:runWithScene(scene)\n"
           "local n = 0\n"
           "d:getScheduler():scheduleScriptFunc(function() n = n + 1 if frame then frame(n) end end, 0, false)\n";
}

// The touch comes through the debug console, which the script opens and
// writes to itself; frames wait for it in wall time, with a bound.
const char* const kTouchScript = R"(
local socket = require("socket")
local touched = false
local l = cc.EventListenerTouchOneByOne:create()
l:registerScriptHandler(function()
    touched = true
    error("boom in a touch handler")
end, 40)
d:getEventDispatcher():addEventListenerWithSceneGraphPriority(l, scene)
local console = d:getConsole()
local port
for _ = 1, 50 do
    local p = math.random(20000, 60000)
    if console:listenOnTCP(p) then port = p break end
end
assert(port, "no port for the console")
local client = socket.tcp()
client:settimeout(10)
assert(client:connect("127.0.0.1", port))
assert(client:send("touch tap 10 10\n"))
local deadline = socket.gettime() + 30
function frame()
    if touched then client:close() os.exit(0) end
    if socket.gettime() > deadline then test_fail("no touch came") os.exit(0) end
    socket.sleep(0.005)
end
)";

TEST(TestMode, AScriptErrorThatReachesTheEngineFailsTheRun) {
    struct Case {
        const char* what;
        std::string script;
        int frames;
        bool leakCheck;
        int status;
        const char* lastLine;  // after "TEST FAILED: <script> (first Lua error: ", or "TEST PASSED"
    };
    const Case cases[] = {
        {"a scheduled function", withScene("function frame(n) if n == 2 then error('boom in a frame') end end"), 5,
         true, 1, "boom in a frame"},
        {"an enter handler",
         withScene("local node = cc.Node:create()\n"
                   "node:registerScriptHandler(function(e) if e == 'enter' then error('boom in enter') end end)\n"
                   "scene:addChild(node)"),
         3, true, 1, "boom in enter"},
        {"a touch handler, the script then ending the run itself", withScene(kTouchScript), 100000, false, 1,
         "boom in a touch handler"},
        // Only the first is named, and later frames go on.
        {"two errors", withScene("function frame(n)\n"
                                 "  if n == 1 then error('first boom') end\n"
                                 "  if n == 2 then error('second boom') end\n"
                                 "end"),
         4, true, 1, "first boom"},
        {"an error the script catches",
         withScene("function frame(n) if n == 2 then assert(not pcall(error, 'caught')) end end"), 4, true, 0,
         nullptr},
        {"an error caught, then the script ending the run itself",
         withScene("function frame(n) if n == 2 then pcall(error, 'caught') os.exit(0) end end"), 100, false, 0,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TestModeRun run = runTest(c.script, c.frames, c.leakCheck);
        EXPECT_EQ(run.status, c.status) << run.log;
        if (c.lastLine) {
            EXPECT_EQ(run.lastLine.rfind("TEST FAILED: ", 0), 0u) << run.log;
            EXPECT_NE(run.lastLine.find(std::string("(first Lua error: ")), std::string::npos) << run.lastLine;
            EXPECT_NE(run.lastLine.find(c.lastLine), std::string::npos) << run.lastLine;
            EXPECT_NE(run.log.find("[LUA ERROR]"), std::string::npos) << run.log;
        } else {
            EXPECT_EQ(run.lastLine.rfind("TEST PASSED: ", 0), 0u) << run.log;
            EXPECT_EQ(run.log.find("[LUA ERROR]"), std::string::npos) << run.log;
        }
    }
}

TEST(TestMode, TheRunGoesOnAfterAnError) {
    const TestModeRun run = runTest(withScene("function frame(n)\n"
                                              "  if n == 1 then error('early boom') end\n"
                                              "  if n == 3 then release_print('still running') end\n"
                                              "end"),
                                    5, true);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.log.find("still running"), std::string::npos) << run.log;
}

}  // namespace
