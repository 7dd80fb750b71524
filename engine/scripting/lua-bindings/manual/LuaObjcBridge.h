#pragma once
// The Lua-to-native bridge ("LuaObjcBridge" in Lua). The Lua stack opens it
// at start-up; the bridge itself comes with the shell's services.
struct lua_State;

namespace cairn {

class LuaObjcBridge {
public:
    static int luaopen_luaoc(lua_State* L);
};

}  // namespace cairn
