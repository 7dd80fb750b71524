/*
 * Turns a particle system's live particles into mesh commands, as quads, boxes or spheres, or
 * draws them as pooled 3D models. For the first three, render() asks aliveToDraw for a count,
 * fills _vertices and _indices on the CPU in active-list order, and passes both to drawGeometry,
 * which uploads them in slices to retained buffer batches and queues a command per slice. The
 * indices restart at every particlesPerCommand boundary, so render() and drawGeometry must agree
 * on the vertices per particle. initRender has to have produced a shader state before anything is
 * drawn that way. The model render bypasses all this and visits one sprite per particle.
 */
#include "particle3d/PURenderGeometry.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "geometry/AABB.h"
#include "3d/Sprite3D.h"
#include "base/Log.h"
#include "base/Mat4.h"
#include "base/Quaternion.h"
#include "base/Types.h"
#include "particle3d/PUParticleSystem3D.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/MeshCommand.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/VertexIndexBuffer.h"
#include "scene2d/Camera.h"
#include "base/MathBase.h"

namespace cairn {

namespace {

// The mesh command's flag that takes depth from the visiting camera.
constexpr uint32_t kPURenderGeometryDepthFromCamera = 8;
constexpr GLenum kPURenderGeometryBack = 0x0405;  // GL_BACK

// Shared tail of the create() functions: the caller receives an autoreleased object and must
// retain it to keep it. Null passes through.
template <typename T>
T* puRenderGeometryAutorelease(T* r) {
    if (r) r->autorelease();
    return r;
}

// Mat4 is column-major, so column c starts at element c * 4. Columns 0, 1 and 2 of a camera's
// node-to-world matrix are its X, Y and Z axes in world space.
Vec3 puRenderGeometryColumn(const Mat4& m, int c) { return Vec3(m.m[c * 4], m.m[c * 4 + 1], m.m[c * 4 + 2]); }

Vec3 puRenderGeometryCross(const Vec3& a, const Vec3& b) {
    Vec3 r;
    Vec3::cross(a, b, &r);
    return r;
}

Vec3 puRenderGeometryNorm(const Vec3& v) { return v.getNormalized(); }

// (u, v) turned by `angle` about `axis`; only x and y are kept.
Vec2 puRenderGeometryTurnUV(const Vec3& axis, float angle, float u, float v) {
    // Skips building a matrix for the common unrotated particle. The turn is about the UV origin
    // (0, 0), not about the middle of the texture.
    if (angle == 0.0f) return Vec2(u, v);
    Mat4 t;
    Mat4::createRotation(axis, angle, &t);
    Vec3 r;
    t.transformVector(Vec3(u, v, 0.0f), &r);
    return Vec2(r.x, r.y);
}

}  // namespace

// ---- entity render ----------------------------------------------------------

PUParticle3DEntityRender::PUParticle3DEntityRender() {
    // The state block and the program state come from create() without a lasting reference, so
    // each is retained here and released in the destructor.
    _entityStateBlock = RenderState::StateBlock::create();
    if (_entityStateBlock) {
        _entityStateBlock->retain();
        // These are starting values; initRender later replaces the culling and depth settings,
        // while blending stays on.
        _entityStateBlock->setCullFace(false);
        _entityStateBlock->setCullFaceSide(kPURenderGeometryBack);
        _entityStateBlock->setDepthTest(false);
        _entityStateBlock->setDepthWrite(false);
        _entityStateBlock->setBlend(true);
    }
}

PUParticle3DEntityRender::~PUParticle3DEntityRender() {
    releaseBatches();
    if (_programState) _programState->release();
    if (_entityStateBlock) _entityStateBlock->release();
}

// Drops the GPU buffers and, with the batches, the mesh commands they own. Zeroing _batchCapacity
// makes the next drawGeometry with particles build new ones.
void PUParticle3DEntityRender::releaseBatches() {
    for (auto& b : _batches) {
        if (b.vertexBuffer) b.vertexBuffer->release();
        if (b.indexBuffer) b.indexBuffer->release();
    }
    _batches.clear();
    _batchCapacity = 0;
    _commandsUsed = 0;
}

// Picks the shader by whether a texture is available and binds the VertexInfo layout to it. It can
// run again through reset(), so the previous program state is released first. On failure
// _programState stays null, which aliveToDraw reads as nothing to draw.
bool PUParticle3DEntityRender::initRender(const std::string& texFile) {
    GLProgramCache* programs = GLProgramCache::getInstance();
    GLProgram* program = programs->getGLProgram(GLProgram::SHADER_3D_PARTICLE_COLOR);
    _texture = nullptr;
    if (!texFile.empty()) {
        Texture2D* tex = TextureCache::getInstance()->addImage(texFile);
        // A texture that fails to load leaves the colour program selected above, so particles
        // still appear, tinted by their vertex colour alone.
        if (tex) {
            _texture = tex;
            program = programs->getGLProgram(GLProgram::SHADER_3D_PARTICLE_TEXTURE);
        } else {
            log("particle render: texture \"%s\" could not be loaded; drawing untextured", texFile.c_str());
        }
    }
    if (_programState) {
        _programState->release();
        _programState = nullptr;
    }
    if (!program) {
        log("particle render: the particle shader programs are missing");
        return false;
    }
    _programState = GLProgramState::create(program);
    if (!_programState) return false;
    _programState->retain();
    const GLsizei stride = static_cast<GLsizei>(sizeof(VertexInfo));
    // Offsets and stride are taken from VertexInfo itself, so reordering its fields is harmless,
    // but changing a field's component count or type needs a matching change here.
    _programState->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, stride,
                                          reinterpret_cast<GLvoid*>(offsetof(VertexInfo, position)));
    _programState->setVertexAttribPointer("a_texCoord", 2, GL_FLOAT, GL_FALSE, stride,
                                          reinterpret_cast<GLvoid*>(offsetof(VertexInfo, uv)));
    _programState->setVertexAttribPointer("a_color", 4, GL_FLOAT, GL_FALSE, stride,
                                          reinterpret_cast<GLvoid*>(offsetof(VertexInfo, color)));
    if (_entityStateBlock) {
        _entityStateBlock->setDepthTest(_depthTest);
        _entityStateBlock->setDepthWrite(_depthWrite);
        _entityStateBlock->setCullFaceSide(kPURenderGeometryBack);
        _entityStateBlock->setCullFace(true);
    }
    return true;
}

// Rebuilds the texture and shader state from the remembered file name; the vertex and index
// batches are kept.
void PUParticle3DEntityRender::reset() { initRender(_texFile); }

void PUParticle3DEntityRender::copyAttributesTo(PURender* render) { PURender::copyAttributesTo(render); }

// The common gate of the quad, box and sphere renders. The result sizes their arrays, so it must
// equal the number of particles their loops then walk in the active list.
size_t PUParticle3DEntityRender::aliveToDraw(ParticleSystem3D* particleSystem) const {
    if (!_isVisible || !particleSystem || !_programState) return 0;
    return particleSystem->getParticlePool().activeCount();
}

// Whole particles that fit in one command, so that a particle is never split between two. With 4
// vertices each it is a quarter of MAX_VERTICES_PER_COMMAND, rounded down. The inner max avoids a
// division by zero and the outer one keeps the result at 1 or more, without which the batch loop
// in drawGeometry would not advance.
size_t PUParticle3DEntityRender::particlesPerCommand(size_t verticesPerParticle) {
    return std::max<size_t>(1, MAX_VERTICES_PER_COMMAND / std::max<size_t>(1, verticesPerParticle));
}

// Outside a camera visit this falls back to identity, so billboards then face along the world Z
// axis.
Mat4 PUParticle3DEntityRender::cameraTransform() {
    Camera* camera = Camera::getVisitingCamera();
    return camera ? camera->getNodeToWorldTransform() : Mat4::IDENTITY;
}

// Uploads the arrays the caller has filled and queues the commands. It expects particles *
// verticesPerParticle vertices and particles * indicesPerParticle indices, with indices relative
// to the start of each batch.
void PUParticle3DEntityRender::drawGeometry(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem,
                                            size_t particles, size_t verticesPerParticle, size_t indicesPerParticle) {
    _commandsUsed = 0;
    if (particles == 0 || !renderer || _vertices.empty() || _indices.empty()) return;
    const size_t perCommand = particlesPerCommand(verticesPerParticle);
    // Sized by the quota at the first draw; more alive particles than the
    // buffers hold (the quota was raised since) make them grow.
    if (_batchCapacity < particles) {
        // Everything is rebuilt rather than appended to, because the last batch may be partly
        // sized. A short batch in the middle would shift the later slices away from the boundaries
        // at which the callers restart their indices.
        releaseBatches();
        size_t remaining = std::max<size_t>(particles, particleSystem->getParticleQuota());
        while (remaining > 0) {
            // If perCommand were 100 and the quota 250, this would make batches of 100, 100 and
            // 50. Drawing 120 particles would then fill the first, put 20 in the second and leave
            // the third unused.
            const size_t n = std::min(perCommand, remaining);
            Batch b;
            b.vertexBuffer = VertexBuffer::create(static_cast<int>(sizeof(VertexInfo)),
                                                  static_cast<int>(n * verticesPerParticle), GL_STATIC_DRAW);
            b.indexBuffer = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16,
                                                static_cast<int>(n * indicesPerParticle), GL_STATIC_DRAW);
            if (b.vertexBuffer) b.vertexBuffer->retain();
            if (b.indexBuffer) b.indexBuffer->retain();
            // The renderer is given a bare pointer to this command, so the batch owns it and has
            // to outlive the queued frame.
            b.command = std::make_unique<MeshCommand>();
            b.command->setTransparent(true);
            b.command->setSkipBatching(true);
            b.capacity = n;
            const bool ok = b.vertexBuffer && b.indexBuffer;
            // Pushed before the check so that, if just one of the two buffers was created,
            // releaseBatches still releases it. The capacity is then 0 and the next draw tries
            // again.
            _batches.push_back(std::move(b));
            if (!ok) {
                log("particle render: could not create buffers for %zu particles", particles);
                releaseBatches();
                return;
            }
            _batchCapacity += n;
            remaining -= n;
        }
    }
    // Read from the system at each draw, so a changed blend function takes effect without
    // rebuilding the batches.
    if (_entityStateBlock) _entityStateBlock->setBlendFunc(particleSystem->getBlendFunc());
    _programState->setUniformVec4("u_color", Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    const GLuint texName = _texture ? _texture->getName() : 0;
    size_t drawn = 0;
    for (auto& b : _batches) {
        if (drawn >= particles) break;
        // Batches are filled in order, each to its capacity before the next begins; this is what
        // makes the callers' k % perCommand the right position inside a batch.
        const size_t n = std::min(b.capacity, particles - drawn);
        b.vertexBuffer->updateVertices(&_vertices[drawn * verticesPerParticle],
                                       static_cast<int>(n * verticesPerParticle), 0);
        b.indexBuffer->updateIndices(&_indices[drawn * indicesPerParticle], static_cast<int>(n * indicesPerParticle),
                                     0);
        b.command->init(0.0f, texName, _programState, _entityStateBlock, b.vertexBuffer->getVBO(),
                        b.indexBuffer->getVBO(), GL_TRIANGLES, GL_UNSIGNED_SHORT,
                        static_cast<ssize_t>(n * indicesPerParticle), transform, kPURenderGeometryDepthFromCamera);
        if (renderer) renderer->addCommand(b.command.get());
        drawn += n;
        ++_commandsUsed;
    }
}

// ---- quad render ------------------------------------------------------------

PUParticle3DQuadRender* PUParticle3DQuadRender::create(const std::string& texFile) {
    auto* r = new (std::nothrow) PUParticle3DQuadRender();
    if (!r) return nullptr;
    // The result is not checked here: without a program state the render still exists, and
    // aliveToDraw returns 0 for it.
    r->initRender(texFile);
    r->_texFile = texFile;
    return puRenderGeometryAutorelease(r);
}

void PUParticle3DQuadRender::setBillboardType(int32_t type) {
    _type = type;
    // Perpendicular quads are seen from both sides.
    if (_entityStateBlock)
        _entityStateBlock->setCullFace(!(type == PERPENDICULAR_COMMON || type == PERPENDICULAR_SELF));
}

// Zero counts as one row, which keeps the division defined. Four rows give a step of 0.25, the
// height of one cell in texture space.
void PUParticle3DQuadRender::setTextureCoordsRows(unsigned short rows) {
    _textureCoordsRows = rows == 0 ? 1 : rows;
    _textureCoordsRowStep = 1.0f / static_cast<float>(_textureCoordsRows);
}

void PUParticle3DQuadRender::setTextureCoordsColumns(unsigned short columns) {
    _textureCoordsColumns = columns == 0 ? 1 : columns;
    _textureCoordsColStep = 1.0f / static_cast<float>(_textureCoordsColumns);
}

// Creating from the same file gives the copy its own shader state and buffers; only the settings
// are then copied across.
PURender* PUParticle3DQuadRender::clone() {
    PUParticle3DQuadRender* r = create(_texFile);
    if (r) copyAttributesTo(r);
    return r;
}

void PUParticle3DQuadRender::copyAttributesTo(PURender* render) {
    PUParticle3DEntityRender::copyAttributesTo(render);
    // A target of another render type gets just the base settings.
    auto* q = dynamic_cast<PUParticle3DQuadRender*>(render);
    if (!q) return;
    // Goes through the setter so that the target's face culling follows the type as well.
    q->setBillboardType(_type);
    q->_origin = _origin;
    q->_rotateType = _rotateType;
    q->_commonDirection = _commonDirection;
    q->_commonUp = _commonUp;
    q->_textureCoordsRows = _textureCoordsRows;
    q->_textureCoordsColumns = _textureCoordsColumns;
    q->_textureCoordsRowStep = _textureCoordsRowStep;
    q->_textureCoordsColStep = _textureCoordsColStep;
}

void PUParticle3DQuadRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) {
    const size_t alive = aliveToDraw(particleSystem);
    // Cleared here too, because the early return below never reaches drawGeometry and would leave
    // the previous frame's count standing.
    _commandsUsed = 0;
    if (alive == 0) return;
    _vertices.resize(alive * 4);
    _indices.resize(alive * 6);

    const Mat4 cam = cameraTransform();
    const Vec3 camX = puRenderGeometryColumn(cam, 0);
    const Vec3 camY = puRenderGeometryColumn(cam, 1);
    const Vec3 camZ = puRenderGeometryColumn(cam, 2);
    // Factors that shift the quad by half extents so that _origin names the point lying on the
    // particle's position. Origin 4 is centred. Origin 0 gives O = R - U, so the corners are -2U,
    // 2R - 2U, 0 and 2R: the particle sits at the corner with least X and greatest Y.
    static const float kOriginFactors[9][2] = {{1, -1}, {0, -1}, {-1, -1}, {1, 0}, {0, 0},
                                               {-1, 0}, {1, 1},  {0, 1},   {-1, 1}};
    const int origin = (_origin >= 0 && _origin <= 8) ? _origin : 0;
    const float h = kOriginFactors[origin][0];
    const float v = kOriginFactors[origin][1];

    // X and Y span the quad and Z is the axis it turns about. By default they are the camera's
    // axes, giving a quad that faces the viewer. Types with a common direction set them once here;
    // the self and shape types overwrite them per particle in the loop.
    Vec3 X = camX, Y = camY, Z = camZ;
    if (_type == ORIENTED_COMMON) {
        Y = puRenderGeometryNorm(_commonDirection);
        X = puRenderGeometryNorm(puRenderGeometryCross(Y, Z));
    } else if (_type == PERPENDICULAR_COMMON) {
        Y = puRenderGeometryNorm(_commonUp);
        X = puRenderGeometryNorm(puRenderGeometryCross(Y, _commonDirection));
        Z = _commonDirection;
    }
    const bool cells = _textureCoordsRows != 1 || _textureCoordsColumns != 1;
    const size_t perCommand = particlesPerCommand(4);

    size_t k = 0;
    for (Particle3D* base : particleSystem->getParticlePool().getActiveDataList()) {
        auto* p = static_cast<PUParticle3D*>(base);
        // Rows are counted from the top of the texture while v grows upwards, hence the flip. With
        // 4 rows and 4 columns, cell 5 is row 1, column 1, flipped row 2, giving a minimum of
        // (0.25, 0.5) and a maximum of (0.5, 0.75). With a single cell the particle's own
        // coordinates are left as they are.
        if (cells) {
            const unsigned short c = p->currentTextureCell;
            const auto row = static_cast<unsigned short>(c / _textureCoordsColumns);
            const auto col = static_cast<unsigned short>(c - row * _textureCoordsColumns);
            const auto flipped = static_cast<unsigned short>(_textureCoordsRows - 1 - row);
            p->texCoordMin = Vec2(col * _textureCoordsColStep, flipped * _textureCoordsRowStep);
            p->texCoordMax = p->texCoordMin + Vec2(_textureCoordsColStep, _textureCoordsRowStep);
        }
        if (_type == ORIENTED_SELF) {
            Y = puRenderGeometryNorm(p->direction);
            X = puRenderGeometryNorm(puRenderGeometryCross(p->direction, Z));
        } else if (_type == ORIENTED_SHAPE) {
            Y = puRenderGeometryNorm(Vec3(p->orientation.x, p->orientation.y, p->orientation.z));
            X = puRenderGeometryNorm(puRenderGeometryCross(Y, Z));
        } else if (_type == PERPENDICULAR_SELF) {
            // The quad's normal follows the particle's direction, so X and Y are rebuilt from it
            // and _commonUp, and the camera plays no part.
            Z = puRenderGeometryNorm(p->direction);
            X = puRenderGeometryNorm(puRenderGeometryCross(_commonUp, Z));
            Y = puRenderGeometryNorm(puRenderGeometryCross(Z, X));
        }
        const Vec3 R = X * (p->width * 0.5f);
        const Vec3 U = Y * (p->height * 0.5f);
        const Vec3 O = R * h + U * v;
        // Corner order is low X low Y, high X low Y, low X high Y, high X high Y. The UVs and the
        // index pattern below rely on it.
        Vec3 offsets[4] = {O - R - U, O + R - U, O - R + U, O + R + U};
        const float umin = p->texCoordMin.x, vmin = p->texCoordMin.y;
        const float umax = p->texCoordMax.x, vmax = p->texCoordMax.y;
        Vec2 uvs[4] = {Vec2(umin, vmin), Vec2(umax, vmin), Vec2(umin, vmax), Vec2(umax, vmax)};
        if (_rotateType == VERTEX) {
            if (p->planeRotation != 0.0f) {
                Mat4 rot;
                // The offsets already contain the origin shift, so the quad swings about the
                // particle's position, not about its own centre.
                Mat4::createRotation(Z, -p->planeRotation, &rot);
                for (auto& o : offsets) rot.transformVector(&o);
            }
        } else if (p->planeRotation != 0.0f) {
            // Otherwise the corners stay put and the texture turns inside them, about the middle
            // of the particle's cell. For a full texture and a quarter turn, the corner (0, 0)
            // becomes (0, 1).
            const float s = std::sin(p->planeRotation), co = std::cos(p->planeRotation);
            const float cu = (umin + umax) * 0.5f, cv = (vmin + vmax) * 0.5f;
            for (auto& uv : uvs) {
                const float du = uv.x - cu, dv = uv.y - cv;
                uv = Vec2(cu + co * du + s * dv, cv - s * du + co * dv);
            }
        }
        VertexInfo* out = &_vertices[k * 4];
        for (int i = 0; i < 4; ++i) out[i] = VertexInfo{p->position + offsets[i], uvs[i], p->color};
        // Indices count from the first vertex of the command that draws them.
        const auto b = static_cast<unsigned short>((k % perCommand) * 4);
        unsigned short* idx = &_indices[k * 6];
        // Two triangles, 0-1-3 and 0-3-2, sharing a diagonal and wound the same way, as face
        // culling requires.
        idx[0] = b;
        idx[1] = static_cast<unsigned short>(b + 1);
        idx[2] = static_cast<unsigned short>(b + 3);
        idx[3] = b;
        idx[4] = static_cast<unsigned short>(b + 3);
        idx[5] = static_cast<unsigned short>(b + 2);
        ++k;
    }
    drawGeometry(renderer, transform, particleSystem, alive, 4, 6);
}

// ---- box render -------------------------------------------------------------

PUParticle3DBoxRender* PUParticle3DBoxRender::create(const std::string& texFile) {
    auto* r = new (std::nothrow) PUParticle3DBoxRender();
    if (!r) return nullptr;
    r->initRender(texFile);
    r->_texFile = texFile;
    return puRenderGeometryAutorelease(r);
}

PURender* PUParticle3DBoxRender::clone() {
    PUParticle3DBoxRender* r = create(_texFile);
    if (r) copyAttributesTo(r);
    return r;
}

void PUParticle3DBoxRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) {
    const size_t alive = aliveToDraw(particleSystem);
    _commandsUsed = 0;
    if (alive == 0) return;
    // Twelve triangles over eight shared corners. Because corners are shared, each has a single UV
    // for all the faces that meet there.
    static const unsigned short kTriangles[36] = {0, 2, 3, 0, 1, 2, 1, 7, 2, 1, 4, 7, 4, 6, 7, 4, 5, 6,
                                                  5, 3, 6, 5, 0, 3, 3, 7, 6, 3, 2, 7, 5, 1, 0, 5, 4, 1};
    static const float kCorners[8][3] = {{-1, -1, 1}, {1, -1, 1},   {1, 1, 1},   {-1, 1, 1},
                                         {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}};
    static const float kUV[8][2] = {{0, 0.75f}, {0, 0.25f}, {0.5f, 0.25f}, {0.5f, 0.75f},
                                    {0, 0},     {0, 1},     {0.5f, 1},     {0.5f, 0}};
    _vertices.resize(alive * 8);
    _indices.resize(alive * 36);
    const Vec3 camZ = puRenderGeometryColumn(cameraTransform(), 2);
    const size_t perCommand = particlesPerCommand(8);
    size_t k = 0;
    for (Particle3D* base : particleSystem->getParticlePool().getActiveDataList()) {
        auto* p = static_cast<PUParticle3D*>(base);
        // Half extents, since the corner table runs from -1 to 1. The box stays aligned to the
        // axes: the particle's rotation turns only its texture coordinates.
        const float w = p->width * 0.5f, hh = p->height * 0.5f, d = p->depth * 0.5f;
        VertexInfo* out = &_vertices[k * 8];
        for (int i = 0; i < 8; ++i) {
            out[i].position = p->position + Vec3(kCorners[i][0] * w, kCorners[i][1] * hh, kCorners[i][2] * d);
            out[i].uv = puRenderGeometryTurnUV(camZ, p->planeRotation, kUV[i][0], kUV[i][1]);
            out[i].color = p->color;
        }
        const auto b = static_cast<unsigned short>((k % perCommand) * 8);
        for (int i = 0; i < 36; ++i) _indices[k * 36 + i] = static_cast<unsigned short>(b + kTriangles[i]);
        ++k;
    }
    drawGeometry(renderer, transform, particleSystem, alive, 8, 36);
}

// ---- sphere render ----------------------------------------------------------

PUSphereRender* PUSphereRender::create(const std::string& texFile) {
    auto* r = new (std::nothrow) PUSphereRender();
    if (!r) return nullptr;
    r->initRender(texFile);
    r->_texFile = texFile;
    // render() takes its per-particle vertex and index counts from this template, so it must exist
    // before the first draw.
    r->buildTemplate();
    return puRenderGeometryAutorelease(r);
}

PURender* PUSphereRender::clone() {
    PUSphereRender* r = create(_texFile);
    if (r) copyAttributesTo(r);
    return r;
}

// One sphere's vertices and indices: every sphere of a command repeats them
// with its own base.
void PUSphereRender::buildTemplate() {
    // Yields (rings + 1) * (segments + 1) vertices on a unit sphere. The last vertex of each ring
    // repeats the first one's position so that u can reach 1 there instead of jumping back to 0.
    const unsigned rings = _numberOfRings, segments = _numberOfSegments;
    _templateVertices.clear();
    _templateIndices.clear();
    const float ringStep = static_cast<float>(M_PI) / static_cast<float>(rings);
    const float segStep = 2.0f * static_cast<float>(M_PI) / static_cast<float>(segments);
    unsigned m = 0;
    for (unsigned j = 0; j <= rings; ++j) {
        const float theta = ringStep * static_cast<float>(j);
        for (unsigned i = 0; i <= segments; ++i, ++m) {
            const float phi = segStep * static_cast<float>(i);
            VertexInfo vi;
            vi.position = Vec3(std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi));
            vi.uv = Vec2(static_cast<float>(i) / static_cast<float>(segments),
                         1.0f - static_cast<float>(j) / static_cast<float>(rings));
            vi.color = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
            _templateVertices.push_back(vi);
            // The last ring has no ring beneath it to join, so it adds vertices but no triangles.
            // The vertex below m is m + segments + 1.
            if (j < rings) {
                const unsigned short tri[6] = {static_cast<unsigned short>(m + segments + 1),
                                               static_cast<unsigned short>(m),
                                               static_cast<unsigned short>(m + segments),
                                               static_cast<unsigned short>(m + segments + 1),
                                               static_cast<unsigned short>(m + 1),
                                               static_cast<unsigned short>(m)};
                _templateIndices.insert(_templateIndices.end(), tri, tri + 6);
            }
        }
    }
}

void PUSphereRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) {
    const size_t alive = aliveToDraw(particleSystem);
    _commandsUsed = 0;
    if (alive == 0) return;
    const size_t V = _templateVertices.size(), I = _templateIndices.size();
    _vertices.resize(alive * V);
    _indices.resize(alive * I);
    const Vec3 camZ = puRenderGeometryColumn(cameraTransform(), 2);
    const size_t perCommand = particlesPerCommand(V);
    size_t k = 0;
    for (Particle3D* base : particleSystem->getParticlePool().getActiveDataList()) {
        auto* p = static_cast<PUParticle3D*>(base);
        Mat4 m;
        Mat4::createRotation(p->orientation, &m);
        // The template has radius 1, so half the width makes the width the diameter. Height and
        // depth are not used.
        const float scale = p->width * 0.5f;
        Mat4 s;
        Mat4::createScale(scale, scale, scale, &s);
        // Scale is multiplied on the right and so acts before the rotation. The translation is
        // written in afterwards, which keeps it unscaled.
        m.multiply(s);
        m.m[12] = p->position.x;
        m.m[13] = p->position.y;
        m.m[14] = p->position.z;
        VertexInfo* out = &_vertices[k * V];
        for (size_t i = 0; i < V; ++i) {
            const VertexInfo& t = _templateVertices[i];
            // The w of 1 brings the translation into the result.
            m.transformVector(t.position.x, t.position.y, t.position.z, 1.0f, &out[i].position);
            out[i].uv = puRenderGeometryTurnUV(camZ, p->planeRotation, t.uv.x, t.uv.y);
            out[i].color = p->color;
        }
        // Computed in size_t and narrowed only after the template index is added.
        const size_t b = (k % perCommand) * V;
        for (size_t i = 0; i < I; ++i) _indices[k * I + i] = static_cast<unsigned short>(b + _templateIndices[i]);
        ++k;
    }
    drawGeometry(renderer, transform, particleSystem, alive, V, I);
}

// ---- model render -----------------------------------------------------------

PUParticle3DModelRender* PUParticle3DModelRender::create(const std::string& modelFile, const std::string& texFile) {
    // No model is loaded yet; the first render() does that, when the system's quota is known.
    auto* r = new (std::nothrow) PUParticle3DModelRender();
    if (!r) return nullptr;
    r->_modelFile = modelFile;
    r->_texFile = texFile;
    return puRenderGeometryAutorelease(r);
}

PURender* PUParticle3DModelRender::clone() {
    PUParticle3DModelRender* r = create(_modelFile, _texFile);
    if (r) copyAttributesTo(r);
    return r;
}

PUParticle3DModelRender::~PUParticle3DModelRender() { releaseModels(); }

void PUParticle3DModelRender::releaseModels() {
    for (Sprite3D* m : _models) m->release();
    _models.clear();
}

// The next render() finds the pool empty and loads the models again, measuring _modelSize anew.
void PUParticle3DModelRender::reset() { releaseModels(); }

namespace {

// A colour channel in 0..1 as a byte; out-of-range and NaN channels clamp
// instead of overflowing the conversion.
uint8_t puRenderGeometryChannel(float c) {
    // Written as a negation because comparisons with NaN are false, so NaN also ends here as 0.
    if (!(c > 0.0f)) return 0;
    if (c >= 1.0f) return 255;
    return saturatingCast<uint8_t>(c * 255.0f);
}

// A flat model (no extent along an axis) takes the particle's size on that
// axis as it is rather than dividing by zero.
float puRenderGeometryScale(float size, float extent) { return extent > 0.0f ? size / extent : size; }

}  // namespace

void PUParticle3DModelRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) {
    if (!_isVisible || !particleSystem) return;
    if (_models.empty()) {
        // One model per particle the quota allows, created up front and reused every frame. Each
        // is retained to survive the autorelease pool until releaseModels.
        const unsigned int quota = particleSystem->getParticleQuota();
        for (unsigned int i = 0; i < quota; ++i) {
            Sprite3D* model = Sprite3D::create(_modelFile);
            if (!model) break;  // the file does not load: later tries would fail alike
            // An empty texture file keeps the model's own textures.
            if (!_texFile.empty()) model->setTexture(_texFile);
            model->setBlendFunc(particleSystem->getBlendFunc());
            model->setCullFaceEnabled(false);
            model->retain();
            _models.push_back(model);
        }
        if (_models.empty()) {
            log("particle model render: no model could be created from \"%s\"; the render stops drawing",
                _modelFile.c_str());
            // Hiding the render keeps a file that cannot load from being tried and logged again on
            // every frame.
            _isVisible = false;
            return;
        }
        // Measured once, on the first model before it has been visited; all copies come from the
        // same file. A particle 2 wide with a model 4 wide is later scaled by 0.5.
        const AABB& box = _models.front()->getAABB();
        _modelSize = box._max - box._min;
    }

    // Only the rotation is taken from the system's transform; it is applied on top of each
    // particle's orientation, while position comes from the particle itself.
    Quaternion q;
    transform.getRotation(&q);
    const unsigned short mask = particleSystem->getCameraMask();
    size_t i = 0;
    for (Particle3D* base : particleSystem->getParticlePool().getActiveDataList()) {
        // Particles beyond the pool are not drawn, as when the quota was raised after the models
        // were made or loading stopped early.
        if (i >= _models.size()) break;
        auto* p = static_cast<PUParticle3D*>(base);
        // Models are matched to particles by list position, not by identity, so colour, opacity
        // and matrix must be set again every frame.
        Sprite3D* model = _models[i++];
        Mat4 m;
        Mat4::createRotation(q * p->orientation, &m);
        m.scale(puRenderGeometryScale(p->width, _modelSize.x), puRenderGeometryScale(p->height, _modelSize.y),
                puRenderGeometryScale(p->depth, _modelSize.z));
        m.m[12] = p->position.x;
        m.m[13] = p->position.y;
        m.m[14] = p->position.z;
        // Compared first so that the mask is pushed down to the model's children only when it has
        // changed.
        if (model->getCameraMask() != mask) model->setCameraMask(mask, true);
        model->setColor(Color3B(puRenderGeometryChannel(p->color.x), puRenderGeometryChannel(p->color.y),
                                puRenderGeometryChannel(p->color.z)));
        model->setOpacity(puRenderGeometryChannel(p->color.w));
        model->visit(renderer, m, 3);
    }
}

}  // namespace cairn
