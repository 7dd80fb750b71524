#pragma once
// Draws one indexed mesh that lives in GL buffers owned by someone else.
// The Renderer batches consecutive mesh commands of equal material id: the
// first of a run binds the vertex layout, every one draws, and the bind is
// undone when something else comes.

#include <cstdint>

#include "base/Mat4.h"
#include "base/ReadLate.h"
#include "base/Types.h"
#include "platform/GL.h"
#include "renderer/RenderCommand.h"
#include "renderer/RenderState.h"

namespace cairn {

class GLProgramState;
class Material;

class MeshCommand : public RenderCommand {
public:
    MeshCommand();
    ~MeshCommand() override;

    // Always marks the command 3D.
    void init(float globalZOrder, Material* material, GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive,
              GLenum indexFormat, ssize_t indexCount, const Mat4& mv, uint32_t flags);
    void init(float globalZOrder, GLuint textureID, GLProgramState* glProgramState, RenderState::StateBlock* stateBlock,
              GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive, GLenum indexFormat, ssize_t indexCount,
              const Mat4& mv, uint32_t flags);

    void genMaterialID(GLuint texID, void* glProgramState, GLuint vertexBuffer, GLuint indexBuffer, BlendFunc blend);
    uint32_t getMaterialID() const { return _materialID; }

    // Called by the Renderer only.
    void preBatchDraw();
    void batchDraw();
    void postBatchDraw();
    void execute();

protected:
    void buildVAO();
    void releaseVAO();
    void draw();
    // Every pass of the material's current technique binds (its vertex
    // binding too), draws, unbinds.
    void drawPasses();

    uint32_t _materialID = 0;
    GLuint _vao = 0;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    GLenum _primitive = 0;
    GLenum _indexFormat = 0;
    ssize_t _indexCount = 0;
    Mat4 _mv;
    QueuedRead<Material> _material;
    QueuedRead<GLProgramState> _glProgramState;
    QueuedRead<RenderState::StateBlock> _stateBlock;
    GLuint _textureID = 0;
};

}  // namespace cairn
