// The label widgets: Text's font kinds, fitting, touch scale, effects and
// line counts; the character-map text over the digit cells; the
// bitmap-font text.
#include <gtest/gtest.h>

#include <string>

#include "GeometryMatch.h"
#include "UITestSupport.h"
#include "text/Label.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"

using namespace cairn;
using namespace cairn::ui;

namespace {

// The tests that use this font need it installed at this path. Without the file, Text falls back
// to a system font, as the first test shows, and the checks on type and glow fail.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The line count a label keeps for its underline and strike-through, read
// without the recount that getStringNumLines makes.
struct LabelLines : Label {
    // Naming the member through the derived class gives access to it, yet the result is a pointer
    // to a member of Label. It can therefore be applied to any Label without casting it to
    // LabelLines.
    static int of(Label* l) { return l->*(&LabelLines::_numberOfLines); }
};

class TextWidgetsTest : public uitest::UITest {};

TEST_F(TextWidgetsTest, FontKindFollowsWhetherTheFileExists) {
    Text* missing = Text::create("hi", "NoSuchFont.ttf", 20);
    EXPECT_EQ(missing->getType(), Text::Type::SYSTEM);
    // The name is kept with its extension even though no file was found.
    EXPECT_EQ(missing->getLabelRenderer()->getSystemFontName(), "NoSuchFont.ttf");
    Text* ttf = Text::create("hi", kDejaVu, 20);
    EXPECT_EQ(ttf->getType(), Text::Type::TTF);
    EXPECT_EQ(ttf->getLabelRenderer()->getTTFConfig().fontFilePath, kDejaVu);
    EXPECT_FLOAT_EQ(ttf->getLabelRenderer()->getTTFConfig().fontSize, 20.0f);
    EXPECT_TRUE(uitest::same(ttf->getContentSize(), ttf->getLabelRenderer()->getContentSize()));
    EXPECT_EQ(ttf->getDescription(), "Label");

    // Glow needs a TrueType font.
    missing->enableGlow(Color4B(255, 0, 0, 255));
    // On a system font the call has no effect, and the reported effect stays NORMAL.
    EXPECT_EQ(missing->getLabelEffectType(), LabelEffect::NORMAL);
    ttf->enableGlow(Color4B(255, 0, 0, 255));
    EXPECT_EQ(ttf->getLabelEffectType(), LabelEffect::GLOW);
    EXPECT_EQ(ttf->getEffectColor(), Color4B(255, 0, 0, 255));

    // Length is counted in characters, not bytes: these three take nine bytes in UTF-8.
    EXPECT_EQ(Text::create("日本語", kDejaVu, 20)->getStringLength(), 3);
}

TEST_F(TextWidgetsTest, FitsItsLabelAndGrowsItWhilePressed) {
    Text* t = Text::create("Fit", kDejaVu, 16);
    // Without this the widget would follow the size of its label. Here the label is fitted to the
    // widget instead, and sits at its centre, (100, 20).
    t->ignoreContentAdaptWithSize(false);
    t->setContentSize(Size(200, 40));
    t->setTouchScaleChangeEnabled(true);
    t->setTouchEnabled(true);
    t->setPosition(Vec2(64, 64));
    Node* root = Node::create();
    root->addChild(t);
    render(root);
    Label* label = t->getLabelRenderer();
    EXPECT_TRUE(uitest::same(label->getDimensions(), Size(200, 40)));
    EXPECT_EQ(label->getPosition(), Vec2(100, 20));
    EXPECT_FLOAT_EQ(label->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(label->getScaleY(), 1.0f);
    // The press alone enlarges the label, to 1.5 times its size, and the release below restores
    // it. The scaling is on the label, not on the widget.
    touch(0, 64, 64);
    EXPECT_FLOAT_EQ(label->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(label->getScaleY(), 1.5f);
    touch(2, 64, 64);
    EXPECT_FLOAT_EQ(label->getScaleX(), 1.0f);

    // The size it would take unconstrained, the dimensions put back.
    const Size natural = t->getAutoRenderSize();
    EXPECT_LT(natural.width, 200);
    EXPECT_TRUE(uitest::same(label->getDimensions(), Size(200, 40)));
}

TEST_F(TextWidgetsTest, SetWidthGivesTheLineCount) {
    struct Case {
        int width;
        int lines;
    };
    // With an area 300 wide, width 0 gives one line and width 100 gives four. Width 400, wider
    // than the area, leaves the count as it was.
    for (const Case& c : {Case{0, 1}, Case{100, 4}, Case{400, 7}}) {
        SCOPED_TRACE(c.width);
        Text* t = Text::create("a few words", kDejaVu, 16);
        t->setTextAreaSize(Size(300, 0));
        // A count of 7 is planted first, so that a count left alone can be told from one worked
        // out by setWidth.
        t->getLabelRenderer()->setCurrNumLines(7);
        t->setWidth(c.width);
        EXPECT_EQ(LabelLines::of(t->getLabelRenderer()), c.lines);
        EXPECT_FLOAT_EQ(t->getLabelRenderer()->getWidth(), static_cast<float>(c.width));
    }
}

TEST_F(TextWidgetsTest, OutlineResizesAndCloneKeepsEffects) {
    Text* t = Text::create("Out", kDejaVu, 16);
    // Kept as a copy from before the outline, to compare with the size once the outline is
    // removed.
    const Size plain = t->getContentSize();
    t->enableOutline(Color4B(255, 0, 0, 255), 2);
    EXPECT_TRUE(uitest::same(t->getContentSize(), t->getLabelRenderer()->getContentSize()));
    EXPECT_EQ(t->getOutlineSize(), 2);
    t->enableShadow(Color4B(0, 0, 255, 255), Size(3, -3), 1);
    t->setTextColor(Color4B(10, 20, 30, 255));
    auto* c = dynamic_cast<Text*>(t->clone());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getString(), "Out");
    EXPECT_EQ(c->getType(), Text::Type::TTF);
    // The shadow was enabled after the outline but does not replace it as the reported effect. It
    // has a flag of its own, checked below.
    EXPECT_EQ(c->getLabelEffectType(), LabelEffect::OUTLINE);
    EXPECT_EQ(c->getEffectColor(), Color4B(255, 0, 0, 255));
    EXPECT_TRUE(c->isShadowEnabled());
    EXPECT_TRUE(uitest::same(c->getShadowOffset(), Size(3, -3)));
    EXPECT_EQ(c->getTextColor(), Color4B(10, 20, 30, 255));
    EXPECT_TRUE(uitest::same(c->getContentSize(), t->getContentSize()));
    // The shadow is still enabled here, so the return to the plain size also shows that a shadow
    // adds nothing to it.
    t->disableEffect(LabelEffect::OUTLINE);
    EXPECT_TRUE(uitest::same(t->getContentSize(), plain));
}

TEST_F(TextWidgetsTest, AtlasDrawsItsCells) {
    TextAtlas* a = TextAtlas::create("0123", fixture("digits16x24.png"), 16, 24, "0");
    // Four cells of 16 x 24 make 64 x 24.
    EXPECT_TRUE(uitest::same(a->getContentSize(), Size(64, 24)));
    EXPECT_EQ(a->getStringLength(), 4);
    EXPECT_EQ(a->getRenderFile().file, fixture("digits16x24.png"));
    EXPECT_EQ(a->getDescription(), "TextAtlas");
    // With the anchor at the lower left corner, cell n starts at x = 10 + 16 * n, which the pixel
    // positions below rely on. "1" starts at 26 and "2" at 42.
    a->setAnchorPoint(Vec2::ZERO);
    a->setPosition(Vec2(10, 10));
    Node* root = Node::create();
    root->addChild(a);
    test::Pixels p = render(root);
    // The right-hand segments of "1" (green) and the bottom of "2" (blue).
    EXPECT_TRUE(near(p, 10 + 16 + 12, 10 + 6, Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(near(p, 10 + 32 + 8, 10 + 2, Color4B(0, 0, 255, 255)));
    // The middle of the "1" cell is not covered by the digit, so the black behind it shows. This
    // tells a drawn digit from a filled cell.
    EXPECT_TRUE(near(p, 10 + 16 + 8, 10 + 12, Color4B(0, 0, 0, 255)));

    // Without adaptation the label is stretched over the widget.
    a->ignoreContentAdaptWithSize(false);
    a->setContentSize(Size(128, 48));
    frame();
    // The scale is the widget's size over the label's own: 128 / 64 and 48 / 24. The label is then
    // centred at (64, 24).
    EXPECT_FLOAT_EQ(a->getLabelRenderer()->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(a->getLabelRenderer()->getScaleY(), 2.0f);
    EXPECT_EQ(a->getLabelRenderer()->getPosition(), Vec2(64, 24));

    auto* c = dynamic_cast<TextAtlas*>(a->clone());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getString(), "0123");
    // The label keeps its own size of 64 x 24, as the stretching is done by scale alone.
    EXPECT_TRUE(uitest::same(c->getLabelRenderer()->getContentSize(), Size(64, 24)));
}

TEST_F(TextWidgetsTest, AtlasWithEmptyStringValueHasNoSize) {
    TextAtlas* a = TextAtlas::create("", fixture("digits16x24.png"), 16, 24, "");
    EXPECT_TRUE(uitest::same(a->getContentSize(), Size(0, 0)));
    a->ignoreContentAdaptWithSize(false);
    a->setContentSize(Size(30, 30));
    // A position set by hand that differs from the centre of the 30 x 30 widget, (15, 15), so any
    // centring of the label would be noticed.
    a->getLabelRenderer()->setPosition(Vec2(5, 5));
    Node* root = Node::create();
    root->addChild(a);
    render(root);
    // A label with no size is left where it is, at scale 1.
    EXPECT_FLOAT_EQ(a->getLabelRenderer()->getScaleX(), 1.0f);
    EXPECT_EQ(a->getLabelRenderer()->getPosition(), Vec2(5, 5));
}

TEST_F(TextWidgetsTest, BitmapFontText) {
    // The full fixture path is used because fixture() looks under ui/, and this font is under
    // fonts/.
    const std::string fnt = test::fixturePath("fonts/text_lf.fnt");
    TextBMFont* t = TextBMFont::create("AB", fnt);
    EXPECT_EQ(t->getDescription(), "TextBMFont");
    EXPECT_EQ(t->getRenderFile().file, fnt);
    EXPECT_EQ(t->getLabelRenderer()->getBMFontFilePath(), fnt);
    EXPECT_GT(t->getContentSize().width, 0);
    EXPECT_TRUE(uitest::same(t->getContentSize(), t->getLabelRenderer()->getContentSize()));
    t->setFntFile("");
    EXPECT_EQ(t->getRenderFile().file, fnt);

    // The clone is made before resetRender(), which empties the label that the sizes come from.
    auto* c = dynamic_cast<TextBMFont*>(t->clone());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getString(), "AB");
    EXPECT_TRUE(uitest::same(c->getContentSize(), t->getContentSize()));

    // The reset clears the label but not the string the widget remembers, and the label is still a
    // child of the widget afterwards.
    t->resetRender();
    EXPECT_EQ(t->getLabelRenderer()->getString(), "");
    EXPECT_EQ(t->getString(), "AB");
    EXPECT_EQ(t->getLabelRenderer()->getParent(), t);
}

}  // namespace
