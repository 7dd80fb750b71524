// TrueType fonts on DejaVu Sans: sizes and content scale, kerning, the
// shared font data, the GB2312 converter and the distance map.
#include <vector>

#include "TextTestSupport.h"

namespace cairn {
namespace {

using FontFreeTypeTest = texttest::FontTest;

TEST_F(FontFreeTypeTest, ContentScaleScalesTheLineHeight) {
    FontFreeType* one = FontFreeType::create(texttest::dejaVuSans(), 20, GlyphCollection::DYNAMIC, nullptr);
    ASSERT_NE(one, nullptr);
    director->setContentScaleFactor(2.0f);
    FontFreeType* two = FontFreeType::create(texttest::dejaVuSans(), 20, GlyphCollection::DYNAMIC, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_GT(one->getFontMaxHeight(), 20);
    // Integer metrics of each size are rounded apart.
    EXPECT_NEAR(two->getFontMaxHeight(), 2 * one->getFontMaxHeight(), 1);
    EXPECT_NEAR(two->getFontAscender(), 2 * one->getFontAscender(), 1);
}

TEST_F(FontFreeTypeTest, KerningArrays) {
    FontFreeType* font = FontFreeType::create(texttest::dejaVuSans(), 40, GlyphCollection::DYNAMIC, nullptr);
    ASSERT_NE(font, nullptr);
    int count = -1;
    int* av = font->getHorizontalKerningForTextUTF32(U"AV", count);
    ASSERT_NE(av, nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(av[0], 0);
    EXPECT_LT(av[1], 0);
    delete[] av;
    int* one = font->getHorizontalKerningForTextUTF32(U"A", count);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(one[0], 0);
    delete[] one;
    EXPECT_EQ(font->getHorizontalKerningForTextUTF32(U"", count), nullptr);
    // A character the face has no glyph for kerns nothing.
    EXPECT_EQ(font->getHorizontalKerningForChars(U'A', 0x10FFFD), 0);
}

// Pairs are remembered per font: asked again, after a pair that takes the
// same place in the memory and after a font of another size, each pair
// keeps its own value.
TEST_F(FontFreeTypeTest, RememberedKerningsStayPerPairAndPerSize) {
    FontFreeType* large = FontFreeType::create(texttest::dejaVuSans(), 40, GlyphCollection::DYNAMIC, nullptr);
    FontFreeType* small = FontFreeType::create(texttest::dejaVuSans(), 10, GlyphCollection::DYNAMIC, nullptr);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small, nullptr);
    const int av = large->getHorizontalKerningForChars(U'A', U'V');
    const int smallAv = small->getHorizontalKerningForChars(U'A', U'V');
    EXPECT_LT(av, 0);
    EXPECT_LT(av, smallAv);
    const int ta = large->getHorizontalKerningForChars(U'T', U'a');
    EXPECT_LT(ta, 0);
    // 'A','V' and 'T',U+0209 fall on one place of a 1024-entry memory
    // (first * 31 + second).
    const int other = large->getHorizontalKerningForChars(U'T', 0x0209);
    EXPECT_GE(other, ta);
    EXPECT_EQ(large->getHorizontalKerningForChars(U'A', U'V'), av);
    EXPECT_EQ(large->getHorizontalKerningForChars(U'T', 0x0209), other);
    EXPECT_EQ(large->getHorizontalKerningForChars(U'T', U'a'), ta);
    EXPECT_EQ(small->getHorizontalKerningForChars(U'A', U'V'), smallAv);
}

TEST_F(FontFreeTypeTest, SizesOfOneFileShareItsBytes) {
    EXPECT_EQ(FontFreeType::cachedFontDataCount(), 0u);
    FontFreeType* small = FontFreeType::create(texttest::dejaVuSans(), 12, GlyphCollection::DYNAMIC, nullptr);
    FontFreeType* large = FontFreeType::create(texttest::dejaVuSans(), 30, GlyphCollection::DYNAMIC, nullptr);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(FontFreeType::cachedFontDataCount(), 1u);
    small->retain();
    large->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    small->release();
    EXPECT_EQ(FontFreeType::cachedFontDataCount(), 1u);
    large->release();
    EXPECT_EQ(FontFreeType::cachedFontDataCount(), 0u) << "the last font frees the bytes";
}

TEST_F(FontFreeTypeTest, FontsThatCannotOpen) {
    test::TempDir dir;
    ASSERT_TRUE(dir.write("junk.ttf", "not a font at all"));
    struct Case {
        std::string file;
        float size;
    };
    for (const Case& c : {Case{"missing.ttf", 20}, Case{dir.file("junk.ttf"), 20}, Case{texttest::dejaVuSans(), 0},
                          Case{texttest::dejaVuSans(), -5}, Case{texttest::dejaVuSans(), 1e30f}}) {
        SCOPED_TRACE(c.file + " " + std::to_string(c.size));
        test::LogCapture log;
        EXPECT_EQ(FontFreeType::create(c.file, c.size, GlyphCollection::DYNAMIC, nullptr), nullptr);
        EXPECT_FALSE(log.lines().empty());
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(FontFreeType::cachedFontDataCount(), 0u);
}

TEST_F(FontFreeTypeTest, AFontOutlivingTheLibraryRendersNothing) {
    FontFreeType* old = FontFreeType::create(texttest::dejaVuSans(), 20, GlyphCollection::DYNAMIC, nullptr, false, 1);
    ASSERT_NE(old, nullptr);
    old->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    FontFreeType::shutdownFreeType();
    // A new library and a new entry for the same file; the old font must
    // touch neither.
    FontFreeType* fresh = FontFreeType::create(texttest::dejaVuSans(), 20, GlyphCollection::DYNAMIC, nullptr);
    ASSERT_NE(fresh, nullptr);
    long w = 0, h = 0;
    Rect rect;
    int advance = 7;
    EXPECT_EQ(old->getGlyphBitmap(U'A', w, h, rect, advance), nullptr);
    EXPECT_EQ(advance, 0);
    int count = 0;
    EXPECT_EQ(old->getHorizontalKerningForTextUTF32(U"AV", count), nullptr);
    EXPECT_EQ(old->getFontAscender(), 0);
    old->release();  // the last reference: it dies now
    EXPECT_EQ(FontFreeType::cachedFontDataCount(), 1u) << "the new entry keeps its count";
    EXPECT_NE(fresh->getGlyphBitmap(U'A', w, h, rect, advance), nullptr);
}

class NoGlyphs : public Font {
public:
    FontAtlas* createFontAtlas() override { return nullptr; }
    int* getHorizontalKerningForTextUTF32(const std::u32string&, int& n) const override {
        n = 0;
        return nullptr;
    }
};

TEST_F(FontFreeTypeTest, GB2312CodesOfCharacters) {
    auto* font = new NoGlyphs();
    auto* atlas = new texttest::AtlasProbe(*font);
    font->release();
    std::unordered_map<char32_t, unsigned int> codes;
    atlas->convertToGB2312(U"A\u4E2D\u6587z\u4E00", codes);
    EXPECT_EQ(codes.at(U'A'), 0x41u);
    EXPECT_EQ(codes.at(U'z'), 0x7Au);
    EXPECT_EQ(codes.at(U'\u4E2D'), 0xD6D0u);  // 中
    EXPECT_EQ(codes.at(U'\u6587'), 0xCEC4u);  // 文
    EXPECT_EQ(codes.at(U'\u4E00'), 0xD2BBu);  // 一
    EXPECT_FALSE(atlas->prepareLetterDefinitions(U"A")) << "not a TrueType atlas";
    atlas->release();
}

TEST_F(FontFreeTypeTest, DistanceMap) {
    FontFreeType* font = FontFreeType::create(texttest::dejaVuSans(), 20, GlyphCollection::DYNAMIC, nullptr, true);
    ASSERT_NE(font, nullptr);

    const std::vector<unsigned char> empty(4 * 5, 0);
    unsigned char* blank = font->makeDistanceMap(empty.data(), 4, 5);
    for (int i = 0; i < 10 * 11; ++i) ASSERT_EQ(blank[i], 0) << "at " << i;
    delete[] blank;

    // Inside on the left, an edge of coverage one half, outside on the
    // right: 128 on the edge, 16 a pixel away from it.
    const int w = 8, h = 7;
    std::vector<unsigned char> edge(w * h, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < 4; ++x) edge[y * w + x] = 255;
        edge[y * w + 4] = 128;
    }
    unsigned char* map = font->makeDistanceMap(edge.data(), w, h);
    const int row = (3 + 3) * (w + 6);
    const int expected[] = {160, 144, 128, 112, 96, 80};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(map[row + 3 + 2 + i], expected[i]) << "column " << 2 + i;
    delete[] map;
}

}  // namespace
}  // namespace cairn
