#pragma once
// Scripts against the network tests' servers: the Lua engine as the current
// script engine over the Director the network tests share. The Director is
// never ended here: the HTTP client keeps the Scheduler it first saw for
// the life of the process, and answers go to that one.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "LuaScenario.h"
#include "NetworkTestSupport.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "core/Scheduler.h"
#include "core/ScriptSupport.h"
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
    // Runs frames until the Lua expression is true or the limit passes.
    bool framesUntil(const std::string& condition, std::chrono::seconds limit = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (eval("", condition) != "true") {
            if (std::chrono::steady_clock::now() > end) return false;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Snippets for the cases that need C++ on both sides (LuaScenario.h).
    std::string run(const std::string& code) { return test::runLua(L, code); }
    std::string eval(const std::string& setup, const std::string& expr) { return test::evalLua(L, setup, expr); }

    LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
};

}  // namespace nettest
}  // namespace cairn
