/*
 * Carries out the actions of the event handlers and reads their script properties. A handler acts
 * on the particle it is given, or looks up a component by name, first in its own system and then
 * among the sibling techniques under the same parent. Placement works in two stages: handle()
 * forces an emission on a target emitter, and the particleEmitted() callback copies the chosen
 * attributes from the triggering particle. For that the handler listens to the target system, and
 * it must drop the target when that system dies or is no longer reachable.
 */
#include "particle3d/PUEventHandlerTypes.h"

#include "particle3d/PUAffector.h"
#include "particle3d/PUAffectorTranslator.h"
#include "particle3d/PUEmitter.h"
#include "particle3d/PUObserver.h"

namespace cairn {

namespace {

// Finds the handler a property belongs to through the context of its parent node. The context was
// stored as a PUEventHandler pointer, so it is cast back to that type first; dynamic_cast then
// gives null if the handler is of another class.
template <class T>
T* puHandlerTypesOwner(PUAbstractNode* node) {
    if (!node || !node->parent) return nullptr;
    return dynamic_cast<T*>(static_cast<PUEventHandler*>(node->parent->contextOf(PUContextKind::EVENT_HANDLER)));
}

// The first sibling technique of `system` for which `find` gives a
// component, or null; siblings exist only under a parent.
template <class Find>
auto puHandlerTypesInSibling(PUParticleSystem3D* system, Find find) -> decltype(find(system)) {
    PUParticleSystem3D* parent = system ? system->getParentParticleSystem() : nullptr;
    if (!parent) return nullptr;
    // The children include the given system itself, so a search by technique name can also find
    // the caller. The first match in child order wins.
    for (Node* child : parent->getChildren()) {
        auto* sibling = dynamic_cast<PUParticleSystem3D*>(child);
        if (!sibling) continue;
        if (auto* found = find(sibling)) return found;
    }
    return nullptr;
}

}  // namespace

// ---- DoExpire, DoFreeze, DoStopSystem

void PUDoExpireEventHandler::handle(PUParticleSystem3D*, PUParticle3D* particle, float) {
    // Only the remaining time is set to zero; the particle is not removed here.
    if (particle) particle->timeToLive = 0.0f;
}

void PUDoFreezeEventHandler::handle(PUParticleSystem3D*, PUParticle3D* particle, float) {
    if (particle) particle->frozen = true;
}

void PUDoStopSystemEventHandler::handle(PUParticleSystem3D* particleSystem, PUParticle3D*, float) {
    // Stops the parent and not the observer's own technique, so the whole effect is addressed. A
    // system without a parent is left running.
    PUParticleSystem3D* parent = particleSystem ? particleSystem->getParentParticleSystem() : nullptr;
    if (parent) parent->stopParticleSystem();
}

// ---- DoScale

void PUDoScaleEventHandler::handle(PUParticleSystem3D*, PUParticle3D* particle, float deltaTime) {
    if (!particle) return;
    // Both forms scale with the frame time, but in opposite directions. With a fraction of 0.5 and
    // a step of 0.1, a remaining time of 4 drops by 0.2 to 3.8, while a direction of length 10
    // grows by 0.5 to 10.5.
    if (_scaleType == TIME_TO_LIVE)
        particle->timeToLive -= particle->timeToLive * _scaleFraction * deltaTime;
    else
        particle->direction += particle->direction * (_scaleFraction * deltaTime);
}

void PUDoScaleEventHandler::copyAttributesTo(PUEventHandler* handler) {
    PUEventHandler::copyAttributesTo(handler);
    // A target of another class gets the base attributes only; a null target yields null here too.
    auto* h = dynamic_cast<PUDoScaleEventHandler*>(handler);
    if (!h) return;
    h->_scaleFraction = _scaleFraction;
    h->_scaleType = _scaleType;
}

// ---- DoAffector

void PUDoAffectorEventHandler::handle(PUParticleSystem3D* particleSystem, PUParticle3D* particle, float deltaTime) {
    if (!particle || !particleSystem) return;
    const std::string& name = _affectorName;
    // The lookup runs on each call, so no pointer to the affector is kept that could outlive it.
    // An affector in the handler's own system wins over one of the same name in a sibling.
    PUAffector* affector = particleSystem->getAffector(name);
    if (!affector)
        affector =
            puHandlerTypesInSibling(particleSystem, [&name](PUParticleSystem3D* s) { return s->getAffector(name); });
    if (!affector) return;
    // The pre and post steps run around this single particle, so several particles in one frame
    // repeat them for the same affector.
    if (_prePost) affector->preUpdateAffector(deltaTime);
    affector->affectParticle(particle, deltaTime);
    if (_prePost) affector->postUpdateAffector(deltaTime);
}

void PUDoAffectorEventHandler::copyAttributesTo(PUEventHandler* handler) {
    PUEventHandler::copyAttributesTo(handler);
    auto* h = dynamic_cast<PUDoAffectorEventHandler*>(handler);
    if (!h) return;
    h->_affectorName = _affectorName;
    h->_prePost = _prePost;
}

// ---- DoEnableComponent

void PUDoEnableComponentEventHandler::handle(PUParticleSystem3D* particleSystem, PUParticle3D*, float) {
    if (!particleSystem) return;
    const std::string& name = _componentName;
    switch (_componentType) {
        case TECHNIQUE: {
            // Techniques are matched only among the parent's children, so a system without a
            // parent finds none.
            PUParticleSystem3D* technique = puHandlerTypesInSibling(
                particleSystem, [&name](PUParticleSystem3D* s) { return s->getName() == name ? s : nullptr; });
            if (technique) technique->setEnabled(_componentEnabled);
            break;
        }
        case EMITTER: {
            // The three component kinds below follow one pattern: own system first, then the
            // siblings, and nothing happens if the name is unknown.
            PUEmitter* emitter = particleSystem->getEmitter(name);
            if (!emitter)
                emitter = puHandlerTypesInSibling(particleSystem,
                                                  [&name](PUParticleSystem3D* s) { return s->getEmitter(name); });
            if (emitter) emitter->setEnabled(_componentEnabled);
            break;
        }
        case AFFECTOR: {
            PUAffector* affector = particleSystem->getAffector(name);
            if (!affector)
                affector = puHandlerTypesInSibling(particleSystem,
                                                   [&name](PUParticleSystem3D* s) { return s->getAffector(name); });
            if (affector) affector->setEnabled(_componentEnabled);
            break;
        }
        case OBSERVER: {
            PUObserver* observer = particleSystem->getObserver(name);
            if (!observer)
                observer = puHandlerTypesInSibling(particleSystem,
                                                   [&name](PUParticleSystem3D* s) { return s->getObserver(name); });
            if (observer) observer->setEnabled(_componentEnabled);
            break;
        }
    }
}

void PUDoEnableComponentEventHandler::copyAttributesTo(PUEventHandler* handler) {
    PUEventHandler::copyAttributesTo(handler);
    auto* h = dynamic_cast<PUDoEnableComponentEventHandler*>(handler);
    if (!h) return;
    h->_componentName = _componentName;
    h->_componentType = _componentType;
    h->_componentEnabled = _componentEnabled;
}

// ---- DoPlacementParticle

PUDoPlacementParticleEventHandler::~PUDoPlacementParticleEventHandler() { forgetTarget(); }

// Returns the handler to the state in which the next handle() call searches again. The listener is
// removed before the pointer is cleared, since the pointer is needed to reach the system.
void PUDoPlacementParticleEventHandler::forgetTarget() {
    // A target still set is alive: a dying system tells its listeners.
    if (_targetSystem) _targetSystem->removeListener(this);
    _targetSystem = nullptr;
    _targetEmitter = nullptr;
    _emitterFound = false;
}

void PUDoPlacementParticleEventHandler::particleSystemDestroyed(PUParticleSystem3D* particleSystem) {
    // Other systems may report their end as well; only the current target matters. There is no
    // removeListener call, as the system is already going away.
    if (particleSystem != _targetSystem) return;
    _targetSystem = nullptr;
    _targetEmitter = nullptr;
    _emitterFound = false;
}

// Called only while a target is set, so _targetSystem is not null. It repeats the lookup by name,
// so a changed emitter name or a replaced emitter also counts as unreachable.
bool PUDoPlacementParticleEventHandler::targetStillReachable(PUParticleSystem3D* particleSystem) const {
    if (_targetSystem == particleSystem) return particleSystem->getEmitter(_forceEmitterName) == _targetEmitter;
    PUParticleSystem3D* parent = particleSystem->getParentParticleSystem();
    if (!parent || _targetSystem->getParentParticleSystem() != parent) return false;
    // The parent link alone is not enough: the target must also still be in the parent's child
    // list.
    for (Node* child : parent->getChildren())
        if (child == _targetSystem) return _targetSystem->getEmitter(_forceEmitterName) == _targetEmitter;
    return false;
}

void PUDoPlacementParticleEventHandler::findTarget(PUParticleSystem3D* particleSystem) {
    PUParticleSystem3D* target = nullptr;
    // The handler's own system takes precedence; siblings are searched only if it has no emitter
    // of that name.
    PUEmitter* emitter = particleSystem->getEmitter(_forceEmitterName);
    if (emitter) {
        target = particleSystem;
    } else {
        PUParticleSystem3D* parent = particleSystem->getParentParticleSystem();
        if (!parent) return;
        for (Node* child : parent->getChildren()) {
            auto* sibling = dynamic_cast<PUParticleSystem3D*>(child);
            if (!sibling) continue;
            emitter = sibling->getEmitter(_forceEmitterName);
            if (emitter) {
                target = sibling;
                break;
            }
        }
    }
    // With nothing found the state stays as it was, and the next handle() call tries again.
    if (!target) return;
    _targetSystem = target;
    _targetEmitter = emitter;
    // Registration is what brings both callbacks: particleEmitted for the copying and
    // particleSystemDestroyed to drop the pointers. forgetTarget() is its counterpart.
    _targetSystem->addListener(this);
    _emitterFound = true;
}

void PUDoPlacementParticleEventHandler::handle(PUParticleSystem3D* particleSystem, PUParticle3D* particle, float) {
    if (!particle || !particleSystem) return;
    // The target may have left the effect or lost the emitter since the
    // last call; then it is looked up afresh.
    if (_emitterFound && !targetStillReachable(particleSystem)) forgetTarget();
    if (!_emitterFound) findTarget(particleSystem);
    if (!_targetSystem) return;
    // The base particle is set only for the duration of the forced emission. Outside it the
    // pointer is null, so the target's ordinary emissions pass through particleEmitted()
    // unchanged.
    _baseParticle = particle;
    _targetSystem->forceEmission(_targetEmitter, _numberOfParticles);
    _baseParticle = nullptr;
}

void PUDoPlacementParticleEventHandler::particleEmitted(PUParticleSystem3D*, PUParticle3D* particle) {
    // The target system may hold other emitters, so particles from a different source are left
    // alone.
    if (!particle || !_baseParticle || particle->sourceEmitter != _targetEmitter) return;
    const PUParticle3D* base = _baseParticle;
    const bool bothVisual =
        particle->particleKind == PUParticle3D::PT_VISUAL && base->particleKind == PUParticle3D::PT_VISUAL;
    // The new particle starts where the base is now, not where the base was emitted: a base
    // emitted at x = 0 and now at x = 3 gives 3 for both position and emission position.
    if (_inherit[INHERIT_POSITION]) {
        particle->position = base->position;
        particle->emissionPosition = base->position;
    }
    if (_inherit[INHERIT_DIRECTION]) {
        particle->direction = base->direction;
        particle->emissionDirection = base->direction;
        particle->emissionDirectionLength = base->emissionDirectionLength;
        particle->emissionSpeed = base->emissionSpeed;
        particle->emissionScaledLength = base->emissionScaledLength;
    }
    // The three values are copied together so that they agree: a base with 2 of 5 seconds left
    // gives a particle with 2 of 5 left and the same life fraction.
    if (_inherit[INHERIT_TIME_TO_LIVE]) {
        particle->timeToLive = base->timeToLive;
        particle->totalTimeToLive = base->totalTimeToLive;
        particle->lifeFraction = base->lifeFraction;
    }
    if (_inherit[INHERIT_MASS]) particle->mass = base->mass;
    // The attributes below are copied only between two visual particles; those above apply to any
    // kind.
    if (!bothVisual) return;
    if (_inherit[INHERIT_ORIENTATION]) {
        particle->orientation = base->orientation;
        particle->emissionOrientation = base->emissionOrientation;
    }
    if (_inherit[INHERIT_TEXTURE_COORDINATE]) {
        particle->frameTimeStep = base->frameTimeStep;
        particle->frameTimeAccumulated = base->frameTimeAccumulated;
        particle->currentTextureCell = base->currentTextureCell;
        particle->frameCountingUp = base->frameCountingUp;
    }
    if (_inherit[INHERIT_COLOUR]) {
        particle->color = base->color;
        particle->emissionColor = base->emissionColor;
    }
    // setOwnDimensions takes all three sizes, so each step passes the current values of the other
    // two. A 1x1x1 particle inheriting width 5 and height 6 becomes 5x1x1 and then 5x6x1.
    if (_inherit[INHERIT_WIDTH]) particle->setOwnDimensions(base->width, particle->height, particle->depth);
    if (_inherit[INHERIT_HEIGHT]) particle->setOwnDimensions(particle->width, base->height, particle->depth);
    if (_inherit[INHERIT_DEPTH]) particle->setOwnDimensions(particle->width, particle->height, base->depth);
}

void PUDoPlacementParticleEventHandler::copyAttributesTo(PUEventHandler* handler) {
    PUEventHandler::copyAttributesTo(handler);
    auto* h = dynamic_cast<PUDoPlacementParticleEventHandler*>(handler);
    // Only the settings are copied. The target and its listener registration stay with this
    // handler, and the copy finds its own on first use.
    if (!h) return;
    h->_forceEmitterName = _forceEmitterName;
    h->_numberOfParticles = _numberOfParticles;
    for (int i = 0; i < INHERIT_COUNT; ++i) h->_inherit[i] = _inherit[i];
}

// ---- translators

bool PUDoScaleEventHandlerTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    auto* prop = static_cast<PUPropertyAbstractNode*>(node);
    auto* handler = puHandlerTypesOwner<PUDoScaleEventHandler>(node);
    // In these translators false makes the block translator report the property as unexpected;
    // this covers an unknown keyword, an unreadable value and a missing handler alike.
    if (!handler) return false;
    if (prop->name == "scale_fraction") {
        float f = 0.0f;
        if (!puaffectorscript::readReal(*this, compiler, prop, &f)) return false;
        handler->setScaleFraction(f);
        return true;
    }
    if (prop->name != "scale_type") return false;
    std::string s;
    if (!puaffectorscript::readString(*this, compiler, prop, &s)) return false;
    // Each scale type has a short word and one with an "st_" prefix; both mean the same.
    if (s == "time_to_live" || s == "st_time_to_live") {
        handler->setScaleType(PUDoScaleEventHandler::TIME_TO_LIVE);
        return true;
    }
    if (s == "velocity" || s == "st_velocity") {
        handler->setScaleType(PUDoScaleEventHandler::VELOCITY);
        return true;
    }
    return false;
}

bool PUDoAffectorEventHandlerTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    auto* prop = static_cast<PUPropertyAbstractNode*>(node);
    auto* handler = puHandlerTypesOwner<PUDoAffectorEventHandler>(node);
    if (!handler) return false;
    if (prop->name == "force_affector") {
        std::string s;
        if (!puaffectorscript::readString(*this, compiler, prop, &s)) return false;
        handler->setAffectorName(s);
        return true;
    }
    if (prop->name != "pre_post") return false;
    bool b = false;
    if (!puaffectorscript::readBool(*this, compiler, prop, &b)) return false;
    handler->setPrePost(b);
    return true;
}

bool PUDoEnableComponentEventHandlerTranslator::translateChildProperty(PUScriptCompiler* compiler,
                                                                       PUAbstractNode* node) {
    auto* prop = static_cast<PUPropertyAbstractNode*>(node);
    auto* handler = puHandlerTypesOwner<PUDoEnableComponentEventHandler>(node);
    if (!handler || prop->name != "enable_component") return false;
    // Exactly three values are required: component kind, name and flag. The check must precede the
    // iterator steps below, which reach the third value.
    if (!passValidatePropertyNumberOfValuesRange(compiler, prop, prop->name, 3, 3)) return false;
    auto it = prop->values.begin();
    std::string word;
    std::string name;
    bool enabled = false;
    // The three values are read before anything is stored, so an unreadable one leaves the handler
    // unchanged.
    if (!getString(**it, &word) || !getString(**std::next(it), &name) || !getBoolean(**std::next(it, 2), &enabled))
        return false;
    if (word == "emitter_component") handler->setComponentType(PUDoEnableComponentEventHandler::EMITTER);
    if (word == "affector_component") handler->setComponentType(PUDoEnableComponentEventHandler::AFFECTOR);
    if (word == "observer_component") handler->setComponentType(PUDoEnableComponentEventHandler::OBSERVER);
    if (word == "technique_component") handler->setComponentType(PUDoEnableComponentEventHandler::TECHNIQUE);
    handler->setComponentName(name);
    handler->setComponentEnabled(enabled);
    return true;
}

bool PUDoPlacementParticleEventHandlerTranslator::translateChildProperty(PUScriptCompiler* compiler,
                                                                         PUAbstractNode* node) {
    auto* prop = static_cast<PUPropertyAbstractNode*>(node);
    auto* handler = puHandlerTypesOwner<PUDoPlacementParticleEventHandler>(node);
    if (!handler) return false;
    if (prop->name == "force_emitter") {
        std::string s;
        if (!puaffectorscript::readString(*this, compiler, prop, &s)) return false;
        handler->setForceEmitterName(s);
        return true;
    }
    if (prop->name == "number_of_particles") {
        unsigned int n = 0;
        if (!puaffectorscript::readUInt(*this, compiler, prop, &n)) return false;
        handler->setNumberOfParticles(n);
        return true;
    }
    // The position in this list is the Inherit value, as the index is cast to the enum below. The
    // words must therefore keep the order of the enum, with one word for each value below
    // INHERIT_COUNT.
    static const char* const inheritWords[] = {
        "inherit_position",      "inherit_direction", "inherit_orientation", "inherit_time_to_live", "inherit_mass",
        "inherit_texture_coord", "inherit_colour",    "inherit_width",       "inherit_height",       "inherit_depth"};
    for (int i = 0; i < PUDoPlacementParticleEventHandler::INHERIT_COUNT; ++i) {
        if (prop->name != inheritWords[i]) continue;
        bool b = false;
        if (!puaffectorscript::readBool(*this, compiler, prop, &b)) return false;
        handler->setInherit(static_cast<PUDoPlacementParticleEventHandler::Inherit>(i), b);
        return true;
    }
    return false;
}

}  // namespace cairn
