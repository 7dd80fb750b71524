#pragma once
// The binding modules the Lua stack opens at start-up, in its order. Each
// belongs to the binding layer that registers it.
struct lua_State;

int register_all_cairn(lua_State* L);
int tolua_opengl_open(lua_State* L);
int register_all_cairn_manual(lua_State* L);
int register_all_cairn_module_manual(lua_State* L);
int register_all_cairn_math_manual(lua_State* L);
int register_all_cairn_experimental(lua_State* L);
int register_all_cairn_experimental_manual(lua_State* L);
int register_glnode_manual(lua_State* L);
int register_all_cairn_physics(lua_State* L);
int register_all_cairn_physics_manual(lua_State* L);
int register_all_cairn_deprecated(lua_State* L);
int register_all_cairn_manual_deprecated(lua_State* L);
int tolua_script_handler_mgr_open(lua_State* L);
int register_talkingdata_ga_stub(lua_State* L);
int register_tdga_account_stub(lua_State* L);
int register_tdga_mission_stub(lua_State* L);
int register_tdga_virtual_currency_stub(lua_State* L);
int register_tdga_item_stub(lua_State* L);

// The optional binding modules and the extension libraries, opened once by
// the application's launch after the Lua engine exists.
int lua_module_register(lua_State* L);
int register_extra_lua_extensions(lua_State* L);

// The optional modules lua_module_register opens (each belongs to its layer).
int register_simpleaudio_module(lua_State* L);
int register_network_module(lua_State* L);
int register_scenebuilder_module(lua_State* L);
int register_studio_module(lua_State* L);
int register_ui_module(lua_State* L);
int register_extension_module(lua_State* L);
int register_spine_module(lua_State* L);
int register_cairn3d_module(lua_State* L);
int register_audioengine_module(lua_State* L);
int register_physics3d_module(lua_State* L);
int register_navmesh_module(lua_State* L);
// The order lua_module_register opens them in, for the launch's record.
struct LuaModuleOpener {
    const char* name;
    int (*open)(lua_State*);
};
const LuaModuleOpener* luaModuleOpeners(int* count);
// The network module's share: LuaSocket's modules in package.preload
// ("socket.core", "mime.core", then its Lua modules), and
// "cc.XMLHttpRequest".
void luaopen_lua_extensions(lua_State* L);
int register_xml_http_request(lua_State* L);
// "cc.WebSocket", part of the network module.
int tolua_web_socket_open(lua_State* L);
int register_web_socket_manual(lua_State* L);
