/*
 * Draws a tile map layer from vertex buffers that hold one quad for each non-empty cell, with an
 * index buffer that picks out the quads in view. Changing a cell raises _quadsDirty, and the next
 * draw rebuilds the cell list, the quads and the group offsets; a moved node or view repeats just
 * the cull. Quads are grouped by vertex z and chunk, and a group with something in view becomes
 * one primitive and one render command. Inside draw the order is fixed, since each step reads what
 * the one before it left. A tile may also be handed out as a child sprite: its cell then holds 0
 * and _spriteContainer keeps its value, so it is not drawn twice.
 */
#include "tilemaps/FastTMXLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>

#include "base/AffineTransform.h"
#include "base/Log.h"
#include "base/MathBase.h"
#include "director/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Primitive.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/VertexIndexBuffer.h"
#include "renderer/VertexIndexData.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/Camera.h"
#include "scene2d/Sprite.h"
#include "tilemaps/TMXLayer.h"

namespace cairn {
namespace experimental {

CAIRN_DRAWN_RECT_UNKNOWN(TMXLayer, "draws the tiles of its map that meet the view, which it works out in its own draw");

namespace fast_tmx_layer {

// Packs a depth and a chunk number into one map key. The chunk must stay within 0..1023, or it
// would spill into the depth and the two functions below could not take the key apart. Depth -3
// with chunk 5 gives -3 * 1024 + 5 = -3067.
int64_t groupKey(int vertexZ, int chunk) { return static_cast<int64_t>(vertexZ) * 1024 + chunk; }
// The remainder of a negative key is negative in C++, so it is lifted back into 0..1023: -3067 %
// 1024 is -1019, and adding 1024 gives chunk 5.
int chunkOfKey(int64_t key) {
    const int64_t r = key % 1024;
    return static_cast<int>(r < 0 ? r + 1024 : r);
}
// Taking the chunk off first leaves an exact multiple of 1024, so the division does not round
// toward zero: (-3067 - 5) / 1024 is -3, where -3067 / 1024 alone would give -2.
int vertexZOfKey(int64_t key) { return static_cast<int>((key - chunkOfKey(key)) / 1024); }

// Callers divide by this, so a factor of zero or less is answered with 1.
float contentScale() {
    const float s = Director::getInstance()->getContentScaleFactor();
    return s > 0 ? s : 1.0f;
}

}  // namespace fast_tmx_layer

// Returns an autoreleased layer, or null when allocation or init fails; a caller that keeps the
// layer must retain it or add it to a parent.
TMXLayer* TMXLayer::create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    auto* layer = new (std::nothrow) TMXLayer();
    if (layer && layer->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Drops the references taken in init, fitChunk, updateIndexBuffer and updatePrimitives. The macro
// skips null, so a layer whose init failed early can be destroyed too.
TMXLayer::~TMXLayer() {
    CC_SAFE_RELEASE(_texture);
    for (Chunk& chunk : _chunks) {
        CC_SAFE_RELEASE(chunk.data);
        CC_SAFE_RELEASE(chunk.buffer);
    }
    CC_SAFE_RELEASE(_indexBuffer);
    for (auto& entry : _primitives) CC_SAFE_RELEASE(entry.second);
}

// Checks the infos before anything reads them, and returns false with the members below untouched
// if they or the texture are missing. No quads are made here; the first draw does that.
bool TMXLayer::initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    if (!hasInfos(tilesetInfo, layerInfo, mapInfo)) return false;
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(tilesetInfo->_sourceImage);
    if (!texture) return false;
    // Retained before the old one is released: if both are the same texture, the reverse order
    // could free it in between.
    texture->retain();
    CC_SAFE_RELEASE(_texture);
    _texture = texture;

    takeInfos(tilesetInfo, layerInfo, mapInfo);
    _quadsDirty = true;
    setOpacity(layerInfo->_opacity);

    const float scale = fast_tmx_layer::contentScale();
    // Hexagonal and staggered fast layers are placed at their map origin.
    const bool offsetByOrientation =
        _layerOrientation == TMXOrientationOrtho || _layerOrientation == TMXOrientationIso;
    const Vec2 offset = offsetByOrientation ? layerOffset(layerInfo->_offset) : Vec2::ZERO;
    setPosition(offset.x / scale, offset.y / scale);
    setContentSize(
        Size(_layerSize.width * _mapTileSize.width / scale, _layerSize.height * _mapTileSize.height / scale));

    // Tile coordinates to node space.
    const float w = _mapTileSize.width / scale, h = _mapTileSize.height / scale;
    // Rows count downward in the map while node y grows upward, so row 0 is placed highest. With
    // 10 rows of height 32, offY is 288, and orthogonal row 3 starts at 288 - 3 * 32 = 192.
    const float offY = (_layerSize.height - 1) * h;
    const float offX = (_layerSize.width - 1) * w / 2;
    switch (_layerOrientation) {
        case TMXOrientationOrtho:
            _tileToNodeTransform = Mat4(w, 0, 0, 0, 0, -h, 0, offY, 0, 0, 1, 0, 0, 0, 0, 1);
            break;
        case TMXOrientationIso:
            // Column steps go right and down, row steps left and down, by half a cell each. For a
            // 10 by 10 layer of 64 by 32 cells, offX and offY are both 288: cell (0, 0) lands at
            // (288, 288) and cell (9, 9) at (288, 0).
            _tileToNodeTransform = Mat4(w / 2, -w / 2, 0, offX, -h / 2, -h / 2, 0, offY, 0, 0, 1, 0, 0, 0, 0, 1);
            break;
        case TMXOrientationHex:
            _tileToNodeTransform = Mat4(h * 0.8660254f, 0, 0, 0, -h / 2, -h, 0, offY, 0, 0, 1, 0, 0, 0, 0, 1);
            break;
        default:
            _tileToNodeTransform = Mat4::IDENTITY;
            break;
    }
    if (GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR))
        setGLProgram(program);
    return true;
}

std::string TMXLayer::getDescription() const {
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), "<FastTMXLayer | tag = %d, size = %d,%d>", _tag,
                  tmxTruncToInt(_mapTileSize.width), tmxTruncToInt(_mapTileSize.height));
    return buffer;
}

// True for the orientations that take the default case in initWithTilesetInfo and get the identity
// matrix. The two must be kept in step, as updateTiles picks its cull rule by this answer.
bool TMXLayer::hasIdentityLayout() const {
    return _layerOrientation != TMXOrientationOrtho && _layerOrientation != TMXOrientationIso &&
           _layerOrientation != TMXOrientationHex;
}

// How many entries of _tiles may be walked: the layer's cell count, but no more than the array
// holds, and 0 without an array. The product is taken in 64 bits because a layer of 65536 by 65536
// cells would overflow an int.
int TMXLayer::cellSlots() const {
    const int width = tmxTruncToInt(_layerSize.width);
    const int height = tmxTruncToInt(_layerSize.height);
    if (width <= 0 || height <= 0 || !_tiles) return 0;
    const int64_t cells = static_cast<int64_t>(width) * height;
    return static_cast<int>(std::min<int64_t>(cells, _tileCount));
}

void TMXLayer::setupTiles() {
    if (prepareTileset(_texture)) parseInternalProperties();
    // The layer's tiles are its non-empty cells and the sprites taken out
    // of them; the cells past the tileset's image hold none.
    chargeTo(heldCells() + static_cast<uint32_t>(_spriteContainer.size()));
}

// Without a usable vertex z property the program chosen at init stays. Otherwise the layer
// switches to the alpha-test program, and the threshold is set after the switch so that it goes to
// the new program's state.
void TMXLayer::parseInternalProperties() {
    float alpha = 0;
    if (!readVertexZProperty(&alpha)) return;
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST);
    if (program) {
        setGLProgram(program);
        if (GLProgramState* state = getGLProgramState())
            state->setUniformFloat(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE, alpha);
    }
}

// Both writeQuad and updateTiles call this and build a group key from the answer. It must give the
// same depth for a cell from one rebuild to the next: a depth that was not counted in the rebuild
// finds no group in the cull, and the tile is left out.
int TMXLayer::getVertexZForPos(const Vec2& pos) {
    if (!_useAutomaticVertexZ) return _vertexZvalue;
    // The fast layer draws only orthogonal and isometric cells in depth.
    if (_layerOrientation != TMXOrientationOrtho && _layerOrientation != TMXOrientationIso) return 0;
    return automaticVertexZ(pos);
}

Vec2 TMXLayer::getPositionAt(const Vec2& pos) {
    Vec3 p;
    _tileToNodeTransform.transformVector(pos.x, pos.y, 0, 1, &p);
    return Vec2(p.x, p.y);
}

// Rebuilds everything that depends on which cells hold tiles; a no-op until a cell changes.
// _quadCells is filled in rising cell order, and the position of a cell in it is also the number
// of its quad. The binary search in updateTiles and the chunk arithmetic both rest on that.
void TMXLayer::updateTotalQuads() {
    if (!_quadsDirty) return;
    ++_quadRebuilds;
    // The quads move: the cull runs again before anything draws.
    _dirty = true;
    const int slots = cellSlots();

    // One walk of the cells finds the tiles; everything after is sized by
    // them, so an empty cell costs nothing past its place in the array.
    _quadCells.clear();
    _indicesVertexZOffsets.clear();
    if (_tileSet) {
        for (int index = 0; index < slots; ++index)
            if (_tiles[index] != 0) _quadCells.push_back(static_cast<uint32_t>(index));
    }
    // Memory is given back after a large drop only: with 100 tiles left, the list shrinks once its
    // capacity is over 1224. The slack avoids reallocating when a few tiles come and go.
    if (_quadCells.capacity() > 2 * _quadCells.size() + 1024) _quadCells.shrink_to_fit();
    _usedQuads = static_cast<int>(_quadCells.size());
    // Not cleared: a draw reads only the indices its cull wrote.
    _indices.resize(static_cast<size_t>(_usedQuads) * 6);
    updateVertexBuffer();

    // updateVertexBuffer left the number of quads in each group; here each count is replaced by
    // the sum of those before it. Counts of 5, 3 and 2 become offsets 0, 5 and 8, so each group
    // owns a stretch of _indices large enough for all its quads, however many are in view.
    int offset = 0;
    for (auto& entry : _indicesVertexZOffsets) {
        const int count = entry.second;
        entry.second = offset;
        offset += count;
    }
    _quadsDirty = false;
}

// Fills the quad of one non-empty cell and returns its depth, which the caller uses for grouping.
// Flips and turns are made by moving the corners; the texture coordinates are given out the same
// way for each tile. Needs _tileSet and a width above zero, which hold because _quadCells is empty
// otherwise.
int TMXLayer::writeQuad(V3F_C4B_T2F_Quad* quad, uint32_t index, const Size& tileSize, const Size& texSize, int width) {
    const uint32_t value = _tiles[index];
    const int x = static_cast<int>(index) % width, y = static_cast<int>(index) / width;
    Vec3 p;
    _tileToNodeTransform.transformVector(static_cast<float>(x), static_cast<float>(y), 0, 1, &p);
    const int z = getVertexZForPos(Vec2(static_cast<float>(x), static_cast<float>(y)));

    // Here top is the smaller y and bottom the larger one, although node y grows upward. The bl
    // and br corners thus sit at the larger y and take v0, the start of the tile's rectangle in
    // the image.
    float left = p.x, top = p.y, right, bottom;
    // A diagonal tile is turned on its side, so its extents trade places: a 32 by 48 tile at (64,
    // 192) covers x 64..112 and y 192..224.
    if (value & kTMXTileDiagonalFlag) {
        right = p.x + tileSize.height;
        bottom = p.y + tileSize.width;
    } else {
        right = p.x + tileSize.width;
        bottom = p.y + tileSize.height;
    }
    if (value & kTMXTileVerticalFlag) std::swap(top, bottom);
    if (value & kTMXTileHorizontalFlag) std::swap(left, right);

    const auto fz = static_cast<float>(z);
    // The diagonal flag mirrors the tile across a diagonal: compared with the plain case, br and
    // tl exchange places while bl and tr stay. The swaps above have already been applied to the
    // edges used here.
    if (value & kTMXTileDiagonalFlag) {
        quad->bl.vertices = Vec3(left, bottom, fz);
        quad->br.vertices = Vec3(left, top, fz);
        quad->tl.vertices = Vec3(right, bottom, fz);
        quad->tr.vertices = Vec3(right, top, fz);
    } else {
        quad->bl.vertices = Vec3(left, bottom, fz);
        quad->br.vertices = Vec3(right, bottom, fz);
        quad->tl.vertices = Vec3(left, top, fz);
        quad->tr.vertices = Vec3(right, top, fz);
    }
    const Color4B white(255, 255, 255, 255);
    quad->bl.colors = quad->br.colors = quad->tl.colors = quad->tr.colors = white;

    const Rect r = _tileSet->getRectForGID(value);
    // A texture size of zero is replaced by 1 to avoid dividing by zero. For a 256 pixel wide
    // image, a tile at x 32 that is 32 wide gets u from 0.125 to 0.25.
    const float tw = texSize.width > 0 ? texSize.width : 1, th = texSize.height > 0 ? texSize.height : 1;
    const float u0 = r.origin.x / tw, u1 = u0 + r.size.width / tw;
    const float v0 = r.origin.y / th, v1 = v0 + r.size.height / th;
    quad->bl.texCoords = Tex2F(u0, v0);
    quad->br.texCoords = Tex2F(u1, v0);
    quad->tl.texCoords = Tex2F(u0, v1);
    quad->tr.texCoords = Tex2F(u1, v1);
    return z;
}

// Makes sure chunk c exists and has room for that many quads. A missing chunk is appended at the
// end, so c may be at most _chunks.size(); the caller ensures this by going up from 0. A replaced
// buffer starts without the old quads, so the caller must write the whole chunk afterwards. On
// failure an existing chunk keeps its old buffer.
bool TMXLayer::fitChunk(size_t c, int quads) {
    if (c < _chunks.size() && _chunks[c].buffer && _chunks[c].buffer->getVertexNumber() >= 4 * quads) return true;
    // Room to the next power of two, so that tiles set one by one do not
    // make a buffer each; a chunk holds kQuadsPerChunk at most.
    int room = 64;
    while (room < quads) room *= 2;
    room = std::min(room, kQuadsPerChunk);
    VertexBuffer* buffer = VertexBuffer::create(sizeof(V3F_C4B_T2F), 4 * room, GL_STATIC_DRAW);
    if (c >= _chunks.size()) {
        VertexData* data = VertexData::create();
        if (!buffer || !data) return false;
        data->retain();
        _chunks.push_back(Chunk{nullptr, data});
    }
    if (!buffer) return false;
    // The VertexData object stays while its buffer is replaced, so primitives made over this chunk
    // remain usable and pick up the new streams. Offsets 0, 12 and 16 follow the vertex layout:
    // three floats of position, four colour bytes, then two floats of texture coordinates.
    Chunk& chunk = _chunks[c];
    buffer->retain();
    CC_SAFE_RELEASE(chunk.buffer);
    chunk.buffer = buffer;
    chunk.data->setStream(buffer, VertexStreamAttribute(0, GLProgram::VERTEX_ATTRIB_POSITION, GL_FLOAT, 3));
    chunk.data->setStream(buffer, VertexStreamAttribute(12, GLProgram::VERTEX_ATTRIB_COLOR, GL_UNSIGNED_BYTE, 4, true));
    chunk.data->setStream(buffer, VertexStreamAttribute(16, GLProgram::VERTEX_ATTRIB_TEX_COORD, GL_FLOAT, 2));
    return true;
}

// Writes the quads of all listed cells into their chunks and counts them by group. Splitting into
// chunks keeps vertex numbers within the 16-bit indices: four vertices a quad means a chunk can
// hold 16384 quads at most.
void TMXLayer::updateVertexBuffer() {
    glstate::bindVAO(0);
    const int chunksNeeded = (_usedQuads + kQuadsPerChunk - 1) / kQuadsPerChunk;
    // The quads go to GL a chunk at a time through one chunk's room (kept:
    // a fresh one each rebuild is a fresh mapping of pages): GL keeps its
    // copy, and a second one here would double what a tile costs.
    const float scale = fast_tmx_layer::contentScale();
    const Size tileSize =
        _tileSet ? Size(_tileSet->_tileSize.width / scale, _tileSet->_tileSize.height / scale) : Size();
    const Size texSize = _tileSet ? _tileSet->_imageSize : Size();
    const int width = tmxTruncToInt(_layerSize.width);
    const auto room = static_cast<size_t>(std::min(_usedQuads, kQuadsPerChunk));
    if (_staging.size() < room) _staging.resize(room);
    // Each quad is counted in its (vertex z, chunk) group as it is written.
    int64_t lastKey = std::numeric_limits<int64_t>::min();
    int* lastCount = nullptr;
    for (int c = 0; c < chunksNeeded; ++c) {
        const int first = c * kQuadsPerChunk;
        const int quads = std::min(kQuadsPerChunk, _usedQuads - first);
        if (!fitChunk(static_cast<size_t>(c), quads)) {
            log("FastTMXLayer: cannot make the vertex buffer of layer '%s'", _layerName.c_str());
            // Keeps just the chunks already written. Both the count and the cell list are cut to
            // the same length, so the cull cannot name a quad that was never uploaded; no quad of
            // the failed chunk has been counted yet.
            _usedQuads = first;
            _quadCells.resize(static_cast<size_t>(first));
            return;
        }
        for (int q = 0; q < quads; ++q) {
            const int z = writeQuad(&_staging[static_cast<size_t>(q)], _quadCells[static_cast<size_t>(first + q)],
                                    tileSize, texSize, width);
            const int64_t key = fast_tmx_layer::groupKey(z, c);
            if (key != lastKey) {
                lastCount = &_indicesVertexZOffsets[key];
                lastKey = key;
            }
            ++*lastCount;
        }
        // Must happen before the next round, which overwrites the same staging quads.
        _chunks[static_cast<size_t>(c)].buffer->updateVertices(_staging.data(), 4 * quads, 0);
    }
}

// Works out which cells the rectangle, given in node space, can show, then writes the indices of
// their quads into _indices, each group into its own stretch. Leaves in _indicesVertexZNumber the
// number of quads in view per group, without the empty groups. Needs the lists and offsets of a
// finished updateTotalQuads.
void TMXLayer::updateTiles(const Rect& culledRect) {
    const float scale = fast_tmx_layer::contentScale();
    const Size mapTileSize(_mapTileSize.width / scale, _mapTileSize.height / scale);
    const Size tileSize =
        _tileSet ? Size(_tileSet->_tileSize.width / scale, _tileSet->_tileSize.height / scale) : Size();
    const Mat4 nodeToTile = _tileToNodeTransform.getInversed();
    Rect visibleTiles;
    if (hasIdentityLayout()) {
        // Cell (x, y) is drawn at the point (x, y), its quad reaching a
        // tile's size (either way, turned) up and right: the cells in view
        // are the points of the view and those within that reach below and
        // left of it.
        const float reach = std::max(tileSize.width, tileSize.height);
        visibleTiles = Rect(culledRect.origin.x - reach, culledRect.origin.y - reach, culledRect.size.width + reach,
                            culledRect.size.height + reach);
    } else {
        visibleTiles = Rect(culledRect.origin, Size(culledRect.size.width * scale, culledRect.size.height * scale));
        visibleTiles = RectApplyTransform(visibleTiles, nodeToTile);
        // A cell's quad extends upward from its origin, so a point between two row origins belongs
        // to the row with the larger number. With orthogonal rows of height 32, offY 288 and scale
        // 1, a view from y 0 to 320 maps to rows -1..9; adding 1 gives 0..10, which as a half-open
        // range is rows 0 to 9.
        visibleTiles.origin.y += 1;
    }
    // The sizes are worked out while the origin still has its fraction, so the origin is floored
    // last. Origin 1.5 with width 2 gives ceil(3.5) - floor(1.5) = 3, then origin 1: cells 1 to 3,
    // each one the view touches.
    visibleTiles.size.width =
        std::ceil(visibleTiles.origin.x + visibleTiles.size.width) - std::floor(visibleTiles.origin.x);
    visibleTiles.size.height =
        std::ceil(visibleTiles.origin.y + visibleTiles.size.height) - std::floor(visibleTiles.origin.y);
    visibleTiles.origin.x = std::floor(visibleTiles.origin.x);
    visibleTiles.origin.y = std::floor(visibleTiles.origin.y);

    // Tile images may be larger than the map's cells and reach into view from cells outside it, so
    // the range is widened by this many cells on each side. A 64 tile on 32 cells gives ceil(2) -
    // 1 = 1, and equal sizes give 0. The longer side is used for both directions, since a diagonal
    // tile swaps its sides.
    int tilesOverX = 0, tilesOverY = 0;
    const float tileSizeMax = std::max(tileSize.width, tileSize.height);
    if (_layerOrientation == TMXOrientationOrtho) {
        if (mapTileSize.width > 0)
            tilesOverX = std::max(0, tmxTruncToInt(std::ceil(tileSizeMax / mapTileSize.width) - 1));
        if (mapTileSize.height > 0)
            tilesOverY = std::max(0, tmxTruncToInt(std::ceil(tileSizeMax / mapTileSize.height) - 1));
    } else if (_layerOrientation == TMXOrientationIso) {
        Rect over(0, 0, std::max(0.0f, tileSizeMax - mapTileSize.width),
                  std::max(0.0f, tileSizeMax - mapTileSize.height));
        // An isometric cell's axes are slanted in node space, so the overhang is turned into cells
        // through the inverse matrix instead of by dividing.
        over = RectApplyTransform(over, nodeToTile);
        tilesOverX = tmxTruncToInt(std::ceil(over.origin.x + over.size.width) - std::floor(over.origin.x));
        tilesOverY =
            tmxTruncToInt(std::ceil(over.origin.y + over.size.height) - std::floor(over.origin.y));
    }
    tilesOverX = std::min(tilesOverX, 1 << 20);
    tilesOverY = std::min(tilesOverY, 1 << 20);

    // Starts as a copy of the offsets, so each value is first a write position within _indices and
    // becomes a count at the end.
    _indicesVertexZNumber = _indicesVertexZOffsets;
    const int width = tmxTruncToInt(_layerSize.width);
    const int height = tmxTruncToInt(_layerSize.height);
    // The comparisons are negated so that NaN ends up at lo instead of reaching the cast. For the
    // range 0..10, -4 gives 0 and 12 gives 10.
    auto clampRange = [](float v, int lo, int hi) {
        if (!(v > static_cast<float>(lo))) return lo;
        if (!(v < static_cast<float>(hi))) return hi;
        return saturatingCast<int>(v);
    };
    const int yBegin = clampRange(visibleTiles.origin.y - static_cast<float>(tilesOverY), 0, height);
    const int yEnd =
        clampRange(visibleTiles.origin.y + visibleTiles.size.height + static_cast<float>(tilesOverY), 0, height);
    const int xBegin = clampRange(visibleTiles.origin.x - static_cast<float>(tilesOverX), 0, width);
    const int xEnd =
        clampRange(visibleTiles.origin.x + visibleTiles.size.width + static_cast<float>(tilesOverX), 0, width);
    // The quads are in cell order: each row in view is one run of them,
    // found by its first cell, so the walk visits tiles, not cells.
    const auto cellsBegin = _quadCells.begin();
    const auto below = [](uint32_t cell, int64_t value) { return static_cast<int64_t>(cell) < value; };
    int64_t lastKey = std::numeric_limits<int64_t>::min();
    auto group = _indicesVertexZNumber.end();
    for (int y = yBegin; y < yEnd && xBegin < xEnd; ++y) {
        const int64_t rowStart = static_cast<int64_t>(y) * width;
        const int64_t first = rowStart + xBegin, end = rowStart + xEnd;
        // Rows only go up from here, so once a row starts past the last tile, no later row can
        // hold one.
        if (_quadCells.empty() || first > static_cast<int64_t>(_quadCells.back())) break;
        // With width 100, row 3 and columns 10 to 20, the run is cells 310 to 319. For a list of
        // 5, 312, 315, 330 the search lands on 312, takes 315 too, and stops at 330.
        for (auto it = std::lower_bound(cellsBegin, _quadCells.end(), first, below);
             it != _quadCells.end() && static_cast<int64_t>(*it) < end; ++it) {
            // The place in the list is the place in the vertex buffers, because updateVertexBuffer
            // wrote the quads in this same order.
            const int quadIndex = static_cast<int>(it - cellsBegin);
            const int x = static_cast<int>(static_cast<int64_t>(*it) - rowStart);
            const int z = getVertexZForPos(Vec2(static_cast<float>(x), static_cast<float>(y)));
            const int chunk = quadIndex / kQuadsPerChunk;
            const int64_t key = fast_tmx_layer::groupKey(z, chunk);
            if (key != lastKey) {
                group = _indicesVertexZNumber.find(key);
                lastKey = key;
            }
            if (group == _indicesVertexZNumber.end()) continue;
            const int n = group->second++;
            if (n < 0 || static_cast<size_t>(n) * 6 + 6 > _indices.size()) continue;
            // Indices count from the start of the chunk, not of the layer. Quad 5 of a chunk has
            // base 20 and gets 20, 21, 22 and 23, 22, 21: two triangles that share the edge
            // between vertices 21 and 22.
            const auto base = static_cast<unsigned short>((quadIndex - chunk * kQuadsPerChunk) * 4);
            unsigned short* six = &_indices[static_cast<size_t>(n) * 6];
            six[0] = base;
            six[1] = static_cast<unsigned short>(base + 1);
            six[2] = static_cast<unsigned short>(base + 2);
            six[3] = static_cast<unsigned short>(base + 3);
            six[4] = static_cast<unsigned short>(base + 2);
            six[5] = static_cast<unsigned short>(base + 1);
        }
    }
    // Turns write positions back into counts: a group with offset 5 that took three quads stands
    // at 8, and 8 - 5 leaves 3. Groups that took none are dropped, so updatePrimitives does not
    // visit them.
    for (const auto& entry : _indicesVertexZOffsets) {
        auto it = _indicesVertexZNumber.find(entry.first);
        if (it == _indicesVertexZNumber.end()) continue;
        it->second -= entry.second;
        if (it->second == 0) _indicesVertexZNumber.erase(it);
    }
}

// Uploads the whole index array, including stretches the last cull did not write; the start and
// count set in updatePrimitives keep those from being drawn. With 1000 indices, room grows from
// 384 to 1536.
void TMXLayer::updateIndexBuffer() {
    if (_indices.empty()) return;
    if (!_indexBuffer || _indexBuffer->getIndexNumber() < static_cast<int>(_indices.size())) {
        // Sized by the tiles, to the next power of two so that tiles set
        // one by one do not make a buffer each; the primitives name the
        // buffer they draw from and are made again over the new one.
        int room = 384;
        while (room < static_cast<int>(_indices.size())) room *= 2;
        IndexBuffer* buffer = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, room, GL_STATIC_DRAW);
        if (!buffer) return;
        buffer->retain();
        CC_SAFE_RELEASE(_indexBuffer);
        _indexBuffer = buffer;
        for (auto& entry : _primitives) CC_SAFE_RELEASE(entry.second);
        _primitives.clear();
    }
    _indexBuffer->updateIndices(_indices.data(), static_cast<int>(_indices.size()), 0);
}

// Points one primitive per group at the part of the index buffer its quads in view fill. A
// primitive is made the first time its group is seen and reused afterwards with a new range.
void TMXLayer::updatePrimitives() {
    // Groups with nothing in view draw nothing: their old ranges may name
    // quads that a rebuild has moved.
    for (auto& entry : _primitives) entry.second->setCount(0);
    if (!_indexBuffer) return;
    for (const auto& entry : _indicesVertexZNumber) {
        const int chunk = fast_tmx_layer::chunkOfKey(entry.first);
        if (chunk >= static_cast<int>(_chunks.size())) continue;
        auto offset = _indicesVertexZOffsets.find(entry.first);
        if (offset == _indicesVertexZOffsets.end()) continue;
        auto it = _primitives.find(entry.first);
        Primitive* primitive = nullptr;
        if (it == _primitives.end()) {
            primitive = Primitive::create(_chunks[static_cast<size_t>(chunk)].data, _indexBuffer, GL_TRIANGLES);
            if (!primitive) continue;
            primitive->retain();
            _primitives.emplace(entry.first, primitive);
        } else {
            primitive = it->second;
        }
        // Six indices per quad: offset 5 with three quads in view gives start 30 and count 18.
        primitive->setCount(entry.second * 6);
        primitive->setStart(offset->second * 6);
    }
}

// Reflects the last cull, so tiles changed since then do not show here until the next draw.
int TMXLayer::getVisibleQuadCount() const {
    int total = 0;
    for (const auto& entry : _indicesVertexZNumber) total += entry.second;
    return total;
}

void TMXLayer::draw(Renderer* renderer, const Mat4& /*transform*/, uint32_t flags) {
    if (!renderer) return;
    // Comes before the test below because a rebuild raises _dirty, which forces the cull to run
    // over the moved quads.
    updateTotalQuads();
    Camera* camera = Camera::getVisitingCamera();
    // The cull result is stored once for the layer, not per camera. Any camera but the default one
    // therefore culls again on each visit, and the default one when its view projection has
    // changed.
    const bool viewChanged = camera && (camera != Camera::getDefaultCamera() || camera->isViewProjectionUpdated());
    if (flags != 0 || _dirty || viewChanged) {
        // The cells in view, by the rule every node's rectangle is judged
        // by; all of them where it cannot tell. Its commands are ordered by
        // their vertex depth, not the layer's: no clip narrows them.
        Rect view;
        if (!CullView::shownIn(_modelViewTransform, getWorldToNodeTransform(), std::numeric_limits<float>::quiet_NaN(),
                               &view))
            view = Rect(-1e7f, -1e7f, 2e7f, 2e7f);
        updateTiles(view);
        updateIndexBuffer();
        updatePrimitives();
        _dirty = false;
    }
    if (!_texture) return;
    const BlendFunc blend =
        _texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    size_t used = 0;
    for (const auto& entry : _primitives) {
        Primitive* primitive = entry.second;
        if (primitive->getCount() <= 0) continue;
        // The commands belong to the layer and are reused from frame to frame. They are held by
        // pointer, so growing the vector does not move a command already given to the renderer in
        // this same loop.
        if (used >= _renderCommands.size()) _renderCommands.push_back(std::make_unique<PrimitiveCommand>());
        PrimitiveCommand* command = _renderCommands[used++].get();
        command->init(static_cast<float>(fast_tmx_layer::vertexZOfKey(entry.first)), _texture->getName(),
                      getGLProgramState(), blend, primitive, _modelViewTransform, flags);
        renderer->addCommand(command);
    }
}

// Returns 0 for a position outside the layer and for an empty cell.
uint32_t TMXLayer::getTileGIDAt(const Vec2& pos, TMXTileFlags* flags) {
    const int64_t index = cellIndex(pos, "reading the tile at");
    uint32_t value = 0;
    if (index >= 0) {
        value = _tiles ? _tiles[index] : 0;
        // A cell handed out as a sprite keeps its value beside the sprite.
        if (value == 0) {
            auto it = _spriteContainer.find(static_cast<int>(index));
            if (it != _spriteContainer.end()) value = it->second.second;
        }
    }
    return gidOfValue(value, flags);
}

// The way to change a cell that keeps the tile budget right. Filling an empty cell takes one unit,
// emptying a filled one returns it, and replacing one tile by another leaves it alone. If the
// cells cannot be written or the budget refuses, the cell stays as it was.
void TMXLayer::setFlaggedTile(int index, uint32_t value) {
    if (index < 0 || static_cast<uint32_t>(index) >= _tileCount) return;
    const uint32_t old = _tiles ? _tiles[index] : 0;
    if (old == value) return;
    // The cells are checked before the charge, so no unit is taken for a tile that could not be
    // stored.
    if (old == 0 && (!writableCells() || !chargeTile())) return;
    if (value == 0) _charge.remove(1);
    writeCell(index, value);
}

// Writes a cell without touching the budget, which is up to the caller. writableCells runs before
// _tiles is read, as the array may still be null at that point. An unchanged value raises no flags
// and costs no rebuild.
void TMXLayer::writeCell(int index, uint32_t value) {
    if (index < 0 || static_cast<uint32_t>(index) >= _tileCount || !writableCells() || _tiles[index] == value) return;
    _tiles[index] = value;
    _quadsDirty = true;
    _dirty = true;
}

// Moves the tile out of the quads into a child sprite; asking again for the same cell returns the
// same sprite. Returns null for an empty cell or one outside the layer. The sprite belongs to the
// layer as its child, and _spriteContainer holds a bare pointer to it.
Sprite* TMXLayer::getTileAt(const Vec2& pos) {
    const uint32_t gid = getTileGIDAt(pos);
    if (gid == 0 || !_tileSet || !_texture) return nullptr;
    const int index = static_cast<int>(cellIndex(pos, "reading the tile at"));
    auto it = _spriteContainer.find(index);
    if (it != _spriteContainer.end()) return it->second.first;
    const Rect rect = tileRectForGID(gid, fast_tmx_layer::contentScale());
    Sprite* tile = Sprite::createWithTexture(_texture, rect);
    if (!tile) return nullptr;
    tile->setAnchorPoint(Vec2::ZERO);
    tile->setPosition(getPositionAt(pos));
    tile->setPositionZ(static_cast<float>(getVertexZForPos(pos)));
    tile->setOpacity(getOpacity());
    // removeChild finds the container entry through this tag, so a sprite whose tag is changed
    // would no longer be matched to its cell.
    tile->setTag(index);
    Node::addChild(tile, index, index);
    _spriteContainer.emplace(index, std::make_pair(tile, gid));
    // The tile lives on as the sprite, and keeps its share of the budget.
    writeCell(index, 0);
    return tile;
}

// A tile is held either by its cell or by a sprite. For a sprite the cell is already 0 and
// setFlaggedTile does nothing, and removeChild returns the unit; for a plain tile it is the other
// way round. The budget thus drops by one in both cases.
void TMXLayer::removeTileAt(const Vec2& pos) {
    if (getTileGIDAt(pos) == 0) return;
    const int index = static_cast<int>(cellIndex(pos, "removing the tile at"));
    setFlaggedTile(index, 0);
    auto it = _spriteContainer.find(index);
    if (it != _spriteContainer.end()) removeChild(it->second.first, true);
}

// Other children may carry a tag equal to some cell index, so the pointer is compared as well
// before the entry is dropped. The entry goes first, as the node may be destroyed by the base
// call.
void TMXLayer::removeChild(Node* node, bool cleanup) {
    if (!node) return;
    auto it = _spriteContainer.find(node->getTag());
    if (it != _spriteContainer.end() && it->second.first == node) {
        _spriteContainer.erase(it);
        _charge.remove(1);
    }
    Node::removeChild(node, cleanup);
}

void TMXLayer::removeAllChildrenWithCleanup(bool cleanup) {
    // The container's pointers would outlive the sprites it names.
    _charge.remove(static_cast<uint32_t>(_spriteContainer.size()));
    _spriteContainer.clear();
    Node::removeAllChildrenWithCleanup(cleanup);
}

void TMXLayer::setTileGID(int gid, const Vec2& pos) { setTileGID(gid, pos, static_cast<TMXTileFlags>(0)); }

// Replaces the tile at a cell, in whichever form it exists. A gid of 0 removes it, an unchanged
// gid and flags do nothing, and a position outside the layer is ignored. A tile handed out as a
// sprite is changed on the sprite, with its cell left at 0, so no quads are rebuilt; otherwise the
// cell is written.
void TMXLayer::setTileGID(int gid, const Vec2& pos, TMXTileFlags flags) {
    const int64_t index64 = cellIndex(pos, "setting the tile at");
    if (index64 < 0 || !_tileSet) return;
    TMXTileFlags currentFlags;
    const uint32_t currentGID = getTileGIDAt(pos, &currentFlags);
    const auto ugid = static_cast<uint32_t>(gid);
    if (currentGID == ugid && currentFlags == flags) return;
    if (ugid == 0) {
        removeTileAt(pos);
        return;
    }
    const int index = static_cast<int>(index64);
    const uint32_t value = ugid | flags;
    auto it = _spriteContainer.find(index);
    if (currentGID != 0 && it != _spriteContainer.end()) {
        Sprite* sprite = it->second.first;
        const Rect rect = tileRectForGID(ugid, fast_tmx_layer::contentScale());
        sprite->setTextureRect(rect, false, rect.size);
        reorderChild(sprite, index);
        if (flags) setupTileSprite(sprite, pos, value);
        // The cell itself reads 0 while the sprite exists, so getTileGIDAt answers from this copy,
        // flags included; it has to follow each change.
        it->second.second = value;
    } else {
        setFlaggedTile(index, value);
    }
}

// The gid passed here still carries the flip flags in its high bits, which the shared helper needs
// to orient the sprite.
void TMXLayer::setupTileSprite(Sprite* sprite, const Vec2& pos, uint32_t gid) {
    if (!sprite) return;
    tmxOrientTileSprite(sprite, getPositionAt(pos), static_cast<float>(getVertexZForPos(pos)), getOpacity(), gid);
}

}  // namespace experimental
}  // namespace cairn
