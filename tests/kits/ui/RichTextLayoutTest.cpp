// Rich text formatting on DejaVu Sans: word and character breaks, rows and
// their spacing, both modes' sizes, alignment, images, link entries and
// their touches, url listeners, words split over elements drawn as one
// element draws them, and a golden of a formatted block.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "UITestSupport.h"
#include "platform/AppLifecycleTesting.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteFrameCache.h"
#include "text/Label.h"
#include "ui/RichText.h"

using namespace cairn;
using namespace cairn::ui;

namespace {

// Texts made by run() and widths measured by widthOf() share this font, so the wrapping limits and
// the expected breaks rest on the same glyph widths. A test builds a RichText from elements,
// formats it, and reads the result back from its protected children, as nodes by row or as
// bracketed strings. The touch tests then press on the boxes of those children, and the last tests
// compare rendered pixels.
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The defaults give white text of size 24 without style flags, so a test that is about breaks
// alone passes just the string.
RichElementText* run(const std::string& text, float size = 24, uint32_t flags = 0, const std::string& url = "",
                     const Color3B& color = Color3B::WHITE) {
    return RichElementText::create(0, color, 255, text, kFont, size, flags, url);
}

// A node with a size and nothing to draw, which gives exact extents that do not depend on font
// metrics.
Node* box(float w, float h) {
    Node* n = Node::create();
    n->setContentSize(Size(w, h));
    return n;
}

float midX(const Rect& r) { return r.origin.x + r.size.width / 2; }
float midY(const Rect& r) { return r.origin.y + r.size.height / 2; }

// A rich text in wrap mode of the given size.
RichText* wrapped(float w, float h) {
    RichText* r = RichText::create();
    // Turning this mode off is what makes the width a wrapping limit. While it is on, the rows
    // size the widget instead, as IgnoreSizeRowsSizeTheWidget shows.
    r->ignoreContentAdaptWithSize(false);
    r->setContentSize(Size(w, h));
    return r;
}

// Lays out a whole Label rather than adding up parts, because kerning can make a joined text
// differ from the sum of its pieces.
float widthOf(const std::string& text, float size = 24) {
    return Label::createWithTTF(text, kFont, size)->getContentSize().width;
}

// Renderers by row: the distinct y positions from the top, each row's
// nodes left to right.
std::vector<std::vector<Node*>> rowsOf(RichText* r) {
    std::vector<std::pair<float, std::vector<Node*>>> rows;
    for (Node* n : r->getProtectedChildren()) {
        const float y = n->getPosition().y;
        // Rows are told apart by exact float equality. This holds only while the renderers of one
        // row get the same y; a node placed slightly higher would count as a row of its own.
        auto it = std::find_if(rows.begin(), rows.end(), [y](const auto& row) { return row.first == y; });
        if (it == rows.end()) {
            rows.emplace_back(y, std::vector<Node*>());
            // The old end iterator is no longer valid after emplace_back, so it is set again to
            // the new last element.
            it = rows.end() - 1;
        }
        it->second.push_back(n);
    }
    // A larger y is higher up, so descending order gives the rows from top to bottom.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::vector<Node*>> out;
    for (auto& row : rows) {
        // Sorting by x makes the result independent of the order of the children. Nodes at the
        // same x have no fixed order.
        std::sort(row.second.begin(), row.second.end(),
                  [](Node* a, Node* b) { return a->getPosition().x < b->getPosition().x; });
        out.push_back(row.second);
    }
    return out;
}

// Brackets show where one piece ends and the next begins: labels "one" and "two" on a row give
// "[one][two]". Nodes that are not labels add nothing, so a row that holds just a box or an image
// becomes an empty string.
std::vector<std::string> rowTexts(RichText* r) {
    std::vector<std::string> out;
    for (const auto& row : rowsOf(r)) {
        std::string s;
        for (Node* n : row)
            if (auto* l = dynamic_cast<Label*>(n)) s += "[" + l->getString() + "]";
        out.push_back(s);
    }
    return out;
}

class RichTextLayoutTest : public uitest::UITest {};

TEST_F(RichTextLayoutTest, WordModeBreaksBeforeTheSpace) {
    // These checks pin down the font's metrics first: if the whole text fitted into 100, or one
    // word did not, the expected break would not follow.
    ASSERT_GT(widthOf("aaaa bbbb"), 100);
    ASSERT_LE(widthOf("aaaa"), 100);
    RichText* r = wrapped(100, 100);
    r->pushBackElement(run("aaaa bbbb"));
    r->formatText();
    // The space at the break is kept and opens the second row.
    EXPECT_EQ(rowTexts(r), (std::vector<std::string>{"[aaaa]", "[ bbbb]"}));
    EXPECT_FALSE(r->isFormatDirty());
}

// Over runs of several hundred characters every row takes as many words
// (or characters) as fit, and no more.
TEST_F(RichTextLayoutTest, LongRunsFillEveryRow) {
    std::string paragraph = "the quick brown fox jumps over a lazy dog";
    // Each pass doubles the text and adds five characters: 41 become 87, then 179, then 363, which
    // clears the check for more than 300.
    for (int i = 0; i < 3; ++i) paragraph += " and " + paragraph;
    ASSERT_GT(paragraph.size(), 300u);
    // Here 0 is the word mode and 1 the character mode.
    for (int mode : {0, 1}) {
        RichText* p = wrapped(100, 100);
        p->setWrapMode(static_cast<RichText::WrapMode>(mode));
        p->pushBackElement(run(paragraph, 16));
        // The box after the run marks where the text ended; its width of 30 identifies it below.
        p->pushBackElement(RichElementCustomNode::create(0, Color3B::WHITE, 255, box(30, 5)));
        p->formatText();
        std::vector<std::string> rows;
        // Strips the brackets, which works because the single run leaves one label on a row. An
        // empty string stands for a row that holds only the box, and it is passed through since
        // substr(1) on it would throw.
        for (const std::string& row : rowTexts(p)) rows.push_back(row.empty() ? row : row.substr(1, row.size() - 2));
        ASSERT_GT(rows.size(), 10u);
        std::string joined;
        for (size_t i = 0; i < rows.size(); ++i) {
            joined += rows[i];
            EXPECT_LE(widthOf(rows[i], 16), 100) << mode << ": " << rows[i];
            // The last row of text has nothing after it to draw from, so it need not be full.
            if (i + 1 == rows.size() || rows[i + 1].empty()) continue;
            const std::string& next = rows[i + 1];
            // The least that the next row could have given up: its leading space and first word in
            // word mode, one character otherwise. The search starts at 1 to step over the leading
            // space, so " fox jumps" gives " fox". If there is no further space, the whole row is
            // taken.
            const std::string more = mode == 0 ? next.substr(0, next.find(' ', 1)) : next.substr(0, 1);
            if (mode == 0) {
                EXPECT_EQ(next[0], ' ');
            }
            // With that piece added the row must overflow, which proves that it was filled as far
            // as possible.
            EXPECT_GT(widthOf(rows[i] + more, 16), 100) << mode << ": " << rows[i] << "|" << more;
        }
        // Nothing may be lost or doubled at a break, spaces included.
        EXPECT_EQ(joined, paragraph) << mode;
        // The node after the run starts where the last piece ends.
        const auto placed = rowsOf(p);
        const auto& last = placed.back();
        Node* tail = last.back();
        EXPECT_FLOAT_EQ(tail->getContentSize().width, 30) << mode;
        // When the box has wrapped to a row of its own there is no label before it to compare
        // with. Otherwise the label starts at x 0, so its width is the x at which the box must
        // begin.
        if (last.size() > 1) {
            EXPECT_FLOAT_EQ(tail->getPosition().x, last[last.size() - 2]->getContentSize().width) << mode;
        }
    }
}

TEST_F(RichTextLayoutTest, LongWordsAreSplitAtTheLongestFittingPrefix) {
    for (int mode : {0, 1}) {
        RichText* r = wrapped(100, 100);
        r->setWrapMode(static_cast<RichText::WrapMode>(mode));
        r->pushBackElement(run("abcdefghijklmnop"));
        r->formatText();
        std::vector<std::string> rows = rowTexts(r);
        ASSERT_GE(rows.size(), 2u) << mode;
        std::string joined;
        for (const std::string& row : rows) joined += row.substr(1, row.size() - 2);
        EXPECT_EQ(joined, "abcdefghijklmnop") << mode;
        // The first row has to be the longest prefix that fits: its own width is within 100, and
        // the prefix one letter longer is not. A single word wider than the row is cut this way in
        // word mode too.
        const std::string first = rows[0].substr(1, rows[0].size() - 2);
        EXPECT_LE(widthOf(first), 100) << mode;
        EXPECT_GT(widthOf(std::string("abcdefghijklmnop").substr(0, first.size() + 1)), 100) << mode;
    }
}

// A run that starts with a space is a word of its own: when it does not fit
// the rest of a row it starts the next row whole, instead of leaving its
// first letters behind past the row's end.
TEST_F(RichTextLayoutTest, ARunStartingWithASpaceGoesToTheNextRowWhole) {
    // The first row has room for " f" but not for " five", so splitting the run by letters would
    // leave an "f" behind. The extra 1 keeps the limit clear of rounding.
    const float width = widthOf("one two three four f") + 1;
    ASSERT_GT(widthOf("one two three four five"), width);
    RichText* r = wrapped(width, 100);
    r->pushBackElement(run("one two three four"));
    r->pushBackElement(run(" five"));
    r->pushBackElement(run(" six"));
    r->formatText();
    EXPECT_EQ(rowTexts(r), (std::vector<std::string>{"[one two three four]", "[ five][ six]"}));
    // The strings alone would not show a piece that sticks out, so the right edge of each row's
    // last node is checked as well.
    for (const auto& row : rowsOf(r)) {
        const Node* last = row.back();
        EXPECT_LE(last->getPosition().x + last->getContentSize().width, width);
    }
}

// So does a run after a piece that ended with a space: the word is whole on
// the next row.
TEST_F(RichTextLayoutTest, ARunAfterATrailingSpaceGoesToTheNextRowWhole) {
    const float width = widthOf("one two three four f") + 1;
    RichText* r = wrapped(width, 100);
    r->pushBackElement(run("one two three four "));
    r->pushBackElement(run("five"));
    r->pushBackElement(run(" six"));
    r->formatText();
    // Here the space belongs to the earlier run and stays on the first row, whereas a space that
    // opens a run moves down with its word.
    EXPECT_EQ(rowTexts(r), (std::vector<std::string>{"[one two three four ]", "[five][ six]"}));
}

TEST_F(RichTextLayoutTest, CharacterModeFillsRowsAcrossWords) {
    RichText* r = wrapped(100, 100);
    r->setWrapMode(RichText::WRAP_PER_CHAR);
    r->pushBackElement(run("aaaa bbbb"));
    r->formatText();
    std::vector<std::string> rows = rowTexts(r);
    ASSERT_EQ(rows.size(), 2u);
    const std::string first = rows[0].substr(1, rows[0].size() - 2);
    // "aaaa " is five characters, so a longer first row must have taken at least one "b". Word
    // mode would have stopped after "aaaa".
    EXPECT_GT(first.size(), 5u);
    EXPECT_LE(widthOf(first), 100);
    EXPECT_GT(widthOf(std::string("aaaa bbbb").substr(0, first.size() + 1)), 100);
}

TEST_F(RichTextLayoutTest, NoRoomAtAllStillPlacesOneCharacterARow) {
    for (int mode : {0, 1}) {
        // No character fits into a width of 0. Placing one on each row anyway is what lets the
        // formatting advance and end, and the space gets a row like the letters.
        RichText* r = wrapped(0, 100);
        r->setWrapMode(static_cast<RichText::WrapMode>(mode));
        r->pushBackElement(run("ab c"));
        r->formatText();
        EXPECT_EQ(rowTexts(r), (std::vector<std::string>{"[a]", "[b]", "[ ]", "[c]"})) << mode;
    }
}

TEST_F(RichTextLayoutTest, WrapRowsStackFromTheTopWithVerticalSpace) {
    RichText* r = wrapped(200, 100);
    r->setVerticalSpace(5);
    Node* a = box(10, 20);
    Node* b = box(10, 30);
    r->pushBackElement(RichElementCustomNode::create(0, Color3B::WHITE, 255, a));
    r->pushBackElement(RichElementNewLine::create(0, Color3B::WHITE, 255));
    r->pushBackElement(RichElementCustomNode::create(0, Color3B::WHITE, 255, b));
    // Asking for the real size formats the text, so there is no formatText() call. The first row
    // takes 20 + 5 from the height of 100 and puts its box at 75; the second takes 30 + 5 and puts
    // its box at 40. The real height is 25 + 35 = 60, while the content size stays as it was set.
    Size real = r->xxgetRealSize();
    EXPECT_FLOAT_EQ(a->getPosition().y, 75);
    EXPECT_FLOAT_EQ(b->getPosition().y, 40);
    EXPECT_FLOAT_EQ(real.height, 60);
    EXPECT_FLOAT_EQ(real.width, 10);
    EXPECT_TRUE(r->getContentSize().equals(Size(200, 100)));
    // The node given to the element is itself the renderer and becomes a child of the rich text;
    // it is not copied.
    EXPECT_EQ(a->getParent(), r);
    EXPECT_EQ(a->getLocalZOrder(), 1);
}

TEST_F(RichTextLayoutTest, IgnoreSizeRowsSizeTheWidget) {
    RichText* r = RichText::create();
    ASSERT_TRUE(r->isIgnoreContentAdaptWithSize());
    Node* a = box(50, 10);
    Node* b = box(80, 20);
    r->pushBackElement(RichElementCustomNode::create(0, Color3B::WHITE, 255, a));
    r->pushBackElement(RichElementNewLine::create(0, Color3B::WHITE, 255));
    r->pushBackElement(RichElementCustomNode::create(0, Color3B::WHITE, 255, b));
    Size real = r->xxgetRealSize();
    // The content width adds up the rows, 50 + 80 = 130, while the real width is that of the wider
    // row, 80. Both heights are 10 + 20 = 30. The first row stays at y 0 and the second goes down
    // by the first row's height to -10, so rows here run below zero.
    EXPECT_TRUE(r->getContentSize().equals(Size(130, 30)));
    EXPECT_TRUE(real.equals(Size(80, 30)));
    EXPECT_FLOAT_EQ(a->getPosition().y, 0);
    EXPECT_FLOAT_EQ(b->getPosition().y, -10);
}

TEST_F(RichTextLayoutTest, RightAlignmentTrimsTheRowEnd) {
    RichText* r = wrapped(200, 100);
    r->setHorizontalAlignment(RichText::RIGHT);
    r->pushBackElement(run("abc "));
    r->formatText();
    ASSERT_EQ(r->getProtectedChildren().size(), 1);
    auto* label = dynamic_cast<Label*>(r->getProtectedChildren().at(0));
    ASSERT_NE(label, nullptr);
    // The space is cut from the label's string, so the last visible letter, and not a blank, meets
    // the right edge at 200.
    EXPECT_EQ(label->getString(), "abc");
    EXPECT_FLOAT_EQ(label->getPosition().x, 200 - widthOf("abc"));

    r->setHorizontalAlignment(RichText::CENTER);
    r->formatText();
    // Looked up again, because formatting may have replaced the renderers and left the old pointer
    // stale.
    label = dynamic_cast<Label*>(r->getProtectedChildren().at(0));
    EXPECT_FLOAT_EQ(label->getPosition().x, (200 - widthOf("abc")) / 2);
}

TEST_F(RichTextLayoutTest, MaxLineWidthWrapsEachLabelInIgnoreSizeOnly) {
    RichText* r = RichText::create();
    r->pushBackElement(run("one two three four five six"));
    r->setMaxLineWidth(150);
    // The label can be read without a formatText() call because setMaxLineWidth() has already
    // brought the text up to date.
    auto* label = dynamic_cast<Label*>(r->getProtectedChildren().at(0));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->getDimensions().equals(Size(150, 0)));
    EXPECT_LE(r->xxgetRealSize().width, 150);

    RichText* w = wrapped(400, 100);
    w->pushBackElement(run("one two"));
    w->setMaxLineWidth(150);
    label = dynamic_cast<Label*>(w->getProtectedChildren().at(0));
    // In wrap mode the rich text breaks the rows itself, so its labels carry no width limit of
    // their own.
    EXPECT_TRUE(label->getDimensions().equals(Size(0, 0)));
}

TEST_F(RichTextLayoutTest, ImagesAreSizedAndBrokenLikeNodes) {
    // Wider than the row: the first row stays empty.
    RichText* r = wrapped(100, 100);
    r->setVerticalSpace(5);
    RichElementImage* wide = RichElementImage::create(0, Color3B::WHITE, 255, fixture("square40.png"));
    // Only the width is set, so the height remains the image's own 40.
    wide->setWidth(150);
    r->pushBackElement(wide);
    r->formatText();
    ASSERT_EQ(r->getProtectedChildren().size(), 1);
    Node* sprite = r->getProtectedChildren().at(0);
    EXPECT_TRUE(sprite->getContentSize().equals(Size(150, 40)));
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 1);
    // At 150 the image does not fit even an empty row of 100, so it goes on to the second. The
    // empty first row still costs its vertical space of 5, which leaves 100 - 5 - 45 = 50.
    EXPECT_FLOAT_EQ(sprite->getPosition().y, 100 - 5 - (40 + 5));

    // Ignore-size mode: the content size alone carries the asked size.
    RichText* ignoring = RichText::create();
    RichElementImage* image = RichElementImage::create(0, Color3B::WHITE, 255, fixture("square40.png"));
    image->setWidth(80);
    ignoring->pushBackElement(image);
    ignoring->formatText();
    sprite = ignoring->getProtectedChildren().at(0);
    EXPECT_TRUE(sprite->getContentSize().equals(Size(80, 40)));
    // A scale on top of the content size would show here: 80 doubled again would be 160.
    EXPECT_FLOAT_EQ(sprite->getBoundingBox().size.width, 80);

    // Sprite frames are frames in both modes; a missing image is skipped.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(fixture("ui_sheet.plist"));
    RichText* frames = wrapped(200, 100);
    // The closing 1 makes the name that of a sprite frame; the next element leaves it out and
    // names a file.
    frames->pushBackElement(RichElementImage::create(0, Color3B::WHITE, 255, "ui_trimmed.png", "", 1));
    frames->pushBackElement(RichElementImage::create(0, Color3B::WHITE, 255, "missing.png"));
    frames->formatText();
    ASSERT_EQ(frames->getProtectedChildren().size(), 1);
    EXPECT_TRUE(frames->getProtectedChildren().at(0)->getContentSize().equals(Size(60, 40)));
}

TEST_F(RichTextLayoutTest, UrlListenersOnlyWhereThereIsAUrl) {
    RichText* r = wrapped(60, 100);
    r->pushBackElement(RichElementImage::create(0, Color3B::WHITE, 255, fixture("square40.png")));
    r->pushBackElement(RichElementImage::create(0, Color3B::WHITE, 255, fixture("square40.png"), "http://x"));
    r->pushBackElement(run("linked text", 24, RichElementText::URL_FLAG, "http://y"));
    r->formatText();
    std::vector<std::string> urls;
    // The indexes below rely on the children keeping the order of the elements: 0 is the plain
    // image, 1 the linked image, and the pieces of text follow. At least four children means that
    // the text was split, so a piece after the first is checked as well.
    for (Node* n : r->getProtectedChildren()) {
        auto* c = dynamic_cast<ListenerComponent*>(n->getComponent(ListenerComponent::COMPONENT_NAME));
        urls.push_back(c ? c->getUrl() : "-");
    }
    // Every piece of the wrapped run listens.
    ASSERT_GE(urls.size(), 4u);
    EXPECT_EQ(urls[0], "-");
    EXPECT_EQ(urls[1], "http://x");
    for (size_t i = 2; i < urls.size(); ++i) EXPECT_EQ(urls[i], "http://y");
}

TEST_F(RichTextLayoutTest, WrappedLinksHaveAnEntryOnTheirFirstPiece) {
    RichText* r = wrapped(60, 100);
    RichElementText* link = run("aaa bbb ccc");
    link->setLinkCallBack([](const std::string&) {}, "p");
    r->pushBackElement(link);
    r->formatText();
    const auto rows = rowsOf(r);
    ASSERT_EQ(rows.size(), 3u);
    // Three rows but a single entry: it belongs to the first piece, and the pieces on later rows
    // add none.
    ASSERT_EQ(r->getLinkEntries().size(), 1u);
    EXPECT_EQ(r->getLinkEntries()[0]->renderer, rows[0][0]);
    EXPECT_EQ(r->getLinkEntries()[0]->parameter, "p");
}

// Sends opened addresses to a hook that records them and reports success, so a test can read what
// would have been opened.
class RichTextTouchTest : public RichTextLayoutTest {
protected:
    void SetUp() override {
        RichTextLayoutTest::SetUp();
        os::AppLifecycleTesting::setOpenURLHook([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // The hook captures this fixture, so it has to be removed before the fixture is destroyed.
        os::AppLifecycleTesting::setOpenURLHook(nullptr);
        RichTextLayoutTest::TearDown();
    }
    // Puts the rich text at the origin of a running scene.
    void show(RichText* r) {
        // Anchor and position at zero make the rich text's own coordinates match those of the
        // scene, so a renderer's bounding box can be used directly as a place to touch.
        r->setAnchorPoint(Vec2::ZERO);
        r->setPosition(0, 0);
        render(r);
    }
    std::vector<std::string> opened;
};

TEST_F(RichTextTouchTest, LinkTouchesEndWhereTheyEnd) {
    RichText* r = RichText::create();
    std::vector<std::string> calls;
    RichElementText* one = run("one", 20);
    one->setLinkCallBack([&](const std::string& p) { calls.push_back("1:" + p); }, "a");
    RichElementText* two = run("two", 20);
    two->setLinkCallBack([&](const std::string& p) { calls.push_back("2:" + p); }, "b");
    r->pushBackElement(one);
    r->pushBackElement(two);
    r->setTouchEnabled(true);
    show(r);
    ASSERT_EQ(r->getLinkEntries().size(), 2u);
    const Rect first = r->getLinkEntries()[0]->renderer->getBoundingBox();
    const Rect second = r->getLinkEntries()[1]->renderer->getBoundingBox();
    const float y = midY(first);
    // The first argument is the touch phase, 0 to begin and 2 to end. The touch begins on the
    // first link and ends on the second, and the link under its end is the one called.
    touch(0, midX(first), y);
    touch(2, midX(second), y);
    EXPECT_EQ(calls, std::vector<std::string>{"2:b"});

    // A touch that starts off every link is not taken.
    calls.clear();
    touch(0, second.getMaxX() + 10, y);
    touch(2, midX(first), y);
    EXPECT_TRUE(calls.empty());
}

TEST_F(RichTextTouchTest, LinkCallbacksMayChangeTheText) {
    RichText* r = RichText::create();
    RichElementText* one = run("one", 20);
    one->setLinkCallBack(
        [r](const std::string&) {
            // The callback removes the element that holds it and formats again, which drops the
            // link entry being handled. The touch code must therefore not rely on either once the
            // callback has run.
            r->removeElement(0);
            r->pushBackElement(run("other", 20));
            r->formatText();
        },
        "");
    r->pushBackElement(one);
    r->setTouchEnabled(true);
    show(r);
    const Rect area = r->getLinkEntries()[0]->renderer->getBoundingBox();
    touch(0, midX(area), midY(area));
    touch(2, midX(area), midY(area));
    // The new text has no link, so an empty list shows that the callback ran and its text was
    // formatted.
    EXPECT_TRUE(r->getLinkEntries().empty());
}

TEST_F(RichTextTouchTest, UrlListenerHearsEveryEndedTouchInside) {
    Node* target = box(40, 40);
    std::vector<std::string> urls;
    ListenerComponent* c = ListenerComponent::create(target, "u", [&](const std::string& u) { urls.push_back(u); });
    ASSERT_NE(c, nullptr);
    target->addComponent(c);
    target->setPosition(10, 10);
    render(target);
    GLView* view = director->getOpenGLView();
    // The target covers 10 to 50 on both axes, so the touches at (20, 20) and (30, 30) are inside
    // and the one at (100, 20) is not: three touches give two calls. The y values passed to the
    // view count from the top, hence the subtraction from 128.
    intptr_t ids[3] = {1, 2, 3};
    float xs[3] = {20, 30, 100};
    float ys[3] = {128 - 20.0f, 128 - 30.0f, 128 - 20.0f};
    view->handleTouchesBegin(3, ids, xs, ys);
    view->handleTouchesEnd(3, ids, xs, ys);
    EXPECT_EQ(urls, (std::vector<std::string>{"u", "u"}));
}

TEST_F(RichTextTouchTest, MarkupLinksOpenOnlyWebPages) {
    RichText* r = RichText::createWithXML("<a href=\"javascript:steal()\">bad</a><br/><a href=\"https://ok\">good</a>");
    ASSERT_NE(r, nullptr);
    r->ignoreContentAdaptWithSize(false);
    r->setContentSize(Size(120, 100));
    show(r);
    std::vector<Rect> boxes;
    // The line break puts each link on its own row with one renderer, so the first box is the
    // javascript link and the second the https one.
    for (Node* n : r->getProtectedChildren()) boxes.push_back(n->getBoundingBox());
    ASSERT_EQ(boxes.size(), 2u);
    // The capture has to be in place before the touches, since the refusal is logged when the link
    // is pressed and not when the markup is read.
    test::LogCapture log;
    for (const Rect& b : boxes) {
        touch(0, midX(b), midY(b));
        touch(2, midX(b), midY(b));
    }
    EXPECT_EQ(opened, std::vector<std::string>{"https://ok"});
    EXPECT_TRUE(log.contains("scheme \"javascript\""));
}

namespace spaces {

// The columns that hold ink, as runs separated by more than two empty
// columns: in one row of text, its words (and the letters that stand apart).
std::vector<std::pair<int, int>> inkRunsOf(const test::Pixels& p) {
    std::vector<std::pair<int, int>> runs;
    // Starting at 3 makes the first inked column open a run. With 0 it would reach for runs.back()
    // while the list is still empty.
    int gap = 3;
    for (int x = 0; x < p.width; ++x) {
        bool ink = false;
        for (int y = 0; y < p.height && !ink; ++y) {
            const uint8_t* c = p.at(x, y);
            // A channel above 40 counts as ink, so faint edge pixels are passed over. This needs
            // light text on a dark background.
            ink = c[0] > 40 || c[1] > 40 || c[2] > 40;
        }
        if (!ink) {
            ++gap;
            continue;
        }
        // One or two empty columns stay inside a run, and three begin a new one: ink at columns 5,
        // 6, 9 and 13 gives the runs 5 to 9 and 13 to 13.
        if (gap > 2)
            runs.emplace_back(x, x);
        else
            runs.back().second = x;
        gap = 0;
    }
    return runs;
}

struct Case {
    const char* name;
    std::function<RichText*()> one;     // the words in one element
    std::function<RichText*()> pieces;  // the same words over several
    // Drawn alike pixel for pixel; otherwise (a system font, whose pieces
    // are textures of whole pixels) the ink begins and ends within a pixel.
    bool exact;
};

}  // namespace spaces

// Words drawn from several elements sit where one element puts them: a
// trailing space keeps its advance before the next piece, and a run that
// starts at a space breaks as the one element breaks there.
TEST_F(RichTextLayoutTest, WordsOverSeveralElementsAreDrawnAsOneElementDrawsThem) {
    const float small = 14;
    auto texts = [small](float width, std::vector<std::string> parts) {
        // The captures are copies because the returned function is called after width and parts
        // have gone out of scope.
        return [small, width, parts]() {
            RichText* r = RichText::create();
            // A width of 0 selects ignore-size mode; a positive one gives a wrapped block 120
            // high.
            if (width > 0) {
                r->ignoreContentAdaptWithSize(false);
                r->setContentSize(Size(width, 120));
                r->setPosition(2, 2);
            } else {
                r->setPosition(2, 60);
            }
            r->setAnchorPoint(Vec2::ZERO);
            for (const std::string& part : parts) r->pushBackElement(run(part, small));
            return r;
        };
    };
    auto markup = [](const std::string& xml) {
        return [xml]() {
            ValueMap defaults;
            // Only a size is given and no font, so this case draws with the default font and is
            // compared within a pixel.
            defaults[RichText::KEY_FONT_SIZE] = 20.0f;
            RichText* r = RichText::createWithXML(xml, defaults);
            // A null result is handed on for the ASSERT_NE in the loop to report.
            if (r) {
                r->setAnchorPoint(Vec2::ZERO);
                r->setPosition(2, 60);
            }
            return r;
        };
    };
    // Ends the row between the first letter of "four" and the rest, so a run broken inside that
    // word would change the pixels.
    const float rowEnd = widthOf("one two three f", small) + 1;
    ASSERT_GT(widthOf("one two three four", small), rowEnd);
    const std::vector<spaces::Case> cases = {
        {"a trailing space, ignore size", texts(0, {"Take all"}), texts(0, {"Take ", "all"}), true},
        {"a trailing space, fixed width", texts(120, {"Take all"}), texts(120, {"Take ", "all"}), true},
        {"a run starting with a space at a row's end", texts(rowEnd, {"one two three four five"}),
         texts(rowEnd, {"one two three", " four", " five"}), true},
        {"a long word after a space still split", texts(100, {"one abcdefghijklmnopqrstuvwxyz"}),
         texts(100, {"one", " abcdefghijklmnopqrstuvwxyz"}), true},
        {"a long word over two elements still split", texts(100, {"abcdefghijklmnopqrstuvwxyz"}),
         texts(100, {"ab", "cdefghijklmnopqrstuvwxyz"}), true},
        {"markup with a tag after a space", markup("Take all coins"),
         markup("Take <font color='#FFD23C'>all</font> coins"), false},
    };
    for (const spaces::Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each is made just before its frame, whose end lets go of it.
        RichText* one = c.one();
        ASSERT_NE(one, nullptr);
        const test::Pixels expected = render(one);
        RichText* pieces = c.pieces();
        ASSERT_NE(pieces, nullptr);
        const test::Pixels actual = render(pieces);
        const auto runs = spaces::inkRunsOf(expected);
        // Without this check two blank frames would count as equal.
        ASSERT_FALSE(runs.empty());
        if (c.exact) {
            EXPECT_TRUE(actual.rgba == expected.rgba);
            continue;
        }
        const auto got = spaces::inkRunsOf(actual);
        // The counts must agree first, as the loop reads both lists with the same index.
        ASSERT_EQ(got.size(), runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            // Each edge may move by one pixel either way: a run from 10 to 30 still passes as 11
            // to 29.
            EXPECT_NEAR(got[i].first, runs[i].first, 1) << "run " << i;
            EXPECT_NEAR(got[i].second, runs[i].second, 1) << "run " << i;
        }
    }
}

TEST_F(RichTextLayoutTest, FormattedBlockMatchesTheGolden) {
    RichText* r = wrapped(120, 120);
    r->setHorizontalAlignment(RichText::CENTER);
    r->setVerticalSpace(2);
    r->pushBackElement(run("Big ", 22, 0, "", Color3B(255, 220, 0)));
    r->pushBackElement(run("small", 12, 0, "", Color3B(0, 200, 255)));
    // Ends the first row although there may be room left on it, so the underlined text starts a
    // row of its own.
    r->pushBackElement(RichElementNewLine::create(0, Color3B::WHITE, 255));
    r->pushBackElement(run("under", 16, RichElementText::UNDERLINE_FLAG, "", Color3B(255, 80, 80)));
    RichElementImage* image = RichElementImage::create(0, Color3B::WHITE, 255, fixture("square40.png"));
    // Both sides are set, which brings the 40 x 40 image down to 20 x 20.
    image->setWidth(20);
    image->setHeight(20);
    r->pushBackElement(image);
    r->pushBackElement(run("a centred row that wraps", 14, 0, "", Color3B(120, 255, 120)));
    r->setAnchorPoint(Vec2::ZERO);
    // An offset of 4 centres the 120 x 120 block in the 128 x 128 view, with the same margin on
    // each side.
    r->setPosition(4, 4);
    EXPECT_TRUE(test::matchesGolden("ui_richtext_block", render(r)));
}

}  // namespace
