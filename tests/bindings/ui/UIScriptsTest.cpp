// Widgets from scripts: a laid-out column and radio group, every function
// of bare widgets drawn on a real context, and the silent fallbacks of a
// missing picture and an unknown font. The scripts are in
// tests/bindings/ui/layout.lua, tests/bindings/ui/bare_widgets.lua and
// tests/bindings/ui/silent_fallbacks.lua.
#include "LuaScenario.h"
#include "ModulesTestSupport.h"

namespace cairn {
namespace {

using UILayoutScriptTest = bindingstest::ModulesTest;
CAIRN_LUA_SCENARIOS(UILayoutScriptTest, "ui/layout.lua");
using BareWidgetScriptTest = bindingstest::GLModulesTest;
CAIRN_LUA_SCENARIOS(BareWidgetScriptTest, "ui/bare_widgets.lua");
using SilentFallbackScriptTest = bindingstest::GLModulesTest;
CAIRN_LUA_SCENARIOS(SilentFallbackScriptTest, "ui/silent_fallbacks.lua");

}  // namespace
}  // namespace cairn
