#include "particle3d/PUObserverManager.h"

namespace cairn {

PUObserverManager* PUObserverManager::getInstance() {
    static PUObserverManager instance;
    return &instance;
}

PUScriptTranslator* PUObserverManager::getTranslator(const std::string& type) {
    if (type == "OnClear") return &_onClearTranslator;
    if (type == "OnCollision") return &_onCollisionTranslator;
    if (type == "OnCount") return &_onCountTranslator;
    if (type == "OnEmission") return &_onEmissionTranslator;
    if (type == "OnEventFlag") return &_onEventFlagTranslator;
    if (type == "OnExpire") return &_onExpireTranslator;
    if (type == "OnPosition") return &_onPositionTranslator;
    if (type == "OnQuota") return &_onQuotaTranslator;
    if (type == "OnRandom") return &_onRandomTranslator;
    if (type == "OnTime") return &_onTimeTranslator;
    if (type == "OnVelocity") return &_onVelocityTranslator;
    return nullptr;
}

namespace {

PUObserver* puObserverManagerMake(const std::string& type) {
    if (type == "OnClear") return PUOnClearObserver::create();
    if (type == "OnCollision") return PUOnCollisionObserver::create();
    if (type == "OnCount") return PUOnCountObserver::create();
    if (type == "OnEmission") return PUOnEmissionObserver::create();
    if (type == "OnEventFlag") return PUOnEventFlagObserver::create();
    if (type == "OnExpire") return PUOnExpireObserver::create();
    if (type == "OnPosition") return PUOnPositionObserver::create();
    if (type == "OnQuota") return PUOnQuotaObserver::create();
    if (type == "OnRandom") return PUOnRandomObserver::create();
    if (type == "OnTime") return PUOnTimeObserver::create();
    if (type == "OnVelocity") return PUOnVelocityObserver::create();
    return nullptr;
}

}  // namespace

PUObserver* PUObserverManager::createObserver(const std::string& type) {
    PUObserver* o = puObserverManagerMake(type);
    if (o) o->setObserverType(type);
    return o;
}

}  // namespace cairn
