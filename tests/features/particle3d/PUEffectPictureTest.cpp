// Particle-script effects run for a fixed number of fixed-time frames, with
// both random sources seeded, and compared against reviewed pictures: the
// billboard, ribbon-trail and beam renders as a game draws them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/ccRandom.h"
#include "particle3d/PUBeamRender.h"
#include "particle3d/PUParticleSystem3D.h"
#include "particle3d/PURibbonTrail.h"
#include "renderer/TextureCache.h"
#include "LayerTestSupport.h"

namespace cairn {
namespace pueffectpicturetest {

constexpr int kPUEffectPictureSize = 128;

class PUEffectPictureTest : public layertest::PixelSceneTest {
protected:
    int surfaceWidth() const override { return kPUEffectPictureSize; }
    int surfaceHeight() const override { return kPUEffectPictureSize; }
    void SetUp() override {
        layertest::PixelSceneTest::SetUp();
        // A perspective camera over the middle of the surface: z = 0 is still
        // one point per pixel, and chains have an eye to turn towards.
        director->setProjection(Director::Projection::_3D);
    }
    void TearDown() override {
        TextureCache::getInstance()->removeAllTextures();
        layertest::PixelSceneTest::TearDown();
    }

    // The effect of `script` at `position`, started and run for `frames`
    // frames of `dt` seconds; the picture of the last frame.
    test::Pixels run(const char* script, const Vec3& position, int frames, float dt,
                     PUParticleSystem3D** started = nullptr) {
        RandomHelper::getEngine().seed(91);
        std::srand(91);
        PUParticleSystem3D* system =
            PUParticleSystem3D::create(test::fixturePath(std::string("particle3d/effects/scripts/") + script));
        EXPECT_NE(system, nullptr) << script;
        if (!system) return test::Pixels();
        system->setPosition3D(position);
        system->startParticleSystem();
        if (started) *started = system;
        test::Pixels pixels = render(system);
        for (int i = 0; i < frames; ++i) pixels = frame(dt);
        return pixels;
    }
};

// Which reviewed picture each effect must match, and how it is run.
TEST_F(PUEffectPictureTest, EffectsMatchTheirPictures) {
    const struct {
        const char* script;
        const char* golden;
        Vec3 position;
        int frames;
    } cases[] = {
        // Quads rising from a point, each showing one random cell of the
        // 2x2 atlas upright, its white mark top left.
        {"picture_billboards.pu", "particle3d_billboards", Vec3(64, 20, 0), 60},
        // Orange ribbons behind particles thrown up and bent down, dimming
        // towards their tails.
        {"picture_ribbon.pu", "particle3d_ribbon_trail", Vec3(64, 10, 0), 45},
        // Jagged blue beams from the system to each particle.
        {"picture_beam.pu", "particle3d_beam", Vec3(64, 10, 0), 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const test::Pixels pixels = run(c.script, c.position, c.frames, 1.0f / 30.0f);
        ASSERT_EQ(pixels.width, kPUEffectPictureSize);
        EXPECT_TRUE(test::matchesGolden(c.golden, pixels));
    }
}

// The particle programs draw world positions, so chains laid relative to a
// system (or to its parent) land away from their particles unless the system
// stands at the origin.
TEST_F(PUEffectPictureTest, ChainsFollowParticlesOfASystemAwayFromTheOrigin) {
    const Vec3 at(64, 10, 0);
    PUParticleSystem3D* system = nullptr;
    run("picture_ribbon.pu", at, 20, 1.0f / 30.0f, &system);
    ASSERT_NE(system, nullptr);
    auto* technique = static_cast<PUParticleSystem3D*>(system->getChildren().at(0));
    auto* ribbon = dynamic_cast<PURibbonTrailRender*>(technique->getRender());
    ASSERT_TRUE(ribbon && ribbon->getTrail());
    int trails = 0;
    for (Particle3D* base : technique->getParticlePool().getActiveDataList()) {
        auto* p = static_cast<PUParticle3D*>(base);
        auto* data = static_cast<PURibbonTrailVisualData*>(p->renderData);
        ASSERT_NE(data, nullptr);
        const size_t chain = ribbon->getTrail()->getChainIndexOf(data->node);
        // The head trails the particle by at most one frame of its flight.
        EXPECT_LT(ribbon->getTrail()->getElement(chain, 0).position.distance(p->position), 4.0f);
        ++trails;
    }
    EXPECT_GT(trails, 0);

    run("picture_beam.pu", at, 20, 1.0f / 30.0f, &system);
    ASSERT_NE(system, nullptr);
    technique = static_cast<PUParticleSystem3D*>(system->getChildren().at(0));
    auto* beam = dynamic_cast<PUBeamRender*>(technique->getRender());
    ASSERT_TRUE(beam && beam->getBillboardChain());
    int beams = 0;
    for (Particle3D* base : technique->getParticlePool().getActiveDataList()) {
        auto* data = static_cast<PUParticle3DBeamVisualData*>(static_cast<PUParticle3D*>(base)->renderData);
        if (!data) continue;
        EXPECT_EQ(beam->getBillboardChain()->getElement(data->chainIndex, 0).position, at);
        ++beams;
    }
    EXPECT_GT(beams, 0);
}

}  // namespace pueffectpicturetest
}  // namespace cairn
