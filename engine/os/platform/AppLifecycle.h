#pragma once
// The platform's application object: its state, the delegate it reports
// the lifecycle to, the main screen and URL opening. The Linux main and the
// window turn focus, iconify, close and signals into these calls; tests
// call them directly and catch opened URLs (AppLifecycleTesting.h).
#include <functional>
#include <string>

#include "base/Geometry.h"

namespace cairn {
namespace os {

enum class AppState { Active = 0, Inactive = 1, Background = 2 };

class AppLifecycleTesting;

class AppLifecycleDelegate {
public:
    virtual ~AppLifecycleDelegate() = default;
    virtual bool didFinishLaunching() = 0;
    virtual void didBecomeActive() {}
    virtual void willResignActive() {}
    virtual void didEnterBackground() {}
    virtual void willEnterForeground() {}
    virtual void willTerminate() {}
};

class AppLifecycle {
public:
    static AppLifecycle& shared();

    AppState state() const { return _state; }
    void setDelegate(AppLifecycleDelegate* delegate) { _delegate = delegate; }
    AppLifecycleDelegate* delegate() const { return _delegate; }

    // Launch runs while the app is still inactive; the caller then makes it
    // active.
    bool launch();
    void becomeActive();
    void resignActive();
    void enterBackground();
    void enterForeground();
    // Tells the delegate, posts kWillTerminateNotice and stops the main run
    // loop.
    void terminate();
    // Back to a fresh, inactive process state.
    void reset();

    // Opens a URL with the desktop's handler (no shell involved). Only
    // texts with a scheme are URLs. A hook set by tests replaces it.
    bool openURL(const std::string& url);

private:
    friend class AppLifecycleTesting;
    AppState _state = AppState::Inactive;
    AppLifecycleDelegate* _delegate = nullptr;
    std::function<bool(const std::string&)> _openURLHook;
};

// The main screen: its size in pixels and its scale (pixels per point,
// from the device settings). Bounds are in points.
struct MainScreen {
    static void setPixelSize(int width, int height);
    static int pixelWidth();
    static int pixelHeight();
    static float scale();
    static Rect bounds();
};

}  // namespace os
}  // namespace cairn
