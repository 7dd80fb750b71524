// Scripts talking to the WebSocket tests' own server through "cc.WebSocket":
// what each handler kind receives, how sendString picks the frame kind, the
// ready states, replaced handlers, argument errors, and sockets dropped by
// the script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BindingsTestSupport.h"
#include "LuaScenario.h"
#include "TestSupport.h"
#include "scene2d/EventDispatcher.h"
#include "network/WebSocketTesting.h"
#include "WsTestServer.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

using namespace cairn;
using nettest::WsTestServer;

namespace {

// Handlers append "<kind>:<what they got>" to the global `seen`.
const char* kHandlers = R"(
seen = {}
local function describe(v)
    if type(v) == "table" then return "{" .. table.concat(v, ",") .. "}" end
    if type(v) == "string" then return "'" .. v:gsub("%z", "\\0") .. "'#" .. #v end
    return tostring(v)
end
function watch(ws)
    ws:registerScriptHandler(function(v) seen[#seen + 1] = "open:" .. describe(v) end, 0)
    ws:registerScriptHandler(function(v) seen[#seen + 1] = "message:" .. describe(v) end, 1)
    ws:registerScriptHandler(function(v) seen[#seen + 1] = "close:" .. describe(v) end, 2)
    ws:registerScriptHandler(function(v) seen[#seen + 1] = "error:" .. describe(v) end, 3)
    return ws
end
function seenText() return table.concat(seen, " ") end
)";

class WebSocketScriptTest : public bindingstest::BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        tolua_web_socket_open(L);
        register_web_socket_manual(L);
        server = std::make_unique<WsTestServer>(temp.file("server.log"));
        ASSERT_GT(server->port(), 0);
        ASSERT_EQ(run(kHandlers), "");
        ASSERT_EQ(run("URL = '" + server->url("") + "'"), "");
        // pumpUntil(fn): runs the main thread's queued functions until fn()
        // is true (true) or 10 s pass (false).
        test::setLuaFunction(L, "pumpUntil", [](lua_State* S) {
            luaL_checktype(S, 1, LUA_TFUNCTION);
            bool failed = false;
            const bool done = nettest::pumpEventsUntil([&] {
                lua_pushvalue(S, 1);
                if (lua_pcall(S, 0, 1, 0) != 0) {
                    failed = true;
                    return true;
                }
                const bool answer = lua_toboolean(S, -1) != 0;
                lua_pop(S, 1);
                return answer;
            });
            if (failed) return lua_error(S);
            lua_pushboolean(S, done);
            return 1;
        });
        // pumpFor(seconds): for what must not arrive.
        test::setLuaFunction(L, "pumpFor", [](lua_State* S) {
            nettest::pumpEventsFor(luaL_checknumber(S, 1));
            return 0;
        });
        // resetDirector(): the event every socket closes on when the
        // Director resets (at exit, or a restart).
        test::setLuaFunction(L, "resetDirector", [this](lua_State*) {
            EventDispatcher* dispatcher = director->getEventDispatcher();
            const bool enabled = dispatcher->isEnabled();
            dispatcher->setEnabled(true);
            dispatcher->dispatchCustomEvent(Director::EVENT_RESET);
            dispatcher->setEnabled(enabled);
            return 0;
        });
    }
    void TearDown() override {
        run("ws, other = nil, nil");
        BindingsTest::TearDown();
        EXPECT_FALSE(network::testing::workerRunning());
    }
    bool pumpUntilSeen(const std::string& fragment) {
        return nettest::pumpEventsUntil([&] { return eval("", "seenText()").find(fragment) != std::string::npos; });
    }
    int functionHandlers() {
        lua_pushstring(L, TOLUA_REFID_FUNCTION_MAPPING);
        lua_rawget(L, LUA_REGISTRYINDEX);
        int n = 0;
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            ++n;
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return n;
    }

    test::TempDir temp;
    std::unique_ptr<WsTestServer> server;
};

TEST_F(WebSocketScriptTest, HandlersGetWhatTheServerSent) {
    ASSERT_EQ(run("ws = watch(cc.WebSocket:create(URL .. '/textnul'))"), "");
    EXPECT_EQ(eval("", "ws:getReadyState()"), "0");
    EXPECT_EQ(eval("", "ws.protocol"), "");
    ASSERT_TRUE(pumpUntilSeen("message:{1,255}"));
    EXPECT_EQ(eval("", "seenText()"), "open:''#0 message:'a\\0b'#3 message:{1,255}");
    EXPECT_EQ(eval("", "ws:getReadyState()"), "1");
    EXPECT_EQ(eval("", "ws.url"), server->url("/textnul"));

    ASSERT_EQ(run("ws:close()"), "");
    const std::string state = eval("", "ws:getReadyState()");
    EXPECT_TRUE(state == "2" || state == "3") << state;
    ASSERT_TRUE(pumpUntilSeen("close:"));
    EXPECT_EQ(eval("", "seen[#seen]"), "close:''#0");
    EXPECT_EQ(eval("", "ws:getReadyState()"), "3");
}

TEST_F(WebSocketScriptTest, SendStringPicksTheFrameKind) {
    ASSERT_EQ(run("ws = watch(cc.WebSocket:create(URL .. '/echo'))"), "");
    ASSERT_TRUE(pumpUntilSeen("open:"));
    ASSERT_EQ(run("ws:sendString('abc') ws:sendString('a\\0b') ws:sendString('')"), "");
    ASSERT_TRUE(nettest::pumpEventsUntil([&] { return server->log("frame").size() == 3; }));
    EXPECT_EQ(server->log("frame"),
              (std::vector<std::string>{"frame opcode=1 fin=1 len=3", "frame opcode=2 fin=1 len=3",
                                        "frame opcode=1 fin=1 len=0"}));
    ASSERT_TRUE(pumpUntilSeen("message:''#0"));
    EXPECT_EQ(eval("", "seenText()"), "open:''#0 message:'abc'#3 message:{97,0,98} message:''#0");
}

TEST_F(WebSocketScriptTest, ProtocolAndReplacedHandlers) {
    ASSERT_EQ(run("ws = cc.WebSocket:createByAProtocol(URL .. '/echo', 'chat')\n"
                  "ws:registerScriptHandler(function() seen[#seen + 1] = 'first' end, 0)\n"
                  "ws:registerScriptHandler(function() seen[#seen + 1] = 'second' end, 0)\n"
                  "ws:registerScriptHandler(function(m) seen[#seen + 1] = 'm1' end, 1)\n"
                  "ws:unregisterScriptHandler(1)"),
              "");
    ASSERT_TRUE(pumpUntilSeen("second"));
    EXPECT_EQ(eval("", "ws.protocol"), "chat");
    EXPECT_EQ(server->log("handshake"), (std::vector<std::string>{"handshake /echo protocols=chat"}));
    ASSERT_EQ(run("ws:sendString('x')"), "");
    nettest::pumpEventsFor(0.2);
    EXPECT_EQ(eval("", "seenText()"), "second");

    ASSERT_EQ(run("other = cc.WebSocket:create(URL .. '/echo', {'p1', 'p2'})"), "");
    ASSERT_TRUE(nettest::pumpEventsUntil([&] { return server->log("handshake").size() == 2; }));
    EXPECT_EQ(server->log("handshake")[1], "handshake /echo protocols=p1,p2");
}

TEST_F(WebSocketScriptTest, EmptyUrlReportsErrorThenClose) {
    test::LogCapture logs;
    ASSERT_EQ(run("ws = watch(cc.WebSocket:create(''))"), "");
    EXPECT_EQ(eval("", "ws:getReadyState()"), "3");
    ASSERT_TRUE(pumpUntilSeen("close:"));
    EXPECT_EQ(eval("", "seenText()"), "error:''#0 close:''#0");
    EXPECT_TRUE(logs.contains("empty URL"));
}

TEST_F(WebSocketScriptTest, DroppedSocketIsCollectedWithItsHandlers) {
    const int before = functionHandlers();
    ASSERT_EQ(run("ws = watch(cc.WebSocket:create(URL .. '/late'))"), "");
    ASSERT_TRUE(pumpUntilSeen("open:"));
    EXPECT_EQ(functionHandlers(), before + 4);
    ASSERT_EQ(run("ws = nil collectgarbage() collectgarbage()"), "");
    EXPECT_EQ(functionHandlers(), before);
    EXPECT_FALSE(network::testing::workerRunning());
    // The server's late message finds no socket.
    nettest::pumpEventsFor(0.4);
    EXPECT_EQ(eval("", "seenText()"), "open:''#0");
}

}  // namespace

CAIRN_LUA_SCENARIOS(WebSocketScriptTest, "lua-bindings/websocket.lua");
