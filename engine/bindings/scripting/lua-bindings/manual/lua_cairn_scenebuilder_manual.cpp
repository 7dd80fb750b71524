// The builder module of the scripts: the generated reader and animation
// manager classes, then "cc.CCBProxy", reader:load and the manager's Lua
// callback setter. Objects are taken only when they are of the class the
// call needs: anything else counts as nil, so a foreign object never reaches
// the reader as a reader, an owner, a node or an action.
#include <string>
#include <typeinfo>

#include "actions/ActionInstant.h"
#include "editor-support/scenebuilder/CCBAnimationManager.h"
#include "editor-support/scenebuilder/CCBReader.h"
#include "extension/controls/Control.h"
#include "menus/MenuItem.h"
#include "scripting/lua-bindings/manual/CCBProxy.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

// Adds the scene builder's hand-written Lua functions to the generated ones. The functions that
// scripts call count their arguments without the receiver, turn Lua values into native ones, call
// the native object and push what it returned. Class instances pass through one type-checked
// helper, which yields null for a mismatch. Registration has an order: the generated classes come
// first, because the manual step adds functions to class tables it expects to find in the Lua
// registry.
int register_all_cairn_scenebuilder(lua_State* L);

namespace cairn {
namespace lua_cairn_scenebuilder_manual {

constexpr const char* kProxyType = "cc.CCBProxy";

// The object at `lo` when it is a live object of `luaType` or a subclass;
// null for nil, other values and objects of other classes.
template <class T>
T* objectAt(lua_State* L, int lo, const char* luaType) {
    // Lua reports light userdata as userdata too, but that is a bare pointer without a metatable
    // of its own, so it cannot show which class it belongs to.
    if (!lua_isuserdata(L, lo) || lua_islightuserdata(L, lo)) return nullptr;
    // The type test has to precede the cast below: tolua_tousertype gives an untyped pointer, and
    // static_cast would accept a pointer to anything.
    if (!bindings::isUserdataOf(L, lo, luaType)) return nullptr;
    return static_cast<T*>(tolua_tousertype(L, lo, nullptr));
}

int create(lua_State* L) {
    // Index 1 holds the value before the colon, so it is left out of the count:
    // cc.CCBProxy:create() has one stack slot and argc 0.
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::NamedFunctionOf, "cc.CCBProxy:create", argc,
                                           0, "CCBProxy");
    bindings::pushObject(L, kProxyType, CCBProxy::create());
    return 1;
}

int createCCBReader(lua_State* L) {
    auto* proxy =
        static_cast<CCBProxy*>(bindings::checkedSelf(L, kProxyType, "lua_cairn_CCBProxy_createCCBReader", false));
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::NamedFunctionOfWide,
                                           "cc.CCBProxy:createCCBReader", argc, 0, "CCBProxy");
    bindings::pushObject(L, "cc.CCBReader", proxy->createCCBReader());
    return 1;
}

int readCCBFromFile(lua_State* L) {
    auto* proxy =
        static_cast<CCBProxy*>(bindings::checkedSelf(L, kProxyType, "lua_cairn_CCBProxy_readCCBFromFile", false));
    const int argc = lua_gettop(L) - 1;
    if (argc != 2 && argc != 3)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::NamedFunctionOfWide,
                                           "cc.CCBReader:readCCBFromFile", argc, 2, "CCBProxy");
    // Tests the exact type because lua_tostring would also accept a number and turn it into a
    // string in place. Anything but a string reaches the proxy as null.
    const char* name = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : nullptr;
    auto* reader = objectAt<scenebuilder::CCBReader>(L, 3, "cc.CCBReader");
    // With two arguments the flag is true. A third follows Lua truth, so only nil and false clear
    // it: passing 0 still sets the owner.
    const bool setOwner = argc < 3 || lua_toboolean(L, 4) != 0;
    bindings::pushObject(L, "cc.Node", proxy->readCCBFromFile(name, reader, setOwner));
    return 1;
}

int getNodeTypeName(lua_State* L) {
    auto* proxy =
        static_cast<CCBProxy*>(bindings::checkedSelf(L, kProxyType, "lua_cairn_CCBProxy_getNodeTypeName", false));
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Leading, "cc.CCBProxy:getNodeTypeName", argc,
                                           1);
    // A value that is no node is passed on as null, so the proxy decides what name that gets.
    bindings::pushCString(L, proxy->getNodeTypeName(objectAt<Node>(L, 2, "cc.Node")));
    return 1;
}

int setCallback(lua_State* L) {
    auto* proxy = static_cast<CCBProxy*>(bindings::checkedSelf(L, kProxyType, "lua_cairn_CCBProxy_setCallback", false));
    const int argc = lua_gettop(L) - 1;
    if (argc != 2 && argc != 3)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Leading, "cc.CCBProxy:setCallback", argc, 2);
    // Nothing is referenced for a call that stores nothing: the handler
    // would stay in the registry with no object to release it.
    Node* node = objectAt<Node>(L, 2, "cc.Node");
    // A mask that is given is read as a number even when it is none (then
    // 0); only an absent one means the first event.
    const int mask = argc == 3 ? manual::toInt(lua_tonumber(L, 4)) : 1;
    // dynamic_cast of a null node gives null, so nil ends here as well. A menu item is accepted
    // whatever its mask; a control needs one of the nine low bits. The default mask 1 passes,
    // while 0x200 & 0x1FF is 0 and stores nothing.
    const bool stored = dynamic_cast<MenuItem*>(node) || (dynamic_cast<extension::Control*>(node) && (mask & 0x1FF));
    if (!stored) return 0;
    // Handler 0 stands for no function, and the proxy is still called with it, so a node with a
    // nil callback gets past this point.
    const int handler = lua_isfunction(L, 3) ? toluafix_ref_function(L, 3, 0) : 0;
    proxy->setCallback(node, handler, mask);
    return 0;
}

int readerLoad(lua_State* L) {
    auto* reader = static_cast<scenebuilder::CCBReader*>(
        bindings::checkedSelf(L, "cc.CCBReader", "lua_cairn_CCBReader_load", false));
    const int argc = lua_gettop(L) - 1;
    if (argc < 1 || argc > 3)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, "cc.CCBReader:load", argc, 1);
    std::string name;
    // A name that does not convert ends the call before the reader is used, and Lua receives no
    // result.
    if (!luaval_to_std_string(L, 2, &name, "cc.CCBReader:load")) return 0;
    Node* root = nullptr;
    if (argc == 1) {
        root = reader->load(name.c_str());
    } else {
        // An owner that is nil or of a foreign class becomes null, but the overload is still
        // chosen by the argument count, not by whether an owner was found.
        Ref* owner = objectAt<Ref>(L, 3, "cc.Ref");
        if (argc == 2) {
            root = reader->load(name.c_str(), owner);
        } else {
            Size parentSize;
            // Argument three sits at stack index 4, after the receiver, the name and the owner. A
            // size that fails to convert stops the load instead of going on with a default one.
            if (!luaval_to_size(L, 4, &parentSize, "cc.CCBReader:load")) return 0;
            root = reader->load(name.c_str(), owner, parentSize);
        }
    }
    bindings::pushObject(L, "cc.Node", root);
    return 1;
}

int managerSetCallFuncForLuaCallbackNamed(lua_State* L) {
    auto* manager = static_cast<scenebuilder::CCBAnimationManager*>(bindings::checkedSelf(
        L, "cc.CCBAnimationManager", "lua_cairn_CCBAnimationManager_setCallFuncForLuaCallbackNamed", false));
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain,
                                           "cc.CCBAnimationManager:setCallFuncForLuaCallbackNamed", argc, 2);
    // Only a call-function action is stored: the manager runs it as one.
    auto* action = objectAt<CallFunc>(L, 2, "cc.CallFunc");
    // Leaves before the manager is touched, so passing nil does not remove an action stored
    // earlier.
    if (!action) return 0;
    const char* name = lua_type(L, 3) == LUA_TSTRING ? lua_tostring(L, 3) : "";
    manager->setCallFuncForLuaCallbackNamed(action, name);
    return 0;
}

// Class tables lie in the registry under their type name. The raw write replaces a function of the
// same name without running metamethods. If the class is not registered nothing is added, and the
// final pop balances the stack either way.
void addToClass(lua_State* L, const char* luaType, const char* name, lua_CFunction function) {
    lua_pushstring(L, luaType);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, name);
        lua_pushcclosure(L, function, 0);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

}  // namespace lua_cairn_scenebuilder_manual
}  // namespace cairn

namespace sbmanual = cairn::lua_cairn_scenebuilder_manual;

int tolua_ccbproxy_open(lua_State* L) {
    tolua_open(L);
    // The type name must be known to tolua before tolua_cclass ties a class to it.
    tolua_usertype(L, sbmanual::kProxyType);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    // The last argument is the collector; none is given here, so the class brings no function of
    // its own to delete a proxy.
    tolua_cclass(L, "CCBProxy", sbmanual::kProxyType, "cc.Layer", nullptr);
    tolua_beginmodule(L, "CCBProxy");
    tolua_function(L, "create", sbmanual::create);
    tolua_function(L, "createCCBReader", sbmanual::createCCBReader);
    tolua_function(L, "readCCBFromFile", sbmanual::readCCBFromFile);
    tolua_function(L, "getNodeTypeName", sbmanual::getNodeTypeName);
    tolua_function(L, "setCallback", sbmanual::setCallback);
    // Three ends match the three begins, for the class, "cc" and the global table; an unequal
    // number would leave the Lua stack unbalanced.
    tolua_endmodule(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
    cairn::bindings::recordClassSlot(L, sbmanual::kProxyType, "cc.Layer");
    // The first map is keyed by the C++ runtime type name, the second by the bare class name. The
    // change notice follows both writes, so it covers them.
    g_luaType[typeid(cairn::CCBProxy).name()] = sbmanual::kProxyType;
    g_typeCast["CCBProxy"] = sbmanual::kProxyType;
    toluafix_luaTypeChanged();
    return 1;
}

int register_all_cairn_scenebuilder_manual(lua_State* L) {
    if (!L) return 0;
    tolua_ccbproxy_open(L);
    // These two additions need the generated classes in the registry already; the proxy class
    // above does not depend on them.
    sbmanual::addToClass(L, "cc.CCBReader", "load", sbmanual::readerLoad);
    sbmanual::addToClass(L, "cc.CCBAnimationManager", "setCallFuncForLuaCallbackNamed",
                         sbmanual::managerSetCallFuncForLuaCallbackNamed);
    return 0;
}

int register_scenebuilder_module(lua_State* L) {
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        // The generated registration must run first: in the other order addToClass would find no
        // reader or manager table and silently add nothing.
        register_all_cairn_scenebuilder(L);
        register_all_cairn_scenebuilder_manual(L);
    }
    lua_pop(L, 1);
    return 1;
}
