#pragma once
// Scripts against the network tests' servers: the Lua engine as the current
// script engine over the Director the network tests share. The Director is
// never ended here: the HTTP client keeps the Scheduler it first saw for
// the life of the process, and answers go to that one.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackHttpServer.h"
#include "LuaScenario.h"
#include "NetworkTestSupport.h"
#include "base/AutoreleasePool.h"
#include "core/Scheduler.h"
#include "core/ScriptSupport.h"
#include "director/Director.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"

namespace cairn {
namespace nettest {

class LuaNetworkTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        engine = LuaEngine::getInstance();
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
    }
    void TearDown() override {
        // Objects must die while the engine still exists.
        lua_settop(L, 0);
        lua_gc(L, LUA_GCCOLLECT, 0);
        for (int i = 0; i < 5; ++i) frame();
        ScriptEngineManager::destroyInstance();
        NetworkTest::TearDown();
    }

    // One frame: the Scheduler, then the end of frame's pool drain.
    void frame() {
        Director::getInstance()->getScheduler()->update(1.0f / 60);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    void frames(std::chrono::milliseconds time) {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // What a scenario file needs of the fixture: URL, the root of `server`;
    // frame(), one frame; frames_for(seconds), frames for that long
    // regardless; requests(), what the server saw so far, oldest first, and
    // last_request(), the latest or nil, each {method =, path =, body =,
    // header = {[lower-case name] = first value}, headers = {[lower-case
    // name] = {every value}}}; closed_port(), a port nobody listens on;
    // https_url(path), a URL of the shared server's TLS port, whose CA
    // nobody trusts.
    void handToScenarios(const test::LoopbackHttpServer& server) {
        lua_pushstring(L, server.url("").c_str());
        lua_setglobal(L, "URL");
        test::setLuaFunction(L, "frame", [this](lua_State*) {
            frame();
            return 0;
        });
        test::setLuaFunction(L, "frames_for", [this](lua_State* state) {
            const double seconds = luaL_checknumber(state, 1);
            // Bounded: no script keeps a test running for long.
            const double bounded = seconds > 0 && seconds < 30 ? seconds : 0;
            frames(std::chrono::milliseconds(static_cast<long>(bounded * 1000)));
            return 0;
        });
        test::setLuaFunction(L, "requests", [&server](lua_State* state) {
            const std::vector<test::LoopbackRequest> seen = server.requests();
            lua_createtable(state, static_cast<int>(seen.size()), 0);
            int i = 0;
            for (const test::LoopbackRequest& r : seen) {
                pushRequest(state, r);
                lua_rawseti(state, -2, ++i);
            }
            return 1;
        });
        test::setLuaFunction(L, "last_request", [&server](lua_State* state) {
            const std::vector<test::LoopbackRequest> seen = server.requests();
            if (seen.empty())
                lua_pushnil(state);
            else
                pushRequest(state, seen.back());
            return 1;
        });
        test::setLuaFunction(L, "closed_port", [](lua_State* state) {
            lua_pushinteger(state, closedPort());
            return 1;
        });
        test::setLuaFunction(L, "https_url", [](lua_State* state) {
            const std::string url = nettest::server(true).httpsUrl(luaL_checkstring(state, 1));
            lua_pushstring(state, url.c_str());
            return 1;
        });
    }

    // Snippets for what the fixtures set up and let go (LuaScenario.h):
    // run must succeed; errorOf answers the error text ("" when none).
    void run(const std::string& code) { ASSERT_EQ(test::runLua(L, code), ""); }
    std::string errorOf(const std::string& code) { return test::runLua(L, code); }

    static void pushRequest(lua_State* state, const test::LoopbackRequest& r) {
        lua_createtable(state, 0, 5);
        lua_pushlstring(state, r.method.data(), r.method.size());
        lua_setfield(state, -2, "method");
        lua_pushlstring(state, r.path.data(), r.path.size());
        lua_setfield(state, -2, "path");
        lua_pushlstring(state, r.body.data(), r.body.size());
        lua_setfield(state, -2, "body");
        lua_newtable(state);  // header
        lua_newtable(state);  // headers
        for (const auto& field : r.headers) {
            std::string name = field.first;
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            lua_getfield(state, -1, name.c_str());
            if (lua_isnil(state, -1)) {
                lua_pop(state, 1);
                lua_pushlstring(state, field.second.data(), field.second.size());
                lua_setfield(state, -3, name.c_str());
                lua_newtable(state);
                lua_pushvalue(state, -1);
                lua_setfield(state, -3, name.c_str());
            }
            lua_pushlstring(state, field.second.data(), field.second.size());
            lua_rawseti(state, -2, static_cast<int>(lua_objlen(state, -2)) + 1);
            lua_pop(state, 1);
        }
        lua_setfield(state, -3, "headers");
        lua_setfield(state, -2, "header");
    }

    LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
};

}  // namespace nettest
}  // namespace cairn
