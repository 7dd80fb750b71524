/*
 * Calls script functions by id on the Lua stack, turns call arguments into plain values and reads
 * the bundle's Info file for the services. Answering and releasing are separate steps, because a
 * function id stays retained until it is released. Missing input comes back as false, zero or an
 * empty map rather than as an error.
 */
#include "ShellServices.h"

#include <exception>
#include <iterator>

#include "AdjustUtils.h"
#include "AppStoreUtils.h"
#include "Ext.h"
#include "FaceBookUtils.h"
#include "LuaCallFunKit.h"
#include "Reachability.h"
#include "TapDBUtils.h"
#include "TopOnManager.h"
#include "base/FileOpen.h"
#include "base/Log.h"
#include "base/PropertyList.h"
#include "director/Director.h"
#include "core/Scheduler.h"
#include "platform/Bundle.h"
#include "scripting/lua-bindings/manual/LuaBridge.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

namespace cairn {
namespace shell {

void registerShellServices() {
    AppStoreUtils::registerClass();
    TopOnManager::registerClass();
    FaceBookUtils::registerClass();
    AdjustUtils::registerClass();
    TapDBUtils::registerClass();
    LuaCallFunKit::registerClass();
    Reachability::registerClass();
}

bool answer(int functionId, const std::string& text) {
    LuaStack* stack = LuaBridge::getStack();
    lua_State* L = LuaBridge::getLuaState();
    // The stack and the state must belong together; otherwise the text would be pushed on one Lua
    // state and the top restored on another.
    if (!stack || !L || stack->getLuaState() != L) return false;
    int top = lua_gettop(L);
    if (LuaBridge::pushLuaFunctionById(functionId) == 0) return false;
    stack->pushString(text.c_str(), static_cast<int>(text.size()));
    stack->executeFunction(1);
    // The bridge leaves its id table below the function.
    lua_settop(L, top);
    return true;
}

void release(int functionId) { LuaBridge::releaseLuaFunctionById(functionId); }

void answerAndRelease(int functionId, const std::string& text) {
    // The release follows whether or not the call was made, so the id's retain is dropped either
    // way.
    answer(functionId, text);
    release(functionId);
}

int intArg(const ValueMap& args, const char* key) {
    auto it = args.find(key);
    if (it == args.end()) return 0;
    return it->second.asInt();
}

bool hasArg(const ValueMap& args, const char* key) {
    auto it = args.find(key);
    return it != args.end() && !it->second.isNull();
}

bool textArg(const ValueMap& args, const char* key, std::string& out) {
    auto it = args.find(key);
    // On false, out keeps what it held, so a caller that reuses one string must clear it first.
    if (it == args.end() || it->second.isNull()) return false;
    out = ext::describe(it->second);
    return true;
}

double doubleArg(const ValueMap& args, const char* key) {
    auto it = args.find(key);
    if (it == args.end()) return 0.0;
    return it->second.asDouble();
}

ValueMap infoPlistFile() {
    std::string path = os::Bundle::main().pathForResource("Info", "plist", "");
    if (path.empty()) return ValueMap();
    std::string bytes;
    os::readWholeFile(path, "ShellServices", &bytes);
    Value root;
    // Parsing runs just for non-empty bytes and the type is looked at after a successful parse, so
    // root is a map once asValueMap is reached.
    if (bytes.empty() || !os::plist::parse(bytes.data(), bytes.size(), root) || root.getType() != Value::Type::MAP)
        return ValueMap();
    return root.asValueMap();
}

bool plistText(const ValueMap& plist, const char* key, std::string& out) { return textArg(plist, key, out); }

void guarded(const char* operation, const std::function<void()>& body) {
    // Exceptions not derived from std::exception pass through to the caller.
    try {
        body();
    } catch (const std::exception& e) {
        log("%s: exception dropped: %s", operation, e.what());
    }
}

void runOnMainThread(std::function<void()> fn) {
    // fn may run after this call has returned, so what it captures must live until then.
    Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(fn));
}

}  // namespace shell
}  // namespace cairn
