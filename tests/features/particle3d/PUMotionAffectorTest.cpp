// Motion and flocking affectors: line jitter, randomiser, path and particle
// followers, flock centering and the two radius-only types, run frame by
// frame over hand-made particles in a technique that has live particles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "PUAffectorTestSupport.h"
#include "particle3d/PUAffectorManager.h"
#include "particle3d/PUDynamicAttribute.h"
#include "particle3d/PUMotionAffectors.h"

namespace cairn {
namespace puaffectortest {

// Compares axis by axis with an absolute tolerance, so a failure shows which axis is off. The
// checks are non-fatal, and a test goes on to its next vector after a miss.
void motionTestExpectVec(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Makes a new attribute on each call, so the emitter settings in SetUp do not share one object.
// The value is fixed, which leaves no randomness in rate, angle or velocity.
PUDynamicAttributeFixed* motionTestFixed(float v) {
    auto* a = new PUDynamicAttributeFixed();
    a->setValue(v);
    return a;
}

// The time-stepped affectors only count time while their technique has
// live particles: give it some.
class PUMotionAffectorTest : public ::testing::Test {
protected:
    // A fatal assertion in here makes GoogleTest skip the test body, so the tests can use the
    // technique without checking it again. The update comes last because it does the emitting: a
    // rate of 1000 per second over 0.02 s gives about 20 particles, of which the check needs one.
    void SetUp() override {
        // Pins the sequence of std::rand, so whatever is drawn from it repeats from run to run.
        std::srand(93);
        ASSERT_NE(t.technique(), nullptr);
        PlainEmitter* emitter = PlainEmitter::create();
        emitter->setDynEmissionRate(motionTestFixed(1000.0f));
        emitter->setDynAngle(motionTestFixed(0.0f));
        emitter->setDynVelocity(motionTestFixed(0.0f));
        t.technique()->addEmitter(emitter);
        t.technique()->startParticleSystem();
        t.technique()->update(0.02f);
        ASSERT_GE(t.technique()->getAliveParticleCount(), 1);
    }

    // GoogleTest builds a new fixture object for each test, so the script is loaded afresh and
    // time counted by an affector in one test does not reach the next.
    LoadedTechnique t{fixtureScript("affectors_motion.pu")};
};

// dynamic_cast gives null both for a null pointer and for an object of another type, so each line
// checks that the word is known and that it makes the right class.
TEST_F(PUMotionAffectorTest, RegistryCreatesEveryMotionType) {
    PUAffectorManager* m = PUAffectorManager::getInstance();
    EXPECT_NE(dynamic_cast<PULineAffector*>(m->createAffector("Line")), nullptr);
    EXPECT_NE(dynamic_cast<PURandomiser*>(m->createAffector("Randomiser")), nullptr);
    EXPECT_NE(dynamic_cast<PUPathFollower*>(m->createAffector("PathFollower")), nullptr);
    EXPECT_NE(dynamic_cast<PUParticleFollower*>(m->createAffector("ParticleFollower")), nullptr);
    EXPECT_NE(dynamic_cast<PUFlockCenteringAffector*>(m->createAffector("FlockCentering")), nullptr);
    EXPECT_NE(dynamic_cast<PUCollisionAvoidanceAffector*>(m->createAffector("CollisionAvoidance")), nullptr);
    EXPECT_NE(dynamic_cast<PUVelocityMatchingAffector*>(m->createAffector("VelocityMatching")), nullptr);
}

// The three affectors start from the same two positions. The first particle has to stay at (7, 0,
// 0) in each case; just the second one shows the difference between them.
TEST_F(PUMotionAffectorTest, LineDriftAndEnd) {
    struct Case {
        const char* affector;
    } cases[] = {{"still"}, {"jump"}, {"home"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.affector);
        auto* line = t.affector<PULineAffector>(c.affector);
        ASSERT_NE(line, nullptr);
        PUParticle3D first, second;
        first.position = Vec3(7, 0, 0);
        second.position = Vec3(4, 3, 0);
        // A step of 0 updates every frame, so sixty frames deviate the
        // second particle many times.
        for (int i = 0; i < 60; ++i) runFrame(line, {&first, &second}, 0.02f);
        motionTestExpectVec(first.position, {7, 0, 0});
        const std::string name = c.affector;
        if (name == "still") {
            motionTestExpectVec(second.position, {4, 3, 0});
        } else if (name == "jump") {
            // On the target: across the line's end from the emission point,
            // within the deviation.
            EXPECT_NEAR(second.position.y, 0.0f, 1e-4f);
            // The start point (4, 3, 0) is itself 5 away from the origin, so this bound alone
            // would also hold for a particle that had not moved. The check of y against 0 is what
            // proves the jump.
            EXPECT_LE(second.position.length(), 5.0f + 1e-4f);
            EXPECT_GT(second.position.distance(Vec3(4, 3, 0)), 0.1f);
        } else {
            // No sideways push: pulled back to where it was emitted.
            motionTestExpectVec(second.position, {0, 0, 0}, 1e-3f);
        }
    }
}

// In float, 1.0 - 1e-30 is still 1.0, so counting such steps down one by one would make no
// progress. That the loop ends at all is half of the test; the other half is that the second
// particle, which starts 5 from the origin, ends within 1 of it.
TEST_F(PUMotionAffectorTest, LineWithATinyStepTakesTheRemainderInOneGo) {
    auto* line = t.affector<PULineAffector>("tiny");
    ASSERT_NE(line, nullptr);
    PUParticle3D first, second;
    second.position = Vec3(4, 3, 0);
    // A second's worth of 1e-30 steps would never finish one at a time.
    for (int i = 0; i < 40; ++i) runFrame(line, {&first, &second}, 1.0f);
    EXPECT_LE(second.position.length(), 1.0f + 1e-4f);
}

// With zero deviation both position and direction must come out as they went in. The second
// affector works on the direction, so there the position is what must stay put.
TEST_F(PUMotionAffectorTest, RandomiserZeroDeviationAndEveryFrame) {
    auto* zero = t.affector<PURandomiser>("zero");
    ASSERT_NE(zero, nullptr);
    PUParticle3D p;
    p.position = Vec3(1, 2, 3);
    p.direction = Vec3(4, 5, 6);
    for (int i = 0; i < 3; ++i) runFrame(zero, {&p}, 0.1f);
    motionTestExpectVec(p.position, {1, 2, 3});
    motionTestExpectVec(p.direction, {4, 5, 6});

    auto* every = t.affector<PURandomiser>("every");
    ASSERT_NE(every, nullptr);
    EXPECT_TRUE(every->isRandomDirection());
    PUParticle3D q;
    // Refreshed after each frame, so the limits of 1, 2 and 3 apply to a single frame's change.
    // Measured from the start instead, x could be as far as 5 away after five frames and the check
    // would fail wrongly.
    Vec3 before = q.direction;
    for (int i = 0; i < 5; ++i) {
        runFrame(every, {&q}, 0.1f);
        const Vec3 change = q.direction - before;
        EXPECT_GT(change.length(), 0.0f) << "frame " << i;
        EXPECT_LE(std::fabs(change.x), 1.0f);
        EXPECT_LE(std::fabs(change.y), 2.0f);
        EXPECT_LE(std::fabs(change.z), 3.0f);
        before = q.direction;
    }
    motionTestExpectVec(q.position, {0, 0, 0});
}

// The first follower must leave its particle where it is; the second has a spline of two points
// and must carry its particle 10 along x by the end of life.
TEST_F(PUMotionAffectorTest, PathFollowerMovesAlongTheSplineOverLife) {
    auto* one = t.affector<PUPathFollower>("one");
    ASSERT_NE(one, nullptr);
    PUParticle3D p;
    p.position = Vec3(1, 1, 1);
    p.totalTimeToLive = p.timeToLive = 2.0f;
    runFrame(one, {&p}, 0.5f);
    motionTestExpectVec(p.position, {1, 1, 1});

    auto* two = t.affector<PUPathFollower>("two");
    ASSERT_NE(two, nullptr);
    PUParticle3D q;
    q.position = Vec3(0, 5, 0);
    q.totalTimeToLive = q.timeToLive = 2.0f;
    // Past the end of life the spline's end holds.
    for (int i = 0; i < 6; ++i) {
        runFrame(two, {&q}, 0.5f);
        // runFrame is handed a particle whose life the test counts down itself. The six frames see
        // 2, 1.5, 1, 0.5, 0 and 0 seconds left, so the last two run at the very end of life, and
        // the clamp keeps the value from going negative.
        q.timeToLive = std::fmax(q.timeToLive - 0.5f, 0.0f);
    }
    motionTestExpectVec(q.position, {10, 5, 0});
}

// Each particle is measured against the one before it, after that one has been moved. b goes from
// 20 to 9.999; c is then 10.001 from b, just over the minimum of 10, and is pulled to 19.998.
// Measured against b's old place, c would be at distance 0 and stay at 20.
TEST_F(PUMotionAffectorTest, ParticleFollowerKeepsTheMinimumDistance) {
    auto* follow = t.affector<PUParticleFollower>("follow");
    ASSERT_NE(follow, nullptr);
    PUParticle3D a, b, c, d;
    b.position = Vec3(20, 0, 0);
    c.position = Vec3(20, 0, 0);
    d.position = Vec3(20, 5, 0);
    runFrame(follow, {&a, &b, &c, &d}, 0.1f);
    // A pulled particle lands slightly inside the minimum distance. The tolerance of 1e-4 is finer
    // than the gap between 9.999 and 10, so the factor matters to the result.
    const float m = 10.0f * 0.9999f;
    motionTestExpectVec(a.position, {0, 0, 0});
    motionTestExpectVec(b.position, {m, 0, 0});
    motionTestExpectVec(c.position, {2 * m, 0, 0});
    // Nearer than the minimum: left alone.
    motionTestExpectVec(d.position, {20, 5, 0});

    auto* near = t.affector<PUParticleFollower>("near");
    ASSERT_NE(near, nullptr);
    PUParticle3D e, f, g;
    f.position = Vec3(3, 0, 0);
    g.position = Vec3(3, 100, 0);
    runFrame(near, {&e, &f, &g}, 0.1f);
    // f starts 3 from e, between the minimum and the maximum of 5, so it is pulled in to just
    // under 1. g is about 100 away from f and falls outside that range.
    EXPECT_NEAR(f.position.x, 0.9999f, 1e-4f);
    // Beyond the maximum distance nothing is pulled.
    motionTestExpectVec(g.position, {3, 100, 0});
}

// Without the live particles: the technique's own frames would feed the
// flock before the test's.
TEST(PUMotionAffector, FlockCenteringSteersToLastFramesCentre) {
    LoadedTechnique t(fixtureScript("affectors_motion.pu"));
    auto* flock = t.affector<PUFlockCenteringAffector>("flock");
    ASSERT_NE(flock, nullptr);
    PUParticle3D a, b;
    a.position = Vec3(0, 0, 0);
    b.position = Vec3(4, 0, 0);
    // No particles before: towards its own position.
    runFrame(flock, {&a, &b}, 1.0f);
    // Over a frame of 1 s the change is target minus particle position. With the target at (1, 2,
    // 3), a at the origin gets (1, 2, 3) and b at x = 4 gets (-3, 2, 3).
    motionTestExpectVec(a.direction, {1, 2, 3});
    motionTestExpectVec(b.direction, {-3, 2, 3});
    // Cleared so that the next frame's contribution stands alone instead of adding to the first
    // one's.
    a.direction = b.direction = Vec3::ZERO;
    runFrame(flock, {&a, &b}, 0.5f);
    // The first frame left a centre of (2, 0, 0), halfway between 0 and 4. Half a second towards
    // it gives a (2 - 0) * 0.5 = 1 and b (2 - 4) * 0.5 = -1.
    motionTestExpectVec(a.direction, {1, 0, 0});
    motionTestExpectVec(b.direction, {-1, 0, 0});
}

// Running these two must leave position and direction untouched; the radius is stored and has to
// survive a clone.
TEST_F(PUMotionAffectorTest, RadiusOnlyTypesChangeNothing) {
    auto* avoid = t.affector<PUCollisionAvoidanceAffector>("avoid");
    auto* match = t.affector<PUVelocityMatchingAffector>("match");
    ASSERT_TRUE(avoid && match);
    EXPECT_FLOAT_EQ(avoid->getRadius(), 5.0f);
    EXPECT_FLOAT_EQ(match->getRadius(), 5.0f);
    // The two pointers have different types, so the list needs its element type spelled out: a
    // bare braced list would not deduce one.
    for (PUAffector* a : std::initializer_list<PUAffector*>{avoid, match}) {
        PUParticle3D p;
        p.position = Vec3(1, 2, 3);
        p.direction = Vec3(4, 5, 6);
        runFrame(a, {&p}, 0.1f);
        motionTestExpectVec(p.position, {1, 2, 3});
        motionTestExpectVec(p.direction, {4, 5, 6});
    }
    EXPECT_FLOAT_EQ(static_cast<PUCollisionAvoidanceAffector*>(avoid->clone())->getRadius(), 5.0f);
}

// The values expected here are also the limits other tests lean on, such as the deviation of 5 for
// "jump" and the maximum distance of 5 for "near". Change the script and both places have to
// follow.
TEST_F(PUMotionAffectorTest, ClonesKeepSettings) {
    auto* line = static_cast<PULineAffector*>(t.affector<PULineAffector>("jump")->clone());
    ASSERT_NE(line, nullptr);
    EXPECT_FLOAT_EQ(line->getDrift(), 1.0f);
    EXPECT_FLOAT_EQ(line->getMaxDeviation(), 5.0f);
    EXPECT_FLOAT_EQ(line->getTimeStep(), 0.0f);
    auto* path = static_cast<PUPathFollower*>(t.affector<PUPathFollower>("two")->clone());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->getSpline().getNumPoints(), 2u);
    auto* randomiser = static_cast<PURandomiser*>(t.affector<PURandomiser>("every")->clone());
    ASSERT_NE(randomiser, nullptr);
    EXPECT_FLOAT_EQ(randomiser->getMaxDeviationZ(), 3.0f);
    auto* near = static_cast<PUParticleFollower*>(t.affector<PUParticleFollower>("near")->clone());
    ASSERT_NE(near, nullptr);
    EXPECT_FLOAT_EQ(near->getMaxDistance(), 5.0f);
}

}  // namespace puaffectortest
}  // namespace cairn
