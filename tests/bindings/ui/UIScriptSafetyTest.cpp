// Scripts that take away the inner nodes of widgets, and focus searches through scroll views.
// The scripts are in tests/bindings/ui/script_safety.lua.
#include "LuaScenario.h"
#include "BindingsTestSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

namespace cairn {
namespace {

// The bindings fixture with the ui module open.
class UIScriptSafetyTest : public bindingstest::BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        register_ui_module(L);
    }
};
CAIRN_LUA_SCENARIOS(UIScriptSafetyTest, "ui/script_safety.lua");

}  // namespace
}  // namespace cairn
