/*
 * Holds a mutex-guarded two-level map from class name to selector to method, filled by
 * registration and read by lookup.
 */
#include "scripting/lua-bindings/manual/LuaBridgeClasses.h"

namespace cairn {

NativeClassRegistry& NativeClassRegistry::getInstance() {
    static NativeClassRegistry registry;
    return registry;
}

void NativeClassRegistry::registerMethod(const std::string& className, const std::string& selector,
                                         BridgeReturn returns, Method method) {
    std::lock_guard<std::mutex> lock(_mutex);
    // Creates the class on its first method; registering the same selector again replaces the
    // earlier entry.
    _classes[className][selector] = Entry{returns, std::move(method)};
}

void NativeClassRegistry::unregisterClass(const std::string& className) {
    std::lock_guard<std::mutex> lock(_mutex);
    _classes.erase(className);
}

bool NativeClassRegistry::hasClass(const std::string& className) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _classes.count(className) != 0;
}

// Copies the method out under the lock, so the caller can run it after the lock is gone, even if
// the class is unregistered meanwhile. On false the outputs are untouched.
bool NativeClassRegistry::find(const std::string& className, const std::string& selector, BridgeReturn& returns,
                               Method& method) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto c = _classes.find(className);
    if (c == _classes.end()) return false;
    auto m = c->second.find(selector);
    if (m == c->second.end()) return false;
    returns = m->second.returns;
    method = m->second.method;
    return true;
}

}  // namespace cairn
