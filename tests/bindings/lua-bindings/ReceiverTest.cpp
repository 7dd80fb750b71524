// How wrappers test their receiver and object arguments whether they read
// the userdata's header or go through the API; the other receiver checks
// are in tests/bindings/lua-bindings/receivers.lua.
#include <string>

#include "BindingsTestSupport.h"
#include "LuaScenario.h"
#include "TestSupport.h"
#include "base/AutoreleasePool.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"

namespace cairn {
namespace bindingstest {
namespace {

class ReceiverTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        lua_pushstring(L, test::fixturePath("textures/rgb.png").c_str());
        lua_setglobal(L, "png");
    }
};

struct Case {
    const char* code;
    const char* expected;  // an error text, or "" for success
};

CAIRN_LUA_SCENARIOS(ReceiverTest, "lua-bindings/receivers.lua");

// Receivers and object arguments are tested by reading the metatable from
// the userdata's header where the runtime's layout was confirmed, and
// through the API otherwise: both must give the same answers, including
// for userdata that hold no pointer at all or carry a class metatable they
// were never made with.
TEST_F(ReceiverTest, HeaderReadAndApiTestReceiversAlike) {
    const bindings::UserdataLayout confirmed = bindings::g_userdataLayout;
    EXPECT_NE(confirmed.metatable, 0) << "the runtime's userdata layout went unconfirmed: every test takes the API";
    run(R"(
        node = cc.Node:create() node:retain()
        sprite = cc.Sprite:create() sprite:retain()
        grad = cc.LayerGradient:create() grad:retain()
        fielded = cc.Sprite:create() fielded:retain() fielded.hp = 3
        dead = cc.Node:create() dead:retain()
        empty = newproxy()
        disguised = debug.setmetatable(newproxy(), debug.getmetatable(node))
        faked = debug.setmetatable({}, debug.getmetatable(node))
    )");
    PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_EQ(eval("", "dead:release() == dead"), "true");
    run("image = cc.Image:new()");
    const Case cases[] = {
        {"assert(node:setPosition(1, 2) == node and sprite:setPosition(3, 4) == sprite)", ""},
        {"cc.Node.setPosition(sprite, 5, 6) local x, y = sprite:getPosition() assert(x == 5 and y == 6)", ""},
        {"assert(grad:setTag(7) == grad and cc.Node.getTag(grad) == 7)", ""},
        {"fielded:setPosition(8, 9) assert(cc.Node.getPositionX(fielded) == 8 and fielded.hp == 3)", ""},
        {"node:addChild(sprite) assert(sprite:getParent() == node) node:removeChild(sprite)", ""},
        {"cc.Node.setPosition(image, 1, 2)",
         "invalid 'self' in function 'lua_cairn_Node_setPosition': expected cc.Node, got cc.Image"},
        {"cc.Sprite.setFlippedX(grad, true)",
         "invalid 'self' in function 'lua_cairn_Sprite_setFlippedX': expected cc.Sprite, got cc.LayerGradient"},
        {"cc.Node.setTag(io.stdout, 1)",
         "invalid 'self' in function 'lua_cairn_Node_setTag': expected cc.Node, got userdata"},
        {"dead:setTag(1)", "invalid 'cobj' in function 'lua_cairn_Node_setTag'"},
        {"cc.Node.setTag(empty, 1)", "invalid 'cobj' in function 'lua_cairn_Node_setTag'"},
        {"cc.Node.setTag(disguised, 1)", "invalid 'cobj' in function 'lua_cairn_Node_setTag'"},
        {"cc.Node.getPosition(disguised)", "invalid 'cobj' in function 'lua_cairn_Node_getPosition'"},
        {"cc.Node.setTag(faked, 1)", "invalid 'cobj' in function 'lua_cairn_Node_setTag'"},
        {"node:setParent(disguised)", "invalid arguments in function 'lua_cairn_Node_setParent'"},
        {"node:setParent(empty)", "invalid arguments in function 'lua_cairn_Node_setParent'"},
        {"node:setParent(image)", "invalid arguments in function 'lua_cairn_Node_setParent'"},
    };
    for (const bool header : {true, false}) {
        bindings::g_userdataLayout = header ? confirmed : bindings::UserdataLayout{};
        for (const Case& c : cases) EXPECT_EQ(errorOf(c.code), c.expected) << (header ? "header: " : "API: ") << c.code;
    }
    bindings::g_userdataLayout = confirmed;
    run("node:release() sprite:release() grad:release() fielded:release()");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
