// cc.OBB:getCorners: a table of points goes in, a new table of as many
// points comes back with the box's eight corners in front. No table kind
// says that, so the table names this body.
#include <cstddef>
#include <memory>
#include <new>

#include "geometry/OBB.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"

int lua_cairn_3d_OBB_getCorners(lua_State* L);

// A table shorter than eight still gets all eight corners back: the engine
// always writes eight, so the array never holds fewer.
int lua_cairn_3d_OBB_getCorners(lua_State* L) {
    cairn::OBB* box = cairn::bindings::self<cairn::OBB>(L, "cc.OBB", "lua_cairn_3d_OBB_getCorners");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.OBB:getCorners", argc, 1);
    if (!lua_istable(L, 2)) return cairn::bindings::notConverted("cc.OBB:getCorners");
    const size_t n = lua_objlen(L, 2);
    if (n == 0) return luaL_error(L, "Table's len equal 0");
    const size_t count = n < 8 ? 8 : n;
    std::unique_ptr<cairn::Vec3[]> points(new (std::nothrow) cairn::Vec3[count]);
    if (!points) return luaL_error(L, "Allocate cairn::Vec3 array in the lua_cairn_3d_OBB_getCorners failed!");
    for (size_t i = 0; i < n; ++i) {
        lua_rawgeti(L, 2, static_cast<int>(i + 1));
        if (!lua_isnil(L, -1) && !luaval_to_vec3(L, lua_gettop(L), &points[i], "cc.OBB:getCorners"))
            points[i] = cairn::Vec3();
        lua_pop(L, 1);
    }
    box->getCorners(points.get());
    lua_createtable(L, static_cast<int>(count), 0);
    for (size_t i = 0; i < count; ++i) {
        vec3_to_luaval(L, points[i]);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}
