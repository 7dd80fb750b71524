#pragma once
// Hand-written functions of the platform classes that the core module's
// manual registration installs: the 64-bit queries of cc.Application and
// the active touches of cc.GLView.
struct lua_State;

int lua_cairn_Application_isIOS64bit(lua_State* L);
int lua_cairn_Application_is64BitIOSDevice(lua_State* L);
int lua_cairn_GLView_getAllTouches(lua_State* L);
