#pragma once
// The engine's interface to the scripting layer. The core never calls Lua
// directly; it talks to the current script engine through this protocol.

#include <vector>

#include "base/Ref.h"

namespace cairn {

class Node;
class Touch;
class Event;
class TimerScriptHandler;

enum ccScriptType {
    kScriptTypeNone = 0,
    kScriptTypeLua = 1,
    kScriptTypeJavascript = 2,
};

enum ScriptEventType {
    kNodeEvent = 0,
    kMenuClickedEvent = 1,
    kCallFuncEvent = 2,
    kScheduleEvent = 3,
    kTouchEvent = 4,
    kTouchesEvent = 5,
    kKeypadEvent = 6,
    kAccelerometerEvent = 7,
    kControlEvent = 8,
    kCommonEvent = 9,
    kComponentEvent = 10,
    kRestartGame = 11,
    kScriptActionEvent = 12,
};

struct ScriptEvent {
    ScriptEventType type;
    void* data;
    ScriptEvent(ScriptEventType inType, void* inData) : type(inType), data(inData) {}
};

// Data records carried by script events. Every pointer may be null.

// Node events (the value points to the action code) and the handler-kind
// calls of the listener and delegate classes.
struct BasicScriptData {
    void* nativeObject;
    void* value;
    BasicScriptData(void* inObject, void* inValue = nullptr) : nativeObject(inObject), value(inValue) {}
};

// Script timers and node updates driven by a Lua handler.
struct SchedulerScriptData {
    int handler;
    float elapse;
    void* node;
    SchedulerScriptData(int inHandler, float inElapse, void* inNode = nullptr)
        : handler(inHandler), elapse(inElapse), node(inNode) {}
};

// Phase: 0 began, 1 moved, 2 ended, 3 cancelled.
struct TouchScriptData {
    int actionType;
    void* nativeObject;
    Touch* touch;
    Event* event;
    TouchScriptData(int inActionType, void* inObject, Touch* inTouch, Event* inEvent)
        : actionType(inActionType), nativeObject(inObject), touch(inTouch), event(inEvent) {}
};

struct TouchesScriptData {
    int actionType;
    void* nativeObject;
    const std::vector<Touch*>& touches;
    Event* event;
    TouchesScriptData(int inActionType, void* inObject, const std::vector<Touch*>& inTouches, Event* inEvent)
        : actionType(inActionType), nativeObject(inObject), touches(inTouches), event(inEvent) {}
};

struct KeypadScriptData {
    int actionType;
    void* nativeObject;
    KeypadScriptData(int inActionType, void* inObject) : actionType(inActionType), nativeObject(inObject) {}
};

// Events of edit boxes, network objects and the like. Names longer than 63
// bytes are cut, never overrun.
struct CommonScriptData {
    int handler;
    char eventName[64];
    Ref* eventSource;
    char eventSourceClassName[64];
    CommonScriptData(int inHandler, const char* inName, Ref* inSource = nullptr, const char* inClassName = nullptr);
};

// Action events for script engines that follow actions themselves.
struct ActionObjectScriptData {
    void* nativeObject;
    int* eventType;
    void* param;
    ActionObjectScriptData(void* inObject, int* inEventType, void* inParam)
        : nativeObject(inObject), eventType(inEventType), param(inParam) {}
};

// A Lua function kept by the engine under a handler id, with an entry id
// of its own that the scripts use to refer to the entry.
class ScriptHandlerEntry : public Ref {
public:
    ~ScriptHandlerEntry() override;

    int getHandler() const { return _handler; }
    int getEntryId() const { return _entryId; }

protected:
    explicit ScriptHandlerEntry(int handler);

    int _handler;
    int _entryId;
};

// One script timer of the Scheduler (scheduleScriptFunc).
class SchedulerScriptHandlerEntry : public ScriptHandlerEntry {
public:
    static SchedulerScriptHandlerEntry* create(int handler, float interval, bool paused);
    ~SchedulerScriptHandlerEntry() override;

    TimerScriptHandler* getTimer() const { return _timer; }
    bool isPaused() const { return _paused; }
    void markedForDeletion() { _markedForDeletion = true; }
    bool isMarkedForDeletion() const { return _markedForDeletion; }

private:
    explicit SchedulerScriptHandlerEntry(int handler);
    bool init(float interval, bool paused);

    TimerScriptHandler* _timer = nullptr;
    bool _paused = false;
    bool _markedForDeletion = false;
};

class ScriptEngineProtocol {
public:
    ScriptEngineProtocol() = default;
    virtual ~ScriptEngineProtocol() = default;

    virtual ccScriptType getScriptType() { return kScriptTypeNone; }

    // Notifications nothing in this system sends; engines may ignore them.
    virtual void retainScriptObject(Ref* /*owner*/, Ref* /*target*/) {}
    virtual void rootScriptObject(Ref* /*target*/) {}
    virtual void unrootScriptObject(Ref* /*target*/) {}
    virtual void releaseScriptObject(Ref* /*owner*/, Ref* /*target*/) {}
    virtual void releaseAllChildrenRecursive(Node* /*node*/) {}
    virtual void releaseAllNativeRefs(Ref* /*owner*/) {}

    // The object is being destroyed: forget its script side.
    virtual void removeScriptObjectByObject(Ref* object) = 0;
    // A plain (not reference-counted) object that scripts may hold is being
    // destroyed; `typeName` is the typeid name of its bound root class.
    virtual void removePlainScriptObject(void* /*object*/, const char* /*typeName*/) {}
    virtual void removeScriptHandler(int handler) = 0;
    virtual int reallocateScriptHandler(int handler) = 0;
    virtual int executeString(const char* codes) = 0;
    virtual int executeScriptFile(const char* filename) = 0;
    virtual int executeGlobalFunction(const char* functionName) = 0;
    // Non-zero means handled.
    virtual int sendEvent(ScriptEvent* evt) = 0;
    // True means the scripts handled the failed assertion.
    virtual bool handleAssert(const char* msg) = 0;

    virtual void setCalledFromScript(bool /*callFromScript*/) {}
    virtual bool isCalledFromScript() { return false; }

    enum class ConfigType { NONE, STUDIO };
    virtual bool parseConfig(ConfigType type, const char* str) = 0;

    virtual void rootObject(Ref* /*obj*/) {}
    virtual void unrootObject(Ref* /*obj*/) {}
    virtual void onObjectFinalRelease(Ref* /*obj*/) {}
    virtual void onTransitionExit() {}
};

// Holder of the current script engine (owned).
class ScriptEngineManager {
public:
    ~ScriptEngineManager();
    static ScriptEngineManager* getInstance();
    static void destroyInstance();

    ScriptEngineProtocol* getScriptEngine() { return _scriptEngine; }
    void setScriptEngine(ScriptEngineProtocol* scriptEngine);

    static void sendNodeEventToLua(Node* node, int action);
    static bool sendNodeEventToScript(Node* node, int action);
    static bool sendNodeEventToScriptExtended(Node* node, int action);
    static bool sendActionEventToScript(Ref* action, int eventType, void* param);
    // Tells the current engine, if any, that a plain object dies; never
    // makes the manager.
    static void plainObjectDestroyed(void* object, const char* typeName);

private:
    ScriptEngineManager() = default;
    ScriptEngineProtocol* _scriptEngine = nullptr;
};

// Offers a failed assertion to the scripts; true when they handled it.
bool cc_assert_script_compatible(const char* msg);

}  // namespace cairn
