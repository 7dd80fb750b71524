// Hand-written body that the layer table names: a multiplexer of the layers
// given as separate arguments.
#include "base/Vector.h"
#include "scene2d/Layer.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"

// cc.LayerMultiplex:create(layer, ...). Values that are not userdata (nil
// holes among them) are skipped; an object that is not a layer is refused,
// since the multiplexer would switch to it as one.
int lua_cairn_LayerMultiplex_create(lua_State* L) {
    int argc = lua_gettop(L) - 1;
    if (argc < 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, "cc.LayerMultiplex:create", argc, 1);
    cairn::Vector<cairn::Layer*> layers;
    for (int i = 2; i <= argc + 1; ++i) {
        if (!lua_isuserdata(L, i)) continue;
        if (!luaval_is_usertype(L, i, "cc.Layer", 0)) {
            layers.clear();
            return luaL_error(L, "error in tolua_cairn_LayerMultiplex_create \n");
        }
        if (auto* layer = static_cast<cairn::Layer*>(tolua_tousertype(L, i, nullptr))) layers.pushBack(layer);
    }
    cairn::LayerMultiplex* multiplex = cairn::LayerMultiplex::createWithArray(layers);
    cairn::bindings::pushObject(L, "cc.LayerMultiplex", multiplex);
    return 1;
}
