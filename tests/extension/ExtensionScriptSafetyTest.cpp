// Scripts that keep assets-manager events past their managers.
// The scripts are in tests/lua/extension/script_safety.lua.
#include "LuaScenario.h"
#include "bindings/BindingsTestSupport.h"

namespace cairn {
namespace {

using ExtensionScriptSafetyTest = bindingstest::BindingsTest;
CAIRN_LUA_SCENARIOS(ExtensionScriptSafetyTest, "extension/script_safety.lua");

}  // namespace
}  // namespace cairn
