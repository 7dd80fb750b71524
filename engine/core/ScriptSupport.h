#pragma once
// The engine's interface to the scripting layer. The core never calls Lua
// directly; it talks to the current script engine through this protocol.

namespace cairn {

class Ref;
class Node;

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

    enum class ConfigType { NONE, COCOSTUDIO };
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

private:
    ScriptEngineManager() = default;
    ScriptEngineProtocol* _scriptEngine = nullptr;
};

// Offers a failed assertion to the scripts; true when they handled it.
bool cc_assert_script_compatible(const char* msg);

}  // namespace cairn
