// The 3D module of the scripts: the generated model, animation and scenery
// classes, registered into the core's "cc" table, then what a table cannot
// say: the model cache's singleton, the sprite's two-number blending, its
// box and its load in the background, the terrain's description table and
// its height with an optional normal, the model reader's end and its
// triangle list.
#include <new>
#include <string>
#include <vector>

#include "geometry/AABB.h"
#include "3d/Bundle3D.h"
#include "3d/Sprite3D.h"
#include "3d/Sprite3DCache.h"
#include "3d/Sprite3DMaterial.h"
#include "3d/Terrain.h"
#include "base/Log.h"
#include "core/ScriptSupport.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "base/MathBase.h"

int register_all_cairn_3d(lua_State* L);
int register_cairn3d_volumes(lua_State* L);
// Fills the record from a description table; missing keys keep its defaults.
bool luaval_to_terraindata(lua_State* L, int lo, cairn::Terrain::TerrainData* outValue);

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
            blend.src = ok ? cairn::saturatingCast<GLenum>(src) : 0;
            blend.dst = ok ? cairn::saturatingCast<GLenum>(dst) : 0;
        }
        if (!ok) return luaL_error(L, "invalid arguments in function '%s'", wrapper);
    } else if (argc == 1) {
        if (!luaval_to_blendfunc(L, 2, &blend, "cc.Sprite3D:setBlendFunc")) {
            return luaL_error(L, "invalid arguments in function '%s'", wrapper);
        }
    } else {
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.Sprite3D:setBlendFunc", argc, 1);
    }
    sprite->setBlendFunc(blend);
    lua_settop(L, 1);
    return 1;
}

// The sprite's box as it is now, as a box of the script's own: the sprite
// recomputes its box on every call, and a userdata pointing into the sprite
// would outlive it.
int manual3dSprite3DGetAABB(lua_State* L) {
    auto* sprite = static_cast<cairn::Sprite3D*>(
        cairn::bindings::checkedSelf(L, "cc.Sprite3D", "lua_cairn_3d_Sprite3D_getAABB", false));
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.Sprite3D:getAABB", argc, 0);
    auto* box = new (std::nothrow) cairn::AABB(sprite->getAABB());
    if (!box) {
        lua_pushnil(L);
        return 1;
    }
    tolua_pushusertype(L, box, "cc.AABB");
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

// createAsync(path, handler) / (path, texturePath, handler): the handler
// gets the sprite once, on the main thread, then is released.
int manual3dSprite3DCreateAsync(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    std::string model;
    std::string texture;
    bool ok = (argc == 2 || argc == 3) && luaval_to_std_string(L, 2, &model, "cc.Sprite3D:createAsync");
    if (ok && argc == 3) ok = luaval_to_std_string(L, 3, &texture, "cc.Sprite3D:createAsync");
    if (!ok)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::StaticOverload, "cc.Sprite3D:createAsync",
                                           argc, 3);
    const int handler = toluafix_ref_function(L, argc + 1, 0);
    // The call goes through the engine's own stack (the main Lua thread),
    // also when the request came from a coroutine.
    auto* engine = dynamic_cast<cairn::LuaEngine*>(cairn::ScriptEngineManager::getInstance()->getScriptEngine());
    lua_State* mainState = engine ? engine->getLuaStack()->getLuaState() : nullptr;
    auto callback = [mainState, handler](cairn::Sprite3D* sprite, void*) {
        if (handler == 0) return;
        // A background load may end after the engine it was asked from is gone.
        auto* now = dynamic_cast<cairn::LuaEngine*>(cairn::ScriptEngineManager::getInstance()->getScriptEngine());
        if (!now || now->getLuaStack()->getLuaState() != mainState) return;
        object_to_luaval<cairn::Sprite3D>(mainState, "cc.Sprite3D", sprite);
        now->getLuaStack()->executeFunctionByHandler(handler, 1);
        now->removeScriptHandler(handler);
    };
    if (argc == 2)
        cairn::Sprite3D::createAsync(model, callback, nullptr);
    else
        cairn::Sprite3D::createAsync(model, texture, callback, nullptr);
    lua_settop(L, 1);
    return 1;
}

// A number field of the table at the stack top, or nothing when absent.
bool manual3dNumberField(lua_State* L, const char* key, lua_Number* out) {
    lua_getfield(L, -1, key);
    const bool present = lua_isnumber(L, -1) != 0;
    if (present) *out = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return present;
}

std::string manual3dStringField(lua_State* L, const char* key) {
    lua_getfield(L, -1, key);
    std::string out;
    if (lua_isstring(L, -1)) {
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        out.assign(text, length);
    }
    lua_pop(L, 1);
    return out;
}

// Float fields narrowed from script numbers; NaN and out-of-range values keep
// the record's default, since the terrain divides and sizes by them.
void manual3dFloatField(lua_State* L, const char* key, float* out) {
    lua_Number n = 0;
    if (manual3dNumberField(L, key, &n) && n == n && n > -3.0e38 && n < 3.0e38) *out = static_cast<float>(n);
}

int lua_cairn_3d_Terrain_create(lua_State* L) {
    constexpr const char* wrapper = "lua_cairn_3d_Terrain_create";
    const int argc = lua_gettop(L) - 1;
    if (argc != 1 && argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "cc.Terrain:create", argc, 1);
    cairn::Terrain::TerrainData data;
    bool ok = luaval_to_terraindata(L, 2, &data);
    int fixType = cairn::Terrain::STITCH;
    if (ok && argc == 2) ok = luaval_to_int32(L, 3, &fixType, "cc.Terrain:create");
    if (!ok) return luaL_error(L, "invalid arguments in function '%s'", wrapper);
    cairn::Terrain* terrain = cairn::Terrain::create(data, static_cast<cairn::Terrain::CrackFixMode>(fixType));
    object_to_luaval<cairn::Terrain>(L, "cc.Terrain", terrain);
    return 1;
}

// The height alone, or the height and the normal when one is asked for; a
// nil normal gives the height alone.
int lua_cairn_3d_Terrain_getHeight(lua_State* L) {
    auto* terrain = static_cast<cairn::Terrain*>(
        cairn::bindings::checkedSelf(L, "cc.Terrain", "lua_cairn_3d_Terrain_getHeight", false));
    const int argc = lua_gettop(L) - 1;
    double x = 0;
    double z = 0;
    cairn::Vec2 position;
    cairn::Vec3 normal;
    if (argc == 3 && luaval_to_number(L, 2, &x) && luaval_to_number(L, 3, &z)) {
        if (lua_isnil(L, 4)) {
            lua_pushnumber(L, terrain->getHeight(static_cast<float>(x), static_cast<float>(z)));
            return 1;
        }
        if (luaval_to_vec3(L, 4, &normal)) {
            lua_pushnumber(L, terrain->getHeight(static_cast<float>(x), static_cast<float>(z), &normal));
            vec3_to_luaval(L, normal);
            return 2;
        }
    } else if (argc == 2 && lua_istable(L, 2) && luaval_to_vec2(L, 2, &position)) {
        if (lua_isnil(L, 3)) {
            lua_pushnumber(L, terrain->getHeight(position));
            return 1;
        }
        if (luaval_to_vec3(L, 3, &normal)) {
            lua_pushnumber(L, terrain->getHeight(position, &normal));
            vec3_to_luaval(L, normal);
            return 2;
        }
    } else if (argc == 2 && luaval_to_number(L, 2, &x) && luaval_to_number(L, 3, &z)) {
        lua_pushnumber(L, terrain->getHeight(static_cast<float>(x), static_cast<float>(z)));
        return 1;
    } else if (argc == 1 && luaval_to_vec2(L, 2, &position)) {
        lua_pushnumber(L, terrain->getHeight(position));
        return 1;
    }
    return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.Terrain:getHeight", argc, 2);
}

}  // namespace

bool luaval_to_terraindata(lua_State* L, int lo, cairn::Terrain::TerrainData* outValue) {
    if (!L || !outValue) return false;
    if (!lua_istable(L, lo)) return true;
    lua_pushvalue(L, lo);
    lua_getfield(L, -1, "_chunkSize");
    if (lua_istable(L, -1)) luaval_to_size(L, lua_gettop(L), &outValue->_chunkSize);
    lua_pop(L, 1);
    outValue->_heightMapSrc = manual3dStringField(L, "_heightMapSrc");
    outValue->_alphaMapSrc = manual3dStringField(L, "_alphaMapSrc");
    lua_getfield(L, -1, "_detailMaps");
    if (lua_istable(L, -1)) {
        const size_t count = lua_objlen(L, -1);
        // The record has four slots; more entries would be written past them.
        if (count > 4) cairn::log("cc.Terrain:create: %zu detail maps, only the first 4 are used", count);
        for (int i = 1; i <= 4 && static_cast<size_t>(i) <= count; ++i) {
            lua_rawgeti(L, -1, i);
            if (lua_istable(L, -1)) {
                cairn::Terrain::DetailMap& map = outValue->_detailMaps[i - 1];
                map._detailMapSrc = manual3dStringField(L, "_detailMapSrc");
                map._detailMapSize = 0;
                manual3dFloatField(L, "_detailMapSize", &map._detailMapSize);
            }
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    manual3dFloatField(L, "_mapHeight", &outValue->_mapHeight);
    manual3dFloatField(L, "_mapScale", &outValue->_mapScale);
    lua_Number amount = 0;
    if (manual3dNumberField(L, "_detailMapAmount", &amount) && amount == amount) {
        // Truncated; beyond int, a count the terrain refuses (no undefined cast).
        outValue->_detailMapAmount = amount > -1e9 && amount < 1e9 ? cairn::saturatingCast<int>(amount) : -1;
    }
    manual3dFloatField(L, "_skirtHeightRatio", &outValue->_skirtHeightRatio);
    lua_pop(L, 1);
    return true;
}

// Without arguments the built-ins are (re)built and the class returned; with a
// type and the skinned flag one material is made. One entry, two results.
int lua_cairn_3d_Sprite3DMaterial_createBuiltInMaterial(lua_State* L) {
    constexpr const char* name = "cc.Sprite3DMaterial:createBuiltInMaterial";
    const int argc = lua_gettop(L) - 1;
    if (argc == 0) {
        cairn::Sprite3DMaterial::createBuiltInMaterial();
        lua_settop(L, 1);
        return 1;
    }
    int type = 0;
    bool skinned = false;
    if (argc == 2 && luaval_to_int32(L, 2, &type, name) && luaval_to_boolean(L, 3, &skinned, name)) {
        auto* material = cairn::Sprite3DMaterial::createBuiltInMaterial(
            static_cast<cairn::Sprite3DMaterial::MaterialType>(type), skinned);
        object_to_luaval<cairn::Sprite3DMaterial>(L, "cc.Sprite3DMaterial", material);
        return 1;
    }
    return cairn::bindings::wrongCount(L, cairn::bindings::CountText::StaticOverload, name, argc, 2);
}

int lua_cairn_3d_Sprite3DCache_getInstance(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "cc.Sprite3DCache:getInstance", argc,
                                           0);
    manual3dLastCache = cairn::Sprite3DCache::getInstance();
    cairn::bindings::pushPlainObject(L, "cc.Sprite3DCache", manual3dLastCache);
    return 1;
}

int lua_cairn_3d_Sprite3DCache_destroyInstance(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "cc.Sprite3DCache:destroyInstance",
                                           argc, 0);
    }
    cairn::Sprite3DCache::destroyInstance();
    cairn::manual::emptyPlainUserdata(L, manual3dLastCache, "cc.Sprite3DCache");
    manual3dLastCache = nullptr;
    lua_settop(L, 1);
    return 1;
}

int lua_cairn_3d_Bundle3D_getTrianglesList(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) {
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "cc.Bundle3D:getTrianglesList", argc,
                                           1);
    }
    std::string path;
    if (!luaval_to_std_string(L, 2, &path, "cc.Bundle3D:getTrianglesList")) {
        return cairn::bindings::invalidArguments(L, "lua_cairn_3d_Bundle3D_getTrianglesList");
    }
    std_vector_vec3_to_luaval(L, cairn::Bundle3D::getTrianglesList(path));
    return 1;
}

// Ends a bundle from createBundle. One made by "new" belongs to the
// collector, which would delete it a second time, so it is refused; the
// userdata of an ended bundle is emptied, so later calls through it are
// refused as null receivers.
int lua_cairn_3d_Bundle3D_destroyBundle(lua_State* L) {
    constexpr const char* wrapper = "lua_cairn_3d_Bundle3D_destroyBundle";
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "cc.Bundle3D:destroyBundle", argc, 1);
    void* ptr = nullptr;
    if (!cairn::bindings::toObjectPointer(L, 2, cairn::bindings::classSlot("cc.Bundle3D"), &ptr, false)) {
        return cairn::bindings::invalidArguments(L, wrapper);
    }
    lua_pushliteral(L, "tolua_gc");
    lua_rawget(L, LUA_REGISTRYINDEX);
    bool collected = false;
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, ptr);
        lua_rawget(L, -2);
        collected = !lua_isnil(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    if (collected) {
        return luaL_error(L, "%s: a bundle made by new belongs to the garbage collector, not to destroyBundle",
                          wrapper);
    }
    auto* bundle = static_cast<cairn::Bundle3D*>(ptr);
    cairn::manual::emptyPlainUserdata(L, bundle, "cc.Bundle3D");
    cairn::Bundle3D::destroyBundle(bundle);
    lua_settop(L, 1);
    return 1;
}

int register_cairn3d_module(lua_State* L) {
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        register_all_cairn_3d(L);
        cairn::manual::installFunctions(L, "cc.Sprite3D",
                                        {{"setBlendFunc", manual3dSprite3DSetBlendFunc},
                                         {"getAABB", manual3dSprite3DGetAABB},
                                         {"createAsync", manual3dSprite3DCreateAsync}});
        cairn::manual::installFunctions(
            L, "cc.Terrain", {{"create", lua_cairn_3d_Terrain_create}, {"getHeight", lua_cairn_3d_Terrain_getHeight}});
        cairn::manual::installFunctions(L, "cc.Bundle3D",
                                        {{"getTrianglesList", lua_cairn_3d_Bundle3D_getTrianglesList}});
        register_cairn3d_volumes(L);
    }
    lua_pop(L, 1);
    return 1;
}
