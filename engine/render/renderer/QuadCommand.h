#pragma once
// A triangles command over an array of quads. All quad commands share one
// index array holding the two-triangle pattern of every quad slot; it grows
// by a quarter at a time up to 65,536 entries.

#include <sys/types.h>

#include <cstdint>
#include <vector>

#include "renderer/TrianglesCommand.h"

namespace cairn {

class QuadCommand : public TrianglesCommand {
public:
    // The most quads the shared index array can cover.
    static constexpr int MAX_QUADS = 65536 / 6;

    QuadCommand();
    ~QuadCommand() override;

    // More than MAX_QUADS quads are clamped to MAX_QUADS (and logged): the
    // shared indices cover no more, and 16-bit indices could not address them.
    void init(float globalOrder, GLuint textureID, GLProgramState* shader, const BlendFunc& blendType,
              V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& mv, uint32_t flags);
    void init(float globalOrder, Texture2D* texture, GLProgramState* shader, const BlendFunc& blendType,
              V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& mv, uint32_t flags);

    // The shared array as it stands (null before the first quad command).
    static const unsigned short* getSharedIndices() { return s_sharedIndices; }
    static int getSharedIndicesCapacity() { return s_sharedIndicesCapacity; }

protected:
    void reIndex(int indices);

    int _indexSize = -1;
    bool _warnedTooManyQuads = false;

    static unsigned short* s_sharedIndices;
    static int s_sharedIndicesCapacity;
};

}  // namespace cairn
