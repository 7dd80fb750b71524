/*
 * Holds a layer's cells and the geometry copied from its map, and answers for its subclasses which
 * value a cell holds and where it lies. takeInfos comes first: it brings the cell array, its
 * count, its tile charge and the tileset that the other methods read. prepareTileset then needs
 * that tileset to clear cells the image cannot show. Reads go through cellIndex, the one bounds
 * check here, while writers pair writableCells with chargeTile or chargeTo so that array and
 * budget stay in step.
 */
#include "tilemaps/TMXLayerCells.h"

#include <cmath>
#include <cstdlib>

#include "base/AffineTransform.h"
#include "base/Log.h"
#include "base/MathBase.h"
#include "director/Director.h"
#include "renderer/Texture2D.h"
#include "scene2d/Camera.h"

namespace cairn {

int tmxTruncToInt(float v) {
    // The test is negated so that NaN, which fails both comparisons, also gives 0. The bounds are
    // exclusive: -2^31 itself gives 0 as well.
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return 0;
    return saturatingCast<int>(v);
}

TMXLayerCells::~TMXLayerCells() {
    CC_SAFE_RELEASE(_tileSet);
    std::free(_tiles);
}

void TMXLayerCells::setTileSet(TMXTilesetInfo* info) {
    // Retaining before releasing matters when `info` is the tileset already held: the other order
    // could destroy it in between.
    CC_SAFE_RETAIN(info);
    CC_SAFE_RELEASE(_tileSet);
    _tileSet = info;
}

Value TMXLayerCells::getProperty(const std::string& propertyName) const {
    auto it = _properties.find(propertyName);
    return it != _properties.end() ? it->second : Value();
}

bool TMXLayerCells::hasInfos(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) const {
    if (tilesetInfo && layerInfo && mapInfo) return true;
    if (tilesetInfo) log("%s: a layer needs its layer and map info", _kind);
    return false;
}

void TMXLayerCells::takeInfos(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    _layerName = layerInfo->_name;
    _layerSize = layerInfo->_layerSize;
    // The old array goes first, because the next line overwrites the pointer and a second init
    // would leak it.
    std::free(_tiles);
    _tiles = layerInfo->takeTiles(&_tileCount, &_charge);
    // A record no parse filled charges the map it is made with.
    if (!_charge.budget()) _charge.bind(mapInfo->getTileBudget());
    setProperties(layerInfo->getProperties());
    setTileSet(tilesetInfo);
    _mapTileSize = mapInfo->getTileSize();
    _layerOrientation = mapInfo->getOrientation();
    _staggerAxis = mapInfo->getStaggerAxis();
    _staggerIndex = mapInfo->getStaggerIndex();
    _hexSideLength = mapInfo->getHexSideLength();
    _useAutomaticVertexZ = false;
    _vertexZvalue = 0;
}

bool TMXLayerCells::prepareTileset(Texture2D* texture) {
    if (!texture || !_tileSet) return false;
    _tileSet->_imageSize = texture->getContentSizeInPixels();
    // The image size must be stored before this call, which computes the tileset's columns and
    // rows from it.
    _tileSet->clearCellsPastTheImage(_tiles, _tileCount);
    texture->setAliasTexParameters();
    return true;
}

bool TMXLayerCells::chargeTile() { return chargeTo(_charge.tiles() + 1); }

bool TMXLayerCells::chargeTo(uint32_t tiles) {
    if (tiles <= _charge.tiles()) {
        _charge.settle(tiles);
        return true;
    }
    // Takes just the difference: a layer charged with 10 tiles that asks for 12 adds 2.
    if (_charge.add(tiles - _charge.tiles())) return true;
    log("%s: no tile made in layer '%s': its map's layers hold %u tiles, their budget", _kind, _layerName.c_str(),
        TMXMapInfo::kMaxMapTiles);
    return false;
}

uint32_t TMXLayerCells::heldCells() const { return tmxTilesIn(_tiles, _tileCount); }

bool TMXLayerCells::readVertexZProperty(float* alpha) {
    const Value vertexz = getProperty("cc_vertexz");
    if (vertexz.isNull()) return false;
    // Text other than "automatic" is read as an integer and leaves the automatic mode untouched.
    if (vertexz.asString() != "automatic") {
        _vertexZvalue = vertexz.asInt();
        return false;
    }
    _useAutomaticVertexZ = true;
    *alpha = getProperty("cc_alpha_func").asFloat();
    return true;
}

int64_t TMXLayerCells::cellIndex(const Vec2& pos, const char* what) const {
    const int width = tmxTruncToInt(_layerSize.width);
    const int height = tmxTruncToInt(_layerSize.height);
    // Checking x against the width keeps a column past the row's end from landing in the next row.
    // NaN fails these comparisons and ends at the log line. In a layer 10 wide, (3.7, 2.2) gives 3
    // + 2 * 10 = 23.
    if (pos.x >= 0 && pos.y >= 0 && pos.x < static_cast<float>(width) && pos.y < static_cast<float>(height)) {
        const int64_t index =
            static_cast<int64_t>(saturatingCast<int>(pos.x)) + static_cast<int64_t>(saturatingCast<int>(pos.y)) * width;
        if (index < static_cast<int64_t>(_tileCount)) return index;
    }
    log("%s: %s (%g, %g) is outside the cells of layer '%s'", _kind, what, static_cast<double>(pos.x),
        static_cast<double>(pos.y), _layerName.c_str());
    return -1;
}

uint32_t TMXLayerCells::cellValue(const Vec2& pos, const char* what) const {
    const int64_t index = cellIndex(pos, what);
    // A valid index with no array means a layer of empty cells, hence 0.
    return index < 0 || !_tiles ? 0 : _tiles[index];
}

uint32_t* TMXLayerCells::writableCells() {
    if (_tiles || _tileCount == 0) return _tiles;
    _tiles = static_cast<uint32_t*>(std::calloc(_tileCount, sizeof(uint32_t)));
    if (!_tiles) log("%s: no memory for the %u cells of layer '%s'", _kind, _tileCount, _layerName.c_str());
    return _tiles;
}

uint32_t TMXLayerCells::gidOfValue(uint32_t value, TMXTileFlags* flags) {
    if (flags) *flags = static_cast<TMXTileFlags>(value & kTMXFlipedAll);
    return value & kTMXFlippedMask;
}

// Cells further down the map get a higher z. In a 10 x 10 isometric layer, (2, 3) gives -(20 - 5)
// = -15 and (9, 9) gives -2; in an orthogonal one, row 3 gives -7.
int TMXLayerCells::automaticVertexZ(const Vec2& pos) const {
    switch (_layerOrientation) {
        case TMXOrientationIso: {
            const auto maxVal = static_cast<float>(tmxTruncToInt(_layerSize.width + _layerSize.height));
            return tmxTruncToInt(-(maxVal - (pos.x + pos.y)));
        }
        case TMXOrientationOrtho:
        case TMXOrientationHex:
        case TMXOrientationStaggered:
            return tmxTruncToInt(-(_layerSize.height - pos.y));
        default:
            return 0;
    }
}

Vec2 TMXLayerCells::layerOffset(const Vec2& pos) const {
    const float w = _mapTileSize.width, h = _mapTileSize.height;
    switch (_layerOrientation) {
        case TMXOrientationOrtho:
            return Vec2(pos.x * w, -pos.y * h);
        case TMXOrientationIso:
            return Vec2(w / 2 * (pos.x - pos.y), h / 2 * (-pos.x - pos.y));
        case TMXOrientationHex:
            if (_staggerAxis == TMXStaggerAxis_Y) {
                const float diffX = _staggerIndex == TMXStaggerIndex_Even ? static_cast<float>(tmxTruncToInt(w / 2)) : 0;
                // Hexagon rows overlap, so the row step is less than the tile height: with w = h =
                // 32 and a side of 16 it is 32 - (32 - 16) / 2 = 24.
                return Vec2(pos.x * w + diffX, -pos.y * (h - (w - static_cast<float>(_hexSideLength)) / 2));
            }
            if (_staggerAxis == TMXStaggerAxis_X) {
                const float diffY = _staggerIndex == TMXStaggerIndex_Odd ? static_cast<float>(tmxTruncToInt(h / 2)) : 0;
                return Vec2(pos.x * (w - (w - static_cast<float>(_hexSideLength)) / 2), -pos.y * h + diffY);
            }
            return Vec2::ZERO;
        case TMXOrientationStaggered: {
            // Odd rows shift by half a tile. The absolute value is needed for negative rows, since
            // -3 % 2 is -1 and would not match 1.
            const float diffX = tmxTruncToInt(std::fabs(pos.y)) % 2 == 1 ? w / 2 : 0;
            return Vec2(pos.x * w + diffX, -pos.y * h / 2);
        }
        default:
            return Vec2::ZERO;
    }
}

Rect TMXLayerCells::tileRectForGID(uint32_t gid, float contentScale) const {
    const Rect rect = _tileSet->getRectForGID(gid);
    return Rect(rect.origin.x / contentScale, rect.origin.y / contentScale, rect.size.width / contentScale,
                rect.size.height / contentScale);
}

}  // namespace cairn
