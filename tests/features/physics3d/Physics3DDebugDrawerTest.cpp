// Debug lines on the recording table: growth and upload size, the colour
// and zero-length contacts, the debug mode, one drawer per world, and the
// depth test switched off after the command.
#include <memory>

#include "Physics3DTestSupport.h"
#include "core/Configuration.h"
#include "director/Director.h"
#include "physics3d/Physics3DDebugDrawer.h"
#include "platform/GLRecorder.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "scene2d/Camera.h"
#include "scene2d/Scene.h"

using namespace cairn;
using cairn::physics3dtest::Physics3DTest;

namespace {

class Physics3DDebugDrawerTest : public Physics3DTest {
protected:
    void SetUp() override {
        Physics3DTest::SetUp();
        useView(480, 320);
        rec = std::make_unique<gl::Recorder>();
    }
    void TearDown() override {
        rec.reset();
        Physics3DTest::TearDown();
    }
    std::vector<std::vector<double>> args(const std::string& name) const {
        std::vector<std::vector<double>> out;
        for (const auto& c : rec->calls())
            if (c.name == name) out.push_back(c.args);
        return out;
    }
    std::unique_ptr<gl::Recorder> rec;
};

TEST_F(Physics3DDebugDrawerTest, LinesGrowTheArrayAndTheNextDrawUploadsItAll) {
    Physics3DDebugDrawer drawer;
    EXPECT_EQ(drawer.getDebugMode(), 6145);
    EXPECT_EQ(drawer.getCapacity(), 512);
    for (int i = 0; i < 256; ++i) drawer.drawLine(btVector3(0, 0, 0), btVector3(1, float(i), 0), btVector3(1, 0, 0));
    EXPECT_EQ(drawer.getCapacity(), 512);
    drawer.drawContactPoint(btVector3(3, 4, 5), btVector3(0, 1, 0), 0, 1, btVector3(0, 0.5f, 1));
    EXPECT_EQ(drawer.getCount(), 514);
    EXPECT_EQ(drawer.getCapacity(), 1024);
    const auto* v = drawer.getVertices();
    EXPECT_EQ(v[512].vertex, v[513].vertex);  // a zero-length contact
    EXPECT_EQ(v[512].vertex, Vec3(3, 4, 5));
    for (int i : {0, 1, 512, 513}) EXPECT_FLOAT_EQ(v[i].color.w, 1.0f) << i;
    EXPECT_FLOAT_EQ(v[513].color.z, 1.0f);

    Renderer* renderer = director->getRenderer();
    RenderState::StateBlock::getDefaultState()->setDepthTest(true);
    rec->clear();
    drawer.draw(renderer);
    renderer->render();
    const auto uploads = args("glBufferData");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0][1], 1024.0 * 28);
    const auto draws = args("glDrawArrays");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0], (std::vector<double>{GL_LINES, 0, 514}));
    ASSERT_FALSE(args("glDisable").empty());
    EXPECT_EQ(args("glDisable").back()[0], GL_DEPTH_TEST);
    // The queue puts back the depth test it found once its commands ran.
    EXPECT_TRUE(RenderState::StateBlock::getDefaultState()->isDepthTest());

    // Cleared and redrawn without new lines: nothing is uploaded, 0 drawn.
    drawer.clear();
    rec->clear();
    drawer.draw(renderer);
    renderer->render();
    EXPECT_TRUE(args("glBufferData").empty());
    ASSERT_EQ(args("glDrawArrays").size(), 1u);
    EXPECT_EQ(args("glDrawArrays")[0][2], 0);
}

TEST_F(Physics3DDebugDrawerTest, TheWorldReusesOneDrawerAndDrawsItsBodies) {
    world->setDebugDrawEnable(true);
    Physics3DDebugDrawer* drawer = world->getDebugDrawer();
    ASSERT_NE(drawer, nullptr);
    EXPECT_TRUE(world->isDebugDrawEnabled());
    world->setDebugDrawEnable(false);
    EXPECT_FALSE(world->isDebugDrawEnabled());
    world->setDebugDrawEnable(true);
    EXPECT_EQ(world->getDebugDrawer(), drawer);

    box(Vec3(1, 1, 1), Vec3(0, 1, 0), 1);
    world->debugDraw(director->getRenderer());
    // A box's wireframe: 12 edges.
    EXPECT_GE(drawer->getCount(), 24);
}

// The scene's debug pass draws after the camera passes, with the default
// camera; with no camera to draw with it is skipped.
TEST_F(Physics3DDebugDrawerTest, TheScenesDebugPassNeedsACamera) {
    Scene* scene = Scene::createWithPhysics();
    ASSERT_NE(scene, nullptr);
    Physics3DWorld* sceneWorld = scene->getPhysics3DWorld();
    ASSERT_NE(sceneWorld, nullptr);
    scene->retain();
    scene->onEnter();  // its cameras join it
    Physics3DRigidBodyDes des;
    des.shape = Physics3DShape::createBox(Vec3(1, 1, 1));
    sceneWorld->addPhysics3DObject(Physics3DRigidBody::create(&des));
    auto lineDraws = [&] {
        size_t n = 0;
        for (const auto& a : args("glDrawArrays"))
            if (a[0] == GL_LINES) ++n;
        return n;
    };
    rec->clear();
    scene->render(director->getRenderer(), Mat4::IDENTITY);
    EXPECT_EQ(lineDraws(), 0u);  // debug drawing is off

    sceneWorld->setDebugDrawEnable(true);
    rec->clear();
    scene->render(director->getRenderer(), Mat4::IDENTITY);
    EXPECT_EQ(lineDraws(), 1u);
    EXPECT_GE(sceneWorld->getDebugDrawer()->getCount(), 24);

    scene->getDefaultCamera()->setVisible(false);
    rec->clear();
    scene->render(director->getRenderer(), Mat4::IDENTITY);
    EXPECT_EQ(lineDraws(), 0u);
    // A camera set for the lines draws them even while hidden from the passes.
    scene->setPhysics3DDebugCamera(scene->getDefaultCamera());
    rec->clear();
    scene->render(director->getRenderer(), Mat4::IDENTITY);
    EXPECT_EQ(lineDraws(), 1u);
    scene->onExit();
    scene->release();
}

}  // namespace
