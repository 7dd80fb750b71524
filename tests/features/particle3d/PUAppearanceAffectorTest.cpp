// Appearance affectors: colour over life, size, atlas frames, texture and
// geometry rotation and alignment, read from one fixture script and run
// frame by frame over hand-made particles.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PUAffectorTestSupport.h"
#include "particle3d/PUAffectorManager.h"
#include "particle3d/PUAppearanceAffectors.h"
#include "particle3d/PUDynamicAttribute.h"

namespace cairn {
namespace puaffectortest {

// Checks colour, size, texture cell, rotation and orientation after running script-loaded
// affectors over particles whose life, size or position is set by hand. Some affectors work in two
// stages: `initParticleForEmission` gives a particle its starting values, such as a cell, a time
// step, a speed or an axis, and `runFrame` then advances them, so tests of both stages must call
// them in that order. Expected values follow from the frame time and the rates in the fixture
// script. The last test clones affectors and checks that settings, and the flags that say which
// were given, go along.
void appearanceTestExpectColor(const Vec4& actual, const Vec4& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
    EXPECT_NEAR(actual.w, expected.w, 1e-5f);
}

class PUAppearanceAffectorTest : public ::testing::Test {
protected:
    // Loaded anew for each test, because GoogleTest constructs a fixture object per test. It keeps
    // the system alive until the test body has ended.
    LoadedTechnique t{fixtureScript("affectors_appearance.pu")};
};

TEST_F(PUAppearanceAffectorTest, RegistryCreatesEveryAppearanceType) {
    PUAffectorManager* m = PUAffectorManager::getInstance();
    // A null result stays null through `dynamic_cast`, so each line covers both a missing type and
    // a wrong one.
    EXPECT_NE(dynamic_cast<PUColorAffector*>(m->createAffector("Colour")), nullptr);
    EXPECT_NE(dynamic_cast<PUScaleAffector*>(m->createAffector("Scale")), nullptr);
    EXPECT_NE(dynamic_cast<PUTextureAnimator*>(m->createAffector("TextureAnimator")), nullptr);
    EXPECT_NE(dynamic_cast<PUTextureRotator*>(m->createAffector("TextureRotator")), nullptr);
    EXPECT_NE(dynamic_cast<PUGeometryRotator*>(m->createAffector("GeometryRotator")), nullptr);
    EXPECT_NE(dynamic_cast<PUAlignAffector*>(m->createAffector("Align")), nullptr);
}

TEST_F(PUAppearanceAffectorTest, ColourOverLife) {
    ASSERT_NE(t.technique(), nullptr);
    // The position in the colour map is the share of life already spent. For "fade" with 1 s left
    // of 2 s that is 0.5, halfway from red to blue: (0.5, 0, 0.5, 1). "single" has one entry,
    // which holds from birth to death. In the last case the same halfway colour is multiplied per
    // channel by the emission colour: 0.5 × 0.5 = 0.25 in red and blue, 1 × 0.25 in alpha.
    struct Case {
        const char* affector;
        float totalLife, lifeLeft;
        Vec4 emission;
        Vec4 expected;
    } cases[] = {
        {"fade", 2.0f, 1.0f, {1, 1, 1, 1}, {0.5f, 0, 0.5f, 1}},
        {"fade", 2.0f, 0.0f, {1, 1, 1, 1}, {0, 0, 1, 1}},
        {"fade", 2.0f, 2.0f, {1, 1, 1, 1}, {1, 0, 0, 1}},
        {"single", 2.0f, 2.0f, {1, 1, 1, 1}, {0.2f, 0.4f, 0.6f, 0.8f}},
        {"single", 2.0f, 0.0f, {1, 1, 1, 1}, {0.2f, 0.4f, 0.6f, 0.8f}},
        // Four values leave the alpha at 0.
        {"noalpha", 2.0f, 1.0f, {1, 1, 1, 1}, {1, 1, 1, 0}},
        // The later of two entries at one time holds.
        {"repeat", 2.0f, 1.0f, {1, 1, 1, 1}, {0, 1, 0, 1}},
        // Multiplying by a white emission colour is setting.
        {"multiply", 2.0f, 1.0f, {1, 1, 1, 1}, {0.5f, 0, 0.5f, 1}},
        {"multiply", 2.0f, 1.0f, {0.5f, 1, 0.5f, 0.25f}, {0.25f, 0, 0.25f, 0.25f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.affector) + " at " + std::to_string(c.lifeLeft));
        auto* a = t.affector<PUColorAffector>(c.affector);
        ASSERT_NE(a, nullptr);
        PUParticle3D p;
        // Both times are needed, as the map is read by their ratio. `timeToLive` counts down, so a
        // full value is a newborn particle.
        p.totalTimeToLive = c.totalLife;
        p.timeToLive = c.lifeLeft;
        p.emissionColor = c.emission;
        runFrame(a, {&p}, 0.1f);
        appearanceTestExpectColor(p.color, c.expected);
    }
}

TEST_F(PUAppearanceAffectorTest, ColourRejectsSixValuesAndUnknownOperations) {
    ASSERT_NE(t.technique(), nullptr);
    auto* six = t.affector<PUColorAffector>("six");
    ASSERT_NE(six, nullptr);
    // The line with six values adds no entry, and an affector with an empty map must leave the
    // particle's colour alone.
    EXPECT_TRUE(six->getColorMap().empty());
    PUParticle3D p;
    // Four different values, so that a write to any channel would show.
    p.color = Vec4(0.1f, 0.2f, 0.3f, 0.4f);
    runFrame(six, {&p}, 0.1f);
    appearanceTestExpectColor(p.color, {0.1f, 0.2f, 0.3f, 0.4f});
    auto* badop = t.affector<PUColorAffector>("badop");
    ASSERT_NE(badop, nullptr);
    // The unknown word changes nothing: `MULTIPLY` remains in force.
    EXPECT_EQ(badop->getColorOperation(), PUColorAffector::MULTIPLY);
}

TEST_F(PUAppearanceAffectorTest, ScaleShrinksToTheLastPositiveSizeAndLeavesUnscaledAxes) {
    ASSERT_NE(t.technique(), nullptr);
    auto* shrink = t.affector<PUScaleAffector>("shrink");
    ASSERT_NE(shrink, nullptr);
    PUParticle3D p;
    p.setOwnDimensions(1.0f, 0.5f, 2.0f);
    // Each side loses 0.3 in 0.3 s, a rate of -1 a second.
    runFrame(shrink, {&p}, 0.3f);
    EXPECT_NEAR(p.width, 0.7f, 1e-5f);
    EXPECT_NEAR(p.height, 0.2f, 1e-5f);
    EXPECT_NEAR(p.depth, 1.7f, 1e-5f);
    // An axis stops before the step that would take it to zero or below, each on its own. Width
    // goes 0.7, 0.4, 0.1 and holds; height is already at 0.2 and holds; depth uses all five
    // frames, from 1.7 down to 0.2.
    for (int i = 0; i < 5; ++i) runFrame(shrink, {&p}, 0.3f);
    EXPECT_NEAR(p.width, 0.1f, 1e-5f);
    EXPECT_NEAR(p.height, 0.2f, 1e-5f);
    EXPECT_NEAR(p.depth, 0.2f, 1e-5f);
    EXPECT_GT(p.width, 0.0f);

    auto* widen = t.affector<PUScaleAffector>("widen");
    ASSERT_NE(widen, nullptr);
    PUParticle3D q;
    q.setOwnDimensions(1.0f, 0.5f, 2.0f);
    runFrame(widen, {&q}, 0.5f);
    // Only the width has a scale, 2 a second, so half a second adds 1. Height and depth keep their
    // sizes.
    EXPECT_NEAR(q.width, 2.0f, 1e-5f);
    EXPECT_NEAR(q.height, 0.5f, 1e-5f);
    EXPECT_NEAR(q.depth, 2.0f, 1e-5f);
    // The radius is half of the longest side, 2, and not half of the diagonal, which would be
    // about 1.44.
    EXPECT_NEAR(q.boundingRadius, 1.0f, 1e-5f);

    // A child object sets the attribute and marks its axis.
    auto* tall = t.affector<PUScaleAffector>("tall");
    ASSERT_NE(tall, nullptr);
    EXPECT_TRUE(tall->isDynScaleYSet());
    EXPECT_FALSE(tall->isDynScaleXSet());
    EXPECT_TRUE(tall->isSinceStartSystem());
    ASSERT_NE(tall->getDynScaleY(), nullptr);
    EXPECT_FLOAT_EQ(tall->getDynScaleY()->getValue(0.0f), 2.0f);
}

// The list starts with the cell before any frame has run, so `frames` frames give `frames` + 1
// entries. That is why the caller passes the expected size less one.
std::vector<unsigned> appearanceTestCells(PUTextureAnimator* a, PUParticle3D& p, int frames, float dt) {
    std::vector<unsigned> cells{p.currentTextureCell};
    for (int i = 0; i < frames; ++i) {
        runFrame(a, {&p}, dt);
        cells.push_back(p.currentTextureCell);
    }
    return cells;
}

TEST_F(PUAppearanceAffectorTest, TextureAnimatorSequences) {
    ASSERT_NE(t.technique(), nullptr);
    // Each `dt` is a little longer than the animation step, so each frame advances by one cell:
    // 1.01 s against a step of 4 / 4 = 1 s for "looplife" and 5 / 5 = 1 s for "updownlife". A loop
    // returns from the last cell to the first, while up and down turns back without showing the
    // end cell twice.
    struct Case {
        const char* affector;
        float life, dt;
        std::vector<unsigned> cells;
    } cases[] = {
        {"loop", 10.0f, 0.15f, {0, 1, 2, 3, 0, 1}},
        {"updown", 10.0f, 0.15f, {0, 1, 2, 1, 0, 1, 2}},
        // Per-particle steps: life / 4 for a loop over four frames, life / 5
        // up and down over three.
        {"looplife", 4.0f, 1.01f, {0, 1, 2, 3}},
        {"updownlife", 5.0f, 1.01f, {0, 1, 2, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.affector);
        auto* a = t.affector<PUTextureAnimator>(c.affector);
        ASSERT_NE(a, nullptr);
        PUParticle3D p;
        // The life has to be set before `initParticleForEmission`, which works out the particle's
        // time step from it.
        p.timeToLive = p.totalTimeToLive = c.life;
        a->initParticleForEmission(&p);
        EXPECT_EQ(appearanceTestCells(a, p, static_cast<int>(c.cells.size()) - 1, c.dt), c.cells);
    }
    auto* looplife = t.affector<PUTextureAnimator>("looplife");
    ASSERT_NE(looplife, nullptr);
    PUParticle3D p;
    // 4 s of life over the four frames of the loop gives a step of 1 s.
    p.timeToLive = 4.0f;
    looplife->initParticleForEmission(&p);
    EXPECT_FLOAT_EQ(p.frameTimeStep, 1.0f);
}

TEST_F(PUAppearanceAffectorTest, TextureAnimatorLongFrameAdvancesOneStep) {
    ASSERT_NE(t.technique(), nullptr);
    auto* a = t.affector<PUTextureAnimator>("loop");
    ASSERT_NE(a, nullptr);
    PUParticle3D p;
    a->initParticleForEmission(&p);
    // The sequence test shows that 0.15 s is already enough for a step, so 0.35 s spans more than
    // one. The cell still moves only from 0 to 1.
    runFrame(a, {&p}, 0.35f);
    EXPECT_EQ(p.currentTextureCell, 1u);
    // Nothing accumulated below one step: no advance.
    PUParticle3D q;
    a->initParticleForEmission(&q);
    // `a` has already run a 0.35 s frame. A clone takes its place so that no time left over from
    // that frame can count towards a step here.
    auto* fresh = static_cast<PUTextureAnimator*>(a->clone());
    ASSERT_NE(fresh, nullptr);
    runFrame(fresh, {&q}, 0.05f);
    EXPECT_EQ(q.currentTextureCell, 0u);
}

TEST_F(PUAppearanceAffectorTest, TextureAnimatorRejectsUnknownTypeAndKeepsCellsTo16Bits) {
    ASSERT_NE(t.technique(), nullptr);
    auto* a = t.affector<PUTextureAnimator>("badtype");
    ASSERT_NE(a, nullptr);
    // The unknown type word leaves the type at `UP_DOWN`.
    EXPECT_EQ(a->getTextureAnimationType(), PUTextureAnimator::UP_DOWN);
    EXPECT_EQ(a->getTextureCoordsEnd(), 3u);
    EXPECT_FALSE(a->isAnimationTimeStepSet());
}

TEST_F(PUAppearanceAffectorTest, TextureAnimatorRandomStartStaysInRange) {
    PUTextureAnimator* a = PUTextureAnimator::create();
    ASSERT_NE(a, nullptr);
    a->setTextureCoordsStart(2);
    a->setTextureCoordsEnd(5);
    a->setTextureAnimationType(PUTextureAnimator::RANDOM);
    for (int i = 0; i < 200; ++i) {
        PUParticle3D p;
        a->initParticleForEmission(&p);
        // Both ends of the range can be drawn. Many particles are tried because a single draw
        // could land inside by luck.
        EXPECT_GE(p.currentTextureCell, 2u);
        EXPECT_LE(p.currentTextureCell, 5u);
        // The step is the particle's whole life.
        EXPECT_FLOAT_EQ(p.frameTimeStep, p.timeToLive);
    }
    // An end below the start draws between the two.
    a->setTextureCoordsStart(5);
    a->setTextureCoordsEnd(0);
    PUParticle3D p;
    a->initParticleForEmission(&p);
    // With the ends reversed the lower limit is 0, which an unsigned cell cannot fall below, so
    // only the upper one needs a check.
    EXPECT_LE(p.currentTextureCell, 5u);
}

TEST_F(PUAppearanceAffectorTest, TextureRotatorWrapsOncePerFrameAndNeverBelowZero) {
    ASSERT_NE(t.technique(), nullptr);
    auto* spin = t.affector<PUTextureRotator>("spin");
    ASSERT_NE(spin, nullptr);
    const float twoPi = 6.2831853f;
    PUParticle3D p;
    // Starts more than three turns up, so one wrap cannot bring it into a single turn. The first
    // frame gives 20 + 0.1 - 2π, about 13.82, and the second takes off one more turn, leaving
    // about 7.63.
    p.planeRotation = 20.0f;
    runFrame(spin, {&p}, 0.1f);
    EXPECT_NEAR(p.planeRotation, 20.1f - twoPi, 1e-4f);
    runFrame(spin, {&p}, 0.1f);
    EXPECT_NEAR(p.planeRotation, 20.2f - 2 * twoPi, 1e-4f);

    auto* back = t.affector<PUTextureRotator>("backwards");
    ASSERT_NE(back, nullptr);
    PUParticle3D q;
    back->initParticleForEmission(&q);
    EXPECT_FLOAT_EQ(q.planeRotation, 0.5f);
    EXPECT_FLOAT_EQ(q.planeRotationSpeed, -10.0f);
    for (int i = 0; i < 3; ++i) runFrame(back, {&q}, 1.0f);
    // 0.5 - 3 × 10 = -29.5: a turn is taken off above 2π, but none is added back for a negative
    // angle.
    EXPECT_NEAR(q.planeRotation, -29.5f, 1e-4f);

    // With its own speed the particle keeps what emission gave it.
    auto* own = t.affector<PUTextureRotator>("own");
    ASSERT_NE(own, nullptr);
    PUParticle3D r;
    own->initParticleForEmission(&r);
    EXPECT_FLOAT_EQ(r.planeRotationSpeed, 3.0f);
    // Changed after emission so that the two speeds can be told apart: 0.5 s at the particle's own
    // 1 gives 0.5, while the affector's 3 would give 1.5.
    r.planeRotationSpeed = 1.0f;
    runFrame(own, {&r}, 0.5f);
    EXPECT_NEAR(r.planeRotation, 0.5f, 1e-5f);
}

TEST_F(PUAppearanceAffectorTest, GeometryRotatorAxisSetOrRandom) {
    ASSERT_NE(t.technique(), nullptr);
    auto* y = t.affector<PUGeometryRotator>("yaxis");
    ASSERT_NE(y, nullptr);
    PUParticle3D p;
    y->initParticleForEmission(&p);
    // With an axis set, emission leaves the orientation at identity. Only a random axis comes with
    // a random starting orientation.
    EXPECT_EQ(p.orientation, Quaternion());
    runFrame(y, {&p}, 0.5f);
    EXPECT_NEAR(p.orientation.x, 0.0f, 1e-5f);
    // Half a second at 1 radian a second turns by 0.5 radians, and a quaternion holds the sine and
    // cosine of half the angle, hence 0.25.
    EXPECT_NEAR(p.orientation.y, std::sin(0.25f), 1e-5f);
    EXPECT_NEAR(p.orientation.z, 0.0f, 1e-5f);
    EXPECT_NEAR(p.orientation.w, std::cos(0.25f), 1e-5f);

    auto* random = t.affector<PUGeometryRotator>("random");
    ASSERT_NE(random, nullptr);
    for (int i = 0; i < 20; ++i) {
        PUParticle3D q;
        random->initParticleForEmission(&q);
        const Quaternion& o = q.orientation;
        // Both the orientation and the axis must have length 1 to describe a pure rotation. The
        // tolerance covers normalising in floats.
        EXPECT_NEAR(o.x * o.x + o.y * o.y + o.z * o.z + o.w * o.w, 1.0f, 1e-4f);
        EXPECT_NEAR(q.rotationAxis.length(), 1.0f, 1e-4f);
        // The random axis has no negative component, so it always points into the positive octant.
        EXPECT_GE(q.rotationAxis.x, 0.0f);
        EXPECT_GE(q.rotationAxis.y, 0.0f);
        EXPECT_GE(q.rotationAxis.z, 0.0f);
    }
}

TEST_F(PUAppearanceAffectorTest, AlignPointsAtThePredecessor) {
    ASSERT_NE(t.technique(), nullptr);
    auto* align = t.affector<PUAlignAffector>("align");
    ASSERT_NE(align, nullptr);
    PUParticle3D a, b, c;
    a.position = Vec3(0, 0, 0);
    b.position = Vec3(0, 3, 0);
    c.position = Vec3(4, 3, 0);
    // A `w` other than the default 1 shows that aligning overwrites x, y and z but leaves `w` as
    // it was.
    for (PUParticle3D* p : {&a, &b, &c}) p->orientation.w = 0.5f;
    // The predecessor is the particle processed just before, so the order of this list matters.
    // `a` has none and is left alone. For `b` the way to `a` is (0, -3, 0): height 3 and direction
    // (0, -1, 0). For `c` the way to `b` is (-4, 0, 0): height 4 and direction (-1, 0, 0).
    runFrame(align, {&a, &b, &c}, 0.1f);
    EXPECT_FLOAT_EQ(a.height, 1.0f);
    EXPECT_EQ(a.orientation, Quaternion(0, 0, 0, 0.5f));
    EXPECT_FLOAT_EQ(b.height, 3.0f);
    EXPECT_EQ(b.orientation, Quaternion(0, -1, 0, 0.5f));
    EXPECT_FLOAT_EQ(c.height, 4.0f);
    EXPECT_EQ(c.orientation, Quaternion(-1, 0, 0, 0.5f));

    auto* plain = t.affector<PUAlignAffector>("plain");
    ASSERT_NE(plain, nullptr);
    PUParticle3D d, e;
    e.position = Vec3(0, 0, 2);
    runFrame(plain, {&d, &e}, 0.1f);
    // Without resizing, the distance of 2 does not reach the height, but the direction is still
    // set.
    EXPECT_FLOAT_EQ(e.height, 1.0f);
    EXPECT_EQ(e.orientation, Quaternion(0, 0, -1, 1));
}

TEST_F(PUAppearanceAffectorTest, ClonesKeepSettingsAndOwnTheirAttributes) {
    ASSERT_NE(t.technique(), nullptr);
    auto* fade = static_cast<PUColorAffector*>(t.affector<PUColorAffector>("multiply")->clone());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->getColorMap().size(), 2u);
    EXPECT_EQ(fade->getColorOperation(), PUColorAffector::MULTIPLY);

    auto* tall = t.affector<PUScaleAffector>("tall");
    auto* copy = static_cast<PUScaleAffector*>(tall->clone());
    ASSERT_NE(copy, nullptr);
    // Equal values in separate objects: a change to one affector's attribute cannot reach the
    // other's.
    EXPECT_NE(copy->getDynScaleY(), tall->getDynScaleY());
    EXPECT_FLOAT_EQ(copy->getDynScaleY()->getValue(0.0f), 2.0f);
    // The flag has to be copied with the attribute, because an axis not marked as set is not
    // scaled.
    EXPECT_TRUE(copy->isDynScaleYSet());
    EXPECT_TRUE(copy->isSinceStartSystem());

    auto* anim = static_cast<PUTextureAnimator*>(t.affector<PUTextureAnimator>("updown")->clone());
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->getTextureAnimationType(), PUTextureAnimator::UP_DOWN);
    EXPECT_EQ(anim->getTextureCoordsEnd(), 2u);
    EXPECT_FALSE(anim->isStartRandom());
    EXPECT_TRUE(anim->isAnimationTimeStepSet());
    EXPECT_FLOAT_EQ(anim->getAnimationTimeStep(), 0.1f);

    auto* rot = static_cast<PUTextureRotator*>(t.affector<PUTextureRotator>("own")->clone());
    ASSERT_NE(rot, nullptr);
    EXPECT_TRUE(rot->isUseOwnRotationSpeed());
    EXPECT_FLOAT_EQ(rot->getRotationSpeed()->getValue(0.0f), 3.0f);

    auto* geo = static_cast<PUGeometryRotator*>(t.affector<PUGeometryRotator>("yaxis")->clone());
    ASSERT_NE(geo, nullptr);
    // Without this flag the copy would draw random axes at emission and ignore the one it carries.
    EXPECT_TRUE(geo->isRotationAxisSet());
    EXPECT_EQ(geo->getRotationAxis(), Vec3(0, 1, 0));

    auto* align = static_cast<PUAlignAffector*>(t.affector<PUAlignAffector>("align")->clone());
    ASSERT_NE(align, nullptr);
    EXPECT_TRUE(align->isResize());
}

}  // namespace puaffectortest
}  // namespace cairn
