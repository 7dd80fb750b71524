// Scripts that call a body's component hooks themselves.
// The scripts are in tests/bindings/physics2d/script_safety.lua.
#include "LuaScenario.h"
#include "BindingsTestSupport.h"

namespace cairn {
namespace {

using PhysicsScriptSafetyTest = bindingstest::BindingsTest;
CAIRN_LUA_SCENARIOS(PhysicsScriptSafetyTest, "physics2d/script_safety.lua");

}  // namespace
}  // namespace cairn
