#pragma once
// A tile map stored as a TGA image: each pixel is a cell whose red byte
// picks the tile (0: empty) from a tile image of equal items, drawn through
// the atlas node's one texture atlas. Rows count from the bottom of the
// image. The map image must be 24 or 32 bits per pixel; positions outside
// it read as black and take no writes (logged).
#include <string>

#include "base/Types.h"
#include "base/Value.h"
#include "scene2d/AtlasNode.h"

namespace cairn {

struct TgaImage;

class TileMapAtlas : public AtlasNode {
public:
    static TileMapAtlas* create(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight);
    TileMapAtlas() = default;

    bool initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight);
    Color3B getTileAt(const Vec2& position) const;
    void setTile(const Color3B& tile, const Vec2& position);
    void releaseMap();
    void updateAtlasValues() override;

    int getItemsToRender() const { return _itemsToRender; }
    TgaImage* getTGAInfo() const { return _TGAInfo; }

protected:
    ~TileMapAtlas() override;

    void loadTGAfile(const std::string& file);
    void calculateItemsToRender();
    void updateAtlasValueAt(const Vec2& pos, const Color3B& value, int index);
    // The first byte of the cell's pixel, or null (logged with `what`).
    unsigned char* cellAt(const Vec2& pos, const char* what) const;

    ValueMap _posToAtlasIndex;
    int _itemsToRender = 0;
    TgaImage* _TGAInfo = nullptr;
};

}  // namespace cairn
