#pragma once
// Shared pieces of the text tests: the sprite fixture's GL context and
// Director with the font fixtures on the search path, DejaVu Sans from the
// system, and helpers that read an atlas page back from its page buffer.
#include <gtest/gtest.h>

#include <string>

#include "SpriteTestSupport.h"
#include "core/EventCustom.h"
#include "scene2d/EventDispatcher.h"
#include "core/EventListenerCustom.h"
#include "text/FontAtlas.h"
#include "text/FontAtlasCache.h"
#include "text/FontFNT.h"
#include "text/FontFreeType.h"

namespace cairn {
namespace texttest {

// The block .fnt the fixture script draws: every glyph a filled box.
inline constexpr const char* kBlockFont = "layout_block.fnt";

inline const char* dejaVuSans() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

class FontTest : public spritetest::SpriteGLTest {
protected:
    void SetUp() override {
        spritetest::SpriteGLTest::SetUp();
        FileUtils::getInstance()->addSearchPath(test::fixturePath("fonts"), true);
    }
    void TearDown() override {
        // The Director's end purges the font caches and stops FreeType.
        director->setContentScaleFactor(1.0f);
        spritetest::SpriteGLTest::TearDown();
        EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 0u);
        EXPECT_FALSE(FontFreeType::isFreeTypeInitialized());
    }
};

// An atlas whose pen and page buffer the tests can see. Made directly
// from a font (new, released by the test) rather than by the font.
class AtlasProbe : public FontAtlas {
public:
    using FontAtlas::convertToGB2312;
    using FontAtlas::FontAtlas;
    const unsigned char* pageData() const { return _currentPageData; }
    int pageDataSize() const { return _currentPageDataSize; }
    float penX() const { return _currentPageOrigX; }
    float penY() const { return _currentPageOrigY; }
    size_t definitionCount() const { return _letterDefinitions.size(); }
};

}  // namespace texttest
}  // namespace cairn
