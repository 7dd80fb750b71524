/*
 * Keeps loaded model records in a map from path to heap record and owns them: removing an entry
 * deletes its record, and what is left goes with the cache. The shared instance is made on first
 * use, and after destroyInstance the next getInstance starts an empty one.
 */
#include "3d/Sprite3DCache.h"

#include "3d/Bundle3DData.h"
#include "3d/MeshVertexData.h"
#include "renderer/GLProgramState.h"

namespace cairn {

namespace {
Sprite3DCache* s_sprite3DCacheInstance = nullptr;
}

Sprite3DCache::Sprite3DData::~Sprite3DData() {
    delete nodedatas;
    delete materialdatas;
}

Sprite3DCache* Sprite3DCache::getInstance() {
    if (!s_sprite3DCacheInstance) s_sprite3DCacheInstance = new Sprite3DCache();
    return s_sprite3DCacheInstance;
}

void Sprite3DCache::destroyInstance() {
    delete s_sprite3DCacheInstance;
    s_sprite3DCacheInstance = nullptr;
}

Sprite3DCache::Sprite3DCache() { _spriteDatas.max_load_factor(1.0f); }

Sprite3DCache::~Sprite3DCache() { removeAllSprite3DData(); }

Sprite3DCache::Sprite3DData* Sprite3DCache::findSprite3DData(const std::string& key) const {
    auto it = _spriteDatas.find(key);
    return it == _spriteDatas.end() ? nullptr : it->second;
}

// emplace leaves an existing entry untouched, so after false the caller still owns data and has to
// dispose of it.
bool Sprite3DCache::addSprite3DData(const std::string& key, Sprite3DData* data) {
    return _spriteDatas.emplace(key, data).second;
}

void Sprite3DCache::removeSprite3DData(const std::string& key) {
    auto it = _spriteDatas.find(key);
    if (it == _spriteDatas.end()) return;
    delete it->second;
    _spriteDatas.erase(it);
}

void Sprite3DCache::removeAllSprite3DData() {
    for (auto& entry : _spriteDatas) delete entry.second;
    _spriteDatas.clear();
}

}  // namespace cairn
