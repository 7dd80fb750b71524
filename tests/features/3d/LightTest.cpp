// Lights: direction as node rotation, the spot cone's cosines, and the
// scene's light list kept by entering and leaving.
#include <gtest/gtest.h>

#include <cmath>

#include "3d/Light.h"
#include "scene2d/Scene.h"
#include "SceneGraphTestSupport.h"

using namespace cairn;

namespace lighttest {

class LightTest : public sgtest::SceneGraphTest {
protected:
    void SetUp() override {
        SceneGraphTest::SetUp();
        useView(480, 320);
    }
    Scene* runningScene() {
        Scene* scene = Scene::create();
        // One frame of zero time makes the scene the running one before it is returned, so nodes
        // added by the caller enter at once.
        director->runWithScene(scene);
        director->mainLoop(0);
        return scene;
    }
};

::testing::AssertionResult vecNear(const Vec3& got, const Vec3& want, float tolerance = 1e-4f) {
    // Each axis is measured by itself, so the tolerance is not a distance. A NaN fails the
    // comparison and thus the check.
    if (std::fabs(got.x - want.x) <= tolerance && std::fabs(got.y - want.y) <= tolerance &&
        std::fabs(got.z - want.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") is not (" << want.x
                                         << ", " << want.y << ", " << want.z << ")";
}

TEST_F(LightTest, DirectionIsTheNodeRotation) {
    // An unturned light looks down -z. Turning that by -90 degrees about y gives (1, 0, 0); 45
    // about x lifts it to equal parts of +y and -z, which is (0, 2, -2) before normalising. The
    // angles are compared, not just the directions, so +180 would fail where -180 is wanted.
    struct Case {
        Vec3 direction;
        Vec3 rotation;
    } cases[] = {
        {{0, 0, -1}, {0, 0, 0}},
        {{1, 0, 0}, {0, -90, 0}},
        {{0, 2, -2}, {45, 0, 0}},
        {{0, 0, 1}, {0, -180, 0}},
    };
    for (const Case& c : cases) {
        DirectionLight* light = DirectionLight::create(c.direction, Color3B(1, 2, 3));
        EXPECT_TRUE(vecNear(light->getRotation3D(), c.rotation)) << c.direction.x << c.direction.y << c.direction.z;
        EXPECT_TRUE(vecNear(light->getDirection(), c.direction.getNormalized()));
        EXPECT_EQ(light->getColor(), Color3B(1, 2, 3));
        EXPECT_EQ(light->getLightType(), LightType::DIRECTIONAL);
    }

    // Under a turned parent the world direction turns, the local one not.
    Node* parent = Node::create();
    parent->setRotation3D(Vec3(0, 90, 0));
    SpotLight* spot = SpotLight::create(Vec3(0, 0, -1), Vec3(1, 2, 3), Color3B::WHITE, 0, 0.5f, 10);
    parent->addChild(spot);
    EXPECT_TRUE(vecNear(spot->getDirection(), Vec3(0, 0, -1)));
    // The wanted direction comes from the parent's own matrix, which turns (0, 0, -1) in place to
    // about (-1, 0, 0).
    Vec3 world(0, 0, -1);
    parent->getNodeToParentTransform().transformVector(&world);
    EXPECT_TRUE(vecNear(spot->getDirectionInWorld(), world));
    // A parent that turned nothing would satisfy the check before this one without proving it.
    EXPECT_FALSE(vecNear(world, Vec3(0, 0, -1))) << "the parent does turn it";
    EXPECT_TRUE(vecNear(spot->getPosition3D(), Vec3(1, 2, 3)));
}

TEST_F(LightTest, KindsAndSettings) {
    // Angles are in radians: an inner angle of 0 gives a cosine of exactly 1, an outer one of pi /
    // 4 gives 0.7071.
    SpotLight* spot = SpotLight::create(Vec3(0, 0, -1), Vec3(), Color3B::RED, 0, static_cast<float>(M_PI) / 4, 50);
    EXPECT_EQ(spot->getCosInnerAngle(), 1.0f);
    EXPECT_NEAR(spot->getCosOuterAngle(), 0.70710677f, 1e-7f);
    EXPECT_EQ(spot->getRange(), 50);
    EXPECT_EQ(spot->getLightType(), LightType::SPOT);
    spot->setInnerAngle(0.5f);
    EXPECT_EQ(spot->getInnerAngle(), 0.5f);
    // The cosine must follow the new angle; one left from creation would still be 1.
    EXPECT_EQ(spot->getCosInnerAngle(), std::cos(0.5f));

    PointLight* point = PointLight::create(Vec3(4, 5, 6), Color3B::GREEN, 12.5f);
    EXPECT_TRUE(vecNear(point->getPosition3D(), Vec3(4, 5, 6)));
    EXPECT_EQ(point->getRange(), 12.5f);
    EXPECT_EQ(point->getLightType(), LightType::POINT);

    AmbientLight* ambient = AmbientLight::create(Color3B(9, 8, 7));
    EXPECT_EQ(ambient->getColor(), Color3B(9, 8, 7));
    EXPECT_EQ(ambient->getLightType(), LightType::AMBIENT);
    // Settings that create does not take start at these values; the flag of 1 makes a light count
    // for draws with light mask 1.
    EXPECT_EQ(ambient->getIntensity(), 1.0f);
    EXPECT_EQ(ambient->getLightFlag(), 1);
    EXPECT_TRUE(ambient->isEnabled());
}

TEST_F(LightTest, ListedWhileRunningInAScene) {
    Scene* scene = runningScene();
    Node* holder = Node::create();
    PointLight* first = PointLight::create(Vec3(), Color3B::WHITE, 1);
    AmbientLight* second = AmbientLight::create(Color3B::WHITE);
    holder->addChild(first);
    holder->addChild(second);
    EXPECT_TRUE(scene->getLights().empty()) << "not in a scene yet";

    scene->addChild(holder);
    ASSERT_EQ(scene->getLights().size(), 2u);
    EXPECT_EQ(scene->getLights()[0], first) << "in the order they entered";
    EXPECT_EQ(scene->getLights()[1], second);

    // Entering by hand repeats the registration of a light already in the list.
    first->onEnter();
    EXPECT_EQ(scene->getLights().size(), 2u) << "a second enter does not list it twice";

    holder->removeChild(first, true);
    ASSERT_EQ(scene->getLights().size(), 1u);
    EXPECT_EQ(scene->getLights()[0], second);

    // The extra reference keeps the holder and its remaining light alive past the removal, so the
    // list is emptied by leaving the scene and not by destruction.
    holder->retain();
    holder->removeFromParent();
    EXPECT_TRUE(scene->getLights().empty()) << "the subtree left";
    // A light that left is gone from the list before it can be released.
    holder->release();

    // A scene that is not running lists nothing.
    Scene* idle = Scene::create();
    idle->addChild(DirectionLight::create(Vec3(0, 0, -1), Color3B::WHITE));
    EXPECT_TRUE(idle->getLights().empty());
}

}  // namespace lighttest
