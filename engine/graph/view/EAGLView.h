#pragma once
// The platform view behind the engine's GL view: it owns the GL context
// and its drawable (an EGL pbuffer, or an X11 window when the shell asks
// for one), presents frames, turns platform touches into the GL view's
// touch entries, and is the keyboard client for text the engine draws
// itself (typed text and backspaces go to the IME dispatcher; keyboard
// notices are converted into design coordinates).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Geometry.h"
#include "base/Ref.h"
#include "base/Vec2.h"
#include "platform/GLSurface.h"
#include "platform/NativeTextInput.h"

namespace cairn {

class NativeViewPainter;

namespace os {
struct Notice;
}

// One finger as the platform reports it: an identifier that stays the same
// while the finger is down, its location in the view in points (origin top
// left), its force and the largest possible force.
struct PlatformTouch {
    intptr_t id = 0;
    float x = 0;
    float y = 0;
    float force = 0;
    float maxForce = 0;
};

class CCEAGLView : public Ref {
public:
    struct EdgeInsets {
        float top = 0, left = 0, bottom = 0, right = 0;
    };

    static const char* const kEAGLColorFormatRGBA8;   // "EAGLColorFormatRGBA8"
    static const char* const kEAGLColorFormatRGB565;  // "EAGLColorFormat565"

    // Where the views made next draw: a pbuffer (the default) or a window.
    static void setUseWindow(bool window, const std::string& title = "cairn");
    static bool usesWindow();
    // Called at every view's swap with the frame just drawn, before the
    // subviews and overlays are painted over it: the shell's frame count
    // and picture. Unlike the Director's events it is never silenced (a
    // transition disables the event dispatcher). One at a time; an empty
    // function removes it.
    static void setBeforePresent(std::function<void()> hook);

    // Autoreleased, or null when the GL surface cannot be made.
    static CCEAGLView* viewWithFrame(const Rect& frame, const std::string& pixelFormat = kEAGLColorFormatRGB565,
                                     unsigned depthFormat = 0, bool preserveBackbuffer = false,
                                     void* sharegroup = nullptr, bool multiSampling = false,
                                     unsigned numberOfSamples = 0);
    ~CCEAGLView() override;

    bool initWithFrame(const Rect& frame, const std::string& pixelFormat, unsigned depthFormat, bool preserveBackbuffer,
                       void* sharegroup, bool multiSampling, unsigned numberOfSamples);

    // Pixels: the bounds truncated, times the content scale, truncated.
    int getWidth() const;
    int getHeight() const;
    const Rect& frame() const { return _frame; }
    void setFrame(const Rect& frame) { _frame = frame; }
    Rect bounds() const { return Rect(0, 0, _frame.size.width, _frame.size.height); }
    float contentScaleFactor() const { return _contentScaleFactor; }
    void setContentScaleFactor(float scale) { _contentScaleFactor = scale; }
    void setNeedsLayout() { _needsLayout = true; }
    bool needsLayout() const { return _needsLayout; }
    bool isMultipleTouchEnabled() const { return _multipleTouch; }
    void setMultipleTouchEnabled(bool on) { _multipleTouch = on; }
    const std::string& pixelFormat() const { return _pixelFormat; }
    unsigned depthFormat() const { return _depthFormat; }
    bool multiSampling() const { return _multiSampling; }
    void setMultiSampling(bool on) { _multiSampling = on; }
    Size surfaceSize() const { return _size; }
    EdgeInsets safeAreaInsets() const { return _safeAreaInsets; }
    void setSafeAreaInsets(const EdgeInsets& insets) { _safeAreaInsets = insets; }
    os::GLSurface* surface() const { return _surface.get(); }

    static unsigned convertPixelFormat(const std::string& pixelFormat);
    Vec2 convertPointFromViewToSurface(const Vec2& point) const;
    Rect convertRectFromViewToSurface(const Rect& rect) const;

    bool isContextCurrent() const { return _surface && _surface->isCurrent(); }
    bool otherContextIsCurrent() const { return _surface && _surface->otherContextIsCurrent(); }
    void makeContextCurrent();
    void swapBuffers();
    void layoutSubviews();

    // ---- touches (at most 10 of a platform report reach the GL view)
    void touchesBegan(const std::vector<PlatformTouch>& touches);
    void touchesMoved(const std::vector<PlatformTouch>& touches);
    void touchesEnded(const std::vector<PlatformTouch>& touches);
    void touchesCancelled(const std::vector<PlatformTouch>& touches);

    // ---- window events: the mouse as one finger, keys into text input,
    // focus and iconify into the application's lifecycle, close into
    // termination. Polled by the main run loop while the view has a window.
    void pollWindowEvents();
    void handleWindowEvent(const os::WindowEvent& event);

    // ---- the view hierarchy
    // Subviews are not owned; an owner removes its view before it dies.
    void addSubview(NativeTextInput* input);
    void removeSubview(NativeTextInput* input);
    bool hasSubview(const NativeTextInput* input) const;
    // The subview that holds the keyboard, or null.
    NativeTextInput* firstResponderSubview() const;
    // Drawn over the subviews after each frame, in the order added (the
    // launch picture); the argument paints in surface pixels.
    int addOverlay(std::function<void(NativeViewPainter&)> draw);
    void removeOverlay(int id);
    // The visible subviews and overlays over the frame just drawn; the
    // swap does this before presenting.
    void drawNativeViews();
    // The owner that detaches the view (the root view controller).
    void setSuperviewDetach(std::function<void()> detach) { _detach = std::move(detach); }
    void removeFromSuperview();

    // ---- first responder and text input
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool canBecomeFirstResponder();
    bool isFirstResponder() const { return _firstResponder; }
    bool isUseUITextField() const { return _isUseUITextField; }
    bool hasText() const { return false; }
    void insertText(const std::string& text);
    void deleteBackward();
    // Null clears the composed text.
    void setMarkedText(const std::string* text);
    void unmarkText();
    const std::string* markedText() const { return _hasMarkedText ? &_markedText : nullptr; }
    int autocorrectionType() const { return _autocorrectionType; }
    int autocapitalizationType() const { return 0; }
    Rect caretRectForPosition() const { return _caretRect; }

    // ---- keyboard notices
    void didMoveToWindow();
    void onUIKeyboardNotification(const os::Notice& notice);
    bool isKeyboardShown() const { return _isKeyboardShown; }
    void handleTouchesAfterKeyboardShow();
    void doAnimationWhenKeyboardMoveWithDuration(float duration, float distance);
    void doAnimationWhenAnotherEditBeClicked();
    const Rect& originalRect() const { return _originalRect; }

private:
    CCEAGLView() = default;
    bool setupSurface();
    void forwardTouches(int phase, const std::vector<PlatformTouch>& touches);

    std::unique_ptr<os::GLSurface> _surface;
    Rect _frame;
    float _contentScaleFactor = 1.0f;
    bool _needsLayout = false;
    bool _multipleTouch = false;
    std::string _pixelFormat;
    unsigned _depthFormat = 0;
    bool _preserveBackbuffer = false;
    Size _size;
    bool _discardFramebufferSupported = false;
    unsigned _requestedSamples = 0;
    bool _multiSampling = false;
    EdgeInsets _safeAreaInsets;
    int _windowSource = 0;
    std::vector<NativeTextInput*> _subviews;
    std::vector<std::pair<int, std::function<void(NativeViewPainter&)>>> _overlays;
    int _nextOverlay = 1;
    std::unique_ptr<NativeViewPainter> _painter;
    std::function<void()> _detach;

    bool _isUseUITextField = true;
    bool _firstResponder = false;
    bool _hasMarkedText = false;
    std::string _markedText;
    Rect _caretRect;
    Rect _originalRect;
    std::unique_ptr<os::Notice> _keyboardShowNotification;
    bool _isKeyboardShown = false;
    int _autocorrectionType = 1;
    bool _observing = false;
};

}  // namespace cairn
