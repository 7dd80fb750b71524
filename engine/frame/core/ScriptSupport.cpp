/*
 * Connects engine objects to one replaceable script engine. A lazily created manager owns that
 * engine; the send functions wrap their arguments in a ScriptEvent and do nothing when no engine
 * is set. Handler entries tie a script handler number to an object's lifetime and hand the number
 * back when destroyed, and the scheduler kind adds the timer that Scheduler updates. Two hooks,
 * installed with the first engine, tell it when reference-counted objects go away.
 */
#include "core/ScriptSupport.h"

#include <cstring>
#include <new>

#include "core/Scheduler.h"

namespace cairn {

namespace {
ScriptEngineManager* g_scriptEngineManager = nullptr;
// Shared by every kind of handler entry; the first entry gets 1. Entries
// are made on the engine thread only.
int g_scriptHandlerEntryId = 0;

// Taking the array by reference makes sizeof give 64 and not a pointer's size. At most 63
// characters are copied over zeroed memory, so the result always ends in a zero: a name of 70
// characters keeps its first 63, and null gives an empty name.
void scriptSupportCopyName(char (&dst)[64], const char* src) {
    std::memset(dst, 0, sizeof dst);
    if (src) std::strncpy(dst, src, sizeof dst - 1);
}
}  // namespace

CommonScriptData::CommonScriptData(int inHandler, const char* inName, Ref* inSource, const char* inClassName)
    : handler(inHandler), eventSource(inSource) {
    scriptSupportCopyName(eventName, inName);
    scriptSupportCopyName(eventSourceClassName, inClassName);
}

ScriptHandlerEntry::ScriptHandlerEntry(int handler) : _handler(handler), _entryId(++g_scriptHandlerEntryId) {}

// Hands the handler back to the engine current at this moment, if there is one. Handler 0 means
// there is nothing to give back.
ScriptHandlerEntry::~ScriptHandlerEntry() {
    if (_handler != 0) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
            engine->removeScriptHandler(_handler);
        _handler = 0;
    }
}

SchedulerScriptHandlerEntry::SchedulerScriptHandlerEntry(int handler) : ScriptHandlerEntry(handler) {}

// The entry comes back autoreleased, so a caller that keeps it must retain it, as
// scheduleScriptFunc does. If init fails, nobody else holds the entry yet and it is deleted
// directly.
SchedulerScriptHandlerEntry* SchedulerScriptHandlerEntry::create(int handler, float interval, bool paused) {
    auto* entry = new (std::nothrow) SchedulerScriptHandlerEntry(handler);
    if (!entry) return nullptr;
    if (!entry->init(interval, paused)) {
        delete entry;
        return nullptr;
    }
    entry->autorelease();
    return entry;
}

bool SchedulerScriptHandlerEntry::init(float interval, bool paused) {
    // The entry owns the timer's creation reference and drops it in its destructor.
    _timer = new (std::nothrow) TimerScriptHandler();
    if (!_timer) return false;
    _timer->initWithScriptHandler(_handler, interval);
    _paused = paused;
    return true;
}

SchedulerScriptHandlerEntry::~SchedulerScriptHandlerEntry() { CC_SAFE_RELEASE(_timer); }

ScriptEngineManager::~ScriptEngineManager() { delete _scriptEngine; }

ScriptEngineManager* ScriptEngineManager::getInstance() {
    if (!g_scriptEngineManager) g_scriptEngineManager = new ScriptEngineManager();
    return g_scriptEngineManager;
}

// Tests the global pointer instead of calling getInstance, so an object destroyed after
// destroyInstance does not bring a new manager to life.
void ScriptEngineManager::plainObjectDestroyed(void* object, const char* typeName) {
    if (!g_scriptEngineManager || !g_scriptEngineManager->_scriptEngine) return;
    g_scriptEngineManager->_scriptEngine->removePlainScriptObject(object, typeName);
}

void ScriptEngineManager::destroyInstance() {
    delete g_scriptEngineManager;
    g_scriptEngineManager = nullptr;
}

namespace {

void scriptObjectDestroyed(Ref* object) {
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (!engine) return;
    // A Lua engine only follows objects it was given; others follow them all.
    if (object->_luaID != 0 || engine->getScriptType() == kScriptTypeJavascript)
        engine->removeScriptObjectByObject(object);
}

void scriptObjectFinalRelease(Ref* object) {
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (!engine) return;
    if (engine->getScriptType() == kScriptTypeJavascript) {
        engine->onObjectFinalRelease(object);
    } else if (object->_luaID != 0) {
        // The destructors about to run may call into scripts (a child's
        // cleanup handler): the script's handles on the object are dead
        // from here, not only once the last destructor has run.
        engine->removeScriptObjectByObject(object);
        // With the id cleared, scriptObjectDestroyed does not report the same object to this
        // engine a second time.
        object->_luaID = 0;
    }
}

}  // namespace

// Takes ownership of the engine and deletes the one before. The early return matters: setting the
// current engine again would otherwise delete it and keep a dangling pointer. Null removes the
// engine.
void ScriptEngineManager::setScriptEngine(ScriptEngineProtocol* scriptEngine) {
    if (_scriptEngine == scriptEngine) return;
    // Installed once: the hooks ask the manager for the current engine.
    static const bool hooksInstalled = [] {
        setRefScriptHooks(RefScriptHooks{&scriptObjectDestroyed, &scriptObjectFinalRelease});
        return true;
    }();
    (void)hooksInstalled;
    delete _scriptEngine;
    _scriptEngine = scriptEngine;
}

void ScriptEngineManager::sendNodeEventToLua(Node* node, int action) {
    // A node outliving the engine it was made under must not crash here.
    ScriptEngineProtocol* engine = getInstance()->getScriptEngine();
    if (!engine) return;
    // The data holds the address of the local parameter, so the engine has to read the value
    // before sendEvent returns.
    BasicScriptData data(node, &action);
    ScriptEvent event(kNodeEvent, &data);
    engine->sendEvent(&event);
}

// Nothing is sent while the engine reports a call coming from script. False means either that or a
// result of 0 from the engine.
bool ScriptEngineManager::sendNodeEventToScript(Node* node, int action) {
    ScriptEngineProtocol* engine = getInstance()->getScriptEngine();
    if (!engine || engine->isCalledFromScript()) return false;
    BasicScriptData data(node, &action);
    ScriptEvent event(kNodeEvent, &data);
    return engine->sendEvent(&event) != 0;
}

bool ScriptEngineManager::sendNodeEventToScriptExtended(Node* node, int action) {
    ScriptEngineProtocol* engine = getInstance()->getScriptEngine();
    if (!engine) return false;
    // Here the mark is used up: it suppresses this one event and is cleared, so the next event
    // goes through unless the mark is set again.
    if (engine->isCalledFromScript()) {
        engine->setCalledFromScript(false);
        return false;
    }
    BasicScriptData data(node, &action);
    ScriptEvent event(kNodeEvent, &data);
    return engine->sendEvent(&event) != 0;
}

bool ScriptEngineManager::sendActionEventToScript(Ref* action, int eventType, void* param) {
    ScriptEngineProtocol* engine = getInstance()->getScriptEngine();
    if (!engine) return false;
    ActionObjectScriptData data(action, &eventType, param);
    ScriptEvent event(kScriptActionEvent, &data);
    return engine->sendEvent(&event) != 0;
}

// True only if an engine is set and its handleAssert accepts the message; without an engine the
// answer is false.
bool cc_assert_script_compatible(const char* msg) {
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    return engine && engine->handleAssert(msg);
}

}  // namespace cairn
