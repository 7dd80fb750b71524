// Scripts that take away the inner nodes of text nodes, or hand them values
// at the limits of their types.
// The scripts are in tests/bindings/text/script_safety.lua.
#include "BindingsTestSupport.h"
#include "LuaScenario.h"
#include "TestSupport.h"

namespace cairn {
namespace {

// The bindings fixture, with the fixture folder as the global `fixtures`
// (ending with "/").
class TextScriptSafetyTest : public bindingstest::BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        const std::string folder = test::fixturePath("");
        lua_pushlstring(L, folder.data(), folder.size());
        lua_setglobal(L, "fixtures");
    }
};
CAIRN_LUA_SCENARIOS(TextScriptSafetyTest, "text/script_safety.lua");

}  // namespace
}  // namespace cairn
