// Hand-written functions for methods whose arguments the generator cannot
// convert: several numbers where a record is usual, variable action lists,
// point arrays with or without a separate count, out-parameters, and the
// reverse functions and creates that keep their own Lua type.
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "actions/ActionCamera.h"
#include "actions/ActionCatmullRom.h"
#include "actions/ActionGrid.h"
#include "actions/ActionInterval.h"
#include "navmesh/NavMesh.h"
#include "physics3d/Physics3DWorld.h"
#include "renderer/Texture2D.h"
#include "scene2d/Camera.h"
#include "scene2d/DrawNode.h"
#include "scene2d/Node.h"
#include "scene2d/Scene.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/lua_cairn_manual.h"
#include "text/Label.h"
#include "tilemaps/TMXTiledMap.h"

namespace cairn {
namespace overrides_manual {

// Curves drawn from scripts are bounded as the generated draws bound theirs:
// each segment is a vertex the draw node stores.
constexpr double kMaxSegments = 65536;

// Cuts the stack down to self at index 1 and returns it, so a setter can be chained, as in
// node:setContentSize(100, 50):setAnchorPoint(0, 0). It works only while index 1 still holds the
// object.
int selfResult(lua_State* L) {
    lua_settop(L, 1);
    return 1;
}

// Elements 1..#t of a point list; false when it is no table or an element
// is no point.
bool toPoints(lua_State* L, int lo, std::vector<Vec2>* out) { return bindings::toPoints(L, lo, out); }

// Elements 1..count of the table at `lo`. A count beyond the table's length
// names a nil element, which ends the call, so it is refused before any
// storage is asked for by a number the script made up.
bool toCountedPoints(lua_State* L, int lo, unsigned int count, std::vector<Vec2>* out) {
    if (!lua_istable(L, lo)) return false;
    // A list of three with a count of 4 is refused here. A smaller count is fine and takes the
    // first entries, so a count of 2 reads entries 1 and 2.
    if (static_cast<size_t>(count) > lua_objlen(L, lo)) return false;
    // Sized up front so that the converter can write straight into each slot. After a failure the
    // vector holds a mix of converted and default points, so callers must drop it when the result
    // is false.
    out->resize(count);
    for (unsigned int i = 0; i < count; ++i) {
        lua_pushnumber(L, static_cast<lua_Number>(i) + 1);
        lua_gettable(L, lo);
        // The table test comes first, so a number or a nil left by a hole fails before the
        // converter sees it. The entry is popped on both outcomes to keep the stack level.
        const bool ok = lua_istable(L, -1) && luaval_to_vec2(L, lua_gettop(L), &(*out)[i]);
        lua_pop(L, 1);
        if (!ok) return false;
    }
    return true;
}

// The size passed to create is a capacity; the points are then appended in order. Callers must
// test for null before they draw or build an action.
PointArray* toPointArray(const std::vector<Vec2>& points) {
    PointArray* array = PointArray::create(static_cast<ssize_t>(points.size()));
    if (!array) return nullptr;
    for (const Vec2& p : points) array->addPoint(p);
    return array;
}

// A count read as luaval_to_uint32 reads it: missing or not a number is 0.
unsigned int countAt(lua_State* L, int lo) {
    // Zero thus stands for missing, not a number and a real 0 alike. The draw functions that use
    // it refuse all three in the same way, since there is nothing to draw.
    unsigned int count = 0;
    if (!luaval_to_uint32(L, lo, &count)) return 0;
    return count;
}

// Sequence and Spawn: one table of actions, or the actions as arguments.
// Nil and values that are no object are skipped; an object that is no
// finite-time action refuses the list, since the composite would run it.
template <class T>
int createFromActions(lua_State* L, const char* name, const char* luaType) {
    // Index 1 holds the class table, because create is called with a colon, so it is left out of
    // the count.
    const int argc = lua_gettop(L) - 1;
    if (argc == 0) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, name, argc, 1);
    Vector<FiniteTimeAction*> actions;
    // A single table is taken as the list of actions. A single action object is a userdata and
    // goes to the loop, so Sequence:create(a) and Sequence:create({a}) both work.
    if (argc == 1 && lua_istable(L, 2)) {
        if (!luaval_to_ccvector(L, 2, &actions, "cc.FiniteTimeAction")) return 0;
    } else {
        // The arguments sit one place higher than their number: three actions occupy indexes 2, 3
        // and 4.
        for (int i = 2; i <= argc + 1; ++i) {
            // A light userdata is a bare pointer and not the boxed object that tolua_tousertype
            // unpacks, so it has to be skipped before that call.
            if (!lua_isuserdata(L, i) || lua_islightuserdata(L, i)) continue;
            void* ptr = tolua_tousertype(L, i, nullptr);
            if (!ptr) continue;
            // This test has to stand before the static_cast, which would otherwise treat any
            // engine object as an action. One wrong object ends the call with no result, even if
            // the others are valid.
            if (!bindings::isUserdataOf(L, i, "cc.FiniteTimeAction")) return 0;
            actions.pushBack(static_cast<FiniteTimeAction*>(ptr));
        }
    }
    // If everything passed was skipped, T::create receives an empty list; its result goes to
    // pushObject without a test.
    bindings::pushObject(L, luaType, T::create(actions));
    return 1;
}

// Reads duration, point list and, for the cardinal spline, a tension. The type decides which
// create is called while withTension decides how many arguments are expected, so the flag must be
// true exactly when T is CardinalSplineBy.
template <class T>
int createSpline(lua_State* L, const char* name, const char* luaType, bool withTension) {
    const int argc = lua_gettop(L) - 1;
    const int expected = withTension ? 3 : 2;
    if (argc != expected)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, name, argc, expected);
    double duration = 0, tension = 0;
    if (!luaval_to_number(L, 2, &duration)) return 0;
    std::vector<Vec2> points;
    if (!toPoints(L, 3, &points)) return 0;
    if (withTension && !luaval_to_number(L, 4, &tension)) return 0;
    // An empty list is reported in the same form as a wrong number of arguments, although the
    // number itself was right.
    if (points.empty()) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, name, argc, expected);
    PointArray* array = toPointArray(points);
    if (!array) return 0;
    T* action;
    // The choice is made at compile time because the two create calls take different arguments.
    // With a plain if, both calls would have to compile for each T.
    if constexpr (std::is_same<T, CardinalSplineBy>::value)
        action = T::create(static_cast<float>(duration), array, static_cast<float>(tension));
    else
        action = T::create(static_cast<float>(duration), array);
    if (!action) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, name, argc, expected);
    bindings::pushObject(L, luaType, action);
    return 1;
}

// Takes a duration and a list of points, and serves both the relative and the absolute Bezier
// action, since both are built from the same config record.
template <class T>
int createBezier(lua_State* L, const char* name, const char* luaType) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, name, argc, 2);
    double duration = 0;
    if (!luaval_to_number(L, 2, &duration)) return 0;
    std::vector<Vec2> points;
    // The curve needs two control points and an end point, in that order. A shorter list ends the
    // call with no result; entries after the third are converted, but not used.
    if (!toPoints(L, 3, &points) || points.size() < 3) return 0;
    ccBezierConfig config;
    config.controlPoint_1 = points[0];
    config.controlPoint_2 = points[1];
    config.endPosition = points[2];
    T* action = T::create(static_cast<float>(duration), config);
    if (!action) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, name, argc, 2);
    bindings::pushObject(L, luaType, action);
    return 1;
}

// Pushes the reversed action under luaType, so the script gets a value of the class this function
// was installed on. The name appears in the count message and wrapper in the check of self.
template <class T>
int reverseAs(lua_State* L, const char* luaType, const char* name, const char* wrapper) {
    T* cobj = bindings::self<T>(L, luaType, wrapper);
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, name, argc, 0);
    bindings::pushObject(L, luaType, cobj->reverse());
    return 1;
}

}  // namespace overrides_manual
}  // namespace cairn

// ---- node geometry

int lua_cairn_Node_setContentSize(lua_State* L) {
    auto* cobj = cairn::bindings::self<cairn::Node>(L, "cc.Node", "lua_cairn_Node_setContentSize");
    const int argc = lua_gettop(L) - 1;
    cairn::Size size;
    // Two arguments are read as width and height, so setContentSize(100, 50) gives a size of 100
    // by 50. One argument is read as a size table.
    if (argc == 2) {
        double w = 0, h = 0;
        if (!luaval_to_number(L, 2, &w) || !luaval_to_number(L, 3, &h)) return 0;
        size = cairn::Size(static_cast<float>(w), static_cast<float>(h));
    } else if (argc == 1) {
        if (!luaval_to_size(L, 2, &size)) return 0;
    } else {
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.Node:setContentSize", argc, 1);
    }
    // Reached only with a converted size; the paths above return before the node is changed.
    cobj->setContentSize(size);
    return cairn::overrides_manual::selfResult(L);
}

int lua_cairn_Node_setAnchorPoint(lua_State* L) {
    auto* cobj = cairn::bindings::self<cairn::Node>(L, "cc.Node", "lua_cairn_Node_setAnchorPoint");
    const int argc = lua_gettop(L) - 1;
    cairn::Vec2 point;
    // The same two forms as the content size: setAnchorPoint(0.5, 0.5) and a single point table
    // give the same result.
    if (argc == 2) {
        double x = 0, y = 0;
        if (!luaval_to_number(L, 2, &x) || !luaval_to_number(L, 3, &y)) return 0;
        point = cairn::Vec2(static_cast<float>(x), static_cast<float>(y));
    } else if (argc == 1) {
        if (!luaval_to_vec2(L, 2, &point)) return 0;
    } else {
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.Node:setAnchorPoint", argc, 1);
    }
    cobj->setAnchorPoint(point);
    return cairn::overrides_manual::selfResult(L);
}

int lua_cairn_Node_setAdditionalTransform(lua_State* L) {
    auto* cobj = cairn::bindings::self<cairn::Node>(L, "cc.Node", "lua_cairn_Node_setAdditionalTransform");
    const int argc = lua_gettop(L) - 1;
    if (argc == 1) {
        cairn::AffineTransform affine;
        // The affine form is tried first, and a table accepted as one is never tried as a matrix.
        // Swapping the two tests could change which engine overload a script's table reaches.
        if (luaval_to_affinetransform(L, 2, &affine)) {
            cobj->setAdditionalTransform(affine);
            return cairn::overrides_manual::selfResult(L);
        }
        cairn::Mat4 matrix;
        if (luaval_to_mat4(L, 2, &matrix)) {
            cobj->setAdditionalTransform(matrix);
            return cairn::overrides_manual::selfResult(L);
        }
    }
    // Also reached with one argument that converts to neither form, so this message can appear
    // although the count was right.
    return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.Node:setAdditionalTransform", argc,
                                       1);
}

int lua_cairn_Node_setRotationQuat(lua_State* L) {
    auto* cobj = cairn::bindings::self<cairn::Node>(L, "cc.Node", "lua_cairn_Node_setRotationQuat");
    const int argc = lua_gettop(L) - 1;
    cairn::Quaternion quat;
    // The count is tested before the conversion, and failing either leads to the same report
    // below. The node is changed only after both have passed.
    if (argc == 1 && luaval_to_quaternion(L, 2, &quat)) {
        cobj->setRotationQuat(quat);
        return cairn::overrides_manual::selfResult(L);
    }
    return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.Node:setRotationQuat", argc, 1);
}

// ---- the scene's navigation mesh and 3D physics world

int lua_cairn_Scene_getNavMesh(lua_State* L) {
    auto* cobj = cairn::bindings::self<cairn::Scene>(L, "cc.Scene", "lua_cairn_Scene_getNavMesh");
    const int argc = lua_gettop(L) - 1;
    // The count excludes self, so the plain call scene:getNavMesh() gives 0 here.
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.Scene:getNavMesh", argc, 0);
    object_to_luaval<cairn::NavMesh>(L, "cc.NavMesh", cobj->getNavMesh());
    return 1;
}

int lua_cairn_Scene_setNavMesh(lua_State* L) {
    auto* cobj = cairn::bindings::self<cairn::Scene>(L, "cc.Scene", "lua_cairn_Scene_setNavMesh");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.Scene:setNavMesh", argc, 1);
    cairn::NavMesh* mesh = nullptr;
    // Nil is accepted and passes a null mesh to the scene. Any other value that is no navigation
    // mesh is reported as an invalid argument, and the scene keeps the mesh it had.
    if (!lua_isnil(L, 2) && !luaval_to_object<cairn::NavMesh>(L, 2, "cc.NavMesh", &mesh))
        return cairn::bindings::invalidArguments(L, "lua_cairn_Scene_setNavMesh");
    cobj->setNavMesh(mesh);
    return cairn::overrides_manual::selfResult(L);
}

int lua_cairn_Scene_setNavMeshDebugCamera(lua_State* L) {
    auto* cobj = cairn::bindings::self<cairn::Scene>(L, "cc.Scene", "lua_cairn_Scene_setNavMeshDebugCamera");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.Scene:setNavMeshDebugCamera",
                                           argc, 1);
    cairn::Camera* camera = nullptr;
    // Nil passes null, as for the mesh. A value of another type is an error here, unlike in
    // lua_cairn_Scene_setPhysics3DDebugCamera, which turns it into null.
    if (!lua_isnil(L, 2) && !luaval_to_object<cairn::Camera>(L, 2, "cc.Camera", &camera))
        return cairn::bindings::invalidArguments(L, "lua_cairn_Scene_setNavMeshDebugCamera");
    cobj->setNavMeshDebugCamera(camera);
    return cairn::overrides_manual::selfResult(L);
}

int lua_cairn_Scene_getPhysics3DWorld(lua_State* L) {
    auto* cobj = cairn::bindings::self<cairn::Scene>(L, "cc.Scene", "lua_cairn_Scene_getPhysics3DWorld");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.Scene:getPhysics3DWorld", argc,
                                           0);
    // The world is pushed under the type name cc.Physics3DWorld, which scripts need in order to
    // find its functions.
    object_to_luaval<cairn::Physics3DWorld>(L, "cc.Physics3DWorld", cobj->getPhysics3DWorld());
    return 1;
}

// Anything that is not a camera passes null, as nil does: the debug view
// then draws in no pass.
int lua_cairn_Scene_setPhysics3DDebugCamera(lua_State* L) {
    auto* cobj = cairn::bindings::self<cairn::Scene>(L, "cc.Scene", "lua_cairn_Scene_setPhysics3DDebugCamera");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.Scene:setPhysics3DDebugCamera",
                                           argc, 1);
    cairn::Camera* camera = nullptr;
    // The pointer is reset after a failed conversion, so whatever the converter may have left in
    // it cannot reach the scene.
    if (!luaval_to_object<cairn::Camera>(L, 2, "cc.Camera", &camera)) camera = nullptr;
    cobj->setPhysics3DDebugCamera(camera);
    // Returns nothing, so this setter cannot be chained, while the navigation mesh setters above
    // return the scene.
    return 0;
}

// ---- composite, spline and Bezier actions

int lua_cairn_Sequence_create(lua_State* L) {
    return cairn::overrides_manual::createFromActions<cairn::Sequence>(L, "cc.Sequence:create", "cc.Sequence");
}
int lua_cairn_Spawn_create(lua_State* L) {
    return cairn::overrides_manual::createFromActions<cairn::Spawn>(L, "cc.Spawn:create", "cc.Spawn");
}
// Passes true for the tension, so scripts give a duration, the points and a tension; the two
// Catmull-Rom functions below take only the first two.
int lua_cairn_CardinalSplineBy_create(lua_State* L) {
    return cairn::overrides_manual::createSpline<cairn::CardinalSplineBy>(L, "cc.CardinalSplineBy:create",
                                                                          "cc.CardinalSplineBy", true);
}
int lua_cairn_CatmullRomBy_create(lua_State* L) {
    return cairn::overrides_manual::createSpline<cairn::CatmullRomBy>(L, "cc.CatmullRomBy:create", "cc.CatmullRomBy",
                                                                      false);
}
int lua_cairn_CatmullRomTo_create(lua_State* L) {
    return cairn::overrides_manual::createSpline<cairn::CatmullRomTo>(L, "cc.CatmullRomTo:create", "cc.CatmullRomTo",
                                                                      false);
}
int lua_cairn_BezierBy_create(lua_State* L) {
    return cairn::overrides_manual::createBezier<cairn::BezierBy>(L, "cc.BezierBy:create", "cc.BezierBy");
}
int lua_cairn_BezierTo_create(lua_State* L) {
    return cairn::overrides_manual::createBezier<cairn::BezierTo>(L, "cc.BezierTo:create", "cc.BezierTo");
}

// The type name appears both as the check on self and as the type of the result; keep it in step
// with the template argument, because self casts by that type.
int lua_cairn_ActionCamera_reverse(lua_State* L) {
    return cairn::overrides_manual::reverseAs<cairn::ActionCamera>(L, "cc.ActionCamera", "cc.ActionCamera:reverse",
                                                                   "lua_cairn_ActionCamera_reverse");
}
int lua_cairn_GridAction_reverse(lua_State* L) {
    return cairn::overrides_manual::reverseAs<cairn::GridAction>(L, "cc.GridAction", "cc.GridAction:reverse",
                                                                 "lua_cairn_GridAction_reverse");
}

// The three numbers only stand for the out-parameters the engine fills.
int lua_cairn_OrbitCamera_sphericalRadius(lua_State* L) {
    auto* cobj =
        cairn::bindings::self<cairn::OrbitCamera>(L, "cc.OrbitCamera", "lua_cairn_OrbitCamera_sphericalRadius");
    const int argc = lua_gettop(L) - 1;
    // The placeholders are counted but never read, so their values and types do not matter.
    if (argc != 3)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.OrbitCamera:sphericalRadius",
                                           argc, 3);
    float radius = 0, zenith = 0, azimuth = 0;
    cobj->sphericalRadius(&radius, &zenith, &azimuth);
    // The results are pushed in the order the script receives them: local radius, zenith, azimuth
    // = camera:sphericalRadius(0, 0, 0).
    lua_pushnumber(L, radius);
    lua_pushnumber(L, zenith);
    lua_pushnumber(L, azimuth);
    return 3;
}

// ---- the draw node

int lua_cairn_DrawNode_drawPolygon(lua_State* L) {
    auto* cobj = cairn::bindings::self<cairn::DrawNode>(L, "cc.DrawNode", "lua_cairn_DrawNode_drawPolygon");
    const int argc = lua_gettop(L) - 1;
    // The count is read only when the number of arguments fits; otherwise it stays 0, and the test
    // below refuses both cases together.
    const unsigned int count = argc == 5 ? cairn::manual::toUnsigned(lua_tonumber(L, 3)) : 0;
    if (argc != 5 || count == 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, "cc.DrawNode:drawPolygon", argc, 5);
    std::vector<cairn::Vec2> points;
    // The engine call takes the count as an int, so one above 2147483647 is refused before the
    // cast could turn it negative. The test stands first, which also spares the table lookup.
    if (count > static_cast<unsigned int>(INT32_MAX) || !cairn::overrides_manual::toCountedPoints(L, 2, count, &points))
        return 0;
    cairn::Color4F fill, border;
    if (!luaval_to_color4f(L, 4, &fill)) return 0;
    // A width that is not a number reads as 0 and does not end the call, whereas a colour that
    // does not convert does.
    const float width = static_cast<float>(tolua_tonumber(L, 5, 0));
    if (!luaval_to_color4f(L, 6, &border)) return 0;
    cobj->drawPolygon(points.data(), static_cast<int>(count), fill, width, border);
    return 0;
}

int lua_cairn_DrawNode_drawSolidPoly(lua_State* L) {
    auto* cobj = cairn::bindings::self<cairn::DrawNode>(L, "cc.DrawNode", "lua_cairn_DrawNode_drawSolidPoly");
    const int argc = lua_gettop(L) - 1;
    // A wrong number of arguments leaves the count at 0, so index 3 is never read from a call with
    // another layout.
    const unsigned int count = argc == 3 ? cairn::overrides_manual::countAt(L, 3) : 0;
    if (argc != 3 || count == 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.DrawNode:drawSolidPoly", argc, 3);
    std::vector<cairn::Vec2> points;
    if (!cairn::overrides_manual::toCountedPoints(L, 2, count, &points)) return 0;
    cairn::Color4F color;
    if (!luaval_to_color4f(L, 4, &color)) return 0;
    // The vector owns the points until this function returns, so the engine gets a borrowed
    // pointer together with the same count that sized it.
    cobj->drawSolidPoly(points.data(), count, color);
    return 0;
}

int lua_cairn_DrawNode_drawPoly(lua_State* L) {
    auto* cobj = cairn::bindings::self<cairn::DrawNode>(L, "cc.DrawNode", "lua_cairn_DrawNode_drawPoly");
    const int argc = lua_gettop(L) - 1;
    const unsigned int count = argc == 4 ? cairn::overrides_manual::countAt(L, 3) : 0;
    if (argc != 4 || count == 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.DrawNode:drawPoly", argc, 4);
    std::vector<cairn::Vec2> points;
    if (!cairn::overrides_manual::toCountedPoints(L, 2, count, &points)) return 0;
    bool closed = false;
    // Index 4 must convert to a boolean, or nothing is drawn; the colour therefore follows at
    // index 5, one place later than in drawSolidPoly.
    if (!luaval_to_boolean(L, 4, &closed)) return 0;
    cairn::Color4F color;
    if (!luaval_to_color4f(L, 5, &color)) return 0;
    cobj->drawPoly(points.data(), count, closed, color);
    return 0;
}

int lua_cairn_DrawNode_drawPoints(lua_State* L) {
    auto* cobj = cairn::bindings::self<cairn::DrawNode>(L, "cc.DrawNode", "lua_cairn_DrawNode_drawPoints");
    const int argc = lua_gettop(L) - 1;
    // Two layouts are accepted: points, count and colour, or points, count, size and colour. Any
    // other number of arguments leaves the count at 0, so the single test below catches that as
    // well.
    const unsigned int count = (argc == 3 || argc == 4) ? cairn::overrides_manual::countAt(L, 3) : 0;
    if (count == 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.DrawNode:drawPoints", argc, 3);
    std::vector<cairn::Vec2> points;
    if (!cairn::overrides_manual::toCountedPoints(L, 2, count, &points)) return 0;
    cairn::Color4F color;
    // The extra size moves the colour from index 4 to index 5. The number of arguments alone
    // selects the layout, not their types.
    if (argc == 4) {
        const float size = static_cast<float>(tolua_tonumber(L, 4, 0));
        if (!luaval_to_color4f(L, 5, &color)) return 0;
        cobj->drawPoints(points.data(), count, size, color);
    } else {
        if (!luaval_to_color4f(L, 4, &color)) return 0;
        cobj->drawPoints(points.data(), count, color);
    }
    return 0;
}

int lua_cairn_DrawNode_drawCardinalSpline(lua_State* L) {
    auto* cobj = cairn::bindings::self<cairn::DrawNode>(L, "cc.DrawNode", "lua_cairn_DrawNode_drawCardinalSpline");
    const int argc = lua_gettop(L) - 1;
    if (argc != 4)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.DrawNode:drawCardinalSpline",
                                           argc, 4);
    std::vector<cairn::Vec2> points;
    if (!cairn::overrides_manual::toPoints(L, 2, &points)) return 0;
    double tension = 0;
    if (!luaval_to_number(L, 3, &tension)) return 0;
    // The range is tested on the raw Lua number before it becomes an unsigned integer. The value
    // is at stack index 4 but is reported as argument 3, since self takes index 1 and the script
    // does not count it.
    if (!cairn::bindings::inRange(L, 4, 0, cairn::overrides_manual::kMaxSegments))
        return cairn::bindings::outOfRange(L, "cc.DrawNode:drawCardinalSpline", 3, 0,
                                           cairn::overrides_manual::kMaxSegments);
    unsigned int segments = 0;
    if (!luaval_to_uint32(L, 4, &segments)) return 0;
    cairn::Color4F color;
    if (!luaval_to_color4f(L, 5, &color)) return 0;
    // Built last, after the tension, segments and colour have converted, so a refused call creates
    // no engine array.
    cairn::PointArray* array = cairn::overrides_manual::toPointArray(points);
    if (!array) return 0;
    cobj->drawCardinalSpline(array, static_cast<float>(tension), segments, color);
    return 0;
}

int lua_cairn_DrawNode_drawCatmullRom(lua_State* L) {
    auto* cobj = cairn::bindings::self<cairn::DrawNode>(L, "cc.DrawNode", "lua_cairn_DrawNode_drawCatmullRom");
    const int argc = lua_gettop(L) - 1;
    if (argc != 3)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.DrawNode:drawCatmullRom", argc,
                                           3);
    std::vector<cairn::Vec2> points;
    if (!cairn::overrides_manual::toPoints(L, 2, &points)) return 0;
    // Without a tension the segment count is one place earlier than in the cardinal spline: stack
    // index 3, reported as argument 2.
    if (!cairn::bindings::inRange(L, 3, 0, cairn::overrides_manual::kMaxSegments))
        return cairn::bindings::outOfRange(L, "cc.DrawNode:drawCatmullRom", 2, 0,
                                           cairn::overrides_manual::kMaxSegments);
    unsigned int segments = 0;
    if (!luaval_to_uint32(L, 3, &segments)) return 0;
    cairn::Color4F color;
    if (!luaval_to_color4f(L, 4, &color)) return 0;
    cairn::PointArray* array = cairn::overrides_manual::toPointArray(points);
    if (!array) return 0;
    // The array holds its own sequence of the points, filled by addPoint, and is separate from the
    // local vector that goes away on return.
    cobj->drawCatmullRom(array, segments, color);
    return 0;
}

// ---- the camera

// The message keeps the name older scripts match on.
int lua_cairn_Camera_unproject(lua_State* L) {
    auto* cobj = cairn::bindings::self<cairn::Camera>(L, "cc.Camera", "lua_cairn_Camera_unproject");
    const int argc = lua_gettop(L) - 1;
    // One argument is a point, and the engine returns the result by value. With three arguments a
    // viewport size comes first and the engine writes its result through a pointer.
    if (argc == 1) {
        cairn::Vec3 src;
        if (!luaval_to_vec3(L, 2, &src)) return cairn::bindings::invalidArguments(L, "lua_cairn_Camera_project");
        vec3_to_luaval(L, cobj->unproject(src));
        return 1;
    }
    if (argc == 3) {
        cairn::Size viewport;
        cairn::Vec3 src, dst;
        // The third argument must convert to a vector although it only gives dst its starting
        // value; without it the call ends with no result.
        if (!luaval_to_size(L, 2, &viewport) || !luaval_to_vec3(L, 3, &src) || !luaval_to_vec3(L, 4, &dst)) return 0;
        cobj->unproject(viewport, &src, &dst);
        // The result goes back as a return value. dst is a local copy, so the table the script
        // passed in is not changed.
        vec3_to_luaval(L, dst);
        return 1;
    }
    return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.Camera:unproject", argc, 3);
}

// ---- texture, label and tile map

int lua_cairn_Texture2D_setTexParameters(lua_State* L) {
    auto* cobj = cairn::bindings::self<cairn::Texture2D>(L, "cc.Texture2D", "lua_cairn_Texture2D_setTexParameters");
    const int argc = lua_gettop(L) - 1;
    if (argc != 4)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::FunctionOfBare, "setTexParameters", argc, 4,
                                           "Texture2D");
    // Starts from a zeroed record. Scripts pass the fields in the order minification filter,
    // magnification filter, horizontal wrap and vertical wrap, at indexes 2 to 5; anything that is
    // not a number becomes 0.
    cairn::Texture2D::TexParams params{};
    params.minFilter = cairn::manual::toUnsigned(tolua_tonumber(L, 2, 0));
    params.magFilter = cairn::manual::toUnsigned(tolua_tonumber(L, 3, 0));
    params.wrapS = cairn::manual::toUnsigned(tolua_tonumber(L, 4, 0));
    params.wrapT = cairn::manual::toUnsigned(tolua_tonumber(L, 5, 0));
    cobj->setTexParameters(params);
    return 0;
}

// (text, font file, size [, dimensions [, horizontal [, vertical]]]) first,
// then (configuration, text [, alignment [, width]]).
int lua_cairn_Label_createWithTTF(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    tolua_Error err;
    // Both forms accept three or four arguments, so the types decide. createWithTTF("Hi", "a.ttf",
    // 24) matches here, while createWithTTF(config, "Hi", 1) fails the string test at index 2
    // because its configuration is a table, and goes on to the second form.
    if (argc >= 3 && argc <= 6 && tolua_isusertable(L, 1, "cc.Label", 0, &err) && tolua_isstring(L, 2, 0, &err) &&
        tolua_isstring(L, 3, 0, &err) && tolua_isnumber(L, 4, 0, &err) &&
        (lua_isnoneornil(L, 5) || lua_istable(L, 5)) && (lua_isnoneornil(L, 6) || tolua_isnumber(L, 6, 0, &err)) &&
        (lua_isnoneornil(L, 7) || tolua_isnumber(L, 7, 0, &err))) {
        const std::string text = cairn::manual::toString(L, 2);
        const std::string font = cairn::manual::toString(L, 3);
        const float size = static_cast<float>(tolua_tonumber(L, 4, 0));
        cairn::Size dimensions = cairn::Size::ZERO;
        // A missing size and a table that does not convert both give zero dimensions, so a bad
        // table does not stop the label from being created.
        if (lua_istable(L, 5) && !luaval_to_size(L, 5, &dimensions)) dimensions = cairn::Size::ZERO;
        // An omitted alignment, horizontal or vertical, is 0 in this form; the second form below
        // uses 1 for its horizontal alignment.
        const auto h = static_cast<cairn::TextHAlignment>(cairn::manual::toInt(tolua_tonumber(L, 6, 0)));
        const auto v = static_cast<cairn::TextVAlignment>(cairn::manual::toInt(tolua_tonumber(L, 7, 0)));
        cairn::bindings::pushObject(L, "cc.Label", cairn::Label::createWithTTF(text, font, size, dimensions, h, v));
        return 1;
    }
    // Five or six arguments arrive here only when a type did not fit the first form, and are
    // reported as a wrong count. With two to four, the second form is tried.
    if (argc < 2 || argc > 4)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "cc.Label:createWithTTF", argc, 2);
    cairn::TTFConfig config;
    std::string text;
    // Both values are required; if either fails to convert, the script gets no label. The
    // alignment and the width that follow have defaults.
    if (!luaval_to_ttfconfig(L, 2, &config) || !luaval_to_std_string(L, 3, &text)) return 0;
    const auto h = static_cast<cairn::TextHAlignment>(cairn::manual::toInt(tolua_tonumber(L, 4, 1)));
    // An omitted width becomes 0.
    const int width = cairn::manual::toInt(tolua_tonumber(L, 5, 0));
    cairn::bindings::pushObject(L, "cc.Label", cairn::Label::createWithTTF(config, text, h, width));
    return 1;
}

int lua_cairn_TMXTiledMap_getPropertiesForGID(lua_State* L) {
    auto* cobj =
        cairn::bindings::self<cairn::TMXTiledMap>(L, "cc.TMXTiledMap", "lua_cairn_TMXTiledMap_getPropertiesForGID");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.TMXTiledMap:getPropertiesForGID",
                                           argc, 1);
    int gid = 0;
    // A GID that does not convert to an integer ends the call with no result, before the map is
    // asked.
    if (!luaval_to_int32(L, 2, &gid)) return 0;
    // A tile listed without properties has an empty map, which is a table
    // like any other map; only a GID the map does not list gives nil.
    cairn::bindings::pushValue(L, cobj->getPropertiesForGID(gid));
    return 1;
}

// Connects the functions above to their Lua classes. A new wrapper stays invisible to scripts
// until it is listed here, and its key must be the method name that scripts call.
void register_cairn_overrides_manual(lua_State* L) {
    using cairn::manual::installFunctions;
    // The class name here must be the one the wrappers pass to self, since that call checks the
    // object at index 1 against it.
    installFunctions(L, "cc.Node",
                     {
                         {"setContentSize", lua_cairn_Node_setContentSize},
                         {"setAnchorPoint", lua_cairn_Node_setAnchorPoint},
                         {"setAdditionalTransform", lua_cairn_Node_setAdditionalTransform},
                         {"setRotationQuat", lua_cairn_Node_setRotationQuat},
                     });
    installFunctions(L, "cc.Scene",
                     {
                         {"getNavMesh", lua_cairn_Scene_getNavMesh},
                         {"setNavMesh", lua_cairn_Scene_setNavMesh},
                         {"setNavMeshDebugCamera", lua_cairn_Scene_setNavMeshDebugCamera},
                         {"getPhysics3DWorld", lua_cairn_Scene_getPhysics3DWorld},
                         {"setPhysics3DDebugCamera", lua_cairn_Scene_setPhysics3DDebugCamera},
                     });
    // The create functions are called on the class itself, as in cc.Sequence:create(a, b), so
    // their index 1 holds the class table where the other wrappers have an object.
    installFunctions(L, "cc.Sequence", {{"create", lua_cairn_Sequence_create}});
    installFunctions(L, "cc.Spawn", {{"create", lua_cairn_Spawn_create}});
    installFunctions(L, "cc.CardinalSplineBy", {{"create", lua_cairn_CardinalSplineBy_create}});
    installFunctions(L, "cc.CatmullRomBy", {{"create", lua_cairn_CatmullRomBy_create}});
    installFunctions(L, "cc.CatmullRomTo", {{"create", lua_cairn_CatmullRomTo_create}});
    installFunctions(L, "cc.BezierBy", {{"create", lua_cairn_BezierBy_create}});
    installFunctions(L, "cc.BezierTo", {{"create", lua_cairn_BezierTo_create}});
    // These two share reverseAs and differ only in the type they check and push, so another class
    // can be added with a one-line wrapper and an entry here.
    installFunctions(L, "cc.ActionCamera", {{"reverse", lua_cairn_ActionCamera_reverse}});
    installFunctions(L, "cc.GridAction", {{"reverse", lua_cairn_GridAction_reverse}});
    installFunctions(L, "cc.OrbitCamera", {{"sphericalRadius", lua_cairn_OrbitCamera_sphericalRadius}});
    installFunctions(L, "cc.DrawNode",
                     {
                         {"drawPolygon", lua_cairn_DrawNode_drawPolygon},
                         {"drawSolidPoly", lua_cairn_DrawNode_drawSolidPoly},
                         {"drawPoly", lua_cairn_DrawNode_drawPoly},
                         {"drawCardinalSpline", lua_cairn_DrawNode_drawCardinalSpline},
                         {"drawCatmullRom", lua_cairn_DrawNode_drawCatmullRom},
                         {"drawPoints", lua_cairn_DrawNode_drawPoints},
                     });
    // One Lua name covers both forms of unproject; the wrapper tells them apart by the number of
    // arguments, so a single entry is enough.
    installFunctions(L, "cc.Camera", {{"unproject", lua_cairn_Camera_unproject}});
    installFunctions(L, "cc.Texture2D", {{"setTexParameters", lua_cairn_Texture2D_setTexParameters}});
    installFunctions(L, "cc.Label", {{"createWithTTF", lua_cairn_Label_createWithTTF}});
    installFunctions(L, "cc.TMXTiledMap", {{"getPropertiesForGID", lua_cairn_TMXTiledMap_getPropertiesForGID}});
}
