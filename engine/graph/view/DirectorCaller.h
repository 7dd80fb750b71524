#pragma once
// The main loop of the system: a display link on the main run loop calls
// the Director's main loop once every `interval` refreshes with the time
// since the previous call, and skips every tick while the app is inactive.
#include <memory>

#include "platform/RunLoop.h"

namespace cairn {

class DirectorCaller {
public:
    static DirectorCaller* sharedDirectorCaller();
    // Stops the link and frees the shared driver; the next
    // `sharedDirectorCaller` makes a fresh one.
    static void destroy();

    void startMainLoop();
    void stopMainLoop();
    // Refreshes per frame = seconds x 60, truncated; also starts ticking.
    void setAnimationInterval(double seconds);
    void doCaller(os::DisplayLink& link);

    int getInterval() const { return _interval; }
    void setInterval(int interval) { _interval = interval; }
    bool isAppActive() const { return _isAppActive; }
    bool isTicking() const { return _displayLink != nullptr; }
    os::DisplayLink* displayLink() const { return _displayLink.get(); }
    double lastDisplayTime() const { return _lastDisplayTime; }

    void appDidBecomeActive();
    void appDidBecomeInactive();

private:
    DirectorCaller();
    ~DirectorCaller();
    void initLastDisplayTime();
    void scheduleLink();

    std::unique_ptr<os::DisplayLink> _displayLink;
    int _interval = 1;
    bool _isAppActive = false;
    double _lastDisplayTime = 0.0;
};

}  // namespace cairn
