/*
 * Wraps Bullet rigid bodies as reference-counted objects and ties them to a world and to their
 * constraints. create runs init, which builds the Bullet body from a description and retains its
 * shape; most other methods convert vectors or matrices and forward to that body. The constraint
 * list holds a reference to each entry, and removal goes through the constraint's world when it
 * has one. Destruction undoes this in order: constraints, motion state, Bullet body, shape.
 */
#include "physics3d/Physics3DObject.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <new>

#include "base/Log.h"
#include "physics3d/Physics3DConstraint.h"
#include "physics3d/Physics3DShape.h"
#include "physics3d/Physics3DWorld.h"

namespace cairn {

Physics3DObject::~Physics3DObject() {
    // Tells the world to drop its entry for this object, which would otherwise be left pointing at
    // freed memory.
    if (_physicsWorld) _physicsWorld->forgetPointingObject(this);
}

void Physics3DObject::setPhysicsWorld(Physics3DWorld* world) {
    // Returning early for the same world also keeps this object from being listed there twice.
    if (_physicsWorld == world) return;
    if (_physicsWorld) _physicsWorld->forgetPointingObject(this);
    _physicsWorld = world;
    if (world) world->_pointingObjects.push_back(this);
}

Physics3DRigidBody* Physics3DRigidBody::create(Physics3DRigidBodyDes* info) {
    // A failed init leaves an object the destructor can still handle, since it checks the Bullet
    // body and the shape before freeing them.
    auto* body = new (std::nothrow) Physics3DRigidBody();
    if (body && body->init(info)) {
        body->autorelease();
        return body;
    }
    delete body;
    return nullptr;
}

bool Physics3DRigidBody::init(Physics3DRigidBodyDes* info) {
    // A second init would overwrite the pointers and lose the first Bullet body, its motion state
    // and the reference on its shape.
    if (_btRigidBody) {
        log("Physics3DRigidBody: init on a body that already has one is refused");
        return false;
    }
    if (!info || !info->shape || !info->shape->getbtShape()) {
        log("Physics3DRigidBody: a body needs a shape with geometry");
        return false;
    }
    btVector3 inertia = toBtVector3(info->localInertia);
    // Only a static body (mass 0) keeps the inertia it was given.
    if (info->mass != 0.0f) info->shape->getbtShape()->calculateLocalInertia(info->mass, inertia);
    // Bullet reads the starting transform from the motion state but does not own it, so the
    // destructor has to delete it.
    auto* motionState = new btDefaultMotionState(toBtTransform(info->originalTransform));
    btRigidBody::btRigidBodyConstructionInfo ci(info->mass, motionState, info->shape->getbtShape(), inertia);
    _btRigidBody = new btRigidBody(ci);
    _type = ObjType::RIGID_BODY;
    _physics3DShape = info->shape;
    // The Bullet body keeps only a raw pointer to the shape's geometry; this reference keeps it
    // alive until the body is gone.
    _physics3DShape->retain();
    if (info->disableSleep) _btRigidBody->setActivationState(DISABLE_DEACTIVATION);
    return true;
}

Physics3DRigidBody::~Physics3DRigidBody() {
    // Each constraint still listed leaves its world (and both lists) once.
    while (!_constraintList.empty()) {
        // Taken from the back afresh on each pass, because removal changes the list and would
        // invalidate an iterator. The loop ends only because either branch takes the constraint
        // out of this list.
        Physics3DConstraint* constraint = _constraintList.back();
        if (constraint->getPhysicsWorld())
            constraint->getPhysicsWorld()->removePhysics3DConstraint(constraint);
        else
            detachConstraint(constraint);
    }
    if (_btRigidBody) {
        // Must go first, as the motion state is reached through the body deleted next.
        delete _btRigidBody->getMotionState();
        delete _btRigidBody;
    }
    if (_physics3DShape) _physics3DShape->release();
}

// This and the forwarding methods below use _btRigidBody without a check, so they need a body
// whose init succeeded; create returns no other kind.
Mat4 Physics3DRigidBody::getWorldTransform() const { return toMat4(_btRigidBody->getWorldTransform()); }

// p is an offset from the centre of mass in world axes, not a world position. A force (0,0,10) at
// (1,0,0) also adds the torque (0,-10,0). Forces build up and act during the next step.
void Physics3DRigidBody::applyForce(const Vec3& f, const Vec3& p) {
    _btRigidBody->applyForce(toBtVector3(f), toBtVector3(p));
}
void Physics3DRigidBody::applyCentralForce(const Vec3& f) { _btRigidBody->applyCentralForce(toBtVector3(f)); }
// Changes the velocity at once instead of waiting for a step: an impulse of 6 on a body of mass 2
// adds 3 units per second.
void Physics3DRigidBody::applyCentralImpulse(const Vec3& i) { _btRigidBody->applyCentralImpulse(toBtVector3(i)); }
void Physics3DRigidBody::applyTorque(const Vec3& t) { _btRigidBody->applyTorque(toBtVector3(t)); }
void Physics3DRigidBody::applyTorqueImpulse(const Vec3& t) { _btRigidBody->applyTorqueImpulse(toBtVector3(t)); }
void Physics3DRigidBody::applyImpulse(const Vec3& i, const Vec3& p) {
    _btRigidBody->applyImpulse(toBtVector3(i), toBtVector3(p));
}
void Physics3DRigidBody::applyDamping(float timeStep) { _btRigidBody->applyDamping(timeStep); }
void Physics3DRigidBody::setLinearVelocity(const Vec3& v) { _btRigidBody->setLinearVelocity(toBtVector3(v)); }
Vec3 Physics3DRigidBody::getLinearVelocity() const { return toVec3(_btRigidBody->getLinearVelocity()); }
// Scales motion per world axis: (1,0,1) stops forces and impulses from moving the body along Y.
void Physics3DRigidBody::setLinearFactor(const Vec3& f) { _btRigidBody->setLinearFactor(toBtVector3(f)); }
Vec3 Physics3DRigidBody::getLinearFactor() const { return toVec3(_btRigidBody->getLinearFactor()); }
void Physics3DRigidBody::setAngularFactor(const Vec3& f) { _btRigidBody->setAngularFactor(toBtVector3(f)); }
void Physics3DRigidBody::setAngularFactor(float f) { _btRigidBody->setAngularFactor(f); }
Vec3 Physics3DRigidBody::getAngularFactor() const { return toVec3(_btRigidBody->getAngularFactor()); }
void Physics3DRigidBody::setAngularVelocity(const Vec3& v) { _btRigidBody->setAngularVelocity(toBtVector3(v)); }
Vec3 Physics3DRigidBody::getAngularVelocity() const { return toVec3(_btRigidBody->getAngularVelocity()); }
void Physics3DRigidBody::setCenterOfMassTransform(const Mat4& m) {
    _btRigidBody->setCenterOfMassTransform(toBtTransform(m));
}
Mat4 Physics3DRigidBody::getCenterOfMassTransform() const { return toMat4(_btRigidBody->getCenterOfMassTransform()); }
// Bullet clamps both values to 0..1, where 0 means no loss of speed and 1 removes all of it within
// a second.
void Physics3DRigidBody::setDamping(float lin, float ang) { _btRigidBody->setDamping(lin, ang); }
float Physics3DRigidBody::getLinearDamping() const { return _btRigidBody->getLinearDamping(); }
float Physics3DRigidBody::getAngularDamping() const { return _btRigidBody->getAngularDamping(); }
// Takes an acceleration, not a force. Bullet gives a dynamic body the world's gravity when it is
// added to a world, unless flagged otherwise, so a custom value is normally set after adding.
void Physics3DRigidBody::setGravity(const Vec3& g) { _btRigidBody->setGravity(toBtVector3(g)); }
Vec3 Physics3DRigidBody::getGravity() const { return toVec3(_btRigidBody->getGravity()); }
void Physics3DRigidBody::setInvInertiaDiagLocal(const Vec3& d) { _btRigidBody->setInvInertiaDiagLocal(toBtVector3(d)); }
Vec3 Physics3DRigidBody::getInvInertiaDiagLocal() const { return toVec3(_btRigidBody->getInvInertiaDiagLocal()); }
// Unlike init, this does not work the inertia out from the shape; the caller supplies it. Mass 0
// makes the body static, and a zero inertia component stops rotation about that axis.
void Physics3DRigidBody::setMassProps(float mass, const Vec3& inertia) {
    _btRigidBody->setMassProps(mass, toBtVector3(inertia));
}
// A body of mass 4 gives 0.25, and a static one gives 0, so test for zero before inverting it.
float Physics3DRigidBody::getInvMass() const { return _btRigidBody->getInvMass(); }
Vec3 Physics3DRigidBody::getTotalForce() const { return toVec3(_btRigidBody->getTotalForce()); }
Vec3 Physics3DRigidBody::getTotalTorque() const { return toVec3(_btRigidBody->getTotalTorque()); }
void Physics3DRigidBody::setRestitution(float r) { _btRigidBody->setRestitution(r); }
float Physics3DRigidBody::getRestitution() const { return _btRigidBody->getRestitution(); }
void Physics3DRigidBody::setFriction(float f) { _btRigidBody->setFriction(f); }
float Physics3DRigidBody::getFriction() const { return _btRigidBody->getFriction(); }
void Physics3DRigidBody::setRollingFriction(float f) { _btRigidBody->setRollingFriction(f); }
float Physics3DRigidBody::getRollingFriction() const { return _btRigidBody->getRollingFriction(); }
void Physics3DRigidBody::setHitFraction(float f) { _btRigidBody->setHitFraction(f); }
float Physics3DRigidBody::getHitFraction() const { return _btRigidBody->getHitFraction(); }
// Bullet sweeps a body only when it moves farther than this in one step; 0 turns sweeping off. At
// 60 steps a second, a speed of 120 covers 2 units per step, so a threshold of 1 triggers it. The
// swept sphere radius must be set as well.
void Physics3DRigidBody::setCcdMotionThreshold(float t) { _btRigidBody->setCcdMotionThreshold(t); }
float Physics3DRigidBody::getCcdMotionThreshold() const { return _btRigidBody->getCcdMotionThreshold(); }
void Physics3DRigidBody::setCcdSweptSphereRadius(float r) { _btRigidBody->setCcdSweptSphereRadius(r); }
float Physics3DRigidBody::getCcdSweptSphereRadius() const { return _btRigidBody->getCcdSweptSphereRadius(); }

void Physics3DRigidBody::setActive(bool active) {
    // Bullet does not let this call replace DISABLE_DEACTIVATION, so a body created with
    // disableSleep stays awake even after setActive(false).
    if (_btRigidBody) _btRigidBody->setActivationState(active ? ACTIVE_TAG : WANTS_DEACTIVATION);
}

// Changes just the kinematic bit and keeps the other collision flags. A kinematic body is kept
// awake because Bullet stops picking up the movement of a sleeping one.
void Physics3DRigidBody::setKinematic(bool kinematic) {
    if (!_btRigidBody) return;
    int flags = _btRigidBody->getCollisionFlags();
    if (kinematic)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else
        flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
    _btRigidBody->setCollisionFlags(flags);
    _btRigidBody->setActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
}

bool Physics3DRigidBody::isKinematic() const { return _btRigidBody && _btRigidBody->isKinematicObject(); }

void Physics3DRigidBody::addConstraint(Physics3DConstraint* constraint) {
    if (!constraint) return;
    // Listing a constraint once keeps the references balanced: one retain here, one release in
    // detachConstraint.
    if (std::find(_constraintList.begin(), _constraintList.end(), constraint) != _constraintList.end()) return;
    constraint->retain();
    _constraintList.push_back(constraint);
}

void Physics3DRigidBody::detachConstraint(Physics3DConstraint* constraint) {
    auto it = std::find(_constraintList.begin(), _constraintList.end(), constraint);
    if (it == _constraintList.end()) return;
    // Erased before the release, which may destroy the constraint; the caller must not use the
    // pointer afterwards unless it holds its own reference.
    _constraintList.erase(it);
    constraint->release();
}

void Physics3DRigidBody::removeConstraint(Physics3DConstraint* constraint) {
    // Looks the pointer up before using it, so null or a constraint of some other body is ignored
    // without being dereferenced.
    if (std::find(_constraintList.begin(), _constraintList.end(), constraint) == _constraintList.end()) return;
    // Going through the world also stops Bullet from stepping the joint, which detachConstraint
    // alone would not do.
    if (constraint->getPhysicsWorld())
        constraint->getPhysicsWorld()->removePhysics3DConstraint(constraint);
    else
        detachConstraint(constraint);
}

void Physics3DRigidBody::removeConstraint(unsigned int idx) {
    // The index is unsigned, so -1 arrives as a huge value and is refused here as well.
    if (idx >= _constraintList.size()) {
        log("Physics3DRigidBody: no constraint at index %u", idx);
        return;
    }
    removeConstraint(_constraintList[idx]);
}

// Returns null past the end and adds no reference. Indices are not lasting: once entry 0 of three
// is erased, the former entry 1 is found at 0.
Physics3DConstraint* Physics3DRigidBody::getConstraint(unsigned int idx) const {
    return idx < _constraintList.size() ? _constraintList[idx] : nullptr;
}

}  // namespace cairn
