// Fontconfig's set-up on a worker thread beside the main thread's own
// lookups: the answers are those of the lookups alone, and an exit that
// skips the wait is still clean.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/SystemFonts.h"

using namespace cairn;

TEST(SystemFonts, WorkerPreparationAndMainThreadLookupsAgree) {
    os::prepareFontsInBackground();
    // A second start while the first runs is no second worker.
    os::prepareFontsInBackground();
    const std::string bold = os::fontFileForName("Helvetica-Bold");
    const std::string system = os::systemFontFile();
    const auto face = os::FontFace::open(system, 16);
    os::waitForFontPreparation();
    EXPECT_FALSE(system.empty());
    EXPECT_NE(bold, system);
    EXPECT_NE(face, nullptr);
    EXPECT_EQ(os::fontFileForName("Helvetica-Bold"), bold);
    EXPECT_EQ(os::systemFontFile(), system);
    // After the wait the preparation may run again.
    os::prepareFontsInBackground();
    os::waitForFontPreparation();
    EXPECT_EQ(os::systemFontFile(), system);
}

// A game that exits from a script never reaches the wait: the exit still
// ends the process cleanly.
TEST(SystemFonts, ExitWithThePreparationStartedEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            os::prepareFontsInBackground();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A glyph is rasterised only where the clip lets it show: inside the clip
// the coverage is the unclipped glyph's, and an outline of 15000 pixels
// costs the clip's pixels, not its own box's (900 million of them).
TEST(SystemFonts, RenderingIsCutToTheClip) {
    auto face = os::FontFace::open(os::systemFontFile(), 32);
    ASSERT_TRUE(face);
    for (float radius : {0.0f, 2.0f, 40.0f}) {
        os::FontFace::Bitmap whole, part;
        ASSERT_TRUE(face->render(U'W', radius, whole));
        ASSERT_GT(whole.width, 8);
        ASSERT_GT(whole.height, 8);
        // The middle of the glyph and a margin past its right edge.
        const os::FontFace::Clip clip{whole.left + whole.width / 2, whole.top - whole.height / 2 - 3,
                                      whole.left + whole.width + 5, whole.top - 2};
        ASSERT_TRUE(face->render(U'W', radius, part, &clip));
        EXPECT_EQ(part.left, clip.left);
        EXPECT_EQ(part.top, clip.top);
        EXPECT_EQ(part.width, whole.left + whole.width - clip.left);
        EXPECT_EQ(part.height, clip.top - clip.bottom);
        for (int y = 0; y < part.height; ++y)
            for (int x = 0; x < part.width; ++x)
                ASSERT_EQ(part.coverage[static_cast<size_t>(y) * part.width + x],
                          whole.coverage[static_cast<size_t>(y + whole.top - part.top) * whole.width + x + part.left -
                                         whole.left])
                    << "radius " << radius << " at " << x << "," << y;
    }
    const os::FontFace::Clip canvas{-16, -16, 48, 48};
    os::FontFace::Bitmap huge;
    ASSERT_TRUE(face->render(U'W', 15000.0f, huge, &canvas));
    EXPECT_EQ(huge.width, 64);
    EXPECT_EQ(huge.height, 64);
    // A clip the glyph does not reach costs nothing.
    const os::FontFace::Clip away{100000, 0, 100064, 64};
    ASSERT_TRUE(face->render(U'W', 2.0f, huge, &away));
    EXPECT_TRUE(huge.coverage.empty());
}
