// Constraints: which body each single-body form joins, forwarded limits and
// their defaults, refused bodies, and removal while the world steps.
#include <cmath>

#include "Physics3DTestSupport.h"

using namespace cairn;
using cairn::physics3dtest::Physics3DTest;
using cairn::physics3dtest::translation;
using CType = Physics3DConstraint::ConstraintType;

namespace {

// Bullet's single-body constructors differ: point-to-point takes its body as A, six-dof as B. The
// wrapper reports the same side and gives null for the other, which is the fixed world.
TEST_F(Physics3DTest, SingleBodyFormsJoinTheBodyTheBulletClassExpects) {
    Physics3DRigidBody* body = box(Vec3(1, 1, 1), Vec3(0, 2, 0), 1);
    // Baseline count, so the check below measures only what the two constraints add.
    const unsigned int refs = body->getReferenceCount();
    auto* p2p = Physics3DPointToPointConstraint::create(body, Vec3(0, 1, 0));
    auto* dof = Physics3D6DofConstraint::create(body, Mat4(), true);
    ASSERT_TRUE(p2p && dof);
    EXPECT_EQ(p2p->getConstraintType(), CType::POINT_TO_POINT);
    EXPECT_EQ(p2p->getBodyA(), body);
    EXPECT_EQ(p2p->getBodyB(), nullptr);
    EXPECT_FLOAT_EQ(p2p->getPivotPointInA().y, 1);
    EXPECT_EQ(dof->getConstraintType(), CType::SIX_DOF);
    EXPECT_EQ(dof->getBodyA(), nullptr);
    EXPECT_EQ(dof->getBodyB(), body);
    // Never added to a world, each still holds its body.
    EXPECT_EQ(body->getReferenceCount(), refs + 2);
    EXPECT_NE(p2p->getbtContraint(), nullptr);
}

// Every create has to return null for a null body and for a wrapper without a Bullet body, in
// either position, because Bullet's constructors take references and could not be given one.
TEST_F(Physics3DTest, ConstraintsRefuseMissingBodies) {
    Physics3DRigidBody* body = box(Vec3(1, 1, 1), Vec3(0, 2, 0), 1);
    auto* bare = new Physics3DRigidBody();  // never initialised: no Bullet body
    EXPECT_EQ(Physics3DPointToPointConstraint::create(nullptr, Vec3()), nullptr);
    EXPECT_EQ(Physics3DPointToPointConstraint::create(body, bare, Vec3(), Vec3()), nullptr);
    EXPECT_EQ(Physics3DHingeConstraint::create(nullptr, Mat4()), nullptr);
    EXPECT_EQ(Physics3DSliderConstraint::create(body, nullptr, Mat4(), Mat4(), true), nullptr);
    EXPECT_EQ(Physics3DConeTwistConstraint::create(bare, Mat4()), nullptr);
    EXPECT_EQ(Physics3D6DofConstraint::create(nullptr, Mat4(), true), nullptr);
    EXPECT_EQ(Physics3D6DofConstraint::create(body, nullptr, Mat4(), Mat4(), true), nullptr);
    // State calls on the bare wrapper must also cope with having no Bullet body behind them.
    EXPECT_FALSE(bare->isKinematic());
    bare->setActive(true);
    bare->release();
}

TEST_F(Physics3DTest, LimitsAreNormalisedAndDefaulted) {
    Physics3DRigidBody* body = box(Vec3(1, 1, 1), Vec3(0, 2, 0), 1);
    auto* dof = Physics3D6DofConstraint::create(body, Mat4(), true);
    // 4 radians lies beyond pi, so it is stored as the same angle one turn lower.
    dof->setAngularLowerLimit(Vec3(4, 0, 0));
    EXPECT_NEAR(dof->getAngularLowerLimit().x, 4 - 2 * M_PI, 1e-4);  // about -2.2832
    dof->setLinearLowerLimit(Vec3(0, 0, 0));
    dof->setLinearUpperLimit(Vec3(1, 0, 0));
    // Axis 0 is linear x, with a range of 0 to 1, and counts as limited. Valid axes run from 0 to
    // 5, so 6 is out of range and has to give false rather than read past the limits.
    EXPECT_TRUE(dof->isLimited(0));
    EXPECT_FALSE(dof->isLimited(6));

    auto* hinge = Physics3DHingeConstraint::create(body, Vec3(0, 1, 0), Vec3(0, 0, 1));
    // Only the two angles are passed; the softness, bias and relaxation read below are the
    // defaults.
    hinge->setLimit(-1, 1);
    EXPECT_FLOAT_EQ(hinge->getLimitSoftness(), 0.9f);
    EXPECT_FLOAT_EQ(hinge->getLimitBiasFactor(), 0.3f);
    EXPECT_FLOAT_EQ(hinge->getLimitRelaxationFactor(), 1.0f);
    hinge->enableAngularMotor(true, 2, 5);
    EXPECT_FLOAT_EQ(hinge->getMotorTargetVelosity(), 2);

    auto* cone = Physics3DConeTwistConstraint::create(body, Mat4());
    // The first two values are swing spans and the third is the twist span, which is why 0.7 is
    // read back. Softness defaults to 1 here, unlike the hinge's 0.9.
    cone->setLimit(0.5f, 0.6f, 0.7f);
    EXPECT_FLOAT_EQ(cone->getLimitSoftness(), 1.0f);
    EXPECT_FLOAT_EQ(cone->getBiasFactor(), 0.3f);
    EXPECT_FLOAT_EQ(cone->getRelaxationFactor(), 1.0f);
    EXPECT_FLOAT_EQ(cone->getTwistSpan(), 0.7f);
    // The second argument is the distance from the pivot, so the point's length comes back as 2
    // whatever the angle.
    const Vec3 p = cone->GetPointForAngle(0, 2);
    EXPECT_NEAR(p.length(), 2, 1e-4);
}

TEST_F(Physics3DTest, AConstraintIsListedOnceAndLeavesTheWorldBeforeItIsFreed) {
    Physics3DRigidBody* a = box(Vec3(1, 1, 1), Vec3(0, 2, 0), 1);
    Physics3DRigidBody* b = box(Vec3(1, 1, 1), Vec3(0, 4, 0), 1);
    auto* joint = Physics3DPointToPointConstraint::create(a, b, Vec3(0, 1, 0), Vec3(0, -1, 0));
    ASSERT_NE(joint, nullptr);
    const unsigned int refs = joint->getReferenceCount();
    // Adding twice lists the joint once and takes one reference; a second reference would never be
    // given back by the single removal below.
    a->addConstraint(joint);
    a->addConstraint(joint);
    EXPECT_EQ(a->getConstraintCount(), 1u);
    EXPECT_EQ(joint->getReferenceCount(), refs + 1);
    // The suffix picks the overload by index; a plain 0 would also match the pointer overload and
    // be ambiguous.
    a->removeConstraint(0u);
    EXPECT_EQ(a->getConstraintCount(), 0u);

    // Adding to the world also lists the joint with both of its bodies, and the repeat must not
    // hand it to Bullet twice.
    world->addPhysics3DConstraint(joint);
    world->addPhysics3DConstraint(joint);
    EXPECT_EQ(world->getbtWorld()->getNumConstraints(), 1);
    EXPECT_EQ(a->getConstraint(0), joint);
    EXPECT_EQ(b->getConstraintCount(), 1u);
    frames(5);
    // The script's reference goes; the body's removal is the last one.
    pool->clear();
    // Removal through one body takes the joint out of the world and out of the other body too. It
    // may be freed by this call, so joint must not be used afterwards.
    b->removeConstraint(joint);
    EXPECT_EQ(world->getbtWorld()->getNumConstraints(), 0);
    EXPECT_EQ(a->getConstraintCount(), 0u);
    frames(5);  // Bullet steps nothing freed (ASan)
}

TEST_F(Physics3DTest, AWorldDyingWithConstraintsReleasesThem) {
    Physics3DRigidBody* a = box(Vec3(1, 1, 1), Vec3(0, 2, 0), 1);
    // Kept out of the world, so a constraint on a body the world does not hold is covered as well.
    Physics3DRigidBody* stray = box(Vec3(1, 1, 1), Vec3(0, 2, 0), 1, false);
    auto* hinge = Physics3DHingeConstraint::create(a, Vec3(0, 1, 0), Vec3(0, 0, 1));
    auto* loose = Physics3DConeTwistConstraint::create(stray, Mat4());
    // These references keep both constraints readable after the world is gone.
    hinge->retain();
    loose->retain();
    world->addPhysics3DConstraint(hinge);
    world->addPhysics3DConstraint(loose);
    frames(2);
    world->release();
    pool->clear();
    // Cleared so that nothing later reaches the destroyed world through the fixture.
    world = nullptr;
    EXPECT_EQ(hinge->getPhysicsWorld(), nullptr);
    EXPECT_EQ(loose->getPhysicsWorld(), nullptr);
    // The body is still alive here because the hinge holds it, so this has to be read before the
    // hinge is released.
    EXPECT_EQ(a->getConstraintCount(), 0u);
    hinge->release();
    loose->release();
}

}  // namespace
