#pragma once
// The Lua-to-native bridge ("LuaObjcBridge" in Lua):
// LuaObjcBridge.callStaticMethod(className, methodName, args) calls a class
// method registered in NativeClassRegistry and gives (true, result) or
// (false, error code). Lua functions in the top level of `args` travel as
// function ids (LuaBridge).
#include <string>

#include "base/Value.h"

struct lua_State;

namespace cairn {

class LuaObjcBridge {
public:
    enum ErrorCode {
        kLuaBridgeErrorInvalidParameters = -1,
        kLuaBridgeErrorClassNotFound = -2,
        kLuaBridgeErrorMethodNotFound = -3,
        kLuaBridgeErrorExceptionOccurred = -4,
        kLuaBridgeErrorMethodSignature = -5,
    };

    // Remembers the state and registers the global table "LuaObjcBridge".
    static int luaopen_luaoc(lua_State* L);
    static int callStaticMethod(lua_State* L);

    // Calls the Lua global `functionName` with one text; its result as an
    // int, -1 when the global is not a function, the negated error code of
    // a failed call. The stack is left as it was.
    static int callLuaGlobalFunctionWithString(const char* functionName, const char* text);

    // Fills a dictionary from the table at the top of the stack and stores
    // it in `target` under `key`. Functions are not passed below the top
    // level.
    static void copyTableToDictionary(lua_State* L, ValueMap& target, const std::string& key);
    // Pushes one Lua value for a native object (NONE pushes nil).
    static void pushValue(lua_State* L, const Value& value);
};

}  // namespace cairn
