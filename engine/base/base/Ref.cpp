#include "base/Ref.h"

#include <atomic>

#include "base/AutoreleasePool.h"
#include "base/WeakPtr.h"

namespace cairn {

namespace {
// Objects may be built on loader threads before they reach the main thread,
// so the id counter alone is atomic; the count itself is main-thread only.
std::atomic<unsigned int> g_lastObjectId{0};
RefScriptHooks g_scriptHooks;
RefLastReleaseHook g_lastReleaseHook = nullptr;
}  // namespace

void setRefScriptHooks(const RefScriptHooks& hooks) { g_scriptHooks = hooks; }

void setRefLastReleaseHook(RefLastReleaseHook hook) { g_lastReleaseHook = hook; }

Ref::Ref() : _ID(++g_lastObjectId), _luaID(0), _scriptObject(nullptr), _rooted(false), _referenceCount(1) {}

Ref::~Ref() {
    if (_watched) WeakPtrBase::objectDestroyed(this);
    if (g_scriptHooks.objectDestroyed) g_scriptHooks.objectDestroyed(this);
}

void Ref::release() {
    --_referenceCount;
    if (_referenceCount == 0) {
        if (_readAfterLastRelease && g_lastReleaseHook && g_lastReleaseHook(this)) return;
        if (g_scriptHooks.finalRelease) g_scriptHooks.finalRelease(this);
        delete this;
    }
}

Ref* Ref::autorelease() {
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

}  // namespace cairn
