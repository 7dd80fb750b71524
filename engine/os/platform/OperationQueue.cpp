/*
 * Runs operations on one thread started on demand: addOperation queues them in _pending and
 * workerMain takes them out one at a time. _mutex guards the queue and its flags but is released
 * while an operation runs, so an operation may itself add more. _wake tells the worker of new work
 * or shutdown, and _idle tells waiters that the queue has drained.
 */
#include "platform/OperationQueue.h"

namespace cairn {
namespace os {

OperationQueue::~OperationQueue() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    if (_worker.joinable()) _worker.join();
}

void OperationQueue::addOperation(std::function<void()> operation) {
    if (!operation) return;
    std::lock_guard<std::mutex> lock(_mutex);
    _pending.push_back(std::move(operation));
    if (!_worker.joinable()) {
        // The new thread blocks on _mutex until this call lets go of it, so _workerId is set
        // before the first operation runs.
        _worker = std::thread([this] { workerMain(); });
        _workerId = _worker.get_id();
    }
    _wake.notify_one();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock<std::mutex> lock(_mutex);
    _idle.wait(lock, [this] { return _pending.empty() && !_running; });
}

size_t OperationQueue::operationCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _pending.size() + (_running ? 1 : 0);
}

bool OperationQueue::isCurrentQueue() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _worker.joinable() && std::this_thread::get_id() == _workerId;
}

void OperationQueue::workerMain() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stopping || !_pending.empty(); });
        // What was added before the destructor still runs: callers hand
        // work over and forget it.
        if (_pending.empty()) break;
        std::function<void()> operation = std::move(_pending.front());
        _pending.pop_front();
        _running = true;
        lock.unlock();
        operation();
        // Captures are destroyed while the queue still counts as running and the lock is free, so
        // their destructors may call the queue without deadlock.
        operation = nullptr;
        lock.lock();
        _running = false;
        if (_pending.empty()) _idle.notify_all();
    }
}

}  // namespace os
}  // namespace cairn
