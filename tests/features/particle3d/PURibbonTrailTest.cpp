// Ribbon trails: chains handed to nodes, elements laid down a fixed length
// apart, fading, and the render that gives each particle its trail.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RendererTestSupport.h"
#include "base/AutoreleasePool.h"
#include "particle3d/PURibbonTrail.h"
#include "platform/GLRecorder.h"
#include "scene2d/Node.h"

namespace cairn {
namespace puribbontrailtest {

class PURibbonTrailTest : public ::testing::Test {
protected:
    void SetUp() override {
        rec = std::make_unique<gl::Recorder>();
        renderer = rendertest::makeRenderer();
    }
    void TearDown() override {
        renderer.reset();
        pool.reset();
        rec.reset();
        RenderState::finalize();
    }
    std::unique_ptr<gl::Recorder> rec;
    std::unique_ptr<AutoreleasePool> pool = std::make_unique<AutoreleasePool>("ribbon trail test");
    std::unique_ptr<Renderer> renderer;
};

TEST_F(PURibbonTrailTest, ChainsAreHandedOutLowestFirstAndReused) {
    PURibbonTrail trail("t", "", 10, 1);
    trail.setChainCount(3);
    Node* nodes[4] = {Node::create(), Node::create(), Node::create(), Node::create()};
    for (int i = 0; i < 3; ++i) {
        trail.addNode(nodes[i]);
        EXPECT_EQ(trail.getChainIndexOf(nodes[i]), static_cast<size_t>(i));
    }
    trail.removeNode(nodes[1]);
    EXPECT_EQ(trail.getElementCount(1), 0u);
    trail.addNode(nodes[3]);
    EXPECT_EQ(trail.getChainIndexOf(nodes[3]), 1u);
    // A fresh trail is two elements at the node.
    EXPECT_EQ(trail.getElementCount(1), 2u);
}

TEST_F(PURibbonTrailTest, ElementsSpacedOneElementLengthAndLengthKept) {
    PURibbonTrail trail("t", "", 5, 1);
    trail.setTrailLength(10.0f);  // elements 2 apart
    Node* node = Node::create();
    trail.addNode(node);
    trail.update(0.1f);
    EXPECT_EQ(trail.getElementCount(0), 2u);  // standing still
    node->setPosition3D(Vec3(1, 0, 0));
    trail.update(0.1f);
    EXPECT_EQ(trail.getElementCount(0), 2u);  // less than an element: only the head moved
    EXPECT_EQ(trail.getElement(0, 0).position, Vec3(1, 0, 0));
    for (float x = 1.5f; x <= 30.0f; x += 1.5f) {
        node->setPosition3D(Vec3(x, 0, 0));
        trail.update(0.1f);
        const size_t n = trail.getElementCount(0);
        // Inner segments are exactly one element long.
        for (size_t i = 1; i + 2 < n; ++i)
            EXPECT_NEAR(trail.getElement(0, i).position.x - trail.getElement(0, i + 1).position.x, 2.0f, 1e-4f)
                << "x " << x << " segment " << i;
        if (n == 5) {
            const float length = trail.getElement(0, 0).position.x - trail.getElement(0, n - 1).position.x;
            // The head and tail segments share one element length: the
            // whole stays (maxElements - 2) element lengths long.
            EXPECT_NEAR(length, 6.0f, 1e-3f) << "x " << x;
        }
    }
    EXPECT_EQ(trail.getElementCount(0), 5u);
}

TEST_F(PURibbonTrailTest, FadeClampsAndDoesNotDependOnOtherTrails) {
    // Two trails updated alternately fade as one trail alone does.
    auto fadedWidth = [](int otherTrails) {
        std::vector<std::unique_ptr<PURibbonTrail>> trails;
        std::vector<Node*> nodes;
        for (int t = 0; t <= otherTrails; ++t) {
            trails.push_back(std::make_unique<PURibbonTrail>("t", "", 4, 1));
            trails.back()->setInitialWidth(0, 10.0f);
            trails.back()->setWidthChange(0, 4.0f);
            trails.back()->setColourChange(0, 0.5f, 0.5f, 0.5f, 0.5f);
            nodes.push_back(Node::create());
            trails.back()->addNode(nodes.back());
        }
        for (int frame = 0; frame < 12; ++frame)
            for (auto& t : trails) t->update(0.2f);
        return trails[0]->getElement(0, 1).width;
    };
    const float alone = fadedWidth(0);
    EXPECT_LT(alone, 10.0f);
    EXPECT_FLOAT_EQ(fadedWidth(3), alone);

    PURibbonTrail trail("t", "", 4, 1);
    trail.setWidthChange(0, 1000.0f);
    trail.setColourChange(0, 10.0f, -10.0f, 10.0f, 10.0f);
    Node* node = Node::create();
    trail.addNode(node);
    for (int i = 0; i < 5; ++i) trail.update(0.3f);
    const auto& e = trail.getElement(0, 1);
    EXPECT_EQ(e.width, 0.0f);
    EXPECT_EQ(e.colour, Vec4(0, 1, 0, 0));
}

TEST_F(PURibbonTrailTest, RenderUpdatesOncePerFrameAndUnprepareDropsBindings) {
    Node* parent = Node::create();
    PUParticleSystem3D* system = PUParticleSystem3D::create();
    parent->addChild(system);
    system->setParticleQuota(3);
    auto* render = PURibbonTrailRender::create();
    render->setRandomInitialColour(false);
    render->setTrailLength(10.0f);
    render->setMaxChainElements(5);
    system->setRender(render);
    render->prepare();
    ASSERT_NE(render->getTrail(), nullptr);
    std::vector<PUParticle3D*> ps;
    for (int i = 0; i < 3; ++i) {
        auto* p = new PUParticle3D();
        system->getParticlePool().addFreeData(p);
        ps.push_back(static_cast<PUParticle3D*>(system->getParticlePool().acquireData()));
    }
    render->render(renderer.get(), Mat4::IDENTITY, system);
    ASSERT_NE(ps[0]->renderData, nullptr);
    // The first particle takes the last visual data and draws on chain 0.
    EXPECT_EQ(static_cast<PURibbonTrailVisualData*>(ps[0]->renderData)->index, 2u);
    // A frame that moves every particle one element: one update, however
    // many particles call in.
    for (auto* p : ps) p->position = Vec3(2.5f, 0, 0);
    render->render(renderer.get(), Mat4::IDENTITY, system);
    for (size_t i = 0; i < ps.size(); ++i) render->updateRender(ps[i], 0.1f, i == 0);
    EXPECT_EQ(render->getTrail()->getElementCount(0), 3u);

    render->unPrepare();
    for (auto* p : ps) EXPECT_EQ(p->renderData, nullptr);
    render->prepare();
    render->render(renderer.get(), Mat4::IDENTITY, system);  // reaches only live visual data
    EXPECT_NE(ps[0]->renderData, nullptr);
    parent->removeAllChildren();
}

}  // namespace puribbontrailtest
}  // namespace cairn
