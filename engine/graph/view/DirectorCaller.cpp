/*
 * Drives the engine's frames from a display link on the main run loop. Each tick makes the view's
 * GL context current, measures the time since the last tick and hands it to the host's main loop.
 * Activity notices switch the ticks on and off without touching the link itself.
 */
#include "view/DirectorCaller.h"

#include <new>

#include "base/MathBase.h"
#include "platform/AppLifecycle.h"
#include "platform/GL.h"
#include "scene2d/SceneHost.h"
#include "view/EAGLView.h"
#include "view/GLView.h"

namespace cairn {

namespace directorcaller_cpp {
DirectorCaller* s_sharedDirectorCaller = nullptr;
}

DirectorCaller* DirectorCaller::sharedDirectorCaller() {
    if (!directorcaller_cpp::s_sharedDirectorCaller)
        directorcaller_cpp::s_sharedDirectorCaller = new (std::nothrow) DirectorCaller();
    return directorcaller_cpp::s_sharedDirectorCaller;
}

void DirectorCaller::destroy() {
    DirectorCaller* caller = directorcaller_cpp::s_sharedDirectorCaller;
    if (!caller) return;
    // Cleared before the link stops, so the pointer never refers to a half-destroyed driver.
    directorcaller_cpp::s_sharedDirectorCaller = nullptr;
    caller->stopMainLoop();
    delete caller;
}

DirectorCaller::DirectorCaller() {
    // The app may already be active, in which case no notice would come to say so.
    _isAppActive = os::AppLifecycle::shared().state() == os::AppState::Active;
    os::NoticeCenter::shared().observe(os::kDidBecomeActiveNotice, this,
                                       [this](const os::Notice&) { appDidBecomeActive(); });
    os::NoticeCenter::shared().observe(os::kWillResignActiveNotice, this,
                                       [this](const os::Notice&) { appDidBecomeInactive(); });
    _interval = 1;
}

// The observers capture this, so they must go with it.
DirectorCaller::~DirectorCaller() { os::NoticeCenter::shared().removeObserver(this); }

void DirectorCaller::appDidBecomeActive() {
    // Ticks skipped while inactive leave the old time in place; without this reset the whole pause
    // would arrive as one huge delta.
    initLastDisplayTime();
    _isAppActive = true;
}

void DirectorCaller::appDidBecomeInactive() { _isAppActive = false; }

void DirectorCaller::scheduleLink() {
    _displayLink.reset(new os::DisplayLink([this](os::DisplayLink& link) { doCaller(link); }));
    _displayLink->setFrameInterval(_interval);
    _displayLink->addToRunLoop(os::RunLoop::main());
}

void DirectorCaller::startMainLoop() {
    // Drops a link that is already running, so two never tick at once.
    stopMainLoop();
    scheduleLink();
}

void DirectorCaller::stopMainLoop() {
    if (_displayLink) _displayLink->invalidate();
    _displayLink.reset();
}

void DirectorCaller::setAnimationInterval(double seconds) {
    stopMainLoop();
    // 1/30 s x 60 gives 2, a tick on every second refresh. The link takes its interval when
    // scheduled, hence the rebuild.
    _interval = saturatingInt(seconds * 60.0);
    scheduleLink();
}

// Set back by one frame, so the first delta is about a normal step: 2/60 s at interval 2.
void DirectorCaller::initLastDisplayTime() { _lastDisplayTime = os::RunLoop::main().now() - _interval / 60.0; }

void DirectorCaller::doCaller(os::DisplayLink& link) {
    if (!_isAppActive) return;
    SceneHost* host = SceneHost::get();
    if (GLView* view = host->getOpenGLView()) {
        if (auto* eagl = static_cast<CCEAGLView*>(view->getEAGLView())) {
            // Work queued on another context is sent before this one takes over.
            if (eagl->otherContextIsCurrent()) glFlush();
            eagl->makeContextCurrent();
        }
    }
    // Subtracted as doubles; just the small difference is narrowed to float.
    const double dt = link.timestamp() - _lastDisplayTime;
    _lastDisplayTime = link.timestamp();
    host->mainLoop(static_cast<float>(dt));
}

}  // namespace cairn
