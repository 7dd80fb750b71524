#pragma once
// What takes part in the 3D physics world: the abstract object (kind, user
// pointer, world, mask, collision callback) and its one concrete kind, the
// rigid body built from a shape.

#include <functional>
#include <vector>

#include "base/Mat4.h"
#include "base/Ref.h"
#include "base/Vec3.h"

class btRigidBody;

namespace cairn {

class Physics3DConstraint;
class Physics3DObject;
class Physics3DShape;
class Physics3DWorld;

struct Physics3DCollisionInfo {
    struct CollisionPoint {
        Vec3 localPositionOnA;
        Vec3 worldPositionOnA;
        Vec3 localPositionOnB;
        Vec3 worldPositionOnB;
        Vec3 worldNormalOnB;
    };
    Physics3DObject* objA = nullptr;
    Physics3DObject* objB = nullptr;
    std::vector<CollisionPoint> collisionPointList;
};

struct Physics3DRigidBodyDes {
    float mass = 0.0f;
    Vec3 localInertia;
    Physics3DShape* shape = nullptr;
    Mat4 originalTransform;
    bool disableSleep = false;
};

class Physics3DObject : public Ref {
public:
    enum class ObjType { NONE = 0, RIGID_BODY };
    using CollisionCallbackFunc = std::function<void(const Physics3DCollisionInfo&)>;

    ~Physics3DObject() override;

    virtual ObjType getObjType() const { return _type; }
    virtual Mat4 getWorldTransform() const = 0;

    void setUserData(void* userData) { _userData = userData; }
    void* getUserData() const { return _userData; }
    // Only the component and scripts set it; the world's add and remove
    // leave it as it is. A world that dies clears it.
    void setPhysicsWorld(Physics3DWorld* world);
    Physics3DWorld* getPhysicsWorld() const { return _physicsWorld; }
    // The world's cached "does any object want contacts" answer is not
    // refreshed here: only adding or removing objects refreshes it.
    void setCollisionCallback(const CollisionCallbackFunc& func) { _collisionCallback = func; }
    const CollisionCallbackFunc& getCollisionCallback() const { return _collisionCallback; }
    bool needCollisionCallback() const { return static_cast<bool>(_collisionCallback); }
    void setMask(unsigned int mask) { _mask = mask; }
    unsigned int getMask() const { return _mask; }

protected:
    Physics3DObject() = default;

    ObjType _type = ObjType::NONE;
    void* _userData = nullptr;
    Physics3DWorld* _physicsWorld = nullptr;  // not retained; known to that world
    CollisionCallbackFunc _collisionCallback;
    unsigned int _mask = 0xFFFFFFFFu;

private:
    friend class Physics3DWorld;
};

class Physics3DRigidBody : public Physics3DObject {
public:
    // Null (logged) when the descriptor has no shape with geometry.
    static Physics3DRigidBody* create(Physics3DRigidBodyDes* info);

    Physics3DRigidBody() = default;
    ~Physics3DRigidBody() override;

    bool init(Physics3DRigidBodyDes* info);

    btRigidBody* getRigidBody() const { return _btRigidBody; }
    Mat4 getWorldTransform() const override;
    Physics3DShape* getShape() const { return _physics3DShape; }

    void applyForce(const Vec3& force, const Vec3& rel_pos);
    void applyCentralForce(const Vec3& force);
    void applyCentralImpulse(const Vec3& impulse);
    void applyTorque(const Vec3& torque);
    void applyTorqueImpulse(const Vec3& torque);
    void applyImpulse(const Vec3& impulse, const Vec3& rel_pos);
    void applyDamping(float timeStep);
    void setLinearVelocity(const Vec3& lin_vel);
    Vec3 getLinearVelocity() const;
    void setLinearFactor(const Vec3& linearFactor);
    Vec3 getLinearFactor() const;
    void setAngularFactor(const Vec3& angFac);
    void setAngularFactor(float angFac);
    Vec3 getAngularFactor() const;
    void setAngularVelocity(const Vec3& ang_vel);
    Vec3 getAngularVelocity() const;
    void setCenterOfMassTransform(const Mat4& xform);
    Mat4 getCenterOfMassTransform() const;
    void setDamping(float lin_damping, float ang_damping);
    float getLinearDamping() const;
    float getAngularDamping() const;
    void setGravity(const Vec3& acceleration);
    Vec3 getGravity() const;
    void setInvInertiaDiagLocal(const Vec3& diagInvInertia);
    Vec3 getInvInertiaDiagLocal() const;
    void setMassProps(float mass, const Vec3& inertia);
    float getInvMass() const;
    Vec3 getTotalForce() const;
    Vec3 getTotalTorque() const;
    void setRestitution(float rest);
    float getRestitution() const;
    void setFriction(float frict);
    float getFriction() const;
    void setRollingFriction(float frict);
    float getRollingFriction() const;
    void setHitFraction(float hitFraction);
    float getHitFraction() const;
    void setCcdMotionThreshold(float ccdMotionThreshold);
    float getCcdMotionThreshold() const;
    void setCcdSweptSphereRadius(float radius);
    float getCcdSweptSphereRadius() const;

    void setActive(bool active);
    void setKinematic(bool kinematic);
    bool isKinematic() const;

    void addConstraint(Physics3DConstraint* constraint);
    // A constraint in a world leaves it (and both bodies' lists) first, so
    // Bullet never steps a freed constraint.
    void removeConstraint(Physics3DConstraint* constraint);
    void removeConstraint(unsigned int idx);
    Physics3DConstraint* getConstraint(unsigned int idx) const;
    unsigned int getConstraintCount() const { return static_cast<unsigned int>(_constraintList.size()); }

private:
    friend class Physics3DWorld;
    // Drops the list's reference only.
    void detachConstraint(Physics3DConstraint* constraint);

    btRigidBody* _btRigidBody = nullptr;
    Physics3DShape* _physics3DShape = nullptr;          // retained
    std::vector<Physics3DConstraint*> _constraintList;  // retained
};

}  // namespace cairn
