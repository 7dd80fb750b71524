/*
 * Fits the design resolution onto the surface. The policy turns the two sizes into one scale per
 * axis and a centred viewport rectangle, and the viewport, scissor and visible-area methods read
 * those values to convert between design units and pixels. They are recomputed when the design
 * size is set, not when the frame size is, so the frame size has to be in place first. Rendering
 * goes through the VR hook when one is installed, otherwise straight to the scene.
 */
#include "view/GLView.h"

#include <algorithm>
#include <cmath>

#include "base/Finite.h"
#include "base/Mat4.h"
#include "base/MathBase.h"
#include "platform/GL.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/Camera.h"
#include "scene2d/Scene.h"
#include "scene2d/SceneHost.h"

namespace cairn {

namespace {
GLContextAttrs g_glContextAttrs = {8, 8, 8, 8, 24, 8, 0};
}

GLView::GLView() {}

GLView::~GLView() {
    if (_vrImpl) {
        _vrImpl->cleanup();
        delete _vrImpl;
        _vrImpl = nullptr;
    }
}

void GLView::setGLContextAttrs(GLContextAttrs& attrs) { g_glContextAttrs = attrs; }

GLContextAttrs GLView::getGLContextAttrs() { return g_glContextAttrs; }

void GLView::setFrameSize(float width, float height) {
    static bool logged = false;
    if (!acceptFinite(logged, "GLView::setFrameSize", {width, height})) return;
    _screenSize = Size(width, height);
    // The first frame size doubles as the design size, so the two match until a design size is
    // set. Later frame sizes leave the design size alone.
    if (_designResolutionSize.equals(Size::ZERO)) _designResolutionSize = _screenSize;
}

// With a 1920x1080 screen and a 960x640 design the raw scales are 2 and 1.6875. COVER takes 2,
// giving a 1920x1280 viewport at y -100, cropped at top and bottom; CONTAIN takes 1.6875, giving
// 1620x1080 at x 150, with bars at the sides.
void GLView::updateDesignResolutionSize() {
    if (_screenSize.width <= 0 || _screenSize.height <= 0 || _designResolutionSize.width <= 0 ||
        _designResolutionSize.height <= 0)
        return;
    _scaleX = _screenSize.width / _designResolutionSize.width;
    _scaleY = _screenSize.height / _designResolutionSize.height;
    switch (_resolutionPolicy) {
        case ResolutionPolicy::COVER:
            _scaleX = _scaleY = std::max(_scaleX, _scaleY);
            break;
        case ResolutionPolicy::CONTAIN:
            _scaleX = _scaleY = std::min(_scaleX, _scaleY);
            break;
        case ResolutionPolicy::MATCH_HEIGHT:
            _scaleX = _scaleY;
            // The design width is rewritten to fill the screen: 1920 / 1.6875 rounds up to 1138,
            // so no gap is left at the edge.
            _designResolutionSize.width = std::ceil(_screenSize.width / _scaleX);
            break;
        case ResolutionPolicy::MATCH_WIDTH:
            _scaleY = _scaleX;
            _designResolutionSize.height = std::ceil(_screenSize.height / _scaleY);
            break;
        default:
            break;
    }
    const float viewPortW = _designResolutionSize.width * _scaleX;
    const float viewPortH = _designResolutionSize.height * _scaleY;
    _viewPortRect.setRect((_screenSize.width - viewPortW) / 2, (_screenSize.height - viewPortH) / 2, viewPortW,
                          viewPortH);

    // Told only after the scales and viewport rectangle are final, so anything read back from this
    // view is already new.
    SceneHost::get()->designResolutionChanged(getDesignResolutionSize());

    glstate::setViewport(0, 0, saturatingCast<GLsizei>(_screenSize.width), saturatingCast<GLsizei>(_screenSize.height));
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy) {
    static bool logged = false;
    if (!acceptFinite(logged, "GLView::setDesignResolutionSize", {width, height})) return;
    if (width == 0.0f || height == 0.0f) return;
    _designResolutionSize.setSize(width, height);
    _resolutionPolicy = resolutionPolicy;
    updateDesignResolutionSize();
}

Size GLView::getVisibleSize() const {
    if (_resolutionPolicy == ResolutionPolicy::COVER)
        return Size(_screenSize.width / _scaleX, _screenSize.height / _scaleY);
    return _designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const {
    // COVER pushes part of the design off screen. For 960x640 at scale 2 on 1920x1080, 960x540 is
    // visible and starts at (0, 50).
    if (_resolutionPolicy == ResolutionPolicy::COVER)
        return Vec2((_designResolutionSize.width - _screenSize.width / _scaleX) / 2,
                    (_designResolutionSize.height - _screenSize.height / _scaleY) / 2);
    return Vec2();
}

Rect GLView::getVisibleRect() const {
    Rect r;
    r.origin = getVisibleOrigin();
    r.size = getVisibleSize();
    return r;
}

Rect GLView::getSafeAreaRect() const { return getVisibleRect(); }

void GLView::setViewPortInPoints(float x, float y, float w, float h) {
    static bool logged = false;
    if (!acceptFinite(logged, "GLView::setViewPortInPoints", {x, y, w, h})) return;
    experimental::Viewport vp(x * _scaleX + _viewPortRect.origin.x, y * _scaleY + _viewPortRect.origin.y, w * _scaleX,
                              h * _scaleY);
    Camera::setDefaultViewport(vp);
}

void GLView::setScissorInPoints(float x, float y, float w, float h) {
    // The products are formed in double, where two floats cannot overflow, before being saturated
    // to GL's integers.
    glstate::setScissorBox(saturatingCast<GLint>(double(x) * _scaleX + _viewPortRect.origin.x),
                           saturatingCast<GLint>(double(y) * _scaleY + _viewPortRect.origin.y),
                           saturatingCast<GLsizei>(double(w) * _scaleX), saturatingCast<GLsizei>(double(h) * _scaleY));
}

bool GLView::isScissorEnabled() { return glstate::current(glstate::kScissorTest).scissorTest == glstate::kOn; }

Rect GLView::getScissorRect() const {
    GLfloat params[4] = {0, 0, 0, 0};
    const GLint* box = glstate::current(glstate::kScissorBox).scissorBox;
    for (int i = 0; i < 4; ++i) params[i] = static_cast<GLfloat>(box[i]);
    const float x = (params[0] - _viewPortRect.origin.x) / _scaleX;
    const float y = (params[1] - _viewPortRect.origin.y) / _scaleY;
    return Rect(x, y, params[2] / _scaleX, params[3] / _scaleY);
}

void GLView::renderScene(Scene* scene, Renderer* renderer) {
    if (_vrImpl) {
        _vrImpl->render(scene, renderer);
        return;
    }
    if (scene) scene->render(renderer, Mat4::IDENTITY, nullptr);
}

void GLView::setVR(VRIRenderer* impl) {
    // Without this check, setting the current renderer again would delete it and then keep the
    // dangling pointer.
    if (_vrImpl == impl) return;
    if (_vrImpl) {
        _vrImpl->cleanup();
        delete _vrImpl;
    }
    if (impl) impl->setup(this);
    _vrImpl = impl;
}

}  // namespace cairn
