// Walks over every bound class that must mean the same with LuaJIT's
// compiler on and off; the script is tests/bindings/scripting/jit_consistency.lua.
#include "LuaScenario.h"
#include "ModulesTestSupport.h"

namespace cairn {
namespace {

using JitConsistencyScriptTest = bindingstest::ModulesTest;
CAIRN_LUA_SCENARIOS(JitConsistencyScriptTest, "scripting/jit_consistency.lua");

}  // namespace
}  // namespace cairn
