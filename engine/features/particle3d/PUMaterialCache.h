#pragma once
// The materials of particle material scripts (.material), by name. Particle
// techniques and renders name their look by a material of this cache.
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Types.h"
#include "base/Vec4.h"

namespace cairn {

class PUMaterial : public Ref {
public:
    static PUMaterial* create();

    PUMaterial();
    ~PUMaterial() override {}

    std::string fileName;  // the script the material came from
    std::string name;
    bool isEnabledLight = true;
    Vec4 ambientColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 diffuseColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 specularColor{0.0f, 0.0f, 0.0f, 0.0f};
    Vec4 emissiveColor{0.0f, 0.0f, 0.0f, 0.0f};
    float shininess = 0.0f;
    BlendFunc blendFunc = BlendFunc::DISABLE;
    bool depthTest = true;
    bool depthWrite = true;
    std::string textureFile;         // as written in the script
    unsigned int wrapMode = 0x812F;  // GL_CLAMP_TO_EDGE
};

class PUMaterialCache {
public:
    // Created empty on first use; releases its materials at exit.
    static PUMaterialCache* getInstance();

    PUMaterialCache() {}
    ~PUMaterialCache();
    PUMaterialCache(const PUMaterialCache&) = delete;
    PUMaterialCache& operator=(const PUMaterialCache&) = delete;

    // The first material of that exact name, or null.
    PUMaterial* getMaterial(const std::string& name);
    // Retains and appends it unless a material of its name is cached
    // already: the first of a name wins.
    void addMaterial(PUMaterial* material);

    // Compiles the file and, the first time it is compiled, adds its
    // materials. False for a missing or empty file (or one that holds
    // nothing); true again for a file loaded before, which adds nothing.
    bool loadMaterials(const std::string& file);
    // Loads every regular file under `folder`, subfolders included, whose
    // extension is ".material" in any letter case. A missing folder loads
    // nothing.
    void loadMaterialsFromFolder(const std::string& folder);

private:
    std::vector<PUMaterial*> _materialMap;
};

}  // namespace cairn
