// cc.Crypto as scripts see it, in scenario files (tests/bindings/scripting/).
#include "LuaScenario.h"
#include "LuaTestSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

namespace cairn {
namespace luatest {
namespace {

class CryptoScriptTest : public LuaEngineTest {
protected:
    void SetUp() override {
        LuaEngineTest::SetUp();
        register_extra_lua_extensions(L);
    }
};

}  // namespace

CAIRN_LUA_SCENARIOS(CryptoScriptTest, "scripting/crypto.lua");

}  // namespace luatest
}  // namespace cairn
