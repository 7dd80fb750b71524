/*
 * Supplies what Detour's tile cache needs while it builds tiles. Scratch blocks come from one
 * buffer whose top only moves forward until reset, tile bytes pass through the FastLZ codec in
 * both directions, and process edits a tile's creation parameters before Detour turns them into
 * mesh data. The three classes share no state, and failures go back as null pointers or Detour
 * status codes.
 */
#include "navmesh/NavMeshUtils.h"

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <DetourStatus.h>

#include <cstring>

#include "base/Log.h"
#include "fastlz/FastLZ.h"
#include "base/MathBase.h"

namespace cairn {

LinearAllocator::LinearAllocator(int capacity) { resize(capacity); }

LinearAllocator::~LinearAllocator() { dtFree(_buffer); }

// A capacity of zero or less, or a refused allocation, leaves _capacity at 0 and alloc without a
// buffer to hand out.
void LinearAllocator::resize(int capacity) {
    if (_buffer) dtFree(_buffer);
    _buffer =
        capacity > 0 ? static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(capacity), DT_ALLOC_PERM)) : nullptr;
    _capacity = _buffer ? capacity : 0;
}

void LinearAllocator::reset() { _top = 0; }

void* LinearAllocator::alloc(size_t size) {
    if (!_buffer) return nullptr;
    // Detour's buffer comes from malloc, so offsets that are multiples of 16
    // keep every block aligned.
    const size_t start = (static_cast<size_t>(_top) + ALIGNMENT - 1) & ~static_cast<size_t>(ALIGNMENT - 1);
    // With a capacity of 100 and _top at 20, start is 32 and at most 68 bytes fit. Testing start
    // first keeps the unsigned subtraction from wrapping when rounding up has moved it past the
    // end.
    if (start > static_cast<size_t>(_capacity) || size > static_cast<size_t>(_capacity) - start) return nullptr;
    _top = static_cast<int>(start + size);
    // Zeroed: a tile build never sees the bytes of the build before it.
    std::memset(_buffer + start, 0, size);
    return _buffer + start;
}

void LinearAllocator::free(void*) {}

int FastLZCompressor::maxCompressedSize(int bufferSize) {
    // 1000 bytes give a bound of 1050, but 10 bytes give 10, because the fraction is cut off.
    return saturatingCast<int>(static_cast<float>(bufferSize) * 1.05f);
}

dtStatus FastLZCompressor::compress(const unsigned char* buffer, int bufferSize, unsigned char* compressed,
                                    int maxCompressedSize, int* compressedSize) {
    if (bufferSize < 0 || maxCompressedSize < 0) return DT_FAILURE | DT_INVALID_PARAM;
    const size_t n =
        fastlz::compress(buffer, static_cast<size_t>(bufferSize), compressed, static_cast<size_t>(maxCompressedSize));
    // Empty input may give 0 bytes and still succeed; for other input 0 means failure, and
    // compressedSize is left untouched.
    if (n == 0 && bufferSize > 0) {
        log("NavMesh: a tile of %d bytes does not compress into %d bytes", bufferSize, maxCompressedSize);
        return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    }
    *compressedSize = static_cast<int>(n);
    return DT_SUCCESS;
}

dtStatus FastLZCompressor::decompress(const unsigned char* compressed, int compressedSize, unsigned char* buffer,
                                      int maxBufferSize, int* bufferSize) {
    // Refusing empty sizes here leaves a 0 from the codec with one meaning, failure.
    if (compressedSize <= 0 || maxBufferSize <= 0) return DT_FAILURE | DT_INVALID_PARAM;
    const size_t n =
        fastlz::decompress(compressed, static_cast<size_t>(compressedSize), buffer, static_cast<size_t>(maxBufferSize));
    // 0 is the codec's answer for a corrupt stream: the buffer holds nothing.
    if (n == 0) return DT_FAILURE | DT_INVALID_PARAM;
    *bufferSize = static_cast<int>(n);
    return DT_SUCCESS;
}

void MeshProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) {
    for (int i = 0; i < params->polyCount; ++i) {
        // Areas other than 0 and the walkable one keep both their number and the flag they came
        // with.
        if (polyAreas[i] == 0) {
            polyFlags[i] = 1;
        } else if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) {
            polyAreas[i] = 0;
            polyFlags[i] = 1;
        }
    }
    if (!_data) {
        params->offMeshConCount = 0;
        return;
    }
    // These are pointers, not copies, so `_data` must outlive the building of the tile.
    params->offMeshConVerts = _data->verts;
    params->offMeshConRad = _data->rads;
    params->offMeshConFlags = _data->flags;
    params->offMeshConAreas = _data->areas;
    params->offMeshConDir = _data->dirs;
    params->offMeshConUserID = _data->ids;
    params->offMeshConCount = _data->count;
}

}  // namespace cairn
