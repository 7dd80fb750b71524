/*
 * Argument and receiver checks, object pushing and class naming shared by the Lua wrappers. Failed
 * checks leave through luaL_error, which does not return, so the returns after it are never
 * reached.
 */
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"

namespace cairn {
namespace bindings {

int invalidArguments(lua_State* L, const char* wrapper) {
    return luaL_error(L, "invalid arguments in function '%s'", wrapper);
}

bool isUserdataOf(lua_State* L, int lo, const char* luaType) {
    tolua_Error err;
    return tolua_isusertype(L, lo, luaType, 0, &err) != 0;
}

void* checkedSelf(lua_State* L, const char* luaType, const char* wrapper, bool kwoText) {
    // A userdata emptied when its object died yields null here and gets the 'cobj' error, not the
    // type error.
    void* ptr = lua_gettop(L) >= 1 && lua_isuserdata(L, 1) ? tolua_tousertype(L, 1, nullptr) : nullptr;
    if (!ptr) {
        luaL_error(L, kwoText ? "invalid 'cobj' in function '%s' - KwoCrash" : "invalid 'cobj' in function '%s'",
                   wrapper);
        return nullptr;
    }
    // Fast path: the receiver's metatable is the class's own.
    if (lua_getmetatable(L, 1)) {
        luaL_getmetatable(L, luaType);
        bool exact = lua_rawequal(L, -1, -2) != 0;
        lua_pop(L, 2);
        if (exact) return ptr;
    }
    if (!isUserdataOf(L, 1, luaType)) {
        luaL_error(L, "invalid 'self' in function '%s': expected %s, got %s", wrapper, luaType, tolua_typename(L, 1));
        return nullptr;
    }
    return ptr;
}

void pushPlainUserdata(lua_State* L, void* ptr, const char* luaType) {
    luaL_getmetatable(L, luaType);
    // Exactly one value is pushed either way: nil stands in for a class that has no metatable.
    bool known = lua_istable(L, -1);
    lua_pop(L, 1);
    if (known)
        tolua_pushusertype(L, ptr, luaType);
    else
        lua_pushnil(L);
}

void recordClass(const char* typeName, const char* classKey, const char* luaType) {
    g_luaType[typeName] = luaType;
    g_typeCast[classKey] = luaType;
    // Overwriting an existing key leaves the map's size unchanged, so the size check in
    // getLuaTypeName would miss it and keep serving the old name.
    toluafix_luaTypeChanged();
}

}  // namespace bindings
}  // namespace cairn
