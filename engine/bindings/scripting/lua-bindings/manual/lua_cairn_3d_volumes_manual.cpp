// The 3D value classes scripts make and keep: axis-aligned and oriented
// boxes and rays, held by pointer in their userdata. Those made by "new"
// belong to Lua's collector; their vector fields read as fresh tables.
#include <initializer_list>
#include <memory>
#include <new>
#include <typeinfo>
#include <utility>

#include "3d/AABB.h"
#include "3d/OBB.h"
#include "3d/Ray.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

// Runs last in register_cairn3d_module, after the generated classes and the other hand-written
// functions. It opens the "cc" table by name, so it expects nothing on the stack.
int register_cairn3d_volumes(lua_State* L);

namespace {

using cairn::AABB;
using cairn::OBB;
using cairn::Ray;
using cairn::Vec3;

// The Lua class of each value type, for the accessors and the collector
// that serve all three.
template <class T>
struct Volumes3dName;
// The primary template has no body, so using the shared accessors or the collector with a type
// that lacks a specialisation here fails to compile.
template <>
struct Volumes3dName<AABB> {
    static constexpr const char* lua = "cc.AABB";
};
template <>
struct Volumes3dName<OBB> {
    static constexpr const char* lua = "cc.OBB";
};
template <>
struct Volumes3dName<Ray> {
    static constexpr const char* lua = "cc.Ray";
};

// luaL_error does not return; the int only lets callers write "return" in front. argc leaves out
// the receiver at index 1: box:set(a) has a stack top of 2 and is reported as 1 against an
// expected 2.
int volumes3dWrongCount(lua_State* L, const char* name, int argc, int expected) {
    return luaL_error(L, cairn::bindings::kWrongCountMember, name, argc, expected);
}

// Callers use the result without a null test, so they depend on bindings::self not coming back
// from a bad receiver. They call it before they count arguments, so a wrong receiver is dealt with
// first.
template <class T>
T* volumes3dSelf(lua_State* L, const char* luaType, const char* wrapper) {
    return cairn::bindings::self<T>(L, luaType, wrapper);
}

// A new object that Lua's collector frees; nil when it cannot be allocated.
template <class T>
int volumes3dPushOwned(lua_State* L, T* object, const char* luaType) {
    // Callers allocate with new (std::nothrow), so a failed allocation arrives here as null
    // instead of as an exception crossing Lua's C frames.
    if (!object) {
        lua_pushnil(L);
        return 1;
    }
    tolua_pushusertype(L, object, luaType);
    // Takes a stack index, so the userdata has to be pushed first. Without this entry the
    // collector would drop the userdata and leave the C++ object allocated.
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

// Read out only after a true result; the callers skip their engine call otherwise.
bool volumes3dVec3(lua_State* L, int lo, Vec3* out) { return luaval_to_vec3(L, lo, out, "cc.Vec3"); }

// A box argument of the engine's: a live object of the class, never nil
// (the engine reads through it).
template <class T>
T* volumes3dObjectArg(lua_State* L, int lo, const char* luaType) {
    // Null stands for any refused argument, and the caller picks the consequence: the OBB
    // constructor goes on to its count error, while the intersects functions return no result.
    // Callers test for nil beforehand to raise an error of its own.
    void* ptr = nullptr;
    if (!cairn::bindings::toObjectPointer(L, lo, cairn::bindings::classSlot(luaType), &ptr, false)) return nullptr;
    return static_cast<T*>(ptr);
}

// One Vec3 field of an object: read as a copy, written only from a table
// that converts.
template <class T, Vec3 T::*Field>
int volumes3dFieldGet(lua_State* L) {
    T* self = volumes3dSelf<T>(L, Volumes3dName<T>::lua, "lua_cairn_3d_field_get");
    // The script gets a table of its own, so box._min.x = 1 changes only that table. To change the
    // box, assign the whole vector: box._min = v.
    vec3_to_luaval(L, self->*Field);
    return 1;
}

template <class T, Vec3 T::*Field>
int volumes3dFieldSet(lua_State* L) {
    T* self = volumes3dSelf<T>(L, Volumes3dName<T>::lua, "lua_cairn_3d_field_set");
    Vec3 value;
    // A top of 2 means receiver and new value. A value that does not convert leaves the member as
    // it was, and a good one goes straight into the member without passing through the class's
    // set.
    if (lua_gettop(L) == 2 && volumes3dVec3(L, 2, &value)) self->*Field = value;
    return 0;
}

// ---- cc.AABB ------------------------------------------------------------

int volumes3dAabbNew(lua_State* L) {
    // Called as cc.AABB:new(...), so index 1 is the class table rather than an object, and the
    // arguments start at index 2.
    const int argc = lua_gettop(L) - 1;
    if (argc == 0) return volumes3dPushOwned(L, new (std::nothrow) AABB(), "cc.AABB");
    Vec3 min;
    Vec3 max;
    if (argc == 2 && volumes3dVec3(L, 2, &min) && volumes3dVec3(L, 3, &max))
        return volumes3dPushOwned(L, new (std::nothrow) AABB(min, max), "cc.AABB");
    // Reached by a wrong count and also by two arguments of which one does not convert to a
    // vector.
    return volumes3dWrongCount(L, "cc.AABB:AABB", argc, 0);
}

int volumes3dAabbReset(lua_State* L) {
    AABB* box = volumes3dSelf<AABB>(L, "cc.AABB", "lua_cairn_3d_AABB_reset");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return volumes3dWrongCount(L, "cc.AABB:reset", argc, 0);
    box->reset();
    // Cuts the stack back to the receiver and returns it, so a script can chain calls on
    // box:reset(). The set functions return nothing.
    lua_settop(L, 1);
    return 1;
}

int volumes3dAabbSet(lua_State* L) {
    AABB* box = volumes3dSelf<AABB>(L, "cc.AABB", "lua_cairn_3d_AABB_set");
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) return volumes3dWrongCount(L, "cc.AABB:set", argc, 2);
    Vec3 min;
    Vec3 max;
    // Both corners have to convert before the box is touched, so one bad argument cannot leave it
    // half changed. Whether min lies below max is not checked here.
    if (volumes3dVec3(L, 2, &min) && volumes3dVec3(L, 3, &max)) box->set(min, max);
    return 0;
}

// Shared by all three classes; T needs a transform that accepts a Mat4. The object itself is
// transformed and the script gets no result; a matrix that does not convert leaves the object
// unchanged.
template <class T>
int volumes3dTransform(lua_State* L, const char* luaType, const char* wrapper, const char* name) {
    T* self = volumes3dSelf<T>(L, luaType, wrapper);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return volumes3dWrongCount(L, name, argc, 1);
    cairn::Mat4 matrix;
    if (luaval_to_mat4(L, 2, &matrix, name)) self->transform(matrix);
    return 0;
}

// A lua_CFunction receives only the lua_State, so small wrappers like this one bind the type and
// the names that the shared template needs.
int volumes3dAabbTransform(lua_State* L) {
    return volumes3dTransform<AABB>(L, "cc.AABB", "lua_cairn_3d_AABB_transform", "cc.AABB:transform");
}

int volumes3dAabbGetCenter(lua_State* L) {
    AABB* box = volumes3dSelf<AABB>(L, "cc.AABB", "lua_cairn_3d_AABB_getCenter");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return volumes3dWrongCount(L, "cc.AABB:getCenter", argc, 0);
    vec3_to_luaval(L, box->getCenter());
    return 1;
}

int volumes3dAabbIsEmpty(lua_State* L) {
    AABB* box = volumes3dSelf<AABB>(L, "cc.AABB", "lua_cairn_3d_AABB_isEmpty");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return volumes3dWrongCount(L, "cc.AABB:isEmpty", argc, 0);
    lua_pushboolean(L, box->isEmpty());
    return 1;
}

// getCorners and updateMinMax take point storage ("cc.Vec3" userdata) that
// the engine writes eight corners into or reads count points from. No Lua
// class holds such storage, so no argument can be trusted with it: nil (a
// null the engine would write through) is an error, anything else converts
// to nothing.
int volumes3dPointStorage(lua_State* L, const char* wrapper) {
    if (lua_isnil(L, 2)) return cairn::bindings::invalidArguments(L, wrapper);
    return 0;
}

int volumes3dAabbGetCorners(lua_State* L) {
    // The returned box is not used; the call is made for its check of the receiver.
    volumes3dSelf<AABB>(L, "cc.AABB", "lua_cairn_3d_AABB_getCorners");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return volumes3dWrongCount(L, "cc.AABB:getCorners", argc, 1);
    return volumes3dPointStorage(L, "lua_cairn_3d_AABB_getCorners");
}

int volumes3dAabbUpdateMinMax(lua_State* L) {
    volumes3dSelf<AABB>(L, "cc.AABB", "lua_cairn_3d_AABB_updateMinMax");
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) return volumes3dWrongCount(L, "cc.AABB:updateMinMax", argc, 2);
    // Only the storage at index 2 is looked at. The point count at index 3 stays unread, since no
    // points are taken.
    return volumes3dPointStorage(L, "lua_cairn_3d_AABB_updateMinMax");
}

template <class T>
int volumes3dContainPoint(lua_State* L, const char* luaType, const char* wrapper, const char* name) {
    T* self = volumes3dSelf<T>(L, luaType, wrapper);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return volumes3dWrongCount(L, name, argc, 1);
    Vec3 point;
    // A point that does not convert gives no result at all, which a script sees as nil. That
    // differs from false, the answer for a point outside the volume.
    if (!volumes3dVec3(L, 2, &point)) return 0;
    lua_pushboolean(L, self->containPoint(point));
    return 1;
}

int volumes3dAabbContainPoint(lua_State* L) {
    return volumes3dContainPoint<AABB>(L, "cc.AABB", "lua_cairn_3d_AABB_containPoint", "cc.AABB:containPoint");
}

// ---- cc.OBB -------------------------------------------------------------

int volumes3dObbNew(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc == 0) return volumes3dPushOwned(L, new (std::nothrow) OBB(), "cc.OBB");
    if (argc == 1) {
        if (lua_isnil(L, 2)) return cairn::bindings::invalidArguments(L, "lua_cairn_3d_OBB_constructor");
        // An argument that is not a live cc.AABB does not return from this branch; it drops
        // through to the count error at the end.
        if (AABB* box = volumes3dObjectArg<AABB>(L, 2, "cc.AABB"))
            return volumes3dPushOwned(L, new (std::nothrow) OBB(*box), "cc.OBB");
    } else if (argc == 2 && lua_isnil(L, 2)) {
        // The point form reads count points from storage no script can hand over.
        return cairn::bindings::invalidArguments(L, "lua_cairn_3d_OBB_constructor");
    }
    // Reached by one argument that is no box, by two arguments whose first is not nil, and by any
    // count without a form of its own.
    return volumes3dWrongCount(L, "cc.OBB:OBB", argc, 2);
}

int volumes3dObbReset(lua_State* L) {
    OBB* box = volumes3dSelf<OBB>(L, "cc.OBB", "lua_cairn_3d_OBB_reset");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return volumes3dWrongCount(L, "cc.OBB:reset", argc, 0);
    box->reset();
    lua_settop(L, 1);
    return 1;
}

int volumes3dObbSet(lua_State* L) {
    OBB* box = volumes3dSelf<OBB>(L, "cc.OBB", "lua_cairn_3d_OBB_set");
    const int argc = lua_gettop(L) - 1;
    if (argc != 5) return volumes3dWrongCount(L, "cc.OBB:set", argc, 5);
    Vec3 v[5];
    // Argument i sits at stack index i + 2, so v[0] comes from index 2 and v[4] from index 6. All
    // five are collected before set runs; if the third fails, the box keeps its old state.
    for (int i = 0; i < 5; ++i)
        if (!volumes3dVec3(L, i + 2, &v[i])) return 0;
    box->set(v[0], v[1], v[2], v[3], v[4]);
    return 0;
}

int volumes3dObbTransform(lua_State* L) {
    return volumes3dTransform<OBB>(L, "cc.OBB", "lua_cairn_3d_OBB_transform", "cc.OBB:transform");
}

int volumes3dObbContainPoint(lua_State* L) {
    return volumes3dContainPoint<OBB>(L, "cc.OBB", "lua_cairn_3d_OBB_containPoint", "cc.OBB:containPoint");
}

int volumes3dObbIntersects(lua_State* L) {
    OBB* box = volumes3dSelf<OBB>(L, "cc.OBB", "lua_cairn_3d_OBB_intersects");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return volumes3dWrongCount(L, "cc.OBB:intersects", argc, 1);
    // nil raises an error, while any other value that is not a live cc.OBB ends the call without a
    // result. Only a real box gets a true or false answer.
    if (lua_isnil(L, 2)) return cairn::bindings::invalidArguments(L, "lua_cairn_3d_OBB_intersects");
    OBB* other = volumes3dObjectArg<OBB>(L, 2, "cc.OBB");
    if (!other) return 0;
    lua_pushboolean(L, box->intersects(*other));
    return 1;
}

// The table's entries go in as points and come back with the eight corners
// in front; a table shorter than eight still gets all eight corners back,
// since the engine always writes eight.
int volumes3dObbGetCorners(lua_State* L) {
    OBB* box = volumes3dSelf<OBB>(L, "cc.OBB", "lua_cairn_3d_OBB_getCorners");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return volumes3dWrongCount(L, "cc.OBB:getCorners", argc, 1);
    if (!lua_istable(L, 2)) return 0;
    const size_t n = lua_objlen(L, 2);
    if (n == 0) return luaL_error(L, "Table's len equal 0");
    // Three entries give a count of 8, all of them overwritten by corners. Ten entries give 10:
    // the corners replace the first eight, and entries 9 and 10 come back as they were read.
    const size_t count = n < 8 ? 8 : n;
    std::unique_ptr<Vec3[]> points(new (std::nothrow) Vec3[count]);
    if (!points) return luaL_error(L, "Allocate cairn::Vec3 array in the lua_cairn_3d_OBB_getCorners failed!");
    for (size_t i = 0; i < n; ++i) {
        lua_rawgeti(L, 2, static_cast<int>(i + 1));
        // A nil entry keeps the point the array was constructed with. An entry that fails to
        // convert is set back to Vec3(), so no partly written point remains.
        if (!lua_isnil(L, -1) && !volumes3dVec3(L, lua_gettop(L), &points[i])) points[i] = Vec3();
        // Popping on each turn keeps the stack level however long the table is; index 2 still
        // names the input table.
        lua_pop(L, 1);
    }
    box->getCorners(points.get());
    lua_createtable(L, static_cast<int>(count), 0);
    for (size_t i = 0; i < count; ++i) {
        vec3_to_luaval(L, points[i]);
        // The point's table is on top and the result table just below it, hence -2. The call pops
        // the point, which leaves the result on top for the next turn and for the return. Lua
        // indices start at 1, so points[0] becomes entry 1.
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

// ---- cc.Ray -------------------------------------------------------------

int volumes3dRayNew(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc == 0) return volumes3dPushOwned(L, new (std::nothrow) Ray(), "cc.Ray");
    Vec3 origin;
    Vec3 direction;
    // The conversions run left to right and stop at the first failure; the ray is allocated only
    // when both vectors are there.
    if (argc == 2 && volumes3dVec3(L, 2, &origin) && volumes3dVec3(L, 3, &direction))
        return volumes3dPushOwned(L, new (std::nothrow) Ray(origin, direction), "cc.Ray");
    return volumes3dWrongCount(L, "cc.Ray:Ray", argc, 0);
}

int volumes3dRaySet(lua_State* L) {
    Ray* ray = volumes3dSelf<Ray>(L, "cc.Ray", "lua_cairn_3d_Ray_set");
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) return volumes3dWrongCount(L, "cc.Ray:set", argc, 2);
    Vec3 origin;
    Vec3 direction;
    // As with the boxes, the ray changes only when both vectors convert; otherwise the call ends
    // silently and the old ray stays.
    if (volumes3dVec3(L, 2, &origin) && volumes3dVec3(L, 3, &direction)) ray->set(origin, direction);
    return 0;
}

int volumes3dRayTransform(lua_State* L) {
    return volumes3dTransform<Ray>(L, "cc.Ray", "lua_cairn_3d_Ray_transform", "cc.Ray:transform");
}

int volumes3dRayIntersects(lua_State* L) {
    Ray* ray = volumes3dSelf<Ray>(L, "cc.Ray", "lua_cairn_3d_Ray_intersects");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return volumes3dWrongCount(L, "cc.Ray:intersects", argc, 1);
    if (lua_isnil(L, 2)) return cairn::bindings::invalidArguments(L, "lua_cairn_3d_Ray_intersects");
    OBB* box = volumes3dObjectArg<OBB>(L, 2, "cc.OBB");
    if (!box) return 0;
    // Starts at 0 so that the number pushed below is defined even if intersects does not write it.
    // Scripts receive two results, the hit flag and then the distance, and should look at the flag
    // first.
    float distance = 0;
    lua_pushboolean(L, ray->intersects(*box, &distance));
    lua_pushnumber(L, distance);
    return 2;
}

// Given to tolua_cclass as the class's collector. Each class gets its own instance, so an object
// is handled under its real C++ type and matching Lua name.
template <class T>
int volumes3dCollect(lua_State* L) {
    return cairn::bindings::collect<T>(L, Volumes3dName<T>::lua);
}

// One readable and writable member of a class, in the form tolua_variable takes.
struct Volumes3dField {
    const char* name;
    lua_CFunction get;
    lua_CFunction set;
};

// The member pointer is a template argument, so every member gets its own pair of plain C
// functions and no upvalue is needed to tell them apart. volumes3dField<AABB, &AABB::_min>("_min")
// yields a getter and setter for _min alone.
template <class T, Vec3 T::*Field>
Volumes3dField volumes3dField(const char* name) {
    return {name, volumes3dFieldGet<T, Field>, volumes3dFieldSet<T, Field>};
}

// Registers one class under the module that is open on the stack. The lists are read only during
// the call, so temporaries will do. key is the name inside "cc" and has to agree with
// Volumes3dName: "AABB" goes with "cc.AABB".
template <class T>
void volumes3dClass(lua_State* L, const char* key, std::initializer_list<Volumes3dField> fields,
                    std::initializer_list<std::pair<const char*, lua_CFunction>> functions) {
    const char* luaType = Volumes3dName<T>::lua;
    // Creates the metatable under the Lua type name; tolua_cclass builds on it and so comes
    // second. The empty base name means the class has no parent.
    tolua_usertype(L, luaType);
    tolua_cclass(L, key, luaType, "", volumes3dCollect<T>);
    // Leaves the class table on the stack, where the two loops install their entries; the matching
    // tolua_endmodule takes it off again.
    tolua_beginmodule(L, key);
    for (const Volumes3dField& field : fields) tolua_variable(L, field.name, field.get, field.set);
    for (const auto& function : functions) tolua_function(L, function.first, function.second);
    tolua_endmodule(L);
    // The functions above pass literal names such as "cc.OBB" to classSlot, so those literals must
    // stay equal to the name recorded here.
    cairn::bindings::recordClassSlot(L, luaType, "");
    // Ties the C++ type to its Lua class. The text of typeid(T).name() depends on the compiler, so
    // it serves as a key within one build and not as a name to store or show.
    cairn::bindings::recordClass(typeid(T).name(), key, luaType);
}

}  // namespace

int register_cairn3d_volumes(lua_State* L) {
    // Opens the "cc" table, creating it if it is not there yet, and the next call makes it the
    // current module for the three classes.
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    volumes3dClass<AABB>(L, "AABB",
                         {volumes3dField<AABB, &AABB::_min>("_min"), volumes3dField<AABB, &AABB::_max>("_max")},
                         {{"new", volumes3dAabbNew},
                          {"reset", volumes3dAabbReset},
                          {"set", volumes3dAabbSet},
                          {"transform", volumes3dAabbTransform},
                          {"getCenter", volumes3dAabbGetCenter},
                          {"isEmpty", volumes3dAabbIsEmpty},
                          {"getCorners", volumes3dAabbGetCorners},
                          {"updateMinMax", volumes3dAabbUpdateMinMax},
                          {"containPoint", volumes3dAabbContainPoint}});
    // Each string here is what scripts write, while the member pointer beside it picks the
    // storage. The compiler does not compare the two, so keep them paired when adding a field.
    volumes3dClass<OBB>(L, "OBB",
                        {volumes3dField<OBB, &OBB::_center>("_center"), volumes3dField<OBB, &OBB::_xAxis>("_xAxis"),
                         volumes3dField<OBB, &OBB::_yAxis>("_yAxis"), volumes3dField<OBB, &OBB::_zAxis>("_zAxis"),
                         volumes3dField<OBB, &OBB::_extents>("_extents")},
                        {{"new", volumes3dObbNew},
                         {"reset", volumes3dObbReset},
                         {"set", volumes3dObbSet},
                         {"transform", volumes3dObbTransform},
                         {"containPoint", volumes3dObbContainPoint},
                         {"intersects", volumes3dObbIntersects},
                         {"getCorners", volumes3dObbGetCorners}});
    volumes3dClass<Ray>(
        L, "Ray", {volumes3dField<Ray, &Ray::_origin>("_origin"), volumes3dField<Ray, &Ray::_direction>("_direction")},
        {{"new", volumes3dRayNew},
         {"set", volumes3dRaySet},
         {"transform", volumes3dRayTransform},
         {"intersects", volumes3dRayIntersects}});
    // Balances the tolua_beginmodule above, so the stack is as the caller left it. The 1 returned
    // afterwards is not a count of Lua results; register_cairn3d_module ignores it.
    tolua_endmodule(L);
    return 1;
}
