/*
 * Checks how a scene's cameras are ordered, which nodes each one draws or culls, and how cameras
 * convert between world and screen points. Each test sets its view size before it creates a scene
 * or camera, because the expected coordinates are derived from that size. Tests about drawing run
 * frames through the director or enter the scene by hand, then read the camera list, the event log
 * or the answers gathered by CullProbe. The conversion tests need no frame: they set a projection
 * and query the camera directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SceneGraphTestSupport.h"
#include "base/Vec4.h"
#include "director/Director.h"
#include "renderer/FrameBuffer.h"
#include "renderer/Renderer.h"
#include "scene2d/Camera.h"
#include "scene2d/Node.h"
#include "scene2d/Scene.h"
#include "scene2d/SceneHost.h"
#include "view/GLView.h"

using namespace cairn;
using namespace cairn::sgtest;

namespace {

using SceneTest = SceneGraphTest;
using CameraTest = SceneGraphTest;

// The one child counted is the default camera itself, so code that counts or clears a scene's
// children has to allow for it. The anchor point is half the view: 960 / 2 = 480 and 640 / 2 =
// 320.
TEST_F(SceneTest, NewSceneHoldsItsDefaultCameraAndTheWindowSize) {
    useView(960, 640);
    Scene* scene = Scene::create();
    ASSERT_NE(scene->getDefaultCamera(), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 1);
    EXPECT_EQ(scene->getContentSize().width, 960);
    EXPECT_EQ(scene->getAnchorPointInPoints(), Vec2(480, 320));
    // The anchor is ignored for the position: the transform stays identity.
    EXPECT_EQ(scene->getNodeToParentTransform(), Mat4::IDENTITY);
    EXPECT_EQ(scene->getDescription(), "<Scene | tag = -1>");
    EXPECT_EQ(Node::create()->getDescription(), "<Node | Tag = -1");
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
}

// The cameras are added as late, early, tied, which differs from the expected list, so insertion
// order alone cannot pass. The tied camera sits below a plain node to show that cameras are
// collected at any depth of the tree, not just among the scene's direct children.
TEST_F(SceneTest, CamerasRenderInRenderOrderAndFollowTheTree) {
    useView(960, 640);
    Scene* scene = Scene::create();
    Camera* early = Camera::createPerspective(60, 1.5f, 1, 100);
    Camera* late = Camera::createPerspective(60, 1.5f, 1, 100);
    Camera* tied = Camera::create();
    late->setDepth(1);
    EXPECT_EQ(late->getCameraFlag(), 1);
    scene->addChild(late);
    scene->addChild(early);
    Node* holder = Node::create();
    holder->addChild(tied);
    scene->addChild(holder);
    director->runWithScene(scene);
    director->mainLoop(0);
    ASSERT_EQ(scene->getCameras().size(), 4u);
    // Depth -1 first, then the two of depth 0 in the order they entered,
    // then depth 1.
    EXPECT_EQ(scene->getCameras()[0], early);
    EXPECT_EQ(scene->getCameras()[1], scene->getDefaultCamera());
    EXPECT_EQ(scene->getCameras()[2], tied);
    EXPECT_EQ(scene->getCameras()[3], late);
    // 32511 is 127 * 256 - 1: a high base for cameras without a frame buffer, plus the depth of
    // -1.
    EXPECT_EQ(early->getRenderOrder(), 32511);
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);

    // A camera with a frame buffer draws before every camera without one.
    experimental::FrameBuffer* fbo = experimental::FrameBuffer::getOrCreateDefaultFBO(director->getOpenGLView());
    ASSERT_NE(fbo, nullptr);
    late->setFrameBufferObject(fbo);
    // The same sum with the frame buffer's id as the base and the depth of 1 set earlier. An id of
    // 0 would give 1, far below 32511, so this camera moves from last to first. The list is read
    // without a frame in between, so the new order must show at once.
    EXPECT_EQ(late->getRenderOrder(), static_cast<int>(fbo->getFBO()) * 256 + 1);
    EXPECT_EQ(scene->getCameras()[0], late);
    late->setFrameBufferObject(nullptr);

    // Leaving the tree leaves the list; entering under another scene joins its.
    tied->retain();
    // The reference taken just above keeps the camera alive while it has no parent; without it,
    // leaving the holder could destroy it before the other scene takes it.
    holder->removeChild(tied, false);
    EXPECT_EQ(scene->getCameras().size(), 3u);
    Scene* other = Scene::create();
    other->addChild(tied);
    // This scene is never given to the director, so it is entered by hand to make its cameras
    // register, and exited again below to balance that. The two cameras are its own default one
    // and the moved one.
    other->onEnter();
    EXPECT_EQ(other->getCameras().size(), 2u);
    other->onExit();
    tied->release();

    // removeAllChildren keeps the default camera, re-entered.
    scene->removeAllChildren();
    EXPECT_EQ(scene->getChildrenCount(), 1);
    EXPECT_EQ(scene->getChildren().at(0), scene->getDefaultCamera());
    EXPECT_EQ(scene->getCameras().size(), 1u);
    EXPECT_TRUE(scene->getDefaultCamera()->isRunning());
}

// A camera draws a node when its flag and the node's mask share a bit. The default camera has flag
// 1 and the second has flag 2, so mask 3 matches both and mask 2 matches just the second.
TEST_F(SceneTest, CameraMaskSelectsWhatEachCameraDraws) {
    useView(960, 640);
    Scene* scene = Scene::create();
    Camera* second = Camera::create();
    second->setCameraFlag(2);
    second->setDepth(1);
    scene->addChild(second);
    LogNode* both = LogNode::create("both");
    both->setCameraMask(3);
    LogNode* onlySecond = LogNode::create("second");
    onlySecond->setCameraMask(2);
    // Excluded itself, its child is still visited under its own mask.
    onlySecond->addChild(LogNode::create("child of second"));
    onlySecond->getChildren().at(0)->setCameraMask(1, false);
    scene->addChild(both);
    scene->addChild(onlySecond);
    director->runWithScene(scene);
    director->mainLoop(0);
    // The first frame has already logged its draws; clearing leaves exactly one frame to compare.
    eventLog().clear();
    director->mainLoop(0.016f);
    // The first two entries are the default camera's pass: 3 & 1 draws "both", 2 & 1 is zero and
    // skips "second", yet its child with mask 1 is reached. The last two are the second camera's
    // pass, where the child drops out because 1 & 2 is zero.
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"draw both", "draw child of second", "draw both", "draw second"}));
    // No camera is visiting outside a render.
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
}

// Both entry points are tried with a null renderer, the scene's own render and the view's
// renderScene. The scene is entered first so that it has two cameras listed; with an empty list
// the test would pass without proving anything.
TEST_F(SceneTest, ARenderWithoutARendererDrawsNothingAndLeavesTheStacks) {
    useView(960, 640);
    Scene* scene = Scene::create();
    scene->addChild(Camera::create());
    scene->addChild(LogNode::create("drawn"));
    scene->onEnter();
    ASSERT_EQ(scene->getCameras().size(), 2u);
    eventLog().clear();
    const Mat4 projection = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    scene->render(nullptr, Mat4::IDENTITY, nullptr);
    director->getOpenGLView()->renderScene(scene, nullptr);
    EXPECT_TRUE(eventLog().empty());
    EXPECT_EQ(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION), projection);
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
    scene->onExit();
}

// The camera exists before the projection is switched, and no frame runs, so it has to pick up
// each change of projection by itself.
TEST_F(CameraTest, DefaultCameraFollowsTheDirectorProjection) {
    useView(960, 640);
    Scene* scene = Scene::create();
    Camera* camera = scene->getDefaultCamera();
    EXPECT_EQ(camera->getDepth(), 0);
    director->setProjection(Director::Projection::_3D);
    EXPECT_EQ(camera->getType(), Camera::Type::PERSPECTIVE);
    // 554.256 is 320 / tan(30 degrees), the distance from which a height of 640 fills a 60 degree
    // field of view. The far plane lies another 320 beyond the window plane: 554.256 + 320 =
    // 874.256.
    EXPECT_NEAR(camera->getPosition3D().z, 554.256f, 1e-3f);
    EXPECT_NEAR(camera->getFarPlane(), 874.256f, 1e-3f);
    EXPECT_FLOAT_EQ(camera->getNearPlane(), 10);
    // The default camera's view-projection equals the Director's projection.
    expectMatrixNear(camera->getViewProjectionMatrix(),
                     director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION));
    const Vec2 centre = camera->projectGL(Vec3(480, 320, 0));
    EXPECT_NEAR(centre.x, 480, 1e-2f);
    EXPECT_NEAR(centre.y, 320, 1e-2f);
    // A point on the window plane lands at its own coordinates.
    const Vec2 corner = camera->projectGL(Vec3(100, 600, 0));
    EXPECT_NEAR(corner.x, 100, 1e-2f);
    EXPECT_NEAR(corner.y, 600, 1e-2f);

    director->setProjection(Director::Projection::_2D);
    EXPECT_EQ(camera->getType(), Camera::Type::ORTHOGRAPHIC);
    expectMatrixNear(camera->getViewProjectionMatrix(),
                     director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION));
    const Vec2 gl = camera->projectGL(Vec3(10, 20, 0));
    // projectGL measures y from the bottom and project from the top, so the same point gives 20
    // and 640 - 20 = 620.
    const Vec2 ui = camera->project(Vec3(10, 20, 0));
    EXPECT_NEAR(gl.x, 10, 1e-3f);
    EXPECT_NEAR(gl.y, 20, 1e-3f);
    EXPECT_NEAR(ui.x, 10, 1e-3f);
    EXPECT_NEAR(ui.y, 620, 1e-3f);
}

TEST_F(CameraTest, UnprojectUndoesProject) {
    useView(960, 640);
    struct Case {
        Director::Projection projection;
        Vec3 point;
    };
    const std::vector<Case> cases = {
        {Director::Projection::_3D, Vec3(480, 320, 0)},   {Director::Projection::_3D, Vec3(12, 630, 0)},
        {Director::Projection::_3D, Vec3(700, 40, -200)}, {Director::Projection::_3D, Vec3(300, 200, 150)},
        {Director::Projection::_2D, Vec3(10, 20, 0)},     {Director::Projection::_2D, Vec3(955, 1, 500)},
    };
    for (const Case& c : cases) {
        director->setProjection(c.projection);
        // Created anew for each case, after the switch, so that it starts out with that case's
        // projection.
        Camera* camera = Camera::create();
        // The window depth of the point, from its clip coordinates.
        Vec4 clip = camera->getViewProjectionMatrix() * Vec4(c.point.x, c.point.y, c.point.z, 1);
        // This depth runs from -1 to 1 while the unproject calls take 0 to 1, hence (depth + 1) /
        // 2 below; a depth of 0 becomes 0.5. Without the right depth, x and y alone would only fix
        // a ray and not the point.
        const float depth = clip.z / clip.w;

        const Vec2 gl = camera->projectGL(c.point);
        const Vec3 backGL = camera->unprojectGL(Vec3(gl.x, gl.y, (depth + 1) / 2));
        const Vec2 ui = camera->project(c.point);
        const Vec3 back = camera->unproject(Vec3(ui.x, ui.y, (depth + 1) / 2));
        for (const Vec3& r : {backGL, back}) {
            EXPECT_NEAR(r.x, c.point.x, 0.05f) << c.point.x << "," << c.point.y << "," << c.point.z;
            EXPECT_NEAR(r.y, c.point.y, 0.05f) << c.point.x << "," << c.point.y << "," << c.point.z;
            EXPECT_NEAR(r.z, c.point.z, 0.05f) << c.point.x << "," << c.point.y << "," << c.point.z;
        }
    }
}

TEST_F(CameraTest, DepthInViewIsTheDistanceInFront) {
    useView(960, 640);
    director->setProjection(Director::Projection::_3D);
    Camera* camera = Camera::create();
    Mat4 at;
    Mat4::createTranslation(480, 320, -100, &at);
    // The eye is 554.256 in front of the window plane and the matrix sits 100 behind it on the
    // same axis, so the distances add up. The result is positive for something in front of the
    // camera.
    EXPECT_NEAR(camera->getDepthInView(at), 554.256f + 100, 1e-2f);
}

TEST_F(CameraTest, ScreenPointAgainstANodeRectangle) {
    useView(960, 640);
    director->setProjection(Director::Projection::_3D);
    Camera* camera = Camera::create();
    Node* node = Node::create();
    node->setPosition(100, 100);
    const Mat4 worldToLocal = node->getWorldToNodeTransform();
    const Rect rect(0, 0, 50, 40);
    Vec3 hit;
    // The node's corner is at (100, 100), so the screen point (120, 110) becomes (20, 10) in its
    // own space, which is what the hit reports.
    EXPECT_TRUE(isScreenPointInRect(Vec2(120, 110), camera, worldToLocal, rect, &hit));
    EXPECT_NEAR(hit.x, 20, 1e-2f);
    EXPECT_NEAR(hit.y, 10, 1e-2f);
    // Edges count.
    EXPECT_TRUE(isScreenPointInRect(Vec2(100.001f, 100.001f), camera, worldToLocal, rect, nullptr));
    // Local x is 60 here, past the width of 50.
    EXPECT_FALSE(isScreenPointInRect(Vec2(160, 110), camera, worldToLocal, rect, nullptr));
    EXPECT_FALSE(isScreenPointInRect(Vec2(120, 110), nullptr, worldToLocal, rect, nullptr));
    // The point falls on the rectangle's own origin, so it is the zero width that makes this fail
    // and not the position.
    EXPECT_FALSE(isScreenPointInRect(Vec2(100, 100), camera, worldToLocal, Rect(0, 0, 0, 40), nullptr));
    // A plane seen edge-on: the ray runs along it.
    Node* edgeOn = Node::create();
    edgeOn->setRotation3D(Vec3(90, 0, 0));
    edgeOn->setPosition3D(Vec3(480, 320, 0));
    // Orthographic rays run along z, and a node turned 90 degrees about x contains that direction
    // in its plane, so there is no single point of intersection to report.
    Camera* ortho = Camera::createOrthographic(960, 640, -1024, 1024);
    EXPECT_FALSE(isScreenPointInRect(Vec2(480, 320), ortho, edgeOn->getWorldToNodeTransform(), rect, nullptr));
}

// Asks the cull's test from inside the frame, where the visiting camera's
// view is set.
class CullProbe : public Node {
public:
    static CullProbe* create() {
        auto* node = new CullProbe();
        node->init();
        node->setContentSize(Size(100, 100));
        node->autorelease();
        return node;
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t) override {
        (void)renderer;
        visible.push_back(CullView::shows(transform, 0, 0, _contentSize.width, _contentSize.height, _globalZOrder));
    }
    // Gains one entry per draw and is never cleared. With two cameras in one frame the indices
    // stand for the passes; with one camera over two frames they stand for the frames.
    std::vector<bool> visible;
};

// At x = -100 the node spans -100 to 0 and touches the left edge, so it counts as visible; at -101
// it ends at -1 and is out. At x = 1024 its left side lies on the right edge, and 1025 is past it.
// The y cases do the same against 0 and 512.
TEST_F(CameraTest, CullingCountsTheEdgeAsVisible) {
    // Powers of two keep the projection round trip exact at the edge.
    useView(1024, 512);
    director->setProjection(Director::Projection::_2D);
    struct Case {
        Vec2 position;
        bool visible;
    };
    // A 100 x 100 node; its centre is 50 in from its corner.
    const std::vector<Case> cases = {
        {Vec2(500, 200), true},   {Vec2(-100, 200), true},  {Vec2(-101, 200), false},
        {Vec2(1024, 200), true},  {Vec2(1025, 200), false}, {Vec2(500, -100), true},
        {Vec2(500, -101), false}, {Vec2(500, 512), true},   {Vec2(500, 513), false},
    };
    Scene* scene = Scene::create();
    std::vector<CullProbe*> probes;
    for (const Case& c : cases) {
        CullProbe* probe = CullProbe::create();
        probe->setPosition(c.position);
        scene->addChild(probe);
        probes.push_back(probe);
    }
    // Another camera placed as the default one judges the same.
    Camera* extra = Camera::create();
    // Flag 1 matches the probes' mask, and depth 1 puts this pass after the default camera's, so
    // each probe records two answers in the one frame.
    extra->setCameraFlag(1);
    extra->setDepth(1);
    scene->addChild(extra);
    director->runWithScene(scene);
    director->mainLoop(0);
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_EQ(probes[i]->visible.size(), 2u);
        EXPECT_EQ(probes[i]->visible[0], cases[i].visible) << cases[i].position.x << "," << cases[i].position.y;
        EXPECT_EQ(probes[i]->visible[1], cases[i].visible);
    }
    // Outside a render there is no visiting camera: everything is visible.
    Mat4 farAway;
    Mat4::createTranslation(-5000, -5000, 0, &farAway);
    EXPECT_TRUE(CullView::shows(farAway, 0, 0, 100, 100, 0));
}

// The view first covers x from 0 to 1024, then from -1000 to 24. The left node spans -600 to -500
// and the middle one 500 to 600, so their answers swap. This would fail if the culling bounds of
// the first frame were kept for the second.
TEST_F(CameraTest, CullingFollowsTheCameraFromFrameToFrame) {
    useView(1024, 512);
    director->setProjection(Director::Projection::_2D);
    Scene* scene = Scene::create();
    CullProbe* left = CullProbe::create();
    left->setPosition(Vec2(-600, 200));
    CullProbe* middle = CullProbe::create();
    middle->setPosition(Vec2(500, 200));
    scene->addChild(left);
    scene->addChild(middle);
    director->runWithScene(scene);
    director->mainLoop(0);
    // The view moves 1000 to the left between frames: the left node comes
    // in, the middle one goes out.
    Camera* camera = scene->getDefaultCamera();
    camera->setPosition(camera->getPosition() - Vec2(1000, 0));
    director->mainLoop(0);
    ASSERT_EQ(left->visible.size(), 2u);
    ASSERT_EQ(middle->visible.size(), 2u);
    EXPECT_FALSE(left->visible[0]);
    EXPECT_TRUE(middle->visible[0]);
    EXPECT_TRUE(left->visible[1]);
    EXPECT_FALSE(middle->visible[1]);
}

}  // namespace
