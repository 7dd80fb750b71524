// Widgets from scripts: a laid-out column and radio group, every function
// of bare widgets drawn on a real context, the silent fallbacks of a
// missing picture and an unknown font, and a list a script changes and
// visits again during its visit. The scripts are in tests/bindings/ui/:
// layout.lua, bare_widgets.lua, silent_fallbacks.lua, reentrant_visits.lua.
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
using ReentrantVisitScriptTest = bindingstest::GLModulesTest;
CAIRN_LUA_SCENARIOS(ReentrantVisitScriptTest, "ui/reentrant_visits.lua");

}  // namespace
}  // namespace cairn
