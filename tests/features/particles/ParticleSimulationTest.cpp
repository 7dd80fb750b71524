// The emitter's simulation on the GL table that does nothing: the random
// draws recomputed from a fixed srand, emission counts, duration, sizes and
// radii that stay, rotation following the direction, the y flip, the
// allocation limits and auto-removal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "SceneGraphTestSupport.h"
#include "particles/ParticleBatchNode.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystemQuad.h"
#include "renderer/TextureAtlas.h"
#include "scene2d/Scene.h"

using namespace cairn;

namespace {

// The draws the emitter makes after srand(seed): one rand() per
// addParticles, then the multiply-add generator.
class Draws {
public:
    // Takes the value the emitter's next rand() will return, then seeds again so that the emitter
    // really gets it. Build it directly before addParticles: any rand() in between puts the two
    // out of step, and one object follows one addParticles call only.
    explicit Draws(unsigned int seed) {
        std::srand(seed);
        _seed = static_cast<uint32_t>(std::rand());
        std::srand(seed);
    }
    // Turns the low 15 bits into a float from -1 up to but not including 1: 0 gives 2 - 3 = -1,
    // 16384 gives 3 - 3 = 0, and 32767 gives just under 1. Keep the order of the float operations,
    // since another form may round differently from the emitter.
    float next() {
        _seed = _seed * 134775813u + 1u;
        return (2.0f + static_cast<float>(_seed & 0x7fffu) / 16384.0f) - 3.0f;
    }

private:
    // Unsigned 32-bit, so the multiply-add wraps around with a defined result.
    uint32_t _seed;
};

// Steps systems by calling update directly and reads the particle arrays, with no picture
// involved. The 64 by 64 view is set after the base set-up.
class ParticleSimulationTest : public sgtest::SceneGraphTest {
protected:
    void SetUp() override {
        SceneGraphTest::SetUp();
        useView(64, 64);
    }
    // A gravity system with `total` particles and the given life, emitting
    // nothing by itself.
    static ParticleSystem* plain(int total, float life = 1.0f) {
        ParticleSystem* system = ParticleSystem::createWithTotalParticles(total);
        system->setLife(life);
        system->setDuration(ParticleSystem::DURATION_INFINITY);
        return system;
    }
};

// Draws are taken attribute by attribute, not particle by particle: three lives, then three x,
// three y, three reds and so on. The separate loops mirror that order; merging the x and y loops
// would pair the wrong draws with the wrong particles.
TEST_F(ParticleSimulationTest, DrawsFollowTheMultiplyAddGeneratorAttributeByAttribute) {
    ParticleSystem* s = plain(8);
    s->setPositionType(ParticleSystem::PositionType::GROUPED);
    s->setLife(2);
    s->setLifeVar(0.5f);
    s->setSourcePosition(Vec2(10, 20));
    s->setPosVar(Vec2(4, 8));
    s->setStartColor(Color4F(0.5f, 0.5f, 0.5f, 1));
    s->setStartColorVar(Color4F(0.25f, 0, 0, 0));
    s->setEndColor(Color4F(1, 0, 0, 0));
    s->setStartSize(10);
    s->setStartSizeVar(3);
    s->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);

    // Built after all setters and right before the emission, so that both start from the same
    // rand().
    Draws draws(1234);
    s->addParticles(3);
    ASSERT_EQ(s->getParticleCount(), 3u);
    const ParticleData& d = s->getParticleData();
    float ttl[3];
    for (int i = 0; i < 3; ++i) {
        // Life is 2 plus or minus 0.5 here and clamped at 0. The value is kept because the colour
        // change per second below divides by it.
        ttl[i] = std::max(0.0f, 2 + 0.5f * draws.next());
        EXPECT_FLOAT_EQ(d.timeToLive[i], ttl[i]) << i;
    }
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(d.posx[i], 10 + 4 * draws.next()) << i;
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(d.posy[i], 20 + 8 * draws.next()) << i;
    float red[3];
    for (int i = 0; i < 3; ++i) {
        red[i] = std::min(1.0f, std::max(0.0f, 0.5f + 0.25f * draws.next()));
        EXPECT_FLOAT_EQ(d.colorR[i], red[i]) << i;
    }
    // Green, blue, alpha and the four end channels each take a draw too.
    for (int k = 0; k < 7 * 3; ++k) draws.next();
    // The change per second is (end - start) / life, taken from the clamped start colour. It uses
    // no draw of its own; the next ones belong to the size.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(d.deltaColorR[i], (1 - red[i]) / ttl[i]) << i;
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(d.size[i], std::max(0.0f, 10 + 3 * draws.next())) << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d.deltaSize[i], 0.0f) << "constant size takes no draw";
}

// The counter holds emission time not yet spent. A rate of 64 over 0.5 s asks for 32 particles;
// with room for only 10, these use up 10 / 64 = 0.15625 s and 0.34375 s stay. At an endless rate a
// particle costs no time, so the full 0.5 s remains.
TEST_F(ParticleSimulationTest, EmissionCountsAndCounter) {
    struct Case {
        float rate;
        float dt;
        int total;
        unsigned int count;
        float counter;
    } cases[] = {
        {64, 0.5f, 100, 32, 0},
        {64, 0.5f, 10, 10, 0.34375f},
        {0, 0.5f, 10, 0, 0},
        // An endless rate (a life of 0 in a file) fills the room at once;
        // a rate that is not a number emits nothing. Neither reaches an
        // undefined integer conversion.
        {std::numeric_limits<float>::infinity(), 0.5f, 10, 10, 0.5f},
        {std::numeric_limits<float>::quiet_NaN(), 0.5f, 10, 0, 0},
    };
    for (const Case& c : cases) {
        // A life of 10 keeps deaths out of the counts, since the single step lasts 0.5 s.
        ParticleSystem* s = plain(c.total, 10);
        s->setEmissionRate(c.rate);
        s->update(c.dt);
        EXPECT_EQ(s->getParticleCount(), c.count) << c.rate << " " << c.total;
        EXPECT_FLOAT_EQ(s->getEmissionCounter(), c.counter) << c.rate << " " << c.total;
    }
}

TEST_F(ParticleSimulationTest, AddParticlesNeverWritesPastTheArrays) {
    ParticleSystem* s = plain(10);
    s->addParticles(-5);
    EXPECT_EQ(s->getParticleCount(), 10u) << "a negative count adds the free room";
    s->resetSystem();
    // resetSystem alone does not empty the arrays; the dead particles are dropped by this step,
    // even with a dt of 0.
    s->update(0);
    EXPECT_EQ(s->getParticleCount(), 0u);
    s->addParticles(4);
    // Only 6 slots are free after the 4 above, so the request for 1000 is cut to 6.
    s->addParticles(1000);
    EXPECT_EQ(s->getParticleCount(), 10u);

    // A plain system does not reallocate: raising the total keeps the
    // emission within the arrays it has (ASan watches the writes).
    ParticleSystem* raised = plain(10);
    raised->setTotalParticles(500);
    EXPECT_EQ(raised->getTotalParticles(), 500);
    raised->setEmissionRate(1000);
    // Each step asks for 1000 * 0.5 = 500 particles, within the raised total but far beyond the 10
    // slots that exist. With a life of 1 the particles also die and are replaced on the way.
    for (int i = 0; i < 5; ++i) raised->update(0.5f);
    EXPECT_EQ(raised->getParticleCount(), 10u);
    raised->addParticles(50);
    EXPECT_EQ(raised->getParticleCount(), 10u);

    // The pause must outlast the reset and hold for both ways in: the step's own emission, with
    // the rate still at 1000, and a direct addParticles.
    raised->pauseEmissions();
    raised->resetSystem();
    raised->update(0.1f);
    EXPECT_EQ(raised->getParticleCount(), 0u);
    raised->addParticles(3);
    EXPECT_EQ(raised->getParticleCount(), 0u) << "paused";
}

TEST_F(ParticleSimulationTest, DurationStopsAfterTheUpdateThatPassesIt) {
    ParticleSystem* s = plain(100, 10);
    s->setDuration(0.1f);
    s->setEmissionRate(100);
    // The first step ends at 0.06 s, within the duration of 0.1; the second ends at 0.12 s and
    // passes it. That second step still emits in full, as the stop is decided after the emission.
    s->update(0.06f);
    EXPECT_TRUE(s->isActive());
    const unsigned int first = s->getParticleCount();
    s->update(0.06f);
    EXPECT_GT(s->getParticleCount(), first) << "still emits in the update that passes the duration";
    EXPECT_FALSE(s->isActive());
    const unsigned int afterStop = s->getParticleCount();
    s->update(0.5f);
    EXPECT_EQ(s->getParticleCount(), afterStop) << "the rest live out their time";
    // Stopping clears the counter, so no saved-up time is left to come out as a burst.
    EXPECT_EQ(s->getEmissionCounter(), 0.0f);
}

TEST_F(ParticleSimulationTest, ConstantSizeRadiusAndRotationFollowingDirection) {
    ParticleSystem* sized = plain(4, 2);
    sized->setStartSize(8);
    sized->setStartSizeVar(4);
    sized->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    sized->addParticles(4);
    float born[4];
    // The sizes differ from 4 to 12, so each is recorded. The comparison afterwards is exact,
    // because a constant size has a change of exactly 0.
    for (int i = 0; i < 4; ++i) born[i] = sized->getParticleData().size[i];
    sized->update(0.5f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sized->getParticleData().size[i], born[i]);

    ParticleSystem* radius = plain(4, 2);
    radius->setEmitterMode(ParticleSystem::Mode::RADIUS);
    radius->setStartRadius(20);
    radius->setStartRadiusVar(5);
    radius->setEndRadius(ParticleSystem::START_RADIUS_EQUAL_TO_END_RADIUS);
    // The particles turn around the centre while their distance stays, so the positions change
    // even though the radii may not.
    radius->setRotatePerSecond(90);
    radius->addParticles(4);
    float radii[4];
    for (int i = 0; i < 4; ++i) radii[i] = radius->getParticleData().modeB.radius[i];
    radius->update(0.5f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(radius->getParticleData().modeB.radius[i], radii[i]);
        const float x = radius->getParticleData().posx[i], y = radius->getParticleData().posy[i];
        // Compared with the absolute value, because a radius may be negative while a distance
        // cannot.
        EXPECT_NEAR(std::sqrt(x * x + y * y), std::fabs(radii[i]), 1e-3f);
    }

    ParticleSystem* dir = plain(1, 2);
    dir->setAngle(90);
    dir->setSpeed(50);
    dir->setRotationIsDir(true);
    dir->addParticles(1);
    // The angle of flight counts counterclockwise and the particle's rotation clockwise, so flying
    // straight up at 90 gives a rotation of -90.
    EXPECT_NEAR(dir->getParticleData().rotation[0], -90.0f, 1e-3f);
}

TEST_F(ParticleSimulationTest, GravityAtTheOriginAndAtUnitDistance) {
    ParticleSystem* s = plain(2, 5);
    s->setPositionType(ParticleSystem::PositionType::GROUPED);
    s->setRadialAccel(100);
    s->setTangentialAccel(100);
    s->addParticles(2);
    // The accessor is const; the cast lets the test place particles by hand. `d` refers to the
    // live arrays, so after the update it shows the new velocities.
    ParticleData& d = const_cast<ParticleData&>(s->getParticleData());
    // A particle exactly at the origin has no direction to the centre. It must get no radial or
    // tangential push, where dividing by its length of 0 would give a value that is not a number.
    // The one at distance 1 gains 100 * 0.5 = 50 along each.
    d.posx[0] = 0, d.posy[0] = 0;
    d.posx[1] = 1, d.posy[1] = 0;
    for (int i = 0; i < 2; ++i) d.modeA.dirX[i] = d.modeA.dirY[i] = 0;
    s->update(0.5f);
    EXPECT_EQ(d.modeA.dirX[0], 0.0f);
    EXPECT_EQ(d.modeA.dirY[0], 0.0f);
    // Radial along (1, 0), tangential along (0, 1).
    EXPECT_FLOAT_EQ(d.modeA.dirX[1], 50.0f);
    EXPECT_FLOAT_EQ(d.modeA.dirY[1], 50.0f);
}

TEST_F(ParticleSimulationTest, YFlipMirrorsGravityOnBothAxesAndRadiusOnY) {
    // Emits one particle from a list and returns where it is after 0.25 s. The list names no
    // variances, so two runs differ only by the flip, although each uses other random numbers.
    // Both modes' keys are present, and emitterType picks which count.
    auto run = [](int flip, ParticleSystem::Mode mode) {
        ValueMap dict;
        dict["maxParticles"] = 1;
        dict["emitterType"] = static_cast<int>(mode);
        dict["particleLifespan"] = 5.0f;
        dict["angle"] = 45.0f;
        dict["speed"] = 40.0f;
        dict["gravityx"] = 3.0f;
        dict["gravityy"] = -7.0f;
        dict["maxRadius"] = 10.0f;
        dict["minRadius"] = 20.0f;
        dict["rotatePerSecond"] = 30.0f;
        dict["yCoordFlipped"] = flip;
        ParticleSystemQuad* s = ParticleSystemQuad::create(dict);
        // Zeroed after loading, because the list's life and count give a rate of their own and the
        // step would then emit as well.
        s->setEmissionRate(0);
        s->addParticles(1);
        s->update(0.25f);
        return Vec2(s->getParticleData().posx[0], s->getParticleData().posy[0]);
    };
    const Vec2 g = run(1, ParticleSystem::Mode::GRAVITY), gf = run(-1, ParticleSystem::Mode::GRAVITY);
    // In gravity mode the flip negates the whole offset, while in radius mode below only the
    // height changes sign.
    EXPECT_FLOAT_EQ(gf.x, -g.x);
    EXPECT_FLOAT_EQ(gf.y, -g.y);
    const Vec2 r = run(1, ParticleSystem::Mode::RADIUS), rf = run(-1, ParticleSystem::Mode::RADIUS);
    EXPECT_FLOAT_EQ(rf.x, r.x);
    EXPECT_FLOAT_EQ(rf.y, -r.y);
}

TEST_F(ParticleSimulationTest, ResetKillsLiveParticlesAtTheNextUpdate) {
    ParticleSystem* s = plain(20, 10);
    s->addParticles(5);
    // Marks the 5 particles as dead but leaves them in the arrays, so the update finds old and new
    // ones together: 8 * 0.25 = 2 new ones are added behind the 5, and exactly those 2 must
    // remain.
    s->resetSystem();
    s->setEmissionRate(8);
    s->update(0.25f);
    // The update's own emission comes first; the removal pass must not take
    // the new particles with the old (dead ones at the end of the arrays
    // are dropped, but never past the one being removed).
    EXPECT_EQ(s->getParticleCount(), 2u);
}

TEST_F(ParticleSimulationTest, RegistryAndAutoRemoveInABatch) {
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    // One loop makes the scene the running one. A system enters the registry when it joins a
    // running scene, so the list is still empty here and holds one entry once the batch gets its
    // child.
    director->mainLoop(0);
    EXPECT_TRUE(ParticleSystem::getAllParticleSystems().empty());

    ParticleBatchNode* batch = ParticleBatchNode::createWithTexture(nullptr, 10);
    scene->addChild(batch);
    ParticleSystemQuad* s = ParticleSystemQuad::createWithTotalParticles(4);
    s->setLife(0.1f);
    s->setAutoRemoveOnFinish(true);
    batch->addChild(s, 0, 1);
    ASSERT_EQ(ParticleSystem::getAllParticleSystems().size(), 1);
    s->addParticles(2);
    s->update(0.05f);
    ASSERT_EQ(s->getParticleCount(), 2u);
    // The total of 0.15 s passes the life of 0.1, so the last particle dies and the system removes
    // itself from its parent during this call. The checks afterwards ask the batch and the
    // registry and not `s`, which may be gone by then.
    s->update(0.1f);
    EXPECT_TRUE(batch->getChildren().empty()) << "the system left its batch";
    EXPECT_TRUE(ParticleSystem::getAllParticleSystems().empty());
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
}

// A list's particle count is a claim: past kMaxFileParticles it gets that
// many (and the emission rate they give); counts below it, and counts set
// from code, are kept.
TEST_F(ParticleSimulationTest, AListsClaimedCountIsCapped) {
    struct Case {
        int claimed;
        int kept;
    };
    // A count well below the cap, the cap itself, and 1 << 20 = 1048576 far above it. The middle
    // case shows that the cap is still allowed.
    for (const Case& c : {Case{500, 500}, Case{ParticleSystem::kMaxFileParticles, ParticleSystem::kMaxFileParticles},
                          Case{1 << 20, ParticleSystem::kMaxFileParticles}}) {
        ValueMap dict;
        dict["maxParticles"] = c.claimed;
        dict["particleLifespan"] = 2.0f;
        ParticleSystemQuad* s = ParticleSystemQuad::create(dict);
        ASSERT_NE(s, nullptr) << c.claimed;
        EXPECT_EQ(s->getTotalParticles(), c.kept) << c.claimed;
        // The rate must come from the count that was kept, not from the claimed one: 500 over a
        // life of 2 gives 250.
        EXPECT_FLOAT_EQ(s->getEmissionRate(), c.kept / 2.0f) << c.claimed;
    }
    ParticleSystemQuad* coded = ParticleSystemQuad::createWithTotalParticles(20000);
    ASSERT_NE(coded, nullptr);
    EXPECT_EQ(coded->getTotalParticles(), 20000);
}

}  // namespace
