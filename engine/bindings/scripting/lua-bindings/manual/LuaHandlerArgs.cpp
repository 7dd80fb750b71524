/*
 * Turns Lua functions into integer ids that native code can store, and runs them again when an
 * event comes. An id from takeHandler is tied to an object by keepHandler, or captured in a
 * callback that later calls one of the two fire functions. Those look the engine up anew on every
 * call, so a callback holds no engine pointer that could go stale.
 */
#include "scripting/lua-bindings/manual/LuaHandlerArgs.h"

#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace cairn {
namespace bindings {

int takeHandler(lua_State* L, int lo) { return toluafix_ref_function(L, lo, 0); }

int notAFunction(lua_State* L, const char* message, int argument) {
    // luaL_error does not return; the int result just lets a binding end with "return
    // notAFunction(...)".
    return luaL_error(L, "%s: argument #%d is not a function", message, argument);
}

void keepHandler(Ref* object, int handler) {
    if (object && handler != 0) ScriptHandlerMgr::getInstance()->addCustomHandler(object, handler);
}

void fireHandler(int handler, Ref* sender, const char* senderType, std::initializer_list<int> values) {
    LuaEngine* engine = manual::currentLuaEngine();
    LuaStack* stack = engine ? engine->getLuaStack() : nullptr;
    if (!stack || handler == 0) return;
    stack->pushObject(sender, senderType);
    for (int v : values) stack->pushInt(v);
    // The count must match what was pushed, the sender plus the values: two values make 3.
    stack->executeFunctionByHandler(handler, 1 + static_cast<int>(values.size()));
}

int fireHandlerWithText(int handler, Ref* sender, const char* senderType, const std::string& text) {
    LuaEngine* engine = manual::currentLuaEngine();
    LuaStack* stack = engine ? engine->getLuaStack() : nullptr;
    if (!stack || handler == 0) return 0;
    stack->pushObject(sender, senderType);
    // The size goes along because a bare C string would appear to end at the first zero byte
    // inside the text.
    stack->pushString(text.c_str(), static_cast<int>(text.size()));
    return stack->executeFunctionByHandler(handler, 2);
}

}  // namespace bindings
}  // namespace cairn
