#pragma once
// Builds the render of a technique from its "renderer" object: the type word
// picks the render, the technique's material gives its texture and state.
#include "particle3d/PUScriptTranslator.h"

namespace cairn {

class PURender;

class PURendererTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;

    // Where the textures of the script at `scriptFile` live: "textures/" in
    // the folder above the script's own, or "textures/" alone.
    static std::string textureFolderFor(const std::string& scriptFile);
    // The model file a "mesh_name" names: its extension becomes "c3b".
    static std::string modelFileFor(const std::string& meshName);

private:
    PURender* _render = nullptr;
};

}  // namespace cairn
