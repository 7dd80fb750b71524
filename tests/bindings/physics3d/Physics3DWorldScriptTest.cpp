// Scripts that drive the classes of this folder through the bindings; the
// scripts are in tests/bindings/physics3d/world.lua.
#include "LuaScenario.h"
#include "ModulesTestSupport.h"

namespace cairn {
namespace {

using Physics3DWorldScriptTest = bindingstest::GLModulesTest;
CAIRN_LUA_SCENARIOS(Physics3DWorldScriptTest, "physics3d/world.lua");

}  // namespace
}  // namespace cairn
