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
        run("FIXTURES = '" + root + "/tests/fixtures/pbc/'; package.path = '" + root +
            "/tests/lua/scripting/pbc/?.lua;' .. package.path");
    }
};

class PbcFunctionsTest : public PbcScriptTest {};

}  // namespace

CAIRN_LUA_SCENARIOS(PbcScriptTest, "scripting/pbc_layer.lua");
CAIRN_LUA_SCENARIOS(PbcFunctionsTest, "scripting/pbc_functions.lua");

}  // namespace luatest
}  // namespace cairn
