// Label atlases and character-map fonts: quads over the colour cells,
// wrap-around below the start character, property lists in pixels, the
// refused maps, and the Director's statistics labels.
#include "TextTestSupport.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "scene2d/Scene.h"
#include "scene2d/Sprite.h"
#include "text/FontCharMap.h"
#include "text/LabelAtlas.h"

namespace cairn {
namespace {

using LabelAtlasTest = texttest::FontTest;
using spritetest::pixelIs;

// The cell of a byte is its distance from the start character: '0' to '3' are cells 0 to 3 from
// left to right, and each letter is drawn 16 points after the one before.
TEST_F(LabelAtlasTest, EachByteShowsItsCell) {
    LabelAtlas* label = LabelAtlas::create("0123", "charmap.png", 16, 16, '0');
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->getContentSize().equals(Size(64, 16)));
    const test::Pixels p = render(label);
    const Color4B cells[] = {Color4B(255, 0, 0, 255), Color4B(0, 255, 0, 255), Color4B(0, 0, 255, 255),
                             Color4B(255, 255, 0, 255)};
    // Quad centres, 8 points above the bottom row.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(pixelIs(p, 8 + 16 * i, 63 - 8, cells[i])) << "cell " << i;
    // 24 points up is 8 points above the top of the 16-high label, so a quad stretched or placed a
    // row too high would show here.
    EXPECT_TRUE(pixelIs(p, 8, 63 - 24, Color4B(0, 0, 0, 255))) << "nothing above the label";

    // A shorter text keeps the capacity and draws fewer quads.
    label->setString("3");
    // Capacity and drawn quads are separate numbers: the atlas keeps room for four, and only the
    // count to draw falls to one.
    EXPECT_EQ(label->getQuadsToDraw(), 1);
    EXPECT_EQ(label->getTextureAtlas()->getCapacity(), 4);
    EXPECT_EQ(label->getString(), "3");
    const test::Pixels q = render(label);
    // The one quad now shows the fourth cell at the left edge, and the place of the former second
    // quad is black again, so no quad of the old text is drawn.
    EXPECT_TRUE(pixelIs(q, 8, 63 - 8, cells[3]));
    EXPECT_TRUE(pixelIs(q, 24, 63 - 8, Color4B(0, 0, 0, 255)));
    // Six bytes need more than the four quads there are, so the atlas grows, to exactly the length
    // of the text.
    label->setString("012301");
    EXPECT_EQ(label->getTextureAtlas()->getCapacity(), 6);
    EXPECT_EQ(label->getDescription(), "<LabelAtlas | Tag = -1, Label = '012301'>");
}

// The distance from the start character is taken modulo 256: a space is 0x20 - 0x30 = -16, which
// becomes 240. The image is a single row of cells, so v simply counts rows, and 240 / 4 gives 60.
TEST_F(LabelAtlasTest, BytesWrapBelowTheStartCharacter) {
    LabelAtlas* label = LabelAtlas::create(" 4\xC3\xA9", "charmap.png", 16, 16, '0');
    ASSERT_NE(label, nullptr);
    const V3F_C4B_T2F_Quad* quads = label->getTextureAtlas()->getQuads();
    // A space is cell 240: row 60 of 4 cells a row, far below the image.
    EXPECT_FLOAT_EQ(quads[0].tl.texCoords.u, 0);
    EXPECT_FLOAT_EQ(quads[0].tl.texCoords.v, 60);
    EXPECT_FLOAT_EQ(quads[0].br.texCoords.v, 61);
    // The fifth character of the range is row 1, just outside.
    EXPECT_FLOAT_EQ(quads[1].tl.texCoords.u, 0);
    EXPECT_FLOAT_EQ(quads[1].tl.texCoords.v, 1);
    // UTF-8 is read byte by byte: two quads for one character.
    EXPECT_EQ(label->getQuadsToDraw(), 4);
    // The text is four bytes long, the last two being one character, so the quad with index 3
    // starts at 3 * 16.
    EXPECT_EQ(quads[3].bl.vertices.x, 48);
}

TEST_F(LabelAtlasTest, PropertyListsGivePixels) {
    director->setContentScaleFactor(2.0f);
    LabelAtlas* label = LabelAtlas::create("01", "charmap.plist");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->getContentSize().equals(Size(16, 8))) << "16 pixels are 8 points";

    FontCharMap* font = FontCharMap::create("charmap.plist");
    ASSERT_NE(font, nullptr);
    FontAtlas* atlas = font->createFontAtlas();
    ASSERT_NE(atlas, nullptr);
    FontLetterDefinition d;
    EXPECT_TRUE(atlas->getLetterDefinitionForChar(U'2', d));
    // '2' is the third cell and starts at pixel 32, which is 16 points at scale 2; its 16 pixels
    // of width are 8 points.
    EXPECT_FLOAT_EQ(d.U, 16);
    EXPECT_FLOAT_EQ(d.width, 8);
    // Unlike the rect, the advance stays in pixels, as does the line height below.
    EXPECT_EQ(d.xAdvance, 16);
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(U'4', d)) << "four cells, four characters";
    EXPECT_FLOAT_EQ(atlas->getLineHeight(), 16);
    int count = 0;
    // Null means no kerning at all, yet the count still receives the number of characters.
    EXPECT_EQ(font->getHorizontalKerningForTextUTF32(U"01", count), nullptr);
    EXPECT_EQ(count, 2);
    // The atlas from createFontAtlas comes with a reference that the caller has to give back.
    atlas->release();
}

TEST_F(LabelAtlasTest, MapsThatCannotWorkAreRefused) {
    {
        test::LogCapture log;
        EXPECT_EQ(LabelAtlas::create("01", "charmap_missing.plist"), nullptr);
        EXPECT_TRUE(log.contains("charmap_missing.plist"));
        EXPECT_EQ(LabelAtlas::create("01", "charmap_zero.plist"), nullptr);
        LabelAtlas* empty = LabelAtlas::create();
        // The two-step way reports the same failure through its return value, and the label object
        // itself goes on existing.
        EXPECT_FALSE(empty->initWithString("01", "charmap_missing.plist"));
    }
    EXPECT_EQ(LabelAtlas::create("01", "missing.png", 16, 16, '0'), nullptr);
    EXPECT_EQ(FontCharMap::create("charmap_missing.plist"), nullptr);
    EXPECT_EQ(FontCharMap::create("charmap_zero.plist"), nullptr);
    EXPECT_EQ(FontCharMap::create("charmap.png", 0, 16, '0'), nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap("charmap_zero.plist"), nullptr);
    // Given a finished texture, the font is created even with a cell height of 0; the refusal
    // comes one step later, when the atlas is asked for. With an image path, as above, a zero
    // width already fails in create.
    Texture2D* texture = director->getTextureCache()->addImage("charmap.png");
    FontCharMap* zero = FontCharMap::create(texture, 16, 0, '0');
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->createFontAtlas(), nullptr);

    // An uninitialised label keeps its text and draws nothing.
    LabelAtlas* bare = LabelAtlas::create();
    // The setter and both updates are called with no atlas behind the label, so each has to cope
    // without one.
    bare->setString("12");
    bare->updateAtlasValues();
    bare->updateColor();
    EXPECT_EQ(bare->getString(), "12");
    render(bare);
}

class StatsTest : public texttest::FontTest {
protected:
    int surfaceWidth() const override { return 256; }
    int surfaceHeight() const override { return 128; }
    // The labels' corner: 15 characters of 12 pixels, three rows 22 apart.
    static std::vector<uint8_t> corner(const test::Pixels& p) {
        // Row 0 is the top of the picture, so the last 76 rows are its bottom. The copy takes 184
        // pixels of 4 bytes from each, which leaves the sprites out of the comparison.
        std::vector<uint8_t> out;
        for (int y = p.height - 76; y < p.height; ++y) out.insert(out.end(), p.at(0, y), p.at(0, y) + 4 * 184);
        return out;
    }
};

TEST_F(StatsTest, LabelsAtTheBottomLeftFollowTheCounts) {
    director->setDisplayStats(true);
    Scene* scene = Scene::create();
    Sprite* first = Sprite::create("charmap.png");
    ASSERT_NE(first, nullptr);
    // Both sprites are centred at height 110, well above the 76 rows of the corner, so a change in
    // the corner comes from the labels alone.
    first->setPosition(Vec2(220, 110));
    scene->addChild(first);
    director->runWithScene(scene);

    auto frame = [&]() {
        director->mainLoop(0.01f);
        return readAll();
    };
    const test::Pixels one = frame();
    int lit = 0;
    for (int y = one.height - 76; y < one.height; ++y)
        for (int x = 0; x < 184; ++x) lit += one.at(x, y)[0] > 128;
    EXPECT_GT(lit, 100) << "the figures are drawn at the bottom left";
    EXPECT_TRUE(pixelIs(one, 100, 10, Color4B(0, 0, 0, 255))) << "and nowhere above them";

    const test::Pixels same = frame();
    EXPECT_EQ(corner(same), corner(one)) << "unchanged counts, unchanged texts";

    // Another texture is another draw call and four more vertices.
    Sprite* second = Sprite::create("block_page.png");
    ASSERT_NE(second, nullptr);
    second->setPosition(Vec2(160, 110));
    scene->addChild(second);
    const test::Pixels more = frame();
    // The first frame with the second sprite must already differ: labels that ran a frame behind
    // the counts would still show the old texts here and change only in the next frame.
    EXPECT_NE(corner(more), corner(one));
    EXPECT_EQ(corner(frame()), corner(more));
}

}  // namespace
}  // namespace cairn
