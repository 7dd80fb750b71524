#pragma once
// A component that makes its owner node an upright cylinder obstacle of the
// scene's navigation mesh. It enters the mesh's tile cache when the owner
// enters a scene that has a mesh; the mesh's tile-cache step cuts it out of
// the walkable surface. Each step it can follow its node (re-added when the
// node moved or its size changed) and put the node where the cache holds it.
//
// A request the tile cache refuses (its queue or its obstacle pool full) is
// retried at the next step, so an obstacle is never lost while it moves.

#include <string>

#include "base/Vec3.h"
#include "scene2d/Component.h"

class dtTileCache;

namespace cairn {

class NavMeshObstacle : public Component {
public:
    enum SyncFlag : unsigned int {
        NONE = 0,
        NODE_TO_OBSTACLE = 1,
        OBSTACLE_TO_NODE = 2,
        NODE_AND_OBSTACLE = 3,
    };
    static constexpr unsigned int INVALID_REF = 0xffffffffu;

    NavMeshObstacle() = default;
    static NavMeshObstacle* create(float radius, float height);
    static const std::string& getNavMeshObstacleComponentName();
    // Sets both and the component name; always true.
    bool initWith(float radius, float height);

    void onEnter() override;
    void onExit() override;

    float getRadius() const { return _radius; }
    float getHeight() const { return _height; }
    void setSyncFlag(SyncFlag flag) { _syncFlag = flag; }
    SyncFlag getSyncFlag() const { return _syncFlag; }
    // The tile cache's reference; INVALID_REF outside a tile cache and while
    // an addition waits for room.
    unsigned int getObstacleID() const { return _obstacleID; }
    bool isWaitingForTileCache() const { return _tileCache && _pendingAdd; }

    void syncToObstacle();
    void syncToNode();

    // Called by the navigation mesh.
    void attachToTileCache(dtTileCache* tileCache);
    void detachFromTileCache(dtTileCache* tileCache);
    void preCrowdUpdate(float dt);
    void postCrowdUpdate(float dt);

protected:
    ~NavMeshObstacle() override = default;

    Vec3 ownerWorldPosition() const;
    // Adds the cylinder at `position`; on refusal keeps it waiting.
    void addToTileCache(const Vec3& position);

    float _radius = 0.0f;
    float _height = 0.0f;
    SyncFlag _syncFlag = NODE_AND_OBSTACLE;
    unsigned int _obstacleID = INVALID_REF;
    dtTileCache* _tileCache = nullptr;  // not owned
    bool _pendingAdd = false;
    Vec3 _pendingPosition;
};

}  // namespace cairn
