#pragma once
// A component that walks its owner node on the scene's navigation mesh as
// one agent of the mesh's crowd. It joins the crowd when the owner enters a
// scene that has a mesh; `move` sends it to a destination at the next step.
// Before each crowd step the node's world position (and changed parameters
// and state) go to the crowd agent, after it the crowd's position, state and
// facing come back to the node, as the sync flag says.

#include <functional>
#include <string>

#include "base/Mat4.h"
#include "base/Vec3.h"
#include "scene2d/Component.h"

class dtCrowd;
class dtNavMeshQuery;

namespace cairn {

struct NavMeshAgentParam {
    float radius = 0.6f;
    float height = 2.0f;
    float maxAcceleration = 8.0f;
    float maxSpeed = 3.5f;
    float collisionQueryRange = 0.6f * 12.0f;
    float pathOptimizationRange = 0.6f * 30.0f;
    float separationWeight = 2.0f;
    // Anticipate turns, obstacle avoidance, visibility and topology
    // optimisation; no separation.
    unsigned char updateFlags = 27;
    unsigned char obstacleAvoidanceType = 3;
    unsigned char queryFilterType = 0;
};

struct OffMeshLinkData {
    Vec3 startPosition;  // in the owner's parent space
    Vec3 endPosition;
};

class NavMeshAgent : public Component {
public:
    enum SyncFlag : unsigned int {
        NONE = 0,
        NODE_TO_AGENT = 1,
        AGENT_TO_NODE = 2,
        NODE_AND_AGENT = 3,
    };
    // Detour's crowd-agent states.
    enum State : unsigned char { STATE_STOPPED = 0, STATE_WALKING = 1, STATE_OFFMESH = 2 };
    // Speeds at or below this on every axis keep the node's last facing.
    static constexpr float ORIENTATION_SPEED = 0.3f;

    using MoveCallback = std::function<void(NavMeshAgent* agent, float totalTimeAfterMove)>;

    // Default parameters; `create` is the usual way in.
    NavMeshAgent() = default;
    static NavMeshAgent* create(const NavMeshAgentParam& param);
    static const std::string& getNavMeshAgentComponentName();

    void onEnter() override;
    void onExit() override;

    void setRadius(float radius);
    float getRadius() const { return _param.radius; }
    void setHeight(float height);
    float getHeight() const { return _param.height; }
    void setMaxAcceleration(float maxAcceleration);
    float getMaxAcceleration() const { return _param.maxAcceleration; }
    void setMaxSpeed(float maxSpeed);
    float getMaxSpeed() const { return _param.maxSpeed; }
    void setSeparationWeight(float weight);
    float getSeparationWeight() const { return _param.separationWeight; }
    void setObstacleAvoidanceType(unsigned char type);
    unsigned char getObstacleAvoidanceType() const { return _param.obstacleAvoidanceType; }
    const NavMeshAgentParam& getParam() const { return _param; }

    void setSyncFlag(SyncFlag flag) { _syncFlag = flag; }
    SyncFlag getSyncFlag() const { return _syncFlag; }
    void setAutoOrientation(bool value) { _needAutoOrientation = value; }
    // The node's forward direction in its own space.
    void setOrientationRefAxes(const Vec3& axes) { _rotRefAxes = axes; }
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

    // Carried out at the next step; while on an off-mesh link it waits
    // until the link is left.
    void move(const Vec3& destination, const MoveCallback& callback = nullptr);
    void pause();
    void resume();
    void stop();

    bool isOnOffMeshLink() const { return _state == STATE_OFFMESH; }
    // Puts an agent waiting on a link back into walking.
    void completeOffMeshLink();
    // Switched off, the crowd leaves the agent on the link until
    // completeOffMeshLink.
    void setAutoTraverseOffMeshLink(bool isAuto);
    OffMeshLinkData getCurrentOffMeshLinkData();

    Vec3 getCurrentVelocity() const;
    Vec3 getVelocity() const { return getCurrentVelocity(); }
    unsigned char getState() const { return _state; }
    int getAgentID() const { return _agentID; }
    const Vec3& getDestination() const { return _destination; }

    void syncToAgent();
    void syncToNode();

    // Called by the navigation mesh.
    void attachToCrowd(dtCrowd* crowd);
    void detachFromCrowd(dtCrowd* crowd);
    void setNavigationQuery(dtNavMeshQuery* query) { _navMeshQuery = query; }
    void preCrowdUpdate(float dt);
    void postCrowdUpdate(float dt);

protected:
    ~NavMeshAgent() override = default;

    Vec3 ownerWorldPosition() const;
    Mat4 parentInverse() const;

    MoveCallback _moveCallback;
    NavMeshAgentParam _param;
    SyncFlag _syncFlag = NODE_AND_AGENT;
    Vec3 _destination;
    Vec3 _rotRefAxes{0.0f, 0.0f, 1.0f};
    unsigned char _state = STATE_WALKING;
    bool _needAutoOrientation = true;
    int _agentID = -1;
    bool _needUpdateAgent = true;
    bool _needMove = false;
    float _totalTimeAfterMove = 0.0f;
    void* _userData = nullptr;
    dtCrowd* _crowd = nullptr;                // not owned
    dtNavMeshQuery* _navMeshQuery = nullptr;  // not owned
};

}  // namespace cairn
