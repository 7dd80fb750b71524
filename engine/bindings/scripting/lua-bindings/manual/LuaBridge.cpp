/*
 * Keeps two tables in the Lua registry, one mapping each retained function to an integer id and
 * one mapping that id to its retain count, so that native code can hold functions by number.
 * Retaining works on the state it is given, while pushing and releasing work on the state last set
 * through setLuaState and return 0 without one. The id table's reference keeps a function from
 * being collected until its count drops to zero.
 */
#include "scripting/lua-bindings/manual/LuaBridge.h"

#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace cairn {
namespace luabridge_ids {

const char* const kBridgeIdTable = "lua_bridge_function_id";
const char* const kBridgeRetainTable = "lua_bridge_function_id_retain";
const char* const kBridgeStateSentinel = "lua_bridge_state_sentinel";

// Not owned here; setLuaState sets it, and the sentinel's finalizer clears it when that state
// closes.
lua_State* s_bridgeState = nullptr;
// Ids are never reused, across states too, so a stale id can never reach a
// newer function.
int s_bridgeLastId = 0;

// Closing the state runs this, so the bridge never works on a dead state.
int bridgeStateClosed(lua_State* L) {
    // Closing an older state must not clear a newer one set since.
    if (s_bridgeState == L) s_bridgeState = nullptr;
    return 0;
}

// Pushes exactly one value. Without `create` that may be nil, so callers have to test it with
// lua_istable before indexing it.
void bridgePushRegistryTable(lua_State* L, const char* key, bool create) {
    lua_pushstring(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1) && create) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushstring(L, key);
        // The copy goes into the registry, and the original stays on the stack for the caller.
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
}

}  // namespace luabridge_ids

using namespace luabridge_ids;

LuaStack* LuaBridge::getStack() {
    LuaEngine* engine = LuaEngine::getInstance();
    return engine ? engine->getLuaStack() : nullptr;
}

lua_State* LuaBridge::getLuaState() { return s_bridgeState; }

void LuaBridge::setLuaState(lua_State* L) {
    s_bridgeState = L;
    if (!L) return;
    // One sentinel per state is enough, so setting the same state again adds no second one.
    lua_pushstring(L, kBridgeStateSentinel);
    lua_rawget(L, LUA_REGISTRYINDEX);
    bool present = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (present) return;
    lua_pushstring(L, kBridgeStateSentinel);
    // The sentinel is a full userdata because Lua 5.1 and LuaJIT do not run __gc for plain tables.
    // The registry keeps it reachable until the state closes.
    lua_newuserdata(L, 1);
    lua_newtable(L);
    lua_pushcfunction(L, bridgeStateClosed);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

int LuaBridge::retainLuaFunction(lua_State* L, int functionIndex, int* retainCountOut) {
    // Made absolute before anything is pushed, since pushes shift relative indexes: with 5 values
    // on the stack, -1 becomes 5. Pseudo-indexes stay as they are.
    if (functionIndex < 0 && functionIndex > LUA_REGISTRYINDEX) functionIndex = lua_gettop(L) + functionIndex + 1;
    bridgePushRegistryTable(L, kBridgeIdTable, true);
    bridgePushRegistryTable(L, kBridgeRetainTable, true);

    int id = 0;
    lua_pushvalue(L, functionIndex);
    lua_rawget(L, -3);
    if (lua_isnumber(L, -1)) id = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    if (id == 0) {
        id = ++s_bridgeLastId;
        lua_pushvalue(L, functionIndex);
        lua_pushinteger(L, id);
        lua_rawset(L, -4);
    }

    // A new id starts at 1; an id with a stored count of 2 goes to 3.
    int count = 1;
    lua_pushinteger(L, id);
    lua_rawget(L, -2);
    if (lua_isnumber(L, -1)) count = static_cast<int>(lua_tointeger(L, -1)) + 1;
    lua_pop(L, 1);
    lua_pushinteger(L, id);
    lua_pushinteger(L, count);
    lua_rawset(L, -3);

    lua_pop(L, 2);
    if (retainCountOut) *retainCountOut = count;
    return id;
}

int LuaBridge::pushLuaFunctionById(int functionId) {
    lua_State* L = s_bridgeState;
    if (!L) return 0;
    int top = lua_gettop(L);
    bridgePushRegistryTable(L, kBridgeIdTable, false);
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return 0;
    }
    lua_pushnil(L);
    // The table is keyed by function, so finding an id takes a linear walk. Each value is popped
    // before the next step because lua_next needs the key on top.
    while (lua_next(L, -2) != 0) {
        if (lua_isnumber(L, -1) && static_cast<int>(lua_tointeger(L, -1)) == functionId) {
            lua_pop(L, 1);  // the id; the function stays above the table
            return -1;
        }
        lua_pop(L, 1);
    }
    lua_settop(L, top);
    return 0;
}

int LuaBridge::releaseLuaFunctionById(int functionId) {
    lua_State* L = s_bridgeState;
    if (!L) return 0;
    int top = lua_gettop(L);
    bridgePushRegistryTable(L, kBridgeIdTable, false);
    bridgePushRegistryTable(L, kBridgeRetainTable, false);
    if (!lua_istable(L, -1) || !lua_istable(L, -2)) {
        lua_settop(L, top);
        return 0;
    }
    lua_pushinteger(L, functionId);
    lua_rawget(L, -2);
    if (!lua_isnumber(L, -1)) {
        lua_settop(L, top);
        return 0;
    }
    int count = static_cast<int>(lua_tointeger(L, -1)) - 1;
    lua_pop(L, 1);
    if (count > 0) {
        lua_pushinteger(L, functionId);
        lua_pushinteger(L, count);
        lua_rawset(L, -3);
        lua_settop(L, top);
        return count;
    }
    // Last release: the count entry goes first, then the function's entry, after which the
    // registry no longer keeps the function alive.
    lua_pushinteger(L, functionId);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);  // the id table is on top now
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        if (lua_isnumber(L, -1) && static_cast<int>(lua_tointeger(L, -1)) == functionId) {
            lua_pop(L, 1);
            lua_pushnil(L);
            lua_rawset(L, -3);  // removes the entry; the walk ends here
            break;
        }
        lua_pop(L, 1);
    }
    lua_settop(L, top);
    return 0;
}

}  // namespace cairn
