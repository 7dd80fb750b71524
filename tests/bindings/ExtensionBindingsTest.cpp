// The extension classes from Lua: controls, the scroll and table views and
// the hot-update managers, with the hand-written handlers, forwarders and
// constructors; what scripts pass wrongly answers with the family's texts,
// and objects of other classes never stand in for the ones a call needs.
#include <vector>

#include "bindings/BindingsTestSupport.h"
#include "platform/FileUtils.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "support/TestSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

// Builds the full text run() gives when an argument cannot be converted. The wrapper is the C++
// function's name, such as lua_cairn_extension_Control_setEnabled, not the Lua name, and no line
// end follows.
std::string extensionInvalid(const char* wrapper) {
    return std::string("invalid arguments in function '") + wrapper + "'";
}
// Builds the full wrong-count text. The caller passes the line end because it differs between
// families and the comparison is exact. argc is signed: a static called with a dot and no
// arguments reports -1. For overloaded functions the expected count is just one of the forms'
// counts, so "3, was expecting 3" is a valid answer when the count fits and the types do not.
std::string extensionCount(const char* name, int argc, int expected, const char* end) {
    return std::string(name) + " has wrong number of arguments: " + std::to_string(argc) + ", was expecting " +
           std::to_string(expected) + end;
}

// Adds the ui and extension modules, the image fixtures and a few Lua globals to the base fixture.
// FileUtils is a singleton, so its search paths outlive a test; they are saved in SetUp and put
// back in TearDown.
class ExtensionBindingsTest : public BindingsTest {
protected:
    // The base's SetUp has to come first, and both modules must be registered before a test's
    // scripts name their classes. The ui module is there too because one case builds a
    // ccui.Scale9Sprite.
    void SetUp() override {
        BindingsTest::SetUp();
        register_ui_module(L);
        register_extension_module(L);
        FileUtils* files = FileUtils::getInstance();
        // Taken before the fixture folder is added. Saved any later, the list would contain that
        // folder, and TearDown would leave it behind for the next test.
        savedSearchPaths = files->getSearchPaths();
        // Lets scripts name images by bare file name, as in spr('thumb10x20.png').
        files->addSearchPath(test::fixturePath("controls") + "/", true);
        // Sprites of the fixtures, and a table view fed by Lua: 20 rows of
        // 10 x 30 in a 100 x 100 view.
        ASSERT_EQ(run("function spr(name) return cc.Sprite:create(name) end\n"
                      "function feed(t, rows)\n"
                      "  t:registerScriptHandler(function() return rows end, 8)\n"
                      "  t:registerScriptHandler(function() return 10, 30 end, 6)\n"
                      "  t:registerScriptHandler(function(tv, i)\n"
                      "    local c = tv:dequeueCell() or cc.TableViewCell:new()\n"
                      "    return c\n"
                      "  end, 7)\n"
                      "end\n"
                      "size = {width = 100, height = 100}\n"),
                  "");
    }
    // GoogleTest calls this even when the assertion in SetUp fails. The paths were saved before
    // that assertion, so the right list is restored in that case as well.
    void TearDown() override {
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        BindingsTest::TearDown();
    }
    // Empties the current autorelease pool. Objects held by the pool alone are destroyed, while
    // Lua variables that name them stay behind and refer to dead objects. A script that needs an
    // object after this call must retain() it first and release() it at the end.
    void drain() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    std::vector<std::string> savedSearchPaths;
};

// One row of the misuse table. The expected text is a std::string because the helpers above build
// most of the texts at run time.
struct ExtensionCase {
    const char* code;
    std::string expected;  // the error text; "" when the call succeeds
};

// Runs each row as its own chunk and compares the whole error text, line end included. The last
// rows expect no error, so a wrapper that refuses too much fails here just like one that accepts
// too much.
TEST_F(ExtensionBindingsTest, MisuseAnswersWithTheFamilyTexts) {
    // Line end of the count errors from generated members and constructors. The single-form
    // statics use the same two characters in reverse order, so the two constants must not be
    // swapped or merged.
    const char* const member = " \n";
    const char* const single = "\n ";
    // The count is the number of values passed less one for the class or object before the colon.
    // With a dot, the first argument takes that place: cc.ControlButton.create() counts 0 - 1 = -1
    // and fails, while cc.ControlButton.create(spr(...)) counts 1 - 1 = 0 and reaches the form
    // without arguments. A trailing nil counts too, so the switch row with four sprites and nil
    // reports 5.
    const std::vector<ExtensionCase> cases = {
        // Overloaded statics: a count whose forms all fail is a wrong count.
        {"cc.ControlButton:create({}, {}, {})", extensionCount("cc.ControlButton:create", 3, 3, "")},
        {"cc.ControlButton:create(1, 2, 3, 4)", extensionCount("cc.ControlButton:create", 4, 3, "")},
        {"cc.ControlButton.create()", extensionCount("cc.ControlButton:create", -1, 3, "")},
        {"cc.ControlSlider:create('a', 'b')", extensionCount("cc.ControlSlider:create", 2, 4, "")},
        {"cc.ControlSwitch:create(spr('mask60x20.png'), spr('on50x20.png'), spr('off50x20.png'), "
         "spr('thumb20x20.png'), nil)",
         extensionCount("cc.ControlSwitch:create", 5, 6, "")},
        {"cc.ScrollView:create(size, 5)", extensionCount("cc.ScrollView:create", 2, 1, "")},
        // Overloaded members: the same, with the members' line end.
        {"cc.ControlSlider:new():initWithSprites({}, spr('track60x10.png'), spr('thumb10x20.png'))",
         extensionCount("cc.ControlSlider:initWithSprites", 3, 3, member)},
        {"cc.ScrollView:create():setZoomScale({})", extensionCount("cc.ScrollView:setZoomScale", 1, 1, member)},
        {"cc.ScrollView:create():setContentOffset({x = 0, y = 0}, false, 1)",
         extensionCount("cc.ScrollView:setContentOffset", 3, 1, member)},
        // Single forms.
        {"cc.Control:create():setEnabled('x')", extensionInvalid("lua_cairn_extension_Control_setEnabled")},
        {"cc.ControlStepper:new():setValueWithSendingEvent(1, {})",
         extensionInvalid("lua_cairn_extension_ControlStepper_setValueWithSendingEvent")},
        {"cc.ControlPotentiometer:create('a', 'b')", extensionCount("cc.ControlPotentiometer:create", 2, 3, single)},
        {"cc.ControlColourPicker:new():hueSliderValueChanged(5, 256)",
         extensionInvalid("lua_cairn_extension_ControlColourPicker_hueSliderValueChanged")},
        {"cc.AssetsManager:new('a', 'b', 'c', 'd')", extensionCount("cc.AssetsManager:AssetsManager", 4, 0, member)},
        {"cc.AssetsManager:create('a', 'b', 'c')", extensionCount("cc.AssetsManager:create", 3, 6, single)},
        {"cc.EventAssetsManagerEx:new('e', nil, 5, 0, 0, 0, 0, '', '', 0, 0, 0)",
         extensionCount("cc.EventAssetsManagerEx:EventAssetsManagerEx", 12, 3, member)},
        {"cc.AssetsManagerEx:new('m.manifest', 'x/'):setVerifyCallback()",
         extensionCount("cc.AssetsManagerEx:setVerifyCallback", 0, 1, member)},
        {"cc.TableViewCell:create(1)", extensionCount("cc.TableViewCell:create", 1, 0, single)},
        // The hand-written functions' own texts.
        {"cc.Control:create():registerControlEventHandler(print)",
         "cc.Control:registerControlEventHandler function of Control has wrong number of arguments: 1, was "
         "expecting 2\n"},
        {"cc.Control:create():unregisterControlEventHandler()",
         "cc.Control:unregisterControlEventHandler function of Control  has wrong number of arguments: 0, was "
         "expecting 1\n"},
        {"cc.ScrollView:create():setDelegate(1)",
         "'setDelegate' function of ScrollView wrong number of arguments: 1, was expecting 0\n"},
        {"cc.ScrollView:create():registerScriptHandler(print)",
         "cc.ScrollView:registerScriptHandler function of ScrollView has wrong number of arguments: 1, was "
         "expecting 2\n"},
        {"cc.ScrollView:create():unregisterScriptHandler()",
         "cc.ScrollView:unregisterScriptHandler function of ScrollView  has wrong number of arguments: 0, was "
         "expecting 1\n"},
        {"cc.TableView:create(size):setDelegate(1)",
         "'setDelegate' function of TableView wrong number of arguments: 1, was expecting 0\n"},
        {"cc.TableView:create(size):setDataSource(1)",
         "'setDataSource' function of TableView wrong number of arguments: 1, was expecting 0\n"},
        {"cc.TableView:create()", "'create' function of TableView wrong number of arguments: 0, was expecting 1\n"},
        {"cc.TableView:create(size):registerScriptHandler(print)",
         extensionCount("cc.TableView:registerScriptHandler", 1, 2, "\n")},
        {"cc.TableView:create(size):unregisterScriptHandler()",
         extensionCount("cc.TableView:unregisterScriptHandler", 0, 1, "\n")},
        {"cc.AssetsManager:new():setDelegate(print)", extensionCount("cc.AssetsManager:setDelegate", 1, 2, "\n")},
        {"cc.EventListenerAssetsManagerEx:create(nil)", extensionCount("create", 1, 2, member)},
        // Calls that must go through.
        {"cc.ControlButton.create(spr('thumb10x20.png'))", ""},
        {"cc.ScrollView:create(size, nil)", ""},
        {"cc.AssetsManager:create('a', 'b', 'c', 1, {}, 'x')", ""},
        {"cc.AssetsManagerEx:new('m.manifest', 'x/'):setVerifyCallback(print)", ""},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the streamed code tells which row
    // failed.
    for (const auto& c : cases) EXPECT_EQ(run(c.code), c.expected) << c.code;
}

// A dead receiver and a receiver of the wrong class are two different errors: 'cobj' for an object
// that is gone, 'self' for a live one of another class. The calls themselves are well formed, so
// the receiver is the sole reason for each refusal.
TEST_F(ExtensionBindingsTest, DestroyedObjectsAreRefusedAsReceivers) {
    // Neither object is retained, so the pool is all that keeps them alive on the C++ side. The
    // globals c and t do not prevent their destruction.
    ASSERT_EQ(run("c = cc.Control:create() t = cc.TableView:create(size)"), "");
    drain();
    EXPECT_EQ(run("c:setEnabled(true)"), "invalid 'cobj' in function 'lua_cairn_extension_Control_setEnabled'");
    // The hand-written functions need the same check as the generated ones, here with two valid
    // arguments so that the count check cannot answer first.
    EXPECT_EQ(run("c:registerControlEventHandler(print, 1)"),
              "invalid 'cobj' in function 'lua_cairn_extension_Control_registerControlEventHandler'");
    EXPECT_EQ(run("t:setDataSource()"), "invalid 'cobj' in function 'lua_cairn_extension_TableView_setDataSource'");
    // The dot call puts a live sprite where the table view belongs. The message names both the
    // class wanted and the class found.
    EXPECT_EQ(run("cc.TableView.setDelegate(cc.Sprite:create())"),
              "invalid 'self' in function 'lua_cairn_extension_TableView_setDelegate': expected cc.TableView, got "
              "cc.Sprite");
}

// One row of the value table: the setup statements run first, then the expression is read and
// compared as text. Numbers, booleans and nil are thus all written as strings, for example "5",
// "false" or "nil".
struct ExtensionValue {
    const char* what;
    const char* setup;
    // Must be a single Lua expression. Comparisons that text could blur are made inside it: the
    // stepper row asks whether getValue() == 0.1 and expects "true". A value that had passed
    // through a float would come back as about 0.1000000015 and answer "false".
    const char* expr;
    std::string expected;
};

// Checks results rather than errors: which overload a call reaches, what defaults an object starts
// with and how numbers are converted. A changed default in the engine fails here even if the
// bindings stay the same.
TEST_F(ExtensionBindingsTest, CallsAnswerAsScriptsExpect) {
    // Rows share one Lua state and reuse short global names, so each setup assigns the objects its
    // expression reads; just size, spr and feed come from SetUp. Some setups first move away from
    // the expected value: setEnabled(true) comes before setEnabled(nil), so the final false must
    // come from the nil. In the total size row 12.9 becomes 12 while the percentage keeps 12.5. In
    // the last row 20 rows of 40 give a height of 800, and the missing width counts as 0, so the
    // columns add up to 20 x 0 = 0.
    const std::vector<ExtensionValue> cases = {
        {"margins", "b = cc.ControlButton:create() b:setMargins(3, 5)",
         "b:getHorizontalOrigin() .. ' ' .. b:getVerticalMargin()", "3 5"},
        {"a title per state", "b = cc.ControlButton:create() b:setTitleForState('go', 1)", "b:getTitleForState(1)",
         "go"},
        {"a titled button", "b = cc.ControlButton:create('hi', 'Arial', 12)", "b:getCurrentTitle()", "hi"},
        {"the label-and-sprite form of three",
         "b = cc.ControlButton:create(cc.Label:createWithSystemFont('x', 'Arial', 12), "
         "ccui.Scale9Sprite:create('thumb10x20.png'), false)",
         "tolua.type(b)", "cc.ControlButton"},
        {"nil passes false", "c = cc.Control:create() c:setEnabled(true) c:setEnabled(nil)", "c:isEnabled()", "false"},
        {"distance", "p = cc.ControlPotentiometer:new()",
         "p:distanceBetweenPointAndPoint({x = 0, y = 0}, {x = 3, y = 4})", "5"},
        {"angle", "p = cc.ControlPotentiometer:new()",
         "p:angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint({x = 0, y = 0}, {x = 0, y = 1}, "
         "{x = 0, y = 0}, {x = 1, y = 0})",
         "-90"},
        {"setOn, one boolean",
         "s = cc.ControlSwitch:create(spr('mask60x20.png'), spr('on50x20.png'), spr('off50x20.png'), "
         "spr('thumb20x20.png')) s:setOn(true)",
         "s:isOn()", "true"},
        {"setOn, two booleans",
         "s = cc.ControlSwitch:create(spr('mask60x20.png'), spr('on50x20.png'), spr('off50x20.png'), "
         "spr('thumb20x20.png')) s:setOn(false) s:setOn(true, false)",
         "s:isOn()", "true"},
        {"slider from three files",
         "s = cc.ControlSlider:create('track60x10.png', 'progress60x10.png', 'thumb10x20.png')",
         "tolua.type(s:getThumbSprite())", "cc.Sprite"},
        {"slider from three sprites",
         "t = spr('thumb10x20.png') s = cc.ControlSlider:create(spr('track60x10.png'), spr('progress60x10.png'), t)",
         "s:getThumbSprite() == t", "true"},
        {"slider from four sprites",
         "t = spr('thumb20x20.png') s = cc.ControlSlider:create(spr('track60x10.png'), spr('progress60x10.png'), "
         "spr('thumb10x20.png'), t)",
         "s:getSelectedThumbSprite() == t", "true"},
        {"stepper keeps doubles",
         "s = cc.ControlStepper:create(spr('minus20x20.png'), spr('plus20x20.png')) s:setMaximumValue(1) "
         "s:setStepValue(0.1) s:setValue(0.1)",
         "s:getValue() == 0.1", "true"},
        {"total size truncates", "e = cc.EventAssetsManagerEx:new('e', nil, 5, 12.5, 0, 0, 12.9)",
         "e:getTotalSize() .. ' ' .. e:getPercent()", "12 12.5"},
        {"an event's defaults", "e = cc.EventAssetsManagerEx:new('e', nil, 5)",
         "table.concat({e:getEventCode(), e:getPercent(), e:getPercentByFile(), e:getTotalCount(), "
         "e:getTotalSize(), '[' .. e:getAssetId() .. e:getMessage() .. ']', e:getCURLECode(), e:getCURLMCode()}, ' ')",
         "5 0 0 0 0 [] 0 0"},
        {"version path empty until set", "m = cc.AssetsManagerEx:new('m.manifest', 'x/')",
         "'[' .. m:getVersionPath() .. ']'", "[]"},
        {"version path as set", "m = cc.AssetsManagerEx:new('m.manifest', 'x/') m:setVersionPath('v/')",
         "m:getVersionPath()", "v/"},
        {"a new manager's state and tasks", "m = cc.AssetsManagerEx:new('m.manifest', 'x/')",
         "m:getState() .. ' ' .. m:getMaxConcurrentTask()", "0 32"},
        {"a legacy manager's strings", "a = cc.AssetsManager:new('p', 'v')",
         "a:getPackageUrl() .. ' ' .. a:getVersionFileUrl()", "p v"},
        {"getcolourPicker, small c", "",
         "type(cc.ControlColourPicker.getcolourPicker) .. ' ' .. type(cc.ControlColourPicker.getColourPicker)",
         "function nil"},
        {"a table view reaches its bases", "t = cc.TableView:create(size)",
         "type(t.setContentOffset) .. ' ' .. type(t.setKeyboardEnabled) .. ' ' .. tolua.type(t:getContainer())",
         "function function cc.Layer"},
        {"a scroll view's start", "v = cc.ScrollView:create()",
         "v:getDirection() .. tostring(v:isBounceable()) .. tostring(v:isClippingToBounds())", "2truetrue"},
        {"view size as set", "v = cc.ScrollView:create() v:setViewSize({width = 7, height = 9})",
         "v:getViewSize().width .. 'x' .. v:getViewSize().height", "7x9"},
        {"scales stored as given", "v = cc.ScrollView:create() v:setMinScale(0.5) v:setMaxScale(3)", "v:getZoomScale()",
         "1"},
        {"a cell's index", "c = cc.TableViewCell:create() c:setIdx(4) a = c:getIdx() c:reset()",
         "a .. ' ' .. c:getIdx()", "4 -1"},
        {"no recycled cell", "t = cc.TableView:create(size)", "tostring(t:dequeueCell()) .. tostring(t:cellAtIndex(3))",
         "nilnil"},
        {"without a count handler no cells", "t = cc.TableView:create(size) t:reloadData()",
         "t:getContainer():getChildrenCount()", "0"},
        // 20 rows of 10 in a view of 100: the cells that show (ten and the
        // edge of the next), from the bottom of the container (row 19) up.
        {"a fed table shows its cells", "t = cc.TableView:create(size) feed(t, 20) t:reloadData()",
         "t:getContainer():getChildrenCount() .. ' ' .. t:cellAtIndex(19):getIdx() .. ' ' .. "
         "tostring(t:cellAtIndex(0))",
         "11 19 nil"},
        // The size handler answers height, then width: rows stack by the
        // first, columns by the second.
        {"rows by the height", "t = cc.TableView:create(size) feed(t, 20) t:reloadData()",
         "t:getContainer():getContentSize().height", "200"},
        {"columns by the width", "t = cc.TableView:create(size) t:setDirection(0) feed(t, 20) t:reloadData()",
         "t:getContainer():getContentSize().width", "600"},
        {"one size result is the height",
         "t = cc.TableView:create(size) feed(t, 20) t:registerScriptHandler(function() return 40 end, 6) "
         "t:reloadData() h = t:getContainer():getContentSize().height t:setDirection(0) t:reloadData()",
         "h .. ' ' .. t:getContainer():getContentSize().width", "800 0"},
    };
    // The row's name goes into the failure message, since several rows have similar setups and the
    // code alone would be hard to tell apart.
    for (const auto& c : cases) EXPECT_EQ(eval(c.setup, c.expr), c.expected) << c.what;
}

// Objects made by "new" have run no init: every call still answers.
TEST_F(ExtensionBindingsTest, UninitialisedObjectsAnswerCalls) {
    // One chunk for all classes: the first call that raises an error or fails an assert ends it,
    // and its text shows up in place of the empty string. The asserts pin down that parts which
    // init would create, such as the container, the title label and the background sprite, read as
    // nil. A new method that uses such a part has to cope with its absence to pass here.
    EXPECT_EQ(run("local t = cc.TableView:new()\n"
                  "t:reloadData() t:insertCellAtIndex(0) t:removeCellAtIndex(0) t:updateCellAtIndex(0)\n"
                  "t:_updateContentSize() t:setContentOffset({x = 5, y = 5}) t:scrollViewDidScroll(t)\n"
                  "assert(t:cellAtIndex(0) == nil and t:dequeueCell() == nil)\n"
                  "local v = cc.ScrollView:new()\n"
                  "v:setZoomScale(2) v:setContentOffsetInDuration({x = 1, y = 1}, 0.5) v:updateInset()\n"
                  "assert(v:isNodeVisible(nil) == false and v:getContainer() == nil)\n"
                  "v:pause(nil) v:resume(nil) v:setTouchEnabled(true) v:setTouchEnabled(false)\n"
                  "local c = cc.TableViewCell:new() c:reset() c:setIdx(2)\n"
                  "local b = cc.ControlButton:new()\n"
                  "b:setTitleForState('x', 1) b:needsLayout() b:setEnabled(true) b:setHighlighted(true)\n"
                  "assert(b:getTitleLabel() == nil and b:getBackgroundSprite() == nil)\n"
                  "local s = cc.ControlSlider:new() s:setValue(3) s:needsLayout() s:setEnabled(true)\n"
                  "local w = cc.ControlSwitch:new() w:setOn(true, true) w:setEnabled(true)\n"
                  "local st = cc.ControlStepper:new() st:setValue(2) st:startAutorepeat() st:stopAutorepeat()\n"
                  "st:updateLayoutUsingTouchLocation({x = 1, y = 1})\n"
                  "local p = cc.ControlPotentiometer:new() p:setValue(1) p:potentiometerBegan({x = 1, y = 1})\n"
                  "p:potentiometerMoved({x = 2, y = 2}) p:potentiometerEnded({x = 2, y = 2})\n"
                  "local h = cc.ControlHuePicker:new() h:setHue(90) h:setHuePercentage(0.5)\n"
                  "local cp = cc.ControlColourPicker:new() cp:setColor({r = 1, g = 2, b = 3}) cp:setEnabled(true)\n"
                  "cp:hueSliderValueChanged(h, 256) "
                  "cp:colourSliderValueChanged(cc.ControlSaturationBrightnessPicker:new(), 256)\n"
                  "local l = cc.EventListenerAssetsManagerEx:new()\n"
                  "l:init(nil, print)\n"
                  "local a = cc.AssetsManager:new() a:deleteVersion() assert(a:getVersion() == '')\n"),
              "");
}

// The colour picker's handlers read their sender as their own picker: a
// sender of another class changes nothing.
TEST_F(ExtensionBindingsTest, PickerHandlersIgnoreOtherSenders) {
    // Keeps the picker's own parts in h and sb for the calls below. Lua compares tables by
    // identity, so colour() joins the three channels into a string that can be compared by value.
    ASSERT_EQ(run("p = cc.ControlColourPicker:create()\n"
                  "h = p:getHuePicker() sb = p:getcolourPicker()\n"
                  "assert(h and sb, 'the picker has its parts')\n"
                  "function colour() local c = p:getColor() return c.r .. ',' .. c.g .. ',' .. c.b end\n"
                  "before = colour()\n"),
              "");
    // The last line swaps the picker's own two parts. Each is a genuine picker, but of the class
    // the other handler expects, so a check for "some control" would not be enough.
    EXPECT_EQ(eval("p:hueSliderValueChanged(cc.Node:create(), 256)\n"
                   "p:colourSliderValueChanged(cc.Sprite:create('thumb10x20.png'), 256)\n"
                   "p:hueSliderValueChanged(sb, 256) p:colourSliderValueChanged(h, 256)",
                   "colour() == before"),
              "true");
    // The counterpart to the calls above: with the right sender the colour does change. Without
    // it, handlers that did nothing at all would pass this test.
    EXPECT_EQ(eval("h:setHue(120) p:hueSliderValueChanged(h, 256)", "colour() ~= before"), "true");
}

// A data source answer, a constructor's container and a listener's manager
// of another class count as nil.
TEST_F(ExtensionBindingsTest, ForeignObjectsCountAsNil) {
    // The second registration for type 7 takes the place of the one made by feed. Three rows of 10
    // fit the view of 100, so cells are wanted, yet the sprites must not end up in the container
    // as cells; it stays empty.
    EXPECT_EQ(eval("t = cc.TableView:create(size) feed(t, 3)\n"
                   "t:registerScriptHandler(function() return cc.Sprite:create('thumb10x20.png') end, 7)\n"
                   "t:reloadData()",
                   "t:getContainer():getChildrenCount()"),
              "0");
    // DelayTime is an action and not a node, so it cannot serve as a container. The table view
    // falls back to a plain cc.Layer of its own, as it does when no container is passed.
    EXPECT_EQ(eval("a = cc.DelayTime:create(1) t = cc.TableView:create(size, a)",
                   "tolua.type(t:getContainer()) .. tostring(t:getContainer() == a)"),
              "cc.Layerfalse");
    // Creation still succeeds with a node in the manager's place. The listener exists but reports
    // itself unavailable, so the dispatcher has a way to turn it down.
    EXPECT_EQ(eval("l = cc.EventListenerAssetsManagerEx:create(cc.Node:create(), print)",
                   "tolua.type(l) .. ' ' .. tostring(l:checkAvailable())"),
              "cc.EventListenerAssetsManagerEx false");
}

// The forwarders live in the view's user object: replacing it from Lua
// takes them off the view before they go.
TEST_F(ExtensionBindingsTest, ReplacedUserObjectsTakeTheForwardersAlong) {
    // Covers three replacements: nil on t, an unrelated node on v and the same object again on k.
    // t and v get their handlers before the replacement, so there is something to lose; k is fed
    // after it and must still work. All three are retained because the drain below would destroy
    // them otherwise.
    ASSERT_EQ(run("t = cc.TableView:create(size) t:retain() t:setDelegate() feed(t, 20)\n"
                  "t:registerScriptHandler(function() scrolled = true end, 0)\n"
                  "t:setUserObject(nil)\n"
                  "v = cc.ScrollView:create(size) v:retain() v:setDelegate()\n"
                  "v:registerScriptHandler(function() scrolled = true end, 0)\n"
                  "v:setUserObject(cc.Node:create())\n"
                  "k = cc.TableView:create(size) k:retain() k:setUserObject(k:getUserObject())\n"
                  "feed(k, 20)\n"),
              "");
    // Lets go of whatever the pool still holds, so the calls that follow run after the replaced
    // user objects had their chance to be freed. A view still pointing at its old forwarder would
    // then use freed memory.
    drain();
    // "false" shows that no scroll handler ran on either view, and 0 shows that reloadData found
    // no row count to work with.
    EXPECT_EQ(
        eval("scrolled = false t:reloadData() t:setContentOffset({x = 0, y = 5}) v:setContentOffset({x = 3, y = 0})",
             "tostring(scrolled) .. ' ' .. t:getContainer():getChildrenCount()"),
        "false 0");
    // Setting the same user object again keeps what it holds.
    EXPECT_EQ(eval("k:reloadData()", "k:getContainer():getChildrenCount()"), "11");
    // Balances the three retain() calls made at the start of the test.
    EXPECT_EQ(run("t:release() v:release() k:release()"), "");
}

// init answers its own result; the listener it leaves has an empty
// callback, which the dispatcher refuses.
TEST_F(ExtensionBindingsTest, ListenerInitAnswersItsOwnResult) {
    // The two answers are checked together because they differ: init reports success, while
    // checkAvailable says the listener cannot be used yet.
    EXPECT_EQ(eval("m = cc.AssetsManagerEx:new('m.manifest', 'x/') l = cc.EventListenerAssetsManagerEx:new()",
                   "tostring(l:init(m, print)) .. ' ' .. tostring(l:checkAvailable())"),
              "true false");
    // create with the same manager does give a usable listener. m is the global set by the
    // previous call and is still alive, because the pool has not been drained in between.
    EXPECT_EQ(eval("l2 = cc.EventListenerAssetsManagerEx:create(m, print)", "l2:checkAvailable()"), "true");
}

// The listener's Lua function lives as long as the listener.
TEST_F(ExtensionBindingsTest, ListenerHandlerGoesWithTheListener) {
    // The table has weak keys, so listing the function in it does not keep the function alive. f
    // is local, so once this chunk ends the listener's reference is what remains. The listener and
    // the manager are retained to decide below when they go.
    ASSERT_EQ(run("seen = setmetatable({}, {__mode = 'k'})\n"
                  "m = cc.AssetsManagerEx:new('m.manifest', 'x/') m:retain()\n"
                  "local f = function() end seen[f] = true\n"
                  "l = cc.EventListenerAssetsManagerEx:create(m, f) l:retain()\n"),
              "");
    // A collection must not take the function while the listener lives. The second pass picks up
    // objects that the first pass could only finalise.
    EXPECT_EQ(eval("collectgarbage() collectgarbage()", "next(seen) ~= nil"), "true");
    // Undoes the script's own retain() calls. The listener may still have the pool's reference at
    // this point, so it need not be gone yet.
    ASSERT_EQ(run("l:release() l = nil m:release()"), "");
    // Drops the pool's references, and the listener is destroyed together with its hold on the Lua
    // function.
    drain();
    // The weak entry disappears once nothing refers to the function. If the listener failed to
    // give up its reference, the entry would survive both collections.
    EXPECT_EQ(eval("collectgarbage() collectgarbage()", "next(seen) == nil"), "true");
}

// One handler over several events: dropping the lowest event keeps the
// handler for the others.
TEST_F(ExtensionBindingsTest, ControlHandlerOverSeveralEvents) {
    // 0x21 is 1 + 32, two events in one mask. The handler writes a '?' before the event when its
    // first argument is not the control c itself, so a wrong sender shows up in the expected text.
    ASSERT_EQ(run("c = cc.Control:create() got = {}\n"
                  "c:registerControlEventHandler(function(ctl, e) got[#got + 1] = (ctl == c and '' or '?') .. e end, "
                  "0x21)\n"),
              "");
    // Each send calls the handler once, with the event that was sent and not with the whole mask
    // 0x21.
    EXPECT_EQ(eval("c:sendActionsForControlEvents(1) c:sendActionsForControlEvents(32)", "table.concat(got, ' ')"),
              "1 32");
    // Unregistering takes the lowest event of the mask and leaves the rest: of 0x21 it drops 1, so
    // sending 32 still arrives. got is emptied first because it is a global that keeps earlier
    // entries.
    EXPECT_EQ(eval("got = {} c:unregisterControlEventHandler(0x21) c:sendActionsForControlEvents(1) "
                   "c:sendActionsForControlEvents(32)",
                   "table.concat(got, ' ')"),
              "32");
    // A mask of 0 has no lowest event and must pass without an error. 0x20 then removes the
    // remaining event, after which neither send reaches the handler.
    EXPECT_EQ(eval("got = {} c:unregisterControlEventHandler(0) c:unregisterControlEventHandler(0x20) "
                   "c:sendActionsForControlEvents(1) c:sendActionsForControlEvents(32)",
                   "table.concat(got, ' ')"),
              "");
}

// Handler types of the table view: 0-8 are kinds 21-29, 9-12 kinds 70-73.
TEST_F(ExtensionBindingsTest, TableHandlerTypes) {
    // The handlers are registered after reloadData, so scrolling that loading may cause is not
    // recorded. setDelegate comes first, as the scroll events reach Lua through the forwarder.
    ASSERT_EQ(run("t = cc.TableView:create(size) t:setDelegate() feed(t, 20) t:reloadData()\n"
                  "got = {}\n"
                  "t:registerScriptHandler(function(tv) got[#got + 1] = tolua.type(tv) end, 0)\n"
                  "t:registerScriptHandler(function(tv) got[#got + 1] = 'finished' end, 12)\n"),
              "");
    // The handler receives the table view itself as its argument, and one change of offset gives
    // exactly one entry.
    EXPECT_EQ(eval("t:setContentOffset({x = 0, y = -50})", "table.concat(got, ' ')"), "cc.TableView");
    // The event is sent by calling the method directly, which avoids having to play a touch and
    // its deceleration in the test.
    EXPECT_EQ(eval("got = {} t:scrollViewFinishedScroll(t)", "table.concat(got, ' ')"), "finished");
    // Both types are removed, one from each range. The offset moves from -50 to -60 so that there
    // is a real change to report; setting the same offset again would prove little.
    EXPECT_EQ(eval("got = {} t:unregisterScriptHandler(12) t:unregisterScriptHandler(0) "
                   "t:setContentOffset({x = 0, y = -60}) t:scrollViewFinishedScroll(t)",
                   "#got"),
              "0");
    // The scroll view's own forwarder hands its handler one empty string.
    EXPECT_EQ(eval("v = cc.ScrollView:create(size) v:setDelegate() arg = nil\n"
                   "v:registerScriptHandler(function(...) arg = {...} end, 0) v:setContentOffset({x = 3, y = 0})",
                   "#arg .. '[' .. arg[1] .. ']'"),
              "1[]");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
