#pragma once
// A Director on the null GL table with a small view, and the Lua engine as
// the current script engine, so scripts run through the generated bindings.
// Scripts get drainPool(), which empties the autorelease pool: objects made
// so far and owned by nothing else die, as at the end of a frame.
#include <gtest/gtest.h>

#include <string>

#include "LuaScenario.h"
#include "NullGLView.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "core/ScriptSupport.h"
#include "view/GLView.h"
#include "platform/GL.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"

namespace cairn {
namespace bindingstest {

// The first characters of `text`, as many as `prefix` has.
inline std::string startOf(const std::string& text, const std::string& prefix) { return text.substr(0, prefix.size()); }

// The family's text for a call with the wrong number of arguments.
inline std::string member(const char* name, int argc, int expected) {
    return std::string(name) + " has wrong number of arguments: " + std::to_string(argc) + ", was expecting " +
           std::to_string(expected) + " \n";
}

class BindingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        _oldTable = gl::install(gl::nullTable());
        director = Director::getInstance();
        director->setOpenGLView(test::NullGLView::create(480, 320));
        engine = LuaEngine::getInstance();
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        test::setLuaFunction(L, "drainPool", [](lua_State*) {
            PoolManager::getInstance()->getCurrentPool()->clear();
            return 0;
        });
    }
    void TearDown() override {
        // Objects must die while the engine and the Director still exist.
        lua_settop(L, 0);
        lua_gc(L, LUA_GCCOLLECT, 0);
        PoolManager::getInstance()->getCurrentPool()->clear();
        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
        ScriptEngineManager::destroyInstance();
        gl::install(_oldTable);
    }

    // Snippets for the cases that need C++ on both sides (LuaScenario.h):
    // run must succeed; errorOf answers the error text ("" when none).
    void run(const std::string& code) { ASSERT_EQ(test::runLua(L, code), ""); }
    std::string errorOf(const std::string& code) { return test::runLua(L, code); }
    std::string eval(const std::string& setup, const std::string& expr) { return test::evalLua(L, setup, expr); }

    Director* director = nullptr;
    LuaEngine* engine = nullptr;
    lua_State* L = nullptr;

private:
    gl::Table _oldTable;
};

}  // namespace bindingstest
}  // namespace cairn
