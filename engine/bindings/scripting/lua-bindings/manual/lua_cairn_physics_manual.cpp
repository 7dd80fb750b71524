// 2D physics from scripts, the parts the generated classes cannot express:
// point lists given as arrays, the joints of a body, world queries that call
// a Lua function per hit, and contact listeners whose callbacks are Lua
// handlers.
#include <algorithm>
#include <cfloat>
#include <memory>
#include <new>

#include "base/Log.h"
#include "physics2d/PhysicsBody.h"
#include "physics2d/PhysicsContact.h"
#include "physics2d/PhysicsJoint.h"
#include "physics2d/PhysicsShape.h"
#include "physics2d/PhysicsWorld.h"
#include "scene2d/Scene.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/lua_cairn_manual.h"

namespace physics_manual {

// The points of a script's array; empty when the array was empty or did
// not convert.
struct Points {
    cairn::Vec2* data = nullptr;
    int count = 0;
    Points() = default;
    Points(const Points&) = delete;
    Points& operator=(const Points&) = delete;
    ~Points() { delete[] data; }
};

// Reads the points at `lo`. A missing array (not a table, an element that is
// not a point, an empty table) is logged; false only when the conversion
// failed.
bool readPoints(lua_State* L, int lo, Points* out, const char* function) {
    const bool ok = luaval_to_array_of_vec2(L, lo, &out->data, &out->count, function);
    if (!out->data) {
        out->count = 0;
        cairn::log("lua: ERROR: File %s: Line: %d, Function: %s", "lua_cairn_physics_manual.cpp", __LINE__, function);
        cairn::log("Invalid Native Object");
    }
    return ok;
}

// The creators' shared shape: (points [, material [, third]]). The engine
// is never called without points: an empty list gives nil.
template <class Third, class Make>
int createFromPoints(lua_State* L, const char* message, const char* function,
                     const cairn::PhysicsMaterial& defaultMaterial, const Third& defaultThird,
                     bool (*readThird)(lua_State*, int, Third*, const char*), Make make) {
    const int argc = lua_gettop(L) - 1;
    if (argc < 1 || argc > 3)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, message, argc, 2);
    Points points;
    bool ok = readPoints(L, 2, &points, function);
    cairn::PhysicsMaterial material = defaultMaterial;
    Third third = defaultThird;
    if (argc >= 2) ok &= luaval_to_physics_material(L, 3, &material, function);
    if (argc == 3) ok &= readThird(L, 4, &third, function);
    if (!ok) return 0;
    if (!points.data) {
        lua_pushnil(L);
        return 1;
    }
    make(points, material, third);
    return 1;
}

bool readBorder(lua_State* L, int lo, float* out, const char* function) {
    double v = 0;
    if (!luaval_to_number(L, lo, &v, function)) return false;
    *out = static_cast<float>(v);
    return true;
}

bool readOffset(lua_State* L, int lo, cairn::Vec2* out, const char* function) {
    return luaval_to_vec2(L, lo, out, function);
}

template <class T>
void pushPoints(lua_State* L, const T* shape) {
    const int count = std::max(0, shape->getPointsCount());
    std::unique_ptr<cairn::Vec2[]> points(new (std::nothrow) cairn::Vec2[static_cast<size_t>(count) + 1]);
    if (!points) {
        lua_newtable(L);
        return;
    }
    shape->getPoints(points.get());
    vec2_array_to_luaval(L, points.get(), count);
}

// The Lua handler's answer; the stack is left as it was found, since the
// contact events run inside a binding call (world:step) whose own values
// are still on it.
int callHandler(int handler, cairn::PhysicsContact& contact, void* solve, const char* solveType) {
    cairn::LuaEngine* engine = cairn::manual::currentLuaEngine();
    if (!engine) return 0;
    cairn::LuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    const int top = lua_gettop(L);
    stack->pushObject(&contact, "cc.PhysicsContact");
    int numArgs = 1;
    if (solve) {
        cairn::bindings::pushPlainUserdata(L, solve, solveType);
        numArgs = 2;
    }
    const int ret = stack->executeFunctionByHandler(handler, numArgs);
    // The solve view lives only for this call: a script that kept it gets
    // the receiver error from then on.
    if (solve) cairn::manual::emptyPlainUserdata(L, solve, solveType);
    lua_settop(L, top);
    return ret;
}

void pushWorld(lua_State* L, cairn::PhysicsWorld& world) {
    cairn::bindings::pushPlainObject(L, "cc.PhysicsWorld", &world);
}

// Runs a query whose callback calls the handler at stack value 2 with the
// world and `pushHit`'s value; the handler id lives for the query only.
template <class Query>
int runQuery(lua_State* L, Query query) {
    const int handler = toluafix_ref_function(L, 2, 0);
    query(handler);
    if (handler) toluafix_remove_function_by_refid(L, handler);
    lua_settop(L, 1);
    return 1;
}

bool callQueryHandler(lua_State* L, int handler) {
    cairn::LuaEngine* engine = cairn::manual::currentLuaEngine();
    if (!engine) {
        lua_pop(L, 2);
        return false;
    }
    return engine->getLuaStack()->executeFunctionByHandler(handler, 2) != 0;
}

}  // namespace physics_manual

// ---------------------------------------------------------------- bodies

int lua_cairn_physics_PhysicsBody_getJoints(lua_State* L) {
    auto* cobj =
        cairn::bindings::self<cairn::PhysicsBody>(L, "cc.PhysicsBody", "lua_cairn_physics_PhysicsBody_getJoints");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "getJoints", argc, 0);
    lua_newtable(L);
    int key = 1;
    for (cairn::PhysicsJoint* joint : cobj->getJoints()) {
        if (!joint) continue;
        cairn::bindings::pushPlainObject(L, "cc.PhysicsJoint", joint);
        lua_rawseti(L, -2, key++);
    }
    return 1;
}

int lua_cairn_physics_PhysicsBody_createPolygon(lua_State* L) {
    return physics_manual::createFromPoints<cairn::Vec2>(
        L, "createPolygon", "lua_cairn_physics_PhysicsBody_createPolygon", cairn::PHYSICSBODY_MATERIAL_DEFAULT,
        cairn::Vec2::ZERO, physics_manual::readOffset,
        [L](const physics_manual::Points& p, const cairn::PhysicsMaterial& m, const cairn::Vec2& o) {
            cairn::bindings::pushObject(L, "cc.PhysicsBody", cairn::PhysicsBody::createPolygon(p.data, p.count, m, o));
        });
}

int lua_cairn_physics_PhysicsBody_createEdgePolygon(lua_State* L) {
    return physics_manual::createFromPoints<float>(
        L, "createEdgePolygon", "lua_cairn_physics_PhysicsBody_createEdgePolygon", cairn::PHYSICSBODY_MATERIAL_DEFAULT,
        1.0f, physics_manual::readBorder,
        [L](const physics_manual::Points& p, const cairn::PhysicsMaterial& m, float border) {
            cairn::bindings::pushObject(L, "cc.PhysicsBody",
                                        cairn::PhysicsBody::createEdgePolygon(p.data, p.count, m, border));
        });
}

int lua_cairn_physics_PhysicsBody_createEdgeChain(lua_State* L) {
    return physics_manual::createFromPoints<float>(
        L, "createEdgeChain", "lua_cairn_physics_PhysicsBody_createEdgeChain", cairn::PHYSICSBODY_MATERIAL_DEFAULT,
        1.0f, physics_manual::readBorder,
        [L](const physics_manual::Points& p, const cairn::PhysicsMaterial& m, float border) {
            cairn::bindings::pushObject(L, "cc.PhysicsBody",
                                        cairn::PhysicsBody::createEdgeChain(p.data, p.count, m, border));
        });
}

// ---------------------------------------------------------------- shapes

int lua_cairn_physics_PhysicsShape_recenterPoints(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 1 && argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "recenterPoints", argc, 2);
    const char* function = "lua_cairn_physics_PhysicsShape_recenterPoints";
    physics_manual::Points points;
    bool ok = physics_manual::readPoints(L, 2, &points, function);
    cairn::Vec2 center;
    if (argc == 2) ok &= luaval_to_vec2(L, 3, &center, function);
    if (!ok) return 0;
    if (points.data) cairn::PhysicsShape::recenterPoints(points.data, points.count, center);
    vec2_array_to_luaval(L, points.data, points.count);
    return 1;
}

int lua_cairn_physics_PhysicsShape_getPolygonCenter(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "getPolygonCenter", argc, 2);
    physics_manual::Points points;
    if (!physics_manual::readPoints(L, 2, &points, "lua_cairn_physics_PhysicsShape_getPolygonCenter")) return 0;
    vec2_to_luaval(L,
                   points.data ? cairn::PhysicsShape::getPolygonCenter(points.data, points.count) : cairn::Vec2::ZERO);
    return 1;
}

int lua_cairn_physics_PhysicsShapeBox_getPoints(lua_State* L) {
    auto* cobj = cairn::bindings::self<cairn::PhysicsShapeBox>(L, "cc.PhysicsShapeBox",
                                                               "lua_cairn_physics_PhysicsShapeBox_getPoints");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "getPoints", argc, 1);
    // A box always answers four corners, zero where it has fewer.
    const int count = std::max(4, cobj->getPointsCount());
    std::unique_ptr<cairn::Vec2[]> points(new (std::nothrow) cairn::Vec2[static_cast<size_t>(count)]);
    if (!points) {
        lua_newtable(L);
        return 1;
    }
    cobj->getPoints(points.get());
    vec2_array_to_luaval(L, points.get(), 4);
    return 1;
}

template <class T>
int physicsShapePoints(lua_State* L, const char* luaType, const char* function) {
    auto* cobj = cairn::bindings::self<T>(L, luaType, function);
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "getPoints", argc, 1);
    physics_manual::pushPoints(L, cobj);
    return 1;
}

int lua_cairn_physics_PhysicsShapeEdgeBox_getPoints(lua_State* L) {
    return physicsShapePoints<cairn::PhysicsShapeEdgeBox>(L, "cc.PhysicsShapeEdgeBox",
                                                          "lua_cairn_physics_PhysicsShapeEdgeBox_getPoints");
}

int lua_cairn_physics_PhysicsShapePolygon_getPoints(lua_State* L) {
    return physicsShapePoints<cairn::PhysicsShapePolygon>(L, "cc.PhysicsShapePolygon",
                                                          "lua_cairn_physics_PhysicsShapePolygon_getPoints");
}

int lua_cairn_physics_PhysicsShapeEdgePolygon_getPoints(lua_State* L) {
    return physicsShapePoints<cairn::PhysicsShapeEdgePolygon>(L, "cc.PhysicsShapeEdgePolygon",
                                                              "lua_cairn_physics_PhysicsShapeEdgePolygon_getPoints");
}

int lua_cairn_physics_PhysicsShapeEdgeChain_getPoints(lua_State* L) {
    return physicsShapePoints<cairn::PhysicsShapeEdgeChain>(L, "cc.PhysicsShapeEdgeChain",
                                                            "lua_cairn_physics_PhysicsShapeEdgeChain_getPoints");
}

int lua_cairn_physics_PhysicsShapePolygon_create(lua_State* L) {
    return physics_manual::createFromPoints<cairn::Vec2>(
        L, "create", "lua_cairn_physics_PhysicsShapePolygon_create", cairn::PhysicsMaterial(), cairn::Vec2::ZERO,
        physics_manual::readOffset,
        [L](const physics_manual::Points& p, const cairn::PhysicsMaterial& m, const cairn::Vec2& o) {
            cairn::bindings::pushObject(L, "cc.PhysicsShapePolygon",
                                        cairn::PhysicsShapePolygon::create(p.data, p.count, m, o, 0.0f));
        });
}

int lua_cairn_physics_PhysicsShapeEdgePolygon_create(lua_State* L) {
    return physics_manual::createFromPoints<float>(
        L, "create", "lua_cairn_physics_PhysicsShapeEdgePolygon_create", cairn::PhysicsMaterial(), 1.0f,
        physics_manual::readBorder,
        [L](const physics_manual::Points& p, const cairn::PhysicsMaterial& m, float border) {
            cairn::bindings::pushObject(L, "cc.PhysicsShapeEdgePolygon",
                                        cairn::PhysicsShapeEdgePolygon::create(p.data, p.count, m, border));
        });
}

int lua_cairn_physics_PhysicsShapeEdgeChain_create(lua_State* L) {
    return physics_manual::createFromPoints<float>(
        L, "create", "lua_cairn_physics_PhysicsShapeEdgeChain_create", cairn::PhysicsMaterial(), 1.0f,
        physics_manual::readBorder,
        [L](const physics_manual::Points& p, const cairn::PhysicsMaterial& m, float border) {
            cairn::bindings::pushObject(L, "cc.PhysicsShapeEdgeChain",
                                        cairn::PhysicsShapeEdgeChain::create(p.data, p.count, m, border));
        });
}

int lua_cairn_physics_PhysicsShapePolygon_calculateArea(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "calculateArea", argc, 2);
    physics_manual::Points points;
    if (!physics_manual::readPoints(L, 2, &points, "lua_cairn_physics_PhysicsShapePolygon_calculateArea")) return 0;
    const float area = points.data ? cairn::PhysicsShapePolygon::calculateArea(points.data, points.count) : 0.0f;
    lua_pushnumber(L, area);
    return 1;
}

int lua_cairn_physics_PhysicsShapePolygon_calculateMoment(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "calculateMoment", argc, 3);
    const char* function = "lua_cairn_physics_PhysicsShapePolygon_calculateMoment";
    double mass = 0;
    bool ok = luaval_to_number(L, 2, &mass, function);
    physics_manual::Points points;
    ok &= physics_manual::readPoints(L, 3, &points, function);
    if (!ok) return 0;
    const float moment = points.data ? cairn::PhysicsShapePolygon::calculateMoment(
                                           static_cast<float>(mass), points.data, points.count, cairn::Vec2::ZERO, 0.0f)
                                     : 0.0f;
    lua_pushnumber(L, moment);
    return 1;
}

// ---------------------------------------------------------------- world

int lua_cairn_physics_PhysicsWorld_getScene(lua_State* L) {
    auto* cobj =
        cairn::bindings::self<cairn::PhysicsWorld>(L, "cc.PhysicsWorld", "lua_cairn_physics_PhysicsWorld_getScene");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "getScene", argc, 0);
    cairn::bindings::pushObject(L, "cc.Scene", &cobj->getScene());
    return 1;
}

int lua_cairn_physics_PhysicsWorld_rayCast(lua_State* L) {
    auto* cobj =
        cairn::bindings::self<cairn::PhysicsWorld>(L, "cc.PhysicsWorld", "lua_cairn_physics_PhysicsWorld_rayCast");
    const int argc = lua_gettop(L) - 1;
    if (argc != 3) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "rayCast", argc, 4);
    const char* function = "lua_cairn_physics_PhysicsWorld_rayCast";
    cairn::Vec2 start, end;
    bool ok = luaval_to_vec2(L, 3, &start, function);
    ok &= luaval_to_vec2(L, 4, &end, function);
    if (!ok) return 0;
    return physics_manual::runQuery(L, [L, cobj, &start, &end](int handler) {
        cobj->rayCast(
            [L, handler](cairn::PhysicsWorld& world, const cairn::PhysicsRayCastInfo& info, void*) {
                physics_manual::pushWorld(L, world);
                physics_raycastinfo_to_luaval(L, info);
                return physics_manual::callQueryHandler(L, handler);
            },
            start, end, nullptr);
    });
}

int lua_cairn_physics_PhysicsWorld_queryRect(lua_State* L) {
    auto* cobj =
        cairn::bindings::self<cairn::PhysicsWorld>(L, "cc.PhysicsWorld", "lua_cairn_physics_PhysicsWorld_queryRect");
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "queryRect", argc, 3);
    cairn::Rect rect;
    if (!luaval_to_rect(L, 3, &rect, "lua_cairn_physics_PhysicsWorld_queryRect")) return 0;
    return physics_manual::runQuery(L, [L, cobj, &rect](int handler) {
        cobj->queryRect(
            [L, handler](cairn::PhysicsWorld& world, cairn::PhysicsShape& shape, void*) {
                physics_manual::pushWorld(L, world);
                cairn::bindings::pushObject(L, "cc.PhysicsShape", &shape);
                return physics_manual::callQueryHandler(L, handler);
            },
            rect, nullptr);
    });
}

int lua_cairn_physics_PhysicsWorld_queryPoint(lua_State* L) {
    auto* cobj =
        cairn::bindings::self<cairn::PhysicsWorld>(L, "cc.PhysicsWorld", "lua_cairn_physics_PhysicsWorld_queryPoint");
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "queryPoint", argc, 3);
    cairn::Vec2 point;
    if (!luaval_to_vec2(L, 3, &point, "lua_cairn_physics_PhysicsWorld_queryPoint")) return 0;
    return physics_manual::runQuery(L, [L, cobj, &point](int handler) {
        cobj->queryPoint(
            [L, handler](cairn::PhysicsWorld& world, cairn::PhysicsShape& shape, void*) {
                physics_manual::pushWorld(L, world);
                cairn::bindings::pushObject(L, "cc.PhysicsShape", &shape);
                return physics_manual::callQueryHandler(L, handler);
            },
            point, nullptr);
    });
}

// ---------------------------------------------------------------- contacts

int tolua_cairn_EventListenerPhysicsContact_registerScriptHandler(lua_State* L) {
    auto* cobj = cairn::bindings::self<cairn::EventListenerPhysicsContact>(
        L, "cc.EventListenerPhysicsContact", "tolua_cairn_EventListenerPhysicsContact_registerScriptHandler");
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, "'registerScriptHandler'", argc, 2);
    using Kind = cairn::ScriptHandlerMgr::HandlerType;
    const int kind = cairn::manual::toInt(tolua_tonumber(L, 3, 0));
    if (kind < static_cast<int>(Kind::EVENT_PHYSICS_CONTACT_BEGIN) ||
        kind > static_cast<int>(Kind::EVENT_PHYSICS_CONTACT_SEPARATE))
        return 0;
    const int handler = toluafix_ref_function(L, 2, 0);
    cairn::ScriptHandlerMgr::getInstance()->addObjectHandler(cobj, handler, static_cast<Kind>(kind));
    switch (static_cast<Kind>(kind)) {
        case Kind::EVENT_PHYSICS_CONTACT_BEGIN:
            cobj->onContactBegin = [handler](cairn::PhysicsContact& contact) {
                return physics_manual::callHandler(handler, contact, nullptr, nullptr) != 0;
            };
            break;
        case Kind::EVENT_PHYSICS_CONTACT_PRESOLVE:
            cobj->onContactPreSolve = [handler](cairn::PhysicsContact& contact, cairn::PhysicsContactPreSolve& solve) {
                return physics_manual::callHandler(handler, contact, &solve, "cc.PhysicsContactPreSolve") != 0;
            };
            break;
        case Kind::EVENT_PHYSICS_CONTACT_POSTSOLVE:
            cobj->onContactPostSolve = [handler](cairn::PhysicsContact& contact,
                                                 const cairn::PhysicsContactPostSolve& solve) {
                physics_manual::callHandler(handler, contact, const_cast<cairn::PhysicsContactPostSolve*>(&solve),
                                            "cc.PhysicsContactPostSolve");
            };
            break;
        default:
            cobj->onContactSeparate = [handler](cairn::PhysicsContact& contact) {
                physics_manual::callHandler(handler, contact, nullptr, nullptr);
            };
            break;
    }
    return 0;
}

// ---------------------------------------------------------------- opener

int register_all_cairn_physics_manual(lua_State* L) {
    if (!L) return 0;
    using cairn::manual::installFunctions;
    installFunctions(L, "cc.PhysicsBody",
                     {{"getJoints", lua_cairn_physics_PhysicsBody_getJoints},
                      {"createPolygon", lua_cairn_physics_PhysicsBody_createPolygon},
                      {"createEdgeChain", lua_cairn_physics_PhysicsBody_createEdgeChain},
                      {"createEdgePolygon", lua_cairn_physics_PhysicsBody_createEdgePolygon}});
    installFunctions(L, "cc.PhysicsShape",
                     {{"recenterPoints", lua_cairn_physics_PhysicsShape_recenterPoints},
                      {"getPolygonCenter", lua_cairn_physics_PhysicsShape_getPolygonCenter},
                      {"getPolyonCenter", lua_cairn_physics_PhysicsShape_getPolygonCenter}});
    installFunctions(L, "cc.PhysicsShapeBox", {{"getPoints", lua_cairn_physics_PhysicsShapeBox_getPoints}});
    installFunctions(L, "cc.PhysicsShapeEdgeBox", {{"getPoints", lua_cairn_physics_PhysicsShapeEdgeBox_getPoints}});
    installFunctions(L, "cc.PhysicsShapePolygon",
                     {{"getPoints", lua_cairn_physics_PhysicsShapePolygon_getPoints},
                      {"create", lua_cairn_physics_PhysicsShapePolygon_create},
                      {"calculateArea", lua_cairn_physics_PhysicsShapePolygon_calculateArea},
                      {"calculateMoment", lua_cairn_physics_PhysicsShapePolygon_calculateMoment}});
    installFunctions(L, "cc.PhysicsShapeEdgePolygon",
                     {{"getPoints", lua_cairn_physics_PhysicsShapeEdgePolygon_getPoints},
                      {"create", lua_cairn_physics_PhysicsShapeEdgePolygon_create}});
    installFunctions(L, "cc.PhysicsShapeEdgeChain",
                     {{"getPoints", lua_cairn_physics_PhysicsShapeEdgeChain_getPoints},
                      {"create", lua_cairn_physics_PhysicsShapeEdgeChain_create}});
    installFunctions(L, "cc.PhysicsWorld",
                     {{"getScene", lua_cairn_physics_PhysicsWorld_getScene},
                      {"queryPoint", lua_cairn_physics_PhysicsWorld_queryPoint},
                      {"queryRect", lua_cairn_physics_PhysicsWorld_queryRect},
                      {"rayCast", lua_cairn_physics_PhysicsWorld_rayCast}});
    lua_pushstring(L, "cc.PhysicsWorld");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        const struct {
            const char* name;
            int value;
        } masks[] = {{"DEBUGDRAW_NONE", cairn::PhysicsWorld::DEBUGDRAW_NONE},
                     {"DEBUGDRAW_SHAPE", cairn::PhysicsWorld::DEBUGDRAW_SHAPE},
                     {"DEBUGDRAW_JOINT", cairn::PhysicsWorld::DEBUGDRAW_JOINT},
                     {"DEBUGDRAW_CONTACT", cairn::PhysicsWorld::DEBUGDRAW_CONTACT},
                     {"DEBUGDRAW_ALL", cairn::PhysicsWorld::DEBUGDRAW_ALL}};
        for (const auto& m : masks) {
            lua_pushstring(L, m.name);
            lua_pushnumber(L, m.value);
            lua_rawset(L, -3);
        }
    }
    lua_pop(L, 1);
    installFunctions(L, "cc.EventListenerPhysicsContact",
                     {{"registerScriptHandler", tolua_cairn_EventListenerPhysicsContact_registerScriptHandler}});
    // A global: the stack may hold no table at all when the opener runs.
    lua_pushstring(L, "PHYSICS_INFINITY");
    lua_pushnumber(L, static_cast<lua_Number>(FLT_MAX));
    lua_rawset(L, LUA_GLOBALSINDEX);
    return 0;
}
