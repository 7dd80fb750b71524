/*
 * A node that keeps a TMX map's sizes, orientation, object groups and properties next to its layer
 * children, and answers lookups by name or GID. Outside code obtains one through the two static
 * factories, because the constructor and the init methods are protected. The inline setters only
 * replace stored values; they rebuild no layer.
 */
#pragma once
// The fast TMX map: built like TMXTiledMap, with one fast layer per visible
// layer that has tiles.
#include <string>

#include "base/Value.h"
#include "base/Vector.h"
#include "scene2d/Node.h"
#include "tilemaps/TMXMapInfo.h"

namespace cairn {
namespace experimental {

// Declared inside experimental, so the name here means the fast layer and not cairn::TMXLayer.
class TMXLayer;

class TMXTiledMap : public Node {
public:
    static TMXTiledMap* create(const std::string& tmxFile);
    static TMXTiledMap* createWithXML(const std::string& tmxString, const std::string& resourcePath);

    TMXLayer* getLayer(const std::string& layerName) const;
    TMXObjectGroup* getObjectGroup(const std::string& groupName) const;
    Value getProperty(const std::string& propertyName) const;
    Value getPropertiesForGID(int gid) const;

    const Size& getMapSize() const { return _mapSize; }
    void setMapSize(const Size& size) { _mapSize = size; }
    const Size& getTileSize() const { return _tileSize; }
    void setTileSize(const Size& size) { _tileSize = size; }
    int getMapOrientation() const { return _mapOrientation; }
    void setMapOrientation(int orientation) { _mapOrientation = orientation; }
    const Vector<TMXObjectGroup*>& getObjectGroups() const { return _objectGroups; }
    // Hands out the map's own container, so changes made through it show in later reads.
    Vector<TMXObjectGroup*>& getObjectGroups() { return _objectGroups; }
    void setObjectGroups(const Vector<TMXObjectGroup*>& groups) { _objectGroups = groups; }
    ValueMap& getProperties() { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }

    std::string getDescription() const override;

protected:
    TMXTiledMap() = default;
    // Protected, so outside code can neither delete a map nor place one on the stack.
    ~TMXTiledMap() override = default;

    bool initWithTMXFile(const std::string& tmxFile);
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath);
    TMXLayer* parseLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    void buildWithMapInfo(TMXMapInfo* mapInfo);

    Size _mapSize;
    Size _tileSize;
    int _mapOrientation = TMXOrientationOrtho;
    Vector<TMXObjectGroup*> _objectGroups;
    ValueMap _properties;
    ValueMapIntKey _tileProperties;
};

}  // namespace experimental
}  // namespace cairn
