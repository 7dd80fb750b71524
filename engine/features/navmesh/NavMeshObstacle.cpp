/*
 * Keeps one cylinder of a Detour tile cache in step with a scene node. Entering a scene lists the
 * obstacle with the mesh; attachToTileCache then requests the cylinder, and the step methods move
 * it with the node or the node with it, as the sync flag says. An addition the cache refuses is
 * kept as pending and retried at later pre-steps, so _pendingAdd tells whether _obstacleID may be
 * used.
 */
#include "navmesh/NavMeshObstacle.h"

#include <DetourStatus.h>
#include <DetourTileCache.h>

#include <new>

#include "navmesh/NavMesh.h"
#include "scene2d/Node.h"
#include "scene2d/Scene.h"

namespace cairn {

NavMeshObstacle* NavMeshObstacle::create(float radius, float height) {
    auto* obstacle = new (std::nothrow) NavMeshObstacle();
    if (!obstacle) return nullptr;
    obstacle->initWith(radius, height);
    obstacle->autorelease();
    return obstacle;
}

const std::string& NavMeshObstacle::getNavMeshObstacleComponentName() {
    static const std::string name = "___NavMeshObstacleComponent___";
    return name;
}

bool NavMeshObstacle::initWith(float radius, float height) {
    _radius = radius;
    _height = height;
    setName(getNavMeshObstacleComponentName());
    return true;
}

// "In a tile cache" is the tile-cache pointer: while an addition waits for
// room the reference is invalid, yet the obstacle is listed by the mesh.
void NavMeshObstacle::onEnter() {
    if (_tileCache) return;
    Component::onEnter();
    Scene* scene = _owner ? _owner->getScene() : nullptr;
    if (scene && scene->getNavMesh()) scene->getNavMesh()->addNavMeshObstacle(this);
}

void NavMeshObstacle::onExit() {
    if (!_tileCache) return;
    Component::onExit();
    Scene* scene = _owner ? _owner->getScene() : nullptr;
    if (scene && scene->getNavMesh()) scene->getNavMesh()->removeNavMeshObstacle(this);
}

Vec3 NavMeshObstacle::ownerWorldPosition() const {
    if (!_owner) return Vec3::ZERO;
    const Mat4 m = _owner->getNodeToWorldTransform();
    return Vec3(m.m[12], m.m[13], m.m[14]);
}

// A successful call only queues the request; the tile cache cuts the mesh in its own update. A
// refusal, such as a full request queue or no free obstacle slot, stores the position for another
// try.
void NavMeshObstacle::addToTileCache(const Vec3& position) {
    const float pos[3] = {position.x, position.y, position.z};
    dtObstacleRef ref = 0;
    if (_tileCache && dtStatusSucceed(_tileCache->addObstacle(pos, _radius, _height, &ref))) {
        _obstacleID = ref;
        _pendingAdd = false;
    } else {
        _obstacleID = INVALID_REF;
        _pendingAdd = true;
        _pendingPosition = position;
    }
}

void NavMeshObstacle::attachToTileCache(dtTileCache* tileCache) {
    _tileCache = tileCache;
    if (!tileCache) return;
    addToTileCache(ownerWorldPosition());
}

void NavMeshObstacle::detachFromTileCache(dtTileCache*) {
    // A pending obstacle has nothing in the cache to remove. The stored pointer is used, not the
    // argument.
    if (_tileCache && !_pendingAdd) _tileCache->removeObstacle(_obstacleID);
    _tileCache = nullptr;
    _obstacleID = INVALID_REF;
    _pendingAdd = false;
}

void NavMeshObstacle::preCrowdUpdate(float) {
    if (_syncFlag & NODE_TO_OBSTACLE) {
        syncToObstacle();
    } else if (_tileCache && _pendingAdd) {
        addToTileCache(_pendingPosition);
    }
}

void NavMeshObstacle::postCrowdUpdate(float) {
    if (_syncFlag & OBSTACLE_TO_NODE) syncToNode();
}

void NavMeshObstacle::syncToObstacle() {
    if (!_tileCache) return;
    const Vec3 w = ownerWorldPosition();
    // Nothing is in the cache yet, so there is nothing to compare or remove: the retry goes
    // straight to the node's current position.
    if (_pendingAdd) {
        addToTileCache(w);
        return;
    }
    const dtTileCacheObstacle* ob = _tileCache->getObstacleByRef(_obstacleID);
    if (!ob) return;
    const float* p = ob->cylinder.pos;
    // Exact comparison works because the cylinder holds the very floats given to addObstacle. It
    // spares an unmoved obstacle a rebuild of its tiles at every step.
    if (p[0] == w.x && p[1] == w.y && p[2] == w.z && ob->cylinder.radius == _radius && ob->cylinder.height == _height)
        return;
    // A full request queue refuses the removal: keep the obstacle where it
    // is and try again next step.
    if (dtStatusFailed(_tileCache->removeObstacle(_obstacleID))) return;
    // Detour's obstacles cannot be moved, so a change is a removal and a new addition with a new
    // reference. If the addition is refused, the obstacle is pending and missing from the mesh
    // until a retry succeeds.
    addToTileCache(w);
}

void NavMeshObstacle::syncToNode() {
    if (!_tileCache || !_owner) return;
    const dtTileCacheObstacle* ob = _tileCache->getObstacleByRef(_obstacleID);
    if (!ob) return;
    Vec3 p(ob->cylinder.pos[0], ob->cylinder.pos[1], ob->cylinder.pos[2]);
    // The cylinder is in world space, while setPosition3D takes the parent's space; without a
    // parent the two are the same.
    if (Node* parent = _owner->getParent()) parent->getWorldToNodeTransform().transformVector(p.x, p.y, p.z, 1.0f, &p);
    _owner->setPosition3D(p);
    // Taking the size back as well keeps the component equal to the cylinder, so syncToObstacle
    // sees no difference in size.
    _radius = ob->cylinder.radius;
    _height = ob->cylinder.height;
}

}  // namespace cairn
