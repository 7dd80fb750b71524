// Affectors: the generic translator and registry, the base's exclusion list
// and factors, copies, and the force and velocity affectors on particles
// run frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PUAffectorTestSupport.h"
#include "base/Mat4.h"
#include "base/ccRandom.h"
#include "particle3d/PUAffectorManager.h"
#include "particle3d/PUDynamicAttribute.h"
#include "particle3d/PUForceAffector.h"

namespace cairn {
namespace puaffectortest {

// Drives affectors over hand-made particles one frame at a time and compares the resulting
// direction, position or orientation with values worked out beforehand. The registry test asks the
// manager singleton directly, while the script tests load a fixture or a freshly written script
// through `LoadedTechnique` and look affectors up by name. `runFrame` then brackets the
// per-particle calls with the pre and post updates and marks the first particle. Affector pointers
// taken from a `LoadedTechnique` rely on that object, which holds the reference to the system. The
// last test lets the technique's own `update` do the emitting and affecting instead.
void affectorTestExpectVec(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Allocates a new attribute on each call that yields `v`. The callers pass it straight to a setter
// and keep no pointer to delete.
PUDynamicAttributeFixed* affectorTestFixed(float v) {
    auto* a = new PUDynamicAttributeFixed();
    a->setValue(v);
    return a;
}

TEST(PUAffectorRegistry, AllTypeWordsHaveTranslatorsAndTheBuiltOnesCreate) {
    PUAffectorManager* manager = PUAffectorManager::getInstance();
    const char* words[] = {"Align",          "Dummy02",          "Dummy01",         "BoxCollider",
                           "CollisionAvoidance", "Colour",       "FlockCentering",  "ForceField",
                           "GeometryRotator", "Gravity",         "InterParticleCollider", "Jet",
                           "Line",           "LinearForce",      "ParticleFollower", "PathFollower",
                           "PlaneCollider",  "Randomiser",       "Scale",           "ScaleVelocity",
                           "SineForce",      "SphereCollider",   "TextureAnimator", "TextureRotator",
                           "VelocityMatching", "Vortex"};
    for (const char* w : words) EXPECT_NE(manager->getTranslator(w), nullptr) << w;
    // Lookup is by exact word: a lower-case first letter, an empty word, an unlisted number and a
    // trailing space all miss.
    for (const char* w : {"gravity", "", "Dummy03", "Gravity "}) EXPECT_EQ(manager->getTranslator(w), nullptr) << w;
    // Having a translator does not mean having an affector: both Dummy words passed the translator
    // check above, yet creating them gives null.
    for (const char* w : {"Dummy01", "Dummy02", "gravity", ""}) EXPECT_EQ(manager->createAffector(w), nullptr) << w;
    // `dynamic_cast` of a null pointer is null, so these checks fail both when nothing is created
    // and when the wrong type is.
    EXPECT_NE(dynamic_cast<PUForceFieldAffector*>(manager->createAffector("ForceField")), nullptr);
    EXPECT_NE(dynamic_cast<PUGravityAffector*>(manager->createAffector("Gravity")), nullptr);
    EXPECT_NE(dynamic_cast<PUJetAffector*>(manager->createAffector("Jet")), nullptr);
    EXPECT_NE(dynamic_cast<PULinearForceAffector*>(manager->createAffector("LinearForce")), nullptr);
    EXPECT_NE(dynamic_cast<PUScaleVelocityAffector*>(manager->createAffector("ScaleVelocity")), nullptr);
    EXPECT_NE(dynamic_cast<PUSineForceAffector*>(manager->createAffector("SineForce")), nullptr);
    EXPECT_NE(dynamic_cast<PUVortexAffector*>(manager->createAffector("Vortex")), nullptr);
}

TEST(PUAffectorScript, GenericPropertiesNamesAndWordsThatBuildNothing) {
    LoadedTechnique t(fixtureScript("affectors_generic.pu"));
    ASSERT_NE(t.technique(), nullptr);
    // "gravity" and "Dummy01" add nothing: eight of the ten blocks remain.
    const auto& all = t.technique()->getAffectors();
    // Fatal on purpose, since `all[0]` is read next.
    ASSERT_EQ(all.size(), 8u);
    auto* unnamed = dynamic_cast<PUGravityAffector*>(all[0]);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->getName(), "");
    EXPECT_EQ(unnamed->getAffectorType(), "Gravity");
    EXPECT_EQ(unnamed->getParticleSystem(), t.technique());
    EXPECT_NE(t.affector<PUGravityAffector>("g1"), nullptr);
    EXPECT_EQ(t.technique()->getAffector("lower"), nullptr);
    EXPECT_EQ(t.technique()->getAffector("dummy"), nullptr);

    auto* excl = t.affector<PUAffector>("excl");
    ASSERT_NE(excl, nullptr);
    // The vector comparison checks the order of the names as well as their presence.
    EXPECT_EQ(excl->getEmittersToExclude(), (std::vector<std::string>{"e1", "e2"}));

    PUParticle3D young, old;
    // `lifeFraction` is written by hand because no technique update runs here to derive it: 0 is a
    // newborn particle, 1 one at the end of its life.
    young.lifeFraction = 0.0f;
    old.lifeFraction = 1.0f;
    struct FactorCase {
        const char* affector;
        float young, old;
    } factors[] = {{"inc", 0.0f, 1.0f}, {"dec", 1.0f, 0.0f}, {"g1", 1.0f, 1.0f}};
    // "inc" returns the life fraction itself, "dec" returns one minus it, and "g1" stays at 1 at
    // both ages. The end points 0 and 1 are exact floats, so plain equality is enough.
    for (const auto& c : factors) {
        SCOPED_TRACE(c.affector);
        auto* a = t.affector<PUAffector>(c.affector);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->calculateAffectSpecialisationFactor(&young), c.young);
        EXPECT_EQ(a->calculateAffectSpecialisationFactor(&old), c.old);
        // Without a particle there is no age to scale by, so the factor is the neutral 1, even for
        // "inc" and "dec".
        EXPECT_EQ(a->calculateAffectSpecialisationFactor(nullptr), 1.0f);
    }

    EXPECT_FALSE(t.affector<PUAffector>("off")->isEnabled());
    EXPECT_TRUE(t.affector<PUAffector>("g1")->isEnabled());
    EXPECT_EQ(t.affector<PUAffector>("mass2")->getMass(), 1.0f);
    auto* moved = t.affector<PUGravityAffector>("moved");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->getPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(moved->getMass(), 5.0f);
    EXPECT_EQ(moved->getGravity(), 7.0f);
}

TEST(PUAffectorBase, ExcludedEmittersAreSparedButStillOpenTheFrame) {
    // Replaces both hooks with counters, so the test sees which calls `process` lets through and
    // no force is applied.
    struct Counting : PULinearForceAffector {
        int firsts = 0, affected = 0;
        void onFirstParticle(PUParticle3D*, float) override { ++firsts; }
        void affectParticle(PUParticle3D*, float) override { ++affected; }
    };
    Counting affector;
    affector.addEmitterToExclude("e1");
    // The second add of the same name must leave a single entry.
    affector.addEmitterToExclude("e1");
    EXPECT_EQ(affector.getEmittersToExclude().size(), 1u);
    PlainEmitter* e1 = PlainEmitter::create();
    e1->setName("e1");
    PlainEmitter* e2 = PlainEmitter::create();
    e2->setName("e2");
    PUParticle3D fromE1, fromE2, orphan;
    // Exclusion matches the name of a particle's source emitter. `orphan` is given no emitter, so
    // no name can match and it is still affected.
    fromE1.sourceEmitter = e1;
    fromE2.sourceEmitter = e2;
    // The excluded particle has to come first: `runFrame` passes the first flag only with the
    // first particle. One `onFirstParticle` call therefore shows that this hook runs even for a
    // spared particle, and the two affected ones are `fromE2` and `orphan`.
    runFrame(&affector, {&fromE1, &fromE2, &orphan}, 0.1f);
    EXPECT_EQ(affector.firsts, 1);
    EXPECT_EQ(affector.affected, 2);
}

TEST(PUAffectorBase, CopiesKeepTheSettingsButNotTheMass) {
    LoadedTechnique t(fixtureScript("affectors_generic.pu"));
    auto* moved = t.affector<PUGravityAffector>("moved");
    ASSERT_NE(moved, nullptr);
    // Rescaled before cloning, so that the copy can be seen to take a scale that did not come from
    // the script. The position reads back unscaled as (1, 2, 3).
    moved->notifyRescaled(Vec3(2, 2, 2));
    PUAffector* copy = moved->clone();
    auto* gravity = dynamic_cast<PUGravityAffector*>(copy);
    ASSERT_NE(gravity, nullptr);
    EXPECT_EQ(gravity->getName(), "moved");
    EXPECT_EQ(gravity->getAffectorType(), "Gravity");
    EXPECT_EQ(gravity->getPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(gravity->getAffectorScale(), Vec3(2, 2, 2));
    EXPECT_EQ(gravity->getAffectSpecialisation(), PUAffector::AFSP_TTL_INCREASE);
    EXPECT_EQ(gravity->getEmittersToExclude(), std::vector<std::string>{"e3"});
    EXPECT_EQ(gravity->getGravity(), 7.0f);
    // The source has mass 5, as the generic script test reads it from the same fixture, but a copy
    // starts again at 1.
    EXPECT_EQ(gravity->getMass(), 1.0f);
    // Copying onto itself keeps its own list.
    moved->copyAttributesTo(moved);
    EXPECT_EQ(moved->getEmittersToExclude(), std::vector<std::string>{"e3"});

    // A system copy rebuilds every affector by its type.
    PUParticleSystem3D* systemCopy = t.system()->clone();
    ASSERT_NE(systemCopy, nullptr);
    // The first child of a system is its technique, the same layout `LoadedTechnique` relies on.
    auto* techniqueCopy = static_cast<PUParticleSystem3D*>(systemCopy->getChildren().at(0));
    ASSERT_EQ(techniqueCopy->getAffectors().size(), t.technique()->getAffectors().size());
    auto* movedCopy = dynamic_cast<PUGravityAffector*>(techniqueCopy->getAffector("moved"));
    ASSERT_NE(movedCopy, nullptr);
    EXPECT_NE(movedCopy, moved);
    // The copied affector must point to its new owner. A pointer to the old technique would make
    // it take its derived position from the wrong node.
    EXPECT_EQ(movedCopy->getParticleSystem(), techniqueCopy);
    EXPECT_EQ(movedCopy->getGravity(), 7.0f);
}

TEST(PUAffectorBase, DerivedPositionFollowsTheTechnique) {
    // With no technique to follow, the derived position is the affector's own position.
    PULinearForceAffector free;
    free.setPosition(Vec3(1, 2, 3));
    EXPECT_EQ(free.getDerivedPosition(), Vec3(1, 2, 3));

    PUParticleSystem3D* technique = PUParticleSystem3D::create();
    PULinearForceAffector* held = PULinearForceAffector::create();
    technique->addAffector(held);
    technique->setPosition3D(Vec3(10, 0, 0));
    technique->setRotationQuat(Quaternion(Vec3(0, 0, 1), static_cast<float>(M_PI / 2)));
    held->setPosition(Vec3(1, 0, 0));
    held->notifyRescaled(Vec3(2, 2, 2));
    // Scale comes first, then rotation, then translation: (1, 0, 0) doubled is (2, 0, 0), a
    // quarter turn about +z makes it (0, 2, 0), and the technique's (10, 0, 0) brings it to (10,
    // 2, 0). The tolerance covers the rounded angle.
    affectorTestExpectVec(held->getDerivedPosition(), Vec3(10, 2, 0));
}

// ---- force and velocity affectors, from the fixture script

class PUForceAffectors : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so the script is loaded afresh and no
    // affector state carries over between tests.
    LoadedTechnique t{fixtureScript("affectors_force.pu")};
};

TEST_F(PUForceAffectors, LinearForceAddsScaledByAgeOrAveragesWhateverTheFrameTime) {
    auto* add = t.affector<PULinearForceAffector>("add");
    auto* ttl = t.affector<PULinearForceAffector>("ttl");
    auto* avg = t.affector<PULinearForceAffector>("avg");
    ASSERT_TRUE(add && ttl && avg);
    PUParticle3D p;
    // Three frames of 0.02 s make 0.06 s, so a total of -0.6 means the added force is -10 a
    // second, or -0.2 a frame.
    for (int i = 0; i < 3; ++i) runFrame(add, {&p}, 0.02f);
    affectorTestExpectVec(p.direction, Vec3(0, -0.6f, 0));

    // The full frame's push of -0.2 is multiplied by one minus the life fraction: half of it is
    // left at 0.5 and none at 1.
    struct AgeCase {
        float lifeFraction, expectedY;
    } ages[] = {{0.0f, -0.2f}, {0.5f, -0.1f}, {1.0f, 0.0f}};
    for (const auto& c : ages) {
        PUParticle3D q;
        q.lifeFraction = c.lifeFraction;
        runFrame(ttl, {&q}, 0.02f);
        EXPECT_NEAR(q.direction.y, c.expectedY, 1e-6f) << c.lifeFraction;
    }

    PUParticle3D r;
    // Each frame sets the direction to the mean of itself and the force. With a force of 4 in x, 0
    // becomes 2, then 3, then 3.5. The frame times differ widely to show that they play no part.
    const float frames[] = {0.02f, 1.0f, 0.001f};
    const float expectedX[] = {2.0f, 3.0f, 3.5f};
    for (int i = 0; i < 3; ++i) {
        runFrame(avg, {&r}, frames[i]);
        EXPECT_FLOAT_EQ(r.direction.x, expectedX[i]);
    }

    // "sideways" is no application: the "average" before it stays.
    EXPECT_EQ(t.affector<PULinearForceAffector>("bad")->getForceApplication(), PUBaseForceAffector::FA_AVERAGE);
}

TEST_F(PUForceAffectors, SineForceStartsAtTheLaterFrequencyThenDrawsInTheRange) {
    auto* sine = t.affector<PUSineForceAffector>("sine");
    ASSERT_NE(sine, nullptr);
    // The script's minimum is above its maximum and both read back as written, unswapped. The
    // draws checked below still fall between 2 and 5.
    EXPECT_EQ(sine->getFrequency(), 5.0f);
    EXPECT_EQ(sine->getFrequencyMin(), 5.0f);
    EXPECT_EQ(sine->getFrequencyMax(), 2.0f);

    // A fixed seed makes the drawn frequencies, and so the checks on them, the same on each run.
    RandomHelper::getEngine().seed(92);
    PUParticle3D p;
    runFrame(sine, {&p}, 0.1f);
    // The first frame uses sin(361.5), then the angle wraps.
    EXPECT_NEAR(p.direction.y, 0.1f * std::sin(361.5f), 1e-5f);
    EXPECT_EQ(sine->getAngle(), 0.0f);
    std::vector<float> drawn;
    for (int i = 0; i < 400; ++i) {
        const float before = sine->getAngle();
        runFrame(sine, {&p}, 0.1f);
        // The angle otherwise grows, so a drop marks a wrap, which is when a new frequency is
        // drawn. Reading it right after that frame collects one value per draw.
        if (sine->getAngle() < before) drawn.push_back(sine->getFrequency());
    }
    ASSERT_GE(drawn.size(), 3u);
    bool varied = false;
    for (float f : drawn) {
        EXPECT_GE(f, 2.0f);
        EXPECT_LE(f, 5.0f);
        // One value that differs from the first is enough to show that the frequency is drawn
        // again and not kept.
        varied = varied || f != drawn[0];
    }
    EXPECT_TRUE(varied);
}

TEST_F(PUForceAffectors, GravityPullsByInverseDistanceAndZeroSettingsDoNothing) {
    struct Case {
        const char* affector;
        Vec3 position;
        Vec3 expected;
    } cases[] = {
        // d = (-2, 0, 0), s = 4: d × gravity 2 / 4 × 0.1 s.
        {"pull", Vec3(2, 0, 0), Vec3(-0.1f, 0, 0)},
        {"pull", Vec3(0, 0, 0), Vec3(0, 0, 0)},
        {"nopull", Vec3(2, 0, 0), Vec3(0, 0, 0)},
        {"nomass", Vec3(2, 0, 0), Vec3(0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.affector);
        auto* g = t.affector<PUGravityAffector>(c.affector);
        ASSERT_NE(g, nullptr);
        // A fresh particle for each case starts with a zero direction, so the result is this one
        // frame's pull alone. The particle at the affector's own position has zero distance and
        // must stay at rest, not divide by zero. "nopull" and "nomass" reuse the position where
        // "pull" does act, so only their settings can explain the zero.
        PUParticle3D p;
        p.position = c.position;
        runFrame(g, {&p}, 0.1f);
        affectorTestExpectVec(p.direction, c.expected);
    }
}

TEST_F(PUForceAffectors, JetAcceleratesAlongTheDirectionOrTheEmissionDirectionAtRest) {
    auto* jet = t.affector<PUJetAffector>("jet");
    ASSERT_NE(jet, nullptr);
    PUParticle3D resting, moving;
    resting.emissionDirection = Vec3(0, 0, 2);
    moving.direction = Vec3(1, 0, 0);
    moving.emissionDirection = Vec3(0, 5, 0);
    // The acceleration is 3 and the vector it follows is not normalised: the resting particle gets
    // 2 × 3 × 0.1 = 0.6 along z. The moving one goes from 1 to 1 + 1 × 3 × 0.1 = 1.3, and its
    // emission direction is ignored.
    runFrame(jet, {&resting, &moving}, 0.1f);
    affectorTestExpectVec(resting.direction, Vec3(0, 0, 0.6f));
    affectorTestExpectVec(moving.direction, Vec3(1.3f, 0, 0));

    auto* random = t.affector<PUJetAffector>("jetrandom");
    ASSERT_NE(random, nullptr);
    ASSERT_NE(dynamic_cast<PUDynamicAttributeRandom*>(random->getDynAcceleration()), nullptr);
    PUParticle3D a;
    a.direction = Vec3(1, 0, 0);
    runFrame(random, {&a}, 0.1f);
    // A random acceleration between 1 and 2 over 0.1 s adds 0.1 to 0.2 to the speed of 1. The
    // small margins allow for float rounding.
    EXPECT_GE(a.direction.x, 1.1f - 1e-6f);
    EXPECT_LE(a.direction.x, 1.2f + 1e-6f);
}

TEST_F(PUForceAffectors, VortexTurnsAboutItsAxisAndLeavesFrozenParticles) {
    auto* vortex = t.affector<PUVortexAffector>("vortex");
    ASSERT_NE(vortex, nullptr);
    PUParticle3D moving, frozen;
    moving.position = frozen.position = Vec3(1, 0, 0);
    moving.direction = frozen.direction = Vec3(1, 0, 0);
    frozen.frozen = true;
    runFrame(vortex, {&moving, &frozen}, 1.0f);
    // A quarter turn about +y takes +x to -z.
    affectorTestExpectVec(moving.position, Vec3(0, 0, -1));
    affectorTestExpectVec(moving.direction, Vec3(0, 0, -1));
    // The orientation is checked by what it does to +x, not by its components, because a
    // quaternion and its negative stand for the same rotation.
    Vec3 turned;
    Mat4 m;
    Mat4::createRotation(moving.orientation, &m);
    m.transformVector(Vec3(1, 0, 0), &turned);
    affectorTestExpectVec(turned, Vec3(0, 0, -1));
    // Exact comparison, since a frozen particle must not be written to at all.
    EXPECT_EQ(frozen.position, Vec3(1, 0, 0));
    EXPECT_EQ(frozen.direction, Vec3(1, 0, 0));
    EXPECT_EQ(frozen.orientation, Quaternion());
}

TEST_F(PUForceAffectors, ScaleVelocityStopsAtTheFlipOnlyWhenAsked) {
    auto* stop = t.affector<PUScaleVelocityAffector>("stop");
    auto* flip = t.affector<PUScaleVelocityAffector>("flip");
    ASSERT_TRUE(stop && flip);
    PUParticle3D a, b;
    a.direction = b.direction = Vec3(1, 0, 0);
    bool reversed = false;
    for (int i = 0; i < 10; ++i) {
        runFrame(stop, {&a}, 0.3f);
        runFrame(flip, {&b}, 0.3f);
        EXPECT_GT(a.direction.x, 0.0f) << "frame " << i;
        // Remembers a reversal on any of the ten frames, so the test does not depend on when it
        // happens.
        reversed = reversed || b.direction.x < 0.0f;
    }
    // Each frame takes 0.3 off the speed: 1, 0.7, 0.4, 0.1. The next step would give -0.2, so
    // "stop" refuses it and holds 0.1 for the remaining frames.
    EXPECT_NEAR(a.direction.x, 0.1f, 1e-5f);
    EXPECT_TRUE(reversed);
}

// A zero direction has no length to normalise by, so even a scale of 5 must leave it exactly zero.
TEST(PUScaleVelocityMend, AParticleAtRestStaysAtRest) {
    PUScaleVelocityAffector affector;
    affector.setDynScaleVelocity(affectorTestFixed(5.0f));
    PUParticle3D p;
    runFrame(&affector, {&p}, 0.1f);
    EXPECT_EQ(p.direction, Vec3::ZERO);
}

TEST(PUAffectorScript, ForceApplicationWordsAndRejectedValues) {
    test::TempDir dir;
    // A rejected line leaves the defaults, adding and a zero force. Words are case-sensitive, an
    // extra word spoils the line, and a vector needs three numbers. `force_aff_vector` is accepted
    // as another word for the force.
    struct Case {
        const char* lines;
        PUBaseForceAffector::ForceApplication expected;
        Vec3 force;
    } cases[] = {
        {"force_application add", PUBaseForceAffector::FA_ADD, Vec3::ZERO},
        {"force_application average", PUBaseForceAffector::FA_AVERAGE, Vec3::ZERO},
        {"force_application Average", PUBaseForceAffector::FA_ADD, Vec3::ZERO},
        {"force_application add average", PUBaseForceAffector::FA_ADD, Vec3::ZERO},
        {"force_vector 1 2", PUBaseForceAffector::FA_ADD, Vec3::ZERO},
        {"force_vector 1 2 x", PUBaseForceAffector::FA_ADD, Vec3::ZERO},
        {"force_aff_vector 1 2 3", PUBaseForceAffector::FA_ADD, Vec3(1, 2, 3)},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        // Each case gets its own file name, so none can be answered from a script written for
        // another.
        const std::string name = "f/s/force" + std::to_string(n++) + ".pu";
        dir.write(name, std::string("system s\n{\n technique t\n {\n  affector SineForce a\n  {\n   ") +
                                    c.lines + "\n  }\n }\n}\n");
        LoadedTechnique t(dir.file(name));
        auto* a = t.affector<PUSineForceAffector>("a");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->getForceApplication(), c.expected);
        EXPECT_EQ(a->getForceVector(), c.force);
    }
}

TEST(PUAffectorTechnique, EnabledAffectorsRunEveryFrameAndDisabledOnesNever) {
    test::TempDir dir;
    dir.write("run/scripts/run.pu",
              "system run\n{\n technique t\n {\n"
              "  affector LinearForce down\n  {\n   force_vector 0 -10 0\n  }\n"
              "  affector LinearForce sideways\n  {\n   force_vector 100 0 0\n   enabled false\n  }\n"
              " }\n}\n");
    LoadedTechnique t(dir.file("run/scripts/run.pu"));
    ASSERT_NE(t.technique(), nullptr);
    PlainEmitter* emitter = PlainEmitter::create();
    // At 1000 particles a second, the 0.1 s simulated below is enough to fill the pool. Angle 0
    // and velocity 1 give them all the same starting speed with no sideways spread.
    emitter->setDynEmissionRate(affectorTestFixed(1000.0f));
    emitter->setDynAngle(affectorTestFixed(0.0f));
    emitter->setDynVelocity(affectorTestFixed(1.0f));
    t.technique()->addEmitter(emitter);
    t.technique()->startParticleSystem();
    for (int i = 0; i < 5; ++i) t.technique()->update(0.02f);
    ParticlePool& pool = t.technique()->getParticlePool();
    // An empty pool would let the loop below pass without checking anything.
    ASSERT_FALSE(pool.empty());
    for (Particle3D* base : pool.getActiveDataList()) {
        auto* p = static_cast<PUParticle3D*>(base);
        // The disabled force of 100 would add 2 to x in a single 0.02 s frame, so an exact 0 shows
        // that it never ran.
        EXPECT_EQ(p->direction.x, 0.0f);
        // Particles start at speed 1 and the downward force takes 0.2 off per frame. Strictly less
        // than 1 for each active particle means that even the newest has been through the
        // affector.
        EXPECT_LT(p->direction.y, 1.0f);
    }
}

}  // namespace puaffectortest
}  // namespace cairn
