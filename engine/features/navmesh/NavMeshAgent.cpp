/*
 * Couples a scene node to one agent of a Detour crowd. Orders and parameter changes are only
 * recorded when they are given. At each mesh step preCrowdUpdate writes the node's position and
 * any changed parameters and state into the crowd agent and issues a waiting move; once the crowd
 * has stepped, postCrowdUpdate reads position, state and velocity back. This exchange needs _crowd
 * and a non-negative _agentID, which attachToCrowd sets and detachFromCrowd resets, and it is
 * skipped without them.
 */
#include "navmesh/NavMeshAgent.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

#include "base/Quaternion.h"
#include "navmesh/NavMesh.h"
#include "scene2d/Node.h"
#include "scene2d/Scene.h"

namespace cairn {

namespace navmeshagent {

// attachToCrowd passes an uninitialised struct, so a field left out here would reach the crowd
// with an undefined value. The component's own _userData is not handed to Detour.
void toDetourParams(const NavMeshAgentParam& p, dtCrowdAgentParams* out) {
    out->radius = p.radius;
    out->height = p.height;
    out->maxAcceleration = p.maxAcceleration;
    out->maxSpeed = p.maxSpeed;
    out->collisionQueryRange = p.collisionQueryRange;
    out->pathOptimizationRange = p.pathOptimizationRange;
    out->separationWeight = p.separationWeight;
    out->updateFlags = p.updateFlags;
    out->obstacleAvoidanceType = p.obstacleAvoidanceType;
    out->queryFilterType = p.queryFilterType;
    out->userData = nullptr;
}

// The fourth component of 1 makes the matrix's translation count, as a position needs; syncToNode
// passes 0 for a direction instead.
Vec3 transformPoint(const Mat4& m, const float* p) {
    Vec3 r;
    m.transformVector(p[0], p[1], p[2], 1.0f, &r);
    return r;
}

// The rotation that turns `from` onto `to` (both unit length). Rounding can
// take their dot product just past ±1, and opposite directions have no
// cross product to turn about: a half turn about any perpendicular axis.
Quaternion rotationBetween(const Vec3& from, const Vec3& to) {
    const float d = std::max(-1.0f, std::min(1.0f, from.dot(to)));
    Vec3 axis;
    Vec3::cross(from, to, &axis);
    // Compared with the squared length of the cross product, which for unit vectors is the squared
    // sine of the angle: 1e-6 treats vectors within about 0.001 radians of parallel or opposite as
    // exactly so.
    constexpr float kNavAgentParallel = 1e-6f;
    if (axis.lengthSquared() <= kNavAgentParallel) {
        if (d > 0) return Quaternion::identity();
        // Any perpendicular will do for a half turn. The x axis serves unless `from` lies along
        // it, in which case the cross product vanishes and the y axis is used.
        Vec3::cross(from, Vec3(1, 0, 0), &axis);
        if (axis.lengthSquared() <= kNavAgentParallel) Vec3::cross(from, Vec3(0, 1, 0), &axis);
        axis.normalize();
        return Quaternion(axis, static_cast<float>(M_PI));
    }
    // For example, from (0,0,1) to (1,0,0) gives the axis (0,1,0) and d = 0, so a quarter turn
    // about +y.
    axis.normalize();
    return Quaternion(axis, std::acos(d));
}

// The crowd keeps its off-mesh animation records private; in its layout
// they follow the agent count and the two agent arrays. The agent array read
// at the same place is compared with what the crowd answers, so a layout
// that differs gives null instead of a wrong record.
struct CrowdHead {
    // Only the offsets of these fields are used and no object of this type is built. Their order
    // and types therefore matter, and activeAgents is here just to put anims at its place.
    int maxAgents;
    dtCrowdAgent* agents;
    dtCrowdAgent** activeAgents;
    dtCrowdAgentAnimation* anims;
};

dtCrowdAgentAnimation* crowdAnimation(dtCrowd* crowd, int index) {
    if (!crowd || index < 0 || index >= crowd->getAgentCount()) return nullptr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(crowd);
    int maxAgents = 0;
    dtCrowdAgent* agents = nullptr;
    dtCrowdAgentAnimation* anims = nullptr;
    std::memcpy(&maxAgents, bytes + offsetof(CrowdHead, maxAgents), sizeof maxAgents);
    std::memcpy(&agents, bytes + offsetof(CrowdHead, agents), sizeof agents);
    std::memcpy(&anims, bytes + offsetof(CrowdHead, anims), sizeof anims);
    if (maxAgents != crowd->getAgentCount() || agents != crowd->getEditableAgent(0) || !anims) return nullptr;
    return anims + index;
}

}  // namespace navmeshagent

NavMeshAgent* NavMeshAgent::create(const NavMeshAgentParam& param) {
    auto* agent = new (std::nothrow) NavMeshAgent();
    if (!agent) return nullptr;
    agent->_param = param;
    agent->setName(getNavMeshAgentComponentName());
    agent->autorelease();
    return agent;
}

const std::string& NavMeshAgent::getNavMeshAgentComponentName() {
    static const std::string name = "___NavMeshAgentComponent___";
    return name;
}

void NavMeshAgent::onEnter() {
    // An id other than -1 means the agent is already in a crowd, so a repeated enter does not list
    // it twice.
    if (_agentID != -1) return;
    Component::onEnter();
    Scene* scene = _owner ? _owner->getScene() : nullptr;
    if (scene && scene->getNavMesh()) scene->getNavMesh()->addNavMeshAgent(this);
}

void NavMeshAgent::onExit() {
    if (_agentID == -1) return;
    Component::onExit();
    Scene* scene = _owner ? _owner->getScene() : nullptr;
    if (scene && scene->getNavMesh()) scene->getNavMesh()->removeNavMeshAgent(this);
}

// Like the setters below, this changes only the component's copy. The flag makes syncToAgent copy
// the whole parameter block at a later pre-step, provided the sync flag includes NODE_TO_AGENT.
void NavMeshAgent::setRadius(float radius) {
    _param.radius = radius;
    _needUpdateAgent = true;
}
void NavMeshAgent::setHeight(float height) {
    _param.height = height;
    _needUpdateAgent = true;
}
void NavMeshAgent::setMaxAcceleration(float maxAcceleration) {
    _param.maxAcceleration = maxAcceleration;
    _needUpdateAgent = true;
}
void NavMeshAgent::setMaxSpeed(float maxSpeed) {
    _param.maxSpeed = maxSpeed;
    _needUpdateAgent = true;
}
void NavMeshAgent::setSeparationWeight(float weight) {
    _param.separationWeight = weight;
    _needUpdateAgent = true;
}
void NavMeshAgent::setObstacleAvoidanceType(unsigned char type) {
    _param.obstacleAvoidanceType = type;
    _needUpdateAgent = true;
}

Vec3 NavMeshAgent::ownerWorldPosition() const {
    if (!_owner) return Vec3::ZERO;
    const Mat4 m = _owner->getNodeToWorldTransform();
    // Elements 12 to 14 hold the translation of the column-major matrix.
    return Vec3(m.m[12], m.m[13], m.m[14]);
}

Mat4 NavMeshAgent::parentInverse() const {
    // Without a parent, world space is already the space the owner's position is set in.
    if (!_owner || !_owner->getParent()) return Mat4::IDENTITY;
    return _owner->getParent()->getWorldToNodeTransform();
}

void NavMeshAgent::attachToCrowd(dtCrowd* crowd) {
    _crowd = crowd;
    if (!crowd) return;
    dtCrowdAgentParams params;
    navmeshagent::toDetourParams(_param, &params);
    const Vec3 p = ownerWorldPosition();
    const float pos[3] = {p.x, p.y, p.z};
    // addAgent returns -1 when the crowd has no free slot, the same value that marks an agent
    // outside a crowd, so the per-step methods then pass it over.
    _agentID = crowd->addAgent(pos, &params);
}

void NavMeshAgent::detachFromCrowd(dtCrowd* crowd) {
    if (crowd && _agentID >= 0) crowd->removeAgent(_agentID);
    _crowd = nullptr;
    _agentID = -1;
}

// Only the latest order is kept: a second call before the next step replaces both destination and
// callback.
void NavMeshAgent::move(const Vec3& destination, const MoveCallback& callback) {
    _destination = destination;
    _moveCallback = callback;
    _needUpdateAgent = true;
    _needMove = true;
}

void NavMeshAgent::pause() {
    if (_state == STATE_STOPPED) return;
    _state = STATE_STOPPED;
    _needUpdateAgent = true;
}

void NavMeshAgent::resume() {
    if (_state != STATE_STOPPED) return;
    _state = STATE_WALKING;
    _needUpdateAgent = true;
}

// The destination and callback are kept, so resume works after stop just as after pause.
void NavMeshAgent::stop() { pause(); }

void NavMeshAgent::completeOffMeshLink() {
    if (!_crowd || _state != STATE_OFFMESH) return;
    _state = STATE_WALKING;
    _needUpdateAgent = true;
}

void NavMeshAgent::setAutoTraverseOffMeshLink(bool isAuto) {
    // Ignored unless the agent is on a link now, so it cannot be set ahead of time. Detour marks
    // the record active when an agent enters a link, so the choice has to be made again for each
    // link.
    if (!_crowd || _state != STATE_OFFMESH || _agentID < 0) return;
    if (dtCrowdAgentAnimation* anim = navmeshagent::crowdAnimation(_crowd, _agentID)) anim->active = isAuto;
}

OffMeshLinkData NavMeshAgent::getCurrentOffMeshLinkData() {
    OffMeshLinkData data;
    if (!_crowd || _state != STATE_OFFMESH || _agentID < 0) return data;
    const dtCrowdAgentAnimation* anim = navmeshagent::crowdAnimation(_crowd, _agentID);
    if (!anim) return data;
    // Detour stores the end points in world space; in parent space they can be given straight to
    // the owner's setPosition3D.
    const Mat4 m = parentInverse();
    data.startPosition = navmeshagent::transformPoint(m, anim->startPos);
    data.endPosition = navmeshagent::transformPoint(m, anim->endPos);
    return data;
}

// The velocity is in world space, not converted to the parent's space, and zero while the agent is
// not active in a crowd.
Vec3 NavMeshAgent::getCurrentVelocity() const {
    if (!_crowd || _agentID < 0) return Vec3::ZERO;
    const dtCrowdAgent* ag = _crowd->getAgent(_agentID);
    if (!ag || !ag->active) return Vec3::ZERO;
    return Vec3(ag->vel[0], ag->vel[1], ag->vel[2]);
}

// The order matters: the callback runs first, so a move it gives is taken up in this same step,
// and the node's position reaches the agent before the new target is requested.
void NavMeshAgent::preCrowdUpdate(float dt) {
    if (_state != STATE_STOPPED) {
        _totalTimeAfterMove += dt;
        if (_moveCallback) {
            // The callback may give the next order, which replaces it while
            // it runs: the call goes through a copy.
            const MoveCallback callback = _moveCallback;
            callback(this, _totalTimeAfterMove);
        }
    }
    if (_syncFlag & NODE_TO_AGENT) syncToAgent();
    if (_needMove && _crowd && _navMeshQuery && _state != STATE_OFFMESH && _agentID >= 0) {
        _state = STATE_WALKING;
        // Restarts the clock the callback is given: at the next step it receives just that step's
        // dt.
        _totalTimeAfterMove = 0.0f;
        dtPolyRef ref = 0;
        float nearest[3] = {0, 0, 0};
        const float dest[3] = {_destination.x, _destination.y, _destination.z};
        // Snaps the destination to the nearest polygon within the crowd's search box around it,
        // since the crowd takes a polygon reference and a point on it, not a free position.
        _navMeshQuery->findNearestPoly(dest, _crowd->getQueryHalfExtents(), _crowd->getFilter(0), &ref, nearest);
        _crowd->requestMoveTarget(_agentID, ref, nearest);
        _needMove = false;
    }
}

void NavMeshAgent::postCrowdUpdate(float) {
    if (_syncFlag & AGENT_TO_NODE) syncToNode();
}

void NavMeshAgent::syncToAgent() {
    if (!_crowd || _agentID < 0) return;
    dtCrowdAgent* ag = _crowd->getEditableAgent(_agentID);
    if (!ag || !ag->active) return;
    const Vec3 p = ownerWorldPosition();
    ag->npos[0] = p.x;
    ag->npos[1] = p.y;
    ag->npos[2] = p.z;
    // Parameters and state are written only after a change; otherwise the state the crowd itself
    // reached, such as entering a link, would be overwritten. The flag is cleared only here, so
    // changes made before joining a crowd wait for it.
    if (_needUpdateAgent) {
        navmeshagent::toDetourParams(_param, &ag->params);
        ag->state = _state;
        _needUpdateAgent = false;
    }
}

void NavMeshAgent::syncToNode() {
    if (!_crowd || _agentID < 0 || !_owner) return;
    const dtCrowdAgent* ag = _crowd->getAgent(_agentID);
    if (!ag || !ag->active) return;
    const Mat4 m = parentInverse();
    _owner->setPosition3D(navmeshagent::transformPoint(m, ag->npos));
    // Takes over the crowd's own transitions, which is how the component learns that it is on an
    // off-mesh link.
    _state = ag->state;
    const float* v = ag->vel;
    // The threshold is tested per axis, not on the length: a velocity of (0.2, 0, 0.25) is about
    // 0.32 long yet keeps the facing. It also keeps near-zero vectors away from normalize.
    if (_needAutoOrientation && (std::fabs(v[0]) > ORIENTATION_SPEED || std::fabs(v[1]) > ORIENTATION_SPEED ||
                                 std::fabs(v[2]) > ORIENTATION_SPEED)) {
        Vec3 axis = _rotRefAxes;
        axis.normalize();
        Vec3 dir;
        // With a fourth component of 0 the parent's translation does not bend the direction, and
        // the normalize after it removes the parent's scale.
        m.transformVector(v[0], v[1], v[2], 0.0f, &dir);
        dir.normalize();
        _owner->setRotationQuat(navmeshagent::rotationBetween(axis, dir));
    }
}

}  // namespace cairn
