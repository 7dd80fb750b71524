/*
 * Sets up and tears down GL ES 2 contexts over EGL, and implements the headless surface that draws
 * into a pbuffer. The headless init() finds a display, picks a config and creates the pbuffer,
 * then hands over to the shared finishInit(), which creates the context, makes it current and
 * installs the driver's GL table. Teardown goes the other way, putting the do-nothing table in
 * place before the context is destroyed. Each swap of a headless surface is paced by a fence, so
 * that at most one earlier frame is still being drawn.
 */
#include "platform/GL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>
#include <vector>

#include "base/Log.h"
#include "platform/GLSurfaceEGL.h"

namespace cairn {
namespace os {

// Builds the name and value pairs eglChooseConfig reads until EGL_NONE. The bit sizes are
// minimums, so the chosen config may offer more. With samples the list has nine pairs and the
// terminator, 19 integers in all.
std::vector<EGLint> EGLSurfaceBase::configAttributes(EGLint surfaceType, const SurfaceAttrs& attrs, bool withSamples) {
    std::vector<EGLint> list = {EGL_SURFACE_TYPE, surfaceType,     EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                EGL_RED_SIZE,     attrs.redBits,   EGL_GREEN_SIZE,      attrs.greenBits,
                                EGL_BLUE_SIZE,    attrs.blueBits,  EGL_ALPHA_SIZE,      attrs.alphaBits,
                                EGL_DEPTH_SIZE,   attrs.depthBits, EGL_STENCIL_SIZE,    attrs.stencilBits};
    if (withSamples) list.insert(list.end(), {EGL_SAMPLES, attrs.multisamplingCount});
    list.push_back(EGL_NONE);
    return list;
}

// Expects the caller to have set up _display and _surface already. A false return leaves the GL
// table that was installed before in place.
bool EGLSurfaceBase::finishInit(EGLConfig config, int width, int height) {
    const EGLint contextAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    _context = eglCreateContext(_display, config, EGL_NO_CONTEXT, contextAttrs);
    if (_context == EGL_NO_CONTEXT) {
        log("EGL: GL ES 2 context failed (0x%x)", eglGetError());
        return false;
    }
    _width = width;
    _height = height;
    // The context becomes current before the driver's table is installed, so the calls that go
    // through it have a context to act on.
    if (!makeCurrent()) return false;
    gl::Table table;
    if (!gl::loadFromEGL(table)) return false;
    gl::install(table);
    return true;
}

void EGLSurfaceBase::releaseEGL() {
    // Calls after this point must not reach a context that is gone; another
    // surface's context that is current stays so.
    if (_display == EGL_NO_DISPLAY || isCurrent() || eglGetCurrentContext() == EGL_NO_CONTEXT) {
        gl::install(gl::nullTable());
        // Unbinding comes before the destroy calls because EGL puts off destroying a context or
        // surface for as long as it is current.
        if (_display != EGL_NO_DISPLAY) eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (_display == EGL_NO_DISPLAY) return;
    if (_context != EGL_NO_CONTEXT) eglDestroyContext(_display, _context);
    if (_surface != EGL_NO_SURFACE) eglDestroySurface(_display, _surface);
    // With the handles cleared, a repeated call stops at the display check above and destroys
    // nothing twice.
    _context = EGL_NO_CONTEXT;
    _surface = EGL_NO_SURFACE;
    // The display stays initialised: Mesa keeps per-display state that later
    // surfaces in the same process reuse.
    _display = EGL_NO_DISPLAY;
}

namespace {

class HeadlessSurface : public EGLSurfaceBase {
public:
    // Each step needs the one before it: display, initialisation, API, config, pbuffer, context. A
    // failure returns at once and leaves what was already created to the object's destruction.
    bool init(int width, int height, const SurfaceAttrs& attrs) {
        // This entry point belongs to an extension and may be absent, so it is looked up at run
        // time. If it is missing or yields no display, the default display is tried instead.
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            _display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        }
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
        if (!eglBindAPI(EGL_OPENGL_ES_API)) {
            log("EGL: GL ES is not available");
            return false;
        }
        const std::vector<EGLint> configAttrs = configAttributes(EGL_PBUFFER_BIT, attrs, true);
        EGLConfig config = nullptr;
        EGLint count = 0;
        // eglChooseConfig succeeds even when nothing matches, hence the separate test of the
        // count. Only the first match in EGL's own sort order is taken.
        if (!eglChooseConfig(_display, configAttrs.data(), &config, 1, &count) || count < 1) {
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
        return finishInit(config, width, height);
    }

    ~HeadlessSurface() override {
        // A stored fence implies that _destroySync was found, because fences are created only when
        // all three functions are there. This body runs before the base class is destroyed, so
        // _display can still be read.
        if (_frameInFlight != EGL_NO_SYNC_KHR) _destroySync(_display, _frameInFlight);
    }

    // A pbuffer swap returns at once, so a software renderer would keep
    // queuing frames (and their vertex buffers) without bound, and a frame
    // would look cheaper than it is. A double-buffered display's swap waits
    // until the frame before is done, so this one does too: one frame may
    // be drawn while the next is built. Without fences, it waits for the
    // frame itself.
    bool swapBuffers() override {
        lookUpFences();
        // The fence marks the end of the commands issued so far, which is the frame just drawn.
        EGLSyncKHR fence = _createSync ? _createSync(_display, EGL_SYNC_FENCE_KHR, nullptr) : EGL_NO_SYNC_KHR;
        if (fence == EGL_NO_SYNC_KHR) {
            if (gl::g_table.Finish) gl::g_table.Finish();
        } else {
            // Flushing submits the frame and its fence, so the renderer can start on them while
            // the next frame is built.
            if (gl::g_table.Flush) gl::g_table.Flush();
            // The first swap stores fence A and waits for nothing; the second creates B, waits for
            // A, destroys it and stores B. The wait has no time limit.
            if (_frameInFlight != EGL_NO_SYNC_KHR) {
                _clientWaitSync(_display, _frameInFlight, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, EGL_FOREVER_KHR);
                _destroySync(_display, _frameInFlight);
            }
            _frameInFlight = fence;
        }
        return EGLSurfaceBase::swapBuffers();
    }

    bool isWindow() const override { return false; }

private:
    // Runs at the first swap, when the display is initialised and can list its extensions. The
    // flag is set before the early return, so a display without fences is not asked again.
    void lookUpFences() {
        if (_fencesLookedUp) return;
        _fencesLookedUp = true;
        const char* extensions = eglQueryString(_display, EGL_EXTENSIONS);
        if (!extensions || !std::strstr(extensions, "EGL_KHR_fence_sync")) return;
        _createSync = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
        _clientWaitSync = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
        _destroySync = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
        // swapBuffers() tests only _createSync, so clearing it turns fences off whenever one of
        // the three functions is missing.
        if (!_createSync || !_clientWaitSync || !_destroySync) _createSync = nullptr;
    }

    bool _fencesLookedUp = false;
    PFNEGLCREATESYNCKHRPROC _createSync = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC _clientWaitSync = nullptr;
    PFNEGLDESTROYSYNCKHRPROC _destroySync = nullptr;
    EGLSyncKHR _frameInFlight = EGL_NO_SYNC_KHR;
};

}  // namespace

std::unique_ptr<GLSurface> GLSurface::createHeadless(int width, int height, const SurfaceAttrs& attrs) {
    auto surface = std::make_unique<HeadlessSurface>();
    // Returning null also destroys the partly set up surface, as the unique_ptr still owns it.
    if (!surface->init(width, height, attrs)) return nullptr;
    return surface;
}

}  // namespace os
}  // namespace cairn
