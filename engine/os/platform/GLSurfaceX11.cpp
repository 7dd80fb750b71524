// The windowed surface: an X11 window with an EGL window surface, so a
// person can see and play the game. Mouse, keys, focus, iconify and the
// close button come back as window events.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <deque>
#include <vector>

#include "base/Log.h"
#include "base/StringUtils.h"
#include "platform/GL.h"
#include "platform/GLSurfaceEGL.h"

namespace cairn {
namespace os {

namespace glsurfacex11_cpp {

class WindowSurface : public EGLSurfaceBase {
public:
    ~WindowSurface() override {
        // The EGL window surface goes before the X window under it.
        releaseEGL();
        if (_x && _window) XDestroyWindow(_x, _window);
        if (_x) XCloseDisplay(_x);
    }

    bool init(int width, int height, const std::string& title, const SurfaceAttrs& attrs) {
        _x = XOpenDisplay(nullptr);
        if (!_x) {
            log("Window: no X display (is DISPLAY set?)");
            return false;
        }
        const int screen = DefaultScreen(_x);
        _window = XCreateSimpleWindow(_x, RootWindow(_x, screen), 0, 0, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), 0, BlackPixel(_x, screen), BlackPixel(_x, screen));
        XStoreName(_x, _window, title.c_str());
        XSelectInput(_x, _window,
                     ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask | FocusChangeMask |
                         StructureNotifyMask | ExposureMask);
        _deleteAtom = XInternAtom(_x, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(_x, _window, &_deleteAtom, 1);
        // The window keeps the size the game was laid out for.
        XSizeHints hints{};
        hints.flags = PMinSize | PMaxSize;
        hints.min_width = hints.max_width = width;
        hints.min_height = hints.max_height = height;
        XSetWMNormalHints(_x, _window, &hints);
        XMapWindow(_x, _window);
        XFlush(_x);

        _display = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(_x));
        if (_display == EGL_NO_DISPLAY || !eglInitialize(_display, nullptr, nullptr)) {
            log("EGL: no display for the X window");
            return false;
        }
        if (!eglBindAPI(EGL_OPENGL_ES_API)) return false;
        const std::vector<EGLint> configAttrs = configAttributes(EGL_WINDOW_BIT, attrs, false);
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!eglChooseConfig(_display, configAttrs.data(), &config, 1, &count) || count < 1) {
            log("EGL: no window config");
            return false;
        }
        _surface = eglCreateWindowSurface(_display, config, static_cast<EGLNativeWindowType>(_window), nullptr);
        if (_surface == EGL_NO_SURFACE) {
            log("EGL: window surface failed (0x%x)", eglGetError());
            return false;
        }
        return finishInit(config, width, height);
    }

    bool isWindow() const override { return true; }

    bool nextEvent(WindowEvent& out) override {
        while (_pending.empty() && XPending(_x) > 0) {
            XEvent e;
            XNextEvent(_x, &e);
            translate(e);
        }
        if (_pending.empty()) return false;
        out = _pending.front();
        _pending.pop_front();
        return true;
    }

private:
    void push(WindowEvent::Type type, float x = 0, float y = 0, std::string text = {}) {
        WindowEvent ev;
        ev.type = type;
        ev.x = x;
        ev.y = y;
        ev.text = std::move(text);
        _pending.push_back(std::move(ev));
    }

    void translate(XEvent& e) {
        switch (e.type) {
            case ButtonPress:
                if (e.xbutton.button == Button1) {
                    _buttonDown = true;
                    push(WindowEvent::Type::MouseDown, e.xbutton.x, e.xbutton.y);
                }
                break;
            case ButtonRelease:
                if (e.xbutton.button == Button1 && _buttonDown) {
                    _buttonDown = false;
                    push(WindowEvent::Type::MouseUp, e.xbutton.x, e.xbutton.y);
                }
                break;
            case MotionNotify:
                if (_buttonDown) push(WindowEvent::Type::MouseMove, e.xmotion.x, e.xmotion.y);
                break;
            case KeyPress: {
                char buffer[32];
                KeySym sym = 0;
                XLookupString(&e.xkey, buffer, sizeof buffer, &sym, nullptr);
                if (sym == XK_BackSpace) {
                    push(WindowEvent::Type::Backspace);
                } else if (sym == XK_Return || sym == XK_KP_Enter) {
                    push(WindowEvent::Type::Text, 0, 0, "\n");
                } else {
                    unsigned long cp = 0;
                    if (sym >= 0x20 && sym < 0x7f)
                        cp = sym;
                    else if (sym >= 0xa0 && sym < 0x100)
                        cp = sym;
                    else if ((sym & 0xff000000) == 0x01000000)
                        cp = sym & 0x00ffffff;
                    if (cp) {
                        std::string text;
                        StringUtils::appendUTF8(text, static_cast<char32_t>(cp));
                        push(WindowEvent::Type::Text, 0, 0, text);
                    }
                }
                break;
            }
            case FocusIn:
                push(WindowEvent::Type::FocusGained);
                break;
            case FocusOut:
                push(WindowEvent::Type::FocusLost);
                break;
            case UnmapNotify:
                push(WindowEvent::Type::Minimized);
                break;
            case MapNotify:
                push(WindowEvent::Type::Restored);
                break;
            case ClientMessage:
                if (static_cast<Atom>(e.xclient.data.l[0]) == _deleteAtom) push(WindowEvent::Type::CloseRequested);
                break;
            default:
                break;
        }
    }

    Display* _x = nullptr;
    Window _window = 0;
    Atom _deleteAtom = 0;
    bool _buttonDown = false;
    std::deque<WindowEvent> _pending;
};

}  // namespace glsurfacex11_cpp

std::unique_ptr<GLSurface> GLSurface::createWindow(int width, int height, const std::string& title,
                                                   const SurfaceAttrs& attrs) {
    auto surface = std::make_unique<glsurfacex11_cpp::WindowSurface>();
    if (!surface->init(width, height, title, attrs)) return nullptr;
    return surface;
}

}  // namespace os
}  // namespace cairn

// Xlib's macros must not reach the files compiled after this one in a
// unity batch.
#undef None
#undef Bool
#undef Status
#undef True
#undef False
#undef Success
#undef Always
#undef Complex
#undef Convex
#undef CurrentTime
#undef DestroyAll
#undef FocusIn
#undef FocusOut
#undef KeyPress
#undef KeyRelease
#undef ButtonPress
#undef ButtonRelease
#undef MotionNotify
#undef Expose
#undef MapNotify
#undef UnmapNotify
#undef ClientMessage
#undef Button1
#undef Above
#undef Below
