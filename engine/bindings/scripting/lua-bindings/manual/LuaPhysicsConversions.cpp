// The 2D physics records as Lua tables: materials both ways, ray-cast hits
// and contact data out.
#include "physics2d/PhysicsContact.h"
#include "physics2d/PhysicsShape.h"
#include "physics2d/PhysicsWorld.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"

namespace physicsconv {

// The index t must be absolute, because the key is pushed before the table is read. A missing
// field gives 0, and so does a value that lua_tonumber cannot convert. lua_gettable honours an
// __index metamethod.
float physicsconvFloat(lua_State* L, int t, const char* key) {
    lua_pushstring(L, key);
    lua_gettable(L, t);
    const float v = lua_isnil(L, -1) ? 0.0f : static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return v;
}

// Expects the table being filled on top of the stack and leaves it there: after the two pushes it
// lies at -3.
void physicsconvNumber(lua_State* L, const char* key, double v) {
    lua_pushstring(L, key);
    lua_pushnumber(L, v);
    lua_rawset(L, -3);
}

// Needs vec2_to_luaval to push one value, so that the table is at -3 for the store.
void physicsconvPoint(lua_State* L, const char* key, const cairn::Vec2& v) {
    lua_pushstring(L, key);
    vec2_to_luaval(L, v);
    lua_rawset(L, -3);
}

}  // namespace physicsconv

// The record is written only once the argument has proved to be a table; fields missing from it
// become 0 instead of keeping their earlier value.
bool luaval_to_physics_material(lua_State* L, int lo, cairn::PhysicsMaterial* outValue, const char*) {
    if (!L || !outValue || lua_gettop(L) < (lo < 0 ? -lo : lo)) return false;
    // Makes a relative index absolute before anything is pushed: with four values on the stack, -2
    // becomes 3.
    if (lo < 0 && lo > LUA_REGISTRYINDEX) lo = lua_gettop(L) + lo + 1;
    tolua_Error err;
    if (!tolua_istable(L, lo, 0, &err)) return false;
    outValue->density = physicsconv::physicsconvFloat(L, lo, "density");
    outValue->restitution = physicsconv::physicsconvFloat(L, lo, "restitution");
    outValue->friction = physicsconv::physicsconvFloat(L, lo, "friction");
    return true;
}

void physics_material_to_luaval(lua_State* L, const cairn::PhysicsMaterial& material) {
    if (!L) return;
    lua_createtable(L, 0, 3);
    physicsconv::physicsconvNumber(L, "density", material.density);
    physicsconv::physicsconvNumber(L, "restitution", material.restitution);
    physicsconv::physicsconvNumber(L, "friction", material.friction);
}

void physics_raycastinfo_to_luaval(lua_State* L, const cairn::PhysicsRayCastInfo& info) {
    if (!L) return;
    lua_createtable(L, 0, 6);
    lua_pushstring(L, "shape");
    cairn::bindings::pushObject(L, "cc.PhysicsShape", info.shape);
    lua_rawset(L, -3);
    physicsconv::physicsconvPoint(L, "start", info.start);
    // The key is "ended" because end is a reserved word in Lua, so a script could not write
    // info.end.
    physicsconv::physicsconvPoint(L, "ended", info.end);
    physicsconv::physicsconvPoint(L, "contact", info.contact);
    physicsconv::physicsconvPoint(L, "normal", info.normal);
    physicsconv::physicsconvNumber(L, "fraction", info.fraction);
}

void physics_contactdata_to_luaval(lua_State* L, const cairn::PhysicsContactData* data) {
    if (!L) return;
    if (!data) {
        lua_pushnil(L);
        return;
    }
    lua_createtable(L, 0, 3);
    // The record never holds more than POINT_MAX points; a count beyond it
    // would read past the array.
    int count = data->count;
    // A negative count gives an empty points table.
    if (count < 0) count = 0;
    if (count > cairn::PhysicsContactData::POINT_MAX) count = cairn::PhysicsContactData::POINT_MAX;
    lua_pushstring(L, "points");
    vec2_array_to_luaval(L, data->points, count);
    lua_rawset(L, -3);
    physicsconv::physicsconvPoint(L, "normal", data->normal);
    physicsconv::physicsconvNumber(L, "POINT_MAX", cairn::PhysicsContactData::POINT_MAX);
}
