// "TDGAAccount" and "TDGAMission": the analytics service's account and
// mission classes as do-nothing stand-ins, so that scripts written for the
// service run unchanged. Every function reads its arguments and drops
// them; none raises, whatever it is given.
#include <string>

#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace cairn {
namespace lua_tdga_stubs {

// Called with a colon on the class: the count includes the class table.
int readCount(lua_State*) { return 0; }
int readString(lua_State* L) {
    std::string value;
    if (lua_gettop(L) == 2) luaval_to_std_string(L, 2, &value);
    return 0;
}
int readInt(lua_State* L) {
    int value = 0;
    if (lua_gettop(L) == 2) luaval_to_int32(L, 2, &value);
    return 0;
}
// The conversion's success is the result count: a text argument comes back.
int setAccount(lua_State* L) {
    if (lua_gettop(L) != 2) return 0;
    std::string value;
    return luaval_to_std_string(L, 2, &value) ? 1 : 0;
}
int onFailed(lua_State* L) {
    std::string mission, cause;
    if (lua_gettop(L) == 3) {
        luaval_to_std_string(L, 2, &mission);
        luaval_to_std_string(L, 3, &cause);
    }
    return 0;
}

struct Function {
    const char* name;
    lua_CFunction func;
};

int registerStub(lua_State* L, const char* className, const Function* functions, size_t count) {
    tolua_open(L);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_usertype(L, className);
    tolua_cclass(L, className, className, "", nullptr);
    tolua_beginmodule(L, className);
    for (size_t i = 0; i < count; ++i) tolua_function(L, functions[i].name, functions[i].func);
    tolua_endmodule(L);
    // No engine class stands behind it.
    g_luaType[""] = className;
    g_typeCast[className] = className;
    toluafix_luaTypeChanged();
    tolua_endmodule(L);
    return 1;
}

}  // namespace lua_tdga_stubs
}  // namespace cairn

int register_tdga_account_stub(lua_State* L) {
    using namespace cairn::lua_tdga_stubs;
    const Function functions[] = {
        {"setGender", readCount},      {"setAccountName", readString}, {"setAge", readInt},
        {"setAccountType", readCount}, {"setGameServer", readString},  {"setAccount", setAccount},
        {"setLevel", readInt},
    };
    return registerStub(L, "TDGAAccount", functions, sizeof functions / sizeof functions[0]);
}

int register_tdga_mission_stub(lua_State* L) {
    using namespace cairn::lua_tdga_stubs;
    const Function functions[] = {
        {"onFailed", onFailed},
        {"onBegin", readString},
        {"onCompleted", readString},
    };
    return registerStub(L, "TDGAMission", functions, sizeof functions / sizeof functions[0]);
}
