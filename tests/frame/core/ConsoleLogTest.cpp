// The engine log function and its hand-off to the console.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "BaseSupport.h"
#include "base/Log.h"
#include "core/Console.h"

using namespace cairn;

TEST(ConsoleLog, WritesWholeLinesOfAnyLength) {
    test::LogCapture log;
    const std::string big(20000, 'x');
    cairn::log("%s", big.c_str());
    cairn::log("ends in a newline\n");
    cairn::log("%d-%s", 7, "seven");
    // The capture drops the newline every line ends with.
    std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], big);
    EXPECT_EQ(lines[1], "ends in a newline\n");
    EXPECT_EQ(lines[2], "7-seven");
    // Exactly at the first buffer's edge.
    const std::string edge(16381, 'e');
    cairn::log("%s", edge.c_str());
    EXPECT_EQ(log.lines().back(), edge);
}

TEST(ConsoleLog, WorkersMayLogWhileConsolesComeAndGo) {
    test::LogCapture capture;
    std::atomic<int> running{4};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([&running, i] {
            for (int n = 0; n < 200; ++n) cairn::log("worker %d", i);
            --running;
        });
    }
    // Consoles (and their log sinks) come and go for as long as the
    // workers log.
    int rounds = 0;
    while (running.load() > 0 || rounds < 10) {
        Console* console = new Console();
        console->setForwarding(true);
        console->release();
        ++rounds;
    }
    for (auto& t : workers) t.join();
    EXPECT_EQ(capture.lines().size(), 800u);
}
