/*
 * Turns an array of quads into the vertex and index ranges of a triangles command. Each init
 * clamps the quad count, has reIndex grow the shared index array if this command needs more than
 * it did before, and then points at the array as it stands. The array is static, so growth by one
 * command serves the others at their next init.
 */
#include "renderer/QuadCommand.h"

#include <algorithm>
#include <memory>
#include <new>

#include "base/Log.h"
#include "base/ReadLate.h"
#include "renderer/Texture2D.h"
#include "base/MathBase.h"

namespace cairn {

unsigned short* QuadCommand::s_sharedIndices = nullptr;
int QuadCommand::s_sharedIndicesCapacity = -1;

// Lower than any index count, so even a first init with no quads goes through reIndex and creates
// the shared array.
QuadCommand::QuadCommand() { _indexSize = -1; }

QuadCommand::~QuadCommand() = default;

void QuadCommand::init(float globalOrder, GLuint textureID, GLProgramState* shader, const BlendFunc& blendType,
                       V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& mv, uint32_t flags) {
    if (quadCount < 0) quadCount = 0;
    if (quadCount > MAX_QUADS) {
        if (!_warnedTooManyQuads) {
            log("QuadCommand: %lld quads exceed the %d one command can draw; the rest are dropped",
                static_cast<long long>(quadCount), MAX_QUADS);
            _warnedTooManyQuads = true;
        }
        quadCount = MAX_QUADS;
    }
    // Four vertices and six indices per quad: 10 quads make 40 vertices and 60 indices. At
    // MAX_QUADS (10,922) that is 65,532 indices and 43,688 vertices, within 16 bits.
    const int indexCount = static_cast<int>(quadCount * 6);
    if (indexCount > _indexSize) reIndex(indexCount);

    Triangles triangles;
    triangles.verts = &quads->tl;
    triangles.vertCount = static_cast<int>(quadCount * 4);
    triangles.indices = s_sharedIndices;
    triangles.indexCount = indexCount;
    // A failed allocation of the shared array leaves nothing to draw with.
    if (!s_sharedIndices || indexCount > s_sharedIndicesCapacity) {
        triangles.vertCount = 0;
        triangles.indexCount = 0;
    }
    TrianglesCommand::init(globalOrder, textureID, shader, blendType, triangles, mv, flags);
}

void QuadCommand::init(float globalOrder, Texture2D* texture, GLProgramState* shader, const BlendFunc& blendType,
                       V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& mv, uint32_t flags) {
    init(globalOrder, texture ? texture->getName() : 0, shader, blendType, quads, quadCount, mv, flags);
    _alphaTextureID = texture ? texture->getAlphaTextureName() : 0;
}

// The first call asks for at least 2048 entries, which the growth by a quarter turns into 2560,
// enough for 426 quads. When memory runs out the old array and capacity stay, and init compares
// against them.
void QuadCommand::reIndex(int indices) {
    if (s_sharedIndicesCapacity == -1) indices = std::max(indices, 2048);

    if (indices > s_sharedIndicesCapacity) {
        indices = std::min(saturatingCast<int>(indices * 1.25), 65536);
        auto* grown = new (std::nothrow) unsigned short[indices];
        if (!grown) {
            log("QuadCommand: out of memory for %d shared indices", indices);
            return;
        }
        // Commands initialised before the growth may still point into the
        // old array this frame.
        if (s_sharedIndices) releaseReadLate(std::unique_ptr<unsigned short[]>(s_sharedIndices));
        s_sharedIndices = grown;
        s_sharedIndicesCapacity = indices;
    }

    // Quad 1 gets base 4 and the indices 4, 5, 6, 7, 6, 5: two triangles sharing the edge between
    // vertices 5 and 6.
    for (int i = 0; i < s_sharedIndicesCapacity / 6; ++i) {
        const auto base = static_cast<unsigned short>(i * 4);
        s_sharedIndices[i * 6 + 0] = base + 0;
        s_sharedIndices[i * 6 + 1] = base + 1;
        s_sharedIndices[i * 6 + 2] = base + 2;
        s_sharedIndices[i * 6 + 3] = base + 3;
        s_sharedIndices[i * 6 + 4] = base + 2;
        s_sharedIndices[i * 6 + 5] = base + 1;
    }

    _indexSize = indices;
}

}  // namespace cairn
