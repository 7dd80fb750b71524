/*
 * Connects the engine's body type with Chipmunk: factories build a body through init(), which
 * hooks per-body velocity and position callbacks into the solver. Shapes feed mass, moment and
 * area sums that are kept here and handed to Chipmunk only when the body's type and rotation
 * setting allow it. Around a step, syncFromNode() writes the node's scale, rotation and centre
 * into the body, and syncToNode() writes the result back, using the position recorded by the
 * first. Position and rotation offsets are added on the way into Chipmunk and taken off on the way
 * out, so readers and writers must both go through the accessors.
 */
#include "physics2d/PhysicsBody.h"

#include <chipmunk.h>
// The body's fields, read and reset where Chipmunk's own setters would
// abort on them.
#include <chipmunk_structs.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "base/Log.h"
#include "base/Mat4.h"
#include "physics2d/PhysicsHelper.h"
#include "physics2d/PhysicsJoint.h"
#include "physics2d/PhysicsWorld.h"
#include "scene2d/Node.h"
#include "scene2d/Scene.h"

namespace cairn {

using physics::toCp;
using physics::toVec2;

const std::string PhysicsBody::COMPONENT_NAME = "PhysicsBody";

namespace physicsbody {

bool finiteVect(cpVect v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Chipmunk's debug build aborts on a body whose motion turned NaN or
// infinite, which joints with extreme parameters or a runaway simulation
// can make. Such a body stops where it is (at the origin when its place is
// lost too) instead of taking the process down.
void calmIfRunaway(cpBody* body, cpFloat dt) {
    // Velocity, force and torque are tested along with the bias velocities, because Chipmunk adds
    // the bias to the velocity when it moves the body.
    const bool moving = finiteVect(body->v) && finiteVect(body->f) && finiteVect(body->v_bias) &&
                        std::isfinite(body->w) && std::isfinite(body->t) && std::isfinite(body->w_bias);
    const bool placed = finiteVect(body->p) && std::isfinite(body->a);
    // Finite values can still overflow when combined, so the place the body would reach after dt
    // is worked out with the same sum Chipmunk uses and tested before it is written.
    const bool next = finiteVect(cpvadd(body->p, cpvmult(cpvadd(body->v, body->v_bias), dt))) &&
                      std::isfinite(body->a + (body->w + body->w_bias) * dt);
    if (moving && placed && next) return;
    body->v = body->f = body->v_bias = cpvzero;
    body->w = body->t = body->w_bias = 0;
    // A body whose place is still finite keeps it and loses only its motion. When the place is
    // reset, the transform is reset with it, since Chipmunk derives shape positions from the
    // transform rather than from p and a.
    if (!placed) {
        body->p = cpvzero;
        body->a = 0;
        body->transform = cpTransformIdentity;
    }
}

}  // namespace physicsbody

// Chipmunk's velocity function: gravity per body, velocity limits.
struct PhysicsBodyVelocity {
    // Runs the check with the real dt, after the solver has changed the velocity, so a bad result
    // is caught before it reaches the position.
    static void position(cpBody* body, cpFloat dt) {
        physicsbody::calmIfRunaway(body, dt);
        cpBodyUpdatePosition(body, dt);
    }
    static void update(cpBody* body, cpVect gravity, cpFloat damping, cpFloat dt) {
        physicsbody::calmIfRunaway(body, dt);
        cpBodyUpdateVelocity(body, cpvzero, damping, dt);
        auto* pb = static_cast<PhysicsBody*>(cpBodyGetUserData(body));
        // The user data is the PhysicsBody set in init(); without it there are no limits to read.
        // A kinematic body keeps the velocity it was given, untouched by gravity or limits.
        if (!pb || cpBodyGetType(body) == CP_BODY_TYPE_KINEMATIC) return;
        cpVect v = cpBodyGetVelocity(body);
        const cpVect f = cpBodyGetForce(body);
        const cpFloat m = cpBodyGetMass(body);
        const cpVect accel = cpvmult(f, 1.0 / m);
        v = cpvadd(cpvmult(v, damping), cpvmult(pb->_gravityEnabled ? cpvadd(gravity, accel) : accel, dt));
        const cpFloat limit = pb->getVelocityLimit();
        // Scales the vector down to the limit and keeps its direction: with a limit of 100, (300,
        // 400) has length 500 and becomes (60, 80). FLT_MIN keeps the divisor above zero.
        if (cpvlengthsq(v) > limit * limit) v = cpvmult(v, limit / (cpvlength(v) + FLT_MIN));
        cpFloat w = cpBodyGetAngularVelocity(body);
        w = w * damping + cpBodyGetTorque(body) / cpBodyGetMoment(body) * dt;
        const cpFloat wl = pb->getAngularVelocityLimit();
        // Clamps both turning directions, since the sign of w is the direction.
        w = std::max(-wl, std::min(w, wl));
        // The arithmetic above can itself overflow, and Chipmunk's debug setters abort on such
        // values, so the body is stopped instead.
        if (!physicsbody::finiteVect(v) || !std::isfinite(w)) {
            v = cpvzero;
            w = 0;
        }
        cpBodySetVelocity(body, v);
        cpBodySetAngularVelocity(body, w);
        cpBodySetForce(body, cpvzero);
        cpBodySetTorque(body, 0);
    }
};

PhysicsBody::PhysicsBody() { _name = COMPONENT_NAME; }

// Takes apart joints, then shapes, then the Chipmunk body, because each of them points to the
// next.
PhysicsBody::~PhysicsBody() {
    // Joints still listed here belong to no world: this body owns its half.
    const std::vector<PhysicsJoint*> joints = _joints;
    // The loop walks a copy and the member is emptied first, so nothing that edits _joints during
    // the deletes can disturb the iteration. The other body must forget the joint before it is
    // deleted, or its own destructor would delete it a second time.
    _joints.clear();
    for (PhysicsJoint* joint : joints) {
        PhysicsBody* other = joint->getBodyA() == this ? joint->getBodyB() : joint->getBodyA();
        if (other && other != this) other->forgetJoint(joint);
        delete joint;
    }
    // The shapes outlive the Chipmunk body only when something else holds
    // them: move them back to the static body first.
    for (PhysicsShape* shape : _shapes) {
        for (cpShape* s : shape->_cpShapes) cpShapeSetBody(s, PhysicsShape::sharedStaticBody());
        shape->_body = nullptr;
    }
    _shapes.clear();
    // Null when init() never ran or could not get a body.
    if (_cpBody) cpBodyFree(_cpBody);
}

namespace physicsbody {

// Chipmunk's debug build aborts on a body with a non-finite position,
// angle, velocity or force, at once or in the next step.
bool finite(const char* what, float x, float y = 0.0f) {
    // The default y of 0 lets single values such as a torque or an angle use the same check.
    if (std::isfinite(x) && std::isfinite(y)) return true;
    log("PhysicsBody: %s (%g, %g) refused, it must be finite", what, static_cast<double>(x), static_cast<double>(y));
    return false;
}

// Shared end of the factories. It accepts null from a failed nothrow new, and deletes a body whose
// init() failed, so callers get either an autoreleased body or null.
PhysicsBody* finish(PhysicsBody* body) {
    if (body && body->init()) {
        body->autorelease();
        return body;
    }
    delete body;
    return nullptr;
}

}  // namespace physicsbody

namespace {
// A node takes its body as a component; the node knows bodies only by name.
void setNodePhysicsBody(Node* node, PhysicsBody* old, PhysicsBody* body) {
    // The old body goes first: both carry the same component name, and a node holds at most one of
    // that name.
    if (old) node->removeComponent(old);
    if (body) node->addComponent(body);
}

// The constructor of the static object below registers the setter during static initialisation, so
// no set-up call is needed.
struct PhysicsBodyJoins {
    PhysicsBodyJoins() { Node::setPhysicsBodySetter(setNodePhysicsBody); }
} s_physicsBodyJoins;
}  // namespace

PhysicsBody* PhysicsBody::create() { return physicsbody::finish(new (std::nothrow) PhysicsBody()); }

// A mass of zero or less, or NaN, is ignored and the body keeps the default of 1. An accepted mass
// clears _massDefault, so shapes add to it: create(5) plus a shape of mass 2 gives 7, while
// create() plus the same shape gives 2.
PhysicsBody* PhysicsBody::create(float mass) {
    auto* body = new (std::nothrow) PhysicsBody();
    if (body && mass > 0) {
        body->_mass = mass;
        body->_massDefault = false;
    }
    return physicsbody::finish(body);
}

PhysicsBody* PhysicsBody::create(float mass, float moment) {
    auto* body = new (std::nothrow) PhysicsBody();
    if (body && mass > 0) {
        body->_mass = mass;
        body->_massDefault = false;
    }
    // Zero is accepted here, unlike for the mass; a negative or NaN moment leaves the default of
    // 200 in place.
    if (body && moment >= 0) {
        body->_moment = moment;
        body->_momentDefault = false;
    }
    return physicsbody::finish(body);
}

namespace physicsbody {

// A null shape, from a shape factory that failed, gives a null body. The shape's mass and moment
// are counted even for an edge body, which then turns kinematic; the sums stay ready for a later
// setDynamic(true).
PhysicsBody* withShape(PhysicsShape* shape, bool edge) {
    if (!shape) return nullptr;
    PhysicsBody* body = PhysicsBody::create();
    if (!body) return nullptr;
    body->addShape(shape, true);
    if (edge) body->setDynamic(false);
    return body;
}

}  // namespace physicsbody

PhysicsBody* PhysicsBody::createCircle(float radius, const PhysicsMaterial& material, const Vec2& offset) {
    return physicsbody::withShape(PhysicsShapeCircle::create(radius, material, offset), false);
}
PhysicsBody* PhysicsBody::createBox(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
    return physicsbody::withShape(PhysicsShapeBox::create(size, material, offset), false);
}
PhysicsBody* PhysicsBody::createPolygon(const Vec2* points, int count, const PhysicsMaterial& material,
                                        const Vec2& offset) {
    return physicsbody::withShape(PhysicsShapePolygon::create(points, count, material, offset), false);
}
PhysicsBody* PhysicsBody::createEdgeSegment(const Vec2& a, const Vec2& b, const PhysicsMaterial& material,
                                            float border) {
    return physicsbody::withShape(PhysicsShapeEdgeSegment::create(a, b, material, border), true);
}
PhysicsBody* PhysicsBody::createEdgeBox(const Size& size, const PhysicsMaterial& material, float border,
                                        const Vec2& offset) {
    return physicsbody::withShape(PhysicsShapeEdgeBox::create(size, material, border, offset), true);
}
PhysicsBody* PhysicsBody::createEdgePolygon(const Vec2* points, int count, const PhysicsMaterial& material,
                                            float border) {
    return physicsbody::withShape(PhysicsShapeEdgePolygon::create(points, count, material, border), true);
}
PhysicsBody* PhysicsBody::createEdgeChain(const Vec2* points, int count, const PhysicsMaterial& material,
                                          float border) {
    return physicsbody::withShape(PhysicsShapeEdgeChain::create(points, count, material, border), true);
}

namespace physicsbody {

// Sums over huge shapes overflow to infinity (or NaN), which Chipmunk's
// mass and moment setters abort on: an overflowed mass is the engine's
// infinite mass, a NaN one none; an overflowed moment stays infinite
// (Chipmunk's fixed rotation) and a NaN one is not passed on.
void chipmunkMass(cpBody* body, float mass) {
    if (std::isnan(mass) || mass < 0) mass = 0;
    if (mass > PHYSICS_INFINITY) mass = PHYSICS_INFINITY;
    cpBodySetMass(body, mass);
}

void chipmunkMoment(cpBody* body, float moment) {
    // Written as a negated test so that NaN returns as well; the Chipmunk body then keeps the
    // moment it had.
    if (!(moment >= 0)) return;
    cpBodySetMoment(body, moment);
}

}  // namespace physicsbody

bool PhysicsBody::init() {
    // Called again (a script reaches it as a component's init), it keeps the
    // Chipmunk body its shapes, joints and world already hold.
    if (_cpBody) return true;
    // Made empty, then given its mass and moment through the checks that
    // keep an infinite mass (create(inf)) from Chipmunk's abort.
    _cpBody = cpBodyNew(0, 0);
    if (!_cpBody) return false;
    physicsbody::chipmunkMass(_cpBody, _mass);
    physicsbody::chipmunkMoment(_cpBody, _moment);
    // The velocity callback gets only the cpBody and finds its way back to this object through the
    // user data.
    cpBodySetUserData(_cpBody, this);
    cpBodySetVelocityUpdateFunc(_cpBody, &PhysicsBodyVelocity::update);
    cpBodySetPositionUpdateFunc(_cpBody, &PhysicsBodyVelocity::position);
    return true;
}

void PhysicsBody::calmRunaway() {
    // With a dt of 0 no movement is projected, so the body is judged by its present state.
    if (_cpBody) physicsbody::calmIfRunaway(_cpBody, 0);
}

void PhysicsBody::setChipmunkMass() { physicsbody::chipmunkMass(_cpBody, _mass); }

void PhysicsBody::setDynamic(bool dynamic) {
    if (dynamic == _dynamic) return;
    _dynamic = dynamic;
    if (!dynamic) {
        // Kinematic rather than static: forces and collisions no longer move the body, but a
        // velocity set on it still does.
        cpBodySetType(_cpBody, CP_BODY_TYPE_KINEMATIC);
    } else {
        // Chipmunk discards a body's mass when its type changes, so it is handed over again after
        // the switch. addMass() and setMass() kept _mass current in the meantime without passing
        // it on.
        cpBodySetType(_cpBody, CP_BODY_TYPE_DYNAMIC);
        setChipmunkMass();
        physicsbody::chipmunkMoment(_cpBody, _moment);
    }
}

void PhysicsBody::setRotationEnable(bool enable) {
    if (enable == _rotationEnabled) return;
    // Off gives Chipmunk an infinite moment while _moment keeps the real one. Changes made by
    // addMoment() or setMoment() while rotation is off therefore take effect when it is switched
    // on again.
    physicsbody::chipmunkMoment(_cpBody, enable ? _moment : PHYSICS_INFINITY);
    _rotationEnabled = enable;
}

void PhysicsBody::setLinearDamping(float damping) {
    _linearDamping = damping;
    // A cached flag, so that applyDamping() can leave early for bodies without damping; both
    // damping setters must refresh it.
    _isDamping = _linearDamping != 0 || _angularDamping != 0;
}

void PhysicsBody::setAngularDamping(float damping) {
    _angularDamping = damping;
    _isDamping = _linearDamping != 0 || _angularDamping != 0;
}

// The change is queued with the world instead of made here, since Chipmunk does not allow bodies
// to be added or removed while it steps, as in a contact callback. Outside a world only the flag
// changes.
void PhysicsBody::setEnabled(bool enabled) {
    if (enabled == _enabled) return;
    _enabled = enabled;
    if (_world) {
        if (enabled)
            _world->queueBodyAdd(this);
        else
            _world->queueBodyRemove(this);
    }
}

bool PhysicsBody::isResting() const { return cpBodyIsSleeping(_cpBody); }

void PhysicsBody::setResting(bool rest) const {
    // Chipmunk can only put to sleep a body that is in a space.
    if (rest && !cpBodyIsSleeping(_cpBody)) {
        // cpBodySleep() asserts on each of these conditions, so they are tested first and the
        // request is logged and dropped. An infinite time threshold means that sleeping is off in
        // the space.
        cpSpace* space = cpBodyGetSpace(_cpBody);
        if (!space || cpBodyGetType(_cpBody) != CP_BODY_TYPE_DYNAMIC ||
            std::isinf(cpSpaceGetSleepTimeThreshold(space))) {
            log("PhysicsBody: only a dynamic body in a space with sleeping enabled can rest");
            return;
        }
        cpBodySleep(_cpBody);
    } else if (!rest && cpBodyIsSleeping(_cpBody)) {
        cpBodyActivate(_cpBody);
    }
}

// ------------------------------------------------------- mass and moment

void PhysicsBody::addMass(float mass) {
    // An infinite mass replaces the sum. Taking an infinite one away is ignored, because the
    // finite sum before it is not kept.
    if (mass == PHYSICS_INFINITY) {
        _mass = PHYSICS_INFINITY;
        _massDefault = false;
        _density = PHYSICS_INFINITY;
    } else if (mass == -PHYSICS_INFINITY) {
        return;
    } else {
        // The default mass of 1 is a placeholder that the first real mass replaces: adding 3 gives
        // 3, not 4. Taking those 3 away leaves 0, which a dynamic body cannot have, so the
        // placeholder returns and the next addition replaces it again.
        if (_massDefault) {
            _mass = 0;
            _massDefault = false;
        }
        if (_mass + mass > 0) {
            _mass += mass;
        } else {
            _mass = 1.0f;
            _massDefault = true;
        }
        _density = _area > 0 ? _mass / _area : 0;
    }
    // A body that is not dynamic only updates its sum; setDynamic(true) passes it on.
    if (_dynamic) setChipmunkMass();
}

void PhysicsBody::addMoment(float moment) {
    if (moment == PHYSICS_INFINITY) {
        _moment = PHYSICS_INFINITY;
        _momentDefault = false;
    } else if (moment == -PHYSICS_INFINITY) {
        // Once infinite, the moment is changed by neither additions nor removals; only setMoment()
        // gives it a finite value again.
        return;
    } else if (_moment != PHYSICS_INFINITY) {
        // Works like the mass, with a placeholder of 200: adding 50 gives 50, and removing it
        // again gives 200.
        if (_momentDefault) {
            _moment = 0;
            _momentDefault = false;
        }
        if (_moment + moment > 0) {
            _moment += moment;
        } else {
            _moment = 200.0f;
            _momentDefault = true;
        }
    }
    // Both flags matter: passing the real moment while rotation is off would let the body turn
    // again.
    if (_rotationEnabled && _dynamic) physicsbody::chipmunkMoment(_cpBody, _moment);
}

void PhysicsBody::setMass(float mass) {
    if (!(mass > 0)) return;
    _mass = mass;
    _massDefault = false;
    // Keeps setBodyScale() from altering a mass chosen by the caller. Adding or removing shapes
    // still changes it: setMass(10) followed by a shape of mass 2 gives 12.
    _massSetByUser = true;
    if (mass == PHYSICS_INFINITY)
        _density = PHYSICS_INFINITY;
    else
        _density = _area > 0 ? _mass / _area : 0;
    if (_dynamic) setChipmunkMass();
}

void PhysicsBody::setMoment(float moment) {
    if (!(moment >= 0)) {
        log("PhysicsBody: moment %g refused, it must be zero or more", static_cast<double>(moment));
        return;
    }
    _moment = moment;
    _momentDefault = false;
    _momentSetByUser = true;
    if (_rotationEnabled && _dynamic) physicsbody::chipmunkMoment(_cpBody, _moment);
}

// ---------------------------------------------------------------- shapes

PhysicsShape* PhysicsBody::addShape(PhysicsShape* shape, bool addMassAndMoment) {
    if (!shape) return nullptr;
    // A shape added twice is counted once and returned as if it had been added.
    if (_shapes.contains(shape)) return shape;
    shape->attachToBody(this);
    if (addMassAndMoment) {
        // The area goes first, because addMass() divides by it to get the density.
        _area += shape->getArea();
        addMass(shape->getMass());
        addMoment(shape->getMoment());
    }
    // Only a body already in the space has its new shape attached at once.
    if (_world && cpBodyGetSpace(_cpBody)) _world->attachShape(shape);
    _shapes.pushBack(shape);
    return shape;
}

// reduceMassAndMoment should match what addShape() was given: taking off a mass that was never
// added would lower the sums of the other shapes.
void PhysicsBody::removeShape(PhysicsShape* shape, bool reduceMassAndMoment) {
    if (!shape || !_shapes.contains(shape)) return;
    // Erasing the shape from _shapes may drop the last reference to it, so one is held until the
    // work is done.
    shape->retain();
    if (reduceMassAndMoment) {
        _area -= shape->getArea();
        addMass(-shape->getMass());
        addMoment(-shape->getMoment());
    }
    if (_world) _world->detachShape(shape);
    shape->_body = nullptr;
    shape->attachToBody(nullptr);
    _shapes.eraseObject(shape);
    shape->release();
}

void PhysicsBody::removeShape(int tag, bool reduceMassAndMoment) {
    // Removes the first shape with the tag, not all of them; an unknown tag does nothing.
    if (PhysicsShape* shape = getShape(tag)) removeShape(shape, reduceMassAndMoment);
}

void PhysicsBody::removeAllShapes(bool reduceMassAndMoment) {
    while (!_shapes.empty()) removeShape(_shapes.back(), reduceMassAndMoment);
}

PhysicsShape* PhysicsBody::getShape(int tag) const {
    for (PhysicsShape* shape : _shapes)
        if (shape->getTag() == tag) return shape;
    return nullptr;
}

// The body stores no mask or group of its own. The setters write to the shapes it holds now, and
// the getters read the first shape, so they do not show masks that differ between shapes.
void PhysicsBody::setCategoryBitmask(int bitmask) {
    for (PhysicsShape* shape : _shapes) shape->setCategoryBitmask(bitmask);
}
void PhysicsBody::setContactTestBitmask(int bitmask) {
    for (PhysicsShape* shape : _shapes) shape->setContactTestBitmask(bitmask);
}
void PhysicsBody::setCollisionBitmask(int bitmask) {
    for (PhysicsShape* shape : _shapes) shape->setCollisionBitmask(bitmask);
}
void PhysicsBody::setGroup(int group) {
    for (PhysicsShape* shape : _shapes) shape->setGroup(group);
}
int PhysicsBody::getCategoryBitmask() const { return _shapes.empty() ? -1 : _shapes.at(0)->getCategoryBitmask(); }
int PhysicsBody::getContactTestBitmask() const { return _shapes.empty() ? 0 : _shapes.at(0)->getContactTestBitmask(); }
int PhysicsBody::getCollisionBitmask() const { return _shapes.empty() ? -1 : _shapes.at(0)->getCollisionBitmask(); }
int PhysicsBody::getGroup() const { return _shapes.empty() ? 0 : _shapes.at(0)->getGroup(); }

// ------------------------------------------------- forces and velocities

void PhysicsBody::applyForce(const Vec2& force, const Vec2& offset) {
    if (!physicsbody::finite("force", force.x, force.y) || !physicsbody::finite("offset", offset.x, offset.y)) return;
    // Both vectors are in the body's own frame: on a body turned 90 degrees counterclockwise, a
    // force along x pushes along world y. The force lasts until the next velocity update clears
    // it, so a steady push has to be applied for each step.
    if (_dynamic && _mass != PHYSICS_INFINITY) cpBodyApplyForceAtLocalPoint(_cpBody, toCp(force), toCp(offset));
}
// Clears the linear force alone; torque, including what an off-centre applyForce() added, stays
// until the next velocity update.
void PhysicsBody::resetForces() { cpBodySetForce(_cpBody, cpvzero); }
void PhysicsBody::applyImpulse(const Vec2& impulse, const Vec2& offset) {
    if (!physicsbody::finite("impulse", impulse.x, impulse.y) || !physicsbody::finite("offset", offset.x, offset.y))
        return;
    cpBodyApplyImpulseAtLocalPoint(_cpBody, toCp(impulse), toCp(offset));
}
void PhysicsBody::applyTorque(float torque) {
    if (physicsbody::finite("torque", torque)) cpBodySetTorque(_cpBody, torque);
}
void PhysicsBody::setVelocity(const Vec2& velocity) {
    if (!physicsbody::finite("velocity", velocity.x, velocity.y)) return;
    if (cpBodyGetType(_cpBody) == CP_BODY_TYPE_STATIC) return;
    cpBodySetVelocity(_cpBody, toCp(velocity));
}
Vec2 PhysicsBody::getVelocity() { return toVec2(cpBodyGetVelocity(_cpBody)); }
void PhysicsBody::setAngularVelocity(float velocity) {
    if (!physicsbody::finite("angular velocity", velocity)) return;
    if (cpBodyGetType(_cpBody) == CP_BODY_TYPE_STATIC) return;
    cpBodySetAngularVelocity(_cpBody, velocity);
}
Vec2 PhysicsBody::getVelocityAtLocalPoint(const Vec2& point) {
    return toVec2(cpBodyGetVelocityAtLocalPoint(_cpBody, toCp(point)));
}
Vec2 PhysicsBody::getVelocityAtWorldPoint(const Vec2& point) {
    return toVec2(cpBodyGetVelocityAtWorldPoint(_cpBody, toCp(point)));
}
float PhysicsBody::getAngularVelocity() { return static_cast<float>(cpBodyGetAngularVelocity(_cpBody)); }
Vec2 PhysicsBody::world2Local(const Vec2& point) { return toVec2(cpBodyWorldToLocal(_cpBody, toCp(point))); }
Vec2 PhysicsBody::local2World(const Vec2& point) { return toVec2(cpBodyLocalToWorld(_cpBody, toCp(point))); }

// -------------------------------------------------- position and rotation

Vec2 PhysicsBody::getPosition() const { return toVec2(cpBodyGetPosition(_cpBody)) - _positionOffset; }

void PhysicsBody::setBodyPosition(float x, float y) {
    // The sum is tested, not its parts, as two finite floats can add up to infinity.
    if (!physicsbody::finite("position", x + _positionOffset.x, y + _positionOffset.y)) return;
    cpBodySetPosition(_cpBody, cpv(x + _positionOffset.x, y + _positionOffset.y));
}

void PhysicsBody::setPositionOffset(const Vec2& position) {
    if (_positionOffset.equals(position)) return;
    // Read while the old offset still applies, then written back under the new one: getPosition()
    // gives the same answer as before and the Chipmunk body moves by the difference.
    const Vec2 pos = getPosition();
    _positionOffset = position;
    setBodyPosition(pos.x, pos.y);
}

float PhysicsBody::getRotation() {
    const double angle = cpBodyGetAngle(_cpBody);
    // Chipmunk's angle is in radians counterclockwise, the engine's in degrees clockwise: pi/2
    // with no offset becomes -90. Converting only when the angle changed also returns the exact
    // float that setBodyRotation() stored, which syncFromNode() compares without a tolerance.
    if (angle != _recordedAngle) {
        _recordedAngle = angle;
        _recordedRotation = static_cast<float>(-angle * 180.0 / M_PI) - _rotationOffset;
    }
    return _recordedRotation;
}

void PhysicsBody::setBodyRotation(float rotation) {
    if (!physicsbody::finite("rotation", rotation + _rotationOffset)) return;
    _recordedRotation = rotation;
    // The inverse of the conversion in getRotation(). Both recorded values are set together, so
    // the next read finds the angle unchanged.
    _recordedAngle = -(static_cast<double>(rotation) + _rotationOffset) * M_PI / 180.0;
    cpBodySetAngle(_cpBody, _recordedAngle);
}

void PhysicsBody::setRotationOffset(float rotation) {
    // Differences of up to half a degree are ignored. The rotation is read before the offset
    // changes, as getRotation() subtracts the offset.
    if (std::fabs(_rotationOffset - rotation) > 0.5f) {
        const float rot = getRotation();
        _rotationOffset = rotation;
        setBodyRotation(rot);
    }
}

void PhysicsBody::setBodyScale(float scaleX, float scaleY) {
    for (PhysicsShape* shape : _shapes) {
        _area -= shape->getArea();
        // Each shape is taken out of the sums with its old values, scaled, then added with its new
        // ones. For a single shape whose mass goes from 4 to 16, the sum drops to the placeholder
        // 1 and then becomes 16. A mass or moment set by the user is left alone.
        if (!_massSetByUser) addMass(-shape->getMass());
        if (!_momentSetByUser) addMoment(-shape->getMoment());
        shape->applyScale(scaleX, scaleY);
        _area += shape->getArea();
        if (!_massSetByUser) addMass(shape->getMass());
        if (!_momentSetByUser) addMoment(shape->getMoment());
    }
}

void PhysicsBody::update(float) {}

void PhysicsBody::applyDamping(float delta) {
    // A resting body is skipped because Chipmunk wakes a body whose velocity is set.
    if (!_isDamping || !_dynamic || isResting()) return;
    // The factor is held between 0 and 1: a delta of 0.1 with damping 2 keeps 0.8 of the speed,
    // while damping 20 would give -1 and reverse the motion, so it stops the body instead.
    // Negative damping cannot speed it up.
    const cpFloat lin = std::max(0.0f, std::min(1.0f - delta * _linearDamping, 1.0f));
    const cpFloat ang = std::max(0.0f, std::min(1.0f - delta * _angularDamping, 1.0f));
    const cpVect v = cpBodyGetVelocity(_cpBody);
    cpBodySetVelocity(_cpBody, cpv(v.x * lin, v.y * lin));
    cpBodySetAngularVelocity(_cpBody, cpBodyGetAngularVelocity(_cpBody) * ang);
}

// ------------------------------------------------------ world membership

PhysicsWorld* PhysicsBody::worldOfOwner() const {
    Scene* scene = _owner ? _owner->getScene() : nullptr;
    return scene ? scene->getPhysicsWorld() : nullptr;
}

void PhysicsBody::setOwner(Node* owner) {
    // A body whose owner changes (or goes) leaves the world it is in: the
    // world's steps read the owner.
    if (owner != _owner && _world) _world->removeBody(this);
    Component::setOwner(owner);
}

void PhysicsBody::onAdd() {
    // A script may call the hook on a body that has no owner.
    if (!_owner) {
        log("PhysicsBody::onAdd: the body has no owner");
        return;
    }
    _owner->extras().physicsBody = this;
    const Size& size = _owner->getContentSize();
    _ownerCenterOffset = Vec3(size.width / 2, size.height / 2, 0);
    setRotationOffset(_owner->getRotation());
    // A node already in a scene with a physics world joins it now; otherwise onEnter() does so
    // later.
    if (PhysicsWorld* world = worldOfOwner()) world->attachBody(this);
}

void PhysicsBody::onEnter() {
    if (!_owner) return;
    if (PhysicsWorld* world = worldOfOwner()) world->attachBody(this);
}

void PhysicsBody::onExit() { removeFromWorld(); }

void PhysicsBody::removeFromWorld() {
    // The world the body is in comes first, because the owner may already belong to another scene
    // or to none.
    if (PhysicsWorld* world = _world ? _world : worldOfOwner()) world->removeBody(this);
}

void PhysicsBody::onRemove() {
    onExit();
    // Cleared only while it still names this body, so a body that has taken its place is not lost.
    if (_owner && _owner->_extras && _owner->_extras->physicsBody == this) _owner->_extras->physicsBody = nullptr;
}

// Only unlists the joint, without deleting it; a joint that is not listed is ignored.
void PhysicsBody::forgetJoint(PhysicsJoint* joint) {
    auto it = std::find(_joints.begin(), _joints.end(), joint);
    if (it != _joints.end()) _joints.erase(it);
}

// ------------------------------------------------------ synchronisation

void PhysicsBody::syncFromNode(const Mat4& parentToWorld, const Mat4& nodeToWorld, float scaleX, float scaleY,
                               float rotation) {
    if (!_owner) return;
    // Rescaling goes through all shapes and sums, so it runs only when the scale differs from the
    // last one applied.
    if (scaleX != _recordScaleX || scaleY != _recordScaleY) {
        _recordScaleX = scaleX;
        _recordScaleY = scaleY;
        setBodyScale(scaleX, scaleY);
    }
    if (rotation != _recordedRotation) setBodyRotation(rotation);
    Vec3 pos;
    // The body sits at the node's centre, wherever the anchor is; the w of 1 makes the transform
    // include the translation.
    nodeToWorld.transformVector(_ownerCenterOffset.x, _ownerCenterOffset.y, _ownerCenterOffset.z, 1.0f, &pos);
    setBodyPosition(pos.x, pos.y);
    _recordPosX = pos.x;
    _recordPosY = pos.y;
    // With a centred anchor the node's position is its centre and no offset is needed. Otherwise
    // the distance is kept in the parent's space: an unscaled, unrotated 100 x 40 node with anchor
    // (0, 0) at (200, 100) has its centre at (250, 120), so _offset is (50, 20).
    if (!_owner->getAnchorPoint().equals(Vec2(0.5f, 0.5f))) {
        Vec3 local;
        parentToWorld.getInversed().transformVector(pos.x, pos.y, pos.z, 1.0f, &local);
        _offset = Vec2(local.x - _owner->getPosition().x, local.y - _owner->getPosition().y);
    }
}

void PhysicsBody::syncToNode(const Mat4& parentToWorld, float parentRotation) {
    if (!_owner) return;
    const Vec2 p = getPosition();
    // The node's position is written only if the body has moved since syncFromNode() recorded it,
    // which spares a still node the rounding of a trip through the inverse matrix. In the example
    // there, a centre that falls to (250, 110) puts the node at (200, 90).
    if (p.x != _recordPosX || p.y != _recordPosY) {
        Vec3 local;
        parentToWorld.getInversed().transformVector(p.x, p.y, 0.0f, 1.0f, &local);
        _owner->setPosition(Vec2(local.x - _offset.x, local.y - _offset.y));
    }
    // The body's rotation is in world terms and the node's is relative to its parent: 50 degrees
    // under a parent turned by 20 gives 30.
    _owner->setRotation(getRotation() - parentRotation);
}

}  // namespace cairn
