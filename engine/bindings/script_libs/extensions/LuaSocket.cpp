// LuaSocket for scripts: the C modules "socket.core" and "mime.core" from
// Debian's static libraries, and its Lua modules embedded at build time
// (script_libs/extensions/luasocket.cmake). Everything lands in
// package.preload, so `require "socket"` never searches the file system.
#include <cstddef>
#include <string>

#include "base/Log.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "tolua++.h"

extern "C" {
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
}

namespace cairn {

struct EmbeddedLuaModule {
    const char* name;
    const char* bytes;
    size_t size;
};
// Generated into the build tree, in the order the modules are listed there.
extern const EmbeddedLuaModule kLuaSocketScripts[];
extern const size_t kLuaSocketScriptCount;

}  // namespace cairn

namespace {

// The loader of one embedded module (its index the upvalue): compiled at
// its first require, since most games never ask for the network modules
// and compiling them all would cost every start. It runs the chunk with
// what require passed, as a compiled chunk in package.preload would be run.
int luaSocketLoadEmbedded(lua_State* L) {
    const lua_Number index = lua_tonumber(L, lua_upvalueindex(1));
    if (!(index >= 0) || index >= static_cast<lua_Number>(cairn::kLuaSocketScriptCount)) return 0;
    const cairn::EmbeddedLuaModule& m = cairn::kLuaSocketScripts[static_cast<size_t>(index)];
    const std::string chunkName = std::string("=") + m.name;
    if (luaL_loadbuffer(L, m.bytes, m.size, chunkName.c_str()) != 0) {
        cairn::log("LuaSocket: module %s does not compile: %s", m.name, lua_tostring(L, -1));
        return lua_error(L);
    }
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

}  // namespace

void luaopen_lua_extensions(lua_State* L) {
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, "preload");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 2);
        return;
    }
    lua_pushcclosure(L, luaopen_socket_core, 0);
    lua_setfield(L, -2, "socket.core");
    lua_pushcclosure(L, luaopen_mime_core, 0);
    lua_setfield(L, -2, "mime.core");
    for (size_t i = 0; i < cairn::kLuaSocketScriptCount; ++i) {
        lua_pushnumber(L, static_cast<lua_Number>(i));
        lua_pushcclosure(L, luaSocketLoadEmbedded, 1);
        lua_setfield(L, -2, cairn::kLuaSocketScripts[i].name);
    }
    lua_pop(L, 2);
}
