// The 3D module of the scripts: the generated model, animation and scenery
// classes, registered into the core's "cc" table, then what a table cannot
// say: the model cache's singleton and the sprite's two-number blending.
#include "3d/Sprite3D.h"
#include "3d/Sprite3DCache.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

int register_all_cairn_3d(lua_State* L);

namespace {

// The instance last handed to scripts, so that destroyInstance can empty
// their userdata of it.
cairn::Sprite3DCache* manual3dLastCache = nullptr;

// setBlendFunc(src, dst) as well as setBlendFunc({src, dst}).
int manual3dSprite3DSetBlendFunc(lua_State* L) {
    constexpr const char* wrapper = "lua_cairn_3d_Sprite3D_setBlendFunc";
    auto* sprite = static_cast<cairn::Sprite3D*>(cairn::bindings::checkedSelf(L, "cc.Sprite3D", wrapper, false));
    const int argc = lua_gettop(L) - 1;
    cairn::BlendFunc blend{};
    if (argc == 2) {
        bool ok = lua_isnumber(L, 2) && lua_isnumber(L, 3);
        if (ok) {
            const lua_Number src = lua_tonumber(L, 2);
            const lua_Number dst = lua_tonumber(L, 3);
            // GL blend factors are small enumerations; anything else is no factor.
            ok = src >= 0 && src <= 0xFFFFFFFFu && dst >= 0 && dst <= 0xFFFFFFFFu;
            blend.src = ok ? static_cast<GLenum>(src) : 0;
            blend.dst = ok ? static_cast<GLenum>(dst) : 0;
        }
        if (!ok) return luaL_error(L, "invalid arguments in function '%s'", wrapper);
    } else if (argc == 1) {
        if (!luaval_to_blendfunc(L, 2, &blend, "cc.Sprite3D:setBlendFunc")) {
            return luaL_error(L, "invalid arguments in function '%s'", wrapper);
        }
    } else {
        return luaL_error(L, cairn::bindings::kWrongCountMember, "cc.Sprite3D:setBlendFunc", argc, 1);
    }
    sprite->setBlendFunc(blend);
    lua_settop(L, 1);
    return 1;
}

}  // namespace

int lua_cairn_3d_Sprite3DCache_getInstance(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaL_error(L, cairn::bindings::kWrongCountStatic, "cc.Sprite3DCache:getInstance", argc, 0);
    manual3dLastCache = cairn::Sprite3DCache::getInstance();
    cairn::bindings::pushPlainObject(L, "cc.Sprite3DCache", manual3dLastCache);
    return 1;
}

int lua_cairn_3d_Sprite3DCache_destroyInstance(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        return luaL_error(L, cairn::bindings::kWrongCountStatic, "cc.Sprite3DCache:destroyInstance", argc, 0);
    }
    cairn::Sprite3DCache::destroyInstance();
    cairn::manual::emptyPlainUserdata(L, manual3dLastCache, "cc.Sprite3DCache");
    manual3dLastCache = nullptr;
    lua_settop(L, 1);
    return 1;
}

int register_cairn3d_module(lua_State* L) {
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        register_all_cairn_3d(L);
        cairn::manual::installFunctions(L, "cc.Sprite3D", {{"setBlendFunc", manual3dSprite3DSetBlendFunc}});
    }
    lua_pop(L, 1);
    return 1;
}
