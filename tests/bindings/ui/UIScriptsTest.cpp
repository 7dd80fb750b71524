// Widgets from scripts: a laid-out column and radio group, and every
// function of bare widgets drawn on a real context. The scripts are in
// tests/bindings/ui/layout.lua and tests/bindings/ui/bare_widgets.lua.
#include "LuaScenario.h"
#include "ModulesTestSupport.h"

namespace cairn {
namespace {

using UILayoutScriptTest = bindingstest::ModulesTest;
CAIRN_LUA_SCENARIOS(UILayoutScriptTest, "ui/layout.lua");
using BareWidgetScriptTest = bindingstest::GLModulesTest;
CAIRN_LUA_SCENARIOS(BareWidgetScriptTest, "ui/bare_widgets.lua");

}  // namespace
}  // namespace cairn
