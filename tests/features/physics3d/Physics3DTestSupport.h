#pragma once
// A Director on the GL table that does nothing, a 3D physics world, and
// helpers that make box bodies and step it in frames of fixed length.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include "base/AutoreleasePool.h"
#include "physics3d/Physics3DComponent.h"
#include "physics3d/Physics3DConstraint.h"
#include "physics3d/Physics3DObject.h"
#include "physics3d/Physics3DShape.h"
#include "physics3d/Physics3DWorld.h"
#include "SceneGraphTestSupport.h"

namespace cairn {
namespace physics3dtest {

inline Mat4 translation(float x, float y, float z) {
    Mat4 m;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

class Physics3DTest : public sgtest::SceneGraphTest {
protected:
    void SetUp() override {
        sgtest::SceneGraphTest::SetUp();
        pool = new AutoreleasePool("physics3d test");
        Physics3DWorldDes des;
        world = Physics3DWorld::create(&des);
        ASSERT_NE(world, nullptr);
        world->retain();
    }
    void TearDown() override {
        if (world) world->release();
        delete pool;
        sgtest::SceneGraphTest::TearDown();
    }

    // A box body of full edge lengths `extent` centred at `pos`; mass 0 is static.
    Physics3DRigidBody* box(const Vec3& extent, const Vec3& pos, float mass, bool addToWorld = true) {
        Physics3DRigidBodyDes des;
        des.mass = mass;
        des.shape = Physics3DShape::createBox(extent);
        des.originalTransform = translation(pos.x, pos.y, pos.z);
        Physics3DRigidBody* body = Physics3DRigidBody::create(&des);
        EXPECT_NE(body, nullptr);
        if (body && addToWorld) world->addPhysics3DObject(body);
        return body;
    }
    // A wide static floor whose top face is at y = 0.
    Physics3DRigidBody* floor() { return box(Vec3(20, 1, 20), Vec3(0, -0.5f, 0), 0); }
    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) world->stepSimulate(dt);
    }
    static Vec3 position(Physics3DObject* obj) {
        const Mat4 m = obj->getWorldTransform();
        return Vec3(m.m[12], m.m[13], m.m[14]);
    }

    Physics3DWorld* world = nullptr;
    AutoreleasePool* pool = nullptr;
};

}  // namespace physics3dtest
}  // namespace cairn
