/*
 * Drives the shared AsyncTaskPool from the test thread, which plays the engine thread: tasks run
 * on a worker, and their completion callbacks run when the test calls the Scheduler's update.
 * Gates hold a worker at a known point, so that a stop or a destroy happens while one task runs
 * and another still waits. The flags a task sets on the worker are atomics, while state touched by
 * callbacks alone is plain. The fixture installs the null GL table before it asks for the
 * Director, and puts the old one back last.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/AutoreleasePool.h"
#include "core/AsyncTaskPool.h"
#include "director/Director.h"
#include "core/Scheduler.h"
#include "platform/GL.h"

using namespace cairn;

namespace {

// A gate a worker waits at until the test opens it.
class PoolTestGate {
public:
    void open() {
        std::lock_guard<std::mutex> lock(_m);
        // Set under the mutex, so a waiter cannot see false and then miss the notification before
        // it sleeps.
        _open = true;
        _cv.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(_m);
        // The predicate covers spurious wakeups and a gate opened before the wait began. Nothing
        // closes a gate again, so later waits pass at once.
        _cv.wait(lock, [this] { return _open; });
    }

private:
    std::mutex _m;
    std::condition_variable _cv;
    bool _open = false;
};

class AsyncTaskPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        _oldTable = gl::install(gl::nullTable());
        scheduler = Director::getInstance()->getScheduler();
    }
    void TearDown() override {
        // The pool goes first: destroying it waits for a running task, so none is left at work
        // while the Director is taken down.
        AsyncTaskPool::destroyInstance();
        Director::getInstance()->end();
        Director::getInstance()->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
        gl::install(_oldTable);
    }
    // Runs scheduler updates until `done` holds (or a generous time limit).
    template <class F>
    void pumpUntil(F done) {
        // On timeout the loop just returns, so callers check their condition again with an
        // expectation.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < limit) {
            scheduler->update(0.016f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    Scheduler* scheduler = nullptr;

private:
    gl::Table _oldTable;
};

TEST_F(AsyncTaskPoolTest, TasksRunInOrderAndCallbacksComeBackOnTheEngineThread) {
    const auto engineThread = std::this_thread::get_id();
    std::vector<std::string> order;  // written by callbacks on the engine thread only
    std::atomic<int> tasksRun{0};
    std::atomic<bool> taskOnWorker{true};
    bool callbacksOnEngine = true;
    // Handed to the callbacks by address, so the array has to outlive both of them.
    int params[2] = {1, 2};
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    for (int i = 0; i < 2; ++i) {
        pool->enqueue(
            AsyncTaskPool::TaskType::TASK_IO,
            [&](void* param) {
                callbacksOnEngine = callbacksOnEngine && std::this_thread::get_id() == engineThread;
                order.push_back("callback " + std::to_string(*static_cast<int*>(param)));
            },
            &params[i],
            [&, i] {
                if (std::this_thread::get_id() == engineThread) taskOnWorker = false;
                // fetch_add returns the count before this task: the first must see 0 and the
                // second 1. The index is captured by copy, as the loop variable is gone by the
                // time a worker gets here.
                EXPECT_EQ(tasksRun.fetch_add(1), i);
            });
    }
    // The two-argument form: the task runs, nothing comes back.
    std::atomic<bool> plainRan{false};
    pool->enqueue(AsyncTaskPool::TaskType::TASK_OTHER, [&] { plainRan = true; });

    // The plain task has another type and brings no callback, so the size of the order list says
    // nothing about it.
    pumpUntil([&] { return order.size() == 2 && plainRan; });
    EXPECT_EQ(order, (std::vector<std::string>{"callback 1", "callback 2"}));
    EXPECT_TRUE(taskOnWorker);
    EXPECT_TRUE(callbacksOnEngine);
    EXPECT_TRUE(plainRan);
}

TEST_F(AsyncTaskPoolTest, StopTasksDropsPendingWorkButFinishesTheRunningTask) {
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    PoolTestGate started, release;
    bool firstCallback = false;
    std::atomic<bool> secondRan{false};
    pool->enqueue(
        AsyncTaskPool::TaskType::TASK_IO, [&](void*) { firstCallback = true; }, nullptr,
        [&] {
            started.open();
            release.wait();
        });
    pool->enqueue(AsyncTaskPool::TaskType::TASK_IO, [&] { secondRan = true; });
    // Once the first task is known to run, the second is surely still pending, and that is the one
    // the stop has to drop.
    started.wait();
    pool->stopTasks(AsyncTaskPool::TaskType::TASK_IO);
    // Opened only after the stop; any earlier, the worker could finish and pick up the second
    // task.
    release.open();
    pumpUntil([&] { return firstCallback; });
    EXPECT_TRUE(firstCallback);

    // The queue still accepts work afterwards.
    std::atomic<bool> later{false};
    pool->enqueue(AsyncTaskPool::TaskType::TASK_IO, [&] { later = true; });
    pumpUntil([&] { return later.load(); });
    EXPECT_TRUE(later);
    // Checked last: tasks of one type run in order, so a surviving second task would have run
    // before the later one.
    EXPECT_FALSE(secondRan);
}

TEST_F(AsyncTaskPoolTest, DestroyWaitsForTheRunningTaskAndDropsThePendingOnes) {
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    PoolTestGate started, destroying;
    std::atomic<bool> finished{false}, pendingRan{false};
    bool callback = false;
    pool->enqueue(
        AsyncTaskPool::TaskType::TASK_NETWORK, [&](void*) { callback = true; }, nullptr,
        [&] {
            started.open();
            // Keep running until the destroy has surely dropped the pending
            // task, even on a machine busy enough to stall the test thread.
            destroying.wait();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            finished = true;
        });
    pool->enqueue(AsyncTaskPool::TaskType::TASK_NETWORK, [&] { pendingRan = true; });
    started.wait();
    // Must come before the destroy, which blocks this thread until the task ends; the other way
    // round both would wait forever.
    destroying.open();
    AsyncTaskPool::destroyInstance();
    // Read without pumping, so it holds only if the destroy itself waited for the task.
    EXPECT_TRUE(finished);
    EXPECT_FALSE(pendingRan);
    // The finished task's callback was queued before the join and still runs.
    scheduler->update(0);
    EXPECT_TRUE(callback);

    // A new pool has working queues.
    std::atomic<bool> again{false};
    AsyncTaskPool::getInstance()->enqueue(AsyncTaskPool::TaskType::TASK_IO, [&] { again = true; });
    pumpUntil([&] { return again.load(); });
    EXPECT_TRUE(again);
}

}  // namespace
