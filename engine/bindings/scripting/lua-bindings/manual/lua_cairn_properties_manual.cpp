// Hand-written pieces of "cc.Properties" and "cc.UserDefault".
#include <string>

#include "core/Properties.h"
#include "core/UserDefault.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/lua_cairn_manual.h"

namespace cairn {
namespace lua_cairn_properties_manual {
// The instance the scripts were last given, so that its destruction can
// empty their userdata.
UserDefault* s_pushedUserDefault = nullptr;
}  // namespace lua_cairn_properties_manual
}  // namespace cairn

namespace pm = cairn::lua_cairn_properties_manual;

// Without an argument the namespace's name; with a key (and the two search
// switches) the first matching child, a plain object owned by its parent.
int lua_cairn_Properties_getNamespace(lua_State* L) {
    const char* message = "cc.Properties:getNamespace";
    auto* properties =
        cairn::bindings::self<cairn::Properties>(L, "cc.Properties", "lua_cairn_Properties_getNamespace");
    int argc = lua_gettop(L) - 1;
    if (argc == 0) {
        cairn::bindings::pushCString(L, properties->getNamespace());
        return 1;
    }
    if (argc >= 1 && argc <= 3) {
        std::string key;
        bool searchNames = false;
        bool recurse = true;
        if (luaval_to_std_string(L, 2, &key, message) && (argc < 2 || luaval_to_boolean(L, 3, &searchNames, message)) &&
            (argc < 3 || luaval_to_boolean(L, 4, &recurse, message))) {
            cairn::bindings::pushPlainObject(L, "cc.Properties",
                                             properties->getNamespace(key.c_str(), searchNames, recurse));
            return 1;
        }
    }
    return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, message, argc, 1);
}

int lua_cairn_UserDefault_getInstance(lua_State* L) {
    int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, "cc.UserDefault:getInstance", argc, 0);
    cairn::UserDefault* instance = cairn::UserDefault::getInstance();
    if (!instance) {
        lua_pushnil(L);
        return 1;
    }
    pm::s_pushedUserDefault = instance;
    tolua_pushusertype(L, instance, "cc.UserDefault");
    return 1;
}

// The userdata of the deleted instance is emptied: calls through a stale
// object are refused instead of reaching freed memory.
int lua_cairn_UserDefault_destroyInstance(lua_State* L) {
    int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "cc.UserDefault:destroyInstance",
                                           argc, 0);
    cairn::UserDefault::destroyInstance();
    cairn::manual::emptyPlainUserdata(L, pm::s_pushedUserDefault, "cc.UserDefault");
    pm::s_pushedUserDefault = nullptr;
    lua_settop(L, 1);
    return 1;
}
