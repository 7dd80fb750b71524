// Builder documents from Lua: what the proxy leaves in its readers, the
// manager's Lua callback setter and sequences played through frames. What
// the classes answer and their misuse texts are in
// tests/bindings/lua-bindings/builder.lua.
#include <vector>

#include "LuaScenario.h"
#include "BindingsTestSupport.h"
#include "editor-support/scenebuilder/CCBReader.h"
#include "extension/controls/Control.h"
#include "files/FileUtils.h"
#include "scripting/lua-bindings/manual/CCBProxy.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "TestSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

// Fixture for builder documents: on top of the base Director and Lua engine it opens the scene
// builder module, puts the builder fixture folder on the search paths and leaves a manager, a
// reader and a proxy in Lua globals. Tests create more objects through the proxy `p` and fetch
// them back into C++ with global().
class BuilderBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        register_scenebuilder_module(L);
        FileUtils* files = FileUtils::getInstance();
        // This is a copy taken before the fixture folder is added, so it still holds the old list
        // when TearDown puts it back.
        savedSearchPaths = files->getSearchPaths();
        files->addSearchPath(test::fixturePath("builder") + "/", true);
        run("m = cc.CCBAnimationManager:new()\n"
            "r = cc.CCBReader:new()\n"
            "p = cc.CCBProxy:create()\n"
            "lr = p:createCCBReader()\n");
    }
    // FileUtils is a process-wide singleton, so the added folder would stay visible to later tests
    // in the same process if the list were not restored here.
    void TearDown() override {
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        BindingsTest::TearDown();
    }
    // The object of the global `name`.
    template <class T>
    T* global(const char* name) {
        // The cast is unchecked: T must match what the script stored. Clearing the whole stack
        // afterwards is fine for the object, since the Lua global still refers to it, but a caller
        // must not keep values of its own on the stack across this call.
        lua_getglobal(L, name);
        auto* object = static_cast<T*>(tolua_tousertype(L, -1, nullptr));
        lua_settop(L, 0);
        return object;
    }
    // The step is passed in, so animation time is count times dt and does not depend on how fast
    // the test runs.
    void frames(int count, float dt) {
        for (int i = 0; i < count; ++i) director->mainLoop(dt);
    }

    std::vector<std::string> savedSearchPaths;
};

CAIRN_LUA_SCENARIOS(BuilderBindingsTest, "lua-bindings/builder.lua");

TEST_F(BuilderBindingsTest, ProxyOwnsTheDocumentUnlessTold) {
    // The owner's outlets reach the reader only when there is an owner.
    run("r1 = p:createCCBReader() root1 = p:readCCBFromFile('nodes', r1)\n"
        "r2 = p:createCCBReader() root2 = p:readCCBFromFile('nodes', r2, false)");
    auto* r1 = global<scenebuilder::CCBReader>("r1");
    auto* r2 = global<scenebuilder::CCBReader>("r2");
    auto* proxy = global<CCBProxy>("p");
    ASSERT_NE(r1, nullptr);
    ASSERT_NE(r2, nullptr);
    // The call for r1 leaves out the last argument and gets the proxy as owner; the explicit false
    // for r2 leaves the owner null, yet both documents load.
    EXPECT_EQ(r1->getOwner(), proxy);
    EXPECT_EQ(r2->getOwner(), nullptr);
    EXPECT_NE(global<Node>("root1"), nullptr);
    EXPECT_NE(global<Node>("root2"), nullptr);
}

TEST_F(BuilderBindingsTest, SetCallbackRegistersByKind) {
    using Kind = ScriptHandlerMgr::HandlerType;
    // The mask 5 is binary 101, so bits 0 and 2 are wired. The menu item is given the same mask,
    // and the plain reader none.
    run("taps = 0\n"
        "button = p:readCCBFromFile('button', p:createCCBReader())\n"
        "p:setCallback(button, function() taps = taps + 1 end, 5)\n"
        "item = cc.MenuItemFont:create('go')\n"
        "p:setCallback(item, function() end, 5)\n"
        "p:setCallback(r, function() end)");
    auto* control = global<extension::Control>("button");
    auto* item = global<Ref>("item");
    ASSERT_NE(control, nullptr);
    ASSERT_NE(item, nullptr);
    ScriptHandlerMgr* handlers = ScriptHandlerMgr::getInstance();
    const int down = handlers->getObjectHandler(control, Kind::CONTROL_BIT_0);
    EXPECT_NE(down, 0);
    // Handler kinds follow the bits in order: bit 1 is kind 8 and bit 2 is kind 9. Both wired bits
    // share one handler id, and bit 1, absent from 5, has none.
    EXPECT_EQ(handlers->getObjectHandler(control, static_cast<Kind>(9)), down);
    EXPECT_EQ(handlers->getObjectHandler(control, static_cast<Kind>(8)), 0);
    // A menu item files its function under the click kind and ignores the mask.
    EXPECT_NE(handlers->getObjectHandler(item, Kind::MENU_CLICKED), 0);
    EXPECT_EQ(handlers->getObjectHandler(item, Kind::CONTROL_BIT_0), 0);
    EXPECT_EQ(handlers->getObjectHandler(global<Ref>("r"), Kind::CONTROL_BIT_0), 0);

    // A given mask is read as a number: a numeric text counts, nil is 0.
    run("texted = p:readCCBFromFile('button', p:createCCBReader())\n"
        "p:setCallback(texted, function() end, '2')\n"
        "nilled = p:readCCBFromFile('button', p:createCCBReader())\n"
        "p:setCallback(nilled, function() end, nil)");
    auto* texted = global<extension::Control>("texted");
    auto* nilled = global<extension::Control>("nilled");
    ASSERT_NE(texted, nullptr);
    ASSERT_NE(nilled, nullptr);
    // The text '2' is binary 10: bit 1 (kind 8) is wired and bit 0 is not.
    EXPECT_EQ(handlers->getObjectHandler(texted, Kind::CONTROL_BIT_0), 0);
    EXPECT_NE(handlers->getObjectHandler(texted, static_cast<Kind>(8)), 0);
    EXPECT_EQ(handlers->getObjectHandler(nilled, Kind::CONTROL_BIT_0), 0);

    // Calls that store nothing keep no reference to their function.
    const std::string refs = "(function() local n = 0 for _ in pairs(debug.getregistry()['" TOLUA_REFID_FUNCTION_MAPPING
                             "']) do n = n + 1 end return n end)()";
    // The baseline is counted after the calls above, so their stored functions are already in it
    // and a single leaked reference below would change the number.
    const std::string before = eval("", refs);
    run("p:setCallback(cc.Node:create(), function() end, 5)\n"
        "p:setCallback(button, function() end, 0)\n"
        "p:setCallback(m, function() end)");
    EXPECT_EQ(eval("", refs), before);

    // A tap: touch down, then up inside; only the first is wired.
    control->sendActionsForControlEvents(extension::Control::EventType::TOUCH_DOWN);
    control->sendActionsForControlEvents(extension::Control::EventType::TOUCH_UP_INSIDE);
    EXPECT_EQ(eval("", "taps"), "1");
}

TEST_F(BuilderBindingsTest, SequencesMoveNodesAndCallLuaAtTheirKeyframes) {
    // A script-controlled document: its "1:onTap" keyframe at 0.5 s calls
    // the action set for it; a foreign object set there stores nothing.
    run("hits = 0\n"
        "sr = p:createCCBReader() sr:retain()\n"
        "doc = p:readCCBFromFile('script', sr)\n"
        "sm = sr:getActionManager()\n"
        "sm:setCallFuncForLuaCallbackNamed(cc.Node:create(), '2:onEnd')\n"
        "sm:setCallFuncForLuaCallbackNamed(cc.CallFunc:create(function() hits = hits + 1 end), '1:onTap')\n"
        "kr = p:createCCBReader() kr:retain()\n"
        "sprite = p:readCCBFromFile('keyframes', kr)\n"
        "scene = cc.Scene:create() scene:addChild(doc) scene:addChild(sprite)\n"
        "cc.Director:getInstance():runWithScene(scene)");
    // One frame runs first so that the scene is current before the sequences start.
    frames(1, 1.0f / 60);
    run("sm:runAnimationsForSequenceNamed('intro')\n"
        "kr:getActionManager():runAnimationsForSequenceNamed('move')");
    EXPECT_EQ(eval("", "sm:getRunningSequenceName()"), "intro");
    auto* sprite = global<Node>("sprite");
    ASSERT_NE(sprite, nullptr);
    // Starting the sequence puts the sprite at its first keyframe at once, before another frame
    // passes.
    EXPECT_FLOAT_EQ(sprite->getPositionX(), 1);
    // 0.2 s in all: short of the 0.5 s callback, with the sprite between its x keyframes 1 and 5.
    frames(2, 0.1f);
    EXPECT_EQ(eval("", "hits"), "0");
    const float early = sprite->getPositionX();
    EXPECT_GT(early, 1);
    EXPECT_LT(early, 5);
    // Now 0.6 s in all, so the callback keyframe has been passed.
    frames(4, 0.1f);
    EXPECT_EQ(eval("", "hits"), "1");
    // At 1.6 s the move has ended on its last keyframe, and the hit count must still be 1.
    frames(10, 0.1f);
    EXPECT_FLOAT_EQ(sprite->getPositionX(), 5);
    EXPECT_FLOAT_EQ(sprite->getPositionY(), 6);
    EXPECT_EQ(eval("", "hits"), "1");
    // Balances the two retain() calls that kept the readers, and the managers taken from them,
    // alive across the frames.
    run("sr:release() kr:release()");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
