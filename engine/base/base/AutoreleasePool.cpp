/*
 * Defers releases through a stack of pools held by one global manager. A pool pushes itself when
 * built, and drains itself and pops the top entry when destroyed, so pools must be destroyed in
 * reverse order of creation.
 */
#include "base/AutoreleasePool.h"

#include <algorithm>

#include "base/Ref.h"

namespace cairn {

namespace {
PoolManager* g_poolManager = nullptr;
}

AutoreleasePool::AutoreleasePool(const std::string& name) : _name(name) {
    _managedObjectArray.reserve(150);
    PoolManager::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool() {
    clear();
    PoolManager::getInstance()->pop();
}

void AutoreleasePool::clear() {
    std::vector<Ref*> releasings;
    // A release may run a destructor that adds to this pool; looping over the swapped-out list
    // keeps the iterators valid.
    releasings.swap(_managedObjectArray);
    for (Ref* obj : releasings) obj->release();
}

bool AutoreleasePool::contains(Ref* object) const {
    return std::find(_managedObjectArray.begin(), _managedObjectArray.end(), object) != _managedObjectArray.end();
}

PoolManager* PoolManager::getInstance() {
    if (!g_poolManager) {
        // Set before the first pool is made, whose constructor calls getInstance and would
        // otherwise recurse without end.
        g_poolManager = new PoolManager();
        // The first pool pushes itself onto the new manager.
        new AutoreleasePool("cairn autorelease pool");
    }
    return g_poolManager;
}

void PoolManager::destroyInstance() {
    // The pointer stays set during the delete because the dying pools call getInstance to pop
    // themselves.
    delete g_poolManager;
    g_poolManager = nullptr;
}

PoolManager::PoolManager() { _releasePoolStack.reserve(10); }

PoolManager::~PoolManager() {
    while (!_releasePoolStack.empty()) {
        // The pool's destructor drains it and pops it off this stack.
        delete _releasePoolStack.back();
    }
}

void PoolManager::pop() {
    if (!_releasePoolStack.empty()) _releasePoolStack.pop_back();
}

bool PoolManager::isObjectInPools(Ref* object) const {
    for (const AutoreleasePool* pool : _releasePoolStack)
        if (pool->contains(object)) return true;
    return false;
}

}  // namespace cairn
