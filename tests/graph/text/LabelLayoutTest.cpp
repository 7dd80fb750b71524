// Label layout on the block bitmap font (layout_block.fnt: letters 8 x 16
// at offset (1, 2) with advance 10, space advance 10 without a block,
// U+00A0 advance 30, CJK 18 x 16 with advance 20, line height 20). The
// expected numbers are worked out by hand from the layout rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "renderer/TextureAtlas.h"
#include "scene2d/SpriteBatchNode.h"
#include "text/Label.h"

namespace cairn {
namespace {

using texttest::kBlockFont;

struct LetterAt {
    int index;
    float x, y;  // position of the letter info
    int line;
};

// A row of the layout table: the settings first, then what the layout must give. Rows are filled
// by position, so the order of the members matters, and those at the end have defaults that most
// rows leave alone. A maxLineWidth of 0 or dimensions of zero are not passed to the label.
struct LayoutCase {
    const char* name;
    std::string text;
    float maxLineWidth;
    Size dimensions;
    bool wrap;
    TextHAlignment h;
    TextVAlignment v;
    Label::Overflow overflow;
    // Expected.
    std::vector<float> linesWidth;
    Size contentSize;
    std::vector<LetterAt> letters;
    std::vector<int> placeholders;  // indices without a glyph
    // Top-left corners of the quads in the page batch, in order; empty:
    // not checked.
    std::vector<Vec2> quads;
    // The size after the layout, which only shrinking lowers; 20 is the size at which the block
    // font has its own measures.
    float bmFontSize = 20;
    // How far past the width the last line ends.
    float trailingSpace = 0;
};

class LabelLayoutTest : public texttest::FontTest {};

// A letter that would end past the width starts a new line. "abcdefgh" in 35 puts three letters of
// advance 10 on a line, since a fourth would reach 40; that gives widths 30, 30 and 20 and a
// height of 3 * 20 = 60.
TEST_F(LabelLayoutTest, LettersLinesAndContentSizeFollowTheLayoutRules) {
    using H = TextHAlignment;
    using V = TextVAlignment;
    using O = Label::Overflow;
    // clang-format off
    const std::vector<LayoutCase> cases = {
        {"newline placeholder", "a\nb", 0, Size::ZERO, true, H::LEFT, V::TOP, O::NONE, {10, 10}, Size(10, 40),
         {{0, 1, -2, 0}, {2, 1, -22, 1}}, {1}, {{1, 38}, {1, 18}}},
        {"word split over lines", "abcdefgh", 35, Size::ZERO, true, H::LEFT, V::TOP, O::NONE, {30, 30, 20},
         Size(30, 60),
         {{0, 1, -2, 0}, {2, 21, -2, 0}, {3, 1, -22, 1}, {5, 21, -22, 1}, {6, 1, -42, 2}, {7, 11, -42, 2}}, {}, {}},
        {"trailing space and the letter after a space", "ab c ", 0, Size::ZERO, true, H::LEFT, V::TOP, O::NONE, {40},
         Size(40, 20), {{2, 20, 0, 0}, {3, 31, -2, 0}, {4, 40, 0, 0}}, {}, {}, 20, 10},
        {"trailing spaces of the last line only", "a \nb  ", 0, Size::ZERO, true, H::LEFT, V::TOP, O::NONE, {10, 10},
         Size(10, 40), {{3, 1, -22, 1}}, {2}, {}, 20, 20},
        {"a space never wraps", "abc d", 29, Size::ZERO, true, H::LEFT, V::TOP, O::NONE, {30, 10}, Size(30, 40),
         {{2, 21, -2, 0}, {3, 30, 0, 0}, {4, 1, -22, 1}}, {}, {}},
        {"wrap off: only newlines break", "abcdef\ngh", 35, Size::ZERO, false, H::LEFT, V::TOP, O::NONE, {60, 20},
         Size(60, 40), {{5, 51, -2, 0}, {7, 1, -22, 1}, {8, 11, -22, 1}}, {6}, {}},
        {"CJK wraps one by one", "\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x80\xe4\xba\x8c", 45, Size::ZERO, true, H::LEFT,
         V::TOP, O::NONE, {40, 40}, Size(40, 40), {{1, 21, -2, 0}, {2, 1, -22, 1}, {3, 21, -22, 1}}, {}, {}},
        {"U+0008 takes the next letter's advance", "a\bbc", 0, Size::ZERO, true, H::LEFT, V::TOP, O::NONE, {20},
         Size(20, 20), {{0, 1, -2, 0}, {2, 11, -2, 0}, {3, 11, -2, 0}}, {1}, {}},
        {"no-break space advances as a space", "a\xc2\xa0" "b", 0, Size::ZERO, true, H::LEFT, V::TOP, O::NONE, {30},
         Size(30, 20), {{1, 10, 0, 0}, {2, 21, -2, 0}}, {}, {}},
        {"bottom with height 0 sits at the content height", "ab", 0, Size::ZERO, true, H::LEFT, V::BOTTOM, O::NONE,
         {20}, Size(20, 20), {{0, 1, -2, 0}}, {}, {{1, 18}, {11, 18}}},
        {"centre and right offsets per line", "ab\nc", 0, Size(40, 0), true, H::CENTER, V::TOP, O::NONE, {20, 10},
         Size(40, 40), {}, {2}, {{11, 38}, {21, 38}, {16, 18}}},
        {"right alignment, vertical centre", "ab\nc", 0, Size(40, 60), true, H::RIGHT, V::CENTER, O::NONE, {20, 10},
         Size(40, 60), {}, {2}, {{21, 48}, {31, 48}, {31, 28}}},
        {"clamp drops letters whose centre is outside", "abcd", 0, Size(25, 20), false, H::LEFT, V::TOP, O::CLAMP,
         {40}, Size(25, 20), {{3, 31, -2, 0}}, {}, {{1, 18}, {11, 18}, {21, 18}}},
        {"vertical clipping at the box", "a\nb\nc", 0, Size(20, 30), true, H::LEFT, V::TOP, O::NONE, {10, 10, 10},
         Size(20, 30), {}, {1, 3}, {{1, 28}, {1, 8}}},
        {"resize height follows the text", "abcdefgh", 0, Size(35, 40), true, H::LEFT, V::TOP, O::RESIZE_HEIGHT,
         {30, 30, 20}, Size(35, 60), {{6, 1, -42, 2}}, {}, {}},
        {"shrink that fits keeps the size", "ab", 0, Size(30, 20), true, H::LEFT, V::TOP, O::SHRINK, {20},
         Size(30, 20), {{1, 11, -2, 0}}, {}, {}, 20},
        // 40 high at size 20; 19 .. 16 still overflow 30, 15 fits (scale 0.75).
        {"shrink steps down by 1 until it fits", "a\nb", 0, Size(20, 30), true, H::LEFT, V::TOP, O::SHRINK,
         {7.5f, 7.5f}, Size(20, 30), {{0, 0.75f, -1.5f, 0}, {2, 0.75f, -16.5f, 1}}, {1}, {}, 15},
    };
    // clang-format on

    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The label starts empty and gets its text last, when alignment, box, wrapping and
        // overflow are all in place.
        Label* label = Label::createWithBMFont(kBlockFont, "");
        ASSERT_NE(label, nullptr);
        label->setAlignment(c.h, c.v);
        if (c.dimensions.width > 0 || c.dimensions.height > 0)
            label->setDimensions(c.dimensions.width, c.dimensions.height);
        // With a width set this setter would be ignored, so no row gives both a maxLineWidth and
        // dimensions.
        if (c.maxLineWidth > 0) label->setMaxLineWidth(c.maxLineWidth);
        label->enableWrap(c.wrap);
        label->setOverflow(c.overflow);
        label->setString(c.text);

        // Asking for the content size runs the pending layout, so it comes before the checks that
        // read lines, letters and quads.
        EXPECT_EQ(label->getContentSize().width, c.contentSize.width);
        EXPECT_EQ(label->getContentSize().height, c.contentSize.height);
        // Spaces at the end of a line are not part of its width: "ab c " has five advances of 10
        // but a width of 40.
        EXPECT_EQ(label->getLinesWidth(), c.linesWidth);
        EXPECT_EQ(label->getStringNumLines(), static_cast<int>(c.linesWidth.size()));
        EXPECT_EQ(label->getBMFontSize(), c.bmFontSize);
        // Only the last line counts here. In "a \nb  " the space before the newline is left out,
        // and the two after "b" give 20.
        EXPECT_EQ(label->getTrailingSpaceAdvance(), c.trailingSpace);

        const auto& infos = label->getLettersInfo();
        for (const LetterAt& l : c.letters) {
            ASSERT_LT(static_cast<size_t>(l.index), infos.size());
            const auto& info = infos[static_cast<size_t>(l.index)];
            // A space is valid although it has no block. Without an offset it lies at the bare pen
            // position, so in "ab c " it is at (20, 0) while the next letter is at (31, -2).
            EXPECT_TRUE(info.valid) << "letter " << l.index;
            // Offsets and advances scale with the font size. Shrunk to 15, the scale is 0.75: the
            // offset (1, 2) becomes (0.75, -1.5), and the second line is at -(20 + 2) * 0.75 =
            // -16.5.
            EXPECT_FLOAT_EQ(info.positionX, l.x) << "letter " << l.index;
            EXPECT_FLOAT_EQ(info.positionY, l.y) << "letter " << l.index;
            EXPECT_EQ(info.lineIndex, l.line) << "letter " << l.index;
        }
        // Newlines and U+0008 keep an entry of their own, so the index of a letter info is always
        // the index of the character in the text.
        for (int index : c.placeholders) {
            ASSERT_LT(static_cast<size_t>(index), infos.size());
            EXPECT_FALSE(infos[static_cast<size_t>(index)].valid) << "placeholder " << index;
        }
        if (!c.quads.empty()) {
            ASSERT_EQ(label->getBatchNodes().size(), 1);
            TextureAtlas* atlas = label->getBatchNodes().at(0)->getTextureAtlas();
            // Letters left out by clamping or clipping have no quad. In the clamp row "d" spans 31
            // to 39, and its centre 35 is outside the width of 25; the centre of "c" is exactly
            // 25, and it stays.
            ASSERT_EQ(atlas->getTotalQuads(), static_cast<int64_t>(c.quads.size()));
            for (size_t q = 0; q < c.quads.size(); ++q) {
                // Quads are measured from the bottom left of the content and include the
                // alignment. "ab" on the right of a 40 x 60 box starts at 40 - 20 + 1 = 21; the
                // 40-high text is centred with 10 above it, so its top is 60 - 10 - 2 = 48.
                EXPECT_FLOAT_EQ(atlas->getQuads()[q].tl.vertices.x, c.quads[q].x) << "quad " << q;
                EXPECT_FLOAT_EQ(atlas->getQuads()[q].tl.vertices.y, c.quads[q].y) << "quad " << q;
            }
        }
    }
}

TEST_F(LabelLayoutTest, VerticalClipCutsTheQuadAtTheBoxBottom) {
    // "b" of "a\nb\nc" in a 30-high box: its top at 8, so 8 of its 16
    // rows stay; "c" is wholly below the box and has no quad.
    Label* label = Label::createWithBMFont(kBlockFont, "a\nb\nc");
    ASSERT_NE(label, nullptr);
    label->setDimensions(20, 30);
    // Called for its side effect: it lays the label out, and only then are there page quads to
    // look at.
    label->getContentSize();
    TextureAtlas* atlas = label->getBatchNodes().at(0)->getTextureAtlas();
    ASSERT_EQ(atlas->getTotalQuads(), 2);
    // Quad 1 is "b", since the newline between the letters takes no quad. Uncut it would reach
    // from 8 down to -8.
    EXPECT_FLOAT_EQ(atlas->getQuads()[1].tl.vertices.y - atlas->getQuads()[1].bl.vertices.y, 8);
    // Character 4 is "c". An atlasIndex of -1 marks a letter that has no quad on the page.
    EXPECT_EQ(label->getLettersInfo()[4].atlasIndex, -1);
}

TEST_F(LabelLayoutTest, SettersMarkTheContentDirtyOnlyOnChange) {
    Label* label = Label::createWithBMFont(kBlockFont, "ab");
    ASSERT_NE(label, nullptr);
    // The layout is done once with no width, so the settings below have to bring about a new one.
    EXPECT_EQ(label->getContentSize().width, 20);
    // Once a width is set the max line width follows it and its own
    // setter is ignored.
    label->setDimensions(15, 0);
    EXPECT_EQ(label->getMaxLineWidth(), 15);
    label->setMaxLineWidth(100);
    EXPECT_EQ(label->getMaxLineWidth(), 15);
    // RESIZE_HEIGHT forces the height to 0 and keeps wrapping on.
    label->setOverflow(Label::Overflow::RESIZE_HEIGHT);
    label->setDimensions(15, 50);
    EXPECT_EQ(label->getHeight(), 0);
    label->enableWrap(false);
    EXPECT_TRUE(label->isWrapEnabled());
    // The label still wraps: in a width of 15 "a" fits with 10, but "ab" would need 20. One line
    // here would mean that enableWrap(false) had been obeyed or the new width had not led to a new
    // layout.
    EXPECT_EQ(label->getStringNumLines(), 2);

    Label* charMap = Label::createWithCharMap("charmap.plist");
    ASSERT_NE(charMap, nullptr);
    // A character-map label does not take SHRINK: the call is ignored, and the mode stays at NONE.
    charMap->setOverflow(Label::Overflow::SHRINK);
    EXPECT_EQ(charMap->getOverflow(), Label::Overflow::NONE);
}

TEST_F(LabelLayoutTest, FailedFontsResetTheLabelAndCreatorsFail) {
    EXPECT_EQ(Label::createWithBMFont("missing.fnt", "a"), nullptr);
    EXPECT_EQ(Label::createWithCharMap("charmap_missing.plist"), nullptr);
    EXPECT_EQ(Label::createWithTTF("a", "missing.ttf", 12), nullptr);

    Label* label = Label::createWithBMFont(kBlockFont, "ab");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelType(), LabelType::BMFONT);
    // A failed change of font does not keep the old one. The label falls back to a system font
    // with the default name and loses its atlas and its text, so a caller that goes on using it
    // has to set the text again.
    EXPECT_FALSE(label->setBMFontFilePath("missing.fnt"));
    EXPECT_EQ(label->getLabelType(), LabelType::SYSTEM_FONT);
    EXPECT_EQ(label->getString(), "");
    EXPECT_EQ(label->getFontAtlas(), nullptr);
    EXPECT_EQ(label->getSystemFontName(), "arial");
}

}  // namespace
}  // namespace cairn

namespace cairn {
namespace {

TEST_F(LabelLayoutTest, PageQuadsAreThoseTheLetterSpriteStamps) {
    // A re-layout writes the page quads itself; each must be, bit for bit,
    // the quad a top-left-anchored sprite of the letter's rect, placed and
    // scaled as the letter, stamps into a batch of the same page.
    struct Case {
        const char* name;
        bool trueType;
        float contentScale;
        // Rows for TrueType give 0, and the value is not read for them.
        float bmFontSize;  // bitmap font only
        const char* text;
    };
    // The bitmap sizes give scales of 1.35 and 1.3, which a float cannot hold exactly, so a
    // different order of multiplying and adding could show in the last bits.
    const Case cases[] = {
        {"TrueType", true, 1.0f, 0, "000031 017 the quick brown fox jumps ov"},
        {"TrueType at content scale 2", true, 2.0f, 0, "Quick, zephyr: 0123456789"},
        {"bitmap font scaled up", false, 1.0f, 27, "abc de\nfgh"},
        {"bitmap font scaled down at content scale 2", false, 2.0f, 13, "ab cd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the font is opened, because glyph sizes and rects depend on the factor.
        director->setContentScaleFactor(c.contentScale);
        Label* label = c.trueType ? Label::createWithTTF(c.text, texttest::dejaVuSans(), 12)
                                  : Label::createWithBMFont(kBlockFont, c.text);
        ASSERT_NE(label, nullptr);
        if (!c.trueType) label->setBMFontSize(c.bmFontSize);
        // This runs the layout and gives the height that turns letter positions, which count down
        // from the top, into positions above the bottom.
        const float top = label->getContentSize().height;
        ASSERT_FALSE(label->getBatchNodes().empty());
        TextureAtlas* page = label->getBatchNodes().at(0)->getTextureAtlas();
        // TrueType glyphs are already drawn at their final size. The blocks are scaled from size
        // 20: 27 at content scale 1 gives 1.35, and 13 at content scale 2 gives 26 / 20 = 1.3.
        const float scale = c.trueType ? 1.0f : c.bmFontSize * c.contentScale / 20.0f;

        // The reference batch uses the texture of the page itself, so equal rects must lead to
        // equal texture coordinates.
        SpriteBatchNode* stamps = SpriteBatchNode::createWithTexture(page->getTexture(), 29);
        Sprite* stamp = Sprite::create();
        ASSERT_TRUE(stamps && stamp);
        // A letter info holds the top left corner of its letter, so the sprite is anchored there,
        // and its position can be taken over as it is.
        stamp->setAnchorPoint(Vec2(0.0f, 1.0f));
        stamp->setBatchNode(stamps);
        int compared = 0;
        for (const Label::LetterInfo& info : label->getLettersInfo()) {
            // Spaces and newlines have no quad to compare.
            if (info.atlasIndex < 0) continue;
            FontLetterDefinition def;
            ASSERT_TRUE(label->getFontAtlas()->getLetterDefinitionForChar(info.utf32Char, def));
            const Rect rect(def.U, def.V, def.width, def.height);
            stamp->setTextureRect(rect, false, rect.size);
            stamp->setPosition(info.positionX, info.positionY + top);
            stamp->setScale(scale);
            // One sprite is moved from letter to letter, and each insertion goes to the end of the
            // batch. This index is therefore separate from the atlasIndex of the letter, which
            // points into the page.
            const auto index = static_cast<ssize_t>(stamps->getTextureAtlas()->getTotalQuads());
            ASSERT_TRUE(stamps->insertQuadFromSprite(stamp, index));
            const V3F_C4B_T2F_Quad& want = stamps->getTextureAtlas()->getQuads()[index];
            const V3F_C4B_T2F_Quad& got = page->getQuads()[info.atlasIndex];
            // Both arrays name the corners in the same order, so v is the same corner in each.
            const V3F_C4B_T2F* w[] = {&want.tl, &want.bl, &want.tr, &want.br};
            const V3F_C4B_T2F* g[] = {&got.tl, &got.bl, &got.tr, &got.br};
            for (int v = 0; v < 4; ++v) {
                SCOPED_TRACE(testing::Message() << "letter U+" << std::hex << static_cast<unsigned>(info.utf32Char)
                                                << " corner " << v);
                // EXPECT_EQ and not EXPECT_FLOAT_EQ, which would let values a few units in the
                // last place apart pass as equal.
                EXPECT_EQ(g[v]->vertices.x, w[v]->vertices.x);
                EXPECT_EQ(g[v]->vertices.y, w[v]->vertices.y);
                EXPECT_EQ(g[v]->vertices.z, w[v]->vertices.z);
                EXPECT_EQ(g[v]->texCoords.u, w[v]->texCoords.u);
                EXPECT_EQ(g[v]->texCoords.v, w[v]->texCoords.v);
            }
            ++compared;
        }
        // Guards against a loop that skipped everything; the shortest text, "ab cd", has four
        // letters with quads.
        EXPECT_GT(compared, 3);
        // The other direction: every quad on the page belongs to a letter, so one left over from
        // elsewhere would make the total too large.
        EXPECT_EQ(compared, page->getTotalQuads());
    }
    // Two of the rows set the factor to 2, the last one among them, so it is put back here.
    director->setContentScaleFactor(1.0f);
}

}  // namespace
}  // namespace cairn
