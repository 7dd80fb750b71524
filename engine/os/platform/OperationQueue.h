#pragma once
// A queue of operations run one after another, in the order they were
// added, on one worker thread of the queue's own (started with the first
// operation). Any thread may add operations. Destroying the queue lets
// the operations already added run, then joins the worker; so a queue is
// never destroyed from one of its own operations.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace cairn {
namespace os {

class OperationQueue {
public:
    OperationQueue() = default;
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void addOperation(std::function<void()> operation);
    // Blocks until every operation added so far has finished.
    void waitUntilAllOperationsAreFinished();
    // Operations waiting or running.
    size_t operationCount() const;
    // Whether the calling thread is this queue's worker.
    bool isCurrentQueue() const;

private:
    void workerMain();

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<std::function<void()>> _pending;
    bool _running = false;
    bool _stopping = false;
    std::thread _worker;
    std::thread::id _workerId;
};

}  // namespace os
}  // namespace cairn
