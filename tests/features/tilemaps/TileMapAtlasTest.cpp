// The TGA tile-map atlas: quads and texture columns of the cells, raw and
// run-length maps, cell changes, and the maps it refuses.
#include "TileMapTestSupport.h"
#include "image/ImageTGA.h"
#include "renderer/TextureAtlas.h"
#include "tilemaps/TileMapAtlas.h"

namespace cairn {
namespace {

class TileMapAtlasTest : public tiletest::TileMapGLTest {
protected:
    // The window matches the map of 4 x 3 cells of 16 points, so a cell's place in the map is its
    // place in the picture.
    int surfaceWidth() const override { return 64; }
    int surfaceHeight() const override { return 48; }
};

// Both files face the same checks, so the run-length map has to decode to the same cells as the
// raw one.
TEST_F(TileMapAtlasTest, CellsBecomeQuadsColumnByColumn) {
    for (const char* file : {"map_raw.tga", "map_rle.tga"}) {
        SCOPED_TRACE(file);
        TileMapAtlas* atlas = TileMapAtlas::create("atlas_tiles.png", file, 16, 16);
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->getItemsToRender(), 2);
        EXPECT_TRUE(atlas->getContentSize().equals(Size(64, 48)));
        const V3F_C4B_T2F_Quad* quads = atlas->getTextureAtlas()->getQuads();
        // Quad 0 belongs to cell (1, 0): 16 to 32 across, 0 to 16 up. Quad 1 belongs to cell (2,
        // 2), 32 to 48 both ways.
        EXPECT_EQ(quads[0].bl.vertices, Vec3(16, 0, 0));
        EXPECT_EQ(quads[0].tr.vertices, Vec3(32, 16, 0));
        // Red 5: column 5 of 8, row 0 of the 128 x 32 tile image.
        EXPECT_FLOAT_EQ(quads[0].tl.texCoords.u, 5 * 16 / 128.0f);
        EXPECT_FLOAT_EQ(quads[0].tl.texCoords.v, 0);
        EXPECT_EQ(quads[1].bl.vertices, Vec3(32, 32, 0));
        EXPECT_EQ(quads[1].tr.vertices, Vec3(48, 48, 0));
        EXPECT_EQ(atlas->getTileAt(Vec2(1, 0)), Color3B(5, 7, 9));
    }
}

TEST_F(TileMapAtlasTest, SetTileChangesOnlyFilledCells) {
    TileMapAtlas* atlas = TileMapAtlas::create("atlas_tiles.png", "map_raw.tga", 16, 16);
    ASSERT_NE(atlas, nullptr);
    // Red 9 runs on into the second row of 8 columns: 9 % 8 = 1 gives u = 16 / 128, and 9 / 8 = 1
    // gives v = 16 / 32.
    atlas->setTile(Color3B(9, 0, 0), Vec2(1, 0));
    const V3F_C4B_T2F_Quad* quads = atlas->getTextureAtlas()->getQuads();
    EXPECT_FLOAT_EQ(quads[0].tl.texCoords.u, 1 * 16 / 128.0f);
    EXPECT_FLOAT_EQ(quads[0].tl.texCoords.v, 16 / 32.0f);
    // Cell (0, 0) holds no tile, so the call must neither store the colour nor add a third quad.
    atlas->setTile(Color3B(3, 0, 0), Vec2(0, 0));
    EXPECT_EQ(atlas->getTileAt(Vec2(0, 0)), Color3B(0, 0, 0));
    EXPECT_EQ(atlas->getTextureAtlas()->getTotalQuads(), 2);

    test::LogCapture capture;
    EXPECT_EQ(atlas->getTileAt(Vec2(4, 0)), Color3B(0, 0, 0));
    EXPECT_EQ(atlas->getTileAt(Vec2(-1, 2)), Color3B(0, 0, 0));
    // Rows run from 0 to 2, so 3 is the first outside. The log is read once after three calls, so
    // it shows that at least one of them was reported.
    atlas->setTile(Color3B(2, 0, 0), Vec2(0, 3));
    EXPECT_TRUE(capture.contains("outside the map"));
    atlas->releaseMap();
    EXPECT_EQ(atlas->getTileAt(Vec2(1, 0)), Color3B(0, 0, 0));
}

TEST_F(TileMapAtlasTest, DrawsTheItemOfEachCell) {
    TileMapAtlas* atlas = TileMapAtlas::create("atlas_tiles.png", "map_raw.tga", 16, 16);
    ASSERT_NE(atlas, nullptr);
    const test::Pixels p = render(atlas);
    // Item 5 of atlas_tiles.png is (75, 180, 200); item 1 is (15, 240, 40).
    EXPECT_TRUE(near(p, 24, 8, Color4B(75, 180, 200, 255)));
    // The samples are cell centres: 2 * 16 + 8 = 40 both ways for cell (2, 2).
    EXPECT_TRUE(near(p, 40, 40, Color4B(15, 240, 40, 255)));
    EXPECT_TRUE(near(p, 8, 8, Color4B(0, 0, 0, 255)));
}

TEST_F(TileMapAtlasTest, UnreadableOrUnsupportedMapsFail) {
    test::TempDir dir;
    // A full 18-byte header for one 8-bit pixel, with that pixel after it, so the file is not
    // refused for being cut short.
    std::string grey(18, '\0');
    grey[2] = 3;  // grey image
    grey[12] = 1;
    grey[14] = 1;
    grey[16] = 8;
    grey += '\x05';
    ASSERT_TRUE(dir.write("grey.tga", grey));
    ASSERT_TRUE(dir.write("junk.tga", "not an image"));
    for (const std::string& file : {std::string("no_such_map.tga"), dir.path() + "grey.tga", dir.path() + "junk.tga"}) {
        SCOPED_TRACE(file);
        test::LogCapture capture;
        EXPECT_EQ(TileMapAtlas::create("atlas_tiles.png", file, 16, 16), nullptr);
        EXPECT_TRUE(capture.contains("TileMapAtlas"));
    }
    EXPECT_EQ(TileMapAtlas::create("no_such_tiles.png", "map_raw.tga", 16, 16), nullptr);
}

}  // namespace
}  // namespace cairn
