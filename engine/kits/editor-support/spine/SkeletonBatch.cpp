/*
 * Takes a pooled triangles command, fills it and queues it with the renderer, while the one shared
 * instance empties its pools after each drawn frame.
 */
#include "editor-support/spine/SkeletonBatch.h"

#include "renderer/Renderer.h"

namespace spine {

SkeletonBatch* SkeletonBatch::getInstance() {
    static SkeletonBatch* instance = new SkeletonBatch();
    // Asked on every call because the listener goes away with its dispatcher; while already
    // listening, the call returns at once.
    instance->listenForFrameEnd([] { instance->reset(); });
    return instance;
}

SkeletonBatch::SkeletonBatch() { reset(); }

SkeletonBatch::~SkeletonBatch() = default;

cairn::TrianglesCommand* SkeletonBatch::addCommand(cairn::Renderer* renderer, float globalOrder,
                                                   cairn::Texture2D* texture, cairn::GLProgramState* glProgramState,
                                                   cairn::BlendFunc blendType,
                                                   const cairn::TrianglesCommand::Triangles& triangles,
                                                   const cairn::Mat4& mv, uint32_t flags) {
    cairn::TrianglesCommand* command = nextFreeCommand();
    command->init(globalOrder, texture, glProgramState, blendType, triangles, mv, flags);
    // The pool keeps ownership, so callers must not delete the command.
    renderer->addCommand(command);
    return command;
}

}  // namespace spine
