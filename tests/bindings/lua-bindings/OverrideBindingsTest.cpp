// Hand-written methods of the core classes from Lua; the scripts are in
// tests/bindings/lua-bindings/overrides.lua.
#include "LuaScenario.h"
#include "BindingsTestSupport.h"
#include "scene2d/DrawNode.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "TestSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

class OverrideBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        // dir ends in a slash, so a script can append a bare file name to it.
        run("dir = '" + test::fixturePath("tilemaps") + "/' font = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'");
        // Returns the line, triangle and point counts in that order, letting a script check what
        // was queued without drawing it. A null node returns no values, so a script that assigns
        // the results gets nil for all three.
        test::setLuaFunction(L, "drawNodeCounts", [](lua_State* S) {
            auto* node = static_cast<DrawNode*>(tolua_tousertype(S, 1, nullptr));
            if (!node) return 0;
            lua_pushinteger(S, node->getLineCount());
            lua_pushinteger(S, node->getTriangleCount());
            lua_pushinteger(S, node->getPointCount());
            return 3;
        });
    }
};

CAIRN_LUA_SCENARIOS(OverrideBindingsTest, "lua-bindings/overrides.lua");

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
