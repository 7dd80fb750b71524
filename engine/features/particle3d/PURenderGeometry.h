#pragma once
// Renders that draw particles as geometry they build themselves: camera-facing
// quads, boxes and spheres, plus the model render that draws a 3D model per
// particle.
#include <memory>
#include <string>
#include <vector>

#include "base/RefPtr.h"
#include "base/Vec2.h"
#include "base/Vec3.h"
#include "base/Vec4.h"
#include "particle3d/PURender.h"

namespace cairn {

class GLProgramState;
class IndexBuffer;
class MeshCommand;
class Sprite3D;
class Texture2D;
class VertexBuffer;

class PUParticle3DEntityRender : public PURender {
public:
    struct VertexInfo {
        Vec3 position;
        Vec2 uv;
        Vec4 color;
    };
    // 16-bit indices address this many vertices; larger batches are split
    // over several commands.
    static constexpr size_t MAX_VERTICES_PER_COMMAND = 65536;

    void copyAttributesTo(PURender* render) override;
    void reset() override;

    Texture2D* getTexture() const { return _texture; }
    const std::string& getTextureFile() const { return _texFile; }
    RenderState::StateBlock* getEntityStateBlock() const { return _entityStateBlock; }
    // The geometry of the latest draw: indices count from the first vertex of
    // the command that draws them.
    const std::vector<VertexInfo>& getVertices() const { return _vertices; }
    const std::vector<unsigned short>& getIndices() const { return _indices; }
    size_t getCommandCount() const { return _commandsUsed; }

protected:
    PUParticle3DEntityRender();
    ~PUParticle3DEntityRender() override;

    bool initRender(const std::string& texFile);
    // Visible with alive visual particles; the alive count is returned.
    size_t aliveToDraw(ParticleSystem3D* particleSystem) const;
    // Particles one command holds at `verticesPerParticle` vertices each.
    static size_t particlesPerCommand(size_t verticesPerParticle);
    // Uploads the first `particles` particles' geometry in commands of at
    // most MAX_VERTICES_PER_COMMAND vertices and queues them.
    void drawGeometry(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem, size_t particles,
                      size_t verticesPerParticle, size_t indicesPerParticle);
    static Mat4 cameraTransform();

    struct Batch {
        VertexBuffer* vertexBuffer = nullptr;
        IndexBuffer* indexBuffer = nullptr;
        std::unique_ptr<MeshCommand> command;
        size_t capacity = 0;  // particles
    };
    void releaseBatches();

    RenderState::StateBlock* _entityStateBlock = nullptr;
    // The texture cache hands it out, and a script can empty the cache.
    RefPtr<Texture2D> _texture;
    GLProgramState* _programState = nullptr;
    std::vector<Batch> _batches;
    size_t _batchCapacity = 0;  // particles the buffers hold in all
    size_t _commandsUsed = 0;
    std::vector<VertexInfo> _vertices;
    std::vector<unsigned short> _indices;
    std::string _texFile;
};

class PUParticle3DQuadRender : public PUParticle3DEntityRender {
public:
    enum Type : int32_t {
        POINT = 0,
        ORIENTED_COMMON = 1,
        ORIENTED_SELF = 2,
        ORIENTED_SHAPE = 3,
        PERPENDICULAR_COMMON = 4,
        PERPENDICULAR_SELF = 5
    };
    enum Origin : int32_t {
        TOP_LEFT = 0,
        TOP_CENTER,
        TOP_RIGHT,
        CENTER_LEFT,
        CENTER,
        CENTER_RIGHT,
        BOTTOM_LEFT,
        BOTTOM_CENTER,
        BOTTOM_RIGHT
    };
    enum RotateType : int32_t { TEXTURE_COORDS = 0, VERTEX = 1 };

    static PUParticle3DQuadRender* create(const std::string& texFile = "");

    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) override;
    PURender* clone() override;
    void copyAttributesTo(PURender* render) override;

    int32_t getBillboardType() const { return _type; }
    void setBillboardType(int32_t type);
    int32_t getBillboardOrigin() const { return _origin; }
    void setBillboardOrigin(int32_t origin) { _origin = origin; }
    int32_t getRotationType() const { return _rotateType; }
    void setRotationType(int32_t type) { _rotateType = type; }
    const Vec3& getCommonDirection() const { return _commonDirection; }
    void setCommonDirection(const Vec3& dir) { _commonDirection = dir; }
    const Vec3& getCommonUpVector() const { return _commonUp; }
    void setCommonUpVector(const Vec3& up) { _commonUp = up; }
    unsigned short getTextureCoordsRows() const { return _textureCoordsRows; }
    // 0 counts as 1: a zero count would step infinitely far.
    void setTextureCoordsRows(unsigned short rows);
    unsigned short getTextureCoordsColumns() const { return _textureCoordsColumns; }
    void setTextureCoordsColumns(unsigned short columns);

private:
    int32_t _type = POINT;
    int32_t _origin = CENTER;
    int32_t _rotateType = TEXTURE_COORDS;
    Vec3 _commonDirection{0.0f, 0.0f, 1.0f};
    Vec3 _commonUp{0.0f, 1.0f, 0.0f};
    unsigned short _textureCoordsRows = 1;
    unsigned short _textureCoordsColumns = 1;
    float _textureCoordsRowStep = 1.0f;
    float _textureCoordsColStep = 1.0f;
};

class PUParticle3DBoxRender : public PUParticle3DEntityRender {
public:
    static PUParticle3DBoxRender* create(const std::string& texFile = "");
    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) override;
    PURender* clone() override;
};

class PUSphereRender : public PUParticle3DEntityRender {
public:
    static PUSphereRender* create(const std::string& texFile = "");
    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) override;
    PURender* clone() override;

    unsigned short getNumberOfRings() const { return _numberOfRings; }
    unsigned short getNumberOfSegments() const { return _numberOfSegments; }
    size_t verticesPerSphere() const { return (_numberOfRings + 1u) * (_numberOfSegments + 1u); }
    size_t indicesPerSphere() const { return 6u * _numberOfRings * (_numberOfSegments + 1u); }

private:
    void buildTemplate();

    unsigned short _numberOfRings = 16;
    unsigned short _numberOfSegments = 16;
    std::vector<VertexInfo> _templateVertices;
    std::vector<unsigned short> _templateIndices;
};

// Draws one 3D model node per particle: the models are built once, up to the
// quota, and each frame the i-th alive particle places the i-th model.
class PUParticle3DModelRender : public PURender {
public:
    static PUParticle3DModelRender* create(const std::string& modelFile, const std::string& texFile = "");
    ~PUParticle3DModelRender() override;
    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) override;
    PURender* clone() override;
    void reset() override;

    const std::string& getModelFile() const { return _modelFile; }
    const std::string& getTextureFile() const { return _texFile; }
    const std::vector<Sprite3D*>& getModels() const { return _models; }

private:
    PUParticle3DModelRender() { _ignoresParentRotation = true; }
    void releaseModels();

    std::string _modelFile;
    std::string _texFile;
    std::vector<Sprite3D*> _models;
    Vec3 _modelSize{0.0f, 0.0f, 0.0f};
};

}  // namespace cairn
