// Tile layers from scripts: a cell's GID with its flip flags (both layer
// kinds), and a whole cell array for the classic layer.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/lua_cairn_manual.h"
#include "tilemaps/FastTMXLayer.h"
#include "tilemaps/TMXLayer.h"
#include "base/MathBase.h"

namespace tilemaps_manual {

// (position) or (position, number): the GID and the flags, or nothing when
// the arguments do not convert. `signedFlags` pushes the flags as a signed
// 32-bit number, the top flag making it negative.
template <class Layer>
int getTileGIDAt(lua_State* L, Layer* layer, const char* name, bool signedFlags) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 1 && argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, name, argc, 1);
    cairn::Vec2 position;
    if (!luaval_to_vec2(L, 2, &position, name)) return 0;
    cairn::TMXTileFlags flags = static_cast<cairn::TMXTileFlags>(0);
    uint32_t gid = 0;
    if (argc == 2) {
        int ignored = 0;
        if (!luaval_to_int32(L, 3, &ignored, name)) return 0;
        gid = layer->getTileGIDAt(position, &flags);
    } else {
        gid = layer->getTileGIDAt(position, nullptr);
    }
    lua_pushnumber(L, static_cast<lua_Number>(gid));
    if (signedFlags)
        lua_pushnumber(L, static_cast<lua_Number>(static_cast<int32_t>(static_cast<uint32_t>(flags))));
    else
        lua_pushnumber(L, static_cast<lua_Number>(static_cast<uint32_t>(flags)));
    return 2;
}

}  // namespace tilemaps_manual

int lua_cairn_TMXLayer_getTileGIDAt(lua_State* L) {
    auto* cobj = cairn::bindings::self<cairn::TMXLayer>(L, "cc.TMXLayer", "lua_cairn_TMXLayer_getTileGIDAt");
    return tilemaps_manual::getTileGIDAt(L, cobj, "cc.TMXLayer:getTileGIDAt", false);
}

int lua_cairn_experimental_TMXLayer_getTileGIDAt(lua_State* L) {
    auto* cobj = cairn::bindings::self<cairn::experimental::TMXLayer>(L, "ccexp.TMXLayer",
                                                                      "lua_cairn_experimental_TMXLayer_getTileGIDAt");
    return tilemaps_manual::getTileGIDAt(L, cobj, "ccexp.TMXLayer:getTileGIDAt", true);
}

// The table must cover the layer's width x height cells; the array the
// layer held is freed.
int lua_cairn_TMXLayer_setTiles(lua_State* L) {
    auto* cobj = cairn::bindings::self<cairn::TMXLayer>(L, "cc.TMXLayer", "lua_cairn_TMXLayer_setTiles");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.TMXLayer:setTiles", argc, 1);
    if (!lua_istable(L, 2)) return luaL_error(L, "invalid arguments in function 'lua_cairn_TMXLayer_setTiles'");
    const size_t length = lua_objlen(L, 2);
    if (length == 0) return luaL_error(L, "Table's len equal 0");
    const cairn::Size size = cobj->getLayerSize();
    const double cells = size.width > 0 && size.height > 0
                             ? static_cast<double>(cairn::saturatingCast<int64_t>(size.width)) * cairn::saturatingCast<int64_t>(size.height)
                             : 0.0;
    if (static_cast<double>(length) < cells)
        return luaL_error(L, "cc.TMXLayer:setTiles: the table holds %d GIDs, the layer has %.0f cells",
                          static_cast<int>(length), cells);
    if (length > cairn::TMXLayerInfo::kMaxLayerCells)
        return luaL_error(L, "cc.TMXLayer:setTiles: %d GIDs are more than a layer may hold", static_cast<int>(length));
    auto* tiles = static_cast<uint32_t*>(std::malloc(length * sizeof(uint32_t)));
    if (!tiles) return luaL_error(L, "Allocate uint32_t array in the lua_cairn_TMXLayer_setTiles failed!");
    // Raw reads: a metamethod could raise and leave the array behind.
    for (size_t i = 0; i < length; ++i) {
        lua_rawgeti(L, 2, static_cast<int>(i + 1));
        tiles[i] = cairn::manual::toUnsigned(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    cobj->setTiles(tiles, static_cast<uint32_t>(length));
    lua_settop(L, 1);
    return 1;
}

int register_all_cairn_experimental_manual(lua_State* L) {
    if (!L) return 0;
    lua_pushstring(L, "ccexp.TMXLayer");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) tolua_function(L, "getTileGIDAt", lua_cairn_experimental_TMXLayer_getTileGIDAt);
    lua_pop(L, 1);
    return 0;
}
