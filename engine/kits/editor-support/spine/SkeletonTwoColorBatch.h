#pragma once
// The two-colour path: vertices with a light and a dark colour, drawn by the
// batch's own program. Its commands are custom commands that hand themselves
// back to the batch when the Renderer runs them; the batch gathers runs of
// one material into its own buffers and draws each run with one call.
#include <cstdint>
#include <vector>

#include "base/Mat4.h"
#include "base/Types.h"
#include "editor-support/spine/SkeletonPools.h"
#include "platform/GL.h"
#include "renderer/CustomCommand.h"
#include "spine-runtime/Spine.h"

namespace cairn {
class EventListenerCustom;
class GLProgram;
class GLProgramState;
class RenderCommand;
class Renderer;
}  // namespace cairn

namespace spine {

struct V3F_C4B_C4B_T2F {
    cairn::Vec3 position;
    cairn::Color4B color;
    cairn::Color4B color2;
    cairn::Tex2F texCoords;
};
static_assert(sizeof(V3F_C4B_C4B_T2F) == 28, "uploaded as 28-byte vertices");

struct TwoColorTriangles {
    V3F_C4B_C4B_T2F* verts = nullptr;
    unsigned short* indices = nullptr;
    int vertCount = 0;
    int indexCount = 0;
};

class TwoColorTrianglesCommand : public cairn::CustomCommand {
public:
    TwoColorTrianglesCommand();
    ~TwoColorTrianglesCommand() override;

    // An index count that is not a multiple of 3 loses its remainder.
    void init(float globalOrder, GLuint textureID, cairn::GLProgramState* glProgramState, cairn::BlendFunc blendType,
              const TwoColorTriangles& triangles, const cairn::Mat4& mv, uint32_t flags);
    void useMaterial() const;
    // Same texture, blend and program state, and neither skips batching.
    bool sameMaterial(const TwoColorTrianglesCommand* other) const;

    uint32_t getMaterialID() const { return _materialID; }
    GLuint getTextureID() const { return _textureID; }
    const TwoColorTriangles& getTriangles() const { return _triangles; }
    TwoColorTriangles& triangles() { return _triangles; }
    const cairn::Mat4& getModelView() const { return _mv; }
    cairn::BlendFunc getBlendType() const { return _blendType; }
    cairn::GLProgramState* getGLProgramState() const { return _glProgramState; }
    void setForceFlush(bool forceFlush) { _forceFlush = forceFlush; }
    bool isForceFlush() const { return _forceFlush; }

protected:
    void generateMaterialID();
    void draw();

    uint32_t _materialID = 0;
    GLuint _textureID = 0;
    cairn::GLProgramState* _glProgramState = nullptr;
    cairn::GLProgram* _glProgram = nullptr;
    cairn::BlendFunc _blendType = {GL_ONE, GL_ZERO};
    TwoColorTriangles _triangles;
    cairn::Mat4 _mv;
    GLuint _alphaTextureID = 0;
    bool _forceFlush = false;
};

struct SkeletonTwoColorBatchTraits {
    static TwoColorTriangles& triangles(TwoColorTrianglesCommand* command) { return command->triangles(); }
};

class SkeletonTwoColorBatch
    : public SkeletonPools<V3F_C4B_C4B_T2F, TwoColorTrianglesCommand, SkeletonTwoColorBatchTraits> {
public:
    static constexpr int kMaxVertices = 64000;
    static constexpr int kMaxIndices = 64000;

    static SkeletonTwoColorBatch* getInstance();

    TwoColorTrianglesCommand* addCommand(cairn::Renderer* renderer, float globalOrder, GLuint textureID,
                                         cairn::GLProgramState* glProgramState, cairn::BlendFunc blendType,
                                         const TwoColorTriangles& triangles, const cairn::Mat4& mv, uint32_t flags);
    cairn::GLProgramState* getTwoColorTintProgramState() const { return _twoColorTintShaderState; }

    // Gathers a command as the Renderer runs it; a command that cannot fit
    // the buffers on its own is refused with a log line.
    void batch(TwoColorTrianglesCommand* command);
    // Draws what is gathered with the material of materialCommand.
    void flush(TwoColorTrianglesCommand* materialCommand);

    uint32_t getNumBatches() const { return _numBatches; }

    virtual ~SkeletonTwoColorBatch();

protected:
    SkeletonTwoColorBatch();
    void reset();
    void listenToDirector();
    TwoColorTrianglesCommand* nextFreeCommand();

    cairn::GLProgram* _twoColorTintShader = nullptr;
    cairn::GLProgramState* _twoColorTintShaderState = nullptr;
    GLuint _vertexBufferHandle = 0;
    V3F_C4B_C4B_T2F* _vertexBuffer = nullptr;
    uint32_t _numVerticesBuffer = 0;
    GLuint _indexBufferHandle = 0;
    uint16_t* _indexBuffer = nullptr;
    uint32_t _numIndicesBuffer = 0;
    GLint _positionAttributeLocation = -1;
    GLint _colorAttributeLocation = -1;
    GLint _color2AttributeLocation = -1;
    GLint _texCoordsAttributeLocation = -1;
    TwoColorTrianglesCommand* _lastCommand = nullptr;
    uint32_t _numBatches = 0;
    cairn::Renderer* _renderer = nullptr;
};

}  // namespace spine
