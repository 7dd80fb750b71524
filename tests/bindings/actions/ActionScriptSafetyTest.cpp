// Scripts that keep actions past their targets, or make actions that contain themselves.
// The scripts are in tests/bindings/actions/script_safety.lua.
#include "LuaScenario.h"
#include "BindingsTestSupport.h"

namespace cairn {
namespace {

using ActionScriptSafetyTest = bindingstest::BindingsTest;
CAIRN_LUA_SCENARIOS(ActionScriptSafetyTest, "actions/script_safety.lua");

}  // namespace
}  // namespace cairn
