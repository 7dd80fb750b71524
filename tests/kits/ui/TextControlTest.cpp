// This platform's native text control under an edit box, on the platform
// view over a headless surface: the length rule, composition, input-mode
// swaps, the Return key and end actions, fonts, window keys, keyboard
// notices and avoidance, and the control drawn over the frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "director/Director.h"
#include "core/IMEDelegate.h"
#include "core/IMEDispatcher.h"
#include "core/ScriptSupport.h"
#include "view/EAGLView.h"
#include "view/GLViewImpl.h"
#include "platform/AppLifecycle.h"
#include "platform/DeviceServices.h"
#include "platform/GLSurface.h"
#include "platform/RunLoop.h"
#include "platform/TextControl.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/Layer.h"
#include "scene2d/Scene.h"
#include "ui/EditBoxImplIOS.h"

using namespace cairn;
using namespace cairn::ui;

namespace {

// Hears the engine's text input, to show what the platform view sent it.
class IMEListener : public IMEDelegate {
public:
    std::string typed;
    std::vector<float> shows;  // end-rect heights of will-show notices

protected:
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    void insertText(const char* text, size_t len) override { typed.append(text, len); }
    void keyboardWillShow(KeyboardNotificationInfo& info) override { shows.push_back(info.end.size.height); }
};

// Notes the names of the edit box's script events.
class EventNames : public ScriptEngineProtocol {
public:
    // The list belongs to the test, so it has to outlive the time this engine is registered. While
    // the pointer is null, events are ignored.
    std::vector<std::string>* names = nullptr;
    void removeScriptObjectByObject(Ref*) override {}
    void removeScriptHandler(int) override {}
    int reallocateScriptHandler(int h) override { return h; }
    int executeString(const char*) override { return 0; }
    int executeScriptFile(const char*) override { return 0; }
    int executeGlobalFunction(const char*) override { return 0; }
    // The type is checked before the cast because only a common event is taken to carry
    // CommonScriptData. Other events are dropped without being read.
    int sendEvent(ScriptEvent* event) override {
        if (event->type == kCommonEvent && names)
            names->push_back(static_cast<CommonScriptData*>(event->data)->eventName);
        return 0;
    }
    bool handleAssert(const char*) override { return false; }
    bool parseConfig(ConfigType, const char*) override { return false; }
};

// A 160 x 80 point view at scale 1 given to the Director, observing the
// keyboard notices as the shell makes it do.
class TextControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Scale and pixel size are set before the view is created. At scale 1 the 160 x 80 pixels
        // are also 160 x 80 points, so the tests can use one set of numbers for touches, frames
        // and pixels read back.
        os::deviceSettings().screenScale = 1.0f;
        os::MainScreen::setPixelSize(160, 80);
        CCEAGLView::setUseWindow(false);
        _view = GLViewImpl::createWithRect("test", Rect(0, 0, 160, 80));
        // A fatal assertion leaves SetUp here, so a null view is never handed to the Director or
        // asked for its platform view.
        ASSERT_NE(_view, nullptr);
        Director::getInstance()->setOpenGLView(_view);
        _eagl = _view->eaglView();
        _eagl->didMoveToWindow();
        // Every test has a context of its own: programs and states made in
        // another one are not valid here.
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        RenderState::finalize();
        RenderState::initialize();
        glstate::invalidateStateCache();
        Director::getInstance()->purgeCachedData();
    }
    void TearDown() override {
        // One pass of the loop follows end(), so that what it leaves for the next pass is done
        // before the program caches and the render state go.
        Director::getInstance()->end();
        Director::getInstance()->mainLoop();
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        RenderState::finalize();
    }

    // A box of 140 x 30 at (80, 40) in a running scene, editing when asked.
    EditBox* box(EditBox::InputMode mode = EditBox::InputMode::SINGLE_LINE) {
        EditBox* b = EditBox::create(Size(140, 30), test::fixturePath("ui/square40.png"));
        b->setPosition(Vec2(80, 40));
        b->setInputMode(mode);
        // SwitchingToASingleLineFieldKeepsTextColourAndFonts expects this same colour, with alpha
        // 255, on the control. Change both together.
        b->setFontColor(Color3B(20, 40, 160));
        _scene = Scene::create();
        LayerColor* ground = LayerColor::create(Color4B(60, 60, 60, 255));
        _scene->addChild(ground);
        _scene->addChild(b);
        Director* director = Director::getInstance();
        // A test may call box() more than once. The first call starts the scene, and a later one
        // replaces it, after which the earlier box should no longer be used.
        if (director->getRunningScene())
            director->replaceScene(_scene);
        else
            director->runWithScene(_scene);
        // One pass with no time elapsed lets the Director take up the new scene before the box is
        // opened or touched.
        director->mainLoop(0);
        return b;
    }
    // The control is looked up on each call and not kept, because setInputMode may put a different
    // one under the box.
    static os::TextControl* control(EditBox* b) { return static_cast<EditBoxImplIOS*>(b->getImpl())->textInput(); }
    static EditBoxImplIOS* impl(EditBox* b) { return static_cast<EditBoxImplIOS*>(b->getImpl()); }
    // Calls the box's touch handler directly with the end of a tap, so opening depends on neither
    // hit testing nor the touch path of the view.
    static void open(EditBox* b) { b->touchDownAction(b, Widget::TouchEventType::ENDED); }
    // The text goes to the platform view, not to the control, so it is the view that decides who
    // receives it.
    void windowText(const std::string& text) {
        os::WindowEvent e;
        e.type = os::WindowEvent::Type::Text;
        e.text = text;
        _eagl->handleWindowEvent(e);
    }

    GLViewImpl* _view = nullptr;
    CCEAGLView* _eagl = nullptr;
    Scene* _scene = nullptr;
};

TEST_F(TextControlTest, TheLengthRuleCountsUTF16AndLetsAnOverlongTextShrink) {
    EditBox* b = box();
    b->setMaxLength(5);
    open(b);
    os::TextControl* c = control(b);
    c->typeText("abc");
    // 3 + 2 units is exactly the limit of 5, so the paste is taken whole.
    c->paste("de");
    EXPECT_EQ(c->text(), "abcde");
    c->deleteBackward();
    c->deleteBackward();
    // Two deletions left "abc". The paste is refused as a whole, not cut to the two units that
    // would still fit.
    c->paste("xyz");
    EXPECT_EQ(c->text(), "abc") << "three more would make six";
    // U+1F600 takes two units: "abc" and one of it is five.
    c->paste("\xf0\x9f\x98\x80");
    EXPECT_EQ(c->length(), 5u);
    c->paste("!");
    EXPECT_EQ(c->length(), 5u);

    // A text the game set past the limit can still be edited down, and is
    // cut to the limit by the first change.
    c->setText("abcdefgh");
    // setText is not held to the limit, so 8 units are present here. Deleting one leaves 7, which
    // are then cut to 5.
    c->deleteBackward();
    EXPECT_EQ(c->text(), "abcde");
    EXPECT_STREQ(b->getText(), "abcde");
    // A cut through a surrogate pair drops its first half too.
    c->setText("abcd\xf0\x9f\x98\x80x");
    // The text is 4 + 2 + 1 = 7 units. Deleting "x" leaves 6, and a cut at 5 would keep half of
    // the pair, so that half goes as well and 4 remain.
    c->deleteBackward();
    EXPECT_EQ(c->text(), "abcd");
}

TEST_F(TextControlTest, ComposedTextIsReportedOnlyOnceCommitted) {
    std::vector<std::string> names;
    auto* recorder = new EventNames();
    recorder->names = &names;
    ScriptEngineManager::getInstance()->setScriptEngine(recorder);
    EditBox* b = box();
    b->registerScriptEditBoxHandler(1);
    // The limit of 4 is met exactly by "ab" plus the composed "ka". The later "xyz" would make 7
    // units.
    b->setMaxLength(4);
    open(b);
    os::TextControl* c = control(b);
    c->typeText("ab");
    c->setMarkedText("k");
    // New marked text replaces the old, so "abk" becomes "abka" and not "abkka".
    c->setMarkedText("ka");
    EXPECT_TRUE(c->hasMarkedText());
    EXPECT_EQ(c->text(), "abka");
    EXPECT_EQ(names, (std::vector<std::string>{"began", "changed"})) << "nothing is reported while composing";
    // Committing the composition adds a single event for both marked-text steps, taking the count
    // from 2 to 3.
    c->unmarkText();
    EXPECT_EQ(names.size(), 3u);
    c->setMarkedText("xyz");
    EXPECT_EQ(c->text(), "abka") << "a composition past the limit is refused";
    // The box lives on until TearDown but the list of names is a local, so the handler and the
    // engine are both removed before the test returns.
    b->unregisterScriptEditBoxHandler();
    ScriptEngineManager::getInstance()->setScriptEngine(nullptr);
}

TEST_F(TextControlTest, SwitchingToASingleLineFieldKeepsTextColourAndFonts) {
    EditBox* b = box(EditBox::InputMode::ANY);
    b->setText("kept");
    b->setFont("fonts/arial.ttf", 12);
    b->setPlaceHolder("hint");
    os::TextControl* before = control(b);
    ASSERT_TRUE(before->isMultiLine());
    // The font is copied before the switch, since the old control should not be read once the mode
    // has changed.
    const os::TextControlFont font = before->font();
    b->setInputMode(EditBox::InputMode::SINGLE_LINE);
    os::TextControl* after = control(b);
    EXPECT_FALSE(after->isMultiLine());
    EXPECT_EQ(after->text(), "kept");
    EXPECT_EQ(after->placeholder(), "hint");
    EXPECT_EQ(after->font(), font);
    EXPECT_EQ(after->textColor(), Color4B(20, 40, 160, 255));
    EXPECT_EQ(after->keyboardType(), 0);
    // Both modes are single-line, so only the keyboard type changes, from 0 to 7, on the same
    // control.
    b->setInputMode(EditBox::InputMode::EMAIL_ADDRESS);
    EXPECT_EQ(control(b), after) << "field to field keeps the control";
    EXPECT_EQ(after->keyboardType(), 7);
}

TEST_F(TextControlTest, FontsAreNamedByFileAndSizedByTheFrame) {
    EditBox* b = box();
    b->setFont("fonts/arial.ttf", 18);
    // The folder and the extension are dropped from a file path. A plain name such as "Marker
    // Felt" below is kept as it is.
    EXPECT_EQ(control(b)->font().name, "arial");
    EXPECT_EQ(control(b)->font().size, 18);
    // A negative size asks for one worked out from the frame: 30 * 2 / 3 = 20.
    b->setPlaceholderFont("Marker Felt", -1);
    EXPECT_EQ(control(b)->placeholderFont().name, "Marker Felt");
    EXPECT_EQ(control(b)->placeholderFont().size, 20) << "two thirds of the 30-point frame";
}

TEST_F(TextControlTest, ReturnEndsWithTheNextFieldActionAndATapElsewhereWithNone) {
    EditBox* b = box();
    b->setReturnType(EditBox::KeyboardReturnType::NEXT);
    open(b);
    control(b)->typeText("a");
    control(b)->pressReturn();
    EXPECT_FALSE(control(b)->isFirstResponder());
    EXPECT_EQ(control(b)->text(), "a") << "the field never inserts the Return";
    EXPECT_EQ(impl(b)->lastEndAction(), 1);

    open(b);
    // Checked while editing, so that the same check after the tap shows a real change.
    EXPECT_TRUE(_eagl->isKeyboardShown());
    // The box covers x 10 to 150 and y 25 to 55. A touch at (5, 5) is outside it whichever way y
    // is counted.
    PlatformTouch finger;
    finger.id = 3;
    finger.x = 5;
    finger.y = 5;
    _eagl->touchesBegan({finger});
    _eagl->touchesEnded({finger});
    EXPECT_FALSE(control(b)->isFirstResponder()) << "a touch on the game surface resigns it";
    // The first session ended with 1, so a 0 here shows that the action is set again at each end
    // and not left over.
    EXPECT_EQ(impl(b)->lastEndAction(), 0);
    EXPECT_FALSE(_eagl->isKeyboardShown());

    EditBox* multi = box(EditBox::InputMode::ANY);
    open(multi);
    control(multi)->typeText("x");
    control(multi)->pressReturn();
    EXPECT_EQ(control(multi)->text(), "x\n") << "the multi-line view takes a newline";
    EXPECT_TRUE(control(multi)->isFirstResponder());
}

TEST_F(TextControlTest, WindowKeysReachTheControlOnlyWhileItHoldsTheKeyboard) {
    IMEListener engineField;
    EditBox* b = box();
    // An engine-drawn field had the keyboard before the box was tapped.
    engineField.attachWithIME();
    _view->setIMEKeyboardState(true);
    // The box is not being edited yet, so this letter goes to the engine-drawn field.
    windowText("a");
    open(b);
    windowText("b");
    windowText("c");
    os::WindowEvent back;
    back.type = os::WindowEvent::Type::Backspace;
    // The control holds "bc" at this point, and the backspace removes the "c".
    _eagl->handleWindowEvent(back);
    EXPECT_EQ(control(b)->text(), "b");
    // A newline from the window acts as the Return key on a single-line control: it ends editing
    // and adds no text.
    windowText("\n");
    EXPECT_FALSE(control(b)->isFirstResponder());
    windowText("d");
    EXPECT_EQ(control(b)->text(), "b");
    // The engine field stays attached throughout but misses "b", "c" and the newline. It gets "d"
    // once the control has let go.
    EXPECT_EQ(engineField.typed, "ad");
    engineField.detachWithIME();
}

TEST_F(TextControlTest, NoticesCarryAnEmptyKeyboardAndARealOneSlidesTheViewAndBack) {
    // This listener never attaches, which shows that keyboard notices reach delegates that do not
    // hold the text input.
    IMEListener listener;
    EditBox* b = box();
    const float y0 = _eagl->frame().origin.y;
    open(b);
    // Fatal, because the next line reads the first element.
    ASSERT_EQ(listener.shows.size(), 1u);
    EXPECT_EQ(listener.shows[0], 0.0f);
    EXPECT_EQ(_eagl->frame().origin.y, y0) << "nothing covered, nothing moves";

    // A keyboard 50 points high: the box (25..55, lowered to 21) is covered
    // up to 50, so the view slides up by 29 and back.
    const Rect keyboard(0, 30, 160, 50);
    os::NoticeCenter::shared().post(os::Notice{os::kKeyboardWillShowNotice, keyboard, keyboard, 0.25});
    EXPECT_FLOAT_EQ(b->getAdjustHeight(), 29.0f);
    // The frame's y decreases as the view moves up, so the covered 50 - 21 = 29 points are
    // subtracted.
    EXPECT_FLOAT_EQ(_eagl->frame().origin.y, y0 - 29.0f);
    os::NoticeCenter::shared().post(os::Notice{os::kKeyboardWillHideNotice, keyboard, keyboard, 0.25});
    EXPECT_FLOAT_EQ(_eagl->frame().origin.y, y0);
}

TEST_F(TextControlTest, GetTextDropsObjectReplacementCharacters) {
    EditBox* b = box();
    open(b);
    // One replacement character stands between letters and one at the end, so trimming the end
    // alone would not pass.
    control(b)->paste(
        "a\xef\xbf\xbc"
        "b\xef\xbf\xbc");
    EXPECT_STREQ(impl(b)->getText(), "ab");
    EXPECT_STREQ(b->getText(), "ab");
}

TEST_F(TextControlTest, TheEditedControlIsDrawnOverTheFrame) {
    EditBox* b = box();
    b->setFont("", 16);
    open(b);
    control(b)->typeText("Hello");
    // The frame is drawn after the typing, and the context is made current before the pixels are
    // read, so the picture includes the new text.
    Director::getInstance()->mainLoop(0);
    _eagl->makeContextCurrent();
    const test::Pixels shown = test::readPixels(0, 0, 160, 80);
    EXPECT_TRUE(test::matchesGolden("edit_box_native_control", shown));
}

// What the platform view is given to draw.
TEST(TextControlPicture, SecureTextShowsABulletPerCharacterAndEmptyTextThePlaceholder) {
    os::TextControl c(false, Rect(0, 0, 100, 30));
    c.setPlaceholder("hint");
    c.setPlaceholderColor(Color4B(1, 2, 3, 255));
    NativeTextPicture p;
    // Fatal, because the fields of the picture are read next and mean nothing if none was given.
    ASSERT_TRUE(c.picture(p));
    EXPECT_EQ(p.text, "hint");
    EXPECT_TRUE(p.placeholderShown);
    EXPECT_EQ(p.color, Color4B(1, 2, 3, 255));
    EXPECT_FALSE(p.caret) << "no caret without the keyboard";

    c.setSecureTextEntry(true);
    c.setText(
        "a\xf0\x9f\x98\x80"
        "b");
    // "a", the emoji and "b" are three characters and so three bullets, although the text counts
    // as 1 + 2 + 1 = 4 UTF-16 units.
    ASSERT_TRUE(c.picture(p));
    EXPECT_EQ(p.text, "\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2");
    EXPECT_FALSE(p.placeholderShown);
    // The byte 0xff never occurs in UTF-8. The refused call leaves the earlier text in place,
    // hence the length of 4 below.
    EXPECT_FALSE(c.setText("\xff")) << "text that is not UTF-8 is refused";
    EXPECT_EQ(c.length(), 4u);
    c.setHidden(true);
    EXPECT_FALSE(c.picture(p));
}

}  // namespace
