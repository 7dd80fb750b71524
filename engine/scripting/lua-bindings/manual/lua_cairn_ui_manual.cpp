// The hand-written side of module "ccui": its opener and the texture record
// that the widgets' file getters answer with.
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "ui/Widget.h"

int register_all_cairn_ui(lua_State* L);

void renderfileinfo_to_luaval(lua_State* L, const cairn::ui::RenderFileInfo& info) {
    lua_createtable(L, 0, 3);
    lua_pushnumber(L, static_cast<lua_Number>(info.type));
    lua_setfield(L, -2, "type");
    lua_pushlstring(L, info.file.data(), info.file.size());
    lua_setfield(L, -2, "file");
    lua_pushlstring(L, info.plist.data(), info.plist.size());
    lua_setfield(L, -2, "plist");
}

int register_ui_module(lua_State* L) {
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) register_all_cairn_ui(L);
    lua_pop(L, 1);
    return 1;
}
