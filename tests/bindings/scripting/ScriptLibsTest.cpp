// The Lua modules of libs/: lpack's string.pack and string.unpack, lsqlite3
// and "protobuf.c".
#include <string>

#include "LuaScenario.h"
#include "LuaTestSupport.h"
#include "TestSupport.h"
#include "protobuf/Protobuf.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

namespace cairn {
namespace luatest {
namespace {

class ScriptLibsTest : public LuaEngineTest {
protected:
    void SetUp() override {
        LuaEngineTest::SetUp();
        register_extra_lua_extensions(L);
    }
    void setBytes(const char* name, const std::string& bytes) {
        lua_pushlstring(L, bytes.data(), bytes.size());
        lua_setglobal(L, name);
    }
    test::TempDir dir;
};

// The lpack scenarios (scripting/lpack.lua).
CAIRN_LUA_SCENARIOS(ScriptLibsTest, "scripting/lpack.lua");

// The lsqlite3 scenarios (scripting/lsqlite3.lua): the global `dir` names a
// fresh temporary directory, ending with "/", for their database files.
class SqliteScriptTest : public ScriptLibsTest {
protected:
    void SetUp() override {
        ScriptLibsTest::SetUp();
        setBytes("dir", dir.path());
    }
};
CAIRN_LUA_SCENARIOS(SqliteScriptTest, "scripting/lsqlite3.lua");

// The protobuf scenarios (scripting/protobuf.lua): FIXTURES names the
// folder of the reference files, ending with "/".
class ProtobufTest : public ScriptLibsTest {
protected:
    void SetUp() override {
        ScriptLibsTest::SetUp();
        luaopen_protobuf_c(L);
        lua_settop(L, 0);
        setBytes("FIXTURES", std::string(CAIRN_SOURCE_DIR) + "/tests/fixtures/protobuf/");
    }
};
CAIRN_LUA_SCENARIOS(ProtobufTest, "scripting/protobuf.lua");

}  // namespace
}  // namespace luatest
}  // namespace cairn
