#pragma once
// The native classes the scripts may call through LuaObjcBridge. Only what
// is registered here is callable: a class by name, and its class methods by
// selector ("isExistNetwork" takes nothing, "http:" takes one dictionary).
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "base/Value.h"

namespace cairn {

// How the bridge hands a method's result back to Lua, as the method
// declares it.
enum class BridgeReturn {
    Void,     // nil
    Object,   // the Value converted: text, boolean, number, table; nil for NONE
    Boolean,  // the Value read as a boolean
    Integer,  // the Value read as a 32-bit integer
    Float,    // the Value read as a number
    Double,   // not handed to scripts: logged as unsupported, nil
};

class NativeClassRegistry {
public:
    // `args` is the dictionary made from the script's table (empty for
    // selectors without ":"); the method may change it.
    using Method = std::function<Value(ValueMap& args)>;

    static NativeClassRegistry& getInstance();

    void registerMethod(const std::string& className, const std::string& selector, BridgeReturn returns, Method method);
    void unregisterClass(const std::string& className);

    bool hasClass(const std::string& className) const;
    // False when the class does not answer the selector.
    bool find(const std::string& className, const std::string& selector, BridgeReturn& returns, Method& method) const;

private:
    struct Entry {
        BridgeReturn returns;
        Method method;
    };
    mutable std::mutex _mutex;
    std::map<std::string, std::map<std::string, Entry>> _classes;
};

}  // namespace cairn
