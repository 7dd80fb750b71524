// The classic layer and map: positions per orientation, flips, vertex z,
// cell changes and their atlas order, cell access outside the layer, the
// map's layer building, and pictures probed at tile centres.
#include <algorithm>

#include "TileMapTestSupport.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"
#include "scene2d/Sprite.h"
#include "tilemaps/TMXLayer.h"
#include "tilemaps/TMXTiledMap.h"

namespace cairn {
namespace {

using tiletest::csvData;
using tiletest::mapXML;
using tiletest::tileColour;

// The two builders below turn a TMX string into a map or its layer. A map that cannot be built is
// recorded as a failure without ending the test, so null can still come back and the caller has to
// check for it before use.
class TMXLayerTest : public tiletest::TileMapGLTest {
protected:
    // The fixture directory goes in with the text because a string has no path of its own against
    // which the tileset's image name could be resolved.
    TMXTiledMap* mapOf(const std::string& xml) {
        TMXTiledMap* map = TMXTiledMap::createWithXML(xml, tiletest::fixtureDir());
        EXPECT_NE(map, nullptr);
        return map;
    }
    // Looks the layer up by the name "ground". The result is null both when the map failed and
    // when the map built no child layer of that name.
    TMXLayer* layerOf(const std::string& xml) {
        TMXTiledMap* map = mapOf(xml);
        return map ? map->getLayer("ground") : nullptr;
    }
    // Searches for a neighbouring pair whose left value is not below its right one. An equal pair
    // counts as a break, so a cell listed twice fails too, while an empty or one-entry order
    // passes.
    static bool increasing(const std::vector<intptr_t>& order) {
        return std::adjacent_find(order.begin(), order.end(), std::greater_equal<intptr_t>()) == order.end();
    }
};

using tiletest::filled;

TEST_F(TMXLayerTest, PositionsOfEachOrientation) {
    struct Case {
        const char* orientation;
        int tileW, tileH;
        Vec2 cell, position;
    };
    // Positions are the bottom-left corners of cells, with y counted up from the map's bottom.
    // Orthogonal row 0 of 10 gives (10 - 0 - 1) * 32 = 288. Isometric (0, 0) gives x = 32 * (10 -
    // 1) = 288 and y = 16 * (20 - 2) = 288. Staggered rows are 16 apart, and odd ones shift right
    // by 32: row 1 gives x = 32, y = (10 - 1 - 1) * 16 = 128.
    const Case cases[] = {
        {"orthogonal", 32, 32, {0, 0}, {0, 288}},  {"orthogonal", 32, 32, {9, 9}, {288, 0}},
        {"isometric", 64, 32, {0, 0}, {288, 288}}, {"staggered", 64, 32, {0, 1}, {32, 128}},
        {"staggered", 64, 32, {0, 0}, {0, 144}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.orientation) + " " + std::to_string(int(c.cell.x)) + "," +
                     std::to_string(int(c.cell.y)));
        TMXLayer* layer = layerOf(mapXML(csvData(filled(100, 1)), 10, 10, c.orientation, c.tileW, c.tileH));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getPositionAt(c.cell), c.position);
    }
}

TEST_F(TMXLayerTest, FlipBitsTurnTheTileSprite) {
    // The top bits of a cell are flags: 0x80000000 is a horizontal flip and 0x20000000 a diagonal
    // one, so 0xA0000000 sets both. The GID is 5 throughout.
    TMXLayer* layer = layerOf(mapXML(csvData({5 | 0xA0000000u, 5 | 0x20000000u, 5 | 0x80000000u, 5}), 2, 2));
    ASSERT_NE(layer, nullptr);
    // One sprite goes through the three setups in turn, so a rotation or flip left over from the
    // previous call would show in the checks of the next.
    auto* sprite = Sprite::create();
    sprite->setTextureRect(Rect(0, 0, 32, 32));
    layer->setupTileSprite(sprite, Vec2(0, 0), 5 | 0xA0000000u);
    // A turned tile rotates about its centre, which keeps it inside its own cell; with a corner as
    // anchor the quarter turn would swing it into a neighbour.
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(sprite->getRotation(), 90);
    EXPECT_FALSE(sprite->isFlippedX());
    // A diagonal flip alone is a mirror along the diagonal, which no pure rotation can give: it
    // comes out as 270 degrees plus a horizontal flip.
    layer->setupTileSprite(sprite, Vec2(1, 0), 5 | 0x20000000u);
    EXPECT_FLOAT_EQ(sprite->getRotation(), 270);
    EXPECT_TRUE(sprite->isFlippedX());
    layer->setupTileSprite(sprite, Vec2(0, 1), 5 | 0x80000000u);
    EXPECT_FLOAT_EQ(sprite->getRotation(), 0);
    EXPECT_TRUE(sprite->isFlippedX());
    // Back to the corner anchor: the tile is no longer turned, so the centred anchor of the calls
    // before must not stay on the sprite.
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2::ZERO);
}

TEST_F(TMXLayerTest, VertexZFromTheLayerProperty) {
    const std::string automatic = "<properties><property name=\"cc_vertexz\" value=\"automatic\"/></properties>";
    const std::string fixed = "<properties><property name=\"cc_vertexz\" value=\"-5\"/></properties>";
    TMXLayer* ortho = layerOf(mapXML(automatic + csvData(filled(100, 1)), 10, 10));
    ASSERT_NE(ortho, nullptr);
    // Automatic z on an orthogonal map depends on the row: -(10 - 3) = -7, so lower rows lie
    // nearer to the viewer.
    EXPECT_FLOAT_EQ(ortho->getTileAt(Vec2(0, 3))->getPositionZ(), -7);
    TMXLayer* iso = layerOf(mapXML(automatic + csvData(filled(100, 1)), 10, 10, "isometric", 64, 32));
    ASSERT_NE(iso, nullptr);
    // On an isometric map column and row both count: -(10 + 10 - (2 + 3)) = -15.
    EXPECT_FLOAT_EQ(iso->getTileAt(Vec2(2, 3))->getPositionZ(), -15);
    TMXLayer* constant = layerOf(mapXML(fixed + csvData(filled(4, 1)), 2, 2));
    ASSERT_NE(constant, nullptr);
    // A number in the property is used as it stands, whichever cell is asked for.
    EXPECT_FLOAT_EQ(constant->getTileAt(Vec2(1, 1))->getPositionZ(), -5);
}

TEST_F(TMXLayerTest, CellChangesKeepTheAtlasInOrder) {
    // Tiles sit in cells 0, 2, 4, 6 and 8 of the row by row order, with a gap between neighbours,
    // so that later insertions fall between existing quads.
    TMXLayer* layer = layerOf(mapXML(csvData({1, 0, 2, 0, 3, 0, 4, 0, 5}), 3, 3));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 5);
    Sprite* tile = layer->getTileAt(Vec2(2, 0));
    ASSERT_NE(tile, nullptr);
    // Asking twice must give the same sprite; a second one for the same cell would leave two
    // objects claiming one quad.
    EXPECT_EQ(layer->getTileAt(Vec2(2, 0)), tile);
    EXPECT_EQ(layer->getTileAt(Vec2(1, 0)), nullptr);

    // Cell (1, 0) is number 1 and cell (1, 2) is number 2 * 3 + 1 = 7. Both were empty, so each
    // call inserts a quad in the middle of the order instead of appending it.
    layer->setTileGID(7, Vec2(1, 0));
    layer->setTileGID(8, Vec2(1, 2));
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 7);
    EXPECT_TRUE(increasing(layer->getAtlasOrder()));
    EXPECT_EQ(tile->getAtlasIndex(), 2);  // moved up by the quad inserted before it
    EXPECT_EQ(layer->getTileGIDAt(Vec2(1, 0)), 7u);

    // Replaces GID 1 in a filled cell. The flags go in and come out apart from the GID, and the
    // quad count stays 7, as the 6 after the next removal confirms.
    layer->setTileGID(3, Vec2(0, 0), kTMXTileHorizontalFlag);
    TMXTileFlags flags;
    EXPECT_EQ(layer->getTileGIDAt(Vec2(0, 0), &flags), 3u);
    EXPECT_EQ(flags, kTMXTileHorizontalFlag);

    // GID 0 means no tile, so this is a removal: the quad goes, and so does the sprite that
    // getTileAt made for this cell, which was the layer's one child.
    layer->setTileGID(0, Vec2(2, 0));
    EXPECT_EQ(layer->getTileGIDAt(Vec2(2, 0)), 0u);
    EXPECT_EQ(layer->getChildrenCount(), 0);
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 6);
    // Cell (0, 2) has a quad but never had a sprite made for it, so this removal goes through the
    // atlas alone. Cells 0, 1, 4, 7 and 8 remain.
    layer->removeTileAt(Vec2(0, 2));
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 5);
    EXPECT_TRUE(increasing(layer->getAtlasOrder()));
    EXPECT_EQ(layer->getAtlasOrder().size(), 5u);

    // A child from outside is not taken, and not a word is said of it.
    test::LogCapture capture;
    Node* stranger = Node::create();
    layer->addChild(stranger, 0, 1);
    EXPECT_EQ(stranger->getParent(), nullptr);
    EXPECT_EQ(layer->getChildrenCount(), 0);
    EXPECT_TRUE(capture.lines().empty());
}

// Outside the layer, past the cells it holds, and after releaseMap: reads
// are 0 or null, writes do nothing, and each is logged.
TEST_F(TMXLayerTest, CellAccessOutsideTheCellsIsRefused) {
    TMXLayer* layer = layerOf(mapXML(csvData({1, 2, 3, 4}), 2, 2));
    ASSERT_NE(layer, nullptr);
    // Chosen to get past careless bounds checks: 1e30 does not fit an int, NAN makes ordinary
    // comparisons false, and -0.5 would become row 0 if it were cut to an integer before being
    // checked.
    const Vec2 outside[] = {{-1, 0}, {2, 0}, {0, 2}, {1e30f, 0}, {NAN, 0}, {0, -0.5f}};
    for (const Vec2& pos : outside) {
        test::LogCapture capture;
        EXPECT_EQ(layer->getTileGIDAt(pos), 0u);
        EXPECT_EQ(layer->getTileAt(pos), nullptr);
        layer->setTileGID(3, pos);
        layer->removeTileAt(pos);
        EXPECT_TRUE(capture.contains("outside the cells"));
    }
    // The claimed size grows but the array still holds 4 cells. Cell (10, 10) would be number 10 *
    // 50 + 10 = 510, inside the size and far past the array, so a check against the size alone
    // would not do.
    layer->setLayerSize(Size(50, 50));
    EXPECT_EQ(layer->getTileGIDAt(Vec2(10, 10)), 0u);
    layer->setTileGID(3, Vec2(10, 10));
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 4);
    // The true size is restored first, so that the refusals below come from the released cells and
    // not from the size.
    layer->setLayerSize(Size(2, 2));
    layer->releaseMap();
    test::LogCapture capture;
    EXPECT_EQ(layer->getTileGIDAt(Vec2(0, 0)), 0u);
    layer->setTileGID(2, Vec2(0, 0));
    layer->removeTileAt(Vec2(1, 1));
    EXPECT_TRUE(capture.contains("outside the cells"));
    // The atlas keeps its 4 quads: releaseMap gives up the cell array, not the picture.
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 4);
}

// Cells below the tileset's first GID have no quad: asking for their sprite
// or removing them names no atlas index.
// Cells as the TMX editor writes them for hexagonal maps: bit 28 (a 120
// degree turn) is not part of the GID, and GIDs past the 8 tiles of
// tiles.png name no tile.
TEST_F(TMXLayerTest, TheHexTurnBitAndGIDsPastTheTilesetLeaveNoStrayTile) {
    // Cells in order: GID 1 with bit 28, the bare GID 9, GID 8 with bit 28 and a horizontal flip,
    // and GID 9 flipped. The two cells of GID 9 read as empty, which leaves 2 quads.
    TMXLayer* layer = layerOf(mapXML(csvData({1 | 0x10000000u, 9, 8 | 0x90000000u, 0x80000000u | 9}), 2, 2));
    ASSERT_NE(layer, nullptr);
    // Starts non-zero so that the 0 expected below shows that the call writes the flags even when
    // the cell has none.
    TMXTileFlags flags = kTMXTileHorizontalFlag;
    EXPECT_EQ(layer->getTileGIDAt(Vec2(0, 0), &flags), 1u);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(1, 0)), 0u);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(0, 1), &flags), 8u);
    EXPECT_EQ(flags, kTMXTileHorizontalFlag);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(1, 1)), 0u);
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 2);
    // A bit left in the GID would also move the texture rectangle; GID 1 has to cut the first
    // tile, at the image's corner.
    EXPECT_TRUE(layer->getTileAt(Vec2(0, 0))->getTextureRect().equals(Rect(0, 0, 32, 32)));
}

TEST_F(TMXLayerTest, CellsOfAnotherTilesetHaveNoQuad) {
    // The second cell, 2147483749, is 0x80000000 + 101: the first tile of the second tileset,
    // flipped. The first cell belongs to the other tileset.
    const std::string xml =
        "<map width=\"2\" height=\"1\" tilewidth=\"32\" tileheight=\"32\">"
        "<tileset firstgid=\"1\" tilewidth=\"32\" tileheight=\"32\"><image source=\"tiles.png\"/></tileset>"
        "<tileset firstgid=\"101\" tilewidth=\"32\" tileheight=\"32\"><image source=\"tiles.png\"/></tileset>"
        "<layer name=\"ground\" width=\"2\" height=\"1\"><data encoding=\"csv\">5,2147483749</data></layer></map>";
    TMXTiledMap* map = mapOf(xml);
    TMXLayer* layer = map->getLayer("ground");
    ASSERT_NE(layer, nullptr);
    // A layer draws from one tileset, here the one starting at 101, although its first cell lies
    // below that. The flip bit has to be masked off before the GID is compared.
    EXPECT_EQ(layer->getTileSet()->_firstGid, 101);
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 1);
    test::LogCapture capture;
    EXPECT_EQ(layer->getTileAt(Vec2(0, 0)), nullptr);
    EXPECT_TRUE(capture.contains("has no quad"));
    // The cell holds GID 5 and is thus not empty, yet there is no quad to update: the change has
    // to insert one, taking the count from 1 to 2.
    layer->setTileGID(102, Vec2(0, 0));
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 2);
    EXPECT_TRUE(increasing(layer->getAtlasOrder()));
    // Both cells now have quads, and removing them by cell has to empty the atlas.
    layer->removeTileAt(Vec2(0, 0));
    layer->removeTileAt(Vec2(1, 0));
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 0);
}

TEST_F(TMXLayerTest, MapBuildsOneChildPerVisibleLayerWithTiles) {
    // Four ways for a layer to fare: not visible, without a tile, with one cell where two are due,
    // and complete. The last one alone becomes a child.
    const std::string xml =
        "<map width=\"2\" height=\"1\" tilewidth=\"32\" tileheight=\"32\">"
        "<tileset firstgid=\"1\" tilewidth=\"32\" tileheight=\"32\"><image source=\"tiles.png\"/></tileset>"
        "<layer name=\"hidden\" width=\"2\" height=\"1\" visible=\"0\"><data encoding=\"csv\">1,1</data></layer>"
        "<layer name=\"empty\" width=\"2\" height=\"1\"><data encoding=\"csv\">0,0</data></layer>"
        "<layer name=\"short\" width=\"2\" height=\"1\"><data encoding=\"csv\">1</data></layer>"
        "<layer name=\"ground\" width=\"2\" height=\"1\"><data encoding=\"csv\">1,2</data></layer></map>";
    TMXTiledMap* map = mapOf(xml);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getChildrenCount(), 1);
    // Counts the visible layers, "empty", "short" and "ground", whether or not they became
    // children; the hidden one is left out.
    EXPECT_EQ(map->getLayerNum(), 3);
    TMXLayer* ground = map->getLayer("ground");
    ASSERT_NE(ground, nullptr);
    // The numbering follows the same count: "empty" takes 0 and "short" takes 1 though neither is
    // built, so "ground" gets 2 as z order and tag.
    EXPECT_EQ(ground->getLocalZOrder(), 2);
    EXPECT_EQ(ground->getTag(), 2);
    EXPECT_EQ(map->getLayer("empty"), nullptr);
    map->setTag(7);
    // The number printed is that of the children, 1, and not the 3 of getLayerNum.
    EXPECT_EQ(map->getDescription(), "<TMXTiledMap | Tag = 7, Layers = 1");
    ground->setTag(3);
    EXPECT_EQ(ground->getDescription(), "<TMXLayer | tag = 3, size = 32,32>");
    // For a map made from a string the text itself stands in for the file name.
    EXPECT_EQ(map->getResourceFile(), xml);
}

// An infinite map as the TMX editor writes it: whatever the encoding, a
// layer whose cells come in chunks is refused, even when one chunk would
// cover it exactly.
TEST_F(TMXLayerTest, ChunkedLayersOfAnInfiniteMapAreRefused) {
    // The same 2 x 2 layer is written in three ways, because a check placed in the reader of one
    // encoding would let the other two through.
    const std::pair<const char*, const char*> encodings[] = {
        {" encoding=\"csv\"", "1,2,\n3,4"},
        {" encoding=\"base64\"", "AQAAAAIAAAADAAAABAAAAA=="},
        {"", "<tile gid=\"1\"/><tile gid=\"2\"/><tile gid=\"3\"/><tile gid=\"4\"/>"},
    };
    for (const auto& e : encodings) {
        SCOPED_TRACE(e.first);
        test::LogCapture log;
        TMXTiledMap* map = mapOf(mapXML(std::string("<data") + e.first +
                                            "><chunk x=\"0\" y=\"0\" width=\"2\" "
                                            "height=\"2\">" +
                                            e.second + "</chunk></data>",
                                        2, 2));
        // The refusal costs the layer, not the map: the map exists and has no children.
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->getChildrenCount(), 0);
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{
                      "TMXMapInfo: layer 'ground' (2 x 2) refused: its data comes in chunks (an infinite map)"});
    }
}

TEST_F(TMXLayerTest, MapPropertiesAndObjectGroups) {
    TMXTiledMap* map = TMXTiledMap::create("objects.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getProperty("author").asString(), "us");
    EXPECT_TRUE(map->getProperty("missing").isNull());
    // Three answers to tell apart: GID 5 has properties, GID 6 has an entry without any, and GID 7
    // has no entry and gives a null value.
    EXPECT_EQ(map->getPropertiesForGID(5).asValueMap().at("solid").asString(), "true");
    EXPECT_TRUE(map->getPropertiesForGID(6).asValueMap().empty());
    EXPECT_TRUE(map->getPropertiesForGID(7).isNull());
    ASSERT_NE(map->getObjectGroup("things"), nullptr);
    EXPECT_EQ(map->getObjectGroup("nothing"), nullptr);
    EXPECT_FLOAT_EQ(map->getObjectGroup("things")->getObject("door").at("x").asFloat(), 74.0f);
    EXPECT_EQ(TMXTiledMap::create("no_such_map.tmx"), nullptr);
    EXPECT_EQ(TMXTiledMap::createWithXML("", ""), nullptr);
}

// Draws into a 128 x 128 surface, which holds 4 x 4 tiles of 32 pixels, so tile centres fall on
// known pixels.
class TMXLayerPictureTest : public TMXLayerTest {
protected:
    int surfaceWidth() const override { return 128; }
    int surfaceHeight() const override { return 128; }
};

TEST_F(TMXLayerPictureTest, OrthogonalCellsShowTheirTiles) {
    TMXTiledMap* map = TMXTiledMap::create("ortho_zlib.tmx");
    ASSERT_NE(map, nullptr);
    const test::Pixels p = render(map);
    // Row 0 is the top row of the picture.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) {
            // Despite its name this is the running number of the cell, counted from 1, and it
            // serves the failure message. The GID expected there is want.
            const int gid = static_cast<int>(row * 4 + column + 1);
            const int cells[] = {1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 0, 2};
            const int want = cells[row * 4 + column];
            // An empty cell lets the opaque black background through.
            const Color4B colour = want ? tileColour(want) : Color4B(0, 0, 0, 255);
            // Picture rows count from the bottom, map rows from the top: the centre of row 0 is at
            // y = 128 - 16 = 112.
            EXPECT_TRUE(near(p, column * 32 + 16, 128 - (row * 32 + 16), colour)) << "cell " << gid;
        }
}

TEST_F(TMXLayerPictureTest, IsometricCellsShowTheirTiles) {
    TMXTiledMap* map = TMXTiledMap::create("iso.tmx");
    ASSERT_NE(map, nullptr);
    const test::Pixels p = render(map);
    // Cell (0, 0) has its bottom-left corner at (96, 96), cell (1, 0) at
    // (128, 80): the tiles are 32 x 32 on a 64 x 32 grid.
    EXPECT_TRUE(near(p, 96 + 16, 96 + 16, tileColour(1)));
    // Cell (0, 1) lies half a grid tile left of and below cell (0, 0), with its corner at (64,
    // 80), so its centre is (80, 96).
    EXPECT_TRUE(near(p, 96 - 32 + 16, 80 + 16, tileColour(5)));
}

// 40000 quads need three 16-bit index ranges; every one of them draws. The
// tileset reads 4 x 4 corners of the flat tiles (spacing 28).
TEST_F(TMXLayerPictureTest, LargeLayerDrawsEveryChunk) {
    std::vector<uint32_t> cells(200 * 200);
    // GIDs run from 1 to 8 and repeat. As 200 is a multiple of 8, columns 0, 5 and 31 show GIDs 1,
    // 6 and 8 in whichever row is probed.
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = 1 + static_cast<uint32_t>(i % 8);
    // The step from tile to tile is 4 + 28 = 32, so GID n takes a corner of the nth flat tile and
    // keeps its colour.
    TMXTiledMap* map = mapOf(
        mapXML(csvData(cells), 200, 200, "orthogonal", 4, 4, "", "tilewidth=\"4\" tileheight=\"4\" spacing=\"28\""));
    ASSERT_NE(map, nullptr);
    TMXLayer* layer = map->getLayer("ground");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 40000);
    // Rows 40, 120 and 199 lie in the first, second and third chunk; each
    // is moved to the bottom of the picture in turn.
    map->retain();
    // 16-bit indices reach 65536 vertices, or 16384 quads. Row 40 starts at quad 8000, row 120 at
    // 24000 and row 199 at 39800, one in each range.
    for (int row : {40, 120, 199}) {
        // Takes the map out of the tree the previous pass drew it in, so that it can be rendered
        // anew. The retain above keeps it alive meanwhile.
        map->removeFromParent();
        // A row's lower edge is at (199 - row) * 4, so row 120 needs a shift of -316 and row 199
        // none.
        map->setPosition(0, static_cast<float>(-(199 - row) * 4));
        const test::Pixels p = render(map);
        for (int column : {0, 5, 31}) {
            const int gid = 1 + (row * 200 + column) % 8;
            EXPECT_TRUE(near(p, column * 4 + 2, 2, tileColour(gid))) << "row " << row << " column " << column;
        }
    }
    // Balances the retain above; without it the map would leak.
    map->release();
}

// A layer without a tile keeps no cell array and no quads, however large
// it claims to be; a script's first tile makes the array, reads back and
// draws, and the cells around it stay empty.
TEST_F(TMXLayerPictureTest, AnEmptyLayerCostsNothingUntilATileIsSet) {
    TMXMapInfo* info = TMXMapInfo::createWithXML(mapXML("<data></data>", 2048, 2048), tiletest::fixtureDir());
    ASSERT_NE(info, nullptr);
    TMXLayerInfo* layerInfo = info->getLayers().at(0);
    EXPECT_EQ(layerInfo->_tiles, nullptr);
    EXPECT_EQ(
        TMXTiledMap::createWithXML(mapXML("<data></data>", 2048, 2048), tiletest::fixtureDir())->getChildrenCount(), 0);
    // The map builds no child for such a layer, so the test makes one itself from the parsed
    // records.
    TMXLayer* layer = TMXLayer::create(info->getTilesets().at(0), layerInfo, info);
    ASSERT_NE(layer, nullptr);
    layer->setupTiles();
    EXPECT_LE(layer->getTextureAtlas()->getCapacity(), 1);
    // Capacity rather than size: an empty order with 2048 x 2048 entries reserved would still cost
    // the memory.
    EXPECT_EQ(layer->getAtlasOrder().capacity(), 0u);
    test::LogCapture log;
    EXPECT_EQ(layer->getTileGIDAt(Vec2(2047, 2047)), 0u);
    EXPECT_EQ(layer->getTileAt(Vec2(1, 2047)), nullptr);
    // Clearing a cell that is already empty is legal and stays silent, unlike access outside the
    // layer, even with no array behind it.
    layer->removeTileAt(Vec2(1, 2047));
    layer->setTileGID(0, Vec2(1, 2047));
    EXPECT_TRUE(log.lines().empty());

    // Cell (1, 2047) is the second of the bottom row.
    layer->setTileGID(3, Vec2(1, 2047), kTMXTileHorizontalFlag);
    TMXTileFlags flags;
    EXPECT_EQ(layer->getTileGIDAt(Vec2(1, 2047), &flags), 3u);
    EXPECT_EQ(flags, kTMXTileHorizontalFlag);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(0, 2047)), 0u);
    ASSERT_NE(layer->getTiles(), nullptr);
    // The array runs row by row from the top, and a cell keeps its GID and its flags in one word.
    EXPECT_EQ(layer->getTiles()[2047 * 2048 + 1], 3u | kTMXTileHorizontalFlag);
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 1);
    const test::Pixels p = render(layer);
    // The cell spans x from 32 to 64 and y from 0 to 32, hence the centre (48, 16). The probes at
    // 16 and 80 look at its neighbours on both sides.
    EXPECT_TRUE(near(p, 48, 16, tileColour(3)));
    EXPECT_TRUE(near(p, 16, 16, Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(near(p, 80, 16, Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(log.lines().empty());
}

// A scrolled map sends the cells in view only, and the picture is the one
// of every cell drawn: edges that cut tiles at a fractional offset.
TEST_F(TMXLayerPictureTest, GoldenScrolledMapSendsTheCellsInView) {
    std::vector<uint32_t> cells(100 * 100);
    // Neighbouring cells differ along rows and columns, so a picture shifted by one tile cannot
    // pass for the right one.
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = 1 + static_cast<uint32_t>((i * 7 + i / 100) % 8);
    TMXTiledMap* map = mapOf(
        mapXML(csvData(cells), 100, 100, "orthogonal", 4, 4, "", "tilewidth=\"4\" tileheight=\"4\" spacing=\"28\""));
    ASSERT_NE(map, nullptr);
    // Neither offset is a multiple of the 4 pixel tile, so tiles are cut at the picture's edges,
    // where a cell wrongly left out would leave a gap.
    map->setPosition(-150.5f, -170.25f);
    const test::Pixels p = render(map);
    // The whole map would send 40000 vertices. About 33 x 33 tiles cover the picture, some 4400
    // vertices, so the bound leaves room for a margin of extra cells.
    EXPECT_LT(director->getRenderer()->getDrawnVertices(), 10000u) << "of 10000 quads' vertices";
    // The cell under (2, 2): column (150.5 + 2) / 4, row 99 - (170.25 + 2) / 4.
    const size_t column = 38, row = 99 - 43;
    // Cell (38, 56) is number 5638, and (5638 * 7 + 56) % 8 = 2 makes it GID 3.
    EXPECT_TRUE(near(p, 2, 2, tileColour(static_cast<int>(cells[row * 100 + column]))));
    EXPECT_TRUE(test::matchesGolden("tmx_classic_scrolled", p));
}

}  // namespace
}  // namespace cairn
