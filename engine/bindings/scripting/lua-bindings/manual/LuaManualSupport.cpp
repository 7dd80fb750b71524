/*
 * Gives hand-written bindings their shared groundwork: class tables are patched through the Lua
 * registry, arguments are checked and converted, and native code finds its way back to the running
 * engine. The functions that leave Lua values untouched by contract restore the stack height
 * before they return, so they can be called in the middle of a binding.
 */
#include "scripting/lua-bindings/manual/LuaManualSupport.h"

#include <climits>
#include <cmath>

#include "core/ScriptSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "base/MathBase.h"

namespace cairn {
namespace manual {

void installFunctions(lua_State* L, const char* luaType, std::initializer_list<Function> functions) {
    lua_pushstring(L, luaType);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        for (const Function& f : functions) {
            lua_pushstring(L, f.name);
            lua_pushcfunction(L, f.function);
            // With the name and the function on top, the class table sits at -3; the raw set
            // bypasses any __newindex of the class.
            lua_rawset(L, -3);
        }
    }
    lua_pop(L, 1);
}

std::string toString(lua_State* L, int index) {
    if (lua_gettop(L) < index || !lua_isstring(L, index)) return std::string();
    size_t length = 0;
    // For a number, lua_tolstring also changes the stack slot itself into a string, so do not use
    // this on a key during a lua_next walk.
    const char* s = lua_tolstring(L, index, &length);
    return s ? std::string(s, length) : std::string();
}

int toInt(lua_Number value) {
    // NaN must be caught first: it compares false with both limits and would fall through to the
    // cast. Otherwise 3.9 gives 3 and 1e10 gives INT_MAX.
    if (std::isnan(value)) return 0;
    if (value >= static_cast<lua_Number>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<lua_Number>(INT_MIN)) return INT_MIN;
    return cairn::saturatingCast<int>(value);
}

unsigned int toUnsigned(lua_Number value) {
    if (std::isnan(value) || value <= 0) return 0;
    if (value >= static_cast<lua_Number>(UINT_MAX)) return UINT_MAX;
    return cairn::saturatingCast<unsigned int>(value);
}

LuaEngine* currentLuaEngine() {
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (!engine || engine->getScriptType() != kScriptTypeLua) return nullptr;
    return static_cast<LuaEngine*>(engine);
}

void releaseHandler(int handler) {
    if (handler == 0) return;
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
        engine->removeScriptHandler(handler);
}

void emptyPlainUserdata(lua_State* L, void* object, const char* luaType) {
    if (!L || !object) return;
    int top = lua_gettop(L);
    // tolua++ keeps one ubox per class hierarchy (in the metatable) or the
    // registry's shared one.
    luaL_getmetatable(L, luaType);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, -2);
    } else {
        lua_pushnil(L);
    }
    // Reached with nil when the class has no metatable or no box of its own; that nil is popped so
    // the registry's box takes its place.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, LUA_REGISTRYINDEX);
    }
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, object);
        lua_rawget(L, -2);
        if (lua_isuserdata(L, -1)) {
            void** slot = static_cast<void**>(lua_touserdata(L, -1));
            if (slot) *slot = nullptr;
        }
        lua_pop(L, 1);
        // The entry is keyed by address, so leaving it would hand the emptied userdata to a new
        // object allocated at the same place.
        lua_pushlightuserdata(L, object);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_settop(L, top);
}

bool argumentsOk(lua_State* L, const char* kinds, tolua_Error* err) {
    int lo = 1;
    // For "so" and a single string, index 1 passes as a string, the absent index 2 passes as
    // optional, and lo ends at 3, where nothing may stand.
    for (const char* k = kinds; *k; ++k, ++lo) {
        bool ok = false;
        switch (*k) {
            case 'n':
                ok = tolua_isnumber(L, lo, 0, err);
                break;
            case 'o':
                ok = tolua_isnumber(L, lo, 1, err);
                break;
            case 's':
                ok = tolua_isstring(L, lo, 0, err);
                break;
            case 't':
                ok = tolua_istable(L, lo, 0, err);
                break;
            case 'b':
                ok = tolua_isboolean(L, lo, 0, err);
                break;
            default:
                break;
        }
        if (!ok) return false;
    }
    return tolua_isnoobj(L, lo, err);
}

}  // namespace manual
}  // namespace cairn
