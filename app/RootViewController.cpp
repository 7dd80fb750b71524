/*
 * Makes the platform GL view on first access and holds one reference to it. That reference ends
 * either in the destructor or in the callback the GL view runs on its own detachment, whichever
 * comes first. Rotation goes through the view the Director holds, not through _view.
 */
#include "RootViewController.h"

#include "director/Director.h"
#include "view/Application.h"
#include "view/EAGLView.h"
#include "view/GLView.h"
#include "view/GLViewImpl.h"
#include "platform/AppLifecycle.h"

using namespace cairn;

RootViewController::~RootViewController() {
    if (_view) {
        // The callback captures this, so it is cleared before the release, which may be the one
        // that ends the view.
        _view->setSuperviewDetach(nullptr);
        _view->release();
        _view = nullptr;
    }
}

CCEAGLView* RootViewController::view() {
    if (!_view && !_loadTried) loadView();
    return _view;
}

void RootViewController::loadView() {
    // Set before the attempt, so view() does not retry a failed creation on later calls.
    _loadTried = true;
    CCEAGLView* eaglView = CCEAGLView::viewWithFrame(os::MainScreen::bounds(), GLViewImpl::getPixelFormat(),
                                                     GLViewImpl::getDepthFormat(), false, nullptr, false, 0);
    if (!eaglView) return;
    // The platform then reports one finger at a time.
    eaglView->setMultipleTouchEnabled(false);
    eaglView->retain();
    // The GL view's end takes the view out of the hierarchy.
    eaglView->setSuperviewDetach([this]() {
        if (_view) {
            CCEAGLView* v = _view;
            _view = nullptr;
            v->release();
        }
    });
    _view = eaglView;
}

void RootViewController::didRotateFromInterfaceOrientation(int) {
    GLView* glview = Director::getInstance()->getOpenGLView();
    if (!glview) return;
    auto* eaglView = static_cast<CCEAGLView*>(glview->getEAGLView());
    if (!eaglView) return;
    if (Application* app = Application::getInstance())
        app->applicationScreenSizeChanged(eaglView->getWidth(), eaglView->getHeight());
}
