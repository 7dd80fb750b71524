// How wrappers find and test their receiver and object arguments: methods
// found up the class chain, objects of other classes, the class metamethods
// called by hand, and the collectors of records that Lua owns.
#include <string>

#include "BindingsTestSupport.h"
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

TEST_F(ReceiverTest, SubclassesRegisteredAfterTheirBaseAnswerTheBaseMethods) {
    // cc.LayerGradient is three registrations below cc.Node, cc.Sprite one.
    ASSERT_EQ(run(R"(
        node = cc.Node:create()
        sprite = cc.Sprite:create()
        grad = cc.LayerGradient:create()
    )"),
              "");
    const Case cases[] = {
        {"assert(sprite:setPosition(3, 4) == sprite)", ""},
        {"local x, y = sprite:getPosition() assert(x == 3 and y == 4)", ""},
        {"cc.Node.setPosition(sprite, 5, 6) assert(sprite:getPositionX() == 5)", ""},
        {"assert(grad:setTag(7) == grad and grad:getTag() == 7 and grad:getReferenceCount() >= 1)", ""},
        {"node:addChild(grad) assert(grad:getParent() == node)", ""},
        {"node:addChild(sprite, 1) assert(node:getChildrenCount() == 2)", ""},
        // A method a subclass registers under a base's name hides the base's.
        {"assert(cc.Sprite.setTexture ~= cc.Node.setTexture)", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.code), c.expected) << c.code;
}

TEST_F(ReceiverTest, ObjectsOfOtherClassesAreRefused) {
    ASSERT_EQ(run(R"(
        node = cc.Node:create()
        tex = cc.Director:getInstance():getTextureCache():addImage(png)
        image = cc.Image:new()
        director = cc.Director:getInstance()
    )"),
              "");
    const Case cases[] = {
        {"cc.Node.setPosition(image, 1, 2)",
         "invalid 'self' in function 'lua_cairn_Node_setPosition': expected cc.Node, got cc.Image"},
        {"cc.Sprite.setFlippedX(node, true)",
         "invalid 'self' in function 'lua_cairn_Sprite_setFlippedX': expected cc.Sprite, got cc.Node"},
        // A class without a bound base answers nothing of cc.Ref's.
        {"cc.Ref.retain(director)",
         "invalid 'self' in function 'lua_cairn_Ref_retain': expected cc.Ref, got cc.Director"},
        {"cc.Node.setTag(io.stdout, 1)",
         "invalid 'self' in function 'lua_cairn_Node_setTag': expected cc.Node, got userdata"},
        {"cc.Node.setTag({}, 1)", "invalid 'cobj' in function 'lua_cairn_Node_setTag'"},
        {"node:setParent(director)", "invalid arguments in function 'lua_cairn_Node_setParent'"},
        {"node:setParent(io.stdout)", "invalid arguments in function 'lua_cairn_Node_setParent'"},
        {"node:addChild(image)", "cc.Node:addChild has wrong number of arguments: 1, was expecting 3 \n"},
        {"node:setParent(nil) assert(node:getParent() == nil)", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.code), c.expected) << c.code;
    EXPECT_EQ(eval("", "node:getChildrenCount()"), "0");
}

// Receivers and object arguments are tested by reading the metatable from
// the userdata's header where the runtime's layout was confirmed, and
// through the API otherwise: both must give the same answers, including
// for userdata that hold no pointer at all or carry a class metatable they
// were never made with.
TEST_F(ReceiverTest, HeaderReadAndApiTestReceiversAlike) {
    const bindings::UserdataLayout confirmed = bindings::g_userdataLayout;
    EXPECT_NE(confirmed.metatable, 0) << "the runtime's userdata layout went unconfirmed: every test takes the API";
    ASSERT_EQ(run(R"(
        node = cc.Node:create() node:retain()
        sprite = cc.Sprite:create() sprite:retain()
        grad = cc.LayerGradient:create() grad:retain()
        fielded = cc.Sprite:create() fielded:retain() fielded.hp = 3
        dead = cc.Node:create() dead:retain()
        empty = newproxy()
        disguised = debug.setmetatable(newproxy(), debug.getmetatable(node))
        faked = debug.setmetatable({}, debug.getmetatable(node))
    )"),
              "");
    PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_EQ(eval("", "dead:release() == dead"), "true");
    ASSERT_EQ(run("image = cc.Image:new()"), "");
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
        for (const Case& c : cases) EXPECT_EQ(run(c.code), c.expected) << (header ? "header: " : "API: ") << c.code;
    }
    bindings::g_userdataLayout = confirmed;
    EXPECT_EQ(run("node:release() sprite:release() grad:release() fielded:release()"), "");
}

TEST_F(ReceiverTest, FieldsStoredOnObjectsComeBeforeTheirMethods) {
    const Case cases[] = {
        {"node = cc.Node:create() node.score = 5 assert(node.score == 5)", ""},
        {"assert(cc.Director:getInstance():getRunningScene() == nil or true)", ""},
        {"node.getTag = function() return 99 end assert(node:getTag() == 99)", ""},
        {"assert(cc.Node.getTag(node) == -1)", ""},
        {"assert(node.nothing == nil and node[1] == nil)", ""},
        // An object with fields stays the same object of the same class,
        // however it comes back to Lua and whatever it is passed to.
        {"child = cc.Sprite:create() child.hp = 3 parent = cc.Node:create() parent:addChild(child, 0, 9)", ""},
        {"local again = parent:getChildByTag(9) assert(again == child and again.hp == 3)", ""},
        {"assert(parent:getChildren()[1].hp == 3 and tolua.type(child) == 'cc.Sprite')", ""},
        {"cc.Node.setPosition(child, 1, 2) child:setFlippedX(true) assert(child:getPositionX() == 1)", ""},
        {"assert(getmetatable(child) ~= cc.Sprite and tolua.type(child) == 'cc.Sprite')", ""},
        {"cc.Sprite.setFlippedX(cc.Node:create(), true)",
         "invalid 'self' in function 'lua_cairn_Sprite_setFlippedX': expected cc.Sprite, got cc.Node"},
        {"parent:removeChild(child) assert(parent:getChildrenCount() == 0 and child.hp == 3)", ""},
        // Without fields again, the object goes back to its class's lookup.
        {"tolua.setpeer(child, nil) assert(child.hp == nil and getmetatable(child) == cc.Sprite)", ""},
        // A peer with a metatable of its own, as class helpers set up.
        {"tolua.setpeer(node, setmetatable({}, {__index = {hello = function() return 'hi' end}}))"
         " assert(node:hello() == 'hi' and node:getTag() == -1)",
         ""},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.code), c.expected) << c.code;
}

// Every class table's metamethods, called by hand with nothing, with
// values of every kind and with objects of other classes, raise a Lua error
// or do nothing.
TEST_F(ReceiverTest, ClassMetamethodsCalledByHandNeverReachBadMemory) {
    ASSERT_EQ(run(R"(
        local node = cc.Node:create()
        local info = cc.PolygonInfo:new()
        local values = {nil, 1, 'x', {}, true, node, info, io.stdout, function() end, 0/0}
        local events = {'__index', '__newindex', '__gc', '__call', '__eq', '__lt', '__le', '__add', '__sub',
                        '__mul', '__div', '__unm', '__len', '__concat', '__tostring'}
        local count = 0
        for name, cls in pairs(cc) do
            if type(cls) == 'table' then
                for _, e in ipairs(events) do
                    local f = rawget(cls, e)
                    if type(f) == 'function' then
                        pcall(f)
                        for i = 1, 10 do
                            pcall(f, values[i])
                            pcall(f, values[i], 'getTag')
                            pcall(f, values[i], 'k', values[(i % 10) + 1])
                        end
                        count = count + 1
                    end
                end
            end
        end
        assert(count > 100, count)
        -- The record went with a collector called by hand; the node has none.
        assert(node:getTag() == -1 and not pcall(info.getVertCount, info))
    )"),
              "");
    const Case cases[] = {
        {"getmetatable(cc.Node).__newindex(io.stdout, 'k', 1)",
         "__newindex: expected an object or a class table, a key and a value"},
        {"getmetatable(cc.Node).__newindex(cc.Node:create())",
         "__newindex: expected an object or a class table, a key and a value"},
        {"assert(not pcall(getmetatable(cc.Node).__index) and not pcall(getmetatable(cc.Node).__index, 5, 'x'))", ""},
        // A class table as the receiver never makes progress up its chain:
        // refused at a small depth, and refusing it leaves nothing behind, so
        // ordinary assignments keep working however often it happens.
        {"local f = rawget(cc.Sprite, '__newindex'); for i = 1, 300 do "
         "local ok, e = pcall(f, cc.Sprite, 'k' .. i, i); assert(ok or e:find('too deep'), e) end; "
         "local n = cc.Node:create(); n.score = 7; assert(n.score == 7); "
         "cc.Node.helper = function() return 3 end; assert(cc.Sprite:create().helper() == 3)",
         ""},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.code), c.expected) << c.code;
}

TEST_F(ReceiverTest, CollectorsRunOnceAndOnlyOnWhatLuaOwns) {
    ASSERT_EQ(run(R"(
        info = cc.PolygonInfo:new()
        info.filename = 'a.png'
        node = cc.Node:create()
        gc = getmetatable(info).__gc
        collector = rawget(cc.PolygonInfo, '.collector')
        pool = cc.AsyncTaskPool:getInstance()
    )"),
              "");
    const Case cases[] = {
        {"assert(info.filename == 'a.png')", ""},
        // Not a record, or not one Lua owns: nothing happens.
        {"collector(node) gc(node) gc() gc(5) collector() assert(node:getTag() == -1)", ""},
        {"rawget(cc.AsyncTaskPool, '.collector')(pool) rawget(cc.AsyncTaskPool, '.collector')(node)", ""},
        {"assert(cc.AsyncTaskPool:getInstance() == pool)", ""},
        {"rawget(cc.PolygonInfo, '.set').filename(node, 'x')",
         "invalid 'self' in function 'lua_cairn_PolygonInfo_filename_set': expected cc.PolygonInfo, got cc.Node"},
        {"rawget(cc.PolygonInfo, '.get').rect(pool)",
         "invalid 'self' in function 'lua_cairn_PolygonInfo_rect_get': expected cc.PolygonInfo, got cc.AsyncTaskPool"},
        {"gc(info) gc(info) collector(info)", ""},
        {"info:getArea()", "invalid 'cobj' in function 'lua_cairn_PolygonInfo_getArea'"},
        {"info.filename = 'b'", "invalid 'cobj' in function 'lua_cairn_PolygonInfo_filename_set'"},
        // A record made after the first one was freed has its own userdata.
        {"fresh = cc.PolygonInfo:new() assert(fresh ~= info and fresh:getVertCount() == 0)", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.code), c.expected) << c.code;
    ASSERT_EQ(run("fresh = nil info = nil collectgarbage() collectgarbage()"), "");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
