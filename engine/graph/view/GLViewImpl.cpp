/*
 * Implements the engine's view on top of a CCEAGLView, either one passed in, which is borrowed, or
 * one made here, which is retained and released by the destructor. Creation copies the platform
 * view's pixel size into both the screen and design sizes, so the base class starts at one design
 * unit per pixel. Swapping, keyboard and teardown calls are passed on to the platform view, and
 * the safe area is converted from its insets into design coordinates.
 */
#include "view/GLViewImpl.h"

#include <algorithm>
#include <new>

#include "base/Finite.h"
#include "base/Log.h"
#include "platform/AppLifecycle.h"
#include "scene2d/SceneHost.h"
#include "view/EAGLView.h"

namespace cairn {

namespace glviewimpl_cpp {
std::string g_pixelFormat = CCEAGLView::kEAGLColorFormatRGB565;
unsigned g_depthFormat = 0x81A5;
}  // namespace glviewimpl_cpp

// Only exact combinations are recognised. Any other leaves the format chosen earlier in place,
// since the globals outlive each view. The default attributes (8, 8, 8, 8, 24, 8) select RGBA8 and
// 0x88F0.
void GLViewImpl::convertAttrs() {
    const GLContextAttrs attrs = GLView::getGLContextAttrs();
    if (attrs.redBits == 8 && attrs.greenBits == 8 && attrs.blueBits == 8 && attrs.alphaBits == 8)
        glviewimpl_cpp::g_pixelFormat = CCEAGLView::kEAGLColorFormatRGBA8;
    else if (attrs.redBits == 5 && attrs.greenBits == 6 && attrs.blueBits == 5 && attrs.alphaBits == 0)
        glviewimpl_cpp::g_pixelFormat = CCEAGLView::kEAGLColorFormatRGB565;
    if (attrs.depthBits == 24 && attrs.stencilBits == 8)
        glviewimpl_cpp::g_depthFormat = 0x88F0;
    else if (attrs.depthBits == 0 && attrs.stencilBits == 0)
        glviewimpl_cpp::g_depthFormat = 0;
}

const std::string& GLViewImpl::getPixelFormat() { return glviewimpl_cpp::g_pixelFormat; }
unsigned GLViewImpl::getDepthFormat() { return glviewimpl_cpp::g_depthFormat; }

GLViewImpl* GLViewImpl::createWithEAGLView(CCEAGLView* eaglview) {
    auto* view = new (std::nothrow) GLViewImpl();
    if (!view) return nullptr;
    view->initWithEAGLView(eaglview);
    view->autorelease();
    return view;
}

GLViewImpl* GLViewImpl::create(const std::string& viewName) { return createWithFullScreen(viewName); }

GLViewImpl* GLViewImpl::createWithFullScreen(const std::string& viewName) {
    auto* view = new (std::nothrow) GLViewImpl();
    if (view && view->initWithFullScreen(viewName)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

GLViewImpl* GLViewImpl::createWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor) {
    auto* view = new (std::nothrow) GLViewImpl();
    if (view && view->initWithRect(viewName, rect, frameZoomFactor)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

GLViewImpl::~GLViewImpl() {
    if (_ownsView) CC_SAFE_RELEASE(_eaglview);
}

// Takes no reference and leaves _ownsView alone, so the caller must keep the platform view alive
// for as long as this object uses it. Null is accepted: the sizes stay unset and isOpenGLReady
// reports false.
bool GLViewImpl::initWithEAGLView(CCEAGLView* eaglview) {
    _eaglview = eaglview;
    if (eaglview) {
        const float w = static_cast<float>(eaglview->getWidth());
        const float h = static_cast<float>(eaglview->getHeight());
        _screenSize = Size(w, h);
        _designResolutionSize = Size(w, h);
    }
    return true;
}

bool GLViewImpl::initWithRect(const std::string&, const Rect& rect, float) {
    convertAttrs();
    CCEAGLView* eaglview =
        CCEAGLView::viewWithFrame(rect, getPixelFormat(), getDepthFormat(), false, nullptr, false, 0);
    if (!eaglview) return false;
    // Making the surface made its context current; the running view keeps
    // drawing in its own (a script may make views while one runs).
    if (auto* running = dynamic_cast<GLViewImpl*>(SceneHost::get()->peekOpenGLView()))
        if (running != this && running->_eaglview) running->_eaglview->makeContextCurrent();
    eaglview->setMultipleTouchEnabled(true);
    // viewWithFrame returns an autoreleased object, so this reference is what keeps it alive;
    // _ownsView makes the destructor give it back.
    eaglview->retain();
    _ownsView = true;
    _screenSize = Size(static_cast<float>(eaglview->getWidth()), static_cast<float>(eaglview->getHeight()));
    _designResolutionSize = _screenSize;
    _eaglview = eaglview;
    return true;
}

bool GLViewImpl::initWithFullScreen(const std::string& viewName) {
    return initWithRect(viewName, os::MainScreen::bounds(), 1.0f);
}

bool GLViewImpl::isOpenGLReady() { return _eaglview != nullptr; }

void GLViewImpl::end() {
    // The running view is ended by the Director (which lets go of it first):
    // ended from elsewhere, it would be deleted while the Director draws in
    // it.
    if (SceneHost::get()->peekOpenGLView() == this) {
        log("GLView::end: refused, the Director runs this view; end the Director instead");
        return;
    }
    // The display link is the Director's and stops when the Director ends:
    // a spare view's end leaves it ticking.
    if (_eaglview) _eaglview->removeFromSuperview();
    // Drops a reference and may delete this object, so it comes last, after the platform view has
    // been detached. A caller without its own reference must not use the pointer afterwards.
    release();
}

void GLViewImpl::swapBuffers() {
    if (_eaglview) _eaglview->swapBuffers();
}

void GLViewImpl::setIMEKeyboardState(bool open) {
    if (!_eaglview) return;
    if (open)
        _eaglview->becomeFirstResponder();
    else
        _eaglview->resignFirstResponder();
}

bool GLViewImpl::setContentScaleFactor(float contentScaleFactor) {
    static bool logged = false;
    if (!acceptFinite(logged, "GLView::setContentScaleFactor", {contentScaleFactor})) return false;
    if (contentScaleFactor <= 0) {
        log("GLView::setContentScaleFactor: the factor must be positive (%f)", contentScaleFactor);
        return false;
    }
    _scaleX = _scaleY = contentScaleFactor;
    if (_eaglview) _eaglview->setNeedsLayout();
    return true;
}

float GLViewImpl::getContentScaleFactor() const { return _eaglview ? _eaglview->contentScaleFactor() : 1.0f; }

// The insets are in points, so they are first multiplied by the content scale into surface pixels,
// then shifted by the viewport origin and divided by the design scale. With content scale 2,
// design scale 2 and a viewport at 0, a left inset of 44 becomes 88 pixels and then x 44.
Rect GLViewImpl::getSafeAreaRect() const {
    if (!_eaglview) return GLView::getSafeAreaRect();
    CCEAGLView::EdgeInsets insets = _eaglview->safeAreaInsets();
    const float s = _eaglview->contentScaleFactor();
    insets.top *= s;
    insets.left *= s;
    insets.bottom *= s;
    insets.right *= s;

    Vec2 leftBottom((insets.left - _viewPortRect.origin.x) / _scaleX,
                    (_screenSize.height - insets.bottom - _viewPortRect.origin.y) / _scaleY);
    Vec2 rightTop((_screenSize.width - insets.right - _viewPortRect.origin.x) / _scaleX,
                  (insets.top - _viewPortRect.origin.y) / _scaleY);
    // An inset that falls inside a CONTAIN bar would land outside the design: 88 pixels against a
    // viewport starting at x 150 with scale 1.6875 gives about -36.7, clamped to 0. Here y still
    // grows downwards, so the bottom edge is held to the design height and the top edge to 0.
    leftBottom.x = std::max(leftBottom.x, 0.0f);
    leftBottom.y = std::min(leftBottom.y, _designResolutionSize.height);
    rightTop.x = std::min(rightTop.x, _designResolutionSize.width);
    rightTop.y = std::max(rightTop.y, 0.0f);

    SceneHost* host = SceneHost::get();
    // Both corners are converted before the subtraction, because the rectangle's size must be
    // measured in the same coordinates as its origin.
    leftBottom = host->convertToGL(leftBottom);
    rightTop = host->convertToGL(rightTop);
    return Rect(leftBottom.x, leftBottom.y, rightTop.x - leftBottom.x, rightTop.y - leftBottom.y);
}

}  // namespace cairn
