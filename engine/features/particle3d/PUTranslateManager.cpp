/*
 * Chooses a translator from an object node's class word and that of its parent, and runs the
 * system or material translator over a list of top-level nodes. The translators are members of one
 * shared manager and remember their target between calls, so each run sets the target before every
 * node and clears it at the end. A run nested inside another of the same kind would therefore
 * clear the outer one's target.
 */
#include "particle3d/PUTranslateManager.h"

#include "particle3d/PUMaterialCache.h"

namespace cairn {

namespace {

// Slots of the class words the routing compares.
enum PUTranslateManagerSlot {
    // These numbers are indexes into PUScriptKeywords. Inserting or removing a word in that table
    // shifts the later ones, and the slots here must move with it.
    PU_TM_MATERIAL = 26,
    PU_TM_ALIAS = 43,
    PU_TM_SYSTEM = 46,
    PU_TM_TECHNIQUE = 59,
    PU_TM_RENDERER = 74,
    PU_TM_EMITTER = 85,
    PU_TM_AFFECTOR = 113,
    PU_TM_OBSERVER = 120,
    PU_TM_HANDLER = 124,
    PU_TM_BEHAVIOUR = 125,
};

bool puTranslateManagerIs(const std::string& word, PUTranslateManagerSlot slot) {
    return word == PUScriptKeywords[slot];
}

}  // namespace

PUTranslateManager* PUTranslateManager::getInstance() {
    static PUTranslateManager instance;
    return &instance;
}

// The class is tested before the place: an emitter under a technique or an alias gets
// _emitterTranslator, the same node under an observer gets null. The returned pointer belongs to
// the manager and must not be deleted.
PUScriptTranslator* PUTranslateManager::getTranslator(PUAbstractNode* node) {
    if (!node || node->type != PUAbstractNodeType::OBJECT) return nullptr;
    const auto* object = static_cast<PUObjectAbstractNode*>(node);
    const std::string& cls = object->className;
    // System and material are matched before the parent is looked at, so they are accepted at the
    // top level and inside any block.
    if (puTranslateManagerIs(cls, PU_TM_SYSTEM)) return &_systemTranslator;
    if (puTranslateManagerIs(cls, PU_TM_MATERIAL)) return &_materialTranslator;

    const PUAbstractNode* parentNode = object->parent;
    if (!parentNode || parentNode->type != PUAbstractNodeType::OBJECT) return nullptr;
    const std::string& parentClass = static_cast<const PUObjectAbstractNode*>(parentNode)->className;
    const bool underAlias = puTranslateManagerIs(parentClass, PU_TM_ALIAS);

    if (puTranslateManagerIs(cls, PU_TM_TECHNIQUE))
        return underAlias || puTranslateManagerIs(parentClass, PU_TM_SYSTEM) ? &_techniqueTranslator : nullptr;
    if (puTranslateManagerIs(cls, PU_TM_HANDLER))
        return underAlias || puTranslateManagerIs(parentClass, PU_TM_OBSERVER) ? &_eventHandlerTranslator : nullptr;

    // The remaining classes share one rule for their parent, so it is tested once for them all.
    if (!underAlias && !puTranslateManagerIs(parentClass, PU_TM_TECHNIQUE)) return nullptr;
    if (puTranslateManagerIs(cls, PU_TM_RENDERER)) return &_rendererTranslator;
    if (puTranslateManagerIs(cls, PU_TM_EMITTER)) return &_emitterTranslator;
    if (puTranslateManagerIs(cls, PU_TM_AFFECTOR)) return &_affectorTranslator;
    if (puTranslateManagerIs(cls, PU_TM_BEHAVIOUR)) return &_behaviourTranslator;
    if (puTranslateManagerIs(cls, PU_TM_OBSERVER)) return &_observerTranslator;
    return nullptr;
}

bool PUTranslateManager::translateParticleSystem(PUParticleSystem3D* system, const PUAbstractNodeList* nodes) {
    if (!nodes || !system) return false;
    PUScriptCompiler* compiler = PUScriptCompiler::getInstance();
    // Cleared once per run, not per node, so the result covers the whole list and nothing from an
    // earlier script.
    _systemTranslator.resetBuiltNamedSystem();
    for (PUAbstractNode* node : *nodes) {
        // Set again for each node, so whatever translating one node does to the target cannot
        // carry over to the next.
        _systemTranslator.setParticleSystem3D(system);
        _systemTranslator.translate(compiler, node);
    }
    // A system met later through processNode must not build into this one.
    _systemTranslator.setParticleSystem3D(nullptr);
    return _systemTranslator.builtNamedSystem();
}

void PUTranslateManager::translateMaterialSystem(PUMaterialCache* cache, const PUAbstractNodeList* nodes) {
    if (!nodes) return;
    PUScriptCompiler* compiler = PUScriptCompiler::getInstance();
    for (PUAbstractNode* node : *nodes) {
        _materialTranslator.setMaterialCache(cache);
        _materialTranslator.translate(compiler, node);
    }
    // The cache may be one that dies before the next particle script; a
    // "material" block met later goes to the cache singleton.
    _materialTranslator.setMaterialCache(nullptr);
}

}  // namespace cairn
