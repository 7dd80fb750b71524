#pragma once
// Per-frame pools of vertices, indices and commands shared by every skeleton
// node: the plain path hands out engine triangles commands, which the
// Renderer batches with other triangles by material. Everything handed out
// is reused after "director_after_draw".
#include <cstdint>
#include <vector>

#include "base/Mat4.h"
#include "base/Types.h"
#include "renderer/TrianglesCommand.h"
#include "spine-runtime/Spine.h"

namespace cairn {
class EventListenerCustom;
class GLProgramState;
class Renderer;
class Texture2D;
}  // namespace cairn

namespace spine {

class SkeletonBatch {
public:
    static SkeletonBatch* getInstance();

    // Valid until the next allocation that grows the pool; commands already
    // added follow their vertices when it grows.
    cairn::V3F_C4B_T2F* allocateVertices(uint32_t count);
    void deallocateVertices(uint32_t count);
    uint16_t* allocateIndices(uint32_t count);
    cairn::TrianglesCommand* addCommand(cairn::Renderer* renderer, float globalOrder, cairn::Texture2D* texture,
                                        cairn::GLProgramState* glProgramState, cairn::BlendFunc blendType,
                                        const cairn::TrianglesCommand::Triangles& triangles, const cairn::Mat4& mv,
                                        uint32_t flags);

    uint32_t getNumVertices() const { return _numVertices; }
    uint32_t getNumCommands() const { return _nextFreeCommand; }
    size_t getVertexCapacity() const { return _vertices.size(); }
    size_t getCommandPoolSize() const { return _commandsPool.size(); }
    const spUnsignedShortArray* getIndices() const { return _indices; }

    virtual ~SkeletonBatch();

protected:
    SkeletonBatch();
    void reset();
    // The reset listens on the running Director's dispatcher; a Director made
    // afresh (tests, a restarted engine) gets the listener again.
    void listenToDirector();
    cairn::TrianglesCommand* nextFreeCommand();

    std::vector<cairn::TrianglesCommand*> _commandsPool;
    uint32_t _nextFreeCommand = 0;
    std::vector<cairn::V3F_C4B_T2F> _vertices;
    uint32_t _numVertices = 0;
    spUnsignedShortArray* _indices = nullptr;
    bool _listening = false;  // cleared when the dispatcher frees our listener
};

}  // namespace spine
