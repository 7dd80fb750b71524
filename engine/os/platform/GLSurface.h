#pragma once
#include <memory>
#include <string>

namespace cairn {
namespace os {

// Bits of the GL surface the engine asks for: colour, depth, stencil and
// multisampling.
struct SurfaceAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    int multisamplingCount = 0;
};

// What a window reports: the mouse (pixels, origin top left), typed text,
// focus, iconify and close.
struct WindowEvent {
    enum class Type {
        MouseDown,
        MouseMove,
        MouseUp,
        Text,
        Backspace,
        FocusGained,
        FocusLost,
        Minimized,
        Restored,
        CloseRequested
    };
    Type type = Type::CloseRequested;
    float x = 0;
    float y = 0;
    std::string text;
};

// A GL ES 2 context with its drawable, over EGL. Headless surfaces use
// Mesa's surfaceless platform with a pbuffer; creating one makes it current
// and loads the engine's GL dispatch table from it.
class GLSurface {
public:
    virtual ~GLSurface() = default;

    // Null (with a log line) when EGL or the context cannot be set up.
    static std::unique_ptr<GLSurface> createHeadless(int width, int height, const SurfaceAttrs& attrs = {});
    // An X11 window with an EGL window surface; null (with a log line) when
    // there is no display.
    static std::unique_ptr<GLSurface> createWindow(int width, int height, const std::string& title,
                                                   const SurfaceAttrs& attrs = {});

    virtual bool makeCurrent() = 0;
    virtual bool swapBuffers() = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Whether the surface is a window a person sees.
    virtual bool isWindow() const = 0;
    // Whether this surface's context is the calling thread's current one,
    // and whether some other context is.
    virtual bool isCurrent() const { return false; }
    virtual bool otherContextIsCurrent() const { return false; }
    // The next pending window event; false when there is none.
    virtual bool nextEvent(WindowEvent& /*event*/) { return false; }
};

}  // namespace os
}  // namespace cairn
