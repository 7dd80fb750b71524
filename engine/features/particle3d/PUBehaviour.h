#pragma once
// Behaviours: per-particle objects cloned from a technique's templates,
// acting on their particle at emission, every frame and at expiry. One type
// exists, "Slave", which makes a particle follow a master particle.
#include <string>

#include "base/Ref.h"
#include "base/Vec3.h"
#include "particle3d/PUScriptTranslator.h"

namespace cairn {

struct PUParticle3D;
class PUParticleSystem3D;

class PUBehaviour : public Ref {
public:
    static PUBehaviour* create();
    ~PUBehaviour() override {}

    virtual void notifyRescaled(const Vec3& scale) { _behaviourScale = scale; }
    virtual void prepare() {}
    virtual void unPrepare() {}
    virtual void updateBehaviour(PUParticle3D* /*particle*/, float /*deltaTime*/) {}
    virtual void initParticleForEmission(PUParticle3D* /*particle*/) {}
    virtual void initParticleForExpiration(PUParticle3D* /*particle*/, float /*timeElapsed*/) {}
    // Autoreleased.
    virtual PUBehaviour* clone();
    virtual void copyAttributesTo(PUBehaviour* behaviour);

    const std::string& getBehaviourType() const { return _behaviourType; }
    void setBehaviourType(const std::string& type) { _behaviourType = type; }
    PUParticleSystem3D* getParticleSystem() const { return _particleSystem; }
    void setParticleSystem(PUParticleSystem3D* system) { _particleSystem = system; }
    const Vec3& getBehaviourScale() const { return _behaviourScale; }

protected:
    PUParticleSystem3D* _particleSystem = nullptr;
    std::string _behaviourType;
    Vec3 _behaviourScale{1.0f, 1.0f, 1.0f};
};

class PUSlaveBehaviour : public PUBehaviour {
public:
    static PUSlaveBehaviour* create();

    // Follows the master while it has not expired.
    void updateBehaviour(PUParticle3D* particle, float deltaTime) override;
    PUSlaveBehaviour* clone() override;
    void copyAttributesTo(PUBehaviour* behaviour) override;

    // Not owned; not copied (a clone starts without a master).
    PUParticle3D* masterParticle = nullptr;
};

class PUSlaveBehaviourTranslator : public PUScriptTranslator {
public:
    // A slave behaviour has no properties.
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUBehaviourTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;

private:
    PUBehaviour* _behaviour = nullptr;
};

class PUBehaviourManager {
public:
    static PUBehaviourManager* getInstance();

    // The type translator of exactly "Slave", else null.
    PUScriptTranslator* getTranslator(const std::string& type);
    // A new autoreleased behaviour of exactly "Slave", else null.
    PUBehaviour* createBehaviour(const std::string& type);

private:
    PUSlaveBehaviourTranslator _slaveBehaviourTranslator;
};

}  // namespace cairn
