#pragma once
// Affectors that keep particles out of, or inside, an axis-aligned box, a
// plane or a sphere, bouncing or sliding them and marking each hit in the
// particle's event flags; the inter-particle collider only holds settings.
// With the translators of their script properties.
#include "geometry/AABB.h"
#include "geometry/Plane.h"
#include "base/Vec3.h"
#include "particle3d/PUAffector.h"
#include "particle3d/PUScriptTranslator.h"

namespace cairn {

class PUBaseCollider : public PUAffector {
public:
    enum IntersectionType : int { IT_POINT = 0, IT_BOX = 1 };
    // Scripts select only bounce and flow; with none a hit still counts but
    // the direction is left alone.
    enum CollisionType : int { CT_NONE = 0, CT_BOUNCE = 1, CT_FLOW = 2 };

    void preUpdateAffector(float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

    float getFriction() const { return _friction; }
    void setFriction(float f) { _friction = f; }
    float getBouncyness() const { return _bouncyness; }
    void setBouncyness(float b) { _bouncyness = b; }
    IntersectionType getIntersectionType() const { return _intersectionType; }
    void setIntersectionType(IntersectionType t) { _intersectionType = t; }
    CollisionType getCollisionType() const { return _collisionType; }
    void setCollisionType(CollisionType t) { _collisionType = t; }

    // The box centred on `position` with the given sizes.
    static void populateAlignedBox(AABB& box, const Vec3& position, float width, float height, float depth);
    // A visual particle's spins turn by 1 - friction, with even odds of
    // changing direction; other particles are left alone.
    void calculateRotationSpeedAfterCollision(PUParticle3D* particle) const;

protected:
    // Moves the particle back by one frame's movement.
    void stepBack(PUParticle3D* particle) const;

    float _friction = 0.0f;
    float _bouncyness = 1.0f;
    IntersectionType _intersectionType = IT_POINT;
    CollisionType _collisionType = CT_BOUNCE;
    // Turns a direction into this frame's movement.
    float _velocityScale = 1.0f;
};

class PUBoxCollider : public PUBaseCollider {
public:
    static PUBoxCollider* create();
    void preUpdateAffector(float deltaTime) override;
    void affectParticle(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;
    float getWidth() const { return _width; }
    void setWidth(float w) { _width = w; }
    float getHeight() const { return _height; }
    void setHeight(float h) { _height = h; }
    float getDepth() const { return _depth; }
    void setDepth(float d) { _depth = d; }
    bool isInnerCollision() const { return _innerCollision; }
    void setInnerCollision(bool b) { _innerCollision = b; }

private:
    void collide(PUParticle3D* particle);

    float _width = 100.0f;
    float _height = 100.0f;
    float _depth = 100.0f;
    float _xmin = 0.0f, _xmax = 0.0f, _ymin = 0.0f, _ymax = 0.0f, _zmin = 0.0f, _zmax = 0.0f;
    AABB _box;
    Vec3 _predictedPosition;
    bool _innerCollision = false;
};

class PUPlaneCollider : public PUBaseCollider {
public:
    static PUPlaneCollider* create();
    void notifyRescaled(const Vec3& scale) override;
    void affectParticle(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;
    const Vec3& getNormal() const { return _normal; }
    // Also places the plane through the collider's current position; the
    // plane stays there until the next call, rescale or copy.
    void setNormal(const Vec3& normal);
    const PUPlane& getPlane() const { return _plane; }

private:
    Vec3 _normal;
    Vec3 _predictedPosition;
    PUPlane _plane;
};

struct PUSphere {
    float radius = 1.0f;
    Vec3 centre;
};

class PUSphereCollider : public PUBaseCollider {
public:
    static PUSphereCollider* create();
    void preUpdateAffector(float deltaTime) override;
    void affectParticle(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;
    float getRadius() const { return _radius; }
    void setRadius(float r) {
        _radius = r;
        _sphere.radius = r;
    }
    const PUSphere& getSphere() const { return _sphere; }
    bool isInnerCollision() const { return _innerCollision; }
    void setInnerCollision(bool b) { _innerCollision = b; }

private:
    void collide(PUParticle3D* particle, const Vec3& v, float r) const;

    float _radius = 100.0f;
    PUSphere _sphere;
    Vec3 _predictedPosition;
    bool _innerCollision = false;
};

class PUParticle3DInterParticleCollider : public PUBaseCollider {
public:
    enum InterParticleCollisionResponse : int { IPCR_AVERAGE_VELOCITY = 0, IPCR_ANGLE_BASED_VELOCITY = 1 };

    static PUParticle3DInterParticleCollider* create();
    void copyAttributesTo(PUAffector* affector) override;
    float getAdjustment() const { return _adjustment; }
    void setAdjustment(float a) { _adjustment = a; }
    InterParticleCollisionResponse getInterParticleCollisionResponse() const { return _collisionResponse; }
    void setInterParticleCollisionResponse(InterParticleCollisionResponse r) { _collisionResponse = r; }

private:
    float _adjustment = 1.0f;
    InterParticleCollisionResponse _collisionResponse = IPCR_AVERAGE_VELOCITY;
};

class PUBaseColliderTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUBoxColliderTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUPlaneColliderTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUSphereColliderTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUInterParticleColliderTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

}  // namespace cairn
