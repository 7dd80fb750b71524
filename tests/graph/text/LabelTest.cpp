// Label drawing, effects, system fonts, the Director's font switches,
// letter sprites and the atlas purge. Block-font pictures are checked pixel
// by pixel (layout_block.fnt: letters are 8 x 16 white blocks at offset
// (1, 2) with advance 10, line height 20); DejaVu Sans labels against one
// reviewed golden.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TextTestSupport.h"
#include "renderer/TextureAtlas.h"
#include "scene2d/DrawNode.h"
#include "scene2d/Scene.h"
#include "scene2d/SpriteBatchNode.h"
#include "text/Label.h"

namespace cairn {
namespace {

using texttest::kBlockFont;
using spritetest::pixelIs;

const Color4B kRed(255, 0, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kClear(0, 0, 0, 255);

class LabelTest : public texttest::FontTest {
protected:
    // The pixel at (x, y) in GL coordinates (origin bottom left).
    ::testing::AssertionResult at(const test::Pixels& p, int x, int y, const Color4B& c) {
        return pixelIs(p, x, p.height - 1 - y, c);
    }
    // A red block-font label with its origin at (10, 10).
    Label* blockLabel(const std::string& text) {
        Label* label = Label::createWithBMFont(kBlockFont, text);
        if (!label) return nullptr;
        label->setAnchorPoint(Vec2::ZERO);
        label->setPosition(10, 10);
        label->setColor(Color3B(255, 0, 0));
        return label;
    }
};

// Letter k of a label at (10, 10) spans x 11 + 10k .. 19 + 10k and, on the
// first line of a 20-high label, y 12 .. 28.
TEST_F(LabelTest, BlockGlyphsDrawInTheLabelColour) {
    Label* label = blockLabel("ab");
    ASSERT_NE(label, nullptr);
    const test::Pixels p = render(label);
    EXPECT_TRUE(at(p, 11, 12, kRed));
    EXPECT_TRUE(at(p, 18, 27, kRed));
    EXPECT_TRUE(at(p, 25, 20, kRed));
    EXPECT_TRUE(at(p, 20, 20, kClear));  // the gap between the blocks
    EXPECT_TRUE(at(p, 15, 29, kClear));  // above the glyphs' offset
    EXPECT_TRUE(at(p, 15, 11, kClear));
}

TEST_F(LabelTest, ClampedLettersAreNotDrawn) {
    Label* label = blockLabel("abcd");
    ASSERT_NE(label, nullptr);
    label->setDimensions(25, 20);
    label->enableWrap(false);
    label->setOverflow(Label::Overflow::CLAMP);
    const test::Pixels p = render(label);
    EXPECT_TRUE(at(p, 35, 20, kRed));    // c: centre on the edge, kept
    EXPECT_TRUE(at(p, 45, 20, kClear));  // d: centre outside
}

TEST_F(LabelTest, TheBoxClipsVertically) {
    // Lines at label y 18, -2 and -22 in a 30-high box: a whole, b cut at
    // the box's bottom, c gone.
    Label* label = blockLabel("a\nb\nc");
    ASSERT_NE(label, nullptr);
    label->setDimensions(20, 30);
    const test::Pixels p = render(label);
    EXPECT_TRUE(at(p, 15, 30, kRed));   // a
    EXPECT_TRUE(at(p, 15, 14, kRed));   // b inside the box
    EXPECT_TRUE(at(p, 15, 8, kClear));  // b below the box
    EXPECT_TRUE(at(p, 15, 0, kClear));  // c
}

TEST_F(LabelTest, AHiddenLetterLeavesItsBlockClear) {
    Label* label = blockLabel("abc");
    ASSERT_NE(label, nullptr);
    Sprite* b = label->getLetter(1);
    ASSERT_NE(b, nullptr);
    b->setVisible(false);
    test::Pixels p = render(label);
    EXPECT_TRUE(at(p, 15, 20, kRed));
    EXPECT_TRUE(at(p, 25, 20, kClear));
    EXPECT_TRUE(at(p, 35, 20, kRed));
    EXPECT_EQ(b->getParent(), label);

    // Shown again, and moved: the quad follows the letter.
    b->setVisible(true);
    b->setPositionY(b->getPositionY() + 20);
    p = render(label);
    EXPECT_TRUE(at(p, 25, 20, kClear));
    EXPECT_TRUE(at(p, 25, 40, kRed));
}

TEST_F(LabelTest, ShadowIsOffsetByTwoDownRightAndUnderlineSitsOnTheBaseRow) {
    Label* label = blockLabel("a");
    ASSERT_NE(label, nullptr);
    label->enableShadow(kBlue);
    EXPECT_EQ(label->getShadowOffset().width, 2);
    EXPECT_EQ(label->getShadowOffset().height, -2);
    test::Pixels p = render(label);
    EXPECT_TRUE(at(p, 15, 20, kRed));
    EXPECT_TRUE(at(p, 20, 11, kBlue));   // right of and below the text
    EXPECT_TRUE(at(p, 12, 11, kClear));  // below the text, left of the shadow
    EXPECT_TRUE(at(p, 20, 28, kClear));  // right of the text, above the shadow

    label->disableEffect(LabelEffect::SHADOW);
    label->enableUnderline();
    p = render(label);
    EXPECT_TRUE(at(p, 20, 11, kClear));
    // One line of height 20: the underline runs along label y 0.
    EXPECT_TRUE(at(p, 15, 10, kRed));
    EXPECT_TRUE(at(p, 15, 6, kClear));
}

TEST_F(LabelTest, LettersAreMadeOnRequestAndFollowTheText) {
    Label* label = blockLabel("ab cd");
    ASSERT_NE(label, nullptr);
    Sprite* first = label->getLetter(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(label->getLetter(0), first);
    EXPECT_NE(label->getLetter(4), first);
    EXPECT_EQ(label->getLetter(2), nullptr);  // the space has no quad
    EXPECT_EQ(label->getLetter(5), nullptr);
    EXPECT_EQ(label->getLetter(-1), nullptr);
    // The letter's centre: x 1 + 4, y 20 - 2 - 8.
    EXPECT_FLOAT_EQ(first->getPositionX(), 5);
    EXPECT_FLOAT_EQ(first->getPositionY(), 10);
    EXPECT_EQ(label->getChildrenCount(), 2);

    label->setString("ab");
    label->getContentSize();
    EXPECT_EQ(label->getChildrenCount(), 1);
    EXPECT_EQ(label->getLetter(4), nullptr);

    label->setTag(5);
    label->setString("abc");
    EXPECT_EQ(label->getDescription(), "<Label | Tag = 5, Label = >abc");

    Label* system = Label::createWithSystemFont("abc", "arial", 12);
    EXPECT_EQ(system->getLetter(0), nullptr);
}

TEST_F(LabelTest, EmptyLabelDrawsNothing) {
    Label* label = blockLabel("");
    ASSERT_NE(label, nullptr);
    const test::Pixels p = render(label);
    EXPECT_TRUE(at(p, 15, 20, kClear));
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 0);
}

TEST_F(LabelTest, RemovingTheUnderlineNodeForgetsIt) {
    Label* label = blockLabel("ab");
    ASSERT_NE(label, nullptr);
    label->enableUnderline();
    label->getContentSize();
    // A text field rebuilds its letters by removing every child; the
    // underline node goes too and must not be drawn into afterwards.
    label->removeAllChildrenWithCleanup(true);
    label->setString("abc");
    label->getContentSize();
    label->enableUnderline();
    EXPECT_EQ(label->getChildrenCount(), 1);
}

TEST_F(LabelTest, SystemFontLabelShowsItsTexture) {
    Label* label = Label::createWithSystemFont("Hello", "arial", 20);
    ASSERT_NE(label, nullptr);
    const Size size = label->getContentSize();
    ASSERT_NE(label->getTextSprite(), nullptr);
    EXPECT_GT(size.width, 0);
    EXPECT_EQ(size.width, label->getTextSprite()->getTexture()->getContentSize().width);
    EXPECT_EQ(size.height, label->getTextSprite()->getTexture()->getContentSize().height);
    EXPECT_EQ(label->getLineHeight(), 0);
    EXPECT_EQ(label->getStringNumLines(), 1);

    // A shadow of the text's own colour reuses the text's texture.
    label->enableShadow(Color4B::WHITE);
    ASSERT_NE(label->getShadowSprite(), nullptr);
    EXPECT_EQ(label->getShadowSprite()->getTexture(), label->getTextSprite()->getTexture());
    EXPECT_EQ(label->getShadowSprite()->getPosition(), Vec2(2, -2));
    label->enableShadow(Color4B::BLACK);
    ASSERT_NE(label->getShadowSprite(), nullptr);
    EXPECT_NE(label->getShadowSprite()->getTexture(), label->getTextSprite()->getTexture());

    const FontDefinition def = label->makeSystemFontDefinition();
    EXPECT_EQ(def._fontName, "arial");
    EXPECT_EQ(def._fontSize, 20);
    EXPECT_FALSE(def._stroke._strokeEnabled);
}

// The rendered text leaves its trailing spaces out of its width, as the
// atlas layout does; the label still knows where its last line ends.
TEST_F(LabelTest, SystemFontLabelKnowsWhereItsLastLineEnds) {
    auto trailing = [](const std::string& text) {
        return Label::createWithSystemFont(text, "arial", 20)->getTrailingSpaceAdvance();
    };
    const float space = trailing("ab ");
    EXPECT_GT(space, 3);
    EXPECT_EQ(Label::createWithSystemFont("ab ", "arial", 20)->getContentSize().width,
              Label::createWithSystemFont("ab", "arial", 20)->getContentSize().width);
    EXPECT_FLOAT_EQ(trailing("ab  "), 2 * space);
    EXPECT_EQ(trailing("ab"), 0);
    EXPECT_EQ(trailing("ab \nc"), 0);
    EXPECT_FLOAT_EQ(trailing("abc\nab "), space);
    EXPECT_EQ(trailing(""), 0);
}

TEST_F(LabelTest, DirectorSwitchesTurnBitmapFontsIntoSystemFonts) {
    EXPECT_EQ(director->getUseBMFFilter(), "fnt_num");
    EXPECT_EQ(director->getTTFFontSzie(), 25);
    director->setUseSystemFont(true);

    Label* system = Label::createWithBMFont(kBlockFont, "ab", TextHAlignment::LEFT, 40);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getLabelType(), LabelType::SYSTEM_FONT);
    EXPECT_EQ(system->getSystemFontName(), "arial");
    EXPECT_EQ(system->getSystemFontSize(), 25);
    EXPECT_EQ(system->getWidth(), 60);

    // A path with the filter text keeps its bitmap font.
    director->setUseBMFFiter("layout_block");
    Label* bitmap = Label::createWithBMFont(kBlockFont, "ab", TextHAlignment::LEFT, 40);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->getLabelType(), LabelType::BMFONT);
    director->setUseBMFFiter("fnt_num");
    director->setUseSystemFont(false);
}

TEST_F(LabelTest, DirectorSwitchAddsTheDelayedOutlineAndShadow) {
    director->setUseSystemFont(true);
    Scene* scene = Scene::create();
    Label* shadowed = Label::createWithTTF("ab", texttest::dejaVuSans(), 12);
    Label* suppressed = Label::createWithTTF("ab", texttest::dejaVuSans(), 12);
    ASSERT_NE(shadowed, nullptr);
    ASSERT_NE(suppressed, nullptr);
    suppressed->setVisibleShadow(false);
    scene->addChild(shadowed);
    scene->addChild(suppressed);
    director->runWithScene(scene);

    director->mainLoop(1 / 60.0f);  // the first update schedules the effects
    for (int i = 0; i < 10; ++i) director->mainLoop(1 / 60.0f);
    EXPECT_FALSE(shadowed->isShadowEnabled());
    EXPECT_EQ(shadowed->getLabelEffectType(), LabelEffect::NORMAL);
    for (int i = 0; i < 4; ++i) director->mainLoop(1 / 60.0f);

    EXPECT_EQ(shadowed->getLabelEffectType(), LabelEffect::OUTLINE);
    EXPECT_EQ(shadowed->getTTFConfig().outlineSize, 2);
    const Color4F effect = shadowed->getEffectColor();
    EXPECT_NEAR(effect.r * 255, 39, 1e-3);
    EXPECT_NEAR(effect.g * 255, 38, 1e-3);
    EXPECT_NEAR(effect.b * 255, 52, 1e-3);
    EXPECT_TRUE(shadowed->isShadowEnabled());
    EXPECT_EQ(shadowed->getShadowOffset().width, 0);
    EXPECT_EQ(shadowed->getShadowOffset().height, -2);
    EXPECT_FALSE(suppressed->isShadowEnabled());
    EXPECT_EQ(suppressed->getLabelEffectType(), LabelEffect::NORMAL);
    director->setUseSystemFont(false);
}

TEST_F(LabelTest, EffectsSwitchOnceAndOff) {
    Label* label = Label::createWithTTF("ab", texttest::dejaVuSans(), 12);
    ASSERT_NE(label, nullptr);
    label->enableBold();
    label->enableBold();
    EXPECT_EQ(label->getAdditionalKerning(), 1);
    EXPECT_TRUE(label->isShadowEnabled());
    label->disableEffect(LabelEffect::BOLD);
    EXPECT_EQ(label->getAdditionalKerning(), 0);
    EXPECT_FALSE(label->isShadowEnabled());

    // Size 0 without the outline effect changes nothing; with it, only
    // the colour and the stored size.
    label->enableOutline(kRed, 0);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);
    label->enableOutline(kRed, 1);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::OUTLINE);
    label->enableOutline(kBlue, 0);
    EXPECT_EQ(label->getEffectColor(), Color4F(0, 0, 1, 1));
    EXPECT_EQ(label->getOutlineSize(), 0);
    EXPECT_EQ(label->getTTFConfig().outlineSize, 1);

    label->enableItalics();
    EXPECT_EQ(label->getRotationSkewX(), 12);
    label->disableEffect();
    EXPECT_EQ(label->getRotationSkewX(), 0);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);
    EXPECT_EQ(label->getTTFConfig().outlineSize, 0);

    // Glow needs a TrueType label; a bitmap-font label ignores it.
    Label* bitmap = Label::createWithBMFont(kBlockFont, "ab");
    bitmap->enableGlow(kRed);
    EXPECT_EQ(bitmap->getLabelEffectType(), LabelEffect::NORMAL);
}

TEST_F(LabelTest, PurgedAtlasesDrawTheSameLabel) {
    Label* label = Label::createWithTTF("Ag", texttest::dejaVuSans(), 20);
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(8, 20);
    Sprite* letter = label->getLetter(1);
    ASSERT_NE(letter, nullptr);
    const test::Pixels before = render(label);
    FontAtlas* old = label->getFontAtlas();
    (void)old;
    FontAtlasCache::purgeCachedData();
    ASSERT_NE(label->getFontAtlas(), nullptr);
    const test::Pixels after = render(label);
    ASSERT_EQ(before.rgba.size(), after.rgba.size());
    EXPECT_TRUE(before.rgba == after.rgba);
    EXPECT_EQ(label->getLetter(1), letter);
    EXPECT_EQ(letter->getTexture(), label->getFontAtlas()->getTexture(0));
}

TEST_F(LabelTest, ABitmapLabelKeepsItsAtlasAcrossAPurge) {
    // The purge drops the cache's entry of a bitmap-font atlas the label
    // still holds; the label draws on and hands its reference back itself
    // (the leak check sees it otherwise).
    Label* label = blockLabel("ab");
    ASSERT_NE(label, nullptr);
    label->retain();
    const test::Pixels before = render(label);
    FontAtlas* atlas = label->getFontAtlas();
    FontAtlasCache::purgeCachedData();
    EXPECT_EQ(label->getFontAtlas(), atlas);
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(atlas));
    const test::Pixels after = render(label);
    EXPECT_TRUE(before.rgba == after.rgba);
    label->release();
}

TEST_F(LabelTest, CustomGlyphsOutliveTheCallersString) {
    Label* label = Label::create();
    {
        auto glyphs = std::make_unique<std::string>("abc");
        TTFConfig config(texttest::dejaVuSans(), 14, GlyphCollection::CUSTOM, glyphs->c_str());
        ASSERT_TRUE(label->setTTFConfig(config));
    }
    label->setString("cab");
    label->getContentSize();
    // The reset event applies the stored config again, glyph set included.
    FontAtlasCache::purgeCachedData();
    ASSERT_NE(label->getFontAtlas(), nullptr);
    ASSERT_NE(label->getTTFConfig().customGlyphs, nullptr);
    EXPECT_STREQ(label->getTTFConfig().customGlyphs, "abc");
    EXPECT_GT(label->getContentSize().width, 0);
}

// DejaVu Sans in seven styles, one per row.
class LabelPictureTest : public LabelTest {
protected:
    int surfaceWidth() const override { return 128; }
    int surfaceHeight() const override { return 160; }
};

TEST_F(LabelPictureTest, DejaVuStylesMatchTheGolden) {
    Node* root = Node::create();
    auto add = [&](Label* label, int row) {
        ASSERT_NE(label, nullptr);
        label->setAnchorPoint(Vec2::ZERO);
        label->setPosition(4, 160 - 22 * (row + 1));
        root->addChild(label);
    };
    const char* font = texttest::dejaVuSans();
    add(Label::createWithTTF("Normal", font, 16), 0);
    Label* outline = Label::createWithTTF("Outline", font, 16);
    outline->enableOutline(kBlue, 2);
    add(outline, 1);
    Label* shadow = Label::createWithTTF("Shadow", font, 16);
    shadow->enableShadow(kRed);
    add(shadow, 2);
    TTFConfig glowConfig(font, 16, GlyphCollection::DYNAMIC, nullptr, true);
    Label* glow = Label::createWithTTF(glowConfig, "Glow", TextHAlignment::LEFT);
    glow->enableGlow(Color4B(255, 255, 0, 255));
    add(glow, 3);
    Label* bold = Label::createWithTTF("Bold", font, 16);
    bold->enableBold();
    add(bold, 4);
    Label* underline = Label::createWithTTF("Under", font, 16);
    underline->enableUnderline();
    add(underline, 5);
    Label* strike = Label::createWithTTF("Strike", font, 16);
    strike->enableStrikethrough();
    add(strike, 6);
    EXPECT_TRUE(test::matchesGolden("label_dejavu_styles", render(root)));
}

}  // namespace
}  // namespace cairn
