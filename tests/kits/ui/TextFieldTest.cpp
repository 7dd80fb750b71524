// The engine-drawn text field: its renderer fed by the IME dispatcher as
// the platform keyboard would, events polled per frame, the length limit,
// the password display, the touch area and the font kinds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UITestSupport.h"
#include "core/IMEDispatcher.h"
#include "scene2d/Camera.h"
#include "scene2d/Node.h"
#include "ui/TextField.h"

using namespace cairn;
using namespace cairn::ui;

namespace {

// Events are reported while a frame runs, not when the text changes, so a test acts, calls frame()
// and then reads the list. In the numbers compared below, 0 is attach, 1 detach, 2 insert and 3
// delete.
class TextFieldTest : public uitest::UITest {
protected:
    // A field of 100 x 30 on the running scene, listened to.
    TextField* field(const std::string& placeholder = "name") {
        TextField* f = TextField::create(placeholder, "Arial", 12);
        // Turned off before the size is set, so that the field keeps 100 x 30 instead of following
        // its text.
        f->ignoreContentAdaptWithSize(false);
        f->setContentSize(Size(100, 30));
        f->setPosition(Vec2(64, 64));
        f->addEventListener([this](Ref*, TextField::EventType type) { events.push_back(static_cast<int>(type)); });
        render(f);
        return f;
    }
    // The text goes to whichever delegate is attached, so a field has to be attached, by call or
    // by touch, before this reaches it.
    static void type(const std::string& text) {
        IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.c_str(), text.size());
    }
    static UICCTextField* rendererOf(TextField* f) { return static_cast<UICCTextField*>(f->getVirtualRenderer()); }

    std::vector<int> events;
};

TEST_F(TextFieldTest, MaxLengthCutsWholeCharactersAndAFullFieldAsksNobody) {
    TextField* f = field();
    f->setMaxLengthEnabled(true);
    f->setMaxLength(5);
    // The second character takes two bytes.
    f->setString(
        "a\xc3\xa9"
        "cdefghijk");
    EXPECT_EQ(f->getString(),
              "a\xc3\xa9"
              "cde");
    // Five characters in six bytes: 1 for "a", 2 for the accented letter and 3 for "cde".
    EXPECT_EQ(f->getString().size(), 6u);

    f->setString("abc");
    f->attachWithIME();
    // This frame reports the attach, and clearing the list afterwards leaves just what the typing
    // causes.
    frame();
    events.clear();
    type("wxyz");
    // 3 + 4 characters would be 7, so the insert is cut to the two that fit. It still counts as
    // one insert event.
    EXPECT_EQ(f->getString(), "abcwx");
    frame();
    EXPECT_EQ(events, std::vector<int>{2});

    events.clear();
    type("q");
    EXPECT_EQ(f->getString(), "abcwx");
    // Read before frame(), which clears the flag once it has been reported and would hide a
    // wrongly raised one.
    EXPECT_FALSE(f->getInsertText()) << "a full field never asks its delegate";
    frame();
    EXPECT_TRUE(events.empty());
}

TEST_F(TextFieldTest, PasswordShowsStyleCharactersAndKeepsTheText) {
    TextField* f = field();
    f->setPasswordEnabled(true);
    f->setPasswordStyleText("*");
    f->setString("abc");
    // The call is qualified with Label to get the string that is drawn. The field itself goes on
    // returning the real text.
    EXPECT_EQ(rendererOf(f)->Label::getString(), "***");
    EXPECT_EQ(f->getString(), "abc");

    f->setMaxLengthEnabled(true);
    // Lowering the limit applies at once to text already present: both the shown and the kept
    // string go from three characters to two.
    f->setMaxLength(2);
    EXPECT_EQ(rendererOf(f)->Label::getString(), "**");
    EXPECT_EQ(f->getString(), "ab");
    frame();
    // Re-applying the text in password mode goes through the insert path.
    EXPECT_FALSE(events.empty());
    EXPECT_EQ(events.back(), 2);
}

TEST_F(TextFieldTest, ALoneNewlineInsertsNothingAndDetaches) {
    TextField* f = field();
    f->attachWithIME();
    frame();
    events.clear();
    type("hi");
    // The newline detaches the field without becoming part of the text or raising an insert of its
    // own.
    type("\n");
    frame();
    EXPECT_EQ(f->getString(), "hi");
    // Detach comes first in a frame, then the insert of "hi".
    EXPECT_EQ(events, (std::vector<int>{1, 2}));
    events.clear();
    type("more");
    frame();
    EXPECT_TRUE(events.empty()) << "detached: the keyboard no longer reaches it";
}

TEST_F(TextFieldTest, EventsOfOneFrameComeDetachAttachDeleteInsert) {
    TextField* f = field();
    events.clear();
    // The flags are raised in exactly the reverse of the order expected, so the reported order
    // cannot come from the order of the calls.
    f->setInsertText(true);
    f->setDeleteBackward(true);
    f->setAttachWithIME(true);
    f->setDetachWithIME(true);
    frame();
    EXPECT_EQ(events, (std::vector<int>{1, 0, 3, 2}));
    frame();
    EXPECT_EQ(events.size(), 4u) << "flags are cleared once reported";
}

TEST_F(TextFieldTest, TouchOnTheFieldAttachesAndATouchBesideItDetaches) {
    TextField* f = field();
    events.clear();
    // A press and release at the field's own position attach it, with no call to attachWithIME.
    touch(0, 64, 64);
    touch(2, 64, 64);
    frame();
    EXPECT_EQ(events, std::vector<int>{0});
    type("x");
    EXPECT_EQ(f->getString(), "x");
    frame();
    events.clear();
    // (2, 2) lies off the field, so this touch takes the keyboard away.
    touch(0, 2, 2);
    touch(2, 2, 2);
    frame();
    EXPECT_EQ(events, std::vector<int>{1});
}

TEST_F(TextFieldTest, TouchAreaIsCentredByTheAnchor) {
    TextField* f = TextField::create();
    f->ignoreContentAdaptWithSize(false);
    f->setContentSize(Size(200, 50));
    f->setAnchorPoint(Vec2(0.5f, 0.5f));
    f->setTouchAreaEnabled(true);
    // A 100 x 40 area centred in 200 x 50 covers x from 50 to 150 and y from 5 to 45. The cases
    // below try two corners, which count as hits, and points one unit beyond each side.
    f->setTouchSize(Size(100, 40));
    Node* holder = Node::create();
    holder->addChild(f);
    render(holder);
    // Points are given in the node's space and asked in world space, as
    // touch locations are.
    const Camera* camera = Camera::getDefaultCamera();
    const struct {
        float x, y;
        bool hit;
    } cases[] = {{50, 5, true},    {150, 45, true}, {100, 25, true},  {49, 25, false},
                 {151, 25, false}, {100, 4, false}, {100, 46, false}, {10, 10, false}};
    for (const auto& c : cases) {
        const Vec2 world = f->convertToWorldSpace(Vec2(c.x, c.y));
        EXPECT_EQ(f->hitTest(world, camera, nullptr), c.hit) << c.x << "," << c.y;
    }
}

TEST_F(TextFieldTest, FontNamesChooseTheFontKind) {
    TextField* f = field();
    // With no such file, the name is passed on as that of a system font.
    f->setFontName("NoSuchFont");
    EXPECT_EQ(rendererOf(f)->getSystemFontName(), "NoSuchFont");
    const std::string fnt = fixture("../fonts/layout_block.fnt");
    // A path to an existing .fnt file selects a bitmap font, and getFontName still returns the
    // path as given.
    f->setFontName(fnt);
    EXPECT_EQ(rendererOf(f)->getBMFontFilePath(), fnt);
    EXPECT_EQ(f->getFontName(), fnt);
}

}  // namespace
