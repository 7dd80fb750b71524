// The tile-cache adapters: the bump allocator's bounds and alignment, the
// compressor's size rule and its failures, the mesh-process hook's areas,
// flags and connections.
#include <DetourNavMeshBuilder.h>
#include <DetourStatus.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fastlz/FastLZ.h"
#include "navmesh/NavMeshUtils.h"

using namespace cairn;

namespace navmeshutilstest {

TEST(LinearAllocatorTest, HandsOutAlignedBlocksUpToItsCapacity) {
    LinearAllocator alloc(1000);
    ASSERT_EQ(alloc.getCapacity(), 1000);
    auto* first = static_cast<unsigned char*>(alloc.alloc(10));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
    auto* second = static_cast<unsigned char*>(alloc.alloc(1));
    EXPECT_EQ(second, first + 16) << "blocks start on 16-byte boundaries";
    EXPECT_EQ(alloc.getTop(), 17);

    // The rest after alignment is 1000 - 32 = 968 bytes: one more is refused
    // and leaves top alone, exactly that many fits.
    EXPECT_EQ(alloc.alloc(969), nullptr);
    EXPECT_EQ(alloc.getTop(), 17);
    EXPECT_EQ(alloc.alloc(968), first + 32);
    EXPECT_EQ(alloc.getTop(), 1000);
    EXPECT_EQ(alloc.alloc(1), nullptr);
    // A size that wraps top + size around is refused, not handed out.
    EXPECT_EQ(alloc.alloc(SIZE_MAX - 4), nullptr);
    alloc.free(first);
    EXPECT_EQ(alloc.getTop(), 1000) << "free gives nothing back";

    alloc.reset();
    EXPECT_EQ(alloc.getTop(), 0);
    EXPECT_EQ(alloc.alloc(8), first) << "after reset the buffer starts again";

    LinearAllocator none(0);
    EXPECT_EQ(none.alloc(1), nullptr);
}

TEST(FastLZCompressorTest, SizesRoundTripsAndReportsFailure) {
    FastLZCompressor comp;
    EXPECT_EQ(comp.maxCompressedSize(100), 104) << "1.05f × 100 lies just below 105";
    EXPECT_EQ(comp.maxCompressedSize(1000), 1050);
    EXPECT_EQ(comp.maxCompressedSize(20), 21);

    std::vector<unsigned char> tile(3000);
    for (size_t i = 0; i < tile.size(); ++i) tile[i] = static_cast<unsigned char>(i < 1000 ? 63 : i % 7);
    std::vector<unsigned char> packed(static_cast<size_t>(comp.maxCompressedSize(3000)));
    int packedSize = -1;
    ASSERT_TRUE(
        dtStatusSucceed(comp.compress(tile.data(), 3000, packed.data(), static_cast<int>(packed.size()), &packedSize)));
    std::vector<unsigned char> back(3000);
    int backSize = -1;
    ASSERT_TRUE(dtStatusSucceed(comp.decompress(packed.data(), packedSize, back.data(), 3000, &backSize)));
    EXPECT_EQ(backSize, 3000);
    EXPECT_EQ(back, tile);

    // A corrupt stream (match before the start) decodes to 0 bytes: failure,
    // not a success that leaves the buffer as it was.
    const unsigned char corrupt[] = {0x00, 'a', 0x20, 0x05};
    backSize = -1;
    EXPECT_TRUE(dtStatusFailed(comp.decompress(corrupt, sizeof corrupt, back.data(), 3000, &backSize)));
    EXPECT_EQ(backSize, -1);
    // Too small an output is a failure too.
    EXPECT_TRUE(dtStatusFailed(comp.decompress(packed.data(), packedSize, back.data(), 2999, &backSize)));

    // Twenty bytes without repeats take one literal run and its control
    // byte: 21 bytes fit, 20 do not, and the failure is reported.
    unsigned char random[20];
    for (int i = 0; i < 20; ++i) random[i] = static_cast<unsigned char>(i * 37 + 11);
    unsigned char out[32];
    int outSize = 0;
    EXPECT_TRUE(dtStatusSucceed(comp.compress(random, 20, out, 21, &outSize)));
    EXPECT_EQ(outSize, 21);
    EXPECT_TRUE(dtStatusFailed(comp.compress(random, 20, out, 20, &outSize)));
}

TEST(MeshProcessTest, SetsFlagsAndHandsOverTheConnections) {
    OffMeshConnectionData data;
    MeshProcess process(&data);
    unsigned char areas[] = {63, 5, 0, 63};
    unsigned short flags[] = {0, 9, 0, 4};
    dtNavMeshCreateParams params{};
    params.polyCount = 3;  // the fourth polygon is not the tile's
    process.process(&params, areas, flags);
    EXPECT_EQ(areas[0], 0);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(areas[1], 5) << "other areas are kept, and so are their flags";
    EXPECT_EQ(flags[1], 9);
    EXPECT_EQ(areas[2], 0);
    EXPECT_EQ(flags[2], 1);
    EXPECT_EQ(areas[3], 63);
    EXPECT_EQ(flags[3], 4);
    EXPECT_EQ(params.offMeshConCount, 0) << "no connections";
    EXPECT_EQ(params.offMeshConVerts, data.verts);

    data.count = 2;
    process.process(&params, areas, flags);
    EXPECT_EQ(params.offMeshConCount, 2);
    EXPECT_EQ(params.offMeshConRad, data.rads);
    EXPECT_EQ(params.offMeshConDir, data.dirs);
    EXPECT_EQ(params.offMeshConAreas, data.areas);
    EXPECT_EQ(params.offMeshConFlags, data.flags);
    EXPECT_EQ(params.offMeshConUserID, data.ids);
}

}  // namespace navmeshutilstest
