// Rich text without layout: colour strings, the defaults and their link
// setters, the element list, url opening, and the markup turned into
// element lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "UITestSupport.h"
#include "platform/AppLifecycleTesting.h"
#include "ui/RichText.h"

using namespace cairn;
using namespace cairn::ui;

namespace {

// Colours are compared as text so that a failed expectation prints the three channels. The byte
// channels are promoted to int for %d, and the longest result, "255,255,255", has 11 characters
// and fits the buffer.
std::string rgb(const Color3B& c) {
    char buf[32];
    snprintf(buf, sizeof(buf), "%d,%d,%d", c.r, c.g, c.b);
    return buf;
}

// One line per element, enough to tell every field the markup sets.
std::string describe(RichElement* e) {
    // snprintf cuts a longer description at 511 characters instead of writing past the end.
    char buf[512];
    if (e->equalType(RichElement::Type::TEXT)) {
        // The cast is valid only because equalType() has just confirmed the kind. Flags are
        // printed in hex, so "flags=10" in the tests means bit 0x10, and %g writes a size of 12 as
        // "12" without trailing zeros. The strings returned by value stay alive until the snprintf
        // statement ends, so their c_str() pointers hold.
        auto* t = static_cast<RichElementText*>(e);
        snprintf(buf, sizeof(buf), "text '%s' %s %g %s flags=%x url=%s", t->getText().c_str(), t->getFontName().c_str(),
                 static_cast<double>(t->getFontSize()), rgb(t->getColor()).c_str(), t->getFlags(), t->getUrl().c_str());
    } else if (e->equalType(RichElement::Type::IMAGE)) {
        auto* i = static_cast<RichElementImage*>(e);
        snprintf(buf, sizeof(buf), "img %s kind=%d %dx%d %s url=%s", i->getFilePath().c_str(), i->getTextureType(),
                 i->getWidth(), i->getHeight(), rgb(i->getColor()).c_str(), i->getUrl().c_str());
    } else if (e->equalType(RichElement::Type::NEWLINE)) {
        snprintf(buf, sizeof(buf), "br %s", rgb(e->getColor()).c_str());
    } else {
        // What is neither text, image nor newline, such as a custom node, is told only by this
        // word.
        snprintf(buf, sizeof(buf), "node");
    }
    return buf;
}

// List order is kept, so comparing the result with an expected vector checks the number, order and
// content of the elements at once.
std::vector<std::string> describeAll(RichText* r) {
    std::vector<std::string> out;
    for (RichElement* e : r->getElements()) out.push_back(describe(e));
    return out;
}

class RichTextTest : public uitest::UITest {};

// The first character is dropped unread, which is why "x0000ff" works, and the cases accept 3, 6
// or 8 hex digits after it. With three, each digit is doubled: F gives FF = 255, 8 gives 88 = 136,
// 0 gives 0. With eight, the last pair is ignored. A wrong length ("red" leaves two characters,
// "#12345" five) or a character that is no hex digit, blanks and signs included, gives white.
TEST_F(RichTextTest, ColourStrings) {
    struct Case {
        const char* text;
        Color3B want;
    } cases[] = {
        {"#F80", Color3B(255, 136, 0)},
        {"#00ff00", Color3B(0, 255, 0)},
        {"#112233ff", Color3B(17, 34, 51)},
        {"red", Color3B::WHITE},
        {"", Color3B::WHITE},
        {"x0000ff", Color3B(0, 0, 255)},
        {"#gg0000", Color3B::WHITE},
        {"#12345", Color3B::WHITE},
        {"#1 2", Color3B::WHITE},
        {"#+f0000", Color3B::WHITE},
    };
    for (const Case& c : cases) EXPECT_EQ(rgb(RichText::color3BWithString(c.text)), rgb(c.want)) << c.text;
    // The way back writes lower case and two digits per channel, so 1 becomes "01".
    EXPECT_EQ(RichText::stringWithColor3B(Color3B(255, 136, 0)), "#ff8800");
    EXPECT_EQ(RichText::stringWithColor4B(Color4B(1, 2, 3, 4)), "#01020304");
}

// Underline and strikethrough exclude each other. Turning one on replaces the other, while turning
// one off leaves the other alone, so the first setAnchorTextDel(false) does not undo the
// underline.
TEST_F(RichTextTest, AnchorLineAndStyleKeepOneValueEach) {
    RichText* r = RichText::create();
    ASSERT_NE(r, nullptr);
    r->setAnchorTextUnderline(true);
    r->setAnchorTextDel(false);
    EXPECT_TRUE(r->isAnchorTextUnderlineEnabled());
    r->setAnchorTextDel(true);
    EXPECT_TRUE(r->isAnchorTextDelEnabled());
    EXPECT_FALSE(r->isAnchorTextUnderlineEnabled());

    // Disabling another style keeps the shadow but records its values.
    r->setAnchorTextShadow(true, Color3B(1, 2, 3), Size(4, 5), 6);
    r->setAnchorTextOutline(false, Color3B(9, 9, 9), 3);
    EXPECT_TRUE(r->isAnchorTextShadowEnabled());
    EXPECT_FALSE(r->isAnchorTextOutlineEnabled());
    EXPECT_EQ(rgb(r->getAnchorTextOutlineColor3B()), "9,9,9");
    EXPECT_EQ(r->getAnchorTextOutlineSize(), 3);
    EXPECT_EQ(rgb(r->getAnchorTextShadowColor3B()), "1,2,3");
    EXPECT_EQ(r->getAnchorTextShadowBlurRadius(), 6);
    // Switching off the style that is on does clear it, unlike the outline call above, which named
    // a style that was not on.
    r->setAnchorTextShadow(false);
    EXPECT_FALSE(r->isAnchorTextShadowEnabled());
}

TEST_F(RichTextTest, AbsentAnchorKeysFallBackAxisByAxis) {
    RichText* r = RichText::create();
    EXPECT_TRUE(r->getAnchorTextShadowOffset().equals(Size(2, -2)));
    EXPECT_EQ(r->getAnchorTextOutlineSize(), -1);
    EXPECT_EQ(r->getAnchorTextShadowBlurRadius(), 0);
    EXPECT_EQ(rgb(r->getAnchorTextGlowColor3B()), "0,0,0");
    ValueMap only;
    only[RichText::KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH] = "5";
    // Width and height have separate keys and are looked up one by one: the string "5" replaces
    // the 2, and the missing height keeps its -2.
    r->setDefaults(only);
    EXPECT_TRUE(r->getAnchorTextShadowOffset().equals(Size(5, -2)));
}

// A string is converted to the type that belongs to its key, so "1" is stored as the integer 1.
// Unknown keys are dropped, and a known key that the map leaves out, such as the font face, keeps
// its earlier value.
TEST_F(RichTextTest, SetDefaultsConvertsKnownKeysOnly) {
    RichText* r = RichText::create();
    ValueMap defaults;
    defaults[RichText::KEY_WRAP_MODE] = "1";
    defaults[RichText::KEY_FONT_SIZE] = "20.5";
    defaults[RichText::KEY_ANCHOR_TEXT_BOLD] = "true";
    defaults["KEY_URL"] = "ignored";
    defaults["other"] = 3;
    r->setDefaults(defaults);
    // The result is read here because getDefaults() is expected to come back empty even after the
    // call.
    const ValueMap& stored = r->storedDefaults();
    ASSERT_EQ(stored.at(RichText::KEY_WRAP_MODE).getType(), Value::Type::INTEGER);
    EXPECT_EQ(stored.at(RichText::KEY_WRAP_MODE).asInt(), 1);
    EXPECT_EQ(r->getWrapMode(), RichText::WRAP_PER_CHAR);
    EXPECT_FLOAT_EQ(r->getFontSize(), 20.5f);
    EXPECT_TRUE(r->isAnchorTextBoldEnabled());
    EXPECT_EQ(stored.count("KEY_URL"), 0u);
    EXPECT_EQ(stored.count("other"), 0u);
    EXPECT_EQ(r->getFontFace(), "Verdana");
    EXPECT_TRUE(r->getDefaults().empty());
}

TEST_F(RichTextTest, ElementListRefusesNullAndOutsideIndices) {
    RichText* r = RichText::create();
    // Formatting the empty list clears the dirty flag. Finding it still clear after the refused
    // calls proves that none of them asked for a new layout.
    r->formatText();
    RichElementNewLine* a = RichElementNewLine::create(1, Color3B::WHITE, 255);
    RichElementNewLine* b = RichElementNewLine::create(2, Color3B::WHITE, 255);
    test::LogCapture log;
    r->pushBackElement(nullptr);
    r->insertElement(nullptr, 0);
    r->insertElement(a, 1);
    // A literal 0 is exactly an int, so the overload taking an index wins over the one taking an
    // element pointer.
    r->removeElement(0);
    r->removeElement(-1);
    EXPECT_TRUE(r->getElements().empty());
    EXPECT_FALSE(r->isFormatDirty());
    EXPECT_TRUE(log.contains("RichText::insertElement: index 1 outside a list of 0"));
    EXPECT_TRUE(log.contains("RichText::removeElement: index 0"));

    r->pushBackElement(a);
    // Inserting b in front moves a to index 1, the index removed below.
    r->insertElement(b, 0);
    ASSERT_EQ(r->getElements().size(), 2);
    EXPECT_EQ(r->getElements().at(0), b);
    // One reference comes from create() and lasts until the autorelease pool is drained; the other
    // is the list's. Removal gives back only the list's, so a is still alive when it is passed to
    // removeElement() further down.
    EXPECT_EQ(a->getReferenceCount(), 2u);
    r->removeElement(1);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    // Clears the flag again, so that only the next call can account for the dirty state checked at
    // the end.
    r->formatText();
    // Removing an element that is not listed only marks the text dirty.
    r->removeElement(a);
    EXPECT_EQ(r->getElements().size(), 1);
    EXPECT_TRUE(r->isFormatDirty());
}

TEST_F(RichTextTest, CustomNodeElementsHoldTheirNode) {
    Node* node = Node::create();
    RichElementCustomNode* e = RichElementCustomNode::create(0, Color3B::WHITE, 255, node);
    // One reference is from create() and the second is the element's own, which keeps the node
    // alive as long as the element holds it.
    EXPECT_EQ(node->getReferenceCount(), 2u);
    // A balanced pair leaves the element's count, and with it the hold on the node, as it was.
    e->retain();
    e->release();
    EXPECT_NE(RichElementCustomNode::create(0, Color3B::WHITE, 255, nullptr), nullptr);
}

// Puts a recorder in place of the system's url opener, so that opened lists, in order, what would
// have been handed over. gtest builds a new fixture object for each test, so the list starts
// empty.
class RichTextUrlTest : public RichTextTest {
protected:
    void SetUp() override {
        RichTextTest::SetUp();
        os::AppLifecycleTesting::setOpenURLHook([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // The hook is set through a static function and its lambda captured this. It has to be
        // taken out before the fixture is destroyed, or a later call would write into a dead
        // object.
        os::AppLifecycleTesting::setOpenURLHook(nullptr);
        RichTextTest::TearDown();
    }
    std::vector<std::string> opened;
};

TEST_F(RichTextUrlTest, OnlyWebUrlsReachTheSystemWithoutAHandler) {
    RichText* r = RichText::create();
    test::LogCapture log;
    for (const char* url : {"http://a.example/x", "HTTPS://b.example", "javascript:alert(1)", "file:///etc/passwd", "",
                            "mailto:x@example.com", "http//no-colon", "sms:1"})
        r->openUrl(url);
    EXPECT_EQ(opened, (std::vector<std::string>{"http://a.example/x", "HTTPS://b.example"}));
    EXPECT_TRUE(log.contains("refused to open a url with scheme \"javascript\""));
    EXPECT_TRUE(log.contains("refused to open a url with scheme \"file\""));
    // Nothing of a url without a scheme reaches the log.
    EXPECT_FALSE(log.contains("no-colon"));

    // A handler of the game's own sees every url and the system none.
    std::vector<std::string> handled;
    // The scheme check belongs to the default path: a handler receives "javascript:x" unfiltered
    // and has to decide for itself what to act on. The vector is captured by reference, so it must
    // outlive the openUrl() calls made on r.
    r->setOpenUrlHandler([&](const std::string& url) { handled.push_back(url); });
    r->openUrl("javascript:x");
    EXPECT_EQ(handled, std::vector<std::string>{"javascript:x"});
    EXPECT_EQ(opened.size(), 2u);
}

// ---- markup ---------------------------------------------------------------------------

struct MarkupCase {
    const char* name;
    const char* markup;
    // Lines in the format of describe(), one per element in list order.
    std::vector<std::string> want;
};

// Styles lie on a stack, and </font> pops the top entry whatever pushed it. In the second case <b>
// pushes an entry and the bare <font> none, so </font> removes the bold one and z is plain. </b>
// then removes the entry with the defaults, and w falls back to "fonts/Marker Felt.ttf".
TEST_F(RichTextTest, MarkupBecomesElements) {
    // Font, size and colour of text that no tag has changed. Sizes multiply with the enclosing
    // one: two <small> give 12 x 0.8 x 0.8 = 7.68, and <big> gives 12 x 1.25 = 15.
    const char* V = "Verdana 12 255,255,255";
    // The flags in rest are combined bits: italics 1, bold 2, underline 4, strikethrough 8, link
    // 0x10, glow 0x80. <i><u> therefore reads 5 and <i><del> reads 9.
    auto text = [&](const std::string& t, const std::string& rest) { return "text '" + t + "' " + rest; };
    const MarkupCase cases[] = {
        {"plain", "Hello", {text("Hello", V) + " flags=0 url="}},
        {"font without attributes closes bold",
         "<b>x<font>y</font>z</b>w",
         {text("x", V) + " flags=2 url=", text("y", V) + " flags=2 url=", text("z", V) + " flags=0 url=",
          text("w", "fonts/Marker Felt.ttf 12 255,255,255") + " flags=0 url="}},
        {"small in small",
         "<small><small>t</small></small>",
         {text("t", "Verdana 7.68 255,255,255") + " flags=0 url="}},
        {"big", "<big>t</big>", {text("t", "Verdana 15 255,255,255") + " flags=0 url="}},
        {"link", "<a href=\"u\">L</a>", {text("L", "Verdana 12 0,0,255") + " flags=10 url=u"}},
        {"link without href", "<a>L</a>", {text("L", V) + " flags=0 url="}},
        {"font attributes",
         "<font face=\"F\" size=\"20\" color=\"#102030\">t</font>",
         {text("t", "F 20 16,32,48") + " flags=0 url="}},
        {"size not a number", "<font size=\"abc\">t</font>", {text("t", "Verdana 0 255,255,255") + " flags=0 url="}},
        {"lines and slants",
         "<i><u>a</u><del>b</del></i>",
         {text("a", V) + " flags=5 url=", text("b", V) + " flags=9 url="}},
        {"glow", "<glow color=\"#00ff00\">g</glow>", {text("g", V) + " flags=80 url="}},
        {"image sizes", "<img src=\"p.png\" width=\"-5\" height=\"7\"/>", {"img p.png kind=0 -1x7 255,255,255 url="}},
        {"image frame", "<img src=\"f.png\" type=\"1\"/>", {"img f.png kind=1 -1x-1 255,255,255 url="}},
        {"image without src pushes nothing", "<img width=\"10\"/>t", {text("t", V) + " flags=0 url="}},
        {"image in link and colour",
         "<font color=\"#00ff00\"><a href=\"u\"><img src=\"p.png\"/></a></font>",
         {"img p.png kind=0 -1x-1 0,0,255 url=u"}},
        {"br is case-sensitive",
         "a<br/>b<BR/>c",
         {text("a", V) + " flags=0 url=", "br 255,255,255",
          text("b", V) + " flags=0 url=", text("c", V) + " flags=0 url="}},
        {"unknown tags keep the style", "<b><blink>t</blink></b>", {text("t", V) + " flags=2 url="}},
        {"entities", "a &amp; &lt;b&gt;", {text("a & <b>", V) + " flags=0 url="}},
    };
    // For images, -1 stands for a size that was not given, and a negative width is treated alike:
    // "-5" becomes -1 while "7" is kept. The image inside the link is blue, not green, because the
    // link's entry lies above the font's. An <a> without href changes neither colour nor flags.
    for (const MarkupCase& c : cases) {
        RichText* r = RichText::createWithXML(c.markup);
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(describeAll(r), c.want) << c.name;
        // Parsing only fills the list; the layout is still to be built.
        EXPECT_TRUE(r->isFormatDirty()) << c.name;
    }
}

TEST_F(RichTextTest, LinkStyleComesFromTheDefaultsAtParseTime) {
    RichText* r = RichText::create();
    // These settings come before the markup is read, because the link element takes its flags from
    // them during the parse. The underline and bold bits join the url bit.
    r->setAnchorTextUnderline(true);
    r->setAnchorTextBold(true);
    ASSERT_TRUE(r->initWithXML("<a href=\"u\">L</a>"));
    ASSERT_EQ(r->getElements().size(), 1);
    auto* t = static_cast<RichElementText*>(r->getElements().at(0));
    EXPECT_EQ(t->getFlags(), static_cast<uint32_t>(RichElementText::URL_FLAG | RichElementText::UNDERLINE_FLAG |
                                                   RichElementText::BOLD_FLAG));
    // A second parse appends after what is there.
    ASSERT_TRUE(r->initWithXML("more"));
    EXPECT_EQ(r->getElements().size(), 2);
}

TEST_F(RichTextTest, EffectsTakeTheirValuesFromTheTopmostStyle) {
    // The first text lies under two entries. The shadow entry on top says nothing about an
    // outline, so the red and the size 2 come from the outline entry beneath it, while the bare
    // <shadow> supplies black and no blur.
    RichText* r = RichText::createWithXML(
        "<outline color=\"#ff0000\" size=\"2\"><shadow>s</shadow></outline>"
        "<shadow color=\"#0000ff\" offsetWidth=\"3\" offsetHeight=\"-4\" blurRadius=\"1\">t</shadow>"
        "<shadow offsetWidth=\"3\">w</shadow>");
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->getElements().size(), 3);
    auto* s = static_cast<RichElementText*>(r->getElements().at(0));
    EXPECT_EQ(s->getFlags(), static_cast<uint32_t>(RichElementText::OUTLINE_FLAG | RichElementText::SHADOW_FLAG));
    EXPECT_EQ(rgb(s->getOutlineColor()), "255,0,0");
    EXPECT_EQ(s->getOutlineSize(), 2);
    EXPECT_EQ(rgb(s->getShadowColor()), "0,0,0");
    EXPECT_EQ(s->getShadowBlurRadius(), 0);
    auto* t = static_cast<RichElementText*>(r->getElements().at(1));
    EXPECT_EQ(rgb(t->getShadowColor()), "0,0,255");
    EXPECT_TRUE(t->getShadowOffset().equals(Size(3, -4)));
    EXPECT_EQ(t->getShadowBlurRadius(), 1);
    // Both offsets are needed: one alone keeps the entry's own.
    auto* w = static_cast<RichElementText*>(r->getElements().at(2));
    // The zero offset also shows that the (2, -2) fallback of link shadows plays no part for the
    // <shadow> tag.
    EXPECT_TRUE(w->getShadowOffset().equals(Size(0, 0)));
}

TEST_F(RichTextTest, SyntaxErrorsKeepWhatCameBefore) {
    RichText* r = RichText::create();
    test::LogCapture log;
    // Elements are added while the parser runs. When the missing </b> is noticed at the end, both
    // texts are already listed and nothing is rolled back.
    EXPECT_FALSE(r->initWithXML("ok<b>x"));
    EXPECT_EQ(describeAll(r), (std::vector<std::string>{"text 'ok' Verdana 12 255,255,255 flags=0 url=",
                                                        "text 'x' Verdana 12 255,255,255 flags=2 url="}));
    // The factory returns no object for the same kind of error. A caller who wants the readable
    // part has to use create() and initWithXML() separately, as above.
    EXPECT_EQ(RichText::createWithXML("<b>x"), nullptr);
    EXPECT_EQ(RichText::createWithXML("a<b c=>d</b>"), nullptr);
}

TEST_F(RichTextTest, DefaultsWithMarkupCharactersStillParse) {
    ValueMap defaults;
    // Quotes, angle brackets and the ampersand have a meaning in XML, so the face must come back
    // unchanged and must not break the parse.
    defaults[RichText::KEY_FONT_FACE] = "My \"Font\" <&'>";
    // Six characters follow the #, so the length is right, but the quote is no hex digit and the
    // colour becomes white.
    defaults[RichText::KEY_FONT_COLOR_STRING] = "#ff\"000";
    RichText* r = RichText::createWithXML("t", defaults);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->getElements().size(), 1);
    auto* t = static_cast<RichElementText*>(r->getElements().at(0));
    EXPECT_EQ(t->getFontName(), "My \"Font\" <&'>");
    EXPECT_EQ(rgb(t->getColor()), "255,255,255");
}

TEST_F(RichTextTest, SurplusClosingsEmptyTheStackHarmlessly) {
    // Attribute-less fonts push nothing but pop on closing: 25 of them pop
    // the wrapper and all 20 neutral entries, then find the stack empty.
    std::string markup;
    // Openings and closings balance, so the XML is well formed and only the style stack runs out:
    // of 25 pops, 1 takes the wrapper, 20 the neutral entries, and the last 4 find nothing.
    for (int i = 0; i < 25; ++i) markup += "<font>";
    markup += "x";
    for (int i = 0; i < 25; ++i) markup += "</font>";
    RichText* r = RichText::createWithXML(markup + "z");
    ASSERT_NE(r, nullptr);
    // x still has the wrapper's Verdana, since the openings pushed nothing. z is read with the
    // stack empty and looks the same as text under a neutral entry.
    EXPECT_EQ(describeAll(r), (std::vector<std::string>{"text 'x' Verdana 12 255,255,255 flags=0 url=",
                                                        "text 'z' fonts/Marker Felt.ttf 12 255,255,255 flags=0 url="}));
}

}  // namespace
