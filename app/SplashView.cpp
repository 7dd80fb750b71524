#include "SplashView.h"

#include <mutex>
#include <new>

#include "platform/Image.h"
#include "platform/os/AppLifecycle.h"
#include "platform/os/Bundle.h"
#include "scripting/lua-bindings/manual/LuaBridgeClasses.h"

using namespace cairn;

SplashImageView::~SplashImageView() {
    if (image) image->release();
}

SplashView* SplashView::getInstance() {
    static std::once_flag once;
    static SplashView* instance = nullptr;
    std::call_once(once, [] { instance = new SplashView(); });
    return instance;
}

void SplashView::initSplashView() { getInstance()->_splashImageView = nullptr; }

void SplashView::parentWillClose(SplashParent* parent) {
    SplashView* self = getInstance();
    for (const auto& view : parent->subviews) {
        if (self->_splashImageView == view.get()) self->_splashImageView = nullptr;
        if (self->_lastAdded == view.get()) self->_lastAdded = nullptr;
    }
}

void SplashView::addSplashImageView(SplashParent* parent) {
    SplashView* self = getInstance();
    if (!parent) return;
    auto* view = new (std::nothrow) SplashImageView();
    if (!view) return;
    // One point high at the screen's width: aspect fill without clipping
    // draws the picture at the screen width, centred on the parent.
    view->frame = Rect(0, 0, os::MainScreen::bounds().size.width, 1);
    const std::string path = os::Bundle::main().pathForResource("splash", "png", "");
    if (!path.empty()) {
        auto* image = new (std::nothrow) Image();
        if (image && image->initWithImageFile(path))
            view->image = image;
        else
            delete image;
    }
    view->center = Vec2(parent->bounds.origin.x + parent->bounds.size.width / 2,
                        parent->bounds.origin.y + parent->bounds.size.height / 2);
    parent->subviews.emplace_back(view);
    self->_splashImageView = view;
    self->_lastAdded = view;
}

void SplashView::removeSplashImageView(const void*) {
    SplashView* self = getInstance();
    SplashImageView* view = self->_splashImageView;
    if (!view) return;
    self->_splashImageView = nullptr;
    // The fade ends hidden; the view stays in the hierarchy.
    view->alpha = 0.0f;
    view->hidden = true;
}

void SplashView::registerClass() {
    auto& r = NativeClassRegistry::getInstance();
    r.registerMethod("SplashView", "removeSplashImageView:", BridgeReturn::Void, [](ValueMap&) {
        removeSplashImageView();
        return Value();
    });
    r.registerMethod("SplashView", "destroyTobel:", BridgeReturn::Void, [](ValueMap&) { return Value(); });
}
