// One tile budget per map, wherever a tile is made: the parse, a script's
// setTileGID on either layer kind, and what removals give back. The map's
// other layer holds all of the budget but one tile, so the routes meet its
// edge without building half a million quads.
#include <functional>

#include "TileMapTestSupport.h"
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "renderer/TextureAtlas.h"
#include "scene2d/Sprite.h"
#include "tilemaps/FastTMXLayer.h"
#include "tilemaps/TMXLayer.h"

namespace cairn {
namespace {

using tiletest::csvData;
using tiletest::zlibData;

// A 4 x 4 layer "ground" holding one tile at (0, 0), beside a hidden layer
// whose tiles leave `left` of the budget.
std::string nearlySpentMap(uint32_t left) {
    std::vector<uint32_t> ground(16, 0);
    ground[0] = 1;
    const uint32_t spent = TMXMapInfo::kMaxMapTiles - 1 - left;
    const std::vector<uint32_t> hidden(spent, 2);
    return "<map orientation=\"orthogonal\" width=\"4\" height=\"4\" tilewidth=\"32\" tileheight=\"32\">"
           "<tileset firstgid=\"1\" name=\"flat\" tilewidth=\"32\" tileheight=\"32\"><image source=\"tiles.png\"/>"
           "</tileset><layer name=\"ground\" width=\"4\" height=\"4\">" +
           csvData(ground) + "</layer><layer name=\"spent\" visible=\"0\" width=\"1024\" height=\"" +
           std::to_string((spent + 1023) / 1024) + "\">" + zlibData([&] {
               std::vector<uint32_t> cells(static_cast<size_t>((spent + 1023) / 1024) * 1024, 0);
               std::copy(hidden.begin(), hidden.end(), cells.begin());
               return cells;
           }()) +
           "</layer></map>";
}

// What the test asks of a layer of either kind.
struct BudgetKind {
    const char* name;
    std::function<Node*(TMXMapInfo*)> make;
    std::function<void(Node*, uint32_t, Vec2)> set;
    std::function<uint32_t(Node*, Vec2)> get;
    std::function<void(Node*, Vec2)> remove;
    std::function<Node*(Node*, Vec2)> sprite;
};

std::vector<BudgetKind> budgetKinds() {
    BudgetKind classic{"classic layer",
                       [](TMXMapInfo* info) -> Node* {
                           TMXLayer* layer = TMXLayer::create(info->getTilesets().at(0), info->getLayers().at(0), info);
                           if (layer) layer->setupTiles();
                           return layer;
                       },
                       [](Node* n, uint32_t gid, Vec2 at) { static_cast<TMXLayer*>(n)->setTileGID(gid, at); },
                       [](Node* n, Vec2 at) { return static_cast<TMXLayer*>(n)->getTileGIDAt(at); },
                       [](Node* n, Vec2 at) { static_cast<TMXLayer*>(n)->removeTileAt(at); },
                       [](Node* n, Vec2 at) -> Node* { return static_cast<TMXLayer*>(n)->getTileAt(at); }};
    BudgetKind fast{
        "fast layer",
        [](TMXMapInfo* info) -> Node* {
            auto* layer = experimental::TMXLayer::create(info->getTilesets().at(0), info->getLayers().at(0), info);
            if (layer) layer->setupTiles();
            return layer;
        },
        [](Node* n, uint32_t gid, Vec2 at) { static_cast<experimental::TMXLayer*>(n)->setTileGID(gid, at); },
        [](Node* n, Vec2 at) { return static_cast<experimental::TMXLayer*>(n)->getTileGIDAt(at); },
        [](Node* n, Vec2 at) { static_cast<experimental::TMXLayer*>(n)->removeTileAt(at); },
        [](Node* n, Vec2 at) -> Node* { return static_cast<experimental::TMXLayer*>(n)->getTileAt(at); }};
    return {classic, fast};
}

class TileBudgetTest : public tiletest::TileMapGLTest {};

TEST_F(TileBudgetTest, ScriptsMakeTilesWithinTheMapsBudget) {
    for (const BudgetKind& kind : budgetKinds()) {
        SCOPED_TRACE(kind.name);
        RefPtr<TMXTileBudget> budget;
        {
            AutoreleasePool pool;
            TMXMapInfo* info = TMXMapInfo::createWithXML(nearlySpentMap(1), tiletest::fixtureDir());
            ASSERT_NE(info, nullptr);
            budget = info->getTileBudget();
            ASSERT_EQ(budget->used(), TMXMapInfo::kMaxMapTiles - 1);
            Node* layer = kind.make(info);
            ASSERT_NE(layer, nullptr);
            // The parse's tile moved to the layer; nothing was counted twice.
            EXPECT_EQ(budget->used(), TMXMapInfo::kMaxMapTiles - 1);

            test::LogCapture log;
            kind.set(layer, 3, Vec2(1, 0));
            EXPECT_EQ(kind.get(layer, Vec2(1, 0)), 3u);
            EXPECT_EQ(budget->used(), TMXMapInfo::kMaxMapTiles);
            EXPECT_TRUE(log.lines().empty());
            // Past it: refused, logged, the layer as it was. A tile changed in
            // place makes none.
            kind.set(layer, 4, Vec2(2, 0));
            EXPECT_EQ(kind.get(layer, Vec2(2, 0)), 0u);
            kind.set(layer, 5, Vec2(1, 0));
            EXPECT_EQ(kind.get(layer, Vec2(1, 0)), 5u);
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_NE(log.lines()[0].find("no tile made in layer 'ground'"), std::string::npos) << log.lines()[0];
            EXPECT_EQ(budget->used(), TMXMapInfo::kMaxMapTiles);

            // A tile taken out as a sprite is still a tile; a removal gives
            // its share back, to this layer or another of the map.
            ASSERT_NE(kind.sprite(layer, Vec2(0, 0)), nullptr);
            EXPECT_EQ(budget->used(), TMXMapInfo::kMaxMapTiles);
            kind.remove(layer, Vec2(0, 0));
            EXPECT_EQ(budget->used(), TMXMapInfo::kMaxMapTiles - 1);
            kind.set(layer, 4, Vec2(2, 0));
            EXPECT_EQ(kind.get(layer, Vec2(2, 0)), 4u);
            kind.remove(layer, Vec2(1, 0));
            EXPECT_EQ(budget->used(), TMXMapInfo::kMaxMapTiles - 1);

            // The hidden layer's record and this layer give theirs back as they go.
            info->getLayers().at(1)->freeTiles();
            EXPECT_EQ(budget->used(), 1u);
        }
        EXPECT_EQ(budget->used(), 0u);
    }
}

// The classic layer's tiles are its quads: a cell of a GID below its
// tileset makes none, and its share goes back when the layer is set up;
// each set-up makes quads, and pays for them.
TEST_F(TileBudgetTest, TheClassicLayersTilesAreItsQuads) {
    const std::string xml =
        "<map orientation=\"orthogonal\" width=\"2\" height=\"1\" tilewidth=\"32\" tileheight=\"32\">"
        "<tileset firstgid=\"5\" name=\"flat\" tilewidth=\"32\" tileheight=\"32\"><image source=\"tiles.png\"/>"
        "</tileset><layer name=\"ground\" width=\"2\" height=\"1\">" +
        csvData({2, 6}) + "</layer></map>";
    TMXMapInfo* info = TMXMapInfo::createWithXML(xml, tiletest::fixtureDir());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getTileBudget()->used(), 2u);
    auto* layer = static_cast<TMXLayer*>(budgetKinds()[0].make(info));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 1);
    EXPECT_EQ(info->getTileBudget()->used(), 1u);
    // Set again, the cell makes its quad and is charged for it.
    layer->setTileGID(7, Vec2(0, 0));
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 2);
    EXPECT_EQ(info->getTileBudget()->used(), 2u);
    // A script's second set-up makes every quad again, and pays for them.
    layer->setupTiles();
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 4);
    EXPECT_EQ(info->getTileBudget()->used(), 4u);

    // Past the budget it makes none, and says so.
    TMXMapInfo* spent = TMXMapInfo::createWithXML(nearlySpentMap(0), tiletest::fixtureDir());
    ASSERT_NE(spent, nullptr);
    auto* full = static_cast<TMXLayer*>(budgetKinds()[0].make(spent));
    ASSERT_NE(full, nullptr);
    ASSERT_EQ(spent->getTileBudget()->used(), TMXMapInfo::kMaxMapTiles);
    test::LogCapture log;
    full->setupTiles();
    EXPECT_EQ(full->getTextureAtlas()->getTotalQuads(), 1);
    EXPECT_EQ(spent->getTileBudget()->used(), TMXMapInfo::kMaxMapTiles);
    EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
}  // namespace cairn
