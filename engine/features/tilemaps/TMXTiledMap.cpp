/*
 * Builds a tiled map node from a TMX file or from XML text, and picks the tileset that serves a
 * layer. Both create functions go through an init method that records the source, zeroes the
 * content size and passes the parsed map info to initWithMapInfo(). A failed init gives null, and
 * a successful one an autoreleased node.
 */
#include "tilemaps/TMXTiledMap.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace cairn {

TMXTilesetInfo* tmxTilesetForLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    if (!layerInfo || !mapInfo || !layerInfo->_tiles) return nullptr;
    // A cell reaches a tileset when its GID is at least the first GID, so
    // the largest GID decides: one walk of the cells, whatever the number
    // of tilesets.
    bool any = false;
    uint32_t largest = 0;
    for (uint32_t i = 0; i < layerInfo->_tileCount; ++i) {
        const uint32_t value = layerInfo->_tiles[i];
        if (value == 0) continue;
        any = true;
        // The mask is applied before comparing, so bits outside it cannot inflate the maximum and
        // select too high a tileset.
        largest = std::max(largest, value & kTMXFlippedMask);
    }
    if (!any) return nullptr;
    const Vector<TMXTilesetInfo*>& tilesets = mapInfo->getTilesets();
    // Walking backwards finds the last tileset that the largest GID reaches, which relies on
    // ascending first GIDs. With first GIDs 1 and 101, a largest GID of 150 gives the second and
    // 100 gives the first.
    for (auto it = tilesets.rbegin(); it != tilesets.rend(); ++it) {
        TMXTilesetInfo* tileset = *it;
        if (tileset && largest >= static_cast<uint32_t>(tileset->_firstGid)) return tileset;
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
