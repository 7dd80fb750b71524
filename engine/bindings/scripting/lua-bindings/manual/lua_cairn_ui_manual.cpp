// The hand-written side of module "ccui": its opener, the texture record
// that the widgets' file getters answer with, the layout parameter's margin
// table, the rich text's link and open-url handlers, the tab control's
// listener and the focus listener's script handler. The widgets' event
// listeners and the edit box's handler come from the tables.
//
// A handler id is kept with its widget, so it goes when the widget goes;
// the function object the widget holds only carries the id.
#include "scripting/lua-bindings/manual/lua_cairn_ui_manual.h"

#include <string>

#include "core/EventListenerFocus.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaHandlerArgs.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "ui/LayoutParameter.h"
#include "ui/RichText.h"
#include "ui/TabControl.h"
#include "ui/Widget.h"

int register_all_cairn_ui(lua_State* L);
int register_all_cairn_ui_manual(lua_State* L);
int register_all_cairn_experimental_video(lua_State* L);
int register_all_cairn_experimental_webview(lua_State* L);

// Leaves one new table on top of the stack, which the caller returns or consumes. Each value is
// pushed above the table, so the table sits at -2 when lua_setfield stores and pops the value.
void renderfileinfo_to_luaval(lua_State* L, const cairn::ui::RenderFileInfo& info) {
    lua_createtable(L, 0, 3);
    lua_pushnumber(L, static_cast<lua_Number>(info.type));
    lua_setfield(L, -2, "type");
    // Pushed with an explicit length, so a path with an embedded zero byte arrives whole and an
    // empty one arrives as "" rather than nil.
    lua_pushlstring(L, info.file.data(), info.file.size());
    lua_setfield(L, -2, "file");
    lua_pushlstring(L, info.plist.data(), info.plist.size());
    lua_setfield(L, -2, "plist");
}

namespace cairn {
namespace ui_lua {

// Null when no Lua engine is current. The callbacks below ask for the stack at each call instead
// of capturing it, so one that fires without an engine does nothing.
LuaStack* scriptStack() {
    LuaEngine* engine = manual::currentLuaEngine();
    return engine ? engine->getLuaStack() : nullptr;
}

// ---- margins

int layoutParameterSetMargin(lua_State* L) {
    // Index 1 holds the receiver, or the class table in a static call, so it is not counted:
    // parameter:setMargin(t) has a top of 2 and an argc of 1. The other wrappers here count the
    // same way.
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::FunctionOf, "setMargin", argc, 1,
                                           "LayoutParameter");
    auto* parameter =
        bindings::self<ui::LayoutParameter>(L, "ccui.LayoutParameter", "lua_cairn_LayoutParameter_setMargin");
    // Only a table is read by key: indexing anything else would run
    // whatever its metatable says.
    if (!lua_istable(L, 2)) return bindings::invalidArguments(L, "lua_cairn_LayoutParameter_setMargin");
    // A side that is missing or not numeric stays 0; it does not keep the parameter's present
    // margin. {left = 10, top = "4"} gives Margin(10, 4, 0, 0), since lua_isnumber also accepts
    // numeric strings.
    float values[4] = {0, 0, 0, 0};
    // The order must match the argument order of ui::Margin, because the values are passed on by
    // position.
    static const char* const keys[4] = {"left", "top", "right", "bottom"};
    for (int i = 0; i < 4; ++i) {
        lua_pushstring(L, keys[i]);
        // A raw read skips an __index metamethod, so only keys stored in the table itself count.
        // Index 2 is absolute and still names the table after the key has been pushed.
        lua_rawget(L, 2);
        if (lua_isnumber(L, -1)) values[i] = static_cast<float>(lua_tonumber(L, -1));
        // Popped on each round, whether or not the value was used, so the stack is level again
        // before the next key.
        lua_pop(L, 1);
    }
    parameter->setMargin(ui::Margin(values[0], values[1], values[2], values[3]));
    return 0;
}

int layoutParameterGetMargin(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::FunctionOf, "getMargin", argc, 0,
                                           "LayoutParameter");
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

// ---- rich text

void runWithString(int handler, const std::string& text) {
    LuaStack* stack = scriptStack();
    // Checked before anything is pushed, so an early return leaves no stray argument on the
    // engine's stack. Id 0 stands for no function.
    if (!stack || handler == 0) return;
    stack->pushString(text.c_str(), static_cast<int>(text.size()));
    // The count must equal the number of values pushed just before, here the one string.
    stack->executeFunctionByHandler(handler, 1);
}

// Takes the function at index 2 and the text at index 3. If no function was referenced the id is
// 0; the link callback is still set, and runWithString then ignores the call.
int richElementTextSetTouchCallBack(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member,
                                           "ccui.RichElementText:setLinkCallBack", argc, 2);
    auto* element =
        bindings::self<ui::RichElementText>(L, "ccui.RichElementText", "lua_cairn_ui_RichElementText_setTouchCallBack");
    const int handler = toluafix_ref_function(L, 2, 0);
    const std::string text = manual::toString(L, 3);
    element->setLinkCallBack([handler](const std::string& parameter) { runWithString(handler, parameter); }, text);
    // The lambda holds a bare number that does not keep the Lua function referenced. Filing the id
    // with the element is what ties the two lifetimes together.
    bindings::keepHandler(element, handler);
    return 0;
}

// The xml, the defaults and, when the third argument is a function, the
// script's open-url handler (which then replaces the web-only default).
struct XmlArguments {
    std::string xml;
    ValueMap defaults;
    int handler = 0;
};

// On success a non-zero out->handler is a reference the caller must either file with a widget or
// release. A third script argument that is not a function is ignored without an error.
bool readXmlArguments(lua_State* L, int argc, XmlArguments* out) {
    if (!luaval_to_std_string(L, 2, &out->xml, "ccui.RichText") ||
        !luaval_to_ccvaluemap(L, 3, &out->defaults, "ccui.RichText"))
        return false;
    // Referenced last, after both conversions have succeeded, so a false return never leaves a
    // function reference behind.
    if (argc == 3 && lua_isfunction(L, 4)) out->handler = toluafix_ref_function(L, 4, 0);
    return true;
}

// Id 0 must become an empty function object, not a lambda that does nothing: a lambda would count
// as a handler and displace the rich text's default.
ui::RichText::OpenUrlHandler openUrlHandler(int handler) {
    if (handler == 0) return nullptr;
    return [handler](const std::string& url) { runWithString(handler, url); };
}

int richTextCreateWithXML(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 2 && argc != 3)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "ccui.RichText:createWithXML", argc,
                                           2);
    XmlArguments args;
    if (!readXmlArguments(L, argc, &args)) return bindings::invalidArguments(L, "lua_cairn_ui_RichText_createWithXML");
    ui::RichText* text = ui::RichText::createWithXML(args.xml, args.defaults, openUrlHandler(args.handler));
    if (!text) {
        // There is no widget to file the id with, so the reference taken in readXmlArguments has
        // to be dropped here.
        manual::releaseHandler(args.handler);
        lua_pushnil(L);
        return 1;
    }
    bindings::keepHandler(text, args.handler);
    bindings::pushObject(L, "ccui.RichText", text);
    return 1;
}

int richTextInitWithXML(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 2 && argc != 3)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member, "ccui.RichText:initWithXML", argc, 2);
    auto* text = bindings::self<ui::RichText>(L, "ccui.RichText", "lua_cairn_ui_RichText_initWithXML");
    XmlArguments args;
    if (!readXmlArguments(L, argc, &args)) return bindings::invalidArguments(L, "lua_cairn_ui_RichText_initWithXML");
    // The widget already exists, so the id is filed before the parse and belongs to it whatever
    // initWithXML returns. This is why there is no release on failure, unlike in createWithXML.
    bindings::keepHandler(text, args.handler);
    lua_pushboolean(L, text->initWithXML(args.xml, args.defaults, openUrlHandler(args.handler)));
    return 1;
}

// ---- tab control

int tabControlSetTabChangedEventListener(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Member,
                                           "ccui.TabControl:setTabChangedEventListener", argc, 1);
    auto* control =
        bindings::self<ui::TabControl>(L, "ccui.TabControl", "lua_cairn_ui_TabControl_setTabChangedEventListener");
    const int handler = toluafix_ref_function(L, 2, 0);
    // An argument that yields no handler, such as nil, clears the listener, so the control has
    // nothing to call on a tab change.
    if (handler == 0) {
        control->setTabChangedEventListener(nullptr);
    } else {
        control->setTabChangedEventListener([handler](int index, ui::TabControl::EventType type) {
            LuaStack* stack = scriptStack();
            if (!stack) return;
            // The push order is the script's parameter order: function(index, type), with the
            // event type as its plain integer value.
            stack->pushInt(index);
            stack->pushInt(static_cast<int>(type));
            stack->executeFunctionByHandler(handler, 2);
        });
        bindings::keepHandler(control, handler);
    }
    // Drops the arguments so that the receiver is the result, which lets scripts chain calls.
    lua_settop(L, 1);
    return 1;
}

// ---- focus listener

void setFocusCallback(EventListenerFocus* listener, int handler) {
    // Assigning onFocusChanged replaces the previous callback. The script receives the widget that
    // lost the focus first, then the one that got it.
    listener->onFocusChanged = [handler](ui::Widget* lost, ui::Widget* got) {
        LuaStack* stack = scriptStack();
        if (!stack) return;
        // The arguments go onto the engine's own state, where executeFunctionByHandler expects
        // them, and not onto the state that registered the handler, which may be a coroutine.
        lua_State* state = stack->getLuaState();
        bindings::pushObject(state, "ccui.Widget", lost);
        bindings::pushObject(state, "ccui.Widget", got);
        stack->executeFunctionByHandler(handler, 2);
    };
}

int focusCreate(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, "cc.EventListenerFocus:create", argc,
                                           0);
    EventListenerFocus* listener = EventListenerFocus::create();
    // On failure the script gets no result at all, which reads as nil in an assignment.
    if (!listener) return 0;
    bindings::pushObject(L, "cc.EventListenerFocus", listener);
    return 1;
}

int focusRegisterScriptHandler(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain,
                                           "cc.EventListenerFocus:registerScriptHandler", argc, 1);
    auto* listener = bindings::self<EventListenerFocus>(L, "cc.EventListenerFocus",
                                                        "tolua_cairn_EventListenerFocus_registerScriptHandler");
    const int handler = toluafix_ref_function(L, 2, 0);
    // Filed with the handler manager under EVENT_FOCUS, not through keepHandler as for the
    // widgets, because cloneFocusHandler later looks the id up by this listener and type.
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
    // A source without a script handler gives a copy without a callback.
    if (handler == 0 || !engine) return;
    const int copied = engine->reallocateScriptHandler(handler);
    // Filed under the copy with the same type, so a clone of the clone finds its handler in turn.
    ScriptHandlerMgr::getInstance()->addObjectHandler(copy, copied, ScriptHandlerMgr::HandlerType::EVENT_FOCUS);
    setFocusCallback(copy, copied);
}

// Creates a new listener and carries over only the script handler; nothing else is read from the
// source.
int focusClone(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, "cc.EventListenerFocus:clone", argc,
                                           0);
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

// Puts the functions on their classes by name, so it runs after register_all_cairn_ui. A null
// state is ignored.
int register_all_cairn_ui_manual(lua_State* L) {
    if (!L) return 0;
    using namespace cairn::ui_lua;
    using cairn::manual::installFunctions;
    installFunctions(L, "ccui.LayoutParameter",
                     {{"setMargin", layoutParameterSetMargin}, {"getMargin", layoutParameterGetMargin}});
    installFunctions(L, "ccui.RichElementText", {{"setTouchCallBack", richElementTextSetTouchCallBack}});
    return 0;
}

int register_ui_module(lua_State* L) {
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        register_all_cairn_ui(L);
        register_all_cairn_ui_manual(L);
        register_all_cairn_experimental_video(L);
        register_all_cairn_experimental_webview(L);
        using namespace cairn::ui_lua;
        cairn::manual::installFunctions(
            L, "cc.EventListenerFocus",
            {{"create", focusCreate}, {"registerScriptHandler", focusRegisterScriptHandler}, {"clone", focusClone}});
    }
    // Removes the _G value pushed at the top, on both paths. The 1 returned then hands back
    // whatever the caller had on top of the stack.
    lua_pop(L, 1);
    return 1;
}
