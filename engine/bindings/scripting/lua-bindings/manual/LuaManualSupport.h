#pragma once
// Helpers of the hand-written bindings: installing functions into the class
// tables the generated registration left behind, the argument conversions
// the hand-written functions share, and the way back to the Lua engine from
// native callbacks.
#include <initializer_list>
#include <string>

#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace cairn {

class LuaEngine;
class Ref;

namespace manual {

struct Function {
    const char* name;
    lua_CFunction function;
};

// Sets each name in the class table registered under `luaType` (a later
// set wins over the generated function of that name). A class that was not
// registered is skipped without a message.
void installFunctions(lua_State* L, const char* luaType, std::initializer_list<Function> functions);

// The string (or number) at `index`; "" for anything else or nothing.
std::string toString(lua_State* L, int index);

// A Lua number as an int or unsigned: truncated towards zero, saturating at
// the type's limits, NaN as 0 (a plain cast would be undefined there).
int toInt(lua_Number value);
unsigned int toUnsigned(lua_Number value);

// Tests the arguments from index 1 against `kinds`, one letter each: 'n'
// number, 's' string, 't' table, 'b' boolean, 'o' a number that may be left
// out; nothing may follow the last. On failure `err` says what was wrong.
bool argumentsOk(lua_State* L, const char* kinds, tolua_Error* err);

// The script engine when it is the Lua engine, else null: native callbacks
// that outlive the engine call nothing.
LuaEngine* currentLuaEngine();

// Releases a handler id through the current script engine (0 is none).
void releaseHandler(int handler);

// Forgets the plain userdata of `object` (a singleton being destroyed): the
// userdata scripts still hold is emptied, so calls through it are refused
// as null receivers, and the next push of that address makes a new one.
void emptyPlainUserdata(lua_State* L, void* object, const char* luaType);

// The retains an object got from scripts through cc.Ref:retain (and not yet
// given back); forgotten when the object dies.
unsigned int scriptRetainCount(const Ref* object);
void forgetScriptRetains(Ref* object);
// Wraps the function `name` of class `luaType` so that the object it returns
// counts as retained by the script (the script owns it and releases it).
void adoptResultOf(lua_State* L, const char* luaType, const char* name);

}  // namespace manual
}  // namespace cairn
