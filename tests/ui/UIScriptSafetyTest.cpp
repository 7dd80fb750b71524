// Scripts that take away the inner nodes of widgets, and focus searches through scroll views.
// The scripts are in tests/lua/ui/script_safety.lua.
#include "LuaScenario.h"
#include "bindings/BindingsTestSupport.h"

namespace cairn {
namespace {

using UIScriptSafetyTest = bindingstest::BindingsTest;
CAIRN_LUA_SCENARIOS(UIScriptSafetyTest, "ui/script_safety.lua");

}  // namespace
}  // namespace cairn
