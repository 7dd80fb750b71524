/*
 * Turns a TMX document into records of layers, tilesets, object groups and properties, and keeps
 * the budgets that bound them. SAX events drive it: startElement creates a record and notes it in
 * _parentElement, later elements fill in the newest record of their kind, and endElement closes
 * it. Cell data passes from startData through textHandler to endData, or arrives as tile elements,
 * and both ways end in storeCell. There the cell array is made at the first non-empty cell and
 * charged to the map. A layer that breaks a limit loses its cells while the parse goes on.
 */
#include "tilemaps/TMXMapInfo.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/Log.h"
#include "base/MathBase.h"
#include "base/base64.h"
#include "base/ccUtils.h"
#include "director/Director.h"
#include "files/FileUtils.h"

namespace cairn {

namespace tmx_map_info {

// Truncation toward zero that stays defined for any double: values outside
// the int range (and NaN) give 0.
int truncToInt(double v) {
    if (!(v > -2147483648.0 && v < 2147483648.0)) return 0;
    return saturatingCast<int>(v);
}

// A missing attribute gives a shared null Value, so callers can convert the result without a
// check. The reference points into `attributes` otherwise and is valid as long as that map.
const Value& attribute(const ValueMap& attributes, const char* name) {
    static const Value kNull;
    auto it = attributes.find(name);
    return it != attributes.end() ? it->second : kNull;
}

// The TMX editor sets bit 28 for a hexagonal map's 120-degree turn, which
// the three flip flags cannot express: the bit is dropped, so the tile
// draws unturned instead of with the bit taken as part of its GID.
constexpr uint32_t kHexTurnFlag = 0x10000000u;
// Flip bits stay in the value: 0x80000005 is unchanged, while 0x10000005 becomes 5.
uint32_t cellValue(uint32_t raw) { return raw & ~kHexTurnFlag; }

// Cells are little-endian whatever the host.
uint32_t readCell(const unsigned char* p) {
    // The bytes 01 00 00 80 give 0x80000001, GID 1 with the top flip bit. Widening each byte
    // before the shift keeps the last one from shifting into the sign bit of an int.
    return cellValue(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                     static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

enum class Cells { Filled, Short, Stopped };

// Inflates a zlib or gzip stream of exactly `want` bytes (a multiple of 4)
// and hands each cell to `store` (index, value) as it comes, through a
// small window: neither a stream that claims many bytes nor the layer's
// empty cells cost more than that. Short when the stream is damaged or
// ends before `want` bytes; bytes past them are not produced. Stopped when
// `store` answers false.
template <class Store>
Cells inflateCells(const unsigned char* in, size_t inLength, size_t want, Store&& store) {
    z_stream stream{};
    // 15 is zlib's largest window and 32 makes it detect a zlib or gzip header by itself, so
    // callers need not say which of the two they hold.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) return Cells::Short;
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inLength);
    unsigned char window[16384];
    size_t produced = 0, have = 0;
    uint32_t index = 0;
    int status = Z_OK;
    // Input that runs out makes inflate report an error status instead of Z_OK, which ends the
    // loop. With `want` 0 the loop does not run and the result is Filled.
    while (produced < want && status == Z_OK) {
        // Limited both by the free part of the window and by the bytes still wanted, so nothing
        // past `want` is written out.
        const size_t room = std::min(sizeof(window) - have, want - produced);
        stream.next_out = window + have;
        stream.avail_out = static_cast<uInt>(room);
        status = inflate(&stream, Z_NO_FLUSH);
        const size_t got = room - stream.avail_out;
        produced += got;
        have += got;
        size_t used = 0;
        // Whole cells are handed on and the 0 to 3 bytes left over move to the front for the next
        // round: with 10 bytes held, 8 are used and 2 kept.
        for (; used + 4 <= have; used += 4) {
            if (!store(index++, readCell(window + used))) {
                inflateEnd(&stream);
                return Cells::Stopped;
            }
        }
        std::memmove(window, window + used, have - used);
        have -= used;
    }
    inflateEnd(&stream);
    // Z_OK is accepted beside Z_STREAM_END because the last wanted byte can come out before the
    // stream's end marker has been read.
    return produced == want && (status == Z_OK || status == Z_STREAM_END) ? Cells::Filled : Cells::Short;
}

// Splits at `delimiter` the way a line reader does: a trailing delimiter
// (or an empty text) gives no empty last piece.
std::vector<std::string> splitPieces(const std::string& text, char delimiter) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // Empty pieces in the middle are kept: "a,,b" gives "a", "" and "b", while "1,2," gives "1"
    // and "2".
    while (start < text.size()) {
        size_t end = text.find(delimiter, start);
        if (end == std::string::npos) end = text.size();
        pieces.emplace_back(text, start, end - start);
        start = end + 1;
    }
    return pieces;
}

bool isBlank(const std::string& s) {
    // An empty string counts as blank too.
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r') return false;
    return true;
}

}  // namespace tmx_map_info

// ---------------------------------------------------------------------------
// TMXLayerInfo

TMXLayerInfo::~TMXLayerInfo() { freeTiles(); }

uint32_t TMXLayerInfo::expectedCells() const {
    const double w = _layerSize.width;
    const double h = _layerSize.height;
    // The negated test also turns away NaN. Bounding each side before multiplying keeps the
    // product small enough to be exact in a double.
    if (!(w >= 0 && h >= 0 && w <= kMaxLayerCells && h <= kMaxLayerCells)) return 0;
    // A result of 0 can mean an empty layer or a size out of range; startData looks at the sides
    // to tell them apart.
    const double cells = std::floor(w * h);
    if (cells > kMaxLayerCells) return 0;
    return saturatingCast<uint32_t>(cells);
}

void TMXLayerInfo::freeTiles() {
    // An array this record does not own is merely forgotten; its owner frees it.
    if (_ownTiles) std::free(_tiles);
    _charge.reset();
    _tiles = nullptr;
    _tileCount = 0;
}

// Hands the cells to a layer in one of two ways. An owned array moves out together with its
// charge, so a second layer made from the same info gets null and a count of 0. An array owned
// elsewhere is copied, and the copy is charged for its non-empty cells.
uint32_t* TMXLayerInfo::takeTiles(uint32_t* count, TMXTileCharge* charge) {
    *count = _tileCount;
    uint32_t* tiles = _tiles;
    if (_ownTiles) {
        charge->takeFrom(_charge);
        _tiles = nullptr;
        _tileCount = 0;
        return tiles;
    }
    // The count is left as it is here: a null array with a count stands for cells that are all
    // empty.
    if (!tiles) return nullptr;
    const uint32_t held = tmxTilesIn(_tiles, _tileCount);
    if (_charge.budget()) charge->bind(_charge.budget());
    if (!charge->add(held)) {
        log("TMXLayerInfo: the %u tiles of layer '%s' would take the map past its budget of 2^19 tiles", held,
            _name.c_str());
        *count = 0;
        return nullptr;
    }
    // At least one element is requested, because malloc may answer null for size 0 and that would
    // be taken for a lack of memory.
    tiles = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(_tileCount ? _tileCount : 1) * sizeof(uint32_t)));
    if (!tiles) {
        charge->reset();
        *count = 0;
        return nullptr;
    }
    std::memcpy(tiles, _tiles, static_cast<size_t>(_tileCount) * sizeof(uint32_t));
    return tiles;
}

// ---------------------------------------------------------------------------
// TMXTileBudget and TMXTileCharge

uint32_t tmxTilesIn(const uint32_t* cells, uint32_t count) {
    uint32_t tiles = 0;
    // A null array counts as no tiles, whatever `count` says.
    for (uint32_t i = 0; cells && i < count; ++i) tiles += cells[i] != 0;
    return tiles;
}

bool TMXTileBudget::take(uint32_t n) {
    // Comparing with what is left avoids the overflow that `_used + n` could have. With 8 tiles
    // left, a request for 10 takes nothing.
    if (n > TMXMapInfo::kMaxMapTiles - _used) return false;
    _used += n;
    return true;
}

void TMXTileCharge::bind(TMXTileBudget* budget) {
    // The reset must come while _budget still names the old budget, since the tiles held were
    // taken from that one.
    reset();
    _budget = budget;
}

bool TMXTileCharge::add(uint32_t n) {
    // All or nothing: on refusal _tiles does not change. A charge bound to no budget refuses too.
    if (!_budget || !_budget->take(n)) return false;
    _tiles += n;
    return true;
}

void TMXTileCharge::remove(uint32_t n) {
    // Clamped so that no more goes back than was taken: removing 5 from a charge of 3 returns 3
    // and leaves 0, with no unsigned wrap.
    n = n < _tiles ? n : _tiles;
    if (_budget) _budget->giveBack(n);
    _tiles -= n;
}

void TMXTileCharge::settle(uint32_t n) {
    // Can lower the charge but not raise it; growing goes through add, which may refuse.
    if (_tiles > n) remove(_tiles - n);
}

void TMXTileCharge::takeFrom(TMXTileCharge& other) {
    // Without this check, taking from itself would reset the very count it is about to copy.
    if (&other == this) return;
    reset();
    _budget = other._budget;
    // The tiles change hands without the budget being asked, so its total stays the same and the
    // move cannot be refused.
    _tiles = other._tiles;
    other._tiles = 0;
}

// ---------------------------------------------------------------------------
// TMXTilesetInfo

Rect TMXTilesetInfo::getRectForGID(uint32_t gid) const {
    Rect rect;
    rect.size = _tileSize;
    // The index is unsigned, so callers must pass a GID from the first GID up; a lower one would
    // wrap to a huge index.
    const uint32_t index = (gid & kTMXFlippedMask) - static_cast<uint32_t>(_firstGid);
    // The spacing is added once because no gap follows the last column. An image 256 wide with
    // margin 1, spacing 2 and tiles of 32 gives (256 - 1 + 2) / 34 = 7.56, so 7 columns.
    const float columnsF = (_imageSize.width - static_cast<float>(_margin) + static_cast<float>(_spacing)) /
                           (_tileSize.width + static_cast<float>(_spacing));
    const int columns = tmx_map_info::truncToInt(columnsF);
    uint32_t column = index;
    uint32_t row = 0;
    // Guards the division when the image is narrower than a tile or its size is not set yet; the
    // tiles then count as one long row. With 4 columns and first GID 1, GID 6 has index 5 and lies
    // in column 1, row 1.
    if (columns > 0) {
        column = index % static_cast<uint32_t>(columns);
        row = index / static_cast<uint32_t>(columns);
    }
    rect.origin.x =
        static_cast<float>(column) * (_tileSize.width + static_cast<float>(_spacing)) + static_cast<float>(_margin);
    rect.origin.y =
        static_cast<float>(row) * (_tileSize.height + static_cast<float>(_spacing)) + static_cast<float>(_margin);
    return rect;
}

void TMXTilesetInfo::clearCellsPastTheImage(uint32_t* tiles, uint32_t count) const {
    const float stepX = _tileSize.width + static_cast<float>(_spacing);
    const float stepY = _tileSize.height + static_cast<float>(_spacing);
    // The negated tests catch zero, negative and NaN steps before they are divided by.
    if (!tiles || !(stepX > 0) || !(stepY > 0)) return;
    const int columns = tmx_map_info::truncToInt(
        (_imageSize.width - static_cast<float>(_margin) + static_cast<float>(_spacing)) / stepX);
    const int rows = tmx_map_info::truncToInt(
        (_imageSize.height - static_cast<float>(_margin) + static_cast<float>(_spacing)) / stepY);
    // An image smaller than one tile: its rectangles are what they are.
    if (columns <= 0 || rows <= 0) return;
    // Worked out in 64 bits because columns times rows can pass the int range. First GID 1 with 4
    // columns and 3 rows gives 12, so GID 13 is cleared.
    const int64_t last = static_cast<int64_t>(_firstGid) + static_cast<int64_t>(columns) * rows - 1;
    // Flip bits are masked off for the comparison, but a cleared cell loses them too. GIDs below
    // the first GID are left alone.
    for (uint32_t i = 0; i < count; ++i)
        if (static_cast<int64_t>(tiles[i] & kTMXFlippedMask) > last) tiles[i] = 0;
}

// ---------------------------------------------------------------------------
// TMXMapInfo

TMXMapInfo* TMXMapInfo::create(const std::string& tmxFile) {
    auto* info = new (std::nothrow) TMXMapInfo();
    if (info && info->initWithTMXFile(tmxFile)) {
        info->autorelease();
        return info;
    }
    // Reached when the allocation or the parse failed. The object was not autoreleased, so it is
    // deleted directly, which does nothing for null.
    delete info;
    return nullptr;
}

TMXMapInfo* TMXMapInfo::createWithXML(const std::string& tmxString, const std::string& resourcePath) {
    auto* info = new (std::nothrow) TMXMapInfo();
    if (info && info->initWithXML(tmxString, resourcePath)) {
        info->autorelease();
        return info;
    }
    delete info;
    return nullptr;
}

void TMXMapInfo::prepareParse(const std::string& tmxFile, const std::string& resourcePath) {
    // The full path is kept because its directory is the base for the tileset and image paths met
    // later in the parse.
    if (!tmxFile.empty()) _TMXFileName = FileUtils::getInstance()->fullPathForFilename(tmxFile);
    if (!resourcePath.empty()) _resources = resourcePath;
    _objectGroups.reserve(4);
    _currentString.clear();
    _storingCharacters = false;
    _layerAttribs = TMXLayerAttribNone;
    _parentElement = TMXPropertyNone;
    _currentFirstGID = -1;
    _tilesetDepth = 0;
    _dataRefused = false;
    _mapCells = 0;
    _cellsLayer = nullptr;
    _layerCells = 0;
    _layerInflated = false;
}

TMXTileBudget* TMXMapInfo::getTileBudget() {
    if (!_tileBudget) {
        auto* budget = new (std::nothrow) TMXTileBudget();
        if (!budget) return nullptr;
        _tileBudget = budget;
        // The reference from `new` is given up only after _tileBudget has taken hold; in the other
        // order the budget would be destroyed.
        budget->release();
    }
    return _tileBudget.get();
}

bool TMXMapInfo::initWithTMXFile(const std::string& tmxFile) {
    prepareParse(tmxFile, "");
    return parseXMLFile(_TMXFileName);
}

bool TMXMapInfo::initWithXML(const std::string& tmxString, const std::string& resourcePath) {
    // With no file name given, paths in the document are built from `resourcePath`, provided no
    // earlier file parse set _TMXFileName.
    prepareParse("", resourcePath);
    return parseXMLString(tmxString);
}

bool TMXMapInfo::runParser(const char* data, size_t length) {
    // Each run has its own parser, so startTileset can read an external file in the middle of the
    // outer parse. Both parsers report to this object and share its state.
    SAXParser parser;
    if (!parser.init("UTF-8")) return false;
    parser.setDelegator(this);
    return parser.parse(data, length);
}

bool TMXMapInfo::parseXMLFile(const std::string& xmlFilename) {
    Data data = FileUtils::getInstance()->getDataFromFile(FileUtils::getInstance()->fullPathForFilename(xmlFilename));
    // Unreadable: false, and for an external tileset nothing added; the
    // parser speaks only of the limits it keeps.
    if (data.isNull()) return false;
    return runParser(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
}

bool TMXMapInfo::parseXMLString(const std::string& xmlString) {
    if (xmlString.empty()) return false;
    return runParser(xmlString.data(), xmlString.size());
}

TMXLayerInfo* TMXMapInfo::lastLayer() {
    if (!_layers.empty()) return _layers.back();
    return nullptr;
}

TMXTilesetInfo* TMXMapInfo::lastTileset() {
    if (!_tilesets.empty()) return _tilesets.back();
    return nullptr;
}

TMXObjectGroup* TMXMapInfo::lastGroup() {
    if (!_objectGroups.empty()) return _objectGroups.back();
    return nullptr;
}

ValueMap* TMXMapInfo::lastObject() {
    TMXObjectGroup* group = lastGroup();
    if (!group) return nullptr;
    ValueVector& objects = group->getObjects();
    if (objects.empty() || objects.back().getType() != Value::Type::MAP) return nullptr;
    // Points into the group's own vector, so it is valid only until another object is added there.
    return &objects.back().asValueMap();
}

void TMXMapInfo::refuseLayerData(TMXLayerInfo* layer, const char* why) {
    log("TMXMapInfo: layer '%s' (%g x %g) refused: %s", layer->_name.c_str(),
        static_cast<double>(layer->_layerSize.width), static_cast<double>(layer->_layerSize.height), why);
    // The cells go before the flag is set. The flag then makes the rest of this data element be
    // skipped, until endData or the next startData clears it.
    dropCells(layer);
    _dataRefused = true;
}

// Undoes both charges of a layer: its cells on the map's count, if it is the layer being read, and
// its tiles through freeTiles.
void TMXMapInfo::dropCells(TMXLayerInfo* layer) {
    if (layer == _cellsLayer) {
        // Inflated cells were paid for in time, array or not.
        if (!_layerInflated) _mapCells -= std::min(_mapCells, _layerCells);
        _cellsLayer = nullptr;
        _layerCells = 0;
        _layerInflated = false;
    }
    layer->freeTiles();
}

void TMXMapInfo::beginCells(TMXLayerInfo* layer, uint32_t cells) {
    // Dropping first lets a layer with a second data element start again without being charged
    // twice.
    dropCells(layer);
    layer->_ownTiles = true;
    // The count is set while the array stays null, which marks the cells as all empty until
    // storeCell meets a tile.
    layer->_tileCount = cells;
    layer->_charge.bind(getTileBudget());
    _cellsLayer = layer;
    _layerCells = 0;
    _layerInflated = false;
}

bool TMXMapInfo::chargeCells(TMXLayerInfo* layer, bool inflating) {
    // A refused layer is no longer _cellsLayer, so calls that still come for it answer false.
    if (layer != _cellsLayer) return false;
    // Noted before anything can return, and not undone by a later call from storeCell with false,
    // because dropCells must know that these cells were inflated.
    _layerInflated = _layerInflated || inflating;
    // A nonzero _layerCells means the layer has been charged already, so repeated calls cost
    // nothing.
    if (_layerCells != 0 || layer->_tileCount == 0) return true;
    // Compared with the remainder to avoid overflow. Of 2097152 cells, a 1500 x 1000 layer leaves
    // 597152, so a second one of that size is refused.
    if (layer->_tileCount > kMaxMapCells - _mapCells) {
        refuseLayerData(layer, "its cells would take the map past its budget of 2^21 cells");
        return false;
    }
    _mapCells += layer->_tileCount;
    _layerCells = layer->_tileCount;
    return true;
}

bool TMXMapInfo::storeCell(TMXLayerInfo* layer, uint32_t index, uint32_t value) {
    // Empty cells and cells past the layer answer true so that the reader carries on; false means
    // that the layer has been refused and reading must stop.
    if (value == 0 || index >= layer->_tileCount) return true;
    if (!layer->_tiles) {
        // Charged before the allocation, so a layer past the cell budget does not get as far as
        // asking for memory.
        if (!chargeCells(layer, false)) return false;
        auto* tiles = static_cast<uint32_t*>(std::calloc(layer->_tileCount, sizeof(uint32_t)));
        if (!tiles) {
            refuseLayerData(layer, "out of memory");
            return false;
        }
        layer->_tiles = tiles;
    }
    // One tile is charged per non-empty cell, which is why readers must store each index at most
    // once. A refusal here drops the whole layer, not just this cell.
    if (!layer->_charge.add(1)) {
        refuseLayerData(layer, "its tiles would take the map past its budget of 2^19 tiles");
        return false;
    }
    layer->_tiles[index] = value;
    return true;
}

void TMXMapInfo::startTileset(const ValueMap& attributes) {
    using tmx_map_info::attribute;
    const std::string source = attribute(attributes, "source").asString();
    if (!source.empty()) {
        _externalTilesetFilename = source;
        // Bounds the recursion below, which a tileset file naming itself would otherwise keep
        // going.
        if (_tilesetDepth >= kMaxTilesetNesting) {
            log("TMXMapInfo: tileset '%s' nests deeper than %d files; ignored", source.c_str(), kMaxTilesetNesting);
            return;
        }
        std::string path;
        // _TMXFileName does not change during a nested parse, so paths inside an external tileset
        // are also taken from the map's directory.
        const size_t slash = _TMXFileName.rfind('/');
        if (slash != std::string::npos)
            path = _TMXFileName.substr(0, slash + 1) + source;
        else
            path = _resources + "/" + source;
        path = FileUtils::getInstance()->fullPathForFilename(path);
        int firstGid = attribute(attributes, "firstgid").asInt();
        // The first GID stands in the map, not in the external file, so it is carried over to the
        // tileset element found there. With firstgid 101, that tileset starts at 101 whatever the
        // file says.
        _currentFirstGID = firstGid < 0 ? 0 : firstGid;
        _recordFirstGID = false;
        ++_tilesetDepth;
        parseXMLFile(path);
        --_tilesetDepth;
        return;
    }
    auto* tileset = new (std::nothrow) TMXTilesetInfo();
    if (!tileset) return;
    tileset->_name = attribute(attributes, "name").asString();
    if (_recordFirstGID) {
        const int firstGid = attribute(attributes, "firstgid").asInt();
        tileset->_firstGid = firstGid < 0 ? 0 : firstGid;
    } else {
        tileset->_firstGid = _currentFirstGID;
        // The carried value is used up here; _recordFirstGID turns true again when the tileset
        // element ends.
        _currentFirstGID = 0;
    }
    tileset->_spacing = attribute(attributes, "spacing").asInt();
    tileset->_margin = attribute(attributes, "margin").asInt();
    tileset->_tileSize =
        Size(attribute(attributes, "tilewidth").asFloat(), attribute(attributes, "tileheight").asFloat());
    // The vector retains the tileset, so the reference from `new` is released right after.
    _tilesets.pushBack(tileset);
    tileset->release();
}

void TMXMapInfo::startData(const ValueMap& attributes) {
    using tmx_map_info::attribute;
    _currentString.clear();
    _storingCharacters = false;
    _dataRefused = false;
    // Every layer reads its cells by its own data element's encoding.
    _layerAttribs = TMXLayerAttribNone;
    TMXLayerInfo* layer = lastLayer();
    if (!layer) {
        _dataRefused = true;
        return;
    }
    const uint32_t cells = layer->expectedCells();
    // No cells is accepted only if a side really is 0; otherwise expectedCells found the size out
    // of range.
    if (cells == 0 && !(layer->_layerSize.width == 0 || layer->_layerSize.height == 0)) {
        refuseLayerData(layer, "its size is out of range");
        return;
    }
    const std::string encoding = attribute(attributes, "encoding").asString();
    const std::string compression = attribute(attributes, "compression").asString();
    if (encoding.empty()) {
        _layerAttribs |= TMXLayerAttribNone;
        // XML cells arrive as child elements before the data element ends, so their storage must
        // be ready now. Encoded text is gathered first, and endData prepares the storage for it.
        beginCells(layer, cells);
        _xmlTileIndex = 0;
    } else if (encoding == "base64") {
        _layerAttribs |= TMXLayerAttribBase64;
        _storingCharacters = true;
        if (compression == "gzip")
            _layerAttribs |= TMXLayerAttribGzip;
        else if (compression == "zlib")
            _layerAttribs |= TMXLayerAttribZlib;
        else if (!compression.empty()) {
            // Text gathering is switched off again so that the refused content does not pile up in
            // _currentString.
            _storingCharacters = false;
            refuseLayerData(layer, "unknown compression");
        }
    } else if (encoding == "csv") {
        _layerAttribs |= TMXLayerAttribCSV;
        _storingCharacters = true;
    } else {
        refuseLayerData(layer, "unknown encoding");
    }
}

void TMXMapInfo::endData() {
    // The flags are copied and cleared up front so that the early returns below leave nothing
    // behind for the next element.
    const bool refused = _dataRefused;
    const int attribs = _layerAttribs;
    _storingCharacters = false;
    _dataRefused = false;
    if (refused) {
        _currentString.clear();
        return;
    }
    // startData leaves the None bit set beside an encoding bit, so None marks XML cells only when
    // neither Base64 nor CSV is set. Those cells are already stored by now.
    if (attribs & TMXLayerAttribNone && !(attribs & (TMXLayerAttribBase64 | TMXLayerAttribCSV))) {
        _xmlTileIndex = 0;
        return;
    }
    TMXLayerInfo* layer = lastLayer();
    if (!layer) return;
    const uint32_t cells = layer->expectedCells();
    beginCells(layer, cells);
    const auto store = [this, layer](uint32_t index, uint32_t value) { return storeCell(layer, index, value); };

    if (attribs & TMXLayerAttribBase64) {
        unsigned char* decoded = nullptr;
        const int decodedLength = base64Decode(reinterpret_cast<const unsigned char*>(_currentString.data()),
                                               static_cast<unsigned int>(_currentString.size()), &decoded);
        // Four bytes per cell: a 10 x 10 layer wants 400.
        const size_t want = static_cast<size_t>(cells) * 4;
        // Starting at Short means that an uncompressed block with too few bytes, which enters none
        // of the branches below, is refused after them. Bytes beyond `want` are ignored.
        tmx_map_info::Cells read = tmx_map_info::Cells::Short;
        if (!decoded) {
            refuseLayerData(layer, "its base64 text does not decode");
        } else if (attribs & (TMXLayerAttribGzip | TMXLayerAttribZlib)) {
            // Every cell inflated costs its time, empty or not.
            read = chargeCells(layer, true)
                       ? tmx_map_info::inflateCells(decoded, static_cast<size_t>(decodedLength), want, store)
                       : tmx_map_info::Cells::Stopped;
        } else if (static_cast<size_t>(decodedLength) >= want) {
            read = tmx_map_info::Cells::Filled;
            for (uint32_t i = 0; i < cells && read == tmx_map_info::Cells::Filled; ++i)
                if (!store(i, tmx_map_info::readCell(decoded + i * 4))) read = tmx_map_info::Cells::Stopped;
        }
        // Stopped needs no message here, because chargeCells or storeCell has already refused the
        // layer and said why.
        if (decoded && read == tmx_map_info::Cells::Short)
            refuseLayerData(layer, "its data holds fewer cells than the layer");
        std::free(decoded);
    } else if (attribs & TMXLayerAttribCSV) {
        uint32_t count = 0;
        bool stopped = false;
        for (const std::string& line : tmx_map_info::splitPieces(_currentString, '\n')) {
            std::vector<std::string> tokens = tmx_map_info::splitPieces(line, ',');
            // Rows often end in a comma: "1,2,\r" splits into "1", "2" and "\r", and the blank
            // piece must not count as a cell. An empty piece between two commas does count and
            // reads as 0.
            if (!tokens.empty() && tmx_map_info::isBlank(tokens.back())) tokens.pop_back();
            for (const std::string& token : tokens) {
                if (count < cells)
                    stopped = !store(count, tmx_map_info::cellValue(static_cast<uint32_t>(
                                                std::strtoul(token.c_str(), nullptr, 10) & 0xFFFFFFFFul)));
                ++count;
                // One surplus cell is enough to end the loop; it was counted but not stored, and
                // the layer is kept.
                if (count > cells || stopped) break;
            }
            if (count > cells || stopped) break;
        }
        if (!stopped && count < cells) refuseLayerData(layer, "its CSV data holds fewer cells than the layer");
    }
    _currentString.clear();
    // Clears the flag again in case a refusal above set it, since the data element is over.
    _dataRefused = false;
}

void TMXMapInfo::startElement(void* /*ctx*/, const char* name, const char** atts) {
    using tmx_map_info::attribute;
    ValueMap attributes;
    // `atts` lists names and values in turn and ends with null. If a name comes twice, emplace
    // keeps the first value.
    for (int i = 0; atts && atts[i] && atts[i + 1]; i += 2) attributes.emplace(atts[i], Value(atts[i + 1]));
    const std::string element = name ? name : "";

    if (element == "map") {
        const std::string orientation = attribute(attributes, "orientation").asString();
        if (orientation == "orthogonal")
            _orientation = TMXOrientationOrtho;
        else if (orientation == "hexagonal")
            _orientation = TMXOrientationHex;
        else if (orientation == "isometric")
            _orientation = TMXOrientationIso;
        else if (orientation == "staggered")
            _orientation = TMXOrientationStaggered;
        const std::string axis = attribute(attributes, "staggeraxis").asString();
        if (axis == "x")
            _staggerAxis = TMXStaggerAxis_X;
        else if (axis == "y")
            _staggerAxis = TMXStaggerAxis_Y;
        const std::string index = attribute(attributes, "staggerindex").asString();
        if (index == "odd")
            _staggerIndex = TMXStaggerIndex_Odd;
        else if (index == "even")
            _staggerIndex = TMXStaggerIndex_Even;
        _hexSideLength = tmx_map_info::truncToInt(attribute(attributes, "hexsidelength").asFloat());
        _mapSize = Size(attribute(attributes, "width").asFloat(), attribute(attributes, "height").asFloat());
        _tileSize = Size(attribute(attributes, "tilewidth").asFloat(), attribute(attributes, "tileheight").asFloat());
        _parentElement = TMXPropertyMap;
    } else if (element == "tileset") {
        startTileset(attributes);
    } else if (element == "tile") {
        // The same element name has two meanings: inside a layer it is one cell, elsewhere it
        // describes a tile of the newest tileset.
        if (_parentElement == TMXPropertyLayer) {
            if (_dataRefused) return;  // its refusal was said once, for the whole layer
            TMXLayerInfo* layer = lastLayer();
            const bool xmlCells =
                (_layerAttribs & TMXLayerAttribNone) && !(_layerAttribs & (TMXLayerAttribBase64 | TMXLayerAttribCSV));
            if (!layer || !xmlCells) return;
            const uint32_t gid = attribute(attributes, "gid").asUnsignedInt();
            // Surplus elements are ignored. Too few leave the remaining cells empty, without the
            // refusal that encoded data gets.
            if (_xmlTileIndex >= 0 && static_cast<uint32_t>(_xmlTileIndex) < layer->_tileCount) {
                if (!storeCell(layer, static_cast<uint32_t>(_xmlTileIndex), tmx_map_info::cellValue(gid))) return;
                ++_xmlTileIndex;
            }
        } else {
            TMXTilesetInfo* tileset = lastTileset();
            if (!tileset) return;
            // Added as unsigned so that extreme values wrap instead of overflowing an int. First
            // GID 101 with id 4 gives 105, the key under which the properties that follow are
            // kept.
            _parentGID = static_cast<int>(static_cast<uint32_t>(tileset->_firstGid) +
                                          static_cast<uint32_t>(attribute(attributes, "id").asInt()));
            _tileProperties[_parentGID] = Value(ValueMap());
            _parentElement = TMXPropertyTile;
        }
    } else if (element == "layer") {
        auto* layer = new (std::nothrow) TMXLayerInfo();
        if (!layer) return;
        layer->_name = attribute(attributes, "name").asString();
        layer->_layerSize = Size(attribute(attributes, "width").asFloat(), attribute(attributes, "height").asFloat());
        const Value& visible = attribute(attributes, "visible");
        layer->_visible = visible.isNull() ? true : visible.asBool();
        const Value& opacity = attribute(attributes, "opacity");
        // A missing opacity means fully opaque; 0.5 gives 127.5, cut to 127.
        layer->_opacity = opacity.isNull()
                              ? 255
                              : static_cast<unsigned char>(
                                    tmx_map_info::truncToInt(255.0 * static_cast<double>(opacity.asFloat())) & 0xFF);
        layer->_offset = Vec2(attribute(attributes, "x").asFloat(), attribute(attributes, "y").asFloat());
        _layers.pushBack(layer);
        layer->release();
        _parentElement = TMXPropertyLayer;
    } else if (element == "objectgroup") {
        auto* group = new (std::nothrow) TMXObjectGroup();
        if (!group) return;
        group->setGroupName(attribute(attributes, "name").asString());
        // The group's offset is given in tiles and needs _tileSize, so the map element must have
        // been read before: x = 2 with tiles 32 wide gives 64.
        group->setPositionOffset(Vec2(attribute(attributes, "x").asFloat() * _tileSize.width,
                                      attribute(attributes, "y").asFloat() * _tileSize.height));
        _objectGroups.pushBack(group);
        group->release();
        _parentElement = TMXPropertyObjectGroup;
    } else if (element == "tileoffset") {
        if (TMXTilesetInfo* tileset = lastTileset())
            tileset->_tileOffset = Vec2(static_cast<float>(attribute(attributes, "x").asDouble()),
                                        static_cast<float>(attribute(attributes, "y").asDouble()));
    } else if (element == "image") {
        TMXTilesetInfo* tileset = lastTileset();
        if (!tileset) return;
        const std::string source = attribute(attributes, "source").asString();
        tileset->_originSourceImage = source;
        const size_t slash = _TMXFileName.rfind('/');
        if (slash != std::string::npos)
            tileset->_sourceImage = _TMXFileName.substr(0, slash + 1) + source;
        else
            tileset->_sourceImage = _resources + (_resources.empty() ? "" : "/") + source;
    } else if (element == "data") {
        startData(attributes);
    } else if (element == "chunk") {
        // An infinite map's layer: its cells come in pieces placed anywhere
        // on an unbounded grid, which the layer's fixed cell array cannot
        // hold. Read as one run of cells they would land in wrong places.
        TMXLayerInfo* layer = lastLayer();
        // The flag check keeps a layer with many chunks from being refused and logged once per
        // chunk.
        if (layer && !_dataRefused) {
            _storingCharacters = false;
            _currentString.clear();
            refuseLayerData(layer, "its data comes in chunks (an infinite map)");
        }
    } else if (element == "object") {
        TMXObjectGroup* group = lastGroup();
        if (!group) return;
        ValueMap dict;
        // Copied as raw attributes, with null for missing ones; width and height are replaced by
        // scaled numbers further down.
        for (const char* key : {"name", "type", "width", "height", "gid", "id"}) dict[key] = attribute(attributes, key);
        const int x = attribute(attributes, "x").asInt();
        const int y = attribute(attributes, "y").asInt();
        const int h = attribute(attributes, "height").asInt();
        float scale = Director::getInstance()->getContentScaleFactor();
        // Avoids dividing by zero below, and the negated form covers NaN as well.
        if (!(scale > 0)) scale = 1;
        const Vec2 offset = group->getPositionOffset();
        dict["x"] = Value((offset.x + static_cast<float>(x)) / scale);
        // TMX measures y downward from the top; the result measures upward to the object's lower
        // edge. In a map 10 tiles of 32 high, y = 64 and height 32 give 320 - 64 - 32 = 224, with
        // no group offset and a scale of 1.
        dict["y"] = Value(
            (_mapSize.height * _tileSize.height - static_cast<float>(y) - offset.y - static_cast<float>(h)) / scale);
        dict["width"] = Value(static_cast<float>(attribute(attributes, "width").asInt()) / scale);
        dict["height"] = Value(static_cast<float>(h) / scale);
        dict["rotation"] = Value(attribute(attributes, "rotation").asDouble());
        // The object must be in the group before its child elements arrive, because properties and
        // points find it through lastObject.
        group->getObjects().push_back(Value(std::move(dict)));
        _parentElement = TMXPropertyObject;
    } else if (element == "property") {
        const std::string propertyName = attribute(attributes, "name").asString();
        const Value& value = attribute(attributes, "value");
        switch (_parentElement) {
            case TMXPropertyMap:
                // With emplace the first of two properties of the same name wins, here and for
                // layers and groups; for objects and tiles below the last one does.
                _properties.emplace(propertyName, value);
                break;
            case TMXPropertyLayer:
                if (TMXLayerInfo* layer = lastLayer()) layer->getProperties().emplace(propertyName, value);
                break;
            case TMXPropertyObjectGroup:
                if (TMXObjectGroup* group = lastGroup()) group->getProperties().emplace(propertyName, value);
                break;
            case TMXPropertyObject:
                if (ValueMap* object = lastObject()) (*object)[propertyName] = value;
                break;
            case TMXPropertyTile: {
                Value& tile = _tileProperties[_parentGID];
                // The lookup above creates a null Value for an unknown GID, so it is made a map
                // before a property is written into it.
                if (tile.getType() != Value::Type::MAP) tile = Value(ValueMap());
                tile.asValueMap()[propertyName] = value;
                break;
            }
            default:
                break;
        }
    } else if (element == "polygon" || element == "polyline") {
        const std::string points = attribute(attributes, "points").asString();
        if (points.empty()) return;
        ValueMap* object = lastObject();
        if (!object) return;
        // lastGroup needs no null check here, since lastObject has just found an object in that
        // group.
        const Vec2 offset = lastGroup()->getPositionOffset();
        const int offX = tmx_map_info::truncToInt(offset.x);
        const int offY = tmx_map_info::truncToInt(offset.y);
        ValueVector array;
        array.reserve(10);
        // "0,0 32,16" gives two points. They keep TMX's downward y and are not divided by the
        // content scale, unlike the object's own position. A piece without a comma gives a point
        // with x alone.
        for (const std::string& piece : tmx_map_info::splitPieces(points, ' ')) {
            const std::vector<std::string> parts = tmx_map_info::splitPieces(piece, ',');
            ValueMap point;
            if (!parts.empty())
                point["x"] = Value(static_cast<int>(static_cast<unsigned>(utils::atoi(parts[0].c_str())) +
                                                    static_cast<unsigned>(offX)));
            if (parts.size() > 1)
                point["y"] = Value(static_cast<int>(static_cast<unsigned>(utils::atoi(parts[1].c_str())) +
                                                    static_cast<unsigned>(offY)));
            array.push_back(Value(std::move(point)));
        }
        (*object)[element == "polygon" ? "points" : "polylinePoints"] = Value(std::move(array));
    }
}

void TMXMapInfo::endElement(void* /*ctx*/, const char* name) {
    const std::string element = name ? name : "";
    if (element == "data") {
        endData();
    } else if (element == "map" || element == "layer" || element == "objectgroup" || element == "object") {
        _parentElement = TMXPropertyNone;
    } else if (element == "tileset") {
        // Ends the effect of an external tileset, also when its file could not be read: the next
        // tileset takes its first GID from its own attribute again.
        _recordFirstGID = true;
    }
}

void TMXMapInfo::textHandler(void* /*ctx*/, const char* ch, int len) {
    // A parser may deliver the text of one element in several pieces, so they are appended. The
    // length is passed because `ch` need not end in a null character.
    if (_storingCharacters && ch && len > 0) _currentString.append(ch, static_cast<size_t>(len));
}

}  // namespace cairn
