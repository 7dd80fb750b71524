// Joints: the kinds' construction values, values kept before the
// constraints exist, the world's joint lists, and the removal paths that
// Chipmunk would abort on.
#include <chipmunk.h>

#include <cmath>

#include "PhysicsTestSupport.h"

using namespace cairn;
using namespace cairn::physicstest;

namespace {

class PhysicsJointTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        // Without gravity, only the joints and the velocities a test sets can move the bodies.
        world->setGravity(Vec2::ZERO);
        a = PhysicsBody::createBox(Size(10, 10));
        b = PhysicsBody::createBox(Size(10, 10));
        nodeA = put(a, Vec2(0, 0));
        nodeB = put(b, Vec2(100, 0));
        frames(1, 0);  // both bodies enter the space at their nodes' places
    }
    // True only if every constraint is in the space and there is at least one. The loop alone
    // would also pass a joint whose constraints have not been created.
    bool constraintsInSpace(const PhysicsJoint* j) const {
        for (cpConstraint* c : j->getChipmunkConstraints())
            if (!cpSpaceContainsConstraint(world->getSpace(), c)) return false;
        return !j->getChipmunkConstraints().empty();
    }
    PhysicsBody *a = nullptr, *b = nullptr;
    Node *nodeA = nullptr, *nodeB = nullptr;
};

TEST_F(PhysicsJointTest, ConstructionValues) {
    // Anchors are local to their bodies: (10, 0) on the body at 0 and the origin of the body at
    // 100 are 90 apart. That distance becomes the largest length, and below it the spring's rest
    // length.
    PhysicsJointLimit* limit = PhysicsJointLimit::construct(a, b, Vec2(10, 0), Vec2::ZERO);
    EXPECT_FLOAT_EQ(limit->getMin(), 0);
    EXPECT_FLOAT_EQ(limit->getMax(), 90);
    PhysicsJointSpring* spring = PhysicsJointSpring::construct(a, b, Vec2(10, 0), Vec2::ZERO, 1, 1);
    EXPECT_FLOAT_EQ(spring->getRestLength(), 90);
    PhysicsJointRotaryLimit* rotary = PhysicsJointRotaryLimit::construct(a, b);
    EXPECT_EQ(rotary->getMin(), 0);
    EXPECT_EQ(rotary->getMax(), 0);
    // Constructing a joint does not switch it on; that takes adding it to a world.
    EXPECT_FALSE(limit->isEnabled());

    EXPECT_EQ(PhysicsJointPin::construct(a, nullptr, Vec2::ZERO), nullptr);
    EXPECT_EQ(PhysicsJointMotor::construct(nullptr, b, 1), nullptr);
    // Only the three good joints are listed, so the two failed constructions left nothing behind
    // on the body they were given.
    EXPECT_EQ(a->getJoints().size(), 3u);

    for (PhysicsJoint* j : std::initializer_list<PhysicsJoint*>{limit, spring, rotary}) world->addJoint(j);
    // The constraints are created during the update, so the first one may be fetched only after
    // this frame.
    frames(1, 0);
    EXPECT_EQ(world->getJoints().size(), 3u);
    EXPECT_DOUBLE_EQ(cpSlideJointGetMax(limit->getChipmunkConstraints()[0]), 90);
    EXPECT_DOUBLE_EQ(cpDampedSpringGetRestLength(spring->getChipmunkConstraints()[0]), 90);
}

TEST_F(PhysicsJointTest, ValuesSetBeforeTheConstraintsAreApplied) {
    PhysicsJointLimit* limit = PhysicsJointLimit::construct(a, b, Vec2::ZERO, Vec2::ZERO, 0, 50);
    // There is no constraint to write to yet, so the joint has to keep these values and hand them
    // over when the frame creates it.
    limit->setMin(10);
    limit->setMaxForce(7);
    EXPECT_EQ(limit->getMin(), 10);
    PhysicsJointGear* gear = PhysicsJointGear::construct(a, b, 0, 1);
    gear->setRatio(3);
    world->addJoint(limit);
    world->addJoint(gear);
    frames(1, 0);
    cpConstraint* c = limit->getChipmunkConstraints()[0];
    EXPECT_DOUBLE_EQ(cpSlideJointGetMin(c), 10);
    EXPECT_DOUBLE_EQ(cpConstraintGetMaxForce(c), 7);
    EXPECT_DOUBLE_EQ(cpGearJointGetRatio(gear->getChipmunkConstraints()[0]), 3);
    // From here on the constraint exists, and the setters must reach it at once, with no frame in
    // between.
    limit->setMaxForce(9);
    EXPECT_DOUBLE_EQ(cpConstraintGetMaxForce(c), 9);
    limit->setMax(60);
    EXPECT_DOUBLE_EQ(cpSlideJointGetMax(c), 60);
    EXPECT_FLOAT_EQ(limit->getMax(), 60);
}

TEST_F(PhysicsJointTest, FixedJointTurnsTogetherAndNeverCollides) {
    // Both bodies ask for contact tests, so a collision between them would be counted.
    a->setContactTestBitmask(-1);
    b->setContactTestBitmask(-1);
    int begins = 0;
    auto* l = EventListenerPhysicsContact::create();
    l->onContactBegin = [&](PhysicsContact&) {
        ++begins;
        return true;
    };
    listen(l);
    world->addJoint(PhysicsJointFixed::construct(a, b, Vec2(50, 50)));
    frames(1, 0);
    // The joint moves both nodes onto its anchor. The boxes now overlap fully, so a count of 0
    // shows that the joint keeps them from colliding.
    EXPECT_EQ(nodeA->getPosition(), Vec2(50, 50));
    EXPECT_EQ(nodeB->getPosition(), Vec2(50, 50));
    // Only one body is spun; the other can turn only through the joint.
    b->setAngularVelocity(2);
    frames(30);
    EXPECT_EQ(begins, 0);
    EXPECT_NEAR(nodeA->getRotation(), nodeB->getRotation(), 0.5f);
    // Two boxes that never moved would also have equal angles, so a real turn is required.
    EXPECT_GT(std::fabs(nodeA->getRotation()), 5.0f);
}

TEST_F(PhysicsJointTest, RotarySpringRestsAtTheBodiesRelativeAngle) {
    nodeB->setRotation(90);  // clockwise
    // The body takes over the node's rotation in this frame, and the spring reads the bodies'
    // angles when it is constructed. Clockwise 90 is -π/2 in Chipmunk, so A minus B is 0 - (-π/2)
    // = π/2.
    frames(1, 0);
    PhysicsJointRotarySpring* spring = PhysicsJointRotarySpring::construct(a, b, 1000, 10);
    // Chipmunk's spring measures angle A minus angle B, in radians.
    EXPECT_NEAR(spring->getRestAngle(), M_PI / 2, 1e-5);
    world->addJoint(spring);
    // The spring starts at its rest angle, so nothing should turn; a rest angle with the wrong
    // sign would swing the bodies apart.
    frames(60);
    EXPECT_NEAR(cpBodyGetAngle(a->getCPBody()) - cpBodyGetAngle(b->getCPBody()), M_PI / 2, 1e-3);
    EXPECT_NEAR(nodeB->getRotation() - nodeA->getRotation(), 90, 0.1);
}

TEST_F(PhysicsJointTest, RemovingABodyDeletesItsJoints) {
    world->addJoint(PhysicsJointPin::construct(a, b, Vec2(50, 0)));
    world->addJoint(PhysicsJointMotor::construct(a, b, 1));
    frames(1, 0);
    // A joint added and removed before the update never enters the space.
    world->addJoint(PhysicsJointDistance::construct(a, b, Vec2::ZERO, Vec2::ZERO));
    ASSERT_EQ(a->getJoints().size(), 3u);
    nodeA->removeComponent(a);
    EXPECT_TRUE(a->getJoints().empty());
    // The other body must drop the joints too, or its list would point at deleted ones.
    EXPECT_TRUE(b->getJoints().empty());
    EXPECT_TRUE(world->getJoints().empty());
    int left = 0;
    // Counts in the Chipmunk space itself, since the world's own list could be empty while
    // constraints remain. The callback is a plain C function, so the lambda captures nothing and
    // gets the counter through the pointer.
    cpSpaceEachConstraint(
        world->getSpace(), [](cpConstraint*, void* n) { ++*static_cast<int*>(n); }, &left);
    EXPECT_EQ(left, 0);
}

TEST_F(PhysicsJointTest, KeptJointAddedAgainReturnsToTheSpace) {
    PhysicsJointPin* pin = PhysicsJointPin::construct(a, b, Vec2(50, 0));
    world->addJoint(pin);
    frames(1, 0);
    ASSERT_TRUE(constraintsInSpace(pin));
    world->removeJoint(pin, false);
    EXPECT_FALSE(constraintsInSpace(pin));
    EXPECT_EQ(pin->getWorld(), nullptr);
    // After one full round, the joint is removed and added again with no frame between. The two
    // requests must not cancel into a joint that is missing from the space or enters it twice.
    CAIRN_EXPECT_SURVIVES(world->addJoint(pin); frames(1, 0); world->removeJoint(pin, false); world->addJoint(pin);
                          frames(1, 0), constraintsInSpace(pin));
    world->addJoint(pin);
    frames(1, 0);
    EXPECT_TRUE(constraintsInSpace(pin));
    world->removeJoint(pin, false);
    // Removed with destroy false: the caller owns it; its bodies no longer
    // know it.
    EXPECT_TRUE(a->getJoints().empty());
    delete pin;
}

TEST_F(PhysicsJointTest, NegativeMaxForceIsRefused) {
    PhysicsJointPin* pin = PhysicsJointPin::construct(a, b, Vec2(50, 0));
    world->addJoint(pin);
    frames(1, 0);
    // No force limit was set before, so the default of infinity must still be there.
    CAIRN_EXPECT_SURVIVES(pin->setMaxForce(-1); pin->setMaxForce(NAN), pin->getMaxForce() == PHYSICS_INFINITY);
}

}  // namespace
