#pragma once
// Timelines of an animation: key frames of one property of one bone, slot or
// constraint (or the skeleton's events and draw order), with the curve from
// each frame to the next. Internal to the runtime; readers build them,
// spAnimation_apply runs them.
#include <vector>

#include "Spine.h"

// In the order an animation holds them: an attachment change comes before
// the deform keys that test the attachment.
enum spTimelineType {
    SP_TIMELINE_ROTATE,
    SP_TIMELINE_TRANSLATE,
    SP_TIMELINE_SCALE,
    SP_TIMELINE_SHEAR,
    SP_TIMELINE_ATTACHMENT,
    SP_TIMELINE_COLOR,
    SP_TIMELINE_TWOCOLOR,
    SP_TIMELINE_EVENT,
    SP_TIMELINE_DRAWORDER,
    SP_TIMELINE_DEFORM,
    SP_TIMELINE_IK,
    SP_TIMELINE_TRANSFORM,
    SP_TIMELINE_PATH_POSITION,
    SP_TIMELINE_PATH_SPACING,
    SP_TIMELINE_PATH_MIX
};

enum spCurveType { SP_CURVE_LINEAR, SP_CURVE_STEPPED, SP_CURVE_BEZIER };

struct spCurve {
    spCurveType type = SP_CURVE_LINEAR;
    float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;
};

// A slot that a draw-order frame moves, and the place it moves to.
struct spDrawOrderMove {
    int slot = 0;
    int target = 0;
};

// The values a deform frame keys, from `offset` in the attachment's vertex
// array; the rest of the array is zero (weighted) or the setup shape.
struct spDeformKey {
    size_t offset = 0;
    std::vector<float> values;
};

struct spTimeline {
    spTimelineType type = SP_TIMELINE_ROTATE;
    int index = 0;                   // bone, slot or constraint
    int valuesPerFrame = 1;          // values after each frame's time
    std::vector<float> frames;       // time, values..., per frame
    std::vector<spCurve> curves;     // one per frame (to the next)
    std::vector<std::string> names;  // attachment: per frame, empty clears
    std::vector<spEvent*> events;    // event: per frame, owned
    // draw order: per frame, the slots it moves, ascending, to distinct
    // places; the other slots fill the rest in setup order. Only what a
    // frame changes is kept, so frames x slots is bounded by the file.
    std::vector<std::vector<spDrawOrderMove>> drawOrders;
    // deform: the attachment keyed, the length of its vertex array, and per
    // frame the values keyed from an offset (none: the setup shape). A
    // frame's whole array is made when applied, so frames x vertices is
    // bounded by the file.
    spVertexAttachment* attachment = nullptr;
    size_t deformLength = 0;
    std::vector<spDeformKey> deforms;
    int frameCount() const { return static_cast<int>(frames.size()) / (valuesPerFrame + 1); }
    ~spTimeline() {
        for (spEvent* e : events) delete e;
    }
};

// The y of a Bézier curve from (0, 0) to (1, 1) at x = percent.
float spCurve_evaluate(const spCurve& curve, float percent);
