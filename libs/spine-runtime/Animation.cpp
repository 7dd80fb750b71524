// Animations and the animation state: timelines pose the skeleton, the state
// plays, mixes and queues animations per track and reports its events.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>
#include <utility>

#include "Spine.h"
#include "Timelines.h"

namespace spine_animation {

// The first frame later than time; the frame count when none is.
int frameAfter(const spTimeline* t, float time) {
    // The frames lie flat, each one its time followed by valuesPerFrame values, with times
    // ascending. The search keeps frames below lo at or before time and those from hi on later
    // than it. With frames at 0, 1 and 2, time 1 gives 2.
    int n = t->frameCount();
    int step = t->valuesPerFrame + 1;
    int lo = 0, hi = n;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (t->frames[static_cast<size_t>(mid * step)] <= time)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

float frameTime(const spTimeline* t, int frame) {
    return t->frames[static_cast<size_t>(frame * (t->valuesPerFrame + 1))];
}

// Needs at least one frame; apply returns early on a timeline without any, so the functions it
// calls can rely on that.
float lastFrameTime(const spTimeline* t) { return frameTime(t, t->frameCount() - 1); }

// Values at time (at or after the first frame), interpolated into out.
// Rotations take the short way between frames.
void valuesAt(const spTimeline* t, float time, float* out) {
    const int step = t->valuesPerFrame + 1, n = t->frameCount();
    // Before the first frame the index would be -1, so the first frame is used instead.
    int k = frameAfter(t, time) - 1;
    if (k < 0) k = 0;
    const float* a = &t->frames[static_cast<size_t>(k * step)];
    // On or after the last frame there is no next frame to read, so its values hold.
    if (k >= n - 1) {
        for (int i = 0; i < t->valuesPerFrame; ++i) out[i] = a[i + 1];
        return;
    }
    const float* b = a + step;
    const float span = b[0] - a[0];
    // Two frames at the same time would divide by zero; the later one is taken instead.
    float p = span > 0 ? (time - a[0]) / span : 1;
    p = spCurve_evaluate(t->curves[static_cast<size_t>(k)], std::clamp(p, 0.0f, 1.0f));
    for (int i = 0; i < t->valuesPerFrame; ++i) {
        if (t->type == SP_TIMELINE_ROTATE) {
            float d = b[i + 1] - a[i + 1];
            // Brings the difference into -180 to below 180. From 350 to 10 it is -340, which
            // becomes 20, so halfway gives 360 and not 180. The result itself is not wrapped.
            d -= 360 * std::floor(d / 360 + 0.5f);
            out[i] = a[i + 1] + d * p;
        } else {
            out[i] = a[i + 1] + (b[i + 1] - a[i + 1]) * p;
        }
    }
}

// The frame at or before time (the frame count minus one after the last).
int stepFrame(const spTimeline* t, float time) {
    // Used for values that switch instead of blending, such as attachment names, flags and draw
    // orders.
    int k = frameAfter(t, time) - 1;
    return k < 0 ? 0 : k;
}

// Brings an angle into the range from -180 to below 180: 190 becomes -170, and 180 becomes -180.
float wrap(float r) { return r - 360 * std::floor(r / 360 + 0.5f); }

// Zero has no sign here, so a product with sgn(0) is 0.
float sgn(float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; }

bool validIndex(int i, size_t n) { return i >= 0 && static_cast<size_t>(i) < n; }

// An empty name clears the slot; otherwise the name is looked up in the skeleton for this slot's
// index.
void setAttachmentByName(spSkeleton* sk, spSlot* slot, const std::string& name) {
    spSlot_setAttachment(
        slot, name.empty() ? nullptr : spSkeleton_getAttachmentForSlotIndex(sk, slot->data->index, name.c_str()));
}

// Moves each channel the fraction alpha of the way: from 0.2 toward 1 at 0.5 gives 0.6.
void mixColor(spColor& c, const spColor& to, float alpha) {
    c.r += (to.r - c.r) * alpha;
    c.g += (to.g - c.g) * alpha;
    c.b += (to.b - c.b) * alpha;
    c.a += (to.a - c.a) * alpha;
}

// Keys are relative to the setup pose: rotation, translation and shear are offsets, scale is a
// factor. Before the first frame SETUP restores the setup pose, FIRST moves toward it by alpha,
// and the other blends leave the bone as it is.
void applyBone(const spTimeline* t, spSkeleton* sk, float time, float alpha, int blend, int direction) {
    if (!validIndex(t->index, sk->bones.size())) return;
    spBone* bone = sk->bones[static_cast<size_t>(t->index)];
    const spBoneData* d = bone->data;
    float v[2] = {};
    if (time < t->frames[0]) {
        switch (t->type) {
            case SP_TIMELINE_ROTATE:
                if (blend == SP_MIX_BLEND_SETUP)
                    bone->rotation = d->rotation;
                else if (blend == SP_MIX_BLEND_FIRST)
                    bone->rotation += wrap(d->rotation - bone->rotation) * alpha;
                return;
            case SP_TIMELINE_TRANSLATE:
                if (blend == SP_MIX_BLEND_SETUP) {
                    bone->x = d->x;
                    bone->y = d->y;
                } else if (blend == SP_MIX_BLEND_FIRST) {
                    bone->x += (d->x - bone->x) * alpha;
                    bone->y += (d->y - bone->y) * alpha;
                }
                return;
            case SP_TIMELINE_SCALE:
                if (blend == SP_MIX_BLEND_SETUP) {
                    bone->scaleX = d->scaleX;
                    bone->scaleY = d->scaleY;
                } else if (blend == SP_MIX_BLEND_FIRST) {
                    bone->scaleX += (d->scaleX - bone->scaleX) * alpha;
                    bone->scaleY += (d->scaleY - bone->scaleY) * alpha;
                }
                return;
            default:
                if (blend == SP_MIX_BLEND_SETUP) {
                    bone->shearX = d->shearX;
                    bone->shearY = d->shearY;
                } else if (blend == SP_MIX_BLEND_FIRST) {
                    bone->shearX += (d->shearX - bone->shearX) * alpha;
                    bone->shearY += (d->shearY - bone->shearY) * alpha;
                }
                return;
        }
    }
    // From the last frame on, the keyed angle is used without wrapping. At full alpha that differs
    // from the wrapped one by whole turns only.
    const bool after = time >= lastFrameTime(t);
    valuesAt(t, time, v);
    switch (t->type) {
        case SP_TIMELINE_ROTATE: {
            const float r = v[0];
            switch (blend) {
                case SP_MIX_BLEND_SETUP:
                    bone->rotation = d->rotation + (after ? r : wrap(r)) * alpha;
                    break;
                case SP_MIX_BLEND_FIRST:
                case SP_MIX_BLEND_REPLACE:
                    // Wrapping the distance makes the bone turn the short way. At 170 with a
                    // target of -170 the distance is 20, so alpha 0.5 gives 180.
                    bone->rotation += wrap(r + d->rotation - bone->rotation) * alpha;
                    break;
                default:
                    bone->rotation += (after ? r : wrap(r)) * alpha;
                    break;
            }
            return;
        }
        case SP_TIMELINE_TRANSLATE:
        case SP_TIMELINE_SHEAR: {
            const bool tr = t->type == SP_TIMELINE_TRANSLATE;
            // Translation and shear blend by the same formulas, so references select the pair of
            // fields to change.
            float& cx = tr ? bone->x : bone->shearX;
            float& cy = tr ? bone->y : bone->shearY;
            const float sx = tr ? d->x : d->shearX, sy = tr ? d->y : d->shearY;
            switch (blend) {
                case SP_MIX_BLEND_SETUP:
                    cx = sx + v[0] * alpha;
                    cy = sy + v[1] * alpha;
                    break;
                case SP_MIX_BLEND_FIRST:
                case SP_MIX_BLEND_REPLACE:
                    cx += (sx + v[0] - cx) * alpha;
                    cy += (sy + v[1] - cy) * alpha;
                    break;
                default:
                    // ADD puts the keyed offset on top of the current value without looking at the
                    // setup pose.
                    cx += v[0] * alpha;
                    cy += v[1] * alpha;
                    break;
            }
            return;
        }
        default: {
            // A key of 1.5 on a setup scale of 2 asks for 3.
            const float x = v[0] * d->scaleX, y = v[1] * d->scaleY;
            // At full alpha the target is written directly, so the sign handling below is not
            // needed. ADD adds the change from the setup scale instead, since the current value
            // already contains that scale.
            if (alpha == 1) {
                if (blend == SP_MIX_BLEND_ADD) {
                    bone->scaleX += x - d->scaleX;
                    bone->scaleY += y - d->scaleY;
                } else {
                    bone->scaleX = x;
                    bone->scaleY = y;
                }
                return;
            }
            float bx, by;
            // A plain blend between scales of opposite sign would pass through zero and squash the
            // bone. Mixing out therefore keeps the sign of the base, and mixing in takes the sign
            // of the key at once. With setup 1, key -2 and alpha 0.5, OUT gives 1.5 and IN gives
            // -1.5.
            if (direction == SP_MIX_DIRECTION_OUT) {
                switch (blend) {
                    case SP_MIX_BLEND_SETUP:
                        bx = d->scaleX;
                        by = d->scaleY;
                        bone->scaleX = bx + (std::fabs(x) * sgn(bx) - bx) * alpha;
                        bone->scaleY = by + (std::fabs(y) * sgn(by) - by) * alpha;
                        break;
                    case SP_MIX_BLEND_FIRST:
                    case SP_MIX_BLEND_REPLACE:
                        bx = bone->scaleX;
                        by = bone->scaleY;
                        bone->scaleX = bx + (std::fabs(x) * sgn(bx) - bx) * alpha;
                        bone->scaleY = by + (std::fabs(y) * sgn(by) - by) * alpha;
                        break;
                    default:
                        bx = bone->scaleX;
                        by = bone->scaleY;
                        bone->scaleX = bx + (std::fabs(x) * sgn(bx) - d->scaleX) * alpha;
                        bone->scaleY = by + (std::fabs(y) * sgn(by) - d->scaleY) * alpha;
                        break;
                }
            } else {
                switch (blend) {
                    case SP_MIX_BLEND_SETUP:
                        // The base keeps its size but takes the key's sign, so only the size is
                        // blended.
                        bx = std::fabs(d->scaleX) * sgn(x);
                        by = std::fabs(d->scaleY) * sgn(y);
                        bone->scaleX = bx + (x - bx) * alpha;
                        bone->scaleY = by + (y - by) * alpha;
                        break;
                    case SP_MIX_BLEND_FIRST:
                    case SP_MIX_BLEND_REPLACE:
                        bx = std::fabs(bone->scaleX) * sgn(x);
                        by = std::fabs(bone->scaleY) * sgn(y);
                        bone->scaleX = bx + (x - bx) * alpha;
                        bone->scaleY = by + (y - by) * alpha;
                        break;
                    default:
                        bone->scaleX = std::fabs(bone->scaleX) * sgn(x) + (x - std::fabs(d->scaleX) * sgn(x)) * alpha;
                        bone->scaleY = std::fabs(bone->scaleY) * sgn(y) + (y - std::fabs(d->scaleY) * sgn(y)) * alpha;
                        break;
                }
            }
            return;
        }
    }
}

// The dark color is touched only when the timeline keys two colors and the slot has one. ADD has
// no form of its own here: it writes the color at full alpha and otherwise mixes like REPLACE.
void applyColor(const spTimeline* t, spSkeleton* sk, float time, float alpha, int blend) {
    if (!validIndex(t->index, sk->slots.size())) return;
    spSlot* slot = sk->slots[static_cast<size_t>(t->index)];
    const bool two = t->type == SP_TIMELINE_TWOCOLOR;
    const spSlotData* d = slot->data;
    if (time < t->frames[0]) {
        if (blend == SP_MIX_BLEND_SETUP) {
            slot->color = d->color;
            if (two && slot->darkColor) *slot->darkColor = d->darkColor;
        } else if (blend == SP_MIX_BLEND_FIRST) {
            mixColor(slot->color, d->color, alpha);
            if (two && slot->darkColor) {
                spColor dark = d->darkColor;
                // Giving the target the current alpha keeps the mix from changing it; only red,
                // green and blue are to move.
                dark.a = slot->darkColor->a;
                mixColor(*slot->darkColor, dark, alpha);
            }
        }
        return;
    }
    float v[7] = {};
    valuesAt(t, time, v);
    const spColor light{v[0], v[1], v[2], v[3]};
    if (alpha == 1) {
        slot->color = light;
        if (two && slot->darkColor) *slot->darkColor = spColor{v[4], v[5], v[6], 1};
        return;
    }
    // Resetting first makes the shared mix below start from the setup color instead of the current
    // one.
    if (blend == SP_MIX_BLEND_SETUP) {
        slot->color = d->color;
        if (two && slot->darkColor) *slot->darkColor = d->darkColor;
    }
    mixColor(slot->color, light, alpha);
    if (two && slot->darkColor) mixColor(*slot->darkColor, spColor{v[4], v[5], v[6], slot->darkColor->a}, alpha);
}

// The slot's vertex array holds whole positions for an unweighted attachment and offsets for a
// weighted one. That is why the two are treated differently throughout. An empty array stands for
// the undeformed shape.
void applyDeform(const spTimeline* t, spSkeleton* sk, float time, float alpha, int blend) {
    if (!validIndex(t->index, sk->slots.size()) || !t->attachment) return;
    spSlot* slot = sk->slots[static_cast<size_t>(t->index)];
    spAttachment* a = slot->attachment;
    // Keys made for one mesh also apply to a mesh that names it as parent and inherits its
    // deformation. The type is tested before the cast, as other attachments have neither of those
    // fields.
    if (a != t->attachment) {
        if (!a || (a->type != SP_ATTACHMENT_MESH && a->type != SP_ATTACHMENT_LINKED_MESH)) return;
        auto* mesh = static_cast<spMeshAttachment*>(a);
        if (!mesh->inheritDeform || mesh->parentMesh != t->attachment) return;
    }
    const spVertexAttachment* va = t->attachment;
    const bool weighted = !va->bones.empty();
    const std::vector<float>& setup = va->vertices;
    std::vector<float>& deform = slot->attachmentVertices;
    if (t->deforms.empty()) return;
    const size_t count = t->deformLength;
    // With no current deformation there is nothing to mix from or add to, so the setup shape
    // serves as the base.
    if (deform.empty()) blend = SP_MIX_BLEND_SETUP;
    if (time < t->frames[0]) {
        if (blend == SP_MIX_BLEND_SETUP) {
            deform.clear();
        } else if (blend == SP_MIX_BLEND_FIRST) {
            // At full alpha the mix has arrived at the setup shape, and an array of another length
            // cannot be mixed element by element. Both cases fall back to the empty array.
            if (alpha == 1 || deform.size() != count) {
                deform.clear();
                return;
            }
            if (!weighted) {
                for (size_t i = 0; i < count; ++i) deform[i] += (setup[i] - deform[i]) * alpha;
            } else {
                // For offsets the setup shape is zero, so moving toward it means shrinking: at
                // alpha 0.25 three quarters are left.
                for (size_t i = 0; i < count; ++i) deform[i] *= 1 - alpha;
            }
        }
        return;
    }
    // The setup positions are added to the keys element by element below, so both must have the
    // same length.
    if (!weighted && setup.size() != count) return;
    if (deform.size() != count) deform.assign(count, 0);
    // A frame's whole vertex array: what it keys over zeros, on the setup
    // shape when unweighted.
    auto whole = [&](size_t frame, std::vector<float>& out) {
        const spDeformKey& key = t->deforms[frame];
        out.assign(count, 0);
        // The length is compared with the room left after the offset, as the sum of the two could
        // overflow. A key that does not fit adds nothing, which leaves the setup shape.
        if (key.offset <= count && key.values.size() <= count - key.offset)
            std::copy(key.values.begin(), key.values.end(), out.begin() + static_cast<std::ptrdiff_t>(key.offset));
        if (!weighted)
            for (size_t i = 0; i < count; ++i) out[i] += setup[i];
    };
    // The frame's vertices, between two frames interpolated.
    std::vector<float> frame;
    const int n = t->frameCount();
    // Times before the first frame have returned above, so k is at least 0.
    int k = frameAfter(t, time) - 1;
    if (k >= n - 1) {
        whole(static_cast<size_t>(n - 1), frame);
    } else {
        std::vector<float> q;
        whole(static_cast<size_t>(k), frame);
        whole(static_cast<size_t>(k + 1), q);
        const float t0 = frameTime(t, k), t1 = frameTime(t, k + 1);
        float pc = t1 > t0 ? (time - t0) / (t1 - t0) : 1;
        pc = spCurve_evaluate(t->curves[static_cast<size_t>(k)], std::clamp(pc, 0.0f, 1.0f));
        // Blends toward the next frame in place; q is needed only for this.
        for (size_t i = 0; i < count; ++i) frame[i] += (q[i] - frame[i]) * pc;
    }
    if (alpha == 1) {
        if (blend == SP_MIX_BLEND_ADD) {
            // Unweighted frames contain the setup positions, which are subtracted so that they are
            // not counted twice. With setup 10, frame 12 and a current 11, the result is 13.
            for (size_t i = 0; i < count; ++i) deform[i] += weighted ? frame[i] : frame[i] - setup[i];
        } else {
            deform = frame;
        }
        return;
    }
    switch (blend) {
        case SP_MIX_BLEND_SETUP:
            for (size_t i = 0; i < count; ++i)
                deform[i] = weighted ? frame[i] * alpha : setup[i] + (frame[i] - setup[i]) * alpha;
            break;
        case SP_MIX_BLEND_FIRST:
        case SP_MIX_BLEND_REPLACE:
            // The frame and the current array are of the same kind here, either positions or
            // offsets, so one formula serves both.
            for (size_t i = 0; i < count; ++i) deform[i] += (frame[i] - deform[i]) * alpha;
            break;
        default:
            for (size_t i = 0; i < count; ++i) deform[i] += (weighted ? frame[i] : frame[i] - setup[i]) * alpha;
            break;
    }
}

// The mix value is blended, while bend direction, compress and stretch are switched, as they have
// no halfway state.
void applyIk(const spTimeline* t, spSkeleton* sk, float time, float alpha, int blend, int direction) {
    if (!validIndex(t->index, sk->ikConstraints.size())) return;
    spIkConstraint* c = sk->ikConstraints[static_cast<size_t>(t->index)];
    const spIkConstraintData* d = c->data;
    auto fromData = [&] {
        c->bendDirection = d->bendDirection;
        c->compress = d->compress;
        c->stretch = d->stretch;
    };
    if (time < t->frames[0]) {
        if (blend == SP_MIX_BLEND_SETUP) {
            c->mix = d->mix;
            fromData();
        } else if (blend == SP_MIX_BLEND_FIRST) {
            c->mix += (d->mix - c->mix) * alpha;
            fromData();
        }
        return;
    }
    float v[4] = {};
    // Only v[0], the mix, is used from here; the other three are flags, and interpolating them
    // would give meaningless values between frames.
    valuesAt(t, time, v);
    // Flags hold from the frame at or before time.
    const float* f = &t->frames[static_cast<size_t>(stepFrame(t, time) * 5)];
    auto fromFrame = [&] {
        c->bendDirection = f[2] < 0 ? -1 : 1;
        c->compress = f[3] != 0;
        c->stretch = f[4] != 0;
    };
    if (blend == SP_MIX_BLEND_SETUP) {
        c->mix = d->mix + (v[0] - d->mix) * alpha;
        // While mixing out over the setup pose the flags return to the data's values at once, even
        // though the mix value still fades.
        if (direction == SP_MIX_DIRECTION_OUT)
            fromData();
        else
            fromFrame();
    } else {
        c->mix += (v[0] - c->mix) * alpha;
        // Without SETUP an entry that mixes out leaves the flags alone, so it does not override
        // what was set before it.
        if (direction == SP_MIX_DIRECTION_IN) fromFrame();
    }
}

// Constraint values keyed toward: transform mixes (4), path position,
// spacing (1 each) or mixes (2).
void applyConstraintValues(const spTimeline* t, spSkeleton* sk, float time, float alpha, int blend) {
    // Pointers to the current values and copies of the setup values are collected first, so that
    // the blending below is written once for one, two or four values.
    float* cur[4] = {};
    float setup[4] = {};
    int n = 0;
    if (t->type == SP_TIMELINE_TRANSFORM) {
        if (!validIndex(t->index, sk->transformConstraints.size())) return;
        spTransformConstraint* c = sk->transformConstraints[static_cast<size_t>(t->index)];
        cur[0] = &c->rotateMix;
        cur[1] = &c->translateMix;
        cur[2] = &c->scaleMix;
        cur[3] = &c->shearMix;
        setup[0] = c->data->rotateMix;
        setup[1] = c->data->translateMix;
        setup[2] = c->data->scaleMix;
        setup[3] = c->data->shearMix;
        n = 4;
    } else {
        if (!validIndex(t->index, sk->pathConstraints.size())) return;
        spPathConstraint* c = sk->pathConstraints[static_cast<size_t>(t->index)];
        if (t->type == SP_TIMELINE_PATH_POSITION) {
            cur[0] = &c->position;
            setup[0] = c->data->position;
            n = 1;
        } else if (t->type == SP_TIMELINE_PATH_SPACING) {
            cur[0] = &c->spacing;
            setup[0] = c->data->spacing;
            n = 1;
        } else {
            cur[0] = &c->rotateMix;
            cur[1] = &c->translateMix;
            setup[0] = c->data->rotateMix;
            setup[1] = c->data->translateMix;
            n = 2;
        }
    }
    if (time < t->frames[0]) {
        for (int i = 0; i < n; ++i) {
            if (blend == SP_MIX_BLEND_SETUP)
                *cur[i] = setup[i];
            else if (blend == SP_MIX_BLEND_FIRST)
                *cur[i] += (setup[i] - *cur[i]) * alpha;
        }
        return;
    }
    float v[4] = {};
    valuesAt(t, time, v);
    for (int i = 0; i < n; ++i) {
        // FIRST, REPLACE and ADD are alike once the first frame is reached: each moves from the
        // current value toward the key.
        if (blend == SP_MIX_BLEND_SETUP)
            *cur[i] = setup[i] + (v[i] - setup[i]) * alpha;
        else
            *cur[i] += (v[i] - *cur[i]) * alpha;
    }
}

// The range excludes lastTime and includes time, so consecutive calls neither repeat nor miss an
// event. With calls (0, 1) and (1, 2) an event at 1 fires in the first one.
void fireEvents(const spTimeline* t, float lastTime, float time, std::vector<spEvent*>* events) {
    for (spEvent* e : t->events)
        if (e->time > lastTime && e->time <= time) events->push_back(e);
}

// Sends one timeline to the code for its kind. The empty timeline is turned away here because the
// code behind it reads the first frame without a check.
void apply(const spTimeline* t, spSkeleton* sk, float lastTime, float time, std::vector<spEvent*>* events, float alpha,
           int blend, int direction) {
    if (t->frameCount() == 0) return;
    switch (t->type) {
        case SP_TIMELINE_ROTATE:
        case SP_TIMELINE_TRANSLATE:
        case SP_TIMELINE_SCALE:
        case SP_TIMELINE_SHEAR:
            applyBone(t, sk, time, alpha, blend, direction);
            return;
        case SP_TIMELINE_ATTACHMENT: {
            if (!validIndex(t->index, sk->slots.size())) return;
            spSlot* slot = sk->slots[static_cast<size_t>(t->index)];
            // An attachment cannot be shown in part, so mixing out over the setup pose puts the
            // setup attachment back at once and alpha plays no role.
            if (direction == SP_MIX_DIRECTION_OUT && blend == SP_MIX_BLEND_SETUP) {
                setAttachmentByName(sk, slot, slot->data->attachmentName);
                return;
            }
            if (time < t->frames[0]) {
                if (blend == SP_MIX_BLEND_SETUP || blend == SP_MIX_BLEND_FIRST)
                    setAttachmentByName(sk, slot, slot->data->attachmentName);
                return;
            }
            setAttachmentByName(sk, slot, t->names[static_cast<size_t>(stepFrame(t, time))]);
            return;
        }
        case SP_TIMELINE_COLOR:
        case SP_TIMELINE_TWOCOLOR:
            applyColor(t, sk, time, alpha, blend);
            return;
        case SP_TIMELINE_DEFORM:
            applyDeform(t, sk, time, alpha, blend);
            return;
        case SP_TIMELINE_IK:
            applyIk(t, sk, time, alpha, blend, direction);
            return;
        case SP_TIMELINE_TRANSFORM:
        case SP_TIMELINE_PATH_POSITION:
        case SP_TIMELINE_PATH_SPACING:
        case SP_TIMELINE_PATH_MIX:
            applyConstraintValues(t, sk, time, alpha, blend);
            return;
        case SP_TIMELINE_EVENT: {
            // Callers pass null to leave events out, for instance when an entry has mixed out past
            // its event threshold.
            if (!events) return;
            if (lastTime > time) {
                // Looped: the rest of the last cycle, then the new one.
                fireEvents(t, lastTime, FLT_MAX, events);
                // Below zero, so that an event keyed at time 0 of the new cycle lies within the
                // range that excludes its lower end.
                lastTime = -1;
            } else if (lastTime >= lastFrameTime(t)) {
                return;
            }
            if (time < t->frames[0]) return;
            fireEvents(t, lastTime, time, events);
            return;
        }
        case SP_TIMELINE_DRAWORDER: {
            if (direction == SP_MIX_DIRECTION_OUT && blend == SP_MIX_BLEND_SETUP) {
                sk->drawOrder = sk->slots;
                return;
            }
            if (time < t->frames[0]) {
                if (blend == SP_MIX_BLEND_SETUP || blend == SP_MIX_BLEND_FIRST) sk->drawOrder = sk->slots;
                return;
            }
            // Each frame lists only the slots that leave their setup place, with the position each
            // one goes to.
            const std::vector<spDrawOrderMove>& moves = t->drawOrders[static_cast<size_t>(stepFrame(t, time))];
            const int n = static_cast<int>(sk->slots.size());
            // The reader checked the moves against the data's slots; a
            // skeleton of other slots keeps its setup order.
            bool fits = true;
            for (const spDrawOrderMove& m : moves)
                fits = fits && m.slot >= 0 && m.slot < n && m.target >= 0 && m.target < n;
            if (!fits) {
                sk->drawOrder = sk->slots;
                return;
            }
            // Null marks a position not yet filled; the moved slots are placed first and the rest
            // go around them.
            sk->drawOrder.assign(static_cast<size_t>(n), nullptr);
            for (const spDrawOrderMove& m : moves)
                sk->drawOrder[static_cast<size_t>(m.target)] = sk->slots[static_cast<size_t>(m.slot)];
            // The slots that stay fill the gaps from the back, highest first;
            // the moved ones (ascending) are passed over.
            long long moved = static_cast<long long>(moves.size()) - 1;
            // With four slots and slot 0 moved to position 2, position 3 takes slot 3, position 1
            // takes slot 2 and position 0 takes slot 1. The order becomes 1, 2, 0, 3.
            int from = n - 1;
            for (int i = n - 1; i >= 0; --i) {
                if (sk->drawOrder[static_cast<size_t>(i)]) continue;
                // Loops because neighbouring slots may both have moved. It relies on the moves
                // being sorted by slot, since it compares only the highest one left.
                while (moved >= 0 && moves[static_cast<size_t>(moved)].slot == from) {
                    --moved;
                    --from;
                }
                // Two moves to the same position leave more gaps than slots to fill them. The
                // setup order is then restored, so no null stays in the list.
                if (from < 0) {
                    sk->drawOrder = sk->slots;
                    return;
                }
                sk->drawOrder[static_cast<size_t>(i)] = sk->slots[static_cast<size_t>(from--)];
            }
            return;
        }
    }
}

}  // namespace spine_animation

// Maps the share of time passed between two frames to the share of the value change. A stepped
// curve gives 0, which holds the earlier frame until the next one is reached.
float spCurve_evaluate(const spCurve& c, float percent) {
    if (c.type == SP_CURVE_STEPPED) return 0;
    if (c.type == SP_CURVE_LINEAR) return percent;
    // Solve x(s) = percent for the curve parameter s by bisection (x is
    // monotonic as both control x lie in [0, 1]), then give y(s).
    auto bez = [](float p1, float p2, float s) {
        // A cubic Bezier curve whose ends are fixed at 0 and 1: the term of the first end is zero
        // and that of the last is s cubed.
        float r = 1 - s;
        return 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s;
    };
    float lo = 0, hi = 1, s = percent;
    // Each round halves the interval, so 24 rounds narrow it to 2^-24, about the precision of a
    // float near 1.
    for (int i = 0; i < 24; ++i) {
        s = (lo + hi) / 2;
        if (bez(c.cx1, c.cx2, s) < percent)
            lo = s;
        else
            hi = s;
    }
    return bez(c.cy1, c.cy2, (lo + hi) / 2);
}

// The animation owns its timelines, so they go with it. No track entry may still point to it.
void spAnimation_dispose(spAnimation* self) {
    if (!self) return;
    for (spTimeline* t : self->timelines) delete t;
    delete self;
}

// Poses the skeleton at one time by running the timelines in order. Times or an alpha that are not
// finite are refused, as they would spread into the whole pose.
void spAnimation_applyBlend(const spAnimation* self, spSkeleton* skeleton, float lastTime, float time, bool loop,
                            std::vector<spEvent*>* events, float alpha, int blend, int direction) {
    if (!self || !skeleton || !std::isfinite(time) || !std::isfinite(lastTime) || !std::isfinite(alpha)) return;
    // Both times are wrapped into the animation. With duration 2, times 3.5 and 5 become 1.5 and
    // 1, and the last time being the later one tells the event timeline that a loop was passed.
    if (loop && self->duration != 0) {
        time = std::fmod(time, self->duration);
        // A negative last time means "before the start" and is kept, so events at time 0 can fire.
        if (lastTime > 0) lastTime = std::fmod(lastTime, self->duration);
    }
    for (const spTimeline* t : self->timelines)
        spine_animation::apply(t, skeleton, lastTime, time, events, alpha, blend, direction);
}

// At full alpha the pose is built from the setup pose; below that it is mixed into whatever pose
// the skeleton already has.
void spAnimation_apply(const spAnimation* self, spSkeleton* skeleton, float lastTime, float time, bool loop,
                       std::vector<spEvent*>* events, float alpha) {
    spAnimation_applyBlend(self, skeleton, lastTime, time, loop, events, alpha,
                           alpha >= 1 ? SP_MIX_BLEND_SETUP : SP_MIX_BLEND_REPLACE, SP_MIX_DIRECTION_IN);
}

// ---------------------------------------------------------------- state data

spAnimationStateData* spAnimationStateData_create(spSkeletonData* skeletonData) {
    auto* d = new spAnimationStateData();
    // The pointer is kept for lookups by name, so the skeleton data must outlive this object.
    d->skeletonData = skeletonData;
    return d;
}

void spAnimationStateData_dispose(spAnimationStateData* self) { delete self; }

// The pair is ordered: a mix from A to B says nothing about B to A. Setting a pair again replaces
// its duration, and a negative or non-finite duration counts as 0.
void spAnimationStateData_setMix(spAnimationStateData* self, const spAnimation* from, const spAnimation* to,
                                 float duration) {
    if (!self || !from || !to) return;
    if (!std::isfinite(duration) || duration < 0) duration = 0;
    for (auto& m : self->mixes)
        if (m.first.first == from && m.first.second == to) {
            m.second = duration;
            return;
        }
    self->mixes.push_back({{from, to}, duration});
}

// False when either name is unknown, in which case no mix is stored.
bool spAnimationStateData_setMixByName(spAnimationStateData* self, const char* fromName, const char* toName,
                                       float duration) {
    if (!self) return false;
    spAnimation* from = spSkeletonData_findAnimation(self->skeletonData, fromName);
    spAnimation* to = spSkeletonData_findAnimation(self->skeletonData, toName);
    if (!from || !to) return false;
    spAnimationStateData_setMix(self, from, to, duration);
    return true;
}

// A pair without an entry gets the default mix. A stored 0 is honoured and does not fall back to
// the default.
float spAnimationStateData_getMix(const spAnimationStateData* self, const spAnimation* from, const spAnimation* to) {
    for (const auto& m : self->mixes)
        if (m.first.first == from && m.first.second == to) return m.second;
    return self->defaultMix;
}

// ---------------------------------------------------------------- state

namespace spine_animation {

// How a timeline of an entry is applied. SUBSEQUENT mixes onto a pose that an earlier entry has
// keyed, and FIRST starts from the setup pose. HOLD keeps full strength while the next entry keys
// the same property, which avoids a dip toward the setup pose. HOLD_MIX does so too, but fades
// with a later entry that does not key it.
enum { MODE_SUBSEQUENT, MODE_FIRST, MODE_HOLD, MODE_HOLD_MIX };

// The empty animation is one per process: no timelines, no duration.
spAnimation* emptyAnimation() {
    // Made on first use and shared by every state, so no entry or state may dispose of it.
    static spAnimation* empty = [] {
        auto* a = new spAnimation();
        a->name = "<empty>";
        return a;
    }();
    return empty;
}

// Only records the event. Listeners run later, in drain, when the tracks are consistent again.
void queueEvent(spAnimationState* s, spEventType type, spTrackEntry* entry, spEvent* event = nullptr) {
    s->queue.push_back({type, entry, event});
}

// Hands queued events to the listener in order, then frees the disposed
// entries. A listener may call back into the state: its events join the
// queue and are handed out by the outer drain.
void drain(spAnimationState* s) {
    // A nested call returns here; the outer loop reads the queue's size each round and so reaches
    // what was added.
    if (s->draining) return;
    s->draining = true;
    for (size_t i = 0; i < s->queue.size(); ++i) {
        // A copy, because the listener may add events and make the queue move its storage.
        spAnimationState::Queued q = s->queue[i];
        if (s->listener) s->listener(s, q.type, q.entry, q.event);
    }
    // Entries are deleted after every event has been delivered, as later events in the queue may
    // still refer to them. The list is taken before the queue is cleared.
    std::vector<spTrackEntry*> dead;
    for (const auto& q : s->queue)
        if (q.type == SP_ANIMATION_DISPOSE) dead.push_back(q.entry);
    s->queue.clear();
    s->draining = false;
    for (spTrackEntry* e : dead) delete e;
}

// "end" is always followed by "dispose"; what the others hold or mix changes.
void endEntry(spAnimationState* s, spTrackEntry* e) {
    queueEvent(s, SP_ANIMATION_END, e);
    queueEvent(s, SP_ANIMATION_DISPOSE, e);
    s->animationsChanged = true;
}

// Drops the queue after entry.
void disposeNext(spAnimationState* s, spTrackEntry* e) {
    // These entries never became current, so they get "dispose" without a "start" or an "end". The
    // link is cut first, which leaves the entry itself without a successor.
    spTrackEntry* n = e->next;
    e->next = nullptr;
    while (n) {
        spTrackEntry* after = n->next;
        queueEvent(s, SP_ANIMATION_DISPOSE, n);
        n = after;
    }
}

// The mix duration comes from the pair of the preceding animation and this one, and is 0 without a
// predecessor. Callers may change it afterwards, as the empty animations do.
spTrackEntry* newEntry(spAnimationState* s, int trackIndex, spAnimation* animation, bool loop, spTrackEntry* last) {
    auto* e = new spTrackEntry();
    e->animation = animation;
    e->trackIndex = trackIndex;
    e->loop = loop;
    e->animationEnd = animation->duration;
    e->mixDuration = last ? spAnimationStateData_getMix(s->data, last->animation, animation) : 0;
    return e;
}

// Grows the list with empty tracks up to index. The reference is good only until the list grows
// again, and the index must have been checked, since a negative one would turn into a huge size.
spTrackEntry*& track(spAnimationState* s, int index) {
    if (static_cast<size_t>(index) >= s->tracks.size()) s->tracks.resize(static_cast<size_t>(index) + 1, nullptr);
    return s->tracks[static_cast<size_t>(index)];
}

// Makes entry current on its track; the old current mixes out under it,
// for at least one apply even without a mix duration.
void setCurrent(spAnimationState* s, int index, spTrackEntry* entry, bool interrupt) {
    spTrackEntry*& slot = track(s, index);
    spTrackEntry* from = slot;
    slot = entry;
    if (from) {
        if (interrupt) queueEvent(s, SP_ANIMATION_INTERRUPT, from);
        // The links run both ways: applying walks down through mixingFrom, while the timeline
        // modes walk up through mixingTo.
        entry->mixingFrom = from;
        from->mixingTo = entry;
        entry->mixTime = 0;
        // The old entry was itself still mixing in, so it starts fading from the strength it had
        // reached. At 0.1 of a mix of 0.4 the factor is 0.25; without it the pose would jump.
        if (from->mixingFrom && from->mixDuration > 0)
            entry->interruptAlpha *= std::min(1.0f, from->mixTime / from->mixDuration);
        // An empty list marks a first frame, so the remembered turning direction starts afresh
        // under the new mix.
        from->timelinesRotation.clear();
    }
    queueEvent(s, SP_ANIMATION_START, entry);
    s->animationsChanged = true;
}

// The upper bound limits how far one call can make the track list grow.
bool validTrack(int trackIndex) { return trackIndex >= 0 && trackIndex < 1024; }

// Replaces NaN and infinities, which would otherwise stay in a clock for good.
float sane(float v, float def) { return std::isfinite(v) ? v : def; }

// Turns the track's running time into a time within the animation. A loop from 1 to 3 at track
// time 5 gives 5 mod 2 + 1 = 2; without looping the end holds. A loop of zero length returns its
// start, since fmod by zero gives NaN.
float animationTime(const spTrackEntry* e) {
    if (e->loop) {
        const float d = e->animationEnd - e->animationStart;
        if (d == 0) return e->animationStart;
        return std::fmod(e->trackTime, d) + e->animationStart;
    }
    return std::min(e->trackTime + e->animationStart, e->animationEnd);
}

// True when the chain under `to` has finished mixing.
bool updateMixingFrom(spAnimationState* s, spTrackEntry* to, float delta) {
    spTrackEntry* from = to->mixingFrom;
    if (!from) return true;
    // The deepest entry is updated first, so its removal is settled before the links above it
    // change.
    const bool finished = updateMixingFrom(s, from, delta);
    // The position reached by the last apply becomes the start of the next event range.
    from->animationLast = from->nextAnimationLast;
    from->trackLast = from->nextTrackLast;
    // The old entry is applied at least once before it goes.
    if (to->mixTime > 0 && to->mixTime >= to->mixDuration) {
        // Waits until the last apply gave the old entry no weight, so taking it out cannot make
        // the pose jump. A mix without duration needs no such wait.
        if (from->totalAlpha == 0 || to->mixDuration == 0) {
            // Takes the old entry out of the middle of the chain: the new one now mixes from what
            // the old one was mixing from, and inherits its interrupt factor.
            to->mixingFrom = from->mixingFrom;
            if (from->mixingFrom) from->mixingFrom->mixingTo = to;
            to->interruptAlpha = from->interruptAlpha;
            from->mixingFrom = nullptr;
            from->mixingTo = nullptr;
            endEntry(s, from);
        }
        return finished;
    }
    // The old animation runs at its own speed during the mix, while the mix itself runs in the
    // state's time.
    from->trackTime += delta * from->timeScale;
    to->mixTime += delta;
    return false;
}

// Orders this apply's events around "complete": the rest of the old cycle first, then the
// completion, then the new cycle. With duration 2, a last position of 1.5 and a current one of
// 0.5, an event at 1.8 comes before it and one at 0.2 after it.
void queueEvents(spAnimationState* s, spTrackEntry* entry, float time) {
    const float start = entry->animationStart, end = entry->animationEnd, duration = end - start;
    const float trackLastWrapped = std::fmod(entry->trackLast, duration);
    const std::vector<spEvent*>& events = s->firedEvents;
    size_t i = 0, n = events.size();
    for (; i < n; ++i) {
        spEvent* e = events[i];
        // An event earlier than the last position belongs to the new cycle and is left for the
        // second loop.
        if (e->time < trackLastWrapped) break;
        if (e->time > end) continue;
        queueEvent(s, SP_ANIMATION_EVENT, entry, e);
    }
    // A loop completes when its wrapped position has gone backwards, or on each apply if it has no
    // length. Without looping it completes once, on the apply that first reaches the end.
    bool complete;
    if (entry->loop)
        complete = duration == 0 || trackLastWrapped > std::fmod(entry->trackTime, duration);
    else
        complete = time >= end && entry->animationLast < end;
    if (complete) queueEvent(s, SP_ANIMATION_COMPLETE, entry);
    for (; i < n; ++i) {
        spEvent* e = events[i];
        if (e->time < start) continue;
        queueEvent(s, SP_ANIMATION_EVENT, entry, e);
    }
}

// The rotation of a bone mixed by alpha < 1 keeps turning the way it
// started, even as the keyed angle crosses the opposite direction.
void applyRotateMixed(const spTimeline* t, spSkeleton* sk, float time, float alpha, int blend, float* memory,
                      bool firstFrame) {
    // The first slot holds the total turn since the mix began, which may exceed 180; the second
    // holds the last short distance.
    if (firstFrame) memory[0] = memory[1] = 0;
    // At full alpha the way around does not matter, as the bone ends on the keyed angle either
    // way.
    if (alpha == 1) {
        apply(t, sk, 0, time, nullptr, 1, blend, SP_MIX_DIRECTION_IN);
        return;
    }
    if (t->frameCount() == 0 || !validIndex(t->index, sk->bones.size())) return;
    spBone* bone = sk->bones[static_cast<size_t>(t->index)];
    const float setup = bone->data->rotation;
    float r1, r2;
    if (time < t->frames[0]) {
        if (blend == SP_MIX_BLEND_SETUP) {
            bone->rotation = setup;
            return;
        }
        // FIRST goes on below and mixes toward the setup angle; the other blends leave the bone
        // alone before the first key.
        if (blend != SP_MIX_BLEND_FIRST) return;
        r1 = bone->rotation;
        r2 = setup;
    } else {
        r1 = blend == SP_MIX_BLEND_SETUP ? setup : bone->rotation;
        float v = 0;
        valuesAt(t, time, &v);
        r2 = wrap(setup + v);
    }
    const float diff = wrap(r2 - r1);
    float total;
    // There is no direction to read from a distance of zero, so the turn remembered so far is
    // kept.
    if (diff == 0) {
        total = memory[0];
    } else {
        float lastTotal, lastDiff;
        if (firstFrame) {
            lastTotal = 0;
            lastDiff = diff;
        } else {
            lastTotal = memory[0];
            lastDiff = memory[1];
        }
        // This is the direction of the short way now; dir is the one the bone has been turning in.
        const bool current = diff > 0;
        bool dir = lastTotal >= 0;
        // A sign change at a small distance means the key passed the base angle, so the new
        // direction counts. At a large distance it only passed the opposite side, and the old
        // direction stays.
        if (sgn(lastDiff) != sgn(diff) && std::fabs(lastDiff) <= 90) {
            // Past half a turn, the crossing completes a full one. From a total of 350, a new
            // distance of 10 continues to 370 instead of falling back to 10.
            if (std::fabs(lastTotal) > 180) lastTotal += 360 * sgn(lastTotal);
            dir = current;
        }
        // Whole turns already made are kept and the new distance is added to them.
        total = diff + lastTotal - std::fmod(lastTotal, 360.0f);
        // Takes the long way to keep the direction. After a total of 170 a distance of -170
        // becomes 190, so at alpha 0.5 the bone stands at 95 and not at -85.
        if (dir != current) total += 360 * sgn(lastTotal);
        memory[0] = total;
    }
    memory[1] = diff;
    bone->rotation = wrap(r1 + total * alpha);
}

float applyMixingFrom(spAnimationState* s, spTrackEntry* to, spSkeleton* sk, int blend) {
    spTrackEntry* from = to->mixingFrom;
    // The oldest entry is applied first, and each later one mixes over its result.
    if (from->mixingFrom) applyMixingFrom(s, from, sk, blend);
    float mix;
    // Without a duration the new entry has full strength at once, and the old one gets a last
    // apply that returns its properties to the setup pose.
    if (to->mixDuration == 0) {
        mix = 1;
        if (blend == SP_MIX_BLEND_FIRST) blend = SP_MIX_BLEND_SETUP;
    } else {
        mix = std::min(1.0f, to->mixTime / to->mixDuration);
        // Above the bottom track the old entry blends in its own way, not in that of the entry
        // replacing it.
        if (blend != SP_MIX_BLEND_FIRST) blend = from->mixBlend;
    }
    // Each threshold says how far the mix may go before the old entry stops contributing events,
    // attachments or draw order.
    std::vector<spEvent*>* events = mix < from->eventThreshold ? &s->firedEvents : nullptr;
    const bool attachments = mix < from->attachmentThreshold, drawOrder = mix < from->drawOrderThreshold;
    const float last = from->animationLast, time = animationTime(from);
    const std::vector<spTimeline*>& timelines = from->animation->timelines;
    // A held timeline keeps the first strength, the others fade. With an interrupt factor of 0.25
    // and a mix of 0.4 these are 0.25 and 0.15.
    const float alphaHold = from->alpha * to->interruptAlpha, alphaMix = alphaHold * (1 - mix);
    if (blend == SP_MIX_BLEND_ADD) {
        for (const spTimeline* t : timelines) apply(t, sk, last, time, events, alphaMix, blend, SP_MIX_DIRECTION_OUT);
    } else {
        const bool firstFrame = from->timelinesRotation.empty();
        if (firstFrame) from->timelinesRotation.assign(timelines.size() * 2, 0);
        // Sums the strengths used below; updateMixingFrom reads a sum of 0 as leave to remove the
        // entry.
        from->totalAlpha = 0;
        for (size_t i = 0; i < timelines.size(); ++i) {
            const spTimeline* t = timelines[i];
            int direction = SP_MIX_DIRECTION_OUT;
            int timelineBlend;
            float alpha;
            const int mode = i < from->timelineMode.size() ? from->timelineMode[i] : MODE_FIRST;
            switch (mode) {
                case MODE_SUBSEQUENT:
                    // Past its threshold a switch over an already keyed property is skipped, so
                    // the earlier value stays visible.
                    if (!attachments && t->type == SP_TIMELINE_ATTACHMENT) continue;
                    if (!drawOrder && t->type == SP_TIMELINE_DRAWORDER) continue;
                    timelineBlend = blend;
                    alpha = alphaMix;
                    break;
                case MODE_FIRST:
                    timelineBlend = SP_MIX_BLEND_SETUP;
                    alpha = alphaMix;
                    break;
                case MODE_HOLD:
                    timelineBlend = SP_MIX_BLEND_SETUP;
                    alpha = alphaHold;
                    break;
                default: {
                    // The remaining mode is HOLD_MIX.
                    timelineBlend = SP_MIX_BLEND_SETUP;
                    const spTrackEntry* hold = from->timelineHoldMix[i];
                    // Fades by the mix of the later entry that lacks this property: at 0.1 of 0.4
                    // three quarters are left. Such an entry is chosen only if its mix duration is
                    // above 0.
                    alpha = alphaHold * std::max(0.0f, 1 - hold->mixTime / hold->mixDuration);
                    break;
                }
            }
            from->totalAlpha += alpha;
            if (t->type == SP_TIMELINE_ROTATE) {
                applyRotateMixed(t, sk, time, alpha, timelineBlend, &from->timelinesRotation[i * 2], firstFrame);
            } else {
                // OUT over the setup pose would restore the setup attachment or draw order at
                // once. Below the threshold IN is passed, so the keyed one keeps showing.
                if (timelineBlend == SP_MIX_BLEND_SETUP) {
                    if (t->type == SP_TIMELINE_ATTACHMENT && attachments) direction = SP_MIX_DIRECTION_IN;
                    if (t->type == SP_TIMELINE_DRAWORDER && drawOrder) direction = SP_MIX_DIRECTION_IN;
                }
                apply(t, sk, last, time, events, alpha, timelineBlend, direction);
            }
        }
    }
    // With an instant switch the old entry's events from this last apply are dropped.
    if (to->mixDuration > 0) queueEvents(s, from, time);
    // The list is shared by all entries, so leftovers would be reported for the next one.
    s->firedEvents.clear();
    from->nextAnimationLast = time;
    from->nextTrackLast = from->trackTime;
    // The caller multiplies its own strength by this, so the new entry fades in as the old one
    // fades out.
    return mix;
}

// Timeline identity for the mixing modes: kind and target, plus the
// attachment for deform keys.
using PropertyId = std::pair<long long, const void*>;

PropertyId propertyOf(const spTimeline* t) {
    // The kind goes into the upper 32 bits and the target into the lower. The mask keeps a
    // negative index from spilling into the kind.
    long long kind = t->type;
    // Events and draw order have no target of their own, so all such timelines count as one
    // property.
    long long target = (t->type == SP_TIMELINE_EVENT || t->type == SP_TIMELINE_DRAWORDER) ? 0 : t->index;
    return {(kind << 32) | (target & 0xffffffffLL), t->type == SP_TIMELINE_DEFORM ? t->attachment : nullptr};
}

bool hasTimeline(const spTrackEntry* e, const PropertyId& id) {
    for (const spTimeline* t : e->animation->timelines)
        if (propertyOf(t) == id) return true;
    return false;
}

// Chooses a mode per timeline from what entries before it have keyed, collected in seen, and from
// what the entries replacing it key. The result holds until the chain changes, which is what
// animationsChanged reports.
void setTimelineModes(spTrackEntry* entry, std::set<PropertyId>& seen) {
    const spTrackEntry* to = entry->mixingTo;
    const std::vector<spTimeline*>& timelines = entry->animation->timelines;
    entry->timelineMode.assign(timelines.size(), MODE_FIRST);
    entry->timelineHoldMix.assign(timelines.size(), nullptr);
    // With holdPrevious set on the new entry, the old one keeps full strength throughout. Its
    // properties still count as seen for later entries.
    if (to && to->holdPrevious) {
        for (size_t i = 0; i < timelines.size(); ++i) {
            seen.insert(propertyOf(timelines[i]));
            entry->timelineMode[i] = MODE_HOLD;
        }
        return;
    }
    for (size_t i = 0; i < timelines.size(); ++i) {
        const PropertyId id = propertyOf(timelines[i]);
        // The insert fails when an earlier entry has keyed the property, and this timeline then
        // mixes onto that pose.
        if (!seen.insert(id).second) {
            entry->timelineMode[i] = MODE_SUBSEQUENT;
        } else if (!to || !hasTimeline(to, id)) {
            entry->timelineMode[i] = MODE_FIRST;
        } else {
            entry->timelineMode[i] = MODE_HOLD;
            // Looks for the first later entry that does not key the property. In a chain from A to
            // B to C, where A and B key a rotation and C does not, A holds until C's mix fades it
            // out.
            for (spTrackEntry* next = to->mixingTo; next; next = next->mixingTo) {
                if (hasTimeline(next, id)) continue;
                if (next->mixDuration > 0) {
                    entry->timelineMode[i] = MODE_HOLD_MIX;
                    entry->timelineHoldMix[i] = next;
                }
                break;
            }
        }
    }
}

void computeModes(spAnimationState* s) {
    // One set serves all tracks, and entries are visited in the order they are applied: lower
    // tracks first, and within a track the oldest first. Another order would mark the wrong entry
    // as first.
    std::set<PropertyId> seen;
    for (spTrackEntry* entry : s->tracks) {
        if (!entry) continue;
        while (entry->mixingFrom) entry = entry->mixingFrom;
        do {
            // An additive entry that is mixing out keeps its earlier modes and does not mark its
            // properties as seen.
            if (!entry->mixingTo || entry->mixBlend != SP_MIX_BLEND_ADD) setTimelineModes(entry, seen);
            entry = entry->mixingTo;
        } while (entry);
    }
}

// Deletes without raising events. Links are read before the entry that holds them is deleted.
void freeChain(spTrackEntry* e) {
    while (e) {
        spTrackEntry* n = e->next;
        spTrackEntry* from = e->mixingFrom;
        while (from) {
            spTrackEntry* f = from->mixingFrom;
            delete from;
            from = f;
        }
        delete e;
        e = n;
    }
}

}  // namespace spine_animation

spAnimationState* spAnimationState_create(spAnimationStateData* data) {
    if (!data) return nullptr;
    auto* s = new spAnimationState();
    // The state keeps this pointer for mix durations and lookups by name, so the data must outlive
    // it.
    s->data = data;
    return s;
}

void spAnimationState_dispose(spAnimationState* self) {
    if (!self) return;
    // No listener calls from a state going away: entries are freed quietly.
    for (spTrackEntry* e : self->tracks) spine_animation::freeChain(e);
    // Entries waiting for their dispose event have already left the tracks and were not reached
    // above.
    for (const auto& q : self->queue)
        if (q.type == SP_ANIMATION_DISPOSE) delete q.entry;
    delete self;
}

// Advances the clocks and swaps entries, but does not touch a skeleton; spAnimationState_apply
// does the posing. The two are meant to alternate, as this one starts from the positions the last
// apply recorded.
void spAnimationState_update(spAnimationState* self, float delta) {
    using namespace spine_animation;
    if (!self) return;
    delta = sane(delta, 0) * self->timeScale;
    for (size_t i = 0; i < self->tracks.size(); ++i) {
        spTrackEntry* cur = self->tracks[i];
        if (!cur) continue;
        cur->animationLast = cur->nextAnimationLast;
        cur->trackLast = cur->nextTrackLast;
        float d = delta * cur->timeScale;
        // Time beyond the delay is not lost: with a delay of 0.2 and a step of 0.5, the track
        // moves on by 0.3.
        if (cur->delay > 0) {
            cur->delay -= d;
            if (cur->delay > 0) continue;
            d = -cur->delay;
            cur->delay = 0;
        }
        // The next entry takes over in the update after the apply that
        // reached its delay, so the old one's last stretch was applied.
        if (spTrackEntry* next = cur->next) {
            const float over = cur->trackLast - next->delay;
            if (over >= 0) {
                next->delay = 0;
                // The new entry starts as far in as the old one ran past the delay, converted
                // between their speeds. With 0.2 over at speed 2, a step of 0.1 and a new speed of
                // 1, it starts at 0.2. A stopped entry would divide by zero, so 0 is used.
                next->trackTime = cur->timeScale == 0 ? 0 : (over / cur->timeScale + delta) * next->timeScale;
                cur->trackTime += d;
                cur->next = nullptr;
                setCurrent(self, static_cast<int>(i), next, true);
                // setCurrent set the new mix time to 0, and this path skips updateMixingFrom, so
                // the step is added to each mix in the chain here.
                for (spTrackEntry* e = next; e->mixingFrom; e = e->mixingFrom) e->mixTime += delta;
                continue;
            }
        } else if (cur->trackLast >= cur->trackEnd && !cur->mixingFrom) {
            // The entry leaves once its end has been applied and nothing is queued or still mixing
            // out beneath it.
            self->tracks[i] = nullptr;
            endEntry(self, cur);
            continue;
        }
        // Once the whole chain has finished, whatever is still linked below is cut off and ended
        // from the newest to the oldest.
        if (cur->mixingFrom && updateMixingFrom(self, cur, delta)) {
            spTrackEntry* from = cur->mixingFrom;
            cur->mixingFrom = nullptr;
            if (from) from->mixingTo = nullptr;
            while (from) {
                spTrackEntry* f = from->mixingFrom;
                from->mixingFrom = nullptr;
                endEntry(self, from);
                from = f;
            }
        }
        cur->trackTime += d;
    }
    // Listeners run after the loop, so they can change tracks without disturbing it.
    drain(self);
}

void spAnimationState_apply(spAnimationState* self, spSkeleton* skeleton) {
    using namespace spine_animation;
    if (!self || !skeleton) return;
    // Modes depend on which entries exist and how they are linked, so they are worked out again
    // only after such a change.
    if (self->animationsChanged) {
        self->animationsChanged = false;
        computeModes(self);
    }
    for (size_t i = 0; i < self->tracks.size(); ++i) {
        spTrackEntry* cur = self->tracks[i];
        if (!cur || cur->delay > 0) continue;
        // The bottom track has nothing beneath it, so it mixes toward the setup pose; higher
        // tracks blend as their entry asks.
        const int blend = i == 0 ? SP_MIX_BLEND_FIRST : cur->mixBlend;
        // Strength of the current entry: scaled by the mix while another fades out, and 0 once its
        // end is passed with nothing queued. The pose has thus been released before the next
        // update removes the entry.
        float mix = cur->alpha;
        if (cur->mixingFrom)
            mix *= applyMixingFrom(self, cur, skeleton, blend);
        else if (cur->trackTime >= cur->trackEnd && !cur->next)
            mix = 0;
        const float last = cur->animationLast, time = animationTime(cur);
        const std::vector<spTimeline*>& timelines = cur->animation->timelines;
        self->firedEvents.clear();
        // At full strength on the bottom track, or when adding, neither the modes nor the
        // remembered turning direction matter.
        if ((i == 0 && mix == 1) || blend == SP_MIX_BLEND_ADD) {
            for (const spTimeline* t : timelines)
                apply(t, skeleton, last, time, &self->firedEvents, mix, blend, SP_MIX_DIRECTION_IN);
        } else {
            const bool firstFrame = cur->timelinesRotation.empty();
            if (firstFrame) cur->timelinesRotation.assign(timelines.size() * 2, 0);
            for (size_t k = 0; k < timelines.size(); ++k) {
                const spTimeline* t = timelines[k];
                const int mode = k < cur->timelineMode.size() ? cur->timelineMode[k] : MODE_FIRST;
                // A property keyed by an earlier entry is mixed onto the current pose; one keyed
                // here first is mixed from the setup pose, which keeps repeated applies from
                // adding up.
                const int timelineBlend = mode == MODE_SUBSEQUENT ? blend : SP_MIX_BLEND_SETUP;
                if (t->type == SP_TIMELINE_ROTATE)
                    applyRotateMixed(t, skeleton, time, mix, timelineBlend, &cur->timelinesRotation[k * 2], firstFrame);
                else
                    apply(t, skeleton, last, time, &self->firedEvents, mix, timelineBlend, SP_MIX_DIRECTION_IN);
            }
        }
        queueEvents(self, cur, time);
        self->firedEvents.clear();
        // Kept apart from the last positions until the next update, which moves them over.
        cur->nextAnimationLast = time;
        cur->nextTrackLast = cur->trackTime;
    }
    // Listeners see the skeleton with all tracks applied.
    drain(self);
}

// Ends the current entry and those mixing out, and drops the queue. The skeleton is not touched
// and keeps its last pose.
void spAnimationState_clearTrack(spAnimationState* self, int trackIndex) {
    using namespace spine_animation;
    if (!self || trackIndex < 0 || static_cast<size_t>(trackIndex) >= self->tracks.size()) return;
    spTrackEntry* cur = self->tracks[static_cast<size_t>(trackIndex)];
    if (!cur) return;
    // Emptied before the events go out, so a listener that asks finds no current entry.
    self->tracks[static_cast<size_t>(trackIndex)] = nullptr;
    disposeNext(self, cur);
    spTrackEntry* e = cur;
    while (e) {
        spTrackEntry* from = e->mixingFrom;
        e->mixingFrom = nullptr;
        e->mixingTo = nullptr;
        endEntry(self, e);
        e = from;
    }
    self->animationsChanged = true;
    drain(self);
}

void spAnimationState_clearTracks(spAnimationState* self) {
    if (!self) return;
    // Each track delivers its events before the next is cleared. The size is read anew each round,
    // as a listener may add tracks.
    for (size_t i = 0; i < self->tracks.size(); ++i) spAnimationState_clearTrack(self, static_cast<int>(i));
    self->tracks.clear();
}

namespace spine_animation {

spTrackEntry* set(spAnimationState* self, int trackIndex, spAnimation* animation, bool loop) {
    spTrackEntry*& slot = track(self, trackIndex);
    spTrackEntry* current = slot;
    bool interrupt = true;
    if (current) {
        if (current->nextTrackLast == -1) {
            // Never applied: it goes without a trace and the new entry
            // mixes from what it was mixing from.
            slot = current->mixingFrom;
            queueEvent(self, SP_ANIMATION_INTERRUPT, current);
            endEntry(self, current);
            disposeNext(self, current);
            spTrackEntry* from = current->mixingFrom;
            if (from) from->mixingTo = nullptr;
            current->mixingFrom = nullptr;
            current = from;
            // That entry had its "interrupt" when the one now removed took over from it.
            interrupt = false;
        } else {
            disposeNext(self, current);
        }
    }
    spTrackEntry* entry = newEntry(self, trackIndex, animation, loop, current);
    setCurrent(self, trackIndex, entry, interrupt);
    // Listeners receive "start" before the caller gets the entry and can change it.
    drain(self);
    return entry;
}

}  // namespace spine_animation

spTrackEntry* spAnimationState_setAnimation(spAnimationState* self, int trackIndex, spAnimation* animation, bool loop) {
    if (!self || !animation || !spine_animation::validTrack(trackIndex)) return nullptr;
    return spine_animation::set(self, trackIndex, animation, loop);
}

spTrackEntry* spAnimationState_setAnimationByName(spAnimationState* self, int trackIndex, const char* name, bool loop) {
    if (!self) return nullptr;
    spAnimation* a = spSkeletonData_findAnimation(self->data->skeletonData, name);
    return a ? spAnimationState_setAnimation(self, trackIndex, a, loop) : nullptr;
}

// Appends to the end of the track's queue. A positive delay counts from the start of the preceding
// entry; zero or less counts from its end, less the mix duration, so that the mix fits in before
// the end.
spTrackEntry* spAnimationState_addAnimation(spAnimationState* self, int trackIndex, spAnimation* animation, bool loop,
                                            float delay) {
    using namespace spine_animation;
    if (!self || !animation || !validTrack(trackIndex)) return nullptr;
    delay = sane(delay, 0);
    spTrackEntry* last = track(self, trackIndex);
    if (last)
        while (last->next) last = last->next;
    spTrackEntry* entry = newEntry(self, trackIndex, animation, loop, last);
    if (!last) {
        // On an empty track the entry becomes current at once, and update counts its delay down
        // before it runs.
        setCurrent(self, trackIndex, entry, true);
        drain(self);
    } else {
        last->next = entry;
        if (delay <= 0) {
            const float d = last->animationEnd - last->animationStart;
            // With a length of 2, a mix of 0.5 and a delay of 0, the result is 1.5. A looped
            // predecessor at track time 3 ends its present round at 4, which gives 3.5.
            if (d != 0) {
                if (last->loop)
                    delay += d * (1 + std::floor(last->trackTime / d));
                else
                    delay += std::max(d, last->trackTime);
                delay -= spAnimationStateData_getMix(self->data, last->animation, animation);
            } else {
                // A predecessor without length has no end to wait for, so the new entry follows as
                // soon as the present track time has been applied.
                delay = last->trackTime;
            }
        }
    }
    entry->delay = delay;
    return entry;
}

spTrackEntry* spAnimationState_addAnimationByName(spAnimationState* self, int trackIndex, const char* name, bool loop,
                                                  float delay) {
    if (!self) return nullptr;
    spAnimation* a = spSkeletonData_findAnimation(self->data->skeletonData, name);
    return a ? spAnimationState_addAnimation(self, trackIndex, a, loop, delay) : nullptr;
}

// Fades the track out: the empty animation keys nothing, so what it replaces mixes away.
spTrackEntry* spAnimationState_setEmptyAnimation(spAnimationState* self, int trackIndex, float mixDuration) {
    using namespace spine_animation;
    if (!self || !validTrack(trackIndex)) return nullptr;
    mixDuration = std::max(0.0f, sane(mixDuration, 0));
    spTrackEntry* e = spAnimationState_setAnimation(self, trackIndex, emptyAnimation(), false);
    if (e) {
        // Overrides the duration taken from the state data. Ending the track after the same time
        // removes it once the fade is done.
        e->mixDuration = mixDuration;
        e->trackEnd = mixDuration;
    }
    return e;
}

spTrackEntry* spAnimationState_addEmptyAnimation(spAnimationState* self, int trackIndex, float mixDuration,
                                                 float delay) {
    using namespace spine_animation;
    if (!self || !validTrack(trackIndex)) return nullptr;
    mixDuration = std::max(0.0f, sane(mixDuration, 0));
    delay = sane(delay, 0);
    // Starts the fade early enough to finish by the end of the preceding entry. After an animation
    // of length 2 a fade of 0.5 begins at 1.5, if the state data gives the pair no mix.
    if (delay <= 0) delay -= mixDuration;
    spTrackEntry* e = spAnimationState_addAnimation(self, trackIndex, emptyAnimation(), false, delay);
    if (e) {
        e->mixDuration = mixDuration;
        e->trackEnd = mixDuration;
    }
    return e;
}

// Tracks without an entry are skipped, as there is nothing on them to fade.
void spAnimationState_setEmptyAnimations(spAnimationState* self, float mixDuration) {
    if (!self) return;
    for (size_t i = 0; i < self->tracks.size(); ++i)
        if (self->tracks[i]) spAnimationState_setEmptyAnimation(self, static_cast<int>(i), mixDuration);
}

// Null for an empty track as well as for one that does not exist. The entry belongs to the state
// and is deleted after its "dispose" event.
spTrackEntry* spAnimationState_getCurrent(const spAnimationState* self, int trackIndex) {
    if (!self || trackIndex < 0 || static_cast<size_t>(trackIndex) >= self->tracks.size()) return nullptr;
    return self->tracks[static_cast<size_t>(trackIndex)];
}

float spTrackEntry_getAnimationTime(const spTrackEntry* self) {
    return self ? spine_animation::animationTime(self) : 0;
}
