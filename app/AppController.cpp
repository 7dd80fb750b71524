/*
 * Carries the app through its launch and the lifecycle calls after it. didFinishLaunching works in
 * a fixed order: bridge methods, services, GL attributes, window and view, the application's run,
 * then the splash. Each stage leaves its name in a process-wide list and in the start-up trace, so
 * the last name tells how far a launch got. The background and foreground calls go on to the
 * Application object when there is one.
 */
#include "AppController.h"

#include "AdjustUtils.h"
#include "AppStoreUtils.h"
#include "FaceBookUtils.h"
#include "RootViewController.h"
#include "ShellServices.h"
#include "StartupTrace.h"
#include "TapDBUtils.h"
#include "TopOnManager.h"
#include "base/Log.h"
#include "director/Director.h"
#include "view/Application.h"
#include "view/EAGLView.h"
#include "view/GLView.h"
#include "view/GLViewImpl.h"
#include "renderer/NativeViewPainter.h"
#include "platform/DeviceServices.h"
#include "platform/SocialSDK.h"

using namespace cairn;

namespace appcontroller_cpp {
// A function-local static is built on first use, so a step can be noted at any time without
// depending on the order in which globals are set up.
std::vector<std::string>& steps() {
    static std::vector<std::string> s;
    return s;
}
}  // namespace appcontroller_cpp

const std::vector<std::string>& AppController::launchSteps() { return appcontroller_cpp::steps(); }
void AppController::noteLaunchStep(const std::string& step) {
    appcontroller_cpp::steps().push_back(step);
    startup_trace::mark(step.c_str());
}
void AppController::clearLaunchSteps() { appcontroller_cpp::steps().clear(); }

AppController::AppController() {}

AppController::~AppController() {
    // This body runs before the members are destroyed, so the splash hears of the closing while
    // the window still exists. A launch that stopped early leaves no window, hence the check.
    if (_window) SplashView::parentWillClose(_window.get());
}

bool AppController::didFinishLaunching() {
    // The list outlives the controller; without this a second launch in the same process would
    // append to the first one's steps.
    clearLaunchSteps();
    // What the scripts may call through the bridge exists before any script.
    shell::registerShellServices();
    SplashView::registerClass();

    os::setIdleTimerDisabled(true);
    noteLaunchStep("setIdleTimerDisabled");

    // No tracking permission exists here, so the ad service comes up at
    // once with tracking allowed, as on systems without the prompt.
    TopOnManager::getInstance();
    os::SocialSDK::shared().setAdvertiserTrackingEnabled(true);
    noteLaunchStep("TopOnManager");
    AdjustUtils::getInstance()->initData();
    noteLaunchStep("AdjustUtils");
    TapDBUtils::getInstance()->initData();
    noteLaunchStep("TapDBUtils");
    AppStoreUtils::initAppStore();
    noteLaunchStep("AppStoreUtils");
    FaceBookUtils::getInstance()->applicationDidFinishLaunchingWithOptions();
    noteLaunchStep("FaceBookUtils");

    Application* app = Application::getInstance();
    if (!app) {
        log("AppController: no application object");
        return false;
    }
    // The application states its GL context attributes first, then convertAttrs takes them up,
    // both before view() is first asked for the view.
    app->initGLContextAttrs();
    GLViewImpl::convertAttrs();
    noteLaunchStep("convertAttrs");

    _window.reset(new AppWindow());
    _window->bounds = os::MainScreen::bounds();
    _viewController.reset(new RootViewController());
    _viewController->setWantsFullScreenLayout(true);
    // A plain pointer: _viewController keeps ownership, so the window must not delete it.
    _window->rootViewController = _viewController.get();
    CCEAGLView* eaglView = _viewController->view();
    noteLaunchStep("loadView");
    // "loadView" is noted even when no view came, so a launch that fails here ends its list with
    // that step.
    if (!eaglView) return false;
    _window->keyAndVisible = true;
    eaglView->didMoveToWindow();

    GLView* glview = GLViewImpl::createWithEAGLView(eaglView);
    noteLaunchStep("createWithEAGLView");
    Director::getInstance()->setOpenGLView(glview);
    noteLaunchStep("setOpenGLView");

    app->run();
    noteLaunchStep("run");
    // The entry script may have ended the Director, and the view with it.
    eaglView = _viewController->view();
    // Still a successful launch: the script has run, only the splash is skipped, and the list ends
    // at "run".
    if (!eaglView) return true;

    SplashView::initSplashView();
    SplashView::addSplashImageView(_window.get());
    // The window composes the splash over the GL view after every frame.
    const float scale = eaglView->contentScaleFactor();
    // The overlay holds a copy of the scale and nothing of this controller, so it keeps the value
    // read here even if the view's scale changes later.
    eaglView->addOverlay([scale](NativeViewPainter& painter) { SplashView::draw(painter, scale); });
    noteLaunchStep("addSplashImageView");
    return true;
}

void AppController::didBecomeActive() { os::SocialSDK::shared().activateApp(); }

void AppController::didEnterBackground() {
    if (Application* app = Application::getInstance()) app->applicationDidEnterBackground();
}

void AppController::willEnterForeground() {
    if (Application* app = Application::getInstance()) app->applicationWillEnterForeground();
}
