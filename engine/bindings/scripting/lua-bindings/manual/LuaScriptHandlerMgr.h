#pragma once
// Registry of the script handlers that engine objects hold: (object, kind)
// to handler id. The registry owns the ids stored in it and releases them
// through the script engine.
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/Ref.h"

namespace cairn {

class ScriptHandlerMgr {
public:
    enum class HandlerType : int {
        NODE = 0,
        MENU_CLICKED = 1,
        CALLFUNC = 2,
        TOUCHES = 4,
        KEYPAD = 5,
        ACCELEROMETER = 6,
        CONTROL_BIT_0 = 7,
        CONTROL_BIT_1,
        CONTROL_BIT_2,
        CONTROL_BIT_3,
        CONTROL_BIT_4,
        CONTROL_BIT_5,
        CONTROL_BIT_6,
        CONTROL_BIT_7,
        CONTROL_BIT_8,
        WEBSOCKET_OPEN = 16,
        WEBSOCKET_MESSAGE,
        WEBSOCKET_CLOSE,
        WEBSOCKET_ERROR,
        GL_NODE_DRAW = 20,
        SCROLLVIEW_SCROLL = 21,
        SCROLLVIEW_ZOOM,
        TABLECELL_TOUCHED,
        TABLECELL_HIGHLIGHT,
        TABLECELL_UNHIGHLIGHT,
        TABLECELL_WILL_RECYCLE,
        TABLECELL_SIZE_FOR_INDEX,
        TABLECELL_AT_INDEX,
        TABLEVIEW_NUMS_OF_CELLS,
        XMLHTTPREQUEST_READY_STATE_CHANGE = 30,
        ASSETSMANAGER_PROGRESS = 31,
        ASSETSMANAGER_SUCCESS,
        ASSETSMANAGER_ERROR,
        ARMATURE_EVENT = 35,
        EVENT_ACC = 36,
        EVENT_CUSTOM,
        EVENT_KEYBOARD_PRESSED,
        EVENT_KEYBOARD_RELEASED,
        EVENT_TOUCH_BEGAN,
        EVENT_TOUCH_MOVED,
        EVENT_TOUCH_ENDED,
        EVENT_TOUCH_CANCELLED,
        EVENT_TOUCHES_BEGAN,
        EVENT_TOUCHES_MOVED,
        EVENT_TOUCHES_ENDED,
        EVENT_TOUCHES_CANCELLED,
        EVENT_MOUSE_DOWN,
        EVENT_MOUSE_UP,
        EVENT_MOUSE_MOVE,
        EVENT_MOUSE_SCROLL,
        EVENT_PHYSICS_CONTACT_BEGIN = 53,
        EVENT_PHYSICS_CONTACT_PRESOLVE,
        EVENT_PHYSICS_CONTACT_POSTSOLVE,
        EVENT_PHYSICS_CONTACT_SEPARATE,
        EVENT_FOCUS = 57,
        EVENT_SPINE_ANIMATION_START = 64,
        EVENT_SPINE_ANIMATION_INTERRUPT,
        EVENT_SPINE_ANIMATION_END,
        EVENT_SPINE_ANIMATION_DISPOSE,
        EVENT_SPINE_ANIMATION_COMPLETE,
        EVENT_SPINE_ANIMATION_EVENT,
        TABLEVIEW_TOUCH_0 = 70,
        TABLEVIEW_TOUCH_1,
        TABLEVIEW_TOUCH_2,
        SCROLLVIEW_FINISHED = 73,
        EVENT_CUSTOM_BEGAN = 10000,
    };

    typedef std::pair<HandlerType, int> HandlerPair;
    typedef std::vector<HandlerPair> VecHandlerPairs;

    static ScriptHandlerMgr* getInstance();
    virtual ~ScriptHandlerMgr() = default;

    // One handler per (object, kind): a new one releases the handler it
    // replaces.
    void addObjectHandler(void* object, int handler, HandlerType handlerType);
    // Engine objects: the object is also marked for the script engine, so
    // that its handlers are released when it dies even if it never reached
    // Lua (its address may be reused by an object that must not inherit
    // them).
    template <class T, std::enable_if_t<std::is_base_of<Ref, T>::value, int> = 0>
    void addObjectHandler(T* object, int handler, HandlerType handlerType) {
        followObject(object);
        addObjectHandler(static_cast<void*>(object), handler, handlerType);
    }
    void removeObjectHandler(void* object, HandlerType handlerType);
    int getObjectHandler(void* object, HandlerType handlerType);
    void removeObjectAllHandlers(void* object);
    HandlerType addCustomHandler(void* object, int handler);
    template <class T, std::enable_if_t<std::is_base_of<Ref, T>::value, int> = 0>
    HandlerType addCustomHandler(T* object, int handler) {
        followObject(object);
        return addCustomHandler(static_cast<void*>(object), handler);
    }

private:
    ScriptHandlerMgr() = default;
    // A dying Ref reaches the script engine (and so this registry) only when
    // it has a Lua id: objects given handlers without having been pushed
    // take one here.
    static void followObject(Ref* object);
    std::map<void*, VecHandlerPairs> _mapObjectHandlers;
};

}  // namespace cairn
