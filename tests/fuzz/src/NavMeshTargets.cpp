// Navigation: our FastLZ decompressor into a bounded buffer (and back
// through the compressor), the tile-cache file reader with the tiles it
// builds and one step of the mesh, and the geometry file's line reader.
#include <DetourNavMesh.h>
#include <DetourTileCache.h>

#include <cstring>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "fastlz/FastLZ.h"
#include "navmesh/NavMesh.h"

using namespace cairn;

namespace navmeshtargets {

// A valid file without tiles: the geometry target's partner.
std::string emptyTileCacheFile() {
    std::string out(92, '\0');
    const uint32_t magic = 0x54534554;
    const int32_t version = 1;
    std::memcpy(&out[0], &magic, 4);
    std::memcpy(&out[4], &version, 4);
    dtNavMeshParams nmp{};
    nmp.tileWidth = 2.4f;
    nmp.tileHeight = 2.4f;
    nmp.maxTiles = 4;
    nmp.maxPolys = 1 << 16;
    dtTileCacheParams tcp{};
    tcp.cs = 0.3f;
    tcp.ch = 0.2f;
    tcp.width = 8;
    tcp.height = 8;
    tcp.walkableHeight = 2;
    tcp.walkableRadius = 0.6f;
    tcp.walkableClimb = 0.9f;
    tcp.maxSimplificationError = 1.3f;
    tcp.maxTiles = 4;
    tcp.maxObstacles = 8;
    std::memcpy(&out[12], &nmp, sizeof nmp);
    std::memcpy(&out[40], &tcp, sizeof tcp);
    return out;
}

void stepOnce(NavMesh* mesh) {
    if (!mesh) return;
    mesh->update(1.0f / 60);
    mesh->setDebugDrawEnable(true);
}

}  // namespace navmeshtargets

CAIRN_FUZZ_TARGET(fastlz) {
    std::vector<uint8_t> out(64 * 1024);
    const size_t n = fastlz::decompress(data, size, out.data(), out.size());
    if (n == 0) return;
    std::vector<uint8_t> packed(fastlz::maxOutputSize(n));
    const size_t c = fastlz::compress(out.data(), n, packed.data(), packed.size());
    std::vector<uint8_t> back(n);
    if (c == 0 || fastlz::decompress(packed.data(), c, back.data(), back.size()) != n ||
        std::memcmp(back.data(), out.data(), n) != 0)
        __builtin_trap();
}

// The header states the capacities Detour allocates for at once: up to
// NavMesh::MAX_TILES tiles in the mesh and the cache and MAX_OBSTACLES
// obstacles (about 19 MB at both limits), with the crowd and the query's
// fixed pools, whatever follows the header.
CAIRN_FUZZ_MEMORY_BOUND(navmesh_tilecache, 64.0, int64_t(24) << 20);

CAIRN_FUZZ_TARGET(navmesh_tilecache) {
    fuzz::setUpEngine();
    static const std::string geometry = "c 0.5 0 0.5  2 0 2 0.5 1 0 1\n";
    const std::string geomPath =
        fuzz::writeScratchFile("fuzz_nav.gset", reinterpret_cast<const uint8_t*>(geometry.data()), geometry.size());
    const std::string navPath = fuzz::writeScratchFile("fuzz_nav.bin", data, size);
    navmeshtargets::stepOnce(NavMesh::create(navPath, geomPath));
}

CAIRN_FUZZ_TARGET(navmesh_geometry) {
    fuzz::setUpEngine();
    static const std::string tiles = navmeshtargets::emptyTileCacheFile();
    const std::string navPath =
        fuzz::writeScratchFile("fuzz_geom.bin", reinterpret_cast<const uint8_t*>(tiles.data()), tiles.size());
    const std::string geomPath = fuzz::writeScratchFile("fuzz_geom.gset", data, size);
    navmeshtargets::stepOnce(NavMesh::create(navPath, geomPath));
}
