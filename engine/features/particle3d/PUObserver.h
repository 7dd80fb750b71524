#pragma once
// The base of particle-script observers: the timing every observer shares
// (an observation interval, a particle-kind filter, a stop once the
// handlers have run) and the handlers it runs when its condition holds.
// The observer types define the condition.
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Vec3.h"
#include "particle3d/PUScriptTranslator.h"

namespace cairn {

struct PUParticle3D;
class PUParticleSystem3D;
class PUEventHandler;

class PUObserver : public Ref {
public:
    ~PUObserver() override;

    virtual bool isEnabled() const { return _enabled; }
    // The first call also records the state every start restores.
    virtual void setEnabled(bool enabled);
    virtual void notifyStart();
    virtual void notifyStop() {}
    virtual void notifyRescaled(const Vec3& scale);
    virtual void preUpdateObserver(float deltaTime);
    virtual void updateObserver(PUParticle3D* particle, float deltaTime, bool firstParticle);
    virtual void postUpdateObserver(float /*deltaTime*/) {}
    virtual void onFirstParticle(PUParticle3D* /*particle*/, float /*deltaTime*/) {}
    // The type's condition; the particle is null when a type observes the
    // frame as a whole.
    virtual bool observe(PUParticle3D* particle, float deltaTime) = 0;
    virtual void copyAttributesTo(PUObserver* observer);
    virtual void handleObserve(PUParticle3D* particle, float deltaTime);
    virtual void handleEvent(PUParticle3D* particle, float deltaTime);

    // A new observer of this one's type word with its settings and copies
    // of its handlers, autoreleased; null when the type word is unknown.
    PUObserver* clone();

    void setObserveInterval(float seconds);
    float getObserveInterval() const { return _observeInterval; }
    void setObserveUntilEvent(bool flag) { _observeUntilEvent = flag; }
    bool isObserveUntilEvent() const { return _observeUntilEvent; }
    void setParticleTypeToObserve(int kind);
    int getParticleTypeToObserve() const { return _particleTypeToObserve; }
    bool isParticleTypeToObserveSet() const { return _particleTypeToObserveSet; }
    // Retains the handler and makes this observer its parent.
    void addEventHandler(PUEventHandler* handler);
    void removeAllEventHandlers();
    const std::vector<PUEventHandler*>& getEventHandlers() const { return _eventHandlers; }

    const std::string& getObserverType() const { return _observerType; }
    void setObserverType(const std::string& type) { _observerType = type; }
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    PUParticleSystem3D* getParticleSystem() const { return _particleSystem; }
    void setParticleSystem(PUParticleSystem3D* system) { _particleSystem = system; }
    const Vec3& getObserverScale() const { return _observerScale; }

protected:
    PUObserver() {}

    PUParticleSystem3D* _particleSystem = nullptr;
    std::string _observerType;
    std::string _name;
    bool _enabled = true;
    bool _startEnabled = true;
    bool _startEnabledSet = false;
    bool _observeNow = true;
    bool _observeUntilEvent = false;
    bool _eventHandlersExecuted = false;
    Vec3 _observerScale{1.0f, 1.0f, 1.0f};
    int _particleTypeToObserve = 0;
    bool _particleTypeToObserveSet = false;
    std::vector<PUEventHandler*> _eventHandlers;
    float _observeInterval = 0.05f;
    float _observeIntervalRemainder = 0.0f;
    bool _observeIntervalSet = false;
};

// The generic "observer" translator: builds the observer of the object's
// type word, adds it to the enclosing technique and reads the properties
// every observer has; the rest goes to the type's translator.
class PUObserverTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;

private:
    PUObserver* _observer = nullptr;
};

}  // namespace cairn
