// The gradient noise, the force field it drives and the force-field
// affector: ranges, octaves, the field's box, movement and the settings
// that would otherwise divide by zero or overflow the lattice.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "PUAffectorTestSupport.h"
#include "particle3d/PUForceField.h"

namespace cairn {
namespace puaffectortest {

TEST(PUNoise3D, EveryOctaveLiesInTheUnitRangeAndVanishesOnTheLattice) {
    PUNoise3D noise;
    noise.initialise(1);
    bool someNonZero = false;
    for (double x = -3.0; x <= 3.0; x += 0.37)
        for (double y = -2.0; y <= 2.0; y += 0.41)
            for (double z = 0.1; z <= 1.0; z += 0.3) {
                const double n = noise.noise(x, y, z);
                EXPECT_GE(n, 0.0);
                EXPECT_LE(n, 1.0);
                someNonZero = someNonZero || n > 0.0;
            }
    EXPECT_TRUE(someNonZero);
    const double lattice[][3] = {{0, 0, 0}, {1, 2, 3}, {-5, 7, 255}, {256, -256, 1000}};
    for (const auto& p : lattice) EXPECT_EQ(noise.noise(p[0], p[1], p[2]), 0.0);
    // Far-off, infinite and NaN samples stay in range (and in defined
    // behaviour) instead of reaching an integer conversion.
    const double inf = std::numeric_limits<double>::infinity();
    const double odd[][3] = {{1e300, 0.5, 0.5}, {-1e20, 0.25, 3.5}, {inf, 0, 0}, {std::nan(""), 1, 1}};
    for (const auto& p : odd) {
        const double n = noise.noise(p[0], p[1], p[2]);
        EXPECT_GE(n, 0.0);
        EXPECT_LE(n, 1.0);
    }
}

TEST(PUNoise3D, OctavesSumWithPersistenceAndDoublingFrequency) {
    PUNoise3D noise;
    noise.initialise(0);
    EXPECT_EQ(noise.noise3D(0.3, 0.6, 0.9), 0.0);
    noise.initialise(2, 1.0, 1.0, 0.5);
    const double points[][3] = {{0.3, 0.6, 0.9}, {1.7, -0.2, 0.45}};
    for (const auto& p : points) {
        const double one = noise.noise(p[0], p[1], p[2]);
        const double two = noise.noise(2 * p[0], 2 * p[1], 2 * p[2]);
        EXPECT_DOUBLE_EQ(noise.noise3D(p[0], p[1], p[2]), one + 0.5 * two);
    }
}

class PUForceFieldAffectors : public ::testing::Test {
protected:
    LoadedTechnique t{fixtureScript("affectors_field.pu")};

    // The affector's field built, as the technique's prepare builds it.
    PUForceFieldAffector* prepared(const char* name) {
        auto* a = t.affector<PUForceFieldAffector>(name);
        if (a) a->prepare();
        return a;
    }
    // The direction a resting particle at `position` gets in one frame.
    static Vec3 push(PUForceFieldAffector* a, const Vec3& position, float deltaTime = 0.1f) {
        PUParticle3D p;
        p.position = position;
        runFrame(a, {&p}, deltaTime);
        return p.direction;
    }
};

TEST_F(PUForceFieldAffectors, TheFieldIsBuiltAtPrepareAndPushesOnlyInsideItsBox) {
    auto* field = t.affector<PUForceFieldAffector>("field");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getPersistence(), 3.0);
    EXPECT_EQ(field->getForceField().getForceFieldCalculationFactory(), nullptr);
    field->prepare();
    ASSERT_NE(field->getForceField().getForceFieldCalculationFactory(), nullptr);
    EXPECT_EQ(field->getForceField().getForceFieldPositionBase(), Vec3(-250, -250, -250));
    EXPECT_NE(push(field, Vec3(10, 20, 30)), Vec3::ZERO);
    for (const Vec3& outside : {Vec3(251, 0, 0), Vec3(0, -251, 0), Vec3(0, 0, 400)})
        EXPECT_EQ(push(field, outside), Vec3::ZERO);

    PUForceFieldAffector* silent = prepared("silent");
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(push(silent, Vec3(10, 20, 30)), Vec3::ZERO);
}

TEST_F(PUForceFieldAffectors, IgnoringAnAxisRemovesItsPushInBothDirections) {
    PUForceFieldAffector* flat = prepared("flat");
    PUForceFieldAffector* field = prepared("field");
    ASSERT_TRUE(flat && field);
    bool pushedUpOrDown = false;
    for (float x = -200.0f; x <= 200.0f; x += 37.0f) {
        const Vec3 at(x, 0.3f * x, 15.0f);
        const Vec3 full = push(field, at);
        const Vec3 level = push(flat, at);
        pushedUpOrDown = pushedUpOrDown || full.y != 0.0f;
        EXPECT_EQ(level.y, 0.0f);
        EXPECT_EQ(level.x, full.x);
        EXPECT_EQ(level.z, full.z);
    }
    EXPECT_TRUE(pushedUpOrDown);
}

TEST_F(PUForceFieldAffectors, MovementSwingsTheBoxUnlessTheVectorIsZeroOrTheFrameTooLong) {
    PUForceFieldAffector* still = prepared("still");
    ASSERT_NE(still, nullptr);
    EXPECT_TRUE(still->isMovementSet());
    for (int i = 0; i < 5; ++i) still->preUpdateAffector(0.1f);
    EXPECT_EQ(still->getForceField().getForceFieldPositionBase(), Vec3(-250, -250, -250));

    PUForceFieldAffector* swing = prepared("swing");
    ASSERT_NE(swing, nullptr);
    swing->notifyStart();
    swing->preUpdateAffector(1.0f);  // longer than the 0.5 s period: no movement
    EXPECT_EQ(swing->getForceField().getForceFieldPositionBase(), Vec3(-250, -250, -250));
    swing->preUpdateAffector(0.1f);
    const float expected = -250.0f + 100.0f * static_cast<float>(std::sin(0.1 * 6.283185307179586 / 0.5));
    EXPECT_NEAR(swing->getForceField().getForceFieldPositionBase().x, expected, 1e-3f);
    EXPECT_EQ(swing->getForceField().getForceFieldPositionBase().y, -250.0f);
}

TEST(PUForceFieldMend, MovementWithoutAPeriodLeavesTheFieldInPlace) {
    PUForceFieldAffector affector;
    affector.setMovementFrequency(0.0f);
    affector.setMovement(Vec3(100, 0, 0));
    affector.prepare();
    affector.preUpdateAffector(0.0f);
    EXPECT_EQ(affector.getForceField().getForceFieldPositionBase(), Vec3(-250, -250, -250));
}

TEST_F(PUForceFieldAffectors, MatrixFlatWorldsAndOddSettingsGiveFiniteForces) {
    PUForceFieldAffector* matrix = prepared("matrix");
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->getForceFieldType(), PUForceFieldType::MATRIX);
    ASSERT_NE(matrix->getForceField().getForceFieldCalculationFactory(), nullptr);
    EXPECT_NE(push(matrix, Vec3(10, 20, 30)), Vec3::ZERO);

    // A world without depth along x has no inside.
    PUForceFieldAffector* thin = prepared("thin");
    ASSERT_NE(thin, nullptr);
    EXPECT_EQ(push(thin, Vec3(0, 20, 30)), Vec3::ZERO);
    EXPECT_EQ(push(thin, Vec3(1, 20, 30)), Vec3::ZERO);

    // Amplitudes that overflow over many octaves give no push rather than
    // an infinite or NaN one.
    for (const char* name : {"nandelta", "hugedelta", "wild"}) {
        SCOPED_TRACE(name);
        PUForceFieldAffector* a = prepared(name);
        ASSERT_NE(a, nullptr);
        const Vec3 d = push(a, Vec3(10, 20, 30));
        EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z));
    }
}

TEST(PUForceField, SettersRegenerateOnlyAnExistingFactoryAndCopiesBuildTheirOwn) {
    PUForceField field;
    field.setOctaves(0);
    EXPECT_EQ(field.getForceFieldCalculationFactory(), nullptr);
    field.initialise(PUForceFieldType::REALTIME, Vec3::ZERO, 64, 2, 1.0, 1.0, 1.0, Vec3(500, 500, 500));
    Vec3 force;
    field.determineForce(Vec3(10, 20, 30), force, 1.0f);
    EXPECT_NE(force, Vec3::ZERO);
    field.setOctaves(0);
    EXPECT_EQ(field.getForceFieldCalculationFactory()->getOctaves(), 0);
    field.determineForce(Vec3(10, 20, 30), force, 1.0f);
    EXPECT_EQ(force, Vec3::ZERO);
    // A matrix keeps the factory it has.
    PUForceFieldCalculationFactory* before = field.getForceFieldCalculationFactory();
    EXPECT_EQ(field.createForceFieldCalculationFactory(PUForceFieldType::MATRIX), before);

    PUForceFieldAffector source;
    source.setOctaves(5);
    source.setMovement(Vec3(0, 3, 0));
    source.setScaleForce(9.0f);
    PUForceFieldAffector target;
    source.copyAttributesTo(&target);
    EXPECT_EQ(target.getOctaves(), 5);
    EXPECT_EQ(target.getMovement(), Vec3(0, 3, 0));
    EXPECT_TRUE(target.isMovementSet());
    EXPECT_EQ(target.getScaleForce(), 9.0f);
    EXPECT_EQ(target.getForceField().getForceFieldCalculationFactory(), nullptr);
}

}  // namespace puaffectortest
}  // namespace cairn
