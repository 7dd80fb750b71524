// Bodies and shapes: the mass and moment sums with their default flags,
// the shape kinds' geometry, rescaling, and the values Chipmunk would
// abort on.
#include <chipmunk.h>

#include <cmath>

#include "TestSupport.h"
#include "PhysicsTestSupport.h"

using namespace cairn;
using namespace cairn::physicstest;

namespace {

using PhysicsBodyTest = PhysicsTest;
using PhysicsShapeTest = PhysicsTest;

// Each case builds its body only when the loop calls make, so whatever goes wrong while building
// is reported under that case's name.
TEST_F(PhysicsBodyTest, MassAndMomentSums) {
    // Density is mass over area: a circle of radius 10 covers 100π, so 2 / (100π) gives it a mass
    // of 2.
    const PhysicsMaterial dense(2.0f / (100 * static_cast<float>(M_PI)), 0, 0);  // a radius-10 circle of mass 2
    struct Case {
        const char* name;
        std::function<PhysicsBody*()> make;
        float mass, moment;
    } cases[] = {
        {"defaults", [] { return PhysicsBody::create(); }, 1.0f, 200.0f},
        {"a circle of mass 2 replaces the default",
         [&] {
             // A solid circle's moment is m·r²/2, here 2·100/2 = 100. The first shape's values
             // replace the defaults of 1 and 200; adding to them would give 3 and 300.
             PhysicsBody* b = PhysicsBody::create();
             b->addShape(PhysicsShapeCircle::create(10, dense));
             return b;
         },
         2.0f, 100.0f},
        {"removing the only shape falls back to 1 and 200",
         [&] {
             PhysicsBody* b = PhysicsBody::create();
             // addShape hands the shape back, so it can go straight into removeShape. The sums
             // must return to the defaults and not stop at 0, which is no usable mass for a
             // dynamic body.
             b->removeShape(b->addShape(PhysicsShapeCircle::create(10, dense)));
             return b;
         },
         1.0f, 200.0f},
        {"infinite mass stays",
         [] {
             PhysicsBody* b = PhysicsBody::create();
             // Once the mass is infinite, a finite change such as -5 must leave it so, and the
             // moment keeps its default of 200.
             b->addMass(PHYSICS_INFINITY);
             b->addMass(-5);
             return b;
         },
         PHYSICS_INFINITY, 200.0f},
        {"-infinity does nothing",
         [] {
             // Both values are given here, so a change to either by the negative infinities would
             // show.
             PhysicsBody* b = PhysicsBody::create(3, 7);
             b->addMass(-PHYSICS_INFINITY);
             b->addMoment(-PHYSICS_INFINITY);
             return b;
         },
         3.0f, 7.0f},
        {"setMass ignores zero and NaN",
         [] {
             // Only the mass is given, so the moment stays at the default 200. Both bad values
             // must leave the earlier 3 in place.
             PhysicsBody* b = PhysicsBody::create(3);
             b->setMass(0);
             b->setMass(NAN);
             return b;
         },
         3.0f, 200.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsBody* b = c.make();
        EXPECT_FLOAT_EQ(b->getMass(), c.mass);
        EXPECT_NEAR(b->getMoment(), c.moment, 1e-3);
        // The wrapper keeps its own mass, so Chipmunk's copy is read as well: a setter that
        // updated just one of the two would fail here.
        EXPECT_DOUBLE_EQ(cpBodyGetMass(b->getCPBody()), static_cast<double>(c.mass));
    }
}

TEST_F(PhysicsBodyTest, UserMassSurvivesScalingWhileAreaAndMomentFollow) {
    PhysicsBody* body = PhysicsBody::createBox(Size(10, 10), PhysicsMaterial(1, 0, 0));
    Node* node = put(body, Vec2(100, 100));
    // Read before setMass, so this is the moment that belongs to the density: mass 1·100, then
    // 100·(10² + 10²)/12 ≈ 1666.7.
    const float moment = body->getMoment();
    body->setMass(5);
    node->setScale(2);
    // The scale is set on the node, and a frame runs before the body and its shape are read. The
    // sides become 20, so the area goes from 100 to 400, while the mass set by hand stays 5.
    frames(1, 0);
    EXPECT_FLOAT_EQ(body->getMass(), 5);
    EXPECT_FLOAT_EQ(body->getFirstShape()->getArea(), 400);
    EXPECT_NEAR(body->getMoment(), moment * 16, moment * 1e-3);  // mass x4 (density), size² x4
}

TEST_F(PhysicsBodyTest, RotationOffsetAndEdgeBodies) {
    PhysicsBody* body = PhysicsBody::create();
    // An offset of 0.4 is dropped and reads back as exactly 0, while 30 is taken.
    body->setRotationOffset(0.4f);
    EXPECT_EQ(body->getRotationOffset(), 0.0f);
    body->setRotationOffset(30);
    // The offset stays out of the rotation the body reports but does turn the Chipmunk body.
    // Chipmunk counts counterclockwise in radians, so 30 degrees clockwise become about -0.524.
    EXPECT_NEAR(body->getRotation(), 0.0f, 1e-4);
    EXPECT_NEAR(cpBodyGetAngle(body->getCPBody()), -30 * M_PI / 180, 1e-6);

    const Vec2 tri[3] = {{0, 0}, {10, 0}, {0, 10}};
    for (PhysicsBody* edge :
         {PhysicsBody::createEdgeSegment(Vec2(0, 0), Vec2(10, 0)), PhysicsBody::createEdgeBox(Size(10, 10)),
          PhysicsBody::createEdgePolygon(tri, 3), PhysicsBody::createEdgeChain(tri, 3)}) {
        EXPECT_FALSE(edge->isDynamic());
        // Edge bodies are not dynamic, so the force must not even be stored in the Chipmunk body.
        edge->applyForce(Vec2(100, 0));
        EXPECT_EQ(cpvlength(cpBodyGetForce(edge->getCPBody())), 0.0);
    }
    // A body without shapes still answers with the defaults: -1 has every bit set, so it meets all
    // categories, and a contact test mask of 0 asks for no callbacks.
    PhysicsBody* bare = PhysicsBody::create();
    EXPECT_EQ(bare->getCategoryBitmask(), -1);
    EXPECT_EQ(bare->getCollisionBitmask(), -1);
    EXPECT_EQ(bare->getContactTestBitmask(), 0);
    EXPECT_EQ(bare->getGroup(), 0);
}

TEST_F(PhysicsBodyTest, GravityFlagAndVelocityLimit) {
    PhysicsBody* floating = PhysicsBody::createCircle(5);
    floating->setGravityEnable(false);
    put(floating, Vec2(100, 200));
    PhysicsBody* capped = PhysicsBody::createCircle(5);
    capped->setVelocityLimit(100);
    put(capped, Vec2(300, 200));
    frames(1, 0);
    floating->setVelocity(Vec2(0, 10));
    // Starts below the limit of 100 and falls, so gravity has to push it against the limit. The
    // other body keeps its 10 because gravity skips it.
    capped->setVelocity(Vec2(0, -90));
    frames(30);
    EXPECT_NEAR(floating->getVelocity().y, 10, 1e-3);
    EXPECT_NEAR(capped->getVelocity().getLength(), 100, 1e-2);
}

TEST_F(PhysicsShapeTest, KindsAndGeometry) {
    PhysicsShapeCircle* circle = PhysicsShapeCircle::create(10);
    EXPECT_NEAR(circle->getArea(), 100 * M_PI, 1e-3);
    // Without a material the circle has no mass of its own; with density 2 it has 2·100π ≈ 628.3.
    EXPECT_EQ(circle->getMass(), 0);
    EXPECT_NEAR(PhysicsShapeCircle::create(10, PhysicsMaterial(2, 0, 0))->getMass(), 200 * M_PI, 1e-2);

    PhysicsShapeBox* box = PhysicsShapeBox::create(Size(20, 10), PhysicsMaterial(), Vec2(3, 4));
    // The offset moves the corners: x is 3 ± 10, giving -7 and 13, and y is 4 ± 5, giving -1 and
    // 9.
    const Vec2 corners[4] = {{-7, -1}, {-7, 9}, {13, 9}, {13, -1}};
    ASSERT_EQ(box->getPointsCount(), 4);
    for (const Vec2& c : corners) {
        bool found = false;
        // The corners are looked up in any order, so the test does not depend on where the box
        // starts its list.
        for (int i = 0; i < 4; ++i) found |= box->getPoint(i).equals(c);
        EXPECT_TRUE(found) << c.x << "," << c.y;
    }
    EXPECT_EQ(box->getCenter(), Vec2(3, 4));
    EXPECT_EQ(box->getOffset(), Vec2(3, 4));
    EXPECT_FLOAT_EQ(box->getSize().width, 20);
    EXPECT_FLOAT_EQ(box->getSize().height, 10);

    const Vec2 tri[3] = {{0, 0}, {10, 0}, {0, 10}};
    // The list type is spelled out because the elements are pointers to different classes, from
    // which no common type is deduced.
    for (PhysicsShape* edge : std::initializer_list<PhysicsShape*>{
             PhysicsShapeEdgeSegment::create(Vec2(0, 0), Vec2(10, 0)), PhysicsShapeEdgeBox::create(Size(4, 4)),
             PhysicsShapeEdgePolygon::create(tri, 3), PhysicsShapeEdgeChain::create(tri, 3)}) {
        EXPECT_EQ(edge->getMass(), PHYSICS_INFINITY);
        EXPECT_EQ(edge->getMoment(), PHYSICS_INFINITY);
        EXPECT_EQ(edge->getArea(), 0);
        // An edge has area 0, so a mass recomputed as density times area would fall to 0; it has
        // to stay infinite.
        edge->setDensity(3);
        EXPECT_EQ(edge->getMass(), PHYSICS_INFINITY);
    }

    Vec2 square[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    // Works in place: the square's centre (1, 1) goes to (5, 5), so each point moves by (4, 4).
    PhysicsShape::recenterPoints(square, 4, Vec2(5, 5));
    const Vec2 expected[4] = {{4, 4}, {6, 4}, {6, 6}, {4, 6}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(square[i], expected[i]);
}

TEST_F(PhysicsShapeTest, GroupFilterAndWindingUnderMirror) {
    PhysicsShapeCircle* circle = PhysicsShapeCircle::create(5);
    circle->setGroup(3);
    EXPECT_EQ(circle->getGroup(), 3);
    // In Chipmunk, shapes sharing a nonzero group never collide. A positive group means the
    // opposite here, so it is kept in the wrapper and Chipmunk sees 0, its "no group".
    EXPECT_EQ(cpShapeGetFilter(circle->getChipmunkShapes()[0]).group, 0u);
    circle->setGroup(-3);
    // cpGroup is unsigned, so -3 arrives wrapped round; the cast builds the same value.
    EXPECT_EQ(cpShapeGetFilter(circle->getChipmunkShapes()[0]).group, static_cast<cpGroup>(-3));
    // Going back to a positive group must also clear the negative one from the filter.
    circle->setGroup(1);
    EXPECT_EQ(cpShapeGetFilter(circle->getChipmunkShapes()[0]).group, 0u);

    const Vec2 pts[4] = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    PhysicsShapePolygon* poly = PhysicsShapePolygon::create(pts, 4);
    const float area = poly->getArea();
    // Mirroring x sends (10, 0) to (-10, 0) and turns the counterclockwise order clockwise, so the
    // points have to be put back in order.
    poly->applyScale(-1, 1);
    // A clockwise polygon would have a negative area.
    EXPECT_FLOAT_EQ(poly->getArea(), area);
    EXPECT_GT(poly->getArea(), 0);
}

TEST_F(PhysicsShapeTest, DegeneratePolygonsAndChains) {
    const Vec2 two[2] = {{0, 0}, {1, 1}};
    {
        test::LogCapture log;
        EXPECT_EQ(PhysicsShapePolygon::create(two, 2), nullptr);
        EXPECT_EQ(PhysicsBody::createPolygon(two, 2), nullptr);
        EXPECT_TRUE(log.contains("at least three points"));
    }
    const Vec2 one[1] = {{3, 4}};
    // One point makes no segment, so there is nothing for Chipmunk to hold, yet the shape keeps
    // the point and uses it as its centre.
    PhysicsShapeEdgeChain* chain = PhysicsShapeEdgeChain::create(one, 1);
    ASSERT_NE(chain, nullptr);
    EXPECT_TRUE(chain->getChipmunkShapes().empty());
    EXPECT_EQ(chain->getPointsCount(), 1);
    Vec2 out[1];
    chain->getPoints(out);
    EXPECT_EQ(out[0], Vec2(3, 4));
    EXPECT_EQ(chain->getCenter(), Vec2(3, 4));
    // A null array is accepted with a count of 0, and the centre is then zero instead of an
    // average over no points.
    PhysicsShapeEdgePolygon* empty = PhysicsShapeEdgePolygon::create(nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getPointsCount(), 0);
    EXPECT_EQ(empty->getCenter(), Vec2::ZERO);
}

// Each of these reaches a Chipmunk assertion unless the engine refuses the
// value first.
TEST_F(PhysicsShapeTest, ValuesChipmunkAbortsOnAreRefused) {
    const Vec2 tri[3] = {{0, 0}, {10, 0}, {0, 10}};
    // The statements come first, and the condition follows the last comma outside brackets. The
    // moment must still be positive after both bad values.
    CAIRN_EXPECT_SURVIVES(PhysicsBody* b = PhysicsBody::createCircle(5); b->setMoment(-1);
                          b->setMoment(NAN), b->getMoment() > 0);
    CAIRN_EXPECT_SURVIVES(PhysicsShapeCircle* s = PhysicsShapeCircle::create(5); s->setFriction(-1);
                          s->setRestitution(NAN), s->getFriction() == 0 && s->getRestitution() == 0);
    // The fields are judged one by one: the valid density of 1 is kept while the other two become
    // 0.
    CAIRN_EXPECT_SURVIVES(PhysicsShapeBox* s = PhysicsShapeBox::create(Size(4, 4));
                          s->setMaterial(PhysicsMaterial(1, -2, NAN)),
                          s->getRestitution() == 0 && s->getFriction() == 0 && s->getDensity() == 1);
    CAIRN_EXPECT_SURVIVES(PhysicsBody* b = PhysicsBody::createEdgeChain(tri, 3, PhysicsMaterial(0, -1, -1)),
                          b->getFirstShape()->getFriction() == 0);
    // Valid indices are 0 to 2; one past the end or below zero yields a zero vector.
    CAIRN_EXPECT_SURVIVES(PhysicsShapePolygon* s = PhysicsShapePolygon::create(tri, 3), s->getPoint(7) == Vec2::ZERO);
    CAIRN_EXPECT_SURVIVES(PhysicsShapePolygon* s = PhysicsShapePolygon::create(tri, 3), s->getPoint(-1) == Vec2::ZERO);
    // The request to rest is turned down, so the body must still report itself awake.
    CAIRN_EXPECT_SURVIVES(PhysicsBody* b = PhysicsBody::createCircle(5); put(b, Vec2(1, 1)); frames(1);
                          b->setResting(true), !b->isResting());
    // The frames after the bad values matter: a NaN that got into the body would spread to its
    // position in the next steps.
    CAIRN_EXPECT_SURVIVES(PhysicsBody* b = PhysicsBody::createCircle(5); Node* n = put(b, Vec2(1, 1)); frames(1);
                          n->setPosition(Vec2(NAN, 0)); b->setVelocity(Vec2(INFINITY, 0)); b->applyForce(Vec2(NAN, 1));
                          b->applyTorque(NAN); frames(2), std::isfinite(b->getPosition().x));
}

}  // namespace
