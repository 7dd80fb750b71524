/*
 * Runs a script callback as an instant action and copies the action together with its Lua handler.
 */
#include "scripting/lua-bindings/manual/LuaCallFunc.h"

#include <new>

#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"

namespace cairn {

bool LuaCallFunc::initWithFunction(const ScriptCallback& func) {
    _functionLua = func;
    return true;
}

void LuaCallFunc::execute() {
    if (_functionLua)
        _functionLua(this, _target);
    else
        CallFuncN::execute();
}

// The registry key is the action's address as a void pointer, hence the const_cast.
LuaCallFunc* LuaCallFunc::clone() const {
    auto* self = const_cast<LuaCallFunc*>(this);
    const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(static_cast<void*>(self),
                                                                          ScriptHandlerMgr::HandlerType::CALLFUNC);
    if (!handler) return nullptr;
    LuaEngine* engine = manual::currentLuaEngine();
    if (!engine) return nullptr;
    auto* copy = new (std::nothrow) LuaCallFunc();
    if (!copy) return nullptr;
    if (_functionLua) copy->initWithFunction(_functionLua);
    copy->autorelease();
    // The copy needs a handler id of its own: sharing one would let the release of either action
    // take the function from the other. Only a positive id is registered.
    const int copied = engine->reallocateScriptHandler(handler);
    if (copied > 0)
        ScriptHandlerMgr::getInstance()->addObjectHandler(copy, copied, ScriptHandlerMgr::HandlerType::CALLFUNC);
    return copy;
}

}  // namespace cairn
