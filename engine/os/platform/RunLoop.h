#pragma once
// The main run loop of the process: timers (the display link is one), event
// sources polled at every turn, and platform notices. Headless runs use a
// virtual clock that jumps straight to the next deadline, so frames come as
// fast as they can be drawn with exact frame periods; windows use the
// monotonic clock. Main thread only, apart from `stop`.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/Geometry.h"

namespace cairn {
namespace os {

class RunLoop {
public:
    using TimerCallback = std::function<void(double fireTime)>;

    static RunLoop& main();

    // Seconds on the loop's clock (monotonic, or virtual).
    double now() const;
    void setVirtualTime(bool on);
    bool isVirtualTime() const { return _virtual; }

    // A repeating timer, first due one period from now. Returns its id.
    int addTimer(double period, TimerCallback callback);
    void removeTimer(int id);
    bool hasTimer(int id) const { return _timers.count(id) != 0; }
    // Polled at every turn before timers fire (window events, signals).
    int addSource(std::function<void()> poll);
    void removeSource(int id);

    // One turn: polls the sources, waits for the earliest timer (at most
    // `maxWait` seconds) and fires what is due.
    void runOnce(double maxWait = 0.05);
    // Turns until `stop`.
    void run();
    // Safe from signal handlers and other threads.
    void stop() { _stopped = true; }
    bool isStopped() const { return _stopped; }
    // Forgets every timer and source and clears the stop request: the
    // shell starts and ends each run with it, tests between cases.
    void reset();

private:
    struct Timer {
        double period;
        double due;
        TimerCallback callback;
    };
    std::map<int, Timer> _timers;
    std::map<int, std::function<void()>> _sources;
    int _nextId = 1;
    bool _virtual = false;
    double _virtualNow = 0.0;
    std::atomic<bool> _stopped{false};
};

// The display's refresh stand-in: fires its target every `frameInterval`
// refreshes of a 60 Hz display while it is on a run loop. The timestamp is
// the loop's time of the refresh it fired for.
class DisplayLink {
public:
    static constexpr double kRefreshPeriod = 1.0 / 60.0;

    explicit DisplayLink(std::function<void(DisplayLink&)> target) : _target(std::move(target)) {}
    ~DisplayLink() { invalidate(); }
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // Values below 1 fire at every refresh.
    void setFrameInterval(int interval) { _frameInterval = interval; }
    int frameInterval() const { return _frameInterval; }
    void addToRunLoop(RunLoop& loop);
    void invalidate();
    bool isScheduled() const { return _loop != nullptr; }
    double timestamp() const { return _timestamp; }
    // What the run loop does at a due refresh; tests call it with their own
    // timestamps.
    void fire(double timestamp);

private:
    std::function<void(DisplayLink&)> _target;
    int _frameInterval = 1;
    RunLoop* _loop = nullptr;
    int _timer = 0;
    double _timestamp = 0.0;
};

// Platform notices by name, delivered synchronously in the order observers
// were added, on the thread that posts them (any thread may post, observe
// or remove; no lock is held while a handler runs). An observer that may
// receive posts from other threads is removed before it dies, and no such
// post is in flight then. Keyboard notices carry their frames (view points, origin top
// left) and the animation duration.
struct Notice {
    std::string name;
    Rect beginFrame;
    Rect endFrame;
    double duration = 0.0;
};

extern const char* const kDidBecomeActiveNotice;   // "UIApplicationDidBecomeActiveNotification"
extern const char* const kWillResignActiveNotice;  // "UIApplicationWillResignActiveNotification"
extern const char* const kWillTerminateNotice;     // "UIApplicationWillTerminateNotification"
extern const char* const kKeyboardWillShowNotice;  // "UIKeyboardWillShowNotification"
extern const char* const kKeyboardDidShowNotice;   // "UIKeyboardDidShowNotification"
extern const char* const kKeyboardWillHideNotice;  // "UIKeyboardWillHideNotification"
extern const char* const kKeyboardDidHideNotice;   // "UIKeyboardDidHideNotification"

class NoticeCenter {
public:
    static NoticeCenter& shared();
    void observe(const std::string& name, const void* owner, std::function<void(const Notice&)> handler);
    void removeObserver(const void* owner);
    void post(const Notice& notice);
    void post(const std::string& name) { post(Notice{name, Rect(), Rect(), 0.0}); }

private:
    struct Entry {
        std::string name;
        const void* owner;
        std::function<void(const Notice&)> handler;
    };
    std::mutex _mutex;
    std::vector<Entry> _entries;
};

}  // namespace os
}  // namespace cairn
