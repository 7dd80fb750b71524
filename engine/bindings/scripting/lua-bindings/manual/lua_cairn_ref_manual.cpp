// Hand-written members that guard the engine against what scripts ask of it:
// reference counting from Lua, and counts of Director matrix stacks.
#include <cmath>
#include <unordered_map>

#include "base/Ref.h"
#include "director/Director.h"
#include "view/GLView.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/lua_cairn_manual.h"
#include "base/MathBase.h"

namespace cairn {
namespace lua_cairn_ref_manual {

// The retains each object got from scripts, by the object's unique id (ids
// are never reused, so a later object at the same address starts at none).
// A script may give back only what it took: one release more would drop a
// reference that the engine holds, and free an object still in use.
std::unordered_map<unsigned int, unsigned int>& scriptRetains() {
    static std::unordered_map<unsigned int, unsigned int> counts;
    return counts;
}

// Calls the function it wraps and counts the object it returns as retained
// by the script: a binding that hands over an object the script must release
// itself (not autoreleased) gives it that one release.
int adoptedResult(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    int results = lua_gettop(L);
    if (results >= 1 && lua_isuserdata(L, 1) && luaval_is_usertype(L, 1, "cc.Ref", 0)) {
        if (auto* object = static_cast<Ref*>(tolua_tousertype(L, 1, nullptr))) ++scriptRetains()[object->_ID];
    }
    return results;
}

}  // namespace lua_cairn_ref_manual

namespace manual {
void adoptResultOf(lua_State* L, const char* luaType, const char* name) {
    lua_pushstring(L, luaType);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, name);
        lua_rawget(L, -2);
        if (lua_iscfunction(L, -1)) {
            lua_pushcclosure(L, lua_cairn_ref_manual::adoptedResult, 1);
            lua_pushstring(L, name);
            lua_insert(L, -2);
            lua_rawset(L, -3);
        } else {
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

void forgetScriptRetains(Ref* object) {
    if (object) lua_cairn_ref_manual::scriptRetains().erase(object->_ID);
}

unsigned int scriptRetainCount(const Ref* object) {
    if (!object) return 0;
    auto& counts = lua_cairn_ref_manual::scriptRetains();
    auto it = counts.find(object->_ID);
    return it == counts.end() ? 0 : it->second;
}
}  // namespace manual
}  // namespace cairn

using cairn::lua_cairn_ref_manual::scriptRetains;

int tolua_cairn_Ref_retain(lua_State* L) {
    auto* object = cairn::bindings::self<cairn::Ref>(L, "cc.Ref", "lua_cairn_Ref_retain");
    int argc = lua_gettop(L) - 1;
    if (argc != 0) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.Ref:retain", argc, 0);
    ++scriptRetains()[object->_ID];
    object->retain();
    lua_settop(L, 1);
    return 1;
}

int tolua_cairn_Ref_release(lua_State* L) {
    auto* object = cairn::bindings::self<cairn::Ref>(L, "cc.Ref", "lua_cairn_Ref_release");
    int argc = lua_gettop(L) - 1;
    if (argc != 0) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.Ref:release", argc, 0);
    auto& counts = scriptRetains();
    auto it = counts.find(object->_ID);
    if (it == counts.end() || it->second == 0)
        return luaL_error(L, "cc.Ref:release: the script releases an object it did not retain");
    if (--it->second == 0) counts.erase(it);
    // The object may die here; its userdata is emptied on the way.
    object->release();
    lua_settop(L, 1);
    return 1;
}

// `end` gives up one reference to the view: from a script, one the script
// took (as release does). The running view is the Director's to end.
int lua_cairn_GLView_endToLua(lua_State* L) {
    auto* view = cairn::bindings::self<cairn::GLView>(L, "cc.GLView", "lua_cairn_GLView_endToLua");
    int argc = lua_gettop(L) - 1;
    if (argc != 0) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.GLView:end", argc, 0);
    if (cairn::Director::getInstance()->getOpenGLView() == view)
        return luaL_error(L, "cc.GLView:end: the Director runs this view; end the Director instead");
    auto& counts = scriptRetains();
    auto it = counts.find(view->_ID);
    if (it == counts.end() || it->second == 0)
        return luaL_error(L, "cc.GLView:end: the script ends a view it did not retain");
    if (--it->second == 0) counts.erase(it);
    view->end();
    lua_settop(L, 1);
    return 1;
}

// The count becomes the size of an array, so an absurd one (inf, 2^53, a
// negative number wrapped to unsigned) is refused before anything is made.
int tolua_cairn_Director_initProjectionMatrixStack(lua_State* L) {
    auto* director =
        cairn::bindings::self<cairn::Director>(L, "cc.Director", "lua_cairn_Director_initProjectionMatrixStack");
    int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member,
                                           "cc.Director:initProjectionMatrixStack", argc, 1);
    if (!lua_isnumber(L, 2))
        return cairn::bindings::invalidArguments(L, "lua_cairn_Director_initProjectionMatrixStack");
    lua_Number count = lua_tonumber(L, 2);
    const auto limit = static_cast<lua_Number>(cairn::Director::kMaxProjectionMatrixStacks);
    if (!(count >= 1 && count <= limit) || std::trunc(count) != count)
        return luaL_error(L, "cc.Director:initProjectionMatrixStack: %f stacks asked for; 1 to %d allowed", count,
                          static_cast<int>(cairn::Director::kMaxProjectionMatrixStacks));
    director->initProjectionMatrixStack(cairn::saturatingCast<size_t>(count));
    lua_settop(L, 1);
    return 1;
}
