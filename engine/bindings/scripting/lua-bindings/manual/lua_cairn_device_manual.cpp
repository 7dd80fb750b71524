// The application's 64-bit queries, the GL view's active touches and the
// packed store's destruction.
#include "scripting/lua-bindings/manual/lua_cairn_device_manual.h"

#include <initializer_list>
#include <vector>

#include "core/Touch.h"
#include "view/Application.h"
#include "files/Decrypt.h"
#include "view/GLView.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"

namespace {

// Argument 1 (the class table or the application) is not used: the answer
// comes from the running application object.
int deviceManualPlatformIn(lua_State* L, const char* name, std::initializer_list<int> platforms) {
    int argc = lua_gettop(L) - 1;
    if (argc != 0) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, name, argc, 0);
    cairn::Application* app = cairn::Application::getInstance();
    bool yes = false;
    if (app) {
        const int platform = static_cast<int>(app->getTargetPlatform());
        for (int p : platforms) yes = yes || platform == p;
    }
    tolua_pushboolean(L, yes);
    return 1;
}

}  // namespace

// iPhone (4) or iPad (5).
int lua_cairn_Application_isIOS64bit(lua_State* L) {
    return deviceManualPlatformIn(L, "cc.Application:isIOS64bit", {4, 5});
}

// Android (3), iPhone (4) or iPad (5).
int lua_cairn_Application_is64BitIOSDevice(lua_State* L) {
    return deviceManualPlatformIn(L, "cc.Application:is64BitIOSDevice", {3, 4, 5});
}

int lua_cairn_GLView_getAllTouches(lua_State* L) {
    cairn::GLView* cobj = cairn::bindings::self<cairn::GLView>(L, "cc.GLView", "lua_cairn_GLView_getAllTouches");
    int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "cc.GLView:getAllTouches", argc, 0);
    const std::vector<cairn::Touch*> touches = cobj->getAllTouches();
    lua_newtable(L);
    int key = 1;
    for (cairn::Touch* touch : touches) {
        if (!touch) continue;
        lua_pushnumber(L, key++);
        cairn::bindings::pushObject(L, "cc.Touch", touch);
        lua_rawset(L, -3);
    }
    return 1;
}

// cc.Decrypt:destroyInstance. The userdata scripts hold of the destroyed
// store is emptied: calls through it are refused, and getInstance pushes the
// next store afresh.
int lua_cairn_Decrypt_destroyInstance(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "cc.Decrypt:destroyInstance", argc,
                                           0);
    cairn::Decrypt* old = cairn::Decrypt::peekInstance();
    cairn::Decrypt::destroyInstance();
    if (old) cairn::manual::emptyPlainUserdata(L, old, "cc.Decrypt");
    lua_settop(L, 1);
    return 1;
}
