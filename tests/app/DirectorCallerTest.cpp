// The display-link driver: refreshes per frame from the interval, ticks
// that start with the interval, and ticks skipped while inactive.
#include <gtest/gtest.h>

#include "director/Director.h"
#include "view/DirectorCaller.h"
#include "platform/AppLifecycle.h"
#include "platform/RunLoop.h"

using namespace cairn;

TEST(DirectorCaller, IntervalBecomesRefreshesPerFrameAndStartsTicking) {
    os::RunLoop::main().reset();
    DirectorCaller::destroy();
    DirectorCaller* caller = DirectorCaller::sharedDirectorCaller();
    EXPECT_EQ(caller->getInterval(), 1);
    EXPECT_FALSE(caller->isTicking());
    caller->stopMainLoop();  // no link: nothing happens
    const std::pair<double, int> cases[] = {{1.0 / 60, 1}, {1.0 / 30, 2}, {0.05, 3}, {0.25, 15}, {1.0 / 120, 0}};
    for (const auto& c : cases) {
        caller->setAnimationInterval(c.first);
        EXPECT_EQ(caller->getInterval(), c.second) << c.first;
        ASSERT_TRUE(caller->isTicking());
        EXPECT_EQ(caller->displayLink()->frameInterval(), c.second);
    }
    DirectorCaller::destroy();
    EXPECT_EQ(DirectorCaller::sharedDirectorCaller()->getInterval(), 1);
    DirectorCaller::destroy();
}

TEST(DirectorCaller, TicksAreSkippedWhileInactiveAndTheFirstDtBackIsOneFrame) {
    os::RunLoop& loop = os::RunLoop::main();
    loop.reset();
    loop.setVirtualTime(true);
    os::AppLifecycle::shared().reset();
    DirectorCaller::destroy();
    DirectorCaller* caller = DirectorCaller::sharedDirectorCaller();
    EXPECT_FALSE(caller->isAppActive());
    // A fresh Director is running; its start of the animation would reset
    // the interval, so it is made first.
    Director* director = Director::getInstance();
    caller->setInterval(2);
    caller->startMainLoop();
    const unsigned frames = director->getTotalFrames();

    // An inactive link fires at 30 Hz without touching the Director.
    const double t0 = loop.now();
    for (int i = 0; i < 4; ++i) loop.runOnce();
    EXPECT_NEAR(loop.now() - t0, 4 * 2.0 / 60, 1e-9);
    EXPECT_EQ(director->getTotalFrames(), frames);

    os::AppLifecycle::shared().becomeActive();
    EXPECT_TRUE(caller->isAppActive());
    EXPECT_NEAR(caller->lastDisplayTime(), loop.now() - 2.0 / 60, 1e-9);
    loop.runOnce();
    EXPECT_EQ(director->getTotalFrames(), frames + 1);
    // One link period since the reset point plus the wait for the next fire.
    EXPECT_NEAR(caller->displayLink()->timestamp() - (loop.now() - 2.0 / 60), 2.0 / 60, 1e-9);

    os::AppLifecycle::shared().resignActive();
    EXPECT_FALSE(caller->isAppActive());
    loop.runOnce();
    EXPECT_EQ(director->getTotalFrames(), frames + 1);

    DirectorCaller::destroy();
    director->end();
    director->mainLoop();
    loop.reset();
    os::AppLifecycle::shared().reset();
}
