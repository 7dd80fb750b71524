#pragma once
// The call-function action whose callback calls Lua. The Lua function is
// the action's handler of kind CALLFUNC in the script handler registry
// (scripting/lua-bindings/manual/LuaScriptHandlerMgr.h), so it is released
// with the action; a clone gets a handler of its own for the same function.
#include <functional>

#include "actions/ActionInstant.h"

namespace cairn {

class LuaCallFunc : public CallFuncN {
public:
    // Called with the action being executed and its target.
    using ScriptCallback = std::function<void(void* action, Node* target)>;

    LuaCallFunc() = default;
    ~LuaCallFunc() override = default;

    bool initWithFunction(const ScriptCallback& func);
    // The script callback when there is one, else the call-function action's
    // own execute.
    void execute() override;
    // Null for an action without a CALLFUNC handler: a copy would call
    // nothing.
    LuaCallFunc* clone() const override;

private:
    ScriptCallback _functionLua;
};

}  // namespace cairn
