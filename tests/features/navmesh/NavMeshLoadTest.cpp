// Loading a navigation mesh: the geometry file's line rules and the
// tile-cache file's header and records, including files that lie about
// their sizes (each fails with a logged line and leaves nothing behind).
#include <DetourNavMesh.h>
#include <DetourTileCache.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "NavMeshTestSupport.h"
#include "fastlz/FastLZ.h"

using namespace cairn;

namespace navmeshloadtest {

// Builds navigation files in a temporary directory, loads them with NavMesh::create, and checks
// the resulting mesh or the refusal and its log line. Damaged files start from the bytes of a good
// one: a 92-byte header, then records of a 4-byte reference, a 4-byte data size and the data. The
// put, get and record-offset helpers patch such bytes in place, and navLoadWithLayerEdit unpacks,
// changes and repacks the grids of record 0. Loaded tiles are counted by walking all of Detour's
// tile slots, since an unused slot has a null header.
int navLoadTileCount(const NavMesh* mesh) {
    const dtNavMesh* nav = mesh->getDetourNavMesh();
    int n = 0;
    for (int i = 0; i < nav->getMaxTiles(); ++i)
        if (nav->getTile(i)->header) ++n;
    return n;
}

// Copies the bytes in the machine's own order, and memcpy lets the offset be unaligned, as record
// offsets can be. The string does not grow, so offset + 4 must lie within it.
void navLoadPut32(std::string& bytes, size_t offset, int32_t value) { std::memcpy(&bytes[offset], &value, 4); }

int32_t navLoadGet32(const std::string& bytes, size_t offset) {
    int32_t v;
    std::memcpy(&v, &bytes[offset], 4);
    return v;
}

// Offset of tile record i (the records lie back to back after the header).
size_t navLoadRecordOffset(const std::string& bytes, int i) {
    // Record 0 starts right behind the header.
    size_t offset = 92;
    // Each step skips the 8-byte record head and its data: with a first data size of n, record 1
    // is at 92 + 8 + n. The sizes are taken on trust, so offsets have to be worked out before a
    // size field is damaged.
    for (int k = 0; k < i; ++k) offset += 8 + static_cast<size_t>(navLoadGet32(bytes, offset + 4));
    return offset;
}

class NavMeshLoadTest : public navtest::NavMeshTest {};

TEST_F(NavMeshLoadTest, GeometryFileLines) {
    // The fields are start point, end point, radius, direction, area and flags.
    const std::string c = "c 1 0 1  3 0 3 0.5 1 0 1";
    std::string lines257;
    // One line more than the limit; the 257th is left out of the count and the load still
    // succeeds.
    for (int i = 0; i < 257; ++i) lines257 += "c " + std::to_string(i) + " 0 1 3 0 3 0.5 1 0 1\n";
    // 511 characters, then the rest of the physical line as a further line.
    const std::string long700 = "x" + std::string(510, 'a') + c + std::string(700 - 511 - c.size(), ' ') + "\n";
    // Only a line whose first visible character is c counts. In the second case the indented line
    // does, while the one starting with x does not although it contains the same text, hence 1.
    struct Case {
        const char* what;
        std::string text;
        int connections;
    } cases[] = {
        {"no connection lines", "v 0 0 0\nf 1 2 3\n", 0},
        {"indented, CR and blank lines", "\n\r\n  \t" + c + "\r\n\n x " + c + "\n", 1},
        {"only the first 256 lines", lines257, 256},
        {"a 700-character line", long700, 1},
        {"a connection on the last line without newline", "v\n" + c, 1},
    };
    for (const Case& k : cases) {
        // Every case overwrites the same file, so each create has to read it again to get its own
        // count.
        ASSERT_TRUE(dir.write("g.gset", k.text));
        NavMesh* mesh = NavMesh::create(navPath(), dir.file("g.gset"));
        ASSERT_NE(mesh, nullptr) << k.what;
        EXPECT_EQ(mesh->getOffMeshConnections()->count, k.connections) << k.what;
    }

    // One line per rule: trailing fields left out, values too wide for their storage, and values
    // beyond an int.
    ASSERT_TRUE(dir.write("g.gset",
                          "c 1 2 3 4 5 6 0.75 1\nc 0 0 0 1 1 1 2 259 300 70000\n"
                          "c 0 0 0 1 1 1 2 99999999999 -99999999999 4294967296\n"));
    NavMesh* mesh = NavMesh::create(navPath(), dir.file("g.gset"));
    ASSERT_NE(mesh, nullptr);
    const OffMeshConnectionData* d = mesh->getOffMeshConnections();
    ASSERT_EQ(d->count, 3);
    // Past the int's range a field saturates before it is stored.
    EXPECT_EQ(d->dirs[2], INT_MAX & 0xff);
    // Saturating gives INT_MIN, whose low byte is 0; keeping just the low bits of -99999999999
    // would give 1.
    EXPECT_EQ(d->areas[2], INT_MIN & 0xff);
    // 4294967296 is 2^32. Saturated to INT_MAX its low 16 bits are 65535, whereas wrapping would
    // leave 0.
    EXPECT_EQ(d->flags[2], INT_MAX & 0xffff);
    const float first[] = {1, 2, 3, 4, 5, 6};
    // A connection takes six consecutive floats, the start's x, y, z and then the end's.
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(d->verts[i], first[i]);
    EXPECT_FLOAT_EQ(d->rads[0], 0.75f);
    EXPECT_EQ(d->dirs[0], 1);
    EXPECT_EQ(d->areas[0], 0) << "eight values: area and flags 0";
    EXPECT_EQ(d->flags[0], 0);
    // 259 keeps 3, the area 300 keeps 44, and the 16-bit flags 70000 keep 4464.
    EXPECT_EQ(d->dirs[1], 259 & 0xff) << "stored truncated";
    EXPECT_EQ(d->areas[1], 300 & 0xff);
    EXPECT_EQ(d->flags[1], 70000 & 0xffff);

    // Without a geometry file there is no mesh, however good the tiles.
    test::LogCapture log;
    EXPECT_EQ(NavMesh::create(navPath(), dir.file("missing.gset")), nullptr);
    // An empty file is refused, unlike a file that has text but no connection lines, which loads
    // with a count of 0 as in the first case above.
    ASSERT_TRUE(dir.write("empty.gset", ""));
    EXPECT_EQ(NavMesh::create(navPath(), dir.file("empty.gset")), nullptr);
    EXPECT_TRUE(log.contains("NavMesh: cannot read the geometry file"));
}

TEST_F(NavMeshLoadTest, TileCacheFileLoadsItsTilesAndStopsAtAZeroRecord) {
    NavMesh* mesh = loadMesh();
    ASSERT_NE(mesh, nullptr);
    const int32_t tiles = navLoadGet32(navtest::tileCacheBytes(), 8);
    // At least nine records also guarantees that record 4, zeroed in a case below, exists.
    ASSERT_GE(tiles, 9) << "3 × 3 tiles of the floor";
    EXPECT_EQ(navLoadTileCount(mesh), tiles);
    EXPECT_EQ(mesh->getAgents().size(), 128u);
    EXPECT_EQ(mesh->getObstacles().size(), 128u) << "the file's maxObstacles";
    EXPECT_EQ(mesh->getNavFilePath(), navPath());
    EXPECT_EQ(mesh->getGeomFilePath(), geomPath());
    EXPECT_FALSE(mesh->isDebugDrawEnabled());

    struct Case {
        const char* what;
        int zeroRecordAt;  // -1: the tile count is set to 0 instead
        // Picks which half of the record head is zeroed: the size at +4 when true, the reference
        // at +0 when false.
        bool zeroSize;
        // The load succeeds and keeps the records before the zero one, so a zero at record 4
        // leaves records 0 to 3, four tiles.
        int tiles;
    } cases[] = {
        {"tile count 0", -1, false, 0},
        {"zero reference at record 4", 4, false, 4},
        {"zero size at record 2", 2, true, 2},
        {"zero reference first", 0, false, 0},
    };
    for (const Case& c : cases) {
        std::string bytes = navtest::tileCacheBytes();
        if (c.zeroRecordAt < 0)
            navLoadPut32(bytes, 8, 0);
        else
            navLoadPut32(bytes, navLoadRecordOffset(bytes, c.zeroRecordAt) + (c.zeroSize ? 4 : 0), 0);
        ASSERT_TRUE(dir.write("t.bin", bytes));
        NavMesh* m = NavMesh::create(dir.file("t.bin"), geomPath());
        ASSERT_NE(m, nullptr) << c.what;
        EXPECT_EQ(navLoadTileCount(m), c.tiles) << c.what;
    }
}

TEST_F(NavMeshLoadTest, MalformedTileCacheFilesFailWithALogLine) {
    const std::string good = navtest::tileCacheBytes();
    // Most record damage goes into record 1, so the loader meets it after a good record.
    const size_t second = navLoadRecordOffset(good, 1);
    struct Case {
        const char* what;
        // Entries given plain good bytes are patched below the table. The cut ones are complete
        // here: second + 5 leaves 5 of the 8 bytes of a record head, second + 20 leaves the whole
        // head and 12 bytes of data.
        std::string bytes;
        const char* logged;
    } cases[] = {
        {"empty file", "", "cannot read the tile-cache file"},
        {"shorter than the header", good.substr(0, 91), "shorter than its header"},
        {"bad magic", "TSET" + good.substr(4), "not a version 1 tile-cache file"},
        {"version 2", good, "not a version 1 tile-cache file"},
        {"negative tile count", good, "sizes or counts out of range"},
        {"negative maxObstacles", good, "sizes or counts out of range"},
        {"maxObstacles past 65,536", good, "sizes or counts out of range"},
        {"mesh tiles and polygons past 22 bits", good, "sizes or counts out of range"},
        {"walkable radius not positive", good, "sizes or counts out of range"},
        {"tile width not a number", good, "sizes or counts out of range"},
        {"record header cut off", good.substr(0, second + 5), "runs past the end of the file"},
        {"tile data cut off", good.substr(0, second + 20), "beyond the file"},
        {"negative data size", good, "beyond the file"},
        {"data size past the end", good, "beyond the file"},
        {"tile data without a layer header", good, "is not a compressed tile"},
        {"tile stream reaching before its start", good, "is not a compressed tile"},
        {"layer index negative", good, "is not a compressed tile"},
        {"layer bounds not a number", good, "is not a compressed tile"},
    };
    // These patches address the table by position, so a case inserted or moved above means
    // renumbering every index from here on. Index 3 is the version case, with the version at
    // offset 4.
    navLoadPut32(cases[3].bytes, 4, 2);
    navLoadPut32(cases[4].bytes, 8, -1);
    navLoadPut32(cases[5].bytes, 88, -1);
    // One above the highest accepted value, 65,536.
    navLoadPut32(cases[6].bytes, 88, 65537);
    // 1024 tiles need 10 bits and 1 << 20 polygons need 20. Together that is 30, more than the 22
    // that tile and polygon indices share in a 32-bit Detour reference.
    navLoadPut32(cases[7].bytes, 12 + 20, 1024);     // maxTiles: 10 bits
    navLoadPut32(cases[7].bytes, 12 + 24, 1 << 20);  // maxPolys: 20 bits
    const float zero = 0.0f, nan = std::nanf("");
    std::memcpy(&cases[8].bytes[72], &zero, 4);
    std::memcpy(&cases[9].bytes[12 + 12], &nan, 4);
    // A negative size needs its own check: added to the 8-byte head, -8 would advance by 0 and
    // lead back to the same record.
    navLoadPut32(cases[12].bytes, second + 4, -8);
    // Positive, yet about a gigabyte, far more than the file holds.
    navLoadPut32(cases[13].bytes, second + 4, 1 << 30);
    // The layer header opens the tile data, 8 bytes into the record, and its first four bytes are
    // its magic.
    std::memcpy(&cases[14].bytes[second + 8], "XXXX", 4);
    // Past the 4-aligned layer header: a literal byte, then a match 8,000
    // bytes back.
    const char damage[] = {0x00, 'a', 0x3F, 0x40};
    // The layer header takes 56 bytes, so the stream starts there. Only one byte has been unpacked
    // when the match asks for data 8,000 back, which lies before the output.
    std::memcpy(&cases[15].bytes[second + 8 + 56], damage, 4);
    // In the layer header: tlayer at 16, bmin at 20.
    navLoadPut32(cases[16].bytes, second + 8 + 16, -1);
    std::memcpy(&cases[17].bytes[second + 8 + 20], &nan, 4);
    for (const Case& c : cases) {
        ASSERT_TRUE(dir.write("bad.bin", c.bytes));
        // A new capture for each case, because several share a message and an earlier case's line
        // must not satisfy a later one.
        test::LogCapture log;
        // The geometry file is the good one throughout, so a refusal can only come from the
        // tile-cache bytes.
        EXPECT_EQ(NavMesh::create(dir.file("bad.bin"), geomPath()), nullptr) << c.what;
        EXPECT_TRUE(log.contains(c.logged)) << c.what;
    }
    test::LogCapture log;
    EXPECT_EQ(NavMesh::create(dir.file("nothing.bin"), geomPath()), nullptr);
    EXPECT_TRUE(log.contains("cannot read the tile-cache file"));
}

// The good file with record 0's grids (heights, areas, connections, each
// width × height) changed by `edit` and compressed again.
std::string navLoadWithLayerEdit(const std::function<bool(int w, int h, unsigned char* grids)>& edit) {
    const std::string good = navtest::tileCacheBytes();
    const size_t record = navLoadRecordOffset(good, 0), layer = record + 8;
    const size_t next = layer + static_cast<size_t>(navLoadGet32(good, record + 4));
    // Width and height are single bytes; going through unsigned char keeps a value above 127 from
    // turning negative where char is signed.
    const int w = static_cast<unsigned char>(good[layer + 48]), h = static_cast<unsigned char>(good[layer + 49]);
    // Three planes of w * h bytes in a row. For cell i = y * w + x the height is at i, the area at
    // w * h + i and the connections at 2 * w * h + i.
    std::vector<unsigned char> grids(static_cast<size_t>(w * h * 3));
    // The edit runs only if unpacking filled all three planes exactly. An empty result means that
    // failed or that the edit found no suitable cell.
    if (fastlz::decompress(&good[layer + 56], next - layer - 56, grids.data(), grids.size()) != grids.size() ||
        !edit(w, h, grids.data()))
        return std::string();
    // Twice the input plus 64 leaves room for data that grows when packed; the string is then cut
    // to the length compress returned.
    std::string stream(grids.size() * 2 + 64, '\0');
    stream.resize(fastlz::compress(grids.data(), grids.size(), &stream[0], stream.size()));
    std::string out = good.substr(0, layer + 56) + stream + good.substr(next);
    // The new stream may differ in length, so the record's size must follow it, or the loader
    // would look for record 1 in the wrong place.
    navLoadPut32(out, record + 4, static_cast<int32_t>(56 + stream.size()));
    return out;
}

// Connections the tile builder would follow off the grid, one way, or through
// an edge that is also a portal, make it read outside the layer and triangulate
// garbage (the saved fuzz input crashed it): such a tile is refused.
TEST_F(NavMeshLoadTest, TilesWithConnectionsDetourCannotFollowAreRefused) {
    struct Case {
        const char* what;
        // Returns whether it changed a cell or, in the first case, simply accepts the grids. In a
        // connection byte the low four bits are connections and the high four are portals, in the
        // same order of directions: 1 is x-1, 2 is y+1, 4 is x+1.
        std::function<bool(int, int, unsigned char*)> edit;
        bool loads;
    } cases[] = {
        {"unchanged", [](int, int, unsigned char*) { return true; }, true},
        {"connection across the last row",
         [](int w, int h, unsigned char* g) {
             for (int x = 0; x < w; ++x) {
                 const int i = (h - 1) * w + x;
                 // Cells with area 0 are passed over, because a bad connection on one of them does
                 // not get the tile refused, as the last case shows.
                 if (g[w * h + i] == 0) continue;
                 g[2 * w * h + i] |= 2;  // y+1
                 return true;
             }
             return false;
         },
         false},
        {"connection across the last column",
         [](int w, int h, unsigned char* g) {
             for (int y = 0; y < h; ++y) {
                 // The last cell of row y. One index further is not a neighbour but the first cell
                 // of the next row: with w = 10, cell 9 is (9, 0) and 10 is (0, 1).
                 const int i = y * w + w - 1;
                 if (g[w * h + i] == 0) continue;
                 g[2 * w * h + i] |= 4;  // x+1
                 return true;
             }
             return false;
         },
         false},
        {"portal on a connected edge",
         [](int w, int h, unsigned char* g) {
             for (int i = 0; i < w * h; ++i) {
                 // Looks for a walkable cell that already has an x+1 connection, so that adding
                 // the portal bit puts both on one edge.
                 if (g[w * h + i] == 0 || (g[2 * w * h + i] & 4) == 0) continue;
                 g[2 * w * h + i] |= 4 << 4;  // x+1
                 return true;
             }
             return false;
         },
         false},
        {"connection the neighbour does not return",
         [](int w, int h, unsigned char* g) {
             for (int i = 0; i < w * h; ++i) {
                 if (g[w * h + i] == 0 || (g[2 * w * h + i] & 4) == 0) continue;
                 // Index i + 1 stays in the same row, since an intact grid has no x+1 connection
                 // in its last column. Clearing bit 1 there leaves cell i pointing at a neighbour
                 // that does not point back.
                 g[2 * w * h + i + 1] &= static_cast<unsigned char>(~1u);  // the x+1 cell's x-1
                 return true;
             }
             return false;
         },
         false},
        {"connection off the grid from a cell with no area",
         [](int w, int h, unsigned char* g) {
             for (int x = 0; x < w; ++x) {
                 const int i = (h - 1) * w + x;
                 // The reverse of the first edit's choice: this one wants a cell without area.
                 if (g[w * h + i] != 0) continue;
                 // Sets 2 and 32, a y+1 connection and portal on the same outer edge. On a
                 // walkable cell that would be refused; here the tile must still load.
                 g[2 * w * h + i] |= 2 | (2 << 4);
                 return true;
             }
             return false;
         },
         true},
    };
    for (const Case& c : cases) {
        const std::string bytes = navLoadWithLayerEdit(c.edit);
        // Without this, an edit that found no cell would write an empty file, and its refusal
        // would look like the expected result.
        ASSERT_FALSE(bytes.empty()) << c.what << ": the fixture has no cell to change";
        ASSERT_TRUE(dir.write("t.bin", bytes));
        test::LogCapture log;
        NavMesh* mesh = NavMesh::create(dir.file("t.bin"), geomPath());
        EXPECT_EQ(mesh != nullptr, c.loads) << c.what;
        // The message must appear exactly when the tile is refused. The unchanged case has to load
        // without it, which shows that repacking alone does not cause a refusal.
        EXPECT_EQ(log.contains("connected across the grid's edge, one way or through a portal"), !c.loads) << c.what;
    }
}

}  // namespace navmeshloadtest
