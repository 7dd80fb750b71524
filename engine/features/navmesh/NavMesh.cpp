/*
 * Loads a navigation mesh from a tile-cache file and a text file of off-mesh links, steps it and
 * draws it for debugging. create() reads the links first, then checks every tile record before
 * Detour is given any of them. Agents and obstacles sit in fixed slot lists, where null marks a
 * free slot and each filled slot holds a reference. update() runs their pre steps, the crowd, the
 * tile cache and their post steps in that order. A static object at load time registers the calls
 * through which scenes reach the mesh.
 */
#include "navmesh/NavMesh.h"

#include <DebugDraw.h>
#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourDebugDraw.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/Log.h"
#include "base/ccUtils.h"
#include "fastlz/FastLZ.h"
#include "navmesh/NavMeshAgent.h"
#include "navmesh/NavMeshObstacle.h"
#include "files/FileUtils.h"
#include "scene2d/SceneWorlds.h"

namespace cairn {

namespace navmesh {

constexpr uint32_t kTileCacheMagic = 0x54534554;  // "TEST" read little-endian
constexpr int32_t kTileCacheVersion = 1;

// The file's header as it lies in the file.
struct TileCacheSetHeader {
    // Filled by memcpy from the file, so the order and width of the fields are the file format
    // itself.
    uint32_t magic;
    int32_t version;
    int32_t numTiles;
    dtNavMeshParams meshParams;
    dtTileCacheParams cacheParams;
};
// 12 bytes for the three leading fields, 28 for the mesh parameters and 52 for the cache
// parameters.
static_assert(sizeof(TileCacheSetHeader) == 92, "the file header is 92 bytes");

// Stands before each tile's data. The stored reference is only tested for zero; the tile cache
// gives out its own when the tile is added.
struct TileCacheTileHeader {
    uint32_t tileRef;
    int32_t dataSize;
};
static_assert(sizeof(TileCacheTileHeader) == 8, "a tile record header is 8 bytes");

// Rounded up to a multiple of four, where the compressed stream starts: a 56-byte header gives 59,
// masked back to 56.
constexpr size_t kTileHeaderSize = (sizeof(dtTileCacheLayerHeader) + 3) & ~size_t(3);

// Smallest power of two not below v: 5 gives 8, 8 gives 8, 0 gives 1. Above 2^31 the loop could
// not end; meshParamsUsable() checks its ranges before calling.
unsigned int nextPow2(unsigned int v) {
    unsigned int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Rounds up for values between powers, but is passed exact powers here: 8 gives 3.
unsigned int ilog2(unsigned int v) {
    unsigned int r = 0;
    while ((1u << r) < v) ++r;
    return r;
}

// Detour addresses a polygon with tile and polygon bits of one 32-bit
// reference and needs at least 10 bits of salt.
bool meshParamsUsable(const dtNavMeshParams& p) {
    // Must come before the casts below, which would turn a negative count into a huge unsigned
    // one.
    if (p.maxTiles <= 0 || p.maxTiles > NavMesh::MAX_TILES || p.maxPolys <= 0 || p.maxPolys > (1 << 22)) return false;
    // 32 bits less 10 of salt leave 22. With 1000 tiles (rounded to 1024, 10 bits) and 4096
    // polygons (12 bits) the sum is 22 and passes; 4097 polygons need 13 bits and fail.
    return ilog2(nextPow2(static_cast<unsigned int>(p.maxTiles))) +
               ilog2(nextPow2(static_cast<unsigned int>(p.maxPolys))) <=
           22;
}

// Infinity would pass the v > 0 test, so finiteness is tested as well.
bool positiveFinite(float v) { return std::isfinite(v) && v > 0; }

// Sizes Detour divides by or sizes its grids with (the crowd's proximity
// grid asserts on a radius that is not positive).
bool sizesUsable(const dtNavMeshParams& m, const dtTileCacheParams& c) {
    // Origins may be negative or zero; they only have to be finite.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(m.orig[i]) || !std::isfinite(c.orig[i])) return false;
    // Height, climb and simplification error need only be finite. The grid stops at 255 because a
    // layer header stores its width and height in one byte each.
    return positiveFinite(m.tileWidth) && positiveFinite(m.tileHeight) && positiveFinite(c.cs) &&
           positiveFinite(c.ch) && positiveFinite(c.walkableRadius) && std::isfinite(c.walkableHeight) &&
           std::isfinite(c.walkableClimb) && std::isfinite(c.maxSimplificationError) && c.width > 0 && c.height > 0 &&
           c.width <= 255 && c.height <= 255;
}

// A compressed tile is refused before the tile cache reads it when its
// header cannot describe its own grid, or when its stream does not decode to
// exactly the three grids (heights, areas, connections) the header sizes:
// the tile builder reads all three whatever the stream filled.
bool layerUsable(const unsigned char* data, int32_t size, std::vector<unsigned char>& scratch) {
    // Tested first, so that the header copy stays inside the record and the subtraction for the
    // stream's length can't wrap. When the function returns true, `scratch` holds the decoded
    // grids, which firstUnusableConnection() then reads.
    if (size < static_cast<int32_t>(kTileHeaderSize)) return false;
    dtTileCacheLayerHeader h;
    // Copied out because a record can start at any byte offset, while the struct needs alignment.
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_TILECACHE_MAGIC || h.version != DT_TILECACHE_VERSION) return false;
    if (h.width == 0 || h.height == 0) return false;
    // The limits are inclusive cell indexes: a width of 48 allows maxx up to 47.
    if (h.minx > h.maxx || h.maxx >= h.width || h.miny > h.maxy || h.maxy >= h.height) return false;
    // The layer index is a Detour layer number (one byte in the mesh), and
    // the bounds place the tile's polygons: NaN or inverted bounds leave
    // Detour with polygons it cannot find.
    if (h.tlayer < 0 || h.tlayer > 255 || h.hmin > h.hmax) return false;
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(h.bmin[i]) || !std::isfinite(h.bmax[i]) || h.bmin[i] > h.bmax[i]) return false;
    // A layer of 32 by 32 cells must decode to 3 * 1024 = 3072 bytes, one byte per cell in each
    // grid.
    const size_t grids = static_cast<size_t>(h.width) * h.height * 3;
    // The spare byte leaves room for an overlong stream to give a count other than `grids`.
    scratch.resize(grids + 1);
    return fastlz::decompress(data + kTileHeaderSize, static_cast<size_t>(size) - kTileHeaderSize, scratch.data(),
                              scratch.size()) == grids;
}

// The tile builder follows a walkable cell's connection bits (the low four
// of its connection byte) to the neighbour's region without checking that
// the neighbour lies in the grid, so a connection across the grid's edge
// reads past the layer. A portal bit (the high four) on an edge that is also
// connected marks a vertex inside the walkable area as a tile-edge vertex,
// and a connection the neighbour does not return splits its outline from the
// neighbour's; either way the polygon builder is left with a hole whose
// outline does not close and triangulates garbage. A layer built from a
// heightfield has none of these: its connections join walkable cells of the
// grid both ways. Returns the first offending cell as an index, or -1.
int firstUnusableConnection(const unsigned char* layerHeader, const unsigned char* grids) {
    // Needs a layer that layerUsable() has accepted: the grid offsets below rest on the header's
    // size matching the decoded bytes.
    dtTileCacheLayerHeader h;
    std::memcpy(&h, layerHeader, sizeof h);
    const int w = h.width, n = h.width * h.height;
    const unsigned char* areas = grids + n;
    const unsigned char* cons = grids + 2 * n;
    for (int i = 0; i < n; ++i) {
        // Unwalkable cells are not examined themselves; a link into one is caught from its
        // walkable neighbour below.
        if (areas[i] == DT_TILECACHE_NULL_AREA) continue;
        const int x = i % w, y = i / w;
        const unsigned con = cons[i] & 0xfu, portal = cons[i] >> 4;
        // Directions 0..3 step x-1, y+1, x+1, y-1.
        const unsigned inside =
            (x > 0 ? 1u : 0u) | (y < h.height - 1 ? 2u : 0u) | (x < w - 1 ? 4u : 0u) | (y > 0 ? 8u : 0u);
        // In a 4 by 4 grid, cell 0 may connect only towards y+1 and x+1, so `inside` is 2 | 4 = 6;
        // a connection byte of 0x01 points to x-1 and is refused.
        if ((con & ~inside) != 0 || (con & portal) != 0) return i;
        // Index offsets in the same direction order as the bits. The test above has already
        // refused links over the edge, so i + step[d] stays within the grid.
        const int step[4] = {-1, w, 1, -w};
        for (int d = 0; d < 4; ++d) {
            if ((con & (1u << d)) == 0) continue;
            const int j = i + step[d];
            // (d + 2) & 3 is the opposite direction: 0 pairs with 2 and 1 with 3, so d = 3 gives 5
            // & 3 = 1.
            if (areas[j] == DT_TILECACHE_NULL_AREA || (cons[j] & (1u << ((d + 2) & 3))) == 0) return i;
        }
    }
    return -1;
}

// Yellow while being processed, orange once in place, red while being removed. Any other state
// gets zero alpha and so is invisible.
void navmeshObstacleColor(unsigned char state, unsigned int* col) {
    switch (state) {
        case DT_OBSTACLE_PROCESSING:
            *col = duRGBA(255, 255, 0, 128);
            break;
        case DT_OBSTACLE_PROCESSED:
            *col = duRGBA(255, 192, 0, 192);
            break;
        case DT_OBSTACLE_REMOVING:
            *col = duRGBA(220, 0, 0, 128);
            break;
        default:
            *col = duRGBA(0, 0, 0, 0);
            break;
    }
}

// The caller picks the alpha, so an agent's body and the circle above it share a hue at different
// strengths. An agent without a target falls to the default and looks the same as one with a valid
// target.
unsigned int navmeshAgentColor(unsigned char targetState, unsigned char alpha) {
    switch (targetState) {
        case DT_CROWDAGENT_TARGET_FAILED:
            return duRGBA(255, 32, 16, alpha);
        case DT_CROWDAGENT_TARGET_VALID:
            return duRGBA(220, 220, 220, alpha);
        case DT_CROWDAGENT_TARGET_REQUESTING:
        case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
            return duRGBA(208, 192, 224, alpha);
        case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
            return duRGBA(173, 109, 237, alpha);
        case DT_CROWDAGENT_TARGET_VELOCITY:
            return duRGBA(141, 237, 109, alpha);
        default:
            return duRGBA(220, 220, 220, alpha);
    }
}

}  // namespace navmesh

NavMesh::NavMesh() = default;

// create() also deletes a mesh whose loading failed, so this must cope with only some of the
// objects having been made.
NavMesh::~NavMesh() {
    // Agents and obstacles of living nodes outlive the mesh: they must not
    // keep the crowd or tile cache freed below.
    for (NavMeshAgent*& agent : _agentList) {
        if (!agent) continue;
        // Detached while the slot's reference still keeps the agent alive; release() may destroy
        // it.
        agent->detachFromCrowd(_crowd);
        agent->setNavigationQuery(nullptr);
        agent->release();
        agent = nullptr;
    }
    for (NavMeshObstacle*& obstacle : _obstacleList) {
        if (!obstacle) continue;
        obstacle->detachFromTileCache(_tileCache);
        obstacle->release();
        obstacle = nullptr;
    }
    _agentList.clear();
    _obstacleList.clear();
    // The order follows who points at whom: the tile cache was given the allocator, compressor and
    // mesh process, the crowd was given the mesh, and the mesh process was given the link data.
    // Each user goes before what it uses.
    dtFreeTileCache(_tileCache);
    dtFreeCrowd(_crowd);
    dtFreeNavMesh(_navMesh);
    dtFreeNavMeshQuery(_navMeshQuery);
    delete _allocator;
    _allocator = nullptr;
    delete _compressor;
    _compressor = nullptr;
    delete _meshProcess;
    _meshProcess = nullptr;
    delete _geomData;
    _geomData = nullptr;
}

namespace {
// What a scene does with its navigation mesh (scene2d/SceneWorlds.h).
class NavigationOfScenes final : public SceneNavigation {
public:
    // Plain forwarding with no state of its own; the mesh must not be null.
    void retain(NavMesh* mesh) override { mesh->retain(); }
    void release(NavMesh* mesh) override { mesh->release(); }
    void step(NavMesh* mesh, float deltaTime) override { mesh->update(deltaTime); }
    void debugDraw(NavMesh* mesh, Renderer* renderer) override { mesh->debugDraw(renderer); }
};

// Declared before s_navigationJoins because statics in one source file are constructed in order,
// and the one below hands out this address.
NavigationOfScenes s_navigationOfScenes;

// Its constructor runs during static initialisation, so the hooks are in place without a call from
// elsewhere, provided this object file is linked in.
struct NavigationJoins {
    NavigationJoins() { SceneNavigation::install(&s_navigationOfScenes); }
} s_navigationJoins;
}  // namespace

// Returns an autoreleased mesh, or null when either file fails to load; a caller that keeps the
// mesh must retain it.
NavMesh* NavMesh::create(const std::string& navFilePath, const std::string& geomFilePath) {
    auto* mesh = new (std::nothrow) NavMesh();
    if (!mesh) return nullptr;
    if (!mesh->initWithFiles(navFilePath, geomFilePath)) {
        delete mesh;
        return nullptr;
    }
    mesh->autorelease();
    return mesh;
}

bool NavMesh::initWithFiles(const std::string& navFilePath, const std::string& geomFilePath) {
    _navFilePath = navFilePath;
    _geomFilePath = geomFilePath;
    // Geometry must come first: readTileCacheFile() passes the link data to the mesh process,
    // which is in use while tiles are built. A failure in the first skips the second.
    return readGeometryFile() && readTileCacheFile();
}

bool NavMesh::readGeometryFile() {
    // Takes off-mesh links from lines starting with 'c': six floats for the two end points, a
    // radius, then direction, area and flags as integers. Other lines are ignored, and a file with
    // no links still succeeds.
    const Data data = FileUtils::getInstance()->getDataFromFile(_geomFilePath);
    if (data.isNull()) {
        log("NavMesh: cannot read the geometry file \"%s\"", _geomFilePath.c_str());
        return false;
    }
    // The braces value-initialise the struct, so the count starts at 0.
    _geomData = new (std::nothrow) OffMeshConnectionData{};
    if (!_geomData) return false;

    const auto* src = data.getBytes();
    const size_t size = static_cast<size_t>(data.getSize());
    size_t pos = 0;
    // One more than the limit, for the terminator that strtof needs.
    char line[GEOMETRY_LINE_MAX + 1];
    while (pos < size) {
        // One line: carriage returns dropped, leading blanks skipped, blank
        // lines skipped, at most GEOMETRY_LINE_MAX characters kept.
        size_t n = 0;
        while (pos < size) {
            const char c = static_cast<char>(src[pos++]);
            if (c == '\r') continue;
            if (n == 0 && (c == ' ' || c == '\t')) continue;
            if (c == '\n') {
                if (n == 0) continue;
                break;
            }
            line[n++] = c;
            // The rest of a longer line is then read as a line of its own.
            if (n == GEOMETRY_LINE_MAX) break;
        }
        line[n] = '\0';
        // Once the table is full, further links are skipped, which keeps index i inside the
        // arrays. An n of 0 means the data ended in blanks.
        if (n == 0 || line[0] != 'c' || _geomData->count >= OffMeshConnectionData::MAX_CONNECTIONS) continue;
        const int i = _geomData->count;
        // Six floats per link, start point then end point: link 2 fills verts[12] to verts[17].
        float* v = &_geomData->verts[i * 6];
        float rad = 0;
        int bidir = 0, area = 0, flags = 0;
        // Read as the fields' scan would be, up to the first that is not a
        // number, but the integers saturate (a scan is undefined past them).
        const char* p = line + 1;
        bool reading = true;
        for (float* f : {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &rad}) {
            char* end = nullptr;
            const float x = std::strtof(p, &end);
            // No number at p. The remaining fields keep their zeros and the link is still stored,
            // so "c 1 2 3" ends at the origin with radius 0.
            if (end == p) {
                reading = false;
                break;
            }
            *f = x;
            p = end;
        }
        for (int* field : {&bidir, &area, &flags}) {
            if (!reading) break;
            bool digits = false;
            // This call gives the value but not where it ended, so the loops below move p over the
            // same blanks, sign and digits. From " 1 5 8", p is left at " 5 8" after the first
            // field.
            const int x = utils::atoi(p, &digits);
            if (!digits) break;
            *field = x;
            while (std::isspace(static_cast<unsigned char>(*p))) ++p;
            if (*p == '+' || *p == '-') ++p;
            while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
        }
        _geomData->rads[i] = rad;
        // Narrowing keeps the low bits only: an area of 256 becomes 0, as do flags of 65536.
        _geomData->dirs[i] = static_cast<unsigned char>(bidir);
        _geomData->areas[i] = static_cast<unsigned char>(area);
        _geomData->flags[i] = static_cast<unsigned short>(flags);
        // Raised only after every array has its entry for i.
        _geomData->count = i + 1;
    }
    return true;
}

bool NavMesh::readTileCacheFile() {
    using namespace navmesh;
    // Works in two passes over the records: the first only checks, the second hands copies to
    // Detour. A bad record therefore fails the load before any Detour object exists.
    const Data data = FileUtils::getInstance()->getDataFromFile(_navFilePath);
    const char* path = _navFilePath.c_str();
    if (data.isNull()) {
        log("NavMesh: cannot read the tile-cache file \"%s\"", path);
        return false;
    }
    const auto* bytes = data.getBytes();
    const size_t size = static_cast<size_t>(data.getSize());
    if (size < sizeof(TileCacheSetHeader)) {
        log("NavMesh: \"%s\" is shorter than its header (%zu bytes)", path, size);
        return false;
    }
    TileCacheSetHeader header;
    std::memcpy(&header, bytes, sizeof header);
    if (header.magic != kTileCacheMagic || header.version != kTileCacheVersion) {
        log("NavMesh: \"%s\" is not a version 1 tile-cache file", path);
        return false;
    }
    // Zero tiles and zero obstacles are both accepted. The upper limits also bound what Detour and
    // the obstacle list allocate from these counts.
    if (header.numTiles < 0 || header.cacheParams.maxObstacles < 0 || header.cacheParams.maxObstacles > MAX_OBSTACLES ||
        header.cacheParams.maxTiles <= 0 || header.cacheParams.maxTiles > MAX_TILES ||
        !meshParamsUsable(header.meshParams) || !sizesUsable(header.meshParams, header.cacheParams)) {
        log("NavMesh: \"%s\" has sizes or counts out of range (tiles %d, mesh tiles %d, polygons %d, cache tiles %d, "
            "obstacles %d)",
            path, header.numTiles, header.meshParams.maxTiles, header.meshParams.maxPolys, header.cacheParams.maxTiles,
            header.cacheParams.maxObstacles);
        return false;
    }
    // Every record is checked against the data before anything is built.
    size_t offset = sizeof(TileCacheSetHeader);
    // Counts the records that passed; the second pass runs to this number rather than to numTiles,
    // as the list may end early.
    int records = 0;
    std::vector<unsigned char> scratch;
    for (int i = 0; i < header.numTiles; ++i) {
        // offset never exceeds size, so the subtraction can't wrap: the header check starts it
        // that way and each record's length check keeps it so.
        if (size - offset < sizeof(TileCacheTileHeader)) {
            log("NavMesh: \"%s\": tile record %d runs past the end of the file", path, i);
            return false;
        }
        TileCacheTileHeader tile;
        std::memcpy(&tile, bytes + offset, sizeof tile);
        // A zero reference or size ends the list without an error, and whatever follows is
        // ignored.
        if (tile.tileRef == 0 || tile.dataSize == 0) break;
        // With 200 bytes in the file and offset at 92, the data may take at most 200 - 92 - 8 =
        // 100 bytes. The sign is tested first because the cast would hide it.
        if (tile.dataSize < 0 || static_cast<size_t>(tile.dataSize) > size - offset - sizeof tile) {
            log("NavMesh: \"%s\": tile record %d claims %d bytes, beyond the file", path, i, tile.dataSize);
            return false;
        }
        const unsigned char* layer = bytes + offset + sizeof tile;
        if (!layerUsable(layer, tile.dataSize, scratch)) {
            log("NavMesh: \"%s\": tile record %d is not a compressed tile", path, i);
            return false;
        }
        // `scratch` still holds this record's grids from layerUsable(); the two calls must stay in
        // this order for each record.
        const int cell = firstUnusableConnection(layer, scratch.data());
        if (cell >= 0) {
            log("NavMesh: \"%s\": tile record %d has a cell (%d) connected across the grid's edge, one way or "
                "through a portal",
                path, i, cell);
            return false;
        }
        offset += sizeof tile + static_cast<size_t>(tile.dataSize);
        ++records;
    }

    // From here on, a failure just returns false; create() then deletes the mesh and the
    // destructor frees what was made.
    _navMesh = dtAllocNavMesh();
    if (!_navMesh) return false;
    if (dtStatusFailed(_navMesh->init(&header.meshParams))) {
        log("NavMesh: \"%s\": Detour refuses the mesh parameters", path);
        return false;
    }
    _tileCache = dtAllocTileCache();
    if (!_tileCache) return false;
    _allocator = new (std::nothrow) LinearAllocator(ALLOCATOR_CAPACITY);
    _compressor = new (std::nothrow) FastLZCompressor();
    // Keeps using the link data, so _geomData has to outlive it.
    _meshProcess = new (std::nothrow) MeshProcess(_geomData);
    if (!_allocator || !_compressor || !_meshProcess) return false;
    if (dtStatusFailed(_tileCache->init(&header.cacheParams, _allocator, _compressor, _meshProcess))) {
        log("NavMesh: \"%s\": Detour refuses the tile-cache parameters", path);
        return false;
    }

    // Starts again at the first record; the sizes can be used unchecked because the first pass
    // covered these same bytes.
    offset = sizeof(TileCacheSetHeader);
    for (int i = 0; i < records; ++i) {
        TileCacheTileHeader tile;
        std::memcpy(&tile, bytes + offset, sizeof tile);
        // The file data is freed when this function returns, so the cache needs its own copy. It
        // must come from dtAlloc because, with the free-data flag, the cache later releases it
        // through dtFree.
        auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(tile.dataSize), DT_ALLOC_PERM));
        if (!copy) break;
        std::memcpy(copy, bytes + offset + sizeof tile, static_cast<size_t>(tile.dataSize));
        dtCompressedTileRef ref = 0;
        // A tile that is refused or does not build is logged and left out; the load goes on with
        // the others and still succeeds.
        if (dtStatusFailed(_tileCache->addTile(copy, tile.dataSize, DT_COMPRESSEDTILE_FREE_DATA, &ref))) {
            // The cache did not take the copy.
            dtFree(copy);
            log("NavMesh: \"%s\": tile record %d is refused by the tile cache", path, i);
        } else if (ref && dtStatusFailed(_tileCache->buildNavMeshTile(ref, _navMesh))) {
            log("NavMesh: \"%s\": tile record %d does not build", path, i);
        }
        offset += sizeof tile + static_cast<size_t>(tile.dataSize);
    }

    _crowd = dtAllocCrowd();
    // The radius is the largest agent radius the crowd is set up for, and sizes its proximity
    // grid.
    if (_crowd) _crowd->init(MAX_AGENTS, header.cacheParams.walkableRadius, _navMesh);
    _navMeshQuery = dtAllocNavMeshQuery();
    if (_navMeshQuery) _navMeshQuery->init(_navMesh, MAX_QUERY_NODES);

    // The lists keep this length until the destructor. Adding and removing only overwrite slots,
    // so the loops in update() stay valid when a callback does either.
    _agentList.assign(MAX_AGENTS, nullptr);
    _obstacleList.assign(static_cast<size_t>(header.cacheParams.maxObstacles), nullptr);
    return true;
}

void NavMesh::update(float dt) {
    // A move callback may remove its own node, or this mesh from its scene:
    // whatever a step is working on stays alive until the step is done.
    retain();
    auto eachAgent = [this](void (NavMeshAgent::*step)(float), float t) {
        for (size_t i = 0; i < _agentList.size(); ++i) {
            NavMeshAgent* agent = _agentList[i];
            if (!agent) continue;
            // Held across the step because a removal inside it drops the list's reference.
            agent->retain();
            (agent->*step)(t);
            agent->release();
        }
    };
    auto eachObstacle = [this](void (NavMeshObstacle::*step)(float), float t) {
        for (size_t i = 0; i < _obstacleList.size(); ++i)
            if (NavMeshObstacle* obstacle = _obstacleList[i]) (obstacle->*step)(t);
    };
    // Post steps see the results of this frame's crowd and tile-cache updates. The crowd moves
    // before the tile cache rebuilds, so agents walk on the mesh as the previous frame left it.
    eachAgent(&NavMeshAgent::preCrowdUpdate, dt);
    eachObstacle(&NavMeshObstacle::preCrowdUpdate, dt);
    if (_crowd) _crowd->update(dt, nullptr);
    // Detour rebuilds at most one tile per call, so an obstacle that touches several tiles takes
    // several frames to cut them all.
    if (_tileCache) _tileCache->update(dt, _navMesh);
    eachAgent(&NavMeshAgent::postCrowdUpdate, dt);
    eachObstacle(&NavMeshObstacle::postCrowdUpdate, dt);
    // May destroy the mesh, so nothing that touches a member can follow.
    release();
}

void NavMesh::addNavMeshAgent(NavMeshAgent* agent) {
    // An agent already listed is ignored: a second slot would attach it twice and step it twice a
    // frame.
    if (!agent || std::find(_agentList.begin(), _agentList.end(), agent) != _agentList.end()) return;
    auto slot = std::find(_agentList.begin(), _agentList.end(), nullptr);
    // With all slots taken the agent is left alone: neither attached nor retained.
    if (slot == _agentList.end()) return;
    agent->attachToCrowd(_crowd);
    agent->setNavigationQuery(_navMeshQuery);
    agent->retain();
    *slot = agent;
}

void NavMesh::removeNavMeshAgent(NavMeshAgent* agent) {
    if (!agent) return;
    auto slot = std::find(_agentList.begin(), _agentList.end(), agent);
    // An agent that isn't listed holds no reference from here, so releasing it would unbalance its
    // count.
    if (slot == _agentList.end()) return;
    // Detach, empty the slot, then release: the agent must be alive to detach, and the list must
    // not point at it once it may be destroyed.
    agent->detachFromCrowd(_crowd);
    agent->setNavigationQuery(nullptr);
    *slot = nullptr;
    agent->release();
}

void NavMesh::addNavMeshObstacle(NavMeshObstacle* obstacle) {
    if (!obstacle || std::find(_obstacleList.begin(), _obstacleList.end(), obstacle) != _obstacleList.end()) return;
    auto slot = std::find(_obstacleList.begin(), _obstacleList.end(), nullptr);
    // The number of slots is the obstacle count from the tile-cache file, so a file with 0 takes
    // none.
    if (slot == _obstacleList.end()) return;
    obstacle->attachToTileCache(_tileCache);
    obstacle->retain();
    *slot = obstacle;
}

void NavMesh::removeNavMeshObstacle(NavMeshObstacle* obstacle) {
    if (!obstacle) return;
    auto slot = std::find(_obstacleList.begin(), _obstacleList.end(), obstacle);
    if (slot == _obstacleList.end()) return;
    // Same order as for agents, for the same reason.
    obstacle->detachFromTileCache(_tileCache);
    *slot = nullptr;
    obstacle->release();
}

void NavMesh::debugDraw(Renderer* renderer) {
    if (!_isDebugDrawEnabled || !renderer) return;
    // Drops the previous call's primitives, which would otherwise pile up.
    _debugDraw.clear();
    drawNavigation();
    _debugDraw.draw(renderer);
}

void NavMesh::drawNavigation() {
    drawObstacleVolumes();
    // Obstacles are drawn while depth writing is on; the mesh overlay, agents and links then leave
    // the depth buffer alone. It is switched back on at the end, so the next drawing starts in the
    // same state.
    _debugDraw.depthMask(false);
    // The closed-list flag also marks the polygons visited by the latest search made through
    // _navMeshQuery.
    if (_navMesh && _navMeshQuery)
        duDebugDrawNavMeshWithClosedList(&_debugDraw, *_navMesh, *_navMeshQuery,
                                         DU_DRAWNAVMESH_OFFMESHCONS | DU_DRAWNAVMESH_CLOSEDLIST);
    drawAgentVolumes();
    drawOffMeshLinks();
    _debugDraw.depthMask(true);
}

void NavMesh::drawObstacleVolumes() {
    if (!_tileCache) return;
    for (NavMeshObstacle* obstacle : _obstacleList) {
        if (!obstacle) continue;
        // Looked up afresh each time: the reference gives null when the cache has no such
        // obstacle.
        const dtTileCacheObstacle* ob = _tileCache->getObstacleByRef(obstacle->getObstacleID());
        if (!ob || ob->state == DT_OBSTACLE_EMPTY) continue;
        float bmin[3], bmax[3];
        _tileCache->getObstacleBounds(ob, bmin, bmax);
        unsigned int col = 0;
        navmesh::navmeshObstacleColor(ob->state, &col);
        // Drawn as a cylinder filling the obstacle's bounds, with a darker wire outline over it.
        duDebugDrawCylinder(&_debugDraw, bmin[0], bmin[1], bmin[2], bmax[0], bmax[1], bmax[2], col);
        duDebugDrawCylinderWire(&_debugDraw, bmin[0], bmin[1], bmin[2], bmax[0], bmax[1], bmax[2], duDarkenCol(col), 2);
    }
}

void NavMesh::drawAgentVolumes() {
    if (!_crowd) return;
    for (NavMeshAgent* agent : _agentList) {
        // A negative id means the agent is not in the crowd, so there is no crowd entry to read.
        if (!agent || agent->getAgentID() < 0) continue;
        const dtCrowdAgent* ag = _crowd->getAgent(agent->getAgentID());
        if (!ag) continue;
        const float r = agent->getRadius();
        const float h = agent->getHeight();
        const float* p = ag->npos;
        duDebugDrawCircle(&_debugDraw, p[0], p[1], p[2], r, duRGBA(0, 0, 0, 32), 2.0f);
        // The base is lifted by a tenth of the radius, clear of the ground: with radius 0.5 and
        // height 2 the body spans 0.05 to 2 above the agent's position.
        duDebugDrawCylinder(&_debugDraw, p[0] - r, p[1] + r * 0.1f, p[2] - r, p[0] + r, p[1] + h, p[2] + r,
                            navmesh::navmeshAgentColor(ag->targetState, 128));
    }
    // A second loop, so circles and arrows are submitted after all the bodies. It takes radius and
    // height from the crowd's own parameters, where the first loop asks the agent.
    for (NavMeshAgent* agent : _agentList) {
        if (!agent || agent->getAgentID() < 0) continue;
        const dtCrowdAgent* ag = _crowd->getAgent(agent->getAgentID());
        if (!ag) continue;
        const float r = ag->params.radius;
        const float h = ag->params.height;
        const float* p = ag->npos;
        const float* v = ag->vel;
        duDebugDrawCircle(&_debugDraw, p[0], p[1] + h, p[2], r, navmesh::navmeshAgentColor(ag->targetState, 192), 2.0f);
        // The arrow starts at head height and ends at the position plus the velocity, so its
        // length is the distance covered in one second at the current speed. Only the far end gets
        // a head.
        duDebugDrawArrow(&_debugDraw, p[0], p[1] + h, p[2], p[0] + v[0], p[1] + h + v[1], p[2] + v[2], 0.0f, 0.4f,
                         duRGBA(0, 0, 0, 160), 2.0f);
    }
}

void NavMesh::drawOffMeshLinks() {
    if (!_geomData) return;
    // Everything up to end() goes into one batch of lines, so vertices must be added in pairs; the
    // append helpers rely on this batch being open.
    _debugDraw.begin(DU_DRAW_LINES, 2.0f);
    const unsigned int tick = duRGBA(0, 0, 0, 64);
    for (int i = 0; i < _geomData->count; ++i) {
        const float* s = &_geomData->verts[i * 6];
        const float* e = &_geomData->verts[i * 6 + 3];
        // Each pair makes a short upright mark 0.2 high, one at each end of the link.
        _debugDraw.vertex(s[0], s[1], s[2], tick);
        _debugDraw.vertex(s[0], s[1] + 0.2f, s[2], tick);
        _debugDraw.vertex(e[0], e[1], e[2], tick);
        _debugDraw.vertex(e[0], e[1] + 0.2f, e[2], tick);
        duAppendCircle(&_debugDraw, s[0], s[1] + 0.1f, s[2], _geomData->rads[i], tick);
        duAppendCircle(&_debugDraw, e[0], e[1] + 0.1f, e[2], _geomData->rads[i], tick);
        // The arc rises by a quarter of the link's length. Bit 0 of the direction marks a two-way
        // link: it gets a 0.6 arrowhead at both ends, a one-way link only at its end point.
        duAppendArc(&_debugDraw, s[0], s[1], s[2], e[0], e[1], e[2], 0.25f, (_geomData->dirs[i] & 1) ? 0.6f : 0.0f,
                    0.6f, duRGBA(192, 0, 128, 192));
    }
    _debugDraw.end();
}

}  // namespace cairn
