/*
 * Turns a frame's delta into calls on whatever is registered, and lets those calls add, remove or
 * pause work while the walk is going on. Per-frame callbacks sit in three linked lists by sign of
 * priority, timers in one chain of per-target entries, and hash maps lead from a target to its
 * entry. While update holds _updateHashLocked, removals mark and park entries instead of freeing
 * them, so pointers held by the walk stay valid; parked entries are freed afterwards. Timers count
 * their own elapsed time and unschedule themselves when their repeats run out. Only the function
 * queue is guarded by a mutex.
 */
#include "core/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "base/Finite.h"
#include "core/ScriptSupport.h"

namespace cairn {

// ---------------------------------------------------------------- timers

void Timer::setupTimerWithInterval(float seconds, unsigned int repeat, float delay) {
    // -1 marks a timer that has not seen a frame yet; its first update turns this into 0 without
    // firing. Rescheduling an existing timer also comes through here, so it starts its wait and
    // its count afresh.
    _elapsed = -1.0f;
    _interval = seconds;
    _delay = delay;
    _useDelay = _delay > 0.0f;
    _repeat = repeat;
    _runForever = _repeat == CC_REPEAT_FOREVER;
    _timesExecuted = 0;
}

// The first run is not a repeat: repeat 0 fires once, and repeat 3 fires four times, since 4 is
// the first count above 3. A delayed first trigger is part of that count.
bool Timer::isExhausted() const { return !_runForever && _timesExecuted > _repeat; }

namespace {
// A frame that comes after a long stall fires a lagging timer at most this
// many times; the rest of the backlog is dropped (a huge delta would
// otherwise keep the frame in the loop for good).
constexpr int kMaxCatchUpTriggers = 1000;
// The most elapsed time a timer keeps, so that no sum of deltas leaves the
// finite range.
constexpr float kMaxElapsed = 1e30f;
}  // namespace

void Timer::update(float dt) {
    // A delta that is not finite is no time at all to a timer.
    if (!std::isfinite(dt)) dt = 0.0f;
    if (_elapsed == -1.0f) {
        // The frame in which the timer was set up does not count.
        _elapsed = 0.0f;
        _timesExecuted = 0;
        return;
    }
    _elapsed = std::min(std::max(_elapsed + dt, -kMaxElapsed), kMaxElapsed);

    // The delay stands in for the first interval, and what is left over flows into the loop below.
    // With delay 1, interval 0.5 and 1.75 elapsed, trigger(1) runs, 0.75 remains, and the loop
    // fires once more if repeats allow, leaving 0.25.
    if (_useDelay) {
        if (_elapsed < _delay) return;
        _timesExecuted += 1;
        trigger(_delay);
        _elapsed -= _delay;
        _useDelay = false;
        if (isExhausted()) {
            cancel();
            return;
        }
    }

    // Interval 0 fires once per frame with whatever has accumulated; a
    // timer behind schedule catches up one whole interval at a time.
    const float step = _interval > 0.0f ? _interval : _elapsed;
    int triggers = 0;
    // The callback may unschedule its own timer, which sets _aborted and ends the catch-up at
    // once. With interval 0.5 and 1.25 elapsed, an endless timer fires twice with 0.5 and carries
    // 0.25 into the next frame.
    while (_elapsed >= step && !_aborted) {
        if (++triggers > kMaxCatchUpTriggers) {
            // Keeps only the part of an interval already begun, so the rhythm survives the dropped
            // backlog. With interval 0.5 and 600.25 elapsed, 1000 triggers use up 500 and the
            // remaining 100.25 shrinks to 0.25.
            _elapsed = std::fmod(_elapsed, step);
            break;
        }
        // Counted before the trigger, so a callback that schedules its own selector again during
        // its last run finds this timer exhausted and gets a new one, rather than resetting the
        // one about to be cancelled.
        _timesExecuted += 1;
        trigger(step);
        _elapsed -= step;
        if (isExhausted()) {
            cancel();
            break;
        }
        // With interval 0 the step equals the elapsed time, so one trigger brings it to 0. If the
        // delta was 0 as well, the step is 0 and the loop condition would stay true without this
        // exit.
        if (_elapsed <= 0.0f) break;
    }
}

bool TimerTargetSelector::initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target, float seconds,
                                           unsigned int repeat, float delay) {
    _scheduler = scheduler;
    _target = target;
    _selector = selector;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetSelector::trigger(float dt) {
    if (_target && _selector) (_target->*_selector)(dt);
}

// Runs from inside this timer's own update. unschedule sees that it is the current timer and takes
// an extra reference, so the object outlives its removal until runTimers lets go of it.
void TimerTargetSelector::cancel() { _scheduler->unschedule(_selector, _target); }

bool TimerTargetCallback::initWithCallback(Scheduler* scheduler, const ccSchedulerFunc& callback, void* target,
                                           const std::string& key, float seconds, unsigned int repeat, float delay) {
    _scheduler = scheduler;
    _target = target;
    _callback = callback;
    _key = key;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetCallback::trigger(float dt) {
    if (_callback) _callback(dt);
}

// No Scheduler operation creates keyed callback timers, so there is no
// keyed removal to call here; running out simply stops the triggers.
void TimerTargetCallback::cancel() {}

// Leaves _repeat at 0 and _runForever false, so isExhausted is true after the first trigger. Since
// cancel does nothing here, the timer carries on, but fires at most once per update: with interval
// 0.5 and 1.25 elapsed it fires once and keeps 0.75 for the next frame.
bool TimerScriptHandler::initWithScriptHandler(int handler, float seconds) {
    _scriptHandler = handler;
    _elapsed = -1.0f;
    _interval = seconds;
    return true;
}

// Handler 0 means no handler. The engine is looked up on each trigger and not stored, so a timer
// keeps working across a change of engine and stays quiet while there is none.
void TimerScriptHandler::trigger(float dt) {
    if (_scriptHandler == 0) return;
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (!engine) return;
    SchedulerScriptData data(_scriptHandler, dt);
    ScriptEvent event(kScheduleEvent, &data);
    engine->sendEvent(&event);
}

void TimerScriptHandler::cancel() {}

// ------------------------------------------------------------- scheduler

Scheduler::Scheduler() {
    _scriptHandlerEntries.reserve(20);
    _functionsToPerform.reserve(30);
}

Scheduler::~Scheduler() {
    // Has to come first: it releases timers and unlinks entries through the maps. The loops after
    // it free what was only parked or is still in the chain.
    unscheduleAll();
    for (ListEntry* entry : _updateDeleteVector) delete entry;
    _updateDeleteVector.clear();
    for (HashTimerEntry* e = _timersHead; e;) {
        HashTimerEntry* next = e->next;
        for (Timer* t : e->timers) t->release();
        delete e;
        e = next;
    }
}

void Scheduler::listAppend(List& list, ListEntry* entry) {
    entry->next = nullptr;
    entry->prev = list.tail;
    if (list.tail)
        list.tail->next = entry;
    else
        list.head = entry;
    list.tail = entry;
}

// The entry named by before must already be in this list. Only inserting ahead of the first entry
// moves the head; the tail cannot change here.
void Scheduler::listInsertBefore(List& list, ListEntry* before, ListEntry* entry) {
    entry->next = before;
    entry->prev = before->prev;
    if (before->prev)
        before->prev->next = entry;
    else
        list.head = entry;
    before->prev = entry;
}

// The entry keeps its own links, so a walk standing on it can still step on.
void Scheduler::listUnlink(List& list, ListEntry* entry) {
    if (entry->prev)
        entry->prev->next = entry->next;
    else
        list.head = entry->next;
    if (entry->next)
        entry->next->prev = entry->prev;
    else
        list.tail = entry->prev;
}

// Walks past entries of equal priority, so those run in the order they were added. Adding a 2 to
// 1, 2, 5 puts it between the old 2 and the 5.
void Scheduler::priorityIn(List& list, const ccSchedulerFunc& callback, void* target, int priority, bool paused) {
    auto* entry = new ListEntry{nullptr, nullptr, callback, target, priority, paused, false};
    ListEntry* pos = list.head;
    while (pos && pos->priority <= priority) pos = pos->next;
    if (pos)
        listInsertBefore(list, pos, entry);
    else
        listAppend(list, entry);
    _hashForUpdates[target] = HashUpdateEntry{&list, entry};
}

void Scheduler::appendIn(List& list, const ccSchedulerFunc& callback, void* target, bool paused) {
    auto* entry = new ListEntry{nullptr, nullptr, callback, target, 0, paused, false};
    listAppend(list, entry);
    _hashForUpdates[target] = HashUpdateEntry{&list, entry};
}

// A target has at most one per-frame update. Asking again with the same priority changes nothing,
// so the old callback and pause state stay; another priority removes the entry and files a new one
// in the list that fits.
void Scheduler::schedulePerFrame(const ccSchedulerFunc& callback, void* target, int priority, bool paused) {
    auto it = _hashForUpdates.find(target);
    if (it != _hashForUpdates.end()) {
        if (it->second.entry->priority == priority) return;
        unscheduleUpdate(target);
    }
    if (priority == 0)
        appendIn(_updates0List, callback, target, paused);
    else if (priority < 0)
        priorityIn(_updatesNegList, callback, target, priority, paused);
    else
        priorityIn(_updatesPosList, callback, target, priority, paused);
}

void Scheduler::removeUpdateFromHash(std::unordered_map<void*, HashUpdateEntry>::iterator it) {
    ListEntry* entry = it->second.entry;
    listUnlink(*it->second.list, entry);
    // During update the entry may be the one whose callback is running, or the walk's saved next
    // step. Deleting it would destroy that callback in mid-call, so it is marked, skipped by the
    // walk and freed later.
    if (_updateHashLocked) {
        entry->markedForDeletion = true;
        _updateDeleteVector.push_back(entry);
    } else {
        delete entry;
    }
    _hashForUpdates.erase(it);
}

void Scheduler::unscheduleUpdate(void* target) {
    if (!target) return;
    auto it = _hashForUpdates.find(target);
    if (it != _hashForUpdates.end()) removeUpdateFromHash(it);
}

Scheduler::HashTimerEntry* Scheduler::findTimerEntry(const void* target) const {
    auto it = _hashForTimers.find(target);
    return it == _hashForTimers.end() ? nullptr : it->second;
}

// An entry removed during update passes through here twice. The first call takes it out of the
// map, releases its timers and parks it, still linked in the chain; the second, made once the lock
// is off, unlinks and deletes it.
void Scheduler::removeHashElement(HashTimerEntry* element) {
    // A target removed during the walk may have been scheduled again since.
    auto found = _hashForTimers.find(element->target);
    if (found != _hashForTimers.end() && found->second == element) _hashForTimers.erase(found);
    for (auto it = element->timers.rbegin(); it != element->timers.rend(); ++it) (*it)->release();
    element->timers.clear();
    if (_updateHashLocked) {
        // The timer walk may hold this entry as its next step.
        element->dead = true;
        _deadTimerEntries.push_back(element);
        return;
    }
    if (element->prev)
        element->prev->next = element->next;
    else
        _timersHead = element->next;
    if (element->next)
        element->next->prev = element->prev;
    else
        _timersTail = element->prev;
    delete element;
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, CC_REPEAT_FOREVER, 0.0f, paused);
}

// The pause flag counts only when the target gets a new entry; a target that already has one keeps
// its current state. A null selector or target is ignored.
void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused) {
    if (!selector || !target) return;
    HashTimerEntry* element = findTimerEntry(target);
    if (!element) {
        element = new HashTimerEntry();
        element->target = target;
        element->paused = paused;
        element->prev = _timersTail;
        if (_timersTail)
            _timersTail->next = element;
        else
            _timersHead = element;
        _timersTail = element;
        _hashForTimers[target] = element;
    }
    if (element->timers.empty()) {
        element->timers.reserve(10);
    } else {
        for (Timer* t : element->timers) {
            auto* timer = dynamic_cast<TimerTargetSelector*>(t);
            // A live timer for the same selector is restarted in place, so a selector does not end
            // up with two running timers on one target. An exhausted one is passed over, as it is
            // about to be removed.
            if (timer && !timer->isExhausted() && selector == timer->getSelector()) {
                timer->setupTimerWithInterval(interval, repeat, delay);
                return;
            }
        }
    }
    auto* timer = new (std::nothrow) TimerTargetSelector();
    if (!timer) return;
    timer->initWithSelector(this, selector, target, interval, repeat, delay);
    // The array keeps the creation reference.
    element->timers.push_back(timer);
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    if (!selector || !target) return;
    HashTimerEntry* element = findTimerEntry(target);
    if (!element) return;
    for (size_t i = 0; i < element->timers.size(); ++i) {
        auto* timer = dynamic_cast<TimerTargetSelector*>(element->timers[i]);
        if (!timer || selector != timer->getSelector()) continue;
        // The second test keeps the extra reference to one per run: runTimers releases the
        // salvaged timer just once.
        if (timer == element->currentTimer && !timer->isAborted()) {
            // Still inside its own update: keep it alive until that returns.
            timer->retain();
            timer->setAborted();
            element->currentTimerSalvaged = true;
        }
        element->timers.erase(element->timers.begin() + static_cast<long>(i));
        timer->release();
        // Keeps runTimers in step after the erase. With A, B, C and B running at index 1, removing
        // B lowers the index to 0, and the loop's increment lands on C, now at 1. Removing a later
        // timer needs no shift.
        if (element->timerIndex >= static_cast<int>(i)) element->timerIndex--;
        if (element->timers.empty()) {
            // runTimers is still using this entry, so its removal is left to update, which does it
            // after the timers have run.
            if (_currentTarget == element)
                _currentTargetSalvaged = true;
            else
                removeHashElement(element);
        }
        return;
    }
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    HashTimerEntry* element = findTimerEntry(target);
    if (!element) return false;
    for (Timer* t : element->timers) {
        auto* timer = dynamic_cast<TimerTargetCallback*>(t);
        if (timer && key == timer->getKey()) return !timer->isExhausted();
    }
    return false;
}

// Clears the target's timers and its per-frame update. A running timer is retained and aborted
// before the vector is emptied, since otherwise the release below could destroy it inside its own
// update.
void Scheduler::unscheduleAllForTarget(void* target) {
    if (!target) return;
    if (HashTimerEntry* element = findTimerEntry(target)) {
        Timer* running = element->currentTimer;
        if (running && !running->isAborted()) {
            for (Timer* t : element->timers) {
                if (t != running) continue;
                running->retain();
                running->setAborted();
                element->currentTimerSalvaged = true;
                break;
            }
        }
        while (!element->timers.empty()) {
            Timer* t = element->timers.back();
            element->timers.pop_back();
            t->release();
        }
        if (_currentTarget == element)
            _currentTargetSalvaged = true;
        else
            removeHashElement(element);
    }
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAll() { unscheduleAllWithMinPriority(PRIORITY_SYSTEM); }

// The minimum is applied in the list sweeps; timers and script entries go whatever its value. The
// next pointer is read before each removal, because outside update the removal deletes the entry.
void Scheduler::unscheduleAllWithMinPriority(int minPriority) {
    for (HashTimerEntry* e = _timersHead; e;) {
        HashTimerEntry* next = e->next;
        if (!e->dead) unscheduleAllForTarget(e->target);
        e = next;
    }
    auto sweep = [this](List& list, int minimum) {
        for (ListEntry* entry = list.head; entry;) {
            ListEntry* next = entry->next;
            if (entry->priority >= minimum) unscheduleUpdate(entry->target);
            entry = next;
        }
    };
    // A list is visited only if it can hold a match: with a minimum of 1 the negative and zero
    // lists are skipped, and with 0 the whole positive list goes.
    if (minPriority < 0) sweep(_updatesNegList, minPriority);
    if (minPriority <= 0) sweep(_updates0List, minPriority);
    sweep(_updatesPosList, minPriority);

    std::vector<SchedulerScriptHandlerEntry*> entries;
    // The member list is emptied before the releases, since a last release runs the entry's
    // destructor, which calls into the script engine.
    entries.swap(_scriptHandlerEntries);
    for (SchedulerScriptHandlerEntry* entry : entries) entry->release();
}

// Timers of a paused target are not updated, so they gather no time and go on where they stopped.
// The flag is read before the target's timers run; pausing from one of them does not hold back the
// others in that frame.
void Scheduler::pauseTarget(void* target) {
    if (HashTimerEntry* element = findTimerEntry(target)) element->paused = true;
    auto it = _hashForUpdates.find(target);
    if (it != _hashForUpdates.end()) it->second.entry->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    if (HashTimerEntry* element = findTimerEntry(target)) element->paused = false;
    auto it = _hashForUpdates.find(target);
    if (it != _hashForUpdates.end()) it->second.entry->paused = false;
}

unsigned int Scheduler::scheduleScriptFunc(unsigned int handler, float interval, bool paused) {
    SchedulerScriptHandlerEntry* entry =
        SchedulerScriptHandlerEntry::create(static_cast<int>(handler), interval, paused);
    // 0 can report failure because entry ids start at 1.
    if (!entry) return 0;
    entry->retain();
    _scriptHandlerEntries.push_back(entry);
    return static_cast<unsigned int>(entry->getEntryId());
}

// Only marks the entry; the script walk in update erases and releases it when it gets there. A
// handler can therefore stop its own timer while it runs.
void Scheduler::unscheduleScriptEntry(unsigned int scheduleScriptEntryID) {
    for (auto it = _scriptHandlerEntries.rbegin(); it != _scriptHandlerEntries.rend(); ++it) {
        if (static_cast<unsigned int>((*it)->getEntryId()) == scheduleScriptEntryID) {
            (*it)->markedForDeletion();
            break;
        }
    }
}

// Callable from several threads. The flag is raised while the lock is held, so it cannot disagree
// with the queue once the lock is free.
void Scheduler::performFunctionInMainThread(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(_performMutex);
    _functionsToPerform.push_back(std::move(function));
    _hasFunctionsToPerform.store(true, std::memory_order_release);
}

void Scheduler::removeAllFunctionsToBePerformedInMainThread() {
    std::lock_guard<std::mutex> lock(_performMutex);
    _functionsToPerform.clear();
    _hasFunctionsToPerform.store(false, std::memory_order_release);
}

void Scheduler::runTimers(HashTimerEntry* element, float dt) {
    // Goes by index and reads the size anew each round, because callbacks may add timers, which
    // can reallocate the vector, or remove them, which adjusts timerIndex.
    for (element->timerIndex = 0; element->timerIndex < static_cast<int>(element->timers.size());
         ++element->timerIndex) {
        element->currentTimer = element->timers[static_cast<size_t>(element->timerIndex)];
        element->currentTimerSalvaged = false;
        element->currentTimer->update(dt);
        if (element->currentTimerSalvaged) {
            element->currentTimer->release();
            element->currentTimerSalvaged = false;
        }
        element->currentTimer = nullptr;
    }
}

void Scheduler::setTimeScale(float timeScale) {
    static bool logged = false;
    if (!acceptFinite(logged, "Scheduler::setTimeScale", {timeScale})) return;
    _timeScale = timeScale;
}

void Scheduler::update(float dt) {
    _updateHashLocked = true;
    // Scaling comes before the finite test, so a product that overflows, or an infinite delta
    // times 0, is caught as well.
    if (_timeScale != 1.0f) dt *= _timeScale;
    if (!std::isfinite(dt)) {
        static bool logged = false;
        if (!logged) {
            logged = true;
            log("Scheduler::update: a frame time that is not finite (%f) counts as 0", dt);
        }
        dt = 0.0f;
    }

    for (List* list : {&_updatesNegList, &_updates0List, &_updatesPosList}) {
        for (ListEntry* entry = list->head; entry;) {
            // Read before the callback, which may remove entries. A removed next entry is still
            // allocated and keeps its own link, so the walk lands on it, skips it as marked and
            // moves on.
            ListEntry* next = entry->next;
            if (!entry->paused && !entry->markedForDeletion) entry->callback(dt);
            entry = next;
        }
    }

    for (HashTimerEntry* element = _timersHead; element;) {
        if (element->dead) {
            element = element->next;
            continue;
        }
        _currentTarget = element;
        _currentTargetSalvaged = false;
        if (!element->paused) runTimers(element, dt);
        // Read after the timers have run, so a target first scheduled by one of them is reached in
        // this same pass, where its new timers only take their starting update.
        HashTimerEntry* next = element->next;
        // The callback may have unscheduled everything and then scheduled again; the entry then
        // has timers once more and must stay.
        if (_currentTargetSalvaged && element->timers.empty()) {
            _currentTarget = nullptr;
            removeHashElement(element);
        }
        element = next;
    }

    for (ListEntry* entry : _updateDeleteVector) delete entry;
    _updateDeleteVector.clear();

    // Must be cleared before the parked timer entries are handled, or removeHashElement would park
    // them again instead of freeing them.
    _updateHashLocked = false;
    _currentTarget = nullptr;
    std::vector<HashTimerEntry*> dead;
    dead.swap(_deadTimerEntries);
    for (HashTimerEntry* element : dead) {
        element->dead = false;
        removeHashElement(element);
    }

    // Going backwards, erasing at i leaves the entries still to visit in place, and entries
    // appended by a handler wait for the next frame.
    for (size_t i = _scriptHandlerEntries.size(); i-- > 0;) {
        // A handler may unschedule everything while it runs.
        if (i >= _scriptHandlerEntries.size()) continue;
        SchedulerScriptHandlerEntry* entry = _scriptHandlerEntries[i];
        if (entry->isMarkedForDeletion()) {
            _scriptHandlerEntries.erase(_scriptHandlerEntries.begin() + static_cast<long>(i));
            entry->release();
        } else if (!entry->isPaused()) {
            // The handler may call unscheduleAll, which releases the list's reference while this
            // entry's timer is still in its update.
            entry->retain();
            entry->getTimer()->update(dt);
            entry->release();
        }
    }

    if (_hasFunctionsToPerform.load(std::memory_order_acquire)) {
        std::vector<std::function<void()>> functions;
        {
            std::lock_guard<std::mutex> lock(_performMutex);
            // The queue is swapped out under the lock and run without it, so a queued function may
            // queue another without blocking on the mutex it would already hold. That one runs in
            // the next update.
            functions.swap(_functionsToPerform);
            _functionsToPerform.reserve(30);
            _hasFunctionsToPerform.store(false, std::memory_order_release);
        }
        for (const auto& function : functions) function();
    }
}

}  // namespace cairn
