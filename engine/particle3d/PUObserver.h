#pragma once
// The base of particle-script observers: the slots the system's frame loop
// calls. This base observes nothing; the observer types override it.
#include <string>

#include "base/Ref.h"
#include "base/Vec3.h"

namespace cairn {

struct PUParticle3D;
class PUParticleSystem3D;

class PUObserver : public Ref {
public:
    static PUObserver* create();
    ~PUObserver() override {}

    virtual void notifyStart() {}
    virtual void notifyStop() {}
    virtual void notifyRescaled(const Vec3& scale) { _observerScale = scale; }
    virtual void preUpdateObserver(float /*deltaTime*/) {}
    virtual void updateObserver(PUParticle3D* /*particle*/, float /*timeElapsed*/, bool /*firstParticle*/) {}
    virtual void postUpdateObserver(float /*deltaTime*/) {}
    // A new observer of this type with this one's settings, autoreleased.
    virtual PUObserver* clone();
    virtual void copyAttributesTo(PUObserver* observer);

    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    PUParticleSystem3D* getParticleSystem() const { return _particleSystem; }
    void setParticleSystem(PUParticleSystem3D* system) { _particleSystem = system; }
    const Vec3& getObserverScale() const { return _observerScale; }

protected:
    PUParticleSystem3D* _particleSystem = nullptr;
    std::string _name;
    bool _enabled = true;
    Vec3 _observerScale{1.0f, 1.0f, 1.0f};
};

}  // namespace cairn
