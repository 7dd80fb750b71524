// Listeners made and fed from Lua: touches injected through the GL view,
// keys, custom events, copies of listeners with their handlers, and a
// handler that fails.
#include <cstdint>
#include <string>

#include "TestSupport.h"
#include "bindings/BindingsTestSupport.h"
#include "core/EventAcceleration.h"
#include "core/EventCustom.h"
#include "core/EventDispatcher.h"
#include "core/EventKeyboard.h"
#include "core/EventListenerTouch.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace cairn {
namespace bindingstest {
namespace {

// Sends native input to listeners created in Lua and checks the order and content of what their
// handlers append to the Lua table log. Each test sets up handlers in one script, mostly by
// numeric kind, and adds the listener to the dispatcher with a fixed priority. Touches then enter
// through the GL view, and other events go to the dispatcher. Delivery is synchronous, so the log
// can be read straight after. Where the log cannot show something, such as which handler ids a
// listener owns, the tests ask ScriptHandlerMgr directly.
class ListenerScriptTest : public BindingsTest {
protected:
    // One finger in view pixels (the view is 480 x 320, design alike).
    void touch(const char* phase, intptr_t id, float x, float y) {
        intptr_t ids[1] = {id};
        float xs[1] = {x};
        float ys[1] = {y};
        GLView* view = director->getOpenGLView();
        // The copy makes `==` compare text instead of pointers. A phase that is none of the three
        // names, a misspelt one included, goes out as a cancel.
        std::string p = phase;
        if (p == "began")
            view->handleTouchesBegin(1, ids, xs, ys);
        else if (p == "moved")
            view->handleTouchesMove(1, ids, xs, ys);
        else if (p == "ended")
            view->handleTouchesEnd(1, ids, xs, ys);
        else
            view->handleTouchesCancel(1, ids, xs, ys);
    }
    // Dispatched at once from the stack; the event is gone when this returns, so a handler must
    // not keep it.
    void key(EventKeyboard::KeyCode code, bool pressed) {
        EventKeyboard event(code, pressed);
        director->getEventDispatcher()->dispatchEvent(&event);
    }
    std::string global(const char* name) { return eval("", name); }
};

TEST_F(ListenerScriptTest, TouchThroughTheViewReachesAOneByOneListener) {
    ASSERT_EQ(run(R"(
        log = {}
        local function r(v) return math.floor(v + 0.5) end
        local l = cc.EventListenerTouchOneByOne:create()
        l:registerScriptHandler(function(t, e)
            local p = t:getLocation()
            log[#log + 1] = 'began ' .. r(p.x) .. ',' .. r(p.y) .. ' ' .. tolua.type(e)
            return true
        end, 40)
        l:registerScriptHandler(function(t) log[#log + 1] = 'moved ' .. r(t:getLocation().x) end, 41)
        l:registerScriptHandler(function(t) log[#log + 1] = 'ended ' .. r(t:getLocation().x) end, 42)
        cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(l, 1)
        listener = l
    )"),
              "");
    // The listener has a began handler by now and must report itself usable.
    EXPECT_EQ(global("listener:checkAvailable()"), "true");
    // The view counts y from the top, so y 20 in a view 320 high becomes 320 - 20 = 300.
    touch("began", 3, 100, 20);
    touch("moved", 3, 110, 20);
    touch("ended", 3, 120, 20);
    // Locations are in GL coordinates: y grows upwards from the bottom.
    EXPECT_EQ(global("table.concat(log, ';')"), "began 100,300 cc.EventTouch;moved 110;ended 120");
}

// `claim` is a global that the began handler reads on each call, so one listener can refuse the
// first touch and accept the second.
TEST_F(ListenerScriptTest, ABeganHandlerReturningFalseGetsNoMoreOfThatTouch) {
    ASSERT_EQ(run(R"(
        log = {}
        claim = false
        local l = cc.EventListenerTouchOneByOne:create()
        l:registerScriptHandler(function(t) log[#log + 1] = 'began' .. t:getId() return claim end, 40)
        l:registerScriptHandler(function(t) log[#log + 1] = 'moved' .. t:getId() end, 41)
        l:registerScriptHandler(function(t) log[#log + 1] = 'ended' .. t:getId() end, 42)
        cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(l, 1)
    )"),
              "");
    // Refused touch: only its began is logged.
    touch("began", 1, 10, 10);
    touch("moved", 1, 12, 10);
    touch("ended", 1, 14, 10);
    ASSERT_EQ(run("claim = true"), "");
    touch("began", 2, 10, 10);
    touch("moved", 2, 12, 10);
    touch("ended", 2, 14, 10);
    // The first touch gives one entry and the second three. Both show id 0 although the view's ids
    // were 1 and 2, because the number is free again once the first touch has ended.
    EXPECT_EQ(global("table.concat(log, ' ')"), "began0 began0 moved0 ended0");
}

TEST_F(ListenerScriptTest, KeyboardHandlersByKind) {
    // Kind 38 is registered twice and the later handler replaces the earlier one, so "first" must
    // not appear in the log. Kind 41 belongs to touches and must be ignored.
    ASSERT_EQ(run(R"(
        log = {}
        local l = cc.EventListenerKeyboard:create()
        l:registerScriptHandler(function(code) log[#log + 1] = 'first' .. code end, 38)
        l:registerScriptHandler(function(code) log[#log + 1] = 'pressed' .. code end, 38)
        l:registerScriptHandler(function(code) log[#log + 1] = 'touch' end, 41)  -- not a keyboard kind
        l:registerScriptHandler(function(code, e) log[#log + 1] = 'released' .. code .. tolua.type(e) end, 39)
        cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(l, 1)
        keyboard = l
    )"),
              "");
    key(EventKeyboard::KeyCode::KEY_BACK, true);
    key(EventKeyboard::KeyCode::KEY_BACK, false);
    // The 6 is the number Lua receives for KEY_BACK in both handlers.
    EXPECT_EQ(global("table.concat(log, ' ')"), "pressed6 released6cc.EventKeyboard");
    // The comma expression pushes the global first and then yields -1, the index of the value just
    // pushed.
    auto* listener = static_cast<Ref*>(tolua_tousertype(L, (lua_getglobal(L, "keyboard"), -1), nullptr));
    lua_settop(L, 0);
    // An id of 0 means no handler is recorded. The log could not prove this, as a keyboard
    // listener gets no touches anyway.
    EXPECT_EQ(
        ScriptHandlerMgr::getInstance()->getObjectHandler(listener, ScriptHandlerMgr::HandlerType::EVENT_TOUCH_MOVED),
        0);
}

TEST_F(ListenerScriptTest, ClonesOwnTheirHandlersAndTheSwallowFlag) {
    // The began handler has to return true, or the ended handler would not be called later in the
    // test.
    ASSERT_EQ(run(R"(
        log = {}
        local src = cc.EventListenerTouchOneByOne:create()
        src:setSwallowTouches(true)
        src:registerScriptHandler(function() return true end, 40)
        src:registerScriptHandler(function(t) log[#log + 1] = 'ended' end, 42)
        source = src
        copy = src:clone()
    )"),
              "");
    // The three parts show the concrete type of the clone, the copied swallow flag, and that Lua
    // holds two distinct objects.
    EXPECT_EQ(global("tolua.type(copy) .. tostring(copy:isSwallowTouches()) .. tostring(copy ~= source)"),
              "cc.EventListenerTouchOneByOne"
              "true"
              "true");
    // Turns a Lua global into its native object and leaves the stack empty. The pointer adds no
    // reference, so `source` must not be used once the source has died.
    auto object = [this](const char* name) {
        lua_getglobal(L, name);
        auto* o = static_cast<Ref*>(tolua_tousertype(L, -1, nullptr));
        lua_settop(L, 0);
        return o;
    };
    Ref* source = object("source");
    Ref* copy = object("copy");
    ScriptHandlerMgr* mgr = ScriptHandlerMgr::getInstance();
    typedef ScriptHandlerMgr::HandlerType HT;
    // Both ids are read while the two listeners are alive, because the source is dropped further
    // down.
    int sourceEnded = mgr->getObjectHandler(source, HT::EVENT_TOUCH_ENDED);
    int copyEnded = mgr->getObjectHandler(copy, HT::EVENT_TOUCH_ENDED);
    EXPECT_NE(sourceEnded, 0);
    EXPECT_NE(copyEnded, 0);
    EXPECT_NE(copyEnded, sourceEnded) << "each listener owns an id of its own";
    EXPECT_EQ(mgr->getObjectHandler(copy, HT::EVENT_TOUCH_MOVED), 0) << "only the kinds the source had";

    // The copy keeps working after the source is gone.
    ASSERT_EQ(run("cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(copy, 1)"
                  "; copy:retain(); source = nil"),
              "");
    // The copy survives because it was retained and added to the dispatcher; the source had
    // neither. If the clone shared the source's handler ids, the touches below would find them
    // gone.
    PoolManager::getInstance()->getCurrentPool()->clear();  // the source dies
    touch("began", 1, 5, 5);
    touch("ended", 1, 5, 5);
    // The began handler logs nothing, so "ended" alone shows that both cloned handlers ran: the
    // first had to claim the touch.
    EXPECT_EQ(global("table.concat(log, ' ')"), "ended");
    // Balances the retain made before the pool was cleared.
    ASSERT_EQ(run("copy:release()"), "");
}

TEST_F(ListenerScriptTest, CustomEventsReachLuaWithTheirUserData) {
    // The handler hands the event back to native code, which reads the
    // user data the dispatcher put on it.
    static void* s_seenUserData = nullptr;
    // A Lua C function is a plain function pointer, so the lambda cannot capture and reports
    // through a static. The static outlives the test, hence the reset for repeated runs.
    s_seenUserData = nullptr;
    lua_register(L, "inspect", [](lua_State* S) -> int {
        // Slot 1 holds the event that the Lua handler passed to inspect.
        auto* e = static_cast<EventCustom*>(tolua_tousertype(S, 1, nullptr));
        s_seenUserData = e ? e->getUserData() : nullptr;
        return 0;
    });
    ASSERT_EQ(run(R"(
        log = {}
        local l = cc.EventListenerCustom:create('game_over', function(e)
            log[#log + 1] = tolua.type(e) .. ' ' .. e:getEventName()
            inspect(e)
        end)
        cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(l, 1)
    )"),
              "");
    int score = 17;
    // Passing the address of a local is fine because the handlers finish before the call returns.
    director->getEventDispatcher()->dispatchCustomEvent("game_over", &score);
    // No listener has this name. A wrong delivery would show up as a second log entry.
    director->getEventDispatcher()->dispatchCustomEvent("other", &score);
    EXPECT_EQ(global("table.concat(log, ';')"), "cc.EventCustom game_over");
    // Compares addresses: the very pointer must come through, not a copy of the value.
    EXPECT_EQ(s_seenUserData, &score);

    // From Lua: a custom event without user data reaches the same handler.
    ASSERT_EQ(run("cc.Director:getInstance():getEventDispatcher():dispatchCustomEvent('game_over')"), "");
    EXPECT_EQ(global("#log"), "2");
    // The static still held the address of score, so null means inspect ran again for the event
    // sent from Lua.
    EXPECT_EQ(s_seenUserData, nullptr);
}

TEST_F(ListenerScriptTest, AFailingHandlerIsLoggedWithItsTracebackAndDeliveryGoesOn) {
    // Priority 1 puts the failing listener ahead of the good one; the other way round, the test
    // could not show that delivery goes on after an error.
    ASSERT_EQ(run(R"(
        log = {}
        local d = cc.Director:getInstance():getEventDispatcher()
        local function explode() error('handler exploded') end
        local bad = cc.EventListenerCustom:create('tick', function(e) log[#log + 1] = 'bad' explode() end)
        local good = cc.EventListenerCustom:create('tick', function(e) log[#log + 1] = 'good' end)
        d:addEventListenerWithFixedPriority(bad, 1)
        d:addEventListenerWithFixedPriority(good, 2)
        -- A touch listener that fails while claiming does not claim.
        local t = cc.EventListenerTouchOneByOne:create()
        t:registerScriptHandler(function() log[#log + 1] = 'began' error('no claim') end, 40)
        t:registerScriptHandler(function() log[#log + 1] = 'moved' end, 41)
        d:addEventListenerWithFixedPriority(t, 1)
    )"),
              "");
    {
        // The block limits the capture to this one dispatch.
        test::LogCapture captured;
        director->getEventDispatcher()->dispatchCustomEvent("tick");
        EXPECT_TRUE(captured.contains("handler exploded"));
        EXPECT_TRUE(captured.contains("stack traceback")) << "the log line carries the Lua traceback";
        EXPECT_TRUE(captured.contains("explode"));
    }
    EXPECT_EQ(global("table.concat(log, ' ')"), "bad good");
    // The failed call must leave neither its error message nor its traceback on the Lua stack.
    EXPECT_EQ(lua_gettop(L), 0);

    // The dispatcher is still consistent: later deliveries, additions and
    // removals behave.
    touch("began", 1, 5, 5);
    // The began handler raised an error, which counts as not claiming, so this move must not be
    // logged.
    touch("moved", 1, 6, 5);
    touch("ended", 1, 6, 5);
    ASSERT_EQ(run(R"(
        local d = cc.Director:getInstance():getEventDispatcher()
        local late = cc.EventListenerCustom:create('tick', function() log[#log + 1] = 'late' end)
        d:addEventListenerWithFixedPriority(late, 3)
        d:dispatchCustomEvent('tick')
        d:removeCustomEventListeners('tick')
        d:dispatchCustomEvent('tick')
    )"),
              "");
    // "bad good" is from the first dispatch, "began" from the touch, and "bad good late" from the
    // second tick with its new listener at priority 3. The tick after the removal adds nothing.
    EXPECT_EQ(global("table.concat(log, ' ')"), "bad good began bad good late");
    EXPECT_EQ(global("cc.Director:getInstance():getEventDispatcher():hasEventListener('tick')"), "false");
}

TEST_F(ListenerScriptTest, AccelerationAndMouseListeners) {
    // The clone is added to the dispatcher and the original mouse listener is not, so the mouse
    // entries come from copied handlers. The acceleration listener takes its function directly in
    // create and passes it the event followed by x, y, z and the time.
    ASSERT_EQ(run(R"(
        log = {}
        local d = cc.Director:getInstance():getEventDispatcher()
        local acc = cc.EventListenerAcceleration:create(function(e, x, y, z, t)
            log[#log + 1] = ('acc %s %g %g %g %g'):format(tolua.type(e), x, y, z, t)
        end)
        d:addEventListenerWithFixedPriority(acc, 1)
        local mouse = cc.EventListenerMouse:create()
        mouse:registerScriptHandler(function(e) log[#log + 1] = 'down' .. e:getMouseButton() end, 48)
        mouse:registerScriptHandler(function(e) log[#log + 1] = 'scroll' .. e:getScrollY() end, 51)
        local copy = mouse:clone()
        d:addEventListenerWithFixedPriority(copy, 1)
        local e = cc.EventMouse:new(1)
        e:setMouseButton(2)
        d:dispatchEvent(e)
        local s = cc.EventMouse:new(4)
        s:setScrollData(0, -3)
        d:dispatchEvent(s)
    )"),
              "");
    Acceleration a;
    a.x = 0.5;
    a.y = -1;
    a.z = 0.25;
    a.timestamp = 2;
    EventAcceleration event(a);
    director->getEventDispatcher()->dispatchEvent(&event);
    // The mouse events were dispatched inside the script, so they stand before the acceleration
    // sample sent from C++.
    EXPECT_EQ(global("table.concat(log, ';')"), "down2;scroll-3;acc cc.EventAcceleration 0.5 -1 0.25 2");
}

TEST_F(ListenerScriptTest, WrongCountsNameTheFunction) {
    struct Case {
        const char* code;
        const char* error;
    };
    // In the last case the method is called with a dot and a node as its object. Its two arguments
    // are correct in number, so the failure comes from the check of self, which names both the
    // expected and the actual type.
    const Case cases[] = {
        {"cc.EventListenerKeyboard:create(1)",
         "cc.EventListenerKeyboard:create has wrong number of arguments: 1, was expecting 0\n"},
        {"cc.EventListenerMouse:create():registerScriptHandler(function() end)",
         "cc.EventListenerMouse:registerScriptHandler has wrong number of arguments: 1, was expecting 2\n"},
        {"cc.EventListenerTouchAllAtOnce:create():clone(1)",
         "cc.EventListenerTouchAllAtOnce:clone has wrong number of arguments: 1, was expecting 0\n"},
        {"cc.EventListenerCustom:create('x')",
         "cc.EventListenerCustom:create has wrong number of arguments: 1, was expecting 2\n"},
        {"cc.EventListenerAcceleration:create()",
         "cc.EventListenerAcceleration:create has wrong number of arguments: 0, was expecting 1\n"},
        {"cc.EventListenerKeyboard.registerScriptHandler(cc.Node:create(), function() end, 38)",
         "invalid 'self' in function 'tolua_cairn_EventListenerKeyboard_registerScriptHandler': expected "
         "cc.EventListenerKeyboard, got cc.Node"},
    };
    // Printing the snippet tells the cases apart when one of them fails.
    for (const Case& c : cases) EXPECT_EQ(run(c.code), c.error) << c.code;
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
