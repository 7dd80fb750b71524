// The atlas cache: keys, sharing, release and purging atlases in use.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "TextTestSupport.h"
#include "core/EventListenerCustom.h"
#include "text/FontCharMap.h"

namespace cairn {
namespace {

using FontAtlasCacheTest = texttest::FontTest;

TEST_F(FontAtlasCacheTest, KeysDecideSharing) {
    // Same font file and size, differing just in the glyph collection; whichever is asked for
    // first creates the atlas that both get.
    TTFConfig dynamic(texttest::dejaVuSans(), 18);
    TTFConfig preloaded(texttest::dejaVuSans(), 18, GlyphCollection::ASCII);
    FontAtlas* a = FontAtlasCache::getFontAtlasTTF(&dynamic);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(&preloaded), a) << "the glyph collection is not in the key";

    TTFConfig bigger(texttest::dejaVuSans(), 19);
    EXPECT_NE(FontAtlasCache::getFontAtlasTTF(&bigger), a);

    // A distance field with an outline falls back to the plain outline atlas.
    TTFConfig fieldOutline(texttest::dejaVuSans(), 18, GlyphCollection::DYNAMIC, nullptr, true, 1);
    // Equal to the configuration above except for the distance-field flag, which is dropped when
    // an outline is set; both therefore lead to one key.
    TTFConfig outline(texttest::dejaVuSans(), 18, GlyphCollection::DYNAMIC, nullptr, false, 1);
    FontAtlas* o = FontAtlasCache::getFontAtlasTTF(&fieldOutline);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(&outline), o);
    EXPECT_FALSE(static_cast<FontFreeType*>(o->getFont())->isDistanceFieldEnabled());
    TTFConfig field(texttest::dejaVuSans(), 18, GlyphCollection::DYNAMIC, nullptr, true, 0);
    FontAtlas* f = FontAtlasCache::getFontAtlasTTF(&field);
    EXPECT_NE(f, a);
    EXPECT_TRUE(static_cast<FontFreeType*>(f->getFont())->isDistanceFieldEnabled());

    // The offset is part of a bitmap font's key: equal offsets share an atlas, and Vec2(1, 0) gets
    // its own.
    EXPECT_EQ(FontAtlasCache::getFontAtlasFNT("text_lf.fnt"), FontAtlasCache::getFontAtlasFNT("text_lf.fnt"));
    EXPECT_NE(FontAtlasCache::getFontAtlasFNT("text_lf.fnt", Vec2(1, 0)),
              FontAtlasCache::getFontAtlasFNT("text_lf.fnt"));
    // The six are the plain atlas at 18, the one at 19, the outline, the distance field, and the
    // bitmap font without and with an offset.
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 6u);

    TTFConfig missing("missing.ttf", 18);
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(&missing), nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(nullptr), nullptr);
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 6u) << "failures cache nothing";
}

TEST_F(FontAtlasCacheTest, LongPathsThatShareAPrefixKeepTheirOwnAtlases) {
    test::TempDir dir;
    const std::string page = test::readFile(test::fixturePath("fonts/block_page.png"));
    const std::string fnt = test::readFile(test::fixturePath("fonts/text_lf.fnt"));
    // Two folders of 150 characters: the keys agree far past 254 of them.
    std::string folder = dir.path();
    // Each name of 150 stays within the usual limit of 255 for one path component, while two
    // nested ones take the whole path past 300. The outer folder has to exist before mkdir can
    // make the inner one.
    for (int i = 0; i < 2; ++i) {
        folder += std::string(150, 'x');
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        folder += "/";
    }
    for (const char* name : {"one.fnt", "two.fnt", "block_page.png"}) {
        FILE* f = std::fopen((folder + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Both fonts get identical bytes, so nothing but the end of the path tells them apart. The
        // page image is copied too, since the font looks for it beside its own file.
        const std::string& bytes = std::string(name) == "block_page.png" ? page : fnt;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    FontAtlas* one = FontAtlasCache::getFontAtlasFNT(folder + "one.fnt");
    FontAtlas* two = FontAtlasCache::getFontAtlasFNT(folder + "two.fnt");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);
}

TEST_F(FontAtlasCacheTest, ReleaseHandsBackOnlyWhatTheCacheHolds) {
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(nullptr));
    // Built directly from the font, so its single reference belongs to this test. The cache must
    // refuse it and leave the count at 1, and the test then releases it itself.
    FontAtlas* outside = FontCharMap::create("charmap.plist")->createFontAtlas();
    ASSERT_NE(outside, nullptr);
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(outside));
    EXPECT_EQ(outside->getReferenceCount(), 1u);
    outside->release();

    FontAtlas* a = FontAtlasCache::getFontAtlasCharMap("charmap.plist");
    ASSERT_NE(a, nullptr);
    a->retain();  // a label's reference
    // The cache holds one reference and the label one; handing back takes the count from two to
    // one, and the entry stays for the next request.
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(a));
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 1u) << "the cache's own reference keeps the entry";
    EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap("charmap.plist"), a);
}

TEST_F(FontAtlasCacheTest, PurgeRebuildsTheAtlasOfAHolder) {
    TTFConfig config(texttest::dejaVuSans(), 22);
    FontAtlas* held = FontAtlasCache::getFontAtlasTTF(&config);
    ASSERT_NE(held, nullptr);
    held->retain();  // the holder's reference, as a label takes it
    // Nobody retains this one, so the purge has no holder to rebuild it for; the count of 1
    // further down shows that it is gone.
    FontAtlas* unused = FontAtlasCache::getFontAtlasFNT("text_lf.fnt");
    ASSERT_NE(unused, nullptr);

    // The holder behaves as a TrueType label does: it hands its atlas back
    // on purge and asks for a new one on reset.
    std::vector<std::string> events;
    FontAtlas* current = held;
    EventDispatcher* dispatcher = director->getEventDispatcher();
    auto* purge = dispatcher->addCustomEventListener(FontAtlas::CMD_PURGE_FONTATLAS, [&](EventCustom* e) {
        // The event carries the atlas it concerns as user data, and a holder reacts to its own
        // alone.
        if (e->getUserData() != current) return;
        events.push_back("purge");
        FontAtlasCache::releaseFontAtlas(current);
    });
    auto* reset = dispatcher->addCustomEventListener(FontAtlas::CMD_RESET_FONTATLAS, [&](EventCustom* e) {
        if (e->getUserData() != current) return;
        events.push_back("reset");
        current = FontAtlasCache::getFontAtlasTTF(&config);
        // The cache returns the atlas without a reference for the caller, so the holder takes its
        // own. That makes the two counted below.
        if (current) current->retain();
    });
    FontAtlasCache::purgeCachedData();
    EXPECT_EQ(events, (std::vector<std::string>{"purge", "reset"}));
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->getReferenceCount(), 2u) << "the cache's and the holder's";
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 1u);
    // The rebuilt atlas is stored under the same key, so later requests share it with the holder.
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(&config), current);
    EXPECT_TRUE(current->prepareLetterDefinitions(U"x"));

    // Both listeners refer to locals of this test and must be gone before those are.
    dispatcher->removeEventListener(purge);
    dispatcher->removeEventListener(reset);
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(current));
    EXPECT_EQ(current->getReferenceCount(), 1u);
}

}  // namespace
}  // namespace cairn
