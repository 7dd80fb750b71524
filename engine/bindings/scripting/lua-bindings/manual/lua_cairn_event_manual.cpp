// Listeners made and given Lua handlers from scripts. Each native callback
// keeps its listener (without a reference: the callback lives inside it)
// and its handler kind, and hands the event to the Lua engine, which calls
// the handler registered for (listener, kind).
#include <new>
#include <vector>

#include "core/EventKeyboard.h"
#include "core/EventListenerKeyboard.h"
#include "core/EventListenerMouse.h"
#include "core/EventListenerTouch.h"
#include "core/EventMouse.h"
#include "core/Touch.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaEventListeners.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/lua_cairn_manual.h"

namespace cairn {

namespace lua_cairn_event_manual {

// Lets scripts create event listeners, attach Lua functions to them and copy them, while native
// code goes on calling C++ callbacks. One traits struct per listener class feeds the shared
// templates for creating, registering and cloning, and the exported tolua functions only pick the
// traits and pass the names. Registering stores the function's id under the listener's address and
// a kind, then installs a lambda; when the event fires, the lambda packs its arguments into a
// record and forward sends it on under the same key. Custom and acceleration listeners take their
// callback at creation, so they have create functions of their own and receive their handler right
// after.
typedef ScriptHandlerMgr::HandlerType Kind;

// The listener serves only as a lookup key, so it must be the same address the handler was added
// under. Without a running engine the answer is 0, which the touch-began callback turns into an
// unclaimed touch.
int forward(void* listener, Kind kind, void* record) {
    LuaEngine* engine = manual::currentLuaEngine();
    if (!engine) return 0;
    BasicScriptData data(listener, record);
    return engine->handleEvent(kind, &data);
}

// One (listener class, first kind, kind count, callback installer) per
// listener kind the scripts can attach handlers to.
struct Keyboard {
    typedef EventListenerKeyboard Listener;
    static constexpr const char* luaType = "cc.EventListenerKeyboard";
    static constexpr Kind kinds[] = {Kind::EVENT_KEYBOARD_PRESSED, Kind::EVENT_KEYBOARD_RELEASED};
    // Any kind other than pressed lands in the released slot, so callers must pass a kind from
    // `kinds`: registerScriptHandler checks that with ownsKind, and clone walks the list itself.
    // Installing the same kind again replaces the callback with an equal one.
    static void install(Listener* listener, Kind kind) {
        auto callback = [listener, kind](EventKeyboard::KeyCode code, Event* event) {
            // The record lives on this callback's stack and is valid only until forward returns.
            // The key code travels as a plain int.
            LuaEventKeyboardData record(static_cast<int>(code), event);
            forward(listener, kind, &record);
        };
        if (kind == Kind::EVENT_KEYBOARD_PRESSED)
            listener->onKeyPressed = callback;
        else
            listener->onKeyReleased = callback;
    }
};

// Began is the one callback here whose result matters, so it has a lambda of its own returning
// bool; moved, ended and cancelled share a second lambda.
struct TouchOneByOne {
    typedef EventListenerTouchOneByOne Listener;
    static constexpr const char* luaType = "cc.EventListenerTouchOneByOne";
    static constexpr Kind kinds[] = {Kind::EVENT_TOUCH_BEGAN, Kind::EVENT_TOUCH_MOVED, Kind::EVENT_TOUCH_ENDED,
                                     Kind::EVENT_TOUCH_CANCELLED};
    static void install(Listener* listener, Kind kind) {
        if (kind == Kind::EVENT_TOUCH_BEGAN) {
            // The handler's result claims the touch.
            listener->onTouchBegan = [listener, kind](Touch* touch, Event* event) {
                LuaEventTouchData record(touch, event);
                // A handler result of 1 becomes true and claims the touch; 0, including the 0 that
                // forward gives without an engine, leaves it unclaimed.
                return forward(listener, kind, &record) != 0;
            };
            return;
        }
        auto callback = [listener, kind](Touch* touch, Event* event) {
            LuaEventTouchData record(touch, event);
            forward(listener, kind, &record);
        };
        // Began has already returned above, so the last branch can only mean cancelled as long as
        // the kind comes from `kinds`.
        if (kind == Kind::EVENT_TOUCH_MOVED)
            listener->onTouchMoved = callback;
        else if (kind == Kind::EVENT_TOUCH_ENDED)
            listener->onTouchEnded = callback;
        else
            listener->onTouchCancelled = callback;
    }
};

// The four callbacks have the same signature, take the whole set of touches and return nothing, so
// one lambda fits each slot. The handler's result is dropped: a script cannot claim touches
// through this listener.
struct TouchAllAtOnce {
    typedef EventListenerTouchAllAtOnce Listener;
    static constexpr const char* luaType = "cc.EventListenerTouchAllAtOnce";
    static constexpr Kind kinds[] = {Kind::EVENT_TOUCHES_BEGAN, Kind::EVENT_TOUCHES_MOVED, Kind::EVENT_TOUCHES_ENDED,
                                     Kind::EVENT_TOUCHES_CANCELLED};
    static void install(Listener* listener, Kind kind) {
        auto callback = [listener, kind](const std::vector<Touch*>& touches, Event* event) {
            LuaEventTouchesData record(touches, event);
            forward(listener, kind, &record);
        };
        if (kind == Kind::EVENT_TOUCHES_BEGAN)
            listener->onTouchesBegan = callback;
        else if (kind == Kind::EVENT_TOUCHES_MOVED)
            listener->onTouchesMoved = callback;
        else if (kind == Kind::EVENT_TOUCHES_ENDED)
            listener->onTouchesEnded = callback;
        else
            listener->onTouchesCancelled = callback;
    }
};

// Mouse callbacks receive the mouse event alone, with no separate Event argument, so the record is
// built from that one pointer. Scroll is the fallback slot in install, which again relies on the
// kind having been checked.
struct Mouse {
    typedef EventListenerMouse Listener;
    static constexpr const char* luaType = "cc.EventListenerMouse";
    // The order in which clone copies the handlers.
    static constexpr Kind kinds[] = {Kind::EVENT_MOUSE_DOWN, Kind::EVENT_MOUSE_MOVE, Kind::EVENT_MOUSE_SCROLL,
                                     Kind::EVENT_MOUSE_UP};
    static void install(Listener* listener, Kind kind) {
        auto callback = [listener, kind](EventMouse* event) {
            LuaEventMouseData record(event);
            forward(listener, kind, &record);
        };
        if (kind == Kind::EVENT_MOUSE_DOWN)
            listener->onMouseDown = callback;
        else if (kind == Kind::EVENT_MOUSE_UP)
            listener->onMouseUp = callback;
        else if (kind == Kind::EVENT_MOUSE_MOVE)
            listener->onMouseMove = callback;
        else
            listener->onMouseScroll = callback;
    }
};

// Tells whether a kind belongs to the listener class K. The kind comes from a script as a bare
// number, so this is what keeps a touch kind passed to a keyboard listener from falling into the
// last branch of install.
template <class K>
bool ownsKind(Kind kind) {
    for (Kind k : K::kinds)
        if (k == kind) return true;
    return false;
}

// The colon call puts the class table at index 1, hence the minus one in the argument count. A
// null state or a failed creation returns no values, which a script's assignment sees as nil.
template <class K>
int create(lua_State* L, const char* name) {
    if (!L) return 0;
    int argc = lua_gettop(L) - 1;
    if (argc != 0) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, name, argc, 0);
    auto* listener = K::Listener::create();
    if (!listener) return 0;
    bindings::pushObject(L, K::luaType, listener);
    return 1;
}

// Expects the listener at index 1, the Lua function at 2 and the kind at 3. The kind is checked
// before the function is referenced, because a reference taken for a refused kind would have no
// owner to release it.
template <class K>
int registerScriptHandler(lua_State* L, const char* name, const char* wrapper) {
    if (!L) return 0;
    int argc = lua_gettop(L) - 1;
    if (argc != 2) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, name, argc, 2);
    auto* listener = bindings::self<typename K::Listener>(L, K::luaType, wrapper);
    Kind kind = static_cast<Kind>(manual::toInt(tolua_tonumber(L, 3, 0)));
    // Another class's kind registers nothing (and takes no function id).
    if (!ownsKind<K>(kind)) return 0;
    int handler = toluafix_ref_function(L, 2, 0);
    // The id goes in under the same listener pointer and kind that the callback installed next
    // will capture; if the two differed, the event would find no handler.
    ScriptHandlerMgr::getInstance()->addObjectHandler(listener, handler, kind);
    K::install(listener, kind);
    return 0;
}

// Each copy owns a handler id of its own for the same Lua function, so that
// either listener may die without the other losing its handler.
template <class K>
void cloneHandler(typename K::Listener* source, typename K::Listener* destination, Kind kind) {
    if (!source) return;
    ScriptHandlerMgr* mgr = ScriptHandlerMgr::getInstance();
    int handler = mgr->getObjectHandler(source, kind);
    // A kind the source has no handler for is skipped, so the copy's callback slot for it stays
    // empty too.
    if (handler == 0) return;
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (!engine) return;
    // Sharing the source's id would tie both listeners to one reference, so the engine is asked
    // for a second id. Zero or less means there is none, and then neither a handler nor a callback
    // is set on the copy.
    int copy = engine->reallocateScriptHandler(handler);
    if (copy <= 0) return;
    mgr->addObjectHandler(destination, copy, kind);
    K::install(destination, kind);
}

// Builds a fresh listener and carries the Lua handlers over kind by kind, rather than copying the
// native callbacks: those captured the source's address and would report events under the wrong
// listener.
template <class K>
int clone(lua_State* L, const char* name, const char* wrapper) {
    if (!L) return 0;
    int argc = lua_gettop(L) - 1;
    if (argc != 0) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, name, argc, 0);
    auto* source = bindings::self<typename K::Listener>(L, K::luaType, wrapper);
    auto* copy = K::Listener::create();
    if (!copy) return 0;
    // A keyboard source with only a pressed handler passes through here twice: the first round
    // copies the handler and installs onKeyPressed, the second finds id 0 and leaves onKeyReleased
    // unset.
    for (Kind kind : K::kinds) cloneHandler<K>(source, copy, kind);
    // Swallowing is listener state outside the handlers, so it needs copying by itself. The test
    // is made at compile time, so the call is not instantiated for the other listener classes.
    if constexpr (std::is_same<K, TouchOneByOne>::value) copy->setSwallowTouches(source->isSwallowTouches());
    bindings::pushObject(L, K::luaType, copy);
    return 1;
}

}  // namespace lua_cairn_event_manual

// Constructs first and initializes second, because the callback has to capture the finished
// listener's address. The handler is not set here: the caller adds it under the returned pointer
// with the custom kind.
EventListenerCustom* LuaEventListenerCustom::create(const std::string& eventName) {
    auto* listener = new (std::nothrow) EventListenerCustom();
    if (!listener) return nullptr;
    auto callback = [listener](EventCustom* event) {
        // The event itself is passed as the record, without a wrapper struct as for the other
        // kinds.
        lua_cairn_event_manual::forward(listener, ScriptHandlerMgr::HandlerType::EVENT_CUSTOM, event);
    };
    // Until init succeeds this function is the sole owner, so failure deletes the listener
    // directly. Autorelease comes only afterwards; a listener deleted while in the pool would be
    // released a second time.
    if (!listener->init(eventName, callback)) {
        delete listener;
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

// Follows the same steps as the custom listener, but wraps the acceleration and the event in a
// record, since the handler needs both and forward takes one pointer.
EventListenerAcceleration* LuaEventListenerAcceleration::create() {
    auto* listener = new (std::nothrow) EventListenerAcceleration();
    if (!listener) return nullptr;
    auto callback = [listener](Acceleration* acc, Event* event) {
        LuaEventAccelerationData record(acc, event);
        lua_cairn_event_manual::forward(listener, ScriptHandlerMgr::HandlerType::EVENT_ACC, &record);
    };
    if (!listener->init(callback)) {
        delete listener;
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

}  // namespace cairn

namespace ev = cairn::lua_cairn_event_manual;

// In these exported functions the dotted name goes into the message about a wrong argument count,
// and the wrapper's own name goes to the check of the userdata at index 1.
int tolua_cairn_EventListenerKeyboard_create(lua_State* L) {
    return ev::create<ev::Keyboard>(L, "cc.EventListenerKeyboard:create");
}
int tolua_cairn_EventListenerKeyboard_registerScriptHandler(lua_State* L) {
    return ev::registerScriptHandler<ev::Keyboard>(L, "cc.EventListenerKeyboard:registerScriptHandler",
                                                   "tolua_cairn_EventListenerKeyboard_registerScriptHandler");
}
int tolua_cairn_EventListenerKeyboard_clone(lua_State* L) {
    return ev::clone<ev::Keyboard>(L, "cc.EventListenerKeyboard:clone", "tolua_cairn_EventListenerKeyboard_clone");
}

int tolua_cairn_EventListenerTouchOneByOne_create(lua_State* L) {
    return ev::create<ev::TouchOneByOne>(L, "cc.EventListenerTouchOneByOne:create");
}
int tolua_cairn_EventListenerTouchOneByOne_registerScriptHandler(lua_State* L) {
    return ev::registerScriptHandler<ev::TouchOneByOne>(L, "cc.EventListenerTouchOneByOne:registerScriptHandler",
                                                        "tolua_cairn_EventListenerTouchOneByOne_registerScriptHandler");
}
int tolua_cairn_EventListenerTouchOneByOne_clone(lua_State* L) {
    return ev::clone<ev::TouchOneByOne>(L, "cc.EventListenerTouchOneByOne:clone",
                                        "tolua_cairn_EventListenerTouchOneByOne_clone");
}

int tolua_cairn_EventListenerTouchAllAtOnce_create(lua_State* L) {
    return ev::create<ev::TouchAllAtOnce>(L, "cc.EventListenerTouchAllAtOnce:create");
}
int tolua_cairn_EventListenerTouchAllAtOnce_registerScriptHandler(lua_State* L) {
    return ev::registerScriptHandler<ev::TouchAllAtOnce>(
        L, "cc.EventListenerTouchAllAtOnce:registerScriptHandler",
        "tolua_cairn_EventListenerTouchAllAtOnce_registerScriptHandler");
}
int tolua_cairn_EventListenerTouchAllAtOnce_clone(lua_State* L) {
    return ev::clone<ev::TouchAllAtOnce>(L, "cc.EventListenerTouchAllAtOnce:clone",
                                         "tolua_cairn_EventListenerTouchAllAtOnce_clone");
}

int tolua_cairn_EventListenerMouse_create(lua_State* L) {
    return ev::create<ev::Mouse>(L, "cc.EventListenerMouse:create");
}
int tolua_cairn_EventListenerMouse_registerScriptHandler(lua_State* L) {
    return ev::registerScriptHandler<ev::Mouse>(L, "cc.EventListenerMouse:registerScriptHandler",
                                                "tolua_cairn_EventListenerMouse_registerScriptHandler");
}
int tolua_cairn_EventListenerMouse_clone(lua_State* L) {
    return ev::clone<ev::Mouse>(L, "cc.EventListenerMouse:clone", "tolua_cairn_EventListenerMouse_clone");
}

// Takes the event name at index 2 and the Lua function at 3. The function is referenced only once
// the listener exists, so a failed creation leaves no reference behind.
int tolua_cairn_EventListenerCustom_create(lua_State* L) {
    if (!L) return 0;
    int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, "cc.EventListenerCustom:create", argc,
                                           2);
    std::string name = cairn::manual::toString(L, 2);
    auto* listener = cairn::LuaEventListenerCustom::create(name);
    if (listener) {
        int handler = toluafix_ref_function(L, 3, 0);
        cairn::ScriptHandlerMgr::getInstance()->addObjectHandler(listener, handler,
                                                                 cairn::ScriptHandlerMgr::HandlerType::EVENT_CUSTOM);
    }
    cairn::bindings::pushObject(L, "cc.EventListenerCustom", listener);
    return 1;
}

// Takes the Lua function at index 2. The kind used here must match the one captured in
// LuaEventListenerAcceleration::create, or the callback would look up a handler that was never
// stored.
int tolua_cairn_EventListenerAcceleration_create(lua_State* L) {
    if (!L) return 0;
    int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, "cc.EventListenerAcceleration:create",
                                           argc, 1);
    auto* listener = cairn::LuaEventListenerAcceleration::create();
    if (listener) {
        int handler = toluafix_ref_function(L, 2, 0);
        cairn::ScriptHandlerMgr::getInstance()->addObjectHandler(listener, handler,
                                                                 cairn::ScriptHandlerMgr::HandlerType::EVENT_ACC);
    }
    cairn::bindings::pushObject(L, "cc.EventListenerAcceleration", listener);
    return 1;
}
