// Scripts talking to the WebSocket tests' own server through "cc.WebSocket",
// in tests/bindings/lua-bindings/websocket.lua; the fixture runs the server
// and lends what only native code sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BindingsTestSupport.h"
#include "LuaScenario.h"
#include "TestSupport.h"
#include "WsTestServer.h"
#include "network/WebSocketTesting.h"
#include "scene2d/EventDispatcher.h"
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
        run(kHandlers);
        run("URL = '" + server->url("") + "'");
        // pumpUntil(fn): runs the main thread's queued functions until fn()
        // is true (true) or 10 s pass (false).
        test::setLuaPumpUntil(L, "pumpUntil",
                              [](const std::function<bool()>& done) { return nettest::pumpEventsUntil(done); });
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
        // serverLog(prefix): the server's log lines that start with prefix.
        test::setLuaFunction(L, "serverLog", [this](lua_State* S) {
            const std::vector<std::string> lines = server->log(luaL_checkstring(S, 1));
            lua_createtable(S, static_cast<int>(lines.size()), 0);
            for (size_t i = 0; i < lines.size(); ++i) {
                lua_pushlstring(S, lines[i].data(), lines[i].size());
                lua_rawseti(S, -2, static_cast<int>(i + 1));
            }
            return 1;
        });
        // functionHandlers(): how many Lua functions the handler table holds.
        test::setLuaFunction(L, "functionHandlers", [](lua_State* S) {
            lua_pushinteger(S, test::luaHandlerFunctionCount(S));
            return 1;
        });
        test::setLuaFunction(L, "workerRunning", [](lua_State* S) {
            lua_pushboolean(S, network::testing::workerRunning());
            return 1;
        });
    }
    void TearDown() override {
        run("ws, other = nil, nil");
        BindingsTest::TearDown();
        EXPECT_FALSE(network::testing::workerRunning());
    }
    test::TempDir temp;
    std::unique_ptr<WsTestServer> server;
};

}  // namespace

CAIRN_LUA_SCENARIOS(WebSocketScriptTest, "lua-bindings/websocket.lua");
