#pragma once
// The base of particle-script event handlers: the action an observer takes
// when its condition holds.
#include <string>

#include "base/Ref.h"
#include "base/Vec3.h"
#include "particle3d/PUScriptTranslator.h"

namespace cairn {

struct PUParticle3D;
class PUParticleSystem3D;
class PUObserver;

class PUEventHandler : public Ref {
public:
    ~PUEventHandler() override {}

    virtual void notifyRescaled(const Vec3& scale) { _eventHandlerScale = scale; }
    // `particleSystem` is the observer's system; `particle` may be null.
    virtual void handle(PUParticleSystem3D* particleSystem, PUParticle3D* particle, float deltaTime) = 0;
    virtual void copyAttributesTo(PUEventHandler* handler);

    PUObserver* getParentObserver() const { return _parentObserver; }
    void setParentObserver(PUObserver* observer) { _parentObserver = observer; }
    const std::string& getEventHandlerType() const { return _eventHandlerType; }
    void setEventHandlerType(const std::string& type) { _eventHandlerType = type; }
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const Vec3& getEventHandlerScale() const { return _eventHandlerScale; }

protected:
    PUEventHandler() {}

    PUObserver* _parentObserver = nullptr;
    std::string _eventHandlerType;
    std::string _name;
    Vec3 _eventHandlerScale{1.0f, 1.0f, 1.0f};
};

// The generic "handler" translator: builds the handler of the object's
// type word and adds it to the enclosing observer; the properties go to
// the type's translator.
class PUEventHandlerTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;

private:
    PUEventHandler* _handler = nullptr;
};

}  // namespace cairn
