#pragma once
// The registry of event-handler types: each script type word with its
// translator and its handler.
#include <string>

#include "particle3d/PUEventHandlerTypes.h"

namespace cairn {

class PUEventHandlerManager {
public:
    // Created on first use, kept to the end of the process.
    static PUEventHandlerManager* getInstance();

    PUEventHandlerManager() {}
    PUEventHandlerManager(const PUEventHandlerManager&) = delete;
    PUEventHandlerManager& operator=(const PUEventHandlerManager&) = delete;

    // Exact, case-sensitive type words; null for any other.
    PUScriptTranslator* getTranslator(const std::string& type);
    // A new autoreleased handler with its defaults and type word, or null.
    PUEventHandler* createEventHandler(const std::string& type);

private:
    PUDoAffectorEventHandlerTranslator _doAffectorTranslator;
    PUDoEnableComponentEventHandlerTranslator _doEnableComponentTranslator;
    PUScriptTranslator _doExpireTranslator;
    PUScriptTranslator _doFreezeTranslator;
    PUDoPlacementParticleEventHandlerTranslator _doPlacementParticleTranslator;
    PUDoScaleEventHandlerTranslator _doScaleTranslator;
    PUScriptTranslator _doStopSystemTranslator;
};

}  // namespace cairn
