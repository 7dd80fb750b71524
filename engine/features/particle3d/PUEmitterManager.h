#pragma once
// The registry of emitter types (a translator and a factory per type name)
// and the translator of an "emitter" block, which creates the emitter of
// the block's type and reads the keywords every emitter shares.
#include <string>

#include "particle3d/PUMeshSurfaceEmitter.h"
#include "particle3d/PUScriptTranslator.h"
#include "particle3d/PUShapeEmitters.h"
#include "particle3d/PUSlaveEmitter.h"

namespace cairn {

class PUEmitterManager {
public:
    // Created on first use, kept to the end of the process.
    static PUEmitterManager* getInstance();

    PUEmitterManager() {}
    PUEmitterManager(const PUEmitterManager&) = delete;
    PUEmitterManager& operator=(const PUEmitterManager&) = delete;

    // The translator of a registered type; null for "Vertex", which has
    // none, and for any other name. Names compare exactly.
    PUScriptTranslator* getTranslator(const std::string& type);
    // A new autoreleased emitter of a registered type, or null.
    PUEmitter* createEmitter(const std::string& type);

private:
    CCPUBoxEmitterTranslator _boxEmitterTranslator;
    PUCircleEmitterTranslator _circleEmitterTranslator;
    PULineEmitterTranslator _lineEmitterTranslator;
    PUMeshSurfaceEmitterTranslator _meshSurfaceEmitterTranslator;
    PUPointEmitterTranslator _pointEmitterTranslator;
    PUPositionEmitterTranslator _positionEmitterTranslator;
    PUSlaveEmitterTranslator _slaveEmitterTranslator;
    PUSphereSurfaceEmitterTranslator _sphereSurfaceEmitterTranslator;
};

class PUEmitterTranslator : public PUScriptTranslator {
public:
    // Nothing is built for an unregistered type: the block is skipped whole.
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    // The emitter of the latest block, owned by its technique.
    PUEmitter* getEmitter() const { return _emitter; }

private:
    bool translateCommonProperty(PUScriptCompiler* compiler, PUPropertyAbstractNode* prop, PUEmitter* emitter);
    bool translateDynamicAttribute(PUScriptCompiler* compiler, PUObjectAbstractNode* child, PUEmitter* emitter);

    PUEmitter* _emitter = nullptr;
};

}  // namespace cairn
