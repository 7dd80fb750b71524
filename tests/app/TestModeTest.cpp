// The real program's test mode: a script error that reaches the engine after
// the main chunk has returned (a scheduled function, an enter handler, a
// touch handler) fails the run with status 1 and a last line naming it,
// however the run ends; an error the script catches itself does not. A
// data folder named with --data is used and kept. And a headless run whose
// Director is stopped idles until it is started again. No file a script
// names keeps a run from ending with its frames.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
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

// The program running a test script, its output in a file.
class TestModeProcess {
public:
    TestModeProcess(const std::string& script, int frames, bool leakCheck,
                    const std::vector<std::string>& moreArgs = {}) {
        _dir.write("test.lua", script);
        _logPath = _dir.file("app.log");
        const std::string program = testModeProgram();
        std::vector<std::string> args = {program, "--test",   _dir.file("test.lua"), "--size",
                                         "64x64", "--frames", std::to_string(frames)};
        args.insert(args.end(), moreArgs.begin(), moreArgs.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        // The program carries the suppressions of the system libraries'
        // leaks itself: none come from outside.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("LSAN_OPTIONS=", 0) != 0) env.push_back(*e);
        // A script's os.exit leaves the engine allocated: there the exit
        // status is the check, not the leak report.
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
        posix_spawn_file_actions_addopen(&actions, 1, _logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (_pid < 0) ADD_FAILURE() << "cannot start " << program;
    }
    ~TestModeProcess() { finish(0); }
    TestModeProcess(const TestModeProcess&) = delete;
    TestModeProcess& operator=(const TestModeProcess&) = delete;

    pid_t pid() const { return _pid; }
    std::string log() const { return cairn::test::readFile(_logPath); }
    // Waits up to `seconds` of wall time for `done` (or for the end).
    bool waitFor(double seconds, const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            reap();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done();
    }
    bool ended() { return reap(); }
    // Waits up to `seconds` for the end, then kills what is left.
    TestModeRun finish(double seconds) {
        TestModeRun run;
        if (_pid < 0) return run;
        waitFor(seconds, [this] { return _reaped; });
        if (!_reaped) {
            kill(_pid, SIGKILL);
            waitpid(_pid, &_waitStatus, 0);
            _reaped = true;
        } else if (WIFEXITED(_waitStatus)) {
            run.status = WEXITSTATUS(_waitStatus);
        }
        _pid = -1;
        run.log = log();
        const size_t end = run.log.find_last_not_of('\n');
        if (end != std::string::npos) {
            const size_t before = run.log.rfind('\n', end);
            const size_t start = before == std::string::npos ? 0 : before + 1;
            run.lastLine = run.log.substr(start, end + 1 - start);
        }
        return run;
    }

private:
    bool reap() {
        if (!_reaped && _pid > 0 && waitpid(_pid, &_waitStatus, WNOHANG) == _pid) _reaped = true;
        return _reaped;
    }
    cairn::test::TempDir _dir;
    std::string _logPath;
    pid_t _pid = -1;
    int _waitStatus = 0;
    bool _reaped = false;
};

TestModeRun runTest(const std::string& script, int frames, bool leakCheck,
                    const std::vector<std::string>& moreArgs = {}) {
    TestModeProcess process(script, frames, leakCheck, moreArgs);
    return process.finish(90);
}

// A scene running, then `body`; `frame(n)` (if the body defines it) runs
// each frame from a scheduled function.
std::string withScene(const std::string& body) {
    // A port the system has just handed out and taken back: every run of
    // the app draws the same unseeded random numbers, so parallel runs that
    // picked ports at random all chose the same one.
    return "local function freeTcpPort()\n"
           "    local s = assert(require('socket').bind('127.0.0.1', 0))\n"
           "    local _, p = s:getsockname()\n"
           "    s:close()\n"
           "    return tonumber(p)\n"
           "end\n"
           "local d = cc.Director:getInstance()\n"
           // The debug console listening, and a client of it.
           "local function consoleClient()\n"
           "    local port\n"
           "    for _ = 1, 50 do\n"
           "        local p = freeTcpPort()\n"
           "        if d:getConsole():listenOnTCP(p) then port = p break end\n"
           "    end\n"
           "    assert(port, 'no port for the console')\n"
           "    local client = require('socket').tcp()\n"
           "    client:settimeout(10)\n"
           "    assert(client:connect('127.0.0.1', port))\n"
           "    return client\n"
           "end\n"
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
local client = consoleClient()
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
        {"two errors",
         withScene("function frame(n)\n"
                   "  if n == 1 then error('first boom') end\n"
                   "  if n == 2 then error('second boom') end\n"
                   "end"),
         4, true, 1, "first boom"},
        {"an error the script catches",
         withScene("function frame(n) if n == 2 then assert(not pcall(error, 'caught')) end end"), 4, true, 0, nullptr},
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

    // A script that hands the engine raising handlers on purpose says so:
    // their errors are logged and the run passes.
    const TestModeRun expected = runTest(
        withScene("test_expect_errors()\nfunction frame(n) if n == 2 then error('boom expected') end end"), 4, true);
    EXPECT_EQ(expected.status, 0) << expected.log;
    EXPECT_EQ(expected.lastLine.rfind("TEST PASSED: ", 0), 0u) << expected.log;
    EXPECT_NE(expected.log.find("boom expected"), std::string::npos) << expected.log;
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

// Under the leak checker the app ends a clean run clean however it is
// started: fontconfig's own lost bytes (a few hundred, read with its
// configuration on some systems) are no leak of ours, and no LSAN_OPTIONS
// has to say so. Elsewhere this is a plain passing run.
TEST(TestMode, ACleanRunEndsCleanUnderTheLeakChecker) {
    const TestModeRun run =
        runTest(withScene("scene:addChild(cc.Label:createWithSystemFont('best 12.5', 'Arial', 12))"), 3, true);
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.lastLine.rfind("TEST PASSED: ", 0), 0u) << run.log;
    EXPECT_EQ(run.log.find("LeakSanitizer"), std::string::npos) << run.log;
}

// A test of what survives a restart runs twice on the folder --data names,
// which the run leaves in place; without --data each run has a new one.
TEST(TestMode, DataNamedWithDataIsKeptAcrossRuns) {
    const std::string script = R"(
        local defaults = cc.UserDefault:getInstance()
        local best = defaults:getIntegerForKey("best", 0)
        local writable = cc.FileUtils:getInstance():getWritablePath()
        local f = io.open(writable .. "laps.txt", "a")
        f:write("lap\n")
        f:close()
        local laps = 0
        for _ in io.lines(writable .. "laps.txt") do laps = laps + 1 end
        release_print("best " .. best .. ", laps " .. laps .. ", writable " .. writable)
        defaults:setIntegerForKey("best", best + 10)
    )";
    cairn::test::TempDir data;
    const std::vector<std::string> withData = {"--data", data.path()};
    const TestModeRun first = runTest(script, 3, true, withData);
    EXPECT_EQ(first.status, 0) << first.log;
    EXPECT_NE(first.log.find("best 0, laps 1, writable " + data.path()), std::string::npos) << first.log;
    const TestModeRun second = runTest(script, 3, true, withData);
    EXPECT_EQ(second.status, 0) << second.log;
    EXPECT_NE(second.log.find("best 10, laps 2, writable " + data.path()), std::string::npos) << second.log;

    const TestModeRun fresh = runTest(script, 3, true);
    EXPECT_EQ(fresh.status, 0) << fresh.log;
    EXPECT_NE(fresh.log.find("best 0, laps 1, writable /tmp/cairn-test-"), std::string::npos) << fresh.log;
}

// CPU seconds (user and system) the process has used so far.
double cpuSeconds(pid_t pid) {
    const std::string stat = cairn::test::readFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < stat.size()) {
        const size_t space = stat.find(' ', at);
        fields.push_back(stat.substr(at, space == std::string::npos ? std::string::npos : space - at));
        if (space == std::string::npos) break;
        at = space + 1;
    }
    if (fields.size() < 13) return -1;
    return (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A headless run whose Director is stopped waits for the console without
// spinning a core, and goes on to its frames once started again.
TEST(TestMode, AStoppedDirectorWaitsWithoutSpinning) {
    TestModeProcess process(withScene(R"(
        function frame(n)
            if n ~= 1 then return end
            d:stopAnimation()
            local console = d:getConsole()
            for _ = 1, 50 do
                local p = freeTcpPort()
                if console:listenOnTCP(p) then release_print("console on " .. p) return end
            end
            test_fail("no port for the console")
        end
    )"),
                            3, true);
    int port = 0;
    ASSERT_TRUE(process.waitFor(60, [&] {
        const std::string log = process.log();
        const size_t at = log.find("console on ");
        if (at != std::string::npos) port = std::atoi(log.c_str() + at + 11);
        return port > 0 || process.ended();
    }));
    ASSERT_GT(port, 0) << process.log();
    // Past the frame that stopped it, the run idles.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double before = cpuSeconds(process.pid());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const double used = cpuSeconds(process.pid()) - before;
    EXPECT_GE(before, 0);
    EXPECT_LT(used, 0.5) << "a stopped run spins";
    EXPECT_FALSE(process.ended()) << process.log();

    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    const std::string start = "director start\n";
    EXPECT_EQ(send(fd, start.data(), start.size(), 0), static_cast<ssize_t>(start.size()));
    const TestModeRun run = process.finish(60);
    close(fd);
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.lastLine.rfind("TEST PASSED: ", 0), 0u) << run.log;
}

// Each of three kinds of file in the data folder, a FIFO no one writes (or
// reads), a link to /dev/zero and a sparse file of 4 GiB, is handed to
// every route that reads or writes what a script names: the whole-file
// readers (a text, a sprite, a TTF label), a system-font label named by its
// .ttf path (opened in the first visit), a file's digest, a property list,
// the user defaults read again after destroyInstance, the writers and the
// console's upload (whose thread the end of the run waits for). None waits
// or reads past the bound: the run ends with its frames.
const char* const kFileKindsScript = R"(
local socket = require("socket")
local fu = cc.FileUtils:getInstance()
-- The writable folder, where the console's uploads go, is the data folder's
-- Documents/; the store is in the data folder itself.
local data = fu:getWritablePath()
local root = data:sub(1, -#"Documents/" - 1)
local kinds = {"pipe", "zero", "big"}
local zeros = string.rep("0", 32)
local steps = {}
for _, k in ipairs(kinds) do
    local path = data .. k .. ".ttf"
    steps[#steps + 1] = function()
        assert(fu:getStringFromFile(path) == "", k)
        assert(#fu:getValueVectorFromFile(path) == 0, k)
        assert(cc.Crypto:MD5File(path) == zeros, k)
        release_print(k .. " sprite " .. tostring(cc.Sprite:create(path)))
        local ttf = cc.Label:createWithTTF("ttf", path, 12)
        if ttf then scene:addChild(ttf) end
        scene:addChild(cc.Label:createWithSystemFont("system", path, 12))
    end
    steps[#steps + 1] = function()
        cc.UserDefault:destroyInstance()
        assert(os.rename(root .. "store-" .. k, root .. "UserDefaults.plist"))
        local defaults = cc.UserDefault:getInstance()
        assert(defaults:getStringForKey("kept", "none") == "none", k)
        defaults:setStringForKey("kept", k)
        assert(fu:writeStringToFile("text", data .. "w-" .. k) == (k == "big"), k)
    end
end
local client
steps[#steps + 1] = function()
    client = consoleClient()
    for _, k in ipairs(kinds) do assert(client:send("upload u-" .. k .. " YWJj\n")) end
    assert(client:send("upload done YWJj\n"))
end
local uploaded = false
function frame(n)
    if steps[n] then steps[n]() return end
    if client and not uploaded then
        -- The console takes its lines one after another: once the last has
        -- made its file, the others were answered.
        local deadline = socket.gettime() + 30
        while not io.open(data .. "done") and socket.gettime() < deadline do socket.sleep(0.01) end
        uploaded = true
        client:settimeout(0.2)
        local replies = {}
        repeat
            local got, _, partial = client:receive(4096)
            replies[#replies + 1] = got or partial
        until not got
        client:close()
        local _, refused = table.concat(replies):gsub("can't create file!", "")
        local f = assert(io.open(data .. "u-big", "rb"))
        release_print("uploads refused " .. refused .. ", big holds " .. f:read("*a"))
        f:close()
        release_print("the frames went on")
    end
end
)";

TEST(TestMode, FifosDevicesAndFilesPastTheBoundAreNeitherReadNorWrittenAndTheRunEndsWithItsFrames) {
    cairn::test::TempDir data;
    const std::string dir = data.path() + "Documents/";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    std::vector<std::unique_ptr<cairn::test::WriterlessFifo>> fifos;
    for (const char* name : {"Documents/pipe.ttf", "store-pipe", "Documents/w-pipe", "Documents/u-pipe"}) {
        fifos.push_back(std::make_unique<cairn::test::WriterlessFifo>(data.file(name)));
        ASSERT_TRUE(fifos.back()->made()) << name;
    }
    for (const char* name : {"Documents/zero.ttf", "store-zero", "Documents/w-zero", "Documents/u-zero"})
        ASSERT_EQ(symlink("/dev/zero", data.file(name).c_str()), 0) << name;
    for (const char* name : {"Documents/big.ttf", "store-big", "Documents/w-big", "Documents/u-big"}) {
        const int fd = open(data.file(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << name;
        ASSERT_EQ(ftruncate(fd, off_t(4) << 30), 0) << name;
        close(fd);
    }
    const auto start = std::chrono::steady_clock::now();
    TestModeProcess process(withScene(kFileKindsScript), 12, true, {"--data", data.path()});
    const TestModeRun run = process.finish(90);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.lastLine.rfind("TEST PASSED: ", 0), 0u) << run.log;
    EXPECT_LT(seconds, 60.0) << run.log;
    const std::string bound = " is 4294967296 bytes, more than the 268435456 one read takes; it is not read";
    const std::string store = "UserDefault: " + data.path() + "UserDefaults.plist";
    for (const std::string& line :
         {"FileUtils: " + dir + "pipe.ttf is a FIFO, not a regular file; it is not read",
          "FileUtils: " + dir + "zero.ttf is a device, not a regular file; it is not read",
          "FileUtils: " + dir + "big.ttf" + bound,
          "Crypto.MD5File: " + dir + "pipe.ttf is a FIFO, not a regular file; it is not read",
          "Crypto.MD5File: " + dir + "zero.ttf is a device, not a regular file; it is not read",
          "Crypto.MD5File: " + dir + "big.ttf" + bound,
          "SystemFonts: " + dir + "pipe.ttf is a FIFO, not a regular file; it is not read",
          "SystemFonts: " + dir + "zero.ttf is a device, not a regular file; it is not read",
          store + " is a FIFO, not a regular file; it is not read",
          store + " is a device, not a regular file; it is not read", store + bound,
          "FileUtils: " + dir + "w-pipe is a FIFO, not a regular file; it is not written",
          "FileUtils: " + dir + "w-zero is a device, not a regular file; it is not written",
          "Console: " + dir + "u-pipe is a FIFO, not a regular file; it is not written",
          "Console: " + dir + "u-zero is a device, not a regular file; it is not written",
          std::string("uploads refused 2, big holds abc"), std::string("the frames went on")})
        EXPECT_NE(run.log.find(line), std::string::npos) << line << "\n" << run.log;
    // A regular file is written whatever it held; the store the run ended
    // with is the last kind's value.
    EXPECT_EQ(cairn::test::readFile(dir + "w-big"), "text");
    EXPECT_NE(cairn::test::readFile(data.file("UserDefaults.plist")).find("big"), std::string::npos);
}

}  // namespace
