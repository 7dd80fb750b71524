#pragma once
// Translators of particle material scripts: each top-level object is one
// material; its "technique" objects hold "pass" objects, which hold the
// properties and the "texture_unit" objects. Every technique and pass
// writes into the one material, so a later pass overrides an earlier one.
#include "particle3d/PUScriptTranslator.h"

namespace cairn {

class PUMaterial;
class PUMaterialCache;

class CCPUMaterialTranslator : public PUScriptTranslator {
public:
    CCPUMaterialTranslator() {}
    ~CCPUMaterialTranslator() override {}

    // A node that is no object (a stray word or property at the top of a
    // file) is passed over.
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;

    // Where the next materials go; set for each top-level node of a
    // material script. Without one (a "material" block of a particle
    // script) they go to the cache singleton.
    void setMaterialCache(PUMaterialCache* cache) { _ms = cache; }

private:
    PUMaterial* _material = nullptr;
    PUMaterialCache* _ms = nullptr;
};

class PUMaterialTechniqueTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUMaterialPassTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUMaterialTextureUnitTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

}  // namespace cairn
