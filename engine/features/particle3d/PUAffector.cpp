/*
 * Applies an affector to particles one at a time, passing over those from excluded emitters, and
 * works out the affector's world position from its particle system. Subclasses supply the effect
 * through the virtual hooks that process calls, while clone and copyAttributesTo turn a configured
 * affector into a second one of its type.
 */
#include "particle3d/PUAffector.h"

#include <algorithm>
#include <new>

#include "base/Mat4.h"
#include "particle3d/PUAffectorManager.h"
#include "particle3d/PUEmitter.h"
#include "particle3d/PUParticleSystem3D.h"

namespace cairn {

PUAffector* PUAffector::create() {
    auto* a = new (std::nothrow) PUAffector();
    if (a) a->autorelease();
    return a;
}

PUAffector::~PUAffector() { _particleSystem = nullptr; }

PUParticleSystem3D* PUAffector::technique() const {
    return _particleSystem ? _particleSystem->asPUParticleSystem3D() : nullptr;
}

void PUAffector::process(PUParticle3D* particle, float delta, bool firstParticle) {
    if (!particle) return;
    if (firstParticle) onFirstParticle(particle, delta);
    // The exclusion test follows onFirstParticle, so that hook runs even when the frame's first
    // particle comes from an excluded emitter. A particle without a source emitter is never
    // excluded.
    if (!_excludedEmitters.empty() && particle->sourceEmitter) {
        const std::string& emitterName = particle->sourceEmitter->getName();
        for (const std::string& excluded : _excludedEmitters)
            if (excluded == emitterName) return;
    }
    affectParticle(particle, delta);
}

// Scaling comes before turning: position (1, 2, 3) with scale (2, 2, 2) is turned as (2, 4, 6).
// Without a technique the position comes back unscaled. The reference is to a member that the next
// call overwrites.
const Vec3& PUAffector::getDerivedPosition() {
    if (PUParticleSystem3D* system = technique()) {
        Mat4 rotation;
        Mat4::createRotation(system->getDerivedOrientation(), &rotation);
        Vec3 scaled(_position.x * _affectorScale.x, _position.y * _affectorScale.y, _position.z * _affectorScale.z);
        Vec3 turned;
        rotation.transformVector(scaled, &turned);
        _derivedPosition = system->getDerivedPosition() + turned;
    } else {
        _derivedPosition = _position;
    }
    return _derivedPosition;
}

// At life fraction 0.25 the increasing kind gives 0.25 and the decreasing kind 0.75.
float PUAffector::calculateAffectSpecialisationFactor(const PUParticle3D* particle) const {
    if (!particle) return 1.0f;
    switch (_affectSpecialisation) {
        case AFSP_TTL_INCREASE:
            return particle->lifeFraction;
        case AFSP_TTL_DECREASE:
            return 1.0f - particle->lifeFraction;
        default:
            return 1.0f;
    }
}

void PUAffector::addEmitterToExclude(const std::string& emitterName) {
    if (std::find(_excludedEmitters.begin(), _excludedEmitters.end(), emitterName) == _excludedEmitters.end())
        _excludedEmitters.push_back(emitterName);
}

PUAffector* PUAffector::clone() {
    PUAffector* a = PUAffectorManager::getInstance()->createAffector(_affectorType);
    // A virtual call, so a subclass's override can carry over its own fields too.
    if (a) copyAttributesTo(a);
    return a;
}

void PUAffector::copyAttributesTo(PUAffector* affector) {
    if (!affector) return;
    affector->_name = _name;
    affector->_affectorType = _affectorType;
    affector->_position = _position;
    affector->_isEnabled = _isEnabled;
    affector->_particleSystem = _particleSystem;
    affector->_affectorScale = _affectorScale;
    affector->_affectSpecialisation = _affectSpecialisation;
    if (affector != this) affector->_excludedEmitters = _excludedEmitters;
}

}  // namespace cairn
