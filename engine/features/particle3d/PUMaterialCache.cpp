/*
 * Holds the particle materials in one shared instance, finds them by name, and fills itself from
 * material scripts. A folder load walks the tree and sends each matching file through
 * loadMaterials, which compiles it and hands the resulting nodes, together with this cache, to the
 * translate manager.
 */
#include "particle3d/PUMaterialCache.h"

#include <ftw.h>
#include <sys/stat.h>

#include <new>

#include "particle3d/PUTranslateManager.h"
#include "files/FileUtils.h"

namespace cairn {

namespace {

// ftw's callback takes no user data; the walk runs on the main thread and
// never nests, so the cache being filled sits here for its duration.
PUMaterialCache* puMaterialCacheWalking = nullptr;

int puMaterialCacheVisit(const char* path, const struct stat* /*sb*/, int typeflag) {
    if (typeflag == FTW_F && puMaterialCacheWalking && FileUtils::getInstance()->getFileExtension(path) == ".material")
        puMaterialCacheWalking->loadMaterials(path);
    return 0;  // go on, whatever the file held
}

}  // namespace

PUMaterial* PUMaterial::create() {
    auto* material = new (std::nothrow) PUMaterial();
    if (material) material->autorelease();
    return material;
}

PUMaterial::PUMaterial() {}

PUMaterialCache* PUMaterialCache::getInstance() {
    static PUMaterialCache instance;
    return &instance;
}

PUMaterialCache::~PUMaterialCache() {
    // Gives back the reference taken in addMaterial.
    for (PUMaterial* material : _materialMap) material->release();
}

PUMaterial* PUMaterialCache::getMaterial(const std::string& name) {
    for (PUMaterial* material : _materialMap)
        if (material->name == name) return material;
    return nullptr;
}

// The first material under a name wins: a later one with the same name is ignored and not
// retained, so pointers already handed out by getMaterial stay valid.
void PUMaterialCache::addMaterial(PUMaterial* material) {
    if (!material || getMaterial(material->name)) return;
    material->retain();
    _materialMap.push_back(material);
}

bool PUMaterialCache::loadMaterials(const std::string& file) {
    bool isFirstCompile = false;
    const PUAbstractNodeList* nodes = PUScriptCompiler::getInstance()->compile(file, isFirstCompile);
    if (!nodes || nodes->empty()) return false;
    // A file compiled before is not translated again, yet the call still returns true as long as
    // it has nodes.
    if (isFirstCompile) PUTranslateManager::getInstance()->translateMaterialSystem(this, nodes);
    return true;
}

void PUMaterialCache::loadMaterialsFromFolder(const std::string& folder) {
    PUMaterialCache* outer = puMaterialCacheWalking;
    puMaterialCacheWalking = this;
    ftw(folder.c_str(), puMaterialCacheVisit, 500);
    puMaterialCacheWalking = outer;
}

}  // namespace cairn
