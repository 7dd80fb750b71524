/*
 * Keeps one script engine manager, made on first use, and the engine it owns. Replacing the engine
 * deletes the old one; after destroyInstance() the next getInstance() makes a manager with no
 * engine.
 */
#include "core/ScriptSupport.h"

namespace cairn {

namespace {
ScriptEngineManager* g_scriptEngineManager = nullptr;
}

ScriptEngineManager::~ScriptEngineManager() { delete _scriptEngine; }

ScriptEngineManager* ScriptEngineManager::getInstance() {
    if (!g_scriptEngineManager) g_scriptEngineManager = new ScriptEngineManager();
    return g_scriptEngineManager;
}

void ScriptEngineManager::destroyInstance() {
    delete g_scriptEngineManager;
    g_scriptEngineManager = nullptr;
}

void ScriptEngineManager::setScriptEngine(ScriptEngineProtocol* scriptEngine) {
    // Setting the current engine again must not delete it.
    if (_scriptEngine == scriptEngine) return;
    delete _scriptEngine;
    _scriptEngine = scriptEngine;
}

bool cc_assert_script_compatible(const char* msg) {
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    return engine && engine->handleAssert(msg);
}

}  // namespace cairn
