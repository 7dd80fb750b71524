#pragma once
// Ground built from a grey height-map image: one vertex per pixel, split
// into square chunks drawn at one of four levels of detail, kept closed at
// level changes by skirts or by stitching, culled through a quad tree, and
// textured with up to four tiling detail maps blended by an alpha map and an
// optional light map. Height and normal queries read the image, so objects
// can be placed on the ground whatever level of detail is drawn.

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/AABB.h"
#include "base/Geometry.h"
#include "base/Mat4.h"
#include "base/Vec2.h"
#include "base/Vec3.h"
#include "platform/GL.h"
#include "renderer/CustomCommand.h"
#include "renderer/RenderState.h"
#include "scene2d/Node.h"

namespace cairn {

class Camera;
class Image;
class Texture2D;

class Terrain : public Node {
public:
    // Crack fixing between chunks of different levels of detail. Any other
    // value builds no drawable geometry; the fixed type keeps such a value
    // well-defined.
    enum CrackFixMode : int {
        SKIRT = 0,
        STITCH = 1,
    };

    struct DetailMap {
        DetailMap() = default;
        DetailMap(const std::string& detailMapSrc, float detailMapSize = 35.0f)
            : _detailMapSrc(detailMapSrc), _detailMapSize(detailMapSize) {}
        std::string _detailMapSrc;
        // Repeats across the whole terrain.
        float _detailMapSize = 35.0f;
    };

    // The defaults are those a script table gets for its missing keys.
    struct TerrainData {
        Size _chunkSize{32.0f, 32.0f};
        std::string _heightMapSrc;
        // Empty: no alpha map, detail map 0 alone is drawn untiled.
        std::string _alphaMapSrc;
        DetailMap _detailMaps[4];
        // World height between the darkest and the brightest pixel.
        float _mapHeight = 2.0f;
        // World distance between neighbouring pixels.
        float _mapScale = 0.1f;
        // 0 to 4.
        int _detailMapAmount = 0;
        float _skirtHeightRatio = 1.0f;
    };

    // Uploaded as is: 32 bytes, position at 0, texture coordinate at 12,
    // normal at 20.
    struct TerrainVertex {
        Vec3 _position;
        Vec2 _texCoord;
        Vec3 _normal;
    };

    struct ChunkIndexBuffer {
        GLuint _indexBuffer = 0;
        // 32 bits: large chunks have more indices than 16 bits count.
        uint32_t _indexCount = 0;
    };

    struct StitchedIndexEntry {
        int _relativeLod[4];
        int _selfLod;
        ChunkIndexBuffer _chunkIndex;
    };

    struct SkirtIndexEntry {
        int _selfLod;
        ChunkIndexBuffer _chunkIndex;
    };

    class QuadTree;

    // One square of the grid with its own vertex buffer.
    class Chunk {
    public:
        Chunk(Terrain* terrain, const Size& size);
        ~Chunk();
        Chunk(const Chunk&) = delete;
        Chunk& operator=(const Chunk&) = delete;

        void generate(int imageWidth, int imageHeight, int row, int column);
        // Prepares the buffers when the view changed or nothing was prepared
        // yet, then issues one indexed draw.
        void bindAndDraw();
        // Back to the state before the first draw, with a new vertex buffer.
        void reload();

        const AABB& getBox() const { return _box; }
        int getCurrentLod() const { return _currentLod; }
        float getSlope() const { return _slope; }
        const std::vector<TerrainVertex>& getGridVertices() const { return _gridVertices; }
        const std::vector<TerrainVertex>& getDrawVertices() const { return _drawVertices; }
        const ChunkIndexBuffer& getCurrentIndices() const { return _currentIndices; }
        GLuint getVertexBuffer() const { return _vertexBuffer; }

    private:
        friend class Terrain;
        friend class QuadTree;

        void createVertexBuffer();
        void updateVertices();
        void updateStitchedIndices();
        void updateSkirtIndices();
        void addPlainGrid(std::vector<uint16_t>& out, int step) const;
        uint16_t vertexAt(int row, int column) const;

        std::vector<TerrainVertex> _gridVertices;
        GLuint _vertexBuffer = 0;
        ChunkIndexBuffer _currentIndices;
        std::vector<uint16_t> _lodIndices[4];
        AABB _box;
        int _currentLod = 0;
        int _recordedLod = -1;
        int _recordedNeighbourLod[4] = {-1, -1, -1, -1};
        Chunk* _neighbourMinusX = nullptr;
        Chunk* _neighbourPlusX = nullptr;
        Chunk* _neighbourPlusZ = nullptr;
        Chunk* _neighbourMinusZ = nullptr;
        QuadTree* _parent = nullptr;
        int _column = 0;
        int _row = 0;
        Terrain* _terrain = nullptr;
        Size _size;
        float _slope = 0.0f;
        std::vector<TerrainVertex> _drawVertices;
    };

    class QuadTree {
    public:
        QuadTree(int x, int y, int width, int height, Terrain* terrain);
        ~QuadTree();
        QuadTree(const QuadTree&) = delete;
        QuadTree& operator=(const QuadTree&) = delete;

        void updateWorldBoxes(const Mat4& worldTransform);
        void resetDrawable(bool drawable);
        void cullByCamera(const Camera* camera);
        void draw();

        bool isLeaf() const { return _isLeaf; }
        bool isDrawable() const { return _drawable; }
        const AABB& getWorldBox() const { return _worldBox; }
        const AABB& getLocalBox() const { return _localBox; }
        QuadTree* getChild(int i) const { return _children[i]; }

    private:
        friend class Terrain;
        QuadTree* _children[4] = {nullptr, nullptr, nullptr, nullptr};
        bool _isLeaf = false;
        Chunk* _chunk = nullptr;
        QuadTree* _parentNode = nullptr;
        AABB _localBox;
        AABB _worldBox;
        bool _drawable = true;
    };

    // Null when the height map is missing or refused (logged).
    static Terrain* create(TerrainData& parameter, CrackFixMode fixType = STITCH);
    // False when the height map or the detail-map amount is refused; the
    // textures and program are set up either way.
    bool initWithTerrainData(TerrainData& parameter, CrackFixMode fixType);
    // Refuses (false, logged) sizes the chunks cannot tile: see the .cpp.
    bool initHeightMap(const std::string& heightMap);
    // False for a detail-map amount outside 0..4 (logged; no detail map is
    // loaded then).
    bool initTextures();
    bool initProperties();

    // Height of the ground below world (x, z), relative to the node's
    // origin and scaled by the node's y scale; 0 (and a zero normal) outside
    // the grid or for a point with no terrain coordinates.
    float getHeight(float x, float z, Vec3* normal = nullptr) const;
    float getHeight(Vec2 pos, Vec3* normal = nullptr) const;
    // Pixel coordinates are clamped to the image.
    Vec3 getNormal(int pixelX, int pixelY) const;
    float getImageHeight(int pixelX, int pixelY) const;
    // Fractional (column, row) of world (x, z); grid vertex (i, j) maps to
    // (j, i).
    Vec2 convertToTerrainSpace(const Vec2& worldSpace) const;
    std::vector<float> getHeightData() const;
    Size getTerrainSize() const { return Size(static_cast<float>(_imageWidth), static_cast<float>(_imageHeight)); }
    float getMinHeight() const { return _minHeight; }
    float getMaxHeight() const { return _maxHeight; }

    void setLODDistance(float lod1, float lod2, float lod3);
    const float* getLODDistance() const { return _lodDistance; }
    void setLightDir(const Vec3& lightDir) { _lightDir = lightDir; }
    const Vec3& getLightDir() const { return _lightDir; }
    void setLightMap(const std::string& fileName);
    void setAlphaMap(Texture2D* newAlphaMapTexture);
    // Clamped to the detail maps loaded (logged when clamped).
    void setMaxDetailMapAmount(int maxValue);
    int getMaxDetailMapAmount() const { return _maxDetailMapAmount; }
    void setIsEnableFrustumCull(bool enabled) { _isEnableFrustumCull = enabled; }
    bool isEnableFrustumCull() const { return _isEnableFrustumCull; }
    // Applies to chunks generated afterwards (resetHeightMap).
    void setSkirtHeightRatio(float ratio) { _skirtRatio = ratio; }
    void setDrawWire(bool drawWire) { _drawWire = drawWire; }

    void resetHeightMap(const std::string& heightMap);
    // After a lost GL context: new vertex buffers, textures reloaded, index
    // caches emptied.
    void reload();

    void onEnter() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // Lookups and inserts of the index caches shared by all chunks.
    ChunkIndexBuffer lookForStitchedIndices(const int neighbourLods[4], int selfLod, bool& found) const;
    ChunkIndexBuffer insertStitchedIndices(const int neighbourLods[4], int selfLod, const uint16_t* indices,
                                           uint32_t count);
    ChunkIndexBuffer lookForSkirtIndices(int selfLod, bool& found) const;
    ChunkIndexBuffer insertSkirtIndices(int selfLod, const uint16_t* indices, uint32_t count);
    void chooseChunkLODs(const Vec3& cameraPos);

    Chunk* getChunk(int row, int column) const;
    int getChunkRows() const { return _chunkRows; }
    int getChunkColumns() const { return _chunkColumns; }
    QuadTree* getQuadRoot() const { return _quadRoot; }
    const std::vector<TerrainVertex>& getVertices() const { return _vertices; }
    CrackFixMode getCrackFixMode() const { return _crackFixMode; }
    const TerrainData& getTerrainData() const { return _terrainData; }
    Texture2D* getDetailMapTexture(int i) const { return i >= 0 && i < 4 ? _detailMapTextures[i] : nullptr; }
    Texture2D* getAlphaMap() const { return _alphaMap; }
    Texture2D* getLightMap() const { return _lightMap; }
    size_t getStitchedIndexCacheSize() const { return _stitchedIndexCache.size(); }
    size_t getSkirtIndexCacheSize() const { return _skirtIndexCache.size(); }

    // Public for the scripts' "new": it must be initialised before drawing.
    Terrain();

protected:
    ~Terrain() override;
    void onDraw(const Mat4& transform, uint32_t flags);
    // The height-map part of initHeightMap, from a decoded image it keeps.
    bool initHeightMapImage(Image* image);

private:
    friend class Chunk;
    friend class QuadTree;

    void calculateNormal();
    void deleteChunksAndTree();
    // Byte offset of pixel (x, y)'s sample, clamped to the image.
    float sampleHeight(int pixelX, int pixelY) const;
    Texture2D* loadTexture(const std::string& file, bool mipmap, GLuint wrap) const;

    std::vector<StitchedIndexEntry> _stitchedIndexCache;
    std::vector<SkirtIndexEntry> _skirtIndexCache;
    Mat4 _lastCameraView;
    bool _isCameraViewChanged = true;
    TerrainData _terrainData;
    bool _drawWire = false;
    const unsigned char* _data = nullptr;
    int _pixelStride = 1;
    float _lodDistance[3] = {64.0f, 128.0f, 196.0f};
    Texture2D* _detailMapTextures[4] = {nullptr, nullptr, nullptr, nullptr};
    Texture2D* _alphaMap = nullptr;
    Texture2D* _lightMap = nullptr;
    Vec3 _lightDir{-1.0f, -1.0f, 0.0f};
    CustomCommand _customCommand;
    QuadTree* _quadRoot = nullptr;
    // [row][column], rows along z; the first _chunkRows x _chunkColumns
    // are used.
    std::vector<Chunk*> _chunkGrid;
    int _chunkRows = 0;
    int _chunkColumns = 0;
    std::vector<TerrainVertex> _vertices;
    int _imageWidth = 0;
    int _imageHeight = 0;
    Size _chunkSize;
    bool _isEnableFrustumCull = true;
    int _maxDetailMapAmount = 0;
    int _loadedDetailMaps = 0;
    Image* _heightMapImage = nullptr;
    Mat4 _modelMatrix;
    GLint _normalLocation = -1;
    GLint _positionLocation = -1;
    GLint _texCoordLocation = -1;
    float _maxHeight = -99999.0f;
    float _minHeight = 99999.0f;
    CrackFixMode _crackFixMode = STITCH;
    float _skirtRatio = 1.0f;
    int _skirtVerticesOffset[4] = {0, 0, 0, 0};
    GLint _detailMapLocation[4] = {-1, -1, -1, -1};
    GLint _alphaMapLocation = -1;
    GLint _alphaIsHasAlphaMapLocation = -1;
    GLint _lightMapCheckLocation = -1;
    GLint _lightMapLocation = -1;
    GLint _detailMapSizeLocation[4] = {-1, -1, -1, -1};
    GLint _lightDirLocation = -1;
    RenderState::StateBlock* _stateBlock = nullptr;
};

}  // namespace cairn
