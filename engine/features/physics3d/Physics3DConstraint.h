/*
 * Gives a game handles for building joints, tuning them and passing them to a Physics3DWorld. Each
 * kind sets its type code in its constructor and is built through a static create; its Bullet
 * constraint, bodies and type end up in the fields of the shared base. Tuning calls act on the
 * Bullet constraint, so they belong after a successful create. The world pointer is held without a
 * reference and is private, so the world, a friend of the base, has to keep it current.
 */
#pragma once
// Joints of the 3D physics world: a reference-counted owner of one Bullet
// typed constraint and the bodies it joins, and five kinds that forward
// their parameters to the Bullet class they wrap.

#include "base/Mat4.h"
#include "base/Ref.h"
#include "base/Vec3.h"

// Declared rather than included, so users of this header need no Bullet headers until they call
// into the pointer from getbtContraint.
class btTypedConstraint;

namespace cairn {

class Physics3DRigidBody;
class Physics3DWorld;

class Physics3DConstraint : public Ref {
public:
    // Values count up from NONE = 0, so HINGE is 2 and SIX_DOF is 5; inserting a kind in the
    // middle renumbers those after it.
    enum class ConstraintType { NONE = 0, POINT_TO_POINT, HINGE, SLIDER, CONE_TWIST, SIX_DOF };

    ~Physics3DConstraint() override;

    float getBreakingImpulse() const;
    // Bullet compares this with the impulse of one step, not with a force: at 60 steps a second a
    // steady load of 600 comes to 10 per step. When the limit is reached Bullet disables the joint
    // but leaves it in the world, so isEnabled turns false and setEnabled(true) joins the bodies
    // again.
    void setBreakingImpulse(float impulse);
    bool isEnabled() const;
    void setEnabled(bool enabled);
    // Can be null, as can body B, so check before use. No reference is added for the caller.
    Physics3DRigidBody* getBodyA() const { return _bodyA; }
    Physics3DRigidBody* getBodyB() const { return _bodyB; }
    ConstraintType getConstraintType() const { return _type; }
    // Only stored and handed back by this pair, so the caller must keep the pointed-to data alive
    // for as long as it reads it.
    void setUserData(void* userData) { _userData = userData; }
    void* getUserData() const { return _userData; }
    int getOverrideNumSolverIterations() const;
    // Bullet takes -1, its default, to mean the iteration count of the world's solver.
    void setOverrideNumSolverIterations(int overideNumIterations);
    // Lends the pointer: this object still owns the constraint, so callers must not delete it.
    // Null until adopt has run.
    btTypedConstraint* getbtContraint() { return _constraint; }
    // The world whose Bullet world steps this constraint, null when none.
    Physics3DWorld* getPhysicsWorld() const { return _physicsWorld; }

protected:
    Physics3DConstraint() = default;
    // Takes the Bullet constraint and retains the bodies (either may be null).
    void adopt(btTypedConstraint* constraint, ConstraintType type, Physics3DRigidBody* bodyA,
               Physics3DRigidBody* bodyB);
    // Null bodies and bodies without a Bullet body cannot be joined (logged).
    static bool usable(Physics3DRigidBody* body, const char* what);

    btTypedConstraint* _constraint = nullptr;
    Physics3DRigidBody* _bodyA = nullptr;
    Physics3DRigidBody* _bodyB = nullptr;
    ConstraintType _type = ConstraintType::NONE;
    void* _userData = nullptr;

private:
    friend class Physics3DWorld;
    Physics3DWorld* _physicsWorld = nullptr;  // not retained
};

// Holds one point of each body together and leaves rotation free. Pivots are in each body's own
// space: with unrotated bodies at (0,0,0) and (2,0,0), pivots (1,0,0) and (-1,0,0) meet at
// (1,0,0).
class Physics3DPointToPointConstraint : public Physics3DConstraint {
public:
    // With one body, Bullet pins the pivot to the world point where it lies at creation: a body at
    // (0,5,0), unrotated, with pivot (0,1,0) hangs from (0,6,0).
    static Physics3DPointToPointConstraint* create(Physics3DRigidBody* rbA, const Vec3& pivotPointInA);
    static Physics3DPointToPointConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                   const Vec3& pivotPointInA, const Vec3& pivotPointInB);
    // Each kind knows its type code before it has a Bullet constraint.
    Physics3DPointToPointConstraint() { _type = ConstraintType::POINT_TO_POINT; }
    bool init(Physics3DRigidBody* rbA, const Vec3& pivotPointInA);
    bool init(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Vec3& pivotPointInA, const Vec3& pivotPointInB);

    void setPivotPointInA(const Vec3& pivotA);
    void setPivotPointInB(const Vec3& pivotB);
    Vec3 getPivotPointInA() const;
    Vec3 getPivotPointInB() const;
};

// Leaves a single rotation free, about the Z axis of the joint frames. useReferenceFrameA flips
// the sign of the angle Bullet measures, and so the sense of limits and motor.
class Physics3DHingeConstraint : public Physics3DConstraint {
public:
    Physics3DHingeConstraint() { _type = ConstraintType::HINGE; }
    static Physics3DHingeConstraint* create(Physics3DRigidBody* rbA, const Mat4& rbAFrame,
                                            bool useReferenceFrameA = false);
    static Physics3DHingeConstraint* create(Physics3DRigidBody* rbA, const Vec3& pivotInA, const Vec3& axisInA,
                                            bool useReferenceFrameA = false);
    // The axes are non-const references, so they must be named vectors; a temporary does not
    // compile here.
    static Physics3DHingeConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Vec3& pivotInA,
                                            const Vec3& pivotInB, Vec3& axisInA, Vec3& axisInB,
                                            bool useReferenceFrameA = false);
    static Physics3DHingeConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Mat4& rbAFrame,
                                            const Mat4& rbBFrame, bool useReferenceFrameA = false);

    Mat4 getFrameOffsetA() const;
    Mat4 getFrameOffsetB() const;
    Mat4 getAFrame() const;
    Mat4 getBFrame() const;
    void setFrames(const Mat4& frameA, const Mat4& frameB);
    void setAngularOnly(bool angularOnly);
    bool getAngularOnly() const;
    // Sets switch, speed (radians per second) and strength in one call; enableMotor changes only
    // the switch and keeps the other two.
    void enableAngularMotor(bool enableMotor, float targetVelocity, float maxMotorImpulse);
    void enableMotor(bool enableMotor);
    bool getEnableAngularMotor() const;
    void setMaxMotorImpulse(float maxMotorImpulse);
    float getMaxMotorImpulse() const;
    float getMotorTargetVelosity() const;
    // Angles are in radians. Bullet leaves the hinge unlimited while low is greater than high;
    // -0.5 and 0.5 allow half a radian each way.
    void setLimit(float low, float high, float _softness = 0.9f, float _biasFactor = 0.3f,
                  float _relaxationFactor = 1.0f);
    float getLowerLimit() const;
    float getUpperLimit() const;
    float getLimitSoftness() const;
    float getLimitBiasFactor() const;
    float getLimitRelaxationFactor() const;
    void setAxis(const Vec3& axisInA);
    float getHingeAngle();
    // Measures the angle for the two given body transforms instead of the bodies' current ones, so
    // a pose can be tested without moving anything.
    float getHingeAngle(const Mat4& transA, const Mat4& transB);
    bool getUseFrameOffset() const;
    void setUseFrameOffset(bool frameOffsetOnOff);
};

// Lets the bodies slide along, and turn about, the X axis of the joint frames.
class Physics3DSliderConstraint : public Physics3DConstraint {
public:
    Physics3DSliderConstraint() { _type = ConstraintType::SLIDER; }
    static Physics3DSliderConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Mat4& frameInA,
                                             const Mat4& frameInB, bool useLinearReferenceFrameA);

    Mat4 getFrameOffsetA() const;
    Mat4 getFrameOffsetB() const;
    void setFrames(const Mat4& frameA, const Mat4& frameB);
    bool getUseLinearReferenceFrameA() const;
    float getLinearPos() const;
    float getAngularPos() const;
    bool getUseFrameOffset() const;
    void setUseFrameOffset(bool frameOffsetOnOff);

// Declares a setter and getter per name: LowerLinLimit yields setLowerLinLimit and
// getLowerLinLimit. A name added here needs both definitions too, and the #undef keeps the macro
// from reaching includers.
#define CAIRN_SLIDER_PARAM(Name) \
    void set##Name(float value); \
    float get##Name() const;
    // Lin parameters act on the sliding motion and Ang ones on the turning. For either, a lower
    // limit above the upper one means unlimited, and equal limits lock it. Motor speeds and forces
    // have no effect until the matching setPowered call turns that motor on.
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
    void setPoweredLinMotor(bool onOff);
    bool getPoweredLinMotor() const;
    void setPoweredAngMotor(bool onOff);
    bool getPoweredAngMotor() const;
};

// Suits shoulder-like joints: the bodies share a point, one may swing inside a cone and twist
// about the cone's axis.
class Physics3DConeTwistConstraint : public Physics3DConstraint {
public:
    Physics3DConeTwistConstraint() { _type = ConstraintType::CONE_TWIST; }
    static Physics3DConeTwistConstraint* create(Physics3DRigidBody* rbA, const Mat4& frameA);
    static Physics3DConeTwistConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Mat4& frameA,
                                                const Mat4& frameB);

    // Spans are radians measured from the centre, so a twistSpan of 0.5 allows 0.5 each way, 1.0
    // in total.
    void setLimit(float swingSpan1, float swingSpan2, float twistSpan, float softness = 1.f, float biasFactor = 0.3f,
                  float relaxationFactor = 1.0f);
    float getSwingSpan1() const;
    float getSwingSpan2() const;
    float getTwistSpan() const;
    float getTwistAngle() const;
    float getLimitSoftness() const;
    float getBiasFactor() const;
    float getRelaxationFactor() const;
    void setDamping(float damping);
    void enableMotor(bool b);
    void setMaxMotorImpulse(float maxMotorImpulse);
    // Bullet keeps one strength value and a flag saying whether it is normalised, so this and
    // setMaxMotorImpulse replace each other and the later call wins.
    void setMaxMotorImpulseNormalized(float maxMotorImpulse);
    float getFixThresh() const;
    void setFixThresh(float fixThresh);
    // Gives a point on the limit cone's rim at distance fLength, which is useful for drawing the
    // cone.
    Vec3 GetPointForAngle(float fAngleInRadians, float fLength) const;
    Mat4 getAFrame() const;
    Mat4 getBFrame() const;
    Mat4 getFrameOffsetA() const;
    Mat4 getFrameOffsetB() const;
    virtual void setFrames(const Mat4& frameA, const Mat4& frameB);
};

// Limits each axis on its own: equal limits lock it, lower below upper gives a range, lower above
// upper frees it. Linear limits (0,0,-1) and (0,0,1) allow only one unit of sliding each way along
// Z.
class Physics3D6DofConstraint : public Physics3DConstraint {
public:
    Physics3D6DofConstraint() { _type = ConstraintType::SIX_DOF; }
    static Physics3D6DofConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Mat4& frameInA,
                                           const Mat4& frameInB, bool useLinearReferenceFrameA);
    // The one body is body B, as Bullet's single-body form expects.
    static Physics3D6DofConstraint* create(Physics3DRigidBody* rbB, const Mat4& frameInB,
                                           bool useLinearReferenceFrameB);

    void setLinearLowerLimit(const Vec3& linearLower);
    Vec3 getLinearLowerLimit() const;
    void setLinearUpperLimit(const Vec3& linearUpper);
    Vec3 getLinearUpperLimit() const;
    // Angles are normalised into [-pi, pi] on the way in.
    void setAngularLowerLimit(const Vec3& angularLower);
    Vec3 getAngularLowerLimit() const;
    // Wrapping can reorder a pair: an upper angle of 3pi/2 becomes -pi/2, which is below a lower
    // angle of 0, and Bullet then treats that axis as free.
    void setAngularUpperLimit(const Vec3& angularUpper);
    Vec3 getAngularUpperLimit() const;
    // 0..2 the linear axes, 3..5 the angular ones.
    bool isLimited(int limitIndex) const;
    bool getUseFrameOffset() const;
    void setUseFrameOffset(bool frameOffsetOnOff);
};

}  // namespace cairn
