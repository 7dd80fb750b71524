/*
 * Moves or steers the live particles of a system in several ways, and reads the settings for this
 * from scripts. An update runs in a fixed order: preUpdateAffector advances timers or averages,
 * onFirstParticle marks the start of a pass, affectParticle handles one particle at a time, and
 * postUpdateAffector clears the flag that let a timed change through. State such as _update,
 * _first or the previous particle's position is shared by the whole pass, so the calls must keep
 * this order. The translators at the end hand each script value to a setter of the affector that
 * owns the property.
 */
#include "particle3d/PUMotionAffectors.h"

#include <cmath>
#include <new>

#include "particle3d/PUAffectorTranslator.h"
#include "particle3d/PUParticleSystem3D.h"

namespace cairn {

namespace {

// Returns null when memory runs out. The object is autoreleased, so whoever keeps it has to retain
// it.
template <class T>
T* puMotionCreate() {
    auto* a = new (std::nothrow) T();
    if (a) a->autorelease();
    return a;
}

bool puMotionHasAliveParticles(PUParticleSystem3D* system) { return system && system->getAliveParticleCount() >= 1; }

// 2u - 1 for a fresh draw u of the C library generator: uniform in [-1, 1).
float puMotionSignedRandom() { return 2.0f * puUnitRandom() - 1.0f; }

}  // namespace

// ---- line

PULineAffector* PULineAffector::create() { return puMotionCreate<PULineAffector>(); }

// The scaled value depends on both the deviation and the scale, so it is worked out again when
// either changes. A deviation of 10 at scale (1, 1, 1) becomes about 17.3, since that vector has
// length 1.73.
void PULineAffector::setMaxDeviation(float d) {
    _maxDeviation = d;
    _scaledMaxDeviation = d * _affectorScale.length();
}

// Starts from the unscaled deviation each time, so repeated rescaling does not pile up.
void PULineAffector::notifyRescaled(const Vec3& scale) { _scaledMaxDeviation = _maxDeviation * scale.length(); }

void PULineAffector::preUpdateAffector(float deltaTime) {
    PUParticleSystem3D* system = technique();
    // The timer stands still while no particle is alive, so an idle system does not build up
    // overdue steps.
    if (puMotionHasAliveParticles(system)) {
        _timeSinceLastUpdate += deltaTime;
        // Written as a negation so that a NaN step lands here as well, together with zero and
        // negative ones: every update is then due.
        if (!(_timeStep > 0.0f)) {
            _update = true;
            _timeSinceLastUpdate = 0.0f;
        } else if (_timeSinceLastUpdate > _timeStep) {
            _update = true;
            // What is left after taking whole steps off, in one go rather
            // than a step at a time: a tiny step would take billions of turns.
            const float steps = std::ceil(_timeSinceLastUpdate / _timeStep) - 1.0f;
            _timeSinceLastUpdate -= steps * _timeStep;
            // Rounding in the division can leave slightly more than one step; this takes off the
            // last one.
            if (_timeSinceLastUpdate > _timeStep) _timeSinceLastUpdate -= _timeStep;
            // A huge quotient can overflow to infinity and spoil the subtraction, and rounding can
            // push the rest below zero. Either would upset the timer for good, so it starts again
            // from 0.
            if (!std::isfinite(_timeSinceLastUpdate) || _timeSinceLastUpdate < 0.0f) _timeSinceLastUpdate = 0.0f;
        }
    }
    if (system) system->rotationOffset(_end);
}

void PULineAffector::onFirstParticle(PUParticle3D* /*particle*/, float /*deltaTime*/) { _first = true; }

void PULineAffector::affectParticle(PUParticle3D* particle, float /*deltaTime*/) {
    PUParticleSystem3D* system = technique();
    if (system) system->rotationOffset(particle->emissionPosition);
    // When an update is due, about half of the particles move, and the first of the pass stays
    // where it is.
    if (_update && puUnitRandom() > 0.5f && !_first) {
        Vec3 r;
        r.x = puMotionSignedRandom();
        r.y = puMotionSignedRandom();
        r.z = puMotionSignedRandom();
        Vec3 p;
        // The cross product with a random vector gives a random direction at right angles to _end,
        // so the target lies beside the line and not along it.
        Vec3::cross(_end, r, &p);
        p.normalize();
        const Vec3 target = particle->emissionPosition + p * (_scaledMaxDeviation * puUnitRandom());
        // Blends the target with the present position. With weights 0.25 and 0.75, a target of 10
        // and a position of 2 give 4.
        particle->position = target * _drift + particle->position * _oneMinusDrift;
        if (system) system->rotationOffset(particle->position);
    }
    // Cleared after the first particle, so that the exemption covers that one alone.
    _first = false;
}

// _update has to last for the whole pass, so that each particle sees the same answer, and is
// dropped only here.
void PULineAffector::postUpdateAffector(float /*deltaTime*/) { _update = false; }

void PULineAffector::copyAttributesTo(PUAffector* affector) {
    PUAffector::copyAttributesTo(affector);
    auto* target = static_cast<PULineAffector*>(affector);
    if (!target) return;
    // Goes through the setter so that the scaled deviation is worked out with the target's own
    // scale. Timer and flags are not copied, as they belong to the running pass.
    target->setMaxDeviation(_maxDeviation);
    target->_end = _end;
    target->_timeStep = _timeStep;
    target->_drift = _drift;
    // Copied together with _drift, because affectParticle uses the two as a pair of weights.
    target->_oneMinusDrift = _oneMinusDrift;
}

// ---- randomiser

PURandomiser* PURandomiser::create() { return puMotionCreate<PURandomiser>(); }

void PURandomiser::preUpdateAffector(float deltaTime) {
    if (!puMotionHasAliveParticles(technique())) return;
    _timeSinceLastUpdate += deltaTime;
    // Takes off one step per call: 0.35 gathered at a step of 0.1 leaves 0.25, so the following
    // updates are due as well until the rest is used up.
    if (_timeSinceLastUpdate > _timeStep) {
        _timeSinceLastUpdate -= _timeStep;
        _update = true;
    }
}

void PURandomiser::affectParticle(PUParticle3D* particle, float /*deltaTime*/) {
    if (!_update) return;
    // The two modes differ in more than their target: a change of direction ignores the affector
    // scale and also reaches frozen particles, while a change of position is scaled and skips
    // them.
    if (_randomDirection) {
        // The draws are made in separate statements because C++ does not fix the order in which
        // arguments are evaluated; this way the axes draw in the order x, y, z.
        const float x = _maxDeviationX * puMotionSignedRandom();
        const float y = _maxDeviationY * puMotionSignedRandom();
        const float z = _maxDeviationZ * puMotionSignedRandom();
        particle->direction += Vec3(x, y, z);
        return;
    }
    if (particle->frozen) return;
    const float x = _affectorScale.x * _maxDeviationX * puMotionSignedRandom();
    const float y = _affectorScale.y * _maxDeviationY * puMotionSignedRandom();
    const float z = _affectorScale.z * _maxDeviationZ * puMotionSignedRandom();
    particle->position += Vec3(x, y, z);
}

void PURandomiser::postUpdateAffector(float /*deltaTime*/) { _update = false; }

void PURandomiser::copyAttributesTo(PUAffector* affector) {
    PUAffector::copyAttributesTo(affector);
    auto* target = static_cast<PURandomiser*>(affector);
    if (!target) return;
    target->_maxDeviationX = _maxDeviationX;
    target->_maxDeviationY = _maxDeviationY;
    target->_maxDeviationZ = _maxDeviationZ;
    target->setTimeStep(_timeStep);
    target->_randomDirection = _randomDirection;
}

// ---- path follower

PUPathFollower* PUPathFollower::create() { return puMotionCreate<PUPathFollower>(); }

void PUPathFollower::affectParticle(PUParticle3D* particle, float deltaTime) {
    // Without points there is no path to read, and the particle is left alone.
    if (_spline.getNumPoints() == 0) return;
    const float total = particle->totalTimeToLive;
    const float age = total - particle->timeToLive;
    const float a = age / total;
    // Capped at 1 so that the last update does not read past the end of the path. With a lifetime
    // of 4, 3 left and a delta of 1, a is 0.25 and b is 0.5.
    const float b = std::fmin((age + deltaTime) / total, 1.0f);
    const Vec3 step = _spline.interpolate(b) - _spline.interpolate(a);
    // Adds the stretch of path covered in this update and not the path point itself, so each
    // particle keeps its own offset from the path.
    particle->position += Vec3(_affectorScale.x * step.x, _affectorScale.y * step.y, _affectorScale.z * step.z);
}

void PUPathFollower::copyAttributesTo(PUAffector* affector) {
    PUAffector::copyAttributesTo(affector);
    auto* target = static_cast<PUPathFollower*>(affector);
    if (!target) return;
    // The target's points are replaced, not added to; otherwise copying twice would double the
    // path.
    target->_spline.clear();
    for (unsigned short i = 0; i < _spline.getNumPoints(); ++i) target->_spline.addPoint(_spline.getPoint(i));
}

// ---- particle follower

PUParticleFollower* PUParticleFollower::create() { return puMotionCreate<PUParticleFollower>(); }

void PUParticleFollower::onFirstParticle(PUParticle3D* /*particle*/, float /*deltaTime*/) { _first = true; }

void PUParticleFollower::affectParticle(PUParticle3D* particle, float /*deltaTime*/) {
    // The first particle has no predecessor in this pass and only serves as the anchor for the
    // second.
    if (!_first) {
        const float d = particle->position.distance(_positionPreviousParticle);
        const float s = (_affectorScale.x + _affectorScale.y + _affectorScale.z) * 0.3333f;
        const float m = _minDistance * s;
        // Pulls the particle along the joining line to distance m from its predecessor. With m = 1
        // and d = 3 the offset shrinks to a third. Particles already closer, or at the maximum
        // distance and beyond, are left alone; for a minimum of 0 or more, d > m also rules out a
        // division by zero.
        if (d > m && d < s * _maxDistance)
            particle->position = _positionPreviousParticle + (particle->position - _positionPreviousParticle) * (m / d);
    }
    // Stored after the move, so the next particle follows the corrected position and the particles
    // form a chain.
    _positionPreviousParticle = particle->position;
    _first = false;
}

void PUParticleFollower::copyAttributesTo(PUAffector* affector) {
    PUAffector::copyAttributesTo(affector);
    auto* target = static_cast<PUParticleFollower*>(affector);
    if (!target) return;
    target->_minDistance = _minDistance;
    target->_maxDistance = _maxDistance;
}

// ---- flock centering

PUFlockCenteringAffector* PUFlockCenteringAffector::create() { return puMotionCreate<PUFlockCenteringAffector>(); }

void PUFlockCenteringAffector::preUpdateAffector(float /*deltaTime*/) {
    // Uses the sum gathered during the previous pass, so the centre lags one update behind. Before
    // anything has been counted, the affector's own position stands in and the division by zero is
    // avoided.
    _average = _count == 0.0f ? getDerivedPosition() : _sum * (1.0f / _count);
    _sum = Vec3::ZERO;
    _count = 0.0f;
}

void PUFlockCenteringAffector::affectParticle(PUParticle3D* particle, float deltaTime) {
    _sum += particle->position;
    _count += 1.0f;
    // The pull grows with the distance from the centre: 6 units away with a delta of 0.5 adds 3 to
    // the direction.
    particle->direction += (_average - particle->position) * deltaTime;
}

void PUFlockCenteringAffector::copyAttributesTo(PUAffector* affector) {
    PUAffector::copyAttributesTo(affector);
    auto* target = static_cast<PUFlockCenteringAffector*>(affector);
    if (!target) return;
    // The running sums are copied too, so the copy's next update begins with the centre gathered
    // by the source.
    target->_sum = _sum;
    target->_average = _average;
    target->_count = _count;
}

// ---- collision avoidance, velocity matching

PUCollisionAvoidanceAffector* PUCollisionAvoidanceAffector::create() {
    return puMotionCreate<PUCollisionAvoidanceAffector>();
}

void PUCollisionAvoidanceAffector::copyAttributesTo(PUAffector* affector) {
    PUAffector::copyAttributesTo(affector);
    if (auto* target = static_cast<PUCollisionAvoidanceAffector*>(affector)) target->_radius = _radius;
}

PUVelocityMatchingAffector* PUVelocityMatchingAffector::create() {
    return puMotionCreate<PUVelocityMatchingAffector>();
}

void PUVelocityMatchingAffector::copyAttributesTo(PUAffector* affector) {
    PUAffector::copyAttributesTo(affector);
    if (auto* target = static_cast<PUVelocityMatchingAffector*>(affector)) target->_radius = _radius;
}

// ---- translators

namespace {

using namespace puaffectorscript;

// Gives null for a null node or one of another type, which the translators below turn into a false
// return.
PUPropertyAbstractNode* puMotionProperty(PUAbstractNode* node) {
    return node && node->type == PUAbstractNodeType::PROPERTY ? static_cast<PUPropertyAbstractNode*>(node) : nullptr;
}

// Settings can be written in a short form or with a prefix that names the affector; both reach the
// same setter.
bool puMotionIs(const std::string& name, const char* a, const char* b) { return name == a || name == b; }

template <class T, class Setter>
bool puMotionReal(PUScriptTranslator& t, PUScriptCompiler* c, PUPropertyAbstractNode* prop, T* affector, Setter set) {
    float f = 0.0f;
    if (!readReal(t, c, prop, &f)) return false;
    (affector->*set)(f);
    return true;
}

}  // namespace

bool PULineAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = puMotionProperty(node);
    // The dynamic_cast also yields null when the property belongs to another kind of affector, and
    // the property is then reported as not handled.
    auto* line = dynamic_cast<PULineAffector*>(owningAffector(node));
    if (!prop || !line) return false;
    if (puMotionIs(prop->name, "max_deviation", "line_aff_max_deviation"))
        return puMotionReal(*this, compiler, prop, line, &PULineAffector::setMaxDeviation);
    if (puMotionIs(prop->name, "time_step", "line_aff_time_step"))
        return puMotionReal(*this, compiler, prop, line, &PULineAffector::setTimeStep);
    if (puMotionIs(prop->name, "end", "line_aff_end")) {
        Vec3 v;
        if (!readVector3(*this, compiler, prop, &v)) return false;
        line->setEnd(v);
        return true;
    }
    if (puMotionIs(prop->name, "drift", "line_aff_drift"))
        return puMotionReal(*this, compiler, prop, line, &PULineAffector::setDrift);
    return false;
}

bool PURandomiserTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = puMotionProperty(node);
    auto* randomiser = dynamic_cast<PURandomiser*>(owningAffector(node));
    if (!prop || !randomiser) return false;
    if (puMotionIs(prop->name, "max_deviation_x", "rand_aff_max_deviation_x"))
        return puMotionReal(*this, compiler, prop, randomiser, &PURandomiser::setMaxDeviationX);
    if (puMotionIs(prop->name, "max_deviation_y", "rand_aff_max_deviation_y"))
        return puMotionReal(*this, compiler, prop, randomiser, &PURandomiser::setMaxDeviationY);
    if (puMotionIs(prop->name, "max_deviation_z", "rand_aff_max_deviation_z"))
        return puMotionReal(*this, compiler, prop, randomiser, &PURandomiser::setMaxDeviationZ);
    if (puMotionIs(prop->name, "time_step", "rand_aff_time_step"))
        return puMotionReal(*this, compiler, prop, randomiser, &PURandomiser::setTimeStep);
    // The long form is "rand_aff_direction", without the "use_", so it cannot be derived from the
    // short one as with the other settings.
    if (puMotionIs(prop->name, "use_direction", "rand_aff_direction")) {
        bool b = false;
        if (!readBool(*this, compiler, prop, &b)) return false;
        randomiser->setRandomDirection(b);
        return true;
    }
    return false;
}

bool PUPathFollowerTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = puMotionProperty(node);
    auto* follower = dynamic_cast<PUPathFollower*>(owningAffector(node));
    if (!prop || !follower || prop->name != "path_follower_point") return false;
    Vec3 v;
    if (!readVector3(*this, compiler, prop, &v)) return false;
    // Each property of this name adds one more point, so their order in the script is the order
    // along the path.
    follower->addPoint(v);
    return true;
}

bool PUParticleFollowerTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = puMotionProperty(node);
    auto* follower = dynamic_cast<PUParticleFollower*>(owningAffector(node));
    if (!prop || !follower) return false;
    if (puMotionIs(prop->name, "min_distance", "follower_min_distance"))
        return puMotionReal(*this, compiler, prop, follower, &PUParticleFollower::setMinDistance);
    if (puMotionIs(prop->name, "max_distance", "follower_max_distance"))
        return puMotionReal(*this, compiler, prop, follower, &PUParticleFollower::setMaxDistance);
    return false;
}

bool PUCollisionAvoidanceAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = puMotionProperty(node);
    auto* affector = dynamic_cast<PUCollisionAvoidanceAffector*>(owningAffector(node));
    // Unlike most settings here, this one has a single spelling; a plain "radius" belongs to
    // velocity matching below.
    if (!prop || !affector || prop->name != "avoidance_radius") return false;
    return puMotionReal(*this, compiler, prop, affector, &PUCollisionAvoidanceAffector::setRadius);
}

bool PUVelocityMatchingAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = puMotionProperty(node);
    auto* affector = dynamic_cast<PUVelocityMatchingAffector*>(owningAffector(node));
    if (!prop || !affector || !puMotionIs(prop->name, "radius", "velocity_matching_radius")) return false;
    return puMotionReal(*this, compiler, prop, affector, &PUVelocityMatchingAffector::setRadius);
}

}  // namespace cairn
