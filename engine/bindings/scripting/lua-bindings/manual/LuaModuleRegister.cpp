// The optional binding modules, opened once at launch in a fixed order: a
// later module may replace functions that an earlier one registered. The
// audio engine's module opens after the 3D module's and before 3D
// physics'.
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "tolua++.h"

const LuaModuleOpener* luaModuleOpeners(int* count) {
    static const LuaModuleOpener openers[] = {
        {"register_simpleaudio_module", register_simpleaudio_module},
        {"register_network_module", register_network_module},
        {"register_scenebuilder_module", register_scenebuilder_module},
        {"register_studio_module", register_studio_module},
        {"register_ui_module", register_ui_module},
        {"register_extension_module", register_extension_module},
        {"register_spine_module", register_spine_module},
        {"register_cairn3d_module", register_cairn3d_module},
        {"register_audioengine_module", register_audioengine_module},
        {"register_physics3d_module", register_physics3d_module},
        {"register_navmesh_module", register_navmesh_module},
    };
    if (count) *count = static_cast<int>(sizeof openers / sizeof openers[0]);
    return openers;
}

int lua_module_register(lua_State* L) {
    int count = 0;
    const LuaModuleOpener* openers = luaModuleOpeners(&count);
    for (int i = 0; i < count; ++i) openers[i].open(L);
    return 1;
}

int register_network_module(lua_State* L) {
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        luaopen_lua_extensions(L);
        tolua_web_socket_open(L);
        register_web_socket_manual(L);
        register_xml_http_request(L);
    }
    lua_pop(L, 1);
    return 1;
}
