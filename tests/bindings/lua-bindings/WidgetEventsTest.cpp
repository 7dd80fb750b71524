// Widget events reaching Lua handlers through injected touches and stepped
// frames, and the calling forms of the scroll, list, page, rich text,
// nine-slice, edit box, tab and experimental classes, and the demo's widget
// panel. The scripts are in tests/bindings/lua-bindings/ui_events.lua,
// widget_forms.lua and demo_panel.lua; this fixture lends them what only
// native code does.
#include <cstdio>
#include <string>

#include "BindingsTestSupport.h"
#include "LuaScenario.h"
#include "TestSupport.h"
#include "core/IMEDispatcher.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "ui/EditBox.h"
#include "ui/EditBoxImplIOS.h"
#include "ui/RichText.h"
#include "ui/WebView.h"
#include "ui/Widget.h"

namespace cairn {
namespace bindingstest {
namespace {

test::Pixels widgetEventsImage(int w, int h) {
    test::Pixels p;
    p.width = w;
    p.height = h;
    p.rgba.assign(static_cast<size_t>(w * h * 4), 200);
    return p;
}

// A class the bindings do not know, for lists that hold one.
class WidgetEventsUnregistered : public ui::Widget {
public:
    static WidgetEventsUnregistered* create() {
        auto* w = new WidgetEventsUnregistered();
        w->init();
        w->autorelease();
        return w;
    }
};

class WidgetEventsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        lua_module_register(L);
        _oldPlayer = ui::setClickSoundPlayer([](const std::string&) {});
        ASSERT_TRUE(test::writePng(dir.file("bg.png"), widgetEventsImage(32, 16)));
        ASSERT_TRUE(test::writePng(dir.file("ball.png"), widgetEventsImage(10, 10)));
        ASSERT_TRUE(test::writePng(dir.file("bar.png"), widgetEventsImage(100, 10)));
        run("dir = '" + dir.path() + "'");
        lendHands();
    }
    void TearDown() override {
        ui::setClickSoundPlayer(_oldPlayer);
        BindingsTest::TearDown();
    }

    void lendHands() {
        // touch(phase, id, x, y): phases "began", "moved", "ended", at a
        // point in scene coordinates (the view's y runs downwards).
        test::setLuaFunction(L, "touch", [this](lua_State* S) {
            const std::string phase = luaL_checkstring(S, 1);
            intptr_t ids[1] = {static_cast<intptr_t>(luaL_checkinteger(S, 2))};
            float xs[1] = {static_cast<float>(luaL_checknumber(S, 3))};
            float ys[1] = {320.0f - static_cast<float>(luaL_checknumber(S, 4))};
            GLView* view = director->getOpenGLView();
            if (phase == "began") view->handleTouchesBegin(1, ids, xs, ys);
            if (phase == "moved") view->handleTouchesMove(1, ids, xs, ys);
            if (phase == "ended") view->handleTouchesEnd(1, ids, xs, ys);
            return 0;
        });
        test::setLuaFunction(L, "stepFrame", [this](lua_State*) {
            director->mainLoop(1.0f / 60);
            return 0;
        });
        // The Lua functions the handler ids hold.
        test::setLuaFunction(L, "handlerCount", [](lua_State* S) {
            lua_pushinteger(S, test::luaHandlerFunctionCount(S));
            return 1;
        });
        // The keyboard typing into whatever is attached to it.
        test::setLuaFunction(L, "imeType", [](lua_State* S) {
            size_t n = 0;
            const char* text = luaL_checklstring(S, 1, &n);
            IMEDispatcher::sharedDispatcher()->dispatchInsertText(text, n);
            return 0;
        });
        // The native control of an edit box: typeInto(box, text) and
        // pressReturn(box).
        test::setLuaFunction(L, "typeInto", [](lua_State* S) {
            if (os::TextControl* c = textControl(S)) c->typeText(luaL_checkstring(S, 2));
            return 0;
        });
        test::setLuaFunction(L, "pressReturn", [](lua_State* S) {
            if (os::TextControl* c = textControl(S)) c->pressReturn();
            return 0;
        });
        // A widget of a class with no Lua type.
        test::setLuaFunction(L, "unregisteredWidget", [](lua_State* S) {
            auto* w = WidgetEventsUnregistered::create();
            toluafix_pushusertype_ccobject(S, static_cast<int>(w->_ID), &w->_luaID, w, "ccui.Widget");
            return 1;
        });
        // The fields of a text element that no binding reads.
        test::setLuaFunction(L, "textElement", [](lua_State* S) {
            auto* e = static_cast<ui::RichElementText*>(tolua_tousertype(S, 1, nullptr));
            if (!e) return 0;
            auto rgb = [](const Color3B& c) {
                return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
            };
            char offset[64];
            std::snprintf(offset, sizeof offset, "%g,%g", e->getShadowOffset().width, e->getShadowOffset().height);
            const std::string text = "opacity " + std::to_string(e->getOpacity()) + " flags " +
                                     std::to_string(e->getFlags()) + " url '" + e->getUrl() + "' outline " +
                                     rgb(e->getOutlineColor()) + " " + std::to_string(e->getOutlineSize()) +
                                     " shadow " + rgb(e->getShadowColor()) + " " + offset + " " +
                                     std::to_string(e->getShadowBlurRadius()) + " glow " + rgb(e->getGlowColor());
            lua_pushlstring(S, text.data(), text.size());
            return 1;
        });
        // The web view asking whether a page may load, as its native view
        // does before every navigation.
        test::setLuaFunction(L, "askToLoad", [](lua_State* S) {
            auto* web = static_cast<experimental::ui::WebView*>(tolua_tousertype(S, 1, nullptr));
            const std::string url = luaL_checkstring(S, 2);
            auto ask = web ? web->getOnShouldStartLoading() : nullptr;
            lua_pushboolean(S, ask ? ask(web, url) : true);
            return 1;
        });
    }
    static os::TextControl* textControl(lua_State* S) {
        auto* box = static_cast<ui::EditBox*>(tolua_tousertype(S, 1, nullptr));
        auto* impl = box ? dynamic_cast<ui::EditBoxImplIOS*>(box->getImpl()) : nullptr;
        return impl ? impl->textInput() : nullptr;
    }

    test::TempDir dir;

private:
    ui::ClickSoundPlayer _oldPlayer;
};

CAIRN_LUA_SCENARIOS(WidgetEventsTest, "lua-bindings/ui_events.lua");

// The calling forms need the same hands.
class WidgetFormsTest : public WidgetEventsTest {};
CAIRN_LUA_SCENARIOS(WidgetFormsTest, "lua-bindings/widget_forms.lua");

// The texts of the handler-taking functions, with the same hands.
class ListenerTextsTest : public WidgetEventsTest {};
CAIRN_LUA_SCENARIOS(ListenerTextsTest, "lua-bindings/listener_texts.lua");

// The demo's widget panel, driven like a player would.
class DemoPanelTest : public WidgetEventsTest {
protected:
    void SetUp() override {
        WidgetEventsTest::SetUp();
        run(std::string("demo = '") + CAIRN_SOURCE_DIR + "/examples/demo'");
        test::runLuaScenario(L, "lua-bindings/demo_panel.lua", "Stage");
    }
};
CAIRN_LUA_SCENARIOS(DemoPanelTest, "lua-bindings/demo_panel.lua");

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
