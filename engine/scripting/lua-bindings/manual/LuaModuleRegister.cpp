// The optional binding modules, opened once at launch in a fixed order: a
// later module may replace functions that an earlier one registered. The
// audio engine's module opens after the 3D module's and before 3D
// physics'; the modules whose layers have not landed have no line yet.
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

int lua_module_register(lua_State* L) {
    register_simpleaudio_module(L);
    // The network module's share so far.
    tolua_web_socket_open(L);
    register_web_socket_manual(L);
    register_audioengine_module(L);
    return 1;
}
