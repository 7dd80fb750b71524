// The README's first game (examples/first-game) launched in-process, step
// by step as the guide tells it: its launch picture comes down once the
// scene is drawn, only release_print reaches the log, the paddle follows a
// finger, a catch scores and the best score is there on the next run, and
// the debug console turns the frame statistics on.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "AppTestSupport.h"
#include "SplashView.h"
#include "TestSupport.h"
#include "director/Director.h"
#include "platform/AppLifecycle.h"
#include "view/GLView.h"

using namespace cairn;

// Named after the file: the unity build compiles the folder's tests as one.
namespace firstgametest_cpp {

constexpr int kFirstGameWidth = 320, kFirstGameHeight = 568;

std::string firstGame() { return std::string(CAIRN_SOURCE_DIR) + "/examples/first-game/"; }

// Turns the run loop until the log holds `fragment` (or `limit` turns).
bool turnUntil(apptest::LaunchedApp& app, const test::LogCapture& log, const std::string& fragment, int limit) {
    for (int i = 0; i < limit && !log.contains(fragment); ++i) app.turn();
    return log.contains(fragment);
}

// A finger put down at x (points; the surface is the design size) near the
// bottom, and lifted.
void touchAt(float x) {
    intptr_t finger = 1;
    float y = static_cast<float>(kFirstGameHeight) - 60.0f;
    GLView* view = Director::getInstance()->getOpenGLView();
    view->handleTouchesBegin(1, &finger, &x, &y);
    view->handleTouchesEnd(1, &finger, &x, &y);
}

// A loopback port nothing listens on now.
int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    close(fd);
    return ntohs(a.sin_port);
}

}  // namespace firstgametest_cpp
using namespace firstgametest_cpp;

TEST(FirstGame, TheSplashComesDownAndOnlyReleasePrintIsLogged) {
    test::TempDir data;
    test::LogCapture log;
    apptest::LaunchedApp app(firstGame(), data.path(), kFirstGameWidth, kFirstGameHeight);
    ASSERT_TRUE(app.launched());
    SplashImageView* splash = SplashView::getInstance()->splashImageView();
    ASSERT_NE(splash, nullptr);
    EXPECT_NE(splash->image, nullptr) << "the bundle ships splash.png";
    os::AppLifecycle::shared().becomeActive();
    app.turn(3);
    EXPECT_EQ(SplashView::getInstance()->splashImageView(), nullptr);
    EXPECT_TRUE(log.contains("first game: starting"));
    EXPECT_FALSE(log.contains("this line is never seen"));
    EXPECT_FALSE(log.contains("first game: no picture"));
}

TEST(FirstGame, ACatchScoresAndTheBestScoreOutlivesTheRun) {
    test::TempDir data;
    {
        test::LogCapture log;
        apptest::LaunchedApp app(firstGame(), data.path(), kFirstGameWidth, kFirstGameHeight);
        ASSERT_TRUE(app.launched());
        os::AppLifecycle::shared().becomeActive();
        EXPECT_TRUE(log.contains("first game: best 0"));
        // The first ball falls onto the paddle where it starts.
        EXPECT_TRUE(turnUntil(app, log, "first game: score 1", 240));
    }
    {
        test::LogCapture log;
        apptest::LaunchedApp app(firstGame(), data.path(), kFirstGameWidth, kFirstGameHeight);
        ASSERT_TRUE(app.launched());
        EXPECT_TRUE(log.contains("first game: best 1"));
        os::AppLifecycle::shared().becomeActive();
        app.turn(2);
        // The paddle goes where the finger is: far from the ball, which
        // falls past it.
        touchAt(300);
        EXPECT_TRUE(turnUntil(app, log, "first game: missed", 240));
        EXPECT_FALSE(log.contains("first game: score 1"));
    }
}

TEST(FirstGame, TheDebugConsoleTurnsTheFrameStatisticsOn) {
    const int port = freePort();
    ASSERT_GT(port, 0);
    setenv("FIRST_GAME_CONSOLE", std::to_string(port).c_str(), 1);
    test::TempDir data;
    apptest::LaunchedApp app(firstGame(), data.path(), kFirstGameWidth, kFirstGameHeight);
    unsetenv("FIRST_GAME_CONSOLE");
    ASSERT_TRUE(app.launched());
    os::AppLifecycle::shared().becomeActive();
    app.turn(2);
    EXPECT_FALSE(Director::getInstance()->isDisplayStats());

    int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    const char command[] = "fps on\n";
    ASSERT_EQ(write(fd, command, sizeof command - 1), static_cast<ssize_t>(sizeof command - 1));
    // The console's server thread hands the command over.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Director::getInstance()->isDisplayStats() && std::chrono::steady_clock::now() < end) {
        app.turn();
        usleep(5000);
    }
    EXPECT_TRUE(Director::getInstance()->isDisplayStats());
    close(fd);
}
