// Menus from Lua: the variadic creators, tap handlers on an injected touch,
// the count layouts and the item functions; the scripts are in
// tests/lua/bindings/menus.lua.
#include "LuaScenario.h"
#include "bindings/BindingsTestSupport.h"
#include "platform/GLView.h"

namespace cairn {
namespace bindingstest {
namespace {

class MenuScriptTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        // touch(phase, x, y) in GL coordinates of the 480 x 320 view, then
        // a frame; frame() draws one.
        test::setLuaFunction(L, "touch", [this](lua_State* S) {
            const std::string phase = luaL_checkstring(S, 1);
            intptr_t id = 1;
            float x = static_cast<float>(luaL_checknumber(S, 2));
            float y = 320 - static_cast<float>(luaL_checknumber(S, 3));
            GLView* view = director->getOpenGLView();
            if (phase == "began") view->handleTouchesBegin(1, &id, &x, &y);
            if (phase == "moved") view->handleTouchesMove(1, &id, &x, &y);
            if (phase == "ended") view->handleTouchesEnd(1, &id, &x, &y);
            return 0;
        });
        test::setLuaFunction(L, "frame", [this](lua_State*) {
            director->mainLoop(1.0f / 60);
            return 0;
        });
    }
};

CAIRN_LUA_SCENARIOS(MenuScriptTest, "bindings/menus.lua");

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
