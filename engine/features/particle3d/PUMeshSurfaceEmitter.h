#pragma once
// Starts particles on the surface of a named model: inside a triangle, on an
// edge or on a corner, by the chosen distribution, and with auto direction
// sends them off along the normal there.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "particle3d/PUEmitter.h"
#include "particle3d/PUScriptTranslator.h"

namespace cairn {

enum MeshSurfaceDistribution : uint32_t {
    MSD_HOMOGENEOUS = 0,
    MSD_HETEROGENEOUS_1 = 1,
    MSD_HETEROGENEOUS_2 = 2,
    MSD_VERTEX = 3,
    MSD_EDGE = 4
};

struct PositionAndNormal {
    Vec3 position;
    Vec3 normal;
};

class Triangle {
public:
    Vec3 getRandomTrianglePosition() const;
    PositionAndNormal getRandomEdgePositionAndNormal() const;
    PositionAndNormal getRandomVertexAndNormal() const;

    float squareSurface = 0.0f;
    Vec3 surfaceNormal;
    Vec3 corner1;
    Vec3 corner2;
    Vec3 corner3;
    Vec3 vertexNormal1;
    Vec3 vertexNormal2;
    Vec3 vertexNormal3;
    Vec3 edgeNormal1;
    Vec3 edgeNormal2;
    Vec3 edgeNormal3;
};

class MeshInfo {
public:
    explicit MeshInfo(MeshSurfaceDistribution d = MSD_HOMOGENEOUS) : distribution(d) {}

    // Low indices are favoured by the homogeneous and first heterogeneous
    // forms; every index below the count can come out. 0 for an empty list.
    size_t getRandomTriangleIndex() const;
    PositionAndNormal getRandomPositionAndNormal(size_t triangleIndex) const;
    // Appends the triangles of a list of corners, three per triangle, with
    // their areas, their normals and the corner and edge normals averaged
    // over the triangles that share the corner. A trailing partial
    // triangle is left out.
    void addTriangles(const std::vector<Vec3>& corners);

    std::vector<Triangle> triangles;
    MeshSurfaceDistribution distribution;
};

class PUMeshSurfaceEmitter : public PUEmitter {
public:
    static const Vec3 DEFAULT_SCALE;

    static PUMeshSurfaceEmitter* create();
    ~PUMeshSurfaceEmitter() override;
    PUMeshSurfaceEmitter* clone() override;
    void copyAttributesTo(PUEmitter* emitter) override;
    void prepare() override;
    unsigned int calculateRequestedParticles(float timeElapsed) override;
    void initParticlePosition(PUParticle3D* particle) override;
    void initParticleDirection(PUParticle3D* particle) override;

    const std::string& getMeshName() const { return _meshName; }
    // With `build`, the triangles of the model file are loaded at once.
    void setMeshName(const std::string& meshName, bool build = true);
    MeshSurfaceDistribution getDistribution() const { return _distribution; }
    // Reaches the triangle record at its next build.
    void setDistribution(MeshSurfaceDistribution distribution) { _distribution = distribution; }
    const Vec3& getScale() const { return _scale; }
    void setScale(const Vec3& scale) { _scale = scale; }
    const Quaternion& getOrientation() const { return _orientation; }
    void setOrientation(const Quaternion& q) { _orientation = q; }
    // A fresh record with the current distribution and the model's
    // triangles (none when the model cannot be read).
    void buildMeshInfo();
    MeshInfo* getMeshInfo() const { return _meshInfo; }
    size_t getTriangleIndex() const { return _triangleIndex; }

protected:
    std::string _meshName;
    Quaternion _orientation;
    Vec3 _scale = DEFAULT_SCALE;
    MeshSurfaceDistribution _distribution = MSD_HOMOGENEOUS;
    MeshInfo* _meshInfo = nullptr;
    size_t _triangleIndex = 0;
    bool _directionSet = false;
};

class PUMeshSurfaceEmitterTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

}  // namespace cairn
