// Node positions and child enumeration, events built by scripts, the
// dispatcher, the task pool, property files, cc.utils and the math helpers;
// the scripts are in tests/bindings/lua-bindings/core.lua.
#include "LuaScenario.h"
#include "TestSupport.h"
#include "BindingsTestSupport.h"
#include "core/Properties.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace cairn {
namespace bindingstest {
namespace {

using CoreScriptTest = BindingsTest;

CAIRN_LUA_SCENARIOS(CoreScriptTest, "lua-bindings/core.lua");

TEST_F(CoreScriptTest, PropertiesFromLua) {
    Properties* p = Properties::createNonRefCounted("");
    ASSERT_EQ(p, nullptr) << "an empty name reads nothing";
    test::TempDir dir;
    ASSERT_TRUE(dir.write("m.material", "material box\n{\n  size = 3\n  name = crate\n  technique t1\n  {\n  }\n}\n"));
    p = Properties::createNonRefCounted(dir.path() + "m.material");
    ASSERT_NE(p, nullptr);
    tolua_pushusertype(L, p, "cc.Properties");
    lua_setglobal(L, "props");
    test::runLuaScenario(L, "lua-bindings/core.lua", "PropertiesFromLua");
    // The userdata must not outlive the properties it points at.
    lua_pushnil(L);
    lua_setglobal(L, "props");
    lua_gc(L, LUA_GCCOLLECT, 0);
    delete p;
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
