#pragma once
// What the headless and the windowed surface share: an EGL display, a
// drawable and a GL ES 2 context, made current and loaded into the GL
// dispatch table once the drawable exists.
#include <EGL/egl.h>

#include <vector>

#include "platform/GLSurface.h"

namespace cairn {
namespace os {

class EGLSurfaceBase : public GLSurface {
public:
    ~EGLSurfaceBase() override { releaseEGL(); }

    bool makeCurrent() override { return eglMakeCurrent(_display, _surface, _surface, _context) == EGL_TRUE; }
    bool swapBuffers() override { return eglSwapBuffers(_display, _surface) == EGL_TRUE; }
    int width() const override { return _width; }
    int height() const override { return _height; }
    bool isCurrent() const override { return eglGetCurrentContext() == _context; }
    bool otherContextIsCurrent() const override {
        EGLContext current = eglGetCurrentContext();
        return current != EGL_NO_CONTEXT && current != _context;
    }

protected:
    // The config request of both surfaces: `surfaceType` is the EGL surface
    // bit; multisampling is asked for only where `withSamples` says so.
    static std::vector<EGLint> configAttributes(EGLint surfaceType, const SurfaceAttrs& attrs, bool withSamples);

    // With `_surface` made from `config`: creates the context, makes it
    // current and installs its GL table. False with a log line.
    bool finishInit(EGLConfig config, int width, int height);

    // Ends the context and the drawable; a window's destructor calls it
    // before the window itself goes. Safe to call twice.
    void releaseEGL();

    EGLDisplay _display = EGL_NO_DISPLAY;
    EGLSurface _surface = EGL_NO_SURFACE;
    EGLContext _context = EGL_NO_CONTEXT;
    int _width = 0;
    int _height = 0;
};

}  // namespace os
}  // namespace cairn
