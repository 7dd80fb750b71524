#pragma once
// What the classic and the fast TMX map share: the map's records and
// lookups, and building one layer child per visible layer that has tiles
// (local z-order and tag = the index among visible layers).
#include <algorithm>
#include <string>

#include "base/Value.h"
#include "base/Vector.h"
#include "scene2d/Node.h"
#include "tilemaps/TMXMapInfo.h"

namespace cairn {

// The tileset of highest first GID that a cell of the layer reaches, or
// null. Reads only the cells the layer holds.
TMXTilesetInfo* tmxTilesetForLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

template <class LayerT>
class TMXMapBase : public Node {
public:
    LayerT* getLayer(const std::string& layerName) const {
        for (Node* child : _children) {
            auto* layer = dynamic_cast<LayerT*>(child);
            if (layer && layer->getLayerName() == layerName) return layer;
        }
        return nullptr;
    }
    TMXObjectGroup* getObjectGroup(const std::string& groupName) const {
        for (TMXObjectGroup* group : _objectGroups)
            if (group && group->getGroupName() == groupName) return group;
        return nullptr;
    }
    Value getProperty(const std::string& propertyName) const {
        auto it = _properties.find(propertyName);
        return it != _properties.end() ? it->second : Value();
    }
    Value getPropertiesForGID(int gid) const {
        auto it = _tileProperties.find(gid);
        return it != _tileProperties.end() ? it->second : Value();
    }

    const Size& getMapSize() const { return _mapSize; }
    void setMapSize(const Size& size) { _mapSize = size; }
    const Size& getTileSize() const { return _tileSize; }
    void setTileSize(const Size& size) { _tileSize = size; }
    int getMapOrientation() const { return _mapOrientation; }
    void setMapOrientation(int orientation) { _mapOrientation = orientation; }
    const Vector<TMXObjectGroup*>& getObjectGroups() const { return _objectGroups; }
    Vector<TMXObjectGroup*>& getObjectGroups() { return _objectGroups; }
    void setObjectGroups(const Vector<TMXObjectGroup*>& groups) { _objectGroups = groups; }
    ValueMap& getProperties() { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }

protected:
    TMXMapBase() = default;
    ~TMXMapBase() override = default;

    // Null when no tileset covers the layer's cells or the layer refuses them.
    static LayerT* parseLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
        TMXTilesetInfo* tileset = tmxTilesetForLayer(layerInfo, mapInfo);
        if (!tileset) return nullptr;
        LayerT* layer = LayerT::create(tileset, layerInfo, mapInfo);
        if (!layer) return nullptr;
        layer->setupTiles();
        return layer;
    }

    // False when the parser refused the document (a null info).
    bool initWithMapInfo(TMXMapInfo* mapInfo) {
        if (!mapInfo) return false;
        _layerCount = buildWithMapInfo(mapInfo);
        return true;
    }

    // Answers how many visible layers the map has; the content size covers
    // every layer child.
    int buildWithMapInfo(TMXMapInfo* mapInfo) {
        _mapSize = mapInfo->getMapSize();
        _tileSize = mapInfo->getTileSize();
        _mapOrientation = mapInfo->getOrientation();
        _objectGroups = mapInfo->getObjectGroups();
        _properties = mapInfo->getProperties();
        _tileProperties = mapInfo->getTileProperties();

        int idx = 0;
        for (TMXLayerInfo* layerInfo : mapInfo->getLayers()) {
            if (!layerInfo || !layerInfo->_visible) continue;
            if (LayerT* child = parseLayer(layerInfo, mapInfo)) {
                Node::addChild(child, idx, idx);
                const Size childSize = child->getContentSize();
                Size current = getContentSize();
                current.width = std::max(current.width, childSize.width);
                current.height = std::max(current.height, childSize.height);
                setContentSize(current);
            }
            ++idx;
        }
        return idx;
    }

    Size _mapSize;
    Size _tileSize;
    int _mapOrientation = TMXOrientationOrtho;
    Vector<TMXObjectGroup*> _objectGroups;
    ValueMap _properties;
    ValueMapIntKey _tileProperties;
    int _layerCount = 0;
};

}  // namespace cairn
