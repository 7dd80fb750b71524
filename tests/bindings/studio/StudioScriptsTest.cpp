// Studio files from scripts: scene files and their loader, old UI files and
// their animations, armatures and their handlers. The scripts are in
// tests/bindings/studio/.
#include "LuaScenario.h"
#include "ModulesTestSupport.h"

namespace cairn {
namespace {

using StudioLoaderScriptTest = bindingstest::ModulesTest;
CAIRN_LUA_SCENARIOS(StudioLoaderScriptTest, "studio/loader.lua");
using GUIReaderScriptTest = bindingstest::ModulesTest;
CAIRN_LUA_SCENARIOS(GUIReaderScriptTest, "studio/gui_reader.lua");
using ArmatureScriptTest = bindingstest::ModulesTest;
CAIRN_LUA_SCENARIOS(ArmatureScriptTest, "studio/armature.lua");

}  // namespace
}  // namespace cairn
