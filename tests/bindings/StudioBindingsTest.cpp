// The studio module from Lua: what the generated "ccs" and loader classes
// answer, the texts of their misuse, the hand-written handlers (the
// timeline's frame events, the script-defined widget readers) and the
// refusals that keep bad receivers and nil arguments from the engine.
#include <string>
#include <vector>

#include "bindings/BindingsTestSupport.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/ObjectFactory.h"
#include "platform/FileUtils.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "support/TestSupport.h"
#include "ui/Widget.h"

namespace cairn {
namespace bindingstest {
namespace {

// The name in this text is the C++ wrapper's, not the Lua one: VisibleFrame:setVisible('x') names
// lua_cairn_studio_VisibleFrame_setVisible. It is raised when the argument count fits but a value
// does not convert.
std::string studioInvalid(const char* wrapper) {
    return std::string("invalid arguments in function '") + wrapper + "'";
}

// The text of a static function with a single form. It ends in a newline and a space, and the
// tests compare whole messages, so both belong to it: Timeline:create(1) gives "... 1, was
// expecting 0\n ". The class passed by the colon is not counted in argc.
std::string studioStatic(const char* name, int argc, int expected) {
    return std::string(name) + " has wrong number of arguments: " + std::to_string(argc) + ", was expecting " +
           std::to_string(expected) + "\n ";
}

// Unlike studioStatic, this text ends right after the number, so the two helpers cannot be
// swapped. A value that does not convert ends in this message too, which is why both numbers can
// be equal: createNodeWithVisibleSize({}) passes 1 and is told 1 was expected.
std::string studioOverloadStatic(const char* name, int argc, int expected) {
    return std::string(name) + " has wrong number of arguments: " + std::to_string(argc) + ", was expecting " +
           std::to_string(expected);
}

// Adds the studio and ui modules to the Lua state of the base fixture, so that scripts run by the
// tests find ccs, cc.CSLoader and ccui.
class StudioBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        // The base has to be set up first, because both openers work on its L. The ui module is
        // needed as well: the widget reader test calls ccui.Widget:create() from a script.
        register_studio_module(L);
        register_ui_module(L);
    }
};

// One row of the table below: setup is Lua statements run for their effect, expr a single Lua
// expression whose result is compared. The setups assign globals rather than locals so that expr,
// a separate piece of source, can read them.
struct StudioCase {
    const char* what;
    const char* setup;
    const char* expr;
    // Results are compared as text, so a number, a boolean and nil are written "4", "true" and
    // "nil", and several results can be joined into one string by the expression.
    std::string expected;
};

// The rows share one Lua state, so globals of an earlier row are still there in later ones. A row
// that reads a variable therefore assigns it in its own setup.
TEST_F(StudioBindingsTest, CallsAnswerAsScriptsExpect) {
    // Some results need working out. Alpha 300 is 0x12C, whose low byte 0x2C is 44, and -1 leaves
    // 255. The clip row joins true, walk, 0 and 30 into "truewalk030". The texture name is cut at
    // its last dot, so 'a.b.png' gives 'a.b'. The parentheses around pcall keep its first result
    // and drop the rest, and select('#') tells no result at all (0) from a returned nil (1).
    const std::vector<StudioCase> cases = {
        {"alpha keeps the low byte", "f = ccs.AlphaFrame:create() f:setAlpha(300)", "f:getAlpha()", "44"},
        {"alpha of -1", "f = ccs.AlphaFrame:create() f:setAlpha(-1)", "f:getAlpha()", "255"},
        {"a clone keeps its kind", "", "tolua.type(ccs.PositionFrame:create():clone())", "ccs.PositionFrame"},
        {"setScale writes both", "f = ccs.ScaleFrame:create() f:setScale(2)", "f:getScaleX() + f:getScaleY()", "4"},
        {"position from a partial table", "f = ccs.PositionFrame:create() f:setPosition({x = 3})",
         "f:getX() .. ' ' .. f:getY()", "3 0"},
        {"inner action type of a new frame", "", "ccs.InnerActionFrame:create():getInnerActionType()", "2"},
        {"event frame create enters when passed", "", "ccs.EventFrame:create():isEnterWhenPassed()", "true"},
        {"event frame new does not", "", "ccs.EventFrame:new():isEnterWhenPassed()", "false"},
        {"blend function default", "b = ccs.BlendFuncFrame:create():getBlendFunc()", "b.src .. ' ' .. b.dst", "1 771"},
        {"the last-frame callback is cleared", "a = ccs.ActionTimeline:create()",
         "a:setLastFrameCallFunc(function() end) == a", "true"},
        {"a timeline's frames", "t = ccs.Timeline:create() f = ccs.VisibleFrame:create() t:addFrame(f)",
         "tolua.type(t:getFrames()[1]) .. ' ' .. tostring(t:getFrames()[1] == f)", "ccs.VisibleFrame true"},
        {"a clip round trip",
         "a = ccs.ActionTimeline:create() a:addAnimationInfo({name = 'walk', startIndex = 0, endIndex = 30})"
         " i = a:getAnimationInfo('walk')",
         "tostring(a:IsAnimationInfoExists('walk')) .. i.name .. i.startIndex .. i.endIndex", "truewalk030"},
        {"an empty clip", "a = ccs.ActionTimeline:create() a:addAnimationInfo({})", "a:IsAnimationInfoExists('')",
         "true"},
        {"timeline data tag", "", "ccs.ActionTimelineData:create(5):getActionTag()", "5"},
        {"timeline node without root", "", "ccs.ActionTimelineNode:create(nil, nil):getRoot()", "nil"},
        {"bone node defaults", "b = ccs.BoneNode:create()", "b:getDebugDrawLength() .. ' ' .. b:getDebugDrawWidth()",
         "50 20"},
        {"bone node length truncates", "b = ccs.BoneNode:create(40) b:setDebugDrawLength(40.7)",
         "b:getDebugDrawLength()", "40"},
        {"a skeleton reaches bone functions", "", "#ccs.SkeletonNode:create():getChildBones()", "0"},
        {"a new skeleton has no bones", "", "next(ccs.SkeletonNode:create():getAllSubBonesMap())", "nil"},
        {"extension data tag", "c = ccs.ComExtensionData:create() c:setActionTag(7)", "c:getActionTag()", "7"},
        {"extension data instance type", "", "tolua.type(ccs.ComExtensionData:createInstance())",
         "ccs.ComExtensionData"},
        {"a bone's decorative displays", "b = ccs.Bone:create('b') b:addDisplay(ccs.SpriteDisplayData:create(), 0)",
         "#b:getDisplayManager():getDecorativeDisplayList()", "0"},
        {"an armature without bones", "", "next(ccs.Armature:create():getBoneDic())", "nil"},
        {"an armature's bones by name", "a = ccs.Armature:create() a:addBone(ccs.Bone:create('b7'), '')",
         "tolua.type(a:getBoneDic().b7) .. ' ' .. tostring(a:getBone('b7') == a:getBoneDic().b7)", "ccs.Bone true"},
        {"an unknown bone", "", "ccs.Armature:create():getBone('none')", "nil"},
        {"a name and nil are the two-argument form", "", "(pcall(ccs.Armature.create, ccs.Armature, 'x', nil))",
         "true"},
        {"the texture name", "", "ccs.DisplayData:changeDisplayToTexture('a.b.png')", "a.b"},
        {"a movement count", "d = ccs.AnimationData:create() m = ccs.MovementData:create() d:addMovement(m)",
         "d:getMovementCount()", "1"},
        {"colour without alpha", "d = ccs.BaseData:create() d:setColor({r = 1, g = 2, b = 3})", "d:getColor().a",
         "255"},
        {"the bone flag", "b = ccs.Bone:create() b:setIgnoreMovementBoneData(true)", "b:getIgnoreMovementBoneData()",
         "true"},
        {"a bone made by new has no tween", "b = ccs.Bone:new()",
         "tostring(b:getTween()) .. tostring(b:getDisplayManager())", "nilnil"},
        // Calls that need the tween or displays do nothing on such a bone.
        {"a bare bone takes no display",
         "b = ccs.Bone:new() b:addDisplay(cc.Node:create(), 0) b:updateZOrder()"
         " b:changeDisplayWithIndex(0, true) b:removeDisplay(0) b:setBoneData(ccs.BoneData:create())",
         "tostring(b:getDisplayRenderNode()) .. b:getDisplayRenderNodeType()", "nil3"},
        {"an armature refuses a bare bone", "a = ccs.Armature:create() a:addBone(ccs.Bone:new(), '')",
         "next(a:getBoneDic())", "nil"},
        {"the loader singleton", "", "tolua.type(cc.CSLoader:getInstance())", "cc.CSLoader"},
        {"a loader of Lua's own", "", "tolua.type(cc.CSLoader:new())", "cc.CSLoader"},
        {"the timeline cache singleton", "", "tolua.type(ccs.ActionTimelineCache:getInstance())",
         "ccs.ActionTimelineCache"},
        {"an unknown timeline suffix", "", "ccs.ActionTimelineCache:createAction('a.txt')", "nil"},
        {"a timeline of a number name", "", "select('#', cc.CSLoader:createTimeline({}))", "0"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the label tells
    // which row it was.
    for (const StudioCase& c : cases) EXPECT_EQ(eval(c.setup, c.expr), c.expected) << c.what;
}

// Checks whole messages, since scripts see them as they are. The rows mix wrong counts, values of
// a wrong type, nil arguments and objects that were made by new and never initialised.
TEST_F(StudioBindingsTest, MisuseRaisesTheFamilyTexts) {
    // The second member is the complete error, and an empty one means the call must raise nothing.
    // The expected count is fixed for a function, not the nearest fit: gotoFrameAndPlay names 4
    // for no arguments as well as for two. An empty timeline takes a frame at index 0 alone, so 1
    // and -1 both report "0 to 0". With nil, addFrame is silent while insertFrame raises.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"ccs.ActionTimeline:create():gotoFrameAndPlay(0, 'x')", member("ccs.ActionTimeline:gotoFrameAndPlay", 2, 4)},
        {"ccs.ActionTimeline:create():gotoFrameAndPlay()", member("ccs.ActionTimeline:gotoFrameAndPlay", 0, 4)},
        {"ccs.BoneNode:create('x')", studioOverloadStatic("ccs.BoneNode:create", 1, 0)},
        {"ccs.Armature:create('a', nil, 3)", studioOverloadStatic("ccs.Armature:create", 3, 2)},
        {"ccs.ArmatureDataManager:getInstance():addArmatureFileInfo({})",
         member("ccs.ArmatureDataManager:addArmatureFileInfo", 1, 1)},
        {"ccs.ActionTimeline:create():setLastFrameCallFunc()", member("ccs.ActionTimeline:setLastFrameCallFunc", 0, 1)},
        {"ccs.Timeline:create(1)", studioStatic("ccs.Timeline:create", 1, 0)},
        {"ccs.Timeline:create():insertFrame(ccs.VisibleFrame:create())", member("ccs.Timeline:insertFrame", 1, 2)},
        {"ccs.Bone:create():removeFromParent()", member("ccs.Bone:removeFromParent", 0, 1)},
        {"ccs.Skin:create(1, 2)", studioOverloadStatic("ccs.Skin:create", 2, 0)},
        {"ccs.ArmatureAnimation:new():play('a', 1, 2, 3)", member("ccs.ArmatureAnimation:play", 4, 1)},
        {"ccs.VisibleFrame:create():setVisible('x')", studioInvalid("lua_cairn_studio_VisibleFrame_setVisible")},
        {"ccs.FrameData:create():copy(ccs.DisplayData:create())", studioInvalid("lua_cairn_studio_FrameData_copy")},
        {"ccs.ActionTimelineCache:createAction()", studioStatic("ccs.ActionTimelineCache:createAction", 0, 1)},
        {"cc.CSLoader:getInstance(1)", studioStatic("cc.CSLoader:getInstance", 1, 0)},
        {"cc.CSLoader:createNodeWithVisibleSize({})",
         studioOverloadStatic("cc.CSLoader:createNodeWithVisibleSize", 1, 1)},
        {"ccs.CustomGUIReader:create('A', function() end)", studioOverloadStatic("ccs.CustomGUIReader:create", 2, 3)},
        // nil passes null, which the engine answers without a script error;
        // indexes outside the list are refused.
        {"ccs.ActionTimeline:create():addTimeline(nil)", ""},
        {"ccs.ActionTimeline:create():removeTimeline(nil)", ""},
        {"ccs.Timeline:create():addFrame(nil)", ""},
        {"ccs.Timeline:create():removeFrame(nil)", ""},
        {"ccs.Timeline:create():insertFrame(nil, 0)", studioInvalid("lua_cairn_studio_Timeline_insertFrame")},
        {"ccs.Timeline:create():insertFrame(ccs.VisibleFrame:create(), 1)",
         "ccs.Timeline:insertFrame: argument #2 is out of range (0 to 0)"},
        {"ccs.Timeline:create():insertFrame(ccs.VisibleFrame:create(), -1)",
         "ccs.Timeline:insertFrame: argument #2 is out of range (0 to 0)"},
        {"ccs.BoneNode:create():addSkin(nil, true)", ""},
        {"ccs.Armature:create():addBone(nil, '')", ""},
        {"ccs.Armature:create():changeBoneParent(nil, '')", ""},
        {"ccs.Armature:create():removeBone(nil, true)", ""},
        {"ccs.Armature:create():setAnimation(nil)", ""},
        {"ccs.Skin:create():setBone(nil)", ""},
        {"ccs.ArmatureAnimation:new():init(nil)", ""},
        {"ccs.ArmatureAnimation:create(nil)", ""},
        {"ccs.ComExtensionData:new():getActionTag()",
         "ccs.ComExtensionData:getActionTag: the component has no tag until init"},
        {"ccs.ComExtensionData:new():setActionTag(3)",
         "ccs.ComExtensionData:setActionTag: the component has no tag until init"},
    };
    // run returns the error text of a script, or an empty string when it finished, so one
    // comparison covers both kinds of row.
    for (const auto& c : cases) EXPECT_EQ(run(c.first), c.second) << c.first;
}

// Each class reaches the functions of its base through the class chain.
TEST_F(StudioBindingsTest, ClassesReachTheirBases) {
    // Each pair is an expression that makes an object and the name of a function its own class
    // inherits. RotationSkewFrame appears twice to cover one step up the chain, to SkewFrame, and
    // a further one to Frame.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"ccs.SkeletonNode:create()", "getChildBones"},           // ccs.BoneNode
        {"ccs.RotationSkewFrame:create()", "getSkewX"},           // ccs.SkewFrame
        {"ccs.RotationSkewFrame:create()", "setFrameIndex"},      // ccs.Frame
        {"ccs.ArmatureDisplayData:create()", "copy"},             // ccs.DisplayData
        {"ccs.ParticleDisplayData:create()", "retain"},           // cc.Ref
        {"ccs.BoneData:create()", "getColor"},                    // ccs.BaseData
        {"ccs.FrameData:create()", "setColor"},                   // ccs.BaseData
        {"ccs.Skin:create()", "getTexture"},                      // cc.Sprite
        {"ccs.Armature:create()", "setPosition"},                 // cc.Node
        {"ccs.Bone:create()", "setPosition"},                     // cc.Node
        {"ccs.BatchNode:create()", "addChild"},                   // cc.Node
        {"ccs.ActionTimeline:create()", "getTag"},                // cc.Action
        {"ccs.ActionTimelineNode:create(nil, nil)", "addChild"},  // cc.Node
        {"ccs.ComExtensionData:create()", "getName"},             // cc.Component
        {"ccs.Timeline:create()", "retain"},                      // cc.Ref
        {"ccs.ActionTimelineData:create(1)", "retain"},           // cc.Ref
        {"ccs.DisplayManager:new()", "retain"},                   // cc.Ref
    };
    // The function is looked up but not called, so no arguments are needed and a half-built object
    // such as DisplayManager:new() will do. For BoneData the expression becomes type(o.getColor);
    // a broken chain would give "nil" there.
    for (const auto& c : cases)
        EXPECT_EQ(eval("o = " + std::string(c.first), std::string("type(o.") + c.second + ")"), "function")
            << c.first << " " << c.second;
}

// A foreign receiver is refused by every kind of function: generated,
// hand-written in a table, and added after registration.
TEST_F(StudioBindingsTest, ForeignReceiversRaiseInsteadOfCrashing) {
    // tex and s are live engine objects of classes unrelated to the receivers wanted below. They
    // must exist: were they nil, the calls would still raise, and the test would pass without
    // having tried a foreign object.
    ASSERT_EQ(run("tex = cc.Director:getInstance():getTextureCache()\n"
                  "s = cc.Sprite:create()"),
              "");
    // The dot instead of the colon lets the script choose the receiver itself. The other arguments
    // are of the right kind, so the receiver is what the function has to refuse. One row passes
    // nil in its place.
    const char* calls[] = {
        "ccs.Armature.getBone(tex, 'a')",
        "ccs.Timeline.insertFrame(s, ccs.VisibleFrame:create(), 0)",
        "ccs.ActionTimeline.getAnimationInfo(s, 'a')",
        "ccs.ComExtensionData.getActionTag(s)",
        "ccs.ArmatureAnimation.setMovementEventCallFunc(s, function() end)",
        "ccs.ActionTimeline.setFrameEventCallFunc(tex, function() end)",
        "ccs.Bone.getIgnoreMovementBoneData(nil)",
        "ccs.ArmatureDataManager.addArmatureFileInfoAsync(s, 'a', function() end)",
        "ccs.ActionTimelineCache.purge(s)",
        "cc.CSLoader.createNodeWithFlatBuffersFile(tex, 'a')",
    };
    // Any error text will do here, as only the refusal matters. Reaching the next row shows that
    // the process survived the call.
    for (const char* call : calls) EXPECT_NE(run(call), "") << call;
}

// A script may keep a variable after the C++ singleton behind it is destroyed. Using that variable
// must then raise an error instead of reaching freed memory.
TEST_F(StudioBindingsTest, DestroyedSingletonsEmptyTheirUserdata) {
    // The order matters. c belongs to the first cache, which is destroyed at once. c2 is taken
    // from a new cache while the loader exists, so that destroying the loader shows whether this
    // cache goes too. m is a separate singleton with its own destroy call.
    ASSERT_EQ(run("c = ccs.ActionTimelineCache:getInstance()\n"
                  "ccs.ActionTimelineCache:destroyInstance()\n"
                  "l = cc.CSLoader:getInstance()\n"
                  "c2 = ccs.ActionTimelineCache:getInstance()\n"
                  "cc.CSLoader:destroyInstance()\n"
                  "m = ccs.ArmatureDataManager:getInstance()\n"
                  "ccs.ArmatureDataManager:destroyInstance()\n"),
              "");
    // Each call gets its own run, because the first error would end a shared script and leave the
    // others untried. The variables are globals and so outlast the script that set them.
    EXPECT_NE(run("m:isAutoLoadSpriteFile()"), "");
    // c stays dead although a second cache was created after it: the new instance does not revive
    // an old userdata.
    EXPECT_NE(run("c:purge()"), "");
    EXPECT_NE(run("c2:purge()"), "") << "the loader takes the cache along";
    EXPECT_NE(run("l:createNodeWithFlatBuffersFile('x')"), "");
    // Destroying is not final: the next getInstance makes a working cache again.
    EXPECT_EQ(eval("", "ccs.ActionTimelineCache:getInstance() ~= nil"), "true");
}

// The frame-event handler is filed under its action: the next call releases
// the old one, and the action's death its last.
TEST_F(StudioBindingsTest, TimelineFrameHandlerLivesWithItsAction) {
    // The weak-keyed table observes the first function without keeping it alive. Once f is nil,
    // only the handler registration could still hold it, so its entry disappears exactly when that
    // registration is dropped. The second function stays registered and notes the type of each
    // frame it gets. a:retain() keeps the action alive beyond the autorelease pool.
    ASSERT_EQ(run("a = ccs.ActionTimeline:create() a:retain()\n"
                  "weak = setmetatable({}, {__mode = 'k'})\n"
                  "local f = function() end\n"
                  "weak[f] = true\n"
                  "a:setFrameEventCallFunc(f)\n"
                  "f = nil\n"
                  "events = {}\n"
                  "a:setFrameEventCallFunc(function(frame) events[#events + 1] = tolua.type(frame) end)\n"
                  "collectgarbage() collectgarbage()"),
              "");
    // next returns nil for an empty table, so this says that no key is left.
    EXPECT_EQ(eval("", "next(weak)"), "nil") << "the replaced handler is released";

    // An event frame at 1 reaches the handler as itself.
    ASSERT_EQ(run("t = ccs.Timeline:create() e = ccs.EventFrame:create() e:setFrameIndex(1) e:setEvent('hit')\n"
                  "t:addFrame(e) a:addTimeline(t) a:setDuration(4)\n"
                  "n = cc.Node:create() n:retain() n:runAction(a) a:gotoFrameAndPlay(0, false)\n"
                  "for i = 1, 6 do a:step(1 / 60) end"),
              "");
    // Playback starts at frame 0 and six steps of 1/60 second carry it past frame 1. The recorded
    // name is the most derived class, ccs.EventFrame, and not ccs.Frame, so a handler can call the
    // event functions on what it receives.
    EXPECT_EQ(eval("", "events[1]"), "ccs.EventFrame");

    // Handlers are looked up by the address of their object, so the C++ pointer behind the Lua
    // global a is needed.
    auto* action = [&] {
        lua_getglobal(L, "a");
        auto* object = static_cast<Ref*>(tolua_tousertype(L, -1, nullptr));
        // Takes the pushed global off again, so that the lambda leaves the Lua stack empty for the
        // scripts that follow.
        lua_settop(L, 0);
        return object;
    }();
    // 0 means that no handler is filed. This makes sure there is one to lose before the action is
    // destroyed below, and shows that frame events use the ARMATURE_EVENT slot.
    ASSERT_NE(ScriptHandlerMgr::getInstance()->getObjectHandler(action, ScriptHandlerMgr::HandlerType::ARMATURE_EVENT),
              0);
    // A third function replaces the recording one and is watched in the same way. Then the holds
    // on the action are undone: stopAllActions ends the node's, the two release calls match the
    // retain calls made earlier, and the Lua names are cleared.
    ASSERT_EQ(run("weak2 = setmetatable({}, {__mode = 'k'})\n"
                  "local g = function() end weak2[g] = true a:setFrameEventCallFunc(g) g = nil\n"
                  "n:stopAllActions() n:release() a:release() a = nil n = nil t = nil e = nil"),
              "");
    // Objects made by create() are still held by the autorelease pool after the script has
    // released them. Clearing the pool gives up that last reference and lets the action die.
    PoolManager::getInstance()->getCurrentPool()->clear();
    // The collection has to come after the pool is cleared. Before that the action still lives,
    // its handler is registered, and the function could not be collected.
    ASSERT_EQ(run("collectgarbage() collectgarbage()"), "");
    EXPECT_EQ(eval("", "next(weak2)"), "nil") << "the handler goes with its action";
}

// A script-defined widget class: the create function makes the widget, the
// properties function gets the class, the widget and compact JSON; a create
// function that returns something else gives no widget.
TEST_F(StudioBindingsTest, ScriptDefinedWidgetReaders) {
    test::TempDir dir;
    const std::string path = dir.file("custom_reader.json");
    // customProperty is JSON inside a JSON string, hence the escaped quotes. Its spaces after
    // colons and commas are there to show that the handler gets the text rewritten, not copied.
    // LuaBad has no such property.
    ASSERT_TRUE(dir.write("custom_reader.json", R"({"version": "0.2.5.0", "designWidth": 100, "designHeight": 100,
            "widgetTree": {"classname": "Panel", "options": {"name": "root"}, "children": [
              {"classname": "LuaProbe", "options": {"name": "p",
                "customProperty": "{\"a\": 1, \"b\": [true, null], \"c\": \"x\"}"}},
              {"classname": "LuaBad", "options": {"name": "q"}}]}})"));
    // made is a global so that the properties function can check that it receives the very widget
    // the create function returned. LuaBad passes false as its third argument because it wants no
    // properties function; leaving the argument out would be refused as a wrong count.
    ASSERT_EQ(run("calls = {}\n"
                  "ccs.CustomGUIReader:create('LuaProbe', function()\n"
                  "    calls[#calls + 1] = 'f'\n"
                  "    made = ccui.Widget:create()\n"
                  "    return made\n"
                  "end, function(name, widget, json)\n"
                  "    calls[#calls + 1] = name .. ' ' .. tostring(widget == made) .. ' ' .. json\n"
                  "end)\n"
                  "ccs.CustomGUIReader:create('LuaBad', function() return cc.CSLoader:new() end, false)"),
              "");
    // The callbacks run while the file is read, so calls is complete when this returns.
    ui::Widget* root = studio::GUIReader::getInstance()->widgetFromJsonFile(path.c_str());
    ASSERT_NE(root, nullptr);
    // The file lists two children. LuaProbe gives a widget and LuaBad gives a cc.CSLoader, which
    // leaves one.
    EXPECT_EQ(root->getChildrenCount(), 1) << "a loader is no widget";
    // The order shows creation first and properties second. The JSON arrives without the spaces of
    // the file, and its null survives.
    EXPECT_EQ(eval("", "table.concat(calls, '|')"), "f|LuaProbe true {\"a\":1,\"b\":[true,null],\"c\":\"x\"}");

    // A second reader of the name: the factory keeps making widgets through
    // the first, the properties go to the second.
    ASSERT_EQ(run("calls = {}\n"
                  "ccs.CustomGUIReader:create('LuaProbe', function() calls[#calls + 1] = 'f2' end,\n"
                  "    function(name) calls[#calls + 1] = 'g2 ' .. name end)\n"
                  "collectgarbage()"),
              "");
    // Lets go of the objects left by the first read before the file is read again. root may be
    // freed here and is not used afterwards.
    PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_NE(studio::GUIReader::getInstance()->widgetFromJsonFile(path.c_str()), nullptr);
    // The first create function still writes 'f' into the new table, because it looks up the
    // global calls each time it runs. 'f2' is missing since the second create function is not
    // used, while 'g2' comes from the second properties function.
    EXPECT_EQ(eval("", "table.concat(calls, '|')"), "f|g2 LuaProbe");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
