// Debug-console commands written in Lua, driven by a loopback client: the
// function runs on the engine thread with the client's descriptor and the
// argument text, and answers through cc.Console:send. The checks that need
// no client are in tests/bindings/lua-bindings/console.lua.
#include <chrono>
#include <string>
#include <thread>

#include "LuaScenario.h"
#include "BindingsTestSupport.h"
#include "core/Console.h"
#include "ConsoleClient.h"
#include "scene2d/Scene.h"
#include "TestSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

class ConsoleScriptTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        director->runWithScene(Scene::create());
        director->mainLoop(1.0f / 60);
        int port = 0;
        int fd = test::listenOnLoopback(&port);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(director->getConsole()->listenOnFileDescriptor(fd));
        ASSERT_TRUE(client.connectTo("127.0.0.1", port));
        ASSERT_EQ(client.readPrompts(1), "> ");
    }
    void TearDown() override {
        director->getConsole()->stop();
        BindingsTest::TearDown();
    }
    // Frames until the script saw the call, or three seconds passed.
    bool framesUntil(const std::string& expr) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (eval("", expr) != "true") {
            if (std::chrono::steady_clock::now() > deadline) return false;
            director->mainLoop(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    test::ConsoleClient client;
};

CAIRN_LUA_SCENARIOS(ConsoleScriptTest, "lua-bindings/console.lua");

TEST_F(ConsoleScriptTest, CommandFromLuaRunsOnTheEngineThreadAndAnswers) {
    run("console = cc.Director:getInstance():getConsole()\n"
        "calls = {}\n"
        "expect_self = console:addCommand({name = 'w', help = 'says what it got'}, function(fd, args)\n"
        "  calls[#calls + 1] = {fd = fd, args = args}\n"
        "  cc.Console:send(fd, 'got [' .. args .. ']\\n')\n"
        "end) == console");
    EXPECT_EQ(eval("", "expect_self"), "true");
    client.send("w a b\n");
    ASSERT_TRUE(framesUntil("#calls == 1"));
    EXPECT_EQ(eval("", "calls[1].args"), "a b");
    EXPECT_EQ(eval("", "type(calls[1].fd) == 'number' and calls[1].fd >= 0"), "true");
    EXPECT_NE(client.readUntil("got [a b]\n").find("got [a b]\n"), std::string::npos);

    // The console answers its help words itself; the function is not run.
    client.send("w help\n");
    EXPECT_NE(client.readUntil("says what it got").find("says what it got"), std::string::npos);
    director->mainLoop(1.0f / 60);
    EXPECT_EQ(eval("", "#calls"), "1");
}

// A command without a function answers nothing and breaks nothing.
TEST_F(ConsoleScriptTest, ACommandWithoutAFunctionAnswersNothing) {
    run("cc.Director:getInstance():getConsole():addCommand({name = 'nofn'}, 7)");
    client.send("nofn x\n");
    client.readPrompts(1, 500);
    director->mainLoop(1.0f / 60);
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
