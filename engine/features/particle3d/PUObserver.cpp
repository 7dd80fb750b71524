#include "particle3d/PUObserver.h"

#include "particle3d/PUAffectorTranslator.h"
#include "particle3d/PUEventHandler.h"
#include "particle3d/PUEventHandlerManager.h"
#include "particle3d/PUObserverManager.h"
#include "particle3d/PUParticleSystem3D.h"

namespace cairn {

PUObserver::~PUObserver() { removeAllEventHandlers(); }

void PUObserver::setEnabled(bool enabled) {
    _enabled = enabled;
    if (!_startEnabledSet) {
        _startEnabled = enabled;
        _startEnabledSet = true;
    }
}

void PUObserver::notifyStart() {
    _eventHandlersExecuted = false;
    _observeNow = true;
    setEnabled(_startEnabled);
}

void PUObserver::notifyRescaled(const Vec3& scale) {
    _observerScale = scale;
    for (PUEventHandler* h : _eventHandlers) h->notifyRescaled(scale);
}

void PUObserver::preUpdateObserver(float deltaTime) {
    if (!_enabled || !_observeIntervalSet) return;
    _observeIntervalRemainder -= deltaTime;
    if (_observeIntervalRemainder < 0.0f) {
        _observeIntervalRemainder += _observeInterval;
        _observeNow = true;
    } else {
        _observeNow = false;
    }
}

void PUObserver::updateObserver(PUParticle3D* particle, float deltaTime, bool firstParticle) {
    if (!_enabled) return;
    if (firstParticle) onFirstParticle(particle, deltaTime);
    if (_particleTypeToObserveSet && particle && particle->particleKind != _particleTypeToObserve) return;
    handleObserve(particle, deltaTime);
}

void PUObserver::handleObserve(PUParticle3D* particle, float deltaTime) {
    if (!_enabled || !_observeNow || (_observeUntilEvent && _eventHandlersExecuted)) return;
    if (observe(particle, deltaTime)) handleEvent(particle, deltaTime);
}

void PUObserver::handleEvent(PUParticle3D* particle, float deltaTime) {
    if (_eventHandlers.empty()) return;
    // A handler may stop the system, which does not touch this list, but a
    // copy keeps the walk safe should one ever release a handler.
    const std::vector<PUEventHandler*> handlers = _eventHandlers;
    for (PUEventHandler* h : handlers) h->retain();
    for (PUEventHandler* h : handlers) h->handle(_particleSystem, particle, deltaTime);
    for (PUEventHandler* h : handlers) h->release();
    _eventHandlersExecuted = true;
}

void PUObserver::setObserveInterval(float seconds) {
    _observeInterval = seconds;
    _observeIntervalSet = true;
}

void PUObserver::setParticleTypeToObserve(int kind) {
    _particleTypeToObserve = kind;
    _particleTypeToObserveSet = true;
}

void PUObserver::addEventHandler(PUEventHandler* handler) {
    if (!handler) return;
    handler->retain();
    _eventHandlers.push_back(handler);
    handler->setParentObserver(this);
    handler->notifyRescaled(_observerScale);
}

void PUObserver::removeAllEventHandlers() {
    std::vector<PUEventHandler*> old;
    old.swap(_eventHandlers);
    for (PUEventHandler* h : old) h->release();
}

void PUObserver::copyAttributesTo(PUObserver* observer) {
    if (!observer || observer == this) return;
    observer->_name = _name;
    observer->_observerType = _observerType;
    observer->_particleTypeToObserve = _particleTypeToObserve;
    observer->_particleTypeToObserveSet = _particleTypeToObserveSet;
    observer->_particleSystem = _particleSystem;
    observer->_observerScale = _observerScale;
    observer->_observeInterval = _observeInterval;
    observer->_observeIntervalRemainder = _observeIntervalRemainder;
    observer->_observeIntervalSet = _observeIntervalSet;
    observer->_observeUntilEvent = _observeUntilEvent;
    observer->_eventHandlersExecuted = _eventHandlersExecuted;
    observer->_enabled = _enabled;
    observer->_startEnabled = _startEnabled;
    observer->_startEnabledSet = _startEnabledSet;
    observer->removeAllEventHandlers();
    for (PUEventHandler* h : _eventHandlers) {
        PUEventHandler* copy = PUEventHandlerManager::getInstance()->createEventHandler(h->getEventHandlerType());
        if (!copy) continue;
        h->copyAttributesTo(copy);
        observer->addEventHandler(copy);
    }
}

PUObserver* PUObserver::clone() {
    PUObserver* o = PUObserverManager::getInstance()->createObserver(_observerType);
    if (o) copyAttributesTo(o);
    return o;
}

void PUObserverTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
    auto* obj = static_cast<PUObjectAbstractNode*>(node);
    const std::string& type = obj->name;
    PUObserverManager* manager = PUObserverManager::getInstance();
    PUScriptTranslator* typeTranslator = manager->getTranslator(type);
    if (!typeTranslator) return;
    _observer = manager->createObserver(type);
    if (!_observer) return;
    _observer->setObserverType(type);

    if (PUParticleSystem3D* technique = enclosingTechnique(obj)) technique->addObserver(_observer);

    if (!obj->values.empty()) {
        std::string name;
        if (getString(*obj->values.front(), &name)) _observer->setName(name);
    }
    obj->setContext(_observer, PUContextKind::OBSERVER);
    // The observer's handlers are translated through processNode, which
    // may come back to this translator for nothing else; keep our own.
    PUObserver* observer = _observer;

    for (PUAbstractNode* child : obj->children) {
        if (child->type == PUAbstractNodeType::OBJECT) {
            if (!typeTranslator->translateChildObject(compiler, child)) processNode(compiler, child);
            continue;
        }
        if (child->type != PUAbstractNodeType::PROPERTY) {
            errorUnexpectedToken(compiler, child);
            continue;
        }
        auto* prop = static_cast<PUPropertyAbstractNode*>(child);
        const std::string& name = prop->name;
        if (name == "enabled") {
            bool b = false;
            if (puaffectorscript::readBool(*this, compiler, prop, &b)) observer->setEnabled(b);
        } else if (name == "observe_particle_type") {
            std::string s;
            if (!puaffectorscript::readString(*this, compiler, prop, &s)) continue;
            static const char* const kinds[] = {"visual_particle", "technique_particle", "emitter_particle",
                                                "affector_particle", "system_particle"};
            for (int k = 0; k < 5; ++k)
                if (s == kinds[k]) observer->setParticleTypeToObserve(k);
        } else if (name == "observe_interval") {
            float f = 0.0f;
            if (puaffectorscript::readReal(*this, compiler, prop, &f)) observer->setObserveInterval(f);
        } else if (name == "observe_until_event") {
            bool b = false;
            if (puaffectorscript::readBool(*this, compiler, prop, &b)) observer->setObserveUntilEvent(b);
        } else if (!typeTranslator->translateChildProperty(compiler, child)) {
            errorUnexpectedProperty(compiler, prop);
        }
    }
    _observer = nullptr;
}

}  // namespace cairn
