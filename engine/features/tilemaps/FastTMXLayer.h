#pragma once
// The fast TMX layer: every non-empty cell is one quad of a vertex buffer
// written only when cells change; each time the view moves the cells that
// can be seen are indexed again, grouped by vertex z, and each group draws
// with one primitive command.
//
// What it builds is sized by its tiles, not its cells: the quads live in
// GL's buffers (written through room for one chunk's), and the indices
// and the cell of each quad hold one entry per tile. A layer of 2048 x
// 2048 cells holding one tile costs its cell array and one small buffer.
//
// 16-bit indices reach 65536 vertices, so the quads are kept in chunks of
// kQuadsPerChunk, each with its own vertex buffer and vertex data; a group
// is drawn per (vertex z, chunk). Cells past the ones the layer holds (a
// layer grown by setLayerSize) read as 0 and take no writes (logged).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Mat4.h"
#include "base/Types.h"
#include "base/Value.h"
#include "renderer/PrimitiveCommand.h"
#include "scene2d/Node.h"
#include "tilemaps/TMXLayerCells.h"
#include "tilemaps/TMXMapInfo.h"

namespace cairn {

class IndexBuffer;
class Primitive;
class Sprite;
class Texture2D;
class VertexBuffer;
class VertexData;

namespace experimental {

class TMXLayer : public Node, public TMXLayerCells {
public:
    static constexpr int kQuadsPerChunk = 16384;

    static TMXLayer* create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    TMXLayer() : TMXLayerCells("FastTMXLayer") {}

    bool initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    void setupTiles();

    Vec2 getPositionAt(const Vec2& tileCoordinate);
    uint32_t getTileGIDAt(const Vec2& tileCoordinate, TMXTileFlags* flags = nullptr);
    Sprite* getTileAt(const Vec2& tileCoordinate);
    void setTileGID(int gid, const Vec2& tileCoordinate);
    void setTileGID(int gid, const Vec2& tileCoordinate, TMXTileFlags flags);
    void removeTileAt(const Vec2& tileCoordinate);
    void setupTileSprite(Sprite* sprite, const Vec2& pos, uint32_t gid);

    // What the last cull indexed, for tests and tools: the quads per
    // (vertex z, chunk) group, and how often all quads were rebuilt.
    int getVisibleQuadCount() const;
    const std::vector<unsigned short>& getIndices() const { return _indices; }
    // The cell of each quad, ascending: quad i draws cell getQuadCells()[i].
    const std::vector<uint32_t>& getQuadCells() const { return _quadCells; }
    int getQuadRebuildCount() const { return _quadRebuilds; }

    std::string getDescription() const override;
    void removeChild(Node* child, bool cleanup) override;
    // The tile sprites go, and their cells with them.
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    ~TMXLayer() override;

    struct Chunk {
        VertexBuffer* buffer = nullptr;
        VertexData* data = nullptr;
    };

    int cellSlots() const;
    // Staggered and unknown orientations are not laid out: cell (x, y) is
    // drawn at the point (x, y).
    bool hasIdentityLayout() const;
    int getVertexZForPos(const Vec2& pos);
    void parseInternalProperties();
    void updateTotalQuads();
    // Writes every quad to GL and counts it in its group.
    void updateVertexBuffer();
    // Answers the quad's vertex z.
    int writeQuad(V3F_C4B_T2F_Quad* quad, uint32_t index, const Size& tileSize, const Size& texSize, int width);
    // Gives chunk c a vertex buffer with room for `quads` (false when none
    // can be made).
    bool fitChunk(size_t c, int quads);
    void updateIndexBuffer();
    void updatePrimitives();
    void updateTiles(const Rect& culledRect);
    // Writes a cell, charging a tile it makes to the map's budget (refused
    // past it, logged) and giving back one it empties.
    void setFlaggedTile(int index, uint32_t value);
    // Writes a cell whatever the budget: for a tile that moves to a sprite.
    void writeCell(int index, uint32_t value);

    Texture2D* _texture = nullptr;
    std::map<int, std::pair<Sprite*, uint32_t>> _spriteContainer;
    Mat4 _tileToNodeTransform;
    bool _quadsDirty = true;
    std::vector<uint32_t> _quadCells;
    // Room for one chunk's quads on their way to GL (kQuadsPerChunk at most).
    std::vector<V3F_C4B_T2F_Quad> _staging;
    int _usedQuads = 0;
    std::vector<unsigned short> _indices;
    // Keyed by vertexZ * 1024 + chunk, so the map walks vertex z upward.
    std::map<int64_t, int> _indicesVertexZOffsets;
    std::map<int64_t, int> _indicesVertexZNumber;
    std::vector<std::unique_ptr<PrimitiveCommand>> _renderCommands;
    bool _dirty = true;
    std::vector<Chunk> _chunks;
    IndexBuffer* _indexBuffer = nullptr;
    std::map<int64_t, Primitive*> _primitives;
    int _quadRebuilds = 0;
};

}  // namespace experimental
}  // namespace cairn
