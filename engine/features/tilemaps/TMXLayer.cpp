/*
 * Draws one TMX layer as a sprite batch: its tiles are quads in one texture atlas, and a tile gets
 * a Sprite of its own only when getTileAt takes it out. The cells in _tiles, the atlas quads and
 * _atlasIndexArray move together; entry i of that array is the order value of quad i. Lookups and
 * culling bisect the array, so it has to be ascending. initWithTilesetInfo comes first and
 * setupTiles then makes the quads; later edits must keep cells, quads, order values, child indices
 * and the tile budget in step.
 */
#include "tilemaps/TMXLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "base/Log.h"
#include "base/MathBase.h"
#include "director/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "scene2d/Camera.h"
#include "scene2d/Sprite.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(TMXLayer, "a sprite batch: draws its tiles' and its sprites' quads in its own draw");

namespace tmx_layer {

// Installs the alpha-test program with the layer's threshold.
GLProgram* alphaTestProgram(float alpha) {
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST);
    if (!program) return nullptr;
    const GLint location = program->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE);
    // The program has to be current before the threshold is set, because GL writes a uniform to
    // the program in use.
    program->use();
    program->setUniformLocationWith1f(location, alpha);
    return program;
}

}  // namespace tmx_layer

TMXLayer* TMXLayer::create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    auto* layer = new (std::nothrow) TMXLayer();
    if (layer && layer->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

TMXLayer::~TMXLayer() { CC_SAFE_RELEASE(_reusedTile); }

bool TMXLayer::initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    if (!hasInfos(tilesetInfo, layerInfo, mapInfo)) return false;
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(tilesetInfo->_sourceImage);
    if (!texture) return false;
    // Room for exactly the tiles the layer holds, not for its size: an
    // empty layer costs no quads, and a full one never grows its atlas
    // (each growth holds the old quads and the new, on both sides of GL).
    const uint32_t held = tmxTilesIn(layerInfo->_tiles, layerInfo->_tileCount);
    if (!SpriteBatchNode::initWithTexture(texture, static_cast<ssize_t>(held) + 1)) return false;
    // A batch keeps room for a child sprite per quad; a layer's children
    // are only the tiles a caller takes out with getTileAt.
    _children.shrinkToFit();
    _descendants.shrink_to_fit();

    takeInfos(tilesetInfo, layerInfo, mapInfo);
    _opacity = layerInfo->_opacity;
    _contentScaleFactor = Director::getInstance()->getContentScaleFactor();
    // Written as a negated comparison so that NaN is caught as well as zero and negatives; sizes
    // and positions are divided by this factor from here on.
    if (!(_contentScaleFactor > 0)) _contentScaleFactor = 1;

    const Vec2 offset = layerOffset(layerInfo->_offset);
    setPosition(offset.x / _contentScaleFactor, offset.y / _contentScaleFactor);
    _atlasIndexArray.clear();
    _atlasIndexArray.reserve(held);

    const float tw = _mapTileSize.width, th = _mapTileSize.height;
    const float lw = _layerSize.width, lh = _layerSize.height;
    Size size(lw * tw, lh * th);
    if (_layerOrientation == TMXOrientationHex) {
        const int halfH = tmxTruncToInt(lh * 0.5f), halfW = tmxTruncToInt(lw * 0.5f);
        if (_staggerAxis == TMXStaggerAxis_Y) {
            size.width = static_cast<float>((static_cast<double>(lw) + 0.5) * tw);
            // Two staggered rows together count as one tile height plus one side length, and an
            // odd last row adds a whole tile. With th 32, side 16 and 11 rows this gives 48 * 5 +
            // 32 = 272. The other axis only needs half a tile more for the shifted rows.
            size.height = (th + static_cast<float>(_hexSideLength)) * static_cast<float>(halfH) +
                          th * static_cast<float>(tmxTruncToInt(lh) % 2);
        } else {
            size.height = static_cast<float>((static_cast<double>(lh) + 0.5) * th);
            size.width = (tw + static_cast<float>(_hexSideLength)) * static_cast<float>(halfW) +
                         tw * static_cast<float>(tmxTruncToInt(lw) % 2);
        }
    }
    setContentSize(Size(size.width / _contentScaleFactor, size.height / _contentScaleFactor));
    return true;
}

// Takes ownership of an array that must come from malloc, since it is released with free. Passing
// the current pointer again keeps the array and only changes the count. A null array forces the
// count to 0, so index checks against _tileCount fail for it.
void TMXLayer::setTiles(uint32_t* tiles, uint32_t count) {
    if (tiles != _tiles) std::free(_tiles);
    _tiles = tiles;
    _tileCount = tiles ? count : 0;
}

// Drops the cells and order values but leaves the atlas quads, so the layer still draws. With
// quads left, the array no longer matches their number, which makes cullQuads decline, and
// atlasIndexForExistantZ answers -1 from then on.
void TMXLayer::releaseMap() {
    std::free(_tiles);
    _tiles = nullptr;
    _tileCount = 0;
    _atlasIndexArray.clear();
    _atlasIndexArray.shrink_to_fit();
}

void TMXLayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    if (!_textureAtlas || _textureAtlas->getTotalQuads() == 0) return;
    // Sprites taken out with getTileAt write their moved quads into the atlas here, before the
    // batch command is queued.
    for (Node* child : _children) child->updateTransform();
    Rect view;
    const bool culls = CullView::shownIn(transform, getWorldToNodeTransform(), _globalZOrder, &view) && cullQuads(view);
    // Culling that worked and left no runs means nothing is in view. When culling is not possible,
    // the command gets no runs and covers the whole atlas.
    if (culls && _quadRuns.empty()) return;
    _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas, transform, flags);
    if (culls) _batchCommand.setQuadRuns(&_quadRuns);
    renderer->addCommand(&_batchCommand);
}

// Fills _quadRuns with (first quad, count) pairs covering the view, in ascending order. False
// means the layer cannot be culled this way and must be drawn whole, which differs from true with
// no runs.
bool TMXLayer::cullQuads(const Rect& view) {
    _quadRuns.clear();
    const ssize_t quads = _textureAtlas->getTotalQuads();
    // The row arithmetic below holds only for an orthogonal layer, where the order value is x + y
    // * width, with no vertex z in play and exactly one order value per quad.
    if (_layerOrientation != TMXOrientationOrtho || _useAutomaticVertexZ || _vertexZvalue != 0 || !_tileSet ||
        static_cast<ssize_t>(_atlasIndexArray.size()) != quads)
        return false;
    const int width = tmxTruncToInt(_layerSize.width);
    const int height = tmxTruncToInt(_layerSize.height);
    const float cellW = _mapTileSize.width / _contentScaleFactor;
    const float cellH = _mapTileSize.height / _contentScaleFactor;
    // A tile larger than its cell reaches over its neighbours up and right
    // (turned by the diagonal flag, by its larger side).
    const float reach = std::max(_tileSet->_tileSize.width, _tileSet->_tileSize.height) / _contentScaleFactor;
    if (width <= 0 || height <= 0 || !(cellW > 0) || !(cellH > 0) || !std::isfinite(reach)) return false;
    const float minX = view.getMinX(), maxX = view.getMaxX(), minY = view.getMinY(), maxY = view.getMaxY();
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) return false;
    // One cell more on every side: the view's edges are found through an
    // inverse, and a cell a rounding away must still draw.
    const double fx0 = std::floor((minX - reach) / cellW) - 1, fx1 = std::ceil(maxX / cellW) + 1;
    // Row 0 is at the top while y grows upward, so the view's top edge gives the first row. With
    // 10 rows of height 32, a reach of 32 and a view from y 0 to 64, fy0 is floor(9 - 2) - 1 = 6
    // and fy1 is ceil(9 + 1) + 1 = 11, clamped to row 9.
    const double fy0 = std::floor(height - 1 - maxY / cellH) - 1;
    const double fy1 = std::ceil(height - 1 - (minY - reach) / cellH) + 1;
    // Clamps while still in double, because converting a value outside int's range to int is
    // undefined.
    const auto clampTo = [](double v, int hi) { return static_cast<int>(std::min<double>(std::max(v, 0.0), hi)); };
    const int x0 = clampTo(fx0, width - 1), x1 = clampTo(fx1, width - 1);
    const int y0 = clampTo(fy0, height - 1), y1 = clampTo(fy1, height - 1);
    // Adds the quads [first, end), joining them to the last run when they touch or overlap it: run
    // (1, 2) followed by [3, 5) becomes (1, 4). It looks at the last run only, so callers must add
    // in ascending order of first.
    const auto addRun = [this](int64_t first, int64_t end) {
        if (end <= first) return;
        if (!_quadRuns.empty() && _quadRuns.back().first + _quadRuns.back().second >= first) {
            auto& last = _quadRuns.back();
            last.second = std::max(last.first + last.second, end) - last.first;
            return;
        }
        _quadRuns.emplace_back(first, end - first);
    };
    // Tested on the unclamped bounds: clamping would pull a view that lies wholly beside the layer
    // onto its edge column or row and draw that.
    if (fx1 >= 0 && fx0 <= width - 1 && fy1 >= 0 && fy0 <= height - 1) {
        const auto begin = _atlasIndexArray.begin();
        for (int y = y0; y <= y1; ++y) {
            const intptr_t rowOrder = static_cast<intptr_t>(y) * width;
            // Empty cells have no quad, so columns have to be searched for by order value. With
            // width 10, row 2 and columns 3 to 5 the orders sought are 23 to 25; in an array of 4,
            // 23, 25, 31 that finds first 1 and end 3, a run of two quads.
            const int64_t first = std::lower_bound(begin, _atlasIndexArray.end(), rowOrder + x0) - begin;
            const int64_t end = std::upper_bound(begin + first, _atlasIndexArray.end(), rowOrder + x1) - begin;
            addRun(first, end);
        }
    }
    // Tile sprites draw wherever a script put them; their quads keep their
    // place in the atlas order.
    const std::vector<Sprite*>& tiles = getDescendants();
    if (!tiles.empty()) {
        // The sprites' quads are merged into the row runs in ascending order, which addRun needs.
        // Row run (2, 3) with sprite quads 1, 4 and 9 gives (1, 4) and (9, 1): 1 touches the run,
        // 4 is already inside it and 9 stands alone.
        std::vector<std::pair<int64_t, int64_t>> runs;
        runs.swap(_quadRuns);
        std::vector<int64_t> indices;
        indices.reserve(tiles.size());
        for (Sprite* tile : tiles) {
            const int64_t i = tile->getAtlasIndex();
            if (i >= 0 && i < quads) indices.push_back(i);
        }
        std::sort(indices.begin(), indices.end());
        size_t next = 0;
        for (const auto& run : runs) {
            for (; next < indices.size() && indices[next] < run.first; ++next) addRun(indices[next], indices[next] + 1);
            addRun(run.first, run.first + run.second);
        }
        for (; next < indices.size(); ++next) addRun(indices[next], indices[next] + 1);
    }
    return true;
}

std::string TMXLayer::getDescription() const {
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), "<TMXLayer | tag = %d, size = %d,%d>", _tag,
                  tmxTruncToInt(_mapTileSize.width), tmxTruncToInt(_mapTileSize.height));
    return buffer;
}

void TMXLayer::setupTiles() {
    // The layer's tiles are its quads. Each shown cell makes one more (a
    // script may set a layer up twice), and a cell that makes none gives
    // its share of the budget back.
    if (prepareTileset(_textureAtlas ? _textureAtlas->getTexture() : nullptr)) {
        parseInternalProperties();
        // The charge is taken for the most quads the pass can add, before any is made, and is
        // settled on the real number afterwards. With 100 quads present and 40 held cells it asks
        // for 140; if 35 of them yield quads, the last call leaves 135.
        if (chargeTo(static_cast<uint32_t>(_atlasIndexArray.size()) + heldCells())) appendTiles();
    }
    chargeTo(static_cast<uint32_t>(_atlasIndexArray.size()));
}

// Visits cells in the order they are drawn, so that appending to a layer without quads leaves
// _atlasIndexArray ascending. This walk and atlasOrderForPos must describe the same order, or
// later lookups miss.
void TMXLayer::appendTiles() {
    const int width = tmxTruncToInt(_layerSize.width);
    const bool hexX = _layerOrientation == TMXOrientationHex && _staggerAxis == TMXStaggerAxis_X;
    for (int y = 0; static_cast<float>(y) < _layerSize.height; ++y) {
        for (int x = 0; static_cast<float>(x) < _layerSize.width; ++x) {
            int newX = x;
            // Columns staggered along x are drawn in two passes per row, one for each parity. With
            // width 5, the odd index visits 0, 2, 4, 1, 3 and the other visits 1, 3, 0, 2, 4.
            if (hexX) {
                if (_staggerIndex == TMXStaggerIndex_Odd) {
                    newX = static_cast<float>(x) < _layerSize.width / 2
                               ? x * 2
                               : tmxTruncToInt((static_cast<float>(x) - std::ceil(_layerSize.width / 2)) * 2 + 1);
                } else {
                    newX = x < width / 2 ? x * 2 + 1 : (x - width / 2) * 2;
                }
            }
            // Computed in 64 bits so that a large layer cannot overflow int. Cells past the
            // array's end, as in a layer whose size was raised, are skipped.
            const int64_t index = static_cast<int64_t>(newX) + static_cast<int64_t>(width) * y;
            if (index < 0 || index >= static_cast<int64_t>(_tileCount) || !_tiles) continue;
            const uint32_t gid = _tiles[index];
            if (gid != 0) appendTileForGID(gid, Vec2(static_cast<float>(newX), static_cast<float>(y)));
        }
    }
}

void TMXLayer::parseInternalProperties() {
    float alpha = 0;
    if (!readVertexZProperty(&alpha)) return;
    if (GLProgram* program = tmx_layer::alphaTestProgram(alpha))
        setGLProgramState(GLProgramState::getOrCreateWithGLProgram(program));
}

// Answers one shared sprite that serves as a brush for writing quads. The next call changes it, so
// a caller must be done with it by then. The layer holds its own reference, released in the
// destructor.
Sprite* TMXLayer::reusedTileWithRect(const Rect& rect) {
    if (!_textureAtlas) return nullptr;
    if (!_reusedTile) {
        _reusedTile = Sprite::createWithTexture(_textureAtlas->getTexture(), rect);
        if (!_reusedTile) return nullptr;
        _reusedTile->setBatchNode(this);
        _reusedTile->retain();
    } else {
        _reusedTile->setBatchNode(nullptr);
        _reusedTile->setTextureRect(rect, false, rect.size);
        _reusedTile->setBatchNode(this);
    }
    return _reusedTile;
}

// Sets each property afresh, including zero rotation and no flips, because the reused sprite still
// carries the state of the tile before it.
void tmxOrientTileSprite(Sprite* sprite, const Vec2& position, float positionZ, uint8_t opacity, uint32_t gid) {
    sprite->setPosition(position);
    sprite->setPositionZ(positionZ);
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setOpacity(opacity);
    sprite->setFlippedX(false);
    sprite->setFlippedY(false);
    sprite->setRotation(0.0f);
    if (gid & kTMXTileDiagonalFlag) {
        sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
        // A diagonal tile is turned about its centre, and a quarter turn swaps its sides, so the
        // centre is offset by half the height in x and half the width in y. A 32 x 48 tile covers
        // 48 x 32 once turned and is centred at (+24, +16), which keeps its lower left corner on
        // the cell's.
        sprite->setPosition(position.x + sprite->getContentSize().height / 2,
                            position.y + sprite->getContentSize().width / 2);
        const uint32_t flag = gid & (kTMXTileHorizontalFlag | kTMXTileVerticalFlag);
        if (flag == kTMXTileHorizontalFlag) {
            sprite->setRotation(90.0f);
        } else if (flag == kTMXTileVerticalFlag) {
            sprite->setRotation(270.0f);
        } else if (flag == (kTMXTileVerticalFlag | kTMXTileHorizontalFlag)) {
            sprite->setRotation(90.0f);
            sprite->setFlippedX(true);
        } else {
            sprite->setRotation(270.0f);
            sprite->setFlippedX(true);
        }
    } else {
        if (gid & kTMXTileHorizontalFlag) sprite->setFlippedX(true);
        if (gid & kTMXTileVerticalFlag) sprite->setFlippedY(true);
    }
}

void TMXLayer::setupTileSprite(Sprite* sprite, const Vec2& pos, uint32_t gid) {
    if (!sprite) return;
    tmxOrientTileSprite(sprite, getPositionAt(pos), static_cast<float>(getVertexZForPos(pos)), _opacity, gid);
}

Sprite* TMXLayer::appendTileForGID(uint32_t gid, const Vec2& pos) {
    // A GID below the tileset's first one belongs to another tileset and gets no quad here, though
    // the cell keeps its value.
    if (gid == 0 || static_cast<int>(gid & kTMXFlippedMask) < _tileSet->_firstGid) return nullptr;
    const Rect rect = tileRectForGID(gid, _contentScaleFactor);
    const intptr_t order = atlasOrderForPos(pos);
    Sprite* tile = reusedTileWithRect(rect);
    if (!tile) return nullptr;
    setupTileSprite(tile, pos, gid);
    const auto index = static_cast<ssize_t>(_atlasIndexArray.size());
    if (!insertQuadFromSprite(tile, index)) return nullptr;
    // Recorded only once the quad exists, so a failed insert leaves the array and the atlas
    // equally long.
    _atlasIndexArray.push_back(order);
    return tile;
}

// Puts a quad into the middle of the atlas for a cell that has none. The cell is written last, and
// the budget charge is given back if the atlas refuses the quad, so a failure leaves the cell as
// it was.
Sprite* TMXLayer::insertTileForGID(uint32_t gid, const Vec2& pos) {
    if (gid == 0 || static_cast<int>(gid & kTMXFlippedMask) < _tileSet->_firstGid) return nullptr;
    const int64_t z = cellIndex(pos, "inserting a tile at");
    if (z < 0 || !writableCells()) return nullptr;
    const Rect rect = tileRectForGID(gid, _contentScaleFactor);
    Sprite* tile = reusedTileWithRect(rect);
    if (!tile || !chargeTile()) return nullptr;
    setupTileSprite(tile, pos, gid);
    const intptr_t order = atlasOrderForPos(pos);
    const ssize_t indexForZ = atlasIndexForNewZ(order);
    if (!insertQuadFromSprite(tile, indexForZ)) {
        _charge.remove(1);
        return nullptr;
    }
    _atlasIndexArray.insert(_atlasIndexArray.begin() + indexForZ, order);
    // Children at and after the new quad moved up by one.
    shiftChildAtlasIndices(indexForZ, 1);
    _tiles[z] = gid;
    return tile;
}

// Rewrites a cell's quad in place: the shared sprite takes the quad's atlas index, and
// updateTransform on the dirty sprite writes it there. No quad is added or moved, so order values,
// child indices and the budget stay as they are.
void TMXLayer::updateTileForGID(uint32_t gid, const Vec2& pos) {
    const int64_t z = cellIndex(pos, "updating a tile at");
    if (z < 0) return;
    const ssize_t atlasIndex = atlasIndexForExistantZ(atlasOrderForPos(pos));
    if (atlasIndex < 0) {
        // The cell had no quad (its old GID belonged to another tileset).
        _tiles[z] = 0;
        insertTileForGID(gid, pos);
        return;
    }
    const Rect rect = tileRectForGID(gid, _contentScaleFactor);
    Sprite* tile = reusedTileWithRect(rect);
    if (!tile) return;
    setupTileSprite(tile, pos, gid);
    tile->setAtlasIndex(atlasIndex);
    tile->setDirty(true);
    tile->updateTransform();
    _tiles[z] = gid;
}

// Gives the cell's rank in drawing order. It equals the cell index except when columns are
// staggered: with width 5 and the odd index, x = 3 in row 0 gives 1.5 + 3, cut to 4, because the
// even columns 0, 2 and 4 come first.
intptr_t TMXLayer::atlasOrderForPos(const Vec2& pos) const {
    const float width = _layerSize.width;
    const int x = tmxTruncToInt(pos.x);
    if (_layerOrientation == TMXOrientationHex && _staggerAxis == TMXStaggerAxis_X) {
        float order;
        if (_staggerIndex == TMXStaggerIndex_Odd)
            order = x % 2 == 0 ? pos.x / 2 + pos.y * width : pos.x / 2 + std::ceil(width / 2) + pos.y * width;
        else
            order = x % 2 == 1 ? pos.x / 2 + pos.y * width : pos.x / 2 + std::floor(width / 2) + pos.y * width;
        return tmxTruncToInt(order);
    }
    return tmxTruncToInt(pos.x + pos.y * width);
}

// Answers -1 when the cell has no quad, which is normal for a cell holding another tileset's GID,
// so callers must test for it before indexing.
ssize_t TMXLayer::atlasIndexForExistantZ(intptr_t order) const {
    auto it = std::lower_bound(_atlasIndexArray.begin(), _atlasIndexArray.end(), order);
    if (it == _atlasIndexArray.end() || *it != order) return -1;
    const auto index = static_cast<ssize_t>(it - _atlasIndexArray.begin());
    if (!_textureAtlas || index >= _textureAtlas->getTotalQuads()) return -1;
    return index;
}

ssize_t TMXLayer::atlasIndexForNewZ(intptr_t order) const {
    auto it = std::upper_bound(_atlasIndexArray.begin(), _atlasIndexArray.end(), order);
    return static_cast<ssize_t>(it - _atlasIndexArray.begin());
}

uint32_t TMXLayer::getTileGIDAt(const Vec2& pos, TMXTileFlags* flags) {
    return gidOfValue(cellValue(pos, "reading the tile at"), flags);
}

Sprite* TMXLayer::getTileAt(const Vec2& pos) {
    const uint32_t gid = getTileGIDAt(pos);
    if (gid == 0 || !_tileSet || !_textureAtlas) return nullptr;
    const int z = static_cast<int>(cellIndex(pos, "reading the tile at"));
    // The sprite's tag is its cell index. Asking for the same cell again therefore returns the
    // same sprite, and setTileGID and removeTileAt find it the same way.
    if (auto* tile = dynamic_cast<Sprite*>(getChildByTag(z))) return tile;
    const ssize_t atlasIndex = atlasIndexForExistantZ(atlasOrderForPos(pos));
    if (atlasIndex < 0) {
        log("TMXLayer: the tile at (%g, %g) of layer '%s' has no quad", static_cast<double>(pos.x),
            static_cast<double>(pos.y), _layerName.c_str());
        return nullptr;
    }
    const Rect rect = tileRectForGID(gid, _contentScaleFactor);
    Sprite* tile = Sprite::createWithTexture(getTexture(), rect);
    if (!tile) return nullptr;
    tile->setBatchNode(this);
    tile->setPosition(getPositionAt(pos));
    tile->setPositionZ(static_cast<float>(getVertexZForPos(pos)));
    tile->setAnchorPoint(Vec2::ZERO);
    tile->setOpacity(_opacity);
    // The new sprite takes over the quad the cell already has. Nothing is inserted, so neither the
    // order values nor the budget change.
    addSpriteWithoutQuad(tile, static_cast<int>(atlasIndex), z);
    return tile;
}

void TMXLayer::setTileGID(uint32_t gid, const Vec2& pos) { setTileGID(gid, pos, static_cast<TMXTileFlags>(0)); }

void TMXLayer::setTileGID(uint32_t gid, const Vec2& pos, TMXTileFlags flags) {
    const int64_t z = cellIndex(pos, "setting the tile at");
    if (z < 0 || !_tileSet) return;
    TMXTileFlags currentFlags;
    const uint32_t currentGID = getTileGIDAt(pos, &currentFlags);
    if (currentGID == gid && currentFlags == flags) return;
    // A cell stores the GID and its flip flags in one value, while the comparisons above use the
    // two parts separately.
    const uint32_t value = gid | flags;
    if (gid == 0) {
        removeTileAt(pos);
    } else if (currentGID == 0) {
        insertTileForGID(value, pos);
    } else if (auto* sprite = dynamic_cast<Sprite*>(getChildByTag(static_cast<int>(z)))) {
        // A tile that has been taken out is changed through its sprite, so the sprite a caller may
        // hold goes on standing for this cell.
        const Rect rect = tileRectForGID(gid, _contentScaleFactor);
        sprite->setTextureRect(rect, false, rect.size);
        if (flags) setupTileSprite(sprite, pos, value);
        _tiles[z] = value;
    } else {
        updateTileForGID(value, pos);
    }
}

// Keeps the sprites pointing at their own quads after one is inserted or removed before them.
// Removing quad 4, for example, calls this with from 4 and by -1, and a sprite at 5 becomes 4.
void TMXLayer::shiftChildAtlasIndices(ssize_t from, int by) {
    for (Node* child : _children) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (sprite && sprite->getAtlasIndex() >= from) sprite->setAtlasIndex(sprite->getAtlasIndex() + by);
    }
}

void TMXLayer::removeTileAt(const Vec2& pos) {
    if (getTileGIDAt(pos) == 0) return;
    const int64_t z = cellIndex(pos, "removing the tile at");
    if (z < 0) return;
    const ssize_t atlasIndex = atlasIndexForExistantZ(atlasOrderForPos(pos));
    _tiles[z] = 0;
    // A cell without a quad was never charged to the budget, so it gives nothing back.
    if (atlasIndex < 0) return;
    _atlasIndexArray.erase(_atlasIndexArray.begin() + atlasIndex);
    _charge.remove(1);
    if (auto* sprite = dynamic_cast<Sprite*>(getChildByTag(static_cast<int>(z)))) {
        // Calls the base directly: this class's own removeChild would erase a second order value
        // and return a second charge. The quad of a sprite is left to the base, while a bare quad
        // is removed below.
        SpriteBatchNode::removeChild(sprite, true);
    } else {
        _textureAtlas->removeQuadAtIndex(atlasIndex);
        shiftChildAtlasIndices(atlasIndex, -1);
    }
}

// The layer's children are its tile sprites, made by getTileAt alone.
void TMXLayer::addChild(Node* /*child*/, int /*zOrder*/, int /*tag*/) {}

void TMXLayer::removeChild(Node* node, bool cleanup) {
    auto* sprite = dynamic_cast<Sprite*>(node);
    if (!sprite || !_children.contains(node)) return;
    const ssize_t atlasIndex = sprite->getAtlasIndex();
    // This bookkeeping runs before the base call, while the sprite still has its atlas index and
    // tag; the base may drop the last reference to it.
    if (atlasIndex >= 0 && atlasIndex < static_cast<ssize_t>(_atlasIndexArray.size())) {
        // The tag is the cell; the order value differs from it in staggered
        // hexagonal layers.
        const int cell = sprite->getTag();
        if (_tiles && cell >= 0 && static_cast<uint32_t>(cell) < _tileCount) _tiles[cell] = 0;
        _atlasIndexArray.erase(_atlasIndexArray.begin() + atlasIndex);
        _charge.remove(1);
    }
    SpriteBatchNode::removeChild(sprite, cleanup);
}

// The helpers work in pixels of the map, and the division turns their result into points. An
// unknown orientation puts the tile at the origin.
Vec2 TMXLayer::getPositionAt(const Vec2& pos) {
    Vec2 ret;
    switch (_layerOrientation) {
        case TMXOrientationOrtho:
            ret = getPositionForOrthoAt(pos);
            break;
        case TMXOrientationIso:
            ret = getPositionForIsoAt(pos);
            break;
        case TMXOrientationHex:
            ret = getPositionForHexAt(pos);
            break;
        case TMXOrientationStaggered:
            ret = getPositionForStaggeredAt(pos);
            break;
        default:
            break;
    }
    return Vec2(ret.x / _contentScaleFactor, ret.y / _contentScaleFactor);
}

Vec2 TMXLayer::getPositionForOrthoAt(const Vec2& pos) {
    // Map rows count down from the top, node y counts up: with 10 rows of height 32, row 0 lies at
    // y 288 and row 9 at 0.
    return Vec2(pos.x * _mapTileSize.width, (_layerSize.height - pos.y - 1) * _mapTileSize.height);
}

Vec2 TMXLayer::getPositionForIsoAt(const Vec2& pos) {
    // One step in map x goes half a tile right and down, one step in map y half a tile left and
    // down. In a 4 x 4 layer of 64 x 32 tiles, cell (0, 0) is at (96, 96), (0, 3) at (0, 48) and
    // (3, 3) at (96, 0).
    return Vec2(_mapTileSize.width / 2 * (_layerSize.width + pos.x - pos.y - 1),
                _mapTileSize.height / 2 * ((_layerSize.height * 2 - pos.x - pos.y) - 2));
}

Vec2 TMXLayer::getPositionForHexAt(const Vec2& pos) {
    const float w = _mapTileSize.width, h = _mapTileSize.height, s = static_cast<float>(_hexSideLength);
    const Vec2 offset = _tileSet ? _tileSet->_tileOffset : Vec2::ZERO;
    if (_staggerAxis == TMXStaggerAxis_Y) {
        float diffX = 0;
        if (tmxTruncToInt(pos.y) % 2 == 1) diffX = _staggerIndex == TMXStaggerIndex_Odd ? w / 2 : -w / 2;
        // Rows overlap by the slanted part of the hexagon, so they lie (h + s) / 2 apart: 24 for a
        // height of 32 and a side of 16. The tileset's y offset points down in the map and is
        // therefore subtracted.
        return Vec2(pos.x * w + diffX + offset.x, (_layerSize.height - pos.y - 1) * (h - (h - s) / 2) - offset.y);
    }
    if (_staggerAxis == TMXStaggerAxis_X) {
        float diffY = 0;
        if (tmxTruncToInt(pos.x) % 2 == 1) diffY = _staggerIndex == TMXStaggerIndex_Odd ? -h / 2 : h / 2;
        return Vec2(pos.x * (w - (w - s) / 2) + offset.x, (_layerSize.height - pos.y - 1) * h + diffY - offset.y);
    }
    return Vec2::ZERO;
}

Vec2 TMXLayer::getPositionForStaggeredAt(const Vec2& pos) {
    // Rows lie half a tile height apart, and each odd row is shifted right by half a tile width to
    // fill the gaps between its neighbours.
    const float diffX = tmxTruncToInt(pos.y) % 2 == 1 ? _mapTileSize.width / 2 : 0;
    return Vec2(pos.x * _mapTileSize.width + diffX, (_layerSize.height - pos.y - 1) * _mapTileSize.height / 2);
}

int TMXLayer::getVertexZForPos(const Vec2& pos) { return _useAutomaticVertexZ ? automaticVertexZ(pos) : _vertexZvalue; }

}  // namespace cairn
