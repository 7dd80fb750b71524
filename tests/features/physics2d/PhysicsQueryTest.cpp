// Queries (each with its own stop flag) and what debug drawing puts into
// its draw node.
#include "PhysicsTestSupport.h"
#include "base/Types.h"
#include "scene2d/DrawNode.h"

using namespace cairn;
using namespace cairn::physicstest;

namespace {

class PhysicsQueryTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        world->setGravity(Vec2::ZERO);
        // Three circles on the line y = 50, and two overlapping at x = 50.
        for (float x : {50.0f, 100.0f, 150.0f}) put(PhysicsBody::createCircle(10), Vec2(x, 50));
        // With radius 10 the circles at 50 and 55 cover 40 to 60 and 45 to 65 on the line, so both
        // hold x = 52. Those at 100 and 150 stand clear.
        put(PhysicsBody::createCircle(10), Vec2(55, 50));
        // Chipmunk indexes shapes where a step last saw them.
        frames(1);
    }
};

TEST_F(PhysicsQueryTest, RayAndRectStopOnFalsePointDoesNot) {
    struct Case {
        const char* name;
        bool answer;
        // Takes the counter by reference and the answer each callback should give, so one loop can
        // drive all three kinds of query.
        std::function<void(int&, bool)> query;
        int calls;
    } cases[] = {
        {"ray, go on", true,
         [&](int& n, bool answer) {
             // The comma operator counts the call and then returns the answer. The ray meets all
             // four circles, and the two that overlap are reported separately.
             world->rayCast([&](PhysicsWorld&, const PhysicsRayCastInfo&, void*) { return ++n, answer; }, Vec2(0, 50),
                            Vec2(200, 50), nullptr);
         },
         4},
        {"ray, stop", false,
         [&](int& n, bool answer) {
             world->rayCast([&](PhysicsWorld&, const PhysicsRayCastInfo&, void*) { return ++n, answer; }, Vec2(0, 50),
                            Vec2(200, 50), nullptr);
         },
         1},
        {"rect, stop", false,
         [&](int& n, bool answer) {
             // The rectangle covers all four circles, so a single call shows that false ended the
             // query.
             world->queryRect([&](PhysicsWorld&, PhysicsShape&, void*) { return ++n, answer; }, Rect(0, 0, 200, 100),
                              nullptr);
         },
         1},
        {"point, stop asked", false,
         [&](int& n, bool answer) {
             // The point is 2 from one centre and 3 from the other, inside both circles. The
             // answer false is ignored, so both are reported.
             world->queryPoint([&](PhysicsWorld&, PhysicsShape&, void*) { return ++n, answer; }, Vec2(52, 50), nullptr);
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        c.query(calls, c.answer);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(PhysicsQueryTest, RayCastReportsWhereItHits) {
    PhysicsRayCastInfo first{};
    world->rayCast(
        [&](PhysicsWorld&, const PhysicsRayCastInfo& info, void*) {
            // Hits need not come in order along the ray, so the smallest fraction is kept. The
            // empty shape of the zeroed start value marks that nothing has been stored yet.
            if (!first.shape || info.fraction < first.fraction) first = info;
            return true;
        },
        Vec2(0, 50), Vec2(200, 50), nullptr);
    ASSERT_NE(first.shape, nullptr);
    // The nearest circle is centred at 50, so its left side is at 40, which is 40/200 = 0.2 of the
    // ray. The normal points back towards the start.
    EXPECT_NEAR(first.contact.x, 40, 1e-3);
    EXPECT_NEAR(first.normal.x, -1, 1e-3);
    EXPECT_NEAR(first.fraction, 0.2f, 1e-4);
    // This is the end of the ray as asked for, not the place of the hit.
    EXPECT_EQ(first.end, Vec2(200, 50));
}

TEST_F(PhysicsQueryTest, NestedQueryKeepsTheOuterStop) {
    int outer = 0, inner = 0;
    world->rayCast(
        [&](PhysicsWorld& w, const PhysicsRayCastInfo&, void*) {
            ++outer;
            // The inner query answers true while the outer one is about to answer false. With one
            // flag for both, the inner query could undo the outer stop, and the ray would go on to
            // the other circles. Only one circle holds (100, 50), so the inner count is 1.
            w.queryPoint([&](PhysicsWorld&, PhysicsShape&, void*) { return ++inner, true; }, Vec2(100, 50), nullptr);
            return false;
        },
        Vec2(0, 50), Vec2(200, 50), nullptr);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 1);
}

TEST_F(PhysicsQueryTest, ShapesAtAPoint) {
    EXPECT_EQ(world->getShapes(Vec2(52, 50)).size(), 2u);
    EXPECT_NE(world->getShape(Vec2(100, 50)), nullptr);
    EXPECT_EQ(world->getShape(Vec2(300, 300)), nullptr);
    EXPECT_TRUE(world->getShapes(Vec2(300, 300)).empty());
}

// Debug drawing in the null-GL scene: which colours reach the draw node.
class PhysicsDebugDrawTest : public PhysicsTest {
protected:
    // All four channels must match exactly, so an expected colour has to be converted from floats
    // to bytes in the same way as the drawn one.
    static bool hasColour(const DrawNode* node, const Color4B& c) {
        for (int i = 0; i < node->getTriangleCount(); ++i) {
            const Color4B& v = node->getTriangleBuffer()[i].colors;
            if (v.r == c.r && v.g == c.g && v.b == c.b && v.a == c.a) return true;
        }
        return false;
    }
};

TEST_F(PhysicsDebugDrawTest, MaskChoosesWhatIsDrawn) {
    // The scene has to be running before the frames below can draw it.
    director->runWithScene(scene);
    director->mainLoop(0);
    world->setGravity(Vec2::ZERO);
    PhysicsBody* box = PhysicsBody::createBox(Size(20, 20));
    put(box, Vec2(100, 100));
    PhysicsBody* sensor = PhysicsBody::createCircle(10);
    sensor->getFirstShape()->setSensor(true);
    put(sensor, Vec2(200, 100));
    world->addJoint(PhysicsJointPin::construct(box, sensor, Vec2(150, 100)));
    const Color4B green(Color4F(0, 0.75f, 0, 1));
    const Color4B sensorWhite(Color4F(1, 1, 1, 0.3f));
    const Color4B boxRed(Color4F(0.75f, 0, 0, 0.3f));

    world->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_SHAPE);
    frames(1);
    DrawNode* node = world->getDebugDrawNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getParent(), scene);
    EXPECT_TRUE(hasColour(node, sensorWhite));
    EXPECT_TRUE(hasColour(node, boxRed));
    // The pin joint already exists, but the mask asks for shapes only, so its green must be absent
    // until the mask includes joints.
    EXPECT_FALSE(hasColour(node, green));

    world->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_ALL);
    frames(1);
    EXPECT_TRUE(hasColour(node, green));

    // Switching drawing off takes the node out of the scene and the world lets go of it. This
    // reference keeps it alive so that its parent can still be read.
    node->retain();
    world->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_NONE);
    EXPECT_EQ(world->getDebugDrawNode(), nullptr);
    EXPECT_EQ(node->getParent(), nullptr);
    node->release();
    // Drawing must come back after it was switched off, with a node that is again a child of the
    // scene.
    world->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_JOINT);
    frames(1);
    ASSERT_NE(world->getDebugDrawNode(), nullptr);
    EXPECT_EQ(world->getDebugDrawNode()->getParent(), scene);
}

}  // namespace
