#pragma once
// The node of a whole TMX map: one TMXLayer child per visible layer that has
// tiles, and the map's object groups and properties. A document the parser
// refuses (XML errors, an unreadable file) gives no map.
#include <string>

#include "tilemaps/TMXLayer.h"
#include "tilemaps/TMXMapBase.h"

namespace cairn {

class TMXTiledMap : public TMXMapBase<TMXLayer> {
public:
    static TMXTiledMap* create(const std::string& tmxFile);
    static TMXTiledMap* createWithXML(const std::string& tmxString, const std::string& resourcePath);
    TMXTiledMap() { declareDrawnRect<TMXTiledMap>(DrawnRect::NOTHING); }

    bool initWithTMXFile(const std::string& tmxFile);
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath);

    int getLayerNum() const { return _layerCount; }
    const std::string& getResourceFile() const { return _tmxFile; }

    std::string getDescription() const override;

protected:
    ~TMXTiledMap() override = default;

    std::string _tmxFile;
};

}  // namespace cairn
