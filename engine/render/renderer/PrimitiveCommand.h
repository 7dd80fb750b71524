#pragma once
// Draws a Primitive with a program state, a texture and a blend function.

#include "base/Mat4.h"
#include "base/ReadLate.h"
#include "base/Types.h"
#include "platform/GL.h"
#include "renderer/RenderCommand.h"

namespace cairn {

class GLProgramState;
class Primitive;

class PrimitiveCommand : public RenderCommand {
public:
    PrimitiveCommand();
    ~PrimitiveCommand() override;

    // Nothing is retained: primitive and state outlive their last release
    // until the render (base/ReadLate.h).
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
              Primitive* primitive, const Mat4& mv, uint32_t flags);

    GLuint getTextureID() const { return _textureID; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    BlendFunc getBlendType() const { return _blendType; }
    const Mat4& getModelView() const { return _mv; }

    void execute() const;

protected:
    GLuint _textureID = 0;
    QueuedRead<GLProgramState> _glProgramState;
    BlendFunc _blendType = BlendFunc::DISABLE;
    QueuedRead<Primitive> _primitive;
    Mat4 _mv;
};

}  // namespace cairn
