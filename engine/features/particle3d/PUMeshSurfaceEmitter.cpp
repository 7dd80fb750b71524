/*
 * Picks random points on the triangles of a model and starts particles there. Building reads the
 * model's corner list into a MeshInfo, which works out areas and normals once; each new particle
 * then draws a triangle index and a point with its normal from that record. The emitter owns the
 * record and replaces it whole on each build, so a changed distribution or name needs a build to
 * take effect, which prepare() does for a named mesh. initParticlePosition must run before
 * initParticleDirection for the same particle, because the direction depends on the point drawn.
 * The script translator at the end fills in the emitter's settings.
 */
#include "particle3d/PUMeshSurfaceEmitter.h"

#include <cmath>
#include <map>
#include <new>
#include <tuple>

#include "3d/Bundle3D.h"
#include "base/Mat4.h"
#include "particle3d/PUDynamicAttribute.h"
#include "particle3d/PUParticleSystem3D.h"
#include "particle3d/PUShapeEmitters.h"
#include "base/MathBase.h"

namespace cairn {

const Vec3 PUMeshSurfaceEmitter::DEFAULT_SCALE(1.0f, 1.0f, 1.0f);

namespace {

// Takes its argument by value, so the caller's vector, such as a normal sum still in use, is not
// changed.
Vec3 puMeshUnit(Vec3 v) {
    v.normalize();
    return v;
}

}  // namespace

// ---- triangles

Vec3 Triangle::getRandomTrianglePosition() const {
    float a = puUnitRandom();
    float b = puUnitRandom();
    // Two free draws cover a parallelogram; folding the far half back keeps the point inside the
    // triangle and evenly spread. For a = 0.8 and b = 0.6 the weights become 0.2, 0.4 and, for
    // corner3, 0.4.
    if (a + b > 1.0f) {
        a = 1.0f - a;
        b = 1.0f - b;
    }
    return corner1 * a + corner2 * b + corner3 * (1.0f - a - b);
}

PositionAndNormal Triangle::getRandomEdgePositionAndNormal() const {
    const float r = puUnitRandom();
    // s picks one of the three edges with equal chance, whatever their lengths, and r the place
    // along it. Each branch must pair its two corners with the edge normal that addTriangles
    // builds from the same two.
    const float s = puUnitRandom() * 3.0f;
    PositionAndNormal pn;
    if (s < 1.0f) {
        pn.position = corner2 + (corner1 - corner2) * r;
        pn.normal = edgeNormal1;
    } else if (s < 2.0f) {
        pn.position = corner3 + (corner2 - corner3) * r;
        pn.normal = edgeNormal2;
    } else {
        pn.position = corner1 + (corner3 - corner1) * r;
        pn.normal = edgeNormal3;
    }
    return pn;
}

PositionAndNormal Triangle::getRandomVertexAndNormal() const {
    const float s = puUnitRandom() * 3.0f;
    PositionAndNormal pn;
    if (s < 1.0f) {
        pn.position = corner1;
        pn.normal = vertexNormal1;
    } else if (s < 2.0f) {
        pn.position = corner2;
        pn.normal = vertexNormal2;
    } else {
        pn.position = corner3;
        pn.normal = vertexNormal3;
    }
    return pn;
}

// The first branch draws the size of a normally distributed number by the polar method, which
// crowds the low indices; the other is even over the list.
size_t MeshInfo::getRandomTriangleIndex() const {
    const size_t n = triangles.size();
    if (n == 0) return 0;
    double index = 0.0;
    if (distribution == MSD_HOMOGENEOUS || distribution == MSD_HETEROGENEOUS_1) {
        float x = 0.0f;
        float w = 0.0f;
        do {
            x = puUnitRandom();
            // Only points inside the unit circle and off its centre are kept: w = 0 would put
            // log(0) and a division by zero into the next step, and w of 1 or more would leave the
            // range where the root is valid.
            const float y = puUnitRandom();
            w = x * x + y * y;
        } while (w >= 1.0f || w == 0.0f);
        double g = std::fabs(x * std::sqrt(-2.0 * std::log(w) / w));
        if (g > 4.0) g = 4.0;
        // Scaled by the count, so g at its cap reaches the last triangle.
        index = static_cast<double>(n) * 0.25 * g;
    } else {
        index = static_cast<double>(n) * puUnitRandom();
    }
    const size_t i = saturatingCast<size_t>(index);
    // g = 4 gives exactly n, one past the end, so the result is clamped to the last triangle.
    return i < n ? i : n - 1;
}

PositionAndNormal MeshInfo::getRandomPositionAndNormal(size_t triangleIndex) const {
    PositionAndNormal pn;
    // An index past the end, which includes index 0 of an empty list, returns the default pair.
    if (triangleIndex >= triangles.size()) return pn;
    const Triangle t = triangles[triangleIndex];
    // Relies on the enum order: the three values below MSD_VERTEX all start inside the triangle
    // and use its flat normal.
    if (distribution < MSD_VERTEX) {
        pn.position = t.getRandomTrianglePosition();
        pn.normal = t.surfaceNormal;
    } else if (distribution == MSD_VERTEX) {
        pn = t.getRandomVertexAndNormal();
    } else if (distribution == MSD_EDGE) {
        pn = t.getRandomEdgePositionAndNormal();
    }
    return pn;
}

void MeshInfo::addTriangles(const std::vector<Vec3>& corners) {
    // Triangles from earlier calls stay as they are; the second loop finishes only those added
    // now.
    const size_t first = triangles.size();
    using Key = std::tuple<float, float, float>;
    // Corners count as shared when their coordinates compare equal, with no tolerance. The map
    // lives for this call, so triangles of separate calls do not smooth each other.
    std::map<Key, Vec3> cornerNormals;
    auto key = [](const Vec3& v) { return Key(v.x, v.y, v.z); };
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        Triangle t;
        t.corner1 = corners[i];
        t.corner2 = corners[i + 1];
        t.corner3 = corners[i + 2];
        Vec3 cross;
        Vec3::cross(t.corner2 - t.corner1, t.corner3 - t.corner1, &cross);
        // The cross product is twice the area long: corners (0,0,0), (2,0,0), (0,2,0) give (0,0,4)
        // and an area of 2. Its direction follows the order of the corners.
        t.squareSurface = 0.5f * cross.length();
        t.surfaceNormal = puMeshUnit(cross);
        // Weighted by area, so slivers barely bend a shared corner.
        for (const Vec3* c : {&t.corner1, &t.corner2, &t.corner3}) cornerNormals[key(*c)] += cross;
        triangles.push_back(t);
    }
    // Needs a second pass, since a corner's sum is complete only after every triangle has been
    // added.
    for (size_t i = first; i < triangles.size(); ++i) {
        Triangle& t = triangles[i];
        t.vertexNormal1 = puMeshUnit(cornerNormals[key(t.corner1)]);
        t.vertexNormal2 = puMeshUnit(cornerNormals[key(t.corner2)]);
        t.vertexNormal3 = puMeshUnit(cornerNormals[key(t.corner3)]);
        t.edgeNormal1 = puMeshUnit(t.vertexNormal1 + t.vertexNormal2);
        t.edgeNormal2 = puMeshUnit(t.vertexNormal2 + t.vertexNormal3);
        t.edgeNormal3 = puMeshUnit(t.vertexNormal3 + t.vertexNormal1);
    }
}

// ---- emitter

PUMeshSurfaceEmitter* PUMeshSurfaceEmitter::create() {
    auto* e = new (std::nothrow) PUMeshSurfaceEmitter();
    if (e) e->autorelease();
    return e;
}

PUMeshSurfaceEmitter::~PUMeshSurfaceEmitter() { delete _meshInfo; }

PUMeshSurfaceEmitter* PUMeshSurfaceEmitter::clone() {
    PUMeshSurfaceEmitter* e = create();
    if (e) copyAttributesTo(e);
    return e;
}

void PUMeshSurfaceEmitter::copyAttributesTo(PUEmitter* emitter) {
    PUEmitter::copyAttributesTo(emitter);
    auto* mesh = dynamic_cast<PUMeshSurfaceEmitter*>(emitter);
    // The triangle record is not copied: each emitter deletes its own, so a shared pointer would
    // be freed twice. The copy gets its record when it is built or prepared.
    if (!mesh || mesh == this) return;
    mesh->_meshName = _meshName;
    mesh->_distribution = _distribution;
    mesh->_orientation = _orientation;
    mesh->_scale = _scale;
}

void PUMeshSurfaceEmitter::setMeshName(const std::string& meshName, bool build) {
    _meshName = meshName;
    if (build) buildMeshInfo();
}

void PUMeshSurfaceEmitter::buildMeshInfo() {
    delete _meshInfo;
    // If the allocation fails the pointer is null, and calculateRequestedParticles then asks for
    // no particles.
    _meshInfo = new (std::nothrow) MeshInfo(_distribution);
    if (_meshInfo && !_meshName.empty()) _meshInfo->addTriangles(Bundle3D::getTrianglesList(_meshName));
}

void PUMeshSurfaceEmitter::prepare() {
    PUEmitter::prepare();
    if (!_meshName.empty()) buildMeshInfo();
}

unsigned int PUMeshSurfaceEmitter::calculateRequestedParticles(float timeElapsed) {
    return _meshInfo ? PUEmitter::calculateRequestedParticles(timeElapsed) : 0;
}

void PUMeshSurfaceEmitter::initParticlePosition(PUParticle3D* particle) {
    // Cleared for each particle; a flag left over from the previous one would make
    // initParticleDirection skip its work.
    _directionSet = false;
    if (!_meshInfo || _meshInfo->triangles.empty()) return;
    const Vec3 d = getDerivedPosition();
    _triangleIndex = _meshInfo->getRandomTriangleIndex();
    const PositionAndNormal pn = _meshInfo->getRandomPositionAndNormal(_triangleIndex);
    // The local point is scaled before it is turned, so the scale acts along the model's own axes.
    const Vec3 local(pn.position.x * _emitterScale.x, pn.position.y * _emitterScale.y, pn.position.z * _emitterScale.z);
    PUParticleSystem3D* system = getPUSystem();
    Mat4 rotation;
    Mat4::createRotation(system ? system->getDerivedOrientation() : Quaternion(), &rotation);
    Vec3 turned;
    rotation.transformVector(local, &turned);
    if (_autoDirection) {
        if (pn.normal != Vec3::ZERO) {
            particle->position = d + turned;
            // The emission angle, in radians and spread as every emitter
            // spreads it.
            const float angle = generateAngle();
            particle->direction = angle != 0.0f ? PUUtil::randomDeviant(pn.normal, angle, _upVector) : pn.normal;
            particle->emissionDirection = particle->direction;
            _directionSet = true;
        }
    } else {
        particle->position = d + turned;
    }
    particle->emissionPosition = particle->position;
}

void PUMeshSurfaceEmitter::initParticleDirection(PUParticle3D* particle) {
    // Keeps the direction chosen along the normal; otherwise the base emitter supplies one.
    if (!_directionSet) PUEmitter::initParticleDirection(particle);
}

// ---- translator

bool PUMeshSurfaceEmitterTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    if (!node || node->type != PUAbstractNodeType::PROPERTY) return false;
    auto* prop = static_cast<PUPropertyAbstractNode*>(node);
    auto* mesh = dynamic_cast<PUMeshSurfaceEmitter*>(puEmitterOfProperty(node));
    if (!mesh) return false;
    const std::string& name = prop->name;
    std::string s;
    if (name == "mesh_name" || name == "mesh_surface_mesh_name") {
        if (!passValidateProperty(compiler, prop, name, VAL_STRING) || !getString(*prop->values.front(), &s))
            return false;
        // Loads the model at once, with the distribution known so far; one named later in the
        // script counts from the next build.
        mesh->setMeshName(s, true);
        return true;
    }
    if (name == "mesh_surface_distribution") {
        if (!passValidateProperty(compiler, prop, name, VAL_STRING) || !getString(*prop->values.front(), &s))
            return false;
        if (s == "homogeneous")
            mesh->setDistribution(MSD_HOMOGENEOUS);
        else if (s == "heterogeneous_1")
            mesh->setDistribution(MSD_HETEROGENEOUS_1);
        else if (s == "heterogeneous_2")
            mesh->setDistribution(MSD_HETEROGENEOUS_2);
        else if (s == "edge")
            mesh->setDistribution(MSD_EDGE);
        else
            return false;
        return true;
    }
    if (name == "mesh_surface_scale") {
        Vec3 v;
        if (!passValidateProperty(compiler, prop, name, VAL_VECTOR3) ||
            !getVector3(prop->values.begin(), prop->values.end(), &v))
            return false;
        mesh->setScale(v);
        return true;
    }
    return false;
}

bool PUMeshSurfaceEmitterTranslator::translateChildObject(PUScriptCompiler* /*compiler*/, PUAbstractNode* /*node*/) {
    return false;
}

}  // namespace cairn
