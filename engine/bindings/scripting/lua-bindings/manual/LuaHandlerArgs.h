#pragma once
// Lua functions that bound methods take as handlers: the id a function
// argument is given, who keeps that id (and so when the function is let
// go), and the callbacks that run it with the sender of an event.
#include <initializer_list>
#include <string>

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
// released, and so is this one when the object goes. The registry keys a
// handler of a kind by the object as its own class, so these two take it
// so.
template <class T>
void holdHandler(T* object, int handler, ScriptHandlerMgr::HandlerType kind) {
    if (object) ScriptHandlerMgr::getInstance()->addObjectHandler(object, handler, kind);
}

// Releases the object's handler of `kind`, if it has one.
template <class T>
void dropHandler(T* object, ScriptHandlerMgr::HandlerType kind) {
    if (object) ScriptHandlerMgr::getInstance()->removeObjectHandler(object, kind);
}

// Runs `handler` with the sender (pushed as `senderType`) and the values as
// integers. The stack is left as it was found: a callback fired from inside
// a script's call (a selection set from Lua, a touch a test injects) must
// not take that call's own arguments away. Nothing runs for handler 0 or
// when no Lua engine is running.
void fireHandler(int handler, Ref* sender, const char* senderType, std::initializer_list<int> values);

// Runs `handler` with the sender and a string; its answer as a number (0
// when nothing ran or it answered none).
int fireHandlerWithText(int handler, Ref* sender, const char* senderType, const std::string& text);

// An engine callback of the shape (sender, values...) or (sender, text)
// that runs a handler: it converts to any std::function of that shape. The
// second answers whether the handler's answer is true.
struct SenderHandler {
    int handler;
    const char* senderType;
    template <class S, class... V>
    void operator()(S* sender, V... values) const {
        fireHandler(handler, sender, senderType, {static_cast<int>(values)...});
    }
    template <class S>
    bool operator()(S* sender, const std::string& text) const {
        return fireHandlerWithText(handler, sender, senderType, text) != 0;
    }
};

inline SenderHandler senderHandler(int handler, const char* senderType) { return SenderHandler{handler, senderType}; }

}  // namespace bindings
}  // namespace cairn
