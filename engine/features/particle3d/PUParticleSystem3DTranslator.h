#pragma once
// The translators of a particle script's outer levels: the "system" object,
// its "technique" objects (child systems) and the dynamic-attribute blocks
// of emitters and affectors.
#include "particle3d/PUScriptTranslator.h"

namespace cairn {

class PUParticleSystem3D;
class PUDynamicAttribute;

class PUParticleSystem3DTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    bool isSystemTranslator() const override { return true; }
    // The system the next top-level node builds into.
    void setParticleSystem3D(PUParticleSystem3D* system) { _system = system; }
    // Whether a top-level node was a named object since the last reset.
    bool builtNamedSystem() const { return _builtNamedSystem; }
    void resetBuiltNamedSystem() { _builtNamedSystem = false; }

private:
    PUParticleSystem3D* _system = nullptr;
    bool _builtNamedSystem = false;
};

class PUTechniqueTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;

private:
    PUParticleSystem3D* _system = nullptr;
};

class PUDynamicAttributeTranslator : public PUScriptTranslator {
public:
    // Leaves a new attribute, owned by the caller, in the node's context.
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;

private:
    PUDynamicAttribute* _dynamicAttribute = nullptr;
};

}  // namespace cairn
