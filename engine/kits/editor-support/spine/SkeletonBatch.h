#pragma once
// Per-frame pools of vertices, indices and commands shared by every skeleton
// node: the plain path hands out engine triangles commands, which the
// Renderer batches with other triangles by material. Everything handed out
// is reused after "director_after_draw".
#include <cstdint>

#include "base/Mat4.h"
#include "base/Types.h"
#include "editor-support/spine/SkeletonPools.h"
#include "renderer/TrianglesCommand.h"
#include "spine-runtime/Spine.h"

namespace cairn {
class EventListenerCustom;
class GLProgramState;
class Renderer;
class Texture2D;
}  // namespace cairn

namespace spine {

struct SkeletonBatchTraits {
    static cairn::TrianglesCommand::Triangles& triangles(cairn::TrianglesCommand* command) {
        return const_cast<cairn::TrianglesCommand::Triangles&>(command->getTriangles());
    }
};

class SkeletonBatch : public SkeletonPools<cairn::V3F_C4B_T2F, cairn::TrianglesCommand, SkeletonBatchTraits> {
public:
    static SkeletonBatch* getInstance();

    cairn::TrianglesCommand* addCommand(cairn::Renderer* renderer, float globalOrder, cairn::Texture2D* texture,
                                        cairn::GLProgramState* glProgramState, cairn::BlendFunc blendType,
                                        const cairn::TrianglesCommand::Triangles& triangles, const cairn::Mat4& mv,
                                        uint32_t flags);

    virtual ~SkeletonBatch();

protected:
    SkeletonBatch();
    void reset() { resetPools(); }
};

}  // namespace spine
