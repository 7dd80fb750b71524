// The terrain on the null GL table: grids from height maps and the sizes
// refused, pixel strides, heights and queries against the grid, detail-map
// amounts, and the chunks' vertex and index buffers per level of detail,
// crack-fix mode and neighbourhood, with the quad tree's culling.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "scene2d/CameraBackgroundBrush.h"
#include "TerrainTestSupport.h"
#include "TestSupport.h"
#include "base/AutoreleasePool.h"
#include "renderer/Renderer.h"
#include "scene2d/Camera.h"
#include "scene2d/Scene.h"
#include "SceneGraphTestSupport.h"

using namespace cairn;
using terraintest::BufferCapture;
using terraintest::fixture;
using terraintest::OpenTerrain;
using terraintest::RawImage;

namespace terraintesting {

// Shared ground for the terrain tests: a 480 x 320 view and an autorelease pool of their own, so
// terrains made in a test need no explicit release.
class TerrainTest : public sgtest::SceneGraphTest {
protected:
    void SetUp() override {
        SceneGraphTest::SetUp();
        useView(480, 320);
        _pool = std::make_unique<AutoreleasePool>("terrain test");
    }
    void TearDown() override {
        // The pool is emptied before the base is torn down, so objects released here can still use
        // what the base set up.
        _pool.reset();
        SceneGraphTest::TearDown();
    }
    // Describes square chunks of `chunk` pixels a side and leaves the other settings at their
    // defaults.
    static Terrain::TerrainData data(const std::string& file, float chunk = 32) {
        Terrain::TerrainData d;
        d._heightMapSrc = fixture(file);
        d._chunkSize = Size(chunk, chunk);
        return d;
    }
    // A refused map comes back as null, so callers check the result before they use it.
    static Terrain* load(const std::string& file, float chunk = 32, Terrain::CrackFixMode mode = Terrain::STITCH) {
        Terrain::TerrainData d = data(file, chunk);
        return Terrain::create(d, mode);
    }
    std::unique_ptr<AutoreleasePool> _pool;
};

// Chunk-local (column, row) of an index into a chunk of `side` quads.
struct TerrainTestCell {
    int column;
    int row;
};
// Inverts index = row * (side + 1) + column: with side 32, index 33 is column 0, row 1, and index
// 1088 is column 32, row 32. This holds for grid vertices only; a skirt index, 1089 or more, would
// land in row 33 or beyond.
TerrainTestCell terrainTestCell(uint16_t index, int side) { return {index % (side + 1), index / (side + 1)}; }

// Twice the signed area of each triangle in (column, row) space: the sum is
// the area covered, and a consistent sign is a consistent winding.
double terrainTestArea(const std::vector<uint16_t>& indices, int side, bool* sameWinding) {
    double total = 0;
    *sameWinding = true;
    // Whole triples only. An empty list gives area 0 with sameWinding still true, so the flag
    // means little unless the area or the size is checked too.
    for (size_t k = 0; k + 2 < indices.size(); k += 3) {
        const TerrainTestCell a = terrainTestCell(indices[k], side);
        const TerrainTestCell b = terrainTestCell(indices[k + 1], side);
        const TerrainTestCell c = terrainTestCell(indices[k + 2], side);
        // The triangle 0, 33, 1 with side 32 is (0,0), (0,1), (1,0): the cross product is 0 * 0 -
        // 1 * 1 = -1, which adds half a quad to the total.
        const double cross =
            double(b.column - a.column) * (c.row - a.row) - double(b.row - a.row) * (c.column - a.column);
        // A zero cross product fails as well, so degenerate triangles are caught along with
        // reversed ones. A reversed triangle also takes its area off the total.
        if (cross >= 0) *sameWinding = false;
        total += -cross / 2;
    }
    return total;
}

// Accepted sizes are quads per side divided by the chunk size: 257 pixels make 256 quads, so
// 32-pixel chunks give 8 per side. The 256-pixel map gives 8 too, although it is one pixel short
// of a closing column.
TEST_F(TerrainTest, BuildsGridsOfTheSizesChunksTile) {
    struct Case {
        const char* file;
        float chunk;
        Terrain::CrackFixMode mode;
        int chunks;  // per side; 0: refused
        size_t vertices;
    } cases[] = {
        {"terrain_257.png", 32, Terrain::STITCH, 8, 66049},
        {"terrain_256.png", 32, Terrain::STITCH, 8, 65536},
        {"terrain_257.png", 64, Terrain::SKIRT, 4, 66049},
        {"terrain_129.png", 128, Terrain::SKIRT, 1, 16641},
        {"terrain_257x256.png", 32, Terrain::STITCH, 0, 0},
        {"terrain_257.png", 0, Terrain::STITCH, 0, 0},
        {"terrain_257.png", 12, Terrain::STITCH, 0, 0},
        {"terrain_257.png", 48, Terrain::STITCH, 0, 0},
        {"terrain_257.png", -32, Terrain::STITCH, 0, 0},
        {"terrain_257.png", std::numeric_limits<float>::quiet_NaN(), Terrain::STITCH, 0, 0},
        {"terrain_257.png", 512, Terrain::STITCH, 0, 0},
        {"terrain_257.png", 256, Terrain::STITCH, 0, 0},  // 66,049 vertices in one chunk
        {"missing.png", 32, Terrain::STITCH, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " chunk " + std::to_string(c.chunk));
        // Capturing starts before the load because the refusal is logged while the terrain is
        // being created.
        test::LogCapture log;
        Terrain* t = load(c.file, c.chunk, c.mode);
        if (c.chunks == 0) {
            EXPECT_EQ(t, nullptr);
            EXPECT_TRUE(log.contains("Terrain:"));
            continue;
        }
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getChunkRows(), c.chunks);
        EXPECT_EQ(t->getChunkColumns(), c.chunks);
        // These are the vertices of the whole map, 257 * 257 = 66049, without the rows and columns
        // that neighbouring chunks repeat.
        EXPECT_EQ(t->getVertices().size(), c.vertices);
        // The last chunk exists and the index one past it gives null, which pins both ends of the
        // range.
        EXPECT_NE(t->getChunk(c.chunks - 1, c.chunks - 1), nullptr);
        EXPECT_EQ(t->getChunk(c.chunks, 0), nullptr);
        // Every chunk carries its closing row and column, 2^n maps included.
        const size_t side = static_cast<size_t>(c.chunk) + 1;
        // One skirt vertex per border vertex on each of four sides: a 64-pixel chunk has 65 * 65 +
        // 4 * 65 = 4485 vertices.
        const size_t skirts = c.mode == Terrain::SKIRT ? 4 * side : 0;
        EXPECT_EQ(t->getChunk(c.chunks - 1, c.chunks - 1)->getGridVertices().size(), side * side + skirts);
    }
}

TEST_F(TerrainTest, RefusesImagesChunksCannotAddress) {
    struct Case {
        const char* what;
        int width, height;
        PixelFormat format;
        // Given apart from width and height so that a buffer can be too short: 65 x 65 RGBA pixels
        // need 16900 bytes and this case supplies 4225.
        size_t bytes;
        float chunk;
        const char* logged;
    } cases[] = {
        {"4097 x 4097 in 8-pixel chunks", 4097, 4097, PixelFormat::I8, 4097u * 4097u, 8, "512 x 512 chunks"},
        {"513 x 257", 513, 257, PixelFormat::I8, 513u * 257u, 32, "16 x 8 chunks"},
        {"fewer bytes than pixels", 65, 65, PixelFormat::RGBA8888, 65u * 65u, 32, "fewer bytes"},
        {"compressed", 64, 64, PixelFormat::ETC, 64u * 64u / 2, 32, "no readable pixels"},
        {"1 x 1", 1, 1, PixelFormat::I8, 1, 8, "chunk size 8 x 8"},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        // Starts as the wrong answer, so the test passes only if the call really writes false.
        bool accepted = true;
        Terrain::TerrainData d;
        d._chunkSize = Size(c.chunk, c.chunk);
        // Unlike create, this hands back the terrain even when the image is refused, so the state
        // left behind can be inspected: no chunks, no quad tree and height 0 for a query.
        OpenTerrain* t =
            OpenTerrain::fromImage(new RawImage(c.width, c.height, c.format, std::vector<unsigned char>(c.bytes, 9)), d,
                                   Terrain::STITCH, &accepted);
        EXPECT_FALSE(accepted) << c.what;
        EXPECT_TRUE(log.contains(c.logged)) << c.what;
        EXPECT_EQ(t->getChunkRows(), 0) << c.what;
        EXPECT_EQ(t->getQuadRoot(), nullptr) << c.what;
        EXPECT_FLOAT_EQ(t->getHeight(0, 0), 0.0f) << c.what;
    }
}

TEST_F(TerrainTest, HeightsPositionsAndTextureCoordinatesOfTheGrid) {
    Terrain* t = load("terrain_257.png");
    ASSERT_NE(t, nullptr);
    const auto& v = t->getVertices();
    // Column 0 lies 128 columns left of the centre column, and at 0.1 units per pixel that is
    // -12.8.
    EXPECT_NEAR(v[0]._position.x, -12.8f, 1e-5f);
    EXPECT_NEAR(v[256]._position.x, 12.8f, 1e-5f);
    EXPECT_NEAR(v[256 * 257]._position.z, 12.8f, 1e-5f);
    // Texture coordinates divide by the pixel count, 257, and not by the 256 steps, so the last
    // vertex stays just short of 1.
    EXPECT_NEAR(v[257 * 257 - 1]._texCoord.x, 256.0f / 257, 1e-6f);
    const float* lod = t->getLODDistance();
    EXPECT_EQ(std::vector<float>(lod, lod + 3), (std::vector<float>{32, 64, 96}));
    EXPECT_EQ(t->getTerrainSize().width, 257.0f);

    // Byte 0, 255 and 128 in the first channel, other channels elsewhere.
    struct Case {
        const char* what;
        PixelFormat format;
        int stride;
    } cases[] = {{"grey", PixelFormat::I8, 1},
                 {"grey and alpha", PixelFormat::AI88, 2},
                 {"RGB", PixelFormat::RGB888, 3},
                 {"BGRA", PixelFormat::BGRA8888, 4},
                 {"RGBA", PixelFormat::RGBA8888, 4}};
    for (const Case& c : cases) {
        // Every byte starts as 77 and only the first channel of row 0 is overwritten. A wrong
        // stride or channel would therefore read 77, a height of about -0.396, where -1, 1 or
        // 0.004 is expected.
        std::vector<unsigned char> bytes(9 * 9 * static_cast<size_t>(c.stride), 77);
        const unsigned char row0[] = {0, 255, 128};
        // The pattern 0, 255, 128 repeats along the row, so its first three vertices show the
        // lowest, the highest and a middle height.
        for (int j = 0; j < 9; ++j) bytes[static_cast<size_t>(j * c.stride)] = row0[j % 3];
        bool accepted = false;
        Terrain::TerrainData d;
        d._chunkSize = Size(8, 8);
        OpenTerrain* o = OpenTerrain::fromImage(new RawImage(9, 9, c.format, bytes), d, Terrain::STITCH, &accepted);
        ASSERT_TRUE(accepted) << c.what;
        const auto& g = o->getVertices();
        // A byte b becomes b / 255 * 2 - 1 at the default map height, so 0 maps to -1 and 255 to
        // 1.
        EXPECT_FLOAT_EQ(g[0]._position.y, -1.0f) << c.what;
        EXPECT_FLOAT_EQ(g[1]._position.y, 1.0f) << c.what;
        EXPECT_FLOAT_EQ(g[2]._position.y, static_cast<float>(128 / 255.0 * 2 - 1)) << c.what;
        EXPECT_FLOAT_EQ(g[9]._position.y, static_cast<float>(77 / 255.0 * 2 - 1)) << c.what << ": second row";
        // Row 0 holds both extremes, so the recorded range must span the full -1 to 1 although the
        // other rows sit at 77.
        EXPECT_FLOAT_EQ(o->getMinHeight(), -1.0f);
        EXPECT_FLOAT_EQ(o->getMaxHeight(), 1.0f);
        EXPECT_NEAR(g[0]._position.x, -0.4f, 1e-6f) << "9 pixels centre on column 4";
    }
    // The same heights are expected from image files with and without an alpha channel, this time
    // through the normal loading path.
    for (const char* file : {"terrain_rgb9.png", "terrain_rgba9.png"}) {
        Terrain* p = load(file, 8);
        ASSERT_NE(p, nullptr) << file;
        EXPECT_EQ(p->getHeightData()[1], 1.0f) << file;
        // Index 9 is the first pixel of the second row in a 9-pixel map, so a stride error would
        // show here.
        EXPECT_FLOAT_EQ(p->getHeightData()[9], static_cast<float>(64 / 255.0 * 2 - 1)) << file;
    }
}

TEST_F(TerrainTest, NormalsOfFlatAndCurvedGround) {
    Terrain* flat = load("terrain_flat65.png");
    ASSERT_NE(flat, nullptr);
    // Takes both sources of normals, the pixel query and the vertices' own, and includes the last
    // pixel, which has no neighbour beyond it.
    for (const Vec3& n : {flat->getNormal(10, 10), flat->getVertices()[33 * 65 + 7]._normal, flat->getNormal(64, 64)}) {
        EXPECT_FLOAT_EQ(n.x, 0);
        EXPECT_FLOAT_EQ(n.y, 1);
        EXPECT_FLOAT_EQ(n.z, 0);
    }
    Terrain* ramp = load("terrain_ramp65.png");
    ASSERT_NE(ramp, nullptr);
    // Rising with x: the grid's normals lean towards -x and stay upward.
    const Vec3 n = ramp->getVertices()[20 * 65 + 40]._normal;
    // A surface that climbs with x has a normal along (-slope, 1, 0). The z part stays near 0
    // because the ramp does not change with z.
    EXPECT_LT(n.x, -0.05f);
    EXPECT_GT(n.y, 0.5f);
    EXPECT_NEAR(n.z, 0.0f, 1e-5f);
    EXPECT_NEAR(n.length(), 1.0f, 1e-5f);
}

TEST_F(TerrainTest, HeightQueriesMatchTheGridTheyDescribe) {
    Terrain* t = load("terrain_ramp257.png");
    ASSERT_NE(t, nullptr);
    // The vertices keep their unscaled heights while queries answer with the node's scale applied,
    // hence the factor 3 in the comparisons below.
    t->setScaleY(3);
    const auto& v = t->getVertices();
    // The query centres the 257-pixel map on 128.5 pixels where the grid
    // centres on 128: a vertex's own position reads the mean of its cell's
    // four corners, and half a step (0.05) before it reads the vertex.
    const auto at = [&](int i, int j) { return v[static_cast<size_t>(i * 257 + j)]._position; };
    // Stopping before 255 keeps i + 1 and j + 1 inside the map; the strides 5 and 3 sample it
    // without visiting every vertex.
    for (int i = 0; i < 255; i += 5) {
        for (int j = 0; j < 255; j += 3) {
            const Vec3 p = at(i, j);
            const float mean = (p.y + at(i, j + 1).y + at(i + 1, j).y + at(i + 1, j + 1).y) / 4;
            // Column 0 stands at x = -12.8, and -128 + 128.5 puts the query at column 0.5, the
            // middle of the cell, where the four corners weigh the same.
            ASSERT_NEAR(t->getHeight(p.x, p.z), mean * 3, 1e-3f) << i << ", " << j;
            ASSERT_NEAR(t->getHeight(p.x - 0.05f, p.z - 0.05f), p.y * 3, 1e-3f) << i << ", " << j;
        }
    }
    const Vec3 a = at(100, 50);
    Vec3 normal;
    // The normal must come back with unit length even though the node is stretched three times in
    // y.
    t->getHeight(a.x + 0.01f, a.z + 0.01f, &normal);
    EXPECT_NEAR(normal.length(), 1.0f, 1e-5f);

    // u = W - 1 and beyond, and negative coordinates, are off the grid.
    const float last = v[256]._position.x;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In columns, 12.8 becomes 128 + 128.5 = 256.5, past the last cell, and -12.86 becomes -0.1,
    // just before the first. NaN and infinity have to be turned away as well.
    for (const Vec2& p : {Vec2(last, 0), Vec2(last + 1, 0), Vec2(-12.86f, 0), Vec2(0, -12.86f), Vec2(0, 99),
                          Vec2(nan, 0), Vec2(0, std::numeric_limits<float>::infinity())}) {
        // Filled with a value no query would return, so the zero normal below proves that a miss
        // overwrites the output.
        normal = Vec3(5, 5, 5);
        EXPECT_EQ(t->getHeight(p, &normal), 0.0f) << p.x << ", " << p.y;
        EXPECT_EQ(normal, Vec3(0, 0, 0));
    }
    // A node scaled to 0 has no terrain coordinates at all.
    t->setScaleX(0);
    // A scale of 0 cannot be inverted, so no world position leads back to a column; the answer is
    // 0 as for a point off the grid.
    EXPECT_EQ(t->getHeight(0.5f, 0.5f), 0.0f);
    t->setScaleX(1);

    // Pixel queries clamp to the image.
    const int far = std::numeric_limits<int>::max();
    // The clamp works on each axis alone: (-5, -5) reads pixel (0, 0), and the smallest int with 3
    // reads (0, 3).
    EXPECT_EQ(t->getImageHeight(-5, -5), t->getImageHeight(0, 0));
    EXPECT_EQ(t->getImageHeight(far, far), t->getImageHeight(256, 256));
    EXPECT_EQ(t->getImageHeight(std::numeric_limits<int>::min(), 3), t->getImageHeight(0, 3));
    // With the largest int, stepping to a neighbour before clamping would overflow, so this also
    // fixes the order of the two.
    const Vec3 edge = t->getNormal(far, far);
    EXPECT_FLOAT_EQ(edge.y, 1.0f) << "the clamped neighbours are the pixel itself";
    EXPECT_NEAR(t->getNormal(-1, 10).length(), 1.0f, 1e-5f);
}

// A figure from the pixels alone: on a 17-pixel map at scale 1 the query
// puts world x = 0 at column 8.5, so (1, 3.75) reads column 9.5, row 12.25.
// The grey ramp 8 x column + row interpolates to 88.25 there (the integer
// centre, column 9 and row 11.75, would give 83.75).
TEST_F(TerrainTest, AnOddMapIsQueriedAboutItsFloatCentre) {
    // The largest value is 8 * 16 + 16 = 144, so the ramp fits in a byte without wrapping.
    std::vector<unsigned char> bytes(17 * 17);
    for (int row = 0; row < 17; ++row)
        for (int col = 0; col < 17; ++col)
            bytes[static_cast<size_t>(row * 17 + col)] = static_cast<unsigned char>(8 * col + row);
    Terrain::TerrainData d;
    d._chunkSize = Size(16, 16);
    // At scale 1 a world unit is one pixel, so the column is simply x + 8.5 and the row z + 8.5.
    d._mapScale = 1;
    bool accepted = false;
    OpenTerrain* t =
        OpenTerrain::fromImage(new RawImage(17, 17, PixelFormat::I8, bytes), d, Terrain::STITCH, &accepted);
    ASSERT_TRUE(accepted);
    // The two possible centres differ by 4.5 grey levels, about 0.035 in height, far more than the
    // tolerance of 1e-5.
    EXPECT_NEAR(t->getHeight(1, 3.75f), 88.25 / 255 * 2 - 1, 1e-5);
    EXPECT_NEAR(t->getHeight(-8.5f, -8.5f), -1.0f, 1e-5) << "the map's corner is pixel (0, 0)";
}

TEST_F(TerrainTest, DetailMapAmountsStayWithinTheSlots) {
    struct Case {
        int amount;
        bool alphaMap;
        bool created;
        // The ceiling follows what was loaded: one map without an alpha map, otherwise the amount
        // given. Refused cases leave the loop before this is read.
        int maxAfterAskingFor9;
    } cases[] = {{0, false, true, 1}, {4, false, true, 1},   {2, true, true, 2},       {4, true, true, 4},
                 {5, true, false, 0}, {-1, false, false, 0}, {1 << 30, true, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        test::LogCapture log;
        Terrain::TerrainData d = data("terrain_flat65.png");
        if (c.alphaMap) d._alphaMapSrc = fixture("terrain_alpha.png");
        // All slots get a source, so the textures found below are limited by the amount and the
        // alpha map and not by a missing file.
        for (auto& m : d._detailMaps) m._detailMapSrc = fixture("terrain_detail.png");
        d._detailMapAmount = c.amount;
        Terrain* t = Terrain::create(d);
        if (!c.created) {
            EXPECT_EQ(t, nullptr);
            EXPECT_TRUE(log.contains("detail maps"));
            continue;
        }
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getDetailMapTexture(0) != nullptr, true);
        // The second map is loaded only when an alpha map can blend it: an amount of 4 without one
        // still leaves slot 1 empty.
        EXPECT_EQ(t->getDetailMapTexture(1) != nullptr, c.alphaMap && c.amount > 1);
        t->setMaxDetailMapAmount(9);
        EXPECT_EQ(t->getMaxDetailMapAmount(), c.maxAfterAskingFor9);
        EXPECT_TRUE(log.contains("detail maps asked for"));
        // The lower end clamps too: a negative amount becomes 0.
        t->setMaxDetailMapAmount(-3);
        EXPECT_EQ(t->getMaxDetailMapAmount(), 0);
    }
}

// Chunks drawn straight from the quad tree after choosing levels from a
// camera position.
class TerrainChunkTest : public TerrainTest {
protected:
    // Levels from `camera`, then one draw of every chunk with the view
    // marked changed.
    void drawFrom(Terrain* t, const Vec3& camera) {
        // Levels come first because the draw picks each chunk's index buffer from its current
        // level.
        t->chooseChunkLODs(camera);
        // Marks every chunk as drawable, so these draws do not depend on a camera's culling.
        t->getQuadRoot()->resetDrawable(true);
        // Only the terrain's own frame clears its view-changed mark: these
        // draws all prepare their buffers.
        t->getQuadRoot()->draw();
    }
    // Reads back what was uploaded for the chunk's current index buffer, so it is meant for use
    // after a draw has prepared one.
    std::vector<uint16_t> indicesOf(const BufferCapture& gl, const Terrain::Chunk* c) {
        return gl.indices(c->getCurrentIndices()._indexBuffer);
    }
};

TEST_F(TerrainChunkTest, SkirtChunksHangAStripBelowEveryEdge) {
    BufferCapture gl;
    Terrain* t = load("terrain_flat65.png", 32, Terrain::SKIRT);
    ASSERT_NE(t, nullptr);
    // The map is 6.4 units wide, so distances of 100 and more keep every chunk at level 0.
    t->setLODDistance(100, 200, 300);
    drawFrom(t, Vec3(0, 0, 0));
    const Terrain::Chunk* c = t->getChunk(0, 0);
    EXPECT_EQ(c->getGridVertices().size(), 1089u + 4 * 33);
    // 32 * 32 quads of 6 indices are 6144, and four skirts of 32 quads add 768.
    EXPECT_EQ(c->getCurrentIndices()._indexCount, 6912u);
    EXPECT_EQ(gl.uploads(c->getVertexBuffer()), 1u) << "skirt chunks upload their vertices once";
    const std::vector<uint16_t> indices = indicesOf(gl, c);
    ASSERT_EQ(indices.size(), 6912u);
    for (uint16_t i : indices) ASSERT_LT(i, 1089u + 4 * 33);
    // The skirts hang 1 x 0.1 x 8 below the edge they follow.
    EXPECT_FLOAT_EQ(c->getGridVertices()[1089]._position.y, c->getGridVertices()[32]._position.y - 0.8f);
    EXPECT_EQ(gl.draws.size(), 4u);
    EXPECT_EQ(t->getSkirtIndexCacheSize(), 1u) << "one list for every chunk at LOD 0";

    // Level 3: 4 x 4 quads and 4 x 4 skirt quads.
    Terrain* coarse = load("terrain_flat65.png", 32, Terrain::SKIRT);
    // No distance is below -1, so every limit is passed and all chunks take level 3, where a quad
    // spans 8 pixels.
    coarse->setLODDistance(-1, -1, -1);
    drawFrom(coarse, Vec3(0, 0, 0));
    EXPECT_EQ(coarse->getChunk(1, 1)->getCurrentIndices()._indexCount, 96u + 4 * 4 * 6);
}

TEST_F(TerrainChunkTest, StitchesTowardsCoarserNeighboursOnly) {
    BufferCapture gl;
    Terrain* t = load("terrain_flat65.png", 32, Terrain::STITCH);
    ASSERT_NE(t, nullptr);
    // Chunk centres at (+-1.6, +-1.6): from (-1.6, 0, 0) the -x chunks are
    // 1.6 away, the +x ones 3.58.
    t->setLODDistance(-1, 2, 4);
    // Level 1 is the band above -1 up to 2, level 2 the band above 2 up to 4. The distances 1.6
    // and 3.58 therefore put the left chunks at 1 and the right ones at 2.
    drawFrom(t, Vec3(-1.6f, 0, 0));
    const Terrain::Chunk* c = t->getChunk(0, 0);
    ASSERT_EQ(c->getCurrentLod(), 1);
    ASSERT_EQ(t->getChunk(0, 1)->getCurrentLod(), 2);
    ASSERT_EQ(t->getChunk(1, 0)->getCurrentLod(), 1);
    const std::vector<uint16_t> stitched = indicesOf(gl, c);
    ASSERT_FALSE(stitched.empty());
    std::set<int> rowsOnPlusX;
    std::set<int> rowsOnMinusX;
    for (uint16_t i : stitched) {
        const TerrainTestCell cell = terrainTestCell(i, 32);
        // Column 32 is the border shared with chunk [0][1]. Steps of 4 give 9 rows there, while
        // the other side keeps steps of 2 and so 17 rows.
        if (cell.column == 32) rowsOnPlusX.insert(cell.row);
        if (cell.column == 0) rowsOnMinusX.insert(cell.row);
        EXPECT_EQ(cell.row % 2, 0) << "LOD 1 uses even rows";
        EXPECT_EQ(cell.column % 2, 0) << "LOD 1 uses even columns";
    }
    std::set<int> everyFourth;
    for (int r = 0; r <= 32; r += 4) everyFourth.insert(r);
    EXPECT_EQ(rowsOnPlusX, everyFourth) << "the coarser +x edge is met at its own vertices";
    EXPECT_EQ(rowsOnMinusX.size(), 17u) << "the -x edge has no coarser neighbour";
    bool sameWinding = false;
    // Each triangle's area is a multiple of one half, which a double holds exactly. A hole would
    // make the sum smaller than 1024 and an overlap would make it larger.
    EXPECT_DOUBLE_EQ(terrainTestArea(stitched, 32, &sameWinding), 32.0 * 32) << "covered once, no crack";
    EXPECT_TRUE(sameWinding);

    // The +x neighbour two levels coarser: the same fans.
    Terrain* u = load("terrain_flat65.png", 32, Terrain::STITCH);
    // Lowering the last limit to 2.5 moves the chunks at 3.58 from level 2 to 3 and leaves those
    // at 1.6 on level 1.
    u->setLODDistance(-1, 2, 2.5f);
    drawFrom(u, Vec3(-1.6f, 0, 0));
    ASSERT_EQ(u->getChunk(0, 1)->getCurrentLod(), 3);
    EXPECT_EQ(indicesOf(gl, u->getChunk(0, 0)), stitched);

    // Level 3 with no coarser neighbour: the plain 4 x 4 grid.
    EXPECT_EQ(u->getChunk(0, 1)->getCurrentIndices()._indexCount, 96u);
    // 96 indices are 32 triangles, each half of an 8 x 8 quad: 32 * 32 = 1024, the whole chunk.
    EXPECT_EQ(terrainTestArea(indicesOf(gl, u->getChunk(0, 1)), 32, &sameWinding), 32.0 * 32);
    EXPECT_TRUE(sameWinding);
}

TEST_F(TerrainChunkTest, StitchedCornersAndEveryCombinationCoverTheChunk) {
    BufferCapture gl;
    // Chunk [1][1] of a 129-pixel map with neighbours at every combination
    // of finer, equal and coarser; the covered area counts the corner fans
    // that two coarser sides both lay once each.
    Terrain* t = load("terrain_129.png", 32, Terrain::STITCH);
    ASSERT_NE(t, nullptr);
    for (int trial = 0; trial < 6; ++trial) {
        // The camera walks from (-6.4, -4.8) to (4.1, 1.7) over the same terrain, so chunks change
        // level between trials and must pick up matching index lists.
        const Vec3 camera(-6.4f + 2.1f * trial, 0, -4.8f + 1.3f * trial);
        t->setLODDistance(2.0f, 3.5f, 5.0f);
        drawFrom(t, camera);
        for (int r = 0; r < 4; ++r) {
            for (int col = 0; col < 4; ++col) {
                const Terrain::Chunk* c = t->getChunk(r, col);
                const std::vector<uint16_t> idx = indicesOf(gl, c);
                ASSERT_EQ(idx.size(), c->getCurrentIndices()._indexCount);
                for (uint16_t i : idx) ASSERT_LT(i, 33u * 33u);
                bool sameWinding = false;
                const double area = terrainTestArea(idx, 32, &sameWinding);
                // At least, not exactly: corner fans laid twice may raise the sum above 1024, but
                // a gap without overlap would bring it below.
                EXPECT_GE(area, 32.0 * 32) << r << ", " << col << " trial " << trial;
                EXPECT_TRUE(sameWinding) << r << ", " << col;
            }
        }
    }
}

TEST_F(TerrainChunkTest, EqualKeysShareOneBufferAndLargeChunksDrawWhole) {
    BufferCapture gl;
    Terrain* t = load("terrain_129.png", 32, Terrain::STITCH);
    ASSERT_NE(t, nullptr);
    t->setLODDistance(100, 200, 300);
    drawFrom(t, Vec3(0, 0, 0));
    // 4 corners, 4 kinds of edge chunk and the interior: neighbour sets
    // differ only in which neighbours are missing.
    EXPECT_EQ(t->getStitchedIndexCacheSize(), 9u);
    EXPECT_EQ(t->getChunk(1, 1)->getCurrentIndices()._indexBuffer, t->getChunk(2, 2)->getCurrentIndices()._indexBuffer);
    // A corner chunk lacks two neighbours and an interior one lacks none, so their keys differ
    // even though both are at level 0.
    EXPECT_NE(t->getChunk(0, 0)->getCurrentIndices()._indexBuffer, t->getChunk(1, 1)->getCurrentIndices()._indexBuffer);
    EXPECT_EQ(gl.draws.size(), 16u);

    // 128 x 128 with skirts: 101,376 indices, more than 16 bits count.
    Terrain* big = load("terrain_129.png", 128, Terrain::SKIRT);
    ASSERT_NE(big, nullptr);
    big->setLODDistance(100, 200, 300);
    // The capture is shared with the first terrain, whose 16 draws would otherwise be counted
    // here.
    gl.draws.clear();
    drawFrom(big, Vec3(0, 0, 0));
    ASSERT_EQ(gl.draws.size(), 1u);
    // The count exceeds 65535, but the indices themselves stay small: 129 * 129 + 4 * 129 = 17157
    // vertices still fit 16-bit indices.
    EXPECT_EQ(gl.draws[0].count, 128 * 128 * 6 + 4 * 128 * 6);
    EXPECT_EQ(gl.indices(gl.draws[0].elementBuffer).size(), size_t(128 * 128 * 6 + 4 * 128 * 6));
}

TEST_F(TerrainChunkTest, LevelsFromDistanceAndSmoothingOfSteepChunks) {
    Terrain* t = load("terrain_flat65.png");
    ASSERT_NE(t, nullptr);
    // Straight above the chunk's centre the distance is exactly 0.
    const Vec3 above = t->getChunk(0, 0)->getBox().getCenter() + Vec3(0, 9, 0);
    t->setLODDistance(0, 1, 2);
    // The camera is 9 units up and the distance still counts as 0, so height does not enter it.
    // Chunk [1][1] is about 4.5 away, beyond the last limit of 2.
    t->chooseChunkLODs(above);
    EXPECT_EQ(t->getChunk(0, 0)->getCurrentLod(), 0) << "exactly the first distance";
    EXPECT_EQ(t->getChunk(1, 1)->getCurrentLod(), 3);
    // The negative denormal is the closest float below 0, so a distance of exactly 0 lies beyond
    // it by the smallest possible step.
    t->setLODDistance(-2, -1, -std::numeric_limits<float>::denorm_min());
    t->chooseChunkLODs(above);
    EXPECT_EQ(t->getChunk(0, 0)->getCurrentLod(), 3) << "just beyond the last";

    // terrain_ramp65: chunk [0][0] rises by 32 bytes over 3.2 along x.
    struct Case {
        float slope;
        int lod;
        bool smoothed;
    } cases[] = {{1.3f, 2, true}, {1.3f, 3, true}, {1.3f, 1, false}, {1.19f, 2, false}, {1.19f, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.slope) + " LOD " + std::to_string(c.lod));
        BufferCapture gl;
        Terrain::TerrainData dd = data("terrain_ramp65.png");
        // Solves for the map height that gives the wanted slope: for 1.3 it is 33.15, so 32 bytes
        // rise 33.15 * 32 / 255 = 4.16, and 4.16 / 3.2 = 1.3.
        dd._mapHeight = c.slope * 3.2f * 255 / 32;
        Terrain* r = Terrain::create(dd, Terrain::STITCH);
        ASSERT_NE(r, nullptr);
        const float far = 1000;
        // Row n forces level n: a limit of -1 is passed at any distance and 1000 is not reached on
        // this map. Row 2 passes two limits and stops at the third.
        const float lods[4][3] = {{far, far, far}, {-1, far, far}, {-1, -1, far}, {-1, -1, -1}};
        r->setLODDistance(lods[c.lod][0], lods[c.lod][1], lods[c.lod][2]);
        drawFrom(r, Vec3(0, 0, 0));
        const Terrain::Chunk* chunk = r->getChunk(0, 0);
        EXPECT_NEAR(chunk->getSlope(), c.slope, 1e-4f);
        const auto& grid = chunk->getGridVertices();
        const auto& drawn = chunk->getDrawVertices();
        ASSERT_EQ(drawn.size(), grid.size());
        int moved = 0;
        // An exact comparison is intended: a chunk that is not smoothed must draw its grid heights
        // unchanged.
        for (size_t k = 0; k < grid.size(); ++k) moved += drawn[k]._position.y != grid[k]._position.y;
        // Smoothing needs both a steep chunk and a coarse level: slope 1.3 is smoothed at levels 2
        // and 3 but not at 1, and slope 1.19 at neither 2 nor 3.
        EXPECT_EQ(moved > 0, c.smoothed);
        // Borders keep their heights, so neighbours still meet.
        for (int k = 0; k <= 32; ++k) {
            EXPECT_EQ(drawn[static_cast<size_t>(k)]._position.y, grid[static_cast<size_t>(k)]._position.y);
            EXPECT_EQ(drawn[static_cast<size_t>(k * 33 + 32)]._position.y,
                      grid[static_cast<size_t>(k * 33 + 32)]._position.y);
        }
        EXPECT_EQ(gl.uploads(chunk->getVertexBuffer()), 2u) << "generated, then drawn at its level";
    }
}

// Through a scene and its camera: levels chosen only when the view changed,
// rebuilt in the frame the level changed, culling on and off.
constexpr unsigned short kTerrainTestCameraFlag = 2;

// Runs the terrain through a scene and a second camera, so level choice and culling happen as part
// of rendering and not by direct calls.
class TerrainSceneTest : public TerrainTest {
protected:
    void SetUp() override {
        TerrainTest::SetUp();
        _scene = Scene::create();
        // The test holds its own reference, balanced in TearDown, so the scene's life does not
        // hang on the pool.
        _scene->retain();
        // With the far plane at 1 the view reaches at most about 0.87 to either side, which is
        // small next to a 3.2-unit chunk.
        _camera = Camera::createPerspective(60, 1.5f, 0.1f, 1);
        _camera->setCameraFlag(kTerrainTestCameraFlag);
        _scene->addChild(_camera);
        // Only the terrain's own draws are counted: the cameras clear nothing.
        for (Camera* c : {_scene->getDefaultCamera(), _camera})
            c->setBackgroundBrush(CameraBackgroundBrush::createNoneBrush());
    }
    void TearDown() override {
        // Released before the base empties the pool and tears down the rest, the reverse of the
        // order in SetUp.
        _scene->release();
        TerrainTest::TearDown();
    }
    Terrain* enter(Terrain* t) {
        // The mask matches the test camera's flag and not the default camera's, so a frame draws
        // the terrain once and the draw counts stay exact.
        t->setCameraMask(kTerrainTestCameraFlag);
        _scene->addChild(t);
        _scene->onEnter();
        return t;
    }
    // Renders the scene directly, without the director's loop, so one call is exactly one frame.
    void frame() { _scene->render(director->getRenderer(), Mat4::IDENTITY, nullptr); }
    void look(const Vec3& eye, const Vec3& target) {
        _camera->setPosition3D(eye);
        // The up vector is -z because +y would be parallel to the line of sight when looking
        // straight down.
        _camera->lookAt(target, Vec3(0, 0, -1));
    }
    Scene* _scene = nullptr;
    Camera* _camera = nullptr;
};

TEST_F(TerrainSceneTest, LevelsFollowTheViewAndCullingSkipsChunksOutOfIt) {
    BufferCapture gl;
    Terrain* t = enter(load("terrain_129.png", 32, Terrain::STITCH));
    ASSERT_NE(t, nullptr);
    // Chunk [3][3] is centred about 13.6 units from the camera's spot, past the last limit of 9,
    // while [0][0] lies right below it.
    t->setLODDistance(3, 6, 9);
    // Straight down onto chunk [0][0], so close that nothing else is seen.
    look(Vec3(-4.8f, 1.5f, -4.8f), Vec3(-4.8f, 0, -4.8f));
    frame();
    const size_t culled = gl.draws.size();
    EXPECT_GE(culled, 1u);
    EXPECT_LE(culled, 4u) << "box tests keep at most the chunks beside it";
    // An index count of 0 shows that no buffer was ever prepared for this chunk, even though its
    // level is chosen below.
    EXPECT_EQ(t->getChunk(3, 3)->getCurrentIndices()._indexCount, 0u) << "never drawn";
    EXPECT_EQ(t->getChunk(0, 0)->getCurrentLod(), 0);
    EXPECT_EQ(t->getChunk(3, 3)->getCurrentLod(), 3) << "levels are chosen for culled chunks too";

    gl.draws.clear();
    // Neither this setting nor the new limits move the camera, so the next frame must look exactly
    // like the last one.
    t->setIsEnableFrustumCull(false);
    t->setLODDistance(100, 200, 300);
    frame();
    EXPECT_EQ(gl.draws.size(), culled) << "a still view keeps the last choice and culling";

    // A new view: every chunk drawn without culling, and the chunk whose
    // level changed draws its new buffer in this very frame.
    t->setLODDistance(-1, 100, 200);
    // Noted before the view moves, while the chunk still uses its level 0 list.
    const GLuint before = t->getChunk(0, 0)->getCurrentIndices()._indexBuffer;
    gl.draws.clear();
    // A shift of 0.1 along z is enough to count as a new view; chunk [0][0] stays underneath, so
    // its new level comes from the new limits.
    look(Vec3(-4.8f, 1.5f, -4.7f), Vec3(-4.8f, 0, -4.7f));
    frame();
    EXPECT_EQ(gl.draws.size(), 16u);
    EXPECT_EQ(t->getChunk(0, 0)->getCurrentLod(), 1);
    const GLuint after = t->getChunk(0, 0)->getCurrentIndices()._indexBuffer;
    EXPECT_NE(after, before);
    bool drawnNow = false;
    // Looks for the new buffer among the recorded draws: a chunk that had switched buffers but
    // drawn the old one would fail here.
    for (const auto& d : gl.draws) drawnNow = drawnNow || d.elementBuffer == after;
    EXPECT_TRUE(drawnNow);
}

TEST_F(TerrainSceneTest, ResetAndReloadRebuildInPlace) {
    BufferCapture gl;
    Terrain* t = enter(load("terrain_129.png", 32, Terrain::SKIRT));
    ASSERT_NE(t, nullptr);
    look(Vec3(0, 5, 5), Vec3(0, 0, 0));
    t->setIsEnableFrustumCull(false);
    frame();
    EXPECT_EQ(gl.draws.size(), 16u);
    const size_t cached = t->getSkirtIndexCacheSize();

    // Set before the height map is replaced because the skirt vertices are built with the chunks:
    // twice the ratio turns the drop of 0.8 into 1.6.
    t->setSkirtHeightRatio(2);
    t->resetHeightMap(fixture("terrain_257.png"));
    ASSERT_EQ(t->getChunkRows(), 8);
    EXPECT_EQ(t->getSkirtIndexCacheSize(), cached) << "index lists depend on the chunk size only";
    const auto& g = t->getChunk(0, 0)->getGridVertices();
    EXPECT_FLOAT_EQ(g[33 * 33]._position.y, g[32]._position.y - 1.6f);
    t->setLODDistance(-1, -1, -1);
    gl.draws.clear();
    // The camera has not moved since the last frame, so this one shows that a rebuild alone makes
    // the terrain choose levels and prepare buffers.
    frame();
    EXPECT_EQ(gl.draws.size(), 64u) << "new chunks draw on their first frame";
    EXPECT_EQ(t->getChunk(4, 4)->getCurrentLod(), 3) << "and get their levels although the view stood still";

    // After a lost context the old names belong to nobody: none is deleted.
    const GLuint oldBuffer = t->getChunk(0, 0)->getVertexBuffer();
    // Forgets deletions made while the height map was replaced, so the check covers reload alone.
    gl.deleted.clear();
    t->reload();
    EXPECT_TRUE(gl.deleted.empty());
    EXPECT_NE(t->getChunk(0, 0)->getVertexBuffer(), oldBuffer);
    // The cached lists name buffers of the lost context, so the cache has to be empty until the
    // next frame fills it again.
    EXPECT_EQ(t->getSkirtIndexCacheSize(), 0u);
    gl.draws.clear();
    frame();
    EXPECT_EQ(gl.draws.size(), 64u);
    EXPECT_GT(t->getSkirtIndexCacheSize(), 0u);

    test::LogCapture log;
    // A refused map leaves the node in the scene with no chunks: the next frame must draw nothing
    // and a height query must answer 0.
    t->resetHeightMap(fixture("terrain_257x256.png"));
    EXPECT_EQ(t->getChunkRows(), 0);
    gl.draws.clear();
    frame();
    EXPECT_TRUE(gl.draws.empty());
    EXPECT_EQ(t->getHeight(0, 0), 0.0f);
}

}  // namespace terraintesting
