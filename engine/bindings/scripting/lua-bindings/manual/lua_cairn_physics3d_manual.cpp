// The 3D physics module of the scripts: the generated classes, registered
// into the core's "cc" table, then what a table cannot say: creation from
// description tables, the world's ray cast with its result table, shapes
// from arrays, and collision callbacks that call a Lua function. Also the
// guards the generated wrappers call so that objects made by "new", which
// have no Bullet part, never reach the engine operations that read it.
#include <cstdint>
#include <utility>
#include <vector>

#include "base/Log.h"
#include "base/Quaternion.h"
#include "physics3d/Physics3DConstraint.h"
#include "physics3d/Physics3DObject.h"
#include "physics3d/Physics3DShape.h"
#include "physics3d/Physics3DWorld.h"
#include "physics3d/PhysicsSprite3D.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "base/MathBase.h"

// Carries calls and values between Lua scripts and the 3D physics classes in both directions.
// Functions that scripts call read their arguments by stack position, where index 1 holds the
// receiver or the class table, so the counts they check are the stack height less one. They
// convert the arguments, check what the engine would otherwise follow blindly, and only then call
// it and push any results. A failed check ends in a Lua error that does not come back, so the
// engine call after it is not reached. Collisions travel the other way: a stored handler id is
// turned into a call of a Lua function with a freshly built table.
int register_all_cairn_physics3d(lua_State* L);

// Table conversions of the records the hand-written functions take and give.
bool luaval_to_Physics3DRigidBodyDes(lua_State* L, int lo, cairn::Physics3DRigidBodyDes* outValue);
bool luaval_to_Physics3DWorld_HitResult(lua_State* L, int lo, cairn::Physics3DWorld::HitResult* outValue);
void Physics3DWorld_HitResult_to_luaval(lua_State* L, const cairn::Physics3DWorld::HitResult& result);
void Physics3DCollisionPoint_to_luaval(lua_State* L, const cairn::Physics3DCollisionInfo::CollisionPoint& point);

// ---- called by the generated wrappers

void lua_cairn_physics3d_needNative(lua_State* L, const void* native, const char* wrapper) {
    // luaL_error jumps out and does not return, so a caller may use the native pointer on the line
    // after this call without a test of its own.
    if (!native) luaL_error(L, "%s: the object has no Bullet part (made by new)", wrapper);
}

// No Bullet class is registered under its own type name, so the fixed name
// is the Lua type; nil for a missing part.
void lua_cairn_physics3d_pushNative(lua_State* L, const void* native, const char* luaType) {
    // The nil is still one pushed value, so a wrapper can report one result whether the part
    // exists or not.
    if (!native) {
        lua_pushnil(L);
        return;
    }
    // Lua userdata holds a plain void pointer, so the const has to go here; nothing in this
    // function writes through it.
    cairn::bindings::pushPlainUserdata(L, const_cast<void*>(native), luaType);
}

// What an object's world transform is read from: a rigid body's Bullet body.
const void* lua_cairn_physics3d_objectNative(cairn::Ref* object) {
    // A null object fails the cast and is returned as null. A rigid body without a Bullet body
    // also gives null, while an object of another kind stands for itself and so passes a null
    // check.
    if (auto* body = dynamic_cast<cairn::Physics3DRigidBody*>(object)) return body->getRigidBody();
    return object;
}

// Gives the Bullet world behind an engine world, or null when either is missing. The argument is
// untyped, so it must point at the Physics3DWorld itself: static_cast from void makes no
// adjustment for a base class pointer.
const void* lua_cairn_physics3d_worldNative(const void* world) {
    return world ? static_cast<const cairn::Physics3DWorld*>(world)->getbtWorld() : nullptr;
}

// Serves two overloads, told apart by the argument count: none reads the angle from the constraint
// as it stands, two matrices ask for the angle between those transforms.
int lua_cairn_physics3d_Physics3DHingeConstraint_getHingeAngle(lua_State* L) {
    constexpr const char* wrapper = "lua_cairn_physics3d_Physics3DHingeConstraint_getHingeAngle";
    auto* hinge = static_cast<cairn::Physics3DHingeConstraint*>(
        cairn::bindings::checkedSelf(L, "cc.Physics3DHingeConstraint", wrapper, false));
    // Self sits at index 1 and is not counted: hinge:getHingeAngle(a, b) has a stack of three and
    // gives argc 2, with the matrices at indices 2 and 3.
    const int argc = lua_gettop(L) - 1;
    if (argc == 0) {
        lua_cairn_physics3d_needNative(L, hinge->getbtContraint(), wrapper);
        lua_pushnumber(L, hinge->getHingeAngle());
        return 1;
    }
    cairn::Mat4 a;
    cairn::Mat4 b;
    // The count is tested first, so indices 2 and 3 are converted only when they exist. Two
    // arguments of which one is no matrix fall through to the count error below, not to a separate
    // type error.
    if (argc == 2 && luaval_to_mat4(L, 2, &a) && luaval_to_mat4(L, 3, &b)) {
        lua_cairn_physics3d_needNative(L, hinge->getbtContraint(), wrapper);
        lua_pushnumber(L, hinge->getHingeAngle(a, b));
        return 1;
    }
    return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member,
                                       "cc.Physics3DHingeConstraint:getHingeAngle", argc, 0);
}

// ---- conversions

bool luaval_to_Physics3DRigidBodyDes(lua_State* L, int lo, cairn::Physics3DRigidBodyDes* outValue) {
    // Only a missing table makes the conversion fail. Fields are optional: each one is assigned on
    // every successful run, so an absent or unsuitable field gets its default and nothing from an
    // earlier use of outValue stays behind.
    if (!L || !outValue || !lua_istable(L, lo)) return false;
    // The copy puts the table on top, so the lookups below can use -1 whatever form lo has. Each
    // lookup pushes one value that must be popped before the next, or -1 would name that value
    // instead of the table.
    lua_pushvalue(L, lo);
    lua_getfield(L, -1, "mass");
    // lua_isnumber also accepts strings that read as numbers, so "2.5" gives 2.5. Other values
    // give 0, which Bullet takes as the mass of a body that does not move.
    outValue->mass = lua_isnumber(L, -1) ? static_cast<float>(lua_tonumber(L, -1)) : 0.0f;
    lua_pop(L, 1);
    lua_getfield(L, -1, "localInertia");
    outValue->localInertia = cairn::Vec3();
    if (lua_istable(L, -1)) luaval_to_vec3(L, lua_gettop(L), &outValue->localInertia);
    lua_pop(L, 1);
    lua_getfield(L, -1, "shape");
    cairn::Physics3DShape* shape = nullptr;
    // The result of the conversion decides, not the pointer alone: a field that is no shape leaves
    // the description with a null shape, and the function still returns true.
    outValue->shape = luaval_to_object(L, lua_gettop(L), "cc.Physics3DShape", &shape) ? shape : nullptr;
    lua_pop(L, 1);
    lua_getfield(L, -1, "originalTransform");
    outValue->originalTransform = cairn::Mat4();
    // A conversion that stops halfway may already have written some elements, so the matrix is set
    // back to the default as a whole.
    if (lua_istable(L, -1) && !luaval_to_mat4(L, lua_gettop(L), &outValue->originalTransform))
        outValue->originalTransform = cairn::Mat4();
    lua_pop(L, 1);
    lua_getfield(L, -1, "disableSleep");
    // Lua truth applies: only nil and false turn this off, so a script that writes 0 here gets
    // true.
    outValue->disableSleep = lua_toboolean(L, -1) != 0;
    // Two values go: the last field and the copy of the table pushed at the start. The stack is
    // then as high as on entry.
    lua_pop(L, 2);
    return true;
}

// Reads a hit record from a script. A value that is not a table counts as success and leaves
// outValue untouched, which lets rayCast accept nil in that place.
bool luaval_to_Physics3DWorld_HitResult(lua_State* L, int lo, cairn::Physics3DWorld::HitResult* outValue) {
    if (!L || !outValue) return false;
    if (!lua_istable(L, lo)) return true;
    lua_pushvalue(L, lo);
    lua_getfield(L, -1, "hitPosition");
    outValue->hitPosition = cairn::Vec3();
    if (lua_istable(L, -1)) luaval_to_vec3(L, lua_gettop(L), &outValue->hitPosition);
    lua_pop(L, 1);
    lua_getfield(L, -1, "hitNormal");
    outValue->hitNormal = cairn::Vec3();
    if (lua_istable(L, -1)) luaval_to_vec3(L, lua_gettop(L), &outValue->hitNormal);
    lua_pop(L, 1);
    lua_getfield(L, -1, "hitObj");
    cairn::Physics3DObject* obj = nullptr;
    // Unlike the two vectors, which are reset first, the object is written only when the field
    // converts; otherwise outValue keeps the one it had.
    if (luaval_to_object(L, lua_gettop(L), "cc.Physics3DObject", &obj)) outValue->hitObj = obj;
    lua_pop(L, 2);
    return true;
}

// Leaves exactly one new table on the stack for the caller to return or store. Each value is
// pushed above the table and lua_setfield pops it, so -2 is the table every time.
void Physics3DWorld_HitResult_to_luaval(lua_State* L, const cairn::Physics3DWorld::HitResult& result) {
    lua_newtable(L);
    vec3_to_luaval(L, result.hitPosition);
    lua_setfield(L, -2, "hitPosition");
    vec3_to_luaval(L, result.hitNormal);
    lua_setfield(L, -2, "hitNormal");
    object_to_luaval<cairn::Physics3DObject>(L, "cc.Physics3DObject", result.hitObj);
    lua_setfield(L, -2, "hitObj");
}

// Leaves one new table on the stack, with the five vectors under their member names. The list
// holds pointers into point, which are used only during this call, so no vector is copied on the
// way.
void Physics3DCollisionPoint_to_luaval(lua_State* L, const cairn::Physics3DCollisionInfo::CollisionPoint& point) {
    lua_newtable(L);
    const std::pair<const char*, const cairn::Vec3*> fields[] = {{"localPositionOnA", &point.localPositionOnA},
                                                                 {"worldPositionOnA", &point.worldPositionOnA},
                                                                 {"localPositionOnB", &point.localPositionOnB},
                                                                 {"worldPositionOnB", &point.worldPositionOnB},
                                                                 {"worldNormalOnB", &point.worldNormalOnB}};
    for (const auto& field : fields) {
        vec3_to_luaval(L, *field.second);
        lua_setfield(L, -2, field.first);
    }
}

namespace {

// luaL_error is declared to return int though it never does, so callers can write "return
// physics3dInvalid(...)" and satisfy their own return type.
int physics3dInvalid(lua_State* L, const char* wrapper) {
    return luaL_error(L, "invalid arguments in function '%s'", wrapper);
}

// The optional offset and rotation at `lo` and `lo + 1`; absent ones keep
// the defaults. False when a present one does not convert.
bool physics3dOffsetArgs(lua_State* L, int argc, int lo, cairn::Vec3* translation, cairn::Quaternion* rotation) {
    // argc leaves out index 1, so index lo is filled once argc reaches lo - 1. With lo 4, as for
    // PhysicsSprite3D, argc 2 reads neither, argc 3 reads the offset at 4, and argc 4 also reads
    // the rotation at 5.
    if (argc >= lo - 1 && !luaval_to_vec3(L, lo, translation)) return false;
    if (argc >= lo && !luaval_to_quaternion(L, lo + 1, rotation)) return false;
    return true;
}

// Takes a path and a description table, with an optional offset and rotation. A wrong count and a
// wrong type are reported by different errors, the count first, so the conversions can rely on
// indices 2 and 3 being filled.
int lua_cairn_physics3d_PhysicsSprite3D_create(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc < 2 || argc > 4) {
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "cc.PhysicsSprite3D:create", argc, 2);
    }
    std::string path;
    cairn::Physics3DRigidBodyDes des;
    cairn::Vec3 translation;
    // This value goes to the engine unchanged when the script gives no rotation.
    cairn::Quaternion rotation = cairn::Quaternion::ZERO;
    // Arguments 2 and 3 are the path and the description; the offset and
    // rotation follow at 4 and 5.
    if (!luaval_to_std_string(L, 2, &path) || !luaval_to_Physics3DRigidBodyDes(L, 3, &des) ||
        !physics3dOffsetArgs(L, argc, 4, &translation, &rotation)) {
        return physics3dInvalid(L, "lua_cairn_physics3d_PhysicsSprite3D_create");
    }
    object_to_luaval<cairn::PhysicsSprite3D>(L, "cc.PhysicsSprite3D",
                                             cairn::PhysicsSprite3D::create(path, &des, translation, rotation));
    return 1;
}

// The description must be a table, but it may be empty, since the conversion fills in a default
// for each absent field.
int lua_cairn_physics3d_Physics3DRigidBody_create(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "cc.Physics3DRigidBody:create", argc,
                                           1);
    cairn::Physics3DRigidBodyDes des;
    if (!luaval_to_Physics3DRigidBodyDes(L, 2, &des)) {
        return physics3dInvalid(L, "lua_cairn_physics3d_Physics3DRigidBody_create");
    }
    object_to_luaval<cairn::Physics3DRigidBody>(L, "cc.Physics3DRigidBody", cairn::Physics3DRigidBody::create(&des));
    return 1;
}

// Every argument is optional. The object may also be given as nil, which is how a script passes an
// offset without an object; obj then stays null. Arguments of the wrong type end in the count
// error, as there is no separate type error here.
int lua_cairn_physics3d_Physics3DComponent_create(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    cairn::Physics3DObject* obj = nullptr;
    cairn::Vec3 translation;
    cairn::Quaternion rotation = cairn::Quaternion::ZERO;
    // The lower bound matters: a call with a dot and no arguments leaves an empty stack, so argc
    // is -1 and there is not even a class table at index 1.
    if (argc >= 0 && argc <= 3 &&
        (argc == 0 || lua_isnil(L, 2) || luaval_to_object(L, 2, "cc.Physics3DObject", &obj)) &&
        physics3dOffsetArgs(L, argc, 3, &translation, &rotation)) {
        object_to_luaval<cairn::Physics3DComponent>(L, "cc.Physics3DComponent",
                                                    cairn::Physics3DComponent::create(obj, translation, rotation));
        return 1;
    }
    return cairn::bindings::wrongCount(L, cairn::bindings::CountText::StaticOverload, "cc.Physics3DComponent:create",
                                       argc, 0);
}

// Returns two values to the script, whether the ray hit and a table with the hit. The count must
// be exactly three, so a script with no record to pass has to write nil as the third argument.
int lua_cairn_physics3d_Physics3DWorld_rayCast(lua_State* L) {
    constexpr const char* wrapper = "lua_cairn_physics3d_Physics3DWorld_rayCast";
    auto* world =
        static_cast<cairn::Physics3DWorld*>(cairn::bindings::checkedSelf(L, "cc.Physics3DWorld", wrapper, false));
    const int argc = lua_gettop(L) - 1;
    if (argc != 3)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.Physics3DWorld:rayCast", argc, 3);
    cairn::Vec3 from;
    cairn::Vec3 to;
    // Fields of a table passed as the third argument become the starting values here. The table
    // returned later is a new one; the script's own table is not written to.
    cairn::Physics3DWorld::HitResult result;
    if (!luaval_to_vec3(L, 2, &from) || !luaval_to_vec3(L, 3, &to) ||
        !luaval_to_Physics3DWorld_HitResult(L, 4, &result)) {
        return physics3dInvalid(L, wrapper);
    }
    // Must come before the cast below, and after the conversions, so that bad arguments are
    // reported first even for a world without its Bullet part.
    lua_cairn_physics3d_needNative(L, world->getbtWorld(), wrapper);
    const bool hit = world->rayCast(from, to, &result);
    lua_pushboolean(L, hit);
    Physics3DWorld_HitResult_to_luaval(L, result);
    return 2;
}

// Builds a mesh shape from a flat array of points. The second argument counts triangles, not
// points: a count of 2 needs at least 6 points, and 7 are accepted as well.
int lua_cairn_physics3d_Physics3DShape_createMesh(lua_State* L) {
    constexpr const char* wrapper = "lua_cairn_physics3d_Physics3DShape_createMesh";
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "cc.Physics3DShape:createMesh", argc,
                                           2);
    std::vector<cairn::Vec3> points;
    int count = 0;
    if (!luaval_to_std_vector_vec3(L, 2, &points) || !luaval_to_int32(L, 3, &count))
        return physics3dInvalid(L, wrapper);
    // The engine reads three points per triangle of the count.
    if (count < 0 || static_cast<std::int64_t>(count) * 3 > static_cast<std::int64_t>(points.size())) {
        // The product is taken in 64 bits because a large count would overflow an int: 800,000,000
        // triangles need 2,400,000,000 points. The log gives the numbers, which the Lua error that
        // follows does not carry.
        cairn::log("cc.Physics3DShape:createMesh: %d triangles need %lld points, the array has %zu", count,
                   static_cast<long long>(count) * 3, points.size());
        return physics3dInvalid(L, wrapper);
    }
    object_to_luaval<cairn::Physics3DShape>(L, "cc.Physics3DShape",
                                            cairn::Physics3DShape::createMesh(points.data(), count));
    return 1;
}

// Builds a height field from an array of numbers. The first eight arguments are required and sit
// at indices 2 to 9; the ninth, at index 10, is read only when present and is false otherwise.
int lua_cairn_physics3d_Physics3DShape_createHeightfield(lua_State* L) {
    constexpr const char* wrapper = "lua_cairn_physics3d_Physics3DShape_createHeightfield";
    const int argc = lua_gettop(L) - 1;
    if (argc != 8 && argc != 9) {
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "cc.Physics3DShape:createHeightfield",
                                           argc, 8);
    }
    int width = 0;
    int length = 0;
    std::vector<float> heights;
    double scale = 0;
    double minHeight = 0;
    double maxHeight = 0;
    bool floatData = false;
    bool flipQuadEdges = false;
    bool diamond = false;
    const bool ok = luaval_to_int32(L, 2, &width) && luaval_to_int32(L, 3, &length) &&
                    luaval_to_std_vector_float(L, 4, &heights) && luaval_to_number(L, 5, &scale) &&
                    luaval_to_number(L, 6, &minHeight) && luaval_to_number(L, 7, &maxHeight) &&
                    luaval_to_boolean(L, 8, &floatData) && luaval_to_boolean(L, 9, &flipQuadEdges) &&
                    (argc == 8 || luaval_to_boolean(L, 10, &diamond));
    if (!ok) return physics3dInvalid(L, wrapper);
    // The engine copies width x length samples from the array.
    if (width <= 0 || length <= 0 ||
        static_cast<std::int64_t>(width) * length > static_cast<std::int64_t>(heights.size())) {
        // The 64-bit product keeps huge sizes from slipping through: 65536 x 65536 is 4294967296,
        // which would wrap to 0 in 32 bits and pass. Both sides are checked first, as two negative
        // ones would give a positive product. Surplus samples are accepted.
        cairn::log("cc.Physics3DShape:createHeightfield: %d x %d samples, the array has %zu", width, length,
                   heights.size());
        return physics3dInvalid(L, wrapper);
    }
    // One sample per number, of the kind the flag names.
    std::vector<unsigned char> bytes;
    // Heights arrive as floats in either case. For byte data they are clamped before the cast, so
    // 300 becomes 255 and -5 becomes 0; NaN fails both comparisons and becomes 0 too.
    if (!floatData) {
        bytes.reserve(heights.size());
        for (float h : heights)
            bytes.push_back(cairn::saturatingCast<unsigned char>(h >= 0 && h <= 255 ? h : (h > 255 ? 255 : 0)));
    }
    // The pointer carries no element type, so the buffer chosen here must match the floatData flag
    // passed along with it. Both vectors live until the function returns, which keeps the pointer
    // valid during the call.
    const void* data = floatData ? static_cast<const void*>(heights.data()) : static_cast<const void*>(bytes.data());
    object_to_luaval<cairn::Physics3DShape>(
        L, "cc.Physics3DShape",
        cairn::Physics3DShape::createHeightfield(width, length, data, static_cast<float>(scale),
                                                 static_cast<float>(minHeight), static_cast<float>(maxHeight),
                                                 floatData, flipQuadEdges, diamond));
    return 1;
}

// Takes an array of pairs, each {shape, transform}. The list is gathered in full before the engine
// is called, so one bad pair means that no compound shape is created.
int lua_cairn_physics3d_Physics3DShape_createCompoundShape(lua_State* L) {
    constexpr const char* wrapper = "lua_cairn_physics3d_Physics3DShape_createCompoundShape";
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) {
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static,
                                           "cc.Physics3DShape:createCompoundShape", argc, 1);
    }
    std::vector<std::pair<cairn::Physics3DShape*, cairn::Mat4>> shapes;
    // An argument that is not a table is no error: the list stays empty and a compound shape
    // without children is requested.
    if (lua_istable(L, 2)) {
        const size_t count = lua_objlen(L, 2);
        for (size_t i = 1; i <= count; ++i) {
            lua_rawgeti(L, 2, static_cast<int>(i));
            // Elements that are not tables are skipped without a message; only a table with bad
            // contents is refused.
            if (lua_istable(L, -1)) {
                // A fixed index is taken because the two pushes below move the top: the shape
                // lands at entry + 1 and the transform at entry + 2.
                const int entry = lua_gettop(L);
                cairn::Physics3DShape* shape = nullptr;
                cairn::Mat4 transform;
                lua_rawgeti(L, entry, 1);
                lua_rawgeti(L, entry, 2);
                // Bullet takes each child as it is: a missing one, or one
                // without geometry, would be followed as null.
                const bool complete = luaval_to_object(L, entry + 1, "cc.Physics3DShape", &shape) && shape &&
                                      shape->getbtShape() && lua_istable(L, entry + 2) &&
                                      luaval_to_mat4(L, entry + 2, &transform);
                if (!complete) {
                    cairn::log("cc.Physics3DShape:createCompoundShape: entry %zu needs a shape and a transform", i);
                    return physics3dInvalid(L, wrapper);
                }
                shapes.emplace_back(shape, transform);
                // Drops the shape and the transform but keeps the entry, so that the single pop
                // below fits both paths, with a table or without. A miscount here would make the
                // stack grow with every element.
                lua_settop(L, entry);
            }
            lua_pop(L, 1);
        }
    }
    object_to_luaval<cairn::Physics3DShape>(L, "cc.Physics3DShape", cairn::Physics3DShape::createCompoundShape(shapes));
    return 1;
}

// Called inside world:stepSimulate, whose own values are still on the stack:
// the stack is left as it was found.
void physics3dCallCollisionHandler(int handler, const cairn::Physics3DCollisionInfo& info) {
    // Without a Lua engine there is nobody to tell, and the collision is dropped.
    cairn::LuaEngine* engine = cairn::manual::currentLuaEngine();
    if (!engine) return;
    cairn::LuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    // Remembered before anything is pushed, so the reset at the end works however many values the
    // handler call leaves behind.
    const int top = lua_gettop(L);
    lua_newtable(L);
    object_to_luaval<cairn::Physics3DObject>(L, "cc.Physics3DObject", info.objA);
    lua_setfield(L, -2, "objA");
    object_to_luaval<cairn::Physics3DObject>(L, "cc.Physics3DObject", info.objB);
    lua_setfield(L, -2, "objB");
    // With no points the field is left out, so a script sees nil rather than an empty table and
    // has to test for it before looping.
    if (!info.collisionPointList.empty()) {
        lua_createtable(L, static_cast<int>(info.collisionPointList.size()), 0);
        // Lua arrays start at 1. lua_rawseti pops each point table, so the list is back on top for
        // the next round.
        int key = 1;
        for (const auto& point : info.collisionPointList) {
            Physics3DCollisionPoint_to_luaval(L, point);
            lua_rawseti(L, -2, key++);
        }
        lua_setfield(L, -2, "collisionPointList");
    }
    // The 1 is the number of arguments: the table on top of the stack is what the Lua function
    // receives.
    stack->executeFunctionByHandler(handler, 1);
    lua_settop(L, top);
}

// The object's callback when a script set it: the handler it calls and the
// kind under which the handler registry holds that handler.
struct Physics3DLuaCollisionCallback {
    // A named type rather than a lambda, so that setCollisionCallback can ask the stored callback
    // for it with target and get the handler back. A callback of any other type yields null there
    // and is left out of the handler bookkeeping.
    int handler;
    cairn::ScriptHandlerMgr::HandlerType kind;
    void operator()(const cairn::Physics3DCollisionInfo& info) const { physics3dCallCollisionHandler(handler, info); }
};

int lua_cairn_physics3d_Physics3DObject_setCollisionCallback(lua_State* L) {
    constexpr const char* wrapper = "lua_cairn_physics3d_Physics3DObject_setCollisionCallback";
    auto* obj =
        static_cast<cairn::Physics3DObject*>(cairn::bindings::checkedSelf(L, "cc.Physics3DObject", wrapper, false));
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) {
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member,
                                           "cc.Physics3DObject:setCollisionCallback", argc, 1);
    }
    // Only a function is accepted. Nil is refused, so this call can replace a callback but not
    // clear one.
    if (!lua_isfunction(L, 2)) return physics3dInvalid(L, wrapper);
    cairn::ScriptHandlerMgr* handlers = cairn::ScriptHandlerMgr::getInstance();
    // A callback set before from Lua lets go of its function now rather than
    // when the object goes, so that setting one every frame keeps nothing.
    if (const auto* old = obj->getCollisionCallback().target<Physics3DLuaCollisionCallback>())
        handlers->removeObjectHandler(obj, old->kind);
    // Turns the function at index 2 into a number that can be kept outside the Lua stack; the
    // collision call later finds the function by it.
    const int handler = toluafix_ref_function(L, 2, 0);
    // Released with the object.
    const cairn::ScriptHandlerMgr::HandlerType kind = handlers->addCustomHandler(obj, handler);
    // The kind is stored beside the handler because removeObjectHandler needs it when the next
    // callback replaces this one.
    obj->setCollisionCallback(Physics3DLuaCollisionCallback{handler, kind});
    return 0;
}

}  // namespace

int register_physics3d_module(lua_State* L) {
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        // Goes first, since the functions installed below are added by name to classes that this
        // call registers.
        register_all_cairn_physics3d(L);
        // The Bullet parts are pushed under these names; they have a type
        // but no class.
        for (const char* native : {"btCollisionShape", "btRigidBody", "btTypedConstraint"}) tolua_usertype(L, native);
        cairn::manual::installFunctions(L, "cc.PhysicsSprite3D",
                                        {{"create", lua_cairn_physics3d_PhysicsSprite3D_create}});
        cairn::manual::installFunctions(L, "cc.Physics3DRigidBody",
                                        {{"create", lua_cairn_physics3d_Physics3DRigidBody_create}});
        cairn::manual::installFunctions(L, "cc.Physics3DComponent",
                                        {{"create", lua_cairn_physics3d_Physics3DComponent_create}});
        cairn::manual::installFunctions(L, "cc.Physics3DWorld",
                                        {{"rayCast", lua_cairn_physics3d_Physics3DWorld_rayCast}});
        cairn::manual::installFunctions(
            L, "cc.Physics3DShape",
            {{"createMesh", lua_cairn_physics3d_Physics3DShape_createMesh},
             {"createHeightfield", lua_cairn_physics3d_Physics3DShape_createHeightfield},
             {"createCompoundShape", lua_cairn_physics3d_Physics3DShape_createCompoundShape}});
        cairn::manual::installFunctions(
            L, "cc.Physics3DObject",
            {{"setCollisionCallback", lua_cairn_physics3d_Physics3DObject_setCollisionCallback}});
    }
    // Removes the value lua_getglobal pushed. It stands outside the if because that value is there
    // even when it is not a table.
    lua_pop(L, 1);
    return 1;
}
