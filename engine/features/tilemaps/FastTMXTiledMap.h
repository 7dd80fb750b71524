#pragma once
// The fast TMX map: built like TMXTiledMap, with one fast layer per visible
// layer that has tiles.
#include <string>

#include "tilemaps/FastTMXLayer.h"
#include "tilemaps/TMXMapBase.h"

namespace cairn {
namespace experimental {

class TMXTiledMap : public TMXMapBase<TMXLayer> {
public:
    static TMXTiledMap* create(const std::string& tmxFile);
    static TMXTiledMap* createWithXML(const std::string& tmxString, const std::string& resourcePath);

    std::string getDescription() const override;

protected:
    TMXTiledMap() { declareDrawnRect<TMXTiledMap>(DrawnRect::NOTHING); }
    ~TMXTiledMap() override = default;

    bool initWithTMXFile(const std::string& tmxFile);
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath);
};

}  // namespace experimental
}  // namespace cairn
