// Builder documents read from scripts through the proxy, and readers a script
// tries to make hold themselves; the scripts are in
// tests/bindings/scenebuilder/proxy.lua and script_safety.lua.
#include "LuaScenario.h"
#include "ModulesTestSupport.h"

namespace cairn {
namespace {

using BuilderProxyScriptTest = bindingstest::ModulesTest;
CAIRN_LUA_SCENARIOS(BuilderProxyScriptTest, "scenebuilder/proxy.lua");

using BuilderScriptSafetyTest = bindingstest::ModulesTest;
CAIRN_LUA_SCENARIOS(BuilderScriptSafetyTest, "scenebuilder/script_safety.lua");

}  // namespace
}  // namespace cairn
