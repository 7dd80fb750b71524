// Builder documents from Lua: the reader and animation-manager classes, the
// proxy, reader:load and the manager's Lua callback setter; what scripts may
// pass wrongly (other classes, nil, no document) answers instead of
// reaching the reader.
#include <vector>

#include "bindings/BindingsTestSupport.h"
#include "editor-support/scenebuilder/CCBReader.h"
#include "extension/controls/Control.h"
#include "platform/FileUtils.h"
#include "scripting/lua-bindings/manual/CCBProxy.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "support/TestSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

// Most checks here are tables of Lua snippets whose answer or error text is compared with an
// expected string, run against four globals that SetUp creates: m, r, p and lr. The fixture adds
// the builder fixtures to the search paths, so scripts can name documents without a directory, and
// restores the paths afterwards. The later tests cross into C++: they fetch the native objects
// behind Lua globals and check owners, registered handlers and node positions. Time moves only
// when a test pumps frames, so keyframes are reached at known points.
std::string builderInvalid(const char* wrapper) {
    return std::string("invalid arguments in function '") + wrapper + "'";
}

class BuilderBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        register_scenebuilder_module(L);
        FileUtils* files = FileUtils::getInstance();
        // FileUtils is a shared instance, so its paths are saved here and put back in TearDown;
        // otherwise the added directory would stay visible to later tests in the process.
        savedSearchPaths = files->getSearchPaths();
        files->addSearchPath(test::fixturePath("builder") + "/", true);
        // Globals, since each run() or eval() is a chunk of its own. m is a manager made on its
        // own, r a reader made with new, and lr a reader made by the proxy p, which the load rows
        // use.
        ASSERT_EQ(run("m = cc.CCBAnimationManager:new()\n"
                      "r = cc.CCBReader:new()\n"
                      "p = cc.CCBProxy:create()\n"
                      "lr = p:createCCBReader()\n"),
                  "");
    }
    void TearDown() override {
        // Done before the base TearDown, while the engine the fixture started is still in place.
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        BindingsTest::TearDown();
    }
    // The object of the global `name`.
    template <class T>
    T* global(const char* name) {
        // The cast from a void pointer checks nothing, so T must suit the class the object was
        // pushed as. A global that is no userdata gives null, which is why callers assert before
        // dereferencing. The pointer is not retained and holds only as long as the object lives.
        lua_getglobal(L, name);
        auto* object = static_cast<T*>(tolua_tousertype(L, -1, nullptr));
        // Empties the whole stack, not just the value pushed here, so call this only when nothing
        // else on the stack is needed.
        lua_settop(L, 0);
        return object;
    }
    // Runs the main loop with a given step instead of the clock, so elapsed time is exactly count
    // times dt: two frames of 0.1 are 0.2 s on a fast or a slow machine.
    void frames(int count, float dt) {
        for (int i = 0; i < count; ++i) director->mainLoop(dt);
    }

    std::vector<std::string> savedSearchPaths;
};

// One row: setup runs first, then expr is evaluated and its text compared with expected. Whatever
// setup changes in the shared globals stays changed for the rows below it.
struct BuilderCase {
    const char* what;
    const char* setup;
    const char* expr;
    std::string expected;
};

TEST_F(BuilderBindingsTest, CallsAnswerAsScriptsExpect) {
    // Row order matters. The reader's own manager is checked before a row clears it with nil, and
    // a later row sets m in its place. select('#', ...) counts returned values, which tells a call
    // that returns nothing (0) from one that returns nil (1). The lists are filled in descending
    // order where "4 1" and "b a" are expected, so a sorted answer would fail.
    const std::vector<BuilderCase> cases = {
        {"a new manager has no sequences", "", "#m:getSequences()", "0"},
        {"unknown sequence id", "", "m:getSequenceId('none')", "-1"},
        {"unknown sequence duration", "", "m:getSequenceDuration('none')", "0"},
        {"nothing runs yet", "", "m:getRunningSequenceName()", "nil"},
        {"a reader has its manager", "", "tolua.type(r:getActionManager())", "cc.CCBAnimationManager"},
        {"nil clears the manager", "r:setActionManager(nil)", "r:getActionManager()", "nil"},
        {"a manager set is the one read", "r:setActionManager(m)", "r:getActionManager() == m", "true"},
        {"an empty sequence list", "m:setSequences({})", "#m:getSequences()", "0"},
        {"document control events in order",
         "m:addDocumentCallbackControlEvents(4) m:addDocumentCallbackControlEvents(1)",
         "table.concat(m:getDocumentCallbackControlEvents(), ' ')", "4 1"},
        {"document callback names in order", "m:addDocumentCallbackName('b') m:addDocumentCallbackName('a')",
         "table.concat(m:getDocumentCallbackNames(), ' ')", "b a"},
        {"owner outlet names in order", "r:addOwnerOutletName('x') r:addOwnerOutletName('y')",
         "table.concat(r:getOwnerOutletNames(), ' ')", "x y"},
        {"debug returns self", "", "m:debug() == m", "true"},
        {"the root container size", "m:setRootContainerSize({width = 3, height = 4})",
         "m:getRootContainerSize().width + m:getRootContainerSize().height", "7"},
        {"the controller name", "m:setDocumentControllerName('Ctl')", "m:getDocumentControllerName()", "Ctl"},
        {"the proxy is its own type", "", "tolua.type(p)", "cc.CCBProxy"},
        {"a proxy reader", "", "tolua.type(p:createCCBReader())", "cc.CCBReader"},
        {"an empty file name", "", "p:readCCBFromFile('', p:createCCBReader())", "nil"},
        {"a failed read", "", "p:readCCBFromFile('missing', p:createCCBReader())", "nil"},
        {"a non-size parent size returns nothing", "", "select('#', lr:load('keyframes', nil, 5))", "0"},
        {"a non-string name returns nothing", "", "select('#', lr:load({}))", "0"},
        {"load with a parent size", "", "tolua.type(lr:load('keyframes', p, {width = 10, height = 10}))", "cc.Sprite"},
        {"a gradient layer", "", "p:getNodeTypeName(cc.LayerGradient:create())", "cc.LayerGradient"},
        {"an atlas font item", "", "p:getNodeTypeName(cc.MenuItemAtlasFont:new())", "cc.MenuItemAtlasFont"},
        {"an unlisted node", "", "p:getNodeTypeName(cc.Node:create())", "No Support"},
        {"no node", "", "p:getNodeTypeName(nil)", "nil"},
        // Objects of another class count as nil.
        {"a manager passed as the reader", "", "p:readCCBFromFile('keyframes', m)", "nil"},
        {"a reader passed as the node", "", "p:getNodeTypeName(r)", "nil"},
        // Reads with no document behind them, and the nil-only arguments.
        {"readUTF8 without a document", "", "r:readUTF8()", ""},
        {"readUTF8 after a whole document", "lr:load('keyframes')", "lr:readUTF8()", ""},
        {"sound keyframes without a sequence", "", "r:readSoundKeyframesForSeq(nil)", "false"},
        {"callback keyframes without a sequence", "", "r:readCallbackKeyframesForSeq(nil)", "false"},
        {"a sound channel of nil", "", "m:actionForSoundChannel(nil)", "nil"},
        {"a callback channel of nil", "", "m:actionForCallbackChannel(nil)", "nil"},
        {"a nil parent reader", "", "tolua.type(cc.CCBReader:new(nil))", "cc.CCBReader"},
        {"a reader stays usable after the reads", "lr:readUTF8() lr:readCallbackKeyframesForSeq(nil)",
         "tolua.type(lr:load('keyframes'))", "cc.Sprite"},
    };
    // EXPECT rather than ASSERT, so one wrong row does not hide the rest; the row's description
    // names it in the output.
    for (const BuilderCase& c : cases) EXPECT_EQ(eval(c.setup, c.expr), c.expected) << c.what;
}

TEST_F(BuilderBindingsTest, MisuseRaisesTheFamilyTexts) {
    // Texts must match to the letter, including leading or doubled spaces and trailing newlines,
    // which differ from call to call. The name in a message can differ from the one the script
    // used: getActionManager reports getAnimationManager. A constructor given one argument of a
    // wrong type, as in CCBReader:new(1), reports a wrong count rather than an invalid argument.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"r:setActionManager(1)", builderInvalid("lua_cairn_scenebuilder_CCBReader_setAnimationManager")},
        {"r:getActionManager(1)", member("cc.CCBReader:getAnimationManager", 1, 0)},
        {"m:setSequences('x')", builderInvalid("lua_cairn_scenebuilder_CCBAnimationManager_setSequences")},
        // Sequences have no Lua class, so no object passes as one.
        {"m:setSequences({cc.Node:create()})",
         builderInvalid("lua_cairn_scenebuilder_CCBAnimationManager_setSequences")},
        {"cc.CCBReader:new(1, 2, 3, 4, 5)", member("cc.CCBReader:CCBReader", 5, 0)},
        {"cc.CCBReader:new(1)", member("cc.CCBReader:CCBReader", 1, 0)},
        {"cc.CCBAnimationManager:new(1)", member("cc.CCBAnimationManager:CCBAnimationManager", 1, 0)},
        {"m:getSequenceId()", member("cc.CCBAnimationManager:getSequenceId", 0, 1)},
        {"cc.CCBReader:setResolutionScale()",
         "cc.CCBReader:setResolutionScale has wrong number of arguments: 0, was expecting 1\n "},
        {"cc.CCBProxy:create(1)",
         "cc.CCBProxy:create function of CCBProxy has wrong number of arguments: 1, was expecting 0\n"},
        {"p:createCCBReader(1)",
         "cc.CCBProxy:createCCBReader function of CCBProxy  has wrong number of arguments: 1, was expecting 0\n"},
        {"p:readCCBFromFile('x')",
         "cc.CCBReader:readCCBFromFile function of CCBProxy  has wrong number of arguments: 1, was expecting 2\n"},
        {"p:getNodeTypeName()", " cc.CCBProxy:getNodeTypeName has wrong number of arguments: 0, was expecting 1\n"},
        {"p:setCallback(nil)", " cc.CCBProxy:setCallback has wrong number of arguments: 1, was expecting 2\n"},
        {"r:load()", "cc.CCBReader:load has wrong number of arguments: 0, was expecting 1\n"},
        {"m:setCallFuncForLuaCallbackNamed(nil)",
         "cc.CCBAnimationManager:setCallFuncForLuaCallbackNamed has wrong number of arguments: 1, was expecting 2\n"},
    };
    // run() answers the error text, so a call that wrongly succeeds shows up as an empty string.
    for (const auto& c : cases) EXPECT_EQ(run(c.first), c.second) << c.first;
}

TEST_F(BuilderBindingsTest, ProxyOwnsTheDocumentUnlessTold) {
    // The owner's outlets reach the reader only when there is an owner.
    ASSERT_EQ(run("r1 = p:createCCBReader() root1 = p:readCCBFromFile('nodes', r1)\n"
                  "r2 = p:createCCBReader() root2 = p:readCCBFromFile('nodes', r2, false)"),
              "");
    // The owner is compared on the native objects, by pointer, so the check does not rely on
    // another binding.
    auto* r1 = global<scenebuilder::CCBReader>("r1");
    auto* r2 = global<scenebuilder::CCBReader>("r2");
    auto* proxy = global<CCBProxy>("p");
    ASSERT_NE(r1, nullptr);
    ASSERT_NE(r2, nullptr);
    // Without a third argument the proxy becomes the owner; passing false leaves the reader
    // without one.
    EXPECT_EQ(r1->getOwner(), proxy);
    EXPECT_EQ(r2->getOwner(), nullptr);
    // Both reads still give a root node, so the owner is not needed for loading the document.
    EXPECT_NE(global<Node>("root1"), nullptr);
    EXPECT_NE(global<Node>("root2"), nullptr);
}

TEST_F(BuilderBindingsTest, SetCallbackRegistersByKind) {
    using Kind = ScriptHandlerMgr::HandlerType;
    // Three kinds of target get a callback: a control, a menu item and a reader, which is neither.
    // Only the first two should end up with a handler.
    ASSERT_EQ(run("taps = 0\n"
                  "button = p:readCCBFromFile('button', p:createCCBReader())\n"
                  "p:setCallback(button, function() taps = taps + 1 end, 5)\n"
                  "item = cc.MenuItemFont:create('go')\n"
                  "p:setCallback(item, function() end, 5)\n"
                  "p:setCallback(r, function() end)"),
              "");
    auto* control = global<extension::Control>("button");
    auto* item = global<Ref>("item");
    ASSERT_NE(control, nullptr);
    ASSERT_NE(item, nullptr);
    ScriptHandlerMgr* handlers = ScriptHandlerMgr::getInstance();
    // getObjectHandler() answers 0 when nothing is registered, so every check below compares with
    // 0 or with this id.
    const int down = handlers->getObjectHandler(control, Kind::CONTROL_BIT_0);
    EXPECT_NE(down, 0);
    // The mask 5 is binary 101: bits 0 and 2 are set and bit 1 is clear. One handler is therefore
    // shared by two control kinds, while the kind between them, 8, has none.
    EXPECT_EQ(handlers->getObjectHandler(control, static_cast<Kind>(9)), down);
    EXPECT_EQ(handlers->getObjectHandler(control, static_cast<Kind>(8)), 0);
    // For a menu item the mask plays no part: its function is stored as the click handler and
    // under no control kind.
    EXPECT_NE(handlers->getObjectHandler(item, Kind::MENU_CLICKED), 0);
    EXPECT_EQ(handlers->getObjectHandler(item, Kind::CONTROL_BIT_0), 0);
    EXPECT_EQ(handlers->getObjectHandler(global<Ref>("r"), Kind::CONTROL_BIT_0), 0);

    // Calls that store nothing keep no reference to their function.
    const std::string refs = "(function() local n = 0 for _ in pairs(debug.getregistry()['" TOLUA_REFID_FUNCTION_MAPPING
                             "']) do n = n + 1 end return n end)()";
    // refs is a Lua expression that counts the entries in the function reference table. Evaluating
    // it before and after the calls shows whether any of them left a reference behind.
    const std::string before = eval("", refs);
    // Each call has its own reason to store nothing: a plain node is no control or menu item, a
    // mask of 0 selects no event, and a manager is no node.
    EXPECT_EQ(run("p:setCallback(cc.Node:create(), function() end, 5)\n"
                  "p:setCallback(button, function() end, 0)\n"
                  "p:setCallback(m, function() end)"),
              "");
    EXPECT_EQ(eval("", refs), before);

    // A tap: touch down, then up inside; only the first is wired.
    control->sendActionsForControlEvents(extension::Control::EventType::TOUCH_DOWN);
    control->sendActionsForControlEvents(extension::Control::EventType::TOUCH_UP_INSIDE);
    // The second event is outside the mask, so the count stays at 1.
    EXPECT_EQ(eval("", "taps"), "1");
}

TEST_F(BuilderBindingsTest, SequencesMoveNodesAndCallLuaAtTheirKeyframes) {
    // A script-controlled document: its "1:onTap" keyframe at 0.5 s calls
    // the action set for it; a foreign object set there stores nothing.
    ASSERT_EQ(run("hits = 0\n"
                  "sr = p:createCCBReader() sr:retain()\n"
                  "doc = p:readCCBFromFile('script', sr)\n"
                  "sm = sr:getActionManager()\n"
                  "sm:setCallFuncForLuaCallbackNamed(cc.Node:create(), '2:onEnd')\n"
                  "sm:setCallFuncForLuaCallbackNamed(cc.CallFunc:create(function() hits = hits + 1 end), '1:onTap')\n"
                  "kr = p:createCCBReader() kr:retain()\n"
                  "sprite = p:readCCBFromFile('keyframes', kr)\n"
                  "scene = cc.Scene:create() scene:addChild(doc) scene:addChild(sprite)\n"
                  "cc.Director:getInstance():runWithScene(scene)"),
              "");
    // One frame makes the scene the running one before the sequences start, so their actions
    // advance from the next frames on.
    frames(1, 1.0f / 60);
    // Each document has a reader and thus a manager of its own, so the two sequences run side by
    // side in the same scene.
    ASSERT_EQ(run("sm:runAnimationsForSequenceNamed('intro')\n"
                  "kr:getActionManager():runAnimationsForSequenceNamed('move')"),
              "");
    EXPECT_EQ(eval("", "sm:getRunningSequenceName()"), "intro");
    auto* sprite = global<Node>("sprite");
    ASSERT_NE(sprite, nullptr);
    // The first keyframe is applied when the sequence starts, before another frame has run.
    EXPECT_FLOAT_EQ(sprite->getPositionX(), 1);
    // 0.2 s in all: short of the keyframe at 0.5 s, so no call yet, while the sprite is already
    // between its two keyframes at x 1 and 5.
    frames(2, 0.1f);
    EXPECT_EQ(eval("", "hits"), "0");
    const float early = sprite->getPositionX();
    EXPECT_GT(early, 1);
    EXPECT_LT(early, 5);
    // Four more frames bring the total to 0.6 s, past the keyframe, which must have called the
    // action once.
    frames(4, 0.1f);
    EXPECT_EQ(eval("", "hits"), "1");
    // At 1.6 s the sprite rests exactly on its last keyframe, and hits still being 1 shows that
    // the callback did not repeat.
    frames(10, 0.1f);
    EXPECT_FLOAT_EQ(sprite->getPositionX(), 5);
    EXPECT_FLOAT_EQ(sprite->getPositionY(), 6);
    EXPECT_EQ(eval("", "hits"), "1");
    // Balances the two retain() calls that kept the readers, and the managers reached through
    // them, alive across the pumped frames.
    EXPECT_EQ(run("sr:release() kr:release()"), "");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
