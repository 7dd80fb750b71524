#pragma once
// Blocking work off the engine thread: three task queues, each served by a
// worker thread of its own. A task's completion callback comes back to the
// engine thread through the Scheduler's queue of functions.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>

namespace cairn {

class Scheduler;

class AsyncTaskPool {
public:
    typedef std::function<void(void*)> TaskCallBack;

    enum class TaskType {
        TASK_IO = 0,
        TASK_NETWORK = 1,
        TASK_OTHER = 2,
        TASK_MAX_TYPE,
    };

    // Engine thread only.
    static AsyncTaskPool* getInstance();
    // Drops pending work and joins the workers; a running task finishes
    // first and its callback is still delivered.
    static void destroyInstance();

    // Any thread. Pending tasks and their callbacks are dropped; the task
    // already running finishes and its callback is delivered.
    void stopTasks(TaskType type);

    // Any thread. `callback` runs on the engine thread with `callbackParam`
    // during a frame after `task` returned on the worker.
    void enqueue(TaskType type, TaskCallBack callback, void* callbackParam, std::function<void()> task);
    void enqueue(TaskType type, std::function<void()> task);

    AsyncTaskPool(const AsyncTaskPool&) = delete;
    AsyncTaskPool& operator=(const AsyncTaskPool&) = delete;

protected:
    AsyncTaskPool();
    ~AsyncTaskPool();

    class ThreadTasks {
    public:
        explicit ThreadTasks(AsyncTaskPool* pool);
        ~ThreadTasks();
        void clear();
        void enqueue(TaskCallBack callback, void* callbackParam, std::function<void()> task);

    private:
        struct AsyncTaskCallBack {
            TaskCallBack callback;
            void* callbackParam;
        };
        void run();

        AsyncTaskPool* _pool;
        std::queue<std::function<void()>> _tasks;
        std::queue<AsyncTaskCallBack> _taskCallBacks;
        std::mutex _queueMutex;
        std::condition_variable _condition;
        bool _stop = false;
        // Last, so that it starts once everything it uses exists.
        std::thread _thread;
    };

    // Taken on the engine thread when the pool is made, so that workers
    // never reach for the Director themselves.
    struct SchedulerHold {
        explicit SchedulerHold(Scheduler* scheduler);
        ~SchedulerHold();
        Scheduler* scheduler;
    };
    // Declared before the queues, so released after their workers joined.
    SchedulerHold _scheduler;
    ThreadTasks _threadTasks[static_cast<int>(TaskType::TASK_MAX_TYPE)];

    static AsyncTaskPool* s_asyncTaskPool;
};

}  // namespace cairn
