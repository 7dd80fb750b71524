// Skeleton nodes from scripts, played through frames drawn on a real
// context; the scripts are in tests/bindings/spine/skeletons.lua.
#include "LuaScenario.h"
#include "ModulesTestSupport.h"

namespace cairn {
namespace {

using SkeletonScriptTest = bindingstest::GLModulesTest;
CAIRN_LUA_SCENARIOS(SkeletonScriptTest, "spine/skeletons.lua");

}  // namespace
}  // namespace cairn
