// Scripts that make GL views of their own, or end views, while the Director
// draws in a real one. The scripts are in tests/bindings/files/script_safety.lua.
#include <gtest/gtest.h>

#include "LuaScenario.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "core/ScriptSupport.h"
#include "view/EAGLView.h"
#include "view/GLViewImpl.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/Scene.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"

namespace cairn {
namespace {

// A headless platform view given to the Director, a running scene, and the
// Lua engine as the script engine.
class PlatformScriptSafetyTest : public ::testing::Test {
protected:
    void SetUp() override {
        CCEAGLView::setUseWindow(false);
        GLViewImpl* view = GLViewImpl::createWithRect("test", Rect(0, 0, 64, 48));
        ASSERT_NE(view, nullptr);
        Director* director = Director::getInstance();
        director->setOpenGLView(view);
        // Programs and states made in another test's context are not valid
        // in this one.
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        RenderState::finalize();
        RenderState::initialize();
        glstate::invalidateStateCache();
        director->runWithScene(Scene::create());
        director->mainLoop(0);
        LuaEngine* engine = LuaEngine::getInstance();
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
    }
    void TearDown() override {
        lua_settop(L, 0);
        lua_gc(L, LUA_GCCOLLECT, 0);
        PoolManager::getInstance()->getCurrentPool()->clear();
        Director::getInstance()->end();
        Director::getInstance()->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
        ScriptEngineManager::destroyInstance();
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        RenderState::finalize();
    }

    lua_State* L = nullptr;
};

CAIRN_LUA_SCENARIOS(PlatformScriptSafetyTest, "files/script_safety.lua");

}  // namespace
}  // namespace cairn
