// IK, transform and path constraints. Each edits world transforms that the
// bones' own pass already computed (or computes them itself from applied
// values), then marks what it moved so later constraints re-derive it.
#include "Constraints.h"

#include <cmath>

namespace spine_constraints {

constexpr float pi = 3.14159265358979323846f;
constexpr float degRad = pi / 180.0f;
constexpr float radDeg = 180.0f / pi;

// Corrects by a single turn, which is enough for angles within 540 degrees of zero: 270 becomes
// -90.
float wrap1(float r) {
    if (r > 180)
        r -= 360;
    else if (r < -180)
        r += 360;
    return r;
}

// The same single-turn correction in radians, for differences of two atan2 results, which lie
// within one turn either way.
float wrapPi(float r) {
    if (r > pi)
        r -= 2 * pi;
    else if (r < -pi)
        r += 2 * pi;
    return r;
}

// Handles any number of turns and gives a result from -180 up to but not including 180: 750 / 360
// + 0.5 floors to 2, so 750 becomes 30.
float wrap(float r) { return r - 360 * std::floor(r / 360 + 0.5f); }

// Must run before any applied value (ax, arotation, ascaleX and so on) is read. The world-space
// constraints below change the world values directly and clear appliedValid, which leaves the
// applied ones out of date.
void validate(spBone* b) {
    if (!b->appliedValid) spBone_updateAppliedTransform(b);
}

// World point into the bone's local space; the root's parent is the world.
void worldToLocal(const spBone* p, float wx, float wy, float& lx, float& ly) {
    if (!p) {
        lx = wx;
        ly = wy;
        return;
    }
    const float det = p->a * p->d - p->b * p->c;
    // A parent flattened to zero area has no inverse. Using 0 then yields the point (0, 0) instead
    // of infinities.
    const float id = det != 0 ? 1 / det : 0;
    const float x = wx - p->worldX, y = wy - p->worldY;
    lx = (x * p->d - y * p->b) * id;
    ly = (y * p->a - x * p->c) * id;
}

// Turns one bone so that its x axis points at the target, blended by alpha, and may scale it to
// reach. Works in the parent's space from the applied values and leaves the bone's setup and
// animated values alone.
void ikOne(spBone* bone, float targetX, float targetY, bool compress, bool stretch, bool uniform, float alpha) {
    validate(bone);
    float tx, ty;
    worldToLocal(bone->parent, targetX, targetY, tx, ty);
    tx -= bone->ax;
    ty -= bone->ay;
    // This is the turn still missing, not the final angle: a target at 90 degrees and a bone at 30
    // without shear give 60. Alpha scales that difference later.
    float rotationIK = std::atan2(ty, tx) * radDeg - bone->ashearX - bone->arotation;
    // A negative x scale makes the bone point backwards, so half a turn brings its tip round to
    // the target.
    if (bone->ascaleX < 0) rotationIK += 180;
    rotationIK = wrap1(rotationIK);
    float sx = bone->ascaleX, sy = bone->ascaleY;
    if (compress || stretch) {
        const float b = bone->data->length * sx, dd = std::sqrt(tx * tx + ty * ty);
        // Since dd is not negative, compressing implies b > 0, and stretching tests b itself, so
        // the division by b below is sound in both cases.
        if ((compress && dd < b) || (stretch && dd > b && b > 0.0001f)) {
            // Blends the scale from 1 towards an exact fit: length 100, distance 150 and alpha 0.5
            // give 1.25.
            const float s = (dd / b - 1) * alpha + 1;
            sx *= s;
            if (uniform) sy *= s;
        }
    }
    spBone_updateWorldTransformWith(bone, bone->ax, bone->ay, bone->arotation + rotationIK * alpha, sx, sy,
                                    bone->ashearX, bone->ashearY);
}

// Bends two bones so that the child's tip meets the target. It finds the parent's angle a1 and the
// child's angle a2 in the space of the parent's own parent, by the law of cosines for an evenly
// scaled parent and by cutting an ellipse with a circle otherwise. bendDir, 1 or -1, picks the
// side of the bend.
void ikTwo(spBone* parent, spBone* child, float targetX, float targetY, int bendDir, bool stretch, float alpha) {
    if (alpha == 0) {
        // With no influence the parent is left untouched and the child is just recomputed.
        spBone_updateWorldTransform(child);
        return;
    }
    validate(parent);
    validate(child);
    const float px = parent->ax, py = parent->ay;
    float psx = parent->ascaleX, psy = parent->ascaleY, sx = psx, csx = child->ascaleX;
    // Signs are taken out of the scales so the solver can work with positive sizes, and are put
    // back at the end. o1 and o2 add half a turn for a negative x scale; s2 is -1 when exactly one
    // of the parent's scales is negative, which mirrors the child's angles.
    int o1, o2, s2;
    if (psx < 0) {
        psx = -psx;
        o1 = 180;
        s2 = -1;
    } else {
        o1 = 0;
        s2 = 1;
    }
    if (psy < 0) {
        psy = -psy;
        s2 = -s2;
    }
    if (csx < 0) {
        csx = -csx;
        o2 = 180;
    } else {
        o2 = 0;
    }
    // An evenly scaled parent keeps the child's length the same at every angle, which the law of
    // cosines needs.
    const bool u = std::fabs(psx - psy) <= 0.0001f;
    const float cx = child->ax;
    // The uneven solver expects the child on the parent's x axis, so its y offset is dropped
    // there, and the last call of this function also writes that 0 to the child.
    const float cy = u ? child->ay : 0;
    const float cwx = parent->a * cx + parent->b * cy + parent->worldX;
    const float cwy = parent->c * cx + parent->d * cy + parent->worldY;
    const spBone* pp = parent->parent;
    float tx, ty, dx, dy;
    // Target and child pivot are both brought into the space that holds the parent and measured
    // from the parent's pivot, so l1 is the distance between the two pivots.
    worldToLocal(pp, targetX, targetY, tx, ty);
    tx -= px;
    ty -= py;
    worldToLocal(pp, cwx, cwy, dx, dy);
    dx -= px;
    dy -= py;
    const float dd = tx * tx + ty * ty;
    const float l1 = std::sqrt(dx * dx + dy * dy);
    float l2 = child->data->length * csx;
    float a1, a2;
    if (u) {
        l2 *= psx;
        const float denom = 2 * l1 * l2;
        // Law of cosines for the bend: l1 = 3, l2 = 4 and dd = 25 give 0, a right angle. A bone of
        // zero length would divide by zero and counts as straight.
        float cosine = denom != 0 ? (dd - l1 * l1 - l2 * l2) / denom : 1;
        if (cosine < -1) {
            cosine = -1;
        } else if (cosine > 1) {
            // Above 1 the target is out of reach. Stretching scales the parent along x: a reach of
            // 10 and a distance of 15 give a factor of 1.5 at full alpha.
            if (stretch && l1 + l2 > 0.0001f) sx *= (std::sqrt(dd) / (l1 + l2) - 1) * alpha + 1;
            cosine = 1;
        }
        a2 = std::acos(cosine) * static_cast<float>(bendDir);
        // (a, b) is where the child's tip would lie with the parent at angle 0. The atan2 below
        // gives the turn from that point to the target in one step.
        const float a = l1 + l2 * cosine, b = l2 * std::sin(a2);
        a1 = std::atan2(ty * a - tx * b, tx * a + ty * b);
    } else {
        // With uneven scale the child's tip runs along an ellipse with half axes a and b, centred
        // at (l1, 0). The tip must also lie at the target's distance from the parent. Putting the
        // circle into the ellipse leaves the quadratic c2 * r * r + c1 * r + c0 = 0 for the tip's
        // x.
        const float a = psx * l2, b = psy * l2;
        const float aa = a * a, bb = b * b, ta = std::atan2(ty, tx);
        const float c0 = bb * l1 * l1 + aa * dd - aa * bb, c1 = -2 * bb * l1, c2 = bb - aa;
        const float d = c1 * c1 - 4 * c2 * c0;
        bool solved = false;
        if (d >= 0) {
            float q = std::sqrt(d);
            // Giving the root the sign of c1 makes the two terms add up instead of cancelling,
            // which keeps precision. The second root then comes from c0 / q.
            if (c1 < 0) q = -q;
            q = -(c1 + q) / 2;
            // A zero divisor turns its root into infinity, so the comparison below prefers the
            // other one. If both are infinite, the distance test fails and the fallback takes
            // over.
            const float r0 = c2 != 0 ? q / c2 : INFINITY, r1 = q != 0 ? c0 / q : INFINITY;
            const float r = std::fabs(r0) < std::fabs(r1) ? r0 : r1;
            // A tip cannot lie further along x than the target's distance; beyond it the square
            // root below would be of a negative number.
            if (r * r <= dd) {
                const float y = std::sqrt(dd - r * r) * static_cast<float>(bendDir);
                a1 = ta - std::atan2(y, r);
                a2 = std::atan2(y / psy, (r - l1) / psx);
                solved = true;
            }
        }
        if (!solved) {
            // Circle and ellipse do not meet, so the nearest or farthest point of the ellipse has
            // to do. The search starts with its two ends on the x axis, at angles pi and 0.
            float minAngle = pi, minX = l1 - a, minDist = minX * minX, minY = 0;
            float maxAngle = 0, maxX = l1 + a, maxDist = maxX * maxX, maxY = 0;
            const float cden = aa - bb;
            // Cosine of the angle where the distance along the ellipse can have a further extreme.
            // The 2 lies outside the range of a cosine and skips the check when both axes are
            // equal.
            const float c = cden != 0 ? -a * l1 / cden : 2;
            if (c >= -1 && c <= 1) {
                const float angle = std::acos(c);
                const float x = a * std::cos(angle) + l1, y = b * std::sin(angle);
                const float dist = x * x + y * y;
                if (dist < minDist) {
                    minAngle = angle;
                    minDist = dist;
                    minX = x;
                    minY = y;
                }
                if (dist > maxDist) {
                    maxAngle = angle;
                    maxDist = dist;
                    maxX = x;
                    maxY = y;
                }
            }
            // Squared distances are compared: a target closer than the middle takes the nearest
            // point, any other the farthest.
            if (dd <= (minDist + maxDist) / 2) {
                a1 = ta - std::atan2(minY * static_cast<float>(bendDir), minX);
                a2 = minAngle * static_cast<float>(bendDir);
            } else {
                a1 = ta - std::atan2(maxY * static_cast<float>(bendDir), maxX);
                a2 = maxAngle * static_cast<float>(bendDir);
            }
        }
    }
    // The child's pivot may sit off the parent's x axis. a1 and a2 were measured along the line
    // between the pivots, so this angle is taken from the parent and added to the child.
    const float os = std::atan2(cy, cx) * static_cast<float>(s2);
    float rotation = parent->arotation;
    a1 = wrap1((a1 - os) * radDeg + static_cast<float>(o1) - rotation);
    spBone_updateWorldTransformWith(parent, px, py, parent->rotation + a1 * alpha, sx, parent->ascaleY, 0, 0);
    rotation = child->arotation;
    // Goes from the solver's angle to the child's own rotation: remove shear, restore mirroring
    // and the half turn, then subtract the present rotation. The result is the short way round, so
    // alpha blends without a spin.
    a2 = wrap1(((a2 + os) * radDeg - child->ashearX) * static_cast<float>(s2) + static_cast<float>(o2) - rotation);
    spBone_updateWorldTransformWith(child, cx, cy, rotation + a2 * alpha, child->ascaleX, child->ascaleY,
                                    child->ashearX, child->ashearY);
}

// Turns both axes of the bone by r radians in world space and leaves its position alone. Callers
// must clear appliedValid themselves.
void rotateWorld(spBone* b, float r) {
    const float cs = std::cos(r), sn = std::sin(r);
    // The old values are copied first because each new one mixes two of them.
    const float a = b->a, bb = b->b, c = b->c, d = b->d;
    b->a = cs * a - sn * c;
    b->b = cs * bb - sn * d;
    b->c = sn * a + cs * c;
    b->d = sn * bb + cs * d;
}

// Moves each bone's world transform towards the target's, with a separate mix for rotation,
// position, scale and shear. The four steps run in this order on the same matrix, so shear works
// on axes that are already turned and scaled.
void transformWorldAbsolute(spTransformConstraint* self) {
    const spTransformConstraintData* data = self->data;
    const spBone* t = self->target;
    const float ta = t->a, tb = t->b, tc = t->c, td = t->d;
    // A target with a mirrored matrix turns the other way, so the offsets change sign with it. The
    // factor also converts them to radians.
    const float f = ta * td - tb * tc > 0 ? degRad : -degRad;
    const float offR = data->offsetRotation * f, offSh = data->offsetShearY * f;
    for (spBone* b : self->bones) {
        bool modified = false;
        if (self->rotateMix != 0) {
            // Mixes the remaining difference: target at 90 degrees, bone at 30, no offset and a
            // mix of 0.5 turn the bone by 30. Wrapping comes before the mix so that it takes the
            // short way.
            float r = wrapPi(std::atan2(tc, ta) - std::atan2(b->c, b->a) + offR) * self->rotateMix;
            rotateWorld(b, r);
            modified = true;
        }
        if (self->translateMix != 0) {
            // The offset is given in the target's own axes and is carried to world space before
            // mixing.
            const float x = ta * data->offsetX + tb * data->offsetY + t->worldX;
            const float y = tc * data->offsetX + td * data->offsetY + t->worldY;
            b->worldX += (x - b->worldX) * self->translateMix;
            b->worldY += (y - b->worldY) * self->translateMix;
            modified = true;
        }
        if (self->scaleMix > 0) {
            // The length of the (a, c) column is the bone's world x scale, and s becomes the
            // factor that moves it towards the target's: from 2 towards 4 at mix 0.5 gives 3 / 2 =
            // 1.5. The threshold avoids dividing by a vanishing length.
            float s = std::sqrt(b->a * b->a + b->c * b->c);
            const float ts = std::sqrt(ta * ta + tc * tc);
            if (s > 0.00001f) s = (s + (ts - s + data->offsetScaleX) * self->scaleMix) / s;
            b->a *= s;
            b->c *= s;
            s = std::sqrt(b->b * b->b + b->d * b->d);
            const float ts2 = std::sqrt(tb * tb + td * td);
            if (s > 0.00001f) s = (s + (ts2 - s + data->offsetScaleY) * self->scaleMix) / s;
            b->b *= s;
            b->d *= s;
            modified = true;
        }
        if (self->shearMix > 0) {
            const float by = std::atan2(b->d, b->b);
            // Compares the angle between the target's axes with the angle between the bone's.
            // Turning the y axis alone closes the gap, and its length s is kept.
            float r = wrapPi(std::atan2(td, tb) - std::atan2(tc, ta) - (by - std::atan2(b->c, b->a)));
            r = by + (r + offSh) * self->shearMix;
            const float s = std::sqrt(b->b * b->b + b->d * b->d);
            b->b = std::cos(r) * s;
            b->d = std::sin(r) * s;
            modified = true;
        }
        // The world values no longer match the applied ones, so whoever reads those next must go
        // through validate first.
        if (modified) b->appliedValid = false;
    }
}

// Adds the target's transform on top of the bone's instead of pulling the bone towards it, so the
// bone's own pose is not part of the differences. A target in its neutral state with zero offsets
// changes nothing.
void transformWorldRelative(spTransformConstraint* self) {
    const spTransformConstraintData* data = self->data;
    const spBone* t = self->target;
    const float ta = t->a, tb = t->b, tc = t->c, td = t->d;
    const float f = ta * td - tb * tc > 0 ? degRad : -degRad;
    const float offR = data->offsetRotation * f, offSh = data->offsetShearY * f;
    for (spBone* b : self->bones) {
        bool modified = false;
        if (self->rotateMix != 0) {
            rotateWorld(b, wrapPi(std::atan2(tc, ta) + offR) * self->rotateMix);
            modified = true;
        }
        if (self->translateMix != 0) {
            const float x = ta * data->offsetX + tb * data->offsetY + t->worldX;
            const float y = tc * data->offsetX + td * data->offsetY + t->worldY;
            b->worldX += x * self->translateMix;
            b->worldY += y * self->translateMix;
            modified = true;
        }
        if (self->scaleMix > 0) {
            // A scale of 1 is neutral, so just the part above or below it counts: a target scale
            // of 1.5 with no offset at mix 0.5 multiplies by 1.25.
            float s = (std::sqrt(ta * ta + tc * tc) - 1 + data->offsetScaleX) * self->scaleMix + 1;
            b->a *= s;
            b->c *= s;
            s = (std::sqrt(tb * tb + td * td) - 1 + data->offsetScaleY) * self->scaleMix + 1;
            b->b *= s;
            b->d *= s;
            modified = true;
        }
        if (self->shearMix > 0) {
            float r = wrapPi(std::atan2(td, tb) - std::atan2(tc, ta));
            // Unsheared axes stand a quarter turn apart. Taking pi / 2 away leaves the target's
            // shear, which is added to the bone's y axis.
            r = std::atan2(b->d, b->b) + (r - pi / 2 + offSh) * self->shearMix;
            const float s = std::sqrt(b->b * b->b + b->d * b->d);
            b->b = std::cos(r) * s;
            b->d = std::sin(r) * s;
            modified = true;
        }
        if (modified) b->appliedValid = false;
    }
}

// Works on applied local values instead of world matrices, so target and bones may have different
// parents without that difference entering the result.
void transformLocalAbsolute(spTransformConstraint* self) {
    const spTransformConstraintData* data = self->data;
    spBone* t = self->target;
    // Once is enough here, before the loop, as the target's values are read for each bone; the
    // bones are brought up to date one by one.
    validate(t);
    for (spBone* b : self->bones) {
        validate(b);
        float rotation = b->arotation;
        // Local rotations may have gathered several turns, which is why the full wrap is used and
        // not the single-turn one.
        if (self->rotateMix != 0) rotation += wrap(t->arotation - rotation + data->offsetRotation) * self->rotateMix;
        float x = b->ax, y = b->ay;
        if (self->translateMix != 0) {
            x += (t->ax - x + data->offsetX) * self->translateMix;
            y += (t->ay - y + data->offsetY) * self->translateMix;
        }
        float scaleX = b->ascaleX, scaleY = b->ascaleY;
        if (self->scaleMix != 0) {
            if (scaleX > 0.00001f)
                scaleX = (scaleX + (t->ascaleX - scaleX + data->offsetScaleX) * self->scaleMix) / scaleX;
            if (scaleY > 0.00001f)
                scaleY = (scaleY + (t->ascaleY - scaleY + data->offsetScaleY) * self->scaleMix) / scaleY;
        }
        const float shearY = b->ashearY;
        if (self->shearMix != 0) b->shearY += wrap(t->ashearY - shearY + data->offsetShearY) * self->shearMix;
        spBone_updateWorldTransformWith(b, x, y, rotation, scaleX, scaleY, b->ashearX, shearY);
    }
}

// The local counterpart of the relative mode: the target's applied values plus the offsets are
// scaled by the mix and added to the bone's.
void transformLocalRelative(spTransformConstraint* self) {
    const spTransformConstraintData* data = self->data;
    spBone* t = self->target;
    validate(t);
    for (spBone* b : self->bones) {
        validate(b);
        float rotation = b->arotation;
        // Needs no wrapping: this is a plain sum, not a difference with a short and a long way
        // round.
        if (self->rotateMix != 0) rotation += (t->arotation + data->offsetRotation) * self->rotateMix;
        float x = b->ax, y = b->ay;
        if (self->translateMix != 0) {
            x += (t->ax + data->offsetX) * self->translateMix;
            y += (t->ay + data->offsetY) * self->translateMix;
        }
        float scaleX = b->ascaleX, scaleY = b->ascaleY;
        if (self->scaleMix != 0) {
            // Multiplies, with 1 as the neutral target scale: 1.5 at mix 0.5 gives a factor of
            // 1.25. Zero and negative bone scales stay as they are.
            if (scaleX > 0.00001f) scaleX *= ((t->ascaleX - 1 + data->offsetScaleX) * self->scaleMix) + 1;
            if (scaleY > 0.00001f) scaleY *= ((t->ascaleY - 1 + data->offsetScaleY) * self->scaleMix) + 1;
        }
        float shearY = b->ashearY;
        if (self->shearMix != 0) shearY += (t->ashearY + data->offsetShearY) * self->shearMix;
        spBone_updateWorldTransformWith(b, x, y, rotation, scaleX, scaleY, b->ashearX, shearY);
    }
}

// ---------------------------------------------------------------- paths

// A point (x, y, angle) on the cubic p0 p1 p2 p3 at t, with the tangent
// when asked for.
void addCurvePosition(float t, float x1, float y1, float cx1, float cy1, float cx2, float cy2, float x2, float y2,
                      float* out, bool tangents) {
    // A path or curve of zero length leads to 0 / 0 in the callers, and the NaN ends up here as
    // the start point. The angle is written on this path even if tangents is false.
    if (t == 0 || std::isnan(t)) {
        out[0] = x1;
        out[1] = y1;
        out[2] = std::atan2(cy1 - y1, cx1 - x1);
        return;
    }
    const float tt = t * t, ttt = tt * t, u = 1 - t, uu = u * u, uuu = uu * u;
    const float ut = u * t, ut3 = ut * 3, uut3 = u * ut3, utt3 = ut3 * t;
    const float x = x1 * uuu + cx1 * uut3 + cx2 * utt3 + x2 * ttt, y = y1 * uuu + cy1 * uut3 + cy2 * utt3 + y2 * ttt;
    out[0] = x;
    out[1] = y;
    if (tangents) {
        // The tangent runs from the point at t on the curve through the first three control points
        // to the point on the cubic. Near the start the two almost coincide and the angle would be
        // noise, so the direction to the first handle is used.
        if (t < 0.001f)
            out[2] = std::atan2(cy1 - y1, cx1 - x1);
        else
            out[2] = std::atan2(y - (y1 * uu + cy1 * ut * 2 + cy2 * tt), x - (x1 * uu + cx1 * ut * 2 + cx2 * tt));
    }
}

// Extends the path in a straight line before its start. p is negative here, so the point moves
// backwards from the first point, against the direction of its handle.
void addBeforePosition(float p, const float* temp, int i, float* out) {
    const float x1 = temp[i], y1 = temp[i + 1], dx = temp[i + 2] - x1, dy = temp[i + 3] - y1, r = std::atan2(dy, dx);
    out[0] = x1 + p * std::cos(r);
    out[1] = y1 + p * std::sin(r);
    out[2] = r;
}

// Extends the path beyond its end, along the line from the last handle through the last point; p
// is the distance past the end.
void addAfterPosition(float p, const float* temp, int i, float* out) {
    const float x1 = temp[i + 2], y1 = temp[i + 3], dx = x1 - temp[i], dy = y1 - temp[i + 1], r = std::atan2(dy, dx);
    out[0] = x1 + p * std::cos(r);
    out[1] = y1 + p * std::sin(r);
    out[2] = r;
}

// Samples (x, y, angle) at position + cumulative spaces; the first is the
// start of the chain.
void computePositions(spPathConstraint* self, spPathAttachment* path, int spacesCount, bool tangents,
                      bool percentPosition, bool percentSpacing) {
    spSlot* target = self->target;
    float position = self->position;
    std::vector<float>& spaces = self->spaces;
    std::vector<float>& out = self->positions;
    // The two extra floats let spPathConstraint_apply read a next point after the last bone in
    // tangent mode, where there is one sample per bone.
    out.assign(static_cast<size_t>(spacesCount) * 3 + 2, 0);
    std::vector<float>& world = self->world;
    const bool closed = path->closed;
    int verticesLength = path->worldVerticesLength;
    int curveCount = verticesLength / 6, prevCurve = -1;
    if (curveCount <= 0 || path->lengths.empty()) return;
    if (!path->constantSpeed) {
        const std::vector<float>& lengths = path->lengths;
        // Turns the count into the index of the last curve. Vertices come as handle, point,
        // handle, six floats in all, so an open path of 12 floats has two points and one curve,
        // index 0. A closed one has a further curve back to the start.
        curveCount -= closed ? 1 : 2;
        if (curveCount < 0 || static_cast<size_t>(curveCount) >= lengths.size()) return;
        const float pathLength = lengths[static_cast<size_t>(curveCount)];
        if (percentPosition) position *= pathLength;
        if (percentSpacing)
            for (int i = 1; i < spacesCount; ++i) spaces[static_cast<size_t>(i)] *= pathLength;
        world.assign(8, 0);
        for (int i = 0, o = 0, curve = 0; i < spacesCount; ++i, o += 3) {
            const float space = spaces[static_cast<size_t>(i)];
            position += space;
            float p = position;
            if (closed) {
                // fmod keeps the sign, so one length is added to a negative rest: -30 on a path of
                // 100 becomes 70. A wrapped position can fall on an earlier curve, hence the
                // search restarts at 0.
                p = std::fmod(p, pathLength);
                if (p < 0) p += pathLength;
                curve = 0;
            } else if (p < 0) {
                // The values -2 and -3 mark that world holds the points before the start or after
                // the end, so consecutive samples there do not compute them again.
                if (prevCurve != -2) {
                    prevCurve = -2;
                    spVertexAttachment_computeWorldVertices(path, target, 2, 4, world.data(), 0, 2);
                }
                addBeforePosition(p, world.data(), 0, &out[static_cast<size_t>(o)]);
                continue;
            } else if (p > pathLength) {
                if (prevCurve != -3) {
                    prevCurve = -3;
                    spVertexAttachment_computeWorldVertices(path, target, verticesLength - 6, 4, world.data(), 0, 2);
                }
                addAfterPosition(p - pathLength, world.data(), 0, &out[static_cast<size_t>(o)]);
                continue;
            }
            for (;; ++curve) {
                const float length = lengths[static_cast<size_t>(curve)];
                // The table is cumulative. The last curve accepts whatever is left, so rounding
                // cannot push the search past the end. On an open path the search resumes at the
                // previous curve and therefore expects positions that do not go backwards.
                if (p > length && curve < curveCount) continue;
                if (curve == 0)
                    p /= length;
                else {
                    const float prev = lengths[static_cast<size_t>(curve - 1)];
                    // Share of this curve: with table entries 40 and 100, a position of 70 gives
                    // 0.5.
                    p = (p - prev) / (length - prev);
                }
                break;
            }
            if (curve != prevCurve) {
                prevCurve = curve;
                // The closing curve takes its first two control points from the end of the
                // vertices and the other two from the beginning, so it needs two calls.
                if (closed && curve == curveCount) {
                    spVertexAttachment_computeWorldVertices(path, target, verticesLength - 4, 4, world.data(), 0, 2);
                    spVertexAttachment_computeWorldVertices(path, target, 0, 4, world.data(), 4, 2);
                } else {
                    spVertexAttachment_computeWorldVertices(path, target, curve * 6 + 2, 8, world.data(), 0, 2);
                }
            }
            // A tangent is also required where a sample has no space before it: two equal points
            // give no direction, and spPathConstraint_apply then uses this angle.
            const float* w = world.data();
            addCurvePosition(p, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], &out[static_cast<size_t>(o)],
                             tangents || (i > 0 && space == 0));
        }
        return;
    }
    // Constant speed: measure the world curves.
    if (closed) {
        // Lays the loop out as one run of curves: all vertices from the first point on, then the
        // first handle, then the first point once more. That takes two floats more than the path
        // has.
        verticesLength += 2;
        world.assign(static_cast<size_t>(verticesLength), 0);
        spVertexAttachment_computeWorldVertices(path, target, 2, verticesLength - 4, world.data(), 0, 2);
        spVertexAttachment_computeWorldVertices(path, target, 0, 2, world.data(), verticesLength - 4, 2);
        world[static_cast<size_t>(verticesLength - 2)] = world[0];
        world[static_cast<size_t>(verticesLength - 1)] = world[1];
    } else {
        // The handle before the first point and the one after the last shape no curve, so four
        // floats and one curve drop out.
        curveCount--;
        verticesLength -= 4;
        if (verticesLength <= 0) return;
        world.assign(static_cast<size_t>(verticesLength), 0);
        spVertexAttachment_computeWorldVertices(path, target, 2, verticesLength, world.data(), 0, 2);
    }
    if (curveCount <= 0) return;
    std::vector<float>& curves = self->curves;
    curves.assign(static_cast<size_t>(curveCount), 0);
    float pathLength = 0;
    float x1 = world[0], y1 = world[1];
    for (int i = 0, w = 2; i < curveCount; ++i, w += 6) {
        const float* v = &world[static_cast<size_t>(w)];
        const float cx1 = v[0], cy1 = v[1], cx2 = v[2], cy2 = v[3], x2 = v[4], y2 = v[5];
        float px = x1, py = y1;
        // Four chords per curve approximate its length in world space. The running total in curves
        // is what positions are looked up in below.
        for (int k = 1; k <= 4; ++k) {
            const float t = k / 4.0f, u = 1 - t;
            const float x = x1 * u * u * u + cx1 * 3 * u * u * t + cx2 * 3 * u * t * t + x2 * t * t * t;
            const float y = y1 * u * u * u + cy1 * 3 * u * u * t + cy2 * 3 * u * t * t + y2 * t * t * t;
            pathLength += std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
            px = x;
            py = y;
        }
        curves[static_cast<size_t>(i)] = pathLength;
        x1 = x2;
        y1 = y2;
    }
    if (percentPosition)
        position *= pathLength;
    else {
        const float setupTotal = path->lengths.back();
        if (setupTotal != 0) position *= pathLength / setupTotal;
    }
    if (percentSpacing)
        for (int i = 1; i < spacesCount; ++i) spaces[static_cast<size_t>(i)] *= pathLength;
    std::vector<float>& segments = self->segments;
    segments.assign(10, 0);
    float curveLength = 0;
    for (int i = 0, o = 0, curve = 0, segment = 0; i < spacesCount; ++i, o += 3) {
        const float space = spaces[static_cast<size_t>(i)];
        position += space;
        float p = position;
        if (closed) {
            p = std::fmod(p, pathLength);
            if (p < 0) p += pathLength;
            curve = 0;
        } else if (p < 0) {
            addBeforePosition(p, world.data(), 0, &out[static_cast<size_t>(o)]);
            continue;
        } else if (p > pathLength) {
            addAfterPosition(p - pathLength, world.data(), verticesLength - 4, &out[static_cast<size_t>(o)]);
            continue;
        }
        for (;; ++curve) {
            const float length = curves[static_cast<size_t>(curve)];
            // Same search as above, but on the measured lengths. The tests for equal or zero
            // lengths keep curves that have shrunk to a point from dividing by zero.
            if (p > length && curve < curveCount - 1) continue;
            if (curve == 0)
                p /= length != 0 ? length : 1;
            else {
                const float prev = curves[static_cast<size_t>(curve - 1)];
                p = length != prev ? (p - prev) / (length - prev) : 0;
            }
            break;
        }
        const float* v = &world[static_cast<size_t>(curve) * 6];
        const float X1 = v[0], Y1 = v[1], CX1 = v[2], CY1 = v[3], CX2 = v[4], CY2 = v[5], X2 = v[6], Y2 = v[7];
        // The finer table of ten chords is built when a sample enters another curve, so bones that
        // share a curve share the work.
        if (curve != prevCurve) {
            prevCurve = curve;
            curveLength = 0;
            float px = X1, py = Y1;
            for (int k = 1; k <= 10; ++k) {
                const float t = k / 10.0f, u = 1 - t;
                const float x = X1 * u * u * u + CX1 * 3 * u * u * t + CX2 * 3 * u * t * t + X2 * t * t * t;
                const float y = Y1 * u * u * u + CY1 * 3 * u * u * t + CY2 * 3 * u * t * t + Y2 * t * t * t;
                curveLength += std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
                segments[static_cast<size_t>(k - 1)] = curveLength;
                px = x;
                py = y;
            }
            segment = 0;
        }
        // Turns the share of the curve back into a distance, now measured by the ten chords, whose
        // sum differs slightly from the four-chord length.
        p *= curveLength;
        for (;; ++segment) {
            const float length = segments[static_cast<size_t>(segment)];
            if (p > length && segment < 9) continue;
            if (segment == 0)
                p = length != 0 ? p / length : 0;
            else {
                const float prev = segments[static_cast<size_t>(segment - 1)];
                // Counts in tenths of the curve: halfway through segment 3 gives 3.5, and the
                // factor 0.1 below makes it t = 0.35. Equal distances along the path thus become
                // nearly equal steps, which plain t would not give.
                p = length != prev ? segment + (p - prev) / (length - prev) : static_cast<float>(segment);
            }
            break;
        }
        addCurvePosition(p * 0.1f, X1, Y1, CX1, CY1, CX2, CY2, X2, Y2, &out[static_cast<size_t>(o)],
                         tangents || (i > 0 && space == 0));
    }
}

}  // namespace spine_constraints

void spIkConstraint_apply(spIkConstraint* self) {
    using namespace spine_constraints;
    const spBone* t = self->target;
    // Other numbers of bones are left alone. With two, the first must be the parent of the second,
    // as ikTwo treats them so.
    if (self->bones.size() == 1)
        ikOne(self->bones[0], t->worldX, t->worldY, self->compress, self->stretch, self->data->uniform, self->mix);
    else if (self->bones.size() == 2)
        ikTwo(self->bones[0], self->bones[1], t->worldX, t->worldY, self->bendDirection, self->stretch, self->mix);
}

void spTransformConstraint_apply(spTransformConstraint* self) {
    using namespace spine_constraints;
    // Local modes work on applied values and recompute each bone, world modes edit the matrices in
    // place; the relative flag then chooses between adding to the pose and approaching the target.
    if (self->data->local) {
        if (self->data->relative)
            transformLocalRelative(self);
        else
            transformLocalAbsolute(self);
    } else {
        if (self->data->relative)
            transformWorldRelative(self);
        else
            transformWorldAbsolute(self);
    }
}

// Lays a chain of bones along the path in the target slot. First the gaps between the bones are
// worked out, then computePositions samples the path, then each bone is moved, scaled and turned
// in world space. The vectors inside the constraint are work buffers, filled anew on each run.
void spPathConstraint_apply(spPathConstraint* self) {
    using namespace spine_constraints;
    spAttachment* attachment = self->target->attachment;
    // The slot can show another kind of attachment, or none, at any moment; the bones then keep
    // their pose. The cast below depends on this test.
    if (!attachment || attachment->type != SP_ATTACHMENT_PATH) return;
    auto* path = static_cast<spPathAttachment*>(attachment);
    const float rotateMix = self->rotateMix, translateMix = self->translateMix;
    const bool translate = translateMix > 0, rotate = rotateMix > 0;
    if (!translate && !rotate) return;
    const spPathConstraintData* data = self->data;
    const bool percentSpacing = data->spacingMode == SP_SPACING_MODE_PERCENT;
    const spRotateMode rotateMode = data->rotateMode;
    const bool tangents = rotateMode == SP_ROTATE_MODE_TANGENT, scale = rotateMode == SP_ROTATE_MODE_CHAIN_SCALE;
    const int boneCount = static_cast<int>(self->bones.size());
    // Tangent mode needs one point per bone. The chain modes aim each bone at the next point, so
    // the last bone needs one more.
    const int spacesCount = tangents ? boneCount : boneCount + 1;
    self->spaces.assign(static_cast<size_t>(spacesCount), 0);
    std::vector<float> lengths;
    if (scale) lengths.assign(static_cast<size_t>(boneCount), 0);
    const float spacing = self->spacing;
    if (scale || !percentSpacing) {
        const bool lengthSpacing = data->spacingMode == SP_SPACING_MODE_LENGTH;
        for (int i = 0, n = spacesCount - 1; i < n; ++i) {
            const spBone* bone = self->bones[static_cast<size_t>(i)];
            const float setupLength = bone->data->length;
            // A bone without length takes no room on the path. Its zero space also makes the
            // rotation below use the path's tangent, and it avoids a division by zero.
            if (setupLength < 0.00001f) {
                if (scale) lengths[static_cast<size_t>(i)] = 0;
                self->spaces[static_cast<size_t>(i + 1)] = 0;
            } else if (percentSpacing) {
                if (scale) {
                    const float x = setupLength * bone->a, y = setupLength * bone->c;
                    lengths[static_cast<size_t>(i)] = std::sqrt(x * x + y * y);
                }
                self->spaces[static_cast<size_t>(i + 1)] = spacing;
            } else {
                const float x = setupLength * bone->a, y = setupLength * bone->c;
                const float length = std::sqrt(x * x + y * y);
                if (scale) lengths[static_cast<size_t>(i)] = length;
                // Scales the gap with the bone: setup length 50, spacing 10 and a world length of
                // 100 give 60 * 100 / 50 = 120 in length mode and 20 in the fixed one.
                self->spaces[static_cast<size_t>(i + 1)] =
                    (lengthSpacing ? setupLength + spacing : spacing) * length / setupLength;
            }
        }
    } else {
        for (int i = 1; i < spacesCount; ++i) self->spaces[static_cast<size_t>(i)] = spacing;
    }
    computePositions(self, path, spacesCount, tangents, data->positionMode == SP_POSITION_MODE_PERCENT, percentSpacing);
    const std::vector<float>& positions = self->positions;
    float boneX = positions[0], boneY = positions[1], offsetRotation = data->offsetRotation;
    bool tip;
    if (offsetRotation == 0) {
        // Without an offset, chain mode starts the next bone near the real tip of this one. An
        // offset turns bones away from the path, so their tips are no use as starting points.
        tip = rotateMode == SP_ROTATE_MODE_CHAIN;
    } else {
        tip = false;
        const spBone* p = self->target->bone;
        // As with transform constraints, a mirrored target bone reverses the offset.
        offsetRotation *= p->a * p->d - p->b * p->c > 0 ? degRad : -degRad;
    }
    for (int i = 0, p = 3; i < boneCount; ++i, p += 3) {
        spBone* bone = self->bones[static_cast<size_t>(i)];
        bone->worldX += (boneX - bone->worldX) * translateMix;
        bone->worldY += (boneY - bone->worldY) * translateMix;
        const float x = positions[static_cast<size_t>(p)], y = positions[static_cast<size_t>(p + 1)];
        const float dx = x - boneX, dy = y - boneY;
        if (scale) {
            const float length = lengths[static_cast<size_t>(i)];
            if (length != 0) {
                // Stretches the bone's x axis to span the gap to the next point: a gap of 120 for
                // a length of 100 gives 1.2 at full mix and 1.1 at half.
                const float s = (std::sqrt(dx * dx + dy * dy) / length - 1) * rotateMix + 1;
                bone->a *= s;
                bone->c *= s;
            }
        }
        // The next bone starts at this sample unless the tip correction below shifts it. dx and dy
        // were taken before, from the old start.
        boneX = x;
        boneY = y;
        if (rotate) {
            const float a = bone->a, b = bone->b, c = bone->c, d = bone->d;
            float r;
            // Each sample holds x, y and angle: p - 1 is the angle at this bone's own point, p + 2
            // the one at the next point. The latter serves where the space is zero and dx, dy give
            // no direction.
            if (tangents)
                r = positions[static_cast<size_t>(p - 1)];
            else if (self->spaces[static_cast<size_t>(i + 1)] == 0)
                r = positions[static_cast<size_t>(p + 2)];
            else
                r = std::atan2(dy, dx);
            // Turns the wanted world direction into the turn still missing from the bone's present
            // one.
            r -= std::atan2(c, a);
            if (tip) {
                const float cs = std::cos(r), sn = std::sin(r);
                const float length = bone->data->length;
                // Moves the next start from the sample towards the bone's tip after the full turn:
                // all the way at mix 1, not at all at 0. Chained bones then stay joined even if
                // their lengths differ from the gaps.
                boneX += (length * (cs * a - sn * c) - dx) * rotateMix;
                boneY += (length * (sn * a + cs * c) - dy) * rotateMix;
            } else {
                r += offsetRotation;
            }
            // Wrapped before mixing, so a partial mix follows the shorter way round.
            r = wrapPi(r) * rotateMix;
            const float cs = std::cos(r), sn = std::sin(r);
            bone->a = cs * a - sn * c;
            bone->b = cs * b - sn * d;
            bone->c = sn * a + cs * c;
            bone->d = sn * b + cs * d;
        }
        // Position is mixed for each bone even if rotation is off, so the applied values are out
        // of date in either case.
        bone->appliedValid = false;
    }
}
