// The hand-written side of the "ccexp" video player and web view: the
// player's event listener, the web view's loading callbacks and its
// callback getter. Each handler is registered under its widget, so it is
// released when the widget goes.
#include <string>

#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "ui/VideoPlayer.h"
#include "ui/WebView.h"

int register_all_cairn_experimental_video_manual(lua_State* L);
int register_all_cairn_experimental_webview_manual(lua_State* L);

namespace cairn {
namespace ui_experimental_lua {

using experimental::ui::VideoPlayer;
using experimental::ui::WebView;

LuaStack* scriptStack() {
    LuaEngine* engine = manual::currentLuaEngine();
    return engine ? engine->getLuaStack() : nullptr;
}

void keepWithObject(Ref* object, int handler) {
    if (handler != 0) ScriptHandlerMgr::getInstance()->addCustomHandler(object, handler);
}

int videoPlayerAddEventListener(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "ccexp.VideoPlayer:addEventListener", argc, 1);
    auto* player = bindings::self<VideoPlayer>(L, "ccexp.VideoPlayer",
                                               "lua_cairn_experimental_video_VideoPlayer_addEventListener");
    const int handler = toluafix_ref_function(L, 2, 0);
    player->addEventListener([handler](Ref* sender, VideoPlayer::EventType type) {
        LuaStack* stack = scriptStack();
        if (!stack || handler == 0) return;
        stack->pushObject(sender, "cc.Ref");
        stack->pushInt(static_cast<int>(type));
        stack->executeFunctionByHandler(handler, 2);
    });
    // Kept with the player like every widget's handler (it would otherwise
    // stay in the registry for the rest of the run).
    keepWithObject(player, handler);
    return 0;
}

// Runs a loading handler with (web view, url); its answer for should-start.
int runLoadingHandler(int handler, WebView* web, const std::string& url) {
    LuaStack* stack = scriptStack();
    if (!stack || handler == 0) return 0;
    stack->pushObject(web, "ccexp.WebView");
    stack->pushString(url.c_str(), static_cast<int>(url.size()));
    return stack->executeFunctionByHandler(handler, 2);
}

template <class Install>
int setLoadingCallback(lua_State* L, const char* label, const char* wrapper, Install install) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, label, argc, 1);
    auto* web = bindings::self<WebView>(L, "ccexp.WebView", wrapper);
    const int handler = toluafix_ref_function(L, 2, 0);
    install(web, handler);
    keepWithObject(web, handler);
    return 0;
}

int webViewSetOnShouldStartLoading(lua_State* L) {
    return setLoadingCallback(L, "ccexp.WebView:setOnShouldStartLoading",
                              "lua_cairn_experimental_webview_WebView_setOnShouldStartLoading",
                              [](WebView* web, int h) {
                                  web->setOnShouldStartLoading([h](WebView* sender, const std::string& url) {
                                      return runLoadingHandler(h, sender, url) != 0;
                                  });
                              });
}

int webViewSetOnDidFinishLoading(lua_State* L) {
    return setLoadingCallback(L, "ccexp.WebView:setOnDidFinishLoading",
                              "lua_cairn_experimental_webview_WebView_setOnDidFinishLoading", [](WebView* web, int h) {
                                  web->setOnDidFinishLoading([h](WebView* sender, const std::string& url) {
                                      runLoadingHandler(h, sender, url);
                                  });
                              });
}

int webViewSetOnDidFailLoading(lua_State* L) {
    return setLoadingCallback(L, "ccexp.WebView:setOnDidFailLoading",
                              "lua_cairn_experimental_webview_WebView_setOnDidFailLoading", [](WebView* web, int h) {
                                  web->setOnDidFailLoading([h](WebView* sender, const std::string& url) {
                                      runLoadingHandler(h, sender, url);
                                  });
                              });
}

}  // namespace ui_experimental_lua
}  // namespace cairn

// A native callback has no script form: the getter answers nil.
int lua_cairn_experimental_webview_WebView_getOnJSCallback(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "ccexp.WebView:getOnJSCallback", argc, 0);
    auto* web = cairn::bindings::self<cairn::experimental::ui::WebView>(
        L, "ccexp.WebView", "lua_cairn_experimental_webview_WebView_getOnJSCallback");
    static_cast<void>(web->getOnJSCallback());
    lua_pushnil(L);
    return 1;
}

int register_all_cairn_experimental_video_manual(lua_State* L) {
    if (!L) return 0;
    cairn::manual::installFunctions(L, "ccexp.VideoPlayer",
                                    {{"addEventListener", cairn::ui_experimental_lua::videoPlayerAddEventListener}});
    return 0;
}

int register_all_cairn_experimental_webview_manual(lua_State* L) {
    if (!L) return 0;
    using namespace cairn::ui_experimental_lua;
    cairn::manual::installFunctions(L, "ccexp.WebView",
                                    {{"setOnShouldStartLoading", webViewSetOnShouldStartLoading},
                                     {"setOnDidFinishLoading", webViewSetOnDidFinishLoading},
                                     {"setOnDidFailLoading", webViewSetOnDidFailLoading}});
    return 0;
}
