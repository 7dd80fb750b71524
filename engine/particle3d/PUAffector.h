#pragma once
// The base of particle-script affectors: the slots the system's frame loop
// calls. This base acts on nothing; the affector types override it.
#include <string>

#include "base/Vec3.h"
#include "particle3d/ParticleSystem3D.h"

namespace cairn {

struct PUParticle3D;
class PUParticleSystem3D;

class PUAffector : public Particle3DAffector {
public:
    static PUAffector* create();
    ~PUAffector() override {}

    virtual void notifyStart() {}
    virtual void notifyStop() {}
    virtual void notifyPause() {}
    virtual void notifyResume() {}
    virtual void notifyRescaled(const Vec3& scale) { _affectorScale = scale; }
    virtual void prepare() {}
    virtual void unPrepare() {}
    virtual void preUpdateAffector(float /*deltaTime*/) {}
    virtual void postUpdateAffector(float /*deltaTime*/) {}
    virtual void initParticleForEmission(PUParticle3D* /*particle*/) {}
    virtual void process(PUParticle3D* /*particle*/, float /*delta*/, bool /*firstParticle*/) {}
    // A new affector of this type with this one's settings, autoreleased.
    virtual PUAffector* clone();
    virtual void copyAttributesTo(PUAffector* affector);

    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getAffectorType() const { return _affectorType; }
    void setAffectorType(const std::string& type) { _affectorType = type; }
    const Vec3& getAffectorScale() const { return _affectorScale; }

protected:
    std::string _name;
    std::string _affectorType;
    Vec3 _affectorScale{1.0f, 1.0f, 1.0f};
};

}  // namespace cairn
