// Scripts that drive the classes of this folder through the bindings; the
// scripts are in tests/bindings/navmesh/navmesh.lua.
#include "LuaScenario.h"
#include "ModulesTestSupport.h"

namespace cairn {
namespace {

using NavMeshScriptTest = bindingstest::ModulesTest;
CAIRN_LUA_SCENARIOS(NavMeshScriptTest, "navmesh/navmesh.lua");

}  // namespace
}  // namespace cairn
