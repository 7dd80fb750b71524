// Node positions and child enumeration, events built by scripts, the
// dispatcher, the task pool, property files, cc.utils and the math helpers;
// the scripts are in tests/bindings/lua-bindings/core.lua.
#include <string>

#include "BindingsTestSupport.h"
#include "LuaScenario.h"
#include "TestSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

class CoreScriptTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        if (HasFatalFailure()) return;
        const std::string source = CAIRN_SOURCE_DIR;
        lua_pushstring(L, (source + "/tests/fixtures/").c_str());
        lua_setglobal(L, "fixtures");
    }
};

CAIRN_LUA_SCENARIOS(CoreScriptTest, "lua-bindings/core.lua");

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
