// The Lua class "ScriptHandlerMgr": scripts register handlers of any kind on
// any engine object through the registry directly.
#include "base/Ref.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"

using cairn::ScriptHandlerMgr;

namespace lua_script_handler_mgr_manual {

int getInstance(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "ScriptHandlerMgr", 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, "#ferror in function 'getInstance'.", &err);
        return 0;
    }
    tolua_pushusertype(L, ScriptHandlerMgr::getInstance(), "ScriptHandlerMgr");
    return 1;
}

int registerScriptHandler(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &err) || !tolua_isusertype(L, 2, "cc.Ref", 0, &err) ||
        !toluafix_isfunction(L, 3, "LUA_FUNCTION", 0, &err) || !tolua_isnumber(L, 4, 0, &err) ||
        !tolua_isnoobj(L, 5, &err)) {
        tolua_error(L, "#ferror in function 'registerScriptHandler'.", &err);
        return 0;
    }
    auto* mgr = static_cast<ScriptHandlerMgr*>(tolua_tousertype(L, 1, nullptr));
    if (!mgr) {
        tolua_error(L,
                    "invalid 'scriptHanlderMgr' in function 'tolua_Cairn_ScriptHandlerMgr_registerScriptHandler00'\n",
                    nullptr);
        return 0;
    }
    auto* object = static_cast<cairn::Ref*>(tolua_tousertype(L, 2, nullptr));
    auto kind = static_cast<ScriptHandlerMgr::HandlerType>(cairn::manual::toInt(tolua_tonumber(L, 4, 0)));
    // A nil or destroyed object holds nothing, so no function id is taken.
    if (object) mgr->addObjectHandler(object, toluafix_ref_function(L, 3, 0), kind);
    return 1;
}

int unregisterScriptHandler(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &err) || !tolua_isusertype(L, 2, "cc.Ref", 0, &err) ||
        !tolua_isnumber(L, 3, 0, &err) || !tolua_isnoobj(L, 4, &err)) {
        tolua_error(L, "#ferror in function 'unregisterScriptHandler'.", &err);
        return 0;
    }
    auto* mgr = static_cast<ScriptHandlerMgr*>(tolua_tousertype(L, 1, nullptr));
    if (!mgr) {
        tolua_error(L,
                    "invalid 'scriptHanlderMgr' in function 'tolua_Cairn_ScriptHandlerMgr_unregisterScriptHandler00'\n",
                    nullptr);
        return 0;
    }
    auto* object = static_cast<cairn::Ref*>(tolua_tousertype(L, 2, nullptr));
    mgr->removeObjectHandler(object,
                             static_cast<ScriptHandlerMgr::HandlerType>(cairn::manual::toInt(tolua_tonumber(L, 3, 0))));
    return 1;
}

int removeObjectAllHandlers(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &err) || !tolua_isusertype(L, 2, "cc.Ref", 0, &err) ||
        !tolua_isnoobj(L, 3, &err)) {
        tolua_error(L, "#ferror in function 'removeObjectAllHandlers'.", &err);
        return 0;
    }
    auto* mgr = static_cast<ScriptHandlerMgr*>(tolua_tousertype(L, 1, nullptr));
    if (!mgr) {
        tolua_error(L,
                    "invalid 'scriptHanlderMgr' in function 'tolua_Cairn_ScriptHandlerMgr_removeObjectAllHandlers00'\n",
                    nullptr);
        return 0;
    }
    mgr->removeObjectAllHandlers(tolua_tousertype(L, 2, nullptr));
    return 1;
}

}  // namespace lua_script_handler_mgr_manual

int tolua_script_handler_mgr_open(lua_State* L) {
    namespace m = lua_script_handler_mgr_manual;
    tolua_open(L);
    tolua_usertype(L, "ScheduleHandlerDelegate");
    tolua_usertype(L, "ScriptHandlerMgr");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, "ScriptHandlerMgr", "ScriptHandlerMgr", "", nullptr);
    tolua_beginmodule(L, "ScriptHandlerMgr");
    tolua_function(L, "getInstance", m::getInstance);
    tolua_function(L, "registerScriptHandler", m::registerScriptHandler);
    tolua_function(L, "unregisterScriptHandler", m::unregisterScriptHandler);
    tolua_function(L, "removeObjectAllHandlers", m::removeObjectAllHandlers);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}
