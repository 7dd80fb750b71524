// The text field through the real IME dispatcher, with a delegate that
// records (and on request refuses) every step. The field uses the block
// bitmap font, so its cursor marker is U+0008 followed by "|".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NullGLView.h"
#include "TextTestSupport.h"
#include "core/EventKeyboard.h"
#include "core/IMEDispatcher.h"
#include "scene2d/Camera.h"
#include "text/TextFieldTTF.h"

namespace cairn {
namespace {

using texttest::kBlockFont;

// Records each question before answering it, so a refused step still shows up in the log. The
// order of the entries is part of what the cases compare.
struct RecordingDelegate : TextFieldDelegate {
    std::vector<std::string> calls;
    // Returned unchanged as the answers, so true means veto: with refuseAttach set the field stays
    // detached. The newline has its own flag because it is asked about separately from the text
    // before it.
    bool refuseAttach = false, refuseDetach = false, refuseInsert = false, refuseNewline = false, refuseDelete = false;

    bool onAttachWithIMERequest(TextFieldTTF*) override {
        calls.push_back("attach?");
        return refuseAttach;
    }
    bool onDetachWithIMERequest(TextFieldTTF*) override {
        calls.push_back("detach?");
        return refuseDetach;
    }
    bool onInsertTextRequest(TextFieldTTF*, const char* text, size_t len) override {
        const std::string s(text, len);
        // The length counts bytes, not characters, and is logged beside the text so that a cut in
        // the middle of a character would show. The two-byte \xc3\xa9 typed after "a" gives length
        // 3, and deleting it gives 2.
        calls.push_back("insert " + s + " " + std::to_string(len));
        // Typing "a\nb" raises two questions, first "a", then "\n". With refuseInsert the first is
        // vetoed and the newline is not asked about; with refuseNewline the "a" stays in the field
        // and only the detach is prevented.
        return s == "\n" ? refuseNewline : refuseInsert;
    }
    bool onDeleteBackwardRequest(TextFieldTTF*, const char* text, size_t len) override {
        calls.push_back("delete " + std::string(text, len) + " " + std::to_string(len));
        return refuseDelete;
    }
};

// Gives the tests both strings of a field: getString() is the input, shown() the text the label
// displays.
class Field : public TextFieldTTF {
public:
    static Field* create() {
        auto* field = new Field();
        // The autorelease pool holds the reference, so a field can live on after the block that
        // made it. A delegate on the stack has to be taken off the field before it goes out of
        // scope.
        field->autorelease();
        return field;
    }
    // The qualified call bypasses TextFieldTTF's own getString(). With input "ab" and password
    // symbol "*" this returns "**"; with empty input it can be the placeholder or the cursor
    // marker.
    const std::string& shown() const { return Label::getString(); }
};

// Op::value carries key codes and cursor positions alike, so codes travel as plain ints up to
// controlKey().
int key(EventKeyboard::KeyCode code) { return static_cast<int>(code); }

// One scripted step. TYPE and SET read text, KEY and CURSOR_AT read value, and the other kinds use
// neither.
struct Op {
    enum Kind { ATTACH, DETACH, TYPE, BACKSPACE, KEY, CURSOR_ON, CURSOR_AT, PASSWORD, SET } kind;
    std::string text;
    int value;
    // Left non-explicit with defaults so that a case can write a step as {Op::ATTACH} or {Op::KEY,
    // "", code}.
    Op(Kind k, std::string t = "", int v = 0) : kind(k), text(std::move(t)), value(v) {}
};

// The steps to run on a new field, then the state expected after the last one. The order of the
// members matters, since the cases are brace-initialised by position.
struct FieldCase {
    const char* name;
    std::vector<Op> ops;
    std::string input;
    std::string shown;
    // Stays 0 in the cases that never turn the cursor on, even after typing; with it on, typing
    // "ab" moves it to 2.
    size_t cursor;
    bool attached;
    std::vector<std::string> calls;
    // Supplies only the refuse flags; its own calls list stays empty.
    RecordingDelegate refusals;
};

class TextFieldTTFTest : public texttest::FontTest {
protected:
    Field* makeField(RecordingDelegate* delegate) {
        Field* field = Field::create();
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(field->setBMFontFilePath(kBlockFont));
        field->setPlaceHolder("type");
        field->setDelegate(delegate);
        return field;
    }
    // The cast is unchecked and relies on the fixture having installed a NullGLView.
    test::NullGLView* view() { return static_cast<test::NullGLView*>(director->getOpenGLView()); }
};

// Runs every case on its own field and delegate, then compares input, displayed text, cursor,
// attachment, keyboard state and the delegate's log.
TEST_F(TextFieldTTFTest, OperationsThroughTheDispatcher) {
    using K = EventKeyboard::KeyCode;
    IMEDispatcher* ime = IMEDispatcher::sharedDispatcher();
    // One character of three UTF-8 bytes. The password case types six bytes but five characters,
    // so five of these are expected.
    const std::string bullet = "\xe2\x80\xa2";
    const std::string marker = "\b|";
    RecordingDelegate none;
    RecordingDelegate refuseAttach;
    refuseAttach.refuseAttach = true;
    RecordingDelegate refuseInsert;
    refuseInsert.refuseInsert = true;
    RecordingDelegate refuseNewline;
    refuseNewline.refuseNewline = true;
    RecordingDelegate refuseDelete;
    refuseDelete.refuseDelete = true;
    RecordingDelegate refuseDetach;
    refuseDetach.refuseDetach = true;

    // clang-format off
    const std::vector<FieldCase> cases = {
        {"a newline inserts what is before it and detaches",
         {{Op::ATTACH}, {Op::TYPE, "ab\ncd"}},
         "ab", "ab", 0, false,
         {"attach?", "insert ab 2", "insert \n 1", "detach?"}, none},
        {"backspace removes the whole last character",
         {{Op::ATTACH}, {Op::TYPE, "a\xc3\xa9"}, {Op::BACKSPACE}},
         "a", "a", 0, true,
         {"attach?", "insert a\xc3\xa9 3", "delete \xc3\xa9 2"}, none},
        {"password shows one symbol per character",
         {{Op::PASSWORD}, {Op::ATTACH}, {Op::TYPE, "h\xc3\xa9llo"}},
         "h\xc3\xa9llo", bullet + bullet + bullet + bullet + bullet, 0, true,
         {"attach?", "insert h\xc3\xa9llo 6"}, none},
        {"home, right, delete, end, left, escape",
         {{Op::CURSOR_ON}, {Op::ATTACH}, {Op::TYPE, "abcd"}, {Op::KEY, "", key(K::KEY_HOME)},
          {Op::KEY, "", key(K::KEY_RIGHT_ARROW)}, {Op::KEY, "", key(K::KEY_DELETE)}, {Op::KEY, "", key(K::KEY_END)},
          {Op::KEY, "", key(K::KEY_LEFT_ARROW)}},
         "acd", "ac" + marker + "d", 2, true,
         {"attach?", "insert abcd 4"}, none},
        {"escape detaches",
         {{Op::CURSOR_ON}, {Op::ATTACH}, {Op::TYPE, "ab"}, {Op::KEY, "", key(K::KEY_ESCAPE)}},
         "ab", "ab", 2, false,
         {"attach?", "insert ab 2", "detach?"}, none},
        {"backspace at cursor 2 of abcd removes b; the delegate is asked about d",
         {{Op::CURSOR_ON}, {Op::ATTACH}, {Op::TYPE, "abcd"}, {Op::CURSOR_AT, "", 2}, {Op::BACKSPACE},
          {Op::KEY, "", key(K::KEY_DELETE)}},
         "ad", "a" + marker + "d", 1, true,
         {"attach?", "insert abcd 4", "delete d 1"}, none},
        {"typing at the cursor",
         {{Op::CURSOR_ON}, {Op::ATTACH}, {Op::TYPE, "ad"}, {Op::KEY, "", key(K::KEY_LEFT_ARROW)},
          {Op::TYPE, "bc"}},
         "abcd", "abc" + marker + "d", 3, true,
         {"attach?", "insert ad 2", "insert bc 2"}, none},
        {"an attached empty field shows only the marker",
         {{Op::CURSOR_ON}, {Op::ATTACH}},
         "", marker, 0, true,
         {"attach?"}, none},
        {"detached, it shows the placeholder",
         {{Op::CURSOR_ON}, {Op::ATTACH}, {Op::DETACH}},
         "", "type", 0, false,
         {"attach?", "detach?"}, none},
        {"a refused attach", {{Op::ATTACH}, {Op::TYPE, "ab"}}, "", "type", 0, false, {"attach?"}, refuseAttach},
        {"a refused insertion", {{Op::ATTACH}, {Op::TYPE, "ab"}}, "", "type", 0, true,
         {"attach?", "insert ab 2"}, refuseInsert},
        {"a refused insertion before a newline keeps the field attached",
         {{Op::ATTACH}, {Op::TYPE, "a\nb"}}, "", "type", 0, true, {"attach?", "insert a 1"}, refuseInsert},
        {"a refused newline keeps the field attached",
         {{Op::ATTACH}, {Op::TYPE, "a\nb"}}, "a", "a", 0, true, {"attach?", "insert a 1", "insert \n 1"},
         refuseNewline},
        {"a refused backspace", {{Op::ATTACH}, {Op::TYPE, "ab"}, {Op::BACKSPACE}}, "ab", "ab", 0, true,
         {"attach?", "insert ab 2", "delete b 1"}, refuseDelete},
        {"a refused detach", {{Op::ATTACH}, {Op::DETACH}}, "", "type", 0, true, {"attach?", "detach?"}, refuseDetach},
        // Typed input is outside input: bytes that are not UTF-8 are dropped
        // before anyone sees them.
        {"an insertion that is not UTF-8 is refused",
         {{Op::CURSOR_ON}, {Op::ATTACH}, {Op::TYPE, "ab"}, {Op::TYPE, "\xc3"}, {Op::TYPE, "\xff\xfe"}},
         "ab", "ab" + marker, 2, true, {"attach?", "insert ab 2"}, none},
        // A text set directly may hold anything: the backward scan stops at
        // the first byte.
        {"continuation bytes only",
         {{Op::SET, "\x80\x80\x80"}, {Op::ATTACH}, {Op::BACKSPACE}},
         "", "type", 0, true, {"attach?", "delete \x80\x80\x80 3"}, none},
    };
    // clang-format on

    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy per case, so the log starts empty and the shared table isn't changed.
        RecordingDelegate delegate = c.refusals;
        Field* field = makeField(&delegate);
        bool attachAnswer = false;
        for (const Op& op : c.ops) {
            switch (op.kind) {
                case Op::ATTACH:
                    attachAnswer = field->attachWithIME();
                    break;
                case Op::DETACH:
                    field->detachWithIME();
                    break;
                case Op::TYPE:
                    // Goes to whichever field is attached, so after a refused attach the text
                    // reaches nobody and the log holds only "attach?". The explicit size passes
                    // the bytes on without relying on a terminator.
                    ime->dispatchInsertText(op.text.data(), op.text.size());
                    break;
                case Op::BACKSPACE:
                    ime->dispatchDeleteBackward();
                    break;
                case Op::KEY:
                    // Keys go straight to the field, not through the dispatcher. From "abcd", HOME
                    // puts the cursor at 0, RIGHT at 1, DELETE removes b, END goes to 3 and LEFT
                    // to 2, giving "ac", marker, "d". That case's log has no delete question.
                    field->controlKey(op.value);
                    break;
                case Op::CURSOR_ON:
                    field->setCursorEnabled(true);
                    break;
                case Op::CURSOR_AT:
                    // The position is a gap between characters: 2 in "abcd" lies between b and c.
                    // Backspace then leaves "acd" with the cursor at 1, and DELETE takes the c
                    // after it.
                    field->setCursorPosition(static_cast<size_t>(op.value));
                    break;
                case Op::PASSWORD:
                    field->setPasswordEnabled(true);
                    break;
                case Op::SET:
                    // Sets the input without asking the delegate, so no insert entry is expected.
                    field->setString(op.text);
                    break;
            }
        }
        EXPECT_EQ(field->getString(), c.input);
        EXPECT_EQ(field->shown(), c.shown);
        EXPECT_EQ(field->getCursorPosition(), c.cursor);
        EXPECT_EQ(field->isAttachedWithIME(), c.attached);
        // attachAnswer starts false, so a case without an ATTACH step would fail here unless it
        // refuses attaching.
        EXPECT_EQ(attachAnswer, !c.refusals.refuseAttach);
        EXPECT_EQ(view()->keyboardOpen, c.attached);
        // Has to come before the detach below, which can add another "detach?" to the log.
        EXPECT_EQ(delegate.calls, c.calls);
        // Lay the shown text out: the marker and any bytes must be safe.
        field->getContentSize();
        // The dispatcher is shared, so no field may stay attached for the next case. A delegate
        // with refuseDetach vetoes this first call; once it is removed, the second call has nobody
        // to refuse it. Removing it also matters because the delegate ends with this iteration
        // while the autoreleased field may not.
        field->detachWithIME();
        field->setDelegate(nullptr);
        field->detachWithIME();
    }
}

TEST_F(TextFieldTTFTest, PlaceholderColourAndPasswordSymbol) {
    Field* field = makeField(nullptr);
    EXPECT_EQ(field->shown(), "type");
    EXPECT_EQ(field->getColor(), Color3B(127, 127, 127));
    // Set while the placeholder is showing, the colour is only stored; it takes effect when
    // setString() below gives the field real text.
    field->setTextColor(Color4B(255, 0, 0, 255));
    EXPECT_EQ(field->getColor(), Color3B(127, 127, 127));  // the placeholder keeps its colour
    field->setString("ab");
    EXPECT_EQ(field->getColor(), Color3B(255, 0, 0));
    EXPECT_EQ(field->getCharacterCount(), 2u);

    field->setPasswordEnabled(true);
    // An empty symbol is ignored and the bullet stays, so a password can't become invisible.
    field->setPasswordStyleText("");
    EXPECT_EQ(field->getPasswordStyleText(), "\xe2\x80\xa2");
    field->setPasswordStyleText("*");
    EXPECT_EQ(field->shown(), "**");
    EXPECT_EQ(field->getString(), "ab");
}

// Steps update() by hand. Counting back from the -0.8 noted below, the timer stands at 0.4 after
// the first step and -0.2 after the second, so the cursor shows above zero and is hidden below it.
TEST_F(TextFieldTTFTest, TheCursorBlinksOncePerSecond) {
    Field* field = makeField(nullptr);
    field->setCursorEnabled(true);
    ASSERT_TRUE(field->attachWithIME());
    IMEDispatcher::sharedDispatcher()->dispatchInsertText("ab", 2);
    // Marker at index 2, its "|" at 3.
    field->update(0.6f);
    // The cursor is an ordinary letter sprite blinking through its opacity. The pointer is reused
    // across the updates because the text doesn't change between them.
    Sprite* cursor = field->getLetter(3);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->getOpacity(), 255);
    field->update(0.6f);
    EXPECT_EQ(cursor->getOpacity(), 0);
    field->update(0.6f);  // -0.8 wraps to 0.5
    EXPECT_EQ(cursor->getOpacity(), 255);
    field->detachWithIME();
}

TEST_F(TextFieldTTFTest, TappingPutsTheCursorOnTheLetterUnderThePoint) {
    // The field at (10, 10): letter k spans x 21 + 10k .. 29 + 10k on screen
    // (the first at 11 .. 19), y 12 .. 28; the field is 40 x 20.
    Field* field = makeField(nullptr);
    // Puts the field's bottom-left corner at its position, which the screen coordinates below
    // depend on.
    field->setAnchorPoint(Vec2::ZERO);
    field->setPosition(10, 10);
    field->setCursorEnabled(true);
    ASSERT_TRUE(field->attachWithIME());
    IMEDispatcher::sharedDispatcher()->dispatchInsertText("abcd", 4);
    Camera* camera = Camera::create();

    // x 25 falls on the second letter, b, and the cursor goes in front of it, at 1.
    field->setCursorFromPoint(Vec2(25, 20), camera);
    EXPECT_EQ(field->getCursorPosition(), 1u);
    EXPECT_EQ(field->shown(), "a\b|bcd");
    // On the field above the letters: after the last one.
    field->setCursorFromPoint(Vec2(49.5f, 29.5f), camera);
    EXPECT_EQ(field->getCursorPosition(), 4u);
    // Moves the cursor back to 1 first, so that the next tap, outside the field, can be seen to
    // leave it alone rather than send it to the end at 4.
    field->setCursorFromPoint(Vec2(25, 20), camera);
    field->setCursorFromPoint(Vec2(60, 60), camera);
    EXPECT_EQ(field->getCursorPosition(), 1u);
    EXPECT_TRUE(field->isAttachedWithIME());
    field->detachWithIME();
}

}  // namespace
}  // namespace cairn
