#pragma once
// The registry of observer types: each script type word with its
// translator and its observer.
#include <string>

#include "particle3d/PUObserverTypes.h"

namespace cairn {

class PUObserverManager {
public:
    // Created on first use, kept to the end of the process.
    static PUObserverManager* getInstance();

    PUObserverManager() {}
    PUObserverManager(const PUObserverManager&) = delete;
    PUObserverManager& operator=(const PUObserverManager&) = delete;

    // Exact, case-sensitive type words; null for any other.
    PUScriptTranslator* getTranslator(const std::string& type);
    // A new autoreleased observer with its defaults, or null.
    PUObserver* createObserver(const std::string& type);

private:
    PUScriptTranslator _onClearTranslator;
    PUScriptTranslator _onCollisionTranslator;
    PUOnCountObserverTranslator _onCountTranslator;
    PUScriptTranslator _onEmissionTranslator;
    PUOnEventFlagObserverTranslator _onEventFlagTranslator;
    PUScriptTranslator _onExpireTranslator;
    PUOnPositionObserverTranslator _onPositionTranslator;
    PUScriptTranslator _onQuotaTranslator;
    PUOnRandomObserverTranslator _onRandomTranslator;
    PUOnTimeObserverTranslator _onTimeTranslator;
    PUOnVelocityObserverTranslator _onVelocityTranslator;
};

}  // namespace cairn
