/*
 * Builds a node tree from a parsed TMX document and answers lookups on it. Both factories run an
 * init that parses into a TMXMapInfo, then buildWithMapInfo copies the map's data and adds a child
 * for each visible layer that parseLayer can make. The lookups afterwards read only those copies
 * and the children, not the parsed document.
 */
#include "tilemaps/TMXTiledMap.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "tilemaps/TMXLayer.h"

namespace cairn {

TMXTilesetInfo* tmxTilesetForLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    if (!layerInfo || !mapInfo || !layerInfo->_tiles) return nullptr;
    const Vector<TMXTilesetInfo*>& tilesets = mapInfo->getTilesets();
    const uint32_t cells = layerInfo->_tileCount;
    // Walking backwards finds the highest first GID only if the tilesets are listed in ascending
    // order. With first GIDs 1 and 101, a layer holding 5 and 120 gets the second tileset, and one
    // holding just 0 and 5 gets the first.
    for (auto it = tilesets.rbegin(); it != tilesets.rend(); ++it) {
        TMXTilesetInfo* tileset = *it;
        if (!tileset) continue;
        for (uint32_t i = 0; i < cells; ++i) {
            const uint32_t gid = layerInfo->_tiles[i];
            // GID 0 is an empty cell. The mask strips the flip flags, which sit in the high bits
            // and would otherwise make a flipped tile reach every tileset.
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
    // Not yet autoreleased here, so a failed map is deleted directly; deleting null is harmless.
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
    TMXMapInfo* mapInfo = TMXMapInfo::create(tmxFile);
    if (!mapInfo) return false;
    buildWithMapInfo(mapInfo);
    return true;
}

bool TMXTiledMap::initWithXML(const std::string& tmxString, const std::string& resourcePath) {
    // For a map built from a string, getResourceFile returns the XML text itself.
    _tmxFile = tmxString;
    setContentSize(Size::ZERO);
    TMXMapInfo* mapInfo = TMXMapInfo::createWithXML(tmxString, resourcePath);
    if (!mapInfo) return false;
    buildWithMapInfo(mapInfo);
    return true;
}

TMXLayer* TMXTiledMap::parseLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    TMXTilesetInfo* tileset = tmxTilesetForLayer(layerInfo, mapInfo);
    // Null means no cell reaches a tileset, as in an empty layer; the caller skips it and the map
    // still loads.
    if (!tileset) return nullptr;
    TMXLayer* layer = TMXLayer::create(tileset, layerInfo, mapInfo);
    if (!layer) return nullptr;
    layer->setupTiles();
    return layer;
}

void TMXTiledMap::buildWithMapInfo(TMXMapInfo* mapInfo) {
    _mapSize = mapInfo->getMapSize();
    _tileSize = mapInfo->getTileSize();
    _mapOrientation = mapInfo->getOrientation();
    _objectGroups = mapInfo->getObjectGroups();
    _properties = mapInfo->getProperties();
    _tileProperties = mapInfo->getTileProperties();

    int idx = 0;
    for (TMXLayerInfo* layerInfo : mapInfo->getLayers()) {
        if (!layerInfo || !layerInfo->_visible) continue;
        if (TMXLayer* child = parseLayer(layerInfo, mapInfo)) {
            Node::addChild(child, idx, idx);
            const Size childSize = child->getContentSize();
            // The content size grows to the largest layer in each direction, which is why both
            // inits reset it to zero first.
            Size current = getContentSize();
            current.width = std::max(current.width, childSize.width);
            current.height = std::max(current.height, childSize.height);
            setContentSize(current);
        }
        // Counts visible layers even when they gave no child. If the second of three is empty, the
        // children get tags 0 and 2 and the layer count is 3.
        ++idx;
    }
    _layerCount = idx;
}

TMXLayer* TMXTiledMap::getLayer(const std::string& layerName) const {
    for (Node* child : _children) {
        // Other nodes may be children too, so the cast filters them out; among layers sharing a
        // name, the first child wins.
        auto* layer = dynamic_cast<TMXLayer*>(child);
        if (layer && layer->getLayerName() == layerName) return layer;
    }
    return nullptr;
}

TMXObjectGroup* TMXTiledMap::getObjectGroup(const std::string& groupName) const {
    for (TMXObjectGroup* group : _objectGroups)
        if (group && group->getGroupName() == groupName) return group;
    return nullptr;
}

Value TMXTiledMap::getProperty(const std::string& propertyName) const {
    auto it = _properties.find(propertyName);
    // An unknown name gives a default-constructed Value, not an error.
    return it != _properties.end() ? it->second : Value();
}

Value TMXTiledMap::getPropertiesForGID(int gid) const {
    auto it = _tileProperties.find(gid);
    return it != _tileProperties.end() ? it->second : Value();
}

std::string TMXTiledMap::getDescription() const {
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), "<TMXTiledMap | Tag = %d, Layers = %d", _tag,
                  static_cast<int>(_children.size()));
    return buffer;
}

}  // namespace cairn
