// Quad, box and sphere renders on the recording GL table with no visiting
// camera (identity): the geometry they build and the commands they queue.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "RendererTestSupport.h"
#include "base/AutoreleasePool.h"
#include "particle3d/PUParticleSystem3D.h"
#include "particle3d/PURenderGeometry.h"
#include "platform/GLRecorder.h"

namespace cairn {
namespace purendergeometrytest {

class PURenderGeometryTest : public ::testing::Test {
protected:
    void SetUp() override {
        rec = std::make_unique<gl::Recorder>();
        pool = std::make_unique<AutoreleasePool>("particle render test");
        renderer = rendertest::makeRenderer();
        system = PUParticleSystem3D::create();
        system->retain();
        rec->clear();
    }
    void TearDown() override {
        system->release();
        renderer.reset();
        pool.reset();
        rec.reset();
        RenderState::finalize();
    }
    // Alive visual particles of the given size at the origin; the system
    // deletes them with its pool.
    std::vector<PUParticle3D*> addParticles(size_t n, float w = 2.0f, float h = 4.0f, float d = 1.0f) {
        std::vector<PUParticle3D*> out;
        for (size_t i = 0; i < n; ++i) {
            auto* p = new PUParticle3D();
            p->width = w;
            p->height = h;
            p->depth = d;
            system->getParticlePool().addFreeData(p);
            out.push_back(static_cast<PUParticle3D*>(system->getParticlePool().acquireData()));
        }
        return out;
    }
    // Index counts of the draws the renderer makes.
    std::vector<double> drawCounts() {
        rec->clear();
        renderer->render();
        std::vector<double> out;
        for (const auto& c : rec->calls())
            if (c.name == "glDrawElements") out.push_back(c.args[1]);
        return out;
    }

    std::unique_ptr<gl::Recorder> rec;
    std::unique_ptr<AutoreleasePool> pool;
    std::unique_ptr<Renderer> renderer;
    PUParticleSystem3D* system = nullptr;
};

void expectNear(const Vec3& got, const Vec3& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

void expectNear(const Vec2& got, const Vec2& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
}

TEST_F(PURenderGeometryTest, PointQuadCornersIndicesAndOneCommand) {
    addParticles(1);
    auto* r = PUParticle3DQuadRender::create();
    r->render(renderer.get(), Mat4::IDENTITY, system);
    ASSERT_EQ(r->getVertices().size(), 4u);
    const Vec3 want[4] = {{-1, -2, 0}, {1, -2, 0}, {-1, 2, 0}, {1, 2, 0}};
    for (int i = 0; i < 4; ++i) expectNear(r->getVertices()[i].position, want[i], "corner " + std::to_string(i));
    EXPECT_EQ(r->getIndices(), (std::vector<unsigned short>{0, 1, 3, 0, 3, 2}));
    EXPECT_EQ(drawCounts(), std::vector<double>{6});
}

TEST_F(PURenderGeometryTest, EachOriginPlacesThePositionOnItsPoint) {
    // Where the particle's position lands on the 2 x 4 quad, as (x, y) of the
    // quad's lower-left corner.
    const struct {
        int origin;
        Vec3 lowerLeft;
    } cases[] = {{0, {0, -4, 0}},  {1, {-1, -4, 0}}, {2, {-2, -4, 0}}, {3, {0, -2, 0}}, {4, {-1, -2, 0}},
                 {5, {-2, -2, 0}}, {6, {0, 0, 0}},   {7, {-1, 0, 0}},  {8, {-2, 0, 0}}, {42, {0, -4, 0}}};
    addParticles(1);
    for (const auto& c : cases) {
        auto* r = PUParticle3DQuadRender::create();
        r->setBillboardOrigin(c.origin);
        r->render(renderer.get(), Mat4::IDENTITY, system);
        expectNear(r->getVertices()[0].position, c.lowerLeft, "origin " + std::to_string(c.origin));
    }
}

TEST_F(PURenderGeometryTest, OrientedAndPerpendicularAxes) {
    // The (+R, +U) corner of a 2 x 4 quad at the origin.
    const struct {
        int type;
        Vec3 common;     // common direction
        Vec3 direction;  // the particle's
        Vec3 corner3;
    } cases[] = {
        {PUParticle3DQuadRender::ORIENTED_COMMON, {1, 0, 0}, {0, 0, 0}, {2, -1, 0}},
        {PUParticle3DQuadRender::ORIENTED_SELF, {0, 0, 1}, {1, 0, 0}, {2, -1, 0}},
        {PUParticle3DQuadRender::PERPENDICULAR_COMMON, {1, 0, 0}, {0, 0, 0}, {0, 2, -1}},
        {PUParticle3DQuadRender::PERPENDICULAR_SELF, {0, 0, 1}, {0, 0, 1}, {1, 2, 0}},
        {PUParticle3DQuadRender::PERPENDICULAR_SELF, {0, 0, 1}, {1, 0, 0}, {0, 2, -1}},
    };
    auto ps = addParticles(1);
    for (const auto& c : cases) {
        ps[0]->direction = c.direction;
        auto* r = PUParticle3DQuadRender::create();
        r->setBillboardType(c.type);
        r->setCommonDirection(c.common);
        r->render(renderer.get(), Mat4::IDENTITY, system);
        expectNear(r->getVertices()[3].position, c.corner3, "type " + std::to_string(c.type));
    }
}

TEST_F(PURenderGeometryTest, TextureCellsOfATwoByTwoGrid) {
    const struct {
        unsigned short cell;
        Vec2 min, max;
    } cases[] = {{0, {0, 0.5f}, {0.5f, 1}}, {1, {0.5f, 0.5f}, {1, 1}}, {2, {0, 0}, {0.5f, 0.5f}}, {3, {0.5f, 0}, {1, 0.5f}}};
    auto ps = addParticles(1);
    auto* r = PUParticle3DQuadRender::create();
    r->setTextureCoordsRows(2);
    r->setTextureCoordsColumns(2);
    for (const auto& c : cases) {
        ps[0]->currentTextureCell = c.cell;
        r->render(renderer.get(), Mat4::IDENTITY, system);
        const std::string what = "cell " + std::to_string(c.cell);
        expectNear(ps[0]->texCoordMin, c.min, what);
        expectNear(ps[0]->texCoordMax, c.max, what);
        expectNear(r->getVertices()[3].uv, c.max, what);
    }
}

TEST_F(PURenderGeometryTest, ZeroRowsOrColumnsCountAsOne) {
    auto ps = addParticles(1);
    ps[0]->currentTextureCell = 5;
    auto* r = PUParticle3DQuadRender::create();
    r->setTextureCoordsRows(0);
    r->setTextureCoordsColumns(0);
    EXPECT_EQ(r->getTextureCoordsRows(), 1);
    EXPECT_EQ(r->getTextureCoordsColumns(), 1);
    r->render(renderer.get(), Mat4::IDENTITY, system);
    for (const auto& v : r->getVertices()) {
        EXPECT_TRUE(std::isfinite(v.uv.x) && std::isfinite(v.uv.y));
    }
}

TEST_F(PURenderGeometryTest, RotationTurnsTextureOrVertices) {
    auto ps = addParticles(1, 2.0f, 2.0f);
    ps[0]->planeRotation = static_cast<float>(M_PI) / 2.0f;
    auto* byTexture = PUParticle3DQuadRender::create();
    byTexture->render(renderer.get(), Mat4::IDENTITY, system);
    // The texture turns about its centre; the corners stay.
    expectNear(byTexture->getVertices()[0].position, {-1, -1, 0}, "texture rotation keeps corner");
    expectNear(byTexture->getVertices()[0].uv, {0, 1}, "texture rotation turns uv");

    auto* byVertex = PUParticle3DQuadRender::create();
    byVertex->setRotationType(PUParticle3DQuadRender::VERTEX);
    byVertex->render(renderer.get(), Mat4::IDENTITY, system);
    // Turned by a quarter about +z the other way: (-1, -1) goes to (-1, 1).
    expectNear(byVertex->getVertices()[0].position, {-1, 1, 0}, "vertex rotation turns corner");
    expectNear(byVertex->getVertices()[0].uv, {0, 0}, "vertex rotation keeps uv");
}

TEST_F(PURenderGeometryTest, PerpendicularTypesDrawBothSides) {
    auto* r = PUParticle3DQuadRender::create();
    EXPECT_TRUE(r->getEntityStateBlock()->isCullFace());
    r->setBillboardType(PUParticle3DQuadRender::PERPENDICULAR_SELF);
    EXPECT_FALSE(r->getEntityStateBlock()->isCullFace());
    r->setBillboardType(PUParticle3DQuadRender::POINT);
    EXPECT_TRUE(r->getEntityStateBlock()->isCullFace());
}

TEST_F(PURenderGeometryTest, BoxVertexZeroAndSphereCounts) {
    addParticles(1, 2.0f, 2.0f, 2.0f);
    auto* box = PUParticle3DBoxRender::create();
    box->render(renderer.get(), Mat4::IDENTITY, system);
    ASSERT_EQ(box->getVertices().size(), 8u);
    EXPECT_EQ(box->getIndices().size(), 36u);
    expectNear(box->getVertices()[0].position, {-1, -1, 1}, "box vertex 0");
    expectNear(box->getVertices()[0].uv, {0, 0.75f}, "box uv 0");

    auto* sphere = PUSphereRender::create();
    sphere->render(renderer.get(), Mat4::IDENTITY, system);
    EXPECT_EQ(sphere->getVertices().size(), 289u);
    EXPECT_EQ(sphere->getIndices().size(), 1632u);
    // The north pole of a sphere of width 2 is one unit up.
    expectNear(sphere->getVertices()[0].position, {0, 1, 0}, "sphere pole");
}

TEST_F(PURenderGeometryTest, CloneKeepsTextureFileAndSettings) {
    auto* q = PUParticle3DQuadRender::create("missing-texture.png");
    q->setBillboardType(PUParticle3DQuadRender::PERPENDICULAR_COMMON);
    q->setTextureCoordsRows(4);
    auto* c = static_cast<PUParticle3DQuadRender*>(q->clone());
    EXPECT_EQ(c->getTextureFile(), "missing-texture.png");
    EXPECT_EQ(c->getBillboardType(), PUParticle3DQuadRender::PERPENDICULAR_COMMON);
    EXPECT_FALSE(c->getEntityStateBlock()->isCullFace());
    EXPECT_EQ(c->getTextureCoordsRows(), 4);
    // The texture could not be loaded: the colour program draws.
    EXPECT_EQ(c->getTexture(), nullptr);
    EXPECT_EQ(static_cast<PUParticle3DEntityRender*>(PUParticle3DBoxRender::create("b.png")->clone())->getTextureFile(),
              "b.png");
    EXPECT_EQ(static_cast<PUParticle3DEntityRender*>(PUSphereRender::create("s.png")->clone())->getTextureFile(), "s.png");
}

TEST_F(PURenderGeometryTest, NothingQueuedWithoutAliveOrVisible) {
    auto* r = PUParticle3DQuadRender::create();
    r->render(renderer.get(), Mat4::IDENTITY, system);
    EXPECT_EQ(r->getCommandCount(), 0u);
    addParticles(1);
    r->notifyStop();
    r->render(renderer.get(), Mat4::IDENTITY, system);
    EXPECT_EQ(r->getCommandCount(), 0u);
    EXPECT_TRUE(drawCounts().empty());
}

TEST_F(PURenderGeometryTest, ManyParticlesSplitIntoCommandsOfAtMost65536Vertices) {
    // 20,000 quads need 80,000 vertices: two commands, the second counting
    // its indices from its own first vertex.
    const struct {
        const char* name;
        PUParticle3DEntityRender* render;
        size_t particles;
        std::vector<double> draws;
    } cases[] = {
        {"quad", PUParticle3DQuadRender::create(), 20000, {16384 * 6, 3616 * 6}},
        {"box", PUParticle3DBoxRender::create(), 9000, {8192 * 36, 808 * 36}},
        {"sphere", PUSphereRender::create(), 230, {226 * 1632, 4 * 1632}},
    };
    for (const auto& c : cases) {
        system->getParticlePool().deleteAllData();
        system->setParticleQuota(static_cast<unsigned int>(c.particles));
        addParticles(c.particles, 1.0f, 1.0f, 1.0f);
        c.render->render(renderer.get(), Mat4::IDENTITY, system);
        EXPECT_EQ(drawCounts(), c.draws) << c.name;
        unsigned short maxIndex = 0;
        for (unsigned short i : c.render->getIndices()) maxIndex = std::max(maxIndex, i);
        const size_t perParticle = c.render->getVertices().size() / c.particles;
        EXPECT_LT(maxIndex, (65536 / perParticle) * perParticle) << c.name;
    }
}

TEST_F(PURenderGeometryTest, BuffersGrowPastTheQuotaOfTheFirstDraw) {
    system->setParticleQuota(2);
    addParticles(2);
    auto* r = PUParticle3DQuadRender::create();
    r->render(renderer.get(), Mat4::IDENTITY, system);
    EXPECT_EQ(drawCounts(), std::vector<double>{12});
    addParticles(3);
    rec->clear();
    r->render(renderer.get(), Mat4::IDENTITY, system);
    // New buffers of five quads: the draw has every vertex it indexes.
    bool sized = false;
    for (const auto& c : rec->calls())
        if (c.name == "glBufferData" && c.args[1] == 5 * 4 * 36.0) sized = true;
    EXPECT_TRUE(sized);
    EXPECT_EQ(drawCounts(), std::vector<double>{30});
}

TEST_F(PURenderGeometryTest, ModelRenderStopsDrawingWithoutModels) {
    addParticles(1);
    auto* r = PUParticle3DModelRender::create("tree.c3b", "bark.png");
    EXPECT_TRUE(r->isIgnoresParentRotation());
    r->render(renderer.get(), Mat4::IDENTITY, system);
    EXPECT_FALSE(r->isVisible());
    EXPECT_TRUE(drawCounts().empty());
}

}  // namespace purendergeometrytest
}  // namespace cairn
