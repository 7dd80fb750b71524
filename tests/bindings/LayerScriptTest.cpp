// The older layer style of input from Lua: touch, keypad and accelerometer
// switches with one handler each.
#include <string>
#include <typeinfo>

#include "TestSupport.h"
#include "bindings/BindingsTestSupport.h"
#include "core/CCDictionary.h"
#include "core/EventAcceleration.h"
#include "core/EventDispatcher.h"
#include "core/EventKeyboard.h"
#include "core/EventListenerTouch.h"
#include "scene2d/Layer.h"
#include "scene2d/Scene.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace cairn {
namespace bindingstest {
namespace {

// Tests handlers set on a Lua layer by feeding native input and reading back what they wrote to
// the Lua table log. SetUp puts a layer into a running scene, first registering a small class
// whose create is this function if none is bound. Touches then go in through the GL view, while
// keys and acceleration go straight to the dispatcher. The layer keeps its listeners in a
// dictionary set as its user object, and stored looks into it to see which listener exists at each
// step.
int layerScriptTestCreate(lua_State* L) {
    Layer* layer = Layer::create();
    toluafix_pushusertype_ccobject(L, static_cast<int>(layer->_ID), &layer->_luaID, layer, "cc.Layer");
    return 1;
}

// Each test shares one layer between Lua, as the global `layer`, and C++, as the member of the
// same name. Both refer to the same native object.
class LayerScriptTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        // Without the layer's generated class, a bare one gets the layer
        // functions installed as the Lua stack's start-up would.
        luaL_getmetatable(L, "cc.Layer");
        // A registered class has a metatable under its name in the registry; without one,
        // something other than a table is pushed. This must be asked before registerBareLayerClass
        // creates it.
        bool bound = lua_istable(L, -1);
        lua_settop(L, 0);
        if (!bound) registerBareLayerClass();
        // A failure here leaves SetUp early, and the test framework then skips the test body, so
        // no test runs with a null layer.
        ASSERT_EQ(run(R"(
            scene = cc.Scene:create()
            layer = cc.Layer:create()
            scene:addChild(layer)
            cc.Director:getInstance():runWithScene(scene)
            log = {}
        )"),
                  "");
        // One frame lets the director bring the scene in before any test sends input.
        director->mainLoop(1.0f / 60);
        lua_getglobal(L, "layer");
        layer = static_cast<Layer*>(tolua_tousertype(L, -1, nullptr));
        lua_settop(L, 0);
    }
    // Builds cc.Layer by hand. Each tolua_beginmodule needs its tolua_endmodule, and the manual
    // functions come last because they are added to a class that must already exist.
    void registerBareLayerClass() {
        tolua_open(L);
        tolua_usertype(L, "cc.Layer");
        tolua_module(L, nullptr, 0);
        tolua_beginmodule(L, nullptr);
        tolua_module(L, "cc", 0);
        tolua_beginmodule(L, "cc");
        // Naming cc.Node as the base lets the bare layer use node methods such as
        // removeFromParent.
        tolua_cclass(L, "Layer", "cc.Layer", "cc.Node", nullptr);
        tolua_beginmodule(L, "Layer");
        tolua_function(L, "create", layerScriptTestCreate);
        tolua_endmodule(L);
        tolua_endmodule(L);
        tolua_endmodule(L);
        // Maps the C++ type to its Lua class name; the change is announced right after.
        g_luaType[typeid(Layer).name()] = "cc.Layer";
        toluafix_luaTypeChanged();
        register_all_cairn_manual(L);
        lua_settop(L, 0);
    }
    // Phase 0 begins, 1 moves and 2 ends a touch; other values do nothing. Coordinates are view
    // pixels with y counted from the top, so y 300 reaches a handler as 20 in a view 320 high.
    void touch(int phase, intptr_t id, float x, float y) {
        intptr_t ids[1] = {id};
        float xs[1] = {x};
        float ys[1] = {y};
        GLView* view = director->getOpenGLView();
        if (phase == 0) view->handleTouchesBegin(1, ids, xs, ys);
        if (phase == 1) view->handleTouchesMove(1, ids, xs, ys);
        if (phase == 2) view->handleTouchesEnd(1, ids, xs, ys);
    }
    // The event lives on the stack, which is enough because handlers run before dispatchEvent
    // returns.
    void key(EventKeyboard::KeyCode code, bool pressed) {
        EventKeyboard event(code, pressed);
        director->getEventDispatcher()->dispatchEvent(&event);
    }
    // Returns nullptr when the user object is no dictionary, when the key holds nothing, or when
    // the entry has another type. Tests for absence therefore ask for the base EventListener, so
    // that a listener of an unexpected kind is not mistaken for none.
    template <class T>
    T* stored(const char* key) {
        auto* dict = dynamic_cast<__Dictionary*>(layer->getUserObject());
        return dict ? dynamic_cast<T*>(dict->objectForKey(key)) : nullptr;
    }
    std::string global(const char* expr) { return eval("", expr); }

    // Not an owning pointer: it must not be used once a test has let the layer die.
    Layer* layer = nullptr;
};

TEST_F(LayerScriptTest, TouchHandlerAndSettings) {
    // select('#') counts returned values, so this tells no result at all from a single nil, which
    // would count as 1.
    EXPECT_EQ(global("select('#', layer:getTouchMode())"), "0") << "nothing stored yet";
    ASSERT_EQ(run(R"(
        layer:registerScriptTouchHandler(function(phase, x, y)
            log[#log + 1] = phase .. ' ' .. math.floor(x + 0.5) .. ',' .. math.floor(y + 0.5)
            return true
        end)
    )"),
              "");
    // Registering a handler already stores settings: mode 1, swallowing on, touch still off.
    EXPECT_EQ(global("layer:getTouchMode() .. tostring(layer:isSwallowsTouches()) .. tostring(layer:isTouchEnabled())"),
              "1truefalse");
    EXPECT_EQ(stored<EventListener>("touchListenerOneByOne"), nullptr) << "touch stays off until enabled";

    ASSERT_EQ(run("layer:setTouchEnabled(true)"), "");
    auto* oneByOne = stored<EventListenerTouchOneByOne>("touchListenerOneByOne");
    ASSERT_NE(oneByOne, nullptr);
    EXPECT_TRUE(oneByOne->isSwallowTouches());
    // Each y of 300 turns into 320 - 300 = 20 in the log. The Lua handler rounds, so small float
    // errors from the conversion do not matter.
    touch(0, 1, 40, 300);
    touch(1, 1, 50, 300);
    touch(2, 1, 60, 300);
    EXPECT_EQ(global("table.concat(log, ';')"), "began 40,20;moved 50,20;ended 60,20");

    // Switching the mode while touch is on replaces the listener at once.
    ASSERT_EQ(run("log = {}; layer:setTouchMode(0)"), "");
    // The entry of the old mode must be gone, or both listeners would answer the same touch.
    EXPECT_EQ(stored<EventListener>("touchListenerOneByOne"), nullptr);
    ASSERT_NE(stored<EventListenerTouchAllAtOnce>("touchListenerAllAtOnce"), nullptr);
    // With true as second argument the handler gets one table for all touches instead of an x and
    // a y.
    ASSERT_EQ(run(R"(
        layer:registerScriptTouchHandler(function(phase, points)
            log[#log + 1] = phase .. ' ' .. #points .. ' ' .. math.floor(points[1] + 0.5) .. ' ' .. points[3]
        end, true)
    )"),
              "");
    // One touch gives three numbers, so #points is 3. The view's id 4 arrives as 0, since the
    // engine numbers touches itself.
    touch(0, 4, 30, 300);
    touch(2, 4, 30, 300);
    EXPECT_EQ(global("table.concat(log, ';')"), "began 3 30 0;ended 3 30 0") << "a flat table of x, y, id";

    ASSERT_EQ(run("layer:setTouchEnabled(false)"), "");
    // Switching touch off removes the listener but keeps the chosen mode, 0.
    EXPECT_EQ(global("layer:getTouchMode() .. tostring(layer:isTouchEnabled())"), "0false");
    EXPECT_EQ(stored<EventListener>("touchListenerAllAtOnce"), nullptr);
}

TEST_F(LayerScriptTest, PriorityDecidesWhoSeesTheTouchFirst) {
    std::string order;
    auto* probe = EventListenerTouchOneByOne::create();
    // Returning false leaves the touch unclaimed, so it travels on to listeners further back.
    probe->onTouchBegan = [&order](Touch*, Event*) {
        order += "probe ";
        return false;
    };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(probe, -5);
    ASSERT_EQ(run(R"(
        layer:registerScriptTouchHandler(function(phase) log[#log + 1] = phase return true end)
        layer:setTouchEnabled(true)
    )"),
              "");
    touch(0, 1, 10, 10);
    touch(2, 1, 10, 10);
    EXPECT_EQ(order, "probe ") << "a scene-graph listener comes after negative fixed priorities";

    // A fixed priority of -10 re-creates the listener in front of the probe,
    // which never sees the swallowed touch.
    order.clear();
    // Kept only for comparing addresses; the old listener may be gone by the time it is compared.
    auto* before = stored<EventListener>("touchListenerOneByOne");
    // The arguments after the handler are false for single touches and -10 for the priority. Lower
    // numbers go first, so -10 comes before the probe's -5.
    ASSERT_EQ(run("log = {}; layer:registerScriptTouchHandler(function(phase) log[#log + 1] = phase return true end, "
                  "false, -10)"),
              "");
    EXPECT_NE(stored<EventListener>("touchListenerOneByOne"), before);
    touch(0, 2, 10, 10);
    touch(2, 2, 10, 10);
    EXPECT_EQ(order, "");
    EXPECT_EQ(global("table.concat(log, ' ')"), "began ended");

    // Unregistering keeps the switch on; enabling again makes a fresh listener.
    ASSERT_EQ(run("layer:unregisterScriptTouchHandler()"), "");
    EXPECT_EQ(global("tostring(layer:isTouchEnabled())"), "true");
    // With the layer's listener out of the way, the probe sees the touch again.
    touch(0, 3, 10, 10);
    touch(2, 3, 10, 10);
    EXPECT_EQ(order, "probe ") << "the layer's listener left the dispatcher";
    before = stored<EventListener>("touchListenerOneByOne");
    ASSERT_EQ(run("layer:setTouchEnabled(true)"), "");
    EXPECT_NE(stored<EventListener>("touchListenerOneByOne"), before);
    // The probe's callback refers to the local `order`, so it has to leave the dispatcher before
    // this function ends.
    director->getEventDispatcher()->removeEventListener(probe);
}

TEST_F(LayerScriptTest, KeypadNamesTheBackAndMenuKeys) {
    // Enabling twice is deliberate: a second listener would log each name twice.
    ASSERT_EQ(run(R"(
        layer:registerScriptKeypadHandler(function(name) log[#log + 1] = name end)
        layer:setKeyboardEnabled(true)
        layer:setKeyboardEnabled(true)
    )"),
              "");
    key(EventKeyboard::KeyCode::KEY_BACK, true);
    EXPECT_EQ(global("#log"), "0") << "pressing does nothing";
    key(EventKeyboard::KeyCode::KEY_BACK, false);
    key(EventKeyboard::KeyCode::KEY_MENU, false);
    // A key other than back and menu is ignored, so the log stays at two entries.
    key(EventKeyboard::KeyCode::KEY_A, false);
    EXPECT_EQ(global("table.concat(log, ' ')"), "backClicked menuClicked") << "one listener, two named keys";
    EXPECT_EQ(global("tostring(layer:isKeyboardEnabled())"), "true");

    ASSERT_EQ(run("layer:unregisterScriptKeypadHandler()"), "");
    // The count must remain 2, the entries made before unregistering.
    key(EventKeyboard::KeyCode::KEY_BACK, false);
    EXPECT_EQ(global("#log"), "2");
}

TEST_F(LayerScriptTest, AccelerometerSamplesReachTheHandler) {
    ASSERT_EQ(run(R"(
        layer:registerScriptAccelerateHandler(function(x, y, z, t) log[#log + 1] = x .. ' ' .. y .. ' ' .. z .. ' ' .. t end)
        layer:setAccelerometerEnabled(true)
        layer:setAccelerometerInterval(0.5)
    )"),
              "");
    // The samples are exact binary fractions, so their text in the log has no rounding.
    Acceleration a;
    a.x = 0.5;
    a.y = 0.25;
    a.z = -1;
    a.timestamp = 3;
    EventAcceleration event(a);
    director->getEventDispatcher()->dispatchEvent(&event);
    EXPECT_EQ(global("table.concat(log, ';')"), "0.5 0.25 -1 3");
    ASSERT_EQ(run("layer:setAccelerometerEnabled(false)"), "");
    // The same event is sent again after switching off, and the log must stay at one entry.
    director->getEventDispatcher()->dispatchEvent(&event);
    EXPECT_EQ(global("#log .. tostring(layer:isAccelerometerEnabled())"), "1false");
}

TEST_F(LayerScriptTest, ListenersGoWithTheirLayer) {
    ASSERT_EQ(run(R"(
        layer:registerScriptTouchHandler(function() return true end, false, -10)
        layer:setTouchEnabled(true)
        layer:setKeyboardEnabled(true)
    )"),
              "");
    EventDispatcher* dispatcher = director->getEventDispatcher();
    // Shows that the listener is there to begin with; without this the later check for its absence
    // would prove little.
    EXPECT_TRUE(dispatcher->hasEventListener(EventListenerTouchOneByOne::LISTENER_ID));
    ASSERT_EQ(run("layer:removeFromParent(); layer = nil"), "");
    // Empties the pool so that a reference still waiting there does not keep the layer alive. From
    // here on the member `layer` must not be used.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_FALSE(dispatcher->hasEventListener(EventListenerTouchOneByOne::LISTENER_ID))
        << "a fixed-priority listener does not outlive its layer";
    EXPECT_FALSE(dispatcher->hasEventListener("__cc_keyboard"));
    // Nothing is expected of these touches except that they pass without reaching the dead layer.
    touch(0, 1, 10, 10);
    touch(2, 1, 10, 10);
}

TEST_F(LayerScriptTest, AForeignUserObjectIsLeftAlone) {
    // A dictionary on purpose: it has the same class as the layer's own settings, so the type
    // alone cannot tell them apart.
    auto* foreign = __Dictionary::create();
    layer->setUserObject(foreign);
    test::LogCapture captured;
    // The refusal raises no Lua error and shows only in the log, which is why the capture starts
    // before this call.
    ASSERT_EQ(run("layer:setTouchMode(1); layer:setTouchEnabled(true)"), "");
    EXPECT_EQ(layer->getUserObject(), foreign);
    EXPECT_EQ(foreign->count(), 0u);
    EXPECT_EQ(global("select('#', layer:getTouchMode())"), "0");
    EXPECT_TRUE(captured.contains("is not its input settings"));
}

// The text names 1 as expected even after five arguments, although other tests pass up to three to
// the same function.
TEST_F(LayerScriptTest, WrongCounts) {
    EXPECT_EQ(run("layer:registerScriptTouchHandler()"),
              "cc.Layer:registerScriptTouchHandler has wrong number of arguments: 0, was expecting 1\n");
    EXPECT_EQ(run("layer:registerScriptTouchHandler(print, true, 0, true, 5)"),
              "cc.Layer:registerScriptTouchHandler has wrong number of arguments: 5, was expecting 1\n");
    EXPECT_EQ(run("layer:setTouchEnabled()"),
              "cc.Layer:setTouchEnabled has wrong number of arguments: 0, was expecting 1\n");
    EXPECT_EQ(run("layer:isKeyboardEnabled(1)"),
              "cc.Layer:isKeyboardEnabled has wrong number of arguments: 1, was expecting 0\n");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
