// Particle renders drawn through a running scene into a real GL surface.
#include <gtest/gtest.h>

#include "particle3d/PUParticleSystem3D.h"
#include "particle3d/PURenderGeometry.h"
#include "LayerTestSupport.h"

namespace cairn {
namespace purenderpicturetest {

constexpr int kPURenderPictureWidth = 200;
constexpr int kPURenderPictureHeight = 100;

class PURenderPictureTest : public layertest::PixelSceneTest {
protected:
    int surfaceWidth() const override { return kPURenderPictureWidth; }
    int surfaceHeight() const override { return kPURenderPictureHeight; }
};

TEST_F(PURenderPictureTest, TwentyThousandQuadsLightEveryPixel) {
    // One white 1 x 1 quad per pixel, its lower-left corner on the pixel:
    // more quads than 16-bit indices reach in one draw, so a quad the render
    // loses leaves a black pixel.
    const int count = kPURenderPictureWidth * kPURenderPictureHeight;
    PUParticleSystem3D* system = PUParticleSystem3D::create();
    system->setParticleQuota(static_cast<unsigned int>(count));
    for (int i = 0; i < count; ++i) {
        auto* p = new PUParticle3D();
        p->width = p->height = 1.0f;
        p->position = Vec3(static_cast<float>(i % kPURenderPictureWidth), static_cast<float>(i / kPURenderPictureWidth), 0);
        system->getParticlePool().addFreeData(p);
        system->getParticlePool().acquireData();
    }
    auto* quads = PUParticle3DQuadRender::create();
    quads->setBillboardOrigin(PUParticle3DQuadRender::BOTTOM_LEFT);
    system->setRender(quads);
    const test::Pixels pixels = render(system);
    int lit = 0, firstDark = -1;
    for (int y = 0; y < kPURenderPictureHeight; ++y)
        for (int x = 0; x < kPURenderPictureWidth; ++x) {
            if (at(pixels, x, y).r > 200)
                ++lit;
            else if (firstDark < 0)
                firstDark = y * kPURenderPictureWidth + x;
        }
    EXPECT_EQ(lit, count) << "first dark pixel (as a particle number): " << firstDark;
}

}  // namespace purenderpicturetest
}  // namespace cairn
