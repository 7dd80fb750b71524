// Hand-written pieces of the label bindings.
#include "base/Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"

// Pushing under a class no module registered would leave the stack as it
// was, and the caller would read its own receiver back as the atlas.
void lua_cairn_pushFontAtlas(lua_State* L, cairn::Ref* atlas) {
    luaL_getmetatable(L, "cc.FontAtlas");
    const bool registered = lua_istable(L, -1);
    lua_pop(L, 1);
    if (registered && atlas)
        cairn::bindings::pushObject(L, "cc.FontAtlas", atlas);
    else
        lua_pushnil(L);
}
