/*
 * Drives the process in turns: runOnce polls the sources, lets the clock reach the next deadline
 * by sleeping or by moving virtual time, then fires the due timers. A DisplayLink is a repeating
 * timer on such a loop that passes its timestamp to a target. NoticeCenter works apart from the
 * loop and calls matching handlers directly from post. Callbacks may change the lists being
 * walked, so the walks use snapshots and look each entry up again.
 */
#include "platform/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace cairn {
namespace os {

const char* const kDidBecomeActiveNotice = "UIApplicationDidBecomeActiveNotification";
const char* const kWillResignActiveNotice = "UIApplicationWillResignActiveNotification";
const char* const kWillTerminateNotice = "UIApplicationWillTerminateNotification";
const char* const kKeyboardWillShowNotice = "UIKeyboardWillShowNotification";
const char* const kKeyboardDidShowNotice = "UIKeyboardDidShowNotification";
const char* const kKeyboardWillHideNotice = "UIKeyboardWillHideNotification";
const char* const kKeyboardDidHideNotice = "UIKeyboardDidHideNotification";

namespace runloop_cpp {
double monotonicSeconds() {
    using namespace std::chrono;
    return duration_cast<duration<double>>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace runloop_cpp

RunLoop& RunLoop::main() {
    // Allocated and not deleted, so objects destroyed during process exit can still reach the
    // loop.
    static RunLoop* loop = new RunLoop;
    return *loop;
}

double RunLoop::now() const { return _virtual ? _virtualNow : runloop_cpp::monotonicSeconds(); }

void RunLoop::setVirtualTime(bool on) {
    if (on == _virtual) return;
    const double before = now();
    _virtual = on;
    // Virtual time starts from the present reading, so switching it on causes no jump.
    if (on) _virtualNow = before;
    // Deadlines keep their distance from the present across the switch.
    const double shift = now() - before;
    // Going back from virtual 50 to a monotonic 1000 shifts by 950, and a timer due at 52 becomes
    // due at 1002.
    for (auto& entry : _timers) entry.second.due += shift;
}

int RunLoop::addTimer(double period, TimerCallback callback) {
    // Timers and sources draw on one counter, and the maps are sorted by id, so both are walked in
    // the order they were added.
    const int id = _nextId++;
    _timers[id] = Timer{period, now() + period, std::move(callback)};
    return id;
}

void RunLoop::removeTimer(int id) { _timers.erase(id); }

int RunLoop::addSource(std::function<void()> poll) {
    const int id = _nextId++;
    _sources[id] = std::move(poll);
    return id;
}

void RunLoop::removeSource(int id) { _sources.erase(id); }

void RunLoop::runOnce(double maxWait) {
    // Sources may add or remove sources and timers: walk a snapshot of ids.
    std::vector<int> ids;
    for (const auto& entry : _sources) ids.push_back(entry.first);
    for (int id : ids) {
        auto it = _sources.find(id);
        if (it == _sources.end()) continue;
        // Called through a copy, because a source that removes itself would otherwise destroy the
        // function while it runs.
        auto poll = it->second;
        poll();
        if (_stopped) return;
    }

    double earliest = now() + maxWait;
    for (const auto& entry : _timers) earliest = std::min(earliest, entry.second.due);
    if (_virtual) {
        // Without timers virtual time stands still. With one due in 0.2 s and a maxWait of 0.05,
        // this turn advances by 0.05 only.
        if (!_timers.empty()) _virtualNow = std::max(_virtualNow, earliest);
    } else {
        const double wait = earliest - now();
        // stop does not interrupt this sleep, so it can take up to maxWait to be noticed.
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }

    const double t = now();
    ids.clear();
    for (const auto& entry : _timers)
        if (entry.second.due <= t) ids.push_back(entry.first);
    for (int id : ids) {
        auto it = _timers.find(id);
        if (it == _timers.end()) continue;
        Timer& timer = it->second;
        // Example of the rescheduling: due 1.0, period 0.1, reached late at t = 1.35. The
        // monotonic clock makes it due again at 1.35, one tick on the next turn; the virtual clock
        // makes it 1.45.
        const double fireTime = timer.due;
        // A late loop does not fire a burst of catch-up ticks.
        timer.due = std::max(timer.due + timer.period, t + (_virtual ? timer.period : 0.0));
        // Copied so that a callback may remove its own timer; the timer reference must not be used
        // after the call.
        auto callback = timer.callback;
        callback(_virtual ? fireTime : t);
        if (_stopped) return;
    }
}

void RunLoop::run() {
    while (!_stopped) runOnce();
}

void RunLoop::reset() {
    // _nextId is not restarted, so a stale id held elsewhere cannot remove a timer added later.
    // The clock mode is kept too.
    _timers.clear();
    _sources.clear();
    _stopped = false;
}

void DisplayLink::addToRunLoop(RunLoop& loop) {
    // Drops any earlier timer, so a link has one at most.
    invalidate();
    _loop = &loop;
    // The interval is read here only: 2 gives 1/30 s, and a later setFrameInterval takes effect at
    // the next addToRunLoop.
    const double period = std::max(1, _frameInterval) * kRefreshPeriod;
    _timer = loop.addTimer(period, [this](double t) { fire(t); });
}

void DisplayLink::invalidate() {
    if (_loop) _loop->removeTimer(_timer);
    _loop = nullptr;
    _timer = 0;
}

void DisplayLink::fire(double timestamp) {
    _timestamp = timestamp;
    if (_target) _target(*this);
}

NoticeCenter& NoticeCenter::shared() {
    static NoticeCenter* center = new NoticeCenter;
    return *center;
}

void NoticeCenter::observe(const std::string& name, const void* owner, std::function<void(const Notice&)> handler) {
    std::lock_guard<std::mutex> lock(_mutex);
    _entries.push_back(Entry{name, owner, std::move(handler)});
}

void NoticeCenter::removeObserver(const void* owner) {
    std::lock_guard<std::mutex> lock(_mutex);
    _entries.erase(
        std::remove_if(_entries.begin(), _entries.end(), [owner](const Entry& e) { return e.owner == owner; }),
        _entries.end());
}

void NoticeCenter::post(const Notice& notice) {
    // Observers may come and go while a notice is delivered, and handlers
    // may post: the list is copied and looked at again under the lock.
    std::vector<Entry> snapshot;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (const Entry& e : _entries)
            if (e.name == notice.name) snapshot.push_back(e);
    }
    for (const Entry& e : snapshot) {
        // An earlier handler may have removed this observer, whose owner may be gone by now.
        // Observers added during delivery do not get this notice.
        bool stillThere;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            stillThere = std::any_of(_entries.begin(), _entries.end(),
                                     [&](const Entry& x) { return x.owner == e.owner && x.name == e.name; });
        }
        if (stillThere) e.handler(notice);
    }
}

}  // namespace os
}  // namespace cairn
