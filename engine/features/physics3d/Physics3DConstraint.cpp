/*
 * Wraps Bullet's joints between rigid bodies in reference-counted objects. Each create function
 * checks the bodies, builds the Bullet constraint and hands it to the shared base class through
 * adopt, which also retains the bodies. From then on the methods of a wrapper cast the base's
 * constraint pointer back to the Bullet type and forward the call, converting vectors and matrices
 * on the way. They do not test that pointer, so a wrapper is usable only after a successful create
 * or init. The destructor undoes all this in a fixed order: world, Bullet constraint, bodies.
 */
#include "physics3d/Physics3DConstraint.h"

#include <btBulletDynamicsCommon.h>

#include <new>

#include "base/Log.h"
#include "physics3d/Physics3DObject.h"
#include "physics3d/Physics3DShape.h"
#include "physics3d/Physics3DWorld.h"

namespace cairn {

namespace {
// Common path of the create functions: allocate an empty wrapper, let the build function fill it,
// and return it autoreleased, so a caller who wants to keep it must retain it. If allocation or
// build fails the result is null.
template <typename T, typename Build>
T* physics3dConstraintCreate(Build&& build) {
    auto* constraint = new (std::nothrow) T();
    if (constraint && build(constraint)) {
        constraint->autorelease();
        return constraint;
    }
    // Works for both failures: deleting null does nothing, and a wrapper that was never filled has
    // no constraint or bodies to give back.
    delete constraint;
    return nullptr;
}
}  // namespace

Physics3DConstraint::~Physics3DConstraint() {
    // Bullet must not step a constraint that is gone.
    if (_physicsWorld) _physicsWorld->forgetConstraint(this);
    // Goes before the bodies are released, because the Bullet constraint holds references to their
    // Bullet bodies and must not outlive them.
    delete _constraint;
    if (_bodyA) _bodyA->release();
    if (_bodyB) _bodyB->release();
}

// Has to pass before a body is dereferenced for a Bullet constructor, which takes references and
// cannot accept null. A failure is logged under the name given in the second argument.
bool Physics3DConstraint::usable(Physics3DRigidBody* body, const char* what) {
    if (body && body->getRigidBody()) return true;
    log("%s: a constraint needs rigid bodies with Bullet bodies", what);
    return false;
}

// Takes ownership of the Bullet constraint, which the destructor deletes. The old pointer is
// overwritten without being deleted, so the wrapper must still be empty: the init methods test for
// that, and the other create functions pass a fresh wrapper. Either body may be null for a joint
// that ties one body to the world.
void Physics3DConstraint::adopt(btTypedConstraint* constraint, ConstraintType type, Physics3DRigidBody* bodyA,
                                Physics3DRigidBody* bodyB) {
    _constraint = constraint;
    _type = type;
    // Both new bodies are retained before the old ones are released, so a body that appears on
    // both sides is never dropped to zero in between.
    if (bodyA) bodyA->retain();
    if (bodyB) bodyB->retain();
    if (_bodyA) _bodyA->release();
    if (_bodyB) _bodyB->release();
    _bodyA = bodyA;
    _bodyB = bodyB;
}

float Physics3DConstraint::getBreakingImpulse() const { return _constraint->getBreakingImpulseThreshold(); }
// When the impulse on the joint reaches this threshold during a step, Bullet disables the
// constraint rather than deleting it. It then reads as not enabled, and setEnabled(true) puts it
// back to work.
void Physics3DConstraint::setBreakingImpulse(float impulse) { _constraint->setBreakingImpulseThreshold(impulse); }
bool Physics3DConstraint::isEnabled() const { return _constraint->isEnabled(); }
void Physics3DConstraint::setEnabled(bool enabled) { _constraint->setEnabled(enabled); }
int Physics3DConstraint::getOverrideNumSolverIterations() const {
    return _constraint->getOverrideNumSolverIterations();
}
// In Bullet, -1 means that the joint uses the world's ordinary number of solver iterations.
void Physics3DConstraint::setOverrideNumSolverIterations(int n) { _constraint->setOverrideNumSolverIterations(n); }

// ---- point to point

Physics3DPointToPointConstraint* Physics3DPointToPointConstraint::create(Physics3DRigidBody* rbA, const Vec3& pivotA) {
    return physics3dConstraintCreate<Physics3DPointToPointConstraint>(
        [&](Physics3DPointToPointConstraint* c) { return c->init(rbA, pivotA); });
}

Physics3DPointToPointConstraint* Physics3DPointToPointConstraint::create(Physics3DRigidBody* rbA,
                                                                         Physics3DRigidBody* rbB, const Vec3& pivotA,
                                                                         const Vec3& pivotB) {
    return physics3dConstraintCreate<Physics3DPointToPointConstraint>(
        [&](Physics3DPointToPointConstraint* c) { return c->init(rbA, rbB, pivotA, pivotB); });
}

// Pins one body to a fixed point of the world. Bullet works that point out from the body's pose at
// this moment, so place the body first: a body at (0,5,0), unrotated, with pivot (0,1,0) is pinned
// at (0,6,0).
bool Physics3DPointToPointConstraint::init(Physics3DRigidBody* rbA, const Vec3& pivotA) {
    // A second init on the same wrapper is refused, since adopt would lose the first Bullet
    // constraint.
    if (_constraint || !usable(rbA, "Physics3DPointToPointConstraint")) return false;
    adopt(new btPoint2PointConstraint(*rbA->getRigidBody(), toBtVector3(pivotA)), ConstraintType::POINT_TO_POINT, rbA,
          nullptr);
    return true;
}

// Each pivot is given in the local space of its own body, and the solver pulls the two points
// together. With pivots (1,0,0) and (-1,0,0), two unrotated bodies come to rest with centres 2
// apart along x.
bool Physics3DPointToPointConstraint::init(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Vec3& pivotA,
                                           const Vec3& pivotB) {
    // The tests stop at the first failure, so if both bodies are unusable only the first is
    // logged.
    if (_constraint || !usable(rbA, "Physics3DPointToPointConstraint") ||
        !usable(rbB, "Physics3DPointToPointConstraint"))
        return false;
    adopt(new btPoint2PointConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(), toBtVector3(pivotA),
                                      toBtVector3(pivotB)),
          ConstraintType::POINT_TO_POINT, rbA, rbB);
    return true;
}

// The cast is valid because both init methods of this class store this very Bullet type. The macro
// is undefined after its section, so it cannot be used on another kind of joint by accident.
#define CAIRN_P2P static_cast<btPoint2PointConstraint*>(_constraint)
void Physics3DPointToPointConstraint::setPivotPointInA(const Vec3& p) { CAIRN_P2P->setPivotA(toBtVector3(p)); }
// For a joint with one body, the second pivot belongs to Bullet's fixed body and is therefore a
// point in world space; moving it drags the pinned body along.
void Physics3DPointToPointConstraint::setPivotPointInB(const Vec3& p) { CAIRN_P2P->setPivotB(toBtVector3(p)); }
Vec3 Physics3DPointToPointConstraint::getPivotPointInA() const { return toVec3(CAIRN_P2P->getPivotInA()); }
Vec3 Physics3DPointToPointConstraint::getPivotPointInB() const { return toVec3(CAIRN_P2P->getPivotInB()); }
#undef CAIRN_P2P

// ---- hinge

Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, const Mat4& rbAFrame,
                                                           bool useReferenceFrameA) {
    // With one body the other side of the hinge is the world, fixed at the pose the body has now.
    // Bullet turns the hinge about the z axis of the given frame.
    return physics3dConstraintCreate<Physics3DHingeConstraint>([&](Physics3DHingeConstraint* c) {
        if (!usable(rbA, "Physics3DHingeConstraint")) return false;
        c->adopt(new btHingeConstraint(*rbA->getRigidBody(), toBtTransform(rbAFrame), useReferenceFrameA),
                 ConstraintType::HINGE, rbA, nullptr);
        return true;
    });
}

Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, const Vec3& pivotInA,
                                                           const Vec3& axisInA, bool useReferenceFrameA) {
    // The same joint described by a point and an axis, both in the body's local space; Bullet
    // derives the frame from them.
    return physics3dConstraintCreate<Physics3DHingeConstraint>([&](Physics3DHingeConstraint* c) {
        if (!usable(rbA, "Physics3DHingeConstraint")) return false;
        c->adopt(new btHingeConstraint(*rbA->getRigidBody(), toBtVector3(pivotInA), toBtVector3(axisInA),
                                       useReferenceFrameA),
                 ConstraintType::HINGE, rbA, nullptr);
        return true;
    });
}

Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                           const Vec3& pivotInA, const Vec3& pivotInB, Vec3& axisInA,
                                                           Vec3& axisInB, bool useReferenceFrameA) {
    // Pivot and axis are given once per body, each in that body's own space, and should describe
    // the same line in the world when the bodies are in their starting pose.
    return physics3dConstraintCreate<Physics3DHingeConstraint>([&](Physics3DHingeConstraint* c) {
        if (!usable(rbA, "Physics3DHingeConstraint") || !usable(rbB, "Physics3DHingeConstraint")) return false;
        // Bullet gets local copies, so the caller's vectors stay as they are although the
        // parameters are not const.
        btVector3 axisA = toBtVector3(axisInA), axisB = toBtVector3(axisInB);
        c->adopt(new btHingeConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(), toBtVector3(pivotInA),
                                       toBtVector3(pivotInB), axisA, axisB, useReferenceFrameA),
                 ConstraintType::HINGE, rbA, rbB);
        return true;
    });
}

Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                           const Mat4& rbAFrame, const Mat4& rbBFrame,
                                                           bool useReferenceFrameA) {
    // Full control over both sides: the z axis of each frame is the hinge axis, and the x and y
    // axes decide where the angle is zero.
    return physics3dConstraintCreate<Physics3DHingeConstraint>([&](Physics3DHingeConstraint* c) {
        if (!usable(rbA, "Physics3DHingeConstraint") || !usable(rbB, "Physics3DHingeConstraint")) return false;
        c->adopt(new btHingeConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(), toBtTransform(rbAFrame),
                                       toBtTransform(rbBFrame), useReferenceFrameA),
                 ConstraintType::HINGE, rbA, rbB);
        return true;
    });
}

#define CAIRN_HINGE static_cast<btHingeConstraint*>(_constraint)
Mat4 Physics3DHingeConstraint::getFrameOffsetA() const { return toMat4(CAIRN_HINGE->getFrameOffsetA()); }
Mat4 Physics3DHingeConstraint::getFrameOffsetB() const { return toMat4(CAIRN_HINGE->getFrameOffsetB()); }
Mat4 Physics3DHingeConstraint::getAFrame() const { return toMat4(CAIRN_HINGE->getAFrame()); }
Mat4 Physics3DHingeConstraint::getBFrame() const { return toMat4(CAIRN_HINGE->getBFrame()); }
// Moves the joint on both bodies at once; the frames are relative to the bodies and not to the
// world.
void Physics3DHingeConstraint::setFrames(const Mat4& a, const Mat4& b) {
    CAIRN_HINGE->setFrames(toBtTransform(a), toBtTransform(b));
}
// When on, the hinge keeps the axes aligned but no longer holds the two pivots together.
void Physics3DHingeConstraint::setAngularOnly(bool on) { CAIRN_HINGE->setAngularOnly(on); }
bool Physics3DHingeConstraint::getAngularOnly() const { return CAIRN_HINGE->getAngularOnly(); }
// Sets switch, target velocity and largest impulse in one call. enableMotor changes the switch
// alone and keeps the other two, so it can pause and resume a motor that was set up here.
void Physics3DHingeConstraint::enableAngularMotor(bool on, float velocity, float impulse) {
    CAIRN_HINGE->enableAngularMotor(on, velocity, impulse);
}
void Physics3DHingeConstraint::enableMotor(bool on) { CAIRN_HINGE->enableMotor(on); }
bool Physics3DHingeConstraint::getEnableAngularMotor() const { return CAIRN_HINGE->getEnableAngularMotor(); }
void Physics3DHingeConstraint::setMaxMotorImpulse(float impulse) { CAIRN_HINGE->setMaxMotorImpulse(impulse); }
float Physics3DHingeConstraint::getMaxMotorImpulse() const { return CAIRN_HINGE->getMaxMotorImpulse(); }
float Physics3DHingeConstraint::getMotorTargetVelosity() const { return CAIRN_HINGE->getMotorTargetVelocity(); }
// Angles are in radians. A low value above the high one leaves the hinge free; equal values lock
// it. With low -0.5 and high 1.0 it can swing through 1.5 radians in all.
void Physics3DHingeConstraint::setLimit(float low, float high, float softness, float bias, float relaxation) {
    CAIRN_HINGE->setLimit(low, high, softness, bias, relaxation);
}
float Physics3DHingeConstraint::getLowerLimit() const { return CAIRN_HINGE->getLowerLimit(); }
float Physics3DHingeConstraint::getUpperLimit() const { return CAIRN_HINGE->getUpperLimit(); }
float Physics3DHingeConstraint::getLimitSoftness() const { return CAIRN_HINGE->getLimitSoftness(); }
float Physics3DHingeConstraint::getLimitBiasFactor() const { return CAIRN_HINGE->getLimitBiasFactor(); }
float Physics3DHingeConstraint::getLimitRelaxationFactor() const { return CAIRN_HINGE->getLimitRelaxationFactor(); }
void Physics3DHingeConstraint::setAxis(const Vec3& axisInA) {
    // Bullet's setAxis takes a reference that is not const, so a named copy is needed; a temporary
    // would not compile.
    btVector3 axis = toBtVector3(axisInA);
    CAIRN_HINGE->setAxis(axis);
}
// Measured from the current poses of the bodies, in radians, and so not dependent on when the last
// step ran.
float Physics3DHingeConstraint::getHingeAngle() { return CAIRN_HINGE->getHingeAngle(); }
// Answers what the angle would be if the bodies had these two poses, without moving them.
float Physics3DHingeConstraint::getHingeAngle(const Mat4& transA, const Mat4& transB) {
    return CAIRN_HINGE->getHingeAngle(toBtTransform(transA), toBtTransform(transB));
}
bool Physics3DHingeConstraint::getUseFrameOffset() const { return CAIRN_HINGE->getUseFrameOffset(); }
void Physics3DHingeConstraint::setUseFrameOffset(bool on) { CAIRN_HINGE->setUseFrameOffset(on); }
#undef CAIRN_HINGE

// ---- slider

Physics3DSliderConstraint* Physics3DSliderConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                             const Mat4& frameInA, const Mat4& frameInB,
                                                             bool useLinearReferenceFrameA) {
    // The bodies slide along, and turn about, the x axis of the given frames. Both bodies are
    // required here; unlike the hinge, this wrapper offers no create for one body and the world.
    return physics3dConstraintCreate<Physics3DSliderConstraint>([&](Physics3DSliderConstraint* c) {
        if (!usable(rbA, "Physics3DSliderConstraint") || !usable(rbB, "Physics3DSliderConstraint")) return false;
        c->adopt(new btSliderConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(), toBtTransform(frameInA),
                                        toBtTransform(frameInB), useLinearReferenceFrameA),
                 ConstraintType::SLIDER, rbA, rbB);
        return true;
    });
}

#define CAIRN_SLIDER static_cast<btSliderConstraint*>(_constraint)
Mat4 Physics3DSliderConstraint::getFrameOffsetA() const { return toMat4(CAIRN_SLIDER->getFrameOffsetA()); }
Mat4 Physics3DSliderConstraint::getFrameOffsetB() const { return toMat4(CAIRN_SLIDER->getFrameOffsetB()); }
// Changing the frames also shifts the zero point of the slide, so limits set earlier then apply
// from the new position.
void Physics3DSliderConstraint::setFrames(const Mat4& a, const Mat4& b) {
    CAIRN_SLIDER->setFrames(toBtTransform(a), toBtTransform(b));
}
bool Physics3DSliderConstraint::getUseLinearReferenceFrameA() const {
    return CAIRN_SLIDER->getUseLinearReferenceFrameA();
}
// Position and angle are the values Bullet stored when it last prepared the joint for solving;
// they are not computed afresh here, so a body moved by hand shows up only after a step.
float Physics3DSliderConstraint::getLinearPos() const { return CAIRN_SLIDER->getLinearPos(); }
float Physics3DSliderConstraint::getAngularPos() const { return CAIRN_SLIDER->getAngularPos(); }
bool Physics3DSliderConstraint::getUseFrameOffset() const { return CAIRN_SLIDER->getUseFrameOffset(); }
void Physics3DSliderConstraint::setUseFrameOffset(bool on) { CAIRN_SLIDER->setUseFrameOffset(on); }
// Switches the motor along the axis only; its speed and strength come from TargetLinMotorVelocity
// and MaxLinMotorForce below. The angular motor has its own switch and its own pair of values.
void Physics3DSliderConstraint::setPoweredLinMotor(bool on) { CAIRN_SLIDER->setPoweredLinMotor(on); }
bool Physics3DSliderConstraint::getPoweredLinMotor() const { return CAIRN_SLIDER->getPoweredLinMotor(); }
void Physics3DSliderConstraint::setPoweredAngMotor(bool on) { CAIRN_SLIDER->setPoweredAngMotor(on); }
bool Physics3DSliderConstraint::getPoweredAngMotor() const { return CAIRN_SLIDER->getPoweredAngMotor(); }
// Writes one setter and one getter from a single name, which must match Bullet's spelling exactly:
// LowerLinLimit yields setLowerLinLimit and getLowerLinLimit, each forwarding to the Bullet method
// of the same name.
#define CAIRN_SLIDER_PARAM(Name)                                                               \
    void Physics3DSliderConstraint::set##Name(float value) { CAIRN_SLIDER->set##Name(value); } \
    float Physics3DSliderConstraint::get##Name() const { return CAIRN_SLIDER->get##Name(); }
// For both pairs of limits a lower value above the upper one means free movement, and equal values
// lock it. In the names below, Dir concerns movement along or about the axis, Lim the behaviour at
// a limit, and Ortho the directions the slider holds fixed.
CAIRN_SLIDER_PARAM(LowerLinLimit)
CAIRN_SLIDER_PARAM(UpperLinLimit)
CAIRN_SLIDER_PARAM(LowerAngLimit)
CAIRN_SLIDER_PARAM(UpperAngLimit)
CAIRN_SLIDER_PARAM(SoftnessDirLin)
CAIRN_SLIDER_PARAM(RestitutionDirLin)
CAIRN_SLIDER_PARAM(DampingDirLin)
CAIRN_SLIDER_PARAM(SoftnessDirAng)
CAIRN_SLIDER_PARAM(RestitutionDirAng)
CAIRN_SLIDER_PARAM(DampingDirAng)
CAIRN_SLIDER_PARAM(SoftnessLimLin)
CAIRN_SLIDER_PARAM(RestitutionLimLin)
CAIRN_SLIDER_PARAM(DampingLimLin)
CAIRN_SLIDER_PARAM(SoftnessLimAng)
CAIRN_SLIDER_PARAM(RestitutionLimAng)
CAIRN_SLIDER_PARAM(DampingLimAng)
CAIRN_SLIDER_PARAM(SoftnessOrthoLin)
CAIRN_SLIDER_PARAM(RestitutionOrthoLin)
CAIRN_SLIDER_PARAM(DampingOrthoLin)
CAIRN_SLIDER_PARAM(SoftnessOrthoAng)
CAIRN_SLIDER_PARAM(RestitutionOrthoAng)
CAIRN_SLIDER_PARAM(DampingOrthoAng)
CAIRN_SLIDER_PARAM(TargetLinMotorVelocity)
CAIRN_SLIDER_PARAM(MaxLinMotorForce)
CAIRN_SLIDER_PARAM(TargetAngMotorVelocity)
CAIRN_SLIDER_PARAM(MaxAngMotorForce)
#undef CAIRN_SLIDER_PARAM
#undef CAIRN_SLIDER

// ---- cone twist

Physics3DConeTwistConstraint* Physics3DConeTwistConstraint::create(Physics3DRigidBody* rbA, const Mat4& frameA) {
    // Ties one body to the world at its present pose. The x axis of the frame is the twist axis,
    // around which the cone of allowed swing opens.
    return physics3dConstraintCreate<Physics3DConeTwistConstraint>([&](Physics3DConeTwistConstraint* c) {
        if (!usable(rbA, "Physics3DConeTwistConstraint")) return false;
        c->adopt(new btConeTwistConstraint(*rbA->getRigidBody(), toBtTransform(frameA)), ConstraintType::CONE_TWIST,
                 rbA, nullptr);
        return true;
    });
}

Physics3DConeTwistConstraint* Physics3DConeTwistConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                                   const Mat4& frameA, const Mat4& frameB) {
    // Each frame is local to its body, and the two should coincide in the world when the bodies
    // are in the rest pose from which swing and twist are measured.
    return physics3dConstraintCreate<Physics3DConeTwistConstraint>([&](Physics3DConeTwistConstraint* c) {
        if (!usable(rbA, "Physics3DConeTwistConstraint") || !usable(rbB, "Physics3DConeTwistConstraint")) return false;
        c->adopt(new btConeTwistConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(), toBtTransform(frameA),
                                           toBtTransform(frameB)),
                 ConstraintType::CONE_TWIST, rbA, rbB);
        return true;
    });
}

#define CAIRN_CONE static_cast<btConeTwistConstraint*>(_constraint)
void Physics3DConeTwistConstraint::setLimit(float swing1, float swing2, float twist, float softness, float bias,
                                            float relaxation) {
    CAIRN_CONE->setLimit(swing1, swing2, twist, softness, bias, relaxation);
}
float Physics3DConeTwistConstraint::getSwingSpan1() const { return CAIRN_CONE->getSwingSpan1(); }
float Physics3DConeTwistConstraint::getSwingSpan2() const { return CAIRN_CONE->getSwingSpan2(); }
float Physics3DConeTwistConstraint::getTwistSpan() const { return CAIRN_CONE->getTwistSpan(); }
// The twist found when Bullet last evaluated the joint, not one computed by this call.
float Physics3DConeTwistConstraint::getTwistAngle() const { return CAIRN_CONE->getTwistAngle(); }
float Physics3DConeTwistConstraint::getLimitSoftness() const { return CAIRN_CONE->getLimitSoftness(); }
float Physics3DConeTwistConstraint::getBiasFactor() const { return CAIRN_CONE->getBiasFactor(); }
float Physics3DConeTwistConstraint::getRelaxationFactor() const { return CAIRN_CONE->getRelaxationFactor(); }
void Physics3DConeTwistConstraint::setDamping(float damping) { CAIRN_CONE->setDamping(damping); }
void Physics3DConeTwistConstraint::enableMotor(bool on) { CAIRN_CONE->enableMotor(on); }
void Physics3DConeTwistConstraint::setMaxMotorImpulse(float impulse) { CAIRN_CONE->setMaxMotorImpulse(impulse); }
// Writes the same stored value as setMaxMotorImpulse, but makes Bullet read it as a normalised
// strength. The two replace each other, so the last call decides both number and meaning.
void Physics3DConeTwistConstraint::setMaxMotorImpulseNormalized(float impulse) {
    CAIRN_CONE->setMaxMotorImpulseNormalized(impulse);
}
float Physics3DConeTwistConstraint::getFixThresh() const { return CAIRN_CONE->getFixThresh(); }
// Bullet treats a span below this threshold as locked instead of as a very narrow cone.
void Physics3DConeTwistConstraint::setFixThresh(float thresh) { CAIRN_CONE->setFixThresh(thresh); }
// Gives a point on the edge of the swing cone: the angle, in radians, picks the direction around
// the twist axis and the length the distance from the tip. Useful for drawing the limit.
Vec3 Physics3DConeTwistConstraint::GetPointForAngle(float angle, float length) const {
    return toVec3(CAIRN_CONE->GetPointForAngle(angle, length));
}
Mat4 Physics3DConeTwistConstraint::getAFrame() const { return toMat4(CAIRN_CONE->getAFrame()); }
Mat4 Physics3DConeTwistConstraint::getBFrame() const { return toMat4(CAIRN_CONE->getBFrame()); }
Mat4 Physics3DConeTwistConstraint::getFrameOffsetA() const { return toMat4(CAIRN_CONE->getFrameOffsetA()); }
Mat4 Physics3DConeTwistConstraint::getFrameOffsetB() const { return toMat4(CAIRN_CONE->getFrameOffsetB()); }
void Physics3DConeTwistConstraint::setFrames(const Mat4& a, const Mat4& b) {
    CAIRN_CONE->setFrames(toBtTransform(a), toBtTransform(b));
}
#undef CAIRN_CONE

// ---- six degrees of freedom

Physics3D6DofConstraint* Physics3D6DofConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                         const Mat4& frameInA, const Mat4& frameInB,
                                                         bool useLinearReferenceFrameA) {
    // Limits set later are measured between the two frames, along and about the axes of the joint;
    // the flag selects which body's frame the linear part refers to.
    return physics3dConstraintCreate<Physics3D6DofConstraint>([&](Physics3D6DofConstraint* c) {
        if (!usable(rbA, "Physics3D6DofConstraint") || !usable(rbB, "Physics3D6DofConstraint")) return false;
        c->adopt(new btGeneric6DofConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(), toBtTransform(frameInA),
                                             toBtTransform(frameInB), useLinearReferenceFrameA),
                 ConstraintType::SIX_DOF, rbA, rbB);
        return true;
    });
}

Physics3D6DofConstraint* Physics3D6DofConstraint::create(Physics3DRigidBody* rbB, const Mat4& frameInB,
                                                         bool useLinearReferenceFrameB) {
    // The single body takes the B side here, while the other joints put it on the A side. Bullet's
    // constructor is laid out this way, and the world takes the place of A.
    return physics3dConstraintCreate<Physics3D6DofConstraint>([&](Physics3D6DofConstraint* c) {
        if (!usable(rbB, "Physics3D6DofConstraint")) return false;
        // Body A is passed as null and so stays unset; only B is retained and later released.
        c->adopt(new btGeneric6DofConstraint(*rbB->getRigidBody(), toBtTransform(frameInB), useLinearReferenceFrameB),
                 ConstraintType::SIX_DOF, nullptr, rbB);
        return true;
    });
}

#define CAIRN_DOF static_cast<btGeneric6DofConstraint*>(_constraint)
// Limits work per axis: lower below upper gives a range, equal values lock the axis, and lower
// above upper frees it. Lower (0,0,1) with upper (0,5,-1) locks x, lets y move from 0 to 5 and
// frees z.
void Physics3D6DofConstraint::setLinearLowerLimit(const Vec3& v) { CAIRN_DOF->setLinearLowerLimit(toBtVector3(v)); }
void Physics3D6DofConstraint::setLinearUpperLimit(const Vec3& v) { CAIRN_DOF->setLinearUpperLimit(toBtVector3(v)); }
// Radians about the three axes. Bullet wraps each value into the range from -pi to pi, so 4.0 is
// stored as about -2.283 and can end up on the wrong side of the other limit.
void Physics3D6DofConstraint::setAngularLowerLimit(const Vec3& v) { CAIRN_DOF->setAngularLowerLimit(toBtVector3(v)); }
void Physics3D6DofConstraint::setAngularUpperLimit(const Vec3& v) { CAIRN_DOF->setAngularUpperLimit(toBtVector3(v)); }
Vec3 Physics3D6DofConstraint::getLinearLowerLimit() const {
    // Bullet returns these limits through a reference parameter, hence the local vector here and
    // in the three getters that follow.
    btVector3 v;
    CAIRN_DOF->getLinearLowerLimit(v);
    return toVec3(v);
}
Vec3 Physics3D6DofConstraint::getLinearUpperLimit() const {
    btVector3 v;
    CAIRN_DOF->getLinearUpperLimit(v);
    return toVec3(v);
}
Vec3 Physics3D6DofConstraint::getAngularLowerLimit() const {
    btVector3 v;
    CAIRN_DOF->getAngularLowerLimit(v);
    return toVec3(v);
}
Vec3 Physics3D6DofConstraint::getAngularUpperLimit() const {
    btVector3 v;
    CAIRN_DOF->getAngularUpperLimit(v);
    return toVec3(v);
}
// Index 0 to 2 stands for movement along x, y, z and 3 to 5 for rotation about them, so 4 is
// rotation about y. A locked axis counts as limited too.
bool Physics3D6DofConstraint::isLimited(int index) const {
    // The range is tested first because Bullet uses the index on its arrays without a check;
    // anything outside 0 to 5 answers false.
    return index >= 0 && index < 6 && CAIRN_DOF->isLimited(index);
}
bool Physics3D6DofConstraint::getUseFrameOffset() const { return CAIRN_DOF->getUseFrameOffset(); }
void Physics3D6DofConstraint::setUseFrameOffset(bool on) { CAIRN_DOF->setUseFrameOffset(on); }
#undef CAIRN_DOF

}  // namespace cairn
