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

// Pushes the ubox the userdata at the top sits in: its metatable's (every
// class of one hierarchy shares its root's), or the registry's.
void toluafix_pushUboxOf(lua_State* L) {
    if (lua_getmetatable(L, -1)) {  // ud mt
        lua_pushliteral(L, "tolua_ubox");
        lua_rawget(L, -2);  // ud mt ubox
        lua_remove(L, -2);
        if (lua_istable(L, -1)) return;
        lua_pop(L, 1);
    }
    lua_pushliteral(L, "tolua_ubox");
    lua_rawget(L, LUA_REGISTRYINDEX);
}
}  // namespace

void toluafix_open(lua_State* L) {
    toluafix_newRegistryTable(L, TOLUA_REFID_PTR_MAPPING);
    toluafix_newRegistryTable(L, TOLUA_REFID_FUNCTION_MAPPING);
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
    // An object being destroyed (its last reference gone) is handed to no
    // script: a handler its destructors run may ask for it.
    if (object->getReferenceCount() == 0) {
        lua_pushnil(L);
        return -1;
    }
    const char* luaType = getLuaTypeName(object, type);
    if (!luaType) {
        lua_pushnil(L);
        return -1;
    }
    // tolua pushes nothing for a type without a metatable; the anchoring
    // below would then work on the wrong stack slots.
    luaL_getmetatable(L, luaType);  // mt
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return -1;
    }

    // An object first pushed into an earlier Lua state has a non-zero id
    // but no entry here, so it is recorded afresh.
    lua_pushstring(L, TOLUA_REFID_PTR_MAPPING);
    lua_rawget(L, LUA_REGISTRYINDEX);  // mt objects
    bool recorded = false;
    if (*p_refid != 0) {
        lua_rawgeti(L, -1, *p_refid);  // mt objects ud
        void** held = lua_type(L, -1) == LUA_TUSERDATA ? static_cast<void**>(lua_touserdata(L, -1)) : nullptr;
        recorded = held && lua_objlen(L, -1) >= sizeof(void*) && *held == ptr;
        // Pushed before under this very class: nothing to look up or to
        // upgrade, only the fields' metatable to keep in step.
        if (recorded && lua_getmetatable(L, -1)) {
            const bool sameClass = lua_rawequal(L, -1, -4) != 0;
            lua_pop(L, 1);
            if (sameClass) {
                lua_replace(L, -3);
                lua_pop(L, 1);
                cairn::bindings::refreshPeerMetatable(L, -1);
                return 0;
            }
        }
        lua_pop(L, 1);
    }

    tolua_pushusertype(L, ptr, luaType);  // mt objects ud
    // The runtime may have given an object with fields of its own the plain
    // class metatable again.
    cairn::bindings::refreshPeerMetatable(L, -1);
    if (!recorded) {
        if (*p_refid == 0) *p_refid = refid;
        lua_pushvalue(L, -1);
        lua_rawseti(L, -3, *p_refid);
    }
    lua_replace(L, -3);
    lua_pop(L, 1);
    return 0;
}

int toluafix_remove_ccobject_by_refid(lua_State* L, int refid) {
    if (refid == 0) return -1;
    const int top = lua_gettop(L);

    lua_pushstring(L, TOLUA_REFID_PTR_MAPPING);
    lua_rawget(L, LUA_REGISTRYINDEX);  // objects
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return -2;
    }
    lua_rawgeti(L, -1, refid);  // objects ud
    if (lua_type(L, -1) != LUA_TUSERDATA) {
        lua_settop(L, top);
        return -2;
    }
    lua_pushnil(L);
    lua_rawseti(L, -3, refid);

    void** slot = lua_objlen(L, -1) >= sizeof(void*) ? static_cast<void**>(lua_touserdata(L, -1)) : nullptr;
    void* ptr = slot ? *slot : nullptr;
    if (!ptr) {
        cairn::log("[LUA ERROR] remove CCObject with NULL userdata, refid: %d", refid);
        lua_settop(L, top);
        return -1;
    }
    // A later object at the same address must not be handed this userdata.
    toluafix_pushUboxOf(L);  // objects ud ubox
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, ptr);
        lua_rawget(L, -2);
        const bool boxed = lua_rawequal(L, -1, -3) != 0;
        lua_pop(L, 1);
        if (boxed) {
            lua_pushlightuserdata(L, ptr);
            lua_pushnil(L);
            lua_rawset(L, -3);
        }
    }
    lua_pop(L, 1);  // objects ud

    // Drop the fields scripts stored on the object.
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    lua_setfenv(L, -2);
    *slot = nullptr;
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
