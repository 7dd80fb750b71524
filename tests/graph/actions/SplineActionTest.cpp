// Spline actions and the drawn spline curve. Expected positions are worked
// out by hand: tension 1 moves between two points along the smoothstep
// 3f^2 - 2f^3, which keeps the arithmetic checkable.
#include <cmath>

#include "TestSupport.h"
#include "ActionTestSupport.h"
#include "actions/ActionCatmullRom.h"

namespace cairn {
namespace {

using SplineActionTest = actiontest::ActionTest;

// The size passed to create is only a capacity; the array stays empty until addPoint fills it.
PointArray* points(std::initializer_list<Vec2> list) {
    PointArray* array = PointArray::create(static_cast<ssize_t>(list.size()));
    for (const Vec2& p : list) array->addPoint(p);
    return array;
}

void expectNear(const Vec2& actual, const Vec2& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

// The spline is started and updated directly, so t is the progress itself and the duration of 2
// plays no part.
TEST_F(SplineActionTest, PositionAlongThePath) {
    struct Case {
        const char* name;
        std::vector<Vec2> points;
        float tension;
        float t;
        Vec2 expected;
    };
    // Five points make four segments of 0.25. Progress 0.3 is 0.05 into segment 1, a fraction of
    // 0.2, and the smoothstep gives 3 * 0.04 - 2 * 0.008 = 0.104 of the way from (100, 0) to (100,
    // 100).
    const std::vector<Vec2> five = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {-50, 20}};
    const std::vector<Case> cases = {
        {"five points, t 0.3: segment 1 at fraction 0.2", five, 1, 0.3f, {100, 10.4f}},
        {"t 1 is exactly the last point whatever the tension", five, -2, 1, {-50, 20}},
        {"t 0 is the first point", five, 0.2f, 0, {0, 0}},
        {"two points: controls P0 P0 P1 P1, fraction t", {{0, 0}, {10, 0}}, 0.5f, 0.25f, {1.796875f, 0}},
        {"one point: the node sits on it", {{7, 9}}, 0.5f, 0.4f, {7, 9}},
    };
    for (const Case& c : cases) {
        PointArray* array = PointArray::create(0);
        for (const Vec2& p : c.points) array->addPoint(p);
        Node* node = Node::create();
        CardinalSplineTo* spline = CardinalSplineTo::create(2, array, c.tension);
        ASSERT_NE(spline, nullptr) << c.name;
        spline->startWithTarget(node);
        spline->update(c.t);
        expectNear(node->getPosition(), c.expected, c.name);
    }
}

// The spline compares the node's position with the one it last wrote and keeps the difference as
// an offset, so it can share a node with other movers.
TEST_F(SplineActionTest, ForeignMovesAreCarriedAlongAndByIsRelative) {
    Node* node = Node::create();
    CardinalSplineTo* to = CardinalSplineTo::create(1, points({{0, 0}, {100, 0}}), 1);
    to->startWithTarget(node);
    to->update(0.5f);
    expectNear(node->getPosition(), {50, 0}, "mid-way");
    // The spline left the node at (50, 0), so this is a foreign shift of (0, 30), which the next
    // update adds to the end point (100, 0).
    node->setPosition(50, 30);
    to->update(1);
    expectNear(node->getPosition(), {100, 30}, "the foreign 30 stays");

    node->setPosition(10, 10);
    // The points are offsets from (10, 10), where the node stands at the start, so the end is (10,
    // 10) + (10, 0).
    CatmullRomBy* by = CatmullRomBy::create(1, points({{0, 0}, {10, 0}}));
    by->startWithTarget(node);
    by->update(1);
    expectNear(node->getPosition(), {20, 10}, "relative to the start");
}

TEST_F(SplineActionTest, CloneAndReverse) {
    PointArray* path = points({{0, 0}, {10, 0}, {10, 10}});
    CatmullRomBy* by = CatmullRomBy::create(1, path);
    CatmullRomBy* back = by->reverse();
    ASSERT_NE(back, nullptr);
    // The hops are (10, 0) and then (0, 10). The reverse walks them backwards with the signs
    // changed, starting again at the origin: first to (0, -10), then to (-10, -10).
    EXPECT_EQ(back->getPoints()->getControlPoints(), (std::vector<Vec2>{{0, 0}, {0, -10}, {-10, -10}}));
    EXPECT_EQ(path->getControlPoints(), (std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}})) << "the original is kept";

    // The tension shapes the curve between points and does not enter the reversed points, so both
    // kinds must give the same list.
    CardinalSplineBy* cardinalBack = CardinalSplineBy::create(1, path, 0.3f)->reverse();
    EXPECT_EQ(cardinalBack->getPoints()->getControlPoints(), back->getPoints()->getControlPoints());

    CatmullRomTo* to = CatmullRomTo::create(1, path);
    // Absolute points need no new origin; the same positions are just visited from last to first.
    EXPECT_EQ(to->reverse()->getPoints()->getControlPoints(), (std::vector<Vec2>{{10, 10}, {10, 0}, {0, 0}}));
    CatmullRomTo* copy = to->clone();
    EXPECT_NE(copy->getPoints(), path) << "a clone holds its own array";
    EXPECT_EQ(copy->getPoints()->getControlPoints(), path->getControlPoints());
}

TEST_F(SplineActionTest, PointArrayClampsIndices) {
    PointArray* array = points({{1, 1}, {2, 2}, {3, 3}});
    EXPECT_EQ(array->getPointAtIndex(-5), Vec2(1, 1));
    EXPECT_EQ(array->getPointAtIndex(3), Vec2(3, 3));
    // The list goes from 1, 2, 3 to 0, 1, 2, 3, then to 0, 1, 2, 9, and loses the 1 at index 1.
    array->insertPoint(Vec2(0, 0), 0);
    array->replacePoint(Vec2(9, 9), 3);
    array->removePointAtIndex(1);
    // Removal does not clamp: index 10 is ignored, where clamping would have taken the last point
    // (9, 9).
    array->removePointAtIndex(10);
    EXPECT_EQ(array->getControlPoints(), (std::vector<Vec2>{{0, 0}, {2, 2}, {9, 9}}));
    // With no point to clamp to, a read gives the zero vector.
    EXPECT_EQ(PointArray::create(0)->getPointAtIndex(0), Vec2::ZERO);
}

TEST_F(SplineActionTest, EmptyPointArrayIsRefused) {
    test::LogCapture logs;
    // Room for four points is not the same as having one, so this array still counts as empty.
    PointArray* empty = PointArray::create(4);
    EXPECT_EQ(CardinalSplineTo::create(1, empty, 0.5f), nullptr);
    EXPECT_EQ(CatmullRomBy::create(1, empty), nullptr);
    EXPECT_EQ(CatmullRomTo::create(1, nullptr), nullptr);
    EXPECT_TRUE(logs.contains("at least one control point"));

    // An array emptied after creation leaves the node where it is.
    PointArray* shrinking = points({{5, 5}});
    // The action keeps this very array and not a copy, so the removal below reaches it, and the
    // check made at creation no longer covers it.
    CatmullRomTo* spline = CatmullRomTo::create(1, shrinking);
    shrinking->removePointAtIndex(0);
    Node* node = Node::create();
    node->setPosition(3, 4);
    spline->startWithTarget(node);
    spline->update(0.5f);
    spline->update(1);
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));
    EXPECT_EQ(spline->reverse(), nullptr);
}

// The drawn curve divides the range by the number of points, not by the number of gaps as the
// spline action does. With four points, point 3 is already met at 3/4, which is sample 6 of 8, and
// sample 8 is the end again.
TEST_F(SplineActionTest, DrawnCurveMeetsControlPointKAtKOverCount) {
    PointArray* array = points({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
    const std::vector<Vec2> curve = cardinalSplineCurve(array, 0.5f, 8);
    // Eight segments have nine ends. Stopping here on a wrong size keeps the indexing below within
    // the vector.
    ASSERT_EQ(curve.size(), 9u);
    // Segment length 1 / count: dt = k / 4 is point 2k of 8.
    for (int k = 0; k < 4; ++k) expectNear(curve[static_cast<size_t>(2 * k)], array->getPointAtIndex(k), "point k");
    expectNear(curve[8], {0, 40}, "the end");
    // No points, no segments and no array each give an empty curve.
    EXPECT_TRUE(cardinalSplineCurve(PointArray::create(0), 0.5f, 8).empty());
    EXPECT_TRUE(cardinalSplineCurve(array, 0.5f, 0).empty());
    EXPECT_TRUE(cardinalSplineCurve(nullptr, 0.5f, 8).empty());
}

}  // namespace
}  // namespace cairn
