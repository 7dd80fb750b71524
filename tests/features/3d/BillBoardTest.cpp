// Billboards turned to the visiting camera: the two facing modes beside the
// camera, a billboard at the camera's own position, scale and position kept,
// children turning with it, the camera mask, the queue it lands in, and two
// billboards seen by two cameras drawn headless.
#include <gtest/gtest.h>

#include <cmath>

#include "3d/BillBoard.h"
#include "CameraPassTestSupport.h"
#include "scene2d/Camera.h"
#include "scene2d/Scene.h"
#include "SceneGraphTestSupport.h"

using namespace cairn;
using namespace cairn::camerapass;

namespace billboardtest {

Vec3 billboardColumn(const Mat4& m, int c) { return Vec3(m.m[4 * c], m.m[4 * c + 1], m.m[4 * c + 2]); }

::testing::AssertionResult billboardVecNear(const Vec3& got, const Vec3& want, float tolerance = 1e-4f) {
    if (std::fabs(got.x - want.x) <= tolerance && std::fabs(got.y - want.y) <= tolerance &&
        std::fabs(got.z - want.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") instead of (" << want.x
                                         << ", " << want.y << ", " << want.z << ")";
}

Vec3 billboardApply(const Mat4& m, const Vec3& p) {
    Vec3 out;
    m.transformVector(p.x, p.y, p.z, 1.0f, &out);
    return out;
}

// One perspective camera of flag 2 drawn after the scene's own; the
// billboards are seen only by it.
class BillBoardTest : public sgtest::SceneGraphTest {
protected:
    void SetUp() override {
        SceneGraphTest::SetUp();
        useView(64, 64);
        scene = Scene::create();
        camera = Camera::createPerspective(60, 1, 1, 1000);
        camera->setCameraFlag(2);
        camera->setDepth(1);
        scene->addChild(camera);
        director->runWithScene(scene);
    }
    BillBoard* add(const Vec3& position, BillBoard::Mode mode) {
        BillBoard* b = BillBoard::create(mode);
        b->setContentSize(Size(4, 2));
        b->setPosition3D(position);
        b->setCameraMask(2);
        scene->addChild(b);
        return b;
    }
    void frame() { director->mainLoop(0); }

    Scene* scene = nullptr;
    Camera* camera = nullptr;
};

TEST_F(BillBoardTest, ModesTurnToTheCameraKeepingPositionAndScale) {
    struct Case {
        BillBoard::Mode mode;
        bool parallel;
    } cases[] = {{BillBoard::Mode::FACE_CAMERA_POSITION, false}, {BillBoard::Mode::FACE_VIEW_PLANE, true}};
    // The camera somewhere off the origin, turned a little.
    camera->setPosition3D(Vec3(3, 4, 5));
    camera->setRotation3D(Vec3(10, 20, 0));
    const Mat4 cam = camera->getNodeToWorldTransform();
    const Vec3 camZ = billboardColumn(cam, 2).getNormalized();
    for (const Case& c : cases) {
        BillBoard* left = add(Vec3(-20, 0, -60), c.mode);
        BillBoard* right = add(Vec3(25, 5, -60), c.mode);
        right->setScale(2);
        frame();
        for (BillBoard* b : {left, right}) {
            const Mat4& mv = b->getModelViewTransform();
            // The anchor (the centre) stays where the node is.
            EXPECT_TRUE(billboardVecNear(billboardApply(mv, Vec3(2, 1, 0)), b->getPosition3D(), 1e-3f));
            const float scale = b == right ? 2.0f : 1.0f;
            for (int col = 0; col < 3; ++col) EXPECT_NEAR(billboardColumn(mv, col).length(), scale, 1e-4f) << col;
            // Upright for the camera: the x axis lies in the camera's view
            // plane sideways, facing along the mode's direction.
            const Vec3 facing = billboardColumn(mv, 2).getNormalized();
            const Vec3 toCamera = (camera->getPosition3D() - b->getPosition3D()).getNormalized();
            EXPECT_TRUE(billboardVecNear(facing, c.parallel ? camZ : toCamera)) << static_cast<int>(c.mode);
        }
        const Vec3 l = billboardColumn(left->getModelViewTransform(), 2).getNormalized();
        const Vec3 r = billboardColumn(right->getModelViewTransform(), 2).getNormalized();
        EXPECT_EQ(billboardVecNear(l, r).operator bool(), c.parallel) << static_cast<int>(c.mode);
        left->removeFromParent();
        right->removeFromParent();
    }

    // At the camera's own position there is no line to face along: the
    // camera's z axis is taken as the facing direction d (the node's own z
    // axis is -d, as everywhere).
    BillBoard* at = add(camera->getPosition3D(), BillBoard::Mode::FACE_CAMERA_POSITION);
    frame();
    const Mat4& mv = at->getModelViewTransform();
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(mv.m[i])) << i << " " << mv.m[i];
    EXPECT_TRUE(billboardVecNear(billboardColumn(mv, 2).getNormalized(), -camZ));
}

TEST_F(BillBoardTest, ChildrenTurnWithItAndTheCameraMaskHidesOnlyTheNode) {
    BillBoard* b = add(Vec3(10, 0, -40), BillBoard::Mode::FACE_CAMERA_POSITION);
    auto* child = sgtest::LogNode::create("child");
    child->setPosition3D(Vec3(5, 0, 0));
    child->setCameraMask(2);
    b->addChild(child);
    frame();
    sgtest::expectMatrixNear(child->getModelViewTransform(),
                             b->getModelViewTransform() * child->getNodeToParentTransform());
    EXPECT_EQ(sgtest::eventLog(), std::vector<std::string>{"draw child"}) << "drawn once, by the camera of flag 2";

    // Hidden from the camera, the billboard still walks its children.
    b->setCameraMask(1, false);
    sgtest::eventLog().clear();
    b->setPosition3D(Vec3(-10, 0, -40));
    frame();
    EXPECT_EQ(sgtest::eventLog(), std::vector<std::string>{"draw child"});
}

TEST_F(BillBoardTest, QueuedAsTransparent3DWhateverTheGlobalZ) {
    QueueRenderer queue;
    BillBoard* b = add(Vec3(0, 0, -10), BillBoard::Mode::FACE_VIEW_PLANE);
    for (const float z : {0.0f, 5.0f, -3.0f}) {
        b->setGlobalZOrder(z);
        b->draw(&queue, Mat4::IDENTITY, 0);
        EXPECT_EQ(queue.mainQueue().getSubQueueSize(RenderQueue::TRANSPARENT_3D), 1) << z;
        EXPECT_EQ(queue.mainQueue().getSubQueueSize(RenderQueue::GLOBALZ_POS) +
                      queue.mainQueue().getSubQueueSize(RenderQueue::GLOBALZ_NEG),
                  0)
            << z;
        queue.mainQueue().clear();
    }
}

// Two orthographic cameras (the view volume starts at the camera, so what
// lies on its axis is drawn at the window's bottom-left corner): one looking
// down -z at a billboard facing its view plane, one looking down -x at a
// billboard on its axis facing its position. Each 2 x 2 white texel sprite
// is scaled by 6, so it covers 12 x 12 pixels around where it is projected.
class BillBoardPictureTest : public layertest::PixelSceneTest {};

TEST_F(BillBoardPictureTest, TwoCamerasEachSeeTheirBillboardSquareOn) {
    test::TempDir dir;
    test::Pixels white;
    white.width = white.height = 2;
    white.rgba.assign(16, 255);
    ASSERT_TRUE(test::writePng(dir.file("white.png"), white));

    Node* content = Node::create();
    Camera* front = Camera::createOrthographic(64, 64, 1, 1000);
    front->setCameraFlag(2);
    front->setDepth(1);
    front->setPosition3D(Vec3(0, 0, 500));
    Camera* side = Camera::createOrthographic(64, 64, 1, 1000);
    side->setCameraFlag(4);
    side->setDepth(2);
    side->setPosition3D(Vec3(500, 0, 0));
    side->lookAt(Vec3(0, 0, 0));
    BillBoard* red = BillBoard::create(dir.file("white.png"), BillBoard::Mode::FACE_VIEW_PLANE);
    BillBoard* green = BillBoard::create(dir.file("white.png"), BillBoard::Mode::FACE_CAMERA_POSITION);
    ASSERT_NE(red, nullptr);
    ASSERT_NE(green, nullptr);
    red->setColor(Color3B(255, 0, 0));
    red->setScale(6);
    red->setPosition3D(Vec3(40, 40, 0));
    red->setCameraMask(2);
    green->setColor(Color3B(0, 255, 0));
    green->setScale(6);
    green->setPosition3D(Vec3(0, 0, 0));
    green->setCameraMask(4);
    for (Node* n : std::initializer_list<Node*>{front, side, red, green}) content->addChild(n);
    const test::Pixels p = render(content);

    struct Case {
        int x, y;
        Color4B want;
    } cases[] = {// the red square covers 34..45 on both axes
                 {34, 34, Color4B(255, 0, 0, 255)},
                 {45, 45, Color4B(255, 0, 0, 255)},
                 {34, 45, Color4B(255, 0, 0, 255)},
                 {45, 34, Color4B(255, 0, 0, 255)},
                 {33, 40, Color4B(0, 0, 0, 255)},
                 {46, 40, Color4B(0, 0, 0, 255)},
                 {40, 33, Color4B(0, 0, 0, 255)},
                 {40, 46, Color4B(0, 0, 0, 255)},
                 // a quarter of the green one, 0..5 on both axes
                 {0, 0, Color4B(0, 255, 0, 255)},
                 {5, 5, Color4B(0, 255, 0, 255)},
                 {6, 2, Color4B(0, 0, 0, 255)},
                 {2, 6, Color4B(0, 0, 0, 255)},
                 {32, 20, Color4B(0, 0, 0, 255)}};
    for (const Case& c : cases) EXPECT_TRUE(near(p, c.x, c.y, c.want)) << c.x << ", " << c.y;
}

}  // namespace billboardtest
