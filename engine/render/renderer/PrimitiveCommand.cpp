/*
 * Records in init what one primitive needs and replays it in execute: texture, blend function and
 * program state first, then the draw, then the renderer's statistics.
 */
#include "renderer/PrimitiveCommand.h"

#include "renderer/GLProgramState.h"
#include "renderer/Primitive.h"
#include "renderer/RenderHost.h"
#include "renderer/Renderer.h"
#include "renderer/ccGLStateCache.h"

namespace cairn {

PrimitiveCommand::PrimitiveCommand() { _type = RenderCommand::Type::PRIMITIVE; }

PrimitiveCommand::~PrimitiveCommand() = default;

void PrimitiveCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
                            Primitive* primitive, const Mat4& mv, uint32_t flags) {
    RenderCommand::init(globalOrder, mv, flags);
    _primitive = primitive;
    _mv = mv;
    _textureID = textureID;
    _blendType = blendType;
    _glProgramState = glProgramState;
}

void PrimitiveCommand::execute() const {
    glstate::bindTexture2D(_textureID);
    glstate::blendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState) _glProgramState->apply(_mv);
    // Texture, blending and program are set even without a primitive, but nothing is drawn or
    // counted.
    if (!_primitive) return;
    _primitive->draw();
    if (Renderer* renderer = RenderHost::get() ? RenderHost::get()->getRenderer() : nullptr) {
        renderer->addDrawnBatches(1);
        // For an indexed primitive this is the number of indices, so a vertex shared by two
        // triangles counts twice.
        renderer->addDrawnVertices(static_cast<size_t>(_primitive->getCount()));
    }
}

}  // namespace cairn
