// Scene transitions from Lua; the scripts are in
// tests/bindings/lua-bindings/transitions.lua.
#include <cstdint>
#include <string>

#include "LuaScenario.h"
#include "BindingsTestSupport.h"
#include "view/GLView.h"

namespace cairn {
namespace bindingstest {
namespace {

// Lends scripts what a transition test needs from outside Lua: touch(phase, id, x, y), which hands
// a single touch straight to the view as if the platform had sent it, and the path of the demo's
// transitions script. The touch function captures the fixture to reach its director, so it must
// not be called after the fixture is gone.
class TransitionScriptTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        test::setLuaFunction(L, "touch", [this](lua_State* S) {
            const std::string phase = luaL_checkstring(S, 1);
            intptr_t ids[1] = {static_cast<intptr_t>(luaL_checkinteger(S, 2))};
            float xs[1] = {static_cast<float>(luaL_checknumber(S, 3))};
            float ys[1] = {static_cast<float>(luaL_checknumber(S, 4))};
            GLView* view = director->getOpenGLView();
            // Every phase other than "began" ends the touch, a misspelt one included.
            if (phase == "began")
                view->handleTouchesBegin(1, ids, xs, ys);
            else
                view->handleTouchesEnd(1, ids, xs, ys);
            return 0;
        });
        const std::string demo = std::string(CAIRN_SOURCE_DIR) + "/examples/demo/src/transitions.lua";
        lua_pushlstring(L, demo.data(), demo.size());
        lua_setglobal(L, "demoTransitionsPath");
    }
};

CAIRN_LUA_SCENARIOS(TransitionScriptTest, "lua-bindings/transitions.lua");

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
