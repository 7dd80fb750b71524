// Shapes: what Bullet receives from each create, what is copied and kept
// alive, and the inits that are refused.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <climits>
#include <cstring>
#include <memory>

#include "Physics3DTestSupport.h"

using namespace cairn;
using cairn::physics3dtest::Physics3DTest;

namespace {

using Type = Physics3DShape::ShapeType;

// Box sizes are full lengths and are halved for Bullet: (2, 4, 6) becomes (1, 2, 3). The
// cylinder's first argument is its full width, so 2 gives a radius of 1, while the capsule and
// sphere pass their radius unchanged. The capsule's height of 2 is the straight part alone,
// without the caps.
TEST_F(Physics3DTest, SimpleShapesHandBulletTheirHalvedOrUnchangedSizes) {
    Physics3DShape* box = Physics3DShape::createBox(Vec3(2, 4, 6));
    Physics3DShape* cylinder = Physics3DShape::createCylinder(2, 4);
    Physics3DShape* capsule = Physics3DShape::createCapsule(0.5f, 2);
    Physics3DShape* sphere = Physics3DShape::createSphere(1.5f);
    ASSERT_TRUE(box && cylinder && capsule && sphere);
    EXPECT_EQ(box->getShapeType(), Type::BOX);
    EXPECT_EQ(cylinder->getShapeType(), Type::CYLINDER);
    EXPECT_EQ(capsule->getShapeType(), Type::CAPSULE);
    EXPECT_EQ(sphere->getShapeType(), Type::SPHERE);

    // The variant with margin is read because Bullet stores the half extents reduced by its
    // collision margin; this adds it back.
    const btVector3 boxHalf = static_cast<btBoxShape*>(box->getbtShape())->getHalfExtentsWithMargin();
    EXPECT_NEAR(boxHalf.x(), 1, 1e-5);
    EXPECT_NEAR(boxHalf.y(), 2, 1e-5);
    EXPECT_NEAR(boxHalf.z(), 3, 1e-5);
    auto* cyl = static_cast<btCylinderShape*>(cylinder->getbtShape());
    const btVector3 cylHalf = cyl->getHalfExtentsWithMargin();
    EXPECT_NEAR(cylHalf.x(), 1, 1e-5);
    EXPECT_NEAR(cylHalf.y(), 2, 1e-5);
    EXPECT_NEAR(cylHalf.z(), 1, 1e-5);
    EXPECT_NEAR(cyl->getRadius(), 1, 1e-5);
    auto* cap = static_cast<btCapsuleShape*>(capsule->getbtShape());
    EXPECT_FLOAT_EQ(cap->getRadius(), 0.5f);
    EXPECT_FLOAT_EQ(cap->getHalfHeight() * 2, 2.0f);
    EXPECT_FLOAT_EQ(static_cast<btSphereShape*>(sphere->getbtShape())->getRadius(), 1.5f);
}

TEST_F(Physics3DTest, ConversionsKeepColumnMajorBasisAndOrigin) {
    Mat4 m;
    Mat4::createRotation(Vec3(0, 0, 1), 0.5f, &m);
    // The origin is written after createRotation has filled the matrix, so it is not overwritten.
    m.m[12] = 1;
    m.m[13] = 2;
    m.m[14] = 3;
    // Mat4 stores columns one after another, while Bullet's basis is indexed by row first. So m[1]
    // is row 1, column 0, and m[4] is row 0, column 1. For a turn about z these are plus and minus
    // the sine, so a transposed copy would swap the signs.
    const btTransform t = toBtTransform(m);
    // Column 0 of the Mat4 is basis column 0.
    EXPECT_FLOAT_EQ(t.getBasis()[1][0], m.m[1]);
    EXPECT_FLOAT_EQ(t.getBasis()[0][1], m.m[4]);
    EXPECT_FLOAT_EQ(t.getOrigin().z(), 3);
    sgtest::expectMatrixNear(toMat4(t), m);
}

TEST_F(Physics3DTest, AnInitOnAShapeWithGeometryIsRefused) {
    Physics3DShape* shape = Physics3DShape::createBox(Vec3(1, 1, 1));
    ASSERT_NE(shape, nullptr);
    // A refused init must leave both the geometry and the type as they were; replacing the
    // geometry would pull it from under any body that uses it.
    btCollisionShape* before = shape->getbtShape();
    EXPECT_FALSE(shape->initSphere(2));
    EXPECT_FALSE(shape->initCapsule(1, 2));
    EXPECT_EQ(shape->getbtShape(), before);
    EXPECT_EQ(shape->getShapeType(), Type::BOX);

    // The constructor-then-init path completes a shape once.
    auto* fresh = new Physics3DShape();
    EXPECT_EQ(fresh->getShapeType(), Type::NONE);
    EXPECT_TRUE(fresh->initCylinder(2, 2));
    // The second init is refused although the first came through another path, so the type stays
    // CYLINDER.
    EXPECT_FALSE(fresh->initBox(Vec3(1, 1, 1)));
    EXPECT_EQ(fresh->getShapeType(), Type::CYLINDER);
    // Made with new and never put in the pool, so it is released by hand.
    fresh->release();
}

// The samples are copied: the caller's exactly-sized buffer is freed before
// the ray reads the terrain (ASan sees a read past or after it).
TEST_F(Physics3DTest, HeightfieldCopiesItsSamplesOfEitherType) {
    // The grid is 4 by 3, so 12 samples: 12 bytes as unsigned chars or 48 as floats.
    struct Case {
        bool useFloat;
        size_t bytes;
    } cases[] = {{false, 12}, {true, 48}};
    for (const Case& c : cases) {
        std::unique_ptr<unsigned char[]> samples(new unsigned char[c.bytes]);
        if (c.useFloat) {
            const float heights[12] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
            std::memcpy(samples.get(), heights, sizeof heights);
        } else {
            // Every byte is 2 and the height scale is 1, so this terrain has the same height as
            // the float one and both cases share the checks.
            std::memset(samples.get(), 2, c.bytes);
        }
        Physics3DShape* terrain = Physics3DShape::createHeightfield(4, 3, samples.get(), 1.0f, 0.0f, 4.0f, c.useFloat,
                                                                   false);
        samples.reset();
        ASSERT_NE(terrain, nullptr) << c.bytes;
        EXPECT_EQ(terrain->getShapeType(), Type::HEIGHTFIELD);
        Physics3DRigidBodyDes des;
        des.shape = terrain;
        Physics3DRigidBody* body = Physics3DRigidBody::create(&des);
        ASSERT_NE(body, nullptr);
        world->addPhysics3DObject(body);
        // Bullet centres the terrain on its height range: 2 of [0, 4] is y 0.
        Physics3DWorld::HitResult hit;
        // The ray comes down at 0.2, 0.2, away from the sample points and cell edges, so it lands
        // inside a triangle.
        ASSERT_TRUE(world->rayCast(Vec3(0.2f, 10, 0.2f), Vec3(0.2f, -10, 0.2f), &hit)) << c.bytes;
        EXPECT_NEAR(hit.hitPosition.y, 0.0f, 1e-3) << c.bytes;
        EXPECT_EQ(hit.hitObj, body);
        // The next case's ray must meet its own terrain and not this one.
        world->removePhysics3DObject(body);
    }
}

// Sizes have to be positive, and the byte count must not overflow: INT_MAX squared is already far
// beyond an int before it is multiplied by the float size. The refusal must come before any
// copying, as the buffer here holds only 16 bytes.
TEST_F(Physics3DTest, HeightfieldSizesThatCannotBeHeldAreRefused) {
    const unsigned char samples[16] = {};
    struct Case {
        int width, length;
        bool useFloat;
    } cases[] = {{0, 3, false}, {4, 0, true}, {-1, 3, false}, {4, -8, true}, {INT_MAX, INT_MAX, true}};
    for (const Case& c : cases)
        EXPECT_EQ(Physics3DShape::createHeightfield(c.width, c.length, samples, 1, 0, 1, c.useFloat, false), nullptr)
            << c.width << " x " << c.length;
    // The size is fine here; the missing samples alone are the reason to refuse.
    EXPECT_EQ(Physics3DShape::createHeightfield(2, 2, nullptr, 1, 0, 1, false, false), nullptr);
}

// A count of zero or less gives a usable shape of type MESH rather than null, so the null vertex
// pointer must not be read.
TEST_F(Physics3DTest, AnEmptyMeshHoldsNoTriangles) {
    for (int count : {0, -3}) {
        Physics3DShape* mesh = Physics3DShape::createMesh(nullptr, count);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->getShapeType(), Type::MESH);
        // A body of it steps and is never hit.
        Physics3DRigidBodyDes des;
        des.shape = mesh;
        Physics3DRigidBody* body = Physics3DRigidBody::create(&des);
        ASSERT_NE(body, nullptr);
        world->addPhysics3DObject(body);
        // Stepping makes Bullet work with the bounds of a mesh that has no triangles.
        frames(2);
        Physics3DWorld::HitResult hit;
        EXPECT_FALSE(world->rayCast(Vec3(0, 5, 0), Vec3(0, -5, 0), &hit)) << count;
        world->removePhysics3DObject(body);
    }
}

// 30,000 triangles with three vertices each: past 65,536 vertices 16-bit
// indices would wrap onto the first triangles and the far ones would vanish.
TEST_F(Physics3DTest, ALargeMeshIsHitWhereItsLastTrianglesAre) {
    // 30,000 triangles at 200 per row fill 150 rows, and their 90,000 vertices go well past the
    // 16-bit range.
    const int count = 30000, perRow = 200;
    std::vector<Vec3> vertices;
    vertices.reserve(size_t(count) * 3);
    for (int i = 0; i < count; ++i) {
        // The division is done in integers before the cast, so z is the whole row number.
        const float x = float(i % perRow), z = float(i / perRow);
        vertices.emplace_back(x, 0, z);
        vertices.emplace_back(x + 0.9f, 0, z);
        vertices.emplace_back(x, 0, z + 0.9f);
    }
    Physics3DShape* mesh = Physics3DShape::createMesh(vertices.data(), count);
    // Frees the caller's vertices before the ray is cast, so the mesh has to answer from its own
    // copy.
    vertices.clear();
    vertices.shrink_to_fit();
    ASSERT_NE(mesh, nullptr);
    Physics3DRigidBodyDes des;
    des.shape = mesh;
    Physics3DRigidBody* body = Physics3DRigidBody::create(&des);
    ASSERT_NE(body, nullptr);
    world->addPhysics3DObject(body);
    // The last triangle starts at x 199, z 149, so the ray goes through 199.2, 149.2. A point is
    // inside while its two offsets add up to less than 0.9: here 0.4. The later miss moves both
    // offsets to 0.7, which makes 1.4 and falls beyond the slanted edge.
    const float lastX = float((count - 1) % perRow) + 0.2f, lastZ = float((count - 1) / perRow) + 0.2f;
    Physics3DWorld::HitResult hit;
    ASSERT_TRUE(world->rayCast(Vec3(lastX, 5, lastZ), Vec3(lastX, -5, lastZ), &hit));
    EXPECT_EQ(hit.hitObj, body);
    EXPECT_NEAR(hit.hitPosition.x, lastX, 1e-3);
    EXPECT_NEAR(hit.hitPosition.z, lastZ, 1e-3);
    // Between triangles there is nothing.
    EXPECT_FALSE(world->rayCast(Vec3(lastX + 0.5f, 5, lastZ + 0.5f), Vec3(lastX + 0.5f, -5, lastZ + 0.5f), &hit));
}

TEST_F(Physics3DTest, ACompoundKeepsItsChildrenAndRefusesIncompleteOnes) {
    Physics3DShape* a = Physics3DShape::createBox(Vec3(1, 1, 1));
    Physics3DShape* b = Physics3DShape::createSphere(1);
    Physics3DShape* compound = Physics3DShape::createCompoundShape({{a, physics3dtest::translation(0, 1, 0)}, {b, Mat4()}});
    ASSERT_NE(compound, nullptr);
    // Keeps the compound through the pool's clearing below, which drops the creation references of
    // all three shapes.
    compound->retain();
    EXPECT_EQ(compound->getShapeType(), Type::COMPOUND);
    auto* bt = static_cast<btCompoundShape*>(compound->getbtShape());
    ASSERT_EQ(bt->getNumChildShapes(), 2);
    // The child's Bullet shape is shared and not copied, so the compound has to keep the child's
    // wrapper alive.
    EXPECT_EQ(bt->getChildShape(0), a->getbtShape());
    EXPECT_FLOAT_EQ(bt->getChildTransform(0).getOrigin().y(), 1);
    // The script's references gone, the compound alone holds its children.
    pool->clear();
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(b->getReferenceCount(), 1u);
    // A second reference on the first box, so that it outlives the compound and the count can show
    // that the compound gave its own back. The sphere has no such reference and goes with the
    // compound, so it must not be used afterwards.
    a->retain();
    compound->release();
    EXPECT_EQ(a->getReferenceCount(), 1u);
    // Hands the test's reference to the pool. The count stays the same, and the box remains valid
    // for the checks below.
    a->autorelease();
    const unsigned int aRefs = a->getReferenceCount();

    // An empty list is accepted; only a null child or one without geometry is refused.
    EXPECT_NE(Physics3DShape::createCompoundShape({}), nullptr);
    auto* incomplete = new Physics3DShape();
    // The good child comes first, so a create that retains as it goes has to give that reference
    // back when it meets the incomplete one. The count compared below would show a leak.
    EXPECT_EQ(Physics3DShape::createCompoundShape({{a, Mat4()}, {incomplete, Mat4()}}), nullptr);
    EXPECT_EQ(Physics3DShape::createCompoundShape({{nullptr, Mat4()}}), nullptr);
    EXPECT_EQ(a->getReferenceCount(), aRefs);
    incomplete->release();
}

}  // namespace
