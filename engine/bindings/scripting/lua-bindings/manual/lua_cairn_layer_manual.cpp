// The older layer style of input: per-layer touch, keypad and accelerometer
// switches and one Lua handler each (kinds 4, 5, 6). The settings live in a
// dictionary that is the layer's user object; it keeps the listeners it
// made and takes them out of the dispatcher when it dies, so a listener
// with a fixed priority never outlives its layer.
#include <string>
#include <vector>

#include "base/Log.h"
#include "core/CCDictionary.h"
#include "core/EventAcceleration.h"
#include "scene2d/EventDispatcher.h"
#include "core/EventKeyboard.h"
#include "core/EventListenerAcceleration.h"
#include "core/EventListenerKeyboard.h"
#include "core/EventListenerTouch.h"
#include "core/ScriptSupport.h"
#include "image/Device.h"
#include "scene2d/Node.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaBoxedValues.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/lua_cairn_manual.h"

namespace cairn {
namespace lua_cairn_layer_manual {

const char* const kTouchMode = "touchMode";
const char* const kSwallowTouches = "swallowTouches";
const char* const kPriority = "priority";
const char* const kTouchEnabled = "touchEnabled";
const char* const kOneByOne = "touchListenerOneByOne";
const char* const kAllAtOnce = "touchListenerAllAtOnce";
const char* const kKeyboardEnabled = "keyboardEnabled";
const char* const kKeyboardListener = "keyboardListener";
const char* const kAccelerometerEnabled = "accelerometerEnabled";
const char* const kAccListener = "accListener";

class LayerInputSettings : public __Dictionary {
public:
    static LayerInputSettings* create(EventDispatcher* dispatcher) {
        auto* settings = new (std::nothrow) LayerInputSettings(dispatcher);
        if (settings) settings->autorelease();
        return settings;
    }
    ~LayerInputSettings() override {
        if (!_dispatcher) return;
        for (const char* key : {kOneByOne, kAllAtOnce, kKeyboardListener, kAccListener})
            _dispatcher->removeEventListener(dynamic_cast<EventListener*>(objectForKey(key)));
        _dispatcher->release();
    }

private:
    explicit LayerInputSettings(EventDispatcher* dispatcher) : _dispatcher(dispatcher) {
        if (_dispatcher) _dispatcher->retain();
    }
    EventDispatcher* _dispatcher;
};

// The layer's settings; made when `create` and the layer has none. A user
// object that other code set is never taken for the settings: the layer's
// input functions then do nothing.
LayerInputSettings* settings(Node* layer, bool create) {
    Ref* user = layer->getUserObject();
    if (!user) {
        if (!create) return nullptr;
        auto* made = LayerInputSettings::create(layer->getEventDispatcher());
        if (made) layer->setUserObject(made);
        return made;
    }
    auto* found = dynamic_cast<LayerInputSettings*>(user);
    if (!found && create)
        log("cc.Layer: the user object of layer '%s' is not its input settings; input settings left unchanged",
            layer->getName().c_str());
    return found;
}

int intValue(__Dictionary* dict, const char* key) {
    Ref* value = dict->objectForKey(key);
    if (auto* i = dynamic_cast<__Integer*>(value)) return i->getValue();
    if (auto* b = dynamic_cast<__Bool*>(value)) return b->getValue() ? 1 : 0;
    return 0;
}

// Flags stored as integers read as their low byte.
bool boolValue(__Dictionary* dict, const char* key) {
    Ref* value = dict->objectForKey(key);
    if (auto* b = dynamic_cast<__Bool*>(value)) return b->getValue();
    if (auto* i = dynamic_cast<__Integer*>(value)) return (i->getValue() & 0xff) != 0;
    return false;
}

int sendTouch(Node* layer, int phase, Touch* touch, Event* event) {
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (!engine) return 0;
    TouchScriptData data(phase, layer, touch, event);
    ScriptEvent scriptEvent(kTouchEvent, &data);
    return engine->sendEvent(&scriptEvent);
}

void sendTouches(Node* layer, int phase, const std::vector<Touch*>& touches, Event* event) {
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (!engine) return;
    TouchesScriptData data(phase, layer, touches, event);
    ScriptEvent scriptEvent(kTouchesEvent, &data);
    engine->sendEvent(&scriptEvent);
}

void setTouchEnabledForLayer(Node* layer, bool enabled) {
    if (!layer) return;
    LayerInputSettings* dict = settings(layer, true);
    if (!dict) return;
    dict->setObject(__Bool::create(enabled), kTouchEnabled);

    auto* allAtOnce = dynamic_cast<EventListener*>(dict->objectForKey(kAllAtOnce));
    auto* oneByOne = dynamic_cast<EventListener*>(dict->objectForKey(kOneByOne));
    int mode = intValue(dict, kTouchMode);
    bool swallow = boolValue(dict, kSwallowTouches);
    int priority = intValue(dict, kPriority);
    EventDispatcher* dispatcher = layer->getEventDispatcher();
    if (dispatcher && (allAtOnce || oneByOne)) {
        dispatcher->removeEventListener(allAtOnce);
        dispatcher->removeEventListener(oneByOne);
        dict->removeObjectForKey(kAllAtOnce);
        dict->removeObjectForKey(kOneByOne);
    }
    if (!enabled || !dispatcher) return;

    EventListener* listener = nullptr;
    const char* key = nullptr;
    if (mode != 0) {
        auto* l = EventListenerTouchOneByOne::create();
        if (!l) return;
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [layer](Touch* t, Event* e) { return sendTouch(layer, 0, t, e) != 0; };
        l->onTouchMoved = [layer](Touch* t, Event* e) { sendTouch(layer, 1, t, e); };
        l->onTouchEnded = [layer](Touch* t, Event* e) { sendTouch(layer, 2, t, e); };
        l->onTouchCancelled = [layer](Touch* t, Event* e) { sendTouch(layer, 3, t, e); };
        listener = l;
        key = kOneByOne;
    } else {
        auto* l = EventListenerTouchAllAtOnce::create();
        if (!l) return;
        l->onTouchesBegan = [layer](const std::vector<Touch*>& t, Event* e) { sendTouches(layer, 0, t, e); };
        l->onTouchesMoved = [layer](const std::vector<Touch*>& t, Event* e) { sendTouches(layer, 1, t, e); };
        l->onTouchesEnded = [layer](const std::vector<Touch*>& t, Event* e) { sendTouches(layer, 2, t, e); };
        l->onTouchesCancelled = [layer](const std::vector<Touch*>& t, Event* e) { sendTouches(layer, 3, t, e); };
        listener = l;
        key = kAllAtOnce;
    }
    if (priority != 0)
        dispatcher->addEventListenerWithFixedPriority(listener, priority);
    else
        dispatcher->addEventListenerWithSceneGraphPriority(listener, layer);
    dict->setObject(listener, key);
}

// A touch setting changed: a live listener is made again with it.
void recreateIfEnabled(Node* layer, __Dictionary* dict) {
    if (!boolValue(dict, kTouchEnabled)) return;
    setTouchEnabledForLayer(layer, false);
    setTouchEnabledForLayer(layer, true);
}

void setIntSetting(Node* layer, __Dictionary* dict, const char* key, int value) {
    if (intValue(dict, key) == value && dict->objectForKey(key)) return;
    if (intValue(dict, key) == value && value == 0) return;  // absent reads as 0
    dict->setObject(__Integer::create(value), key);
    recreateIfEnabled(layer, dict);
}

Node* self(lua_State* L, const char* wrapper) { return bindings::self<Node>(L, "cc.Node", wrapper); }

int checkCount(lua_State* L, const char* name, int expected) {
    int argc = lua_gettop(L) - 1;
    if (argc != expected)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, name, argc, expected);
    return argc;
}

// Removes the stored listener from the layer's dispatcher; it stays stored.
void removeStored(Node* layer, std::initializer_list<const char*> keys) {
    __Dictionary* dict = settings(layer, false);
    EventDispatcher* dispatcher = layer->getEventDispatcher();
    if (!dict || !dispatcher) return;
    for (const char* key : keys) dispatcher->removeEventListener(dynamic_cast<EventListener*>(dict->objectForKey(key)));
}

int pushStored(lua_State* L, Node* layer, const char* key, bool asBool) {
    __Dictionary* dict = settings(layer, false);
    if (!dict) return 0;
    if (asBool)
        tolua_pushboolean(L, boolValue(dict, key));
    else
        tolua_pushnumber(L, intValue(dict, key));
    return 1;
}

}  // namespace lua_cairn_layer_manual
}  // namespace cairn

namespace lm = cairn::lua_cairn_layer_manual;
using cairn::Node;
using cairn::ScriptHandlerMgr;

int lua_cairn_Layer_registerScriptTouchHandler(lua_State* L) {
    if (!L) return 0;
    int argc = lua_gettop(L) - 1;
    if (argc < 1 || argc > 4)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, "cc.Layer:registerScriptTouchHandler",
                                           argc, 1);
    Node* layer = lm::self(L, "lua_cairn_Layer_registerScriptTouchHandler");
    bool multiTouches = argc >= 2 && tolua_toboolean(L, 3, 0) != 0;
    int priority = argc >= 3 ? cairn::manual::toInt(tolua_tonumber(L, 4, 0)) : 0;
    bool swallow = argc >= 4 ? tolua_toboolean(L, 5, 0) != 0 : true;
    lm::LayerInputSettings* dict = lm::settings(layer, true);
    if (!dict) return 0;
    lm::setIntSetting(layer, dict, lm::kTouchMode, multiTouches ? 0 : 1);
    lm::setIntSetting(layer, dict, lm::kPriority, priority);
    lm::setIntSetting(layer, dict, lm::kSwallowTouches, swallow ? 1 : 0);
    ScriptHandlerMgr::getInstance()->addObjectHandler(layer, toluafix_ref_function(L, 2, 0),
                                                      ScriptHandlerMgr::HandlerType::TOUCHES);
    return 0;
}

int lua_cairn_Layer_unregisterScriptTouchHandler(lua_State* L) {
    if (!L) return 0;
    lm::checkCount(L, "cc.Layer:unregisterScriptTouchHandler", 0);
    Node* layer = lm::self(L, "lua_cairn_Layer_unregisterScriptTouchHandler");
    lm::removeStored(layer, {lm::kAllAtOnce, lm::kOneByOne});
    ScriptHandlerMgr::getInstance()->removeObjectHandler(layer, ScriptHandlerMgr::HandlerType::TOUCHES);
    return 0;
}

int lua_cairn_Layer_registerScriptKeypadHandler(lua_State* L) {
    if (!L) return 0;
    lm::checkCount(L, "cc.Layer:registerScriptKeypadHandler", 1);
    Node* layer = lm::self(L, "lua_cairn_Layer_registerScriptKeypadHandler");
    ScriptHandlerMgr::getInstance()->addObjectHandler(layer, toluafix_ref_function(L, 2, 0),
                                                      ScriptHandlerMgr::HandlerType::KEYPAD);
    return 0;
}

int lua_cairn_Layer_unregisterScriptKeypadHandler(lua_State* L) {
    if (!L) return 0;
    lm::checkCount(L, "cc.Layer:unregisterScriptKeypadHandler", 0);
    Node* layer = lm::self(L, "lua_cairn_Layer_unregisterScriptKeypadHandler");
    lm::removeStored(layer, {lm::kKeyboardListener});
    ScriptHandlerMgr::getInstance()->removeObjectHandler(layer, ScriptHandlerMgr::HandlerType::KEYPAD);
    return 0;
}

int lua_cairn_Layer_registerScriptAccelerateHandler(lua_State* L) {
    if (!L) return 0;
    lm::checkCount(L, "cc.Layer:registerScriptAccelerateHandler", 1);
    Node* layer = lm::self(L, "lua_cairn_Layer_registerScriptAccelerateHandler");
    ScriptHandlerMgr::getInstance()->addObjectHandler(layer, toluafix_ref_function(L, 2, 0),
                                                      ScriptHandlerMgr::HandlerType::ACCELEROMETER);
    return 0;
}

int lua_cairn_Layer_unregisterScriptAccelerateHandler(lua_State* L) {
    if (!L) return 0;
    lm::checkCount(L, "cc.Layer:unregisterScriptAccelerateHandler", 0);
    Node* layer = lm::self(L, "lua_cairn_Layer_unregisterScriptAccelerateHandler");
    lm::removeStored(layer, {lm::kAccListener});
    ScriptHandlerMgr::getInstance()->removeObjectHandler(layer, ScriptHandlerMgr::HandlerType::ACCELEROMETER);
    return 0;
}

int lua_cairn_Layer_setTouchEnabled(lua_State* L) {
    if (!L) return 0;
    lm::checkCount(L, "cc.Layer:setTouchEnabled", 1);
    Node* layer = lm::self(L, "lua_cairn_Layer_setTouchEnabled");
    cairn::log("name %s", layer->getName().c_str());
    lm::setTouchEnabledForLayer(layer, tolua_toboolean(L, 2, 0) != 0);
    return 0;
}

int lua_cairn_Layer_isTouchEnabled(lua_State* L) {
    if (!L) return 0;
    lm::checkCount(L, "cc.Layer:isTouchEnabled", 0);
    return lm::pushStored(L, lm::self(L, "lua_cairn_Layer_isTouchEnabled"), lm::kTouchEnabled, true);
}

int lua_cairn_Layer_setTouchMode(lua_State* L) {
    if (!L) return 0;
    lm::checkCount(L, "cc.Layer:setTouchMode", 1);
    Node* layer = lm::self(L, "lua_cairn_Layer_setTouchMode");
    if (lm::LayerInputSettings* dict = lm::settings(layer, true))
        lm::setIntSetting(layer, dict, lm::kTouchMode, cairn::manual::toInt(tolua_tonumber(L, 2, 0)));
    return 0;
}

int lua_cairn_Layer_getTouchMode(lua_State* L) {
    if (!L) return 0;
    lm::checkCount(L, "cc.Layer:getTouchMode", 0);
    return lm::pushStored(L, lm::self(L, "lua_cairn_Layer_getTouchMode"), lm::kTouchMode, false);
}

int lua_cairn_Layer_setSwallowsTouches(lua_State* L) {
    if (!L) return 0;
    lm::checkCount(L, "cc.Layer:setSwallowsTouches", 1);
    Node* layer = lm::self(L, "lua_cairn_Layer_setSwallowsTouches");
    if (lm::LayerInputSettings* dict = lm::settings(layer, true))
        lm::setIntSetting(layer, dict, lm::kSwallowTouches, tolua_toboolean(L, 2, 0) != 0 ? 1 : 0);
    return 0;
}

int lua_cairn_Layer_isSwallowsTouches(lua_State* L) {
    if (!L) return 0;
    lm::checkCount(L, "cc.Layer:isSwallowsTouches", 0);
    return lm::pushStored(L, lm::self(L, "lua_cairn_Layer_isSwallowsTouches"), lm::kSwallowTouches, true);
}

int lua_cairn_Layer_setKeyboardEnabled(lua_State* L) {
    if (!L) return 0;
    lm::checkCount(L, "cc.Layer:setKeyboardEnabled", 1);
    Node* layer = lm::self(L, "lua_cairn_Layer_setKeyboardEnabled");
    bool enabled = tolua_toboolean(L, 2, 0) != 0;
    lm::LayerInputSettings* dict = lm::settings(layer, true);
    if (!dict) return 0;
    dict->setObject(cairn::__Bool::create(enabled), lm::kKeyboardEnabled);
    cairn::EventDispatcher* dispatcher = layer->getEventDispatcher();
    if (!dispatcher) return 0;
    dispatcher->removeEventListener(dynamic_cast<cairn::EventListener*>(dict->objectForKey(lm::kKeyboardListener)));
    if (!enabled) return 0;
    auto* listener = cairn::EventListenerKeyboard::create();
    if (!listener) return 0;
    listener->onKeyPressed = [](cairn::EventKeyboard::KeyCode, cairn::Event*) {};
    listener->onKeyReleased = [layer](cairn::EventKeyboard::KeyCode code, cairn::Event*) {
        cairn::ScriptEngineProtocol* engine = cairn::ScriptEngineManager::getInstance()->getScriptEngine();
        if (!engine) return;
        cairn::KeypadScriptData data(static_cast<int>(code), layer);
        cairn::ScriptEvent event(cairn::kKeypadEvent, &data);
        engine->sendEvent(&event);
    };
    dispatcher->addEventListenerWithSceneGraphPriority(listener, layer);
    dict->setObject(listener, lm::kKeyboardListener);
    return 0;
}

int lua_cairn_Layer_isKeyboardEnabled(lua_State* L) {
    if (!L) return 0;
    lm::checkCount(L, "cc.Layer:isKeyboardEnabled", 0);
    return lm::pushStored(L, lm::self(L, "lua_cairn_Layer_isKeyboardEnabled"), lm::kKeyboardEnabled, true);
}

int lua_cairn_Layer_setAccelerometerEnabled(lua_State* L) {
    if (!L) return 0;
    lm::checkCount(L, "cc.Layer:setAccelerometerEnabled", 1);
    Node* layer = lm::self(L, "lua_cairn_Layer_setAccelerometerEnabled");
    bool enabled = tolua_toboolean(L, 2, 0) != 0;
    lm::LayerInputSettings* dict = lm::settings(layer, true);
    if (!dict) return 0;
    dict->setObject(cairn::__Bool::create(enabled), lm::kAccelerometerEnabled);
    cairn::EventDispatcher* dispatcher = layer->getEventDispatcher();
    if (dispatcher)
        dispatcher->removeEventListener(dynamic_cast<cairn::EventListener*>(dict->objectForKey(lm::kAccListener)));
    cairn::Device::setAccelerometerEnabled(enabled);
    if (!enabled || !dispatcher) return 0;
    auto* listener = cairn::EventListenerAcceleration::create([layer](cairn::Acceleration* acc, cairn::Event*) {
        cairn::ScriptEngineProtocol* engine = cairn::ScriptEngineManager::getInstance()->getScriptEngine();
        if (!engine) return;
        cairn::BasicScriptData data(layer, acc);
        cairn::ScriptEvent event(cairn::kAccelerometerEvent, &data);
        engine->sendEvent(&event);
    });
    if (!listener) return 0;
    dispatcher->addEventListenerWithSceneGraphPriority(listener, layer);
    dict->setObject(listener, lm::kAccListener);
    return 0;
}

int lua_cairn_Layer_isAccelerometerEnabled(lua_State* L) {
    if (!L) return 0;
    lm::checkCount(L, "cc.Layer:isAccelerometerEnabled", 0);
    return lm::pushStored(L, lm::self(L, "lua_cairn_Layer_isAccelerometerEnabled"), lm::kAccelerometerEnabled, true);
}

int lua_cairn_Layer_setAccelerometerInterval(lua_State* L) {
    if (!L) return 0;
    lm::checkCount(L, "cc.Layer:setAccelerometerInterval", 1);
    lm::self(L, "lua_cairn_Layer_setAccelerometerInterval");
    cairn::Device::setAccelerometerInterval(static_cast<float>(tolua_tonumber(L, 2, 0)));
    return 0;
}
