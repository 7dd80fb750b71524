/*
 * Turns a behaviour node of a particle script into a behaviour object, and supplies the one
 * concrete type, which copies a master particle's motion. translate asks the manager for a type
 * translator and a behaviour by the node's name, registers the behaviour as a template on the
 * enclosing system and then walks the node's children. Copies come from clone, which pairs create
 * with copyAttributesTo.
 */
#include "particle3d/PUBehaviour.h"

#include <new>

#include "particle3d/PUParticleSystem3D.h"

namespace cairn {

PUBehaviour* PUBehaviour::create() {
    auto* b = new (std::nothrow) PUBehaviour();
    if (b) b->autorelease();
    return b;
}

// Builds a plain PUBehaviour, so a subclass has to override this or its clones would lose their
// type.
PUBehaviour* PUBehaviour::clone() {
    PUBehaviour* b = create();
    if (b) copyAttributesTo(b);
    return b;
}

void PUBehaviour::copyAttributesTo(PUBehaviour* behaviour) {
    if (!behaviour) return;
    // Only the pointer is copied, so the clone refers to the same system as its source.
    behaviour->_particleSystem = _particleSystem;
    behaviour->_behaviourType = _behaviourType;
    behaviour->_behaviourScale = _behaviourScale;
}

PUSlaveBehaviour* PUSlaveBehaviour::create() {
    auto* b = new (std::nothrow) PUSlaveBehaviour();
    if (b) b->autorelease();
    return b;
}

// Copies position and direction with no offset or smoothing. Once the master carries PEF_EXPIRED
// the particle is left with the values it has.
void PUSlaveBehaviour::updateBehaviour(PUParticle3D* particle, float /*deltaTime*/) {
    if (!particle || !masterParticle || masterParticle->hasEventFlags(PUParticle3D::PEF_EXPIRED)) return;
    particle->position = masterParticle->position;
    particle->direction = masterParticle->direction;
}

PUSlaveBehaviour* PUSlaveBehaviour::clone() {
    PUSlaveBehaviour* b = create();
    if (b) copyAttributesTo(b);
    return b;
}

void PUSlaveBehaviour::copyAttributesTo(PUBehaviour* behaviour) { PUBehaviour::copyAttributesTo(behaviour); }

// Returning false makes translate report the property as unexpected.
bool PUSlaveBehaviourTranslator::translateChildProperty(PUScriptCompiler* /*compiler*/, PUAbstractNode* /*node*/) {
    return false;
}

// Returning false makes translate pass the object on to processNode.
bool PUSlaveBehaviourTranslator::translateChildObject(PUScriptCompiler* /*compiler*/, PUAbstractNode* /*node*/) {
    return false;
}

void PUBehaviourTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
    auto* obj = static_cast<PUObjectAbstractNode*>(node);
    const std::string& type = obj->name;
    if (type.empty()) return;
    PUBehaviourManager* manager = PUBehaviourManager::getInstance();
    // This lookup and createBehaviour must accept the same names: a type known to only one of them
    // ends the translation without a message.
    PUScriptTranslator* typeTranslator = manager->getTranslator(type);
    if (!typeTranslator) return;
    _behaviour = manager->createBehaviour(type);
    if (!_behaviour) return;
    _behaviour->setBehaviourType(type);
    // With no system above the node the behaviour is not registered, but its children are still
    // translated.
    if (obj->parent)
        if (auto* technique = static_cast<PUParticleSystem3D*>(obj->parent->contextOf(PUContextKind::SYSTEM)))
            technique->addBehaviourTemplate(_behaviour);
    // Set before the loop, so the behaviour is in place while the child nodes are processed.
    obj->setContext(_behaviour, PUContextKind::BEHAVIOUR);

    for (PUAbstractNode* child : obj->children) {
        if (child->type == PUAbstractNodeType::OBJECT) {
            if (!typeTranslator->translateChildObject(compiler, child)) processNode(compiler, child);
        } else if (child->type == PUAbstractNodeType::PROPERTY) {
            if (!typeTranslator->translateChildProperty(compiler, child))
                errorUnexpectedProperty(compiler, static_cast<PUPropertyAbstractNode*>(child));
        } else {
            errorUnexpectedToken(compiler, child);
        }
    }
}

PUBehaviourManager* PUBehaviourManager::getInstance() {
    static PUBehaviourManager instance;
    return &instance;
}

PUScriptTranslator* PUBehaviourManager::getTranslator(const std::string& type) {
    // Points to the manager's own member, so callers share it and must not delete it.
    return type == "Slave" ? &_slaveBehaviourTranslator : nullptr;
}

PUBehaviour* PUBehaviourManager::createBehaviour(const std::string& type) {
    return type == "Slave" ? PUSlaveBehaviour::create() : nullptr;
}

}  // namespace cairn
