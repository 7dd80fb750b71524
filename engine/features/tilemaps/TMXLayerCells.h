#pragma once
// What the classic and the fast TMX layer keep alike: the cells, the
// tileset, the sizes and properties taken from the map info, cell lookups,
// the vertex z property and the layer offset. How the cells are drawn (a
// sprite batch, or vertex buffers culled by the view) stays in each layer.
//
// Cell operations take (column, row), row 0 at the top, and use the integer
// parts. Outside the layer, or past the cells it holds, a lookup gives -1
// with a log line naming the layer kind.
//
// A layer holding only empty cells keeps no array (`_tiles` null,
// `_tileCount` its cells): the array is made at the first non-empty write,
// so an empty layer costs what it holds. No cells at all (`_tileCount` 0,
// after releaseMap or a refused layer) take no writes.
//
// Each layer keeps what its tiles took of its map's tile budget
// (TMXMapInfo.h), taken over from the parse with its cells: a write that
// would make a tile past it is refused (logged), the layer left as it was.
#include <cstdint>
#include <string>

#include "base/Value.h"
#include "tilemaps/TMXMapInfo.h"

namespace cairn {

class Camera;
class Node;
class Texture2D;

// The integer part of v, or 0 when v is not finite or does not fit an int.
int tmxTruncToInt(float v);

class TMXLayerCells {
public:
    Value getProperty(const std::string& propertyName) const;
    const std::string& getLayerName() const { return _layerName; }
    void setLayerName(const std::string& layerName) { _layerName = layerName; }
    const Size& getLayerSize() const { return _layerSize; }
    void setLayerSize(const Size& size) { _layerSize = size; }
    const Size& getMapTileSize() const { return _mapTileSize; }
    void setMapTileSize(const Size& size) { _mapTileSize = size; }
    TMXTilesetInfo* getTileSet() const { return _tileSet; }
    void setTileSet(TMXTilesetInfo* info);
    int getLayerOrientation() const { return _layerOrientation; }
    void setLayerOrientation(int orientation) { _layerOrientation = orientation; }
    ValueMap& getProperties() { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }

protected:
    // `kind` names the layer in log lines.
    explicit TMXLayerCells(const char* kind) : _kind(kind) {}
    ~TMXLayerCells();
    TMXLayerCells(const TMXLayerCells&) = delete;
    TMXLayerCells& operator=(const TMXLayerCells&) = delete;

    // False (logged when only the tileset is given) when an info is missing.
    bool hasInfos(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) const;
    // Takes the layer's cells (the layer frees them: two layers made from
    // one info, as scripts can do, must not share an array), retains the
    // tileset and copies the map's geometry.
    void takeInfos(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    // Records the tileset image's size, clears the cells past it and sets
    // the texture to nearest sampling; false without a texture or tileset.
    bool prepareTileset(Texture2D* texture);
    // Charges one tile more to the map's budget; false, logged, past it.
    bool chargeTile();
    // Makes what the layer holds of the budget `tiles`: gives back what is
    // past them, or takes what is missing (false, logged, taking nothing,
    // past the budget).
    bool chargeTo(uint32_t tiles);
    // The non-empty cells.
    uint32_t heldCells() const;
    // Reads "cc_vertexz": a number fixes the vertex z, "automatic" derives
    // it from the cell; answers true for the latter with the
    // "cc_alpha_func" threshold in *alpha.
    bool readVertexZProperty(float* alpha);

    // The cell index of a coordinate, or -1 (logged with `what`).
    int64_t cellIndex(const Vec2& pos, const char* what) const;
    // The stored value of a cell (GID and flip bits), 0 outside the cells.
    uint32_t cellValue(const Vec2& pos, const char* what) const;
    // The array for a write, made (all empty) when the layer has none yet;
    // null without cells, or when memory runs out (logged).
    uint32_t* writableCells();
    static uint32_t gidOfValue(uint32_t value, TMXTileFlags* flags);
    // The automatic vertex z of a cell: isometric layers by both
    // coordinates, the others by the row.
    int automaticVertexZ(const Vec2& pos) const;
    // The layer's offset in map tiles turned into points for the
    // orientation, before content scaling.
    Vec2 layerOffset(const Vec2& offset) const;
    // The texture rect of a GID in points.
    Rect tileRectForGID(uint32_t gid, float contentScale) const;

    const char* _kind;
    std::string _layerName;
    Size _layerSize;
    Size _mapTileSize;
    uint32_t* _tiles = nullptr;
    uint32_t _tileCount = 0;
    // The tiles this layer built, as charged to its map's budget.
    TMXTileCharge _charge;
    TMXTilesetInfo* _tileSet = nullptr;
    int _layerOrientation = TMXOrientationOrtho;
    int _staggerAxis = TMXStaggerAxis_Y;
    int _staggerIndex = TMXStaggerIndex_Even;
    int _hexSideLength = 0;
    ValueMap _properties;
    int _vertexZvalue = 0;
    bool _useAutomaticVertexZ = false;
};

}  // namespace cairn
