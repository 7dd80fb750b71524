/*
 * Builds a fast TMX map from a file or from XML text and hands it out autoreleased. Both routes
 * turn their source into a TMXMapInfo and leave the rest to initWithMapInfo; when that reports
 * failure the half-built map is deleted and the caller gets null.
 */
#include "tilemaps/FastTMXTiledMap.h"

#include <cstdio>
#include <new>

#include "tilemaps/FastTMXLayer.h"

namespace cairn {
namespace experimental {

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile) {
    auto* map = new (std::nothrow) TMXTiledMap();
    if (map && map->initWithTMXFile(tmxFile)) {
        map->autorelease();
        return map;
    }
    // Plain delete fits because autorelease has not been called yet; after a failed nothrow new it
    // deletes null, which does nothing.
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
    setContentSize(Size::ZERO);
    return initWithMapInfo(TMXMapInfo::create(tmxFile));
}

bool TMXTiledMap::initWithXML(const std::string& tmxString, const std::string& resourcePath) {
    setContentSize(Size::ZERO);
    return initWithMapInfo(TMXMapInfo::createWithXML(tmxString, resourcePath));
}

std::string TMXTiledMap::getDescription() const {
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), "<FastTMXTiledMap | Tag = %d, Layers = %d", _tag,
                  static_cast<int>(_children.size()));
    return buffer;
}

}  // namespace experimental
}  // namespace cairn
