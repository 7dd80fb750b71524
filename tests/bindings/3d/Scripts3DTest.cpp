// 3D classes from scripts on a real context: camera background brushes and
// their pictures after a script's GL, models, their meshes, bones, clips and
// terrains, the 3D motion streak, and what a queued draw reads replaced
// during the visit or grown during the visit or the render. The scripts are
// in tests/bindings/3d/.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "LuaScenario.h"
#include "ModulesTestSupport.h"
#include "NullGLView.h"
#include "TestSupport.h"
#include "core/Configuration.h"
#include "renderer/RenderState.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/Scene.h"
#include "scene2d/SceneUtils.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace cairn {
namespace {

using CameraBrushScriptTest = bindingstest::GLModulesTest;
CAIRN_LUA_SCENARIOS(CameraBrushScriptTest, "3d/camera_brushes.lua");
using Sprite3DScriptTest = bindingstest::GLModulesTest;
CAIRN_LUA_SCENARIOS(Sprite3DScriptTest, "3d/sprite3d.lua");
using QueuedReadScriptTest = bindingstest::GLModulesTest;
CAIRN_LUA_SCENARIOS(QueuedReadScriptTest, "3d/queued_reads.lua");
using QueuedGrowthScriptTest = bindingstest::GLModulesTest;
CAIRN_LUA_SCENARIOS(QueuedGrowthScriptTest, "3d/queued_growth.lua");

// A 64x64 point view on the 64x64 surface with the 2D projection, so node
// coordinates are pixels, and `white`, the path of a white 2x2 texture.
class PixelViewTest : public bindingstest::GLModulesTest {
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
    }
    void TearDown() override {
        bindingstest::GLModulesTest::TearDown();
        RenderState::finalize();
    }

    test::TempDir _dir;
};

// The script gets show(node) (runs a scene holding it and draws a frame),
// frame() (draws one more) and pixel(x, y) (r, g, b, a read back).
class MotionStreak3DScriptTest : public PixelViewTest {
protected:
    void SetUp() override {
        PixelViewTest::SetUp();
        if (HasFatalFailure()) return;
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
};
CAIRN_LUA_SCENARIOS(MotionStreak3DScriptTest, "3d/motion_streak3d.lua");

// With run(node), which replaces the running scene, and capture(): the
// engine's own screen capture of the next frame, waited for in wall time,
// given back as a pixel(x, y) reader of the file (x, y from the bottom
// left), or nil when no file came.
class BrushPictureTest : public PixelViewTest {
protected:
    void SetUp() override {
        PixelViewTest::SetUp();
        if (HasFatalFailure()) return;
        test::setLuaFunction(L, "run", [this](lua_State* S) {
            auto* content = static_cast<Node*>(tolua_tousertype(S, 1, nullptr));
            Scene* scene = Scene::create();
            if (content) scene->addChild(content);
            if (director->getRunningScene())
                director->replaceScene(scene);
            else
                director->runWithScene(scene);
            director->mainLoop(0);
            return 0;
        });
        test::setLuaFunction(L, "capture", [this](lua_State* S) {
            const std::string path = _dir.file("frame.png");
            std::remove(path.c_str());
            // Shared with the callback, which may come after a timeout.
            auto outcome = std::make_shared<int>(0);
            utils::captureScreen([outcome](bool ok, const std::string&) { *outcome = ok ? 1 : -1; }, path);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            director->mainLoop(0);
            while (*outcome == 0 && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                director->mainLoop(0);
            }
            if (*outcome != 1 || !test::readPng(path, _captured)) {
                lua_pushnil(S);
                return 1;
            }
            lua_getglobal(S, "captured_pixel");
            return 1;
        });
        test::setLuaFunction(L, "captured_pixel", [this](lua_State* S) {
            const int x = static_cast<int>(luaL_checkinteger(S, 1));
            const int y = static_cast<int>(luaL_checkinteger(S, 2));
            if (x < 0 || y < 0 || x >= _captured.width || y >= _captured.height) return 0;
            // The file's rows run top-down.
            const uint8_t* c = _captured.at(x, _captured.height - 1 - y);
            for (int i = 0; i < 4; ++i) lua_pushinteger(S, c[i]);
            return 4;
        });
    }

    test::Pixels _captured;
};

CAIRN_LUA_SCENARIOS(BrushPictureTest, "3d/camera_brush_pictures.lua");

}  // namespace
}  // namespace cairn
