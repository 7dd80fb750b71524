#pragma once
// Emits one particle for every particle a sibling technique (the master)
// emits, where and the way that one starts; its "Slave" behaviours then
// follow the master particle.
#include <string>

#include "particle3d/PUEmitter.h"
#include "particle3d/PUParticleSystem3D.h"
#include "particle3d/PUScriptTranslator.h"

namespace cairn {

class PUSlaveEmitter : public PUEmitter, public PUListener {
public:
    static PUSlaveEmitter* create();
    ~PUSlaveEmitter() override;
    PUSlaveEmitter* clone() override;
    void copyAttributesTo(PUEmitter* emitter) override;

    void notifyStart() override;
    // The registration with the master ends when the own technique stops.
    void notifyStop() override;
    void prepare() override;
    void unPrepare() override;
    void initParticlePosition(PUParticle3D* particle) override;
    void initParticleDirection(PUParticle3D* particle) override;

    void particleEmitted(PUParticleSystem3D* particleSystem, PUParticle3D* particle) override;
    void particleExpired(PUParticleSystem3D* particleSystem, PUParticle3D* particle) override;

    const std::string& getMasterTechniqueName() const { return _masterTechniqueName; }
    void setMasterTechniqueName(const std::string& name) { _masterTechniqueName = name; }
    const std::string& getMasterEmitterName() const { return _masterEmitterName; }
    void setMasterEmitterName(const std::string& name);
    // The technique this emitter listens to, or null.
    PUParticleSystem3D* getRegisteredMaster() const { return _registeredMaster; }

protected:
    PUParticleSystem3D* findMasterTechnique() const;
    // Leaves the master's listeners and forgets every pointer into its
    // particles.
    void unregister();
    void releaseMaster();

    PUParticle3D* _masterParticle = nullptr;
    std::string _masterTechniqueName;
    std::string _masterEmitterName;
    Vec3 _masterPosition;
    Vec3 _masterDirection;
    bool _masterEmitterNameSet = false;
    // Retained while this emitter is in its listener list, so the list and
    // the master particles stay valid as long as it refers to them.
    PUParticleSystem3D* _registeredMaster = nullptr;
};

class PUSlaveEmitterTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

}  // namespace cairn
