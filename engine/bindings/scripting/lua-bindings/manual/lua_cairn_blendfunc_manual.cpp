// Hand-written setBlendFunc of the sprite, batch, colour-layer, atlas,
// draw-node, particle, particle-batch and streak tables: two numbers (source, destination) set the pair and give
// nothing back; any other count is the generated table form {src, dst},
// which returns self.
#include <string>

#include "particles/ParticleBatchNode.h"
#include "particles/ParticleSystem.h"
#include "scene2d/AtlasNode.h"
#include "scene2d/DrawNode.h"
#include "scene2d/Layer.h"
#include "scene2d/MotionStreak.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteBatchNode.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"

namespace {

// Shared body of the eight wrappers below, which differ in node class, Lua type name and the
// function name used in error text. The count leaves out the receiver at index 1, so
// node:setBlendFunc(1, 0) has argc 2 and takes the pair form, while node:setBlendFunc({src = 1,
// dst = 0}) has argc 1.
template <class T>
int blendfuncManualSet(lua_State* L, const char* luaType, const char* wrapper) {
    T* cobj = cairn::bindings::self<T>(L, luaType, wrapper);
    const std::string name = std::string(luaType) + ":setBlendFunc";
    int argc = lua_gettop(L) - 1;
    if (argc == 2) {
        // A source that does not convert leaves the destination unread.
        int src = 0, dst = 0;
        if (!luaval_to_int32(L, 2, &src, name.c_str())) return 0;
        // The setter is reached with both numbers converted or not at all, so a bad destination
        // drops the source as well.
        if (!luaval_to_int32(L, 3, &dst, name.c_str())) return 0;
        // The casts keep the 32 bits as they are: -1 arrives as 4294967295.
        cobj->setBlendFunc(cairn::BlendFunc{static_cast<unsigned int>(src), static_cast<unsigned int>(dst)});
        return 0;
    }
    if (argc == 1) {
        cairn::BlendFunc func{};
        // A bad table is reported under the wrapper's name; a bad number in the pair form just
        // ends the call without a result.
        if (!luaval_to_blendfunc(L, 2, &func, name.c_str())) return cairn::bindings::invalidArguments(L, wrapper);
        cobj->setBlendFunc(func);
        // Drops the table so that the receiver is on top and becomes the single result.
        lua_settop(L, 1);
        return 1;
    }
    // Reached with no argument or with three and more.
    return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, name.c_str(), argc, 1);
}

}  // namespace

// The template argument and the type string must stay a pair: the pointer is used as the first,
// the userdata is looked up by the second.
int lua_cairn_Sprite_setBlendFunc(lua_State* L) {
    return blendfuncManualSet<cairn::Sprite>(L, "cc.Sprite", "lua_cairn_Sprite_setBlendFunc");
}
int lua_cairn_SpriteBatchNode_setBlendFunc(lua_State* L) {
    return blendfuncManualSet<cairn::SpriteBatchNode>(L, "cc.SpriteBatchNode",
                                                      "lua_cairn_SpriteBatchNode_setBlendFunc");
}
int lua_cairn_LayerColor_setBlendFunc(lua_State* L) {
    return blendfuncManualSet<cairn::LayerColor>(L, "cc.LayerColor", "lua_cairn_LayerColor_setBlendFunc");
}
int lua_cairn_AtlasNode_setBlendFunc(lua_State* L) {
    return blendfuncManualSet<cairn::AtlasNode>(L, "cc.AtlasNode", "lua_cairn_AtlasNode_setBlendFunc");
}
int lua_cairn_DrawNode_setBlendFunc(lua_State* L) {
    return blendfuncManualSet<cairn::DrawNode>(L, "cc.DrawNode", "lua_cairn_DrawNode_setBlendFunc");
}
int lua_cairn_ParticleSystem_setBlendFunc(lua_State* L) {
    return blendfuncManualSet<cairn::ParticleSystem>(L, "cc.ParticleSystem", "lua_cairn_ParticleSystem_setBlendFunc");
}
int lua_cairn_MotionStreak_setBlendFunc(lua_State* L) {
    return blendfuncManualSet<cairn::MotionStreak>(L, "cc.MotionStreak", "lua_cairn_MotionStreak_setBlendFunc");
}
int lua_cairn_ParticleBatchNode_setBlendFunc(lua_State* L) {
    return blendfuncManualSet<cairn::ParticleBatchNode>(L, "cc.ParticleBatchNode",
                                                        "lua_cairn_ParticleBatchNode_setBlendFunc");
}
