// The physics sprite: a model with a body that its node follows, and what it
// answers without a body or once its component is gone.
#include "3d/Sprite3DCache.h"
#include "3d/Sprite3DMaterial.h"
#include "Physics3DTestSupport.h"
#include "TestSupport.h"
#include "physics3d/PhysicsSprite3D.h"

using namespace cairn;
using namespace cairn::physics3dtest;

namespace {

class PhysicsSprite3DTest : public Physics3DTest {
protected:
    // The sprite cache and the built-in materials are shared between sprites and would outlive the
    // test, so they are dropped here, before the base class takes down the world, the pool and the
    // scene graph.
    void TearDown() override {
        Sprite3DCache::destroyInstance();
        Sprite3DMaterial::releaseBuiltInMaterial();
        Physics3DTest::TearDown();
    }
    static std::string cube() { return test::fixturePath("3d/cube.c3b"); }
};

TEST_F(PhysicsSprite3DTest, TheCubeFallsWithItsNodeOntoTheFloor) {
    floor();
    Physics3DRigidBodyDes des;
    des.mass = 1;
    des.shape = Physics3DShape::createBox(Vec3(1, 1, 1));
    PhysicsSprite3D* sprite = PhysicsSprite3D::create(cube(), &des);
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->getPhysicsObj(), nullptr);
    EXPECT_GT(sprite->getMeshCount(), 0);
    const Rect box = sprite->getBoundingBox();
    EXPECT_GT(box.size.width, 0);
    EXPECT_EQ(sprite->getContentSize().width, box.size.width);
    EXPECT_EQ(sprite->getContentSize().height, box.size.height);

    Node* root = Node::create();
    root->addChild(sprite);
    // The descriptor sets no transform, so the body takes its start from the node; the position is
    // therefore set before the body joins the world.
    sprite->setPosition3D(Vec3(0, 5, 0));
    auto* component = static_cast<Physics3DComponent*>(
        sprite->getComponent(Physics3DComponent::getPhysics3DComponentName()));
    ASSERT_NE(component, nullptr);
    component->addToPhysicsWorld(world);

    frames(20);
    // 20 frames of fall cover about 0.57, so the node should be near y = 4.43. The test asks for
    // no sync here: stepping the world moves the node along with the body.
    const float midway = sprite->getPosition3D().y;
    EXPECT_LT(midway, 5.0f);
    EXPECT_GT(midway, 1.0f);
    EXPECT_NEAR(position(sprite->getPhysicsObj()).y, midway, 1e-3f);

    frames(240);
    // Resting on the floor: half the unit box above y = 0.
    EXPECT_NEAR(sprite->getPosition3D().y, 0.5f, 0.05f);
    EXPECT_NEAR(sprite->getPosition3D().x, 0.0f, 1e-3f);

    // The node drives the body alone once the flag says so.
    sprite->setSyncFlag(Physics3DComponent::NODE_TO_PHYSICS);
    sprite->setPosition3D(Vec3(3, 4, 0));
    sprite->syncNodeToPhysics();
    EXPECT_NEAR(position(sprite->getPhysicsObj()).x, 3.0f, 1e-4f);
    // Gravity still acts during these steps, but with this flag the body's motion is not copied
    // back, so the node must stay exactly where it was put.
    frames(10);
    EXPECT_EQ(sprite->getPosition3D(), Vec3(3, 4, 0));
    root->removeChild(sprite);
}

// A sprite is made even when its body cannot be: the model still loads and the body is null.
TEST_F(PhysicsSprite3DTest, WithoutABodyOrComponentItAnswersNull) {
    Physics3DRigidBodyDes shapeless;
    shapeless.mass = 1;
    struct Case {
        const char* name;
        Physics3DRigidBodyDes* des;
        bool removeComponent;
    } cases[] = {
        {"descriptor without a shape", &shapeless, false},
        {"no descriptor", nullptr, false},
        {"component removed", nullptr, true},
    };
    Physics3DRigidBodyDes withShape;
    withShape.mass = 1;
    withShape.shape = Physics3DShape::createBox(Vec3(1, 1, 1));
    cases[2].des = &withShape;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsSprite3D* sprite = PhysicsSprite3D::create(cube(), c.des);
        ASSERT_NE(sprite, nullptr);
        // Keeps the sprite alive when the pool is cleared below.
        sprite->retain();
        EXPECT_GT(sprite->getMeshCount(), 0);
        if (c.removeComponent) {
            ASSERT_NE(sprite->getPhysicsObj(), nullptr);
            ASSERT_TRUE(sprite->removeComponent(Physics3DComponent::getPhysics3DComponentName()));
            pool->clear();  // the component's last reference goes
        }
        EXPECT_EQ(sprite->getPhysicsObj(), nullptr);
        // With no body to act on, these three calls must do nothing; there is no value to check,
        // and the test passes if they return.
        sprite->setSyncFlag(Physics3DComponent::NONE);
        sprite->syncNodeToPhysics();
        sprite->syncPhysicsToNode();
        sprite->release();
    }
}

// Unlike a missing body, a model that cannot be read fails the whole creation, for an absent file
// and for one with broken syntax alike, although the descriptor is valid.
TEST_F(PhysicsSprite3DTest, AModelThatDoesNotLoadGivesNoSprite) {
    Physics3DRigidBodyDes des;
    des.mass = 1;
    des.shape = Physics3DShape::createBox(Vec3(1, 1, 1));
    EXPECT_EQ(PhysicsSprite3D::create(test::fixturePath("3d/missing.c3b"), &des), nullptr);
    EXPECT_EQ(PhysicsSprite3D::create(test::fixturePath("3d/broken_syntax.c3t"), &des), nullptr);
}

}  // namespace
