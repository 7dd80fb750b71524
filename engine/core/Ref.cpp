#include "core/Ref.h"

#include <atomic>

#include "core/AutoreleasePool.h"
#include "core/ScriptSupport.h"

namespace cairn {

namespace {
// Objects may be built on loader threads before they reach the main thread,
// so the id counter alone is atomic; the count itself is main-thread only.
std::atomic<unsigned int> g_lastObjectId{0};
}  // namespace

Ref::Ref() : _ID(++g_lastObjectId), _luaID(0), _scriptObject(nullptr), _rooted(false), _referenceCount(1) {}

Ref::~Ref() {
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (_luaID != 0) {
        if (engine) engine->removeScriptObjectByObject(this);
    } else if (engine && engine->getScriptType() == kScriptTypeJavascript) {
        engine->removeScriptObjectByObject(this);
    }
}

void Ref::release() {
    --_referenceCount;
    if (_referenceCount == 0) {
        ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
        if (engine && engine->getScriptType() == kScriptTypeJavascript) engine->onObjectFinalRelease(this);
        delete this;
    }
}

Ref* Ref::autorelease() {
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

}  // namespace cairn
