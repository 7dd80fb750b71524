/*
 * Provides an off-screen GL ES 2 surface backed by an EGL pbuffer. The factory builds the object
 * and runs its setup in a fixed order: display, API, config, pbuffer, context, make current, then
 * load and install the GL function table. A failing step ends the setup, and the destructor
 * releases whatever handles were obtained by then. On success the new context is current on the
 * calling thread, and GL calls go through the installed table.
 */
#include "platform/os/GL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "base/Log.h"
#include "platform/os/GLSurface.h"

namespace cairn {
namespace os {

namespace {

class HeadlessSurface : public GLSurface {
public:
    ~HeadlessSurface() override {
        // Calls after this point must not reach a context that is gone.
        gl::install(gl::nullTable());
        if (_display != EGL_NO_DISPLAY) {
            // EGL puts off destroying a context or surface that is still current, so both are
            // released from this thread first.
            eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (_context != EGL_NO_CONTEXT) eglDestroyContext(_display, _context);
            if (_surface != EGL_NO_SURFACE) eglDestroySurface(_display, _surface);
            // The display stays initialised: Mesa keeps per-display state that
            // later surfaces in the same process reuse.
        }
    }

    bool init(int width, int height, const SurfaceAttrs& attrs) {
        // This is an extension entry point, so it is looked up at run time and may be null. The
        // surfaceless platform needs no window system.
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            _display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        }
        // Covers both a missing entry point and a surfaceless request that gave no display.
        if (_display == EGL_NO_DISPLAY) _display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (_display == EGL_NO_DISPLAY) {
            log("EGL: no display");
            return false;
        }
        EGLint major = 0, minor = 0;
        if (!eglInitialize(_display, &major, &minor)) {
            log("EGL: eglInitialize failed (0x%x)", eglGetError());
            return false;
        }
        // The bound API is per-thread state and decides which kind of context eglCreateContext
        // makes, so it has to be set before that call.
        if (!eglBindAPI(EGL_OPENGL_ES_API)) {
            log("EGL: GL ES is not available");
            return false;
        }
        // Colour, depth, stencil and sample values are minimums: asking for 16 depth bits may give
        // a config with 24.
        const EGLint configAttrs[] = {EGL_SURFACE_TYPE,
                                      EGL_PBUFFER_BIT,
                                      EGL_RENDERABLE_TYPE,
                                      EGL_OPENGL_ES2_BIT,
                                      EGL_RED_SIZE,
                                      attrs.redBits,
                                      EGL_GREEN_SIZE,
                                      attrs.greenBits,
                                      EGL_BLUE_SIZE,
                                      attrs.blueBits,
                                      EGL_ALPHA_SIZE,
                                      attrs.alphaBits,
                                      EGL_DEPTH_SIZE,
                                      attrs.depthBits,
                                      EGL_STENCIL_SIZE,
                                      attrs.stencilBits,
                                      EGL_SAMPLES,
                                      attrs.multisamplingCount,
                                      EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // EGL reports success even when no config matches, so the count is checked too. Matches
        // come sorted, and only the first is taken.
        if (!eglChooseConfig(_display, configAttrs, &config, 1, &count) || count < 1) {
            log("EGL: no config with RGBA %d%d%d%d, depth %d, stencil %d", attrs.redBits, attrs.greenBits,
                attrs.blueBits, attrs.alphaBits, attrs.depthBits, attrs.stencilBits);
            return false;
        }
        const EGLint surfaceAttrs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        _surface = eglCreatePbufferSurface(_display, config, surfaceAttrs);
        if (_surface == EGL_NO_SURFACE) {
            log("EGL: pbuffer %dx%d failed (0x%x)", width, height, eglGetError());
            return false;
        }
        // Without this attribute EGL would ask for a version 1 context.
        const EGLint contextAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        _context = eglCreateContext(_display, config, EGL_NO_CONTEXT, contextAttrs);
        if (_context == EGL_NO_CONTEXT) {
            log("EGL: GL ES 2 context failed (0x%x)", eglGetError());
            return false;
        }
        _width = width;
        _height = height;
        // The context is made current before the function table is loaded and installed, so calls
        // through the table have a context to act on.
        if (!makeCurrent()) return false;
        gl::Table table;
        if (!gl::loadFromEGL(table)) return false;
        gl::install(table);
        return true;
    }

    bool makeCurrent() override { return eglMakeCurrent(_display, _surface, _surface, _context) == EGL_TRUE; }
    // Swapping a pbuffer has no visible effect; the pixels stay in its back buffer.
    bool swapBuffers() override { return eglSwapBuffers(_display, _surface) == EGL_TRUE; }
    int width() const override { return _width; }
    int height() const override { return _height; }
    bool isWindow() const override { return false; }
    bool isCurrent() const override { return eglGetCurrentContext() == _context; }
    // Not the opposite of isCurrent: once set up, both answer false when this thread has no
    // current context.
    bool otherContextIsCurrent() const override {
        EGLContext current = eglGetCurrentContext();
        return current != EGL_NO_CONTEXT && current != _context;
    }

private:
    EGLDisplay _display = EGL_NO_DISPLAY;
    EGLSurface _surface = EGL_NO_SURFACE;
    EGLContext _context = EGL_NO_CONTEXT;
    int _width = 0;
    int _height = 0;
};

}  // namespace

std::unique_ptr<GLSurface> GLSurface::createHeadless(int width, int height, const SurfaceAttrs& attrs) {
    auto surface = std::make_unique<HeadlessSurface>();
    // Returning null destroys the half-built surface, which runs the cleanup above.
    if (!surface->init(width, height, attrs)) return nullptr;
    return surface;
}

}  // namespace os
}  // namespace cairn
