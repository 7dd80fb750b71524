// Components whose behaviour is a Lua script: loading from source and from
// bytecode (with the suffix swap), the registry keys, each component calling
// its own functions, and scripts that fail.
#include <string>

#include "LuaScenario.h"
#include "BindingsTestSupport.h"
#include "scene2d/Node.h"
#include "scene2d/Scene.h"
#include "scripting/lua-bindings/manual/ComponentLua.h"
#include "TestSupport.h"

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
        ASSERT_EQ(run("calls, entered = {}, {}\n"
                      "local f = loadstring(\"return { update = function(self, dt) calls[#calls + 1] = 'b ' .. dt end, "
                      "hello = function(self) return 'b' end }\")\n"
                      "local out = io.open('" +
                      dir.file("b.luac") +
                      "', 'wb') out:write(string.dump(f)) out:close()\n"
                      "dir = '" + dir.path() + "'"),
                  "");
        ASSERT_TRUE(dir.write("number.lua", "return 5\n"));
        ASSERT_TRUE(dir.write("raises.lua", "error('from the script')\n"));
        ASSERT_TRUE(dir.write("broken.lua", "return {\n"));
        ASSERT_TRUE(dir.write("numeric_update.lua", "return { update = 7 }\n"));
    }
    test::TempDir dir;
};

CAIRN_LUA_SCENARIOS(ComponentLuaTest, "lua-bindings/component_lua.lua");

TEST_F(ComponentLuaTest, EachComponentRunsItsOwnScript) {
    ASSERT_EQ(run("a = cc.ComponentLua:create(dir .. 'a.lua')\n"
                  "b = cc.ComponentLua:create(dir .. 'b.lua')\n"
                  "a:setName('a') b:setName('b')\n"
                  "node = cc.Node:create() node:addComponent(a) node:addComponent(b)\n"
                  "cc.Director:getInstance():getRunningScene():addChild(node)"),
              "");
    EXPECT_EQ(eval("", "table.concat(entered, ',')"), "cc.ComponentLua");
    director->mainLoop(0.25f);
    director->mainLoop(0.5f);
    EXPECT_EQ(eval("", "table.concat(calls, ',')"), "a 0.25,b 0.25,a 0.5,b 0.5");

    // Keys are running numbers in the order the scripts loaded (the count is
    // the process's, so earlier tests may have used some); the tables are
    // the scripts' own.
    ASSERT_EQ(run("for k, v in pairs(debug.getregistry().component) do\n"
                  "  if v == a:getScriptObject() then ka = k end\n"
                  "  if v == b:getScriptObject() then kb = k end\n"
                  "end"),
              "");
    EXPECT_EQ(eval("", "type(ka) == 'string' and tonumber(kb) == tonumber(ka) + 1"), "true");
    // Helpers are methods of their own component; bound names stay bound.
    EXPECT_EQ(eval("", "a:hello() .. b:hello()"), "ab");
    EXPECT_EQ(eval("", "a:getOwner() == node"), "true");
    EXPECT_EQ(eval("", "rawget(cc.ComponentLua, 'hello')"), "nil");

    ASSERT_EQ(run("node:removeFromParent()"), "");
    EXPECT_EQ(eval("", "exited"), "1");
    // A dead component's table leaves the registry.
    ASSERT_EQ(run("node = nil a, b = nil, nil"), "");
    lua_gc(L, LUA_GCCOLLECT, 0);
    PoolManager::getInstance()->getCurrentPool()->clear();
    director->mainLoop(0.1f);
    EXPECT_EQ(eval("", "debug.getregistry().component[ka]"), "nil");
}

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

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
