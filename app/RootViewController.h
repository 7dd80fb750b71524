#pragma once
// The root view controller: its view is the platform GL view (the EAGL
// view), made on first access of `view`.
namespace cairn {
class CCEAGLView;
}

class RootViewController {
public:
    RootViewController() = default;
    ~RootViewController();
    RootViewController(const RootViewController&) = delete;
    RootViewController& operator=(const RootViewController&) = delete;

    // Runs loadView on first access; null when the surface cannot be made.
    cairn::CCEAGLView* view();
    bool isViewLoaded() const { return _view != nullptr; }
    void loadView();

    void setWantsFullScreenLayout(bool on) { _wantsFullScreenLayout = on; }
    int supportedInterfaceOrientations() const { return 26; }
    bool shouldAutorotate() const { return true; }
    bool prefersStatusBarHidden() const { return true; }
    bool prefersHomeIndicatorAutoHidden() const { return true; }
    void didRotateFromInterfaceOrientation(int fromOrientation);

private:
    cairn::CCEAGLView* _view = nullptr;
    bool _loadTried = false;
    bool _wantsFullScreenLayout = false;
};
