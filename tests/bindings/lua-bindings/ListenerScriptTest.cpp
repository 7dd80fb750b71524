// Listeners made and fed from Lua: touches injected through the GL view,
// keys, custom events, copies of listeners with their handlers, and a
// handler that fails. The scripts are in tests/bindings/lua-bindings/listeners.lua.
#include <cstdint>
#include <string>

#include "LuaScenario.h"
#include "TestSupport.h"
#include "BindingsTestSupport.h"
#include "core/EventAcceleration.h"
#include "core/EventCustom.h"
#include "scene2d/EventDispatcher.h"
#include "core/EventKeyboard.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace cairn {
namespace bindingstest {
namespace {

// Feeds native input and events to listeners that Lua scripts made, then checks what the handlers
// saw. The fixture lends the scripts functions that go in through the GL view or the event
// dispatcher, and one that asks the handler registry for an id. Handlers report through the Lua
// global `log`, which the tests read back with `global`. The scenario cases and both tests below
// load their scripts from this one path.
const char* const kListenerScenarios = "lua-bindings/listeners.lua";

class ListenerScriptTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        test::setLuaFunction(L, "touch", [this](lua_State* S) {
            touch(luaL_checkstring(S, 1), static_cast<intptr_t>(luaL_checkinteger(S, 2)),
                  static_cast<float>(luaL_checknumber(S, 3)), static_cast<float>(luaL_checknumber(S, 4)));
            return 0;
        });
        test::setLuaFunction(L, "key", [this](lua_State* S) {
            const std::string name = luaL_checkstring(S, 1);
            // Every name but "back" means the menu key.
            key(name == "back" ? EventKeyboard::KeyCode::KEY_BACK : EventKeyboard::KeyCode::KEY_MENU,
                lua_toboolean(S, 2) != 0);
            return 0;
        });
        test::setLuaFunction(L, "accelerate", [this](lua_State* S) {
            Acceleration a;
            a.x = luaL_checknumber(S, 1);
            a.y = luaL_checknumber(S, 2);
            a.z = luaL_checknumber(S, 3);
            a.timestamp = luaL_checknumber(S, 4);
            // The event lives on the C++ stack, so it is valid for the handlers only until
            // dispatchEvent returns.
            EventAcceleration event(a);
            director->getEventDispatcher()->dispatchEvent(&event);
            return 0;
        });
        // Gives the registry's id for an object and a numeric kind. A null object yields 0, the
        // same answer the registry gives when there is no handler.
        test::setLuaFunction(L, "handlerId", [](lua_State* S) {
            auto* object = static_cast<Ref*>(tolua_tousertype(S, 1, nullptr));
            const auto kind = static_cast<ScriptHandlerMgr::HandlerType>(luaL_checkinteger(S, 2));
            lua_pushinteger(S, object ? ScriptHandlerMgr::getInstance()->getObjectHandler(object, kind) : 0);
            return 1;
        });
    }
    // One finger in view pixels (the view is 480 x 320, design alike).
    void touch(const std::string& phase, intptr_t id, float x, float y) {
        // An unknown phase falls through to a cancel, so a misspelt one still ends the touch.
        intptr_t ids[1] = {id};
        float xs[1] = {x};
        float ys[1] = {y};
        GLView* view = director->getOpenGLView();
        if (phase == "began")
            view->handleTouchesBegin(1, ids, xs, ys);
        else if (phase == "moved")
            view->handleTouchesMove(1, ids, xs, ys);
        else if (phase == "ended")
            view->handleTouchesEnd(1, ids, xs, ys);
        else
            view->handleTouchesCancel(1, ids, xs, ys);
    }
    void key(EventKeyboard::KeyCode code, bool pressed) {
        EventKeyboard event(code, pressed);
        director->getEventDispatcher()->dispatchEvent(&event);
    }
    std::string global(const char* name) { return eval("", name); }
};

CAIRN_LUA_SCENARIOS(ListenerScriptTest, kListenerScenarios);

TEST_F(ListenerScriptTest, CustomEventsReachLuaWithTheirUserData) {
    // The handler hands the event back to native code, which reads the
    // user data the dispatcher put on it.
    static void* s_seenUserData = nullptr;
    // The static keeps its value when the test is repeated in one process, so it is cleared on
    // entry.
    s_seenUserData = nullptr;
    // lua_register takes a plain function pointer, so this lambda can capture nothing; that is why
    // the result goes into a static local.
    lua_register(L, "inspect", [](lua_State* S) -> int {
        auto* e = static_cast<EventCustom*>(tolua_tousertype(S, 1, nullptr));
        s_seenUserData = e ? e->getUserData() : nullptr;
        return 0;
    });
    test::runLuaScenario(L, kListenerScenarios, "ListenForGameOver");
    int score = 17;
    // Only the address of `score` is compared, never the 17. Both events carry it, but "other"
    // must leave no entry in the log.
    director->getEventDispatcher()->dispatchCustomEvent("game_over", &score);
    director->getEventDispatcher()->dispatchCustomEvent("other", &score);
    EXPECT_EQ(global("table.concat(log, ';')"), "cc.EventCustom game_over");
    EXPECT_EQ(s_seenUserData, &score);

    // From Lua: a custom event without user data reaches the same handler.
    run("cc.Director:getInstance():getEventDispatcher():dispatchCustomEvent('game_over')");
    EXPECT_EQ(global("#log"), "2");
    // The pointer was &score after the first event, so null here shows that the handler ran again
    // and found no user data.
    EXPECT_EQ(s_seenUserData, nullptr);
}

// The failing handler must not keep the next one from running, nor leave anything on the Lua
// stack.
TEST_F(ListenerScriptTest, AFailingHandlerIsLoggedWithItsTracebackAndDeliveryGoesOn) {
    test::runLuaScenario(L, kListenerScenarios, "AddAFailingHandler");
    {
        // The inner scope limits the capture to this one dispatch and ends it before the next
        // scenario runs.
        test::LogCapture captured;
        director->getEventDispatcher()->dispatchCustomEvent("tick");
        EXPECT_TRUE(captured.contains("handler exploded"));
        EXPECT_TRUE(captured.contains("stack traceback")) << "the log line carries the Lua traceback";
        EXPECT_TRUE(captured.contains("explode"));
    }
    // "bad" is logged by the handler that fails and "good" by the one after it, so the error
    // stopped neither the log nor the delivery.
    EXPECT_EQ(global("table.concat(log, ' ')"), "bad good");
    EXPECT_EQ(lua_gettop(L), 0);

    // The dispatcher is still consistent.
    test::runLuaScenario(L, kListenerScenarios, "DeliverAfterTheFailure");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
