/*
 * Works out how many particles an emitter asks for in a frame and fills in the start state of a
 * new one. prepare resolves what is emitted and records the starting position, notifyStart resets
 * counters and timers, and calculateRequestedParticles then turns rate and frame time into a whole
 * count while it runs the duration and repeat-delay timers. initParticleForEmission takes one
 * particle through the virtual init steps. Rates, speeds, sizes and times are dynamic attributes
 * read through valueOf at the system's elapsed time, so they follow the system's clock and not one
 * of the emitter's own.
 */
#include "particle3d/PUEmitter.h"

#include <cmath>
#include <new>

#include "base/Mat4.h"
#include "particle3d/PUDynamicAttribute.h"
#include "particle3d/PUParticleSystem3D.h"
#include "base/MathBase.h"

namespace cairn {

// The constructor wraps these five values in fixed attributes. The rate counts particles per unit
// of the frame time passed to calculateRequestedParticles; the angle is in degrees, since
// generateAngle converts it.
const float PUEmitter::DEFAULT_EMISSION_RATE = 10.0f;
const float PUEmitter::DEFAULT_TIME_TO_LIVE = 3.0f;
const float PUEmitter::DEFAULT_MASS = 1.0f;
const float PUEmitter::DEFAULT_VELOCITY = 100.0f;
const float PUEmitter::DEFAULT_ANGLE = 20.0f;

namespace {

// Gives null when the allocation fails. A null slot is allowed: valueOf then returns the default
// its caller passes, and a null emission rate asks for no particles.
PUDynamicAttribute* puEmitterFixed(float value) {
    auto* a = new (std::nothrow) PUDynamicAttributeFixed();
    if (a) a->setValue(value);
    return a;
}

// A count from the accumulated remainder: negative, NaN and infinite
// values would go through an undefined float-to-unsigned conversion.
unsigned int puEmitterCount(float value) {
    // The cap fits a 32-bit unsigned count. Below it the fraction is dropped: 2.9 gives 2, while
    // 5e9 gives 1e9.
    constexpr float kPUEmitterMaxCount = 1.0e9f;
    if (!std::isfinite(value) || value <= 0.0f) return 0;
    if (value >= kPUEmitterMaxCount) return saturatingCast<unsigned int>(kPUEmitterMaxCount);
    return saturatingCast<unsigned int>(value);
}

}  // namespace

// Fills the slots directly and not through the setters, so the "Set" flags stay false. The zero
// duration, repeat delay and sizes therefore have no effect until their setters run.
PUEmitter::PUEmitter() {
    _dynAngle = puEmitterFixed(DEFAULT_ANGLE);
    _dynEmissionRate = puEmitterFixed(DEFAULT_EMISSION_RATE);
    _dynTotalTimeToLive = puEmitterFixed(DEFAULT_TIME_TO_LIVE);
    _dynParticleMass = puEmitterFixed(DEFAULT_MASS);
    _dynVelocity = puEmitterFixed(DEFAULT_VELOCITY);
    _dynDuration = puEmitterFixed(0.0f);
    _dynRepeatDelay = puEmitterFixed(0.0f);
    _dynParticleAllDimensions = puEmitterFixed(0.0f);
    _dynParticleWidth = puEmitterFixed(0.0f);
    _dynParticleHeight = puEmitterFixed(0.0f);
    _dynParticleDepth = puEmitterFixed(0.0f);
}

// Deletes the attributes whatever their reference count, so one attribute must not sit in two
// slots or in two emitters.
PUEmitter::~PUEmitter() {
    for (PUDynamicAttribute* a :
         {_dynAngle, _dynEmissionRate, _dynTotalTimeToLive, _dynParticleMass, _dynVelocity, _dynDuration,
          _dynRepeatDelay, _dynParticleAllDimensions, _dynParticleWidth, _dynParticleHeight, _dynParticleDepth})
        delete a;
}

// This hook and emit do nothing here: the count comes from calculateRequestedParticles and the
// particles are set up by initParticleForEmission.
void PUEmitter::updateEmitter(Particle3D* /*particle*/, float /*deltaTime*/) {}
void PUEmitter::emit(int /*count*/) {}

// Null while no system is attached. The callers here then fall back: time reads 0, the position
// stays untransformed and prepare looks nothing up.
PUParticleSystem3D* PUEmitter::getPUSystem() const {
    return _particleSystem ? _particleSystem->asPUParticleSystem3D() : nullptr;
}

float PUEmitter::timeNow() const {
    PUParticleSystem3D* system = getPUSystem();
    return system ? system->getTimeElapsedSinceStart() : 0.0f;
}

// The default applies only to a null attribute; one that evaluates to 0 gives 0.
float PUEmitter::valueOf(PUDynamicAttribute* a, float defaultValue) const {
    return PUDynamicAttributeEvaluator::calculate(a, timeNow(), defaultValue);
}

// Setting the attribute already held must do nothing, or the slot would keep a pointer to a
// deleted object.
void PUEmitter::replace(PUDynamicAttribute*& slot, PUDynamicAttribute* a) {
    if (slot == a) return;
    delete slot;
    slot = a;
}

void PUEmitter::setDynEmissionRate(PUDynamicAttribute* a) { replace(_dynEmissionRate, a); }
void PUEmitter::setDynTotalTimeToLive(PUDynamicAttribute* a) { replace(_dynTotalTimeToLive, a); }
void PUEmitter::setDynParticleMass(PUDynamicAttribute* a) { replace(_dynParticleMass, a); }
void PUEmitter::setDynAngle(PUDynamicAttribute* a) { replace(_dynAngle, a); }
void PUEmitter::setDynVelocity(PUDynamicAttribute* a) { replace(_dynVelocity, a); }

// The flag goes up even for a null attribute, so initParticleDimensions tests both the flag and
// the pointer.
void PUEmitter::setDynParticleAllDimensions(PUDynamicAttribute* a) {
    replace(_dynParticleAllDimensions, a);
    _dynParticleAllDimensionsSet = true;
}
void PUEmitter::setDynParticleWidth(PUDynamicAttribute* a) {
    replace(_dynParticleWidth, a);
    _dynParticleWidthSet = true;
}
void PUEmitter::setDynParticleHeight(PUDynamicAttribute* a) {
    replace(_dynParticleHeight, a);
    _dynParticleHeightSet = true;
}
void PUEmitter::setDynParticleDepth(PUDynamicAttribute* a) {
    replace(_dynParticleDepth, a);
    _dynParticleDepthSet = true;
}

// Also restarts the running phase with the new value: the duration when enabled, otherwise the
// repeat delay if there is one. Without this the old timer would run on until the next switch.
void PUEmitter::setDynDuration(PUDynamicAttribute* a) {
    replace(_dynDuration, a);
    _dynDurationSet = true;
    if (_isEnabled) {
        _durationRemain = valueOf(_dynDuration, 0.0f);
        if (_durationRemain > 0.0f) {
            _isEnabled = true;
            _repeatDelayRemain = 0.0f;
        }
    } else if (_dynRepeatDelaySet) {
        _repeatDelayRemain = valueOf(_dynRepeatDelay, 0.0f);
    }
}

// Mirror of setDynDuration. While the emitter is on, the duration starts over and the delay waits
// for the next switch-off; while it is off, the new delay starts at once.
void PUEmitter::setDynRepeatDelay(PUDynamicAttribute* a) {
    replace(_dynRepeatDelay, a);
    _dynRepeatDelaySet = true;
    if (_isEnabled) {
        if (_dynDurationSet) _durationRemain = valueOf(_dynDuration, 0.0f);
        if (_durationRemain > 0.0f) _repeatDelayRemain = 0.0f;
    } else {
        _repeatDelayRemain = valueOf(_dynRepeatDelay, 0.0f);
    }
}

// The original keeps the length it was given while the working direction is made unit length, so
// that initParticleVelocity can scale it by the speed. (0, 5, 0) gives direction (0, 1, 0) and up
// vector (0, 0, -1).
void PUEmitter::setParticleDirection(const Vec3& direction) {
    _particleDirection = direction;
    _originalParticleDirection = direction;
    _particleDirection.normalize();
    _upVector = PUUtil::perpendicular(_particleDirection);
    _upVector.normalize();
}

// Either end alone switches the range on; the other end then keeps its current value. The colour
// and texture ranges work the same way.
void PUEmitter::setParticleOrientationRangeStart(const Quaternion& q) {
    _particleOrientationRangeStart = q;
    _particleOrientationRangeSet = true;
}
void PUEmitter::setParticleOrientationRangeEnd(const Quaternion& q) {
    _particleOrientationRangeEnd = q;
    _particleOrientationRangeSet = true;
}
void PUEmitter::setParticleColourRangeStart(const Vec4& c) {
    _particleColourRangeStart = c;
    _particleColourRangeSet = true;
}
void PUEmitter::setParticleColourRangeEnd(const Vec4& c) {
    _particleColourRangeEnd = c;
    _particleColourRangeSet = true;
}
void PUEmitter::setParticleTextureCoordsRangeStart(unsigned short c) {
    _particleTextureCoordsRangeStart = c;
    _particleTextureCoordsRangeSet = true;
}
void PUEmitter::setParticleTextureCoordsRangeEnd(unsigned short c) {
    _particleTextureCoordsRangeEnd = c;
    _particleTextureCoordsRangeSet = true;
}

// Dropping the resolved entity makes the next prepare look up the new name, as prepare skips the
// search while an entity is set.
void PUEmitter::setEmitsName(const std::string& name) {
    _emitsName = name;
    _emitsEntity = nullptr;
}

// Clears the executed flag too, so calling this again with true arms another burst.
void PUEmitter::setForceEmission(bool force) {
    _forceEmission = force;
    _originalForceEmission = force;
    _forceEmissionExecuted = false;
    _originalForceEmissionExecuted = false;
}

// Both the callers and the timers in calculateRequestedParticles switch through here, so each
// switch arms the timer of the phase that begins.
void PUEmitter::setEnabled(bool enabled) {
    _isEnabled = enabled;
    // Only the first call fixes the state that notifyStart restores. notifyStart itself calls
    // this, so after a start the switches made by the timers cannot change it.
    if (!_originalEnabledSet) {
        _originalEnabled = enabled;
        _originalEnabledSet = true;
    }
    if (enabled) {
        if (_dynDurationSet) _durationRemain = valueOf(_dynDuration, 0.0f);
        if (_durationRemain > 0.0f) {
            _isEnabled = true;
            _repeatDelayRemain = 0.0f;
        }
    } else if (_dynRepeatDelaySet) {
        // Without a repeat delay nothing is armed, and the emitter stays off until it is enabled
        // from outside.
        _repeatDelayRemain = valueOf(_dynRepeatDelay, 0.0f);
    }
}

// Returns a reference to a member that the next call overwrites; copy it to keep it. An emitter
// that is itself emitted, or has no system, uses its plain position without scale or rotation.
const Vec3& PUEmitter::getDerivedPosition() {
    PUParticleSystem3D* system = getPUSystem();
    if (_markedForEmission || !system) {
        _derivedPosition = _position;
        return _derivedPosition;
    }
    Mat4 rotation;
    Mat4::createRotation(system->getDerivedOrientation(), &rotation);
    // Scale comes before rotation so that it acts along the emitter's own axes. Position (1, 0, 0)
    // with scale 2 gives (2, 0, 0), a quarter turn from X to Y makes it (0, 2, 0), and a system at
    // (10, 0, 0) puts it at (10, 2, 0).
    Vec3 scaled(_position.x * _emitterScale.x, _position.y * _emitterScale.y, _position.z * _emitterScale.z);
    Vec3 turned;
    rotation.transformVector(scaled, &turned);
    _derivedPosition = system->getDerivedPosition() + turned;
    return _derivedPosition;
}

// True means no further work is needed: the particle is null or has been moved along with the
// emitter. False means the emitter does not keep its particles local, and the particle is left as
// it was.
bool PUEmitter::makeParticleLocal(PUParticle3D* particle) {
    if (!particle) return true;
    if (!_keepLocal) return false;
    // The shift is the one stored by the last postUpdateEmitter, so this must run once per update
    // for each particle or the movement is added twice.
    particle->position += _latestPositionDiff;
    return true;
}

// An emitter that is off but has a repeat delay is only waiting and does not count as done.
bool PUEmitter::isEmitterDone() const { return !_isEnabled && !_dynRepeatDelaySet; }

// The timers are cleared before setEnabled, which arms them again. In the other order the fresh
// timer would be lost and would run out on the first update.
void PUEmitter::notifyStart() {
    _forceEmission = _originalForceEmission;
    _forceEmissionExecuted = _originalForceEmissionExecuted;
    _emissionRemainder = 0.0f;
    _durationRemain = 0.0f;
    _repeatDelayRemain = 0.0f;
    setEnabled(_originalEnabled);
}

// Replaces the scale and does not multiply it into the old one. It reaches the emitter's offset
// and the particle sizes, but not the speed.
void PUEmitter::notifyRescaled(const Vec3& scale) { _emitterScale = scale; }

// Looks the name up once; if nothing matches, the entity stays null and the next prepare tries
// again.
void PUEmitter::prepare() {
    PUParticleSystem3D* system = getPUSystem();
    if (!_emitsEntity && system) {
        if (_emitsType == EMITS_TECHNIQUE) {
            PUParticleSystem3D* parent = system->getParentParticleSystem();
            if (parent) {
                for (Node* child : parent->getChildren()) {
                    if (child->getName() != _emitsName) continue;
                    // A child of another node type may carry the same name, so the search goes on
                    // until a particle system matches.
                    auto* technique = dynamic_cast<PUParticleSystem3D*>(child);
                    if (!technique) continue;
                    // The mark tells the target that it is itself emitted; for an emitter it makes
                    // getDerivedPosition return the plain position.
                    technique->setMarkedForEmission(true);
                    _emitsEntity = technique;
                    break;
                }
            }
        } else if (_emitsType == EMITS_EMITTER) {
            PUEmitter* emitter = system->getEmitter(_emitsName);
            if (emitter) {
                emitter->setMarkedForEmission(true);
                _emitsEntity = emitter;
            }
        }
    }
    // Gives the first postUpdateEmitter a base to measure from; otherwise the whole distance to
    // the emitter would count as movement.
    _latestPosition = getDerivedPosition();
}

// The current force setting becomes the one the next start uses, and its burst is free to fire
// again.
void PUEmitter::unPrepare() {
    _originalForceEmission = _forceEmission;
    _forceEmissionExecuted = false;
    _originalForceEmissionExecuted = false;
}

void PUEmitter::preUpdateEmitter(float /*deltaTime*/) {}

// Stores how far the emitter moved since the previous call, for makeParticleLocal to apply.
void PUEmitter::postUpdateEmitter(float /*deltaTime*/) {
    const Vec3 d = getDerivedPosition();
    _latestPositionDiff = d - _latestPosition;
    _latestPosition = d;
}

unsigned int PUEmitter::calculateRequestedParticles(float timeElapsed) {
    unsigned int count = 0;
    if (_isEnabled) {
        if (_dynEmissionRate) {
            const float rate = valueOf(_dynEmissionRate, 0.0f);
            if (_forceEmission) {
                // A forced emitter asks for the whole rate at once, whatever the frame time: rate
                // 10 gives 10 particles, then none until the flag is cleared.
                if (!_forceEmissionExecuted) {
                    count = puEmitterCount(rate);
                    _forceEmissionExecuted = true;
                }
            } else {
                _emissionRemainder += rate * timeElapsed;
                // A NaN or infinite rate would poison every later frame.
                if (!std::isfinite(_emissionRemainder)) _emissionRemainder = 0.0f;
                count = puEmitterCount(_emissionRemainder);
            }
            _emissionRemainder -= static_cast<float>(count);
        }
        if (_dynDurationSet) {
            _durationRemain -= timeElapsed;
            // The count is already taken, so the frame in which the duration ends still emits. The
            // negated test also ends the phase on NaN, which "<= 0" would let run forever.
            if (!(_durationRemain > 0.0f)) setEnabled(false);
        }
    } else if (_dynRepeatDelaySet) {
        _repeatDelayRemain -= timeElapsed;
        // The frame that switches the emitter on returns 0; emission begins with the next call.
        if (!(_repeatDelayRemain > 0.0f)) setEnabled(true);
    }
    return count;
}

// Direction must come before velocity, which multiplies it by the speed. The steps are virtual, so
// a derived emitter can replace one and keep the others.
void PUEmitter::initParticleForEmission(PUParticle3D* particle) {
    if (!particle) return;
    particle->sourceEmitter = this;
    initParticlePosition(particle);
    initParticleDirection(particle);
    initParticleVelocity(particle);
    initParticleOrientation(particle);
    initParticleMass(particle);
    initParticleColour(particle);
    initParticleTextureCoords(particle);
    // Evaluated once for both fields: with a random attribute, two reads could give a remaining
    // time that differs from the total.
    const float ttl = initTimeToLive();
    particle->timeToLive = ttl;
    particle->totalTimeToLive = ttl;
    initParticleDimensions(particle);
}

void PUEmitter::initParticlePosition(PUParticle3D* particle) {
    const Vec3& p = getDerivedPosition();
    particle->position = p;
    particle->emissionPosition = p;
    particle->previousPosition = p;
}

// Radians. A fixed angle is the widest deviation and is scaled by a random draw: 20 degrees with a
// draw of 0.5 gives 10 degrees, about 0.175. Other attribute types vary by themselves and are used
// as they are.
float PUEmitter::generateAngle() {
    float angle = valueOf(_dynAngle, 0.0f) * 0.017453292f;
    if (_dynAngle && _dynAngle->getType() == PUDynamicAttribute::DAT_FIXED) angle *= puUnitRandom();
    return angle;
}

// The length is recorded here before the speed is applied; initParticleVelocity records the scaled
// one.
void PUEmitter::initParticleDirection(PUParticle3D* particle) {
    const float angle = generateAngle();
    particle->direction =
        angle != 0.0f ? PUUtil::randomDeviant(_particleDirection, angle, _upVector) : _particleDirection;
    particle->emissionDirection = particle->direction;
    particle->emissionDirectionLength = particle->direction.length();
}

// After this the direction is a velocity: a unit direction at speed 100 has length 100. A negative
// speed reverses it, leaving emissionSpeed negative and emissionScaledLength positive.
void PUEmitter::initParticleVelocity(PUParticle3D* particle) {
    const float v = valueOf(_dynVelocity, 1.0f);
    particle->direction *= v;
    particle->emissionSpeed = v;
    particle->emissionScaledLength = particle->direction.length();
}

void PUEmitter::initParticleOrientation(PUParticle3D* particle) {
    if (_particleOrientationRangeSet) {
        // One draw serves all four components, so the result lies on the line between start and
        // end; r = 0.25 takes three quarters of the start.
        const float r = puUnitRandom();
        const Quaternion& s = _particleOrientationRangeStart;
        const Quaternion& e = _particleOrientationRangeEnd;
        particle->orientation = Quaternion((1.0f - r) * s.x + r * e.x, (1.0f - r) * s.y + r * e.y,
                                           (1.0f - r) * s.z + r * e.z, (1.0f - r) * s.w + r * e.w);
    } else {
        particle->orientation = _particleOrientation;
    }
    particle->emissionOrientation = particle->orientation;
}

void PUEmitter::initParticleMass(PUParticle3D* particle) { particle->mass = valueOf(_dynParticleMass, 1.0f); }

void PUEmitter::initParticleColour(PUParticle3D* particle) {
    if (_particleColourRangeSet) {
        // Walks the four channels as an array, which relies on x, y, z and w lying next to each
        // other in Vec4.
        const float* s = &_particleColourRangeStart.x;
        const float* e = &_particleColourRangeEnd.x;
        float* out = &particle->color.x;
        for (int i = 0; i < 4; ++i) {
            const float u = puEngineRandom();
            // Each channel has its own draw and works from its lower end, so start and end may be
            // given in either order. Start 0.8, end 0.2 and a draw of 0.25 give 0.35.
            out[i] = s[i] < e[i] ? s[i] + (e[i] - s[i]) * u : e[i] + (s[i] - e[i]) * u;
        }
    } else {
        particle->color = _particleColour;
    }
    particle->emissionColor = particle->color;
}

void PUEmitter::initParticleTextureCoords(PUParticle3D* particle) {
    if (_particleTextureCoordsRangeSet) {
        const float start = _particleTextureCoordsRangeStart;
        const float end = _particleTextureCoordsRangeEnd;
        // Adding 0.999 before truncation gives the last cell a share close to the others. Cells 0
        // to 3 span 0 to 3.999: a draw of 0.8 gives 3.199, cell 3, and even a draw rounded up to 1
        // stays at 3.
        const float index = start + (end + 0.999f - start) * puEngineRandom();
        particle->currentTextureCell = index > 0.0f ? saturatingCast<unsigned short>(index) : 0;
    } else {
        particle->currentTextureCell = _particleTextureCoords;
    }
}

float PUEmitter::initTimeToLive() { return valueOf(_dynTotalTimeToLive, PUParticle3D::DEFAULT_TTL); }

// One size for all axes wins over the separate ones, and the system's defaults apply only when no
// size setter has run. Size 5 with scale (1, 2, 1) gives 5, 10 and 5.
void PUEmitter::initParticleDimensions(PUParticle3D* particle) {
    PUParticleSystem3D* system = getPUSystem();
    if (_dynParticleAllDimensionsSet && _dynParticleAllDimensions) {
        const float d = valueOf(_dynParticleAllDimensions, 0.0f);
        particle->setOwnDimensions(d * _emitterScale.x, d * _emitterScale.y, d * _emitterScale.z);
        return;
    }
    if (!_dynParticleWidthSet && !_dynParticleHeightSet && !_dynParticleDepthSet) {
        if (system) {
            particle->width = _emitterScale.x * system->getDefaultWidth();
            particle->height = _emitterScale.y * system->getDefaultHeight();
            particle->depth = _emitterScale.z * system->getDefaultDepth();
        }
        // The sizes above were written straight to the fields, so the radius is brought up to date
        // here. Without a system the particle keeps the sizes it had.
        particle->calculateBoundingSphereRadius();
        return;
    }
    // Once one axis has been set, an axis without an attribute of its own gets 0 and not the
    // system's default.
    const float w = _dynParticleWidthSet && _dynParticleWidth ? valueOf(_dynParticleWidth, 0.0f) : 0.0f;
    const float h = _dynParticleHeightSet && _dynParticleHeight ? valueOf(_dynParticleHeight, 0.0f) : 0.0f;
    const float d = _dynParticleDepthSet && _dynParticleDepth ? valueOf(_dynParticleDepth, 0.0f) : 0.0f;
    particle->setOwnDimensions(w * _emitterScale.x, h * _emitterScale.y, d * _emitterScale.z);
}

namespace {
PUDynamicAttribute* puEmitterCloneOf(PUDynamicAttribute* a) { return a ? a->clone() : nullptr; }
}  // namespace

// Gives the target its own clones of the attributes, since each emitter deletes what it holds.
// Copying onto itself is skipped, as it would reset the burst flags and the resolved entity.
void PUEmitter::copyAttributesTo(PUEmitter* emitter) {
    if (!emitter || emitter == this) return;
    emitter->_emitterType = _emitterType;
    emitter->_name = _name;
    emitter->_emitsName = _emitsName;
    emitter->_emitsType = _emitsType;
    emitter->_position = _position;
    // Written directly, because setEnabled would record an original state and arm timers from the
    // target's old attributes.
    emitter->_isEnabled = _isEnabled;
    emitter->_originalEnabled = _originalEnabled;
    emitter->_originalEnabledSet = _originalEnabledSet;
    emitter->_particleDirection = _particleDirection;
    emitter->_originalParticleDirection = _originalParticleDirection;
    emitter->_particleOrientation = _particleOrientation;
    emitter->_particleOrientationRangeStart = _particleOrientationRangeStart;
    emitter->_particleOrientationRangeEnd = _particleOrientationRangeEnd;
    emitter->_particleOrientationRangeSet = _particleOrientationRangeSet;
    emitter->_markedForEmission = _markedForEmission;
    emitter->_particleSystem = _particleSystem;
    emitter->_autoDirection = _autoDirection;
    emitter->_dynDurationSet = _dynDurationSet;
    emitter->_dynRepeatDelaySet = _dynRepeatDelaySet;
    emitter->_dynParticleAllDimensionsSet = _dynParticleAllDimensionsSet;
    emitter->_dynParticleWidthSet = _dynParticleWidthSet;
    emitter->_dynParticleHeightSet = _dynParticleHeightSet;
    emitter->_dynParticleDepthSet = _dynParticleDepthSet;
    emitter->_emitterScale = _emitterScale;
    emitter->_particleColour = _particleColour;
    emitter->_particleColourRangeStart = _particleColourRangeStart;
    emitter->_particleColourRangeEnd = _particleColourRangeEnd;
    emitter->_particleColourRangeSet = _particleColourRangeSet;
    emitter->_keepLocal = _keepLocal;
    emitter->_particleTextureCoords = _particleTextureCoords;
    emitter->_particleTextureCoordsRangeStart = _particleTextureCoordsRangeStart;
    emitter->_particleTextureCoordsRangeEnd = _particleTextureCoordsRangeEnd;
    emitter->_particleTextureCoordsRangeSet = _particleTextureCoordsRangeSet;
    emitter->_forceEmission = _forceEmission;
    // The copy starts from the current force setting with its burst still to come, even if this
    // emitter has already fired.
    emitter->_originalForceEmission = _forceEmission;
    emitter->_forceEmissionExecuted = false;
    emitter->_originalForceEmissionExecuted = false;
    // The copy resolves its own entity at its next prepare.
    emitter->_emitsEntity = nullptr;

    emitter->setDynEmissionRate(puEmitterCloneOf(_dynEmissionRate));
    emitter->setDynTotalTimeToLive(puEmitterCloneOf(_dynTotalTimeToLive));
    emitter->setDynVelocity(puEmitterCloneOf(_dynVelocity));
    emitter->setDynParticleMass(puEmitterCloneOf(_dynParticleMass));
    emitter->setDynAngle(puEmitterCloneOf(_dynAngle));
    // These setters restart timers using the enabled state, the flags and the system, so those
    // fields must be copied first. An attribute that is not set is left out, as the copied flag
    // already makes the target ignore its own.
    if (_dynDurationSet) emitter->setDynDuration(puEmitterCloneOf(_dynDuration));
    if (_dynRepeatDelaySet) emitter->setDynRepeatDelay(puEmitterCloneOf(_dynRepeatDelay));
    if (_dynParticleAllDimensionsSet) emitter->setDynParticleAllDimensions(puEmitterCloneOf(_dynParticleAllDimensions));
    if (_dynParticleWidthSet) emitter->setDynParticleWidth(puEmitterCloneOf(_dynParticleWidth));
    if (_dynParticleHeightSet) emitter->setDynParticleHeight(puEmitterCloneOf(_dynParticleHeight));
    if (_dynParticleDepthSet) emitter->setDynParticleDepth(puEmitterCloneOf(_dynParticleDepth));
}

}  // namespace cairn
