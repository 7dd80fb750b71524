// The studio module from Lua: the hand-written handlers (the timeline's
// frame events, the script-defined widget readers). What the classes
// answer, their misuse texts, class chains, foreign receivers and destroyed
// singletons are in tests/bindings/lua-bindings/studio.lua.
#include <string>
#include <vector>

#include "BindingsTestSupport.h"
#include "LuaScenario.h"
#include "TestSupport.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/loaders/GUIReader.h"
#include "files/FileUtils.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "ui/Widget.h"

namespace cairn {
namespace bindingstest {
namespace {

class StudioBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        register_studio_module(L);
        register_ui_module(L);
    }
};

CAIRN_LUA_SCENARIOS(StudioBindingsTest, "lua-bindings/studio.lua");

// The frame-event handler is filed under its action: the next call releases
// the old one, and the action's death its last.
TEST_F(StudioBindingsTest, TimelineFrameHandlerLivesWithItsAction) {
    run("a = ccs.ActionTimeline:create() a:retain()\n"
        "weak = setmetatable({}, {__mode = 'k'})\n"
        "local f = function() end\n"
        "weak[f] = true\n"
        "a:setFrameEventCallFunc(f)\n"
        "f = nil\n"
        "events = {}\n"
        "a:setFrameEventCallFunc(function(frame) events[#events + 1] = tolua.type(frame) end)\n"
        "collectgarbage() collectgarbage()");
    EXPECT_EQ(eval("", "next(weak)"), "nil") << "the replaced handler is released";

    // An event frame at 1 reaches the handler as itself.
    run("t = ccs.Timeline:create() e = ccs.EventFrame:create() e:setFrameIndex(1) e:setEvent('hit')\n"
        "t:addFrame(e) a:addTimeline(t) a:setDuration(4)\n"
        "n = cc.Node:create() n:retain() n:runAction(a) a:gotoFrameAndPlay(0, false)\n"
        "for i = 1, 6 do a:step(1 / 60) end");
    EXPECT_EQ(eval("", "events[1]"), "ccs.EventFrame");

    auto* action = [&] {
        lua_getglobal(L, "a");
        auto* object = static_cast<Ref*>(tolua_tousertype(L, -1, nullptr));
        lua_settop(L, 0);
        return object;
    }();
    ASSERT_NE(ScriptHandlerMgr::getInstance()->getObjectHandler(action, ScriptHandlerMgr::HandlerType::ARMATURE_EVENT),
              0);
    run("weak2 = setmetatable({}, {__mode = 'k'})\n"
        "local g = function() end weak2[g] = true a:setFrameEventCallFunc(g) g = nil\n"
        "n:stopAllActions() n:release() a:release() a = nil n = nil t = nil e = nil");
    PoolManager::getInstance()->getCurrentPool()->clear();
    run("collectgarbage() collectgarbage()");
    EXPECT_EQ(eval("", "next(weak2)"), "nil") << "the handler goes with its action";
}

// A script-defined widget class: the create function makes the widget, the
// properties function gets the class, the widget and compact JSON; a create
// function that returns something else gives no widget.
TEST_F(StudioBindingsTest, ScriptDefinedWidgetReaders) {
    test::TempDir dir;
    const std::string path = dir.file("custom_reader.json");
    ASSERT_TRUE(dir.write("custom_reader.json", R"({"version": "0.2.5.0", "designWidth": 100, "designHeight": 100,
            "widgetTree": {"classname": "Panel", "options": {"name": "root"}, "children": [
              {"classname": "LuaProbe", "options": {"name": "p",
                "customProperty": "{\"a\": 1, \"b\": [true, null], \"c\": \"x\"}"}},
              {"classname": "LuaBad", "options": {"name": "q"}}]}})"));
    run("calls = {}\n"
        "ccs.CustomGUIReader:create('LuaProbe', function()\n"
        "    calls[#calls + 1] = 'f'\n"
        "    made = ccui.Widget:create()\n"
        "    return made\n"
        "end, function(name, widget, json)\n"
        "    calls[#calls + 1] = name .. ' ' .. tostring(widget == made) .. ' ' .. json\n"
        "end)\n"
        "ccs.CustomGUIReader:create('LuaBad', function() return cc.CSLoader:new() end, false)");
    ui::Widget* root = studio::GUIReader::getInstance()->widgetFromJsonFile(path.c_str());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getChildrenCount(), 1) << "a loader is no widget";
    EXPECT_EQ(eval("", "table.concat(calls, '|')"), "f|LuaProbe true {\"a\":1,\"b\":[true,null],\"c\":\"x\"}");

    // A second reader of the name: the factory keeps making widgets through
    // the first, the properties go to the second.
    run("calls = {}\n"
        "ccs.CustomGUIReader:create('LuaProbe', function() calls[#calls + 1] = 'f2' end,\n"
        "    function(name) calls[#calls + 1] = 'g2 ' .. name end)\n"
        "collectgarbage()");
    PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_NE(studio::GUIReader::getInstance()->widgetFromJsonFile(path.c_str()), nullptr);
    EXPECT_EQ(eval("", "table.concat(calls, '|')"), "f|g2 LuaProbe");
}

// A reader comes with one reference that nobody else counts: its
// registrations share it and keep it alive, a script cannot give it back,
// and it goes (with its handlers) once neither registration holds it.
TEST_F(StudioBindingsTest, ScriptDefinedReadersHoldOneReferenceTheirRegistrationsShare) {
    test::TempDir dir;
    const std::string path = dir.file("one_probe.json");
    ASSERT_TRUE(dir.write("one_probe.json", R"({"version": "0.2.5.0", "designWidth": 10, "designHeight": 10,
            "widgetTree": {"classname": "Panel", "options": {"name": "root"}, "children": [
              {"classname": "LuaOne", "options": {"name": "p", "customProperty": "{}"}}]}})"));
    run("calls = {}\n"
        "weak = setmetatable({}, {__mode = 'k'})\n"
        "local f = function() calls[#calls + 1] = 'f1' return ccui.Widget:create() end\n"
        "weak[f] = true\n"
        "first = ccs.CustomGUIReader:create('LuaOne', f, function() calls[#calls + 1] = 'g1' end)\n"
        "f = nil\n"
        "count = first:getReferenceCount()\n"
        "refused = not pcall(function() first:release() end)\n"
        "collectgarbage() collectgarbage()");
    EXPECT_EQ(eval("", "count .. ' ' .. tostring(refused) .. ' ' .. first:getReferenceCount()"), "1 true 1");
    PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_NE(studio::GUIReader::getInstance()->widgetFromJsonFile(path.c_str()), nullptr);
    EXPECT_EQ(eval("", "table.concat(calls, '|')"), "f1|g1");

    // The GUI reader lets go of the first when a second takes the name; the
    // factory's function still holds it and makes the widgets.
    run("calls = {}\n"
        "second = ccs.CustomGUIReader:create('LuaOne', function() end, function() calls[#calls + 1] = 'g2' end)\n"
        "collectgarbage() collectgarbage()");
    ASSERT_NE(studio::GUIReader::getInstance()->widgetFromJsonFile(path.c_str()), nullptr);
    EXPECT_EQ(
        eval("", "table.concat(calls, '|') .. ' ' .. first:getReferenceCount() .. ' ' .. tostring(next(weak) ~= nil)"),
        "f1|g2 1 true");

    // Without the factory's entry nothing holds the first: it is deleted, its
    // userdata emptied and its create function released.
    ObjectFactory::destroyInstance();
    run("collectgarbage() collectgarbage()");
    EXPECT_EQ(
        eval("", "tostring(pcall(function() return first:getReferenceCount() end)) .. ' ' .. tostring(next(weak))"),
        "false nil");
    EXPECT_EQ(eval("", "second:getReferenceCount()"), "1") << "the GUI reader's share keeps the second";
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
