#pragma once
// The three collaborators Detour's tile cache takes from its user: scratch
// memory for a tile build, the tile codec, and the hook that finishes each
// rebuilt tile. The navigation mesh makes one of each and deletes them.

#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <cstddef>
#include <cstdint>

namespace cairn {

// The off-mesh connections of a geometry file, laid out as the arrays
// Detour's mesh-creation parameters point at.
struct OffMeshConnectionData {
    static constexpr int MAX_CONNECTIONS = 256;
    float verts[MAX_CONNECTIONS * 6] = {};  // start x, y, z, end x, y, z
    float rads[MAX_CONNECTIONS] = {};
    unsigned char dirs[MAX_CONNECTIONS] = {};  // bit 0: both ways
    unsigned char areas[MAX_CONNECTIONS] = {};
    unsigned short flags[MAX_CONNECTIONS] = {};
    unsigned int ids[MAX_CONNECTIONS] = {};
    int count = 0;
};

// A bump allocator over one buffer, reset before every tile build. Blocks
// are 16-byte aligned (the builder stores floats and pointers in them).
class LinearAllocator : public dtTileCacheAlloc {
public:
    static constexpr int ALIGNMENT = 16;

    explicit LinearAllocator(int capacity);
    ~LinearAllocator() override;

    void reset() override;
    // Null when the buffer is missing or the block does not fit; top stays.
    void* alloc(size_t size) override;
    // Memory comes back only at reset.
    void free(void* ptr) override;

    int getCapacity() const { return _capacity; }
    int getTop() const { return _top; }

private:
    void resize(int capacity);

    unsigned char* _buffer = nullptr;
    int _capacity = 0;
    int _top = 0;
};

// Tiles stored by our FastLZ codec.
class FastLZCompressor : public dtTileCacheCompressor {
public:
    // bufferSize × 1.05 in single precision, truncated.
    int maxCompressedSize(int bufferSize) override;
    // Failure when the stream does not fit in maxCompressedSize bytes.
    dtStatus compress(const unsigned char* buffer, int bufferSize, unsigned char* compressed, int maxCompressedSize,
                      int* compressedSize) override;
    // Failure for a corrupt stream or one that decompresses past maxBufferSize.
    dtStatus decompress(const unsigned char* compressed, int compressedSize, unsigned char* buffer, int maxBufferSize,
                        int* bufferSize) override;
};

// Walkable polygons get flag 1 (the builder's walkable area becomes area 0),
// and every rebuilt tile receives all connections of the geometry file.
class MeshProcess : public dtTileCacheMeshProcess {
public:
    explicit MeshProcess(OffMeshConnectionData* data) : _data(data) {}
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;

private:
    OffMeshConnectionData* _data;  // not owned
};

}  // namespace cairn
