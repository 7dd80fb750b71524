/*
 * Holds the settings and running state from which an emitter produces particle counts and start
 * values. Configuration comes first; prepare then links the emitted entity and notifyStart resets
 * the run. In each update calculateRequestedParticles advances the timers and returns a count,
 * initParticleForEmission sets up one particle, and postUpdateEmitter stores the movement that
 * makeParticleLocal applies. Several settings are kept twice, as a working value and an "original"
 * one, so that a restart can undo what happened during the run.
 */
#pragma once
// The base of particle-script emitters: how many particles a frame asks for,
// the on/off cycle of duration and repeat delay, forced bursts, what is
// emitted (visual particles, techniques or emitters) and the initialisation
// of each new particle. Concrete types override the position and direction
// steps.
#include <string>

#include "base/Quaternion.h"
#include "base/Vec3.h"
#include "base/Vec4.h"
#include "particle3d/ParticleSystem3D.h"

namespace cairn {

struct PUParticle3D;
class PUDynamicAttribute;
class PUParticleSystem3D;

// Abstract through clone. It owns its dynamic attributes as raw pointers, but only refers to the
// particle system and the emitted entity.
class PUEmitter : public Particle3DEmitter {
public:
    // prepare looks up a target only for EMITS_TECHNIQUE and EMITS_EMITTER; with the other values
    // it leaves the entity as it is.
    enum EmitsType : int {
        EMITS_VISUAL = 0,
        EMITS_TECHNIQUE = 1,
        EMITS_EMITTER = 2,
        EMITS_AFFECTOR = 3,
        EMITS_SYSTEM = 4
    };

    static const float DEFAULT_EMISSION_RATE;
    static const float DEFAULT_TIME_TO_LIVE;
    static const float DEFAULT_MASS;
    static const float DEFAULT_VELOCITY;
    static const float DEFAULT_ANGLE;

    PUEmitter();
    ~PUEmitter() override;
    // A memberwise copy would leave two emitters deleting the same attributes; copyAttributesTo
    // clones them instead.
    PUEmitter(const PUEmitter&) = delete;
    PUEmitter& operator=(const PUEmitter&) = delete;

    void updateEmitter(Particle3D* particle, float deltaTime) override;
    void emit(int count) override;

    // Restores the original enabled and force settings, so it belongs before the first
    // calculateRequestedParticles of a run.
    virtual void notifyStart();
    virtual void notifyStop() {}
    virtual void notifyPause() {}
    virtual void notifyResume() {}
    virtual void notifyRescaled(const Vec3& scale);
    // Needs the system to be attached for the lookup, and must precede the first
    // postUpdateEmitter, which measures from the position stored here.
    virtual void prepare();
    virtual void unPrepare();
    virtual void preUpdateEmitter(float deltaTime);
    virtual void postUpdateEmitter(float deltaTime);
    // Never negative: a negative or non-finite rate asks for nothing.
    virtual unsigned int calculateRequestedParticles(float timeElapsed);
    virtual PUEmitter* clone() = 0;
    // An override should call this version as well, since it carries over the base settings and
    // clones the attributes.
    virtual void copyAttributesTo(PUEmitter* emitter);
    virtual void initParticlePosition(PUParticle3D* particle);
    virtual void initParticleDirection(PUParticle3D* particle);
    virtual void initParticleOrientation(PUParticle3D* particle);
    // Expects the direction step to have run, as it scales that result in place.
    virtual void initParticleVelocity(PUParticle3D* particle);
    virtual void initParticleMass(PUParticle3D* particle);
    virtual void initParticleColour(PUParticle3D* particle);
    virtual void initParticleTextureCoords(PUParticle3D* particle);
    // Returns the lifetime and does not store it; initParticleForEmission writes it to both the
    // remaining and the total time.
    virtual float initTimeToLive();
    virtual void initParticleDimensions(PUParticle3D* particle);
    virtual void initParticleForEmission(PUParticle3D* particle);

    // Also arms the duration or repeat-delay timer.
    void setEnabled(bool enabled) override;
    bool isEnabled() const { return _isEnabled; }
    // Recomputed on each call, so it is not const; the reference stays valid but its value changes
    // with the next call.
    const Vec3& getDerivedPosition();
    bool makeParticleLocal(PUParticle3D* particle);
    // True once the emitter is off with no repeat delay to switch it on again.
    bool isEmitterDone() const;
    // Null until a lookup succeeds. The pointer is not retained, so the entity must outlive its
    // use here.
    Ref* getEmitsEntity() const { return _emitsEntity; }
    // Written by the system's prepare when it resolves the emitted name.
    void setEmitsEntity(Ref* entity) { _emitsEntity = entity; }
    PUParticleSystem3D* getPUSystem() const;

    const Vec3& getPosition() const { return _position; }
    void setPosition(const Vec3& position) { _position = position; }
    const std::string& getEmitterType() const { return _emitterType; }
    void setEmitterType(const std::string& type) { _emitterType = type; }
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const Vec3& getParticleDirection() const { return _particleDirection; }
    // The direction as it was passed in, before normalisation.
    const Vec3& getOriginalParticleDirection() const { return _originalParticleDirection; }
    void setParticleDirection(const Vec3& direction);
    const Quaternion& getParticleOrientation() const { return _particleOrientation; }
    void setParticleOrientation(const Quaternion& q) { _particleOrientation = q; }
    void setParticleOrientationRangeStart(const Quaternion& q);
    void setParticleOrientationRangeEnd(const Quaternion& q);
    const std::string& getEmitsName() const { return _emitsName; }
    void setEmitsName(const std::string& name);
    EmitsType getEmitsType() const { return _emitsType; }
    // Does not drop an entity that is already resolved; setEmitsName does, so set the name along
    // with the type.
    void setEmitsType(EmitsType type) { _emitsType = type; }
    bool isMarkedForEmission() const { return _markedForEmission; }
    void setMarkedForEmission(bool marked) { _markedForEmission = marked; }
    bool isForceEmission() const { return _forceEmission; }
    void setForceEmission(bool force);
    bool isAutoDirection() const { return _autoDirection; }
    void setAutoDirection(bool autoDirection) { _autoDirection = autoDirection; }
    bool isKeepLocal() const { return _keepLocal; }
    void setKeepLocal(bool keepLocal) { _keepLocal = keepLocal; }
    const Vec4& getParticleColour() const { return _particleColour; }
    void setParticleColour(const Vec4& c) { _particleColour = c; }
    void setParticleColourRangeStart(const Vec4& c);
    void setParticleColourRangeEnd(const Vec4& c);
    unsigned short getParticleTextureCoords() const { return _particleTextureCoords; }
    void setParticleTextureCoords(unsigned short c) { _particleTextureCoords = c; }
    void setParticleTextureCoordsRangeStart(unsigned short c);
    void setParticleTextureCoordsRangeEnd(unsigned short c);
    const Vec3& getEmitterScale() const { return _emitterScale; }
    // The fraction of a particle carried over to the next frame in normal emission.
    float getEmissionRemainder() const { return _emissionRemainder; }

    // Each setter takes ownership and deletes the attribute it replaces.
    PUDynamicAttribute* getDynEmissionRate() const { return _dynEmissionRate; }
    void setDynEmissionRate(PUDynamicAttribute* a);
    PUDynamicAttribute* getDynTotalTimeToLive() const { return _dynTotalTimeToLive; }
    void setDynTotalTimeToLive(PUDynamicAttribute* a);
    PUDynamicAttribute* getDynParticleMass() const { return _dynParticleMass; }
    void setDynParticleMass(PUDynamicAttribute* a);
    PUDynamicAttribute* getDynAngle() const { return _dynAngle; }
    void setDynAngle(PUDynamicAttribute* a);
    PUDynamicAttribute* getDynVelocity() const { return _dynVelocity; }
    void setDynVelocity(PUDynamicAttribute* a);
    PUDynamicAttribute* getDynDuration() const { return _dynDuration; }
    // Restarts the timer of the current phase as well, so calling it during a run lengthens or
    // shortens that phase.
    void setDynDuration(PUDynamicAttribute* a);
    PUDynamicAttribute* getDynRepeatDelay() const { return _dynRepeatDelay; }
    void setDynRepeatDelay(PUDynamicAttribute* a);
    PUDynamicAttribute* getDynParticleAllDimensions() const { return _dynParticleAllDimensions; }
    // Takes precedence over width, height and depth while its attribute is not null.
    void setDynParticleAllDimensions(PUDynamicAttribute* a);
    PUDynamicAttribute* getDynParticleWidth() const { return _dynParticleWidth; }
    void setDynParticleWidth(PUDynamicAttribute* a);
    PUDynamicAttribute* getDynParticleHeight() const { return _dynParticleHeight; }
    void setDynParticleHeight(PUDynamicAttribute* a);
    PUDynamicAttribute* getDynParticleDepth() const { return _dynParticleDepth; }
    void setDynParticleDepth(PUDynamicAttribute* a);

protected:
    // Radians, although the angle attribute holds degrees.
    float generateAngle();
    float timeNow() const;
    float valueOf(PUDynamicAttribute* a, float defaultValue) const;
    // Takes the slot by reference, so that the old attribute is deleted and the pointer exchanged
    // in one place.
    void replace(PUDynamicAttribute*& slot, PUDynamicAttribute* a);

    Vec3 _position;
    // Derived position at the last prepare or postUpdateEmitter.
    Vec3 _latestPosition;
    Vec3 _latestPositionDiff;
    Vec3 _derivedPosition;
    // Per-axis factor for the offset from the system and for particle sizes.
    Vec3 _emitterScale{1.0f, 1.0f, 1.0f};
    std::string _emitterType;
    std::string _name;
    Vec3 _particleDirection{0.0f, 1.0f, 0.0f};
    Vec3 _originalParticleDirection{0.0f, 1.0f, 0.0f};
    Quaternion _particleOrientation;
    Quaternion _particleOrientationRangeStart;
    Quaternion _particleOrientationRangeEnd;
    bool _particleOrientationRangeSet = false;
    PUDynamicAttribute* _dynAngle = nullptr;
    PUDynamicAttribute* _dynEmissionRate = nullptr;
    std::string _emitsName;
    PUDynamicAttribute* _dynTotalTimeToLive = nullptr;
    PUDynamicAttribute* _dynParticleMass = nullptr;
    PUDynamicAttribute* _dynVelocity = nullptr;
    PUDynamicAttribute* _dynDuration = nullptr;
    PUDynamicAttribute* _dynRepeatDelay = nullptr;
    PUDynamicAttribute* _dynParticleAllDimensions = nullptr;
    // Tells a size that was asked for from the zero attribute the constructor installs; the other
    // "Set" flags of the attributes serve the same purpose.
    bool _dynParticleAllDimensionsSet = false;
    PUDynamicAttribute* _dynParticleWidth = nullptr;
    bool _dynParticleWidthSet = false;
    PUDynamicAttribute* _dynParticleHeight = nullptr;
    bool _dynParticleHeightSet = false;
    PUDynamicAttribute* _dynParticleDepth = nullptr;
    bool _dynParticleDepthSet = false;
    // Perpendicular to the particle direction and the reference for random deviation.
    // setParticleDirection updates both together.
    Vec3 _upVector;
    float _emissionRemainder = 0.0f;
    // Time left in the enabled phase. It counts down only when a duration has been set; otherwise
    // the emitter stays on.
    float _durationRemain = 0.0f;
    bool _dynDurationSet = false;
    // Time left until the emitter switches itself on again; counts down only while it is off.
    float _repeatDelayRemain = 0.0f;
    bool _dynRepeatDelaySet = false;
    bool _autoDirection = false;
    bool _forceEmission = false;
    bool _originalForceEmission = false;
    // Keeps a forced burst to one frame; cleared by setForceEmission and unPrepare, and restored
    // from its original by notifyStart.
    bool _forceEmissionExecuted = false;
    bool _originalForceEmissionExecuted = false;
    Vec4 _particleColour{1.0f, 1.0f, 1.0f, 1.0f};
    // With only one end set, the other keeps its default: opaque black for the start, opaque white
    // for the end.
    Vec4 _particleColourRangeStart{0.0f, 0.0f, 0.0f, 1.0f};
    Vec4 _particleColourRangeEnd{1.0f, 1.0f, 1.0f, 1.0f};
    bool _particleColourRangeSet = false;
    bool _keepLocal = false;
    unsigned short _particleTextureCoords = 0;
    unsigned short _particleTextureCoordsRangeStart = 0;
    // Inclusive: a range of 0 to 3 can give cell 3.
    unsigned short _particleTextureCoordsRangeEnd = 0;
    bool _particleTextureCoordsRangeSet = false;
    bool _originalEnabled = true;
    // False until the first setEnabled, which fixes _originalEnabled for later restarts.
    bool _originalEnabledSet = false;
    EmitsType _emitsType = EMITS_VISUAL;
    Ref* _emitsEntity = nullptr;
    // Set by the prepare of whichever emitter emits this one; positions then stay free of the
    // system's transform.
    bool _markedForEmission = false;
};

}  // namespace cairn
