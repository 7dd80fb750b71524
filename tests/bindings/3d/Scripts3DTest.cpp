// 3D classes from scripts on a real context: camera background brushes,
// models, their meshes, bones, clips and terrains. The scripts are in
// tests/bindings/3d/.
#include "LuaScenario.h"
#include "ModulesTestSupport.h"

namespace cairn {
namespace {

using CameraBrushScriptTest = bindingstest::GLModulesTest;
CAIRN_LUA_SCENARIOS(CameraBrushScriptTest, "3d/camera_brushes.lua");
using Sprite3DScriptTest = bindingstest::GLModulesTest;
CAIRN_LUA_SCENARIOS(Sprite3DScriptTest, "3d/sprite3d.lua");

}  // namespace
}  // namespace cairn
