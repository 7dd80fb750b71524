/*
 * Gives the engine a GL surface, in a window or headless, and stands between it and the platform.
 * Window events become touches, text or lifecycle changes; touches go on to GLView in pixels, text
 * to the IME dispatcher, and keyboard notices are converted to the engine's units before they are
 * dispatched. The frame is kept in points and the surface size in pixels, with the content scale
 * factor linking the two. At the end of a frame swapBuffers draws the native inputs and overlays
 * on top, then presents.
 */
#include "view/EAGLView.h"

#include <algorithm>
#include <new>

#include "base/Log.h"
#include "base/MathBase.h"
#include "core/IMEDispatcher.h"
#include "renderer/NativeViewPainter.h"
#include "platform/AppLifecycle.h"
#include "platform/GL.h"
#include "platform/RunLoop.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/SceneHost.h"
#include "view/GLView.h"

namespace cairn {

const char* const CCEAGLView::kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";
const char* const CCEAGLView::kEAGLColorFormatRGB565 = "EAGLColorFormat565";

namespace eaglview_cpp {
// Read when a surface is made, so it has to be set before the view is created; a later change does
// not affect a surface that exists.
bool g_useWindow = false;
std::string g_windowTitle = "cairn";
std::function<void()> g_beforePresent;
constexpr int kMaxTouchesPerReport = 10;
// The platform's small system font size, in points.
constexpr float kSmallSystemFontSize = 12.0f;
// The mouse is one finger with a fixed identity.
const char kMouseFinger = 0;

void printGLError(const char* where, int line) {
    // Reading the error also clears it, so it is not blamed on a later check.
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) log("OpenGL error 0x%04X in %s %d\n", error, where, line);
}
}  // namespace eaglview_cpp

void CCEAGLView::setUseWindow(bool window, const std::string& title) {
    eaglview_cpp::g_useWindow = window;
    eaglview_cpp::g_windowTitle = title;
}

bool CCEAGLView::usesWindow() { return eaglview_cpp::g_useWindow; }

// An empty function removes the hook.
void CCEAGLView::setBeforePresent(std::function<void()> hook) { eaglview_cpp::g_beforePresent = std::move(hook); }

// The view comes back autoreleased, so a caller that keeps it must retain it. When the surface
// cannot be made the view is deleted and the answer is null.
CCEAGLView* CCEAGLView::viewWithFrame(const Rect& frame, const std::string& pixelFormat, unsigned depthFormat,
                                      bool preserveBackbuffer, void* sharegroup, bool multiSampling,
                                      unsigned numberOfSamples) {
    auto* view = new (std::nothrow) CCEAGLView();
    if (view && view->initWithFrame(frame, pixelFormat, depthFormat, preserveBackbuffer, sharegroup, multiSampling,
                                    numberOfSamples)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

CCEAGLView::~CCEAGLView() {
    // GL names belong to a context. If another one is current, deleting the painter's names would
    // hit that context's objects, so the painter is told to forget them first.
    if (_painter && !isContextCurrent()) _painter->forget();
    _painter.reset();
    // The event source and the notice observers both capture this, so they must be removed before
    // the memory goes.
    if (_windowSource) os::RunLoop::main().removeSource(_windowSource);
    os::NoticeCenter::shared().removeObserver(this);
}

bool CCEAGLView::initWithFrame(const Rect& frame, const std::string& pixelFormat, unsigned depthFormat,
                               bool preserveBackbuffer, void*, bool multiSampling, unsigned numberOfSamples) {
    // These fields come before setupSurface, which reads the frame, the formats, the sample count
    // and the scale. The share group argument is ignored.
    _frame = frame;
    _isUseUITextField = true;
    _pixelFormat = pixelFormat;
    _depthFormat = depthFormat;
    _multiSampling = multiSampling;
    _requestedSamples = numberOfSamples;
    _preserveBackbuffer = preserveBackbuffer;
    _hasMarkedText = false;
    // The main screen's scale, as the view takes it when it is made.
    _contentScaleFactor = os::MainScreen::scale();
    if (!setupSurface()) return false;
    // The resting place that the keyboard shift is measured from.
    _originalRect = _frame;
    _keyboardShowNotification.reset();
    _autocorrectionType = 1;
    return true;
}

bool CCEAGLView::setupSurface() {
    os::SurfaceAttrs attrs;
    if (convertPixelFormat(_pixelFormat) == 0x8D62) {
        attrs.redBits = 5;
        attrs.greenBits = 6;
        attrs.blueBits = 5;
        attrs.alphaBits = 0;
    }
    // A depth format of 0 asks for no depth buffer, and any other asks for 24 bits. Stencil bits
    // come with 0x88F0 alone.
    attrs.depthBits = _depthFormat == 0 ? 0 : 24;
    attrs.stencilBits = _depthFormat == 0x88F0 ? 8 : 0;
    attrs.multisamplingCount = _multiSampling ? static_cast<int>(_requestedSamples) : 0;
    // An empty frame still asks for a surface of at least 1 x 1.
    const int w = std::max(1, getWidth());
    const int h = std::max(1, getHeight());
    if (eaglview_cpp::g_useWindow)
        _surface = os::GLSurface::createWindow(w, h, eaglview_cpp::g_windowTitle, attrs);
    else
        _surface = os::GLSurface::createHeadless(w, h, attrs);
    if (!_surface && attrs.redBits == 5) {
        // Drivers without a 565 config still draw the game in RGBA8.
        attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
        _surface = eaglview_cpp::g_useWindow ? os::GLSurface::createWindow(w, h, eaglview_cpp::g_windowTitle, attrs)
                                             : os::GLSurface::createHeadless(w, h, attrs);
    }
    if (!_surface) {
        // Without a context nothing can be drawn; the launch reports it.
        log("OpenGL ES 2.O is required.");
        return false;
    }
    // A new context holds GL's initial state, not what the record knew.
    glstate::forgetStateRecords();
    // Taken from the surface, which may not have exactly the size that was asked for.
    _size = Size(static_cast<float>(_surface->width()), static_cast<float>(_surface->height()));
    _discardFramebufferSupported = true;
    // A headless surface has no window events, so it gets no polling source.
    if (_surface->isWindow()) _windowSource = os::RunLoop::main().addSource([this]() { pollWindowEvents(); });
    eaglview_cpp::printGLError("setupSurface", __LINE__);
    return true;
}

// Made an integer both before and after scaling, so fractions of a point do not reach the surface:
// 320 points at scale 2 give 640 pixels.
int CCEAGLView::getWidth() const { return saturatingCast<int>(saturatingCast<int>(_frame.size.width) * _contentScaleFactor); }

int CCEAGLView::getHeight() const {
    return saturatingCast<int>(saturatingCast<int>(_frame.size.height) * _contentScaleFactor);
}

unsigned CCEAGLView::convertPixelFormat(const std::string& pixelFormat) {
    // Any name other than the 565 one, even an unknown one, falls back to RGBA8.
    return pixelFormat == kEAGLColorFormatRGB565 ? 0x8D62 : 0x8058;
}

// Scales by the ratio of surface to bounds: with bounds 320 wide starting at 0 and a surface 640
// wide, x = 100 becomes 200. The bounds must not be empty, as their size is the divisor.
Vec2 CCEAGLView::convertPointFromViewToSurface(const Vec2& point) const {
    const Rect b = bounds();
    return Vec2(_size.width * (point.x - b.origin.x) / b.size.width,
                _size.height * (point.y - b.origin.y) / b.size.height);
}

Rect CCEAGLView::convertRectFromViewToSurface(const Rect& rect) const {
    const Rect b = bounds();
    const Vec2 origin = convertPointFromViewToSurface(rect.origin);
    // The size is scaled but not shifted; the bounds' origin matters to the corner alone.
    return Rect(origin.x, origin.y, rect.size.width * _size.width / b.size.width,
                rect.size.height * _size.height / b.size.height);
}

void CCEAGLView::makeContextCurrent() {
    if (_surface) _surface->makeCurrent();
}

void CCEAGLView::swapBuffers() {
    if (!_surface) return;
    if (eaglview_cpp::g_beforePresent) {
        // A copy: the hook may remove itself.
        const std::function<void()> hook = eaglview_cpp::g_beforePresent;
        // Runs before the depth is discarded and the native views are drawn, so the hook sees the
        // engine's own finished frame.
        hook();
    }
    // The depth is of no use once the frame is drawn, and discarding it saves a tiled GPU from
    // writing it to memory. The entry point is null where the driver lacks the extension.
    if (_discardFramebufferSupported && _depthFormat != 0 && gl::g_table.DiscardFramebufferEXT) {
        // The window system's own framebuffer names its buffers apart from
        // a framebuffer object's attachments; the wrong name is an
        // INVALID_ENUM that the next GL check would report as its own.
        const GLuint bound = glstate::current(glstate::kFramebuffer).framebuffer;
        const GLenum attachments[] = {static_cast<GLenum>(bound == 0 ? GL_DEPTH_EXT : GL_DEPTH_ATTACHMENT)};
        glDiscardFramebufferEXT(GL_FRAMEBUFFER, 1, attachments);
    }
    drawNativeViews();
    // A swap leaves the window's depth undefined.
    glstate::forgetWindowDepth();
    _surface->swapBuffers();
}

void CCEAGLView::drawNativeViews() {
    if (!_surface) return;
    // Looks for something to draw first, so that a frame without native views neither creates the
    // painter nor disturbs GL state.
    bool any = !_overlays.empty();
    NativeTextPicture picture;
    for (NativeTextInput* input : _subviews) any = any || input->picture(picture);
    if (!any) return;
    // Created on first use, when there is something to draw. If it cannot be made or cannot begin,
    // the frame is presented without native views.
    if (!_painter) _painter.reset(new (std::nothrow) NativeViewPainter());
    if (!_painter || !_painter->begin(_surface->width(), _surface->height())) return;
    // Subviews may leave the hierarchy while they are drawn; walk a copy.
    const std::vector<NativeTextInput*> inputs = _subviews;
    for (NativeTextInput* input : inputs)
        if (input->picture(picture)) _painter->textPicture(picture, _contentScaleFactor);
    // Copied because a draw function may add or remove overlays. One removed during the walk is
    // still drawn this time, and one added waits for the next frame.
    const auto overlays = _overlays;
    // Drawn in the order they were added, after the text inputs, so later ones cover earlier ones.
    for (const auto& overlay : overlays) overlay.second(*_painter);
    _painter->end();
}

void CCEAGLView::layoutSubviews() {
    // Cleared before drawing, so that a layout requested while the scene draws is not lost.
    _needsLayout = false;
    SceneHost* host = SceneHost::get();
    if (!host->isValid()) return;
    // The surface may have changed size since the last layout, and the scene should be drawn with
    // the current one.
    if (_surface) _size = Size(static_cast<float>(_surface->width()), static_cast<float>(_surface->height()));
    host->drawScene();
}

// ------------------------------------------------------------------ touches

void CCEAGLView::forwardTouches(int phase, const std::vector<PlatformTouch>& touches) {
    GLView* glview = SceneHost::get()->getOpenGLView();
    if (!glview) return;
    intptr_t ids[eaglview_cpp::kMaxTouchesPerReport] = {};
    float xs[eaglview_cpp::kMaxTouchesPerReport] = {};
    float ys[eaglview_cpp::kMaxTouchesPerReport] = {};
    float fs[eaglview_cpp::kMaxTouchesPerReport] = {};
    float ms[eaglview_cpp::kMaxTouchesPerReport] = {};
    int n = 0;
    for (const PlatformTouch& t : touches) {
        // Touches past the limit are dropped: a report of 12 passes on the first 10. This also
        // keeps the writes inside the fixed arrays.
        if (n == eaglview_cpp::kMaxTouchesPerReport) break;
        ids[n] = t.id;
        // Points to pixels: x = 100 at scale 2 becomes 200.
        xs[n] = t.x * _contentScaleFactor;
        ys[n] = t.y * _contentScaleFactor;
        fs[n] = t.force;
        ms[n] = t.maxForce;
        ++n;
    }
    switch (phase) {
        case 0:
            glview->handleTouchesBegin(n, ids, xs, ys);
            break;
        case 1:
            // Force is passed on with moves alone; the other phases take just ids and positions.
            glview->handleTouchesMove(n, ids, xs, ys, fs, ms);
            break;
        case 2:
            glview->handleTouchesEnd(n, ids, xs, ys);
            break;
        // Phase 3 lands here, as would any unknown value, so an odd phase ends the touch instead
        // of leaving it down.
        default:
            glview->handleTouchesCancel(n, ids, xs, ys);
            break;
    }
}

void CCEAGLView::touchesBegan(const std::vector<PlatformTouch>& touches) {
    // A native input gives up the keyboard first; the same touch then still goes on to the engine.
    if (_isKeyboardShown) handleTouchesAfterKeyboardShow();
    forwardTouches(0, touches);
}

void CCEAGLView::touchesMoved(const std::vector<PlatformTouch>& touches) { forwardTouches(1, touches); }

void CCEAGLView::touchesEnded(const std::vector<PlatformTouch>& touches) { forwardTouches(2, touches); }

void CCEAGLView::touchesCancelled(const std::vector<PlatformTouch>& touches) { forwardTouches(3, touches); }

// ------------------------------------------------------------------ window

void CCEAGLView::pollWindowEvents() {
    if (!_surface) return;
    os::WindowEvent event;
    // Retained: an event may end the Director, which lets go of this view.
    retain();
    while (_surface && _surface->nextEvent(event)) handleWindowEvent(event);
    // This may drop the last reference and free the view, so nothing after it may use a member.
    release();
}

void CCEAGLView::handleWindowEvent(const os::WindowEvent& event) {
    using Type = os::WindowEvent::Type;
    PlatformTouch finger;
    // The address of a static serves as the id. It stays the same from press to release, so the
    // three events belong to one finger.
    finger.id = reinterpret_cast<intptr_t>(&eaglview_cpp::kMouseFinger);
    // Window events come in pixels and touches are expected in points. forwardTouches multiplies
    // the scale back in: 300 at scale 2 becomes 150 here and 300 again there.
    finger.x = event.x / _contentScaleFactor;
    finger.y = event.y / _contentScaleFactor;
    os::AppLifecycle& app = os::AppLifecycle::shared();
    switch (event.type) {
        case Type::MouseDown:
            touchesBegan({finger});
            break;
        case Type::MouseMove:
            touchesMoved({finger});
            break;
        case Type::MouseUp:
            touchesEnded({finger});
            break;
        // A native control holding the keyboard takes the keys; otherwise
        // they go to the engine's IME while the view is first responder.
        case Type::Text:
            if (NativeTextInput* input = firstResponderSubview())
                input->insertText(event.text);
            else if (_firstResponder)
                insertText(event.text);
            break;
        case Type::Backspace:
            if (NativeTextInput* input = firstResponderSubview())
                input->deleteBackward();
            else if (_firstResponder)
                deleteBackward();
            break;
        // A window that loses focus or is iconified goes to the background;
        // getting focus back (or being restored) makes the app active again.
        case Type::FocusGained:
        case Type::Restored:
            app.becomeActive();
            break;
        case Type::FocusLost:
        case Type::Minimized:
            app.enterBackground();
            break;
        case Type::CloseRequested:
            app.terminate();
            break;
    }
}

// ------------------------------------------------------------------ hierarchy

void CCEAGLView::addSubview(NativeTextInput* input) {
    // Null and an input already in the list are ignored. The list holds bare pointers and owns
    // nothing, so an input must be removed before it is destroyed.
    if (input && std::find(_subviews.begin(), _subviews.end(), input) == _subviews.end()) _subviews.push_back(input);
}

void CCEAGLView::removeSubview(NativeTextInput* input) {
    _subviews.erase(std::remove(_subviews.begin(), _subviews.end(), input), _subviews.end());
}

bool CCEAGLView::hasSubview(const NativeTextInput* input) const {
    return std::find(_subviews.begin(), _subviews.end(), input) != _subviews.end();
}

// If several inputs claim the keyboard, the one added first wins.
NativeTextInput* CCEAGLView::firstResponderSubview() const {
    for (NativeTextInput* input : _subviews)
        if (input->isFirstResponder()) return input;
    return nullptr;
}

int CCEAGLView::addOverlay(std::function<void(NativeViewPainter&)> draw) {
    // An empty function would throw when called, so it is refused with id 0.
    if (!draw) return 0;
    // Ids count up and are not handed out again after a removal, so an old id cannot remove a
    // newer overlay.
    const int id = _nextOverlay++;
    _overlays.emplace_back(id, std::move(draw));
    return id;
}

// An id that is not in the list changes nothing.
void CCEAGLView::removeOverlay(int id) {
    _overlays.erase(std::remove_if(_overlays.begin(), _overlays.end(),
                                   [id](const std::pair<int, std::function<void(NativeViewPainter&)>>& o) {
                                       return o.first == id;
                                   }),
                    _overlays.end());
}

void CCEAGLView::removeFromSuperview() {
    // Taken out of the member before the call, so a callback that comes back here finds nothing to
    // run, and one that frees the view does not destroy the function being executed.
    auto detach = std::move(_detach);
    _detach = nullptr;
    if (detach) detach();
}

// ------------------------------------------------------------------ text input

bool CCEAGLView::becomeFirstResponder() {
    // Must come before the check below, whose answer is the opposite of this flag.
    _isUseUITextField = false;
    if (!canBecomeFirstResponder()) return false;
    _firstResponder = true;
    return true;
}

bool CCEAGLView::resignFirstResponder() {
    // Blocks canBecomeFirstResponder until becomeFirstResponder clears the flag again.
    _isUseUITextField = true;
    _firstResponder = false;
    return true;
}

bool CCEAGLView::canBecomeFirstResponder() {
    // Asking has a side effect: text still being composed is dropped, whatever the answer.
    _hasMarkedText = false;
    _markedText.clear();
    return !_isUseUITextField;
}

void CCEAGLView::insertText(const std::string& text) {
    // Inserted text takes the place of the composition, so the marked text is cleared before the
    // dispatcher's delegates run.
    _hasMarkedText = false;
    _markedText.clear();
    IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.c_str(), text.size());
}

void CCEAGLView::deleteBackward() {
    _hasMarkedText = false;
    _markedText.clear();
    IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
}

void CCEAGLView::setMarkedText(const std::string* text) {
    if (!text) {
        _hasMarkedText = false;
        _markedText.clear();
        return;
    }
    // An empty string still counts as marked text; null is what ends the composition.
    _hasMarkedText = true;
    _markedText = *text;
}

void CCEAGLView::unmarkText() {
    if (!_hasMarkedText) return;
    // Commits the composition as typed text. The copy keeps the characters valid even if a
    // delegate changes the marked text during the dispatch.
    const std::string text = _markedText;
    IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.c_str(), text.size());
    _hasMarkedText = false;
    _markedText.clear();
}

// ------------------------------------------------------------------ keyboard

void CCEAGLView::didMoveToWindow() {
    // Moving to a window again must not register the observers twice, or each keyboard notice
    // would be handled twice. They stay until the destructor removes them.
    if (_observing) return;
    _observing = true;
    for (const char* name : {os::kKeyboardWillShowNotice, os::kKeyboardDidShowNotice, os::kKeyboardWillHideNotice,
                             os::kKeyboardDidHideNotice})
        os::NoticeCenter::shared().observe(name, this, [this](const os::Notice& n) { onUIKeyboardNotification(n); });
}

void CCEAGLView::onUIKeyboardNotification(const os::Notice& notice) {
    Rect begin = notice.beginFrame;
    Rect end = notice.endFrame;
    const float viewHeight = _frame.size.height;

    // Bottom-left origin, then pixels.
    begin.origin.y = viewHeight - begin.origin.y - begin.size.height;
    // In a view 480 high, a keyboard at y = 264 and 216 high gets y = 0, the bottom edge. At scale
    // 2 its height is then 432 pixels.
    end.origin.y = viewHeight - end.origin.y - end.size.height;
    const float s = _contentScaleFactor;
    begin = Rect(begin.origin.x * s, begin.origin.y * s, begin.size.width * s, begin.size.height * s);
    end = Rect(end.origin.x * s, end.origin.y * s, end.size.width * s, end.size.height * s);

    GLView* glview = SceneHost::get()->getOpenGLView();
    const float offset = glview ? glview->getViewPortRect().origin.y : 0.0f;
    // A negative viewport origin means the viewport reaches below the surface. The hidden strip is
    // added to the keyboard's height: with an offset of -40, 432 pixels become 472.
    if (offset < 0.0f) {
        begin.origin.y += offset;
        begin.size.height -= offset;
        end.size.height -= offset;
    }
    // Pixels to the engine's design units: 472 pixels at a GL scale of 2 are 236 units. Without a
    // GLView the values stay in pixels.
    const float sx = glview ? 1.0f / glview->getScaleX() : 1.0f;
    const float sy = glview ? 1.0f / glview->getScaleY() : 1.0f;
    begin = Rect(begin.origin.x * sx, begin.origin.y * sy, begin.size.width * sx, begin.size.height * sy);
    end = Rect(end.origin.x * sx, end.origin.y * sy, end.size.width * sx, end.size.height * sy);

    KeyboardNotificationInfo info;
    info.begin = begin;
    info.end = end;
    info.duration = static_cast<float>(notice.duration);

    IMEDispatcher* dispatcher = IMEDispatcher::sharedDispatcher();
    if (notice.name == os::kKeyboardWillShowNotice) {
        // A copy, because the notice is posted again when the user moves to another edit field
        // while the keyboard stays up.
        _keyboardShowNotification.reset(new os::Notice(notice));
        dispatcher->dispatchKeyboardWillShow(info);
    } else if (notice.name == os::kKeyboardDidShowNotice) {
        dispatcher->dispatchKeyboardDidShow(info);
        _caretRect = end;
        _caretRect.origin.y =
            viewHeight - (end.origin.y + end.size.height + saturatingCast<int>(eaglview_cpp::kSmallSystemFontSize));
        _caretRect.size.height = 0;
        // From here on touchesBegan takes the keyboard away from a native input before it forwards
        // the touch.
        _isKeyboardShown = true;
    } else if (notice.name == os::kKeyboardWillHideNotice) {
        dispatcher->dispatchKeyboardWillHide(info);
    } else if (notice.name == os::kKeyboardDidHideNotice) {
        _caretRect = Rect();
        dispatcher->dispatchKeyboardDidHide(info);
        _isKeyboardShown = false;
    }
}

void CCEAGLView::handleTouchesAfterKeyboardShow() {
    for (NativeTextInput* input : _subviews) {
        if (input->isFirstResponder()) {
            input->resignFirstResponder();
            // Leaves at once, since giving up the keyboard may change the subview list that the
            // loop is walking.
            return;
        }
    }
}

void CCEAGLView::doAnimationWhenKeyboardMoveWithDuration(float, float distance) {
    GLView* glview = SceneHost::get()->getOpenGLView();
    const float scaleY = glview ? glview->getScaleY() : 1.0f;
    // Design units to points: a distance of 100 at GL scale 3 and content scale 2 is 150 points. A
    // negative distance counts as 0, which puts the view back in its resting place. The shift
    // starts from the original rect, so repeated calls do not add up.
    const float d = std::max(distance, 0.0f) * scaleY / _contentScaleFactor;
    // No animation system here: the view takes its end position at once.
    _frame =
        Rect(_originalRect.origin.x, _originalRect.origin.y - d, _originalRect.size.width, _originalRect.size.height);
}

void CCEAGLView::doAnimationWhenAnotherEditBeClicked() {
    // Without an earlier will-show notice there is nothing to repeat.
    if (!_keyboardShowNotification) return;
    // Copied because the post comes back to onUIKeyboardNotification, which replaces the stored
    // notice while this one is still in use.
    const os::Notice again = *_keyboardShowNotification;
    os::NoticeCenter::shared().post(again);
}

}  // namespace cairn
