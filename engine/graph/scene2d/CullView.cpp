#include "scene2d/CullView.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/AffineTransform.h"
#include "base/PointSpan.h"
#include "scene2d/Camera.h"
#include "scene2d/Scene.h"
#include "scene2d/SceneHost.h"

namespace cairn {

namespace cull_view {

// A rectangle in normalized device coordinates.
struct Box {
    float minX, minY, maxX, maxY;
};

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr Box kEverywhere{-kInf, -kInf, kInf, kInf};

struct View {
    // Nothing is judged: no pass, or a camera the plane test cannot judge.
    bool judges = false;
    // World plane to device coordinates: x' = a x + c y + tx, y' = b x + d y + ty.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    // What reaches the screen, what the stencil clips let through, and the
    // scissor in force (a scissor replaces the one before it).
    Box screen = kEverywhere, stencil = kEverywhere, scissor = kEverywhere;
    // The test's rectangle: the three above met.
    Box shown = kEverywhere;
    // The global order of the clips that narrowed `shown`; not a number
    // while none has.
    float clipZ = std::numeric_limits<float>::quiet_NaN();
    // Device units per pixel of the frame, on each axis; zero when a
    // margin in pixels cannot be told (a camera drawing into its own frame
    // buffer).
    float perPixelX = 0, perPixelY = 0;
    // The window's size in points, for scissors.
    float winW = 0, winH = 0;
    // Whether a scissor in the window's points, and a stencil, clip what
    // is drawn under this view.
    bool scissors = false, stencils = false;
    // Which view this is, for a clip that outlives it.
    std::uint32_t id = 0;
};

View g_view;

// The views in force before each open target, innermost last.
struct Outer {
    View view;
    const void* owner;
    // The camera pass the target began in.
    std::uint32_t pass;
};
std::vector<Outer> g_outer;
std::uint32_t g_lastId = 0, g_pass = 0;

// A view that judges nothing, for where the engine cannot tell.
View blind() {
    View v;
    v.id = ++g_lastId;
    return v;
}

Box meet(const Box& p, const Box& q) {
    return Box{std::max(p.minX, q.minX), std::max(p.minY, q.minY), std::min(p.maxX, q.maxX), std::min(p.maxY, q.maxY)};
}

void updateShown(View& v) { v.shown = meet(meet(v.screen, v.stencil), v.scissor); }
void updateShown() { updateShown(g_view); }

// The map of the world's z = 0 plane under `projection` into `v`: false
// when it is not affine (points (x, y, 0, 1) reach the clip space with
// w = p[3] x + p[7] y + p[15], an affine map of the plane only for a
// constant, positive w) or not finite.
bool mapPlane(const Mat4& projection, View* v) {
    const float* p = projection.m;
    const float w = p[15];
    if (p[3] != 0.0f || p[7] != 0.0f || !(w > 0.0f) || !std::isfinite(w)) return false;
    v->a = p[0] / w, v->b = p[1] / w, v->c = p[4] / w, v->d = p[5] / w, v->tx = p[12] / w, v->ty = p[13] / w;
    for (float f : {v->a, v->b, v->c, v->d, v->tx, v->ty})
        if (!std::isfinite(f)) return false;
    return true;
}

// The model-view followed by the plane's map, as one affine map of the
// node's plane; false for a model-view that takes the plane off itself or
// projects it.
[[gnu::always_inline]] inline bool nodeToDevice(const Mat4& modelView, AffineTransform* out) {
    const float* m = modelView.m;
    if (m[2] != 0.0f || m[6] != 0.0f || m[14] != 0.0f || m[3] != 0.0f || m[7] != 0.0f || m[15] != 1.0f) return false;
    const View& v = g_view;
    *out = AffineTransform{v.a * m[0] + v.c * m[1], v.b * m[0] + v.d * m[1],          v.a * m[4] + v.c * m[5],
                           v.b * m[4] + v.d * m[5], v.a * m[12] + v.c * m[13] + v.tx, v.b * m[12] + v.d * m[13] + v.ty};
    return true;
}

// The device box of a node-space rectangle under `t`, grown by the
// rounding the transforms may have left; not a number where the rectangle
// or the transform is not.
inline Box boxOf(const AffineTransform& t, float minX, float minY, float maxX, float maxY) {
    const float hx = (maxX - minX) * 0.5f, hy = (maxY - minY) * 0.5f;
    const float cx = minX + hx, cy = minY + hy;
    const float x = t.a * cx + t.c * cy + t.tx, y = t.b * cx + t.d * cy + t.ty;
    float ex = std::fabs(t.a * hx) + std::fabs(t.c * hy), ey = std::fabs(t.b * hx) + std::fabs(t.d * hy);
    ex += 1e-5f * (std::fabs(x) + ex) + 1e-6f;
    ey += 1e-5f * (std::fabs(y) + ey) + 1e-6f;
    return Box{x - ex, y - ey, x + ex, y + ey};
}

// Whether a device box meets what shows for a node of global order
// `globalZ`; written so that a NaN anywhere shows.
inline bool meetsShown(const Box& b, float globalZ) {
    const Box& s = globalZ == g_view.clipZ ? g_view.shown : g_view.screen;
    return !(b.maxX < s.minX || b.minX > s.maxX || b.maxY < s.minY || b.minY > s.maxY);
}

}  // namespace cull_view

void CullView::begin(Camera* camera) {
    using namespace cull_view;
    View& v = g_view;
    v = blind();
    ++g_pass;
    // A target still open draws this pass into itself, wherever its owner
    // ends it.
    if (!camera || !g_outer.empty()) return;
    if (!mapPlane(camera->getViewProjectionMatrix(), &v)) return;
    SceneHost* host = SceneHost::get();
    const Size win = host->getWinSize();
    if (!(win.width > 0 && win.height > 0)) return;
    v.winW = win.width, v.winH = win.height;
    v.screen = Box{-1, -1, 1, 1};
    Scene* scene = host->getRunningScene();
    const bool window = !camera->getFrameBufferObject();
    if (window && scene && scene->getDefaultCamera() == camera) {
        // The default camera shows the visible rectangle of the window; into
        // a frame buffer it shows its whole viewport.
        const Vec2 origin = host->getVisibleOrigin();
        const Size visible = host->getVisibleSize();
        const Box seen{origin.x / win.width * 2 - 1, origin.y / win.height * 2 - 1,
                       (origin.x + visible.width) / win.width * 2 - 1,
                       (origin.y + visible.height) / win.height * 2 - 1};
        if (seen.minX <= seen.maxX && seen.minY <= seen.maxY) v.screen = meet(v.screen, seen);
    }
    // The only frame buffer there is wraps the window's, stencil and all.
    v.stencils = true;
    v.scissors = window;
    if (window) {
        // Points of the visible rectangle per pixel of the frame, the larger
        // of the two axes (a view may stretch one more).
        const Size visible = host->getVisibleSize();
        const Size frame = host->getFrameSize();
        const float pointsPerPixel = std::max(visible.width / frame.width, visible.height / frame.height);
        if (pointsPerPixel > 0 && std::isfinite(pointsPerPixel)) {
            v.perPixelX = pointsPerPixel * 2 / win.width;
            v.perPixelY = pointsPerPixel * 2 / win.height;
        }
    }
    updateShown();
    v.judges = true;
}

void CullView::beginTarget(const void* owner, const Mat4& projection, const Size& pixels, bool stencils) {
    using namespace cull_view;
    g_outer.push_back(Outer{g_view, owner, g_pass});
    View& v = g_view;
    v = blind();
    if (!mapPlane(projection, &v)) return;
    // The viewport is the target's (or the part of it that the frame
    // buffer holds): all of the device square may show.
    v.screen = Box{-1, -1, 1, 1};
    if (pixels.width > 0 && pixels.height > 0 && std::isfinite(pixels.width) && std::isfinite(pixels.height)) {
        v.perPixelX = 2 / pixels.width;
        v.perPixelY = 2 / pixels.height;
    }
    v.stencils = stencils;
    updateShown();
    v.judges = true;
}

void CullView::endTarget(const void* owner) {
    using namespace cull_view;
    size_t i = g_outer.size();
    while (i > 0 && g_outer[i - 1].owner != owner) --i;
    if (i == 0) return;
    // Ended inside a target begun after it, or in a later pass than its
    // begin: what was in force before is not what draws now.
    const bool nested = i == g_outer.size() && g_outer[i - 1].pass == g_pass;
    g_view = nested ? g_outer[i - 1].view : blind();
    g_outer.resize(i - 1);
}

bool CullView::shows(const Mat4& modelView, float minX, float minY, float maxX, float maxY, float globalZ) {
    using namespace cull_view;
    if (!g_view.judges) return true;
    AffineTransform t;
    if (!nodeToDevice(modelView, &t)) return true;
    return meetsShown(boxOf(t, minX, minY, maxX, maxY), globalZ);
}

bool CullView::showsPoints(const Mat4& modelView, const float* points, int count, int stride, float globalZ) {
    if (!cull_view::g_view.judges) return true;
    PointSpan span;
    span.addStrided(points, count, stride);
    return !span.judged() || shows(modelView, span.minX, span.minY, span.maxX, span.maxY, globalZ);
}

bool CullView::shows(const Mat4& modelView, const Local& rect, float globalZ) {
    using namespace cull_view;
    if (!g_view.judges) return true;
    if (rect.pixels == 0.0f) return shows(modelView, rect.minX, rect.minY, rect.maxX, rect.maxY, globalZ);
    const View& v = g_view;
    if (!(rect.pixels > 0.0f) || v.perPixelX == 0.0f) return true;
    AffineTransform t;
    if (!nodeToDevice(modelView, &t)) return true;
    const Box b = boxOf(t, rect.minX, rect.minY, rect.maxX, rect.maxY);
    const float mx = rect.pixels * v.perPixelX, my = rect.pixels * v.perPixelY;
    return meetsShown(Box{b.minX - mx, b.minY - my, b.maxX + mx, b.maxY + my}, globalZ);
}

bool CullView::shownIn(const Mat4& modelView, const Mat4& worldToNode, float globalZ, Rect* rect) {
    using namespace cull_view;
    const View& v = g_view;
    if (!v.judges) return false;
    AffineTransform t;
    if (!nodeToDevice(modelView, &t)) return false;
    const Box& s = globalZ == v.clipZ ? v.shown : v.screen;
    if (!(s.minX <= s.maxX && s.minY <= s.maxY)) {
        // Nothing shows: a rectangle that meets no cell.
        *rect = Rect(-kInf, -kInf, 0, 0);
        return false;
    }
    // The device rectangle back to the world's plane.
    const float det = v.a * v.d - v.b * v.c;
    if (!(det != 0.0f) || !std::isfinite(det)) return false;
    PointSpan world;
    const float corners[4][2] = {{s.minX, s.minY}, {s.maxX, s.minY}, {s.minX, s.maxY}, {s.maxX, s.maxY}};
    for (const auto& corner : corners) {
        const float px = corner[0] - v.tx, py = corner[1] - v.ty;
        world.add(std::round((v.d * px - v.c * py) / det * 16) / 16,
                  std::round((-v.b * px + v.a * py) / det * 16) / 16);
    }
    if (!world.judged()) return false;
    *rect =
        RectApplyTransform(Rect(world.minX, world.minY, world.maxX - world.minX, world.maxY - world.minY), worldToNode);
    return true;
}

bool CullView::shownInNode(const Mat4& modelView, Local* clipped, Local* unclipped, float* clipZ) {
    using namespace cull_view;
    const View& v = g_view;
    if (!v.judges) return false;
    AffineTransform t;
    if (!nodeToDevice(modelView, &t)) return false;
    const float det = t.a * t.d - t.b * t.c;
    if (!(det != 0.0f) || !std::isfinite(det)) return false;
    // Each device box back to the node's plane, grown by what the
    // inversion may round.
    const auto back = [&](const Box& s, Local* out) {
        if (!(s.minX <= s.maxX && s.minY <= s.maxY)) {
            *out = Local{kInf, kInf, -kInf, -kInf, 0};
            return true;
        }
        PointSpan span;
        for (const float x : {s.minX, s.maxX})
            for (const float y : {s.minY, s.maxY}) {
                const float px = x - t.tx, py = y - t.ty;
                span.add((t.d * px - t.c * py) / det, (-t.b * px + t.a * py) / det);
            }
        if (!span.judged()) return false;
        const float mx = 1e-5f * (std::fabs(span.minX) + std::fabs(span.maxX)) + 1e-4f;
        const float my = 1e-5f * (std::fabs(span.minY) + std::fabs(span.maxY)) + 1e-4f;
        *out = Local{span.minX - mx, span.minY - my, span.maxX + mx, span.maxY + my, 0};
        return true;
    };
    *clipZ = v.clipZ;
    return back(v.shown, clipped) && back(v.screen, unclipped);
}

bool CullView::Narrowed::enter(float globalZ) {
    using namespace cull_view;
    View& v = g_view;
    if (!v.judges || !std::isfinite(globalZ)) return false;
    // Inside a clip of another order, what this one lets through is not
    // where the outer one's commands are.
    if (v.clipZ == v.clipZ && v.clipZ != globalZ) return false;
    _savedZ = v.clipZ;
    _view = v.id;
    return true;
}

CullView::Narrowed::Narrowed(const Mat4& modelView, const Rect& local, float globalZ) {
    using namespace cull_view;
    View& v = g_view;
    AffineTransform t;
    if (!g_view.stencils || !enter(globalZ) || !nodeToDevice(modelView, &t)) return;
    const Box b = boxOf(t, local.getMinX(), local.getMinY(), local.getMaxX(), local.getMaxY());
    if (!(b.minX <= b.maxX && b.minY <= b.maxY)) return;
    _saved[0] = v.stencil.minX, _saved[1] = v.stencil.minY, _saved[2] = v.stencil.maxX, _saved[3] = v.stencil.maxY;
    _stencil = true;
    _narrowed = true;
    v.stencil = meet(v.stencil, b);
    v.clipZ = globalZ;
    updateShown();
}

CullView::Narrowed::Narrowed(const Rect& scissorInPoints, bool endsScissor, float globalZ) : _endsScissor(endsScissor) {
    using namespace cull_view;
    View& v = g_view;
    if (!v.scissors || v.perPixelX == 0.0f || !enter(globalZ)) return;
    const Rect& r = scissorInPoints;
    // A size the GL refuses leaves the scissor as it was.
    if (!(r.size.width >= 0 && r.size.height >= 0)) return;
    const Box b{r.getMinX() / v.winW * 2 - 1, r.getMinY() / v.winH * 2 - 1, r.getMaxX() / v.winW * 2 - 1,
                r.getMaxY() / v.winH * 2 - 1};
    if (!(b.minX <= b.maxX && b.minY <= b.maxY) || !std::isfinite(b.maxX - b.minX) || !std::isfinite(b.maxY - b.minY))
        return;
    _saved[0] = v.scissor.minX, _saved[1] = v.scissor.minY, _saved[2] = v.scissor.maxX, _saved[3] = v.scissor.maxY;
    _narrowed = true;
    // Grown by a pixel: the GL's scissor is whole pixels, rounded.
    const float px = v.perPixelX, py = v.perPixelY;
    v.scissor = Box{b.minX - px, b.minY - py, b.maxX + px, b.maxY + py};
    v.clipZ = globalZ;
    updateShown();
}

CullView::Narrowed::~Narrowed() {
    using namespace cull_view;
    if (!_narrowed) return;
    // The view this clip narrowed, wherever it is now: in force, or kept
    // under targets begun inside the clip; gone when it was ended there.
    View* found = g_view.id == _view ? &g_view : nullptr;
    for (size_t i = g_outer.size(); !found && i > 0; --i)
        if (g_outer[i - 1].view.id == _view) found = &g_outer[i - 1].view;
    if (!found) return;
    View& v = *found;
    const Box saved{_saved[0], _saved[1], _saved[2], _saved[3]};
    if (_stencil)
        v.stencil = saved;
    else
        // A clip that switches the scissor off at its end lets what follows
        // draw unclipped.
        v.scissor = _endsScissor ? kEverywhere : saved;
    v.clipZ = _savedZ;
    updateShown(v);
}

}  // namespace cairn
