#pragma once
// Function ids for Lua functions handed to native code. Native code cannot
// hold a Lua function, so the bridge gives each one an integer id and keeps
// it alive in the registry until the last release of that id.
struct lua_State;

namespace cairn {

class LuaStack;

class LuaBridge {
public:
    // The engine's Lua stack: the one whose state the bridge was opened on.
    static LuaStack* getStack();

    // Gives the function at `functionIndex` (negative, relative to the top)
    // its id, the same id while it is retained; counts one retain. The
    // count after the call goes to `retainCountOut` when not null.
    static int retainLuaFunction(lua_State* L, int functionIndex, int* retainCountOut = nullptr);
    // -1 when found: the id table and, above it, the function are left on
    // the stack. 0 when no function has the id: the stack is as it was.
    static int pushLuaFunctionById(int functionId);
    // The retain count left; 0 when the id is released now or unknown.
    static int releaseLuaFunctionById(int functionId);

    // The state the bridge works on (null before the Lua stack opened it or
    // after that state was closed).
    static lua_State* getLuaState();
    static void setLuaState(lua_State* L);
};

}  // namespace cairn
