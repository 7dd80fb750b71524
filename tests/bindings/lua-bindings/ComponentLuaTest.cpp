// Components whose behaviour is a Lua script: scripts that fail, made from
// C++; what scripts see of loading from source and from bytecode (with the
// suffix swap), the registry keys and each component calling its own
// functions is in tests/bindings/lua-bindings/component_lua.lua.
#include <string>

#include "BindingsTestSupport.h"
#include "LuaScenario.h"
#include "TestSupport.h"
#include "scene2d/Scene.h"
#include "scripting/lua-bindings/manual/ComponentLua.h"

namespace cairn {
namespace bindingstest {
namespace {

class ComponentLuaTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        director->runWithScene(Scene::create());
        director->mainLoop(1.0f / 60);
        ASSERT_TRUE(dir.write("a.lua",
                              "return {\n"
                              "  update = function(self, dt) calls[#calls + 1] = 'a ' .. dt end,\n"
                              "  onEnter = function(self) entered[#entered + 1] = tolua.type(self) end,\n"
                              "  onExit = function(self) exited = (exited or 0) + 1 end,\n"
                              "  hello = function(self) return 'a' end,\n"
                              "  getOwner = function() return 'replaced' end,\n"
                              "}\n"));
        // b.luac holds bytecode, dumped from the same kind of table.
        run("calls, entered = {}, {}\n"
            "local f = loadstring(\"return { update = function(self, dt) calls[#calls + 1] = 'b ' .. dt end, "
            "hello = function(self) return 'b' end }\")\n"
            "local out = io.open('" +
            dir.file("b.luac") +
            "', 'wb') out:write(string.dump(f)) out:close()\n"
            "dir = '" +
            dir.path() + "'");
        ASSERT_TRUE(dir.write("number.lua", "return 5\n"));
        ASSERT_TRUE(dir.write("raises.lua", "error('from the script')\n"));
        ASSERT_TRUE(dir.write("broken.lua", "return {\n"));
        ASSERT_TRUE(dir.write("numeric_update.lua", "return { update = 7 }\n"));
    }
    test::TempDir dir;
};

CAIRN_LUA_SCENARIOS(ComponentLuaTest, "lua-bindings/component_lua.lua");

TEST_F(ComponentLuaTest, ScriptsThatFailLeaveNothingBehind) {
    for (const char* name : {"number.lua", "raises.lua", "broken.lua", "missing.lua", "x.py"}) {
        const int top = lua_gettop(L);
        ComponentLua* c = ComponentLua::create(dir.file(name));
        ASSERT_NE(c, nullptr) << name;
        EXPECT_FALSE(c->isLoaded()) << name;
        EXPECT_EQ(c->getRegistryKey(), "") << name;
        EXPECT_EQ(lua_gettop(L), top) << name;
        c->update(1);
        c->onEnter();
        EXPECT_EQ(lua_gettop(L), top) << name;
    }
    // Names shorter than the suffix stay as they are.
    EXPECT_FALSE(ComponentLua::create("x")->isLoaded());
    // An update that is no function does nothing and keeps the stack.
    ComponentLua* numeric = ComponentLua::create(dir.file("numeric_update.lua"));
    ASSERT_TRUE(numeric->isLoaded());
    const int top = lua_gettop(L);
    numeric->update(1);
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(eval("c = cc.ComponentLua:create(dir .. 'number.lua')", "c:getScriptObject()"), "nil");
}

// A script that raises, or returns no table, fails quietly: no handler
// runs and nothing is logged, the component is simply not loaded.
TEST_F(ComponentLuaTest, AScriptThatRaisesFailsQuietly) {
    run("traced = nil function __G__TRACKBACK__(m) traced = m end");
    test::LogCapture log;
    EXPECT_FALSE(ComponentLua::create(dir.file("raises.lua"))->isLoaded());
    EXPECT_FALSE(ComponentLua::create(dir.file("number.lua"))->isLoaded());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(eval("", "traced"), "nil");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
