/*
 * Keeps, for each object address, a list of (kind, handler id) pairs and gives ids back to the
 * script engine when they are replaced or removed. The map is changed before an id is released,
 * since a release can lead back into this registry.
 */
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"

#include <new>

#include "base/Ref.h"
#include "core/ScriptSupport.h"

namespace cairn {

namespace {
ScriptHandlerMgr* s_scriptHandlerMgr = nullptr;

// The id 0 stands for no handler, as in getObjectHandler, and is never passed to the engine.
void scriptHandlerMgrRelease(int handler) {
    if (handler == 0) return;
    // The current script engine is the Lua engine whenever handlers exist.
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (engine) engine->removeScriptHandler(handler);
}
}  // namespace

ScriptHandlerMgr* ScriptHandlerMgr::getInstance() {
    if (!s_scriptHandlerMgr) s_scriptHandlerMgr = new (std::nothrow) ScriptHandlerMgr();
    return s_scriptHandlerMgr;
}

void ScriptHandlerMgr::addObjectHandler(void* object, int handler, HandlerType handlerType) {
    if (!object) return;
    removeObjectHandler(object, handlerType);
    _mapObjectHandlers[object].emplace_back(handlerType, handler);
}

void ScriptHandlerMgr::followObject(Ref* object) {
    // An id that is already set is kept.
    if (object && object->_luaID == 0) object->_luaID = static_cast<int>(object->_ID);
}

void ScriptHandlerMgr::removeObjectHandler(void* object, HandlerType handlerType) {
    if (!object || _mapObjectHandlers.empty()) return;
    auto it = _mapObjectHandlers.find(object);
    if (it == _mapObjectHandlers.end()) return;
    auto& pairs = it->second;
    for (auto p = pairs.begin(); p != pairs.end(); ++p) {
        if (p->first == handlerType) {
            int handler = p->second;
            // The pair goes before the release, and the loop is left right after it, because
            // erasing has made p invalid.
            pairs.erase(p);
            scriptHandlerMgrRelease(handler);
            return;
        }
    }
}

int ScriptHandlerMgr::getObjectHandler(void* object, HandlerType handlerType) {
    if (!object || _mapObjectHandlers.empty()) return 0;
    auto it = _mapObjectHandlers.find(object);
    if (it == _mapObjectHandlers.end()) return 0;
    for (const auto& p : it->second) {
        if (p.first == handlerType) return p.second;
    }
    return 0;
}

void ScriptHandlerMgr::removeObjectAllHandlers(void* object) {
    if (!object || _mapObjectHandlers.empty()) return;
    auto it = _mapObjectHandlers.find(object);
    if (it == _mapObjectHandlers.end()) return;
    // Erase first: releasing a handler may destroy objects that call back
    // into the registry.
    VecHandlerPairs pairs = std::move(it->second);
    _mapObjectHandlers.erase(it);
    for (const auto& p : pairs) scriptHandlerMgrRelease(p.second);
}

// An object without pairs gets 10000, and the next call then gives 10001: the kind follows from
// the last pair in the list. The pair is appended, so no earlier handler is released here.
ScriptHandlerMgr::HandlerType ScriptHandlerMgr::addCustomHandler(void* object, int handler) {
    auto& pairs = _mapObjectHandlers[object];
    HandlerType kind = HandlerType::EVENT_CUSTOM_BEGAN;
    if (!pairs.empty()) kind = static_cast<HandlerType>(static_cast<int>(pairs.back().first) + 1);
    pairs.emplace_back(kind, handler);
    return kind;
}

}  // namespace cairn
