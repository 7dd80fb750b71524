// Scripts that detach, relink or mis-count parts of a scene tree; the engine must come through each frame.
// The scripts are in tests/bindings/scene2d/script_safety.lua, and in tree_routes.lua every route that moves
// a node, read back for the tree's shape.
#include "LuaScenario.h"
#include "TestSupport.h"
#include "BindingsTestSupport.h"

namespace cairn {
namespace {

// The bindings fixture, with the fixture folder as the global `fixtures`
// (ending with "/").
class SceneGraphScriptSafetyTest : public bindingstest::BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        const std::string folder = test::fixturePath("");
        lua_pushlstring(L, folder.data(), folder.size());
        lua_setglobal(L, "fixtures");
    }
};
CAIRN_LUA_SCENARIOS(SceneGraphScriptSafetyTest, "scene2d/script_safety.lua");
using SceneTreeRoutesScriptTest = SceneGraphScriptSafetyTest;
CAIRN_LUA_SCENARIOS(SceneTreeRoutesScriptTest, "scene2d/tree_routes.lua");

}  // namespace
}  // namespace cairn
