// Scripts that drive the classes of this folder through the bindings; the
// scripts are in tests/bindings/particle3d/bindings.lua.
#include "LuaScenario.h"
#include "ModulesTestSupport.h"

namespace cairn {
namespace {

using Particle3DScriptTest = bindingstest::GLModulesTest;
CAIRN_LUA_SCENARIOS(Particle3DScriptTest, "particle3d/bindings.lua");

}  // namespace
}  // namespace cairn
