// Scripts that relink bones, armatures and timeline nodes behind the loaders' backs.
// The scripts are in tests/lua/studio/script_safety.lua.
#include "LuaScenario.h"
#include "bindings/BindingsTestSupport.h"

namespace cairn {
namespace {

using StudioScriptSafetyTest = bindingstest::BindingsTest;
CAIRN_LUA_SCENARIOS(StudioScriptSafetyTest, "studio/script_safety.lua");

}  // namespace
}  // namespace cairn
