/*
 * Builds the Bullet geometry for each shape kind and converts vectors and transforms between
 * engine and Bullet types. A static create function allocates a shape, runs the matching init
 * function and returns it autoreleased, or returns null when that init refuses. A shape takes its
 * geometry once: a set _btShape makes later init calls fail. The shape also holds what Bullet only
 * points at (copied height samples, the triangle store, references to compound children) until the
 * Bullet shape is gone.
 */
#include "physics3d/Physics3DShape.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "base/Log.h"

namespace cairn {

btVector3 toBtVector3(const Vec3& v) { return btVector3(v.x, v.y, v.z); }

Vec3 toVec3(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }

// Mat4 stores columns while btMatrix3x3 takes rows, so the first row is m[0], m[4], m[8] and the
// translation is m[12] to m[14]. The bottom row is dropped. Bullet expects a pure rotation here,
// and scale is not taken out.
btTransform toBtTransform(const Mat4& m) {
    btMatrix3x3 basis(m.m[0], m.m[4], m.m[8], m.m[1], m.m[5], m.m[9], m.m[2], m.m[6], m.m[10]);
    return btTransform(basis, btVector3(m.m[12], m.m[13], m.m[14]));
}

Mat4 toMat4(const btTransform& t) {
    Mat4 m;
    const btMatrix3x3& basis = t.getBasis();
    // Row r, column c lands in m[4 * c + r]: row 1, column 2 goes to m[9], where toBtTransform
    // reads it back.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[4 * c + r] = basis[r][c];
    m.m[3] = m.m[7] = m.m[11] = 0.0f;
    m.m[12] = t.getOrigin().x();
    m.m[13] = t.getOrigin().y();
    m.m[14] = t.getOrigin().z();
    m.m[15] = 1.0f;
    return m;
}

namespace {
template <typename Init>
Physics3DShape* physics3dShapeCreate(Init&& init) {
    auto* shape = new (std::nothrow) Physics3DShape();
    if (shape && init(shape)) {
        shape->autorelease();
        return shape;
    }
    // Reached with null or with a shape whose init refused; nobody else holds it yet, so it is
    // deleted directly.
    delete shape;
    return nullptr;
}
}  // namespace

Physics3DShape* Physics3DShape::createBox(const Vec3& extent) {
    return physics3dShapeCreate([&](Physics3DShape* s) { return s->initBox(extent); });
}
Physics3DShape* Physics3DShape::createSphere(float radius) {
    return physics3dShapeCreate([&](Physics3DShape* s) { return s->initSphere(radius); });
}
Physics3DShape* Physics3DShape::createCylinder(float width, float height) {
    return physics3dShapeCreate([&](Physics3DShape* s) { return s->initCylinder(width, height); });
}
Physics3DShape* Physics3DShape::createCapsule(float radius, float height) {
    return physics3dShapeCreate([&](Physics3DShape* s) { return s->initCapsule(radius, height); });
}
Physics3DShape* Physics3DShape::createConvexHull(const Vec3* points, int numPoints) {
    return physics3dShapeCreate([&](Physics3DShape* s) { return s->initConvexHull(points, numPoints); });
}
Physics3DShape* Physics3DShape::createMesh(const Vec3* triangles, int numTriangles) {
    return physics3dShapeCreate([&](Physics3DShape* s) { return s->initMesh(triangles, numTriangles); });
}
Physics3DShape* Physics3DShape::createHeightfield(int width, int length, const void* data, float heightScale,
                                                  float minHeight, float maxHeight, bool useFloatData,
                                                  bool flipQuadEdges, bool useDiamondSubdivision) {
    return physics3dShapeCreate([&](Physics3DShape* s) {
        return s->initHeightfield(width, length, data, heightScale, minHeight, maxHeight, useFloatData, flipQuadEdges,
                                  useDiamondSubdivision);
    });
}
Physics3DShape* Physics3DShape::createCompoundShape(const std::vector<std::pair<Physics3DShape*, Mat4>>& shapes) {
    return physics3dShapeCreate([&](Physics3DShape* s) { return s->initCompoundShape(shapes); });
}

Physics3DShape::~Physics3DShape() {
    // The Bullet shape goes first because it points into the samples, the triangle store and the
    // children's Bullet shapes. Each list entry owns one reference, so a child used twice is
    // released twice.
    delete _btShape;
    delete[] _heightfieldData;
    delete _triangleMesh;
    for (Physics3DShape* child : _compoundChildShapes) child->release();
}

// True means the caller must stop. A second geometry would overwrite the only pointer through
// which the destructor frees the first.
bool Physics3DShape::refuseSecondInit(const char* what) const {
    if (!_btShape) return false;
    log("Physics3DShape: %s on a shape that already has its geometry is refused", what);
    return true;
}

bool Physics3DShape::initBox(const Vec3& extent) {
    if (refuseSecondInit("initBox")) return false;
    _shapeType = ShapeType::BOX;
    // Bullet takes half extents: an extent of (2, 4, 6) becomes (1, 2, 3).
    _btShape = new btBoxShape(toBtVector3(extent * 0.5f));
    return true;
}

bool Physics3DShape::initSphere(float radius) {
    if (refuseSecondInit("initSphere")) return false;
    _shapeType = ShapeType::SPHERE;
    _btShape = new btSphereShape(radius);
    return true;
}

bool Physics3DShape::initCylinder(float width, float height) {
    if (refuseSecondInit("initCylinder")) return false;
    _shapeType = ShapeType::CYLINDER;
    // The axis is Y and width is a diameter: width 2 and height 6 give half extents (1, 3, 1).
    _btShape = new btCylinderShape(btVector3(width * 0.5f, height * 0.5f, width * 0.5f));
    return true;
}

bool Physics3DShape::initCapsule(float radius, float height) {
    if (refuseSecondInit("initCapsule")) return false;
    _shapeType = ShapeType::CAPSULE;
    // Bullet's height runs between the cap centres, so radius 0.5 and height 2 make a capsule 3
    // units tall.
    _btShape = new btCapsuleShape(radius, height);
    return true;
}

bool Physics3DShape::initConvexHull(const Vec3* points, int numPoints) {
    if (refuseSecondInit("createConvexHull")) return false;
    static_assert(sizeof(Vec3) == 3 * sizeof(float), "hull points are read three floats apart");
    _shapeType = ShapeType::CONVEX_HULL;
    // Bullet copies the points, so the caller may free the array afterwards. A null array or a
    // count of zero or less gives a hull without points and still succeeds.
    _btShape = new btConvexHullShape(points && numPoints > 0 ? &points->x : nullptr,
                                     points ? std::max(numPoints, 0) : 0, sizeof(Vec3));
    return true;
}

bool Physics3DShape::initMesh(const Vec3* triangles, int numTriangles) {
    if (refuseSecondInit("createMesh")) return false;
    if (!triangles) numTriangles = 0;
    _shapeType = ShapeType::MESH;
    // Every triangle adds three vertices of its own, so 16-bit indices run
    // out past 21,845 triangles and would wrap onto the first vertices.
    _triangleMesh = new btTriangleMesh(numTriangles > kMaxShortIndexTriangles, true);
    // Triangle i reads vertices 3i to 3i + 2, so the array must hold three per triangle. The last
    // argument turns off Bullet's search for duplicate vertices.
    for (int i = 0; i < numTriangles; ++i)
        _triangleMesh->addTriangle(toBtVector3(triangles[3 * i]), toBtVector3(triangles[3 * i + 1]),
                                   toBtVector3(triangles[3 * i + 2]), false);
    // Bullet's tree build reads the first node of an empty mesh; a mesh
    // without triangles collides with nothing, as the empty shape does.
    if (numTriangles <= 0)
        _btShape = new btEmptyShape();
    else
        _btShape = new btBvhTriangleMeshShape(_triangleMesh, true, true);
    return true;
}

bool Physics3DShape::initHeightfield(int width, int length, const void* data, float heightScale, float minHeight,
                                     float maxHeight, bool useFloatData, bool flipQuadEdges,
                                     bool useDiamondSubdivision) {
    if (refuseSecondInit("createHeightfield")) return false;
    // Samples are 4-byte floats or single bytes. A grid of 32768 x 32768 passes the limit below as
    // bytes (1,073,741,824) but not as floats (4,294,967,296).
    const size_t sampleSize = useFloatData ? 4 : 1;
    // Bullet indexes the samples with an int.
    if (width <= 0 || length <= 0 || !data ||
        uint64_t(width) * uint64_t(length) * sampleSize > uint64_t(std::numeric_limits<int>::max())) {
        log("Physics3DShape: heightfield of %d x %d samples refused", width, length);
        return false;
    }
    const size_t bytes = size_t(width) * size_t(length) * sampleSize;
    _heightfieldData = new (std::nothrow) unsigned char[bytes];
    if (!_heightfieldData) {
        log("Physics3DShape: no memory for a heightfield of %d x %d samples", width, length);
        return false;
    }
    // Bullet keeps the pointer it is given and reads it on queries, so the shape needs its own
    // copy.
    std::memcpy(_heightfieldData, data, bytes);
    _shapeType = ShapeType::HEIGHTFIELD;
    // The 1 makes Y the up axis. Bullet centres the terrain between minHeight and maxHeight: with
    // 0 and 10, a height of 0 lies at local y = -5.
    auto* terrain = new btHeightfieldTerrainShape(width, length, _heightfieldData, heightScale, minHeight, maxHeight, 1,
                                                  useFloatData ? PHY_FLOAT : PHY_UCHAR, flipQuadEdges);
    terrain->setUseDiamondSubdivision(useDiamondSubdivision);
    _btShape = terrain;
    return true;
}

bool Physics3DShape::initCompoundShape(const std::vector<std::pair<Physics3DShape*, Mat4>>& shapes) {
    if (refuseSecondInit("createCompoundShape")) return false;
    // All children are checked before any is retained, so a refusal leaves nothing to undo. A
    // shape passed as its own child fails here too, having no geometry yet.
    for (const auto& child : shapes) {
        // Bullet would keep a null child and read it on the first query.
        if (!child.first || !child.first->getbtShape()) {
            log("Physics3DShape: a compound child without geometry is refused");
            return false;
        }
    }
    _shapeType = ShapeType::COMPOUND;
    auto* compound = new btCompoundShape(true);
    for (const auto& child : shapes) {
        // Bullet stores only the child's pointer; the reference taken next keeps that geometry
        // alive as long as the compound.
        compound->addChildShape(toBtTransform(child.second), child.first->getbtShape());
        child.first->retain();
        _compoundChildShapes.push_back(child.first);
    }
    _btShape = compound;
    return true;
}

}  // namespace cairn
