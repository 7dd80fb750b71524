#pragma once
// The parsed form of a TMX map (and of the TSX tilesets it names): the map
// info is the SAX delegate that fills the layer, tileset and object-group
// records. Both map nodes are built from it.
//
// Cell arrays: a layer's tiles are width x height little-endian GIDs in row
// order, row 0 at the top, allocated with malloc. `_tileCount` is the
// number of cells the layer holds and `_tiles` their array, which is null
// while every cell is empty: the array is made at the first non-empty cell
// (the parser's, or a layer node's first write), so an empty layer costs
// no array however large it claims to be. A layer whose data does not fill
// its cells, or that would take the map past one of its budgets
// (TMXMapInfo::kMaxMapCells, kMaxMapTiles), keeps no cells at all (count
// 0, logged) and so gets no node. Every reader bounds its accesses by
// `_tileCount` and reads a null array as empty cells.
//
// The tile budget is one counter per map (TMXTileBudget), shared by its
// parse and by every layer node made from it: each holder of tiles (a
// layer's record, then its node) keeps a TMXTileCharge of what it took,
// so a tile counts once wherever it is made, and goes back when its
// holder lets it go.
#include <cstdint>
#include <string>

#include "base/Geometry.h"
#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Value.h"
#include "base/Vector.h"
#include "files/SAXParser.h"
#include "tilemaps/TMXObjectGroup.h"

namespace cairn {

// A cell value: the GID in the low 29 bits, the flip flags above.
enum TMXTileFlags : uint32_t {
    kTMXTileHorizontalFlag = 0x80000000u,
    kTMXTileVerticalFlag = 0x40000000u,
    kTMXTileDiagonalFlag = 0x20000000u,
    kTMXFlipedAll = 0xE0000000u,
    kTMXFlippedMask = 0x1FFFFFFFu,
};

enum TMXOrientation : int32_t {
    TMXOrientationOrtho = 0,
    TMXOrientationHex = 1,
    TMXOrientationIso = 2,
    TMXOrientationStaggered = 3,
};

enum TMXStaggerAxis : int32_t { TMXStaggerAxis_X = 0, TMXStaggerAxis_Y = 1 };
enum TMXStaggerIndex : int32_t { TMXStaggerIndex_Odd = 0, TMXStaggerIndex_Even = 1 };

enum TMXLayerAttrib : int32_t {
    TMXLayerAttribNone = 1 << 0,
    TMXLayerAttribBase64 = 1 << 1,
    TMXLayerAttribGzip = 1 << 2,
    TMXLayerAttribZlib = 1 << 3,
    TMXLayerAttribCSV = 1 << 4,
};

enum TMXParentElement : int32_t {
    TMXPropertyNone = 0,
    TMXPropertyMap = 1,
    TMXPropertyLayer = 2,
    TMXPropertyObjectGroup = 3,
    TMXPropertyObject = 4,
    TMXPropertyTile = 5,
};

// The non-empty cells of `count` (a tile each); a null array holds none.
uint32_t tmxTilesIn(const uint32_t* cells, uint32_t count);

// The tiles of one map's layers, parsed and made since, against
// TMXMapInfo::kMaxMapTiles. Main thread only, as the maps are.
class TMXTileBudget : public Ref {
public:
    uint32_t used() const { return _used; }
    // False, taking nothing, when `n` more would pass the budget.
    bool take(uint32_t n);
    void giveBack(uint32_t n) { _used -= n < _used ? n : _used; }

private:
    uint32_t _used = 0;
};

// What one holder took of a budget; given back when it is dropped.
class TMXTileCharge {
public:
    TMXTileCharge() = default;
    ~TMXTileCharge() { reset(); }
    TMXTileCharge(const TMXTileCharge&) = delete;
    TMXTileCharge& operator=(const TMXTileCharge&) = delete;

    // Gives back what was taken and charges `budget` from now on.
    void bind(TMXTileBudget* budget);
    TMXTileBudget* budget() const { return _budget.get(); }
    uint32_t tiles() const { return _tiles; }
    // False, taking nothing, without a budget or past it.
    bool add(uint32_t n);
    void remove(uint32_t n);
    // Gives back what is held past `n` (never takes more).
    void settle(uint32_t n);
    void reset() { remove(_tiles); }
    // Takes over what `other` holds, and its budget.
    void takeFrom(TMXTileCharge& other);

private:
    RefPtr<TMXTileBudget> _budget;
    uint32_t _tiles = 0;
};

class TMXLayerInfo : public Ref {
public:
    // 2048 x 2048 cells: the size a layer may claim. What it may hold in
    // an array or inflate is bounded by the map's budgets (TMXMapInfo);
    // an empty layer of this size written uncompressed costs nothing until
    // a layer node made from it is written to, and then its cells (16 MB)
    // and what its tiles build.
    static constexpr uint32_t kMaxLayerCells = 1u << 22;

    TMXLayerInfo() = default;
    ~TMXLayerInfo() override;

    void setProperties(ValueMap properties) { _properties = std::move(properties); }
    ValueMap& getProperties() { return _properties; }

    // The number of cells width x height asks for; 0 for a size that is not
    // finite, negative, or beyond kMaxLayerCells.
    uint32_t expectedCells() const;
    void freeTiles();
    // Hands the cells to a layer node, with what they took of the tile
    // budget: owned cells move (the info keeps none), an array the info
    // does not own is copied, its tiles charged anew (none when that would
    // pass the budget, logged). Null (with the count of cells) while every
    // cell is empty, and for no cells.
    uint32_t* takeTiles(uint32_t* count, TMXTileCharge* charge);

    ValueMap _properties;
    std::string _name;
    Size _layerSize;
    uint32_t* _tiles = nullptr;
    uint32_t _tileCount = 0;
    bool _visible = true;
    unsigned char _opacity = 255;
    bool _ownTiles = true;
    Vec2 _offset;
    // The tiles the array holds, as charged to their map's budget.
    TMXTileCharge _charge;
};

class TMXTilesetInfo : public Ref {
public:
    TMXTilesetInfo() = default;
    ~TMXTilesetInfo() override = default;

    // The tile's rectangle in pixels of the tileset image, origin top-left.
    Rect getRectForGID(uint32_t gid) const;
    // Empties the cells whose GID lies past the last tile of the image
    // (once the image size is known): they name no tile, and their
    // rectangles would lie far outside the image.
    void clearCellsPastTheImage(uint32_t* tiles, uint32_t count) const;

    std::string _name;
    int _firstGid = 0;
    Size _tileSize;
    int _spacing = 0;
    int _margin = 0;
    Vec2 _tileOffset;
    std::string _sourceImage;
    Size _imageSize;
    std::string _originSourceImage;
};

class TMXMapInfo : public Ref, public SAXDelegator {
public:
    // External tilesets may name further tilesets; deeper nesting than this
    // (a TSX naming itself, a cycle) is cut off with a log line.
    static constexpr int kMaxTilesetNesting = 8;
    // What one map's layers may build, together, in two budgets.
    //
    // Cells, 2^21 (a 1448 x 1448 layer, or eight of 512 x 512): those held
    // in arrays, 4 bytes each (8 MB), and those inflated from compressed
    // data, empty or not, since each costs its time (a compressed cell
    // takes 1/1032 of a byte of the file; 2^21 inflate in some 30 ms). An
    // empty layer written as XML or CSV costs nothing here. A layer's cells
    // count once; those of an array dropped again are given back, those
    // inflated are not.
    //
    // Tiles (non-empty cells), 2^19: what the layer nodes build for each.
    // A classic layer's quad and indices (108 bytes) and GL's copy of both,
    // with its place in the atlas order, come to about 224 bytes a tile; a
    // fast layer's, with its quads in GL alone, to about 124. So a map at
    // both budgets costs at most some 125 MB in layers, whatever its kind.
    //
    // A layer whose cells or tiles would pass what is left is refused
    // (logged) and gives back its tiles; the layers after it still read.
    // The tiles are counted in the map's TMXTileBudget, which its layer
    // nodes go on charging: a tile they make past it is refused (logged)
    // and the layer stays as it was.
    static constexpr uint32_t kMaxMapCells = 1u << 21;
    static constexpr uint32_t kMaxMapTiles = 1u << 19;

    static TMXMapInfo* create(const std::string& tmxFile);
    static TMXMapInfo* createWithXML(const std::string& tmxString, const std::string& resourcePath);

    TMXMapInfo() = default;
    ~TMXMapInfo() override = default;

    std::string getDescription() const { return "<TMXMapInfo>"; }

    bool initWithTMXFile(const std::string& tmxFile);
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath);
    bool parseXMLFile(const std::string& xmlFilename);
    bool parseXMLString(const std::string& xmlString);

    int getOrientation() const { return _orientation; }
    void setOrientation(int v) { _orientation = v; }
    int getStaggerAxis() const { return _staggerAxis; }
    void setStaggerAxis(int v) { _staggerAxis = v; }
    int getStaggerIndex() const { return _staggerIndex; }
    void setStaggerIndex(int v) { _staggerIndex = v; }
    int getHexSideLength() const { return _hexSideLength; }
    void setHexSideLength(int v) { _hexSideLength = v; }
    const Size& getMapSize() const { return _mapSize; }
    void setMapSize(const Size& v) { _mapSize = v; }
    const Size& getTileSize() const { return _tileSize; }
    void setTileSize(const Size& v) { _tileSize = v; }

    const Vector<TMXLayerInfo*>& getLayers() const { return _layers; }
    Vector<TMXLayerInfo*>& getLayers() { return _layers; }
    void setLayers(const Vector<TMXLayerInfo*>& v) { _layers = v; }
    const Vector<TMXTilesetInfo*>& getTilesets() const { return _tilesets; }
    Vector<TMXTilesetInfo*>& getTilesets() { return _tilesets; }
    void setTilesets(const Vector<TMXTilesetInfo*>& v) { _tilesets = v; }
    const Vector<TMXObjectGroup*>& getObjectGroups() const { return _objectGroups; }
    Vector<TMXObjectGroup*>& getObjectGroups() { return _objectGroups; }
    void setObjectGroups(const Vector<TMXObjectGroup*>& v) { _objectGroups = v; }

    int getParentElement() const { return _parentElement; }
    void setParentElement(int v) { _parentElement = v; }
    int getParentGID() const { return _parentGID; }
    void setParentGID(int v) { _parentGID = v; }
    int getLayerAttribs() const { return _layerAttribs; }
    void setLayerAttribs(int v) { _layerAttribs = v; }
    bool isStoringCharacters() const { return _storingCharacters; }
    void setStoringCharacters(bool v) { _storingCharacters = v; }
    const ValueMap& getProperties() const { return _properties; }
    ValueMap& getProperties() { return _properties; }
    void setProperties(const ValueMap& v) { _properties = v; }
    const std::string& getTMXFileName() const { return _TMXFileName; }
    void setTMXFileName(const std::string& v) { _TMXFileName = v; }
    const std::string& getCurrentString() const { return _currentString; }
    void setCurrentString(const std::string& v) { _currentString = v; }
    const ValueMapIntKey& getTileProperties() const { return _tileProperties; }
    ValueMapIntKey& getTileProperties() { return _tileProperties; }
    void setTileProperties(const ValueMapIntKey& v) { _tileProperties = v; }
    const std::string& getExternalTilesetFileName() const { return _externalTilesetFilename; }
    // The map's tile budget, shared with the layer nodes made from it.
    TMXTileBudget* getTileBudget();

    void startElement(void* ctx, const char* name, const char** atts) override;
    void endElement(void* ctx, const char* name) override;
    void textHandler(void* ctx, const char* ch, int len) override;

protected:
    void prepareParse(const std::string& tmxFile, const std::string& resourcePath);
    bool runParser(const char* data, size_t length);
    // The record the element refers to, or null when there is none (a stray
    // element is ignored without a word).
    TMXLayerInfo* lastLayer();
    TMXTilesetInfo* lastTileset();
    TMXObjectGroup* lastGroup();
    ValueMap* lastObject();
    void startTileset(const ValueMap& attributes);
    void startData(const ValueMap& attributes);
    void endData();
    void refuseLayerData(TMXLayerInfo* layer, const char* why);
    // Starts the layer's cells afresh: `cells` empty ones, no array.
    void beginCells(TMXLayerInfo* layer, uint32_t cells);
    // Frees the layer's array and gives back what it took of the budgets
    // (its inflated cells excepted).
    void dropCells(TMXLayerInfo* layer);
    // Counts the cells of the layer being read against kMaxMapCells, once;
    // false when the layer is refused for it (logged).
    bool chargeCells(TMXLayerInfo* layer, bool inflating);
    // Writes cell `index` (below the layer's count), each at most once
    // after beginCells; the array is made at the first non-empty cell, and
    // each tile is charged to the map's budget. False when the layer is
    // refused for it (logged).
    bool storeCell(TMXLayerInfo* layer, uint32_t index, uint32_t value);

    int _orientation = TMXOrientationOrtho;
    int _staggerAxis = TMXStaggerAxis_Y;
    int _staggerIndex = TMXStaggerIndex_Even;
    int _hexSideLength = 0;
    Size _mapSize;
    Size _tileSize;
    Vector<TMXLayerInfo*> _layers;
    Vector<TMXTilesetInfo*> _tilesets;
    Vector<TMXObjectGroup*> _objectGroups;
    int _parentElement = TMXPropertyNone;
    int _parentGID = 0;
    int _layerAttribs = 0;
    bool _storingCharacters = false;
    ValueMap _properties;
    int _xmlTileIndex = 0;
    // The cell budget so far, and what the layer being read (compared,
    // never dereferenced) took of it; the tiles are in _tileBudget.
    uint32_t _mapCells = 0;
    const TMXLayerInfo* _cellsLayer = nullptr;
    uint32_t _layerCells = 0;
    RefPtr<TMXTileBudget> _tileBudget;
    bool _layerInflated = false;
    std::string _TMXFileName;
    std::string _resources;
    std::string _currentString;
    ValueMapIntKey _tileProperties;
    int _currentFirstGID = -1;
    bool _recordFirstGID = true;
    std::string _externalTilesetFilename;
    // Parser state of our own: how deep the TSX parses nest, and whether
    // the current "data" element's cells are still wanted.
    int _tilesetDepth = 0;
    bool _dataRefused = false;
};

}  // namespace cairn
