// Hand-written bodies that the sprite tables name: sprite creation by
// argument count, polygon sprites, polygon outlines owned by Lua, the two
// fields of a polygon record, and texture atlases (which no binding
// registers) as results.
#include "scripting/lua-bindings/manual/lua_cairn_sprite_manual.h"

#include <new>
#include <string>
#include <vector>

#include "renderer/TextureAtlas.h"
#include "scene2d/AutoPolygon.h"
#include "scene2d/PolygonInfo.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteBatchNode.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"

namespace {

using cairn::PolygonInfo;
using cairn::Sprite;

// A polygon record argument; nil is no record, so it does not convert.
PolygonInfo* spriteManualPolygonArg(lua_State* L, int lo) {
    // Starts null so that a conversion that reports success without an object still comes back as
    // null. Callers therefore test one thing, the pointer, before they dereference it.
    PolygonInfo* info = nullptr;
    if (!luaval_to_object<PolygonInfo>(L, lo, "cc.PolygonInfo", &info)) return nullptr;
    return info;
}

// The record a field accessor works on; anything else (another class, a
// collected record, the class table) is the family's receiver error.
PolygonInfo* spriteManualPolygonSelf(lua_State* L, const char* accessor) {
    return cairn::bindings::self<PolygonInfo>(L, "cc.PolygonInfo", accessor);
}

}  // namespace

// The class table is looked up first and popped again, so the stack grows by exactly one value
// whichever branch runs. Generated wrappers can then return one result without asking whether the
// class exists.
void lua_cairn_pushTextureAtlas(lua_State* L, cairn::Ref* atlas) {
    luaL_getmetatable(L, "cc.TextureAtlas");
    const bool registered = lua_istable(L, -1);
    lua_pop(L, 1);
    if (registered)
        cairn::bindings::pushObject(L, "cc.TextureAtlas", atlas);
    else
        lua_pushnil(L);
}

// cc.Sprite:create() / (file, rect) / (file) / (polygon info).
int lua_cairn_Sprite_create(lua_State* L) {
    // The class table sits at index 1 and is not counted: a call with a file and a rect has a
    // stack top of 3 and so an argc of 2.
    int argc = lua_gettop(L) - 1;
    Sprite* sprite = nullptr;
    bool matched = false;
    if (argc == 0) {
        sprite = Sprite::create();
        matched = true;
    } else if (argc == 2) {
        std::string file;
        cairn::Rect rect;
        // If either conversion fails, matched stays false and the call ends in the error below. No
        // half-read rect or empty file name reaches the engine.
        if (luaval_to_std_string(L, 2, &file, "cc.Sprite:create") && luaval_to_rect(L, 3, &rect, "cc.Sprite:create")) {
            sprite = Sprite::create(file, rect);
            matched = true;
        }
    } else if (argc == 1) {
        std::string file;
        // With one argument the string is tried first and the polygon record only when that fails,
        // so the order of these two tests decides which overload a value gets.
        if (luaval_to_std_string(L, 2, &file, "cc.Sprite:create")) {
            sprite = Sprite::create(file);
            matched = true;
        } else if (PolygonInfo* info = spriteManualPolygonArg(L, 2)) {
            sprite = Sprite::create(*info);
            matched = true;
        }
    }
    // matched is kept apart from the sprite pointer: a factory that was called and returned null
    // still goes to pushObject, while arguments that fit no overload raise the error. That error
    // also covers a right count with wrong types.
    if (!matched)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::StaticOverload, "cc.Sprite:create", argc, 2);
    cairn::bindings::pushObject(L, "cc.Sprite", sprite);
    return 1;
}

int lua_cairn_Sprite_initWithPolygon(lua_State* L) {
    Sprite* cobj = cairn::bindings::self<Sprite>(L, "cc.Sprite", "lua_cairn_Sprite_initWithPolygon");
    int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.Sprite:initWithPolygon", argc, 1);
    // The engine call below takes the record by reference, so a null must be turned away before
    // the dereference.
    PolygonInfo* info = spriteManualPolygonArg(L, 2);
    if (!info) return cairn::bindings::invalidArguments(L, "lua_cairn_Sprite_initWithPolygon");
    tolua_pushboolean(L, cobj->initWithPolygon(*info));
    return 1;
}

int lua_cairn_Sprite_setPolygonInfo(lua_State* L) {
    Sprite* cobj = cairn::bindings::self<Sprite>(L, "cc.Sprite", "lua_cairn_Sprite_setPolygonInfo");
    int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.Sprite:setPolygonInfo", argc, 1);
    PolygonInfo* info = spriteManualPolygonArg(L, 2);
    if (!info) return cairn::bindings::invalidArguments(L, "lua_cairn_Sprite_setPolygonInfo");
    cobj->setPolygonInfo(*info);
    // Cutting the stack back to index 1 leaves the receiver on top, so the call returns the sprite
    // itself and scripts can chain.
    lua_settop(L, 1);
    return 1;
}

// cc.AutoPolygon:generatePolygon(file [, rect [, epsilon [, threshold]]]):
// a new polygon record that Lua's collector frees.
int lua_cairn_AutoPolygon_generatePolygon(lua_State* L) {
    int argc = lua_gettop(L) - 1;
    if (argc < 1 || argc > 4)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "cc.AutoPolygon:generatePolygon",
                                           argc, 1);
    const char* fn = "cc.AutoPolygon:generatePolygon";
    std::string file;
    // The defaults stand for trailing arguments that were not passed: (file, rect, 3) runs with
    // epsilon 3 and threshold 0.05, and a call with the file alone passes Rect::ZERO.
    cairn::Rect rect = cairn::Rect::ZERO;
    double epsilon = 2.0;
    double threshold = 0.05;
    // The &= form does not short-circuit, so every argument that was passed is converted even
    // after an earlier one failed. One failure is enough to stop the call before any polygon is
    // generated.
    bool ok = luaval_to_std_string(L, 2, &file, fn);
    if (argc >= 2) ok &= luaval_to_rect(L, 3, &rect, fn);
    if (argc >= 3) ok &= luaval_to_number(L, 4, &epsilon, fn);
    if (argc >= 4) ok &= luaval_to_number(L, 5, &threshold, fn);
    if (!ok) return cairn::bindings::invalidArguments(L, "lua_cairn_AutoPolygon_generatePolygon");
    // The generated record is moved or copied to the heap because Lua is to own it beyond this
    // call. A failed allocation of that record gives the script nil.
    auto* info = new (std::nothrow) PolygonInfo(
        cairn::AutoPolygon::generatePolygon(file, rect, static_cast<float>(epsilon), static_cast<float>(threshold)));
    if (!info) {
        lua_pushnil(L);
        return 1;
    }
    // The push must come first: registering for collection works on the stack slot that now holds
    // the userdata. Without that second step nothing would free the record.
    tolua_pushusertype(L, info, "cc.PolygonInfo");
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

// The fields "rect" and "filename" of cc.PolygonInfo.
int lua_cairn_PolygonInfo_rect_get(lua_State* L) {
    PolygonInfo* info = spriteManualPolygonSelf(L, "lua_cairn_PolygonInfo_rect_get");
    rect_to_luaval(L, info->rect);
    return 1;
}

int lua_cairn_PolygonInfo_rect_set(lua_State* L) {
    PolygonInfo* info = spriteManualPolygonSelf(L, "lua_cairn_PolygonInfo_rect_set");
    cairn::Rect rect;
    // A value that does not convert stores Rect::ZERO and does not keep the previous rect.
    if (!luaval_to_rect(L, 2, &rect, "cc.PolygonInfo.rect")) rect = cairn::Rect::ZERO;
    info->rect = rect;
    return 0;
}

int lua_cairn_PolygonInfo_filename_get(lua_State* L) {
    PolygonInfo* info = spriteManualPolygonSelf(L, "lua_cairn_PolygonInfo_filename_get");
    lua_pushlstring(L, info->filename.data(), info->filename.size());
    return 1;
}

int lua_cairn_PolygonInfo_filename_set(lua_State* L) {
    PolygonInfo* info = spriteManualPolygonSelf(L, "lua_cairn_PolygonInfo_filename_set");
    size_t len = 0;
    // lua_isstring also accepts numbers, so assigning 12 stores "12". Any other type, nil
    // included, stores an empty name.
    const char* s = lua_isstring(L, 2) ? lua_tolstring(L, 2, &len) : nullptr;
    // The text is copied with its length, which keeps embedded zero bytes and leaves the record
    // independent of the Lua string once that is collected.
    info->filename = s ? std::string(s, len) : std::string();
    return 0;
}

int register_cairn_polygoninfo_fields(lua_State* L) {
    if (!L) return 0;
    // tolua keeps each class's metatable in the registry under its type name. A raw read finds it
    // there, and tolua_variable needs it on top of the stack to add its accessors.
    lua_pushstring(L, "cc.PolygonInfo");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        tolua_variable(L, "rect", lua_cairn_PolygonInfo_rect_get, lua_cairn_PolygonInfo_rect_set);
        tolua_variable(L, "filename", lua_cairn_PolygonInfo_filename_get, lua_cairn_PolygonInfo_filename_set);
    }
    // Removes whatever the lookup pushed, the class table or the nil of an unregistered class, so
    // the caller's stack is unchanged.
    lua_pop(L, 1);
    return 0;
}

// cc.SpriteBatchNode:getDescendants(): the batched sprites in atlas order.
int lua_cairn_SpriteBatchNode_getDescendants(lua_State* L) {
    auto* cobj = cairn::bindings::self<cairn::SpriteBatchNode>(L, "cc.SpriteBatchNode",
                                                               "lua_cairn_SpriteBatchNode_getDescendants");
    int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.SpriteBatchNode:getDescendants",
                                           argc, 0);
    // A copy: pushing runs no engine code, but the list is the batch's own.
    const std::vector<Sprite*> sprites = cobj->getDescendants();
    lua_newtable(L);
    // The key advances only for sprites that are pushed, so skipped nulls leave no holes: a list
    // of A, null, B becomes {A, B} with keys 1 and 2, and Lua's length operator stays dependable.
    int key = 1;
    for (Sprite* sprite : sprites) {
        if (!sprite) continue;
        lua_pushnumber(L, key++);
        cairn::bindings::pushObject(L, "cc.Sprite", sprite);
        lua_rawset(L, -3);
    }
    return 1;
}
