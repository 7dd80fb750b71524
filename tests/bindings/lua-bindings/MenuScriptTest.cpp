// Menus from Lua: the variadic creators, tap handlers on an injected touch,
// the count layouts and the item functions; the scripts are in
// tests/bindings/lua-bindings/menus.lua.
#include "LuaScenario.h"
#include "BindingsTestSupport.h"
#include "view/GLView.h"
#include "renderer/TextureAtlas.h"
#include "menus/MenuItem.h"
#include "TestSupport.h"
#include "text/LabelAtlas.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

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

CAIRN_LUA_SCENARIOS(MenuScriptTest, "lua-bindings/menus.lua");

TEST_F(MenuScriptTest, AtlasFontFirstCharacterIsNarrowedToEightBits) {
    // The fixture strip holds four cells in one row; ",-./" are 44 to 47, so
    // from a first character of 44 they take the cells 0 to 3 in order.
    run("item = cc.MenuItemAtlasFont:new()\n"
        "assert(item:initWithString(',-./', '" +
        test::fixturePath("fonts/charmap.png") + "', 16, 16, 300, nil))");
    lua_getglobal(L, "item");
    auto* item = static_cast<MenuItemAtlasFont*>(tolua_tousertype(L, -1, nullptr));
    lua_settop(L, 0);
    ASSERT_NE(item, nullptr);
    auto* label = dynamic_cast<LabelAtlas*>(item->getLabel());
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->getQuadsToDraw(), 4);
    const V3F_C4B_T2F_Quad* quads = label->getTextureAtlas()->getQuads();
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(quads[i].tl.texCoords.u, 0.25f * static_cast<float>(i)) << "character " << i;
        EXPECT_FLOAT_EQ(quads[i].tl.texCoords.v, 0.0f) << "character " << i;
    }
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
