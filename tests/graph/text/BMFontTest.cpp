// Bitmap fonts: both .fnt forms into exact values, the configuration cache,
// and the atlas and kerning of the font built on one.
#include "TextTestSupport.h"
#include "text/BMFontConfiguration.h"

namespace cairn {
namespace {

using BMFontTest = texttest::FontTest;

struct Expected {
    const char* file;
    int fontSize;
    int lineHeight;
    size_t kernings;
};

TEST_F(BMFontTest, TextAndBinaryFormsReadTheSameGlyphs) {
    // The text forms lose their last kerning line (no line break after it);
    // the binary form reads the size as an unsigned 16-bit number.
    for (const Expected& e : {Expected{"text_lf.fnt", -32, 32, 1}, Expected{"text_crlf.fnt", -32, 32, 1},
                              Expected{"binary.fnt", 65504, 32, 7}}) {
        SCOPED_TRACE(e.file);
        BMFontConfiguration* c = loadBMFontConfiguration(e.file);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->_fontSize, e.fontSize);
        EXPECT_EQ(c->_commonHeight, e.lineHeight);
        // Written top, right, bottom, left.
        EXPECT_EQ(c->_padding.top, 1);
        EXPECT_EQ(c->_padding.right, 2);
        EXPECT_EQ(c->_padding.bottom, 3);
        EXPECT_EQ(c->_padding.left, 4);
        EXPECT_EQ(c->getAtlasName(), test::fixturePath("fonts/block_page.png"));
        EXPECT_EQ(*c->getCharacterSet(), (std::set<unsigned int>{65, 66, 70000}));

        const BMFontDef& b = c->_fontDefDictionary.at(66);
        EXPECT_TRUE(b.rect.equals(Rect(20, 0, 12, 24)));
        EXPECT_EQ(b.xOffset, -1);
        EXPECT_EQ(b.yOffset, 3);
        EXPECT_EQ(b.xAdvance, 14);
        EXPECT_TRUE(c->_fontDefDictionary.at(65).rect.equals(Rect(0, 0, 16, 20)));

        EXPECT_EQ(c->_kerningDictionary.size(), e.kernings);
        EXPECT_EQ(c->_kerningDictionary.at((65ull << 32) | 66), -2);
    }
    BMFontConfiguration* binary = loadBMFontConfiguration("binary.fnt");
    EXPECT_EQ(binary->_kerningDictionary.at((70000ull << 32) | 65), -4);
    EXPECT_EQ(binary->_kerningDictionary.at((32ull << 32) | 65), 7);
}

TEST_F(BMFontTest, DamagedAndEmptyFiles) {
    // A truncated block keeps what came before it.
    BMFontConfiguration* truncated = loadBMFontConfiguration("binary_truncated.fnt");
    ASSERT_NE(truncated, nullptr);
    EXPECT_EQ(truncated->_commonHeight, 32);
    EXPECT_EQ(truncated->getAtlasName(), test::fixturePath("fonts/block_page.png"));
    EXPECT_TRUE(truncated->getCharacterSet()->empty());
    FontFNT* font = FontFNT::create("binary_truncated.fnt");
    ASSERT_NE(font, nullptr) << "its page loads";
    EXPECT_EQ(font->createFontAtlas(), nullptr) << "no glyphs, no atlas";

    BMFontConfiguration* bare = loadBMFontConfiguration("four_bytes.fnt");
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->getCharacterSet()->empty());

    for (const char* file : {"empty.fnt", "zero_first.fnt", "missing.fnt"}) {
        SCOPED_TRACE(file);
        test::LogCapture log;
        EXPECT_EQ(loadBMFontConfiguration(file), nullptr);
        EXPECT_FALSE(log.lines().empty());
        EXPECT_EQ(FontFNT::create(file), nullptr);
    }
    // Nothing was cached for them: a file that appears later is read.
    test::TempDir dir;
    ASSERT_TRUE(dir.write("late.fnt", ""));
    EXPECT_EQ(loadBMFontConfiguration(dir.file("late.fnt")), nullptr);
    ASSERT_TRUE(dir.write("late.fnt", "common lineHeight=9\n"));
    BMFontConfiguration* late = loadBMFontConfiguration(dir.file("late.fnt"));
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->_commonHeight, 9);
    // No line break at all: nothing is read.
    ASSERT_TRUE(dir.write("oneline.fnt", "common lineHeight=9"));
    EXPECT_EQ(loadBMFontConfiguration(dir.file("oneline.fnt"))->_commonHeight, 0);
}

TEST_F(BMFontTest, TheCacheKeepsOneConfigurationUntilPurged) {
    BMFontConfiguration* first = loadBMFontConfiguration("text_lf.fnt");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(loadBMFontConfiguration("text_lf.fnt"), first);
    PoolManager::getInstance()->getCurrentPool()->clear();
    first->retain();
    FontFNT::purgeCachedData();
    BMFontConfiguration* again = loadBMFontConfiguration("text_lf.fnt");
    EXPECT_NE(again, first);
    EXPECT_EQ(first->getReferenceCount(), 1u) << "the purge dropped the cache's reference";
    first->release();
}

TEST_F(BMFontTest, FontAtlasAndKerning) {
    FontFNT* font = FontFNT::create("text_lf.fnt", Vec2(4, 2));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getFileFontSize(), -32);

    int count = -1;
    int* one = font->getHorizontalKerningForTextUTF32(U"A", count);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(one[0], 0);
    delete[] one;
    int* pair = font->getHorizontalKerningForTextUTF32(U"ABA", count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(pair[0], -2);  // A then B
    EXPECT_EQ(pair[1], 0);   // B then A: its line was never read
    EXPECT_EQ(pair[2], 0);
    delete[] pair;
    EXPECT_EQ(font->getHorizontalKerningForTextUTF32(U"", count), nullptr);
    EXPECT_EQ(count, 0);

    director->setContentScaleFactor(2.0f);
    FontAtlas* atlas = font->createFontAtlas();
    ASSERT_NE(atlas, nullptr);
    EXPECT_FLOAT_EQ(atlas->getLineHeight(), 32);
    FontLetterDefinition b;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(U'B', b));
    // Rectangles to points, plus the offset given in pixels at scale 1.
    EXPECT_FLOAT_EQ(b.U, 10 + 4);
    EXPECT_FLOAT_EQ(b.V, 0 + 2);
    EXPECT_FLOAT_EQ(b.width, 6);
    EXPECT_FLOAT_EQ(b.height, 12);
    EXPECT_FLOAT_EQ(b.offsetX, -1);
    EXPECT_EQ(b.xAdvance, 14);
    FontLetterDefinition high;
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(static_cast<char32_t>(70000), high)) << "ids above 65535 stay out";
    ASSERT_NE(atlas->getTexture(0), nullptr);
    EXPECT_EQ(atlas->getTexture(0)->getPixelsWide(), 64);
    EXPECT_FALSE(atlas->prepareLetterDefinitions(U"AB")) << "a bitmap font renders nothing";
    atlas->release();
}

}  // namespace
}  // namespace cairn
