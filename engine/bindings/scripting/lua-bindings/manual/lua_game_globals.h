#pragma once
// The game's own Lua globals and the no-op classes of an analytics SDK.
struct lua_State;

// Registers the sixteen global functions of the game.
int register_game_lua_globals(lua_State* L);

int register_talkingdata_ga_stub(lua_State* L);
int register_tdga_item_stub(lua_State* L);
int register_tdga_virtual_currency_stub(lua_State* L);
