#pragma once
// Lua functions that bound methods take as handlers: the id a function
// argument is given, who keeps that id (and so when the function is let
// go), and the callbacks that run it with the sender of an event.
#include <initializer_list>

#include "base/Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"

namespace cairn {
namespace bindings {

// The id of the function at `lo`, which stays referenced until its keeper
// releases the id; 0, and no reference, for any other value.
int takeHandler(lua_State* L, int lo);

// Raises "<message>: argument #<argument> is not a function".
int notAFunction(lua_State* L, const char* message, int argument);

// Keeps `handler` with `object`: released when the object goes. 0 is none.
void keepHandler(Ref* object, int handler);

// Files `handler` as the object's handler of `kind`; one it replaces is
// released, and so is this one when the object goes.
void holdHandler(Ref* object, int handler, ScriptHandlerMgr::HandlerType kind);

// Releases the object's handler of `kind`, if it has one.
void dropHandler(Ref* object, ScriptHandlerMgr::HandlerType kind);

// Runs `handler` with the sender (pushed as `senderType`) and the values as
// integers. The stack is left as it was found: a callback fired from inside
// a script's call (a selection set from Lua, a touch a test injects) must
// not take that call's own arguments away. Nothing runs for handler 0 or
// when no Lua engine is running.
void fireHandler(int handler, Ref* sender, const char* senderType, std::initializer_list<int> values);

// An engine callback of the shape (sender, values...) that runs a handler:
// it converts to any std::function of that shape.
struct SenderHandler {
    int handler;
    const char* senderType;
    template <class S, class... V>
    void operator()(S* sender, V... values) const {
        fireHandler(handler, sender, senderType, {static_cast<int>(values)...});
    }
};

inline SenderHandler senderHandler(int handler, const char* senderType) { return SenderHandler{handler, senderType}; }

}  // namespace bindings
}  // namespace cairn
