// Layers, sheet sprites, batches, clipping and render textures from
// scripts, drawn on a real context; the scripts are in
// tests/bindings/scene2d/scene_bindings.lua.
#include "LuaScenario.h"
#include "ModulesTestSupport.h"

namespace cairn {
namespace {

using SceneBindingsScriptTest = bindingstest::GLModulesTest;
CAIRN_LUA_SCENARIOS(SceneBindingsScriptTest, "scene2d/scene_bindings.lua");

}  // namespace
}  // namespace cairn
