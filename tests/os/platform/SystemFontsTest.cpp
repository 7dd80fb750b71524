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
