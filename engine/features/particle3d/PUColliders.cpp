/*
 * Tests particles against a box, plane or sphere and changes their direction or position on a hit.
 * preUpdateAffector has to run before affectParticle: it turns the frame time into _velocityScale
 * and, for the box and sphere, takes the shape's current position. affectParticle checks the
 * current position first, stepping the particle back if it is already across, and otherwise checks
 * the predicted one, so a particle gets at most one response per call. The translators at the end
 * read script properties into these colliders, and those for the three shapes pass names they
 * don't know to the base translator.
 */
#include "particle3d/PUColliders.h"

#include <new>

#include "particle3d/PUAffectorTranslator.h"
#include "particle3d/PUDynamicAttribute.h"
#include "particle3d/PUParticleSystem3D.h"

namespace cairn {

namespace {

template <class T>
T* puColliderCreate() {
    // Allocation failure gives null instead of an exception, so callers of the create methods can
    // receive null. The object is autoreleased, so whoever keeps it must retain it.
    auto* a = new (std::nothrow) T();
    if (a) a->autorelease();
    return a;
}

// Hit bookkeeping every shape shares once its direction rule has run.
void puColliderMarkHit(const PUBaseCollider& collider, PUParticle3D* particle) {
    collider.calculateRotationSpeedAfterCollision(particle);
    // Or-ing the bit in keeps the events already flagged on this particle.
    particle->eventFlags |= PUParticle3D::PEF_COLLIDED;
}

// The reflection of the direction about a surface normal n, keeping its
// length times the bouncyness.
void puColliderReflect(PUParticle3D* particle, const Vec3& n, float bouncyness) {
    // The length is taken before normalising so that it can be restored afterwards, scaled.
    const float length = particle->direction.length();
    Vec3 u = particle->direction;
    u.normalize();
    // This is a true mirror only when n has unit length. Direction (3, -4, 0) with n (0, 1, 0) and
    // bouncyness 0.5 has length 5 and unit form (0.6, -0.8, 0); the dot product is -0.8, the
    // mirrored unit is (0.6, 0.8, 0), and the result is (1.5, 2, 0).
    u = u - n * (2.0f * u.dot(n));
    particle->direction = u * (length * bouncyness);
}

}  // namespace

// ---- base

void PUBaseCollider::preUpdateAffector(float deltaTime) {
    // Without an owning system the velocity scale counts as 1. A frame of 0.02 with a system scale
    // of 2 gives 0.04, so a direction of length 10 moves a particle 0.4 units.
    PUParticleSystem3D* system = technique();
    _velocityScale = deltaTime * (system ? system->getParticleSystemScaleVelocity() : 1.0f);
}

// _velocityScale is left out because preUpdateAffector computes it again.
void PUBaseCollider::copyAttributesTo(PUAffector* affector) {
    PUAffector::copyAttributesTo(affector);
    // The cast checks nothing at run time, so the caller must pass an affector of this collider's
    // own kind; the test below catches only null. The overrides in the shape classes rely on the
    // same rule.
    auto* target = static_cast<PUBaseCollider*>(affector);
    if (!target) return;
    target->_friction = _friction;
    target->_bouncyness = _bouncyness;
    target->_intersectionType = _intersectionType;
    target->_collisionType = _collisionType;
}

void PUBaseCollider::populateAlignedBox(AABB& box, const Vec3& position, float width, float height, float depth) {
    // Sizes are full extents, so they are halved: width 4 at x = 10 spans 8 to 12.
    const Vec3 half(0.5f * width, 0.5f * height, 0.5f * depth);
    box.set(position - half, position + half);
}

void PUBaseCollider::calculateRotationSpeedAfterCollision(PUParticle3D* particle) const {
    if (particle->particleKind != PUParticle3D::PT_VISUAL) return;
    // Friction 0.25 gives a factor of 0.75 or -0.75; friction 0 keeps the speed and friction 1
    // stops the spin. Both speeds share one draw, so they reverse together or not at all.
    const float f = puUnitRandom() > 0.5f ? 1.0f - _friction : _friction - 1.0f;
    particle->rotationSpeed *= f;
    particle->planeRotationSpeed *= f;
}

void PUBaseCollider::stepBack(PUParticle3D* particle) const {
    // Undoes a frame's movement only while the direction is still the one the particle moved with,
    // so it must run before the collision response changes that direction.
    particle->position -= particle->direction * _velocityScale;
}

// ---- box

PUBoxCollider* PUBoxCollider::create() { return puColliderCreate<PUBoxCollider>(); }

// The six limits hold the same faces as _box, stored as plain numbers for collide to measure
// distances from. With the centre at x = 10, width 100 and scale 2, w is 200 and x runs from -90
// to 110.
void PUBoxCollider::preUpdateAffector(float deltaTime) {
    PUBaseCollider::preUpdateAffector(deltaTime);
    const Vec3& d = getDerivedPosition();
    const float w = _affectorScale.x * _width;
    const float h = _affectorScale.y * _height;
    const float z = _affectorScale.z * _depth;
    populateAlignedBox(_box, d, w, h, z);
    _xmin = d.x - 0.5f * w;
    _xmax = d.x + 0.5f * w;
    _ymin = d.y - 0.5f * h;
    _ymax = d.y + 0.5f * h;
    _zmin = d.z - 0.5f * z;
    _zmax = d.z + 0.5f * z;
}

void PUBoxCollider::affectParticle(PUParticle3D* particle, float /*deltaTime*/) {
    // Taken before any step back, so it is the position one frame ahead of where the particle
    // stands now.
    _predictedPosition = particle->position + particle->direction * _velocityScale;
    if (_intersectionType == IT_POINT) {
        // Inner collision flips the meaning of the test: when off, being inside the box is a hit;
        // when on, being outside is.
        if (_innerCollision != _box.containPoint(particle->position)) {
            stepBack(particle);
            collide(particle);
        } else if (_innerCollision != _box.containPoint(_predictedPosition)) {
            collide(particle);
        }
        return;
    }
    // With box intersection the particle's own width, height and depth count, where the point test
    // looks only at its centre.
    AABB own;
    populateAlignedBox(own, particle->position, particle->width, particle->height, particle->depth);
    if (_innerCollision != own.intersects(_box)) {
        stepBack(particle);
        collide(particle);
        // Stops here so that the predicted position cannot trigger a second response that would
        // turn the direction back again.
        return;
    }
    populateAlignedBox(own, _predictedPosition, particle->width, particle->height, particle->depth);
    if (_innerCollision != own.intersects(_box)) collide(particle);
}

// Chooses the face nearest to the particle and changes the direction along that face's axis. The
// position is read after any step back, so stepBack has to come first.
void PUBoxCollider::collide(PUParticle3D* particle) {
    const Vec3& p = particle->position;
    // Faces come in pairs per axis, so face / 2 gives the axis: 0 for x, 1 for y, 2 for z. In a
    // box from -50 to 50 on each axis, a particle at (48, 0, 0) has distances 98, 2, 50, 50, 50,
    // 50; face 1 wins and the x component is affected.
    const float distances[6] = {p.x - _xmin, _xmax - p.x, p.y - _ymin, _ymax - p.y, p.z - _zmin, _zmax - p.z};
    int face = -1;
    // The loop ends at the first face that is no farther than the others, so ties at an edge or
    // corner go to the earlier axis. A NaN distance fails every comparison, which leaves face at
    // -1 and no component singled out.
    for (int i = 0; i < 6 && face < 0; ++i) {
        bool smallest = true;
        for (float other : distances)
            if (!(distances[i] <= other)) smallest = false;
        if (smallest) face = i;
    }
    float* components[3] = {&particle->direction.x, &particle->direction.y, &particle->direction.z};
    if (_collisionType == CT_BOUNCE) {
        if (face >= 0) *components[face / 2] = -*components[face / 2];
        particle->direction *= _bouncyness;
    } else if (_collisionType == CT_FLOW) {
        if (face >= 0) *components[face / 2] = 0.0f;
        particle->direction *= -_friction;
    }
    puColliderMarkHit(*this, particle);
}

// The limits and _box are not copied; the target rebuilds them from its own position and scale in
// preUpdateAffector.
void PUBoxCollider::copyAttributesTo(PUAffector* affector) {
    PUBaseCollider::copyAttributesTo(affector);
    auto* target = static_cast<PUBoxCollider*>(affector);
    if (!target) return;
    target->_width = _width;
    target->_height = _height;
    target->_depth = _depth;
    target->_innerCollision = _innerCollision;
}

// ---- plane

PUPlaneCollider* PUPlaneCollider::create() { return puColliderCreate<PUPlaneCollider>(); }

void PUPlaneCollider::setNormal(const Vec3& normal) {
    _normal = normal;
    _plane.redefine(_normal, getDerivedPosition());
}

// The scale goes unused because a plane has no size; only the point it passes through is taken
// again.
void PUPlaneCollider::notifyRescaled(const Vec3& /*scale*/) { _plane.redefine(_normal, getDerivedPosition()); }

void PUPlaneCollider::affectParticle(PUParticle3D* particle, float deltaTime) {
    // A plane handles point intersection only; with box intersection set, particles pass through
    // untouched.
    if (_intersectionType != IT_POINT) return;
    _predictedPosition = particle->position + particle->direction * _velocityScale;
    // A distance of zero counts as a hit, so a particle resting exactly on the plane is stepped
    // back as well.
    if (_plane.getDistance(particle->position) <= 0.0f) {
        stepBack(particle);
    } else if (!(_plane.getDistance(_predictedPosition) <= 0.0f)) {
        return;
    }
    if (_collisionType == CT_BOUNCE) {
        puColliderReflect(particle, _normal, _bouncyness);
    } else if (_collisionType == CT_FLOW) {
        // Flow pushes the particle out along the normal and leaves its direction alone. A
        // direction of length 10 in a frame of 0.02 moves it 0.2 units if the normal has unit
        // length.
        particle->position += _normal * (particle->direction.length() * deltaTime);
    }
    puColliderMarkHit(*this, particle);
}

void PUPlaneCollider::copyAttributesTo(PUAffector* affector) {
    PUBaseCollider::copyAttributesTo(affector);
    // Goes through setNormal so that the target's plane is placed at the target's own position
    // instead of this collider's.
    if (auto* target = static_cast<PUPlaneCollider*>(affector)) target->setNormal(_normal);
}

// ---- sphere

PUSphereCollider* PUSphereCollider::create() { return puColliderCreate<PUSphereCollider>(); }

void PUSphereCollider::preUpdateAffector(float deltaTime) {
    PUBaseCollider::preUpdateAffector(deltaTime);
    // Keeps the sphere returned by getSphere in place. The hit test does not read it; it measures
    // from _derivedPosition with its own scaled radius.
    _sphere.centre = getDerivedPosition();
}

void PUSphereCollider::affectParticle(PUParticle3D* particle, float /*deltaTime*/) {
    if (_intersectionType != IT_POINT) return;
    _predictedPosition = particle->position + particle->direction * _velocityScale;
    // A sphere has one radius, so the three scales are averaged. Radius 100 with scale (1, 2, 3)
    // gives about 199.98, slightly under 200 because the factor is just below a third.
    const float r = _radius * ((_affectorScale.x + _affectorScale.y + _affectorScale.z) * 0.3333f);
    Vec3 v = particle->position - _derivedPosition;
    // With inner collision off, a distance up to r is a hit; with it on, a distance beyond r is.
    // For r = 100 and distance 80, only the outer form reacts.
    if (_innerCollision == (v.length() > r)) {
        stepBack(particle);
        // v was measured before the step back, so the response uses the point where the particle
        // was found across the surface.
        collide(particle, v, r);
        return;
    }
    v = _predictedPosition - _derivedPosition;
    if (_innerCollision == (v.length() > r)) collide(particle, v, r);
}

void PUSphereCollider::collide(PUParticle3D* particle, const Vec3& v, float r) const {
    if (_collisionType == CT_BOUNCE) {
        // The outward normal serves inner collision too, since reflecting about n and about -n
        // gives the same direction.
        Vec3 n = v;
        n.normalize();
        puColliderReflect(particle, n, _bouncyness);
    } else if (_collisionType == CT_FLOW) {
        // A particle exactly at the centre has no direction to the surface;
        // dividing by its zero distance would make its position NaN for good.
        const float length = v.length();
        // Puts the particle on the surface along its line from the centre, replacing any step
        // back: for r = 100 and a distance of 50, v is doubled.
        if (length > 0.0f) particle->position = _derivedPosition + v * (r / length);
    }
    puColliderMarkHit(*this, particle);
}

// The copied centre is this collider's; the target replaces it with its own in preUpdateAffector.
void PUSphereCollider::copyAttributesTo(PUAffector* affector) {
    PUBaseCollider::copyAttributesTo(affector);
    auto* target = static_cast<PUSphereCollider*>(affector);
    if (!target) return;
    target->_radius = _radius;
    target->_sphere = _sphere;
    target->_innerCollision = _innerCollision;
}

// ---- inter-particle

PUParticle3DInterParticleCollider* PUParticle3DInterParticleCollider::create() {
    return puColliderCreate<PUParticle3DInterParticleCollider>();
}

// Passes on settings only; no collision between particles is computed in this class.
void PUParticle3DInterParticleCollider::copyAttributesTo(PUAffector* affector) {
    PUBaseCollider::copyAttributesTo(affector);
    auto* target = static_cast<PUParticle3DInterParticleCollider*>(affector);
    if (!target) return;
    target->_adjustment = _adjustment;
    target->_collisionResponse = _collisionResponse;
}

// ---- translators

namespace {

using namespace puaffectorscript;

// Folds a null node and a node of another type into one null result, so each translator needs a
// single test.
PUPropertyAbstractNode* puColliderProperty(PUAbstractNode* node) {
    return node && node->type == PUAbstractNodeType::PROPERTY ? static_cast<PUPropertyAbstractNode*>(node) : nullptr;
}

// Most properties can be written under two names, a short one and a longer one naming the
// collider.
bool puColliderIs(const std::string& name, const char* a, const char* b) { return name == a || name == b; }

// Calls the setter only after a successful read, so a malformed value leaves the collider's
// setting as it was. The setter is a member pointer, which lets one helper serve the number
// properties of each collider class.
template <class T, class Setter>
bool puColliderReal(PUScriptTranslator& t, PUScriptCompiler* c, PUPropertyAbstractNode* prop, T* collider, Setter set) {
    float f = 0.0f;
    if (!readReal(t, c, prop, &f)) return false;
    (collider->*set)(f);
    return true;
}

template <class T, class Setter>
bool puColliderBool(PUScriptTranslator& t, PUScriptCompiler* c, PUPropertyAbstractNode* prop, T* collider, Setter set) {
    bool b = false;
    if (!readBool(t, c, prop, &b)) return false;
    (collider->*set)(b);
    return true;
}

}  // namespace

// False covers an affector of another kind, an unknown name, a value that cannot be read and a
// word that is not accepted; in each case the collider is unchanged.
bool PUBaseColliderTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = puColliderProperty(node);
    auto* collider = dynamic_cast<PUBaseCollider*>(owningAffector(node));
    if (!prop || !collider) return false;
    if (puColliderIs(prop->name, "friction", "collision_friction"))
        return puColliderReal(*this, compiler, prop, collider, &PUBaseCollider::setFriction);
    if (puColliderIs(prop->name, "bouncyness", "collision_bouncyness"))
        return puColliderReal(*this, compiler, prop, collider, &PUBaseCollider::setBouncyness);
    std::string s;
    if (puColliderIs(prop->name, "intersection", "collision_intersection")) {
        if (!readString(*this, compiler, prop, &s)) return false;
        // Words are compared exactly, so case matters.
        if (s == "point")
            collider->setIntersectionType(PUBaseCollider::IT_POINT);
        else if (s == "box")
            collider->setIntersectionType(PUBaseCollider::IT_BOX);
        else
            return false;
        return true;
    }
    if (prop->name == "collision_type") {
        if (!readString(*this, compiler, prop, &s)) return false;
        if (s == "bounce")
            collider->setCollisionType(PUBaseCollider::CT_BOUNCE);
        else if (s == "flow")
            collider->setCollisionType(PUBaseCollider::CT_FLOW);
        else
            return false;
        return true;
    }
    return false;
}

bool PUBoxColliderTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = puColliderProperty(node);
    auto* box = dynamic_cast<PUBoxCollider*>(owningAffector(node));
    if (!prop || !box) return false;
    if (puColliderIs(prop->name, "box_width", "box_collider_width"))
        return puColliderReal(*this, compiler, prop, box, &PUBoxCollider::setWidth);
    if (puColliderIs(prop->name, "box_height", "box_collider_height"))
        return puColliderReal(*this, compiler, prop, box, &PUBoxCollider::setHeight);
    if (puColliderIs(prop->name, "box_depth", "box_collider_depth"))
        return puColliderReal(*this, compiler, prop, box, &PUBoxCollider::setDepth);
    if (prop->name == "inner_collision")
        return puColliderBool(*this, compiler, prop, box, &PUBoxCollider::setInnerCollision);
    // The translators do not derive from one another, so the shared properties are reached through
    // a local base translator. It finds the same collider again from the node, which works because
    // a box collider is also a PUBaseCollider.
    PUBaseColliderTranslator base;
    return base.translateChildProperty(compiler, node);
}

bool PUPlaneColliderTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = puColliderProperty(node);
    auto* plane = dynamic_cast<PUPlaneCollider*>(owningAffector(node));
    if (!prop || !plane) return false;
    if (puColliderIs(prop->name, "normal", "plane_collider_normal")) {
        Vec3 n;
        if (!readVector3(*this, compiler, prop, &n)) return false;
        // Also places the plane at the position the collider has while the script is being read.
        plane->setNormal(n);
        return true;
    }
    PUBaseColliderTranslator base;
    return base.translateChildProperty(compiler, node);
}

bool PUSphereColliderTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = puColliderProperty(node);
    auto* sphere = dynamic_cast<PUSphereCollider*>(owningAffector(node));
    if (!prop || !sphere) return false;
    // setRadius updates the sphere returned by getSphere as well, so the two radii stay equal.
    if (puColliderIs(prop->name, "radius", "sphere_collider_radius"))
        return puColliderReal(*this, compiler, prop, sphere, &PUSphereCollider::setRadius);
    if (prop->name == "inner_collision")
        return puColliderBool(*this, compiler, prop, sphere, &PUSphereCollider::setInnerCollision);
    PUBaseColliderTranslator base;
    return base.translateChildProperty(compiler, node);
}

bool PUInterParticleColliderTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = puColliderProperty(node);
    auto* collider = dynamic_cast<PUParticle3DInterParticleCollider*>(owningAffector(node));
    if (!prop || !collider) return false;
    if (puColliderIs(prop->name, "adjustment", "ip_adjustment"))
        return puColliderReal(*this, compiler, prop, collider, &PUParticle3DInterParticleCollider::setAdjustment);
    // The response is stored for readers of the getter; a word other than these two leaves the
    // earlier choice in place.
    if (puColliderIs(prop->name, "collision_response", "ip_collision_response")) {
        std::string s;
        if (!readString(*this, compiler, prop, &s)) return false;
        if (s == "average_velocity")
            collider->setInterParticleCollisionResponse(PUParticle3DInterParticleCollider::IPCR_AVERAGE_VELOCITY);
        else if (s == "angle_based_velocity")
            collider->setInterParticleCollisionResponse(PUParticle3DInterParticleCollider::IPCR_ANGLE_BASED_VELOCITY);
        else
            return false;
        return true;
    }
    return false;
}

}  // namespace cairn
