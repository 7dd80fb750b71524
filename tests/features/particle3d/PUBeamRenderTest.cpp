// Beam renders: the spline from the system to each particle, the jitter
// points, and the bindings of particles across prepare and unprepare.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "RendererTestSupport.h"
#include "TestSupport.h"
#include "base/AutoreleasePool.h"
#include "particle3d/PUBeamRender.h"
#include "platform/GLRecorder.h"

namespace cairn {
namespace pubeamrendertest {

// Runs a real beam render against a recorded GL. Each test builds its beam with prepared(), binds
// particles to it with emit(), and then drives updateRender() and render() by hand, so no time
// passes except the steps a test asks for.
class PUBeamRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        rec = std::make_unique<gl::Recorder>();
        renderer = rendertest::makeRenderer();
        system = PUParticleSystem3D::create();
        // Pairs with the release in TearDown, so the fixture holds its own reference for the whole
        // test, whatever the pool does.
        system->retain();
        system->setParticleQuota(2);
        // Fixes the rand() sequence, so that anything drawn from it repeats from run to run.
        srand(7);
    }
    void TearDown() override {
        // The system goes while the renderer and the pool still exist, and the recorder is reset
        // last of the four, so it is still there while the others are destroyed.
        system->release();
        renderer.reset();
        pool.reset();
        rec.reset();
        RenderState::finalize();
    }
    // All settings go in before prepare(). The chain length of 4 set here is the bound of the
    // loops over chain elements in the tests.
    PUBeamRender* prepared(size_t segments, bool jump) {
        auto* beam = PUBeamRender::create();
        beam->setNumberOfSegments(segments);
        beam->setJump(jump);
        beam->setMaxChainElements(4);
        system->setRender(beam);
        beam->prepare();
        return beam;
    }
    PUParticle3D* emit(PUBeamRender* beam, const Vec3& at) {
        auto* p = new PUParticle3D();
        system->getParticlePool().addFreeData(p);
        // The test goes on with what the pool hands out, not with p. The position is set before
        // particleEmitted(), so the beam never sees the particle elsewhere.
        auto* q = static_cast<PUParticle3D*>(system->getParticlePool().acquireData());
        q->position = at;
        beam->particleEmitted(system, q);
        return q;
    }
    std::unique_ptr<gl::Recorder> rec;
    // Initialised with the fixture itself, before SetUp runs, so a pool is in place when create()
    // is called there.
    std::unique_ptr<AutoreleasePool> pool = std::make_unique<AutoreleasePool>("beam test");
    std::unique_ptr<Renderer> renderer;
    PUParticleSystem3D* system = nullptr;
};

TEST_F(PUBeamRenderTest, ZeroSegmentsRunStraightToTheParticle) {
    PUBeamRender* beam = prepared(0, false);
    PUParticle3D* p = emit(beam, Vec3(8, 0, 0));
    beam->updateRender(p, 0.5f, true);
    beam->render(renderer.get(), Mat4::IDENTITY, system);
    auto* data = static_cast<PUParticle3DBeamVisualData*>(p->renderData);
    ASSERT_NE(data, nullptr);
    // Every element on the line from the system to the particle, in order,
    // the last one short of it.
    float lastX = -1.0f;
    // lastX starts at -1 so that the first element, at x 0, passes the strict comparison. After
    // that two elements at the same place would fail.
    for (size_t j = 0; j < 4; ++j) {
        const Vec3 at = beam->getBillboardChain()->getElement(data->chainIndex, j).position;
        EXPECT_EQ(at.y, 0.0f);
        EXPECT_EQ(at.z, 0.0f);
        EXPECT_GT(at.x, lastX) << j;
        EXPECT_LT(at.x, 8.0f) << j;
        lastX = at.x;
    }
    EXPECT_EQ(beam->getBillboardChain()->getElement(data->chainIndex, 0).position, Vec3(0, 0, 0));
}

TEST_F(PUBeamRenderTest, JumpingPointsChangeOncePerInterval) {
    PUBeamRender* beam = prepared(2, true);
    PUParticle3D* p = emit(beam, Vec3(10, 0, 0));
    // Read straight after emission: the binding is made by particleEmitted(), not by the first
    // update.
    auto* data = static_cast<PUParticle3DBeamVisualData*>(p->renderData);
    beam->updateRender(p, 0.01f, true);
    const Vec3 first = data->half[0];
    EXPECT_EQ(first, data->destinationHalf[0]);
    beam->updateRender(p, 0.01f, true);  // inside the interval
    EXPECT_EQ(data->half[0], first);

    // Takes the place of the first beam as the render of the same system, so p and data are not
    // touched from here on.
    PUBeamRender* glide = prepared(2, false);
    PUParticle3D* q = emit(glide, Vec3(10, 0, 0));
    auto* d = static_cast<PUParticle3DBeamVisualData*>(q->renderData);
    glide->updateRender(q, 0.25f, true);
    // A quarter of the way from the origin to the destination.
    EXPECT_NEAR(d->half[0].x, d->destinationHalf[0].x * 0.25f, 1e-4f);
}

TEST_F(PUBeamRenderTest, SegmentsPastTheArraysAreCut) {
    test::LogCapture log;
    PUBeamRender* beam = PUBeamRender::create();
    beam->setNumberOfSegments(250);
    EXPECT_EQ(beam->getNumberOfSegments(), PUParticle3DBeamVisualData::MAX_SEGMENTS);
    EXPECT_TRUE(log.contains("cut to 100"));
}

TEST_F(PUBeamRenderTest, UnprepareDropsBindingsAndExpiryLeavesZeroWidth) {
    PUBeamRender* beam = prepared(1, false);
    PUParticle3D* a = emit(beam, Vec3(1, 0, 0));
    PUParticle3D* b = emit(beam, Vec3(2, 0, 0));
    auto* dataB = static_cast<PUParticle3DBeamVisualData*>(b->renderData);
    // dataB was fetched first because expiry clears b->renderData. Its chainIndex is still read
    // below, so the visual data has to outlive the binding.
    beam->particleExpired(system, b);
    EXPECT_EQ(b->renderData, nullptr);
    for (size_t j = 0; j < 4; ++j) EXPECT_EQ(beam->getBillboardChain()->getElement(dataB->chainIndex, j).width, 0.0f);
    beam->unPrepare();
    EXPECT_EQ(a->renderData, nullptr);
    beam->prepare();
    // The same particle is bound a second time, which only works if unPrepare() left nothing of
    // the old binding on it.
    beam->particleEmitted(system, a);
    beam->updateRender(a, 0.1f, true);
    beam->render(renderer.get(), Mat4::IDENTITY, system);
    EXPECT_NE(a->renderData, nullptr);
}

}  // namespace pubeamrendertest
}  // namespace cairn
