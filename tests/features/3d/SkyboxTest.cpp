// The cube-map sky, through the sky node and through the camera's sky-box
// brush: six solid faces (tests/fixtures/3d/make_fixtures.py) seen along
// each axis, tint, depth against geometry drawn first, moving against
// turning, the field of view, the queue the node lands in, and a null
// texture refused.
#include <gtest/gtest.h>

#include <string>

#include "3d/Skybox.h"
#include "CameraPassTestSupport.h"
#include "renderer/RenderState.h"
#include "renderer/TextureCube.h"
#include "scene2d/Camera.h"
#include "scene2d/CameraBackgroundBrush.h"

using namespace cairn;
using namespace cairn::camerapass;

namespace skyboxtest {

// The short name is the axis part of the file name: "px" gives 3d/sky_px.png under the fixture
// directory.
std::string skyFace(const char* name) { return test::fixturePath(std::string("3d/sky_") + name + ".png"); }

// One colour per face, P or N for the sign of its axis. Each channel is either 40 or 200, so two
// faces differ by 160 in at least one channel and a swapped face cannot pass for the right one.
const Color4B kPX(200, 40, 40, 255), kNX(40, 200, 200, 255), kPY(40, 200, 40, 255), kNY(200, 40, 200, 255),
    kPZ(40, 40, 200, 255), kNZ(200, 200, 40, 255);

// The test parameter: which of the two ways of showing a sky the run takes.
enum class SkySource { NODE, BRUSH };

// Tests call addSky() once, hand `content` to render(), then use frame() to draw the same scene
// again after a change. The camera is a child of `content`, so it enters the scene along with the
// sky.
class SkyboxTest : public layertest::PixelSceneTest, public ::testing::WithParamInterface<SkySource> {
protected:
    void SetUp() override {
        layertest::PixelSceneTest::SetUp();
        probe = std::make_unique<DepthProbe>();
        // Flag 2, after the scene's default camera.
        camera = Camera::createPerspective(90, 1, 0.1f, 100);
        // The sky node's camera mask and the quad's 2 below must match this flag, or this camera
        // would not draw them.
        camera->setCameraFlag(2);
        camera->setDepth(1);
        content = Node::create();
        content->addChild(camera);
    }
    void TearDown() override {
        // Released before the base fixture goes down, the reverse of the order in SetUp.
        probe.reset();
        layertest::PixelSceneTest::TearDown();
    }
    // The sky of this run's kind; the node is added after `before`.
    void addSky(Node* before = nullptr) {
        // Child order decides which of two nodes is queued first, so `before` has to go in ahead
        // of the sky. The brush is no child of `content`, so its place in the frame does not
        // depend on this.
        if (before) content->addChild(before);
        if (GetParam() == SkySource::NODE) {
            sky = Skybox::create(skyFace("px"), skyFace("nx"), skyFace("py"), skyFace("ny"), skyFace("pz"),
                                 skyFace("nz"));
            ASSERT_NE(sky, nullptr);
            sky->setCameraMask(2);
            content->addChild(sky);
        } else {
            brush = CameraBackgroundBrush::createSkyboxBrush(skyFace("px"), skyFace("nx"), skyFace("py"), skyFace("ny"),
                                                             skyFace("pz"), skyFace("nz"));
            ASSERT_NE(brush, nullptr);
            camera->setBackgroundBrush(brush);
        }
    }
    // lookAt() wants a point, not a direction, hence the sum with the camera's position. `up` must
    // not be parallel to `direction`; the default fails for looking straight up or down, so those
    // cases pass the z axis instead.
    void look(const Vec3& direction, const Vec3& up = Vec3(0, 1, 0)) {
        const Vec3 at = camera->getPosition3D();
        camera->lookAt(at + direction, up);
    }

    std::unique_ptr<DepthProbe> probe;
    Camera* camera = nullptr;
    Node* content = nullptr;
    // Only one of `sky` and `brush` is set in a run; the other stays null, so tests check
    // GetParam() before using either.
    Skybox* sky = nullptr;
    CameraBackgroundSkyBoxBrush* brush = nullptr;
};

TEST_P(SkyboxTest, EachAxisSeesItsFaceAndOnlyTurningChangesIt) {
    addSky();
    test::Pixels p = render(content);
    EXPECT_TRUE(near(p, 32, 32, kNZ)) << "a new camera looks along -z";
    // At 90 degrees and aspect 1 the -z face fills the view exactly. Pixel (2, 61) lies at about
    // 0.92 of the half width and height, still less than the 1 along z, so the corner shows the
    // same face.
    EXPECT_TRUE(near(p, 2, 61, kNZ)) << "the whole viewport";

    struct Case {
        Vec3 direction;
        Vec3 up;
        Color4B want;
    } cases[] = {{Vec3(1, 0, 0), Vec3(0, 1, 0), kPX}, {Vec3(-1, 0, 0), Vec3(0, 1, 0), kNX},
                 {Vec3(0, 1, 0), Vec3(0, 0, 1), kPY}, {Vec3(0, -1, 0), Vec3(0, 0, 1), kNY},
                 {Vec3(0, 0, 1), Vec3(0, 1, 0), kPZ}, {Vec3(0, 0, -1), Vec3(0, 1, 0), kNZ}};
    // The second position is well off the origin. The same six colours must come back from there,
    // which shows that the camera's translation does not reach the sky.
    for (const Vec3& position : {Vec3(0, 0, 0), Vec3(50, -20, 7)}) {
        camera->setPosition3D(position);
        for (const Case& c : cases) {
            look(c.direction, c.up);
            p = frame();
            EXPECT_TRUE(near(p, 32, 32, c.want)) << "along " << c.direction.x << "," << c.direction.y << ","
                                                 << c.direction.z << " from x " << position.x;
        }
    }
    if (GetParam() == SkySource::BRUSH) {
        const size_t before = director->getRenderer()->getDrawnVertices();
        // Called by hand between frames, so the vertex count grows by this one draw and nothing
        // else.
        brush->drawBackground(camera);
        EXPECT_EQ(director->getRenderer()->getDrawnVertices(), before + 8);
        // What the brush turned on is known to later state-block binds.
        const RenderState::StateBlock* defaults = RenderState::StateBlock::getDefaultState();
        EXPECT_TRUE(defaults->isDepthTest() && defaults->isDepthWrite() && defaults->isCullFace());
        // With GL_ALWAYS the brush paints over whatever depth is already in the buffer.
        EXPECT_EQ(defaults->getDepthFunction(), GL_ALWAYS);
        EXPECT_EQ(defaults->getCullFaceSide(), GL_BACK);
        EXPECT_FALSE(defaults->isBlend());
        // The context itself is asked too, so that the recorded defaults and the real GL state are
        // seen to agree on culling and blending.
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE);
        EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    }
}

TEST_P(SkyboxTest, GeometryDrawnFirstHidesTheSky) {
    // An opaque 3D quad on the left half at mid depth, queued before the sky.
    addSky(OpaqueQuadNode::create(probe.get(), 0, Color4F(0, 1, 0, 1), 2, true));
    const test::Pixels p = render(content);
    // Both kinds give the same pixel for different reasons. The node comes after the quad and
    // fails the depth test where the quad wrote a nearer depth. On the free half it meets the
    // cleared far depth, which LEQUAL lets through and LESS would not.
    if (GetParam() == SkySource::NODE) {
        EXPECT_TRUE(near(p, 16, 32, Color4B(0, 255, 0, 255))) << "the sky is drawn on the far plane, LEQUAL";
    } else {
        // The brush paints before the pass; the quad lands on top of it.
        EXPECT_TRUE(near(p, 16, 32, Color4B(0, 255, 0, 255)));
    }
    EXPECT_TRUE(near(p, 48, 32, kNZ));
}

TEST_P(SkyboxTest, NodeColourTintsAndTheFieldOfViewWidensTheNodesSky) {
    if (GetParam() == SkySource::BRUSH) GTEST_SKIP() << "the brush draws white and corrects for no projection";
    addSky();
    sky->setColor(Color3B(255, 0, 0));
    // The tint multiplies the -z face: (200, 200, 40) times (255, 0, 0) / 255 is (200, 0, 0). If
    // opacity 40 counted, red would drop to about 31.
    sky->setOpacity(40);
    test::Pixels p = render(content);
    EXPECT_TRUE(near(p, 32, 32, Color4B(200, 0, 0, 255))) << "red channel only; opacity has no say";
    // Back to white, since the cases below compare with the untinted face colours.
    sky->setColor(Color3B::WHITE);

    // Near the right edge (x 0.8 in clip space) the ray through the pixel is
    // (0.8 / P[0], 0, -1): still the -z face at 60 degrees, the +x face at 120.
    struct Case {
        float fov;
        Color4B want;
    } cases[] = {{60, kNZ}, {90, kNZ}, {120, kPX}};
    // P[0] is 1 / tan(fov / 2) at aspect 1, so x is 0.8 * 0.58 = 0.46 at 60 degrees, 0.8 at 90 and
    // 0.8 * 1.73 = 1.39 at 120. Once x exceeds the 1 along z, the ray hits the +x face.
    for (const Case& c : cases) {
        camera->initPerspective(c.fov, 1, 0.1f, 100);
        p = frame();
        EXPECT_TRUE(near(p, 58, 32, c.want)) << c.fov;
        // The centre ray is (0, 0, -1) at any field of view, so this pixel must not change.
        EXPECT_TRUE(near(p, 32, 32, kNZ)) << c.fov;
    }
}

TEST_P(SkyboxTest, NodeQueuesOpaque3DOnlyAtGlobalZZero) {
    if (GetParam() == SkySource::BRUSH) GTEST_SKIP() << "brushes draw at once, without a queue";
    addSky();
    QueueRenderer queue;
    struct Case {
        float z;
        RenderQueue::QUEUE_GROUP group;
    } cases[] = {{0, RenderQueue::OPAQUE_3D}, {2, RenderQueue::GLOBALZ_POS}, {-1, RenderQueue::GLOBALZ_NEG}};
    for (const Case& c : cases) {
        sky->setGlobalZOrder(c.z);
        // Drawn straight into the local queue, without a frame, so the sky's command is the only
        // one there.
        sky->draw(&queue, Mat4::IDENTITY, 0);
        EXPECT_EQ(queue.mainQueue().getSubQueueSize(c.group), 1) << c.z;
        // Emptied after each case, so that the next one counts from zero again.
        queue.mainQueue().clear();
    }
}

TEST_P(SkyboxTest, ANullTextureIsRefusedAndTheOldOneKept) {
    addSky();
    if (GetParam() == SkySource::NODE) {
        TextureCube* before = sky->getTexture();
        ASSERT_NE(before, nullptr);
        test::LogCapture log;
        sky->setTexture(nullptr);
        EXPECT_EQ(sky->getTexture(), before);
        // The refusal is silent: the old texture stays and nothing is logged.
        EXPECT_TRUE(log.lines().empty());
        EXPECT_TRUE(near(render(content), 32, 32, kNZ));
        // New buffers, as after a lost context.
        sky->reload();
        EXPECT_TRUE(near(frame(), 32, 32, kNZ));
        // Made without faces and never given one: draws without a crash.
        EXPECT_NE(Skybox::create(), nullptr);
        // One unreadable face is enough to fail the whole creation; no sky with five faces comes
        // back.
        EXPECT_EQ(
            Skybox::create(skyFace("px"), "no/such.png", skyFace("py"), skyFace("ny"), skyFace("pz"), skyFace("nz")),
            nullptr);
    } else {
        EXPECT_EQ(CameraBackgroundBrush::createSkyboxBrush(skyFace("px"), "no/such.png", skyFace("py"), skyFace("ny"),
                                                           skyFace("pz"), skyFace("nz")),
                  nullptr);
        CameraBackgroundSkyBoxBrush* bare = CameraBackgroundSkyBoxBrush::create();
        ASSERT_NE(bare, nullptr);
        EXPECT_EQ(bare->getTexture(), nullptr);
        // The texture is taken from the brush that addSky() made, so the only thing tested here is
        // setting it after creation.
        bare->setTexture(brush->getTexture());
        EXPECT_EQ(bare->getTexture(), brush->getTexture());
        camera->setBackgroundBrush(bare);
        EXPECT_TRUE(near(render(content), 32, 32, kNZ)) << "a texture given later is drawn";
    }
}

// Every TEST_P above runs once per kind. The names replace the default index in the test's full
// name and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(NodeAndBrush, SkyboxTest, ::testing::Values(SkySource::NODE, SkySource::BRUSH),
                         [](const ::testing::TestParamInfo<SkySource>& info) {
                             return info.param == SkySource::NODE ? std::string("Node") : std::string("Brush");
                         });

}  // namespace skyboxtest
