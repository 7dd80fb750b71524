// Builder documents read from scripts through the proxy; the scripts are in
// tests/lua/scenebuilder/proxy.lua.
#include "LuaScenario.h"
#include "bindings/ModulesTestSupport.h"

namespace cairn {
namespace {

using BuilderProxyScriptTest = bindingstest::ModulesTest;
CAIRN_LUA_SCENARIOS(BuilderProxyScriptTest, "scenebuilder/proxy.lua");

}  // namespace
}  // namespace cairn
