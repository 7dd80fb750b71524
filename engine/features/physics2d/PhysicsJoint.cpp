/*
 * Wraps Chipmunk constraints as joints between two bodies and builds them late. construct
 * registers the joint with both bodies and stores its values; the constraints are made when
 * prepareConstraints first succeeds with a world set, through buildConstraints and the kind's
 * createConstraints, which hands each one to adopt. From then on the constraint holds the live
 * values, and setters write both it and the stored field. The base class applies the shared force
 * limit and error bias, puts the constraints into the space and frees them in its destructor.
 */
#include "physics2d/PhysicsJoint.h"

#include <chipmunk.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <typeinfo>

#include "base/Log.h"
#include "core/ScriptSupport.h"
#include "physics2d/PhysicsBody.h"
#include "physics2d/PhysicsHelper.h"
#include "physics2d/PhysicsWorld.h"
#include "scene2d/Node.h"

namespace cairn {

using physics::toCp;
using physics::toVec2;

namespace physicsjoint {

// 0.85 to the 60th power: the error left after a second at 60 steps.
constexpr float kErrorBias = 5.822859e-5f;

// Checks the bodies and registers the joint, or deletes it and returns null. It runs before the
// kind's values are stored, so the expressions that follow it in a construct may use both bodies
// freely.
template <class J>
J* finish(J* joint, PhysicsBody* a, PhysicsBody* b) {
    if (!joint) return nullptr;
    if (!a || !b) {
        log("PhysicsJoint: a joint needs two bodies");
        delete joint;
        return nullptr;
    }
    // Chipmunk links a constraint into each body's list; one body twice
    // corrupts that list when the constraint leaves the space.
    if (a == b) {
        log("PhysicsJoint: a joint needs two different bodies");
        delete joint;
        return nullptr;
    }
    joint->init(a, b);
    return joint;
}

// World distance between an anchor local to a and one local to b, as the bodies stand now. Anchors
// that land on (0, 0) and (30, 40) give 50.
float anchorDistance(PhysicsBody* a, const Vec2& anchr1, PhysicsBody* b, const Vec2& anchr2) {
    return a->local2World(anchr1).getDistance(b->local2World(anchr2));
}

}  // namespace physicsjoint

PhysicsJoint::~PhysicsJoint() {
    // Scripts may still hold the joint's userdata: a call on it must fail
    // cleanly, not reach freed memory.
    ScriptEngineManager::plainObjectDestroyed(this, typeid(PhysicsJoint).name());
    for (cpConstraint* c : _cpConstraints) {
        // A joint deleted by its caller may still have its constraints in a
        // space; Chipmunk would keep stepping freed memory.
        if (cpSpace* space = cpConstraintGetSpace(c)) {
            if (!cpSpaceIsLocked(space)) cpSpaceRemoveConstraint(space, c);
        }
        // Each constraint in the list came in through adopt and is freed here, whether or not it
        // ever reached a space.
        cpConstraintFree(c);
    }
}

// Puts the joint into both bodies' lists, so each body can find the joints that hold it.
bool PhysicsJoint::init(PhysicsBody* a, PhysicsBody* b) {
    _bodyA = a;
    _bodyB = b;
    a->_joints.push_back(this);
    if (b != a) b->_joints.push_back(this);
    return true;
}

// Takes ownership of a new constraint. A null one is refused with false, which lets
// createConstraints pass a failed creation straight on to its caller.
bool PhysicsJoint::adopt(cpConstraint* constraint) {
    if (!constraint) return false;
    _cpConstraints.push_back(constraint);
    return true;
}

// Creates the constraints once. A failure leaves _initDirty set, so the next call tries again;
// after success, later calls only report whether there are any.
bool PhysicsJoint::buildConstraints() {
    if (!_initDirty) return !_cpConstraints.empty();
    if (!_bodyA || !_bodyB || !createConstraints()) return false;
    // Settings made before the constraints existed reach them here. The loop matters for kinds
    // with more than one, such as the fixed joint with its pivot and gear.
    for (cpConstraint* c : _cpConstraints) {
        cpConstraintSetMaxForce(c, _maxForce);
        cpConstraintSetErrorBias(c, physicsjoint::kErrorBias);
    }
    _initDirty = false;
    return true;
}

// Needs _world set first, and must run outside a simulation step, since Chipmunk refuses new
// constraints while the space is locked.
bool PhysicsJoint::prepareConstraints() {
    if (!_world) return false;
    cpSpace* space = _world->getSpace();
    if (!buildConstraints()) return false;
    for (cpConstraint* c : _cpConstraints) {
        // Chipmunk asserts when a constraint is added twice, so those already in the space are
        // skipped and the method can be called repeatedly.
        if (!cpSpaceContainsConstraint(space, c)) cpSpaceAddConstraint(space, c);
    }
    return true;
}

void PhysicsJoint::setEnable(bool enable) {
    // Without this check, enabling an enabled joint would add it to the world a second time.
    // Without a world, only the flag changes.
    if (enable == _enable) return;
    _enable = enable;
    if (_world) {
        if (enable)
            _world->addJoint(this);
        else
            _world->removeJoint(this, false);
    }
}

// Leaves _enable as it is, unlike setEnable(false), and does nothing for a joint that is in no
// world.
void PhysicsJoint::removeFormWorld() {
    if (_world) _world->removeJoint(this, false);
}

void PhysicsJoint::setMaxForce(float force) {
    // Written as a negated comparison so that NaN is refused as well as negative numbers; infinity
    // passes. Chipmunk asserts on a negative force.
    if (!(force >= 0)) {
        log("PhysicsJoint: maximum force %g refused, it must be zero or more", static_cast<double>(force));
        return;
    }
    _maxForce = force;
    // Constraints made later get the stored value from buildConstraints.
    for (cpConstraint* c : _cpConstraints) cpConstraintSetMaxForce(c, force);
}

// The kinds below share one pattern: construct stores the values; each
// accessor reads the constraint once it exists and the stored value before.

#define CAIRN_JOINT_CONSTRUCT(Kind, ...)                    \
    auto* joint = new (std::nothrow) Kind();                \
    if (!physicsjoint::finish(joint, a, b)) return nullptr; \
    __VA_ARGS__;                                            \
    return joint

// ------------------------------------------------------------------ fixed

PhysicsJointFixed* PhysicsJointFixed::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr) {
    CAIRN_JOINT_CONSTRUCT(PhysicsJointFixed, joint->_anchr = anchr);
}

// Brings both bodies to one anchor, pins them there with a pivot and locks their relative angle
// with a gear.
bool PhysicsJointFixed::createConstraints() {
    // The bodies move with their nodes now, not at the next synchronisation:
    // the pivot's anchors are taken from where the bodies are.
    for (PhysicsBody* body : {_bodyA, _bodyB}) {
        // A body without a node keeps its position. For the others the body goes to the owner's
        // centre offset converted to world space, so that node and body agree.
        Node* node = body->getNode();
        if (!node) continue;
        node->setPosition(_anchr);
        const Vec2 centre = node->convertToWorldSpace(Vec2(body->_ownerCenterOffset.x, body->_ownerCenterOffset.y));
        body->setBodyPosition(centre.x, centre.y);
    }
    cpBody* a = _bodyA->getCPBody();
    cpBody* b = _bodyB->getCPBody();
    // cpPivotJointNew takes one world point and works out each body's local anchor from its
    // current position, so the moves above have to come first.
    if (!adopt(cpPivotJointNew(a, b, toCp(_anchr)))) return false;
    // Phase 0 and ratio 1 ask for equal angles: with a at 0.5 radians, b is driven to 0.5 as well.
    if (!adopt(cpGearJointNew(a, b, 0, 1))) return false;
    // The two bodies now share one spot, where collisions between them would work against the
    // pivot. This overrides a value set before the constraints were built.
    _collisionEnable = false;
    return true;
}

// -------------------------------------------------------------------- pin

PhysicsJointPin* PhysicsJointPin::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& pivot) {
    // The pivot is a world point kept in _anchr1; _anchr2 is not used in this form.
    CAIRN_JOINT_CONSTRUCT(PhysicsJointPin, joint->_anchr1 = pivot);
}

// Here the anchors are local to their own bodies, and the joint pulls the bodies until the two
// points meet.
PhysicsJointPin* PhysicsJointPin::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2) {
    CAIRN_JOINT_CONSTRUCT(PhysicsJointPin, joint->_useSpecificAnchr = true; joint->_anchr1 = anchr1;
                          joint->_anchr2 = anchr2);
}

bool PhysicsJointPin::createConstraints() {
    cpBody* a = _bodyA->getCPBody();
    cpBody* b = _bodyB->getCPBody();
    // In the single-pivot form the local anchors come from where the bodies are at this moment,
    // not at construct. With the pivot at (100, 50), an unrotated body at (90, 50) gets the anchor
    // (10, 0).
    return adopt(_useSpecificAnchr ? cpPivotJointNew2(a, b, toCp(_anchr1), toCp(_anchr2))
                                   : cpPivotJointNew(a, b, toCp(_anchr1)));
}

// ------------------------------------------------------------------ limit

PhysicsJointLimit* PhysicsJointLimit::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                                const Vec2& anchr2) {
    // Acts like a rope as long as the present gap: the anchors may come together but not move
    // further apart. The distance is measured once, here, so moving the bodies before the
    // constraint is built doesn't change it.
    CAIRN_JOINT_CONSTRUCT(PhysicsJointLimit, joint->_anchr1 = anchr1; joint->_anchr2 = anchr2; joint->_min = 0;
                          joint->_max = physicsjoint::anchorDistance(a, anchr1, b, anchr2));
}

// Lets the distance between the two local anchors vary freely from min to max.
PhysicsJointLimit* PhysicsJointLimit::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2,
                                                float min, float max) {
    CAIRN_JOINT_CONSTRUCT(PhysicsJointLimit, joint->_anchr1 = anchr1; joint->_anchr2 = anchr2; joint->_min = min;
                          joint->_max = max);
}

bool PhysicsJointLimit::createConstraints() {
    return adopt(cpSlideJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), toCp(_anchr1), toCp(_anchr2), _min, _max));
}

Vec2 PhysicsJointLimit::getAnchr1() const { return first() ? toVec2(cpSlideJointGetAnchorA(first())) : _anchr1; }
void PhysicsJointLimit::setAnchr1(const Vec2& anchr) {
    _anchr1 = anchr;
    if (first()) cpSlideJointSetAnchorA(first(), toCp(anchr));
}
Vec2 PhysicsJointLimit::getAnchr2() const { return first() ? toVec2(cpSlideJointGetAnchorB(first())) : _anchr2; }
void PhysicsJointLimit::setAnchr2(const Vec2& anchr) {
    _anchr2 = anchr;
    if (first()) cpSlideJointSetAnchorB(first(), toCp(anchr));
}
float PhysicsJointLimit::getMin() const { return first() ? static_cast<float>(cpSlideJointGetMin(first())) : _min; }
void PhysicsJointLimit::setMin(float min) {
    _min = min;
    if (first()) cpSlideJointSetMin(first(), min);
}
float PhysicsJointLimit::getMax() const { return first() ? static_cast<float>(cpSlideJointGetMax(first())) : _max; }
void PhysicsJointLimit::setMax(float max) {
    _max = max;
    if (first()) cpSlideJointSetMax(first(), max);
}

// --------------------------------------------------------------- distance

PhysicsJointDistance* PhysicsJointDistance::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                                      const Vec2& anchr2) {
    CAIRN_JOINT_CONSTRUCT(PhysicsJointDistance, joint->_anchr1 = anchr1; joint->_anchr2 = anchr2);
}

// cpPinJointNew takes the current anchor distance as its length, so an explicit one can only be
// applied afterwards. With anchors 50 apart and a distance of 30 set earlier, the pin is made at
// 50 and then changed to 30.
bool PhysicsJointDistance::createConstraints() {
    if (!adopt(cpPinJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), toCp(_anchr1), toCp(_anchr2)))) return false;
    if (_distanceSet) cpPinJointSetDist(first(), _distance);
    return true;
}

// Until a distance is set or the constraint exists, this is measured afresh on each call and
// follows the bodies.
float PhysicsJointDistance::getDistance() const {
    if (first()) return static_cast<float>(cpPinJointGetDist(first()));
    return _distanceSet ? _distance : physicsjoint::anchorDistance(_bodyA, _anchr1, _bodyB, _anchr2);
}
void PhysicsJointDistance::setDistance(float distance) {
    _distance = distance;
    // A separate flag, so that every number, zero included, can be set on purpose.
    _distanceSet = true;
    if (first()) cpPinJointSetDist(first(), distance);
}

// ----------------------------------------------------------------- spring

PhysicsJointSpring* PhysicsJointSpring::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                                  const Vec2& anchr2, float stiffness, float damping) {
    CAIRN_JOINT_CONSTRUCT(PhysicsJointSpring, joint->_anchr1 = anchr1; joint->_anchr2 = anchr2;
                          joint->_stiffness = stiffness; joint->_damping = damping);
}

bool PhysicsJointSpring::createConstraints() {
    // No constraint exists yet, so this gives the length that was set or else the present anchor
    // distance. In the second case the spring starts at rest and exerts no pull.
    const float rest = getRestLength();
    return adopt(cpDampedSpringNew(_bodyA->getCPBody(), _bodyB->getCPBody(), toCp(_anchr1), toCp(_anchr2), rest,
                                   _stiffness, _damping));
}

Vec2 PhysicsJointSpring::getAnchr1() const { return first() ? toVec2(cpDampedSpringGetAnchorA(first())) : _anchr1; }
void PhysicsJointSpring::setAnchr1(const Vec2& anchr) {
    _anchr1 = anchr;
    if (first()) cpDampedSpringSetAnchorA(first(), toCp(anchr));
}
Vec2 PhysicsJointSpring::getAnchr2() const { return first() ? toVec2(cpDampedSpringGetAnchorB(first())) : _anchr2; }
void PhysicsJointSpring::setAnchr2(const Vec2& anchr) {
    _anchr2 = anchr;
    if (first()) cpDampedSpringSetAnchorB(first(), toCp(anchr));
}
float PhysicsJointSpring::getRestLength() const {
    if (first()) return static_cast<float>(cpDampedSpringGetRestLength(first()));
    return _restLengthSet ? _restLength : physicsjoint::anchorDistance(_bodyA, _anchr1, _bodyB, _anchr2);
}
// Fixes the length; from now on the anchor distance is no longer used as the default.
void PhysicsJointSpring::setRestLength(float restLength) {
    _restLength = restLength;
    _restLengthSet = true;
    if (first()) cpDampedSpringSetRestLength(first(), restLength);
}
float PhysicsJointSpring::getStiffness() const {
    return first() ? static_cast<float>(cpDampedSpringGetStiffness(first())) : _stiffness;
}
void PhysicsJointSpring::setStiffness(float stiffness) {
    _stiffness = stiffness;
    if (first()) cpDampedSpringSetStiffness(first(), stiffness);
}
float PhysicsJointSpring::getDamping() const {
    return first() ? static_cast<float>(cpDampedSpringGetDamping(first())) : _damping;
}
void PhysicsJointSpring::setDamping(float damping) {
    _damping = damping;
    if (first()) cpDampedSpringSetDamping(first(), damping);
}

// ----------------------------------------------------------------- groove

PhysicsJointGroove* PhysicsJointGroove::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& grooveA,
                                                  const Vec2& grooveB, const Vec2& anchr2) {
    CAIRN_JOINT_CONSTRUCT(PhysicsJointGroove, joint->_grooveA = grooveA; joint->_grooveB = grooveB;
                          joint->_anchr2 = anchr2);
}

// The groove's two ends are local to body a and the anchor to body b; b's anchor slides along the
// segment between them.
bool PhysicsJointGroove::createConstraints() {
    return adopt(
        cpGrooveJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), toCp(_grooveA), toCp(_grooveB), toCp(_anchr2)));
}

Vec2 PhysicsJointGroove::getGrooveA() const { return first() ? toVec2(cpGrooveJointGetGrooveA(first())) : _grooveA; }
// Chipmunk recomputes the groove's direction from both ends on each change, so moving the whole
// groove takes a call here and one to setGrooveB, with a mixed groove in between.
void PhysicsJointGroove::setGrooveA(const Vec2& groove) {
    _grooveA = groove;
    if (first()) cpGrooveJointSetGrooveA(first(), toCp(groove));
}
Vec2 PhysicsJointGroove::getGrooveB() const { return first() ? toVec2(cpGrooveJointGetGrooveB(first())) : _grooveB; }
void PhysicsJointGroove::setGrooveB(const Vec2& groove) {
    _grooveB = groove;
    if (first()) cpGrooveJointSetGrooveB(first(), toCp(groove));
}
Vec2 PhysicsJointGroove::getAnchr2() const { return first() ? toVec2(cpGrooveJointGetAnchorB(first())) : _anchr2; }
void PhysicsJointGroove::setAnchr2(const Vec2& anchr) {
    _anchr2 = anchr;
    if (first()) cpGrooveJointSetAnchorB(first(), toCp(anchr));
}

// ---------------------------------------------------------- rotary spring

PhysicsJointRotarySpring* PhysicsJointRotarySpring::construct(PhysicsBody* a, PhysicsBody* b, float stiffness,
                                                              float damping) {
    CAIRN_JOINT_CONSTRUCT(PhysicsJointRotarySpring, joint->_stiffness = stiffness; joint->_damping = damping);
}

// The rest angle is settled here at the latest. Unless one was set, it is the bodies' present
// difference, so the spring starts without torque.
bool PhysicsJointRotarySpring::createConstraints() {
    return adopt(
        cpDampedRotarySpringNew(_bodyA->getCPBody(), _bodyB->getCPBody(), getRestAngle(), _stiffness, _damping));
}

float PhysicsJointRotarySpring::getRestAngle() const {
    if (first()) return static_cast<float>(cpDampedRotarySpringGetRestAngle(first()));
    if (_restAngleSet) return _restAngle;
    // Body rotations are clockwise degrees, Chipmunk's angles counter-
    // clockwise radians, and its spring measures angle A minus angle B: the
    // clockwise difference B - A is that, once in radians.
    const float degrees = _bodyB->getRotation() - _bodyA->getRotation();
    // With a at 10 degrees and b at 55, the difference is 45 and the result about 0.785. Chipmunk
    // sees the angles as -10 and -55, and A minus B is again 45.
    return static_cast<float>(degrees * M_PI / 180.0);
}
// Takes radians in Chipmunk's sense, angle A minus angle B, and passes them on unconverted, unlike
// the degrees of the bodies' getRotation.
void PhysicsJointRotarySpring::setRestAngle(float restAngle) {
    _restAngle = restAngle;
    _restAngleSet = true;
    if (first()) cpDampedRotarySpringSetRestAngle(first(), restAngle);
}
float PhysicsJointRotarySpring::getStiffness() const {
    return first() ? static_cast<float>(cpDampedRotarySpringGetStiffness(first())) : _stiffness;
}
void PhysicsJointRotarySpring::setStiffness(float stiffness) {
    _stiffness = stiffness;
    if (first()) cpDampedRotarySpringSetStiffness(first(), stiffness);
}
float PhysicsJointRotarySpring::getDamping() const {
    return first() ? static_cast<float>(cpDampedRotarySpringGetDamping(first())) : _damping;
}
void PhysicsJointRotarySpring::setDamping(float damping) {
    _damping = damping;
    if (first()) cpDampedRotarySpringSetDamping(first(), damping);
}

// ----------------------------------------------------------- rotary limit

PhysicsJointRotaryLimit* PhysicsJointRotaryLimit::construct(PhysicsBody* a, PhysicsBody* b, float min, float max) {
    CAIRN_JOINT_CONSTRUCT(PhysicsJointRotaryLimit, joint->_min = min; joint->_max = max);
}

// Equal limits of zero leave no play: the bodies are held at the same angle.
PhysicsJointRotaryLimit* PhysicsJointRotaryLimit::construct(PhysicsBody* a, PhysicsBody* b) {
    return construct(a, b, 0, 0);
}

bool PhysicsJointRotaryLimit::createConstraints() {
    return adopt(cpRotaryLimitJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), _min, _max));
}

float PhysicsJointRotaryLimit::getMin() const {
    return first() ? static_cast<float>(cpRotaryLimitJointGetMin(first())) : _min;
}
void PhysicsJointRotaryLimit::setMin(float min) {
    _min = min;
    if (first()) cpRotaryLimitJointSetMin(first(), min);
}
float PhysicsJointRotaryLimit::getMax() const {
    return first() ? static_cast<float>(cpRotaryLimitJointGetMax(first())) : _max;
}
void PhysicsJointRotaryLimit::setMax(float max) {
    _max = max;
    if (first()) cpRotaryLimitJointSetMax(first(), max);
}

// ---------------------------------------------------------------- ratchet

PhysicsJointRatchet* PhysicsJointRatchet::construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratchet) {
    CAIRN_JOINT_CONSTRUCT(PhysicsJointRatchet, joint->_phase = phase; joint->_ratchet = ratchet);
}

// Chipmunk starts the ratchet at the bodies' current angle difference, so an angle set earlier has
// to be written after creation.
bool PhysicsJointRatchet::createConstraints() {
    if (!adopt(cpRatchetJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), _phase, _ratchet))) return false;
    if (_angleSet) cpRatchetJointSetAngle(first(), _angle);
    return true;
}

// Chipmunk moves this angle on as the ratchet clicks, so _angle goes stale once the constraint
// exists. With ratchet 0.5, phase 0 and a difference of 1.3, it settles at 1.0, the last click
// passed.
float PhysicsJointRatchet::getAngle() const {
    if (first()) return static_cast<float>(cpRatchetJointGetAngle(first()));
    if (_angleSet) return _angle;
    // The same b minus a, in radians, that Chipmunk will start from: b at 1.0 and a at 0.25 give
    // 0.75.
    return static_cast<float>(cpBodyGetAngle(_bodyB->getCPBody()) - cpBodyGetAngle(_bodyA->getCPBody()));
}
void PhysicsJointRatchet::setAngle(float angle) {
    _angle = angle;
    _angleSet = true;
    if (first()) cpRatchetJointSetAngle(first(), angle);
}
float PhysicsJointRatchet::getPhase() const {
    return first() ? static_cast<float>(cpRatchetJointGetPhase(first())) : _phase;
}
void PhysicsJointRatchet::setPhase(float phase) {
    _phase = phase;
    if (first()) cpRatchetJointSetPhase(first(), phase);
}
float PhysicsJointRatchet::getRatchet() const {
    return first() ? static_cast<float>(cpRatchetJointGetRatchet(first())) : _ratchet;
}
// The size is the angle between clicks in radians, and its sign selects the direction in which the
// bodies can turn freely.
void PhysicsJointRatchet::setRatchet(float ratchet) {
    _ratchet = ratchet;
    if (first()) cpRatchetJointSetRatchet(first(), ratchet);
}

// ------------------------------------------------------------------- gear

PhysicsJointGear* PhysicsJointGear::construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratio) {
    CAIRN_JOINT_CONSTRUCT(PhysicsJointGear, joint->_phase = phase; joint->_ratio = ratio);
}

// The gear holds b's angle times the ratio, minus a's angle, at the phase. With ratio 2 and phase
// 0, a turn of 1 radian by a goes with 0.5 by b.
bool PhysicsJointGear::createConstraints() {
    return adopt(cpGearJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), _phase, _ratio));
}

float PhysicsJointGear::getPhase() const { return first() ? static_cast<float>(cpGearJointGetPhase(first())) : _phase; }
void PhysicsJointGear::setPhase(float phase) {
    _phase = phase;
    if (first()) cpGearJointSetPhase(first(), phase);
}
float PhysicsJointGear::getRatio() const { return first() ? static_cast<float>(cpGearJointGetRatio(first())) : _ratio; }
void PhysicsJointGear::setRatio(float ratio) {
    _ratio = ratio;
    if (first()) cpGearJointSetRatio(first(), ratio);
}

// ------------------------------------------------------------------ motor

PhysicsJointMotor* PhysicsJointMotor::construct(PhysicsBody* a, PhysicsBody* b, float rate) {
    CAIRN_JOINT_CONSTRUCT(PhysicsJointMotor, joint->_rate = rate);
}

// The rate is a's angular velocity minus b's, in radians per second: at 2, with b held still, a is
// driven to 2. How hard the motor may push is bounded by setMaxForce.
bool PhysicsJointMotor::createConstraints() {
    return adopt(cpSimpleMotorNew(_bodyA->getCPBody(), _bodyB->getCPBody(), _rate));
}

float PhysicsJointMotor::getRate() const { return first() ? static_cast<float>(cpSimpleMotorGetRate(first())) : _rate; }
void PhysicsJointMotor::setRate(float rate) {
    _rate = rate;
    if (first()) cpSimpleMotorSetRate(first(), rate);
}

#undef CAIRN_JOINT_CONSTRUCT

}  // namespace cairn
