/*
 * Captures an atlas, its texture name and the draw state in init, then replays them in execute.
 * setQuadRuns must come after init, which clears the runs.
 */
#include "renderer/BatchCommand.h"

#include "renderer/GLProgram.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/ccGLStateCache.h"

namespace cairn {

BatchCommand::BatchCommand() { _type = RenderCommand::Type::BATCH; }

BatchCommand::~BatchCommand() = default;

void BatchCommand::init(float globalZOrder, GLProgram* shader, BlendFunc blendType, TextureAtlas* textureAtlas,
                        const Mat4& modelViewTransform, uint32_t flags) {
    RenderCommand::init(globalZOrder, modelViewTransform, flags);
    Texture2D* texture = textureAtlas ? textureAtlas->getTexture() : nullptr;
    // Read now, so execute binds the texture the atlas had at init.
    _textureID = texture ? texture->getName() : 0;
    _shader = shader;
    _blendType = blendType;
    _textureAtlas = textureAtlas;
    _mv = modelViewTransform;
    _runs = nullptr;
}

void BatchCommand::execute() {
    if (_shader) {
        _shader->use();
        _shader->setUniformsForBuiltins(_mv);
    }
    glstate::bindTexture2D(_textureID);
    glstate::blendFunc(_blendType.src, _blendType.dst);
    if (!_textureAtlas) return;
    if (!_runs) {
        _textureAtlas->drawQuads();
        return;
    }
    // The pair is (first, count) but the call takes the count first: run (4, 2) draws quads 4 and
    // 5.
    for (const auto& run : *_runs) _textureAtlas->drawNumberOfQuads(run.second, run.first);
}

}  // namespace cairn
