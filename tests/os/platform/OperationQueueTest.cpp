// The operation queue (one worker of its own, operations in order) and
// the notice centre's posts from other threads, which are delivered on
// the posting thread.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/OperationQueue.h"
#include "platform/RunLoop.h"

using namespace cairn;

TEST(OperationQueueThreads, OperationsRunInOrderOnOneWorker) {
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::mutex m;
    {
        os::OperationQueue queue;
        EXPECT_EQ(queue.operationCount(), 0u);
        EXPECT_FALSE(queue.isCurrentQueue());
        for (int i = 0; i < 50; ++i) {
            // The loop counter is captured by value because the operation may run after the loop
            // has moved on; the rest is shared by reference and outlives the queue.
            queue.addOperation([&, i, q = &queue] {
                EXPECT_TRUE(q->isCurrentQueue());
                std::lock_guard<std::mutex> lock(m);
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        }
        queue.waitUntilAllOperationsAreFinished();
        EXPECT_EQ(queue.operationCount(), 0u);
        // Added after a wait, and left to the destructor.
        queue.addOperation([&] {
            // The pause makes it likely that the operation is still unfinished when the scope
            // ends, so the destructor has to complete it before returning. Otherwise the 51st
            // entry would be missing.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::lock_guard<std::mutex> lock(m);
            order.push_back(50);
        });
    }
    ASSERT_EQ(order.size(), 51u);
    for (int i = 0; i <= 50; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
    for (const auto& id : threads) {
        EXPECT_EQ(id, threads.front());
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

// A null operation is dropped rather than counted, so the wait has nothing to wait for and
// returns.
TEST(OperationQueueThreads, AQueueNeverUsedHasNoWorkerToJoin) {
    os::OperationQueue queue;
    queue.addOperation(nullptr);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(queue.operationCount(), 0u);
}

TEST(NoticeCenterThreads, PostsFromWorkersAreDeliveredOnThePostingThread) {
    std::atomic<int> delivered{0};
    std::atomic<int> wrongThread{0};
    // Each worker writes its own copy. The observer reads the copy of the thread it runs on, so
    // the comparison holds when delivery happens on the thread that posted.
    thread_local std::thread::id postingThread;
    int owner = 0;
    os::NoticeCenter::shared().observe("test.worker", &owner, [&](const os::Notice&) {
        if (std::this_thread::get_id() != postingThread) wrongThread.fetch_add(1);
        delivered.fetch_add(1);
    });
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&, w] {
            postingThread = std::this_thread::get_id();
            // The address serves as the observer's key. Each worker has its own variable, so
            // removing it leaves the other workers' observers alone.
            int other = 0;
            for (int i = 0; i < 200; ++i) {
                os::NoticeCenter::shared().post("test.worker");
                // Observers come and go meanwhile, from these threads too.
                os::NoticeCenter::shared().observe("test.other", &other, [](const os::Notice&) {});
                os::NoticeCenter::shared().removeObserver(&other);
            }
            (void)w;
        });
    }
    for (auto& t : workers) t.join();
    // The centre outlives this test, while the observer refers to local counters, so it is removed
    // before they go.
    os::NoticeCenter::shared().removeObserver(&owner);
    // 4 workers with 200 posts each.
    EXPECT_EQ(delivered.load(), 800);
    EXPECT_EQ(wrongThread.load(), 0);
}
