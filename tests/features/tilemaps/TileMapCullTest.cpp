// The one cull for the two map kinds: the cells each draws are those the
// camera or the clip shows, under the table of placements every kind is
// judged by. A map of 2 x 2 cells of 8 points, all of the first tile.
#include "CullTableSupport.h"
#include "TileMapTestSupport.h"
#include "tilemaps/FastTMXTiledMap.h"
#include "tilemaps/TMXTiledMap.h"

namespace cairn {
namespace {

std::string smallMap() {
    return tiletest::mapXML(tiletest::csvData(tiletest::filled(4, 1)), 2, 2, "orthogonal", 8, 8, "",
                            "tilewidth=\"8\" tileheight=\"8\"");
}

std::vector<culltable::Kind> kinds() {
    culltable::Kind classic{
        "classic map",
        [] { return static_cast<Node*>(TMXTiledMap::createWithXML(smallMap(), tiletest::fixtureDir())); }};
    classic.colour = tiletest::tileColour(1);
    classic.tight = false;
    culltable::Kind fast{
        "fast map", [] {
            return static_cast<Node*>(experimental::TMXTiledMap::createWithXML(smallMap(), tiletest::fixtureDir()));
        }};
    fast.colour = tiletest::tileColour(1);
    // Its commands are ordered by the cells' depth, apart from any clip.
    fast.followsItsGlobalZ = false;
    return {classic, fast};
}

class TileMapCullTest : public culltable::CullTable<tiletest::TileMapGLTest> {};

TEST_F(TileMapCullTest, EachMapDrawsTheCellsThatMayShow) { eachPlacementDrawsWhatMayShow(kinds()); }

TEST_F(TileMapCullTest, AClipNarrowsTheCells) { aClipNarrowsTheView(kinds()); }

TEST_F(TileMapCullTest, EveryCameraJudgesTheCellsByTheSameRule) { everyCameraJudgesByTheSameRule(kinds()); }

// Past its margin, the classic map queues nothing either, under the
// window's edges and under a clip's.
TEST_F(TileMapCullTest, TheClassicMapPastItsMarginQueuesNothing) {
    struct Case {
        const char* name;
        Vec2 at;
        bool clipped;
    } cases[] = {
        {"off the left", Vec2(-40, 24), false},
        {"off the right", Vec2(88, 24), false},
        {"off the bottom", Vec2(24, -40), false},
        {"off the top", Vec2(24, 88), false},
        {"in the window, off the clip", Vec2(48, 48), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* map = kinds()[0].make();
        map->setPosition(c.at);
        Node* content = map;
        if (c.clipped) {
            content = ClippingRectangleNode::create(Rect(0, 0, 16, 16));
            content->addChild(map);
        }
        render(content);
        gl::Recorder rec(true);
        EXPECT_TRUE(dark(frame()));
        EXPECT_EQ(draws(rec), 0u);
    }
}

}  // namespace
}  // namespace cairn
