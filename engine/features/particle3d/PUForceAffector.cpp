/*
 * Implements affectors that change how particles move, and the translators that configure them
 * from script. Values shared by a frame's particles are computed in preUpdateAffector and read in
 * affectParticle, so the former must run first wherever it is overridden here. Three of the
 * affectors own a PUDynamicAttribute through a raw pointer: the constructor makes a constant 1,
 * the setter replaces it, the destructor deletes it and copying clones it. Property translators
 * return false for names they do not know and for values they cannot read, leaving the affector as
 * it was.
 */
#include "particle3d/PUForceAffector.h"

#include <cmath>
#include <new>

#include "base/Mat4.h"
#include "particle3d/PUAffectorTranslator.h"
#include "particle3d/PUDynamicAttribute.h"
#include "particle3d/PUParticleSystem3D.h"

namespace cairn {

namespace {

// Shared by the static create() functions. It returns null when allocation fails; otherwise the
// object is autoreleased and the caller must retain it to keep it.
template <class T>
T* puForceAffectorCreate() {
    auto* a = new (std::nothrow) T();
    if (a) a->autorelease();
    return a;
}

// Builds a constant attribute that the caller owns. It can be null if allocation fails, so an
// affector's attribute may be null even after construction.
PUDynamicAttributeFixed* puForceAffectorFixed(float value) {
    auto* a = new (std::nothrow) PUDynamicAttributeFixed();
    if (a) a->setValue(value);
    return a;
}

// Takes ownership of a and deletes what the slot held. Passing null empties the slot.
void puForceAffectorReplace(PUDynamicAttribute*& slot, PUDynamicAttribute* a) {
    // Setting the attribute already held must do nothing; otherwise it would be deleted and its
    // dangling pointer stored again.
    if (slot == a) return;
    delete slot;
    slot = a;
}

// Copies must own separate attributes, because both affectors delete theirs. A null attribute
// stays null.
PUDynamicAttribute* puForceAffectorCloneOf(PUDynamicAttribute* a) { return a ? a->clone() : nullptr; }

}  // namespace

// ---- base force

void PUBaseForceAffector::copyAttributesTo(PUAffector* affector) {
    PUAffector::copyAttributesTo(affector);
    // The cast is unchecked, so the caller must pass an affector of this family. _scaledVector is
    // not copied because preUpdateAffector recomputes it.
    auto* target = static_cast<PUBaseForceAffector*>(affector);
    if (!target) return;
    target->_forceVector = _forceVector;
    target->_forceApplication = _forceApplication;
}

// ---- linear force

PULinearForceAffector* PULinearForceAffector::create() { return puForceAffectorCreate<PULinearForceAffector>(); }

// Scaled once per frame here, so that the add mode in affectParticle need not repeat it for each
// particle.
void PULinearForceAffector::preUpdateAffector(float deltaTime) { _scaledVector = _forceVector * deltaTime; }

void PULinearForceAffector::affectParticle(PUParticle3D* particle, float /*deltaTime*/) {
    // Add mode accumulates force over time: a force of (0, 10, 0) with a step of 0.1 adds (0, 1,
    // 0) when the specialisation factor is 1. Average mode uses the unscaled force and no time
    // step, so it halves the gap to the force vector on each call: (2, 0, 0) with force (0, 4, 0)
    // becomes (1, 2, 0).
    if (_forceApplication == FA_ADD)
        particle->direction += _scaledVector * calculateAffectSpecialisationFactor(particle);
    else
        particle->direction = (particle->direction + _forceVector) * 0.5f;
}

// ---- sine force

PUSineForceAffector* PUSineForceAffector::create() { return puForceAffectorCreate<PUSineForceAffector>(); }

void PUSineForceAffector::setFrequencyMin(float f) {
    _frequencyMin = f;
    if (f > _frequencyMax) _frequency = f;
}

void PUSineForceAffector::setFrequencyMax(float f) {
    _frequencyMax = f;
    _frequency = f;
}

void PUSineForceAffector::preUpdateAffector(float deltaTime) {
    // Advances the phase in radians: frequency 2 with a step of 0.1 adds 0.2.
    _angle += _frequency * deltaTime;
    // Computed before the wrap below, so this frame's force uses the angle just reached and not
    // the reset one.
    _scaledVector = _forceVector * (deltaTime * std::sin(_angle));
    if (static_cast<double>(_angle) > 6.283185307179586) {
        _angle = 0.0f;
        // A new frequency is picked after a full turn, and not in mid-swing, so one cycle keeps
        // one frequency. With limits 1 and 3, a random value of 0.5 gives 2. Equal limits skip the
        // pick and keep the current frequency.
        if (_frequencyMin != _frequencyMax)
            _frequency = _frequencyMin + (_frequencyMax - _frequencyMin) * puEngineRandom();
    }
}

void PUSineForceAffector::affectParticle(PUParticle3D* particle, float /*deltaTime*/) {
    // The sine is already in _scaledVector, so add mode pushes one way and then the other. Average
    // mode reads the raw force vector and does not oscillate.
    if (_forceApplication == FA_ADD)
        particle->direction += _scaledVector;
    else
        particle->direction = (particle->direction + _forceVector) * 0.5f;
}

void PUSineForceAffector::copyAttributesTo(PUAffector* affector) {
    PUBaseForceAffector::copyAttributesTo(affector);
    auto* target = static_cast<PUSineForceAffector*>(affector);
    if (!target) return;
    // The phase and current frequency are copied too, so the copy continues from the same point in
    // the cycle.
    target->_angle = _angle;
    target->_frequencyMin = _frequencyMin;
    target->_frequencyMax = _frequencyMax;
    target->_frequency = _frequency;
}

// ---- gravity

PUGravityAffector* PUGravityAffector::create() { return puForceAffectorCreate<PUGravityAffector>(); }

// Called for its effect on _derivedPosition, which affectParticle reads directly; the return value
// is not needed.
void PUGravityAffector::preUpdateAffector(float /*deltaTime*/) { getDerivedPosition(); }

void PUGravityAffector::affectParticle(PUParticle3D* particle, float deltaTime) {
    const Vec3 d = _derivedPosition - particle->position;
    const float s = d.x * d.x + d.y * d.y + d.z * d.z;
    // A particle exactly at the centre has no direction to be pulled in, and dividing by a zero s
    // would give infinity or NaN. The negated test also rejects a NaN distance.
    if (!(s > 0.0f)) return;
    PUParticleSystem3D* system = technique();
    const float scaleVelocity = system ? system->getParticleSystemScaleVelocity() : 1.0f;
    // The offset d is not normalised, so dividing by the squared distance leaves a pull that falls
    // in proportion to distance. With the other factors at 1, a distance of 2 gives 2 / 4 = 0.5
    // and a distance of 4 gives 4 / 16 = 0.25.
    const float f = scaleVelocity * _gravity * particle->mass * _mass / s;
    particle->direction += d * (f * deltaTime * calculateAffectSpecialisationFactor(particle));
}

void PUGravityAffector::copyAttributesTo(PUAffector* affector) {
    PUAffector::copyAttributesTo(affector);
    if (auto* target = static_cast<PUGravityAffector*>(affector)) target->_gravity = _gravity;
}

// ---- jet

PUJetAffector* PUJetAffector::create() { return puForceAffectorCreate<PUJetAffector>(); }

PUJetAffector::PUJetAffector() : _dynAcceleration(puForceAffectorFixed(1.0f)) {}

PUJetAffector::~PUJetAffector() { delete _dynAcceleration; }

void PUJetAffector::setDynAcceleration(PUDynamicAttribute* a) { puForceAffectorReplace(_dynAcceleration, a); }

void PUJetAffector::affectParticle(PUParticle3D* particle, float deltaTime) {
    // Evaluated per particle, because the attribute is sampled at that particle's own life
    // fraction.
    _scaledAcceleration = PUDynamicAttributeEvaluator::calculate(_dynAcceleration, particle->lifeFraction) * deltaTime;
    // A particle at rest has no direction to accelerate along, so its emission direction stands
    // in; otherwise it could not start moving.
    const Vec3& reference = particle->direction == Vec3::ZERO ? particle->emissionDirection : particle->direction;
    // The gain is proportional to the current velocity: acceleration 2 with a step of 0.1 gives
    // 0.2, turning (5, 0, 0) into (6, 0, 0).
    particle->direction += reference * _scaledAcceleration;
}

void PUJetAffector::copyAttributesTo(PUAffector* affector) {
    PUAffector::copyAttributesTo(affector);
    // The setter also deletes the attribute the target was constructed with, so the clone does not
    // leak it.
    if (auto* target = static_cast<PUJetAffector*>(affector))
        target->setDynAcceleration(puForceAffectorCloneOf(_dynAcceleration));
}

// ---- vortex

PUVortexAffector* PUVortexAffector::create() { return puForceAffectorCreate<PUVortexAffector>(); }

PUVortexAffector::PUVortexAffector() : _dynRotationSpeed(puForceAffectorFixed(1.0f)) {}

PUVortexAffector::~PUVortexAffector() { delete _dynRotationSpeed; }

void PUVortexAffector::setRotationSpeed(PUDynamicAttribute* a) { puForceAffectorReplace(_dynRotationSpeed, a); }

// Builds the frame's turn in two forms: the quaternion for orientations and the matrix for
// vectors. Both must come from the same rotation, or particles would face a different way from
// their motion.
void PUVortexAffector::preUpdateAffector(float deltaTime) {
    PUParticleSystem3D* system = technique();
    Vec3 axis = _rotationVector;
    float time = 0.0f;
    // With a system, the axis follows its orientation and the speed is sampled at its elapsed
    // time. Without one, the axis is used as set and the time stays 0.
    if (system) {
        Mat4 turn;
        Mat4::createRotation(system->getDerivedOrientation(), &turn);
        turn.transformVector(_rotationVector, &axis);
        time = system->getTimeElapsedSinceStart();
    }
    const float speed = PUDynamicAttributeEvaluator::calculate(_dynRotationSpeed, time);
    // The angle is speed times step, so speed 2 with a step of 0.1 turns particles by 0.2 this
    // frame.
    Quaternion::createFromAxisAngle(axis, speed * deltaTime, &_rotation);
    Mat4::createRotation(_rotation, &_rotationMatrix);
    getDerivedPosition();
}

void PUVortexAffector::affectParticle(PUParticle3D* particle, float /*deltaTime*/) {
    // This affector writes the position directly, so a frozen particle has to be skipped here or
    // it would still be carried round.
    if (particle->frozen) return;
    Vec3 p;
    // Rotates about the vortex centre, not the origin: subtract the centre, turn, add it back.
    // With centre (5, 0, 0), a particle at (7, 0, 0) and a quarter turn about z, the offset (2, 0,
    // 0) becomes (0, 2, 0) and the position (5, 2, 0).
    _rotationMatrix.transformVector(particle->position - _derivedPosition, &p);
    particle->position = p + _derivedPosition;
    Vec3 d;
    // The velocity turns by the same angle, so it keeps its length and its bearing relative to the
    // centre.
    _rotationMatrix.transformVector(particle->direction, &d);
    particle->direction = d;
    // The new turn goes on the left so that it applies after the orientation the particle already
    // has.
    particle->orientation = _rotation * particle->orientation;
}

void PUVortexAffector::copyAttributesTo(PUAffector* affector) {
    PUAffector::copyAttributesTo(affector);
    auto* target = static_cast<PUVortexAffector*>(affector);
    if (!target) return;
    target->_rotationVector = _rotationVector;
    target->_rotation = _rotation;
    target->_rotationMatrix = _rotationMatrix;
    target->setRotationSpeed(puForceAffectorCloneOf(_dynRotationSpeed));
}

// ---- scale velocity

PUScaleVelocityAffector* PUScaleVelocityAffector::create() { return puForceAffectorCreate<PUScaleVelocityAffector>(); }

PUScaleVelocityAffector::PUScaleVelocityAffector() : _dynScaleVelocity(puForceAffectorFixed(1.0f)) {}

PUScaleVelocityAffector::~PUScaleVelocityAffector() { delete _dynScaleVelocity; }

void PUScaleVelocityAffector::setDynScaleVelocity(PUDynamicAttribute* a) {
    puForceAffectorReplace(_dynScaleVelocity, a);
}

void PUScaleVelocityAffector::affectParticle(PUParticle3D* particle, float deltaTime) {
    PUParticleSystem3D* system = technique();
    // The condition groups as (flag and system) ? elapsed time : life fraction, so an affector
    // without a system falls back to the particle's life fraction.
    const float x = _sinceStartSystem && system ? system->getTimeElapsedSinceStart() : particle->lifeFraction;
    const float ds = PUDynamicAttributeEvaluator::calculate(_dynScaleVelocity, x) * deltaTime;
    const Vec3 direction = particle->direction;
    const float length = direction.length();
    // Dividing by a zero length would put NaN into the direction and from
    // there into every later position.
    if (!(length > 0.0f)) return;
    // Changes the speed by ds and keeps the line of motion: length 5 with ds 2 adds 0.4 of the
    // direction, giving length 7. A negative ds larger than the length reverses the particle:
    // length 5 with ds -8 ends at length 3 the opposite way.
    const Vec3 candidate = direction + direction * (ds / length);
    // If a component would change sign, the whole step is dropped and the old velocity stays; it
    // is not clamped to zero. A component that lands exactly on zero does not count as a flip.
    if (_stopAtFlip) {
        const float before[3] = {direction.x, direction.y, direction.z};
        const float after[3] = {candidate.x, candidate.y, candidate.z};
        for (int i = 0; i < 3; ++i)
            if ((after[i] > 0.0f && before[i] < 0.0f) || (after[i] < 0.0f && before[i] > 0.0f)) return;
    }
    particle->direction = candidate;
}

void PUScaleVelocityAffector::copyAttributesTo(PUAffector* affector) {
    PUAffector::copyAttributesTo(affector);
    auto* target = static_cast<PUScaleVelocityAffector*>(affector);
    if (!target) return;
    // Cloned, not shared, since both destructors delete their attribute.
    target->setDynScaleVelocity(puForceAffectorCloneOf(_dynScaleVelocity));
    target->_sinceStartSystem = _sinceStartSystem;
    target->_stopAtFlip = _stopAtFlip;
}

// ---- translators

namespace {

using namespace puaffectorscript;

// Checks the node type before the downcast and gives null for a null or different node, so callers
// can reject both with one test.
PUPropertyAbstractNode* puForceAffectorProperty(PUAbstractNode* node) {
    return node && node->type == PUAbstractNodeType::PROPERTY ? static_cast<PUPropertyAbstractNode*>(node) : nullptr;
}

PUObjectAbstractNode* puForceAffectorObject(PUAbstractNode* node) {
    return node && node->type == PUAbstractNodeType::OBJECT ? static_cast<PUObjectAbstractNode*>(node) : nullptr;
}

}  // namespace

// Handles the properties the linear and sine forces have in common; their translators pass nodes
// on to it. The owning affector is cast without a check, so it must derive from
// PUBaseForceAffector.
bool PUBaseForceAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = puForceAffectorProperty(node);
    auto* affector = static_cast<PUBaseForceAffector*>(owningAffector(node));
    if (!prop || !affector) return false;
    // Two spellings are accepted for the same property, here and in several branches below.
    if (prop->name == "force_vector" || prop->name == "force_aff_vector") {
        Vec3 v;
        if (!readVector3(*this, compiler, prop, &v)) return false;
        affector->setForceVector(v);
        return true;
    }
    if (prop->name == "force_application" || prop->name == "force_aff_application") {
        std::string s;
        if (!readString(*this, compiler, prop, &s)) return false;
        // The match is exact and case-sensitive. Another word returns false and leaves the mode
        // unchanged.
        if (s == "add")
            affector->setForceApplication(PUBaseForceAffector::FA_ADD);
        else if (s == "average")
            affector->setForceApplication(PUBaseForceAffector::FA_AVERAGE);
        else
            return false;
        return true;
    }
    return false;
}

bool PULinearForceAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    // A temporary base translator is enough, because it finds the affector again from the node.
    PUBaseForceAffectorTranslator base;
    return base.translateChildProperty(compiler, node);
}

bool PUSineForceAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = puForceAffectorProperty(node);
    auto* affector = static_cast<PUSineForceAffector*>(owningAffector(node));
    if (!prop || !affector) return false;
    float f = 0.0f;
    if (prop->name == "min_frequency" || prop->name == "sinef_aff_frequency_min") {
        if (!readReal(*this, compiler, prop, &f)) return false;
        affector->setFrequencyMin(f);
        return true;
    }
    if (prop->name == "max_frequency" || prop->name == "sinef_aff_frequency_max") {
        if (!readReal(*this, compiler, prop, &f)) return false;
        // Order matters for the current frequency: setFrequencyMax overwrites it, so minimum 3
        // followed by maximum 5 leaves it at 5.
        affector->setFrequencyMax(f);
        return true;
    }
    // Names that are not about frequency go to the shared force properties, whose result becomes
    // this one's.
    PUBaseForceAffectorTranslator base;
    return base.translateChildProperty(compiler, node);
}

bool PUGravityAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = puForceAffectorProperty(node);
    auto* affector = static_cast<PUGravityAffector*>(owningAffector(node));
    if (!prop || !affector || prop->name != "gravity") return false;
    float f = 0.0f;
    if (!readReal(*this, compiler, prop, &f)) return false;
    affector->setGravity(f);
    return true;
}

bool PUJetAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = puForceAffectorProperty(node);
    auto* affector = static_cast<PUJetAffector*>(owningAffector(node));
    if (!prop || !affector || (prop->name != "acceleration" && prop->name != "jet_aff_accel")) return false;
    // The attribute is read before the setter runs, so a failed read keeps the old one. On success
    // the affector takes ownership.
    PUDynamicAttribute* a = readFixedAttribute(*this, compiler, prop);
    if (!a) return false;
    affector->setDynAcceleration(a);
    return true;
}

// The block form of the same setting, for attributes that are more than a single number. A
// matching block returns true even when it yields no attribute; the affector then keeps the one it
// had.
bool PUJetAffectorTranslator::translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUObjectAbstractNode* obj = puForceAffectorObject(node);
    auto* affector = static_cast<PUJetAffector*>(owningAffector(node));
    if (!obj || !affector || (obj->className != "acceleration" && obj->className != "jet_aff_accel")) return false;
    if (PUDynamicAttribute* a = translateAttributeObject(compiler, node)) affector->setDynAcceleration(a);
    return true;
}

bool PUVortexAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = puForceAffectorProperty(node);
    auto* affector = static_cast<PUVortexAffector*>(owningAffector(node));
    if (!prop || !affector) return false;
    if (prop->name == "rotation_axis" || prop->name == "vortex_aff_vector") {
        Vec3 v;
        if (!readVector3(*this, compiler, prop, &v)) return false;
        affector->setRotationVector(v);
        return true;
    }
    // A plain value for the speed arrives here, while a nested block of the same name goes to
    // translateChildObject.
    if (prop->name == "rotation_speed" || prop->name == "vortex_aff_speed") {
        PUDynamicAttribute* a = readFixedAttribute(*this, compiler, prop);
        if (!a) return false;
        affector->setRotationSpeed(a);
        return true;
    }
    return false;
}

bool PUVortexAffectorTranslator::translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUObjectAbstractNode* obj = puForceAffectorObject(node);
    auto* affector = static_cast<PUVortexAffector*>(owningAffector(node));
    if (!obj || !affector || (obj->className != "rotation_speed" && obj->className != "vortex_aff_speed")) return false;
    // Ownership of the new attribute passes to the affector, which deletes the one it replaces.
    if (PUDynamicAttribute* a = translateAttributeObject(compiler, node)) affector->setRotationSpeed(a);
    return true;
}

bool PUScaleVelocityAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = puForceAffectorProperty(node);
    auto* affector = static_cast<PUScaleVelocityAffector*>(owningAffector(node));
    if (!prop || !affector) return false;
    if (prop->name == "velocity_scale") {
        PUDynamicAttribute* a = readFixedAttribute(*this, compiler, prop);
        if (!a) return false;
        affector->setDynScaleVelocity(a);
        return true;
    }
    // Shared by the two flag branches; readBool must succeed before the value reaches a setter.
    bool b = false;
    if (prop->name == "since_start_system") {
        if (!readBool(*this, compiler, prop, &b)) return false;
        affector->setSinceStartSystem(b);
        return true;
    }
    if (prop->name == "stop_at_flip") {
        if (!readBool(*this, compiler, prop, &b)) return false;
        affector->setStopAtFlip(b);
        return true;
    }
    return false;
}

// Accepts velocity_scale alone, because the two flags exist just as properties. Other blocks
// return false.
bool PUScaleVelocityAffectorTranslator::translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUObjectAbstractNode* obj = puForceAffectorObject(node);
    auto* affector = static_cast<PUScaleVelocityAffector*>(owningAffector(node));
    if (!obj || !affector || obj->className != "velocity_scale") return false;
    if (PUDynamicAttribute* a = translateAttributeObject(compiler, node)) affector->setDynScaleVelocity(a);
    return true;
}

}  // namespace cairn
