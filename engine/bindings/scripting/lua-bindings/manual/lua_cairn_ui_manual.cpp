// The hand-written side of module "ccui": its opener, the texture record
// that the widgets' file getters answer with, the widgets' event listeners,
// the layout parameter's margin table, the edit box's script handler, the
// rich text's link and open-url handlers, the tab control's listener and the
// focus listener's script handler.
//
// A listener's handler id is registered under its widget, so it goes when
// the widget goes; the function object the widget holds only carries the id.
#include "scripting/lua-bindings/manual/lua_cairn_ui_manual.h"

#include <string>

#include "core/EventListenerFocus.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "ui/CheckBox.h"
#include "ui/EditBox.h"
#include "ui/LayoutParameter.h"
#include "ui/ListView.h"
#include "ui/PageView.h"
#include "ui/RadioButton.h"
#include "ui/RichText.h"
#include "ui/Slider.h"
#include "ui/TabControl.h"
#include "ui/TextField.h"
#include "ui/UIScrollView.h"
#include "ui/Widget.h"

int register_all_cairn_ui(lua_State* L);
int register_all_cairn_ui_manual(lua_State* L);
int register_all_cairn_experimental_video(lua_State* L);
int register_all_cairn_experimental_video_manual(lua_State* L);
int register_all_cairn_experimental_webview(lua_State* L);
int register_all_cairn_experimental_webview_manual(lua_State* L);

void renderfileinfo_to_luaval(lua_State* L, const cairn::ui::RenderFileInfo& info) {
    lua_createtable(L, 0, 3);
    lua_pushnumber(L, static_cast<lua_Number>(info.type));
    lua_setfield(L, -2, "type");
    lua_pushlstring(L, info.file.data(), info.file.size());
    lua_setfield(L, -2, "file");
    lua_pushlstring(L, info.plist.data(), info.plist.size());
    lua_setfield(L, -2, "plist");
}

namespace cairn {
namespace ui_lua {

LuaStack* scriptStack() {
    LuaEngine* engine = manual::currentLuaEngine();
    return engine ? engine->getLuaStack() : nullptr;
}

// Runs a widget handler with the sender and its integer arguments. The
// handler call leaves the stack as it found it: a callback fired from inside
// a script's call (a selection set from Lua, a touch injected by a test)
// must not take that call's own arguments away, so the stack is not
// emptied afterwards.
void fireHandler(int handler, Ref* sender, const char* senderType, std::initializer_list<int> values) {
    LuaStack* stack = scriptStack();
    if (!stack || handler == 0) return;
    stack->pushObject(sender, senderType);
    for (int v : values) stack->pushInt(v);
    stack->executeFunctionByHandler(handler, 1 + static_cast<int>(values.size()));
}

void keepWithObject(Ref* object, int handler) {
    if (handler != 0) ScriptHandlerMgr::getInstance()->addCustomHandler(object, handler);
}

// The listener family: one argument, the handler, registered under the
// widget; the widget keeps the callback built by `install`.
template <class W, class Install>
int addListener(lua_State* L, const char* luaType, const char* wrapper, const char* countText, Install install) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return luaL_error(L, countText, argc, 1);
    W* widget = bindings::self<W>(L, luaType, wrapper);
    const int handler = toluafix_ref_function(L, 2, 0);
    install(widget, handler);
    keepWithObject(widget, handler);
    return 0;
}

int widgetAddTouchEventListener(lua_State* L) {
    return addListener<ui::Widget>(
        L, "ccui.Widget", "lua_cairn_Widget_addTouchEventListener",
        "'addTouchEventListener' function of Widget has wrong number of arguments: %d, was expecting %d\n",
        [](ui::Widget* w, int h) {
            w->addTouchEventListener([h](Ref* sender, ui::Widget::TouchEventType type) {
                fireHandler(h, sender, "cc.Ref", {static_cast<int>(type)});
            });
        });
}

int widgetAddClickEventListener(lua_State* L) {
    return addListener<ui::Widget>(
        L, "ccui.Widget", "lua_cairn_Widget_addClickEventListener",
        "'addClickEventListener' function of Widget has wrong number of arguments: %d, was expecting %d\n",
        [](ui::Widget* w, int h) {
            w->addClickEventListener([h](Ref* sender) { fireHandler(h, sender, "cc.Ref", {}); });
        });
}

// The listeners of the form (sender, event kind).
template <class W>
int addEventKindListener(lua_State* L, const char* luaType, const char* wrapper, const char* countText) {
    return addListener<W>(L, luaType, wrapper, countText, [](W* w, int h) {
        w->addEventListener([h](Ref* sender, typename W::EventType type) {
            fireHandler(h, sender, "cc.Ref", {static_cast<int>(type)});
        });
    });
}

int checkBoxAddEventListener(lua_State* L) {
    return addEventKindListener<ui::CheckBox>(
        L, "ccui.CheckBox", "lua_cairn_CheckBox_addEventListener",
        "'addEventListener' function of CheckBox has wrong number of arguments: %d, was expecting %d\n");
}

int sliderAddEventListener(lua_State* L) {
    return addEventKindListener<ui::Slider>(
        L, "ccui.Slider", "lua_cairn_Slider_addEventListener",
        "'addEventListener' function of Slider has wrong number of arguments: %d, was expecting %d\n");
}

int textFieldAddEventListener(lua_State* L) {
    return addEventKindListener<ui::TextField>(
        L, "ccui.TextField", "lua_cairn_TextField_addEventListener",
        "'addEventListener' function of TextField has wrong number of arguments: %d, was expecting %d\n");
}

int pageViewAddEventListener(lua_State* L) {
    return addListener<ui::PageView>(
        L, "ccui.PageView", "lua_cairn_PageView_addEventListener",
        "'addEventListener' function of PageView has wrong number of arguments: %d, was expecting %d\n",
        [](ui::PageView* w, int h) {
            w->addEventListener(ui::PageView::ccPageViewCallback([h](Ref* sender, ui::PageView::EventType type) {
                fireHandler(h, sender, "cc.Ref", {static_cast<int>(type)});
            }));
        });
}

// The scroll events, reached through the scroll view's virtual slot so that
// a page view's own handling of them stays in place.
void installScrollListener(ui::ScrollView* w, int h) {
    w->addEventListener(ui::ScrollView::ccScrollViewCallback([h](Ref* sender, ui::ScrollView::EventType type) {
        fireHandler(h, sender, "cc.Ref", {static_cast<int>(type)});
    }));
}

int scrollViewAddEventListener(lua_State* L) {
    return addListener<ui::ScrollView>(
        L, "ccui.ScrollView", "lua_cairn_ScrollView_addEventListener",
        "'addEventListener' function of ScrollView has wrong number of arguments: %d, was expecting %d\n",
        installScrollListener);
}

int listViewAddEventListener(lua_State* L) {
    return addListener<ui::ListView>(
        L, "ccui.ListView", "lua_cairn_ListView_addEventListener",
        "'addEventListener' function of ListView has wrong number of arguments: %d, was expecting %d\n",
        [](ui::ListView* w, int h) {
            w->addEventListener(ui::ListView::ccListViewCallback([h](Ref* sender, ui::ListView::EventType type) {
                fireHandler(h, sender, "cc.Ref", {static_cast<int>(type)});
            }));
        });
}

int listViewAddScrollViewEventListener(lua_State* L) {
    return addListener<ui::ListView>(
        L, "ccui.ListView", "lua_cairn_ListView_addScrollViewEventListener",
        "'addScrollViewEventListener' function of ListView has wrong number of arguments: %d, was expecting %d\n",
        [](ui::ListView* w, int h) { installScrollListener(w, h); });
}

int radioButtonAddEventListener(lua_State* L) {
    return addListener<ui::RadioButton>(
        L, "ccui.RadioButton", "lua_cairn_RadioButton_addEventListener",
        "'addEventListener' function of RadioButton has wrong number of arguments: %d, was expecting %d\n",
        [](ui::RadioButton* w, int h) {
            w->addEventListener([h](ui::RadioButton* sender, ui::RadioButton::EventType type) {
                fireHandler(h, sender, "ccui.RadioButton", {static_cast<int>(type)});
            });
        });
}

int radioButtonGroupAddEventListener(lua_State* L) {
    return addListener<ui::RadioButtonGroup>(
        L, "ccui.RadioButtonGroup", "lua_cairn_RadioButtonGroup_addEventListener",
        "'addEventListener' function of RadioButtonGroup has wrong number of arguments: %d, was expecting %d\n",
        [](ui::RadioButtonGroup* w, int h) {
            w->addEventListener([h](ui::RadioButton* selected, int index, ui::RadioButtonGroup::EventType type) {
                fireHandler(h, selected, "ccui.RadioButton", {index, static_cast<int>(type)});
            });
        });
}

// ---- margins

int layoutParameterSetMargin(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return luaL_error(
            L, "'setMargin' function of LayoutParameter has wrong number of arguments: %d, was expecting %d\n", argc,
            1);
    auto* parameter =
        bindings::self<ui::LayoutParameter>(L, "ccui.LayoutParameter", "lua_cairn_LayoutParameter_setMargin");
    // Only a table is read by key: indexing anything else would run
    // whatever its metatable says.
    if (!lua_istable(L, 2)) return bindings::invalidArguments(L, "lua_cairn_LayoutParameter_setMargin");
    float values[4] = {0, 0, 0, 0};
    static const char* const keys[4] = {"left", "top", "right", "bottom"};
    for (int i = 0; i < 4; ++i) {
        lua_pushstring(L, keys[i]);
        lua_rawget(L, 2);
        if (lua_isnumber(L, -1)) values[i] = static_cast<float>(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    parameter->setMargin(ui::Margin(values[0], values[1], values[2], values[3]));
    return 0;
}

int layoutParameterGetMargin(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return luaL_error(
            L, "'getMargin' function of LayoutParameter has wrong number of arguments: %d, was expecting %d\n", argc,
            0);
    auto* parameter =
        bindings::self<ui::LayoutParameter>(L, "ccui.LayoutParameter", "lua_cairn_LayoutParameter_getMargin");
    const ui::Margin margin = parameter->getMargin();
    lua_createtable(L, 0, 0);
    const std::pair<const char*, float> fields[4] = {
        {"left", margin.left}, {"top", margin.top}, {"right", margin.right}, {"bottom", margin.bottom}};
    for (const auto& f : fields) {
        lua_pushstring(L, f.first);
        lua_pushnumber(L, f.second);
        lua_rawset(L, -3);
    }
    return 1;
}

// ---- edit box

constexpr const char* kEditBoxCount = "%s function of EditBox  has wrong number of arguments: %d, was expecting %d\n";

int editBoxRegisterScriptEditBoxHandler(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return luaL_error(L, kEditBoxCount, "ccui.EditBox:registerScriptEditBoxHandler", argc, 1);
    auto* box = bindings::self<ui::EditBox>(L, "ccui.EditBox", "lua_cairn_EditBox_registerScriptEditBoxHandler");
    box->registerScriptEditBoxHandler(toluafix_ref_function(L, 2, 0));
    return 0;
}

int editBoxUnregisterScriptEditBoxHandler(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaL_error(L, kEditBoxCount, "ccui.EditBox:unregisterScriptEditBoxHandler", argc, 0);
    auto* box = bindings::self<ui::EditBox>(L, "ccui.EditBox", "lua_cairn_EditBox_unregisterScriptEditBoxHandler");
    box->unregisterScriptEditBoxHandler();
    return 0;
}

// ---- rich text

void runWithString(int handler, const std::string& text) {
    LuaStack* stack = scriptStack();
    if (!stack || handler == 0) return;
    stack->pushString(text.c_str(), static_cast<int>(text.size()));
    stack->executeFunctionByHandler(handler, 1);
}

int richElementTextSetTouchCallBack(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) return luaL_error(L, bindings::kWrongCountMember, "ccui.RichElementText:setLinkCallBack", argc, 2);
    auto* element =
        bindings::self<ui::RichElementText>(L, "ccui.RichElementText", "lua_cairn_ui_RichElementText_setTouchCallBack");
    const int handler = toluafix_ref_function(L, 2, 0);
    const std::string text = manual::toString(L, 3);
    element->setLinkCallBack([handler](const std::string& parameter) { runWithString(handler, parameter); }, text);
    keepWithObject(element, handler);
    return 0;
}

// The xml, the defaults and, when the third argument is a function, the
// script's open-url handler (which then replaces the web-only default).
struct XmlArguments {
    std::string xml;
    ValueMap defaults;
    int handler = 0;
};

bool readXmlArguments(lua_State* L, int argc, XmlArguments* out) {
    if (!luaval_to_std_string(L, 2, &out->xml, "ccui.RichText") ||
        !luaval_to_ccvaluemap(L, 3, &out->defaults, "ccui.RichText"))
        return false;
    if (argc == 3 && lua_isfunction(L, 4)) out->handler = toluafix_ref_function(L, 4, 0);
    return true;
}

ui::RichText::OpenUrlHandler openUrlHandler(int handler) {
    if (handler == 0) return nullptr;
    return [handler](const std::string& url) { runWithString(handler, url); };
}

int richTextCreateWithXML(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 2 && argc != 3)
        return luaL_error(L, bindings::kWrongCountStatic, "ccui.RichText:createWithXML", argc, 2);
    XmlArguments args;
    if (!readXmlArguments(L, argc, &args)) return bindings::invalidArguments(L, "lua_cairn_ui_RichText_createWithXML");
    ui::RichText* text = ui::RichText::createWithXML(args.xml, args.defaults, openUrlHandler(args.handler));
    if (!text) {
        manual::releaseHandler(args.handler);
        lua_pushnil(L);
        return 1;
    }
    keepWithObject(text, args.handler);
    bindings::pushObject(L, "ccui.RichText", text);
    return 1;
}

int richTextInitWithXML(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 2 && argc != 3) return luaL_error(L, bindings::kWrongCountMember, "ccui.RichText:initWithXML", argc, 2);
    auto* text = bindings::self<ui::RichText>(L, "ccui.RichText", "lua_cairn_ui_RichText_initWithXML");
    XmlArguments args;
    if (!readXmlArguments(L, argc, &args)) return bindings::invalidArguments(L, "lua_cairn_ui_RichText_initWithXML");
    keepWithObject(text, args.handler);
    lua_pushboolean(L, text->initWithXML(args.xml, args.defaults, openUrlHandler(args.handler)));
    return 1;
}

// ---- tab control

int tabControlSetTabChangedEventListener(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return luaL_error(L, bindings::kWrongCountMember, "ccui.TabControl:setTabChangedEventListener", argc, 1);
    auto* control =
        bindings::self<ui::TabControl>(L, "ccui.TabControl", "lua_cairn_ui_TabControl_setTabChangedEventListener");
    const int handler = toluafix_ref_function(L, 2, 0);
    if (handler == 0) {
        control->setTabChangedEventListener(nullptr);
    } else {
        control->setTabChangedEventListener([handler](int index, ui::TabControl::EventType type) {
            LuaStack* stack = scriptStack();
            if (!stack) return;
            stack->pushInt(index);
            stack->pushInt(static_cast<int>(type));
            stack->executeFunctionByHandler(handler, 2);
        });
        keepWithObject(control, handler);
    }
    lua_settop(L, 1);
    return 1;
}

// ---- focus listener

void setFocusCallback(EventListenerFocus* listener, int handler) {
    listener->onFocusChanged = [handler](ui::Widget* lost, ui::Widget* got) {
        LuaStack* stack = scriptStack();
        if (!stack) return;
        lua_State* state = stack->getLuaState();
        bindings::pushObject(state, "ccui.Widget", lost);
        bindings::pushObject(state, "ccui.Widget", got);
        stack->executeFunctionByHandler(handler, 2);
    };
}

int focusCreate(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaL_error(L, manual::kWrongCount, "cc.EventListenerFocus:create", argc, 0);
    EventListenerFocus* listener = EventListenerFocus::create();
    if (!listener) return 0;
    bindings::pushObject(L, "cc.EventListenerFocus", listener);
    return 1;
}

int focusRegisterScriptHandler(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return luaL_error(L, manual::kWrongCount, "cc.EventListenerFocus:registerScriptHandler", argc, 1);
    auto* listener = bindings::self<EventListenerFocus>(L, "cc.EventListenerFocus",
                                                        "tolua_cairn_EventListenerFocus_registerScriptHandler");
    const int handler = toluafix_ref_function(L, 2, 0);
    ScriptHandlerMgr::getInstance()->addObjectHandler(listener, handler, ScriptHandlerMgr::HandlerType::EVENT_FOCUS);
    setFocusCallback(listener, handler);
    return 0;
}

// The copy gets its own id for the same Lua function, so it keeps working
// once the source and its handler are gone.
void cloneFocusHandler(EventListenerFocus* source, EventListenerFocus* copy) {
    if (!source) return;
    const int handler =
        ScriptHandlerMgr::getInstance()->getObjectHandler(source, ScriptHandlerMgr::HandlerType::EVENT_FOCUS);
    LuaEngine* engine = manual::currentLuaEngine();
    if (handler == 0 || !engine) return;
    const int copied = engine->reallocateScriptHandler(handler);
    ScriptHandlerMgr::getInstance()->addObjectHandler(copy, copied, ScriptHandlerMgr::HandlerType::EVENT_FOCUS);
    setFocusCallback(copy, copied);
}

int focusClone(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaL_error(L, manual::kWrongCount, "cc.EventListenerFocus:clone", argc, 0);
    auto* source = bindings::self<EventListenerFocus>(L, "cc.EventListenerFocus", "lua_cairn_EventListenerFocus_clone");
    EventListenerFocus* copy = EventListenerFocus::create();
    if (!copy) return 0;
    cloneFocusHandler(source, copy);
    bindings::pushObject(L, "cc.EventListenerFocus", copy);
    return 1;
}

}  // namespace ui_lua
}  // namespace cairn

// The bodies the tables name.
int lua_cairn_ui_RichText_createWithXML(lua_State* L) { return cairn::ui_lua::richTextCreateWithXML(L); }
int lua_cairn_ui_RichText_initWithXML(lua_State* L) { return cairn::ui_lua::richTextInitWithXML(L); }
int lua_cairn_ui_TabControl_setTabChangedEventListener(lua_State* L) {
    return cairn::ui_lua::tabControlSetTabChangedEventListener(L);
}

int register_all_cairn_ui_manual(lua_State* L) {
    if (!L) return 0;
    using namespace cairn::ui_lua;
    using cairn::manual::installFunctions;
    installFunctions(L, "ccui.Widget",
                     {{"addTouchEventListener", widgetAddTouchEventListener},
                      {"addClickEventListener", widgetAddClickEventListener}});
    installFunctions(L, "ccui.CheckBox", {{"addEventListener", checkBoxAddEventListener}});
    installFunctions(L, "ccui.RadioButton", {{"addEventListener", radioButtonAddEventListener}});
    installFunctions(L, "ccui.RadioButtonGroup", {{"addEventListener", radioButtonGroupAddEventListener}});
    installFunctions(L, "ccui.Slider", {{"addEventListener", sliderAddEventListener}});
    installFunctions(L, "ccui.TextField", {{"addEventListener", textFieldAddEventListener}});
    installFunctions(L, "ccui.PageView", {{"addEventListener", pageViewAddEventListener}});
    installFunctions(L, "ccui.ScrollView", {{"addEventListener", scrollViewAddEventListener}});
    installFunctions(L, "ccui.ListView",
                     {{"addEventListener", listViewAddEventListener},
                      {"addScrollViewEventListener", listViewAddScrollViewEventListener}});
    installFunctions(L, "ccui.LayoutParameter",
                     {{"setMargin", layoutParameterSetMargin}, {"getMargin", layoutParameterGetMargin}});
    installFunctions(L, "ccui.EditBox",
                     {{"registerScriptEditBoxHandler", editBoxRegisterScriptEditBoxHandler},
                      {"unregisterScriptEditBoxHandler", editBoxUnregisterScriptEditBoxHandler}});
    installFunctions(L, "ccui.RichElementText", {{"setTouchCallBack", richElementTextSetTouchCallBack}});
    return 0;
}

int register_ui_module(lua_State* L) {
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        register_all_cairn_ui(L);
        register_all_cairn_ui_manual(L);
        register_all_cairn_experimental_video(L);
        register_all_cairn_experimental_video_manual(L);
        register_all_cairn_experimental_webview(L);
        register_all_cairn_experimental_webview_manual(L);
        using namespace cairn::ui_lua;
        cairn::manual::installFunctions(
            L, "cc.EventListenerFocus",
            {{"create", focusCreate}, {"registerScriptHandler", focusRegisterScriptHandler}, {"clone", focusClone}});
    }
    lua_pop(L, 1);
    return 1;
}
