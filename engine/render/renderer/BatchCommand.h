#pragma once
// Draws a whole texture atlas at its place in the frame: program, built-in
// uniforms, texture and blend function, then every quad of the atlas.
#include <cstdint>
#include <utility>
#include <vector>

#include "base/Mat4.h"
#include "base/ReadLate.h"
#include "base/Types.h"
#include "platform/GL.h"
#include "renderer/RenderCommand.h"

namespace cairn {

class GLProgram;
class TextureAtlas;

class BatchCommand : public RenderCommand {
public:
    BatchCommand();
    ~BatchCommand() override;

    using RenderCommand::init;
    // Neither the program nor the atlas is retained (both outlive their last
    // release until the render, base/ReadLate.h); the atlas must have a
    // texture.
    void init(float globalZOrder, GLProgram* shader, BlendFunc blendType, TextureAtlas* textureAtlas,
              const Mat4& modelViewTransform, uint32_t flags);

    // Draws only these runs of quads (first, count), in order, instead of
    // the whole atlas; null draws the whole atlas. Not owned: the list must
    // live until the command has executed. init clears it.
    void setQuadRuns(const std::vector<std::pair<int64_t, int64_t>>* runs) { _runs = runs; }

    void execute();

    GLuint getTextureID() const { return _textureID; }
    GLProgram* getGLProgram() const { return _shader; }
    const BlendFunc& getBlendType() const { return _blendType; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    const Mat4& getModelView() const { return _mv; }

protected:
    GLuint _textureID = 0;
    QueuedRead<GLProgram> _shader;
    BlendFunc _blendType = BlendFunc::DISABLE;
    QueuedRead<TextureAtlas> _textureAtlas;
    Mat4 _mv;
    const std::vector<std::pair<int64_t, int64_t>>* _runs = nullptr;
};

}  // namespace cairn
