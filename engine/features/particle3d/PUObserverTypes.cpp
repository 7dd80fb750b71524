#include "particle3d/PUObserverTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "particle3d/PUAffectorTranslator.h"
#include "particle3d/PUParticleSystem3D.h"

namespace cairn {

namespace {

bool puObserverTypesNearEqual(float a, float b) {
    return std::fabs(a - b) <= 0.01f * std::max(std::fabs(a), std::fabs(b));
}

bool puObserverTypesCompare(float value, PUComparisonOperator op, float threshold, bool nearEqual) {
    switch (op) {
        case PUComparisonOperator::LESS_THAN:
            return value < threshold;
        case PUComparisonOperator::GREATER_THAN:
            return value > threshold;
        case PUComparisonOperator::EQUALS:
            return nearEqual ? puObserverTypesNearEqual(value, threshold) : value == threshold;
    }
    return false;
}

PUObserver* puObserverTypesOwner(PUAbstractNode* node) {
    if (!node || !node->parent) return nullptr;
    return static_cast<PUObserver*>(node->parent->contextOf(PUContextKind::OBSERVER));
}

// A comparison word and a number: exactly two values. The word alone
// (or an unknown word) leaves the comparison as it was.
bool puObserverTypesReadComparison(PUScriptTranslator& t, PUScriptCompiler* c, PUPropertyAbstractNode* prop,
                                   PUComparisonOperator* op) {
    if (!t.passValidatePropertyNumberOfValuesRange(c, prop, prop->name, 2, 2)) return false;
    std::string word;
    if (!t.getString(*prop->values.front(), &word)) return false;
    if (word == "less_than")
        *op = PUComparisonOperator::LESS_THAN;
    else if (word == "greater_than")
        *op = PUComparisonOperator::GREATER_THAN;
    else if (word == "equals")
        *op = PUComparisonOperator::EQUALS;
    return true;
}

const PUAbstractNode& puObserverTypesSecond(PUPropertyAbstractNode* prop) { return **std::next(prop->values.begin()); }

}  // namespace

// ---- OnClear

void PUOnClearObserver::notifyStart() {
    PUObserver::notifyStart();
    _pendingClear = false;
}

void PUOnClearObserver::updateObserver(PUParticle3D* /*particle*/, float /*deltaTime*/, bool firstParticle) {
    if (firstParticle) _pendingClear = true;
}

void PUOnClearObserver::postUpdateObserver(float deltaTime) {
    if (_pendingClear && _particleSystem && _particleSystem->getAliveParticleCount() <= 0) {
        handleEvent(nullptr, deltaTime);
        _pendingClear = false;
    }
}

// ---- flag observers

bool PUOnCollisionObserver::observe(PUParticle3D* particle, float /*deltaTime*/) {
    return particle && particle->hasEventFlags(PUParticle3D::PEF_COLLIDED);
}

bool PUOnEmissionObserver::observe(PUParticle3D* particle, float /*deltaTime*/) {
    return particle && particle->hasEventFlags(PUParticle3D::PEF_EMITTED);
}

bool PUOnExpireObserver::observe(PUParticle3D* particle, float /*deltaTime*/) {
    return particle && particle->hasEventFlags(PUParticle3D::PEF_EXPIRED);
}

bool PUOnEventFlagObserver::observe(PUParticle3D* particle, float /*deltaTime*/) {
    return particle && particle->hasEventFlags(_eventFlag);
}

void PUOnEventFlagObserver::copyAttributesTo(PUObserver* observer) {
    PUObserver::copyAttributesTo(observer);
    auto* o = dynamic_cast<PUOnEventFlagObserver*>(observer);
    if (o) o->_eventFlag = _eventFlag;
}

// ---- OnCount

void PUOnCountObserver::notifyStart() {
    PUObserver::notifyStart();
    _count = 1;
}

bool PUOnCountObserver::observe(PUParticle3D* particle, float /*deltaTime*/) {
    if (!particle || !particle->hasEventFlags(PUParticle3D::PEF_EMITTED)) return false;
    switch (_compare) {
        case PUComparisonOperator::LESS_THAN:
            if (_count < _countThreshold) {
                ++_count;
                return true;
            }
            return false;
        case PUComparisonOperator::GREATER_THAN:
            if (_count > _countThreshold) return true;
            ++_count;
            return false;
        case PUComparisonOperator::EQUALS: {
            const bool hit = _count == _countThreshold;
            ++_count;
            return hit;
        }
    }
    return false;
}

void PUOnCountObserver::copyAttributesTo(PUObserver* observer) {
    PUObserver::copyAttributesTo(observer);
    auto* o = dynamic_cast<PUOnCountObserver*>(observer);
    if (!o) return;
    o->_count = _count;
    o->_countThreshold = _countThreshold;
    o->_compare = _compare;
}

// ---- OnPosition

void PUOnPositionObserver::setAxisThreshold(int axis, PUComparisonOperator op, float threshold) {
    if (axis < 0 || axis > 2) return;
    _compare[axis] = op;
    _compareSet[axis] = true;
    if (axis == 0) _positionThreshold.x = threshold;
    if (axis == 1) _positionThreshold.y = threshold;
    if (axis == 2) _positionThreshold.z = threshold;
}

bool PUOnPositionObserver::observe(PUParticle3D* particle, float /*deltaTime*/) {
    if (!particle) return false;
    const float position[3] = {particle->position.x, particle->position.y, particle->position.z};
    const float threshold[3] = {_positionThreshold.x * _observerScale.x, _positionThreshold.y * _observerScale.y,
                                _positionThreshold.z * _observerScale.z};
    for (int axis = 0; axis < 3; ++axis)
        if (_compareSet[axis] && puObserverTypesCompare(position[axis], _compare[axis], threshold[axis], false))
            return true;
    return false;
}

void PUOnPositionObserver::copyAttributesTo(PUObserver* observer) {
    PUObserver::copyAttributesTo(observer);
    auto* o = dynamic_cast<PUOnPositionObserver*>(observer);
    if (!o) return;
    o->_positionThreshold = _positionThreshold;
    for (int axis = 0; axis < 3; ++axis) {
        o->_compareSet[axis] = _compareSet[axis];
        o->_compare[axis] = _compare[axis];
    }
}

// ---- OnQuota

void PUOnQuotaObserver::postUpdateObserver(float /*deltaTime*/) {
    _quotaReached = false;
    if (!_particleSystem) return;
    unsigned int quota = 0;
    const unsigned int visual = _particleSystem->getParticleQuota();
    const unsigned int emitters = _particleSystem->getEmittedEmitterQuota();
    const unsigned int systems = _particleSystem->getEmittedSystemQuota();
    if (_particleTypeToObserveSet) {
        if (_particleTypeToObserve == 0) quota = visual;
        if (_particleTypeToObserve == 1) quota = systems;
        if (_particleTypeToObserve == 2) quota = emitters;
    } else {
        quota = visual + emitters + systems;
    }
    _quotaReached = static_cast<unsigned int>(std::max(0, _particleSystem->getAliveParticleCount())) >= quota;
}

// ---- OnRandom

void PUOnRandomObserver::preUpdateObserver(float deltaTime) {
    PUObserver::preUpdateObserver(deltaTime);
    handleObserve(nullptr, deltaTime);
}

bool PUOnRandomObserver::observe(PUParticle3D* /*particle*/, float /*deltaTime*/) {
    return static_cast<float>(std::rand()) * (1.0f / 2147483648.0f) > _threshold;
}

void PUOnRandomObserver::copyAttributesTo(PUObserver* observer) {
    PUObserver::copyAttributesTo(observer);
    auto* o = dynamic_cast<PUOnRandomObserver*>(observer);
    if (o) o->_threshold = _threshold;
}

// ---- OnTime

void PUOnTimeObserver::preUpdateObserver(float deltaTime) {
    PUObserver::preUpdateObserver(deltaTime);
    if (_particleSystem && _particleSystem->getAliveParticleCount() <= 0) handleObserve(nullptr, deltaTime);
}

bool PUOnTimeObserver::observe(PUParticle3D* particle, float /*deltaTime*/) {
    float value = 0.0f;
    if (_sinceStartSystem) {
        if (!_particleSystem) return false;
        value = _particleSystem->getTimeElapsedSinceStart();
    } else {
        if (!particle) return false;
        value = particle->totalTimeToLive - particle->timeToLive;
    }
    return puObserverTypesCompare(value, _compare, _threshold, true);
}

void PUOnTimeObserver::copyAttributesTo(PUObserver* observer) {
    PUObserver::copyAttributesTo(observer);
    auto* o = dynamic_cast<PUOnTimeObserver*>(observer);
    if (!o) return;
    o->_threshold = _threshold;
    o->_compare = _compare;
    o->_sinceStartSystem = _sinceStartSystem;
}

// ---- OnVelocity

bool PUOnVelocityObserver::observe(PUParticle3D* particle, float /*deltaTime*/) {
    if (!particle || !_particleSystem) return false;
    return puObserverTypesCompare(particle->calculateVelocity(), _compare,
                                  _particleSystem->getParticleSystemScaleVelocity() * _threshold, true);
}

void PUOnVelocityObserver::copyAttributesTo(PUObserver* observer) {
    PUObserver::copyAttributesTo(observer);
    auto* o = dynamic_cast<PUOnVelocityObserver*>(observer);
    if (!o) return;
    o->_threshold = _threshold;
    o->_compare = _compare;
}

// ---- translators

bool PUOnCountObserverTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    auto* prop = static_cast<PUPropertyAbstractNode*>(node);
    auto* observer = dynamic_cast<PUOnCountObserver*>(puObserverTypesOwner(node));
    if (!observer || prop->name != "count_threshold") return false;
    PUComparisonOperator op = observer->getCompare();
    if (!puObserverTypesReadComparison(*this, compiler, prop, &op)) return false;
    observer->setCompare(op);
    unsigned int threshold = 0;
    if (!getUInt(puObserverTypesSecond(prop), &threshold)) return false;
    observer->setCountThreshold(threshold);
    return true;
}

bool PUOnEventFlagObserverTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    auto* prop = static_cast<PUPropertyAbstractNode*>(node);
    auto* observer = dynamic_cast<PUOnEventFlagObserver*>(puObserverTypesOwner(node));
    if (!observer || prop->name != "event_flag") return false;
    unsigned int flag = 0;
    if (!puaffectorscript::readUInt(*this, compiler, prop, &flag)) return false;
    observer->setEventFlag(flag);
    return true;
}

bool PUOnPositionObserverTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    auto* prop = static_cast<PUPropertyAbstractNode*>(node);
    auto* observer = dynamic_cast<PUOnPositionObserver*>(puObserverTypesOwner(node));
    if (!observer) return false;
    int axis = -1;
    if (prop->name == "position_x") axis = 0;
    if (prop->name == "position_y") axis = 1;
    if (prop->name == "position_z") axis = 2;
    if (axis < 0) return false;
    PUComparisonOperator op = observer->getAxisCompare(axis);
    if (!puObserverTypesReadComparison(*this, compiler, prop, &op)) return false;
    float threshold = 0.0f;
    if (!getFloat(puObserverTypesSecond(prop), &threshold)) return false;
    observer->setAxisThreshold(axis, op, threshold);
    return true;
}

bool PUOnRandomObserverTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    auto* prop = static_cast<PUPropertyAbstractNode*>(node);
    auto* observer = dynamic_cast<PUOnRandomObserver*>(puObserverTypesOwner(node));
    if (!observer || prop->name != "random_threshold") return false;
    float f = 0.0f;
    if (!puaffectorscript::readReal(*this, compiler, prop, &f)) return false;
    observer->setThreshold(f);
    return true;
}

bool PUOnTimeObserverTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    auto* prop = static_cast<PUPropertyAbstractNode*>(node);
    auto* observer = dynamic_cast<PUOnTimeObserver*>(puObserverTypesOwner(node));
    if (!observer) return false;
    if (prop->name == "since_start_system") {
        bool b = false;
        if (!puaffectorscript::readBool(*this, compiler, prop, &b)) return false;
        observer->setSinceStartSystem(b);
        return true;
    }
    if (prop->name != "on_time") return false;
    PUComparisonOperator op = observer->getCompare();
    if (!puObserverTypesReadComparison(*this, compiler, prop, &op)) return false;
    observer->setCompare(op);
    float threshold = 0.0f;
    if (!getFloat(puObserverTypesSecond(prop), &threshold)) return false;
    observer->setThreshold(threshold);
    return true;
}

bool PUOnVelocityObserverTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    auto* prop = static_cast<PUPropertyAbstractNode*>(node);
    auto* observer = dynamic_cast<PUOnVelocityObserver*>(puObserverTypesOwner(node));
    if (!observer || prop->name != "velocity_threshold") return false;
    PUComparisonOperator op = observer->getCompare();
    if (!puObserverTypesReadComparison(*this, compiler, prop, &op)) return false;
    observer->setCompare(op);
    float threshold = 0.0f;
    if (!getFloat(puObserverTypesSecond(prop), &threshold)) return false;
    observer->setThreshold(threshold);
    return true;
}

}  // namespace cairn
