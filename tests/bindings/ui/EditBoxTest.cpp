// The edit box and its common editor over this platform's native control:
// creation, the idle labels, the fonts and the script events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneGraphTestSupport.h"
#include "UITestSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "text/Label.h"
#include "ui/EditBoxImplIOS.h"
#include "ui/Scale9Sprite.h"

using namespace cairn;
using namespace cairn::ui;

namespace {

// Drives an edit box from creation through an editing session and checks both faces of it: the
// labels drawn while it is idle and the native control that takes over during editing. A session
// renders the box, opens it by calling touchDownAction with an ENDED touch, types into the
// control, then reads text, labels or events back. impl() and common() are two views of the one
// implementation object. Tests with script handlers install an engine in ScriptEngineManager
// before registering, so that events and releases reach that engine.
class EditBoxTest : public uitest::UITest {
protected:
    EditBox* box(float height = 30) {
        EditBox* b = EditBox::create(Size(100, height), fixture("square40.png"));
        // ASSERT_NE cannot be used in a function that returns a value, so a null box is reported
        // here and still handed to the test.
        EXPECT_NE(b, nullptr);
        return b;
    }
    static EditBoxImplIOS* impl(EditBox* b) { return static_cast<EditBoxImplIOS*>(b->getImpl()); }
    static EditBoxImplCommon* common(EditBox* b) { return static_cast<EditBoxImplCommon*>(b->getImpl()); }
};

TEST_F(EditBoxTest, ABackgroundThatCannotBeMadeGivesNoBox) {
    // The cast selects the sprite overload, so this is the case of a caller whose own sprite
    // creation failed.
    EXPECT_EQ(EditBox::create(Size(100, 30), static_cast<Scale9Sprite*>(nullptr)), nullptr);
    EXPECT_EQ(EditBox::create(Size(100, 30), fixture("no_such.png")), nullptr);
    EXPECT_EQ(EditBox::create(Size(100, 30), "no_such_frame", Widget::TextureResType::PLIST), nullptr);
    EXPECT_NE(EditBox::create(Size(100, 30), Scale9Sprite::create(fixture("square40.png"))), nullptr);
}

TEST_F(EditBoxTest, ANewBoxIsMultiLineWithFontsTwoThirdsOfItsHeight) {
    EditBox* b = box(30);
    EXPECT_EQ(b->getFontSize(), 20);
    EXPECT_EQ(b->getPlaceholderFontSize(), 20);
    EXPECT_STREQ(b->getFontName(), b->getPlaceholderFontName());
    EXPECT_EQ(b->getInputMode(), EditBox::InputMode::ANY);
    ASSERT_NE(impl(b)->textInput(), nullptr);
    // Multi-line is the starting state, so a test that needs return to end the edit must set
    // SINGLE_LINE first.
    EXPECT_TRUE(impl(b)->textInput()->isMultiLine());
    EXPECT_TRUE(impl(b)->textInput()->isHidden()) << "the native control shows only while editing";
    EXPECT_TRUE(b->getBackground()->getContentSize().equals(Size(100, 30)));
}

TEST_F(EditBoxTest, IdleLabelsShowTextOrPlaceholderAndBulletsPerByte) {
    EditBox* b = box();
    b->setPlaceHolder("name");
    render(b);
    Label* text = common(b)->getTextLabel();
    Label* placeholder = common(b)->getPlaceholderLabel();
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_FALSE(text->isVisible());

    b->setInputFlag(EditBox::InputFlag::PASSWORD);
    b->setText("\xc3\xa9\xc3\xa9\xc3\xa9");  // three characters, six bytes
    EXPECT_TRUE(text->isVisible());
    EXPECT_FALSE(placeholder->isVisible());
    // The mask has one bullet per byte, not per character: three characters of two bytes give six
    // bullets, each itself three bytes long in UTF-8.
    std::string six;
    for (int i = 0; i < 6; ++i) six += "\xe2\x97\x8f";
    EXPECT_EQ(text->getString(), six);
    // Only the label is masked; getText still returns the typed text.
    EXPECT_STREQ(b->getText(), "\xc3\xa9\xc3\xa9\xc3\xa9");
}

TEST_F(EditBoxTest, OpeningHidesTheLabelsAndEndingBringsTheNewTextBack) {
    EditBox* b = box();
    render(b);
    b->touchDownAction(b, Widget::TouchEventType::ENDED);
    os::TextControl* control = impl(b)->textInput();
    EXPECT_TRUE(control->isFirstResponder());
    EXPECT_FALSE(control->isHidden());
    EXPECT_TRUE(b->getImpl()->isEditing());
    // The text is still empty here, so it is the editing state alone that hides the placeholder.
    EXPECT_FALSE(common(b)->getPlaceholderLabel()->isVisible());
    control->typeText("hi");
    // Giving up first responder ends the session, and the typed text is in the box straight after.
    control->resignFirstResponder();
    EXPECT_FALSE(b->getImpl()->isEditing());
    EXPECT_TRUE(control->isHidden());
    EXPECT_STREQ(b->getText(), "hi");
    EXPECT_TRUE(common(b)->getTextLabel()->isVisible());
    EXPECT_EQ(common(b)->getTextLabel()->getString(), "hi");
}

// The script events through a real Lua engine.
TEST_F(EditBoxTest, AScriptHandlerHearsBeganChangedEndedAndReturn) {
    LuaEngine* engine = LuaEngine::getInstance();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    lua_State* L = engine->getLuaStack()->getLuaState();
    // The widget bindings come later; the class name the event carries
    // only needs to be a known type for the box to reach the handler.
    tolua_open(L);
    tolua_usertype(L, "ccui.EditBox");
    // The chunk leaves its function on top of the stack, where the next call picks it up. The 0
    // means that it compiled and ran.
    ASSERT_EQ(luaL_dostring(L,
                            "got = '' return function(name, source) "
                            "got = got .. name .. '(' .. type(source) .. ') ' end"),
              0);
    // The reference must be taken before the stack is emptied, since it reads the function at
    // index -1.
    const int handler = toluafix_ref_function(L, -1, 0);
    lua_settop(L, 0);

    EditBox* b = box();
    b->setInputMode(EditBox::InputMode::SINGLE_LINE);
    b->registerScriptEditBoxHandler(handler);
    render(b);
    b->touchDownAction(b, Widget::TouchEventType::ENDED);
    os::TextControl* control = impl(b)->textInput();
    control->typeText("a");
    control->typeText("b");
    // Deleting counts as a change too: the text goes a, ab, a, which makes three changed events.
    control->deleteBackward();
    control->pressReturn();
    lua_getglobal(L, "got");
    EXPECT_STREQ(lua_tostring(L, -1),
                 "began(userdata) changed(userdata) changed(userdata) changed(userdata) ended(userdata) "
                 "return(userdata) ");
    // The stack is cleared only after the comparison, because the pointer from lua_tostring is
    // good only while the string stays reachable.
    lua_settop(L, 0);
    EXPECT_STREQ(b->getText(), "a");
}

TEST_F(EditBoxTest, ASecondHandlerReleasesTheFirstAndUnregisteringIsOnce) {
    auto* recorder = new sgtest::RecordingScriptEngine();
    ScriptEngineManager::getInstance()->setScriptEngine(recorder);
    // The log is shared between tests, so it is emptied to leave only this test's releases.
    sgtest::eventLog().clear();
    EditBox* b = box();
    b->registerScriptEditBoxHandler(7);
    b->registerScriptEditBoxHandler(8);
    EXPECT_EQ(b->getScriptEditBoxHandler(), 8);
    b->unregisterScriptEditBoxHandler();
    b->unregisterScriptEditBoxHandler();
    // Registering 8 releases 7, and the first unregister releases 8 and leaves 0. The second finds
    // no handler and adds no line.
    EXPECT_EQ(sgtest::eventLog(), (std::vector<std::string>{"release handler 7", "release handler 8"}));
    EXPECT_EQ(b->getScriptEditBoxHandler(), 0);
}

}  // namespace
