/*
 * Puts one engine object between native event sources and the Lua stack it holds. A sender fills
 * one of the records below and passes its address as an untyped pointer together with a handler
 * type, so that type is what tells the receiving method how to read the pointer. The records hold
 * raw pointers to events, touches and targets: they keep none of these alive and suit a call that
 * finishes while the sender still has them. The engine is reached through getInstance, or through
 * the script engine interface it implements.
 */
#pragma once
// The system's script engine: runs scripts, forgets dying objects, releases
// handler ids and turns engine events into calls of Lua handlers.
#include <functional>
#include <string>
#include <vector>

#include "core/ScriptSupport.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

namespace cairn {

class Acceleration;
class Event;
class EventCustom;
class NotificationCenter;
class Touch;

// Records the Lua listener and delegate classes fill before they call
// handleEvent (inside a BasicScriptData's value).
struct LuaEventAccelerationData {
    // Untyped, so the sender and the method that reads the record must agree on the pointed-to
    // type; the compiler cannot check the cast.
    void* acc;
    Event* event;
    LuaEventAccelerationData(void* inAcc, Event* inEvent) : acc(inAcc), event(inEvent) {}
};

struct LuaEventKeyboardData {
    int keyCode;
    Event* event;
    LuaEventKeyboardData(int inKeyCode, Event* inEvent) : keyCode(inKeyCode), event(inEvent) {}
};

struct LuaEventTouchData {
    Touch* touch;
    Event* event;
    LuaEventTouchData(Touch* inTouch, Event* inEvent) : touch(inTouch), event(inEvent) {}
};

struct LuaEventTouchesData {
    // The list is the record's own, taken by value and moved in, but the Touch objects in it still
    // belong to others.
    std::vector<Touch*> touches;
    Event* event;
    LuaEventTouchesData(std::vector<Touch*> inTouches, Event* inEvent)
        : touches(std::move(inTouches)), event(inEvent) {}
};

struct LuaEventMouseData {
    Event* event;
    explicit LuaEventMouseData(Event* inEvent) : event(inEvent) {}
};

struct LuaTableViewEventData {
    // The three pointers default to null, so an event without a touch can be built from its value
    // alone: LuaTableViewEventData(p) leaves touch and event null, and a reader has to allow for
    // that.
    void* value;
    void* touch;
    void* event;
    explicit LuaTableViewEventData(void* inValue = nullptr, void* inTouch = nullptr, void* inEvent = nullptr)
        : value(inValue), touch(inTouch), event(inEvent) {}
};

struct LuaAssetsManagerEventData {
    int value;
    explicit LuaAssetsManagerEventData(int inValue = 0) : value(inValue) {}
};

struct LuaArmatureWrapperEventData {
    enum class LuaArmatureEventType {
        MOVEMENT_EVENT = 0,
        FRAME_EVENT = 1,
        FILE_ASYNC = 2,
    };
    // Travels with eventData because a void* carries no type of its own; read this tag before
    // casting the pointer.
    LuaArmatureEventType eventType;
    void* eventData;
    LuaArmatureWrapperEventData(LuaArmatureEventType inType, void* inData) : eventType(inType), eventData(inData) {}
};

// Has no constructor or default values: after a plain declaration movementID is an empty string,
// while objTarget and movementType are indeterminate until the sender sets them.
struct LuaArmatureMovementEventData {
    void* objTarget;
    int movementType;
    std::string movementID;
};

struct LuaArmatureFrameEventData {
    void* objTarget;
    std::string frameEventName;
    int originFrameIndex;
    int currentFrameIndex;
};

class LuaEngine : public ScriptEngineProtocol {
public:
    static LuaEngine* getInstance();
    ~LuaEngine() override;

    // The pointer stays the engine's and may be null, which is why fireHandler and
    // fireHandlerWithText test it before they push anything.
    LuaStack* getLuaStack() { return _stack; }

    // manual::currentLuaEngine relies on this tag to cast the base pointer down to LuaEngine, so
    // an engine of another class must not answer kScriptTypeLua.
    ccScriptType getScriptType() override { return kScriptTypeLua; }
    void removeScriptObjectByObject(Ref* object) override;
    void removePlainScriptObject(void* object, const char* typeName) override;
    // manual::releaseHandler arrives here through the base interface, after filtering out id 0.
    void removeScriptHandler(int handler) override;
    int reallocateScriptHandler(int handler) override;
    int executeString(const char* codes) override;
    int executeScriptFile(const char* filename) override;
    int executeGlobalFunction(const char* functionName) override;
    int sendEvent(ScriptEvent* evt) override;
    bool handleAssert(const char* msg) override;
    // A constant answer: native code cannot use it to learn whether a Lua call is in progress.
    bool isCalledFromScript() override { return false; }
    bool parseConfig(ConfigType type, const char* str) override;

    virtual void addSearchPath(const char* path);
    virtual void addLuaLoader(lua_CFunction func);
    virtual int reload(const char* moduleFileName);
    virtual int executeNotificationEvent(NotificationCenter* notificationCenter, const char* name);
    virtual int executeSchedule(int handler, float dt, Node* node = nullptr);
    virtual int executeEvent(int handler, const char* eventName, Ref* eventSource = nullptr,
                             const char* eventSourceClassName = nullptr);
    virtual int handleEvent(ScriptHandlerMgr::HandlerType type, void* data);
    // A Lua handler can answer several values, which one int return cannot carry; func receives
    // the lua_State so that the caller can take them itself.
    virtual int handleEventWithResults(ScriptHandlerMgr::HandlerType type, void* data, int numResults,
                                       const std::function<void(lua_State*, int)>& func);
    int handleCommonEvent(void* data);

private:
    // Private, so outside code cannot make a second engine. Construction leaves _stack null; init
    // is a separate step because a constructor has no return value to report failure with.
    LuaEngine() = default;
    bool init();

    int handleNodeEvent(void* data);
    int handleMenuClickedEvent(void* data);
    int handleCallFuncActionEvent(void* data);
    int handleScheduler(void* data);
    int handleTouchEvent(void* data);
    int handleTouchesEvent(void* data);
    int handleKeypadEvent(void* data);
    int handleAccelerometerEvent(void* data);
    int handleControlEvent(void* data);

    int handleTableViewEvent(ScriptHandlerMgr::HandlerType type, void* data);
    int handleTableViewEvent(ScriptHandlerMgr::HandlerType type, void* data, int numResults,
                             const std::function<void(lua_State*, int)>& func);
    int handleAssetsManagerEvent(ScriptHandlerMgr::HandlerType type, void* data);
    int handleArmatureWrapper(ScriptHandlerMgr::HandlerType type, void* data);
    int handleEventAcc(void* data);
    int handleEventCustom(void* data);
    int handleEventKeyboard(ScriptHandlerMgr::HandlerType type, void* data);
    int handleEventTouch(ScriptHandlerMgr::HandlerType type, void* data);
    int handleEventTouches(ScriptHandlerMgr::HandlerType type, void* data);
    // The type has to come as an argument here, since LuaEventMouseData holds just the event and
    // does not say which kind of handler is meant.
    int handleEventMouse(ScriptHandlerMgr::HandlerType type, void* data);

    LuaStack* _stack = nullptr;
};

}  // namespace cairn
