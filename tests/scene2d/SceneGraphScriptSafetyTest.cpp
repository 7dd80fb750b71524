// Scripts that detach, relink or mis-count parts of a scene tree; the engine must come through each frame.
// The scripts are in tests/lua/scene2d/script_safety.lua.
#include "LuaScenario.h"
#include "bindings/BindingsTestSupport.h"

namespace cairn {
namespace {

using SceneGraphScriptSafetyTest = bindingstest::BindingsTest;
CAIRN_LUA_SCENARIOS(SceneGraphScriptSafetyTest, "scene2d/script_safety.lua");

}  // namespace
}  // namespace cairn
