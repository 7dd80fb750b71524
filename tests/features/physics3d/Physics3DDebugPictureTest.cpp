// The debug lines of a box body drawn in a real frame: a turned wireframe
// box in Bullet's default wire colour against a reviewed picture.
#include <btBulletDynamicsCommon.h>

#include "base/AutoreleasePool.h"
#include "physics3d/Physics3DObject.h"
#include "physics3d/Physics3DShape.h"
#include "physics3d/Physics3DWorld.h"
#include "renderer/Renderer.h"
#include "LayerTestSupport.h"

using namespace cairn;

namespace {

class Physics3DDebugPictureTest : public layertest::PixelSceneTest {};

TEST_F(Physics3DDebugPictureTest, AWireframeBoxMatchesItsPicture) {
    AutoreleasePool pool("physics3d picture");
    Physics3DWorldDes worldDes;
    worldDes.gravity = Vec3(0, 0, 0);
    Physics3DWorld* world = Physics3DWorld::create(&worldDes);
    ASSERT_NE(world, nullptr);
    world->retain();

    // A static 28-pixel box in the middle of the surface, turned about two
    // axes so that all twelve edges are apart.
    Physics3DRigidBodyDes des;
    des.mass = 0;
    des.shape = Physics3DShape::createBox(Vec3(28, 28, 28));
    Quaternion turn;
    Quaternion::createFromAxisAngle(Vec3(1, 1, 0).getNormalized(), 0.6f, &turn);
    Mat4::createRotation(turn, &des.originalTransform);
    des.originalTransform.m[12] = surfaceWidth() / 2.0f;
    des.originalTransform.m[13] = surfaceHeight() / 2.0f;
    Physics3DRigidBody* body = Physics3DRigidBody::create(&des);
    ASSERT_NE(body, nullptr);
    world->addPhysics3DObject(body);
    world->setDebugDrawEnable(true);

    render(Node::create());  // a cleared frame under the 2D projection
    Renderer* renderer = director->getRenderer();
    world->debugDraw(renderer);
    renderer->render();
    const test::Pixels pixels = readAll();
    world->release();

    // The box's centre stays the clear colour; its outline is drawn.
    EXPECT_TRUE(near(pixels, surfaceWidth() / 2, surfaceHeight() / 2, Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(test::matchesGolden("physics3d_wire_box", pixels));
}

}  // namespace
