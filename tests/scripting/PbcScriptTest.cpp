// pbc's C functions of "protobuf.c" as its Lua layer reaches them: the
// scenarios in tests/lua/scripting/pbc_layer.lua go through a layer of our
// own (tests/lua/scripting/pbc/protobuf.lua), those in pbc_functions.lua
// call the functions directly. The descriptor sets come from
// tests/fixtures/pbc/make_fixtures.py.
#include <string>

#include "LuaScenario.h"
#include "LuaTestSupport.h"
#include "protobuf/Protobuf.h"

namespace cairn {
namespace luatest {
namespace {

// The shell opens the module before any script runs; each case gets a fresh
// layer, so the types one case registers stay in that case.
class PbcScriptTest : public LuaEngineTest {
protected:
    void SetUp() override {
        LuaEngineTest::SetUp();
        const std::string root = CAIRN_SOURCE_DIR;
        run("package.loaded['protobuf'] = nil; package.loaded['protobuf.c'] = nil; protobuf = nil");
        luaopen_protobuf_c(L);
        lua_settop(L, 0);
        run("FIXTURES = '" + root + "/tests/fixtures/pbc/'; package.path = '" +
            test::luaScenarioPath("scripting/pbc/?.lua") + ";' .. package.path");
    }
};

class PbcFunctionsTest : public PbcScriptTest {};

// Opening the module where a script left a global `protobuf` that is no
// table fails as Lua 5.1's dotted modules do, without touching that global.
TEST_F(PbcScriptTest, AGlobalProtobufThatIsNoTableIsANameConflict) {
    run("protobuf = 5");
    lua_pushcfunction(L, luaopen_protobuf_c);
    ASSERT_NE(lua_pcall(L, 0, 1, 0), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "name conflict for module 'protobuf.c'");
    lua_settop(L, 0);
    lua_getglobal(L, "protobuf");
    EXPECT_EQ(lua_tonumber(L, -1), 5);
    lua_settop(L, 0);
    run("protobuf = {x = 1}");
    luaopen_protobuf_c(L);
    lua_settop(L, 0);
    run("assert(protobuf.x == 1 and protobuf.c == package.loaded['protobuf.c'] and protobuf.c._env_new)");
}

}  // namespace

CAIRN_LUA_SCENARIOS(PbcScriptTest, "scripting/pbc_layer.lua");
CAIRN_LUA_SCENARIOS(PbcFunctionsTest, "scripting/pbc_functions.lua");

}  // namespace luatest
}  // namespace cairn
