// The model render on the recording GL table with no visiting camera: the
// models it builds from a cube file, where each particle places its model,
// the colour it gives it, and a file that does not load.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "RendererTestSupport.h"
#include "3d/Sprite3D.h"
#include "3d/Sprite3DCache.h"
#include "3d/Sprite3DMaterial.h"
#include "TestSupport.h"
#include "base/AutoreleasePool.h"
#include "base/Quaternion.h"
#include "particle3d/PUParticleSystem3D.h"
#include "particle3d/PURenderGeometry.h"
#include "platform/GLRecorder.h"

namespace cairn {
namespace pumodelrendertest {

// A 2 x 2 x 2 cube.
std::string cube() { return test::fixturePath("3d/cube.c3b"); }

class PUModelRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        rec = std::make_unique<gl::Recorder>();
        pool = std::make_unique<AutoreleasePool>("particle model render test");
        renderer = rendertest::makeRenderer();
        system = PUParticleSystem3D::create();
        system->retain();
        rec->clear();
    }
    void TearDown() override {
        system->release();
        renderer.reset();
        pool.reset();
        Sprite3DCache::destroyInstance();
        Sprite3DMaterial::releaseBuiltInMaterial();
        rec.reset();
        RenderState::finalize();
    }
    std::vector<PUParticle3D*> addParticles(size_t n) {
        std::vector<PUParticle3D*> out;
        for (size_t i = 0; i < n; ++i) {
            auto* p = new PUParticle3D();
            p->width = p->height = p->depth = 2.0f;
            system->getParticlePool().addFreeData(p);
            out.push_back(static_cast<PUParticle3D*>(system->getParticlePool().acquireData()));
        }
        return out;
    }
    size_t draws() {
        rec->clear();
        renderer->render();
        return rec->count("glDrawElements");
    }
    std::unique_ptr<gl::Recorder> rec;
    std::unique_ptr<AutoreleasePool> pool;
    std::unique_ptr<Renderer> renderer;
    PUParticleSystem3D* system = nullptr;
};

Vec3 puModelRenderTestPoint(const Mat4& m, const Vec3& p) {
    Vec3 out;
    m.transformVector(p.x, p.y, p.z, 1.0f, &out);
    return out;
}

TEST_F(PUModelRenderTest, ModelsUpToTheQuotaAndOneDrawPerAliveParticle) {
    // Three models for a quota of three; two alive particles draw two; a
    // fourth particle past the models is not drawn.
    system->setParticleQuota(3);
    system->setCameraMask(2, false);
    auto ps = addParticles(2);
    auto* r = PUParticle3DModelRender::create(cube());
    r->render(renderer.get(), Mat4::IDENTITY, system);
    ASSERT_EQ(r->getModels().size(), 3u);
    EXPECT_EQ(r->getModels()[0]->getCameraMask(), 2);
    EXPECT_EQ(draws(), 2u);

    addParticles(2);
    r->render(renderer.get(), Mat4::IDENTITY, system);
    EXPECT_EQ(r->getModels().size(), 3u);
    EXPECT_EQ(draws(), 3u);

    // Reset drops the models; the next frame builds them again.
    r->reset();
    EXPECT_TRUE(r->getModels().empty());
    r->render(renderer.get(), Mat4::IDENTITY, system);
    EXPECT_EQ(r->getModels().size(), 3u);
    EXPECT_EQ(draws(), 3u);
}

TEST_F(PUModelRenderTest, ParticlePlacesItsModel) {
    // Where the model's own origin lands: scaled by size / model size (the
    // cube is 2 on every axis), turned by the system's rotation times the
    // particle's, then moved to the particle's position. The system's
    // translation is not applied (positions are already in world space).
    const Vec3 z(0, 0, 1);
    const float quarter = static_cast<float>(M_PI) / 2.0f;
    Mat4 turnedAndMoved;
    Mat4::createRotation(z, quarter, &turnedAndMoved);
    turnedAndMoved.m[12] = 100.0f;
    const struct {
        const char* what;
        Mat4 transform;
        Quaternion orientation;
        Vec3 size, position;
        Vec3 (*expect)(const Vec3& local);
    } cases[] = {
        {"identity", Mat4::IDENTITY, Quaternion(), {2, 2, 2}, {0, 0, 0}, [](const Vec3& l) { return l; }},
        {"scaled and moved", Mat4::IDENTITY, Quaternion(), {4, 2, 6}, {10, 20, 30},
         [](const Vec3& l) { return Vec3(2 * l.x + 10, l.y + 20, 3 * l.z + 30); }},
        {"particle turned", Mat4::IDENTITY, Quaternion(z, quarter), {2, 2, 2}, {0, 0, 0},
         [](const Vec3& l) { return Vec3(-l.y, l.x, l.z); }},
        {"system turned", turnedAndMoved, Quaternion(), {2, 2, 2}, {1, 0, 0},
         [](const Vec3& l) { return Vec3(-l.y + 1, l.x, l.z); }},
    };
    system->setParticleQuota(1);
    auto ps = addParticles(1);
    for (const auto& c : cases) {
        ps[0]->orientation = c.orientation;
        ps[0]->width = c.size.x;
        ps[0]->height = c.size.y;
        ps[0]->depth = c.size.z;
        ps[0]->position = c.position;
        auto* r = PUParticle3DModelRender::create(cube());
        r->render(renderer.get(), c.transform, system);
        ASSERT_EQ(r->getModels().size(), 1u) << c.what;
        Sprite3D* model = r->getModels()[0];
        const Vec3 local = puModelRenderTestPoint(model->getNodeToParentTransform(), Vec3(0, 0, 0));
        const Vec3 got = puModelRenderTestPoint(model->getModelViewTransform(), Vec3(0, 0, 0));
        const Vec3 want = c.expect(local);
        EXPECT_NEAR(got.x, want.x, 1e-4f) << c.what;
        EXPECT_NEAR(got.y, want.y, 1e-4f) << c.what;
        EXPECT_NEAR(got.z, want.z, 1e-4f) << c.what;
        renderer->render();
    }
}

TEST_F(PUModelRenderTest, FlatModelTakesTheParticleSizeOnItsFlatAxis) {
    // A triangle in the z = 0 plane: 2 x 2 x 0. Dividing by its depth would
    // make the transform infinite; the particle's depth is taken as it is.
    test::TempDir dir;
    ASSERT_TRUE(dir.write("flat.obj", "v 0 0 0\nv 2 0 0\nv 0 2 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n"));
    system->setParticleQuota(1);
    auto ps = addParticles(1);
    ps[0]->width = 4.0f;
    ps[0]->depth = 5.0f;
    auto* r = PUParticle3DModelRender::create(dir.file("flat.obj"));
    r->render(renderer.get(), Mat4::IDENTITY, system);
    ASSERT_EQ(r->getModels().size(), 1u);
    const Mat4& mv = r->getModels()[0]->getModelViewTransform();
    for (float v : mv.m) EXPECT_TRUE(std::isfinite(v));
    const Vec3 x = puModelRenderTestPoint(mv, Vec3(1, 0, 0)) - puModelRenderTestPoint(mv, Vec3(0, 0, 0));
    const Vec3 z = puModelRenderTestPoint(mv, Vec3(0, 0, 1)) - puModelRenderTestPoint(mv, Vec3(0, 0, 0));
    EXPECT_NEAR(x.x, 2.0f, 1e-4f);
    EXPECT_NEAR(z.z, 5.0f, 1e-4f);
    EXPECT_EQ(draws(), 1u);
}

TEST_F(PUModelRenderTest, ColourAndOpacityClampToBytes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        Vec4 color;
        Color3B rgb;
        uint8_t opacity;
    } cases[] = {
        {{1, 0.5f, 0, 0.25f}, {255, 127, 0}, 63},
        {{2, -1, nan, 300}, {255, 0, 0}, 255},
    };
    system->setParticleQuota(1);
    auto ps = addParticles(1);
    auto* r = PUParticle3DModelRender::create(cube());
    for (const auto& c : cases) {
        ps[0]->color = c.color;
        r->render(renderer.get(), Mat4::IDENTITY, system);
        ASSERT_EQ(r->getModels().size(), 1u);
        const Color3B got = r->getModels()[0]->getColor();
        EXPECT_EQ(got.r, c.rgb.r);
        EXPECT_EQ(got.g, c.rgb.g);
        EXPECT_EQ(got.b, c.rgb.b);
        EXPECT_EQ(r->getModels()[0]->getOpacity(), c.opacity);
        renderer->render();
    }
}

TEST_F(PUModelRenderTest, ModelThatDoesNotLoadStopsDrawingForGood) {
    system->setParticleQuota(4);
    addParticles(2);
    auto* r = PUParticle3DModelRender::create(test::fixturePath("3d/missing.c3b"));
    for (int frame = 0; frame < 2; ++frame) {
        r->render(renderer.get(), Mat4::IDENTITY, system);
        EXPECT_FALSE(r->isVisible());
        EXPECT_TRUE(r->getModels().empty());
        EXPECT_EQ(draws(), 0u);
    }
}

}  // namespace pumodelrendertest
}  // namespace cairn
