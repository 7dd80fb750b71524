// The older layer style of input from Lua: touch, keypad and accelerometer
// switches with one handler each. The scripts of the cases that need no
// more of C++ than a touch or a key are in tests/bindings/lua-bindings/layer_input.lua.
#include <string>
#include <typeinfo>

#include "LuaScenario.h"
#include "TestSupport.h"
#include "BindingsTestSupport.h"
#include "core/CCDictionary.h"
#include "core/EventAcceleration.h"
#include "scene2d/EventDispatcher.h"
#include "core/EventKeyboard.h"
#include "core/EventListenerTouch.h"
#include "scene2d/Layer.h"
#include "scene2d/Scene.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace cairn {
namespace bindingstest {
namespace {

// Exercises a layer's own script handlers from both sides: Lua registers the handlers, native code
// injects the input. The fixture makes sure a "cc.Layer" class exists, runs the scenario "Stage",
// reads the global `layer` it leaves, and lends the scripts native functions that feed the GL view
// or the event dispatcher. The tests compare what the handlers logged with the listeners kept in
// the layer's user object, a dictionary keyed by name.
int layerScriptTestCreate(lua_State* L) {
    Layer* layer = Layer::create();
    // The object's own _ID and _luaID go along with the pointer, which lets tolua_fix tie the
    // userdata to this very object.
    toluafix_pushusertype_ccobject(L, static_cast<int>(layer->_ID), &layer->_luaID, layer, "cc.Layer");
    return 1;
}

class LayerScriptTest : public BindingsTest {
protected:
    // The order matters: the class must be there before "Stage" runs, and `layer` is read after
    // one frame has passed. When the layer is null the fatal assertion leaves SetUp early, and the
    // test body is not run.
    void SetUp() override {
        BindingsTest::SetUp();
        // Without the layer's generated class, a bare one gets the layer
        // functions installed as the Lua stack's start-up would.
        luaL_getmetatable(L, "cc.Layer");
        // luaL_getmetatable pushes nil for a name that was never registered, so anything but a
        // table means the class is absent.
        bool bound = lua_istable(L, -1);
        lua_settop(L, 0);
        if (!bound) registerBareLayerClass();
        test::runLuaScenario(L, "lua-bindings/layer_input.lua", "Stage");
        director->mainLoop(1.0f / 60);
        lua_getglobal(L, "layer");
        layer = static_cast<Layer*>(tolua_tousertype(L, -1, nullptr));
        lua_settop(L, 0);
        ASSERT_NE(layer, nullptr);
        lendHands();
    }
    // The native side of the scenario file's touch, key, accelerate and
    // storedListener.
    void lendHands() {
        // Any phase other than "began" and "moved" counts as an end, so a script cannot inject a
        // cancelled touch here.
        test::setLuaFunction(L, "touch", [this](lua_State* S) {
            const std::string phase = luaL_checkstring(S, 1);
            touch(phase == "began"   ? 0
                  : phase == "moved" ? 1
                                     : 2,
                  static_cast<intptr_t>(luaL_checkinteger(S, 2)), static_cast<float>(luaL_checknumber(S, 3)),
                  static_cast<float>(luaL_checknumber(S, 4)));
            return 0;
        });
        // A name other than "back" and "menu" sends KEY_A, and a missing second argument reads as
        // false, a release.
        test::setLuaFunction(L, "key", [this](lua_State* S) {
            const std::string name = luaL_checkstring(S, 1);
            key(name == "back"   ? EventKeyboard::KeyCode::KEY_BACK
                : name == "menu" ? EventKeyboard::KeyCode::KEY_MENU
                                 : EventKeyboard::KeyCode::KEY_A,
                lua_toboolean(S, 2) != 0);
            return 0;
        });
        test::setLuaFunction(L, "accelerate", [this](lua_State* S) {
            Acceleration a;
            a.x = luaL_checknumber(S, 1);
            a.y = luaL_checknumber(S, 2);
            a.z = luaL_checknumber(S, 3);
            a.timestamp = luaL_checknumber(S, 4);
            EventAcceleration event(a);
            director->getEventDispatcher()->dispatchEvent(&event);
            return 0;
        });
        // Answers with two values for a one-by-one listener (its kind and whether it swallows),
        // one for other listeners, and none when nothing is stored under the key.
        test::setLuaFunction(L, "storedListener", [this](lua_State* S) {
            const char* key = luaL_checkstring(S, 1);
            // The derived types are tried first; EventListener is their base, so asking for it
            // earlier would report each of them as "other".
            if (auto* one = stored<EventListenerTouchOneByOne>(key)) {
                lua_pushstring(S, "one by one");
                lua_pushboolean(S, one->isSwallowTouches());
                return 2;
            }
            if (stored<EventListenerTouchAllAtOnce>(key)) {
                lua_pushstring(S, "all at once");
                return 1;
            }
            if (stored<EventListener>(key)) {
                lua_pushstring(S, "other");
                return 1;
            }
            return 0;
        });
    }
    // Opens the nested tables global, "cc" and "Layer", and each tolua_beginmodule needs its own
    // tolua_endmodule, hence three of both. The manual functions are installed last, once the
    // class is there to receive them.
    void registerBareLayerClass() {
        tolua_open(L);
        tolua_usertype(L, "cc.Layer");
        tolua_module(L, nullptr, 0);
        tolua_beginmodule(L, nullptr);
        tolua_module(L, "cc", 0);
        tolua_beginmodule(L, "cc");
        tolua_cclass(L, "Layer", "cc.Layer", "cc.Node", nullptr);
        tolua_beginmodule(L, "Layer");
        tolua_function(L, "create", layerScriptTestCreate);
        tolua_endmodule(L);
        tolua_endmodule(L);
        tolua_endmodule(L);
        // Maps the C++ type name to the Lua class name; the change is announced to tolua_fix right
        // after the map is written.
        g_luaType[typeid(Layer).name()] = "cc.Layer";
        toluafix_luaTypeChanged();
        register_all_cairn_manual(L);
        lua_settop(L, 0);
    }
    // Sends a single finger as arrays of length one. Phases 0, 1 and 2 are begin, move and end;
    // another number does nothing.
    void touch(int phase, intptr_t id, float x, float y) {
        intptr_t ids[1] = {id};
        float xs[1] = {x};
        float ys[1] = {y};
        GLView* view = director->getOpenGLView();
        if (phase == 0) view->handleTouchesBegin(1, ids, xs, ys);
        if (phase == 1) view->handleTouchesMove(1, ids, xs, ys);
        if (phase == 2) view->handleTouchesEnd(1, ids, xs, ys);
    }
    void key(EventKeyboard::KeyCode code, bool pressed) {
        EventKeyboard event(code, pressed);
        director->getEventDispatcher()->dispatchEvent(&event);
    }
    // Null covers three cases alike: no user object, a user object that is not a dictionary, and a
    // key that is absent or holds another type. The pointer is borrowed from the dictionary.
    template <class T>
    T* stored(const char* key) {
        auto* dict = dynamic_cast<__Dictionary*>(layer->getUserObject());
        return dict ? dynamic_cast<T*>(dict->objectForKey(key)) : nullptr;
    }
    std::string global(const char* expr) { return eval("", expr); }

    // Holds no reference, so it is good only while the scene or a script keeps the layer alive.
    Layer* layer = nullptr;
};

CAIRN_LUA_SCENARIOS(LayerScriptTest, "lua-bindings/layer_input.lua");

// Sends three gestures past a probe at fixed priority -5: with the layer in the scene graph, with
// the layer at -10, and with the layer's handler unregistered.
TEST_F(LayerScriptTest, PriorityDecidesWhoSeesTheTouchFirst) {
    std::string order;
    auto* probe = EventListenerTouchOneByOne::create();
    probe->onTouchBegan = [&order](Touch*, Event*) {
        order += "probe ";
        // Declining the touch leaves it to later listeners and spares the probe the end phase, so
        // one gesture adds "probe " at most once.
        return false;
    };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(probe, -5);
    run(R"(
        layer:registerScriptTouchHandler(function(phase) log[#log + 1] = phase return true end)
        layer:setTouchEnabled(true)
    )");
    touch(0, 1, 10, 10);
    touch(2, 1, 10, 10);
    EXPECT_EQ(order, "probe ") << "a scene-graph listener comes after negative fixed priorities";

    // A fixed priority of -10 re-creates the listener in front of the probe,
    // which never sees the swallowed touch.
    order.clear();
    // Kept just to compare addresses, since registering again may release this listener.
    auto* before = stored<EventListener>("touchListenerOneByOne");
    run("log = {}; layer:registerScriptTouchHandler(function(phase) log[#log + 1] = phase return true end, "
        "false, -10)");
    EXPECT_NE(stored<EventListener>("touchListenerOneByOne"), before);
    touch(0, 2, 10, 10);
    touch(2, 2, 10, 10);
    // -10 sorts before -5, and the handler returned true on a swallowing listener, so the probe's
    // string stays empty while the handler gets both phases.
    EXPECT_EQ(order, "");
    EXPECT_EQ(global("table.concat(log, ' ')"), "began ended");

    // Unregistering keeps the switch on; enabling again makes a fresh listener.
    run("layer:unregisterScriptTouchHandler()");
    EXPECT_EQ(global("tostring(layer:isTouchEnabled())"), "true");
    touch(0, 3, 10, 10);
    touch(2, 3, 10, 10);
    EXPECT_EQ(order, "probe ") << "the layer's listener left the dispatcher";
    before = stored<EventListener>("touchListenerOneByOne");
    run("layer:setTouchEnabled(true)");
    EXPECT_NE(stored<EventListener>("touchListenerOneByOne"), before);
    // The probe's lambda refers to the local `order`, so it has to leave the dispatcher before
    // this function returns.
    director->getEventDispatcher()->removeEventListener(probe);
}

// The listener is first shown to be registered; without that, the later checks for its absence
// could pass for a layer that never listened.
TEST_F(LayerScriptTest, ListenersGoWithTheirLayer) {
    run(R"(
        layer:registerScriptTouchHandler(function() return true end, false, -10)
        layer:setTouchEnabled(true)
        layer:setKeyboardEnabled(true)
    )");
    EventDispatcher* dispatcher = director->getEventDispatcher();
    EXPECT_TRUE(dispatcher->hasEventListener(EventListenerTouchOneByOne::LISTENER_ID));
    // Drops the parent's hold and the script's; clearing the pool then releases what was
    // autoreleased. The fixture's `layer` must not be used after this.
    run("layer:removeFromParent(); layer = nil");
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_FALSE(dispatcher->hasEventListener(EventListenerTouchOneByOne::LISTENER_ID))
        << "a fixed-priority listener does not outlive its layer";
    EXPECT_FALSE(dispatcher->hasEventListener("__cc_keyboard"));
    // With the layer gone there is nothing to compare; the touch only has to pass through the
    // dispatcher without reaching a dead listener.
    touch(0, 1, 10, 10);
    touch(2, 1, 10, 10);
}

// The foreign object is itself a __Dictionary, the same type the layer uses for its settings, so
// the type alone cannot tell them apart. It must stay in place and stay empty.
TEST_F(LayerScriptTest, AForeignUserObjectIsLeftAlone) {
    auto* foreign = __Dictionary::create();
    layer->setUserObject(foreign);
    test::LogCapture captured;
    run("layer:setTouchMode(1); layer:setTouchEnabled(true)");
    EXPECT_EQ(layer->getUserObject(), foreign);
    EXPECT_EQ(foreign->count(), 0u);
    // Counts results: getTouchMode returns no value at all here, where a returned nil would count
    // as 1.
    EXPECT_EQ(global("select('#', layer:getTouchMode())"), "0");
    EXPECT_TRUE(captured.contains("is not its input settings"));
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
