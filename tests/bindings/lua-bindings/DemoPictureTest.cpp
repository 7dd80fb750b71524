// The example bundles' scenes, drawn by the shell headless and compared
// with their reviewed pictures: the demo's layers, sheet sprites, a batch,
// a clipped region and a draw node, and the README's first game, all built
// from Lua.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "TestSupport.h"

namespace {

// cairn-app sits at the top of the build tree this test program is in.
std::string demoPictureApp() {
    char self[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    std::string path(self, static_cast<size_t>(n));
    path = path.substr(0, path.rfind('/'));  // .../tests
    path = path.substr(0, path.rfind('/'));  // the build tree
    path += "/cairn-app";
    return access(path.c_str(), X_OK) == 0 ? path : "";
}

// Runs the app on an example bundle and waits for it; its exit status.
int demoPictureRun(const std::string& app, const std::string& example, const std::string& png,
                   const std::string& data) {
    const std::string bundle = std::string(CAIRN_SOURCE_DIR) + "/examples/" + example;
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        execl(app.c_str(), app.c_str(), "--bundle", bundle.c_str(), "--data", data.c_str(), "--size", "320x568",
              "--frames", "5", "--png", png.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DemoPictureTest, TheExampleScenesMatchTheirPictures) {
    const std::string app = demoPictureApp();
    if (app.empty()) GTEST_SKIP() << "cairn-app is not built in this tree";
    const struct {
        const char* example;
        const char* golden;
    } cases[] = {{"demo", "demo_scene"}, {"first-game", "first_game"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.example);
        cairn::test::TempDir dir;
        const std::string png = dir.file("scene.png");
        ASSERT_EQ(demoPictureRun(app, c.example, png, dir.path() + "data"), 0);
        cairn::test::Pixels pixels;
        ASSERT_TRUE(cairn::test::readPng(png, pixels));
        EXPECT_TRUE(cairn::test::matchesGolden(c.golden, pixels, 3));
    }
}

}  // namespace
