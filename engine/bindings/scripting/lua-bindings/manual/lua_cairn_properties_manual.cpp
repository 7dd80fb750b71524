// Hand-written pieces of "cc.Properties" and "cc.UserDefault": the objects
// scripts get, and what ends them.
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

namespace cairn {
namespace lua_cairn_properties_manual {
// Child namespaces reach scripts as userdata pointing into their top-level
// object's tree; once that tree is deleted they are emptied, so a call
// through a kept child is refused instead of reaching freed memory.
void emptyChildNamespaces(lua_State* L, Properties* properties) {
    properties->rewind();
    while (Properties* child = properties->getNextNamespace()) {
        emptyChildNamespaces(L, child);
        manual::emptyPlainUserdata(L, child, "cc.Properties");
    }
}
}  // namespace lua_cairn_properties_manual
}  // namespace cairn

// cc.Properties:createNonRefCounted(url): the file's namespaces as an object
// that Lua owns: its collector deletes it.
int lua_cairn_Properties_createNonRefCounted(lua_State* L) {
    int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "cc.Properties:createNonRefCounted",
                                           argc, 1);
    std::string url;
    if (!lua_isstring(L, 2) || !luaval_to_std_string(L, 2, &url, "cc.Properties:createNonRefCounted"))
        return cairn::bindings::invalidArguments(L, "lua_cairn_Properties_createNonRefCounted");
    cairn::Properties* properties = cairn::Properties::createNonRefCounted(url);
    if (!properties) {
        lua_pushnil(L);
        return 1;
    }
    tolua_pushusertype(L, properties, "cc.Properties");
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

// Deletes only what createNonRefCounted handed over, once: a child
// namespace or a userdata already collected is left alone.
int lua_cairn_Properties_collect(lua_State* L) {
    auto* properties = static_cast<cairn::Properties*>(cairn::bindings::takeCollected(L, "cc.Properties"));
    if (!properties) return 0;
    pm::emptyChildNamespaces(L, properties);
    delete properties;
    return 0;
}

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
