/*
 * Mirrors the emission of a sibling technique by listening to it. prepare looks the master up by
 * name, retains it and joins its listeners; each particleEmitted call then stores the master
 * particle's start and forces one particle out of the own system, which the init methods place and
 * aim from the stored values. The emitter stays disabled except during that forced emission.
 * Stopping, unpreparing or switching masters clears the pointers into the master's particles
 * before the master is released.
 */
#include "particle3d/PUSlaveEmitter.h"

#include <new>

#include "particle3d/PUBehaviour.h"
#include "particle3d/PUShapeEmitters.h"

namespace cairn {

PUSlaveEmitter* PUSlaveEmitter::create() {
    auto* e = new (std::nothrow) PUSlaveEmitter();
    if (e) e->autorelease();
    return e;
}

// The own system may be gone by now: only the master is let go.
PUSlaveEmitter::~PUSlaveEmitter() { releaseMaster(); }

PUSlaveEmitter* PUSlaveEmitter::clone() {
    PUSlaveEmitter* e = create();
    if (e) copyAttributesTo(e);
    return e;
}

// The base part is copied for any target, the names only when the target is a slave emitter. The
// registration is not copied: a clone finds its own master in its own prepare.
void PUSlaveEmitter::copyAttributesTo(PUEmitter* emitter) {
    PUEmitter::copyAttributesTo(emitter);
    auto* slave = dynamic_cast<PUSlaveEmitter*>(emitter);
    if (!slave || slave == this) return;
    slave->_masterTechniqueName = _masterTechniqueName;
    slave->_masterEmitterName = _masterEmitterName;
    slave->_masterEmitterNameSet = _masterEmitterNameSet;
}

void PUSlaveEmitter::setMasterEmitterName(const std::string& name) {
    _masterEmitterName = name;
    // This flag turns on the filter in particleEmitted. Until it is set, particles from any
    // emitter of the master are followed.
    _masterEmitterNameSet = true;
}

// Searches the direct children of the parent system and stops at the first name match. If that
// child is no PUParticleSystem3D the cast gives null, and later children of the same name are not
// tried.
PUParticleSystem3D* PUSlaveEmitter::findMasterTechnique() const {
    PUParticleSystem3D* system = getPUSystem();
    PUParticleSystem3D* parent = system ? system->getParentParticleSystem() : nullptr;
    if (!parent) return nullptr;
    const Vector<Node*> children = parent->getChildren();
    for (Node* child : children) {
        if (child->getName() == _masterTechniqueName) return dynamic_cast<PUParticleSystem3D*>(child);
    }
    return nullptr;
}

// Clears the followers' pointers first, because releasing the master may destroy it along with the
// particles they point to. This walks the own system's particles, which is why the destructor
// calls releaseMaster instead.
void PUSlaveEmitter::unregister() {
    _masterParticle = nullptr;
    if (PUParticleSystem3D* system = getPUSystem()) {
        for (Particle3D* p : system->getParticlePool().getActiveDataList()) {
            for (PUBehaviour* b : static_cast<PUParticle3D*>(p)->behaviours) {
                if (auto* follower = dynamic_cast<PUSlaveBehaviour*>(b)) follower->masterParticle = nullptr;
            }
        }
    }
    releaseMaster();
}

// The member is cleared first, so a nested call returns at once. The listener has to be removed
// before the release, which may drop the last reference.
void PUSlaveEmitter::releaseMaster() {
    if (!_registeredMaster) return;
    PUParticleSystem3D* master = _registeredMaster;
    _registeredMaster = nullptr;
    master->removeListener(this);
    master->release();
}

void PUSlaveEmitter::notifyStart() {
    PUEmitter::notifyStart();
    // Keeps the emitter from producing particles on its own; particleEmitted enables it for a
    // single particle at a time.
    setEnabled(false);
}

void PUSlaveEmitter::notifyStop() {
    PUEmitter::notifyStop();
    unregister();
}

void PUSlaveEmitter::prepare() {
    PUEmitter::prepare();
    PUParticleSystem3D* system = getPUSystem();
    if (!system || !system->getParentParticleSystem()) return;
    PUParticleSystem3D* master = findMasterTechnique();
    // A technique following itself would emit for each particle it emits,
    // without end, and keep itself alive.
    if (master == system) master = nullptr;
    // An unchanged master keeps its single reference. On a change, the old master is let go before
    // the new one is retained, and a null result leaves the emitter unregistered.
    if (master != _registeredMaster) {
        unregister();
        if (master) master->retain();
        _registeredMaster = master;
    }
    // Again at every prepare: a copy onto the master empties its list.
    if (_registeredMaster) _registeredMaster->addListener(this);
    _isEnabled = false;
}

void PUSlaveEmitter::unPrepare() {
    PUEmitter::unPrepare();
    unregister();
}

void PUSlaveEmitter::particleEmitted(PUParticleSystem3D* /*particleSystem*/, PUParticle3D* particle) {
    if (!particle) return;
    // With a filter set, a particle without a source emitter is skipped, as its name cannot be
    // compared.
    if (_masterEmitterNameSet && (!particle->sourceEmitter || particle->sourceEmitter->getName() != _masterEmitterName))
        return;
    // Stored before the forced emission, since the init methods read these members and are not
    // given the master particle.
    _masterPosition = particle->position;
    _masterDirection = particle->direction;
    _masterParticle = particle;
    PUParticleSystem3D* system = getPUSystem();
    if (!system) return;
    _isEnabled = true;
    system->forceEmission(this, 1);
    _isEnabled = false;
}

void PUSlaveEmitter::particleExpired(PUParticleSystem3D* /*particleSystem*/, PUParticle3D* /*particle*/) {}

void PUSlaveEmitter::initParticlePosition(PUParticle3D* particle) {
    particle->position = _masterPosition;
    particle->emissionPosition = _masterPosition;
}

void PUSlaveEmitter::initParticleDirection(PUParticle3D* particle) {
    particle->direction = _masterDirection;
    particle->emissionDirection = _masterDirection;
    // The length is taken from the unnormalized direction: a master direction of (0, 3, 4) gives
    // 5.
    particle->emissionDirectionLength = _masterDirection.length();
    for (PUBehaviour* b : particle->behaviours) {
        if (b && b->getBehaviourType() == "Slave") {
            if (auto* follower = dynamic_cast<PUSlaveBehaviour*>(b)) follower->masterParticle = _masterParticle;
        }
    }
}

bool PUSlaveEmitterTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    if (!node || node->type != PUAbstractNodeType::PROPERTY) return false;
    auto* prop = static_cast<PUPropertyAbstractNode*>(node);
    auto* slave = dynamic_cast<PUSlaveEmitter*>(puEmitterOfProperty(node));
    if (!slave) return false;
    const bool technique = prop->name == "master_technique_name";
    if (!technique && prop->name != "master_emitter_name") return false;
    std::string s;
    // The validation has to run first, because front() on an empty value list is undefined.
    if (!passValidateProperty(compiler, prop, prop->name, VAL_STRING) || !getString(*prop->values.front(), &s))
        return false;
    if (technique)
        slave->setMasterTechniqueName(s);
    else
        slave->setMasterEmitterName(s);
    return true;
}

bool PUSlaveEmitterTranslator::translateChildObject(PUScriptCompiler* /*compiler*/, PUAbstractNode* /*node*/) {
    return false;
}

}  // namespace cairn
