// Sprite frames, polygon info and the sprite-frame cache with the sheet
// fixtures of tests/fixtures/sprites (made by make_fixtures.py).
#include <cmath>
#include <limits>

#include "SpriteTestSupport.h"
#include "renderer/TextureCache.h"
#include "scene2d/PolygonInfo.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteFrame.h"
#include "scene2d/SpriteFrameCache.h"

namespace cairn {
namespace {

using SpriteFrameTest = spritetest::SpriteGLTest;

// Compares field by field with gtest's float tolerance, so a failure names the field that differs.
// It reports a line in this helper, which is why callers that loop add a SCOPED_TRACE.
void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.origin.x, x);
    EXPECT_FLOAT_EQ(r.origin.y, y);
    EXPECT_FLOAT_EQ(r.size.width, w);
    EXPECT_FLOAT_EQ(r.size.height, h);
}

// Uses plain TEST, without the fixture, since the mesh arithmetic needs neither a Director nor GL.
TEST(PolygonInfoTest, CopiesOwnTheirArraysAndViewsDoNot) {
    V3F_C4B_T2F_Quad quad{};
    // Sprite-style corners of a 30 x 20 rectangle.
    quad.tl.vertices = Vec3(0, 20, 0);
    quad.bl.vertices = Vec3(0, 0, 0);
    quad.tr.vertices = Vec3(30, 20, 0);
    quad.br.vertices = Vec3(30, 0, 0);
    PolygonInfo view;
    // The view points into the quad's own memory, so the quad must outlive it.
    view.setQuad(&quad);
    EXPECT_FALSE(view.isVertsOwner());
    EXPECT_FLOAT_EQ(view.getArea(), 600.0f);

    PolygonInfo copy;
    copy = view;
    EXPECT_TRUE(copy.isVertsOwner());
    ASSERT_EQ(copy.getVertCount(), 4u);
    EXPECT_NE(copy.triangles.verts, view.triangles.verts);
    // Two triangles that share the edge 1-2, each covering 300 of the rectangle's 600.
    const unsigned short expected[6] = {0, 1, 2, 3, 2, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(copy.triangles.indices[i], expected[i]);
    // Were the copy still reading the quad, its area would now be 900: one triangle of 60 * 20 / 2
    // = 600 and one of 30 * 20 / 2 = 300.
    quad.tr.vertices = Vec3(60, 20, 0);
    EXPECT_FLOAT_EQ(copy.getArea(), 600.0f);  // the copy does not follow the quad

    // Self-assignment through a reference. An assignment that freed its arrays before copying
    // would lose the vertices here.
    const PolygonInfo& self = copy;
    copy = self;
    EXPECT_EQ(copy.getVertCount(), 4u);
    EXPECT_FLOAT_EQ(copy.getArea(), 600.0f);
    EXPECT_EQ(copy.getTrianglesCount(), 2u);
}

TEST_F(SpriteFrameTest, PixelsAndPointsFollowTheScaleFactor) {
    // With a factor of 2, a pixel value is twice its point value: (10, 20, 30, 40) in points is
    // (20, 40, 60, 80) in pixels.
    director->setContentScaleFactor(2);
    SpriteFrame* f = SpriteFrame::createWithTexture(nullptr, Rect(10, 20, 30, 40));
    expectRect(f->getRectInPixels(), 20, 40, 60, 80);
    EXPECT_FLOAT_EQ(f->getOriginalSize().width, 30);
    EXPECT_FLOAT_EQ(f->getOriginalSizeInPixels().height, 80);
    EXPECT_FALSE(f->hasAnchorPoint());
    EXPECT_FALSE(f->hasCenterRect());
    // setRect takes points and recomputes the pixel rectangle as well.
    f->setRect(Rect(1, 2, 3, 4));
    expectRect(f->getRectInPixels(), 2, 4, 6, 8);
    f->setOriginalSize(Size(5, 5));
    // Unlike setRect, setOriginalSize leaves the pixel size alone: 60 is still the 30 points given
    // at creation times 2.
    EXPECT_FLOAT_EQ(f->getOriginalSizeInPixels().width, 60);
    // Here the conversion runs the other way, from pixels to points, so each number is halved.
    f->setCenterRectInPixels(Rect(2, 2, 4, 4));
    expectRect(f->getCenterRect(), 1, 1, 2, 2);
    EXPECT_TRUE(f->hasCenterRect());
    director->setContentScaleFactor(1);
}

TEST_F(SpriteFrameTest, FileFramesLoadTheirTextureLazilyAndClonesForgetTheFile) {
    const std::string sheet = test::fixturePath("sprites/sheet.png");
    SpriteFrame* lazy = SpriteFrame::create(sheet, Rect(0, 0, 8, 8));
    // The cache has no entry yet, which shows that creating the frame only stored the path.
    EXPECT_EQ(director->getTextureCache()->getTextureForKey(sheet), nullptr);
    Texture2D* texture = lazy->getTexture();
    ASSERT_NE(texture, nullptr);
    // The second call returns the texture found by the first.
    EXPECT_EQ(lazy->getTexture(), texture);
    // The clone is null even though the original has loaded its texture by now: neither the file
    // name nor the texture is carried over.
    EXPECT_EQ(lazy->clone()->getTexture(), nullptr);

    // This overload does not look at the file, so a wrong path gives a valid frame and shows only
    // when getTexture returns null.
    SpriteFrame* missing = SpriteFrame::create("no/such.png", Rect(0, 0, 8, 8));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getTexture(), nullptr);
    // The longer overload checks the file at once and returns null instead of a frame, so its
    // callers must test the result.
    EXPECT_EQ(SpriteFrame::create("no/such.png", Rect(0, 0, 8, 8), false, Vec2::ZERO, Size(8, 8)), nullptr);
}

TEST_F(SpriteFrameTest, SheetsOfEveryFormatGiveTheirFrames) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    for (const char* sheet : {"sheet_v0.plist", "sheet_v1.plist", "sheet_v2.plist", "sheet_v3.plist"})
        cache->addSpriteFramesWithFile(sheet);

    // The rectangle is compared in pixels, the offset and original size through the getters that
    // return points. No scale factor is set in this test, so the sheets' numbers can be listed as
    // they are.
    struct Case {
        const char* name;
        Rect rect;
        bool rotated;
        Vec2 offset;
        Size original;
    };
    // The offset runs from the centre of the untrimmed image to the centre of the kept part, with
    // y upwards. For trimmed.png, a 32 x 32 part at (16, -16) in a 64 x 64 image is its lower
    // right quarter.
    const Case cases[] = {
        {"v0_whole.png", Rect(0, 0, 64, 64), false, Vec2(0, 0), Size(64, 64)},  // |originalWidth|
        {"v0_green.png", Rect(32, 0, 32, 32), false, Vec2(0, 0), Size(32, 32)},
        {"v1_red.png", Rect(0, 0, 32, 32), false, Vec2(0, 0), Size(32, 32)},
        {"rotated.png", Rect(0, 0, 64, 32), true, Vec2(0, 0), Size(64, 32)},
        {"trimmed.png", Rect(32, 32, 32, 32), false, Vec2(16, -16), Size(64, 64)},
        {"blue.png", Rect(0, 32, 32, 32), false, Vec2(0, 0), Size(32, 32)},  // textureRect's size unused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteFrame* f = cache->getSpriteFrameByName(c.name);
        // Fatal because the lines below dereference the frame; a missing one ends the whole test,
        // not just this case.
        ASSERT_NE(f, nullptr);
        expectRect(f->getRectInPixels(), c.rect.origin.x, c.rect.origin.y, c.rect.size.width, c.rect.size.height);
        EXPECT_EQ(f->isRotated(), c.rotated);
        EXPECT_EQ(f->getOffset(), c.offset);
        EXPECT_TRUE(f->getOriginalSize().equals(c.original));
        EXPECT_NE(f->getTexture(), nullptr);
    }
    // Format 1 without a texture name takes the sheet's own name.
    EXPECT_NE(cache->getSpriteFrameByName("v1_red.png")->getTexture(),
              cache->getSpriteFrameByName("v0_whole.png")->getTexture());

    // The polygon frame: y turned upwards, coordinates over the sheet size.
    SpriteFrame* poly = cache->getSpriteFrameByName("poly.png");
    // Checked first, and fatally, because the lines below index into the mesh's arrays.
    ASSERT_TRUE(poly->hasPolygonInfo());
    const PolygonInfo& mesh = poly->getPolygonInfo();
    ASSERT_EQ(mesh.getVertCount(), 3u);
    ASSERT_EQ(mesh.triangles.indexCount, 3);
    EXPECT_EQ(mesh.triangles.verts[0].vertices, Vec3(0, 32, 0));
    EXPECT_EQ(mesh.triangles.verts[1].vertices, Vec3(32, 32, 0));
    EXPECT_EQ(mesh.triangles.verts[2].vertices, Vec3(32, 0, 0));
    // A u of 1 is the right edge of the sheet and a v of 0.5 is half its height. Texture
    // coordinates are thus relative to the whole sheet, while the vertices are relative to the
    // frame.
    EXPECT_FLOAT_EQ(mesh.triangles.verts[1].texCoords.u, 1.0f);
    EXPECT_FLOAT_EQ(mesh.triangles.verts[2].texCoords.v, 0.5f);
    expectRect(mesh.getRect(), 0, 0, 32, 32);
    EXPECT_EQ(poly->getAnchorPoint(), Vec2(0.25f, 0.75f));
}

TEST_F(SpriteFrameTest, ScaledSheetEntriesConvertToPoints) {
    director->setContentScaleFactor(2);
    // The numbers in a sheet are pixels. At a factor of 2 the frame {{2,4},{30,40}} becomes (1, 2,
    // 15, 20) in points, the offset (1, -2) becomes (0.5, -1) and the source size 34 x 46 becomes
    // 17 x 23.
    const std::string content = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict><key>f</key><dict>
<key>frame</key><string>{{2,4},{30,40}}</string><key>offset</key><string>{1,-2}</string>
<key>rotated</key><true/><key>sourceSize</key><string>{34,46}</string></dict></dict>
<key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>)";
    // No texture is passed, as only the geometry is checked.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFileContent(content, nullptr);
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName("f");
    ASSERT_NE(f, nullptr);
    // A rotated frame keeps its width and height as the sheet gives them; they are not swapped
    // here.
    expectRect(f->getRectInPixels(), 2, 4, 30, 40);
    expectRect(f->getRect(), 1, 2, 15, 20);
    EXPECT_EQ(f->getOffset(), Vec2(0.5f, -1));
    EXPECT_TRUE(f->getOriginalSize().equals(Size(17, 23)));
    EXPECT_TRUE(f->isRotated());
    director->setContentScaleFactor(1);
}

// Format 0's original size is the magnitude of an integer text; text past
// the int's range reads as its limit, at both ends, never wrapped.
TEST_F(SpriteFrameTest, FormatZeroOriginalSizesOutOfRangeSaturate) {
    struct Case {
        const char* text;
        float size;
    };
    // The magnitude of the lowest int does not fit in an int, so it has to be taken in a wider
    // type. As floats, 2147483647 and 2147483648 round to the same value, so what these cases tell
    // apart is a limit from a wrapped or negative result.
    const Case cases[] = {
        {"-50", 50.0f},
        {"2147483647", 2147483647.0f},
        {"99999999999999999999", 2147483647.0f},
        {"-2147483648", 2147483648.0f},
        {"-99999999999999999999", 2147483648.0f},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case needs a name of its own, because the cache keeps the frames of earlier rounds
        // and a lookup could return one of those.
        const std::string name = "big" + std::to_string(n++);
        // The sheet has no metadata, so it is read as format 0, with separate width and height
        // keys instead of a rectangle string.
        const std::string content = std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict><key>)") +
                                    name + "</key><dict><key>width</key><real>4</real><key>height</key><real>4</real>" +
                                    "<key>originalWidth</key><string>" + c.text +
                                    "</string><key>originalHeight</key><string>" + c.text +
                                    "</string></dict></dict></dict></plist>";
        SpriteFrameCache::getInstance()->addSpriteFramesWithFileContent(content, nullptr);
        SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        ASSERT_NE(f, nullptr);
        EXPECT_FLOAT_EQ(f->getOriginalSizeInPixels().width, c.size);
        EXPECT_FLOAT_EQ(f->getOriginalSizeInPixels().height, c.size);
    }
}

TEST_F(SpriteFrameTest, SheetsAreReadOnceUntilTheCacheForgetsThem) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("sheet_v2.plist");
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("sheet_v2.plist"));
    cache->removeSpriteFrameByName("whole.png");
    EXPECT_EQ(cache->getSpriteFrameByName("whole.png"), nullptr);
    // Also forgets which sheets were read. Otherwise the next call would skip the file as already
    // loaded and whole.png would stay missing.
    cache->removeSpriteFrames();
    cache->addSpriteFramesWithFile("sheet_v2.plist");
    EXPECT_NE(cache->getSpriteFrameByName("whole.png"), nullptr);

    // A frame a sprite holds survives the purge of unused frames.
    Sprite* sprite = Sprite::createWithSpriteFrameName("rotated.png");
    ASSERT_NE(sprite, nullptr);
    // Keeps the sprite, and through it the frame, alive when the pool is drained on the next line.
    sprite->retain();
    // Has to come before the purge: a frame still waiting in the pool has a reference besides the
    // cache's and would count as used.
    PoolManager::getInstance()->getCurrentPool()->clear();
    cache->removeUnusedSpriteFrames();
    EXPECT_NE(cache->getSpriteFrameByName("rotated.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("trimmed.png"), nullptr);
    // Once the purge has dropped some of a sheet's frames, the sheet no longer counts as loaded,
    // so adding it again can bring them back.
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("sheet_v2.plist"));
    sprite->release();
}

// Textures key nine-patch insets by frame address: once the cache lets a
// frame go, a new frame at the same address must not inherit its insets.
TEST_F(SpriteFrameTest, RemovingAllFramesTakesTheirInsetsFromTheTexture) {
    test::TempDir dir;
    test::Pixels border;
    border.width = border.height = 8;
    // Starts fully transparent; the loop then makes opaque marks on the top row and in the left
    // column.
    border.rgba.assign(8 * 8 * 4, 0);
    for (int i = 2; i < 6; ++i) {
        // Byte 3 of a pixel is its alpha. The first line marks pixel (i, 0), the second pixel (0,
        // i). With i from 2 to 5 the marks start at 2 and are 4 long on both axes, which gives the
        // inset (2, 2, 4, 4) expected below.
        border.rgba[static_cast<size_t>(i) * 4 + 3] = 255;
        border.rgba[static_cast<size_t>(i) * 8 * 4 + 3] = 255;
    }
    ASSERT_TRUE(test::writePng(dir.file("nine.png"), border));
    ASSERT_TRUE(dir.write("nine.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict>
<key>button.9.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key><string>{0,0}</string>
<key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{8,8}}</string>
<key>sourceSize</key><string>{8,8}</string></dict></dict>
<key>metadata</key><dict><key>format</key><integer>2</integer>
<key>textureFileName</key><string>nine.png</string></dict></dict></plist>)"));

    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(dir.file("nine.plist"));
    SpriteFrame* frame = cache->getSpriteFrameByName("button.9.png");
    ASSERT_NE(frame, nullptr);
    Texture2D* texture = frame->getTexture();
    ASSERT_NE(texture, nullptr);
    // Kept alive so its address cannot be taken by another frame meanwhile.
    frame->retain();
    // The texture is queried after the cache has let its frames go, so the test holds a reference
    // of its own.
    texture->retain();
    ASSERT_TRUE(texture->isContain9PatchInfo());
    expectRect(texture->getSpriteFrameCapInset(frame), 2, 2, 4, 4);

    cache->removeSpriteFrames();
    // An empty rectangle means that no inset is stored for this frame. The frame is still alive
    // through the retain above, so it was the cache that removed the entry, not the frame's
    // destructor.
    expectRect(texture->getSpriteFrameCapInset(frame), 0, 0, 0, 0);
    frame->release();

    // Any other way out of the cache: the dying frame takes its insets with
    // it (the address is only used as a key, never read).
    cache->addSpriteFramesWithFile(dir.file("nine.plist"));
    SpriteFrame* again = cache->getSpriteFrameByName("button.9.png");
    ASSERT_NE(again, nullptr);
    // The inset is looked up on the texture kept from the first round, so the reloaded sheet has
    // to share it.
    ASSERT_EQ(again->getTexture(), texture);
    expectRect(texture->getSpriteFrameCapInset(again), 2, 2, 4, 4);
    // This time the test holds no reference to the frame, so its destructor gets to run.
    cache->removeSpriteFrameByName("button.9.png");
    // The frame was made autoreleased: it dies when the frame's pool drains.
    PoolManager::getInstance()->getCurrentPool()->clear();
    expectRect(texture->getSpriteFrameCapInset(again), 0, 0, 0, 0);
    texture->release();
}

TEST_F(SpriteFrameTest, AliasesFindTheirFrameAndGoWithIt) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("sheet_v3.plist");
    SpriteFrame* blue = cache->getSpriteFrameByName("blue.png");
    ASSERT_NE(blue, nullptr);
    // An alias gives the same object, not a copy, so a change made through one name shows under
    // the others.
    EXPECT_EQ(cache->getSpriteFrameByName("alias_a"), blue);
    EXPECT_EQ(cache->getSpriteFrameByName("alias_b"), blue);
    // Removing by an alias removes the frame itself, and with it the real name and the other
    // alias.
    cache->removeSpriteFrameByName("alias_a");
    EXPECT_EQ(cache->getSpriteFrameByName("blue.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("alias_a"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("alias_b"), nullptr);
}

TEST_F(SpriteFrameTest, MeshesThatDoNotFitTheirVerticesAreRefusedWithALine) {
    test::LogCapture logs;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("sheet_bad_mesh.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("bad_index.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("short_uv.png"), nullptr);
    // A refused mesh costs only its own frame; the rest of the sheet is still added.
    EXPECT_NE(cache->getSpriteFrameByName("sound.png"), nullptr);
    EXPECT_TRUE(logs.contains("bad_index.png refused: an index points past the last vertex"));
    EXPECT_TRUE(logs.contains("short_uv.png refused: texture coordinates do not match the vertices"));
}

// Sheets the cache cannot use add nothing, and no path of the cache speaks.
TEST_F(SpriteFrameTest, UnusableSheetsAddNothingSilently) {
    // The first sheet is well formed but names format 7; the second has a string where the
    // dictionary of frames belongs.
    const char* const sheets[] = {
        R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict><key>odd</key><dict>
<key>frame</key><string>{{0,0},{4,4}}</string></dict></dict>
<key>metadata</key><dict><key>format</key><integer>7</integer></dict></dict></plist>)",
        R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><string>odd</string></dict></plist>)",
    };
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    test::LogCapture logs;
    for (const char* sheet : sheets) cache->addSpriteFramesWithFileContent(sheet, nullptr);
    cache->addSpriteFramesWithFile("no_such_sheet.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("odd"), nullptr);
    // A failed lookup has to stay silent too, so it comes before the log is checked.
    EXPECT_EQ(cache->getSpriteFrameByName("nowhere.png"), nullptr);
    EXPECT_TRUE(logs.lines().empty()) << logs.lines().size() << " lines";
}

TEST_F(SpriteFrameTest, SheetPixelFormatHoldsOnlyForItsTexture) {
    // Sets a known default that differs from the sheet's format, so the two checks below cannot
    // pass by coincidence.
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet_v2.plist");
    Texture2D* texture = SpriteFrameCache::getInstance()->getSpriteFrameByName("whole.png")->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelFormat(), Texture2D::PixelFormat::RGBA4444);
    // The sheet's format must not leak into the default, or textures loaded later without a format
    // of their own would become RGBA4444 as well.
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), Texture2D::PixelFormat::RGBA8888);
}

TEST(SheetListTest, IntegerListsSplitAtSingleSpaces) {
    EXPECT_EQ(sheet::splitIntegerList("1 22 -3"), (std::vector<int>{1, 22, -3}));
    // Two spaces in a row enclose an empty item, which reads as 0 instead of being skipped. A
    // stray space therefore shifts the numbers after it by one place.
    EXPECT_EQ(sheet::splitIntegerList("4  5"), (std::vector<int>{4, 0, 5}));
    EXPECT_EQ(sheet::splitIntegerList(""), (std::vector<int>{0}));
    // Numbers outside the int's range stop at the nearer limit instead of wrapping.
    EXPECT_EQ(sheet::splitIntegerList("99999999999 -99999999999"),
              (std::vector<int>{std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}));
}

}  // namespace
}  // namespace cairn
