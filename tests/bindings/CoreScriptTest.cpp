// Node positions and child enumeration, events built by scripts, the
// dispatcher, the task pool, property files, cc.utils and the math helpers.
#include <string>

#include "TestSupport.h"
#include "bindings/BindingsTestSupport.h"
#include "core/Properties.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace cairn {
namespace bindingstest {
namespace {

using CoreScriptTest = BindingsTest;

// Lua chunks create engine objects, call them, and have their answers joined into one short string
// that is compared with an expected text, so a single check can cover several values. Where many
// calls are alike they sit in a table of cases run in one loop; where state matters, such as
// listeners or a property file, globals carry it from chunk to chunk. Error texts are compared to
// the letter, because a wrong argument count and a wrong argument type are reported differently.
// The dispatcher and property tests also use the native side, to pump a frame or to own the object
// that the script sees.
TEST_F(CoreScriptTest, NodePositionAndEnumeration) {
    // Children get tags 1 to 4, named odd and even in turn. Enumerating 'even' reaches tag 2
    // first, where the callback returns true, so tag 4 must never be recorded.
    ASSERT_EQ(run(R"(
        root = cc.Node:create()
        root:setPosition(3, 4)
        for i = 1, 4 do local c = cc.Node:create(); c:setName(i % 2 == 0 and 'even' or 'odd'); c:setTag(i); root:addChild(c) end
        seen = {}
        back = root:enumerateChildren('even', function(n) seen[#seen + 1] = n:getTag() return n:getTag() == 2 end)
    )"),
              "");
    // With no arguments two values come back. With two arguments the call still answers 3,4, so
    // they are neither refused nor taken as a new position; a third one raises.
    EXPECT_EQ(eval("", "select('#', root:getPosition()) .. ' ' .. table.concat({root:getPosition(1, 2)}, ',')"),
              "2 3,4");
    EXPECT_EQ(run("root:getPosition(1, 2, 3)"),
              "cc.Node:getPosition function in Node has wrong number of arguments: 3, was expecting 0\n");
    EXPECT_EQ(eval("", "table.concat(seen, ',') .. ' ' .. tostring(back == root)"), "2 true")
        << "stops at the first true";
    EXPECT_EQ(run("root:enumerateChildren('x')"),
              "enumerateChildren has wrong number of arguments: 1, was expecting 2 \n");
    EXPECT_EQ(run("root:registerScriptHandler()"),
              "cc.Node:registerScriptHandler has wrong number of arguments: 0, was expecting 1\n");
    // Three answers joined: 2 children named odd, 0 named none, and tag 2 for the first even
    // child, hence "202".
    EXPECT_EQ(eval("",
                   "#cc.utils:findChildren(root, 'odd') .. #cc.utils:findChildren(root, 'none') .. "
                   "cc.utils.findChild(root, 'even'):getTag()"),
              "202");
    EXPECT_EQ(eval("", "#cc.utils:findChildren(nil, 'odd')"), "0") << "a missing node has no children";
}

TEST_F(CoreScriptTest, EventsBuiltByScripts) {
    // Each expr stands alone and is evaluated with no setup, so rows can be added or reordered
    // freely.
    struct Case {
        const char* expr;
        const char* expected;
    };
    // Expected texts are values run together. "-10000" is button -1 followed by four zeros for the
    // cursor, the scroll and the two coordinates. "34341212" is the cursor and the location at
    // 3,4, then the start and the previous location at 1,2, so the first position set becomes the
    // start. The third argument of EventController chooses the form: a boolean or nil gives the
    // connection state, a number the key code, and a string fits neither. select(2, pcall(...))
    // picks out the error message.
    const Case cases[] = {
        {"cc.EventCustom:new('x'):getEventName()", "x"},
        {"select(2, pcall(cc.EventCustom.new, cc.EventCustom))",
         "cc.EventCustom:EventCustom has wrong number of arguments: 0, was expecting 1 \n"},
        {"cc.EventListenerKeyboard:new():checkAvailable()", "false"},
        {"cc.EventListenerKeyboard:new():init()", "true"},
        {"(function() local l = cc.EventListenerMouse:create(); l:setEnabled(false); return l:isEnabled() end)()",
         "false"},
        {"(function() local e = cc.EventMouse:new(1) local p = e:getLocationInView() "
         "return e:getMouseButton() .. e:getCursorX() .. e:getScrollY() .. p.x .. p.y end)()",
         "-10000"},
        {"(function() local e = cc.EventMouse:new(3) e:setCursorPosition(1, 2) e:setCursorPosition(3, 4) "
         "local a, b, c = e:getLocationInView(), e:getStartLocationInView(), e:getPreviousLocationInView() "
         "return e:getCursorX() .. e:getCursorY() .. a.x .. a.y .. b.x .. b.y .. c.x .. c.y end)()",
         "34341212"},
        {"(function() local e = cc.EventController:new(0, nil, true) return e:getKeyCode() .. "
         "tostring(e:isConnected()) end)()",
         "0true"},
        {"tostring(cc.EventController:new(0, nil, nil):isConnected())", "false"},
        {"(function() local e = cc.EventController:new(0, nil, 7) return e:getKeyCode() .. tostring(e:isConnected()) "
         "end)()",
         "7true"},
        {"select(2, pcall(cc.EventController.new, cc.EventController, 0, nil, 'a'))",
         "cc.EventController:EventController has wrong number of arguments: 3, was expecting 3 \n"},
        {"tostring(cc.EventController:new(0, nil, true):getController())", "nil"},
        {"tolua.type(cc.EventListenerTouchOneByOne:create():clone())", "cc.EventListenerTouchOneByOne"},
    };
    // The expression doubles as the failure label, since rows have no description.
    for (const Case& c : cases) EXPECT_EQ(eval("", c.expr), c.expected) << c.expr;
}

TEST_F(CoreScriptTest, DispatcherFromLua) {
    // The log is a global table that the listener appends to, so its length is the number of
    // events delivered.
    ASSERT_EQ(run(R"(
        d = cc.Director:getInstance():getEventDispatcher()
        log = {}
        local l = cc.EventListenerCustom:create('evt', function() log[#log + 1] = 'evt' end)
        d:addEventListenerWithFixedPriority(l, 1)
        d:dispatchCustomEvent('evt')
    )"),
              "");
    // The extra argument is refused before anything is sent, so the log keeps its single entry
    // from the first dispatch.
    EXPECT_EQ(run("d:dispatchCustomEvent('evt', 1)"),
              "invalid arguments in function 'lua_cairn_EventDispatcher_dispatchCustomEvent'");
    EXPECT_EQ(eval("", "#log"), "1");
    // A listener from addCustomEventListener has no callback: never registered.
    EXPECT_EQ(eval("called = false; c = d:addCustomEventListener('quiet', function() called = true end)",
                   "tolua.type(c) .. tostring(d:hasEventListener('quiet'))"),
              "cc.EventListenerCustom"
              "false");
    // Sending to the quiet name is still a valid call: it raises nothing and reaches no function.
    ASSERT_EQ(run("d:dispatchCustomEvent('quiet')"), "");
    EXPECT_EQ(eval("", "called"), "false");

    // Pausing a node's listeners leaves its children's running unless asked.
    ASSERT_EQ(run(R"(
        scene = cc.Scene:create()
        parent = cc.Node:create()
        child = cc.Node:create()
        parent:addChild(child)
        scene:addChild(parent)
        cc.Director:getInstance():runWithScene(scene)
        kb = {}
        for _, n in ipairs({parent, child}) do
            local l = cc.EventListenerKeyboard:create()
            l:registerScriptHandler(function() kb[#kb + 1] = n == parent and 'p' or 'c' end, 38)
            d:addEventListenerWithSceneGraphPriority(l, n)
        end
    )"),
              "");
    // Lets the scene become the running one, since listeners tied to nodes follow the state of
    // those nodes.
    director->mainLoop(1.0f / 60);
    // Clears kb and sends one key press, so each check sees only the latest one. An ASSERT inside
    // the lambda returns from the lambda alone, not from the test.
    auto press = [this]() { ASSERT_EQ(run("kb = {}; d:dispatchEvent(cc.EventKeyboard:new(6, true))"), ""); };
    // Without the second argument only the parent's own listener is paused, so the child still
    // answers 'c'.
    ASSERT_EQ(run("d:pauseEventListenersForTarget(parent)"), "");
    press();
    EXPECT_EQ(eval("", "table.concat(kb)"), "c");
    // With true the pause reaches the child as well, and the key press leaves kb empty.
    ASSERT_EQ(run("d:pauseEventListenersForTarget(parent, true)"), "");
    press();
    EXPECT_EQ(eval("", "table.concat(kb)"), "");
    ASSERT_EQ(run("d:resumeEventListenersForTarget(parent, true)"), "");
    press();
    // Only the number of answers is compared, not whether parent or child came first. The listener
    // name is still known to the dispatcher after the pausing and resuming.
    EXPECT_EQ(eval("", "#kb .. tostring(d:hasEventListener('__cc_keyboard'))"), "2true");
    EXPECT_EQ(run("d:pauseEventListenersForTarget(parent, 1, 2)"),
              "cc.EventDispatcher:pauseEventListenersForTarget has wrong number of arguments: 3, was expecting 1 \n");
}

TEST_F(CoreScriptTest, TaskPoolFromLua) {
    struct Case {
        const char* code;
        const char* error;
    };
    // An empty error means that the call must pass quietly. The first two rows are refused
    // although one of them has the expected four arguments: the types must fit too, and the
    // fallback message reports only the count.
    const Case cases[] = {
        {"cc.AsyncTaskPool:getInstance():enqueue(0, print, nil, print)",
         "cc.AsyncTaskPool:enqueue has wrong number of arguments: 4, was expecting 4 \n"},
        {"cc.AsyncTaskPool:getInstance():enqueue('x', print)",
         "cc.AsyncTaskPool:enqueue has wrong number of arguments: 2, was expecting 4 \n"},
        {"cc.AsyncTaskPool:new(1)",
         "cc.AsyncTaskPool:AsyncTaskPool has wrong number of arguments: 1, was expecting 0 \n"},
        {"cc.AsyncTaskPool:getInstance():enqueue(0, print)", ""},  // nothing runnable: nothing queued
        {"cc.AsyncTaskPool:getInstance():stopTasks(7)", ""},       // no such queue: refused
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.code), c.error) << c.code;
    // A pool made by Lua is collected with its workers joined; a destroyed
    // singleton's userdata is refused afterwards.
    ASSERT_EQ(run("local p = cc.AsyncTaskPool:new(); p:stopTasks(1); p = nil; collectgarbage(); collectgarbage()"), "");
    // old keeps its userdata after the singleton is gone, so the next line can check that a call
    // on it raises an error instead of reaching the freed object.
    ASSERT_EQ(run("old = cc.AsyncTaskPool:getInstance(); cc.AsyncTaskPool:destroyInstance()"), "");
    EXPECT_EQ(run("old:stopTasks(0)"), "invalid 'cobj' in function 'lua_cairn_AsyncTaskPool_stopTasks'");
    // Asking again after the destroy gives an instance once more.
    EXPECT_EQ(eval("", "cc.AsyncTaskPool:getInstance() ~= nil"), "true");
}

TEST_F(CoreScriptTest, PropertiesFromLua) {
    Properties* p = Properties::createNonRefCounted("");
    ASSERT_EQ(p, nullptr) << "an empty name reads nothing";
    test::TempDir dir;
    // A namespace 'material' with id 'box' holds two values and a nested 'technique' with id 't1',
    // enough to read values and to look up a namespace by id.
    ASSERT_TRUE(dir.write("m.material", "material box\n{\n  size = 3\n  name = crate\n  technique t1\n  {\n  }\n}\n"));
    p = Properties::createNonRefCounted(dir.path() + "m.material");
    ASSERT_NE(p, nullptr);
    // Lua gets a plain pointer here and the test stays the owner: it must delete p itself, after
    // the script can no longer reach it.
    tolua_pushusertype(L, p, "cc.Properties");
    lua_setglobal(L, "props");
    // The first step from the file's root gives the material block. m is a global because all
    // later checks read from it.
    EXPECT_EQ(eval("m = props:getNextNamespace()", "tolua.type(m) .. ' ' .. m:getNamespace() .. ' ' .. m:getId()"),
              "cc.Properties material box");
    EXPECT_EQ(eval("", "m:getInt('size') .. m:getString('name') .. tostring(m:exists('x'))"), "3cratefalse");
    // getNamespace() has two forms: without an argument it answers the block's own type name, with
    // an id it looks up a nested block, or answers nil when there is none.
    EXPECT_EQ(eval("", "m:getNamespace('t1'):getNamespace() .. ' ' .. tostring(m:getNamespace('zz'))"),
              "technique nil");
    EXPECT_EQ(eval("", "tostring(m:getVec2('size', nil))"), "false") << "no output: refused, not written";
    EXPECT_EQ(run("m:getVec2('p', {x = 0, y = 0})"), "invalid arguments in function 'lua_cairn_Properties_getVec2'");
    // The count is right but the table is not the output the call needs, so no form matches and
    // the count message appears.
    EXPECT_EQ(run("m:getColor('c', {})"),
              "cc.Properties:getColor has wrong number of arguments: 2, was expecting 2 \n");
    EXPECT_EQ(run("m:getPath('p', 'x')"), "invalid arguments in function 'lua_cairn_Properties_getPath'");
    // Both globals are cleared before the delete, so that no later chunk can call through a
    // pointer to freed properties.
    lua_pushnil(L);
    lua_setglobal(L, "m");
    lua_pushnil(L);
    lua_setglobal(L, "props");
    delete p;
}

TEST_F(CoreScriptTest, MathHelpers) {
    struct Case {
        const char* expr;
        const char* expected;
    };
    // Results are joined digits again: x cross y is the z axis, "001". A matrix with 15 numbers,
    // or a call lacking its outputs or offset, returns nothing, so select('#') gives 0.
    // mat4_decompose fills only the parts for which a table was passed, leaving the others nil. A
    // translation sits in elements 13 to 15, as in "1,2,3,1". A vector is accepted both as a table
    // and as four numbers.
    const Case cases[] = {
        {"(function() local v = vec3_cross({x = 1, y = 0, z = 0}, {x = 0, y = 1, z = 0}) return v.x .. v.y .. v.z "
         "end)()",
         "001"},
        {"select('#', mat4_getInversed({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}))", "0"},
        {"select('#', mat4_decompose(I))", "0"},
        {"(function() local r = mat4_decompose(S, {}, nil, nil) return r.scale.x .. r.scale.y .. r.scale.z .. "
         "tostring(r.rotation) .. tostring(r.translation) end)()",
         "234nilnil"},
        {"(function() local r = mat4_decompose(S, nil, {}, nil) return tostring(r.scale) .. r.rotation.w end)()",
         "nil1"},
        {"table.concat(mat4_translate(I, {x = 1, y = 2, z = 3}), ',', 13, 16)", "1,2,3,1"},
        {"select('#', mat4_translate(I))", "0"},
        {"table.concat(mat4_multiply(S, S), ',', 1, 6)", "4,0,0,0,0,9"},
        {"table.concat(mat4_createTranslation(4, 5, 6), ',', 13, 15)", "4,5,6"},
        {"table.concat(mat4_setIdentity(S), ',', 1, 2)", "1,0"},
        {"(function() local v = mat4_transformVector(S, {x = 1, y = 1, z = 1, w = 0}) return v.x .. v.y .. v.z .. v.w "
         "end)()",
         "2340"},
        {"(function() local v = mat4_transformVector(S, 1, 1, 1, 1) return v.x .. v.y .. v.z end)()", "234"},
    };
    ASSERT_EQ(run("I = {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1}; S = {2,0,0,0, 0,3,0,0, 0,0,4,0, 0,0,0,1}"), "");
    for (const Case& c : cases) EXPECT_EQ(eval("", c.expr), c.expected) << c.expr;
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
