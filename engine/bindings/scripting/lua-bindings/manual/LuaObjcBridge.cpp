/*
 * Lets Lua scripts call class methods held in NativeClassRegistry and lets native code call a
 * global Lua function. A script call is checked, its argument table is turned into a ValueMap, the
 * registered method runs, and its Value goes back to Lua as the second of two results. Nested
 * tables make the filling of a dictionary and the copying of a table call each other, one level
 * per turn. The state used for calls into Lua is the one remembered when the bridge was opened, so
 * that step comes first.
 */
#include "scripting/lua-bindings/manual/LuaObjcBridge.h"

#include <cmath>
#include <exception>

#include "base/Log.h"
#include "base/MathBase.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBridge.h"
#include "scripting/lua-bindings/manual/LuaBridgeClasses.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace cairn {
namespace luaobjc_bridge {

// Keys are texts; a number key is read through a copy so that lua_next
// still sees the number.
bool bridgeKeyText(lua_State* L, int keyIndex, std::string& out) {
    int type = lua_type(L, keyIndex);
    // A key of another type, such as a boolean, makes the caller skip the whole entry.
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return false;
    lua_pushvalue(L, keyIndex);
    size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    if (s) out.assign(s, len);
    lua_pop(L, 1);
    return s != nullptr;
}

// Numbers keep their value: whole numbers that fit become 32-bit integers
// (function ids, amounts in units), anything else a double.
Value bridgeNumberValue(lua_Number n) {
    // 3.0 becomes the integer 3, while 2.5 and 3000000000.0 stay doubles. NaN fails the floor
    // comparison and the infinities fail the range test, so these reach the double as well.
    if (std::floor(n) == n && n >= -2147483648.0 && n <= 2147483647.0) return Value(cairn::saturatingCast<int>(n));
    return Value(static_cast<double>(n));
}

// tableIndex must be absolute: lua_next pushes a key and a value, which would shift a relative
// index. The number key 1 and the text key "1" share one entry, and the one visited later wins.
// Values of a type without a case, such as userdata, are left out.
void bridgeFillDictionary(lua_State* L, int tableIndex, ValueMap& dict, bool topLevel) {
    lua_pushnil(L);
    while (lua_next(L, tableIndex) != 0) {
        std::string key;
        if (bridgeKeyText(L, -2, key)) {
            switch (lua_type(L, -1)) {
                case LUA_TBOOLEAN:
                    dict[key] = Value(lua_toboolean(L, -1) != 0);
                    break;
                case LUA_TNUMBER:
                    dict[key] = bridgeNumberValue(lua_tonumber(L, -1));
                    break;
                case LUA_TSTRING: {
                    size_t len = 0;
                    const char* s = lua_tolstring(L, -1, &len);
                    dict[key] = Value(std::string(s, len));
                    break;
                }
                case LUA_TTABLE:
                    LuaObjcBridge::copyTableToDictionary(L, dict, key);
                    break;
                case LUA_TFUNCTION:
                    // Below the top level a function is dropped without being retained, so no id
                    // is created for it.
                    if (topLevel) dict[key] = Value(LuaBridge::retainLuaFunction(L, -1));
                    break;
                default:
                    break;
            }
        }
        // Removes the value but keeps the key, which lua_next needs to find the following entry.
        lua_pop(L, 1);
    }
}

// Pushes exactly one value for each listed return kind, because callStaticMethod promises Lua two
// results. A method registered as Double gives nil and a log line; Float is the kind that delivers
// a number with a fraction.
void bridgePushResult(lua_State* L, BridgeReturn returns, const Value& result) {
    switch (returns) {
        case BridgeReturn::Void:
            lua_pushnil(L);
            break;
        case BridgeReturn::Object:
            LuaObjcBridge::pushValue(L, result);
            break;
        case BridgeReturn::Boolean:
            lua_pushboolean(L, result.asBool());
            break;
        case BridgeReturn::Integer:
            lua_pushinteger(L, result.asInt());
            break;
        case BridgeReturn::Float:
            lua_pushnumber(L, result.asDouble());
            break;
        case BridgeReturn::Double:
            log("not support return type = %s", "d");
            lua_pushnil(L);
            break;
    }
}

}  // namespace luaobjc_bridge

using namespace luaobjc_bridge;

int LuaObjcBridge::luaopen_luaoc(lua_State* L) {
    LuaBridge::setLuaState(L);
    lua_newtable(L);
    lua_pushcfunction(L, LuaObjcBridge::callStaticMethod);
    // The function is on top and the table just below it, hence -2; the call pops the function and
    // leaves the table for lua_setglobal.
    lua_setfield(L, -2, "callStaticMethod");
    lua_setglobal(L, "LuaObjcBridge");
    return 0;
}

// The third argument must be present even when it is nil, since the count has to be 3. Checks run
// in a fixed order: parameters, class, empty method name, then the lookup. A non-empty name that
// the registry does not know therefore answers -5, and -3 is left for the empty name.
int LuaObjcBridge::callStaticMethod(lua_State* L) {
    if (lua_gettop(L) != 3 || !lua_isstring(L, -3) || !lua_isstring(L, -2)) {
        lua_pushboolean(L, 0);
        lua_pushinteger(L, kLuaBridgeErrorInvalidParameters);
        return 2;
    }
    const char* className = lua_tostring(L, -3);
    const char* methodName = lua_tostring(L, -2);
    if (!className || !methodName) {
        lua_pushboolean(L, 0);
        lua_pushinteger(L, kLuaBridgeErrorInvalidParameters);
        return 2;
    }
    NativeClassRegistry& registry = NativeClassRegistry::getInstance();
    if (!registry.hasClass(className)) {
        lua_pushboolean(L, 0);
        lua_pushinteger(L, kLuaBridgeErrorClassNotFound);
        return 2;
    }
    if (*methodName == '\0') {
        lua_pushboolean(L, 0);
        lua_pushinteger(L, kLuaBridgeErrorMethodNotFound);
        return 2;
    }
    bool hasTable = lua_istable(L, -1);
    std::string selector = methodName;
    // As in Objective-C selectors, a colon marks a method that takes an argument: "pay" called
    // with a table is looked up as "pay:", and without one as "pay".
    if (hasTable) selector += ":";
    BridgeReturn returns = BridgeReturn::Void;
    NativeClassRegistry::Method method;
    if (!registry.find(className, selector, returns, method)) {
        lua_pushboolean(L, 0);
        lua_pushinteger(L, kLuaBridgeErrorMethodSignature);
        return 2;
    }

    ValueMap args;
    if (hasTable) bridgeFillDictionary(L, 3, args, true);
    // Taken after the dictionary is filled, so both the normal and the failing path can drop
    // whatever the method left on the stack before the two results are pushed.
    int top = lua_gettop(L);
    Value result;
    try {
        result = method(args);
    } catch (const std::exception& e) {
        lua_settop(L, top);
        log("EXCEPTION THROW: %s", e.what());
        lua_pushboolean(L, 0);
        lua_pushinteger(L, kLuaBridgeErrorExceptionOccurred);
        return 2;
    }
    // Answers made during the call may leave bridge tables behind.
    lua_settop(L, top);
    lua_pushboolean(L, 1);
    bridgePushResult(L, returns, result);
    return 2;
}

int LuaObjcBridge::callLuaGlobalFunctionWithString(const char* functionName, const char* text) {
    lua_State* L = LuaBridge::getLuaState();
    LuaStack* stack = LuaStack::stackOf(L);
    // A missing state gives a null stack, so this test also guards the uses of L below.
    if (!stack || !functionName) return -1;
    int top = lua_gettop(L);
    lua_getglobal(L, functionName);
    int result = -1;
    if (lua_isfunction(L, -1)) {
        if (text)
            lua_pushstring(L, text);
        else
            lua_pushnil(L);
        const int error = stack->callFunction(
            1, 1,
            [&result](lua_State* S, int) {
                // The answer as an int, clamped (NaN as 0): never a cast of a
                // double an int cannot hold. Not a number answers 0.
                result = 0;
                luaval_to_int32(S, -1, &result, "LuaObjcBridge");
            },
            LuaStack::CallReport::Quiet);
        // A runtime error, LUA_ERRRUN (2), is returned as -2. A Lua function may itself answer
        // with a negative number, so the result alone does not tell the two apart.
        if (error != 0) result = -error;
    }
    lua_settop(L, top);
    return result;
}

void LuaObjcBridge::copyTableToDictionary(lua_State* L, ValueMap& target, const std::string& key) {
    ValueMap dict;
    // The table is on top, and its height serves as the absolute index that bridgeFillDictionary
    // requires.
    bridgeFillDictionary(L, lua_gettop(L), dict, false);
    target[key] = Value(std::move(dict));
}

void LuaObjcBridge::pushValue(lua_State* L, const Value& value) {
    switch (value.getType()) {
        case Value::Type::NONE:
            lua_pushnil(L);
            break;
        case Value::Type::BOOLEAN:
            lua_pushboolean(L, value.asBool());
            break;
        case Value::Type::BYTE:
        case Value::Type::INTEGER:
            lua_pushinteger(L, value.asInt());
            break;
        case Value::Type::UNSIGNED:
            // Passed as a number, so that a value above the int range, such as 3000000000, stays
            // positive.
            lua_pushnumber(L, value.asUnsignedInt());
            break;
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE:
            lua_pushnumber(L, value.asDouble());
            break;
        case Value::Type::STRING: {
            const std::string s = value.asString();
            lua_pushlstring(L, s.data(), s.size());
            break;
        }
        case Value::Type::MAP: {
            lua_newtable(L);
            for (const auto& kv : value.asValueMap()) {
                lua_pushlstring(L, kv.first.data(), kv.first.size());
                // Recurses for nested maps and relies on one value being pushed per call;
                // otherwise lua_rawset would not find the table at -3.
                pushValue(L, kv.second);
                lua_rawset(L, -3);
            }
            break;
        }
        // Types without a case of their own reach Lua as their description text, not as a table.
        default: {
            const std::string d = value.getDescription();
            lua_pushlstring(L, d.data(), d.size());
            break;
        }
    }
}

}  // namespace cairn
