#include "tilemaps/TMXTiledMap.h"

#include <cstdio>
#include <new>

namespace cairn {

TMXTilesetInfo* tmxTilesetForLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    if (!layerInfo || !mapInfo || !layerInfo->_tiles) return nullptr;
    const Vector<TMXTilesetInfo*>& tilesets = mapInfo->getTilesets();
    const uint32_t cells = layerInfo->_tileCount;
    for (auto it = tilesets.rbegin(); it != tilesets.rend(); ++it) {
        TMXTilesetInfo* tileset = *it;
        if (!tileset) continue;
        for (uint32_t i = 0; i < cells; ++i) {
            const uint32_t gid = layerInfo->_tiles[i];
            if (gid != 0 && (gid & kTMXFlippedMask) >= static_cast<uint32_t>(tileset->_firstGid)) return tileset;
        }
    }
    return nullptr;
}

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile) {
    auto* map = new (std::nothrow) TMXTiledMap();
    if (map && map->initWithTMXFile(tmxFile)) {
        map->autorelease();
        return map;
    }
    delete map;
    return nullptr;
}

TMXTiledMap* TMXTiledMap::createWithXML(const std::string& tmxString, const std::string& resourcePath) {
    auto* map = new (std::nothrow) TMXTiledMap();
    if (map && map->initWithXML(tmxString, resourcePath)) {
        map->autorelease();
        return map;
    }
    delete map;
    return nullptr;
}

bool TMXTiledMap::initWithTMXFile(const std::string& tmxFile) {
    _tmxFile = tmxFile;
    setContentSize(Size::ZERO);
    return initWithMapInfo(TMXMapInfo::create(tmxFile));
}

bool TMXTiledMap::initWithXML(const std::string& tmxString, const std::string& resourcePath) {
    _tmxFile = tmxString;
    setContentSize(Size::ZERO);
    return initWithMapInfo(TMXMapInfo::createWithXML(tmxString, resourcePath));
}

std::string TMXTiledMap::getDescription() const {
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), "<TMXTiledMap | Tag = %d, Layers = %d", _tag,
                  static_cast<int>(_children.size()));
    return buffer;
}

}  // namespace cairn
