#pragma once
// The component that gives a node a rigid body: one Chipmunk body, the
// shapes it owns, the joints attached to it, and the mass, moment and area
// sums of its shapes. Named "PhysicsBody", so a node holds at most one.
// It joins the physics world of its node's scene; the world copies the
// node's transform in before each step and the body's back out after it.

#include <vector>

#include "base/Vec3.h"
#include "base/Vector.h"
#include "physics2d/PhysicsShape.h"
#include "scene2d/Component.h"

struct cpBody;

namespace cairn {

class Mat4;
class PhysicsJoint;
class PhysicsWorld;

class PhysicsBody : public Component {
public:
    static const std::string COMPONENT_NAME;

    static PhysicsBody* create();
    static PhysicsBody* create(float mass);
    static PhysicsBody* create(float mass, float moment);
    static PhysicsBody* createCircle(float radius, const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                     const Vec2& offset = Vec2::ZERO);
    static PhysicsBody* createBox(const Size& size, const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                  const Vec2& offset = Vec2::ZERO);
    static PhysicsBody* createPolygon(const Vec2* points, int count,
                                      const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                      const Vec2& offset = Vec2::ZERO);
    static PhysicsBody* createEdgeSegment(const Vec2& a, const Vec2& b,
                                          const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                          float border = 1.0f);
    static PhysicsBody* createEdgeBox(const Size& size, const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                      float border = 1.0f, const Vec2& offset = Vec2::ZERO);
    static PhysicsBody* createEdgePolygon(const Vec2* points, int count,
                                          const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                          float border = 1.0f);
    static PhysicsBody* createEdgeChain(const Vec2* points, int count,
                                        const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                        float border = 1.0f);

    ~PhysicsBody() override;
    bool init() override;
    void setEnabled(bool enabled) override;
    // The owner's per-frame component step. Damping belongs to the world's
    // step (once per substep in update-rate mode); damping here as well
    // would decay velocity twice a frame, and even with auto step off.
    void update(float delta) override;
    void onEnter() override;
    void onExit() override;
    void setOwner(Node* owner) override;
    void onAdd() override;
    void onRemove() override;

    // ---- shapes
    virtual PhysicsShape* addShape(PhysicsShape* shape, bool addMassAndMoment = true);
    void removeShape(PhysicsShape* shape, bool reduceMassAndMoment = true);
    void removeShape(int tag, bool reduceMassAndMoment = true);
    void removeAllShapes(bool reduceMassAndMoment = true);
    const Vector<PhysicsShape*>& getShapes() const { return _shapes; }
    PhysicsShape* getFirstShape() const { return _shapes.empty() ? nullptr : _shapes.at(0); }
    PhysicsShape* getShape(int tag) const;

    // ---- forces and velocities
    virtual void applyForce(const Vec2& force, const Vec2& offset = Vec2::ZERO);
    virtual void resetForces();
    virtual void applyImpulse(const Vec2& impulse, const Vec2& offset = Vec2::ZERO);
    // Replaces the accumulated torque.
    virtual void applyTorque(float torque);
    virtual void setVelocity(const Vec2& velocity);
    virtual Vec2 getVelocity();
    virtual void setAngularVelocity(float velocity);
    virtual Vec2 getVelocityAtLocalPoint(const Vec2& point);
    virtual Vec2 getVelocityAtWorldPoint(const Vec2& point);
    virtual float getAngularVelocity();
    virtual void setVelocityLimit(float limit) { _velocityLimit = limit; }
    virtual float getVelocityLimit() { return _velocityLimit; }
    virtual void setAngularVelocityLimit(float limit) { _angularVelocityLimit = limit; }
    virtual float getAngularVelocityLimit() { return _angularVelocityLimit; }

    Vec2 world2Local(const Vec2& point);
    Vec2 local2World(const Vec2& point);

    // ---- type and flags
    bool isDynamic() const { return _dynamic; }
    void setDynamic(bool dynamic);
    bool isRotationEnabled() const { return _rotationEnabled; }
    void setRotationEnable(bool enable);
    bool isGravityEnabled() const { return _gravityEnabled; }
    void setGravityEnable(bool enable) { _gravityEnabled = enable; }
    float getLinearDamping() const { return _linearDamping; }
    void setLinearDamping(float damping);
    float getAngularDamping() const { return _angularDamping; }
    void setAngularDamping(float damping);
    bool isResting() const;
    void setResting(bool rest) const;

    // ---- mass and moment
    float getMass() const { return _mass; }
    // Masses <= 0 (and NaN) are ignored.
    void setMass(float mass);
    void addMass(float mass);
    float getMoment() const { return _moment; }
    // Negative (and NaN) moments are ignored, logged: Chipmunk aborts on them.
    void setMoment(float moment);
    void addMoment(float moment);

    // ---- bitmasks and group, kept on the shapes
    void setCategoryBitmask(int bitmask);
    void setContactTestBitmask(int bitmask);
    void setCollisionBitmask(int bitmask);
    void setGroup(int group);
    int getCategoryBitmask() const;
    int getContactTestBitmask() const;
    int getCollisionBitmask() const;
    int getGroup() const;

    // ---- position and rotation
    Vec2 getPosition() const;
    // Degrees, clockwise as nodes turn.
    float getRotation();
    void setPositionOffset(const Vec2& position);
    const Vec2& getPositionOffset() const { return _positionOffset; }
    void setRotationOffset(float rotation);
    float getRotationOffset() const { return _rotationOffset; }

    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    Node* getNode() const { return _owner; }
    PhysicsWorld* getWorld() const { return _world; }
    const std::vector<PhysicsJoint*>& getJoints() const { return _joints; }
    cpBody* getCPBody() const { return _cpBody; }

    void removeFromWorld();

    // Called by the world around each step.
    void syncFromNode(const Mat4& parentToWorld, const Mat4& nodeToWorld, float scaleX, float scaleY, float rotation);
    void syncToNode(const Mat4& parentToWorld, float parentRotation);

protected:
    PhysicsBody();

    virtual void setBodyPosition(float x, float y);
    virtual void setBodyRotation(float rotation);
    virtual void setBodyScale(float scaleX, float scaleY);
    PhysicsWorld* worldOfOwner() const;
    void forgetJoint(PhysicsJoint* joint);
    void setChipmunkMass();
    // Stops the body when its Chipmunk motion turned NaN or infinite.
    void calmRunaway();

    std::vector<PhysicsJoint*> _joints;  // not owned while they are in a world
    Vector<PhysicsShape*> _shapes;
    PhysicsWorld* _world = nullptr;
    cpBody* _cpBody = nullptr;
    bool _dynamic = true;
    bool _rotationEnabled = true;
    bool _gravityEnabled = true;
    bool _massDefault = true;
    bool _momentDefault = true;
    float _mass = 1.0f;
    float _area = 0.0f;
    float _density = 0.0f;
    float _moment = 200.0f;
    float _velocityLimit = PHYSICS_INFINITY;
    float _angularVelocityLimit = PHYSICS_INFINITY;
    bool _isDamping = false;
    float _linearDamping = 0.0f;
    float _angularDamping = 0.0f;
    int _tag = 0;
    bool _massSetByUser = false;
    bool _momentSetByUser = false;
    Vec2 _positionOffset;
    float _rotationOffset = 0.0f;
    float _recordedRotation = 0.0f;
    double _recordedAngle = 0.0;
    Vec3 _ownerCenterOffset;
    Vec2 _offset;
    float _recordScaleX = 1.0f, _recordScaleY = 1.0f;
    float _recordPosX = 0.0f, _recordPosY = 0.0f;

    // Damping; the world calls it once per substep in update-rate mode.
    void applyDamping(float delta);

    friend class PhysicsWorld;
    friend class PhysicsJoint;
    friend class PhysicsJointFixed;
    friend class PhysicsShape;
    friend struct PhysicsBodyVelocity;
};

}  // namespace cairn
