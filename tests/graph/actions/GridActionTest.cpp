// Grid actions against the arrays of the grid they drive: one update, then
// the current vertices or tiles read back and checked against values worked
// out by hand. Runs on the GL table that does nothing.
#include <cmath>
#include <cstdlib>
#include <set>

#include "TestSupport.h"
#include "ActionTestSupport.h"
#include "actions/ActionGrid3D.h"
#include "actions/ActionPageTurn3D.h"
#include "actions/ActionTiledGrid.h"
#include "scene2d/NodeGrid.h"

namespace cairn {
namespace {

// The helpers start an action on a NodeGrid and read the arrays of the grid that the start put
// there. The default rect with 4 by 3 cells makes each cell 100 by 100, which keeps the
// hand-worked numbers simple.
class GridActionTest : public actiontest::ActionTest {
protected:
    NodeGrid* gridNode(const Rect& rect = Rect(0, 0, 400, 300)) { return NodeGrid::create(rect); }

    // Null when the node has no grid or one of the other kind, so the cast is also a check of the
    // kind. The grid belongs to the node, and a pointer kept from before can go stale when another
    // action starts.
    static Grid3D* vertexGrid(NodeGrid* node) { return dynamic_cast<Grid3D*>(node->getGrid()); }
    static TiledGrid3D* tileGrid(NodeGrid* node) { return dynamic_cast<TiledGrid3D*>(node->getGrid()); }

    // Starts the action on the node and updates it once at t.
    template <typename A>
    static A* run(A* action, Node* node, float t) {
        // No step is involved, so t is the exact progress. The update runs even if the start
        // refused the node, and the refusal tests depend on that.
        action->startWithTarget(node);
        action->update(t);
        return action;
    }

    // A tile that is turned off has all four corners at the origin. A visible tile in the corner
    // cell is not mistaken for one, as only its bottom-left corner lies there.
    static bool hidden(const Quad3& q) {
        for (const Vec3& c : {q.bl, q.br, q.tl, q.tr})
            if (c.x != 0 || c.y != 0 || c.z != 0) return false;
        return true;
    }
    // Compares exactly, without a tolerance: it is meant for tiles that must not have been touched
    // or that were copied unchanged.
    static bool sameTile(const Quad3& a, const Quad3& b) {
        return a.bl == b.bl && a.br == b.br && a.tl == b.tl && a.tr == b.tr;
    }
};

TEST_F(GridActionTest, Waves3DAtTimeZeroRaisesZByThePositionTerm) {
    NodeGrid* node = gridNode();
    run(Waves3D::create(1, Size(4, 3), 2, 40), node, 0);
    Grid3D* grid = vertexGrid(node);
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isActive());
    // Both bounds are inclusive, since 4 by 3 cells have 5 by 4 vertices.
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 3; ++j) {
            const Vec2 p(static_cast<float>(i), static_cast<float>(j));
            const Vec3 v = grid->getOriginalVertex(p);
            // With t = 0 only the position is left in the sine. Vertex (1, 1) at (100, 100) rises
            // by 40 * sin(2), about 36.4.
            EXPECT_NEAR(grid->getVertex(p).z, 40 * std::sin((v.x + v.y) * 0.01f), 1e-4) << i << "," << j;
        }

    Waves3D* waves = Waves3D::create(1, Size(4, 3), 2, 40);
    waves->setAmplitudeRate(0.5f);
    // The clone begins with the default rate of 1 and does not take over the 0.5.
    EXPECT_FLOAT_EQ(waves->clone()->getAmplitudeRate(), 1);
}

TEST_F(GridActionTest, LiquidKeepsTheBorderAndWavesUsesTheShiftedX) {
    NodeGrid* node = gridNode();
    run(Liquid::create(1, Size(4, 3), 1, 10), node, 0.3f);
    Grid3D* grid = vertexGrid(node);
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 3; ++j) {
            const Vec2 p(static_cast<float>(i), static_cast<float>(j));
            const bool border = i == 0 || i == 4 || j == 0 || j == 3;
            // Checks both directions: a border vertex has to be unchanged and an inner one has to
            // have moved.
            EXPECT_EQ(grid->getVertex(p) == grid->getOriginalVertex(p), border) << i << "," << j;
        }

    NodeGrid* other = gridNode();
    run(Waves::create(1, Size(4, 3), 1, 10, true, true), other, 0);
    // Vertex (1, 1) is (100, 100): x = 100 + 10 sin(1); y = 100 + 10 sin(x / 100).
    const Vec3 v = vertexGrid(other)->getVertex(Vec2(1, 1));
    // The two values differ only because y is worked out from the x already moved, 108.41471. With
    // the old x of 100, y would be 108.41471 as well.
    EXPECT_NEAR(v.x, 108.41471f, 1e-3);
    EXPECT_NEAR(v.y, 108.83905f, 1e-3);
}

TEST_F(GridActionTest, RippleReachesUpToItsRadius) {
    NodeGrid* node = gridNode();
    run(Ripple3D::create(1, Size(4, 3), Vec2(0, 0), 100, 1, 10), node, 0);
    Grid3D* grid = vertexGrid(node);
    // The sine's argument is a tenth of the distance left to the radius: (100 - 0) * 0.1 = 10.
    EXPECT_NEAR(grid->getVertex(Vec2(0, 0)).z, 10 * std::sin(10.0f), 1e-4) << "full amplitude at distance 0";
    EXPECT_EQ(grid->getVertex(Vec2(1, 0)).z, 0) << "distance exactly the radius";
    EXPECT_EQ(grid->getVertex(Vec2(4, 3)).z, 0);
}

TEST_F(GridActionTest, LensRecomputesOnlyWhenItsPositionChanges) {
    NodeGrid* node = gridNode();
    // The cells are 100 by 150, so vertex (2, 1) lies exactly on the centre and (1, 1) lies 100 to
    // its left, inside the radius of 120.
    Lens3D* lens = run(Lens3D::create(1, Size(4, 2), Vec2(200, 150), 120), node, 0.5f);
    Grid3D* grid = vertexGrid(node);
    EXPECT_EQ(grid->getVertex(Vec2(2, 1)).z, 0) << "the vertex at the centre keeps its z";
    // (100, 150): r = 100, new radius = 120 (20/120)^0.7, z += 0.7 new radius.
    const float expected = 0.7f * 120 * std::pow(20.0f / 120.0f, 0.7f);
    EXPECT_NEAR(grid->getVertex(Vec2(1, 1)).z, expected, 1e-3);

    // Plants a value the lens would overwrite with about 23.96 if it went over the vertices again.
    // The updates that follow must leave it, even after setPosition with the same centre.
    grid->setVertex(Vec2(1, 1), Vec3(0, 0, -1));
    lens->update(0.7f);
    lens->setPosition(Vec2(200, 150));
    lens->update(0.8f);
    EXPECT_EQ(grid->getVertex(Vec2(1, 1)).z, -1) << "no pass while clean";
    // A different centre makes the next update recompute from the original vertices, which wipes
    // out the planted -1. Vertex (2, 1) is now the one 100 away, and it rises.
    lens->setPosition(Vec2(100, 150));
    lens->update(0.9f);
    EXPECT_EQ(grid->getVertex(Vec2(1, 1)).z, 0) << "a new centre on the vertex";
    EXPECT_GT(grid->getVertex(Vec2(2, 1)).z, 0);
}

TEST_F(GridActionTest, FlipX3DFoldsTheSingleCell) {
    NodeGrid* node = gridNode(Rect(0, 0, 400, 300));
    FlipX3D* flip = run(FlipX3D::create(1), node, 0);
    Grid3D* grid = vertexGrid(node);
    EXPECT_EQ(grid->getVertex(Vec2(1, 1)), Vec3(400, 300, 0));
    flip->update(0.5f);
    const Vec3 left = grid->getVertex(Vec2(0, 1));
    const Vec3 right = grid->getVertex(Vec2(1, 0));
    // Halfway, an edge has moved in by 400 * (1 - cos(pi / 4)) = 117.157. The two edges mirror
    // each other: the same way inwards, with opposite z.
    EXPECT_NEAR(left.x, 117.157f, 1e-2);
    EXPECT_FLOAT_EQ(left.z, 100);
    EXPECT_NEAR(right.x, 400 - 117.157f, 1e-2);
    EXPECT_FLOAT_EQ(right.z, -100);
    // The flip works on a single cell, so any caller that passes another grid size has to handle a
    // false result.
    EXPECT_FALSE(FlipX3D().initWithSize(Size(2, 1), 1));

    NodeGrid* shifted = gridNode(Rect(50, 0, 400, 300));
    run(FlipX3D::create(1), shifted, 0);
    EXPECT_EQ(vertexGrid(shifted)->getVertex(Vec2(0, 0)).x, 0) << "the left edge is set to dx, not moved by it";

    NodeGrid* vertical = gridNode();
    run(FlipY3D::create(1), vertical, 0.5f);
    // The same fold along y with the height of 300: 300 * (1 - cos(pi / 4)), about 87.87.
    EXPECT_NEAR(vertexGrid(vertical)->getVertex(Vec2(1, 0)).y, 300 * (1 - std::cos(3.1415927f / 4)), 1e-2);
}

TEST_F(GridActionTest, TwirlRotatesAboutItsCentreAndKeepsZ) {
    NodeGrid* node = gridNode();
    const Vec2 c(200, 150);
    run(Twirl::create(1, Size(4, 2), c, 1, 2), node, 0.1f);
    Grid3D* grid = vertexGrid(node);
    EXPECT_EQ(grid->getVertex(Vec2(2, 1)), grid->getOriginalVertex(Vec2(2, 1))) << "r = 0 at the middle cell";
    // The loop's checks would also pass on a grid that was not twisted at all, so at least one
    // vertex has to have moved.
    bool moved = false;
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 2; ++j) {
            const Vec2 p(static_cast<float>(i), static_cast<float>(j));
            const Vec3 o = grid->getOriginalVertex(p);
            const Vec3 v = grid->getVertex(p);
            // A rotation keeps the distance to the centre, which can be checked without working
            // out the angle of each vertex.
            EXPECT_NEAR(Vec2(v.x, v.y).getDistance(c), Vec2(o.x, o.y).getDistance(c), 1e-2);
            EXPECT_EQ(v.z, o.z);
            moved = moved || !(v == o);
        }
    EXPECT_TRUE(moved);
}

TEST_F(GridActionTest, TurnOffTilesHidesItsOrderAndRepeatsItForOneSeed) {
    NodeGrid* node = gridNode(Rect(0, 0, 400, 400));
    TurnOffTiles* turnOff = run(TurnOffTiles::create(1, Size(4, 4)), node, 0.5f);
    TiledGrid3D* grid = tileGrid(node);
    ASSERT_NE(grid, nullptr);
    // Numbers a tile as i * 4 + j, so two sets can be compared tile by tile. It captures grid by
    // reference and thus reads the new grid after the pointer is fetched again below.
    auto hiddenSet = [&] {
        std::set<int> set;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (hidden(grid->getTile(Vec2(static_cast<float>(i), static_cast<float>(j))))) set.insert(i * 4 + j);
        return set;
    };
    const std::set<int> first = hiddenSet();
    // Half of the 16 tiles are off at 0.5.
    EXPECT_EQ(first.size(), 8u);

    // Puts the random generator in another state, so the same order can come back only if the
    // start sets the seed itself.
    std::srand(1234);
    std::rand();
    turnOff->startWithTarget(node);
    // Fetched again because the restart may have given the node another grid.
    grid = tileGrid(node);
    turnOff->update(0.5f);
    EXPECT_EQ(hiddenSet(), first) << "seed 0 is set again at every start";
    turnOff->update(1);
    EXPECT_EQ(hiddenSet().size(), 16u);
    // Going back to 0 shows the tiles again; an update sets both states and does not only hide.
    turnOff->update(0);
    EXPECT_TRUE(hiddenSet().empty());
}

TEST_F(GridActionTest, ShuffleTilesLandsEveryTileOnItsTargetCell) {
    NodeGrid* node = gridNode(Rect(0, 0, 400, 400));
    ShuffleTiles* shuffle = run(ShuffleTiles::create(1, Size(4, 4), 7), node, 0);
    TiledGrid3D* grid = tileGrid(node);
    std::set<std::pair<float, float>> cells;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const Vec2 p(static_cast<float>(i), static_cast<float>(j));
            // At 0 each tile still lies on its own cell.
            EXPECT_TRUE(sameTile(grid->getTile(p), grid->getOriginalTile(p)));
        }
    shuffle->update(1);
    bool anyMoved = false;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const Vec2 p(static_cast<float>(i), static_cast<float>(j));
            const Quad3 q = grid->getTile(p);
            // The delta is counted in cells. A tile at (0, 3) with delta (1, -2) would end on cell
            // (1, 1), whose bottom-left corner is (100, 100).
            const Size d = shuffle->getDelta(Size(p.x, p.y));
            EXPECT_EQ(q.bl, grid->getOriginalTile(Vec2(p.x + d.width, p.y + d.height)).bl);
            cells.insert({q.bl.x, q.bl.y});
            anyMoved = anyMoved || d.width != 0 || d.height != 0;
        }
    // Sixteen different corners for sixteen tiles mean that no two tiles share a target.
    EXPECT_EQ(cells.size(), 16u) << "a permutation of the cells";
    // An order that leaves each tile in place would pass the checks above, so a move is required
    // as well.
    EXPECT_TRUE(anyMoved);

    // Cells outside the grid are not read or written.
    Tile outside{Vec2(1, 1), Vec2(0, 0), Size(1, 1)};
    // One index past the end, one negative and one NaN. NaN needs care, since it makes both "below
    // 0" and "at or above the size" false.
    for (const Vec2& p : {Vec2(4, 0), Vec2(-1, 2), Vec2(std::nanf(""), 0)}) {
        shuffle->placeTile(p, &outside);
        EXPECT_EQ(shuffle->getDelta(Size(p.x, p.y)).width, 0);
    }
    // A fractional index and a far one have no expectation attached; these calls only have to
    // return.
    shuffle->placeTile(Vec2(0.5f, 0), &outside);
    shuffle->setTile(Vec2(9, 9), Quad3{});
    // Reading outside the grid gives a zeroed tile instead of an element of the array.
    EXPECT_EQ(shuffle->getInitialTile(Vec2(-3, 0)).tr, Vec3(0, 0, 0));
}

TEST_F(GridActionTest, FadeTestFunctions) {
    // A row calls testFunc alone, without a grid. Its result is the share of a tile that stays
    // visible: 0 hides the tile and 1 or more shows it whole.
    struct Case {
        const char* name;
        FadeOutTRTiles* action;
        Size pos;
        float t;
        float expected;
    };
    // The expected values are sixth powers. For TR, (1, 1) at 0.5 gives (2 / 4)^6 = 0.015625. BL
    // turns the fraction around, (4 / 2)^6 = 64. Up and Down use the row alone: row 1 at 0.5 gives
    // (1 / 2)^6, and row 0 of Down gives (2 / 0.1)^6 = 6.4e7.
    const Size g(4, 4);
    const std::vector<Case> cases = {
        {"TR at t 0 shows everything", FadeOutTRTiles::create(1, g), Size(0, 0), 0, 1},
        {"TR hides (0, 0) once t > 0", FadeOutTRTiles::create(1, g), Size(0, 0), 0.01f, 0},
        {"TR (1, 1) at t 0.5", FadeOutTRTiles::create(1, g), Size(1, 1), 0.5f, 0.015625f},
        {"BL (1, 1) at t 0.5", FadeOutBLTiles::create(1, g), Size(1, 1), 0.5f, 64},
        {"BL (0, 0) is 1", FadeOutBLTiles::create(1, g), Size(0, 0), 0.9f, 1},
        {"Up (3, 1) at t 0.5", FadeOutUpTiles::create(1, g), Size(3, 1), 0.5f, 0.015625f},
        {"Down row 0 divides by 0.1", FadeOutDownTiles::create(1, g), Size(0, 0), 0.5f, 6.4e7f},
        {"Down (0, 2) at t 0.75", FadeOutDownTiles::create(1, g), Size(0, 2), 0.75f, 0.015625f},
    };
    // The tolerance scales with the expected value because the results range from 0 to 6.4e7.
    // Where 0 is expected there is no tolerance.
    for (const Case& c : cases) EXPECT_NEAR(c.action->testFunc(c.pos, c.t), c.expected, c.expected * 1e-4) << c.name;

    NodeGrid* node = gridNode(Rect(0, 0, 400, 400));
    run(FadeOutTRTiles::create(1, g), node, 0.5f);
    TiledGrid3D* grid = tileGrid(node);
    EXPECT_TRUE(hidden(grid->getTile(Vec2(0, 0))));
    const Quad3 shrunk = grid->getTile(Vec2(1, 1));
    // The edges move in by 50 * (1 - 0.015625) = 49.21875, so the left edge goes from 100 to
    // 149.21875 and the top from 200 to 150.78125.
    EXPECT_FLOAT_EQ(shrunk.bl.x, 100 + 50 * (1 - 0.015625f));
    EXPECT_FLOAT_EQ(shrunk.tr.y, 200 - 50 * (1 - 0.015625f));
    // Here the result is (6 / 4)^6, above 1, so the tile keeps its original corners.
    EXPECT_TRUE(sameTile(grid->getTile(Vec2(3, 3)), grid->getOriginalTile(Vec2(3, 3))));

    NodeGrid* upNode = gridNode(Rect(0, 0, 400, 400));
    run(FadeOutUpTiles::create(1, g), upNode, 0.5f);
    const Quad3 squeezed = tileGrid(upNode)->getTile(Vec2(3, 1));
    EXPECT_FLOAT_EQ(squeezed.bl.x, 300) << "vertical only";
    EXPECT_FLOAT_EQ(squeezed.bl.y, 100 + 50 * (1 - 0.015625f));
}

TEST_F(GridActionTest, JumpTilesAlternateAndSplitRowsPartTheWindow) {
    NodeGrid* node = gridNode(Rect(0, 0, 400, 400));
    run(JumpTiles3D::create(1, Size(2, 2), 1, 10), node, 0.25f);
    TiledGrid3D* grid = tileGrid(node);
    // At 0.25 the sine of a single jump is at its peak, so tiles move by the full 10. The sign
    // alternates like a chessboard: (0, 0) and (1, 1) go up, (1, 0) goes down.
    EXPECT_NEAR(grid->getTile(Vec2(0, 0)).tr.z, 10, 1e-4);
    EXPECT_NEAR(grid->getTile(Vec2(1, 0)).bl.z, -10, 1e-4);
    EXPECT_NEAR(grid->getTile(Vec2(1, 1)).br.z, 10, 1e-4);

    NodeGrid* rows = gridNode(Rect(0, 0, 400, 300));
    run(SplitRows::create(1, 3), rows, 1);
    // The rows travel by the width of the window in pixels, not by the node's 400.
    const float width = director->getWinSizeInPixels().width;
    TiledGrid3D* rowGrid = tileGrid(rows);
    for (int j = 0; j < 3; ++j) {
        const Vec2 p(0, static_cast<float>(j));
        // Even rows leave to the left and odd rows to the right, each by a full window width at
        // the end.
        EXPECT_FLOAT_EQ(rowGrid->getTile(p).bl.x - rowGrid->getOriginalTile(p).bl.x, j % 2 ? width : -width) << j;
    }
    NodeGrid* cols = gridNode(Rect(0, 0, 400, 300));
    run(SplitCols::create(1, 2), cols, 0.5f);
    const float height = director->getWinSizeInPixels().height;
    // Column 1 is odd and moves up. At 0.5 it has covered half the window height, on top of its
    // original upper edge at 300.
    EXPECT_FLOAT_EQ(tileGrid(cols)->getTile(Vec2(1, 0)).tl.y, 300 + height / 2);

    NodeGrid* waves = gridNode(Rect(0, 0, 400, 400));
    run(WavesTiles3D::create(1, Size(2, 2), 1, 10), waves, 0);
    const Quad3 q = tileGrid(waves)->getTile(Vec2(1, 1));
    // The bottom-left corner is (200, 200), so the argument is (200 + 200) * 0.01 = 4. The
    // top-right corner's own position would give 8.
    EXPECT_NEAR(q.tr.z, 10 * std::sin(4.0f), 1e-4) << "all corners take the bottom-left's z";
}

TEST_F(GridActionTest, ShatterOnceAndRangeZeroShakesNothing) {
    NodeGrid* node = gridNode(Rect(0, 0, 400, 400));
    ShatteredTiles3D* shatter = run(ShatteredTiles3D::create(1, Size(3, 3), 5, true), node, 0.1f);
    TiledGrid3D* grid = tileGrid(node);
    const Quad3 after = grid->getTile(Vec2(1, 1));
    EXPECT_FALSE(sameTile(after, grid->getOriginalTile(Vec2(1, 1))));
    // The first update does the shattering; a later one must not add further offsets to the tiles.
    shatter->update(0.5f);
    EXPECT_TRUE(sameTile(grid->getTile(Vec2(1, 1)), after));

    // Zero and a negative range both have to mean no offset at all, for tiles as well as for
    // vertices.
    for (int range : {0, -3}) {
        NodeGrid* tiles = gridNode(Rect(0, 0, 400, 400));
        run(ShakyTiles3D::create(1, Size(2, 2), range, true), tiles, 0.5f);
        EXPECT_TRUE(sameTile(tileGrid(tiles)->getTile(Vec2(1, 0)), tileGrid(tiles)->getOriginalTile(Vec2(1, 0))));
        NodeGrid* shattered = gridNode(Rect(0, 0, 400, 400));
        run(ShatteredTiles3D::create(1, Size(2, 2), range, true), shattered, 0.5f);
        EXPECT_TRUE(
            sameTile(tileGrid(shattered)->getTile(Vec2(0, 1)), tileGrid(shattered)->getOriginalTile(Vec2(0, 1))));
        NodeGrid* vertices = gridNode();
        run(Shaky3D::create(1, Size(2, 2), range, true), vertices, 0.5f);
        EXPECT_EQ(vertexGrid(vertices)->getVertex(Vec2(1, 1)), vertexGrid(vertices)->getOriginalVertex(Vec2(1, 1)));
    }
    NodeGrid* shaky = gridNode();
    run(Shaky3D::create(1, Size(2, 2), 4, false), shaky, 0.5f);
    const Vec3 d = vertexGrid(shaky)->getVertex(Vec2(1, 1)) - vertexGrid(shaky)->getOriginalVertex(Vec2(1, 1));
    // A range of 4 gives whole offsets from -4 to 3; the upper end is excluded.
    EXPECT_TRUE(d.x >= -4 && d.x < 4 && d.x == std::floor(d.x));
    // The last argument is false, which keeps z out of the shaking.
    EXPECT_EQ(d.z, 0);
}

TEST_F(GridActionTest, PageTurnAtBothEnds) {
    // The page starts at x = 50, so a turn about x = 0 instead of the page's left edge would show
    // up.
    NodeGrid* node = gridNode(Rect(50, 0, 400, 300));
    PageTurn3D* turn = run(PageTurn3D::create(1, Size(4, 3)), node, 0);
    Grid3D* grid = vertexGrid(node);
    EXPECT_TRUE(grid->getNeedDepthTestForBlit());
    for (float t : {0.0f, 1.0f}) {
        turn->update(t);
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 3; ++j) {
                const Vec2 p(static_cast<float>(i), static_cast<float>(j));
                const Vec3 o = grid->getOriginalVertex(p);
                const Vec3 v = grid->getVertex(p);
                // At 0 the page lies flat in place. At 1 it is mirrored about its left edge at 50:
                // x = 450 lands on 100 - 450 = -350, while x = 50 stays.
                EXPECT_NEAR(v.x, t == 0 ? o.x : 100 - o.x, 0.05) << t << " " << i << "," << j;
                EXPECT_NEAR(v.y, o.y, 0.05);
                EXPECT_FLOAT_EQ(v.z, 0.5f);
            }
    }
}

TEST_F(GridActionTest, ReuseGridContinuesTheDeformedGridAndStopGridSwitchesItOff) {
    NodeGrid* node = gridNode();
    run(Waves3D::create(1, Size(4, 3), 1, 20), node, 0);
    Grid3D* grid = vertexGrid(node);
    const Vec3 deformed = grid->getVertex(Vec2(2, 2));
    // Vertex (2, 2) should be at 20 * sin(4), about -15.1. With a z of 0 the checks below could
    // not tell the deformed grid from a flat one, so the test ends here in that case.
    ASSERT_NE(deformed.z, 0);

    // Only leaves a count of 1 on the grid; the next grid action is the one that uses it up.
    run(ReuseGrid::create(1), node, 0);
    EXPECT_EQ(grid->getReuseGrid(), 1);
    // Takes over the same grid object, lowers the count to 0 and makes the deformed vertices the
    // new originals. Its own amplitude is 0, so the result must equal that base.
    run(Waves3D::create(1, Size(4, 3), 1, 0), node, 0.5f);
    EXPECT_EQ(vertexGrid(node), grid) << "no new grid";
    EXPECT_EQ(grid->getReuseGrid(), 0);
    EXPECT_EQ(grid->getOriginalVertex(Vec2(2, 2)), deformed);
    EXPECT_EQ(grid->getVertex(Vec2(2, 2)), deformed) << "amplitude 0 on the deformed base";

    run(StopGrid::create(), node, 0);
    EXPECT_FALSE(grid->isActive());
    EXPECT_EQ(node->getGrid(), grid) << "the grid stays on the node";
    // A node without a grid has nothing to switch off; the call only has to return.
    run(StopGrid::create(), NodeGrid::create(), 0);
}

TEST_F(GridActionTest, ActionsLeaveGridsTheyCannotUseAlone) {
    test::LogCapture logs;
    // A plain node: refused, nothing written.
    Node* plain = Node::create();
    // The start refuses the node, yet run still calls update, which therefore has to cope with
    // having no grid.
    run(Waves3D::create(1, Size(4, 3), 1, 20), plain, 0.5f);
    run(TurnOffTiles::create(1, Size(4, 4)), plain, 0.5f);
    run(StopGrid::create(), plain, 0);
    run(ReuseGrid::create(2), plain, 0);
    // One message from any of the four actions satisfies this check.
    EXPECT_TRUE(logs.contains("is not a NodeGrid"));

    // A grid that asks for reuse but has another size, or is inactive.
    NodeGrid* node = gridNode();
    run(Waves3D::create(1, Size(2, 2), 1, 20), node, 0);
    Grid3D* small = vertexGrid(node);
    small->setReuseGrid(1);
    const Vec3 before = small->getVertex(Vec2(2, 2));
    // The grid asks for reuse but is 2 by 2, not 8 by 8. It is neither replaced nor written to.
    run(Waves3D::create(1, Size(8, 8), 1, 50), node, 0.3f);
    EXPECT_EQ(node->getGrid(), small);
    EXPECT_EQ(small->getVertex(Vec2(2, 2)), before);
    small->setActive(false);
    // The size fits this time, but the grid is inactive, so it is left alone too.
    run(Waves3D::create(1, Size(2, 2), 1, 50), node, 0.3f);
    EXPECT_EQ(small->getVertex(Vec2(2, 2)), before);
    // Neither refused action used up the count.
    EXPECT_EQ(small->getReuseGrid(), 1);

    // Sizes no grid can be built for leave the node without a usable grid.
    for (const Size& size : {Size(std::nanf(""), 3), Size(-2, -2), Size(1e9f, 1e9f), Size(2.5f, 2)}) {
        // The four actions run one after the other on the same node. There is no expectation in
        // this loop: starting and updating with such sizes only has to return.
        NodeGrid* odd = gridNode();
        run(Waves3D::create(1, size, 1, 20), odd, 0.5f);
        run(TurnOffTiles::create(1, size), odd, 0.5f);
        run(ShuffleTiles::create(1, size, 1), odd, 0.5f);
        run(PageTurn3D::create(1, size), odd, 0.5f);
    }

    // A grid of the other kind never gets written as this kind.
    NodeGrid* tiles = gridNode();
    run(TurnOffTiles::create(1, Size(2, 2)), tiles, 0);
    // With this set, the next action looks for a grid to reuse instead of building one, and finds
    // tiles where it needs vertices.
    tiles->getGrid()->setReuseGrid(1);
    run(Waves3D::create(1, Size(2, 2), 1, 20), tiles, 0.5f);
    // The tile grid is still on the node, so the vertex action did not replace it.
    EXPECT_NE(tileGrid(tiles), nullptr);
}

}  // namespace
}  // namespace cairn
