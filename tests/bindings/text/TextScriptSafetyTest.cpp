// Scripts that take away the inner nodes of text nodes.
// The scripts are in tests/bindings/text/script_safety.lua.
#include "LuaScenario.h"
#include "BindingsTestSupport.h"

namespace cairn {
namespace {

using TextScriptSafetyTest = bindingstest::BindingsTest;
CAIRN_LUA_SCENARIOS(TextScriptSafetyTest, "text/script_safety.lua");

}  // namespace
}  // namespace cairn
