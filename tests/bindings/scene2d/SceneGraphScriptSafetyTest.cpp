// Scripts that detach, relink or mis-count parts of a scene tree; the engine must come through each frame.
// The scripts are in tests/bindings/scene2d/script_safety.lua, and in tree_routes.lua every route that moves
// a node, read back for the tree's shape; in scene_links.lua every link a walk follows, and in
// scene_reentry.lua a removal or a frame asked for from inside the engine's own walk.
#include "LuaScenario.h"
#include "TestSupport.h"
#include "BindingsTestSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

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

// With the ui and studio modules open: views and bones are links too.
class SceneLinksScriptTest : public bindingstest::BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        register_ui_module(L);
        register_studio_module(L);
    }
};
CAIRN_LUA_SCENARIOS(SceneLinksScriptTest, "scene2d/scene_links.lua");
using SceneReentryScriptTest = SceneLinksScriptTest;
CAIRN_LUA_SCENARIOS(SceneReentryScriptTest, "scene2d/scene_reentry.lua");

}  // namespace
}  // namespace cairn
