// Touches and menu taps delivered to script handlers; touch points reach
// Lua in GL coordinates.
#include "LuaTestSupport.h"
#include "NullGLView.h"
#include "director/Director.h"
#include "core/EventCustom.h"
#include "core/Touch.h"
#include "view/GLView.h"
#include "platform/GL.h"
#include "scene2d/Node.h"

namespace cairn {
namespace luatest {
namespace {

using HT = ScriptHandlerMgr::HandlerType;

// This fixture runs the engine against a null GL table and a 960 by 640 view without a window,
// which gives convertToGL a height to flip by. Handlers are all the Lua function recordTouch,
// which keeps its three arguments in the global got and answers true; a test sends an event, then
// asks check() about got.
class LuaEngineTouchTest : public LuaEngineTest {
protected:
    void SetUp() override {
        // The null table goes in before the base SetUp and comes out as the last step of TearDown,
        // so engine start and director shutdown both run with it installed.
        _oldTable = gl::install(gl::nullTable());
        LuaEngineTest::SetUp();
        _director = Director::getInstance();
        _director->setOpenGLView(test::NullGLView::create(960, 640));
        run("function recordTouch(phase, a, b) got = {phase = phase, a = a, b = b} return true end");
    }
    void TearDown() override {
        // Handlers are taken off first, while the base fixture's engine is still there.
        for (void* o : _registered) ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(o);
        for (Touch* t : _touches) t->release();
        LuaEngineTest::TearDown();
        // One turn of mainLoop() follows end(), and the pool is cleared after it, so objects
        // dropped by both go while the null table is still installed.
        _director->end();
        _director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
        gl::install(_oldTable);
    }
    // Turns the named Lua global into a handler id and ties it to the object. It clears the whole
    // Lua stack, so a caller must keep nothing there.
    int registerGlobal(void* object, HT kind, const char* function) {
        lua_getglobal(L, function);
        int h = toluafix_ref_function(L, -1, 0);
        lua_settop(L, 0);
        ScriptHandlerMgr::getInstance()->addObjectHandler(object, h, kind);
        _registered.push_back(object);
        return h;
    }
    // The new touch holds one reference, which TearDown releases. The point is in view
    // coordinates, with the origin at the top left.
    Touch* touch(int id, float x, float y) {
        auto* t = new Touch();
        t->setTouchInfo(id, x, y);
        _touches.push_back(t);
        return t;
    }
    // The "and true or false" turns each Lua result into a plain boolean. Text other than these
    // two, such as an error message, fails the test instead of passing for false.
    bool check(const std::string& condition) {
        const std::string out = test::evalLua(L, "", "(" + condition + ") and true or false");
        EXPECT_TRUE(out == "true" || out == "false") << condition << ": " << out;
        return out == "true";
    }
    // Stores the point as two Lua globals: the name "e" gives ex and ey.
    void setExpected(const char* name, const Vec2& p) {
        lua_pushnumber(L, p.x);
        lua_setglobal(L, (std::string(name) + "x").c_str());
        lua_pushnumber(L, p.y);
        lua_setglobal(L, (std::string(name) + "y").c_str());
    }

    gl::Table _oldTable;
    Director* _director = nullptr;
    std::vector<void*> _registered;
    std::vector<Touch*> _touches;
};

TEST_F(LuaEngineTouchTest, LayerTouchGetsPhaseAndGLPoint) {
    TestNode* layer = TestNode::create();
    registerGlobal(layer, HT::TOUCHES, "recordTouch");
    Touch* t = touch(3, 100, 40);
    // The view's point in GL coordinates: origin bottom left.
    Vec2 gl = _director->convertToGL(Vec2(100, 40));
    // The view is 640 high, so y becomes 640 - 40 = 600 while x stays 100.
    EXPECT_NEAR(gl.x, 100, 0.01);
    EXPECT_NEAR(gl.y, 600, 0.01);
    setExpected("e", gl);

    TouchScriptData began(0, layer, t, nullptr);
    ScriptEvent evt(kTouchEvent, &began);
    EXPECT_EQ(_engine->sendEvent(&evt), 1) << "the handler's answer claims the touch";
    EXPECT_TRUE(check("got.phase == 'began' and math.abs(got.a - ex) < 1e-3 and math.abs(got.b - ey) < 1e-3"));

    // Phase 7 names no touch phase, so the handler is not called: got stays nil and the result is
    // 0.
    TouchScriptData unknown(7, layer, t, nullptr);
    ScriptEvent uevt(kTouchEvent, &unknown);
    run("got = nil");
    EXPECT_EQ(_engine->sendEvent(&uevt), 0);
    EXPECT_TRUE(check("got == nil"));
    // A missing touch also gives 0, and the three sends leave the Lua stack empty.
    TouchScriptData noTouch(0, layer, nullptr, nullptr);
    ScriptEvent nevt(kTouchEvent, &noTouch);
    EXPECT_EQ(_engine->sendEvent(&nevt), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaEngineTouchTest, LayerTouchesGetAFlatTable) {
    TestNode* layer = TestNode::create();
    registerGlobal(layer, HT::TOUCHES, "recordTouch");
    std::vector<Touch*> touches{touch(1, 10, 20), touch(2, 30, 40)};
    setExpected("p", _director->convertToGL(Vec2(10, 20)));
    setExpected("q", _director->convertToGL(Vec2(30, 40)));
    // Each touch adds x, y and id in a row, so two touches make six entries: 10, 620, 1, 30, 600,
    // 2.
    TouchesScriptData moved(1, layer, touches, nullptr);
    ScriptEvent evt(kTouchesEvent, &moved);
    _engine->sendEvent(&evt);
    EXPECT_TRUE(
        check("got.phase == 'moved' and #got.a == 6 and math.abs(got.a[1] - px) < 1e-3"
              " and math.abs(got.a[2] - py) < 1e-3 and got.a[3] == 1 and math.abs(got.a[4] - qx) < 1e-3"
              " and math.abs(got.a[5] - qy) < 1e-3 and got.a[6] == 2"));

    std::vector<Touch*> none;
    TouchesScriptData empty(0, layer, none, nullptr);
    ScriptEvent eevt(kTouchesEvent, &empty);
    run("got = nil");
    EXPECT_EQ(_engine->sendEvent(&eevt), 0);
    EXPECT_TRUE(check("got == nil"));
}

TEST_F(LuaEngineTouchTest, ListenerTouchesArriveAsObjects) {
    TestNode* listener = TestNode::create();
    auto* event = new EventCustom("touch");
    event->autorelease();
    Touch* t = touch(5, 1, 2);
    // Listener handlers get the touch first and the event second, with no phase name, so got.phase
    // holds the touch itself.
    registerGlobal(listener, HT::EVENT_TOUCH_BEGAN, "recordTouch");
    LuaEventTouchData one(t, event);
    BasicScriptData data(listener, &one);
    EXPECT_EQ(_engine->handleEvent(HT::EVENT_TOUCH_BEGAN, &data), 1);
    // Pushing the same touch again yields the same userdata, which lets the check compare with ==.
    _stack->pushObject(t, "cc.Touch");
    lua_setglobal(L, "theTouch");
    EXPECT_TRUE(check("got.phase == theTouch and type(got.a) == 'userdata'"));

    registerGlobal(listener, HT::EVENT_TOUCHES_ENDED, "recordTouch");
    Touch* u = touch(6, 3, 4);
    LuaEventTouchesData many({t, u}, event);
    BasicScriptData manyData(listener, &many);
    _engine->handleEvent(HT::EVENT_TOUCHES_ENDED, &manyData);
    EXPECT_TRUE(check("#got.phase == 2 and got.phase[1] == theTouch and got.phase[2] ~= theTouch"));

    // Without an event the answer is 0, although a handler is registered for this type.
    LuaEventTouchData noEvent(t, nullptr);
    BasicScriptData noEventData(listener, &noEvent);
    EXPECT_EQ(_engine->handleEvent(HT::EVENT_TOUCH_BEGAN, &noEventData), 0);
}

TEST_F(LuaEngineTouchTest, MenuTapPushesTagAndItem) {
    Node* item = Node::create();
    item->setTag(12);
    registerGlobal(item, HT::MENU_CLICKED, "recordTouch");
    // The handler gets the item's tag, 12, as its first argument and the item as its second.
    BasicScriptData data(item, nullptr);
    ScriptEvent evt(kMenuClickedEvent, &data);
    EXPECT_EQ(_engine->sendEvent(&evt), 1);
    EXPECT_TRUE(check("got.phase == 12 and type(got.a) == 'userdata'"));
}

}  // namespace
}  // namespace luatest
}  // namespace cairn
