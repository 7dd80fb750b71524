#pragma once
// Routes an object node to the translator of its class word (and its
// parent's), and starts the translation of a whole particle script or
// material script.
#include "particle3d/PUAffectorTranslator.h"
#include "particle3d/PUBehaviour.h"
#include "particle3d/PUEmitterManager.h"
#include "particle3d/PUEventHandler.h"
#include "particle3d/PUMaterialTranslator.h"
#include "particle3d/PUObserver.h"
#include "particle3d/PUParticleSystem3DTranslator.h"
#include "particle3d/PURendererTranslator.h"
#include "particle3d/PUScriptTranslator.h"

namespace cairn {

class PUParticleSystem3D;
class PUMaterialCache;

class PUTranslateManager {
public:
    // Created on first use, kept to the end of the process.
    static PUTranslateManager* getInstance();

    PUTranslateManager() {}
    PUTranslateManager(const PUTranslateManager&) = delete;
    PUTranslateManager& operator=(const PUTranslateManager&) = delete;

    // One of the members below, or null: for a node that is no object, an
    // unknown class word, or a class word in a place it is not accepted
    // (a "technique" outside a "system" or "alias").
    virtual PUScriptTranslator* getTranslator(PUAbstractNode* node);
    virtual ~PUTranslateManager() {}

    // Hands every top-level node to the system translator, building into
    // `system`. False when no node was a named system.
    bool translateParticleSystem(PUParticleSystem3D* system, const PUAbstractNodeList* nodes);
    // Hands every top-level node of a material script to the material
    // translator, which adds the materials to `cache`.
    void translateMaterialSystem(PUMaterialCache* cache, const PUAbstractNodeList* nodes);

private:
    // The translators of the component types not built yet are the base,
    // which builds nothing.
    PUParticleSystem3DTranslator _systemTranslator;
    PUTechniqueTranslator _techniqueTranslator;
    PURendererTranslator _rendererTranslator;
    PUEmitterTranslator _emitterTranslator;
    PUAffectorTranslator _affectorTranslator;
    CCPUMaterialTranslator _materialTranslator;
    PUEventHandlerTranslator _eventHandlerTranslator;
    PUObserverTranslator _observerTranslator;
    PUBehaviourTranslator _behaviourTranslator;
};

}  // namespace cairn
