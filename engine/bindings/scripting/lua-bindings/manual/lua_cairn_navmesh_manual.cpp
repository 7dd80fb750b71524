// The navigation module of the scripts: the generated mesh, agent and
// obstacle classes, registered into the core's "cc" table, then the agent's
// move order, whose progress goes to a Lua function, and the mesh's debug
// view, which scripts cannot queue.
#include "navmesh/NavMesh.h"
#include "navmesh/NavMeshAgent.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

int register_all_cairn_navmesh(lua_State* L);

namespace {

// Called by the agent on each step after the order: the agent and the time
// since the order. The handler runs only in the Lua state it was made in.
void navmeshManualReportMove(lua_State* state, int handler, cairn::NavMeshAgent* agent, float totalTime) {
    cairn::LuaEngine* engine = cairn::manual::currentLuaEngine();
    if (!engine || engine->getLuaStack()->getLuaState() != state) return;
    object_to_luaval<cairn::NavMeshAgent>(state, "cc.NavMeshAgent", agent);
    lua_pushnumber(state, totalTime);
    engine->getLuaStack()->executeFunctionByHandler(handler, 2);
}

// move(destination [, handler]). The handler stays filed under the agent
// until the agent goes; a later move replaces the engine's callback.
int lua_cairn_navmesh_NavMeshAgent_move(lua_State* L) {
    constexpr const char* wrapper = "lua_cairn_navmesh_NavMeshAgent_move";
    auto* agent = cairn::bindings::self<cairn::NavMeshAgent>(L, "cc.NavMeshAgent", wrapper);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1 && argc != 2) {
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.NavMeshAgent:move", argc, 1);
    }
    cairn::Vec3 destination;
    // The destination is read before the handler is referenced, so a failed
    // call leaves no reference behind; a nil handler is no handler.
    const bool withHandler = argc == 2 && !lua_isnil(L, 3);
    if (!luaval_to_vec3(L, 2, &destination, "cc.NavMeshAgent:move") || (withHandler && !lua_isfunction(L, 3))) {
        return luaL_error(L, "invalid arguments in function '%s'", wrapper);
    }
    if (withHandler) {
        const int handler = toluafix_ref_function(L, 3, 0);
        cairn::LuaEngine* engine = cairn::manual::currentLuaEngine();
        lua_State* state = engine ? engine->getLuaStack()->getLuaState() : L;
        agent->move(destination, [state, handler](cairn::NavMeshAgent* moved, float totalTime) {
            navmeshManualReportMove(state, handler, moved, totalTime);
        });
        cairn::ScriptHandlerMgr::getInstance()->addCustomHandler(agent, handler);
    } else {
        agent->move(destination);
    }
    lua_settop(L, 1);
    return 1;
}

}  // namespace

// The view is queued with the mesh itself as its drawer; from a script the
// mesh may be gone before the renderer runs the queue. So only nil is taken,
// and the engine draws nothing without a renderer.
int lua_cairn_navmesh_NavMesh_debugDraw(lua_State* L) {
    constexpr const char* wrapper = "lua_cairn_navmesh_NavMesh_debugDraw";
    auto* mesh = cairn::bindings::self<cairn::NavMesh>(L, "cc.NavMesh", wrapper);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.NavMesh:debugDraw", argc, 1);
    if (!lua_isnil(L, 2)) return cairn::bindings::invalidArguments(L, wrapper);
    mesh->debugDraw(nullptr);
    lua_settop(L, 1);
    return 1;
}

int register_navmesh_module(lua_State* L) {
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        register_all_cairn_navmesh(L);
        cairn::manual::installFunctions(L, "cc.NavMeshAgent", {{"move", lua_cairn_navmesh_NavMeshAgent_move}});
    }
    lua_pop(L, 1);
    return 1;
}
