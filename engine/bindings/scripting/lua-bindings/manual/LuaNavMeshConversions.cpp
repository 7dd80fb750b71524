// The navigation records as Lua tables: an agent's parameters in, an
// off-mesh link out.
#include <cstdint>

#include "navmesh/NavMeshAgent.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"

namespace navmeshconv {

// t[key] when it holds a number, else `def`.
double navmeshconvNumberOr(lua_State* L, int t, const char* key, double def) {
    // t has to be an absolute index, since this push would shift what a negative one refers to.
    // lua_gettable honours __index, so fields may come from a metatable.
    lua_pushstring(L, key);
    lua_gettable(L, t);
    const double v = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : def;
    lua_pop(L, 1);
    return v;
}

// t[key]'s low byte when it holds a number (truncated toward zero and
// wrapped, as the other integer conversions do), else `def`.
uint8_t navmeshconvByteOr(lua_State* L, int t, const char* key, uint8_t def) {
    lua_pushstring(L, key);
    lua_gettable(L, t);
    uint8_t v = def;
    uint16_t wide = 0;
    // The type test rejects numeric strings, so "5" yields def. A number keeps its low 8 bits: 300
    // becomes 44.
    if (lua_type(L, -1) == LUA_TNUMBER && luaval_to_uint16(L, -1, &wide)) v = static_cast<uint8_t>(wide & 0xFF);
    lua_pop(L, 1);
    return v;
}

// Expects the table to fill on top of the stack; the key and the vector's table go above it and
// lua_rawset pops both, leaving it on top again.
void navmeshconvVec3(lua_State* L, const char* key, const cairn::Vec3& v) {
    lua_pushstring(L, key);
    vec3_to_luaval(L, v);
    lua_rawset(L, -3);
}

}  // namespace navmeshconv

// Returns false with outValue untouched when the argument is no table; otherwise writes every
// field listed here, using the default for each that is absent or not a number.
bool luaval_to_navmeshagentparam(lua_State* L, int lo, cairn::NavMeshAgentParam* outValue, const char*) {
    if (!L || !outValue) return false;
    tolua_Error err;
    if (!tolua_istable(L, lo, 0, &err)) return false;
    // Makes a relative index absolute before fields are pushed: -1 with three values on the stack
    // becomes 3. Pseudo-indices at or below LUA_REGISTRYINDEX are kept as they are.
    const int t = (lo < 0 && lo > LUA_REGISTRYINDEX) ? lua_gettop(L) + lo + 1 : lo;
    auto floatField = [&](const char* key, double def) {
        return static_cast<float>(navmeshconv::navmeshconvNumberOr(L, t, key, def));
    };
    outValue->radius = floatField("radius", 0.6);
    outValue->height = floatField("height", 2.0);
    outValue->maxAcceleration = floatField("maxAcceleration", 8.0);
    outValue->maxSpeed = floatField("maxSpeed", 3.5);
    // Both range defaults scale with the radius, so radius must be read first: a radius of 0.5
    // gives 6 here and 15 for pathOptimizationRange.
    outValue->collisionQueryRange = floatField("collisionQueryRange", outValue->radius * 12.0);
    outValue->pathOptimizationRange = floatField("pathOptimizationRange", outValue->radius * 30.0);
    outValue->separationWeight = floatField("separationWeight", 2.0);
    outValue->updateFlags = navmeshconv::navmeshconvByteOr(L, t, "updateFlags", 27);
    outValue->obstacleAvoidanceType = navmeshconv::navmeshconvByteOr(L, t, "obstacleAvoidanceType", 3);
    outValue->queryFilterType = navmeshconv::navmeshconvByteOr(L, t, "queryFilterType", 0);
    return true;
}

// Leaves one new table on the stack for the caller, or does nothing at all when L is null.
void offmeshlinkdata_to_luaval(lua_State* L, const cairn::OffMeshLinkData& inValue) {
    if (!L) return;
    lua_createtable(L, 0, 2);
    navmeshconv::navmeshconvVec3(L, "startPosition", inValue.startPosition);
    navmeshconv::navmeshconvVec3(L, "endPosition", inValue.endPosition);
}
