#pragma once
// What the visiting camera shows, and the one test of a node's drawn
// rectangle against it.
//
// A camera pass (Scene::render, one per visible camera) begins a view:
// the map from the world's z = 0 plane to the camera's normalized device
// coordinates, and the part of them that reaches the screen (the visible
// rectangle for the scene's default camera, the whole viewport for any
// other). Every camera is judged by the same rule; a camera whose map of
// the plane is not affine (one turned out of the plane, so that depth
// varies across it) judges nothing, and everything under it draws. A clip
// that encloses a subtree (a clipping rectangle node, a clipping layout, a
// clipping scroll view) narrows the view for that subtree's visit, by a
// rectangle that holds all the clip lets through.
//
// A node's rectangle is tested under its model-view; a model-view the
// plane test cannot judge (a depth, a turn out of the plane, a
// perspective of its own) always shows. Touching the view counts as
// showing, and so does a rectangle that is not a number. What is outside
// only by the rounding of the transforms shows too.
//
// What draws into a target of its own (a render texture between its begin
// and end, a grid's capture) is judged against that target, under the
// projection it draws with, from its begin to the end of the same owner,
// in a camera pass or outside one; targets nest, and what was in force
// before comes back at the end. Where the order of begins and ends is not
// one of nesting, or a target is still open when a camera pass begins, the
// engine cannot tell where draws land, and everything shows until the next
// pass. Outside a camera pass and every target (a script's visit) there is
// no view and everything shows. Main thread only.

#include <cstdint>

#include "base/Geometry.h"
#include "base/Mat4.h"

namespace cairn {

class Camera;

class CullView {
public:
    // A rectangle in a node's own space, grown on screen by `pixels`
    // pixels of the frame for what reaches past its vertices (a wide point
    // or line).
    struct Local {
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        float pixels = 0;
    };

    // Called by the scene for each camera pass, and with null after the
    // last one.
    static void begin(Camera* camera);
    // A target of `owner` begins, drawn under `projection` into a viewport
    // of `pixels` (zero when unknown). Without a stencil buffer
    // (`stencils` false) a stencil clip lets everything through, so it
    // narrows nothing; a scissor in the window's points is not where the
    // target's pixels are, so none narrows either.
    static void beginTarget(const void* owner, const Mat4& projection, const Size& pixels, bool stencils);
    // The target `owner` began ends; nothing when none is open.
    static void endTarget(const void* owner);
    // Whether `rect` may show under `modelView`, for a node of global order
    // `globalZ`. The renderer sorts commands by that order: a node whose
    // order is not its clip's draws outside the clip's commands, so only
    // the screen bounds it.
    static bool shows(const Mat4& modelView, const Local& rect, float globalZ);
    static bool shows(const Mat4& modelView, float minX, float minY, float maxX, float maxY, float globalZ);
    // The same for the rectangle that holds `count` points, x and y first of
    // each `stride` floats; an endless span, or one not a number, shows.
    static bool showsPoints(const Mat4& modelView, const float* points, int count, int stride, float globalZ);
    // The rectangle of the node's space, under `modelView`, that holds all
    // that is shown of its z = 0 plane; false when that cannot be told.
    // The world's part of it is snapped to 1/16 point first, so that an
    // edge on a grid line does not reach one more cell by rounding.
    // Outside every clip when `globalZ` is not a number.
    static bool shownIn(const Mat4& modelView, const Mat4& worldToNode, float globalZ, Rect* rect);

    // What shows of the plane of a node under `modelView`, as rectangles
    // of its space that hold it: for nodes of the global order of the
    // clips that narrowed the view (`clipZ`, not a number while none has)
    // and for the others. False when it cannot be told.
    static bool shownInNode(const Mat4& modelView, Local* clipped, Local* unclipped, float* clipZ);

    // Narrows the view to what a clip of global order `globalZ` lets
    // through while it lives: a rectangle of the clip node's space under
    // its model-view (a stencil of that shape, met with the stencils
    // around it), or a scissor in the window's points (which replaces the
    // one before; `endsScissor` when the clip switches the scissor off at
    // its end rather than restoring the one before). A clip inside one of
    // another global order narrows nothing.
    class Narrowed {
    public:
        Narrowed(const Mat4& modelView, const Rect& local, float globalZ);
        Narrowed(const Rect& scissorInPoints, bool endsScissor, float globalZ);
        ~Narrowed();
        Narrowed(const Narrowed&) = delete;
        Narrowed& operator=(const Narrowed&) = delete;

    private:
        bool enter(float globalZ);
        // The view narrowed: a target begun inside the clip and not yet
        // ended is not.
        std::uint32_t _view = 0;
        float _saved[4] = {0, 0, 0, 0};
        float _savedZ = 0;
        bool _narrowed = false;
        bool _stencil = false;
        bool _endsScissor = false;
    };
};

}  // namespace cairn
