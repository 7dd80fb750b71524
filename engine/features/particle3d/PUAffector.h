#pragma once
// The base of particle-script affectors: the fields every affector has, the
// slots the technique's frame loop calls, and the per-particle entry point
// that applies the exclusion list.
#include <string>
#include <vector>

#include "base/Vec3.h"
#include "particle3d/ParticleSystem3D.h"

namespace cairn {

struct PUParticle3D;
class PUParticleSystem3D;

class PUAffector : public Particle3DAffector {
public:
    enum AffectSpecialisation : int { AFSP_DEFAULT = 0, AFSP_TTL_INCREASE = 1, AFSP_TTL_DECREASE = 2 };

    static PUAffector* create();
    ~PUAffector() override;

    virtual void notifyStart() {}
    virtual void notifyStop() {}
    virtual void notifyPause() {}
    virtual void notifyResume() {}
    virtual void notifyRescaled(const Vec3& scale) { _affectorScale = scale; }
    virtual void prepare() {}
    virtual void unPrepare() {}
    virtual void preUpdateAffector(float /*deltaTime*/) {}
    virtual void affectParticle(PUParticle3D* /*particle*/, float /*deltaTime*/) {}
    virtual void postUpdateAffector(float /*deltaTime*/) {}
    virtual void onFirstParticle(PUParticle3D* /*particle*/, float /*deltaTime*/) {}
    virtual void initParticleForEmission(PUParticle3D* /*particle*/) {}
    // Called by the technique for every active particle: onFirstParticle
    // for the frame's first, then affectParticle unless the particle's
    // emitter is excluded.
    virtual void process(PUParticle3D* particle, float delta, bool firstParticle);
    // A new affector of this one's type, made through the affector registry,
    // with this one's settings; autoreleased, null for a type the registry
    // does not create.
    virtual PUAffector* clone();
    virtual void copyAttributesTo(PUAffector* affector);

    // World position: `position` scaled, turned by the system's derived
    // orientation and moved to its derived position.
    const Vec3& getDerivedPosition();
    // 1, or the particle's life fraction (or its complement) by the
    // specialisation; 1 for a null particle.
    float calculateAffectSpecialisationFactor(const PUParticle3D* particle) const;

    // Appends a name once; names are never removed.
    void addEmitterToExclude(const std::string& emitterName);
    const std::vector<std::string>& getEmittersToExclude() const { return _excludedEmitters; }

    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getAffectorType() const { return _affectorType; }
    void setAffectorType(const std::string& type) { _affectorType = type; }
    const Vec3& getAffectorScale() const { return _affectorScale; }
    const Vec3& getPosition() const { return _position; }
    void setPosition(const Vec3& position) { _position = position; }
    AffectSpecialisation getAffectSpecialisation() const { return _affectSpecialisation; }
    void setAffectSpecialisation(AffectSpecialisation s) { _affectSpecialisation = s; }
    float getMass() const { return _mass; }
    void setMass(float mass) { _mass = mass; }

protected:
    PUParticleSystem3D* technique() const;

    Vec3 _position;
    Vec3 _affectorScale{1.0f, 1.0f, 1.0f};
    Vec3 _derivedPosition;
    AffectSpecialisation _affectSpecialisation = AFSP_DEFAULT;
    std::string _affectorType;
    std::vector<std::string> _excludedEmitters;
    std::string _name;
    float _mass = 1.0f;
};

}  // namespace cairn
