/*
 * Adds a launch picture to a parent, paints it through the painter and hides it on request. Two
 * raw pointers in the singleton refer to views the parent owns: _splashImageView is the one the
 * next removal hides, _lastAdded the one draw paints. Removal clears just the first, and the
 * hidden flag then stops the drawing. A closing parent must go through parentWillClose before it
 * frees its subviews, since both pointers would otherwise dangle.
 */
#include "SplashView.h"

#include <algorithm>
#include <mutex>
#include <new>

#include "image/Image.h"
#include "renderer/NativeViewPainter.h"
#include "platform/AppLifecycle.h"
#include "platform/Bundle.h"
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

// Clears the removal target without hiding the view; draw goes by _lastAdded and is not affected.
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
        // The view keeps the new image's first reference and releases it in its destructor. An
        // image that fails to load is deleted at once, which leaves the view with just its
        // background to draw.
        auto* image = new (std::nothrow) Image();
        if (image && image->initWithImageFile(path))
            view->image = image;
        else
            delete image;
    }
    view->center = Vec2(parent->bounds.origin.x + parent->bounds.size.width / 2,
                        parent->bounds.origin.y + parent->bounds.size.height / 2);
    // The parent owns the view from here on; the two pointers set below merely observe it.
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

namespace splashview_cpp {

// UIKit's blue, the image view's background.
const Color4B kBlue(0, 0, 255, 255);

void makePixels(SplashImageView& view) {
    // Set before the checks, so a missing or unsupported picture is turned down once and not again
    // on every frame.
    view.pixelsMade = true;
    Image* image = view.image;
    if (!image || !image->getData() || image->getWidth() <= 0 || image->getHeight() <= 0) return;
    const int bpp = image->getBitPerPixel();
    if (bpp != 32 && bpp != 24) return;
    const size_t n = static_cast<size_t>(image->getWidth()) * static_cast<size_t>(image->getHeight());
    const size_t stride = bpp / 8;
    // Keeps the loop below from reading past the data: a 10 by 10 picture at 24 bits needs at
    // least 300 bytes.
    if (static_cast<size_t>(image->getDataLen()) < n * stride) return;
    view.pixels.resize(n * 4);
    const unsigned char* in = image->getData();
    const bool premultiplied = image->hasPremultipliedAlpha();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char* p = in + i * stride;
        // 24-bit pictures have no alpha byte and count as opaque. Straight alpha is multiplied in:
        // a channel of 200 at alpha 128 becomes 200 * 128 / 255 = 100.
        const unsigned a = stride == 4 ? p[3] : 255;
        for (int c = 0; c < 3; ++c)
            view.pixels[i * 4 + c] = static_cast<unsigned char>(premultiplied ? p[c] : p[c] * a / 255);
        view.pixels[i * 4 + 3] = static_cast<unsigned char>(a);
    }
}

}  // namespace splashview_cpp

void SplashView::draw(NativeViewPainter& painter, float scale) {
    SplashImageView* view = getInstance()->_lastAdded;
    if (!view || view->hidden || view->alpha <= 0) return;
    const float w = view->frame.size.width, h = view->frame.size.height;
    const Rect box((view->center.x - w / 2) * scale, (view->center.y - h / 2) * scale, w * scale, h * scale);
    painter.fill(box, splashview_cpp::kBlue);
    if (!view->pixelsMade) splashview_cpp::makePixels(*view);
    // Filled pixels imply an image of positive size, so the divisions below do not meet a zero.
    if (view->pixels.empty()) return;
    // Aspect fill of the box without clipping: the picture takes the scale
    // that covers the box, centred on it.
    const float iw = static_cast<float>(view->image->getWidth()), ih = static_cast<float>(view->image->getHeight());
    // For a box of 320 by 1 and a picture of 640 by 960, fit is max(0.5, 0.001) = 0.5; at scale 2
    // the picture then covers 640 by 960 pixels, far taller than the blue strip.
    const float fit = std::max(w / iw, h / ih);
    const float dw = iw * fit * scale, dh = ih * fit * scale;
    painter.image(view->pixels.data(), view->image->getWidth(), view->image->getHeight(),
                  Rect(view->center.x * scale - dw / 2, view->center.y * scale - dh / 2, dw, dh), view->alpha);
}

void SplashView::registerClass() {
    auto& r = NativeClassRegistry::getInstance();
    r.registerMethod("SplashView", "removeSplashImageView:", BridgeReturn::Void, [](ValueMap&) {
        removeSplashImageView();
        return Value();
    });
    r.registerMethod("SplashView", "destroyTobel:", BridgeReturn::Void, [](ValueMap&) { return Value(); });
}
