/*
 * Maps the type word of an event handler to its shared translator and to the factory of its class.
 * The block translator asks for the translator first and creates the handler only if there is one,
 * so the two lists must name the same types.
 */
#include "particle3d/PUEventHandlerManager.h"

namespace cairn {

PUEventHandlerManager* PUEventHandlerManager::getInstance() {
    static PUEventHandlerManager instance;
    return &instance;
}

// DoExpire, DoFreeze and DoStopSystem have plain PUScriptTranslator objects, as they add no
// keywords of their own. The pointers refer to members of the manager and must not be deleted.
PUScriptTranslator* PUEventHandlerManager::getTranslator(const std::string& type) {
    if (type == "DoAffector") return &_doAffectorTranslator;
    if (type == "DoEnableComponent") return &_doEnableComponentTranslator;
    if (type == "DoExpire") return &_doExpireTranslator;
    if (type == "DoFreeze") return &_doFreezeTranslator;
    if (type == "DoPlacementParticle") return &_doPlacementParticleTranslator;
    if (type == "DoScale") return &_doScaleTranslator;
    if (type == "DoStopSystem") return &_doStopSystemTranslator;
    return nullptr;
}

namespace {

PUEventHandler* puEventHandlerManagerMake(const std::string& type) {
    if (type == "DoAffector") return PUDoAffectorEventHandler::create();
    if (type == "DoEnableComponent") return PUDoEnableComponentEventHandler::create();
    if (type == "DoExpire") return PUDoExpireEventHandler::create();
    if (type == "DoFreeze") return PUDoFreezeEventHandler::create();
    if (type == "DoPlacementParticle") return PUDoPlacementParticleEventHandler::create();
    if (type == "DoScale") return PUDoScaleEventHandler::create();
    if (type == "DoStopSystem") return PUDoStopSystemEventHandler::create();
    return nullptr;
}

}  // namespace

PUEventHandler* PUEventHandlerManager::createEventHandler(const std::string& type) {
    PUEventHandler* h = puEventHandlerManagerMake(type);
    // Set here so that handlers made without a script also know their type word.
    if (h) h->setEventHandlerType(type);
    return h;
}

}  // namespace cairn
