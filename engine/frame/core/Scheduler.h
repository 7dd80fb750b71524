#pragma once
// Time-driven work of the engine, run once per frame by the Director:
// per-frame updates ordered by priority, member-function timers, script
// timers, and functions handed over from other threads.

#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace cairn {

class Scheduler;
class SchedulerScriptHandlerEntry;

using ccSchedulerFunc = std::function<void(float)>;
typedef void (Ref::*SEL_SCHEDULE)(float);

#define CC_SCHEDULE_SELECTOR(_SELECTOR) static_cast<cairn::SEL_SCHEDULE>(&_SELECTOR)

// One less than the largest unsigned value: a timer with this repeat count
// never runs out.
constexpr unsigned int CC_REPEAT_FOREVER = UINT_MAX - 1;

class Timer : public Ref {
public:
    ~Timer() override = default;

    void setupTimerWithInterval(float seconds, unsigned int repeat, float delay);
    void setAborted() { _aborted = true; }
    bool isAborted() const { return _aborted; }
    bool isExhausted() const;

    virtual void trigger(float dt) = 0;
    virtual void cancel() = 0;

    // A delta that is not finite counts as 0, the elapsed time stays finite,
    // and a lagging timer catches up at most 1000 intervals in one update
    // (the rest of the backlog is dropped).
    void update(float dt);

    float getInterval() const { return _interval; }

protected:
    Timer() = default;

    Scheduler* _scheduler = nullptr;
    float _elapsed = -1.0f;
    bool _runForever = false;
    bool _useDelay = false;
    unsigned int _timesExecuted = 0;
    unsigned int _repeat = 0;
    float _delay = 0.0f;
    float _interval = 0.0f;
    bool _aborted = false;
};

class TimerTargetSelector : public Timer {
public:
    TimerTargetSelector() = default;
    bool initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target, float seconds, unsigned int repeat,
                          float delay);

    SEL_SCHEDULE getSelector() const { return _selector; }

    void trigger(float dt) override;
    void cancel() override;

private:
    Ref* _target = nullptr;
    SEL_SCHEDULE _selector = nullptr;
};

// Keyed callback timer. Nothing creates one; isScheduled asks about it.
class TimerTargetCallback : public Timer {
public:
    TimerTargetCallback() = default;
    bool initWithCallback(Scheduler* scheduler, const ccSchedulerFunc& callback, void* target, const std::string& key,
                          float seconds, unsigned int repeat, float delay);

    const std::string& getKey() const { return _key; }

    void trigger(float dt) override;
    void cancel() override;

private:
    void* _target = nullptr;
    ccSchedulerFunc _callback;
    std::string _key;
};

class TimerScriptHandler : public Timer {
public:
    TimerScriptHandler() = default;
    bool initWithScriptHandler(int handler, float seconds);
    int getScriptHandler() const { return _scriptHandler; }

    void trigger(float dt) override;
    void cancel() override;

private:
    int _scriptHandler = 0;
};

class Scheduler : public Ref {
public:
    // The action manager runs first of all.
    static constexpr int PRIORITY_SYSTEM = INT_MIN;

    Scheduler();
    ~Scheduler() override;

    float getTimeScale() const { return _timeScale; }
    // The scale must be finite: another is refused (logged once) and the old
    // scale stays.
    void setTimeScale(float timeScale);

    // Called by the Director once per unpaused frame. Runs the per-frame
    // updates (negative, zero, then positive priorities), the member-function
    // timers target by target in scheduling order, the script timers (newest
    // first), and last the queued functions, outside the queue's lock. Work
    // unscheduled during the walk is skipped at once and freed after it.
    void update(float dt);

    // Member-function timers.
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay, bool paused);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);
    void unschedule(SEL_SCHEDULE selector, Ref* target);
    bool isScheduled(const std::string& key, const void* target) const;

    // Per-frame updates.
    void schedulePerFrame(const ccSchedulerFunc& callback, void* target, int priority, bool paused);
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }
    void unscheduleUpdate(void* target);

    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    void unscheduleAllWithMinPriority(int minPriority);

    void pauseTarget(void* target);
    void resumeTarget(void* target);

    // Script timers; ids are the entry ids of the script handler entries.
    unsigned int scheduleScriptFunc(unsigned int handler, float interval, bool paused);
    void unscheduleScriptEntry(unsigned int scheduleScriptEntryID);

    // Any thread. The function runs on the engine thread at the end of the
    // next update.
    void performFunctionInMainThread(std::function<void()> function);
    void removeAllFunctionsToBePerformedInMainThread();

private:
    struct ListEntry {
        ListEntry* prev;
        ListEntry* next;
        ccSchedulerFunc callback;
        void* target;
        int priority;
        bool paused;
        bool markedForDeletion;
    };
    struct List {
        ListEntry* head = nullptr;
        ListEntry* tail = nullptr;
    };
    struct HashUpdateEntry {
        List* list;
        ListEntry* entry;
    };
    struct HashTimerEntry {
        std::vector<Timer*> timers;  // retained
        void* target = nullptr;
        int timerIndex = 0;
        Timer* currentTimer = nullptr;
        // The running timer was unscheduled and holds an extra reference.
        bool currentTimerSalvaged = false;
        bool paused = false;
        // Insertion-ordered walk of the timer table.
        HashTimerEntry* prev = nullptr;
        HashTimerEntry* next = nullptr;
        // Removed while the walk still holds pointers into the order list;
        // freed once the walk is over.
        bool dead = false;
    };

    static void listAppend(List& list, ListEntry* entry);
    static void listInsertBefore(List& list, ListEntry* before, ListEntry* entry);
    static void listUnlink(List& list, ListEntry* entry);

    void priorityIn(List& list, const ccSchedulerFunc& callback, void* target, int priority, bool paused);
    void appendIn(List& list, const ccSchedulerFunc& callback, void* target, bool paused);
    void removeUpdateFromHash(std::unordered_map<void*, HashUpdateEntry>::iterator it);
    void removeHashElement(HashTimerEntry* element);
    HashTimerEntry* findTimerEntry(const void* target) const;
    void runTimers(HashTimerEntry* element, float dt);

    float _timeScale = 1.0f;

    List _updatesNegList;
    List _updates0List;
    List _updatesPosList;
    std::unordered_map<void*, HashUpdateEntry> _hashForUpdates;
    std::vector<ListEntry*> _updateDeleteVector;

    std::unordered_map<const void*, HashTimerEntry*> _hashForTimers;
    HashTimerEntry* _timersHead = nullptr;
    HashTimerEntry* _timersTail = nullptr;
    std::vector<HashTimerEntry*> _deadTimerEntries;
    HashTimerEntry* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    bool _updateHashLocked = false;

    std::vector<SchedulerScriptHandlerEntry*> _scriptHandlerEntries;  // retained

    std::vector<std::function<void()>> _functionsToPerform;
    std::mutex _performMutex;
    // Lets a frame with nothing queued skip the lock without racing the
    // threads that queue.
    std::atomic<bool> _hasFunctionsToPerform{false};
};

}  // namespace cairn
