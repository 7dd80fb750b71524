// Engine events delivered to script handlers.
#include <cstring>
#include <string>

#include "LuaScenario.h"
#include "LuaTestSupport.h"
#include "core/EventCustom.h"
#include "core/NotificationCenter.h"

namespace cairn {
namespace luatest {
namespace {

using HT = ScriptHandlerMgr::HandlerType;

// Sends events into the script engine as native code would and checks what the Lua handlers saw
// and returned. A test registers a handler in ScriptHandlerMgr under an object and a kind, wraps
// the native data in event records, and passes them to the engine by pointer. Handlers made by
// record write their arguments to the global `got`, which got() reads and clears, so each check
// covers only the calls since the last one. ScriptHandlerMgr outlives a single test, so objects go
// into _registered and TearDown drops their handlers while the engine is still up.
class LuaEngineEventsTest : public LuaEngineTest {
protected:
    // The base comes first because it provides L. The scenario file must then run before any call
    // to record, which builds its handlers with the script's `recorder` function.
    void SetUp() override {
        LuaEngineTest::SetUp();
        test::runLuaScenario(L, "scripting/events.lua", "Recorder");
    }
    // An object registered under several kinds is listed several times; removing its handlers
    // again is harmless.
    void TearDown() override {
        for (void* o : _registered) ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(o);
        LuaEngineTest::TearDown();
    }
    // Registers a handler that records its arguments in the global `got`
    // (as one string) and returns `result`.
    int record(void* object, HT kind, const std::string& result = "1") {
        // The result is spliced in as Lua source, so "10" makes the handler return the number 10
        // and not a string.
        int h = handlerFor("recorder(" + result + ")");
        ScriptHandlerMgr::getInstance()->addObjectHandler(object, h, kind);
        _registered.push_back(object);
        return h;
    }
    // Several calls since the last read come back joined by "|", and "<nil>" means that no handler
    // recorded anything.
    std::string got() {
        std::string g = globalString("got");
        run("got = nil");
        return g;
    }
    // Plain pointers used as registry keys, not owned. A test that calls addObjectHandler directly
    // has to add its object here itself.
    std::vector<void*> _registered;
};

TEST_F(LuaEngineEventsTest, NodeEventsByAction) {
    TestNode* node = TestNode::create();
    record(node, HT::NODE);
    const char* names[] = {"enter", "exit", "enterTransitionFinish", "exitTransitionStart", "cleanup"};
    // The action travels by address, and 0 to 4 index `names`. The last round, 5, is one past the
    // end, so it must not reach the array.
    for (int action = 0; action <= 5; ++action) {
        BasicScriptData data(node, &action);
        ScriptEvent evt(kNodeEvent, &data);
        int r = _engine->sendEvent(&evt);
        if (action < 5) {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(got(), names[action]);
        } else {
            EXPECT_EQ(r, 0) << "an unknown action calls nothing";
            EXPECT_EQ(got(), "<nil>");
        }
        EXPECT_EQ(lua_gettop(L), 0);
    }
    EXPECT_EQ(_engine->sendEvent(nullptr), 0);
    // An event without an object gives 0, both for a node event and for a script action.
    BasicScriptData noObject(nullptr, nullptr);
    ScriptEvent evt(kNodeEvent, &noObject);
    EXPECT_EQ(_engine->sendEvent(&evt), 0);
    ScriptEvent other(kScriptActionEvent, &noObject);
    EXPECT_EQ(_engine->sendEvent(&other), 0);
}

TEST_F(LuaEngineEventsTest, ControlEventRunsOneHandlerPerSetBit) {
    TestNode* control = TestNode::create();
    record(control, HT::CONTROL_BIT_0, "10");
    record(control, HT::CONTROL_BIT_2, "20");
    record(control, HT::CONTROL_BIT_1, "30");  // bit 1 is not in the mask
    // 0b101 is 5, with bits 0 and 2 set. Their handlers run in that order, each receives the whole
    // mask, and the result 20 comes from bit 2.
    int mask = 0b101;
    BasicScriptData data(control, &mask);
    ScriptEvent evt(kControlEvent, &data);
    EXPECT_EQ(_engine->sendEvent(&evt), 20) << "the last handler's result";
    EXPECT_EQ(got(), "ud 5|ud 5");
}

TEST_F(LuaEngineEventsTest, ScheduleKeypadAndCommonEvents) {
    // Scheduled calls go straight to a handler id and need no object, so nothing is added to
    // _registered. Id 0 stands for no handler and gives 0.
    int h = handlerFor("function(dt) got = tostring(dt) return 3 end");
    SchedulerScriptData sched(h, 0.5f, nullptr);
    ScriptEvent evt(kScheduleEvent, &sched);
    EXPECT_EQ(_engine->sendEvent(&evt), 3);
    EXPECT_EQ(got(), "0.5");
    EXPECT_EQ(_engine->executeSchedule(h, 0.25f), 3);
    EXPECT_EQ(got(), "0.25");
    EXPECT_EQ(_engine->executeSchedule(0, 0.25f), 0);

    TestNode* layer = TestNode::create();
    record(layer, HT::KEYPAD);
    // Key 6 arrives as backClicked and 18 as menuClicked; 7 leaves no trace in the recorded text.
    for (int key : {6, 18, 7}) {
        KeypadScriptData keypad(key, layer);
        ScriptEvent kevt(kKeypadEvent, &keypad);
        _engine->sendEvent(&kevt);
    }
    EXPECT_EQ(got(), "backClicked|menuClicked");

    // The `src and` guard lets the handler run without a source object; with one, it records the
    // node's tag, 7.
    int common = handlerFor("function(name, src) got = name .. ' ' .. tostring(src and src:getTag()) end");
    TestNode* source = TestNode::create();
    CommonScriptData withSource(common, "clicked", source, "");
    ScriptEvent cevt(kCommonEvent, &withSource);
    _engine->sendEvent(&cevt);
    EXPECT_EQ(got(), "clicked 7");
    CommonScriptData noHandler(0, "clicked");
    ScriptEvent nevt(kCommonEvent, &noHandler);
    EXPECT_EQ(_engine->sendEvent(&nevt), 0);

    run("function f(name, src) got = name .. ' ' .. tostring(src) end");
    lua_getglobal(L, "f");
    // The reference is taken from the function on top of the stack, so the global has to be pushed
    // first. executeEvent is given no source here, and the script sees nil.
    int plain = toluafix_ref_function(L, -1, 0);
    lua_settop(L, 0);
    _engine->executeEvent(plain, "done");
    EXPECT_EQ(got(), "done nil");
}

TEST_F(LuaEngineEventsTest, ListenerKindsPushTheirRecords) {
    TestNode* owner = TestNode::create();
    TestNode* eventObject = TestNode::create();
    // One custom event serves for both the keyboard and the mouse record, as the recorder shows an
    // object only as "ud".
    auto* event = new EventCustom("e");
    event->autorelease();
    record(owner, HT::EVENT_KEYBOARD_PRESSED);
    LuaEventKeyboardData key(65, event);
    BasicScriptData keyData(owner, &key);
    EXPECT_EQ(_engine->handleEvent(HT::EVENT_KEYBOARD_PRESSED, &keyData), 1);
    EXPECT_EQ(got(), "65 ud");

    record(owner, HT::EVENT_MOUSE_DOWN);
    LuaEventMouseData mouse(event);
    BasicScriptData mouseData(owner, &mouse);
    EXPECT_EQ(_engine->handleEvent(HT::EVENT_MOUSE_DOWN, &mouseData), 1);
    EXPECT_EQ(got(), "ud");

    record(owner, HT::ASSETSMANAGER_PROGRESS);
    record(owner, HT::ASSETSMANAGER_SUCCESS);
    // The same record goes to both kinds, but only the progress handler gets the 42. The success
    // handler is called without arguments and adds an empty entry, hence "42|".
    LuaAssetsManagerEventData progress(42);
    BasicScriptData progressData(owner, &progress);
    _engine->handleEvent(HT::ASSETSMANAGER_PROGRESS, &progressData);
    _engine->handleEvent(HT::ASSETSMANAGER_SUCCESS, &progressData);
    EXPECT_EQ(got(), "42|");

    record(owner, HT::ARMATURE_EVENT, "99");
    // Three layers are linked by pointer: the movement sits in the wrapper, and the wrapper in the
    // script data. The locals must therefore live until handleEvent returns.
    LuaArmatureMovementEventData movement{eventObject, 1, "walk"};
    LuaArmatureWrapperEventData wrapper(LuaArmatureWrapperEventData::LuaArmatureEventType::MOVEMENT_EVENT, &movement);
    BasicScriptData armatureData(owner, &wrapper);
    EXPECT_EQ(_engine->handleEvent(HT::ARMATURE_EVENT, &armatureData), 0) << "armature results are dropped";
    EXPECT_EQ(got(), "ud 1 walk");

    for (int kind : {34, 52}) {
        EXPECT_EQ(_engine->handleEvent(static_cast<HT>(kind), &keyData), 0);
    }
    // The owner still has its keyboard handler, so the "<nil>" below shows that a null value stops
    // the call before it reaches Lua.
    BasicScriptData nullValue(owner, nullptr);
    EXPECT_EQ(_engine->handleEvent(HT::EVENT_KEYBOARD_PRESSED, &nullValue), 0);
    EXPECT_EQ(got(), "<nil>");
}

TEST_F(LuaEngineEventsTest, TableViewDataSourceResults) {
    TestNode* table = TestNode::create();
    int h = handlerFor("function(view, idx) return idx * 10, idx * 20 end");
    ScriptHandlerMgr::getInstance()->addObjectHandler(table, h, HT::TABLECELL_SIZE_FOR_INDEX);
    _registered.push_back(table);
    long long index = 3;
    LuaTableViewEventData record(&index);
    BasicScriptData data(table, &record);
    double w = 0, hgt = 0;
    // The reader must pop the results itself. The last one is on top: for index 3 the handler
    // returns 30, 60, so -1 is the height 60 and -2 the width 30.
    auto read = [&](lua_State* s, int n) {
        EXPECT_EQ(n, 2);
        hgt = lua_tonumber(s, -1);
        w = lua_tonumber(s, -2);
        lua_pop(s, 2);
    };
    EXPECT_EQ(_engine->handleEventWithResults(HT::TABLECELL_SIZE_FOR_INDEX, &data, 2, read), 1);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(hgt, 60);
    EXPECT_EQ(lua_gettop(L), 0);
    // No handler is registered for these two kinds. `read` would fail its own check on n if it
    // ran, so the calls also show that it is skipped.
    EXPECT_EQ(_engine->handleEventWithResults(HT::TABLECELL_AT_INDEX, &data, 0, read), 0);
    EXPECT_EQ(_engine->handleEventWithResults(HT::EVENT_CUSTOM, &data, 1, read), 0);
}

TEST_F(LuaEngineEventsTest, StackIsAsFoundAfterAHandlerError) {
    TestNode* node = TestNode::create();
    int h = handlerFor("function() error('boom') end");
    ScriptHandlerMgr::getInstance()->addObjectHandler(node, h, HT::NODE);
    _registered.push_back(node);
    int action = 0;
    BasicScriptData data(node, &action);
    ScriptEvent evt(kNodeEvent, &data);
    // With one value already on the stack, a height of 1 afterwards shows both that the error
    // message was removed and that the caller's value was not popped.
    lua_pushnumber(L, 1);
    EXPECT_EQ(_engine->sendEvent(&evt), 0);
    EXPECT_EQ(lua_gettop(L), 1) << "the value below belongs to the caller";
    lua_settop(L, 0);
}

TEST_F(LuaEngineEventsTest, ParseConfigAskesTheScripts) {
    // Without a global __onParseConfig the answer is false. Once it is defined, its return value
    // decides, and it receives STUDIO as 1.
    EXPECT_FALSE(_engine->parseConfig(ScriptEngineProtocol::ConfigType::STUDIO, "x"));
    run("function __onParseConfig(kind, text) got = kind .. text return text == 'yes' end");
    EXPECT_TRUE(_engine->parseConfig(ScriptEngineProtocol::ConfigType::STUDIO, "yes"));
    EXPECT_FALSE(_engine->parseConfig(ScriptEngineProtocol::ConfigType::STUDIO, "no"));
    EXPECT_EQ(got(), "1no");
    EXPECT_EQ(_engine->getScriptType(), kScriptTypeLua);
}

TEST(LuaScriptHandlerMgrTest, OnePairPerKindAndCustomKindsCountUp) {
    // Without a script engine the registry only forgets ids.
    auto* mgr = ScriptHandlerMgr::getInstance();
    // Only the addresses matter here, as keys for two distinct objects.
    int a = 0, b = 0;
    mgr->addObjectHandler(&a, 11, HT::NODE);
    // The second handler replaces the first under the same object and kind, so the lookup gives
    // 12.
    mgr->addObjectHandler(&a, 12, HT::NODE);
    EXPECT_EQ(mgr->getObjectHandler(&a, HT::NODE), 12);
    mgr->removeObjectHandler(&a, HT::MENU_CLICKED);
    EXPECT_EQ(mgr->getObjectHandler(&a, HT::NODE), 12);
    mgr->removeObjectHandler(&a, HT::NODE);
    EXPECT_EQ(mgr->getObjectHandler(&a, HT::NODE), 0);
    EXPECT_EQ(mgr->addCustomHandler(&a, 13), HT::EVENT_CUSTOM_BEGAN);
    EXPECT_EQ(static_cast<int>(mgr->addCustomHandler(&a, 14)), 10001);
    mgr->addObjectHandler(&a, 15, HT::NODE);
    // NODE is kind 0, so the next custom kind is 1 and no longer follows 10001. The number given
    // depends on what was registered last for the object.
    EXPECT_EQ(static_cast<int>(mgr->addCustomHandler(&a, 16)), 1) << "the last pair's kind plus one";
    // The registry is shared, and a later object could get the same address, so the entries must
    // not stay behind.
    mgr->removeObjectAllHandlers(&a);
    EXPECT_EQ(mgr->getObjectHandler(&a, HT::NODE), 0);
    EXPECT_EQ(mgr->getObjectHandler(nullptr, HT::NODE), 0);
    mgr->addObjectHandler(nullptr, 1, HT::NODE);
    EXPECT_EQ(mgr->getObjectHandler(&b, HT::NODE), 0);
}

}  // namespace
}  // namespace luatest
}  // namespace cairn
