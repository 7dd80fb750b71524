// cc.CallFunc:create(function [, data]): a call-function action that calls a
// Lua function with its target, and with the data table on its first call.
#include <memory>
#include <new>

#include "scene2d/Node.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaCallFunc.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/lua_cairn_manual.h"

namespace cairn {
namespace lua_cairn_action_manual {

// The data argument, shared by an action and its clones: it is handed over
// once, whichever of them runs first, and its registry slot is given back
// then (a slot reused by another value must never be read or freed again).
struct CallData {
    lua_State* state = nullptr;
    int ref = LUA_NOREF;
};

void callScript(const std::shared_ptr<CallData>& data, void* action, Node* target) {
    // The handler of the action that runs, so a clone still calls the
    // function after the action it was made from is gone.
    const int handler =
        ScriptHandlerMgr::getInstance()->getObjectHandler(action, ScriptHandlerMgr::HandlerType::CALLFUNC);
    if (!handler) return;
    LuaEngine* engine = manual::currentLuaEngine();
    if (!engine) return;
    LuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    // Back to this depth afterwards, not to an empty stack: the action may
    // run inside a binding (action:execute()) whose own values sit below.
    const int top = lua_gettop(L);
    stack->pushObject(target, "cc.Node");
    int args = 1;
    int ref = LUA_NOREF;
    if (data && data->ref != LUA_NOREF && data->state == L) {
        ref = data->ref;
        data->ref = LUA_NOREF;
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        if (lua_istable(L, -1))
            ++args;
        else
            lua_pop(L, 1);
    }
    stack->executeFunctionByHandler(handler, args);
    if (ref != LUA_NOREF) luaL_unref(L, LUA_REGISTRYINDEX, ref);
    lua_settop(L, top);
}

}  // namespace lua_cairn_action_manual
}  // namespace cairn

int tolua_cairn_CallFunc_create(lua_State* L) {
    if (!L) return 0;
    const int argc = lua_gettop(L) - 1;
    if (argc != 1 && argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, "cc.CallFunc:create", argc, 1);
    const int handler = toluafix_ref_function(L, 2, 0);
    std::shared_ptr<cairn::lua_cairn_action_manual::CallData> data;
    if (argc == 2) {
        data = std::make_shared<cairn::lua_cairn_action_manual::CallData>();
        data->state = L;
        lua_pushvalue(L, 3);
        data->ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    auto* action = new (std::nothrow) cairn::LuaCallFunc();
    if (!action) {
        cairn::manual::releaseHandler(handler);
        if (data) luaL_unref(L, LUA_REGISTRYINDEX, data->ref);
        return 0;
    }
    action->initWithFunction(
        [data](void* self, cairn::Node* target) { cairn::lua_cairn_action_manual::callScript(data, self, target); });
    action->autorelease();
    cairn::ScriptHandlerMgr::getInstance()->addObjectHandler(action, handler,
                                                             cairn::ScriptHandlerMgr::HandlerType::CALLFUNC);
    toluafix_pushusertype_ccobject(L, static_cast<int>(action->_ID), &action->_luaID, static_cast<void*>(action),
                                   "cc.CallFunc");
    return 1;
}
