// The hand-written side of the "ccexp" web view: its callback getter. The
// player's event listener and the web view's loading callbacks come from the
// tables, each handler kept with its widget.
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "ui/WebView.h"

// A native callback has no script form: the getter is called, its result
// dropped, and it answers what every wrapper without a result does, its
// receiver.
int lua_cairn_experimental_webview_WebView_getOnJSCallback(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "ccexp.WebView:getOnJSCallback", argc,
                                           0);
    auto* web = cairn::bindings::self<cairn::experimental::ui::WebView>(
        L, "ccexp.WebView", "lua_cairn_experimental_webview_WebView_getOnJSCallback");
    static_cast<void>(web->getOnJSCallback());
    lua_settop(L, 1);
    return 1;
}
