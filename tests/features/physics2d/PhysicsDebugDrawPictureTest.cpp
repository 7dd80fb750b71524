// The debug drawing of a still scene on a real GL surface against its
// reviewed golden: a static edge box, a box, a sensor circle (white) and a
// pin joint between them.
#include "physics2d/PhysicsWorld.h"
#include "LayerTestSupport.h"

using namespace cairn;

namespace {

using PhysicsDebugDrawPictureTest = layertest::PixelSceneTest;

TEST_F(PhysicsDebugDrawPictureTest, StillSceneMatchesGolden) {
    Scene* scene = Scene::createWithPhysics();
    ASSERT_NE(scene, nullptr);
    PhysicsWorld* world = scene->getPhysicsWorld();
    world->setGravity(Vec2::ZERO);
    auto put = [&](PhysicsBody* body, const Vec2& pos) {
        Node* node = Node::create();
        node->setPosition(pos);
        scene->addChild(node);
        node->setPhysicsBody(body);
    };
    put(PhysicsBody::createEdgeBox(Size(60, 60), PHYSICSBODY_MATERIAL_DEFAULT, 1, Vec2(32, 32)), Vec2::ZERO);
    PhysicsBody* box = PhysicsBody::createBox(Size(16, 16));
    put(box, Vec2(18, 22));
    PhysicsBody* ball = PhysicsBody::createCircle(9);
    ball->getFirstShape()->setSensor(true);
    put(ball, Vec2(44, 40));
    world->addJoint(PhysicsJointPin::construct(box, ball, Vec2(30, 30)));
    world->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_ALL);
    director->runWithScene(scene);
    for (int i = 0; i < 3; ++i) director->mainLoop(0);
    director->mainLoop(1 / 60.0f);
    director->mainLoop(0);
    EXPECT_TRUE(test::matchesGolden("physics2d_debugdraw", readAll()));
}

}  // namespace
