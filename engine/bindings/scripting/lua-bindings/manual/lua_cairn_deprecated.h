#pragma once
// The pieces of the deprecated registration (lua_cairn_deprecated.cpp).
struct lua_State;

// lua_cairn_deprecated_labels.cpp: cc.LabelBMFont and cc.LabelTTF in module
// "cc".
void register_cairn_deprecated_labels(lua_State* L);
