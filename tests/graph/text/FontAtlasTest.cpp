// TrueType atlases: glyphs rendered on demand, packing into pages, outline
// and distance-field layouts, partial uploads and the page's pixels.
#include <algorithm>

#include "TextTestSupport.h"
#include "renderer/Texture2D.h"

namespace cairn {
namespace {

using FontAtlasTest = texttest::FontTest;
using texttest::AtlasProbe;

// Makes an atlas on the DejaVu Sans test font, or gives null if the font cannot be created. The
// caller owns the reference that comes with new, which is why each test ends by releasing its
// atlas.
AtlasProbe* atlasOf(float size, bool distanceField = false, float outline = 0) {
    FontFreeType* font =
        FontFreeType::create(texttest::dejaVuSans(), size, GlyphCollection::DYNAMIC, nullptr, distanceField, outline);
    return font ? new AtlasProbe(*font) : nullptr;
}

// The result of the lookup is dropped here, so tests that care whether a glyph is usable look at
// validDefinition.
FontLetterDefinition definition(FontAtlas* atlas, char32_t c) {
    FontLetterDefinition d;
    atlas->getLetterDefinitionForChar(c, d);
    return d;
}

TEST_F(FontAtlasTest, GlyphsAreRenderedOnce) {
    AtlasProbe* atlas = atlasOf(24);
    ASSERT_NE(atlas, nullptr);
    EXPECT_TRUE(atlas->prepareLetterDefinitions(U"Hello"));
    // Five letters but four glyphs, since the l occurs twice.
    EXPECT_EQ(atlas->definitionCount(), 4u);
    EXPECT_FALSE(atlas->prepareLetterDefinitions(U"Hello")) << "nothing new";
    // The same letters in another order: what counts is whether a character is already defined,
    // not the text as a whole.
    EXPECT_FALSE(atlas->prepareLetterDefinitions(U"olleH"));

    const FontLetterDefinition h = definition(atlas, U'H');
    EXPECT_TRUE(h.validDefinition);
    EXPECT_GT(h.width, 2);
    EXPECT_GT(h.xAdvance, 0);
    EXPECT_EQ(h.textureID, 0);

    // A space has an advance and nothing to draw.
    const float pen = atlas->penX();
    EXPECT_TRUE(atlas->prepareLetterDefinitions(U" "));
    const FontLetterDefinition space = definition(atlas, U' ');
    EXPECT_TRUE(space.validDefinition);
    EXPECT_EQ(space.width, 0);
    EXPECT_EQ(space.height, 0);
    EXPECT_EQ(space.textureID, 0);
    EXPECT_GT(space.xAdvance, 0);
    // Even a glyph of no width moves the pen by one, the gap kept between neighbours.
    EXPECT_FLOAT_EQ(atlas->penX(), pen + 1);
    atlas->release();
}

TEST_F(FontAtlasTest, AFullPageOpensTheNext) {
    AtlasProbe* atlas = atlasOf(64);
    ASSERT_NE(atlas, nullptr);
    char32_t opener = 0;
    // One character per call, so the glyph that opens the second page can be named exactly; the
    // loop stops as soon as it is found. The range runs from the exclamation mark through Latin
    // Extended-A, ample at this size.
    for (char32_t c = U'!'; c <= 0x17F && !opener; ++c) {
        atlas->prepareLetterDefinitions(std::u32string(1, c));
        const FontLetterDefinition d = definition(atlas, c);
        if (d.validDefinition && d.textureID == 1) opener = c;
    }
    ASSERT_NE(opener, 0u) << "64-point glyphs fill a page";
    const FontLetterDefinition d = definition(atlas, opener);
    // A new page starts with its pen in the top left corner, so the glyph that did not fit on the
    // old page sits at 0, 0.
    EXPECT_EQ(d.V, 0);
    EXPECT_EQ(d.U, 0);
    EXPECT_EQ(atlas->getCurrentPage(), 1);
    ASSERT_NE(atlas->getTexture(1), nullptr);
    EXPECT_EQ(atlas->getTexture(1)->getPixelFormat(), PixelFormat::A8);
    atlas->release();
}

TEST_F(FontAtlasTest, OutlineAndDistanceFieldLayouts) {
    AtlasProbe* plain = atlasOf(20);
    AtlasProbe* outlined = atlasOf(20, false, 2);
    AtlasProbe* field = atlasOf(20, true);
    ASSERT_TRUE(plain && outlined && field);

    // Outline: two channels a pixel, the line taller by both outlines.
    EXPECT_FLOAT_EQ(outlined->getLineHeight(), plain->getLineHeight() + 4);
    EXPECT_EQ(outlined->getTexture(0)->getPixelFormat(), PixelFormat::AI88);
    EXPECT_EQ(outlined->pageDataSize(), 2 * plain->pageDataSize());
    EXPECT_TRUE(outlined->prepareLetterDefinitions(U"O"));
    EXPECT_GT(definition(outlined, U'O').width, definition(plain, U'O').width + 3);

    // Distance field: the map's 3 pixels on each side and the edge.
    auto* font = static_cast<FontFreeType*>(field->getFont());
    long w = 0, hgt = 0;
    Rect rect;
    int advance = 0;
    // Asks the font directly for the plain box of the H, to compare with the enlarged one the
    // atlas stores.
    ASSERT_NE(font->getGlyphBitmap(U'H', w, hgt, rect, advance), nullptr);
    EXPECT_TRUE(field->prepareLetterDefinitions(U"H"));
    const FontLetterDefinition d = definition(field, U'H');
    // Each side gains 3 pixels of map and 1 of edge, so both dimensions grow by 2 * 4 = 8 and the
    // offsets move back by 4 to keep the letter in place.
    EXPECT_FLOAT_EQ(d.width, rect.size.width + 8);
    EXPECT_FLOAT_EQ(d.height, rect.size.height + 8);
    EXPECT_FLOAT_EQ(d.offsetX, rect.origin.x - 4);
    EXPECT_FLOAT_EQ(d.offsetY, static_cast<float>(font->getFontAscender()) + rect.origin.y - 4);
    // The glyph's centre lies inside it, its corner cell outside.
    const unsigned char* page = field->pageData();
    const int cy = static_cast<int>(d.V + d.height / 2);
    // The page holds one byte a pixel in rows of 512. The border takes the first 4 columns, so
    // column 5 of the cell falls within the stem, which at half height is solid. Values above 128
    // lie inside the shape and those below outside.
    EXPECT_GT(page[cy * 512 + static_cast<int>(d.U) + 1 + 4], 128) << "left stem of the H";
    EXPECT_LT(page[(static_cast<int>(d.V) + 1) * 512 + static_cast<int>(d.U) + 1], 128);
    plain->release();
    outlined->release();
    field->release();
}

TEST_F(FontAtlasTest, UploadsOnlyTheRowsItWrote) {
    AtlasProbe* atlas = atlasOf(24);
    ASSERT_NE(atlas, nullptr);
    atlas->prepareLetterDefinitions(U"ab");
    // Read before the second batch: the new glyphs continue on the row of "ab", so the upload has
    // to begin there and not at the row they end on.
    const int firstRowEnd = static_cast<int>(atlas->penY());
    // Created after the first batch so that its upload is not among the recorded calls.
    gl::Recorder recorder(true);
    // Enough glyphs to start a second row of the page.
    std::u32string more;
    for (char32_t c = U'A'; c <= U'Z'; ++c) more.push_back(c);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(more));
    const auto uploads = recorder.texts("glTexSubImage2D");
    ASSERT_EQ(uploads.size(), 1u);
    const gl::Call* call = nullptr;
    for (const gl::Call& c : recorder.calls())
        if (c.name == "glTexSubImage2D") call = &c;
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->args[2], 0);            // x offset
    EXPECT_EQ(call->args[3], firstRowEnd);  // the row the call started on
    EXPECT_EQ(call->args[4], 512);          // whole rows
    // The arguments follow glTexSubImage2D: target, level, x, y, width, height; index 5 is thus
    // the number of rows.
    const double rows = call->args[5];
    EXPECT_GT(rows, 0);
    EXPECT_LT(rows, 200) << "not the whole page";
    EXPECT_GE(call->args[3] + rows, atlas->penY()) << "the new row is in it";
    atlas->release();
}

TEST_F(FontAtlasTest, HelloPage) {
    AtlasProbe* atlas = atlasOf(24);
    ASSERT_NE(atlas, nullptr);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"Hello"));
    test::Pixels p;
    p.width = 96;
    p.height = 32;
    p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            // Copies the top left 96 by 32 of the page into an opaque grey image. The two strides
            // differ: the page has 512 bytes a row, the image 96 pixels of 4 bytes.
            const unsigned char v = atlas->pageData()[y * 512 + x];
            uint8_t* px = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
            px[0] = px[1] = px[2] = v;
            px[3] = 255;
        }
    }
    EXPECT_TRUE(test::matchesGolden("font_atlas_hello_24", p));
    atlas->release();
}

TEST_F(FontAtlasTest, AGlyphLargerThanAPageIsRefused) {
    AtlasProbe* atlas = atlasOf(700);
    ASSERT_NE(atlas, nullptr);
    test::LogCapture log;
    // Both characters go in one call, which shows that refusing the W does not keep the full stop
    // after it from being rendered.
    atlas->prepareLetterDefinitions(U"W.");
    const FontLetterDefinition w = definition(atlas, U'W');
    // The refused glyph reads back as invalid and without width, so it takes up no space on a
    // page.
    EXPECT_FALSE(w.validDefinition);
    EXPECT_EQ(w.width, 0);
    // Refused before FreeType renders its box: no page could hold it.
    EXPECT_TRUE(log.contains("more than 512 a side; not drawn"));
    // A small glyph of the same font still gets a page of its own.
    EXPECT_TRUE(definition(atlas, U'.').validDefinition);
    atlas->release();
}

TEST_F(FontAtlasTest, PurgeEmptiesTheAtlasAndTellsTheLabels) {
    AtlasProbe* atlas = atlasOf(20, false, 1);
    ASSERT_NE(atlas, nullptr);
    const float lineHeight = atlas->getLineHeight();
    atlas->prepareLetterDefinitions(U"abc");
    std::vector<std::string> events;
    auto* purge =
        director->getEventDispatcher()->addCustomEventListener(FontAtlas::CMD_PURGE_FONTATLAS, [&](EventCustom* e) {
            events.push_back(std::string("purge ") + (e->getUserData() == atlas ? "this" : "other"));
        });
    auto* reset =
        director->getEventDispatcher()->addCustomEventListener(FontAtlas::CMD_RESET_FONTATLAS, [&](EventCustom* e) {
            events.push_back(std::string("reset ") + (e->getUserData() == atlas ? "this" : "other"));
        });
    atlas->purgeTextures();
    // The purge event comes before the reset event, once each, and both name this atlas, so a
    // label can let go of its old glyphs before it asks for new ones.
    EXPECT_EQ(events, (std::vector<std::string>{"purge this", "reset this"}));
    EXPECT_EQ(atlas->definitionCount(), 0u);
    EXPECT_FLOAT_EQ(atlas->getLineHeight(), lineHeight) << "the outline is added once";
    // The glyphs are gone but one page remains, ready for the next ones.
    EXPECT_EQ(atlas->getTextures().size(), 1u);
    director->getEventDispatcher()->removeEventListener(purge);
    director->getEventDispatcher()->removeEventListener(reset);
    atlas->release();
}

}  // namespace
}  // namespace cairn
