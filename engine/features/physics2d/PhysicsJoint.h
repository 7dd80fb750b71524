#pragma once
// Joints connect two bodies with one or two Chipmunk constraints. A joint
// is a plain object: the world owns it while it is in the world, its
// bodies own it otherwise, and a joint removed with destroy false belongs
// to the caller. Its constraints are made at the world's next update; the
// kind accessors keep their values in the joint until then.

#include <cfloat>
#include <vector>

#include "base/Vec2.h"

struct cpConstraint;

namespace cairn {

class PhysicsBody;
class PhysicsWorld;

class PhysicsJoint {
public:
    virtual ~PhysicsJoint();

    PhysicsBody* getBodyA() const { return _bodyA; }
    PhysicsBody* getBodyB() const { return _bodyB; }
    PhysicsWorld* getWorld() const { return _world; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    bool isEnabled() const { return _enable; }
    void setEnable(bool enable);
    bool isCollisionEnabled() const { return _collisionEnable; }
    void setCollisionEnable(bool enable) { _collisionEnable = enable; }
    void removeFormWorld();
    // Chipmunk aborts on a negative maximum force: such values (and NaN)
    // are logged and ignored.
    void setMaxForce(float force);
    float getMaxForce() const { return _maxForce; }

    // Makes the constraints once and puts them into the world's space; a
    // joint taken out with destroy false has its constraints put back.
    bool prepareConstraints();
    // Builds the kind's constraints now, once (the world puts them into its
    // space when it takes the joint); true when they exist.
    bool buildConstraints();
    const std::vector<cpConstraint*>& getChipmunkConstraints() const { return _cpConstraints; }
    // Links the joint into both bodies' joint lists. construct answers
    // null before this when a body is missing.
    bool init(PhysicsBody* a, PhysicsBody* b);

protected:
    PhysicsJoint() = default;
    PhysicsJoint(const PhysicsJoint&) = delete;
    PhysicsJoint& operator=(const PhysicsJoint&) = delete;

    virtual bool createConstraints() { return false; }
    // Appends it; false (and nothing kept) for null.
    bool adopt(cpConstraint* constraint);
    cpConstraint* first() const { return _cpConstraints.empty() ? nullptr : _cpConstraints.front(); }

    std::vector<cpConstraint*> _cpConstraints;
    PhysicsBody* _bodyA = nullptr;
    PhysicsBody* _bodyB = nullptr;
    PhysicsWorld* _world = nullptr;
    bool _enable = false;
    bool _collisionEnable = true;
    bool _destroyMark = false;
    int _tag = 0;
    float _maxForce = FLT_MAX;
    bool _initDirty = true;

    friend class PhysicsWorld;
    friend class PhysicsBody;
};

class PhysicsJointFixed : public PhysicsJoint {
public:
    static PhysicsJointFixed* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr);

protected:
    bool createConstraints() override;
    Vec2 _anchr;
};

class PhysicsJointPin : public PhysicsJoint {
public:
    static PhysicsJointPin* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& pivot);
    static PhysicsJointPin* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2);

protected:
    bool createConstraints() override;
    bool _useSpecificAnchr = false;
    Vec2 _anchr1, _anchr2;
};

class PhysicsJointLimit : public PhysicsJoint {
public:
    // Without min and max: 0 and the anchors' present distance in the world.
    static PhysicsJointLimit* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2);
    static PhysicsJointLimit* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2,
                                        float min, float max);
    Vec2 getAnchr1() const;
    void setAnchr1(const Vec2& anchr);
    Vec2 getAnchr2() const;
    void setAnchr2(const Vec2& anchr);
    float getMin() const;
    void setMin(float min);
    float getMax() const;
    void setMax(float max);

protected:
    bool createConstraints() override;
    Vec2 _anchr1, _anchr2;
    float _min = 0, _max = 0;
};

class PhysicsJointDistance : public PhysicsJoint {
public:
    static PhysicsJointDistance* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2);
    // Before the constraint exists: the anchors' present distance, or the
    // value set.
    float getDistance() const;
    void setDistance(float distance);

protected:
    bool createConstraints() override;
    Vec2 _anchr1, _anchr2;
    bool _distanceSet = false;
    float _distance = 0;
};

class PhysicsJointSpring : public PhysicsJoint {
public:
    static PhysicsJointSpring* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2,
                                         float stiffness, float damping);
    Vec2 getAnchr1() const;
    void setAnchr1(const Vec2& anchr);
    Vec2 getAnchr2() const;
    void setAnchr2(const Vec2& anchr);
    float getRestLength() const;
    void setRestLength(float restLength);
    float getStiffness() const;
    void setStiffness(float stiffness);
    float getDamping() const;
    void setDamping(float damping);

protected:
    bool createConstraints() override;
    Vec2 _anchr1, _anchr2;
    float _stiffness = 0, _damping = 0;
    bool _restLengthSet = false;
    float _restLength = 0;
};

class PhysicsJointGroove : public PhysicsJoint {
public:
    static PhysicsJointGroove* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& grooveA, const Vec2& grooveB,
                                         const Vec2& anchr2);
    Vec2 getGrooveA() const;
    void setGrooveA(const Vec2& groove);
    Vec2 getGrooveB() const;
    void setGrooveB(const Vec2& groove);
    Vec2 getAnchr2() const;
    void setAnchr2(const Vec2& anchr);

protected:
    bool createConstraints() override;
    Vec2 _grooveA, _grooveB, _anchr2;
};

class PhysicsJointRotarySpring : public PhysicsJoint {
public:
    static PhysicsJointRotarySpring* construct(PhysicsBody* a, PhysicsBody* b, float stiffness, float damping);
    // Radians, Chipmunk's angle of body A minus that of body B; the initial
    // rest angle is the bodies' present relative angle.
    float getRestAngle() const;
    void setRestAngle(float restAngle);
    float getStiffness() const;
    void setStiffness(float stiffness);
    float getDamping() const;
    void setDamping(float damping);

protected:
    bool createConstraints() override;
    float _stiffness = 0, _damping = 0;
    bool _restAngleSet = false;
    float _restAngle = 0;
};

class PhysicsJointRotaryLimit : public PhysicsJoint {
public:
    static PhysicsJointRotaryLimit* construct(PhysicsBody* a, PhysicsBody* b, float min, float max);
    static PhysicsJointRotaryLimit* construct(PhysicsBody* a, PhysicsBody* b);
    float getMin() const;
    void setMin(float min);
    float getMax() const;
    void setMax(float max);

protected:
    bool createConstraints() override;
    float _min = 0, _max = 0;
};

class PhysicsJointRatchet : public PhysicsJoint {
public:
    static PhysicsJointRatchet* construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratchet);
    float getAngle() const;
    void setAngle(float angle);
    float getPhase() const;
    void setPhase(float phase);
    float getRatchet() const;
    void setRatchet(float ratchet);

protected:
    bool createConstraints() override;
    float _phase = 0, _ratchet = 0;
    bool _angleSet = false;
    float _angle = 0;
};

class PhysicsJointGear : public PhysicsJoint {
public:
    static PhysicsJointGear* construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratio);
    float getPhase() const;
    void setPhase(float phase);
    float getRatio() const;
    void setRatio(float ratio);

protected:
    bool createConstraints() override;
    float _phase = 0, _ratio = 0;
};

class PhysicsJointMotor : public PhysicsJoint {
public:
    static PhysicsJointMotor* construct(PhysicsBody* a, PhysicsBody* b, float rate);
    float getRate() const;
    void setRate(float rate);

protected:
    bool createConstraints() override;
    float _rate = 0;
};

}  // namespace cairn
