// Table views, scroll views and controls driven from Lua by touches through
// the GL view and stepped frames. The scripts are in
// tests/bindings/lua-bindings/extension_views.lua.
#include <vector>

#include "BindingsTestSupport.h"
#include "files/FileUtils.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "LuaScenario.h"
#include "TestSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

class ExtensionViewsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        _savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
        lua_module_register(L);
        run("dir = '" + test::fixturePath("controls") + "'");
        // The demo's panel, with its sheet and images.
        const std::string demo = std::string(CAIRN_SOURCE_DIR) + "/examples/demo/";
        FileUtils::getInstance()->addSearchPath(demo);
        run("package.path = '" + demo +
            "src/?.lua;' .. package.path\n"
            "cc.SpriteFrameCache:getInstance():addSpriteFrames('res/sheet.plist')");
        // touch(phase, id, x, y): "began", "moved" or "ended" at a point in
        // scene coordinates (the view's y runs downwards).
        test::setLuaFunction(L, "touch", [this](lua_State* S) {
            const std::string phase = luaL_checkstring(S, 1);
            intptr_t ids[1] = {static_cast<intptr_t>(luaL_checkinteger(S, 2))};
            float xs[1] = {static_cast<float>(luaL_checknumber(S, 3))};
            float ys[1] = {320.0f - static_cast<float>(luaL_checknumber(S, 4))};
            GLView* view = director->getOpenGLView();
            if (phase == "began") view->handleTouchesBegin(1, ids, xs, ys);
            if (phase == "moved") view->handleTouchesMove(1, ids, xs, ys);
            if (phase == "ended") view->handleTouchesEnd(1, ids, xs, ys);
            return 0;
        });
        test::setLuaFunction(L, "stepFrame", [this](lua_State*) {
            director->mainLoop(1.0f / 60);
            return 0;
        });
    }
    void TearDown() override {
        FileUtils::getInstance()->setSearchPaths(_savedSearchPaths);
        BindingsTest::TearDown();
    }

private:
    std::vector<std::string> _savedSearchPaths;
};

}  // namespace

CAIRN_LUA_SCENARIOS(ExtensionViewsTest, "lua-bindings/extension_views.lua");

}  // namespace bindingstest
}  // namespace cairn
