#pragma once
// The platform application delegate: brings the services up, builds the
// window, the root view controller and the GL view, hands the view to the
// Director, runs the application object and shows the splash.
#include <memory>
#include <string>
#include <vector>

#include "SplashView.h"
#include "platform/AppLifecycle.h"

class RootViewController;

// The window: its bounds, root view controller and subviews.
struct AppWindow : SplashParent {
    RootViewController* rootViewController = nullptr;  // not owned
    bool keyAndVisible = false;
};

class AppController : public cairn::os::AppLifecycleDelegate {
public:
    AppController();
    ~AppController() override;

    // The launch sequence; false when the GL surface cannot be made (the
    // platform would have stopped the program).
    bool didFinishLaunching() override;
    void didBecomeActive() override;
    void willResignActive() override {}
    void didEnterBackground() override;
    void willEnterForeground() override;
    void willTerminate() override {}
    bool openURL(const std::string& /*url*/) { return false; }
    int supportedInterfaceOrientationsForWindow() const { return 2; }

    AppWindow* window() const { return _window.get(); }
    RootViewController* viewController() const { return _viewController.get(); }

    // The steps of the last launch, in order (what a test checks).
    static const std::vector<std::string>& launchSteps();
    static void noteLaunchStep(const std::string& step);
    static void clearLaunchSteps();

private:
    std::unique_ptr<AppWindow> _window;
    std::unique_ptr<RootViewController> _viewController;
};
