#pragma once
// Collision geometry of the 3D physics world: one owned Bullet shape of a
// fixed kind, plus whatever the Bullet shape reads from (height samples,
// a triangle store, child shapes).

#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include <utility>
#include <vector>

#include "base/Mat4.h"
#include "base/Ref.h"
#include "base/Vec3.h"

class btCollisionShape;
class btTriangleMesh;

namespace cairn {

btVector3 toBtVector3(const Vec3& v);
Vec3 toVec3(const btVector3& v);
btTransform toBtTransform(const Mat4& m);
Mat4 toMat4(const btTransform& t);

class Physics3DShape : public Ref {
public:
    enum class ShapeType { NONE = 0, BOX, SPHERE, CYLINDER, CAPSULE, CONVEX_HULL, MESH, HEIGHTFIELD, COMPOUND };

    static Physics3DShape* createBox(const Vec3& extent);
    static Physics3DShape* createSphere(float radius);
    static Physics3DShape* createCylinder(float width, float height);
    static Physics3DShape* createCapsule(float radius, float height);
    static Physics3DShape* createConvexHull(const Vec3* points, int numPoints);
    // Three vertices per triangle.
    static Physics3DShape* createMesh(const Vec3* triangles, int numTriangles);
    static Physics3DShape* createHeightfield(int heightStickWidth, int heightStickLength, const void* heightfieldData,
                                             float heightScale, float minHeight, float maxHeight, bool useFloatData,
                                             bool flipQuadEdges, bool useDiamondSubdivision = false);
    static Physics3DShape* createCompoundShape(const std::vector<std::pair<Physics3DShape*, Mat4>>& shapes);

    Physics3DShape() = default;
    ~Physics3DShape() override;

    virtual ShapeType getShapeType() const { return _shapeType; }
    btCollisionShape* getbtShape() const { return _btShape; }
    const std::vector<Physics3DShape*>& getCompoundChildren() const { return _compoundChildShapes; }

    // Each refuses (logged, false) a shape that already has its geometry.
    bool initBox(const Vec3& extent);
    bool initSphere(float radius);
    bool initCylinder(float width, float height);
    bool initCapsule(float radius, float height);
    bool initConvexHull(const Vec3* points, int numPoints);
    bool initMesh(const Vec3* triangles, int numTriangles);
    bool initHeightfield(int heightStickWidth, int heightStickLength, const void* heightfieldData, float heightScale,
                         float minHeight, float maxHeight, bool useFloatData, bool flipQuadEdges,
                         bool useDiamondSubdivision);
    bool initCompoundShape(const std::vector<std::pair<Physics3DShape*, Mat4>>& shapes);

    // Triangle counts above this need 32-bit indices (no vertex is shared).
    static constexpr int kMaxShortIndexTriangles = 65536 / 3;

private:
    bool refuseSecondInit(const char* what) const;

    ShapeType _shapeType = ShapeType::NONE;
    btCollisionShape* _btShape = nullptr;
    unsigned char* _heightfieldData = nullptr;
    btTriangleMesh* _triangleMesh = nullptr;
    std::vector<Physics3DShape*> _compoundChildShapes;
};

}  // namespace cairn
