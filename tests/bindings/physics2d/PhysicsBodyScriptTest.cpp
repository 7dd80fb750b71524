// 2D physics as scripts drive it; the scripts are in
// tests/bindings/physics2d/bodies.lua.
#include "LuaScenario.h"
#include "ModulesTestSupport.h"

namespace cairn {
namespace {

using PhysicsBodyScriptTest = bindingstest::ModulesTest;
CAIRN_LUA_SCENARIOS(PhysicsBodyScriptTest, "physics2d/bodies.lua");

}  // namespace
}  // namespace cairn
