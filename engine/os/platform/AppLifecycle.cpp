/*
 * Moves the app between inactive, active and background, telling a delegate and, for some steps,
 * notice observers. The transitions ignore calls that do not fit the current state and pass
 * through the inactive state between active and background, so callbacks come in pairs. It also
 * opens URLs through the desktop's handler and reports the screen size in pixels and in points.
 */
#include "platform/AppLifecycle.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>

#include "base/Log.h"
#include "platform/DeviceServices.h"
#include "platform/RunLoop.h"

extern char** environ;

namespace cairn {
namespace os {

namespace applifecycle_cpp {
int g_screenWidth = 640;
int g_screenHeight = 1136;

bool hasScheme(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}
}  // namespace applifecycle_cpp

AppLifecycle& AppLifecycle::shared() {
    // Held by pointer, so it is not destroyed at exit and stays usable by other objects'
    // destructors.
    static AppLifecycle* app = new AppLifecycle;
    return *app;
}

bool AppLifecycle::launch() {
    _state = AppState::Inactive;
    return _delegate ? _delegate->didFinishLaunching() : false;
}

void AppLifecycle::becomeActive() {
    if (_state == AppState::Active) return;
    // Coming from the background, willEnterForeground must reach the delegate before
    // didBecomeActive.
    if (_state == AppState::Background) enterForeground();
    _state = AppState::Active;
    NoticeCenter::shared().post(kDidBecomeActiveNotice);
    if (_delegate) _delegate->didBecomeActive();
}

void AppLifecycle::resignActive() {
    if (_state != AppState::Active) return;
    if (_delegate) _delegate->willResignActive();
    NoticeCenter::shared().post(kWillResignActiveNotice);
    // Set last, so the delegate and observers still see the active state while they are told.
    _state = AppState::Inactive;
}

void AppLifecycle::enterBackground() {
    if (_state == AppState::Background) return;
    // Does nothing if the app is already inactive.
    resignActive();
    _state = AppState::Background;
    if (_delegate) _delegate->didEnterBackground();
}

void AppLifecycle::enterForeground() {
    if (_state != AppState::Background) return;
    _state = AppState::Inactive;
    if (_delegate) _delegate->willEnterForeground();
}

void AppLifecycle::terminate() {
    if (_delegate) _delegate->willTerminate();
    NoticeCenter::shared().post(kWillTerminateNotice);
    RunLoop::main().stop();
}

void AppLifecycle::reset() {
    _state = AppState::Inactive;
    _delegate = nullptr;
    _openURLHook = nullptr;
}

bool AppLifecycle::openURL(const std::string& url) {
    if (!applifecycle_cpp::hasScheme(url)) return false;
    if (_openURLHook) return _openURLHook(url);
    // The URL is one argument of the handler, never shell text.
    char program[] = "xdg-open";
    std::string arg = url;
    char* argv[] = {program, arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
        log("openURL: no desktop handler for URLs");
        return false;
    }
    int status = 0;
    // Blocks until the handler exits and collects its status, so no zombie process remains.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void MainScreen::setPixelSize(int width, int height) {
    applifecycle_cpp::g_screenWidth = width;
    applifecycle_cpp::g_screenHeight = height;
}
int MainScreen::pixelWidth() { return applifecycle_cpp::g_screenWidth; }
int MainScreen::pixelHeight() { return applifecycle_cpp::g_screenHeight; }
float MainScreen::scale() {
    // The fallback to 1 also keeps bounds() from dividing by zero.
    const float s = deviceSettings().screenScale;
    return s > 0 ? s : 1.0f;
}
// Pixels divided by scale: 640 x 1136 at scale 2 gives 320 x 568.
Rect MainScreen::bounds() { return Rect(0, 0, pixelWidth() / scale(), pixelHeight() / scale()); }

}  // namespace os
}  // namespace cairn
