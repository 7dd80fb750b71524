// The camera's view volume: planes built from the view-projection, the
// conservative box test, and rebuilding after the view or the projection
// changed.
#include <gtest/gtest.h>

#include "scene2d/Frustum.h"
#include "scene2d/Camera.h"
#include "SceneGraphTestSupport.h"

using namespace cairn;

namespace frustumtest {

class FrustumTest : public sgtest::SceneGraphTest {
protected:
    void SetUp() override {
        SceneGraphTest::SetUp();
        useView(480, 480);
    }
    // At the origin looking down -z: near 1, far 100, 60 degrees, square.
    Camera* camera(float fieldOfView = 60) { return Camera::createPerspective(fieldOfView, 1, 1, 100); }
};

TEST_F(FrustumTest, BoxesAgainstAPerspectiveCamera) {
    Camera* cam = camera();
    // At depth 10 the volume is ±5.77 wide.
    struct Case {
        AABB box;
        bool visible;
        const char* what;
    } cases[] = {
        {AABB(Vec3(-1, -1, 5), Vec3(1, 1, 6)), false, "behind the camera"},
        {AABB(Vec3(-1, -1, -0.9f), Vec3(1, 1, -0.5f)), false, "before the near plane"},
        {AABB(Vec3(-1, -1, -11), Vec3(1, 1, -9)), true, "inside"},
        {AABB(Vec3(-1000, -1000, -1000), Vec3(1000, 1000, 1000)), true, "enclosing the volume"},
        {AABB(Vec3(5, -1, -10), Vec3(7, 1, -9)), true, "across the right plane"},
        {AABB(Vec3(6, -1, -10), Vec3(7, 1, -9)), false, "right of the right plane"},
        {AABB(Vec3(-1, 7, -10), Vec3(1, 8, -9)), false, "above the top plane"},
        {AABB(Vec3(-1, -1, -120), Vec3(1, 1, -101)), false, "beyond the far plane"},
        {AABB(Vec3(0, 0, -10), Vec3(0, 0, -10)), true, "a point inside"},
        // Left of the far-left edge: no single plane has the whole box
        // outside, so the test keeps it although nothing of it is seen.
        {AABB(Vec3(-70, -1, -110), Vec3(-60, 1, -50)), true, "outside only near an edge"},
    };
    for (const Case& c : cases) EXPECT_EQ(cam->isVisibleInFrustum(&c.box), c.visible) << c.what;
    EXPECT_FALSE(cam->isVisibleInFrustum(nullptr)) << "no box is not visible";

    // The near-edge box really misses the volume: at the far plane the left
    // bound is x = -57.7.
    const Vec3 farLeft = cam->unprojectGL(Vec3(0, 240, 1));
    EXPECT_GT(farLeft.x, -60.0f);
}

TEST_F(FrustumTest, PlanesPointOutOfTheVolume) {
    Frustum frustum;
    EXPECT_FALSE(frustum.isInitialized());
    EXPECT_FALSE(frustum.isOutOfFrustum(AABB(Vec3(1e6f, 1e6f, 1e6f), Vec3(2e6f, 2e6f, 2e6f))))
        << "an unbuilt frustum sees all";
    EXPECT_FALSE(frustum.initFrustum(nullptr));

    ASSERT_TRUE(frustum.initFrustum(camera()));
    EXPECT_TRUE(frustum.isInitialized());
    const Vec3 outside[6] = {{-100, 0, -10}, {100, 0, -10}, {0, -100, -10}, {0, 100, -10}, {0, 0, 0}, {0, 0, -200}};
    const Vec3 inside(0, 0, -10);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(frustum.getPlane(i).getSide(outside[i]), PointSide::FRONT_PLANE) << "plane " << i;
        EXPECT_EQ(frustum.getPlane(i).getSide(inside), PointSide::BEHIND_PLANE) << "plane " << i;
        EXPECT_NEAR(frustum.getPlane(i).getNormal().length(), 1.0f, 1e-5f);
    }

    // Without near and far clipping only the side planes cull.
    const AABB tooNear(Vec3(-0.1f, -0.1f, -0.9f), Vec3(0.1f, 0.1f, -0.5f));
    const AABB tooFar(Vec3(-1, -1, -120), Vec3(1, 1, -110));
    EXPECT_TRUE(frustum.isOutOfFrustum(tooNear));
    EXPECT_TRUE(frustum.isOutOfFrustum(tooFar));
    frustum.setClipZ(false);
    EXPECT_FALSE(frustum.isOutOfFrustum(tooNear));
    EXPECT_FALSE(frustum.isOutOfFrustum(tooFar));
    EXPECT_TRUE(frustum.isOutOfFrustum(AABB(Vec3(60, -1, -10), Vec3(70, 1, -9))));
}

TEST_F(FrustumTest, RebuiltAfterProjectionAndViewChanges) {
    Camera* cam = camera(60);
    const AABB nearEdge(Vec3(4, -0.5f, -10.5f), Vec3(5, 0.5f, -9.5f));
    EXPECT_TRUE(cam->isVisibleInFrustum(&nearEdge));
    // 30 degrees: ±2.68 at depth 10. The old volume must not be used.
    cam->initPerspective(30, 1, 1, 100);
    EXPECT_FALSE(cam->isVisibleInFrustum(&nearEdge));
    cam->initPerspective(60, 1, 1, 100);
    EXPECT_TRUE(cam->isVisibleInFrustum(&nearEdge));

    // A moved camera: the view is recomputed (as each render pass does)
    // and the frustum with it.
    cam->setPosition3D(Vec3(0, 0, -20));
    cam->getViewProjectionMatrix();
    EXPECT_FALSE(cam->isVisibleInFrustum(&nearEdge)) << "now behind the camera";

    // Orthographic: the box from (0, 0) to the zoom, between near and far.
    Camera* ortho = Camera::createOrthographic(100, 50, -10, 10);
    const AABB onScreen(Vec3(10, 10, -1), Vec3(20, 20, 1));
    const AABB offScreen(Vec3(110, 10, -1), Vec3(120, 20, 1));
    EXPECT_TRUE(ortho->isVisibleInFrustum(&onScreen));
    EXPECT_FALSE(ortho->isVisibleInFrustum(&offScreen));
}

}  // namespace frustumtest
