#pragma once
// One layer of a TMX map drawn as a sprite batch: every shown cell is one
// quad of the batch's atlas, written through one reusable sprite. A child
// sprite exists only for cells a caller asked for with getTileAt.
//
// Atlas order: the quad at atlas index i carries the order value
// _atlasIndexArray[i]; values increase with i, so a cell's quad is found by
// binary search of atlasOrderForPos. Cells whose GID lies below the
// tileset's first GID have no quad.
//
// Cell operations take (column, row), row 0 at the top, and use the
// integer parts. Outside the layer, or past the cells the layer holds (a
// layer grown by setLayerSize, or after releaseMap), reads give 0 or null
// and writes do nothing, with a log line.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/Value.h"
#include "scene2d/SpriteBatchNode.h"
#include "tilemaps/TMXLayerCells.h"
#include "tilemaps/TMXMapInfo.h"

namespace cairn {

class Sprite;

// Places and turns a cell's sprite by the flip bits of its value; both
// layer kinds use it.
void tmxOrientTileSprite(Sprite* sprite, const Vec2& position, float positionZ, uint8_t opacity, uint32_t gid);

class TMXLayer : public SpriteBatchNode, public TMXLayerCells {
public:
    static TMXLayer* create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    TMXLayer() : TMXLayerCells("TMXLayer") {}

    bool initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    // Fills the atlas from the cells; run once after creation.
    void setupTiles();
    // Frees the cells and the atlas order; the quads stay and still draw.
    void releaseMap();

    Vec2 getPositionAt(const Vec2& tileCoordinate);
    uint32_t getTileGIDAt(const Vec2& tileCoordinate, TMXTileFlags* flags = nullptr);
    Sprite* getTileAt(const Vec2& tileCoordinate);
    void setTileGID(uint32_t gid, const Vec2& tileCoordinate);
    void setTileGID(uint32_t gid, const Vec2& tileCoordinate, TMXTileFlags flags);
    void removeTileAt(const Vec2& tileCoordinate);
    void setupTileSprite(Sprite* sprite, const Vec2& pos, uint32_t gid);

    // Takes over `tiles` (malloc'ed, `count` cells) without touching the
    // quads; the array it replaces is freed.
    void setTiles(uint32_t* tiles, uint32_t count);
    // The cell array, made (all empty) for a layer that holds no tile yet;
    // null without cells.
    uint32_t* getTiles() { return writableCells(); }
    uint32_t getTileCount() const { return _tileCount; }

    const std::vector<intptr_t>& getAtlasOrder() const { return _atlasIndexArray; }

    std::string getDescription() const override;
    // Sends only the quads of the cells in view (and of the tile sprites
    // handed out, wherever they were moved) when the cells can be culled:
    // an orthogonal layer without vertex z, under the scene's default
    // camera. Otherwise the whole atlas, as a batch does.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using SpriteBatchNode::addChild;
    // Children come only from getTileAt.
    void addChild(Node* child, int zOrder, int tag) override;
    void removeChild(Node* child, bool cleanup) override;

protected:
    ~TMXLayer() override;

    Vec2 getPositionForIsoAt(const Vec2& pos);
    Vec2 getPositionForOrthoAt(const Vec2& pos);
    Vec2 getPositionForHexAt(const Vec2& pos);
    Vec2 getPositionForStaggeredAt(const Vec2& pos);
    int getVertexZForPos(const Vec2& pos);
    void parseInternalProperties();
    // A quad for every shown cell, in atlas order.
    void appendTiles();
    Sprite* appendTileForGID(uint32_t gid, const Vec2& pos);
    Sprite* insertTileForGID(uint32_t gid, const Vec2& pos);
    void updateTileForGID(uint32_t gid, const Vec2& pos);
    Sprite* reusedTileWithRect(const Rect& rect);
    intptr_t atlasOrderForPos(const Vec2& pos) const;
    // The atlas index holding `order`, or -1 when no quad carries it.
    ssize_t atlasIndexForExistantZ(intptr_t order) const;
    ssize_t atlasIndexForNewZ(intptr_t order) const;
    void shiftChildAtlasIndices(ssize_t from, int by);
    // Fills _quadRuns with the atlas runs of the cells in `view` (node
    // space) and of the tile sprites; false when the layer cannot be culled.
    bool cullQuads(const Rect& view);

    unsigned char _opacity = 0;
    Sprite* _reusedTile = nullptr;
    std::vector<intptr_t> _atlasIndexArray;
    float _contentScaleFactor = 1.0f;
    std::vector<std::pair<int64_t, int64_t>> _quadRuns;
};

}  // namespace cairn
