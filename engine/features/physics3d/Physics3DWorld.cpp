/*
 * Runs a Bullet dynamics world for a scene, keeping its own lists of objects, constraints and
 * components beside Bullet's. A step lets the components sync, advances Bullet, syncs again, then
 * reports contacts to objects with a callback. While contacts are being reported, adding and
 * removing objects is queued and carried out afterwards, so the manifolds being walked keep their
 * bodies. Objects in the world are retained, while constraints are held by their bodies' lists and
 * only pointed at here.
 */
#include "physics3d/Physics3DWorld.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <new>

#include "physics3d/Physics3DComponent.h"
#include "physics3d/Physics3DConstraint.h"
#include "physics3d/Physics3DDebugDrawer.h"
#include "physics3d/Physics3DObject.h"
#include "physics3d/Physics3DShape.h"
#include "scene2d/SceneWorlds.h"

namespace cairn {

namespace {
// Null for an object that is not a rigid body; such an object is still listed and retained by the
// world, but Bullet is not told of it.
btRigidBody* physics3dWorldBodyOf(Physics3DObject* obj) {
    if (obj->getObjType() != Physics3DObject::ObjType::RIGID_BODY) return nullptr;
    return static_cast<Physics3DRigidBody*>(obj)->getRigidBody();
}
}  // namespace

// What a scene does with its 3D physics world (scene2d/SceneWorlds.h).
class Physics3DWorldsOfScenes final : public ScenePhysics3DWorlds {
public:
    Physics3DWorld* make() override {
        Physics3DWorldDes des;
        Physics3DWorld* world = Physics3DWorld::create(&des);
        // create returns an autoreleased world, so this reference is the scene's own; release
        // gives it back.
        if (world) world->retain();
        return world;
    }
    void release(Physics3DWorld* world) override { world->release(); }
    void step(Physics3DWorld* world, float deltaTime) override { world->stepSimulate(deltaTime); }
    bool isDebugDrawEnabled(Physics3DWorld* world) override { return world->isDebugDrawEnabled(); }
    void debugDraw(Physics3DWorld* world, Renderer* renderer) override { world->debugDraw(renderer); }
};

void joinScenePhysics3DWorlds() {
    // A function-local static is built on first use, so it is ready even when the call comes from
    // another static's constructor, as below. Calling again installs the same object.
    static Physics3DWorldsOfScenes kind;
    ScenePhysics3DWorlds::install(&kind);
}

namespace {
struct Physics3DWorldJoins {
    Physics3DWorldJoins() { joinScenePhysics3DWorlds(); }
} s_physics3DWorldJoins;
}  // namespace

Physics3DWorld* Physics3DWorld::create(Physics3DWorldDes* info) {
    auto* world = new (std::nothrow) Physics3DWorld();
    if (world && world->init(info)) {
        world->autorelease();
        return world;
    }
    delete world;
    return nullptr;
}

bool Physics3DWorld::init(Physics3DWorldDes* info) {
    Physics3DWorldDes defaults;
    if (!info) info = &defaults;
    // Every scene made with physics gets a 3D world, and most never put a
    // body in it; Bullet's default pools (4096 manifolds and algorithms)
    // cost milliseconds of page faults each time. Past these, Bullet takes
    // its manifolds and algorithms from the heap.
    btDefaultCollisionConstructionInfo pools;
    // Both pools must be sized before the configuration is constructed, since it allocates them
    // there.
    pools.m_defaultMaxPersistentManifoldPoolSize = kPhysics3DPoolSize;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = kPhysics3DPoolSize;
    _collisionConfiguration = new btDefaultCollisionConfiguration(pools);
    _dispatcher = new btCollisionDispatcher(_collisionConfiguration);
    _broadphase = new btDbvtBroadphase();
    _constraintSolver = new btSequentialImpulseConstraintSolver();
    // The world borrows the dispatcher, broadphase, solver and configuration without owning them,
    // so the destructor deletes it before them.
    _btPhyiscsWorld = new btDiscreteDynamicsWorld(_dispatcher, _broadphase, _constraintSolver, _collisionConfiguration);
    _btPhyiscsWorld->setGravity(toBtVector3(info->gravity));
    if (info->isDebugDrawEnabled) setDebugDrawEnable(true);
    return true;
}

Physics3DWorld::~Physics3DWorld() {
    // These objects are not retained by this list, so their back pointers are cleared first,
    // before the releases below can destroy any of them.
    std::vector<Physics3DObject*> pointing;
    pointing.swap(_pointingObjects);
    for (Physics3DObject* obj : pointing) obj->_physicsWorld = nullptr;
    // Queued changes are dropped, not run; only the reference taken when each was queued is given
    // back. REMOVE_ALL entries have no target.
    for (const Pending& p : _pending)
        if (p.target) p.target->release();
    _pending.clear();
    // Every constraint handed to Bullet, also those whose bodies never
    // joined this world.
    removeAllPhysics3DConstraints();
    // Bodies leave after the constraints, which refer to them, and before the Bullet world goes.
    removeAllNow();
    delete _btPhyiscsWorld;
    delete _constraintSolver;
    delete _broadphase;
    delete _dispatcher;
    delete _collisionConfiguration;
    delete _debugDrawer;
    delete _ghostPairCallback;
    std::vector<Physics3DComponent*> components;
    // The list is emptied before the components are called, and each one's world pointer is
    // cleared first, so none can reach back into this dying world.
    components.swap(_physicsComponents);
    for (Physics3DComponent* component : components) {
        component->_physicsWorld = nullptr;
        component->setPhysics3DObject(nullptr);
    }
}

void Physics3DWorld::setGravity(const Vec3& gravity) { _btPhyiscsWorld->setGravity(toBtVector3(gravity)); }
Vec3 Physics3DWorld::getGravity() const { return toVec3(_btPhyiscsWorld->getGravity()); }

void Physics3DWorld::setDebugDrawEnable(bool enable) {
    if (enable) {
        // The drawer is made once and kept when drawing is turned off; whether Bullet currently
        // holds it is the enabled state.
        if (!_debugDrawer) _debugDrawer = new Physics3DDebugDrawer();
        _btPhyiscsWorld->setDebugDrawer(_debugDrawer);
    } else {
        _btPhyiscsWorld->setDebugDrawer(nullptr);
    }
}

bool Physics3DWorld::isDebugDrawEnabled() const { return _btPhyiscsWorld->getDebugDrawer() != nullptr; }

void Physics3DWorld::addPhysics3DObject(Physics3DObject* obj) {
    if (!obj) return;
    if (_inCollisionChecking) {
        // The queue owns a reference, so the object survives until flushPending even if the
        // callback drops its last one.
        obj->retain();
        _pending.push_back({Pending::Op::ADD, obj});
        return;
    }
    addNow(obj);
}

void Physics3DWorld::removePhysics3DObject(Physics3DObject* obj) {
    if (!obj) return;
    if (_inCollisionChecking) {
        obj->retain();
        _pending.push_back({Pending::Op::REMOVE, obj});
        return;
    }
    removeNow(obj);
}

void Physics3DWorld::removeAllPhysics3DObjects() {
    if (_inCollisionChecking) {
        _pending.push_back({Pending::Op::REMOVE_ALL, nullptr});
        return;
    }
    removeAllNow();
}

// Adding an object twice does nothing, so it is retained once and Bullet gets its body once.
void Physics3DWorld::addNow(Physics3DObject* obj) {
    if (std::find(_objects.begin(), _objects.end(), obj) != _objects.end()) return;
    obj->retain();
    _objects.push_back(obj);
    if (btRigidBody* body = physics3dWorldBodyOf(obj)) _btPhyiscsWorld->addRigidBody(body);
    _collisionCheckingFlag = true;
}

void Physics3DWorld::removeNow(Physics3DObject* obj) {
    auto it = std::find(_objects.begin(), _objects.end(), obj);
    if (it == _objects.end()) return;
    if (btRigidBody* body = physics3dWorldBodyOf(obj)) _btPhyiscsWorld->removeRigidBody(body);
    _objects.erase(it);
    // Released last, since this may destroy the object and the body that Bullet has just let go
    // of.
    obj->release();
    _collisionCheckingFlag = true;
}

void Physics3DWorld::removeAllNow() {
    std::vector<Physics3DObject*> objects;
    // Swapping first means that a release which calls back into the world finds an empty list and
    // cannot disturb this loop.
    objects.swap(_objects);
    for (Physics3DObject* obj : objects) {
        if (btRigidBody* body = physics3dWorldBodyOf(obj)) _btPhyiscsWorld->removeRigidBody(body);
        obj->release();
    }
    _collisionCheckingFlag = true;
}

void Physics3DWorld::flushPending() {
    std::vector<Pending> pending;
    // Runs in the order requested: REMOVE_ALL followed by ADD leaves just the added object. For
    // ADD then REMOVE of a new object, addNow and removeNow balance their own reference, and the
    // queue's two are released here.
    pending.swap(_pending);
    for (const Pending& p : pending) {
        switch (p.op) {
            case Pending::Op::ADD:
                addNow(p.target);
                break;
            case Pending::Op::REMOVE:
                removeNow(p.target);
                break;
            case Pending::Op::REMOVE_ALL:
                removeAllNow();
                break;
        }
        if (p.target) p.target->release();
    }
}

void Physics3DWorld::addPhysics3DConstraint(Physics3DConstraint* constraint, bool disableCollisions) {
    if (!constraint || !constraint->getbtContraint()) return;
    // Already in this world: a second add would list it twice in Bullet.
    if (constraint->_physicsWorld == this) return;
    if (constraint->_physicsWorld) constraint->_physicsWorld->removePhysics3DConstraint(constraint);
    // The lists hold the constraint; keep it alive while it moves between them.
    constraint->retain();
    if (Physics3DRigidBody* a = constraint->getBodyA()) a->addConstraint(constraint);
    if (Physics3DRigidBody* b = constraint->getBodyB()) b->addConstraint(constraint);
    _btPhyiscsWorld->addConstraint(constraint->getbtContraint(), disableCollisions);
    constraint->_physicsWorld = this;
    _constraints.push_back(constraint);
    constraint->release();
}

// Takes the constraint out of Bullet and this world's list but leaves the bodies' lists alone; the
// caller must hold a reference or detach it there.
void Physics3DWorld::forgetConstraint(Physics3DConstraint* constraint) {
    auto it = std::find(_constraints.begin(), _constraints.end(), constraint);
    if (it != _constraints.end()) _constraints.erase(it);
    _btPhyiscsWorld->removeConstraint(constraint->getbtContraint());
    constraint->_physicsWorld = nullptr;
}

void Physics3DWorld::removePhysics3DConstraint(Physics3DConstraint* constraint) {
    if (!constraint || constraint->_physicsWorld != this) return;
    // Detaching from the bodies may drop the last list reference, so this one keeps the constraint
    // valid through both calls. Its world pointer is already null by then, so a nested removal
    // returns at the check above.
    constraint->retain();
    forgetConstraint(constraint);
    if (Physics3DRigidBody* a = constraint->getBodyA()) a->detachConstraint(constraint);
    if (Physics3DRigidBody* b = constraint->getBodyB()) b->detachConstraint(constraint);
    constraint->release();
}

void Physics3DWorld::removeAllPhysics3DConstraints() {
    // Works on a retained copy because each removal erases from _constraints.
    std::vector<Physics3DConstraint*> constraints = _constraints;
    for (Physics3DConstraint* c : constraints) c->retain();
    for (Physics3DConstraint* c : constraints) {
        removePhysics3DConstraint(c);
        c->release();
    }
}

void Physics3DWorld::stepSimulate(float dt) {
    if (!_btPhyiscsWorld) return;
    // By index: the list is read afresh should a sync change it.
    for (size_t i = 0; i < _physicsComponents.size(); ++i) _physicsComponents[i]->preSimulate();
    // Bullet advances in fixed steps of 1/60 s, at most three per call, and carries the remainder
    // over. A dt of 0.04 runs two steps and keeps about 0.0067 s; a dt of 0.1 runs three and the
    // other whole steps are lost, so the simulation slows down.
    _btPhyiscsWorld->stepSimulation(dt, 3, 1.0f / 60.0f);
    for (size_t i = 0; i < _physicsComponents.size(); ++i) _physicsComponents[i]->postSimulate();
    if (needCollisionChecking()) collisionChecking();
}

void Physics3DWorld::setGhostPairCallback() {
    if (!_broadphase || _ghostPairCallback) return;
    // Bullet needs this callback for ghost objects to track what overlaps them. Once set it stays,
    // and it is deleted after the broadphase that points at it.
    _ghostPairCallback = new btGhostPairCallback();
    _broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(_ghostPairCallback);
}

// The objects are searched only after the list has changed; otherwise the cached answer spares a
// step without listeners the walk over all manifolds.
bool Physics3DWorld::needCollisionChecking() {
    if (_collisionCheckingFlag) {
        _needCollisionChecking = std::any_of(_objects.begin(), _objects.end(),
                                             [](Physics3DObject* o) { return o->needCollisionCallback(); });
        _collisionCheckingFlag = false;
    }
    return _needCollisionChecking;
}

// Linear search through the listed objects; null for a Bullet object that belongs to none of them.
Physics3DObject* Physics3DWorld::getPhysicsObject(const btCollisionObject* btObj) const {
    for (Physics3DObject* obj : _objects)
        if (obj->getObjType() == Physics3DObject::ObjType::RIGID_BODY &&
            static_cast<Physics3DRigidBody*>(obj)->getRigidBody() == btObj)
            return obj;
    return nullptr;
}

void Physics3DWorld::collisionChecking() {
    // A callback that steps the world again gets no nested contact report.
    if (_inCollisionChecking) return;
    _inCollisionChecking = true;
    const int numManifolds = _dispatcher->getNumManifolds();
    for (int i = 0; i < numManifolds; ++i) {
        btPersistentManifold* manifold = _dispatcher->getManifoldByIndexInternal(i);
        const int numContacts = manifold->getNumContacts();
        // A manifold can exist for a pair whose bounds overlap without touching, and then has no
        // contact points.
        if (numContacts <= 0) continue;
        Physics3DObject* objA = getPhysicsObject(manifold->getBody0());
        Physics3DObject* objB = getPhysicsObject(manifold->getBody1());
        if (!objA || !objB) continue;
        if (!objA->needCollisionCallback() && !objB->needCollisionCallback()) continue;
        Physics3DCollisionInfo info;
        info.objA = objA;
        info.objB = objB;
        info.collisionPointList.reserve(size_t(numContacts));
        for (int j = 0; j < numContacts; ++j) {
            const btManifoldPoint& pt = manifold->getContactPoint(j);
            info.collisionPointList.push_back({toVec3(pt.m_localPointA), toVec3(pt.getPositionWorldOnA()),
                                               toVec3(pt.m_localPointB), toVec3(pt.getPositionWorldOnB()),
                                               toVec3(pt.m_normalWorldOnB)});
        }
        // Callbacks may drop the script's references; the world's own keep
        // both objects alive here because removals wait.
        if (objA->needCollisionCallback()) {
            // Called through a copy, so the callback may replace or clear itself on the object
            // without destroying the function that is running.
            auto callback = objA->getCollisionCallback();
            callback(info);
        }
        // Asked again after A's callback, which may have cleared B's.
        if (objB->needCollisionCallback()) {
            auto callback = objB->getCollisionCallback();
            callback(info);
        }
    }
    // Cleared before the flush, so that changes made while it runs take effect at once instead of
    // being queued again.
    _inCollisionChecking = false;
    flushPending();
}

bool Physics3DWorld::rayCast(const Vec3& startPos, const Vec3& endPos, HitResult* result) {
    const btVector3 from = toBtVector3(startPos), to = toBtVector3(endPos);
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    // Group 1 is Bullet's default filter group and -1 sets every mask bit, so the ray meets each
    // body whose own mask accepts the default group.
    callback.m_collisionFilterGroup = 1;
    callback.m_collisionFilterMask = -1;
    _btPhyiscsWorld->rayTest(from, to, callback);
    if (!callback.hasHit()) {
        // On a miss only hitObj is written; position and normal keep their earlier values.
        if (result) result->hitObj = nullptr;
        return false;
    }
    if (result) {
        // Stays null when the ray hit something not in _objects, so a true result does not promise
        // an object.
        result->hitObj = getPhysicsObject(callback.m_collisionObject);
        result->hitPosition = toVec3(callback.m_hitPointWorld);
        result->hitNormal = toVec3(callback.m_hitNormalWorld);
    }
    return true;
}

void Physics3DWorld::debugDraw(Renderer* renderer) {
    if (!_debugDrawer) return;
    // Bullet adds its lines to the drawer during debugDrawWorld, so the last frame's must go
    // first. With drawing turned off Bullet adds none.
    _debugDrawer->clear();
    _btPhyiscsWorld->debugDrawWorld();
    _debugDrawer->draw(renderer);
}

void Physics3DWorld::unlistComponent(Physics3DComponent* component) {
    auto it = std::find(_physicsComponents.begin(), _physicsComponents.end(), component);
    if (it != _physicsComponents.end()) _physicsComponents.erase(it);
}

void Physics3DWorld::forgetPointingObject(Physics3DObject* obj) {
    auto it = std::find(_pointingObjects.begin(), _pointingObjects.end(), obj);
    if (it != _pointingObjects.end()) _pointingObjects.erase(it);
}

}  // namespace cairn
