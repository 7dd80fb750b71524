// Scenario files of binding checks that need no hand from native code: the
// fixture opens the launch's modules and names the fixture folder. The
// scripts are in tests/bindings/lua-bindings/.
#include "LuaScenario.h"
#include "ModulesTestSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

using LabelAtlasScriptTest = ModulesTest;
CAIRN_LUA_SCENARIOS(LabelAtlasScriptTest, "lua-bindings/label_atlas.lua");
using EnumArgumentsScriptTest = ModulesTest;
CAIRN_LUA_SCENARIOS(EnumArgumentsScriptTest, "lua-bindings/enum_arguments.lua");
using RegisteredClassesScriptTest = ModulesTest;
CAIRN_LUA_SCENARIOS(RegisteredClassesScriptTest, "lua-bindings/registered_classes.lua");

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
