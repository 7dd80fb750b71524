#include "scripting/lua-bindings/manual/tolua_fix.h"

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "base/Log.h"
#include "base/Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"

std::unordered_map<std::string, std::string> g_luaType;
std::unordered_map<std::string, std::string> g_typeCast;

namespace {
// Handler ids are process-wide so that an id never names two functions,
// even across Lua states.
int s_toluafix_lastFunctionId = 0;

void toluafix_newRegistryTable(lua_State* L, const char* name) {
    lua_pushstring(L, name);
    lua_rawget(L, LUA_REGISTRYINDEX);
    bool exists = lua_istable(L, -1);
    lua_pop(L, 1);
    if (exists) return;
    lua_pushstring(L, name);
    lua_newtable(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Pushes the ubox of the class metatable `type` (or the registry's).
void toluafix_pushUbox(lua_State* L, const char* type) {
    luaL_getmetatable(L, type);  // mt
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, -2);  // mt ubox
        lua_remove(L, -2);  // ubox
    } else {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, LUA_REGISTRYINDEX);
    }
}
}  // namespace

void toluafix_open(lua_State* L) {
    toluafix_newRegistryTable(L, TOLUA_REFID_PTR_MAPPING);
    toluafix_newRegistryTable(L, TOLUA_REFID_TYPE_MAPPING);
    toluafix_newRegistryTable(L, TOLUA_REFID_FUNCTION_MAPPING);
    toluafix_newRegistryTable(L, TOLUA_VALUE_ROOT);
}

namespace {
// Lookups cached by the identity of the dynamic type, so that a push hashes
// a pointer instead of the mangled name. Dropped when a registration writes
// the map; a change of its size (a clear, a direct write) drops it too.
struct TypeNameCacheEntry {
    bool found;
    std::string luaType;
};
std::unordered_map<const std::type_info*, TypeNameCacheEntry> s_toluafix_typeNameCache;
size_t s_toluafix_typeNameCacheSize = 0;
}  // namespace

void toluafix_luaTypeChanged() { s_toluafix_typeNameCache.clear(); }

const char* getLuaTypeName(cairn::Ref* object, const char* fallback) {
    if (!object) return nullptr;
    if (s_toluafix_typeNameCacheSize != g_luaType.size()) {
        s_toluafix_typeNameCache.clear();
        s_toluafix_typeNameCacheSize = g_luaType.size();
    }
    const std::type_info* type = &typeid(*object);
    auto cached = s_toluafix_typeNameCache.find(type);
    if (cached == s_toluafix_typeNameCache.end()) {
        auto it = g_luaType.find(type->name());
        TypeNameCacheEntry entry{it != g_luaType.end(), it != g_luaType.end() ? it->second : std::string()};
        cached = s_toluafix_typeNameCache.emplace(type, std::move(entry)).first;
    }
    return cached->second.found ? cached->second.luaType.c_str() : fallback;
}

int toluafix_pushusertype_ccobject(lua_State* L, int refid, int* p_refid, void* ptr, const char* type) {
    if (!ptr || !p_refid) {
        lua_pushnil(L);
        return -1;
    }
    // Every engine object pushed through here is a Ref; the caller passes
    // it as void* only for the C-style signature.
    cairn::Ref* object = static_cast<cairn::Ref*>(ptr);
    const char* luaType = getLuaTypeName(object, type);
    if (!luaType) {
        lua_pushnil(L);
        return -1;
    }
    // tolua pushes nothing for a type without a metatable; the anchoring
    // below would then work on the wrong stack slots.
    luaL_getmetatable(L, luaType);
    const bool registered = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!registered) {
        lua_pushnil(L);
        return -1;
    }

    // The mapping is what lets the object's death empty its userdata. An
    // object first pushed into an earlier Lua state has a non-zero id but
    // no mapping here, so it is recorded afresh.
    lua_pushstring(L, TOLUA_REFID_PTR_MAPPING);
    lua_rawget(L, LUA_REGISTRYINDEX);  // ptrs
    bool recorded = false;
    if (*p_refid != 0) {
        lua_rawgeti(L, -1, *p_refid);
        recorded = !lua_isnil(L, -1);
        lua_pop(L, 1);
    }
    if (!recorded) {
        if (*p_refid == 0) *p_refid = refid;
        lua_pushinteger(L, *p_refid);
        lua_pushlightuserdata(L, ptr);
        lua_rawset(L, -3);

        lua_pushstring(L, TOLUA_REFID_TYPE_MAPPING);
        lua_rawget(L, LUA_REGISTRYINDEX);
        lua_pushinteger(L, *p_refid);
        lua_pushstring(L, luaType);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);

    tolua_pushusertype(L, ptr, luaType);  // ud
    // The runtime may have given an object with fields of its own the plain
    // class metatable again.
    cairn::bindings::refreshPeerMetatable(L, -1);
    // Anchor the userdata: the ubox is weak and would otherwise let Lua
    // collect it (and the object's Lua fields) while the object lives.
    lua_pushstring(L, TOLUA_VALUE_ROOT);
    lua_rawget(L, LUA_REGISTRYINDEX);  // ud root
    lua_pushlightuserdata(L, ptr);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return 0;
}

int toluafix_remove_ccobject_by_refid(lua_State* L, int refid) {
    if (refid == 0) return -1;
    int top = lua_gettop(L);

    lua_pushstring(L, TOLUA_REFID_PTR_MAPPING);
    lua_rawget(L, LUA_REGISTRYINDEX);  // ptrs
    lua_pushinteger(L, refid);
    lua_rawget(L, -2);  // ptrs ptr
    void* ptr = lua_touserdata(L, -1);
    lua_pop(L, 1);
    if (!ptr) {
        lua_settop(L, top);
        return -2;
    }
    lua_pushinteger(L, refid);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    lua_pushstring(L, TOLUA_REFID_TYPE_MAPPING);
    lua_rawget(L, LUA_REGISTRYINDEX);  // types
    lua_pushinteger(L, refid);
    lua_rawget(L, -2);  // types type
    if (lua_isnil(L, -1)) {
        cairn::log("[LUA ERROR] remove CCObject with NULL type, refid: %d, ptr: %p", refid, ptr);
        lua_settop(L, top);
        return -1;
    }
    std::string type = lua_tostring(L, -1);
    lua_pop(L, 1);
    lua_pushinteger(L, refid);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    toluafix_pushUbox(L, type.c_str());  // ubox

    lua_pushstring(L, TOLUA_VALUE_ROOT);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, ptr);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, -2);  // ubox ud
    if (lua_isnil(L, -1)) {
        lua_settop(L, top);
        return -3;
    }

    // Drop the fields scripts stored on the object.
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    lua_setfenv(L, -2);

    void** slot = static_cast<void**>(lua_touserdata(L, -1));
    if (!slot || *slot == nullptr) {
        cairn::log("[LUA ERROR] remove CCObject with NULL userdata, refid: %d, ptr: %p, type: %s", refid, ptr,
                   type.c_str());
        lua_settop(L, top);
        return -1;
    }
    *slot = nullptr;
    lua_pop(L, 1);  // ubox
    lua_pushlightuserdata(L, ptr);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_settop(L, top);
    return 0;
}

int toluafix_ref_function(lua_State* L, int lo, int /*def*/) {
    if (!lua_isfunction(L, lo)) return 0;
    int refid = ++s_toluafix_lastFunctionId;
    lua_pushvalue(L, lo);  // f
    lua_pushstring(L, TOLUA_REFID_FUNCTION_MAPPING);
    lua_rawget(L, LUA_REGISTRYINDEX);  // f map
    lua_pushinteger(L, refid);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
    return refid;
}

void toluafix_get_function_by_refid(lua_State* L, int refid) {
    lua_pushstring(L, TOLUA_REFID_FUNCTION_MAPPING);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
    }
    lua_pushinteger(L, refid);
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

void toluafix_remove_function_by_refid(lua_State* L, int refid) {
    lua_pushstring(L, TOLUA_REFID_FUNCTION_MAPPING);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_pushinteger(L, refid);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

int toluafix_isfunction(lua_State* L, int lo, const char* /*type*/, int /*def*/, tolua_Error* err) {
    if (lua_gettop(L) >= abs(lo) && lua_isfunction(L, lo)) return 1;
    err->index = lo;
    err->array = 0;
    err->type = "[not function]";
    return 0;
}
