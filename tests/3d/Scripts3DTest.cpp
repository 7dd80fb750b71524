// 3D classes from scripts on a real context: camera background brushes.
// The scripts are in tests/lua/3d/.
#include "LuaScenario.h"
#include "bindings/ModulesTestSupport.h"

namespace cairn {
namespace {

using CameraBrushScriptTest = bindingstest::GLModulesTest;
CAIRN_LUA_SCENARIOS(CameraBrushScriptTest, "3d/camera_brushes.lua");

}  // namespace
}  // namespace cairn
