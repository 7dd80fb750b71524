// Hand-written bodies that the node binding table names.
#include "scene2d/Node.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"

// cc.Node:isTouchEnabled. A plain node never takes touches itself, yet older
// scripts test the flag before wiring their own listeners; they expect true.
int lua_cairn_Node_isTouchEnabled(lua_State* L) {
    cairn::bindings::self<cairn::Node>(L, "cc.Node", "lua_cairn_Node_isTouchEnabled");
    int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.Node:isTouchEnabled", argc, 0);
    tolua_pushboolean(L, 1);
    return 1;
}
