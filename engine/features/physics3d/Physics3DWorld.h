#pragma once
// The 3D physics world of a scene: one Bullet discrete dynamics world, the
// objects it simulates, the components that tie objects to nodes, the
// contact walk that calls collision callbacks, ray casts and debug lines.

#include <vector>

#include "base/ReadLate.h"
#include "base/Vec3.h"

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btGhostPairCallback;
class btSequentialImpulseConstraintSolver;

namespace cairn {

class Physics3DComponent;
class Physics3DConstraint;
class Physics3DDebugDrawer;
class Physics3DObject;
class Renderer;

// Contact manifolds and collision algorithms a world keeps pooled; more
// than this many at once come from the heap.
constexpr int kPhysics3DPoolSize = 256;

struct Physics3DWorldDes {
    bool isDebugDrawEnabled = false;
    Vec3 gravity{0.0f, -9.8f, 0.0f};
};

class Physics3DWorld : public ReadLateRef {
public:
    struct HitResult {
        Vec3 hitPosition;
        Vec3 hitNormal;
        Physics3DObject* hitObj = nullptr;
    };

    static Physics3DWorld* create(Physics3DWorldDes* info);

    // Only constructed: no Bullet world until init (create runs it).
    Physics3DWorld() = default;
    ~Physics3DWorld() override;

    void setGravity(const Vec3& gravity);
    Vec3 getGravity() const;
    void setDebugDrawEnable(bool enableDebugDraw);
    bool isDebugDrawEnabled() const;

    // Changes made while collision callbacks run wait until the contact
    // walk is over (the walk reads manifolds they would free).
    void addPhysics3DObject(Physics3DObject* physicsObj);
    void removePhysics3DObject(Physics3DObject* physicsObj);
    void removeAllPhysics3DObjects();
    void addPhysics3DConstraint(Physics3DConstraint* constraint, bool disableCollisionsBetweenLinkedObjs = true);
    void removePhysics3DConstraint(Physics3DConstraint* constraint);
    void removeAllPhysics3DConstraints();

    // At most 3 fixed sub-steps of 1/60 s per call.
    void stepSimulate(float dt);
    bool needCollisionChecking();
    void collisionChecking();
    bool rayCast(const Vec3& startPos, const Vec3& endPos, HitResult* result);
    void debugDraw(Renderer* renderer);
    // Lets ghost objects see what overlaps them; installed on the pair cache
    // once, later calls keep the first.
    void setGhostPairCallback();

    const std::vector<Physics3DObject*>& getPhysicsObjects() const { return _objects; }
    const std::vector<Physics3DComponent*>& getPhysicsComponents() const { return _physicsComponents; }
    btDiscreteDynamicsWorld* getbtWorld() const { return _btPhyiscsWorld; }
    Physics3DDebugDrawer* getDebugDrawer() const { return _debugDrawer; }

protected:
    bool init(Physics3DWorldDes* info);

private:
    friend class Physics3DComponent;
    friend class Physics3DConstraint;
    friend class Physics3DObject;

    Physics3DObject* getPhysicsObject(const btCollisionObject* btObj) const;
    void addNow(Physics3DObject* physicsObj);
    void removeNow(Physics3DObject* physicsObj);
    void removeAllNow();
    void flushPending();
    // A dying constraint leaves Bullet.
    void forgetConstraint(Physics3DConstraint* constraint);
    void unlistComponent(Physics3DComponent* component);
    void forgetPointingObject(Physics3DObject* obj);

    std::vector<Physics3DObject*> _objects;               // retained
    std::vector<Physics3DComponent*> _physicsComponents;  // not retained
    // Objects whose world pointer names this world, in or out of it (not
    // retained): cleared when the world dies, so none is left dangling.
    std::vector<Physics3DObject*> _pointingObjects;
    bool _needCollisionChecking = false;
    bool _collisionCheckingFlag = false;
    btDiscreteDynamicsWorld* _btPhyiscsWorld = nullptr;
    btDefaultCollisionConfiguration* _collisionConfiguration = nullptr;
    btCollisionDispatcher* _dispatcher = nullptr;
    btBroadphaseInterface* _broadphase = nullptr;
    btSequentialImpulseConstraintSolver* _constraintSolver = nullptr;
    Physics3DDebugDrawer* _debugDrawer = nullptr;
    btGhostPairCallback* _ghostPairCallback = nullptr;  // outlives the broadphase that calls it

    // Constraints this world handed to Bullet (their bodies' lists hold them).
    std::vector<Physics3DConstraint*> _constraints;
    // Adds and removes asked for during the contact walk, in order; each
    // entry holds a reference until it is applied.
    struct Pending {
        enum class Op { ADD, REMOVE, REMOVE_ALL } op;
        Physics3DObject* target;
    };
    std::vector<Pending> _pending;
    bool _inCollisionChecking = false;
};

// Makes scenes' 3D physics worlds available to the scene graph
// (scene2d/SceneWorlds.h); this world's sources run it when the program
// starts, and the features tier's link options keep them in every program.
void joinScenePhysics3DWorlds();

}  // namespace cairn
