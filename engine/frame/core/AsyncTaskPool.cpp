/*
 * Runs tasks on three worker threads, one for each task type, and sends their callbacks to the
 * scheduler's main-thread queue. Each queue pairs a task with a callback in two parallel lists
 * guarded by one mutex, so both must be pushed, popped and cleared together. Tasks of one type run
 * one at a time in the order they were added.
 */
#include "core/AsyncTaskPool.h"

#include <new>
#include <utility>

#include "core/FrameHost.h"
#include "core/Scheduler.h"

namespace cairn {

AsyncTaskPool* AsyncTaskPool::s_asyncTaskPool = nullptr;

AsyncTaskPool* AsyncTaskPool::getInstance() {
    if (s_asyncTaskPool == nullptr) s_asyncTaskPool = new (std::nothrow) AsyncTaskPool();
    return s_asyncTaskPool;
}

void AsyncTaskPool::destroyInstance() {
    delete s_asyncTaskPool;
    s_asyncTaskPool = nullptr;
}

AsyncTaskPool::SchedulerHold::SchedulerHold(Scheduler* s) : scheduler(s) { CC_SAFE_RETAIN(scheduler); }

AsyncTaskPool::SchedulerHold::~SchedulerHold() { CC_SAFE_RELEASE(scheduler); }

AsyncTaskPool::AsyncTaskPool()
    : _scheduler(FrameHost::get() ? FrameHost::get()->getScheduler() : nullptr),
      _threadTasks{ThreadTasks(this), ThreadTasks(this), ThreadTasks(this)} {}

// The queues go last first (2, 1, then 0), joining their workers.
AsyncTaskPool::~AsyncTaskPool() {}

void AsyncTaskPool::stopTasks(TaskType type) { _threadTasks[static_cast<int>(type)].clear(); }

void AsyncTaskPool::enqueue(TaskType type, TaskCallBack callback, void* callbackParam, std::function<void()> task) {
    _threadTasks[static_cast<int>(type)].enqueue(std::move(callback), callbackParam, std::move(task));
}

void AsyncTaskPool::enqueue(TaskType type, std::function<void()> task) {
    // The callback does nothing but is not empty, so a function is still posted to the scheduler
    // after the task.
    enqueue(
        type, [](void*) {}, nullptr, std::move(task));
}

AsyncTaskPool::ThreadTasks::ThreadTasks(AsyncTaskPool* pool) : _pool(pool), _thread([this] { run(); }) {}

AsyncTaskPool::ThreadTasks::~ThreadTasks() {
    {
        std::unique_lock<std::mutex> lock(_queueMutex);
        // Set under the mutex so the worker cannot miss it between testing its condition and going
        // to sleep. The join comes after the lock is released, since the worker needs the mutex to
        // wake and leave.
        _stop = true;
        while (!_tasks.empty()) _tasks.pop();
        while (!_taskCallBacks.empty()) _taskCallBacks.pop();
    }
    _condition.notify_all();
    _thread.join();
}

void AsyncTaskPool::ThreadTasks::clear() {
    std::unique_lock<std::mutex> lock(_queueMutex);
    while (!_tasks.empty()) _tasks.pop();
    while (!_taskCallBacks.empty()) _taskCallBacks.pop();
}

void AsyncTaskPool::ThreadTasks::enqueue(TaskCallBack callback, void* callbackParam, std::function<void()> task) {
    {
        std::unique_lock<std::mutex> lock(_queueMutex);
        if (_stop) return;
        _tasks.push(std::move(task));
        _taskCallBacks.push(AsyncTaskCallBack{std::move(callback), callbackParam});
    }
    _condition.notify_one();
}

void AsyncTaskPool::ThreadTasks::run() {
    for (;;) {
        std::function<void()> task;
        AsyncTaskCallBack callback;
        {
            std::unique_lock<std::mutex> lock(_queueMutex);
            _condition.wait(lock, [this] { return _stop || !_tasks.empty(); });
            // Waking with no task can only mean a stop, so the thread ends.
            if (_tasks.empty()) return;
            task = std::move(_tasks.front());
            callback = std::move(_taskCallBacks.front());
            _tasks.pop();
            _taskCallBacks.pop();
        }
        // Run without the lock, so enqueue() and clear() need not wait for a long task.
        task();
        if (callback.callback)
            _pool->_scheduler.scheduler->performFunctionInMainThread(
                [callback]() { callback.callback(callback.callbackParam); });
    }
}

}  // namespace cairn
