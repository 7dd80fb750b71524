// Bodies and the world in frames of fixed length: inertia, sleep and
// kinematic states, stepping, the contact walk and its callbacks, changes
// made from callbacks, a world that dies under held bodies, ray casts.
#include <vector>

#include "Physics3DTestSupport.h"

using namespace cairn;
using cairn::physics3dtest::Physics3DTest;
using cairn::physics3dtest::translation;

namespace {

// Both rows give the same localInertia, so the second shows that a body with mass ignores it and
// takes its inertia from the shape. The inverse is kept per axis: (1, 2, 3) becomes 1, 1/2, 1/3.
TEST_F(Physics3DTest, InertiaIsTheDescriptorsOnlyForAStaticBody) {
    struct Case {
        float mass;
        Vec3 invInertia;
    } cases[] = {
        {0, Vec3(1, 0.5f, 1.0f / 3)},  // (1, 2, 3) as given
        {2, Vec3(0.75f, 0.75f, 0.75f)},  // the cube's: 2 / 12 * (2² + 2²) = 4 / 3 per axis
    };
    for (const Case& c : cases) {
        Physics3DRigidBodyDes des;
        des.mass = c.mass;
        des.localInertia = Vec3(1, 2, 3);
        des.shape = Physics3DShape::createBox(Vec3(2, 2, 2));
        Physics3DRigidBody* body = Physics3DRigidBody::create(&des);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->getObjType(), Physics3DObject::ObjType::RIGID_BODY);
        const Vec3 inv = body->getInvInertiaDiagLocal();
        EXPECT_NEAR(inv.x, c.invInertia.x, 1e-3) << c.mass;
        EXPECT_NEAR(inv.y, c.invInertia.y, 1e-3) << c.mass;
        EXPECT_NEAR(inv.z, c.invInertia.z, 1e-3) << c.mass;
        EXPECT_EQ(body->getMask(), 0xFFFFFFFFu);
        EXPECT_FALSE(body->needCollisionCallback());
    }
}

// Null is the answer to a descriptor with no shape set, to no descriptor at all, and to a shape
// object that exists but holds no geometry.
TEST_F(Physics3DTest, ABodyNeedsAShapeWithGeometry) {
    Physics3DRigidBodyDes des;
    EXPECT_EQ(Physics3DRigidBody::create(&des), nullptr);
    EXPECT_EQ(Physics3DRigidBody::create(nullptr), nullptr);
    auto* empty = new Physics3DShape();
    des.shape = empty;
    des.mass = 1;
    EXPECT_EQ(Physics3DRigidBody::create(&des), nullptr);
    empty->release();
}

// 600 frames are 10 s, well past Bullet's default of 2 s at rest before a body may sleep. The
// boxes stand 4 apart on a static floor and so form separate islands; if they touched, the awake
// one would keep the sleeper awake too.
TEST_F(Physics3DTest, OnlyABodyWithSleepDisabledStaysAwakeThroughALongRest) {
    floor();
    Physics3DRigidBodyDes des;
    des.mass = 1;
    des.shape = Physics3DShape::createBox(Vec3(1, 1, 1));
    des.originalTransform = translation(-2, 0.5f, 0);
    Physics3DRigidBody* sleeper = Physics3DRigidBody::create(&des);
    des.disableSleep = true;
    des.originalTransform = translation(2, 0.5f, 0);
    Physics3DRigidBody* awake = Physics3DRigidBody::create(&des);
    world->addPhysics3DObject(sleeper);
    world->addPhysics3DObject(awake);
    frames(600);
    EXPECT_EQ(awake->getRigidBody()->getActivationState(), DISABLE_DEACTIVATION);
    EXPECT_EQ(sleeper->getRigidBody()->getActivationState(), ISLAND_SLEEPING);
}

TEST_F(Physics3DTest, KinematicOnAndOff) {
    Physics3DRigidBody* body = box(Vec3(1, 1, 1), Vec3(0, 3, 0), 1);
    body->setKinematic(true);
    EXPECT_TRUE(body->isKinematic());
    EXPECT_EQ(body->getRigidBody()->getActivationState(), DISABLE_DEACTIVATION);
    frames(30);
    EXPECT_FLOAT_EQ(position(body).y, 3);  // gravity does not move it
    body->setKinematic(false);
    EXPECT_FALSE(body->isKinematic());
    // Leaving the kinematic state has to wake the body: a sleeping one would hang at y = 3 and
    // fail the check of the fall below, which covers about 1.2 units in half a second.
    EXPECT_TRUE(body->getRigidBody()->isActive());
    frames(30);
    EXPECT_LT(position(body).y, 3);
    body->setAngularFactor(0.5f);
    EXPECT_FLOAT_EQ(body->getAngularFactor().y, 0.5f);
}

TEST_F(Physics3DTest, ADefaultWorldAndItsFixedSubSteps) {
    EXPECT_FLOAT_EQ(world->getGravity().y, -9.8f);
    EXPECT_FALSE(world->isDebugDrawEnabled());
    Physics3DRigidBody* body = box(Vec3(1, 1, 1), Vec3(0, 10, 0), 1);
    // 0.1 s asks for 6 sub-steps; 3 run.
    world->stepSimulate(0.1f);
    // Three sub-steps of 1/60 s give -0.49. The three that did not run are dropped, not owed: the
    // last check below finds 4 sub-steps in all, not 7.
    EXPECT_NEAR(body->getLinearVelocity().y, -9.8f * 3 / 60, 1e-4);
    // A frame shorter than a sub-step runs none; the remainder is kept.
    world->stepSimulate(0.01f);
    EXPECT_NEAR(body->getLinearVelocity().y, -9.8f * 3 / 60, 1e-4);
    world->stepSimulate(0.01f);
    // 0.01 + 0.01 = 0.02 s now exceeds 1/60 s, so one sub-step runs and about 0.003 s stays over.
    EXPECT_NEAR(body->getLinearVelocity().y, -9.8f * 4 / 60, 1e-4);
}

TEST_F(Physics3DTest, ABoxFallsOntoAStaticBoxAndRests) {
    floor();
    Physics3DRigidBody* body = box(Vec3(1, 1, 1), Vec3(0, 3, 0), 1);
    frames(180);
    EXPECT_NEAR(position(body).y, 0.5f, 0.02f);
    EXPECT_NEAR(body->getLinearVelocity().y, 0, 0.05f);
}

// More touching pairs than the world keeps pooled: the rest of Bullet's
// manifolds and algorithms come from the heap, and every box still rests.
TEST_F(Physics3DTest, MoreContactsThanThePoolsHoldAllCollide) {
    // The grid spans about -13.5 to 13 on both axes, while floor() reaches only 10 each way, so
    // the outer boxes would fall past it.
    box(Vec3(100, 1, 100), Vec3(0, -0.5f, 0), 0);
    const int side = 18;
    static_assert(side * side > kPhysics3DPoolSize, "the boxes must outnumber the pools");
    std::vector<Physics3DRigidBody*> boxes;
    for (int i = 0; i < side; ++i)
        for (int k = 0; k < side; ++k) boxes.push_back(box(Vec3(1, 1, 1), Vec3(i * 1.5f - 13, 0.6f, k * 1.5f - 13), 1));
    frames(30);
    // Boxes 1 wide at a spacing of 1.5 leave gaps of 0.5, so each touches the floor alone and adds
    // one manifold: 18 * 18 = 324.
    EXPECT_EQ(world->getbtWorld()->getDispatcher()->getNumManifolds(), side * side);
    for (Physics3DRigidBody* b : boxes) EXPECT_NEAR(position(b).y, 0.5f, 0.02f);
}

TEST_F(Physics3DTest, TheContactWalkRunsOnlyForCallbacksAndReportsEveryPoint) {
    Physics3DRigidBody* ground = floor();
    Physics3DRigidBody* body = box(Vec3(1, 1, 1), Vec3(0, 0.5f, 0), 1);
    frames(10);
    EXPECT_FALSE(world->needCollisionChecking());

    std::vector<Physics3DCollisionInfo> seen;
    // Set after both bodies joined, even with the world pointer set: the
    // cached answer holds until the next add or remove.
    ground->setPhysicsWorld(world);
    ground->setCollisionCallback([&](const Physics3DCollisionInfo& info) { seen.push_back(info); });
    EXPECT_FALSE(world->needCollisionChecking());
    world->stepSimulate(1.0f / 60);
    EXPECT_TRUE(seen.empty());
    // This box joins and leaves before the next step, so it adds no contact; it just makes the
    // world work out again whether a callback needs the walk.
    world->removePhysics3DObject(box(Vec3(1, 1, 1), Vec3(9, 9, 9), 1));
    EXPECT_TRUE(world->needCollisionChecking());
    world->stepSimulate(1.0f / 60);
    ASSERT_EQ(seen.size(), 1u);
    btPersistentManifold* manifold = world->getbtWorld()->getDispatcher()->getManifoldByIndexInternal(0);
    // Bullet decides which body of a pair comes first, so the expected order is read from the
    // manifold.
    const bool groundFirst = manifold->getBody0() == ground->getRigidBody();
    EXPECT_EQ(seen[0].objA, groundFirst ? ground : body);
    EXPECT_EQ(seen[0].objB, groundFirst ? body : ground);
    ASSERT_EQ(seen[0].collisionPointList.size(), size_t(manifold->getNumContacts()));
    EXPECT_GE(seen[0].collisionPointList.size(), 1u);
    for (const auto& p : seen[0].collisionPointList) EXPECT_NEAR(p.worldPositionOnA.y, 0, 0.1f);
}

// The four boxes stand 2 apart and touch only the ground, which gives four pairs and four calls.
// Changes asked for in a callback wait until the walk ends, so removing one box does not cut the
// other reports short.
TEST_F(Physics3DTest, ACallbackRemovingWhatItHitIsAppliedAfterTheWalk) {
    Physics3DRigidBody* ground = floor();
    std::vector<Physics3DRigidBody*> boxes;
    for (int i = 0; i < 4; ++i) boxes.push_back(box(Vec3(1, 1, 1), Vec3(float(i) * 2 - 3, 0.5f, 0), 1));
    Physics3DRigidBody* late = box(Vec3(1, 1, 1), Vec3(0, 5, 5), 1, false);
    int calls = 0;
    // No step has run since the bodies joined, so the world has not yet cached that no callback is
    // set, and setting one this late still counts.
    ground->setCollisionCallback([&](const Physics3DCollisionInfo& info) {
        ++calls;
        Physics3DObject* other = info.objA == ground ? info.objB : info.objA;
        // The record's objects stay alive and the walk's manifolds valid.
        EXPECT_NE(other->getWorldTransform().m[15], 0.0f);
        world->removePhysics3DObject(other);
        // Asked for four times, once per pair, yet the list must hold late once: the size of 2
        // below is the ground and late.
        world->addPhysics3DObject(late);
    });
    late->retain();
    // Boxes held by nobody but the world once the pool drains.
    pool->clear();
    world->stepSimulate(1.0f / 60);
    EXPECT_EQ(calls, 4);
    ASSERT_EQ(world->getPhysicsObjects().size(), 2u);
    EXPECT_EQ(world->getPhysicsObjects()[1], late);
    frames(5);
    late->release();
}

TEST_F(Physics3DTest, AWorldDestroyedUnderAHeldBodyLeavesItWorldless) {
    Physics3DRigidBody* body = box(Vec3(1, 1, 1), Vec3(0, 2, 0), 1);
    body->setPhysicsWorld(world);
    body->retain();
    // Out of the world again, but still naming it.
    Physics3DRigidBody* left = box(Vec3(1, 1, 1), Vec3(0, 2, 0), 1);
    left->setPhysicsWorld(world);
    left->retain();
    world->removePhysics3DObject(left);
    Physics3DComponent* component = Physics3DComponent::create(body);
    component->retain();
    // Gives back the fixture's reference; clearing the pool drops the one from create. The pointer
    // is then set to null so that TearDown does not release the world again.
    world->release();
    pool->clear();
    world = nullptr;
    EXPECT_EQ(body->getPhysicsWorld(), nullptr);
    // left is no longer in the world's object list, so clearing the pointers of listed objects
    // alone would leave this one dangling.
    EXPECT_EQ(left->getPhysicsWorld(), nullptr);
    left->release();
    // Neither reaches the freed world.
    body->setCollisionCallback([](const Physics3DCollisionInfo&) {});
    component->setEnabled(false);
    component->setEnabled(true);
    component->release();
    body->release();
}

TEST_F(Physics3DTest, AddAndRemoveLeaveTheObjectsWorldPointerAlone) {
    Physics3DRigidBody* body = box(Vec3(1, 1, 1), Vec3(0, 2, 0), 1);
    EXPECT_EQ(body->getPhysicsWorld(), nullptr);
    Physics3DRigidBody* stranger = box(Vec3(1, 1, 1), Vec3(0, 2, 0), 1, false);
    world->removePhysics3DObject(stranger);
    EXPECT_EQ(world->getPhysicsObjects().size(), 1u);
    body->setPhysicsWorld(world);
    world->removePhysics3DObject(body);
    EXPECT_EQ(body->getPhysicsWorld(), world);
    EXPECT_TRUE(world->getPhysicsObjects().empty());
    world->addPhysics3DObject(body);
    world->removeAllPhysics3DObjects();
    EXPECT_EQ(body->getPhysicsWorld(), world);
}

TEST_F(Physics3DTest, RayCastHitAndMiss) {
    Physics3DRigidBody* ground = floor();
    Physics3DWorld::HitResult hit;
    // Filled beforehand so that the miss has to reset it to null. The ray at x = 50 passes well
    // outside the floor, which ends at x = 10.
    hit.hitObj = ground;
    EXPECT_FALSE(world->rayCast(Vec3(50, 5, 0), Vec3(50, -5, 0), &hit));
    EXPECT_EQ(hit.hitObj, nullptr);
    // No step has run, so a body can be hit as soon as it is added. The ray goes straight down and
    // meets the top face at (1, 0, 2), whose normal points up.
    ASSERT_TRUE(world->rayCast(Vec3(1, 5, 2), Vec3(1, -5, 2), &hit));
    EXPECT_EQ(hit.hitObj, ground);
    EXPECT_NEAR(hit.hitPosition.x, 1, 1e-4);
    EXPECT_NEAR(hit.hitPosition.y, 0, 1e-3);
    EXPECT_NEAR(hit.hitNormal.y, 1, 1e-4);
}

}  // namespace
