// 3D classes from scripts on a real context: camera background brushes,
// models, their meshes, bones, clips and terrains, and the 3D motion streak.
// The scripts are in tests/bindings/3d/.
#include "LuaScenario.h"
#include "ModulesTestSupport.h"
#include "NullGLView.h"
#include "TestSupport.h"
#include "core/Configuration.h"
#include "renderer/RenderState.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/Scene.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace cairn {
namespace {

using CameraBrushScriptTest = bindingstest::GLModulesTest;
CAIRN_LUA_SCENARIOS(CameraBrushScriptTest, "3d/camera_brushes.lua");
using Sprite3DScriptTest = bindingstest::GLModulesTest;
CAIRN_LUA_SCENARIOS(Sprite3DScriptTest, "3d/sprite3d.lua");

// A 64x64 point view on the 64x64 surface with the 2D projection, so node
// coordinates are pixels. The script gets show(node) (runs a scene holding
// it and draws a frame), frame() (draws one more), pixel(x, y) (r, g, b, a
// read back) and `white`, the path of a white 2x2 texture.
class MotionStreak3DScriptTest : public bindingstest::GLModulesTest {
protected:
    void SetUp() override {
        bindingstest::GLModulesTest::SetUp();
        if (HasFatalFailure()) return;
        Configuration::getInstance()->gatherGPUInfo();
        RenderState::finalize();
        RenderState::initialize();
        glstate::invalidateStateCache();
        director->setOpenGLView(test::NullGLView::create(64, 64));
        director->setProjection(Director::Projection::_2D);
        director->setClearColor(Color4F(0, 0, 0, 1));
        test::Pixels white;
        white.width = white.height = 2;
        white.rgba.assign(16, 255);
        ASSERT_TRUE(test::writePng(_dir.file("white.png"), white));
        lua_pushstring(L, _dir.file("white.png").c_str());
        lua_setglobal(L, "white");
        test::setLuaFunction(L, "show", [this](lua_State* S) {
            auto* content = static_cast<Node*>(tolua_tousertype(S, 1, nullptr));
            Scene* scene = Scene::create();
            if (content) scene->addChild(content);
            director->runWithScene(scene);
            director->mainLoop(0);
            return 0;
        });
        test::setLuaFunction(L, "frame", [this](lua_State*) {
            director->mainLoop(0);
            return 0;
        });
        test::setLuaFunction(L, "pixel", [](lua_State* S) {
            unsigned char rgba[4] = {};
            glReadPixels(static_cast<GLint>(luaL_checkinteger(S, 1)), static_cast<GLint>(luaL_checkinteger(S, 2)), 1, 1,
                         GL_RGBA, GL_UNSIGNED_BYTE, rgba);
            for (unsigned char c : rgba) lua_pushinteger(S, c);
            return 4;
        });
    }
    void TearDown() override {
        bindingstest::GLModulesTest::TearDown();
        RenderState::finalize();
    }

    test::TempDir _dir;
};
CAIRN_LUA_SCENARIOS(MotionStreak3DScriptTest, "3d/motion_streak3d.lua");

}  // namespace
}  // namespace cairn
