// Colliders: box, plane and sphere bouncing, sliding and spin changes, the
// collided event flag, their script properties and the inter-particle
// collider's settings, on hand-made particles one frame at a time.
#include <gtest/gtest.h>

#include <cmath>

#include "PUAffectorTestSupport.h"
#include "particle3d/PUAffectorManager.h"
#include "particle3d/PUColliders.h"

namespace cairn {
namespace puaffectortest {

// Checks each axis by itself, so a failure names the one that is off. It does not know which case
// it serves; callers that loop over a table add a SCOPED_TRACE for that.
void colliderTestExpectVec(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

bool colliderTestHit(const PUParticle3D& p) { return p.hasEventFlags(PUParticle3D::PEF_COLLIDED); }

// The script is loaded anew for every test, so a collider that one test moves or changes does not
// reach the next. Colliders are looked up in it by their script names.
class PUColliderTest : public ::testing::Test {
protected:
    LoadedTechnique t{fixtureScript("affectors_collider.pu")};
};

TEST_F(PUColliderTest, RegistryCreatesEveryColliderType) {
    PUAffectorManager* m = PUAffectorManager::getInstance();
    EXPECT_NE(dynamic_cast<PUBoxCollider*>(m->createAffector("BoxCollider")), nullptr);
    EXPECT_NE(dynamic_cast<PUPlaneCollider*>(m->createAffector("PlaneCollider")), nullptr);
    EXPECT_NE(dynamic_cast<PUSphereCollider*>(m->createAffector("SphereCollider")), nullptr);
    EXPECT_NE(dynamic_cast<PUParticle3DInterParticleCollider*>(m->createAffector("InterParticleCollider")), nullptr);
    // A name that is not registered gives null, not some default affector.
    EXPECT_EQ(m->createAffector("Dummy02"), nullptr);
}

// One particle, one frame: where it ends and which way it goes.
TEST_F(PUColliderTest, ShapesTurnOrStopParticles) {
    ASSERT_NE(t.technique(), nullptr);
    // The hit is decided on where the particle will be after dt. In the first row y goes from 3 by
    // -10 * 0.2 to 1, the top face, and hits; in the second it only gets to 2.8. The "floor" rows
    // work the same way: 1 - 2 is below the plane, 1 - 0.2 is not.
    struct Case {
        const char* collider;
        Vec3 position, direction;
        float dt;
        bool hit;
        Vec3 endPosition, endDirection;
    } cases[] = {
        // Outside the box, entering it next frame: y across the top face flips.
        {"bounce", {0, 3, 0}, {0, -10, 0}, 0.2f, true, {0, 3, 0}, {0, 10, 0}},
        {"bounce", {0, 3, 0}, {0, -1, 0}, 0.2f, false, {0, 3, 0}, {0, -1, 0}},
        // Already inside: stepped back to the face first.
        {"bounce", {0, 0.5f, 0}, {0, -1, 0}, 0.5f, true, {0, 1, 0}, {0, 1, 0}},
        {"bounce", {-3, 0, 0}, {10, 0, 0}, 0.2f, true, {-3, 0, 0}, {-10, 0, 0}},
        // Kept inside.
        {"inner", {0, 0.5f, 0}, {0, 10, 0}, 0.1f, true, {0, 0.5f, 0}, {0, -10, 0}},
        {"inner", {0, 0, 0}, {0, 1, 0}, 0.1f, false, {0, 0, 0}, {0, 1, 0}},
        // Flow at friction 0 stops it.
        {"flow", {0, 3, 0}, {3, -10, 0}, 0.2f, true, {0, 3, 0}, {0, 0, 0}},
        {"half", {0, 3, 0}, {0, -10, 0}, 0.2f, true, {0, 3, 0}, {0, 5, 0}},
        // "none" is rejected: it still flows.
        {"stays", {0, 3, 0}, {0, -10, 0}, 0.2f, true, {0, 3, 0}, {0, 0, 0}},
        // The particle's own box (1 × 1 × 1) reaches the collider's.
        {"boxes", {0, 1.4f, 0}, {0, 0, 0}, 0.1f, true, {0, 1.4f, 0}, {0, 0, 0}},
        {"boxes", {0, 1.6f, 0}, {0, 0, 0}, 0.1f, false, {0, 1.6f, 0}, {0, 0, 0}},
        // The floor turns falling particles back up.
        {"floor", {0, 1, 0}, {0, -10, 0}, 0.2f, true, {0, 1, 0}, {0, 10, 0}},
        {"floor", {0, 1, 0}, {0, -1, 0}, 0.2f, false, {0, 1, 0}, {0, -1, 0}},
        // Moving along the plane counts as a hit.
        {"floor", {0, 0, 0}, {5, 0, 0}, 0.2f, true, {-1, 0, 0}, {5, 0, 0}},
        {"halffloor", {0, 1, 0}, {0, -10, 0}, 0.2f, true, {0, 1, 0}, {0, 5, 0}},
        // Only points collide with planes and spheres.
        {"planebox", {0, -1, 0}, {0, -1, 0}, 0.2f, false, {0, -1, 0}, {0, -1, 0}},
        {"ballbox", {0, 0, 0}, {0, 1, 0}, 0.2f, false, {0, 0, 0}, {0, 1, 0}},
        // Radius 100 at scale 1 is 99.99.
        {"ball", {0, 99.995f, 0}, {0, 0, 0}, 0.1f, false, {0, 99.995f, 0}, {0, 0, 0}},
        {"ball", {0, 99.985f, 0}, {0, 0, 0}, 0.1f, true, {0, 99.985f, 0}, {0, 0, 0}},
        {"halfball", {0, 2, 0}, {0, -10, 0}, 0.15f, true, {0, 2, 0}, {0, 5, 0}},
        // Flow puts it back on the surface; one exactly at the centre has no
        // way to the surface and stays where it is.
        {"flowball", {0, 0.5f, 0}, {0, 0, 0}, 0.1f, true, {0, 0.9999f, 0}, {0, 0, 0}},
        {"flowball", {0, 0, 0}, {0, 0, 0}, 0.1f, true, {0, 0, 0}, {0, 0, 0}},
    };
    // The "half" names give back half the speed, so 10 comes back as 5. The two "boxes" rows lie
    // on either side of 1.5, which is 0.5 for the particle's box plus 1 for the collider's.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.collider) + " from " + std::to_string(c.position.x) + " " +
                     std::to_string(c.position.y));
        // Rows with the same name share one collider, so a hit must leave nothing behind in it
        // that changes the next row.
        auto* collider = t.affector<PUBaseCollider>(c.collider);
        ASSERT_NE(collider, nullptr);
        PUParticle3D p;
        p.position = c.position;
        p.direction = c.direction;
        // The frame runs the collider but does not move the particle along its direction: the
        // first row still ends at y 3. Where a position does change, the collider did it. It steps
        // back by direction * dt, as in the "floor" row that goes from x 0 to 0 - 5 * 0.2 = -1.
        runFrame(collider, {&p}, c.dt);
        EXPECT_EQ(colliderTestHit(p), c.hit);
        colliderTestExpectVec(p.position, c.endPosition);
        colliderTestExpectVec(p.direction, c.endDirection);
    }
}

// With a zero normal every point has distance 0 from the plane, so position and direction make no
// difference to the hit.
TEST_F(PUColliderTest, PlaneWithoutNormalHitsEveryParticleEveryFrame) {
    ASSERT_NE(t.technique(), nullptr);
    auto* plane = t.affector<PUPlaneCollider>("nonormal");
    ASSERT_NE(plane, nullptr);
    PUParticle3D a, b;
    a.position = Vec3(3, 4, 5);
    a.direction = Vec3(1, 0, 0);
    b.position = Vec3(-100, 0, 0);
    for (int frame = 0; frame < 2; ++frame) {
        // Cleared by hand before each frame, so that a flag left from the first cannot pass for a
        // hit in the second.
        a.eventFlags = b.eventFlags = 0;
        runFrame(plane, {&a, &b}, 0.5f);
        EXPECT_TRUE(colliderTestHit(a));
        EXPECT_TRUE(colliderTestHit(b));
    }
    // Each hit steps the particle back by 1 * 0.5, so x goes from 3 over 2.5 to 2. The direction
    // is kept, since there is no normal to turn it by.
    colliderTestExpectVec(a.position, {2, 4, 5});
}

TEST_F(PUColliderTest, PlaneStaysWhereDefinedWhileBoxAndSphereFollow) {
    ASSERT_NE(t.technique(), nullptr);
    auto* plane = t.affector<PUPlaneCollider>("floor");
    auto* box = t.affector<PUBoxCollider>("bounce");
    auto* sphere = t.affector<PUSphereCollider>("halfball");
    ASSERT_TRUE(plane && box && sphere);
    // The list type is spelled out because the three pointers have different types and share only
    // the base class.
    for (PUAffector* a : std::initializer_list<PUAffector*>{plane, box, sphere}) a->setPosition(Vec3(0, 10, 0));
    PUParticle3D p;
    p.position = Vec3(0, 5, 0);
    runFrame(plane, {&p}, 0.1f);
    // The plane is still at y 0, as setPosition() alone does not move it. The particle at y 5 is
    // above it and is left as it was, so it can be used again below.
    EXPECT_FALSE(colliderTestHit(p));
    PUParticle3D q;
    q.position = Vec3(0, 10, 0);
    runFrame(box, {&q}, 0.1f);
    EXPECT_TRUE(colliderTestHit(q));
    PUParticle3D r;
    r.position = Vec3(0, 10.5f, 0);
    // The particle is half a unit from the new centre. From the old centre it would be far
    // outside, so the hit shows that the sphere was moved.
    runFrame(sphere, {&r}, 0.1f);
    EXPECT_TRUE(colliderTestHit(r));
    colliderTestExpectVec(sphere->getSphere().centre, {0, 10, 0});
    // Setting the normal again moves the plane to where the collider is.
    plane->setNormal(Vec3(0, 1, 0));
    // The plane now lies at y 10, so the same particle at y 5 is below it.
    runFrame(plane, {&p}, 0.1f);
    EXPECT_TRUE(colliderTestHit(p));
}

TEST_F(PUColliderTest, FrictionScalesSpinOfVisualParticlesOnly) {
    ASSERT_NE(t.technique(), nullptr);
    auto* rough = t.affector<PUBoxCollider>("rough");
    ASSERT_NE(rough, nullptr);
    EXPECT_EQ(rough->getCollisionType(), PUBaseCollider::CT_BOUNCE);
    EXPECT_FLOAT_EQ(rough->getFriction(), 0.5f);
    bool sawPositive = false, sawNegative = false;
    // The sign of the new spin is random and its size is not. Over 64 collisions both signs are
    // expected to turn up.
    for (int i = 0; i < 64; ++i) {
        PUParticle3D p;
        p.position = Vec3(0, 0, 0);
        p.rotationSpeed = 2.0f;
        p.planeRotationSpeed = 4.0f;
        runFrame(rough, {&p}, 0.1f);
        ASSERT_TRUE(colliderTestHit(p));
        EXPECT_FLOAT_EQ(std::fabs(p.rotationSpeed), 1.0f);
        // Both speeds get the same factor, sign included: 2 and 4 become 1 and 2, or -1 and -2.
        // Signs drawn separately would break this ratio.
        EXPECT_FLOAT_EQ(p.planeRotationSpeed, 2.0f * p.rotationSpeed);
        (p.rotationSpeed > 0 ? sawPositive : sawNegative) = true;
    }
    EXPECT_TRUE(sawPositive);
    EXPECT_TRUE(sawNegative);
    // Particles that are techniques or emitters still collide and get the flag, but their spin is
    // left alone.
    for (auto kind : {PUParticle3D::PT_TECHNIQUE, PUParticle3D::PT_EMITTER}) {
        PUParticle3D p;
        p.particleKind = kind;
        p.rotationSpeed = 2.0f;
        p.planeRotationSpeed = 4.0f;
        runFrame(rough, {&p}, 0.1f);
        EXPECT_TRUE(colliderTestHit(p));
        EXPECT_FLOAT_EQ(p.rotationSpeed, 2.0f);
        EXPECT_FLOAT_EQ(p.planeRotationSpeed, 4.0f);
    }
}

TEST_F(PUColliderTest, ScriptSettingsAndInterParticleCollider) {
    ASSERT_NE(t.technique(), nullptr);
    auto* stays = t.affector<PUBoxCollider>("stays");
    ASSERT_NE(stays, nullptr);
    // The rejected "none" leaves the type at flow, which is why the "stays" row in the table of
    // shapes stops dead.
    EXPECT_EQ(stays->getCollisionType(), PUBaseCollider::CT_FLOW);
    EXPECT_FLOAT_EQ(stays->getWidth(), 2.0f);
    EXPECT_FLOAT_EQ(stays->getHeight(), 2.0f);
    auto* boxes = t.affector<PUBoxCollider>("boxes");
    ASSERT_NE(boxes, nullptr);
    EXPECT_EQ(boxes->getIntersectionType(), PUBaseCollider::IT_BOX);
    auto* ball = t.affector<PUSphereCollider>("ball");
    ASSERT_NE(ball, nullptr);
    // Before any frame has run, the sphere has the full radius from the script, while the "ball"
    // rows above show hits decided at 99.99.
    EXPECT_FLOAT_EQ(ball->getSphere().radius, 100.0f);

    auto* ip = t.affector<PUParticle3DInterParticleCollider>("ip");
    ASSERT_NE(ip, nullptr);
    EXPECT_FLOAT_EQ(ip->getAdjustment(), 2.0f);
    EXPECT_EQ(ip->getInterParticleCollisionResponse(), PUParticle3DInterParticleCollider::IPCR_ANGLE_BASED_VELOCITY);
    EXPECT_FLOAT_EQ(ip->getFriction(), 0.0f);
    PUParticle3D p;
    p.direction = Vec3(1, 2, 3);
    // One particle alone has nothing to collide with, so neither the flag nor the direction may
    // change.
    runFrame(ip, {&p}, 0.1f);
    EXPECT_FALSE(colliderTestHit(p));
    colliderTestExpectVec(p.direction, {1, 2, 3});
}

TEST_F(PUColliderTest, ClonesKeepShapeAndSettings) {
    ASSERT_NE(t.technique(), nullptr);
    // clone() returns a base type, so the result is cast to the type that was looked up.
    auto* box = static_cast<PUBoxCollider*>(t.affector<PUBoxCollider>("inner")->clone());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isInnerCollision());
    EXPECT_FLOAT_EQ(box->getDepth(), 2.0f);
    auto* plane = static_cast<PUPlaneCollider*>(t.affector<PUPlaneCollider>("halffloor")->clone());
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->getNormal(), Vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(plane->getBouncyness(), 0.5f);
    // The plane is derived from the normal, so copying the normal alone would not do: the clone
    // needs its own plane set up before it can collide.
    EXPECT_EQ(plane->getPlane().normal, Vec3(0, 1, 0));
    auto* sphere = static_cast<PUSphereCollider*>(t.affector<PUSphereCollider>("flowball")->clone());
    ASSERT_NE(sphere, nullptr);
    EXPECT_FLOAT_EQ(sphere->getRadius(), 1.0f);
    EXPECT_EQ(sphere->getCollisionType(), PUBaseCollider::CT_FLOW);
    auto* ip = static_cast<PUParticle3DInterParticleCollider*>(t.affector<PUAffector>("ip")->clone());
    ASSERT_NE(ip, nullptr);
    EXPECT_FLOAT_EQ(ip->getAdjustment(), 2.0f);
}

}  // namespace puaffectortest
}  // namespace cairn
