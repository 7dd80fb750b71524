#pragma once
// A scene's navigation mesh: a tiled Detour mesh loaded from a tile-cache
// file ("TEST", version 1) with the off-mesh connections of a geometry file
// ("c" lines), a crowd of at most 128 agents and a tile cache that cuts the
// obstacles into the mesh. The scene steps it once a frame (`update`) and
// draws its debug view in the pass of its debug camera.
//
// Tile-cache file, little-endian as the platform stores it: magic
// 0x54534554, version 1, tile count (int32), dtNavMeshParams (28 bytes),
// dtTileCacheParams (52 bytes), then records of tile reference (uint32),
// data size (int32) and the compressed tile; a zero reference or size ends
// the list. A file shorter than its header, a record running past the data,
// a negative size or count, counts Detour's references cannot address
// (more than 65,536 tiles or obstacles), cell and tile sizes or an agent
// radius that are not positive, a tile grid wider than 255 cells, or a
// tile whose stream does not decode to exactly its layer's grids fail
// `create` with a log line.

#include <string>
#include <vector>

#include "base/ReadLate.h"
#include "navmesh/NavMeshDebugDraw.h"
#include "navmesh/NavMeshUtils.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;
class dtTileCache;

namespace cairn {

class NavMeshAgent;
class NavMeshObstacle;
class Renderer;

class NavMesh : public ReadLateRef {
public:
    static constexpr int MAX_AGENTS = 128;
    static constexpr int MAX_QUERY_NODES = 2048;
    static constexpr int ALLOCATOR_CAPACITY = 32000;
    static constexpr int MAX_TILES = 65536;
    static constexpr int MAX_OBSTACLES = 65536;
    static constexpr size_t GEOMETRY_LINE_MAX = 511;

    // An empty mesh: no crowd or tile cache, so agents and obstacles added
    // to it stay still.
    NavMesh();
    // Null (and logged) when either file cannot be read or is malformed.
    static NavMesh* create(const std::string& navFilePath, const std::string& geomFilePath);

    // Agents' pre-step, obstacles' pre-step, crowd, tile cache, agents'
    // post-step, obstacles' post-step.
    void update(float dt);

    // An agent or obstacle already listed, or one that finds every slot
    // taken, is ignored.
    void addNavMeshAgent(NavMeshAgent* agent);
    void removeNavMeshAgent(NavMeshAgent* agent);
    void addNavMeshObstacle(NavMeshObstacle* obstacle);
    void removeNavMeshObstacle(NavMeshObstacle* obstacle);

    void setDebugDrawEnable(bool enable) { _isDebugDrawEnabled = enable; }
    bool isDebugDrawEnabled() const { return _isDebugDrawEnabled; }
    // Queues the debug view when enabled; a null renderer does nothing.
    void debugDraw(Renderer* renderer);

    dtNavMesh* getDetourNavMesh() const { return _navMesh; }
    dtNavMeshQuery* getNavMeshQuery() const { return _navMeshQuery; }
    dtCrowd* getCrowd() const { return _crowd; }
    dtTileCache* getTileCache() const { return _tileCache; }
    const OffMeshConnectionData* getOffMeshConnections() const { return _geomData; }
    const std::vector<NavMeshAgent*>& getAgents() const { return _agentList; }
    const std::vector<NavMeshObstacle*>& getObstacles() const { return _obstacleList; }
    const NavMeshDebugDraw& getDebugDraw() const { return _debugDraw; }
    const std::string& getNavFilePath() const { return _navFilePath; }
    const std::string& getGeomFilePath() const { return _geomFilePath; }

protected:
    ~NavMesh() override;

    bool initWithFiles(const std::string& navFilePath, const std::string& geomFilePath);
    bool readGeometryFile();
    bool readTileCacheFile();
    void drawNavigation();
    void drawObstacleVolumes();
    void drawAgentVolumes();
    void drawOffMeshLinks();

    dtNavMesh* _navMesh = nullptr;
    dtNavMeshQuery* _navMeshQuery = nullptr;
    dtCrowd* _crowd = nullptr;
    dtTileCache* _tileCache = nullptr;
    LinearAllocator* _allocator = nullptr;
    FastLZCompressor* _compressor = nullptr;
    MeshProcess* _meshProcess = nullptr;
    OffMeshConnectionData* _geomData = nullptr;
    std::vector<NavMeshAgent*> _agentList;        // retained; null marks a free slot
    std::vector<NavMeshObstacle*> _obstacleList;  // retained; null marks a free slot
    NavMeshDebugDraw _debugDraw;
    std::string _navFilePath;
    std::string _geomFilePath;
    bool _isDebugDrawEnabled = false;
};

}  // namespace cairn
