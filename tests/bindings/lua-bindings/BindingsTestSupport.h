#pragma once
// A Director on the null GL table with a small view, and the Lua engine as
// the current script engine, so scripts run through the generated bindings.
#include <gtest/gtest.h>

#include <string>

#include "NullGLView.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "core/ScriptSupport.h"
#include "view/GLView.h"
#include "platform/os/GL.h"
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

    // Runs `code`; an empty string when it succeeded, else the error text
    // without the position prefix that luaL_error adds.
    std::string run(const std::string& code) {
        if (luaL_loadbuffer(L, code.data(), code.size(), "=t") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            std::string msg = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no message)";
            lua_settop(L, 0);
            // "t:<line>: " is the position luaL_error puts in front.
            if (msg.compare(0, 2, "t:") == 0) {
                size_t end = msg.find(": ");
                if (end != std::string::npos) msg.erase(0, end + 2);
            }
            return msg;
        }
        lua_settop(L, 0);
        return "";
    }
    // Evaluates `expr` after `setup` and returns it converted to a string.
    std::string eval(const std::string& setup, const std::string& expr) {
        std::string err = run(setup + "\n__result = tostring(" + expr + ")");
        if (!err.empty()) return "error: " + err;
        lua_getglobal(L, "__result");
        std::string out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_settop(L, 0);
        return out;
    }

    Director* director = nullptr;
    LuaEngine* engine = nullptr;
    lua_State* L = nullptr;

private:
    gl::Table _oldTable;
};

}  // namespace bindingstest
}  // namespace cairn
