// The old global names from Lua; the scripts are in
// tests/bindings/lua-bindings/deprecated.lua.
#include "LuaScenario.h"
#include "BindingsTestSupport.h"
#include "TestSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

// Runs the scripts with two globals set after the base fixture has made the Lua state: fnt, a font
// fixture's path, and matrixTop(), which copies the Director's current modelview matrix into a
// table.
class DeprecatedBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        run("fnt = '" + test::fixturePath("fonts") + "/text_lf.fnt'");
        test::setLuaFunction(L, "matrixTop", [](lua_State* S) {
            const Mat4 top = Director::getInstance()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
            lua_createtable(S, 16, 0);
            for (int i = 0; i < 16; ++i) {
                lua_pushnumber(S, top.m[i]);
                // The value just pushed is on top, so the table sits at -2; m[0] lands at index 1
                // and m[15] at 16.
                lua_rawseti(S, -2, i + 1);
            }
            return 1;
        });
    }
};

CAIRN_LUA_SCENARIOS(DeprecatedBindingsTest, "lua-bindings/deprecated.lua");

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
