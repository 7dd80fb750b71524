// The fast layer: positions, culling by the camera on the recording GL
// table, cell changes, sprites taken out of the quads, and the 200 x 200
// picture that needs more than one 16-bit index range.
#include <algorithm>
#include <set>

#include "TileMapTestSupport.h"
#include "platform/GLRecorder.h"
#include "scene2d/Camera.h"
#include "scene2d/Scene.h"
#include "scene2d/Sprite.h"
#include "tilemaps/FastTMXLayer.h"
#include "tilemaps/FastTMXTiledMap.h"

namespace cairn {
namespace {

using tiletest::csvData;
using tiletest::mapXML;
using tiletest::tileColour;
using FastMap = experimental::TMXTiledMap;
using FastLayer = experimental::TMXLayer;

using tiletest::filled;

class FastTMXLayerTest : public tiletest::TileMapGLTest {
protected:
    FastLayer* layerOf(const std::string& xml) {
        FastMap* map = FastMap::createWithXML(xml, tiletest::fixtureDir());
        EXPECT_NE(map, nullptr);
        return map ? map->getLayer("ground") : nullptr;
    }
    // The (column, row) of every cell the last cull indexed.
    static std::set<std::pair<int, int>> indexedCells(FastLayer* layer, int width) {
        const std::vector<uint32_t>& cellOfQuad = layer->getQuadCells();
        std::set<std::pair<int, int>> cells;
        const std::vector<unsigned short>& indices = layer->getIndices();
        for (int n = 0; n < layer->getVisibleQuadCount(); ++n) {
            const int cell = static_cast<int>(cellOfQuad.at(indices[static_cast<size_t>(n) * 6] / 4));
            cells.insert({cell % width, cell / width});
        }
        return cells;
    }
};

TEST_F(FastTMXLayerTest, PositionsOfEachOrientation) {
    struct Case {
        const char* orientation;
        int tileW, tileH;
        Vec2 cell, position;
    };
    const Case cases[] = {
        {"orthogonal", 32, 32, {0, 0}, {0, 288}},         {"orthogonal", 32, 32, {9, 9}, {288, 0}},
        {"isometric", 64, 32, {0, 0}, {288, 288}},        {"isometric", 64, 32, {1, 0}, {320, 272}},
        {"hexagonal", 32, 32, {1, 0}, {27.712812f, 272}}, {"hexagonal", 32, 32, {0, 1}, {0, 256}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        FastLayer* layer = layerOf(mapXML(csvData(filled(100, 1)), 10, 10, c.orientation, c.tileW, c.tileH));
        ASSERT_NE(layer, nullptr);
        const Vec2 p = layer->getPositionAt(c.cell);
        EXPECT_NEAR(p.x, c.position.x, 1e-4);
        EXPECT_NEAR(p.y, c.position.y, 1e-4);
    }
}

TEST_F(FastTMXLayerTest, AutomaticVertexZGroupsTheQuads) {
    const std::string automatic = "<properties><property name=\"cc_vertexz\" value=\"automatic\"/></properties>";
    FastLayer* layer = layerOf(mapXML(automatic + csvData(filled(100, 1)), 10, 10));
    ASSERT_NE(layer, nullptr);
    Sprite* tile = layer->getTileAt(Vec2(0, 3));
    ASSERT_NE(tile, nullptr);
    EXPECT_FLOAT_EQ(tile->getPositionZ(), -7);
}

TEST_F(FastTMXLayerTest, SpritesReplaceTheirQuads) {
    FastMap* map = FastMap::createWithXML(mapXML(csvData({1, 2, 3, 4}), 2, 2, "orthogonal", 32, 32, " opacity=\"0.5\""),
                                          tiletest::fixtureDir());
    ASSERT_NE(map, nullptr);
    FastLayer* layer = map->getLayer("ground");
    render(map);
    EXPECT_EQ(layer->getVisibleQuadCount(), 4);
    Sprite* tile = layer->getTileAt(Vec2(1, 0));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(layer->getTileAt(Vec2(1, 0)), tile);
    EXPECT_EQ(tile->getOpacity(), 127);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(1, 0)), 2u);
    frame();
    EXPECT_EQ(layer->getVisibleQuadCount(), 3);
    layer->removeTileAt(Vec2(1, 0));
    EXPECT_EQ(layer->getChildrenCount(), 0);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(1, 0)), 0u);

    const int rebuilds = layer->getQuadRebuildCount();
    layer->setTileGID(4, Vec2(0, 0));
    layer->setTileGID(4, Vec2(0, 0));
    frame();
    EXPECT_EQ(layer->getQuadRebuildCount(), rebuilds + 1);
    layer->setTileGID(3, Vec2(0, 1), kTMXTileHorizontalFlag);
    TMXTileFlags flags;
    EXPECT_EQ(layer->getTileGIDAt(Vec2(0, 1), &flags), 3u);
    EXPECT_EQ(flags, kTMXTileHorizontalFlag);
    // Sprites dropped all at once leave no sprite behind in their cells.
    ASSERT_NE(layer->getTileAt(Vec2(1, 1)), nullptr);
    layer->removeAllChildren();
    frame();
    EXPECT_EQ(layer->getTileGIDAt(Vec2(1, 1)), 0u);
    layer->setTileGID(2, Vec2(1, 1));
    EXPECT_EQ(layer->getTileGIDAt(Vec2(1, 1)), 2u);
    layer->setTag(3);
    EXPECT_EQ(layer->getDescription(), "<FastTMXLayer | tag = 3, size = 32,32>");
    map->setTag(7);
    EXPECT_EQ(map->getDescription(), "<FastTMXTiledMap | Tag = 7, Layers = 1");
}

TEST_F(FastTMXLayerTest, TheHexTurnBitAndGIDsPastTheTilesetLeaveNoStrayQuad) {
    FastLayer* layer = layerOf(mapXML(csvData({1 | 0x10000000u, 9, 8, 0x80000000u | 9}), 2, 2));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(0, 0)), 1u);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(1, 0)), 0u);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(1, 1)), 0u);
    render(layer->getParent());
    EXPECT_EQ(layer->getVisibleQuadCount(), 2);
}

TEST_F(FastTMXLayerTest, CellAccessOutsideTheCellsIsRefused) {
    FastMap* map = FastMap::createWithXML(mapXML(csvData({1, 2, 3, 4}), 2, 2), tiletest::fixtureDir());
    ASSERT_NE(map, nullptr);
    FastLayer* layer = map->getLayer("ground");
    for (const Vec2& pos : {Vec2(-1, 0), Vec2(2, 0), Vec2(0, 2), Vec2(NAN, 0), Vec2(0, 1e30f)}) {
        test::LogCapture capture;
        EXPECT_EQ(layer->getTileGIDAt(pos), 0u);
        EXPECT_EQ(layer->getTileAt(pos), nullptr);
        layer->setTileGID(3, pos);
        layer->removeTileAt(pos);
        EXPECT_TRUE(capture.contains("outside the cells"));
    }
    layer->setLayerSize(Size(60, 60));
    EXPECT_EQ(layer->getTileGIDAt(Vec2(30, 30)), 0u);
    layer->setTileGID(3, Vec2(30, 30));
    render(map);
    EXPECT_LE(layer->getVisibleQuadCount(), 4);
}

// A 3D camera over the middle of a 480 x 320 view: it sits at (240, 160).
class FastTMXCullTest : public FastTMXLayerTest {
protected:
    void SetUp() override {
        FastTMXLayerTest::SetUp();
        director->setProjection(Director::Projection::_3D);
    }
    int surfaceWidth() const override { return 480; }
    int surfaceHeight() const override { return 320; }
};

TEST_F(FastTMXCullTest, CameraCullsAndAMoveDoesNotRebuildQuads) {
    FastMap* map = FastMap::createWithXML(mapXML(csvData(filled(100 * 100, 1)), 100, 100), tiletest::fixtureDir());
    ASSERT_NE(map, nullptr);
    FastLayer* layer = map->getLayer("ground");
    render(map);
    std::set<std::pair<int, int>> want;
    for (int row = 90; row < 100; ++row)
        for (int column = 0; column < 15; ++column) want.insert({column, row});
    EXPECT_EQ(indexedCells(layer, 100), want);
    EXPECT_EQ(layer->getQuadRebuildCount(), 1);

    gl::Recorder recorder(true);
    director->getRunningScene()->getDefaultCamera()->setPosition(240 + 32, 160 + 32);
    frame();
    want.clear();
    for (int row = 89; row < 99; ++row)
        for (int column = 1; column < 16; ++column) want.insert({column, row});
    EXPECT_EQ(indexedCells(layer, 100), want);
    EXPECT_EQ(layer->getQuadRebuildCount(), 1);
    // Only indices went up: no vertex upload for the move.
    size_t vertexUploads = 0, indexUploads = 0;
    GLenum bound = 0;
    for (const gl::Call& call : recorder.calls()) {
        if (call.name == "glBindBuffer" && call.args.size() == 2 && call.args[0] == GL_ARRAY_BUFFER)
            bound = static_cast<GLenum>(call.args[1]);
        if (call.name == "glBufferSubData" && call.args[0] == GL_ARRAY_BUFFER && bound != 0) ++vertexUploads;
        if (call.name == "glBufferSubData" && call.args[0] == GL_ELEMENT_ARRAY_BUFFER) ++indexUploads;
    }
    EXPECT_EQ(indexUploads, 1u);
    EXPECT_EQ(vertexUploads, 0u);
}

TEST_F(FastTMXCullTest, TilesLargerThanTheGridWidenTheCull) {
    FastMap* map = FastMap::createWithXML(
        mapXML(csvData(filled(100 * 100, 1)), 100, 100, "orthogonal", 32, 32, "", "tilewidth=\"64\" tileheight=\"64\""),
        tiletest::fixtureDir());
    ASSERT_NE(map, nullptr);
    FastLayer* layer = map->getLayer("ground");
    render(map);
    // One more column on the right and one more row above; the left and
    // bottom edges are the map's.
    EXPECT_EQ(layer->getVisibleQuadCount(), 16 * 11);
}

// A staggered layer is not laid out: cell (x, y) is drawn at the point
// (x, y), its quad reaching a tile up and right. The cull queues the cells
// whose quads meet the view, those that reach into it from the left or
// from below included, and none much past them; they draw where they are.
// (12000 cells: the quads of one chunk.)
TEST_F(FastTMXCullTest, AStaggeredLayerQueuesTheCellsWhoseQuadsMeetTheView) {
    FastLayer* layer = layerOf(
        mapXML(csvData(filled(120 * 100, 1)), 120, 100, "staggered", 64, 32, "", "tilewidth=\"64\" tileheight=\"32\""));
    ASSERT_NE(layer, nullptr);
    Node* map = layer->getParent();
    map->retain();
    struct Case {
        const char* what;
        Vec2 at;
        // A point of the window a reaching quad covers, and one past them.
        Vec2 covered, empty;
    };
    const Case cases[] = {
        {"the last columns reach in from the left", Vec2(-120, 0), Vec2(10, 50), Vec2(100, 50)},
        {"the last rows reach in from below", Vec2(0, -100), Vec2(100, 10), Vec2(100, 60)},
        {"a window inside the cells", Vec2(-60, -40), Vec2(100, 50), Vec2(300, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map->removeFromParent();
        map->setPosition(c.at);
        const test::Pixels p = render(map);
        // The window in the layer's points.
        const float minX = -c.at.x, maxX = minX + 480, minY = -c.at.y, maxY = minY + 320;
        const std::set<std::pair<int, int>> queued = indexedCells(layer, 120);
        size_t meeting = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 120; ++x) {
                const bool meets = x + 64 > minX && x < maxX && y + 32 > minY && y < maxY;
                const bool near = x + 64 + 1 >= minX && x <= maxX + 1 && y + 64 + 1 >= minY && y <= maxY + 1;
                if (meets) {
                    ++meeting;
                    EXPECT_TRUE(queued.count({x, y})) << x << "," << y;
                }
                if (!near) {
                    EXPECT_FALSE(queued.count({x, y})) << x << "," << y;
                }
            }
        }
        EXPECT_GT(meeting, 0u);
        // A 64-point tile shows the first two colours of the tileset image.
        EXPECT_FALSE(near(p, static_cast<int>(c.covered.x), static_cast<int>(c.covered.y), Color4B(0, 0, 0, 255)));
        EXPECT_TRUE(near(p, static_cast<int>(c.empty.x), static_cast<int>(c.empty.y), Color4B(0, 0, 0, 255)));
    }
    map->release();
}

class FastTMXPictureTest : public FastTMXLayerTest {
protected:
    int surfaceWidth() const override { return 128; }
    int surfaceHeight() const override { return 128; }
};

TEST_F(FastTMXPictureTest, LargeLayerDrawsEveryChunk) {
    std::vector<uint32_t> cells(200 * 200);
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = 1 + static_cast<uint32_t>(i % 8);
    FastMap* map = FastMap::createWithXML(
        mapXML(csvData(cells), 200, 200, "orthogonal", 4, 4, "", "tilewidth=\"4\" tileheight=\"4\" spacing=\"28\""),
        tiletest::fixtureDir());
    ASSERT_NE(map, nullptr);
    map->retain();
    for (int row : {40, 120, 199}) {
        map->removeFromParent();
        map->setPosition(0, static_cast<float>(-(199 - row) * 4));
        const test::Pixels p = render(map);
        for (int column : {0, 5, 31}) {
            const int gid = 1 + (row * 200 + column) % 8;
            EXPECT_TRUE(near(p, column * 4 + 2, 2, tileColour(gid))) << "row " << row << " column " << column;
        }
    }
    map->release();
}

// A fast layer without a tile keeps no cell array and builds no quads; a
// script's first tile makes the array, reads back and draws.
TEST_F(FastTMXPictureTest, AnEmptyLayerCostsNothingUntilATileIsSet) {
    TMXMapInfo* info = TMXMapInfo::createWithXML(mapXML(csvData(filled(64 * 64, 0)), 64, 64), tiletest::fixtureDir());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getLayers().at(0)->_tiles, nullptr);
    EXPECT_EQ(info->getLayers().at(0)->_tileCount, 64u * 64u);
    FastLayer* layer = FastLayer::create(info->getTilesets().at(0), info->getLayers().at(0), info);
    ASSERT_NE(layer, nullptr);
    layer->setupTiles();
    test::LogCapture log;
    EXPECT_EQ(layer->getTileGIDAt(Vec2(63, 63)), 0u);
    layer->retain();
    render(layer);
    EXPECT_TRUE(layer->getQuadCells().empty());
    EXPECT_EQ(layer->getVisibleQuadCount(), 0);

    // Cell (1, 63) is the second of the bottom row.
    layer->removeFromParent();
    layer->setTileGID(3, Vec2(1, 63));
    EXPECT_EQ(layer->getTileGIDAt(Vec2(1, 63)), 3u);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(0, 63)), 0u);
    const test::Pixels p = render(layer);
    EXPECT_EQ(layer->getVisibleQuadCount(), 1);
    EXPECT_TRUE(near(p, 48, 16, tileColour(3)));
    EXPECT_TRUE(near(p, 16, 16, Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(log.lines().empty());
    layer->release();
}

// What a fast layer builds is sized by its tiles, not its cells: one tile
// in the largest layer a map may claim makes buffers for a few dozen
// quads; as tiles are set the buffers grow, and every tile still draws.
TEST_F(FastTMXPictureTest, WhatTheLayerBuildsGrowsWithItsTiles) {
    TMXMapInfo* huge = TMXMapInfo::createWithXML(mapXML("<data></data>", 2048, 2048), tiletest::fixtureDir());
    ASSERT_NE(huge, nullptr);
    FastLayer* layer = FastLayer::create(huge->getTilesets().at(0), huge->getLayers().at(0), huge);
    ASSERT_NE(layer, nullptr);
    layer->setupTiles();
    layer->setTileGID(3, Vec2(2047, 2047));
    {
        gl::Recorder recorder(true);
        layer->retain();
        render(layer);
        layer->release();
        double largest = 0;
        for (const gl::Call& call : recorder.calls())
            if (call.name == "glBufferData" && call.args.size() > 1) largest = std::max(largest, call.args[1]);
        EXPECT_GT(largest, 0);
        EXPECT_LE(largest, 64 * 4 * 24) << "bytes of the largest buffer";
    }
    EXPECT_EQ(layer->getQuadCells(), std::vector<uint32_t>{2048u * 2048u - 1});
    EXPECT_EQ(layer->getIndices().size(), 6u);

    // 16 x 16 cells of 8 points fill the view; the first tile's buffers
    // have room for 64 quads, the whole layer needs 256.
    TMXMapInfo* info = TMXMapInfo::createWithXML(
        mapXML("<data></data>", 16, 16, "orthogonal", 8, 8, "", "tilewidth=\"8\" tileheight=\"8\" spacing=\"24\""),
        tiletest::fixtureDir());
    ASSERT_NE(info, nullptr);
    layer = FastLayer::create(info->getTilesets().at(0), info->getLayers().at(0), info);
    ASSERT_NE(layer, nullptr);
    layer->setupTiles();
    layer->retain();
    layer->setTileGID(2, Vec2(0, 15));
    EXPECT_TRUE(near(render(layer), 4, 4, tileColour(2)));
    for (int cell = 0; cell < 256; ++cell)
        layer->setTileGID(1 + cell % 8, Vec2(static_cast<float>(cell % 16), static_cast<float>(cell / 16)));
    layer->removeFromParent();
    const test::Pixels p = render(layer);
    EXPECT_EQ(layer->getVisibleQuadCount(), 256);
    for (int cell : {0, 63, 64, 200, 255}) {
        const int x = cell % 16, y = cell / 16;
        EXPECT_TRUE(near(p, x * 8 + 4, (15 - y) * 8 + 4, tileColour(1 + cell % 8))) << "cell " << cell;
    }
    layer->release();
}

TEST_F(FastTMXPictureTest, OrthogonalMapShowsItsTiles) {
    FastMap* map = FastMap::create("ortho_csv.tmx");
    ASSERT_NE(map, nullptr);
    const test::Pixels p = render(map);
    const int cells[] = {1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 0, 2};
    for (int i = 0; i < 12; ++i) {
        const Color4B colour = cells[i] ? tileColour(cells[i]) : Color4B(0, 0, 0, 255);
        EXPECT_TRUE(near(p, (i % 4) * 32 + 16, 128 - ((i / 4) * 32 + 16), colour)) << "cell " << i;
    }
}

}  // namespace
}  // namespace cairn
