#pragma once
// A Lua engine installed as the current script engine, with a few classes
// registered by hand through tolua++ (the generated bindings come later).
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "LuaScenario.h"
#include "base/AutoreleasePool.h"
#include "base/Ref.h"
#include "core/ScriptSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace cairn {
namespace luatest {

class TestNode : public Ref {
public:
    static TestNode* create() { return static_cast<TestNode*>((new TestNode())->autorelease()); }
    int tag = 7;
};

class TestSprite : public TestNode {
public:
    static TestSprite* create() { return static_cast<TestSprite*>((new TestSprite())->autorelease()); }
};

// A class the bindings never registered in g_luaType.
class TestOther : public Ref {
public:
    TestOther() = default;
};

// cc.Node:getTag(): raises on an emptied userdata, as generated bindings do.
inline int testNodeGetTag(lua_State* L) {
    auto* self = static_cast<TestNode*>(tolua_tousertype(L, 1, nullptr));
    if (!self) return luaL_error(L, "invalid 'cobj' in function 'getTag'");
    lua_pushinteger(L, self->tag);
    return 1;
}

inline void registerTestClasses(lua_State* L) {
    tolua_open(L);
    tolua_usertype(L, "cc.Ref");
    tolua_usertype(L, "cc.Node");
    tolua_usertype(L, "cc.Sprite");
    tolua_usertype(L, "cc.Other");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    tolua_cclass(L, "Ref", "cc.Ref", "", nullptr);
    tolua_beginmodule(L, "Ref");
    tolua_endmodule(L);
    tolua_cclass(L, "Node", "cc.Node", "cc.Ref", nullptr);
    tolua_beginmodule(L, "Node");
    tolua_function(L, "getTag", testNodeGetTag);
    tolua_endmodule(L);
    tolua_cclass(L, "Sprite", "cc.Sprite", "cc.Node", nullptr);
    tolua_beginmodule(L, "Sprite");
    tolua_endmodule(L);
    tolua_cclass(L, "Other", "cc.Other", "cc.Ref", nullptr);
    tolua_beginmodule(L, "Other");
    tolua_endmodule(L);
    // Classes the engine pushes event arguments as; no functions needed.
    const char* const plain[][3] = {
        {"Event", "cc.Event", "cc.Ref"},          {"EventCustom", "cc.EventCustom", "cc.Event"},
        {"Touch", "cc.Touch", "cc.Ref"},          {"MenuItem", "cc.MenuItem", "cc.Node"},
        {"TableView", "cc.TableView", "cc.Node"}, {"TableViewCell", "cc.TableViewCell", "cc.Node"},
    };
    for (const auto& c : plain) {
        tolua_usertype(L, c[1]);
        tolua_cclass(L, c[0], c[1], c[2], nullptr);
        tolua_beginmodule(L, c[0]);
        tolua_endmodule(L);
    }
    tolua_endmodule(L);
    tolua_usertype(L, "ccs.Armature");
    tolua_usertype(L, "ccs.Bone");
    tolua_module(L, "ccs", 0);
    tolua_beginmodule(L, "ccs");
    tolua_cclass(L, "Armature", "ccs.Armature", "cc.Node", nullptr);
    tolua_cclass(L, "Bone", "ccs.Bone", "cc.Node", nullptr);
    tolua_endmodule(L);
    tolua_endmodule(L);
    g_luaType[typeid(TestNode).name()] = "cc.Node";
    g_luaType[typeid(TestSprite).name()] = "cc.Sprite";
    lua_settop(L, 0);
}

// Pushes the value of the Lua expression `expr`, through the scenario
// support's harness (nil, with a failure, when it raises).
inline void pushLuaValue(lua_State* L, const std::string& expr) {
    EXPECT_EQ(test::runLua(L, "__pushed = " + expr), "") << expr;
    lua_getglobal(L, "__pushed");
    lua_pushnil(L);
    lua_setglobal(L, "__pushed");
}

class LuaEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        _pool = new AutoreleasePool("lua-test");
        _engine = LuaEngine::getInstance();
        ASSERT_NE(_engine, nullptr);
        ScriptEngineManager::getInstance()->setScriptEngine(_engine);
        _stack = _engine->getLuaStack();
        L = _stack->getLuaState();
        registerTestClasses(L);
    }
    void TearDown() override {
        // Objects autoreleased by the test die while the engine still
        // exists, as they would at the end of a frame.
        delete _pool;
        ScriptEngineManager::getInstance()->setScriptEngine(nullptr);
    }

    // Runs `code`, which must succeed; what it leaves are globals.
    void run(const std::string& code) { ASSERT_EQ(test::runLua(L, code), ""); }
    int handlerFor(const std::string& expr) {
        pushLuaValue(L, expr);
        int id = toluafix_ref_function(L, -1, 0);
        lua_settop(L, 0);
        return id;
    }
    double globalNumber(const char* name) {
        lua_getglobal(L, name);
        double v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    }
    std::string globalString(const char* name) {
        lua_getglobal(L, name);
        const char* s = lua_tostring(L, -1);
        std::string v = s ? s : "<nil>";
        lua_pop(L, 1);
        return v;
    }

    AutoreleasePool* _pool = nullptr;
    LuaEngine* _engine = nullptr;
    LuaStack* _stack = nullptr;
    lua_State* L = nullptr;
};

}  // namespace luatest
}  // namespace cairn
