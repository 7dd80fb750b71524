#pragma once
// The batchable command: textured, coloured vertices with 16-bit indices,
// drawn with one texture, program state and blend function. The Renderer
// copies consecutive triangles commands into one buffer (positions
// transformed on the CPU) and draws each run of equal material ids with one
// draw call.

#include <cstdint>

#include "base/Mat4.h"
#include "base/ReadLate.h"
#include "base/Types.h"
#include "platform/GL.h"
#include "renderer/RenderCommand.h"

namespace cairn {

class GLProgramState;
class Texture2D;

class TrianglesCommand : public RenderCommand {
public:
    // Not owning: the geometry belongs to the caller.
    struct Triangles {
        V3F_C4B_T2F* verts = nullptr;
        unsigned short* indices = nullptr;
        int vertCount = 0;
        int indexCount = 0;
    };

    TrianglesCommand();
    ~TrianglesCommand() override;

    // An index count that is not a multiple of 3 loses its remainder. The
    // material id is hashed again only when texture, blend pair or program
    // state changed.
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
              const Triangles& triangles, const Mat4& mv, uint32_t flags);
    void init(float globalOrder, Texture2D* texture, GLProgramState* glProgramState, BlendFunc blendType,
              const Triangles& triangles, const Mat4& mv, uint32_t flags);

    // Texture on unit 0 (and the alpha texture on unit 1), blend function,
    // program state with the model-view matrix.
    void useMaterial() const;

    uint32_t getMaterialID() const { return _materialID; }
    GLuint getTextureID() const { return _textureID; }
    GLuint getAlphaTextureID() const { return _alphaTextureID; }
    const Triangles& getTriangles() const { return _triangles; }
    // For an owner that keeps its geometry here between draws; init keeps
    // whole triangles of what is set.
    void setTriangles(const Triangles& triangles) { _triangles = triangles; }
    int getVertexCount() const { return _triangles.vertCount; }
    int getIndexCount() const { return _triangles.indexCount; }
    const V3F_C4B_T2F* getVertices() const { return _triangles.verts; }
    const unsigned short* getIndices() const { return _triangles.indices; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    BlendFunc getBlendType() const { return _blendType; }
    const Mat4& getModelView() const { return _mv; }
    // A run of quads the Renderer gathered during a visit (Renderer::addQuad),
    // already in world space: drawn without a transform, from the Renderer's
    // own storage.
    bool isQuadRun() const { return _quadRun; }

protected:
    void generateMaterialID();

    uint32_t _materialID = 0;
    GLuint _textureID = 0;
    QueuedRead<GLProgramState> _glProgramState;
    BlendFunc _blendType = BlendFunc::DISABLE;
    Triangles _triangles;
    Mat4 _mv;
    GLuint _alphaTextureID = 0;
    bool _quadRun = false;
};

}  // namespace cairn
