#pragma once
// Collision geometry of a body: one or more Chipmunk shapes with their
// material, area, mass and moment, and the category, collision,
// contact-test and group values the world's begin callback reads. A shape
// without a body keeps its Chipmunk shapes on one process-wide static body.

#include <cfloat>
#include <vector>

#include "base/Geometry.h"
#include "base/Ref.h"
#include "base/Types.h"
#include "base/Vec2.h"

struct cpShape;
struct cpBody;

namespace cairn {

class PhysicsBody;

// The value that stands for an infinite mass, moment, velocity limit or
// joint force.
constexpr float PHYSICS_INFINITY = FLT_MAX;

struct PhysicsMaterial {
    float density = 0.0f;
    float restitution = 0.0f;
    float friction = 0.0f;

    PhysicsMaterial() = default;
    PhysicsMaterial(float d, float r, float f) : density(d), restitution(r), friction(f) {}
};

// What bodies made by the create functions use when no material is given.
extern const PhysicsMaterial PHYSICSBODY_MATERIAL_DEFAULT;

class PhysicsShape : public Ref {
public:
    enum class Type { UNKNOWN = 0, CIRCLE, BOX, POLYGON, EDGESEGMENT, EDGEBOX, EDGEPOLYGON, EDGECHAIN };

    ~PhysicsShape() override;

    PhysicsBody* getBody() const { return _body; }
    Type getType() const { return _type; }
    float getArea() const { return _area; }
    float getMass() const { return _mass; }
    // Negative (and NaN) values are ignored; the body's sums follow.
    void setMass(float mass);
    float getMoment() const { return _moment; }
    void setMoment(float moment);
    bool isSensor() const { return _sensor; }
    void setSensor(bool sensor);

    const PhysicsMaterial& getMaterial() const { return _material; }
    // Each part is applied as by its own setter; refused parts are logged
    // and leave the stored value.
    void setMaterial(const PhysicsMaterial& material);
    float getDensity() const { return _material.density; }
    void setDensity(float density);
    float getRestitution() const { return _material.restitution; }
    // Chipmunk aborts on a negative elasticity or friction: such values
    // (and NaN) are logged and ignored.
    void setRestitution(float restitution);
    float getFriction() const { return _material.friction; }
    void setFriction(float friction);

    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    int getCategoryBitmask() const { return _categoryBitmask; }
    void setCategoryBitmask(int mask) { _categoryBitmask = mask; }
    int getCollisionBitmask() const { return _collisionBitmask; }
    void setCollisionBitmask(int mask) { _collisionBitmask = mask; }
    int getContactTestBitmask() const { return _contactTestBitmask; }
    void setContactTestBitmask(int mask) { _contactTestBitmask = mask; }
    int getGroup() const { return _group; }
    // Only a negative group reaches Chipmunk's filter: Chipmunk then never
    // pairs shapes of that group. Other groups are left to the world (and
    // clear a negative group from the filter).
    void setGroup(int group);

    bool containsPoint(const Vec2& point) const;

    virtual float calculateDefaultMoment() { return 0.0f; }
    virtual Vec2 getOffset() { return Vec2::ZERO; }
    virtual Vec2 getCenter() { return getOffset(); }
    virtual float computeArea() { return 0.0f; }
    // Scales the geometry to the owner's world scale; circles only scale
    // uniformly.
    void applyScale(float scaleX, float scaleY);
    virtual void rescaleGeometry();

    // Moves the Chipmunk shapes onto the body (the shared static body for
    // null), taking the shape from its previous body first.
    void attachToBody(PhysicsBody* body);

    static Vec2 getPolygonCenter(const Vec2* points, int count);
    static void recenterPoints(Vec2* points, int count, const Vec2& center = Vec2::ZERO);

    const std::vector<cpShape*>& getChipmunkShapes() const { return _cpShapes; }
    static cpBody* sharedStaticBody();

protected:
    PhysicsShape() = default;
    void adoptChipmunkShape(cpShape* shape);
    // Area, mass and moment of a solid kind from its material and geometry.
    void updateSolidMassInfo();
    void initEdgeMassInfo();

    PhysicsBody* _body = nullptr;  // not retained
    std::vector<cpShape*> _cpShapes;
    Type _type = Type::UNKNOWN;
    float _area = 0.0f;
    float _mass = 0.0f;
    float _moment = 0.0f;
    bool _sensor = false;
    float _scaleX = 1.0f, _scaleY = 1.0f;
    float _newScaleX = 1.0f, _newScaleY = 1.0f;
    PhysicsMaterial _material;
    int _tag = 0;
    int _categoryBitmask = -1;
    int _collisionBitmask = -1;
    int _contactTestBitmask = 0;
    int _group = 0;

    friend class PhysicsBody;
    friend class PhysicsWorld;
};

class PhysicsShapeCircle : public PhysicsShape {
public:
    static PhysicsShapeCircle* create(float radius, const PhysicsMaterial& material = PhysicsMaterial(),
                                      const Vec2& offset = Vec2::ZERO);
    static float calculateArea(float radius);
    static float calculateMoment(float mass, float radius, const Vec2& offset = Vec2::ZERO);

    float getRadius() const;
    float calculateDefaultMoment() override;
    Vec2 getOffset() override;
    float computeArea() override;
    void rescaleGeometry() override;

protected:
    bool init(float radius, const PhysicsMaterial& material, const Vec2& offset);
};

class PhysicsShapePolygon : public PhysicsShape {
public:
    // Fewer than three points make no polygon: null.
    static PhysicsShapePolygon* create(const Vec2* points, int count,
                                       const PhysicsMaterial& material = PhysicsMaterial(),
                                       const Vec2& offset = Vec2::ZERO, float radius = 0.0f);
    static float calculateArea(const Vec2* points, int count);
    static float calculateMoment(float mass, const Vec2* points, int count, const Vec2& offset = Vec2::ZERO,
                                 float radius = 0.0f);

    // (0, 0), logged, for an index outside the polygon.
    Vec2 getPoint(int i) const;
    void getPoints(Vec2* outPoints) const;
    int getPointsCount() const;
    float calculateDefaultMoment() override;
    Vec2 getCenter() override;
    float computeArea() override;
    void rescaleGeometry() override;

protected:
    bool init(const Vec2* points, int count, const PhysicsMaterial& material, const Vec2& offset, float radius);
};

class PhysicsShapeBox : public PhysicsShapePolygon {
public:
    static PhysicsShapeBox* create(const Size& size, const PhysicsMaterial& material = PhysicsMaterial(),
                                   const Vec2& offset = Vec2::ZERO, float radius = 0.0f);
    Size getSize() const;
    Vec2 getOffset() override { return getCenter(); }

protected:
    bool init(const Size& size, const PhysicsMaterial& material, const Vec2& offset, float radius);
};

class PhysicsShapeEdgeSegment : public PhysicsShape {
public:
    static PhysicsShapeEdgeSegment* create(const Vec2& a, const Vec2& b,
                                           const PhysicsMaterial& material = PhysicsMaterial(), float border = 1.0f);
    Vec2 getPointA() const;
    Vec2 getPointB() const;
    Vec2 getCenter() override;
    void rescaleGeometry() override;

protected:
    bool init(const Vec2& a, const Vec2& b, const PhysicsMaterial& material, float border);
};

class PhysicsShapeEdgePolygon : public PhysicsShape {
public:
    static PhysicsShapeEdgePolygon* create(const Vec2* points, int count,
                                           const PhysicsMaterial& material = PhysicsMaterial(), float border = 1.0f);
    void getPoints(Vec2* outPoints) const;
    int getPointsCount() const;
    Vec2 getCenter() override;
    void rescaleGeometry() override;

protected:
    bool init(const Vec2* points, int count, const PhysicsMaterial& material, float border);
};

class PhysicsShapeEdgeBox : public PhysicsShapeEdgePolygon {
public:
    static PhysicsShapeEdgeBox* create(const Size& size, const PhysicsMaterial& material = PhysicsMaterial(),
                                       float border = 0.0f, const Vec2& offset = Vec2::ZERO);
    Vec2 getOffset() override { return getCenter(); }

protected:
    bool init(const Size& size, const PhysicsMaterial& material, float border, const Vec2& offset);
};

class PhysicsShapeEdgeChain : public PhysicsShape {
public:
    static PhysicsShapeEdgeChain* create(const Vec2* points, int count,
                                         const PhysicsMaterial& material = PhysicsMaterial(), float border = 1.0f);
    // A chain made of a single point has no segment: that point is kept so
    // that these still answer it (and nothing for a chain of no points).
    void getPoints(Vec2* outPoints) const;
    int getPointsCount() const;
    Vec2 getCenter() override;
    void rescaleGeometry() override;

protected:
    bool init(const Vec2* points, int count, const PhysicsMaterial& material, float border);
    std::vector<Vec2> _loosePoints;
};

}  // namespace cairn
