// A script builds a scene tree, the Director runs it, and the script reads
// the tree back through the bindings; the scripts are in
// tests/bindings/lua-bindings/scene.lua.
#include "LuaScenario.h"
#include "BindingsTestSupport.h"
#include "scene2d/Node.h"
#include "scene2d/Scene.h"

namespace cairn {
namespace bindingstest {
namespace {

using SceneScriptTest = BindingsTest;

CAIRN_LUA_SCENARIOS(SceneScriptTest, "lua-bindings/scene.lua");

// Cameras from Lua; the scripts are in tests/bindings/lua-bindings/camera.lua.
using CameraScriptTest = BindingsTest;
CAIRN_LUA_SCENARIOS(CameraScriptTest, "lua-bindings/camera.lua");

TEST_F(SceneScriptTest, ScriptBuiltTreeRunsThroughTheDirector) {
    test::runLuaScenario(L, "lua-bindings/scene.lua", "BuildTree");
    director->mainLoop(1.0f / 60);
    director->mainLoop(1.0f / 60);

    // The engine sees what the script built.
    Scene* running = director->getRunningScene();
    ASSERT_NE(running, nullptr);
    Node* root = running->getChildByName("root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getChildrenCount(), 4u);
    EXPECT_TRUE(root->isRunning());

    // And the script reads it back, and removes children the engine loses.
    test::setLuaFunction(L, "engineChildCount", [root](lua_State* S) {
        lua_pushinteger(S, static_cast<lua_Integer>(root->getChildrenCount()));
        return 1;
    });
    test::runLuaScenario(L, "lua-bindings/scene.lua", "ReadTreeBack");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
