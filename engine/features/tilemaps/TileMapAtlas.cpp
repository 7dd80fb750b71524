/*
 * Turns the pixels of a TGA map into textured quads, one for each non-empty cell. Initialisation
 * loads the image, counts the cells whose first byte is not zero, sets up the base atlas node with
 * that count, then fills the quads and records which quad belongs to which cell. Later edits go
 * through setTile(), which changes the pixel in memory and rewrites only that cell's quad. The
 * image therefore has to stay loaded for as long as tiles are read or set.
 */
#include "tilemaps/TileMapAtlas.h"

#include <cmath>
#include <new>
#include <sstream>

#include "base/Log.h"
#include "director/Director.h"
#include "files/FileUtils.h"
#include "image/ImageTGA.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "base/MathBase.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(TileMapAtlas, "an atlas node: draws the quads of its atlas, which a script may set anywhere");

TileMapAtlas* TileMapAtlas::create(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight) {
    auto* atlas = new (std::nothrow) TileMapAtlas();
    if (atlas && atlas->initWithTileFile(tile, mapFile, tileWidth, tileHeight)) {
        atlas->autorelease();
        return atlas;
    }
    delete atlas;
    return nullptr;
}

TileMapAtlas::~TileMapAtlas() { releaseMap(); }

// Frees only the map image. Quads already in the atlas stay, but afterwards getTileAt() gives
// black and setTile() does nothing until another map is loaded.
void TileMapAtlas::releaseMap() {
    releaseTgaImage(_TGAInfo);
    _TGAInfo = nullptr;
}

bool TileMapAtlas::initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth,
                                    int tileHeight) {
    loadTGAfile(mapFile);
    if (!_TGAInfo) return false;
    // The count must be known before the base class is initialised with it, and the quads can be
    // filled only once the base class has its atlas.
    calculateItemsToRender();
    if (!AtlasNode::initWithTileFile(tile, tileWidth, tileHeight, _itemsToRender)) return false;
    updateAtlasValues();
    setContentSize(
        Size(static_cast<float>(_TGAInfo->width * _itemWidth), static_cast<float>(_TGAInfo->height * _itemHeight)));
    return true;
}

void TileMapAtlas::loadTGAfile(const std::string& file) {
    releaseMap();
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    TgaImage* image = path.empty() ? nullptr : loadTgaFromFile(path);
    // The later code reads three bytes from each cell, so depths other than 3 or 4 bytes a pixel
    // are refused here, as are empty images. A refused image leaves _TGAInfo null, which is how
    // initWithTileFile() learns of the failure.
    if (!image || image->status != TgaStatus::Ok || !image->imageData || image->width <= 0 || image->height <= 0 ||
        (image->pixelDepth != 24 && image->pixelDepth != 32)) {
        log("TileMapAtlas: '%s' is not a readable 24- or 32-bit TGA map", file.c_str());
        releaseTgaImage(image);
        return;
    }
    _TGAInfo = image;
}

unsigned char* TileMapAtlas::cellAt(const Vec2& pos, const char* what) const {
    // The comparisons are made on floats before any cast, so negative, oversized and NaN positions
    // all fail.
    if (_TGAInfo && pos.x >= 0 && pos.y >= 0 && pos.x < static_cast<float>(_TGAInfo->width) &&
        pos.y < static_cast<float>(_TGAInfo->height)) {
        // Cells are stored row by row: in a map 10 wide, position (3, 2) is cell 23, which starts
        // at byte 69 with 24-bit pixels.
        const size_t index =
            saturatingCast<size_t>(pos.x) + saturatingCast<size_t>(pos.y) * static_cast<size_t>(_TGAInfo->width);
        return _TGAInfo->imageData + index * (_TGAInfo->pixelDepth / 8u);
    }
    log("TileMapAtlas: %s (%g, %g) is outside the map", what, static_cast<double>(pos.x), static_cast<double>(pos.y));
    return nullptr;
}

void TileMapAtlas::calculateItemsToRender() {
    _itemsToRender = 0;
    const size_t bpp = _TGAInfo->pixelDepth / 8u;
    const size_t cells = static_cast<size_t>(_TGAInfo->width) * static_cast<size_t>(_TGAInfo->height);
    // The emptiness test has to match the one in updateAtlasValues(), since this count limits how
    // many quads are filled there.
    for (size_t i = 0; i < cells; ++i)
        if (_TGAInfo->imageData[i * bpp] != 0) ++_itemsToRender;
}

Color3B TileMapAtlas::getTileAt(const Vec2& position) const {
    const unsigned char* cell = cellAt(position, "reading the tile at");
    return cell ? Color3B(cell[0], cell[1], cell[2]) : Color3B(0, 0, 0);
}

void TileMapAtlas::setTile(const Color3B& tile, const Vec2& position) {
    unsigned char* cell = cellAt(position, "setting the tile at");
    // An empty cell was given no quad when the map was loaded, so it cannot be turned into a tile
    // here.
    if (!cell || cell[0] == 0) return;
    cell[0] = tile.r;
    cell[1] = tile.g;
    cell[2] = tile.b;
    std::ostringstream key;
    // The key must have the same "x,y" form that updateAtlasValues() stores, for example "3,2".
    key << saturatingCast<int>(position.x) << "," << saturatingCast<int>(position.y);
    auto it = _posToAtlasIndex.find(key.str());
    if (it == _posToAtlasIndex.end()) return;
    updateAtlasValueAt(position, tile, it->second.asInt());
}

void TileMapAtlas::updateAtlasValueAt(const Vec2& pos, const Color3B& value, int index) {
    // The index is checked against the capacity, not the current total, because the first fill
    // writes quads beyond the total and raises it afterwards.
    if (!_textureAtlas || index < 0 || index >= _textureAtlas->getCapacity()) return;
    V3F_C4B_T2F_Quad* quad = &_textureAtlas->getQuads()[index];
    const int x = saturatingCast<int>(pos.x), y = saturatingCast<int>(pos.y);
    int row = 0, col = value.r;
    if (_itemsPerRow > 0) {
        // With 16 items in a row, a red value of 35 selects row 2, column 3.
        row = value.r / _itemsPerRow;
        col = value.r % _itemsPerRow;
    }
    Texture2D* texture = _textureAtlas->getTexture();
    const float textureWide = texture ? static_cast<float>(texture->getPixelsWide()) : 1.0f;
    const float textureHigh = texture ? static_cast<float>(texture->getPixelsHigh()) : 1.0f;
    const float scale = Director::getInstance()->getContentScaleFactor();
    // Item sizes are scaled to pixels because the texture is measured in pixels. A 32-wide item at
    // scale 2 in a 512-wide texture covers 64 pixels, so column 3 spans 0.375 to 0.5.
    const float itemWidthInPixels = static_cast<float>(_itemWidth) * scale;
    const float itemHeightInPixels = static_cast<float>(_itemHeight) * scale;
    const float left = static_cast<float>(col) * itemWidthInPixels / textureWide;
    const float right = left + itemWidthInPixels / textureWide;
    const float top = static_cast<float>(row) * itemHeightInPixels / textureHigh;
    const float bottom = top + itemHeightInPixels / textureHigh;
    quad->tl.texCoords = Tex2F(left, top);
    quad->tr.texCoords = Tex2F(right, top);
    quad->bl.texCoords = Tex2F(left, bottom);
    quad->br.texCoords = Tex2F(right, bottom);

    const auto fx = static_cast<float>(x * _itemWidth), fy = static_cast<float>(y * _itemHeight);
    const auto fw = static_cast<float>(_itemWidth), fh = static_cast<float>(_itemHeight);
    quad->bl.vertices = Vec3(fx, fy, 0);
    quad->br.vertices = Vec3(fx + fw, fy, 0);
    quad->tl.vertices = Vec3(fx, fy + fh, 0);
    quad->tr.vertices = Vec3(fx + fw, fy + fh, 0);
    const Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    quad->tr.colors = quad->tl.colors = quad->br.colors = quad->bl.colors = color;
    _textureAtlas->setDirty(true);
    const int64_t totalQuads = _textureAtlas->getTotalQuads();
    // The total grows just enough to include this quad: index 4 with a total of 3 adds 2.
    // Rewriting a quad already counted adds nothing.
    if (index + 1 > totalQuads) _textureAtlas->increaseTotalQuadsWith(index + 1 - totalQuads);
}

void TileMapAtlas::updateAtlasValues() {
    if (!_TGAInfo || !_textureAtlas) return;
    const size_t bpp = _TGAInfo->pixelDepth / 8u;
    int total = 0;
    for (int x = 0; x < _TGAInfo->width; ++x) {
        // Quads are numbered column by column. The limit on total keeps the fill within the count
        // taken at load, even if pixels were changed through getTGAInfo() since.
        for (int y = 0; y < _TGAInfo->height && total < _itemsToRender; ++y) {
            const unsigned char* cell =
                _TGAInfo->imageData + (static_cast<size_t>(x) + static_cast<size_t>(y) * _TGAInfo->width) * bpp;
            if (cell[0] == 0) continue;
            const Vec2 pos(static_cast<float>(x), static_cast<float>(y));
            updateAtlasValueAt(pos, Color3B(cell[0], cell[1], cell[2]), total);
            _posToAtlasIndex[std::to_string(x) + "," + std::to_string(y)] = Value(total);
            ++total;
        }
    }
}

}  // namespace cairn
