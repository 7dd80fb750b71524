// Skeleton instances: poses, world transforms, skins, world vertices and
// clipping.
#include <algorithm>
#include <clipper.hpp>
#include <cmath>

#include "Constraints.h"
#include "Spine.h"

namespace spine_skeleton {

// Multiplying degrees by this gives radians and dividing radians by it gives degrees. Rotations
// and shears are held in degrees, so values pass through it before or after the trigonometric
// calls.
constexpr float degRad = 3.14159265358979323846f / 180.0f;

}  // namespace spine_skeleton

// ---------------------------------------------------------------- attachments

void spRegionAttachment_setUVs(spRegionAttachment* self, float u, float v, float u2, float v2, bool rotate) {
    // Vertices run bottom-left, top-left, top-right, bottom-right; v grows
    // down the page. A rotated region was stored a quarter turn
    // counter-clockwise, its top edge up the left side of its rectangle.
    float* uv = self->uvs;
    // The corner order has to match spRegionAttachment_updateOffset, because world corner i is
    // drawn with the uv pair at i * 2. In the turned case the top-left corner reads (u, v2) and
    // the top-right reads (u, v).
    if (rotate) {
        float r[8] = {u2, v2, u, v2, u, v, u2, v};
        for (int i = 0; i < 8; ++i) uv[i] = r[i];
    } else {
        float r[8] = {u, v2, u, v, u2, v, u2, v2};
        for (int i = 0; i < 8; ++i) uv[i] = r[i];
    }
}

// Bakes size, scale, rotation and position into four bone-space corners, so the per-frame step
// only applies the bone's matrix. Changing any of those inputs has no effect on the drawn corners
// until this runs again.
void spRegionAttachment_updateOffset(spRegionAttachment* self) {
    using namespace spine_skeleton;
    // Missing region sizes fall back in two steps: the original size to the attachment's own size,
    // then the stripped size to the original. A region without size data therefore fills the whole
    // attachment.
    float ow = self->regionOriginalWidth > 0 ? static_cast<float>(self->regionOriginalWidth) : self->width;
    float oh = self->regionOriginalHeight > 0 ? static_cast<float>(self->regionOriginalHeight) : self->height;
    float rw = self->regionWidth > 0 ? static_cast<float>(self->regionWidth) : ow;
    float rh = self->regionHeight > 0 ? static_cast<float>(self->regionHeight) : oh;
    // Width and height describe the untrimmed image, so sx and sy turn original pixels into
    // attachment units. For width 100, original width 200, offset 20, region width 160 and scaleX
    // 1, sx is 0.5 and the corners run from -50 + 10 = -40 to -40 + 80 = 40. A zero size gives
    // scale 0 instead of a division by zero.
    float sx = ow != 0 ? self->width / ow * self->scaleX : 0;
    float sy = oh != 0 ? self->height / oh * self->scaleY : 0;
    float lx = -self->width / 2 * self->scaleX + self->regionOffsetX * sx;
    float ly = -self->height / 2 * self->scaleY + self->regionOffsetY * sy;
    float lx2 = lx + rw * sx;
    float ly2 = ly + rh * sy;
    float cs = std::cos(self->rotation * degRad), sn = std::sin(self->rotation * degRad);
    float corners[8] = {lx, ly, lx, ly2, lx2, ly2, lx2, ly};
    for (int i = 0; i < 8; i += 2) {
        float px = corners[i], py = corners[i + 1];
        // Rotation comes before the translation by x and y, so the attachment turns about its own
        // centre and not about the bone's origin.
        self->offset[i] = px * cs - py * sn + self->x;
        self->offset[i + 1] = px * sn + py * cs + self->y;
    }
}

// Needs the corners from spRegionAttachment_updateOffset and an up-to-date world transform on the
// bone. Both offset and stride count floats, so the caller can write positions into a wider
// interleaved vertex; only the first two floats of each step are touched.
void spRegionAttachment_computeWorldVertices(spRegionAttachment* self, const spBone* bone, float* out, int offset,
                                             int stride) {
    for (int i = 0; i < 4; ++i) {
        float px = self->offset[i * 2], py = self->offset[i * 2 + 1];
        out[offset] = px * bone->a + py * bone->b + bone->worldX;
        out[offset + 1] = px * bone->c + py * bone->d + bone->worldY;
        offset += stride;
    }
}

void spMeshAttachment_updateUVs(spMeshAttachment* self) {
    // The mesh's uvs span the original image; the region may be stripped of
    // blank borders and stored turned, so map through the page rectangle.
    const float u = self->regionU, v = self->regionV, du = self->regionU2 - self->regionU,
                dv = self->regionV2 - self->regionV;
    const float w = static_cast<float>(self->regionWidth), h = static_cast<float>(self->regionHeight);
    const float ow = static_cast<float>(self->regionOriginalWidth), oh = static_cast<float>(self->regionOriginalHeight);
    const float ox = static_cast<float>(self->regionOffsetX), oy = static_cast<float>(self->regionOffsetY);
    // Exact mapping divides by the region's sizes and uv extents, so all of them must be non-zero.
    // Otherwise the mesh coordinates are stretched straight over the stored rectangle, which takes
    // no account of stripped borders.
    const bool exact = w > 0 && h > 0 && ow > 0 && oh > 0 && du != 0 && dv != 0;
    size_t n = self->regionUVs.size();
    self->uvs.resize(n);
    for (size_t i = 0; i + 1 < n; i += 2) {
        const float s = self->regionUVs[i], t = self->regionUVs[i + 1];
        if (!exact) {
            self->uvs[i] = self->regionRotate ? u + t * du : u + s * du;
            self->uvs[i + 1] = self->regionRotate ? v + (1 - s) * dv : v + t * dv;
        } else if (self->regionRotate) {
            // The region sizes are those of the upright image, so when it is stored turned its
            // height runs along the page's u axis and its width along v. That is why h pairs with
            // du and w with dv, and why t drives u while 1 - s drives v.
            const float tw = h / du, th = w / dv;
            const float u0 = u - (oh - oy - h) / tw, v0 = v - (ow - ox - w) / th;
            self->uvs[i] = u0 + t * oh / tw;
            self->uvs[i + 1] = v0 + (1 - s) * ow / th;
        } else {
            // Here tw and th are the page's size in pixels, recovered from the region: 64 pixels
            // over a du of 0.25 gives 256. The origin is then moved back by the stripped border,
            // so a left offset of 16 puts u0 at u - 0.0625, where the untrimmed image would begin.
            // The vertical offset counts from the bottom, hence oh - oy - h for the border at the
            // top.
            const float tw = w / du, th = h / dv;
            const float u0 = u - ox / tw, v0 = v - (oh - oy - h) / th;
            self->uvs[i] = u0 + s * ow / tw;
            self->uvs[i + 1] = v0 + t * oh / th;
        }
    }
}

// Writes world positions for vertices with or without bone weights. The start is in floats of the
// packed x, y list, while count is in output floats including the stride's gap: start 4, count 8
// and stride 2 skip two vertices and write four.
void spVertexAttachment_computeWorldVertices(spVertexAttachment* self, spSlot* slot, int start, int count, float* out,
                                             int offset, int stride) {
    if (stride <= 0 || count <= 0 || start < 0) return;
    int n = count / stride;
    int first = start / 2;
    int available = self->worldVerticesLength / 2 - first;
    // The request is cut down to the vertices the attachment has, so fewer may be written than
    // asked for. The rest of the output buffer is left untouched, and callers that read all of it
    // need to fill it beforehand.
    if (n > available) n = available;
    if (n <= 0) return;
    const std::vector<float>& deform = slot->attachmentVertices;
    if (self->bones.empty()) {
        const std::vector<float>* verts = &self->vertices;
        const spBone* bone = slot->bone;
        // Without weights, the slot's deform holds complete replacement positions, not offsets. It
        // is used only when its size matches the attachment's vertices; a deform of another length
        // is ignored and the setup shape is drawn.
        if (!deform.empty() && deform.size() == self->vertices.size()) verts = &deform;
        if (static_cast<size_t>(first + n) * 2 > verts->size()) return;
        for (int i = 0; i < n; ++i) {
            float vx = (*verts)[static_cast<size_t>(first + i) * 2],
                  vy = (*verts)[static_cast<size_t>(first + i) * 2 + 1];
            out[offset] = vx * bone->a + vy * bone->b + bone->worldX;
            out[offset + 1] = vx * bone->c + vy * bone->d + bone->worldY;
            offset += stride;
        }
        return;
    }
    // Weighted vertices name their bones by index into the skeleton's list, so the slot's own bone
    // only serves to reach the skeleton. The bones list holds a count followed by that many
    // indices for each vertex, and the vertices list holds x, y and weight for each influence.
    const std::vector<spBone*>& bones = slot->bone->skeleton->bones;
    size_t v = 0, b = 0;
    // Runs differ in length, so the start can only be found by walking over the earlier vertices.
    // With first = 2 and influence counts 2 and 1, v goes 0, 3, 5 and b goes 0, 6, 9.
    for (int i = 0; i < first; ++i) {
        int c = self->bones[v];
        v += static_cast<size_t>(c) + 1;
        b += static_cast<size_t>(c) * 3;
    }
    // One deform pair per influence.
    const bool deformed = !deform.empty() && deform.size() * 3 == self->vertices.size() * 2;
    for (int i = 0; i < n; ++i) {
        float wx = 0, wy = 0;
        int c = self->bones[v++];
        for (int k = 0; k < c; ++k, ++v, b += 3) {
            const spBone* bone = bones[static_cast<size_t>(self->bones[v])];
            float vx = self->vertices[b], vy = self->vertices[b + 1], w = self->vertices[b + 2];
            if (deformed) {
                // For weighted vertices the deform is an offset added in each bone's space. It
                // carries no weights, so the index shrinks from three floats per influence to two:
                // b = 6 reads deform 4 and 5.
                vx += deform[b / 3 * 2];
                vy += deform[b / 3 * 2 + 1];
            }
            // Each influence gives the vertex's full world position under one bone, scaled by its
            // weight. The sum is not normalised, so the weights of a vertex have to add up to 1
            // for it to stay in place.
            wx += (vx * bone->a + vy * bone->b + bone->worldX) * w;
            wy += (vx * bone->c + vy * bone->d + bone->worldY) * w;
        }
        out[offset] = wx;
        out[offset + 1] = wy;
        offset += stride;
    }
}

// ---------------------------------------------------------------- bones and slots

void spBone_setToSetupPose(spBone* self) {
    const spBoneData* d = self->data;
    self->x = d->x;
    self->y = d->y;
    self->rotation = d->rotation;
    self->scaleX = d->scaleX;
    self->scaleY = d->scaleY;
    self->shearX = d->shearX;
    self->shearY = d->shearY;
}

// Recomputes from the local pose, not from the applied values, so running this on a bone after a
// constraint has posed it discards the constraint's result. The order built by
// spSkeleton_updateCache depends on that.
void spBone_updateWorldTransform(spBone* self) {
    spBone_updateWorldTransformWith(self, self->x, self->y, self->rotation, self->scaleX, self->scaleY, self->shearX,
                                    self->shearY);
}

namespace spine_skeleton {

float cosd(float d) { return std::cos(d * degRad); }
float sind(float d) { return std::sin(d * degRad); }
float atan2d(float y, float x) { return std::atan2(y, x) / degRad; }

// Folds flipping into the sign of the scale: scaleX 2 with flipX set gives -2. Callers can then
// treat mirroring and scaling as one factor for each axis.
void skeletonScale(const spSkeleton* sk, float& sx, float& sy) {
    sx = sk->scaleX * (sk->flipX ? -1.0f : 1.0f);
    sy = sk->scaleY * (sk->flipY ? -1.0f : 1.0f);
}

}  // namespace spine_skeleton

// Builds the bone's world matrix and position from the given local values, which need not be the
// bone's own pose. The parent's world transform must already be current. The matrix columns are
// (a, c) for the bone's x axis and (b, d) for its y axis.
void spBone_updateWorldTransformWith(spBone* self, float x, float y, float rotation, float scaleX, float scaleY,
                                     float shearX, float shearY) {
    using namespace spine_skeleton;
    // The values used are recorded as the applied pose, so it agrees with the world transform
    // computed below and later readers need not derive it from the matrix.
    self->ax = x;
    self->ay = y;
    self->arotation = rotation;
    self->ascaleX = scaleX;
    self->ascaleY = scaleY;
    self->ashearX = shearX;
    self->ashearY = shearY;
    self->appliedValid = true;
    spSkeleton* sk = self->skeleton;
    float sx, sy;
    skeletonScale(sk, sx, sy);
    const spBone* p = self->parent;
    // A root bone has no parent to inherit from, so this is where the skeleton's position, scale
    // and flips enter the hierarchy. Scale x multiplies the a, b row and scale y the c, d row,
    // because it acts along world axes.
    if (!p) {
        const float rx = rotation + shearX, ry = rotation + 90 + shearY;
        self->a = cosd(rx) * scaleX * sx;
        self->b = cosd(ry) * scaleY * sx;
        self->c = sind(rx) * scaleX * sy;
        self->d = sind(ry) * scaleY * sy;
        self->worldX = x * sx + sk->x;
        self->worldY = y * sy + sk->y;
        return;
    }
    float pa = p->a, pb = p->b, pc = p->c, pd = p->d;
    // The position goes through the parent's full matrix in every transform mode. The modes below
    // only change how much of the parent's rotation, scale and reflection reaches this bone's
    // axes.
    self->worldX = pa * x + pb * y + p->worldX;
    self->worldY = pc * x + pd * y + p->worldY;
    switch (self->data->transformMode) {
        case SP_TRANSFORMMODE_NORMAL: {
            const float rx = rotation + shearX, ry = rotation + 90 + shearY;
            const float la = cosd(rx) * scaleX, lb = cosd(ry) * scaleY, lc = sind(rx) * scaleX, ld = sind(ry) * scaleY;
            self->a = pa * la + pb * lc;
            self->b = pa * lb + pb * ld;
            self->c = pc * la + pd * lc;
            self->d = pc * lb + pd * ld;
            // Returns before the skeleton scale at the end, since the parent's matrix already
            // contains it. Breaking out here would apply the scale twice. The other modes take the
            // break.
            return;
        }
        case SP_TRANSFORMMODE_ONLYTRANSLATION: {
            const float rx = rotation + shearX, ry = rotation + 90 + shearY;
            self->a = cosd(rx) * scaleX;
            self->b = cosd(ry) * scaleY;
            self->c = sind(rx) * scaleX;
            self->d = sind(ry) * scaleY;
            break;
        }
        case SP_TRANSFORMMODE_NOROTATIONORREFLECTION: {
            float q = pa * pa + pc * pc, base;
            if (q > 0.0001f) {
                // Rebuilds the parent's y axis at a right angle to its x axis, with the length
                // that keeps the area and drops the mirroring. The parent's angle is then
                // subtracted from the rotation. A parent turned 90 degrees at scale 2 has pa 0, pb
                // -2, pc 2 and pd 0, so q is 1 and base is 90; a child with rotation 0 and scale 1
                // gets a = 2, b = 0, c = 0 and d = 2.
                q = std::fabs(pa * pd - pb * pc) / q;
                pb = pc * q;
                pd = pa * q;
                base = atan2d(pc, pa);
            } else {
                // The parent's x axis is too short to give a direction, so the angle is taken from
                // its y axis less a quarter turn and the x axis contributes nothing.
                pa = 0;
                pc = 0;
                base = 90 - atan2d(pd, pb);
            }
            const float rx = rotation + shearX - base, ry = rotation + shearY - base + 90;
            const float la = cosd(rx) * scaleX, lb = cosd(ry) * scaleY, lc = sind(rx) * scaleX, ld = sind(ry) * scaleY;
            self->a = pa * la - pb * lc;
            self->b = pa * lb - pb * ld;
            self->c = pc * la + pd * lc;
            self->d = pc * lb + pd * ld;
            break;
        }
        case SP_TRANSFORMMODE_NOSCALE:
        case SP_TRANSFORMMODE_NOSCALEORREFLECTION: {
            const float cs = cosd(rotation), sn = sind(rotation);
            // Carries the bone's rotated x axis through the parent, then divides out the skeleton
            // scale, which is multiplied back in at the end. The axis is next brought to unit
            // length, so the parent's scale is lost but its direction is kept. An axis near zero
            // length is left as it is.
            float za = (pa * cs + pb * sn) / (sx != 0 ? sx : 1);
            float zc = (pc * cs + pd * sn) / (sy != 0 ? sy : 1);
            float s = std::sqrt(za * za + zc * zc);
            if (s > 0.00001f)
                s = 1 / s;
            else
                s = 1;
            za *= s;
            zc *= s;
            s = std::sqrt(za * za + zc * zc);
            // Only this mode keeps the parent's reflection. A negative determinant means mirrored,
            // but the skeleton's own flips can cause that too, so the y axis is turned round only
            // when the two disagree. One flip on an otherwise plain parent makes both sides true
            // and leaves s alone.
            if (self->data->transformMode == SP_TRANSFORMMODE_NOSCALE &&
                (pa * pd - pb * pc < 0) != ((sx < 0) != (sy < 0)))
                s = -s;
            const float r = 3.14159265358979323846f / 2 + std::atan2(zc, za);
            const float zb = std::cos(r) * s, zd = std::sin(r) * s;
            const float la = cosd(shearX) * scaleX, lb = cosd(90 + shearY) * scaleY, lc = sind(shearX) * scaleX,
                        ld = sind(90 + shearY) * scaleY;
            self->a = za * la + zb * lc;
            self->b = za * lb + zb * ld;
            self->c = zc * la + zd * lc;
            self->d = zc * lb + zd * ld;
            break;
        }
    }
    self->a *= sx;
    self->b *= sx;
    self->c *= sy;
    self->d *= sy;
}

// Derives the applied pose from the world transform, the reverse of
// spBone_updateWorldTransformWith, for use after the matrix was changed directly. The matrix
// cannot tell shearX from rotation, so shearX is reported as 0 and the result may differ from the
// values first used while describing the same axes.
void spBone_updateAppliedTransform(spBone* self) {
    using namespace spine_skeleton;
    self->appliedValid = true;
    const spBone* p = self->parent;
    if (!p) {
        self->ax = self->worldX;
        self->ay = self->worldY;
        self->arotation = atan2d(self->c, self->a);
        self->ascaleX = std::sqrt(self->a * self->a + self->c * self->c);
        self->ascaleY = std::sqrt(self->b * self->b + self->d * self->d);
        self->ashearX = 0;
        self->ashearY = atan2d(self->a * self->b + self->c * self->d, self->a * self->d - self->b * self->c);
        return;
    }
    const float pa = p->a, pb = p->b, pc = p->c, pd = p->d;
    const float det = pa * pd - pb * pc;
    // A parent scaled to nothing cannot be inverted. Using 0 for the inverse makes the local
    // position and axes come out as zero instead of infinity or NaN.
    const float pid = det != 0 ? 1 / det : 0;
    const float dx = self->worldX - p->worldX, dy = self->worldY - p->worldY;
    // Multiplies the world offset by the parent's inverse matrix. With a parent of a = d = 2 and b
    // = c = 0, det is 4 and pid 0.25, so an offset dx of 10 becomes a local x of 10 * 2 * 0.25 =
    // 5.
    self->ax = dx * pd * pid - dy * pb * pid;
    self->ay = dy * pa * pid - dx * pc * pid;
    const float ia = pid * pd, id = pid * pa, ib = pid * pb, ic = pid * pc;
    const float ra = ia * self->a - ib * self->c, rb = ia * self->b - ib * self->d;
    const float rc = id * self->c - ic * self->a, rd = id * self->d - ic * self->b;
    self->ashearX = 0;
    self->ascaleX = std::sqrt(ra * ra + rc * rc);
    if (self->ascaleX > 0.0001f) {
        const float d2 = ra * rd - rb * rc;
        // Dividing the determinant by the x length gives the y axis's extent at right angles to x,
        // and it keeps the sign. A mirrored bone therefore shows up as a negative scaleY.
        self->ascaleY = d2 / self->ascaleX;
        self->ashearY = atan2d(ra * rb + rc * rd, d2);
        self->arotation = atan2d(rc, ra);
    } else {
        // Without a usable x axis the rotation is taken from the y axis less a quarter turn, and
        // scaleX is set to exactly 0.
        self->ascaleX = 0;
        self->ascaleY = std::sqrt(rb * rb + rd * rd);
        self->ashearY = 0;
        self->arotation = 90 - atan2d(rd, rb);
    }
}

void spSlot_setAttachment(spSlot* self, spAttachment* attachment) {
    // Setting the same attachment again keeps the current deform. On a real change the deform is
    // dropped, because its floats belong to the old attachment's vertices and could match the new
    // one's size by chance.
    if (self->attachment == attachment) return;
    self->attachment = attachment;
    self->attachmentVertices.clear();
}

void spSlot_setToSetupPose(spSlot* self) {
    self->color = self->data->color;
    if (self->darkColor) *self->darkColor = self->data->darkColor;
    spSkeleton* sk = self->bone->skeleton;
    // An empty setup name means the slot starts with nothing shown. Otherwise the lookup goes
    // through the current skin, so the same setup name can give a different attachment after a
    // skin change.
    spSlot_setAttachment(
        self, self->data->attachmentName.empty()
                  ? nullptr
                  : spSkeleton_getAttachmentForSlotIndex(sk, self->data->index, self->data->attachmentName.c_str()));
}

// ---------------------------------------------------------------- skeleton

spSkeleton* spSkeleton_create(spSkeletonData* data) {
    if (!data) return nullptr;
    auto* sk = new spSkeleton();
    sk->data = data;
    for (spBoneData* bd : data->bones) {
        auto* b = new spBone();
        b->data = bd;
        b->skeleton = sk;
        // Looks the parent up among the bones created so far, so the data has to list parents
        // before their children, with each index equal to its place in the list. Slots and
        // constraints rely on the same indices.
        b->parent = bd->parent ? sk->bones[static_cast<size_t>(bd->parent->index)] : nullptr;
        if (b->parent) b->parent->children.push_back(b);
        sk->bones.push_back(b);
    }
    sk->root = sk->bones.empty() ? nullptr : sk->bones[0];
    for (spSlotData* sd : data->slots) {
        auto* s = new spSlot();
        s->data = sd;
        s->bone = sk->bones[static_cast<size_t>(sd->boneData->index)];
        if (sd->hasDarkColor) s->darkColor = new spColor(sd->darkColor);
        sk->slots.push_back(s);
    }
    auto bonesOf = [sk](const std::vector<spBoneData*>& list) {
        std::vector<spBone*> out;
        for (spBoneData* bd : list) out.push_back(sk->bones[static_cast<size_t>(bd->index)]);
        return out;
    };
    for (spIkConstraintData* d : data->ikConstraints) {
        auto* c = new spIkConstraint();
        c->data = d;
        c->bones = bonesOf(d->bones);
        c->target = sk->bones[static_cast<size_t>(d->target->index)];
        sk->ikConstraints.push_back(c);
    }
    for (spTransformConstraintData* d : data->transformConstraints) {
        auto* c = new spTransformConstraint();
        c->data = d;
        c->bones = bonesOf(d->bones);
        c->target = sk->bones[static_cast<size_t>(d->target->index)];
        sk->transformConstraints.push_back(c);
    }
    for (spPathConstraintData* d : data->pathConstraints) {
        auto* c = new spPathConstraint();
        c->data = d;
        c->bones = bonesOf(d->bones);
        // A path constraint targets a slot, not a bone, because the path is the slot's attachment.
        // The slots therefore have to exist before this loop.
        c->target = sk->slots[static_cast<size_t>(d->target->index)];
        sk->pathConstraints.push_back(c);
    }
    sk->drawOrder = sk->slots;
    // Order matters: the world pass walks the cache, and it needs the local values and constraint
    // mixes that the setup pose fills in.
    spSkeleton_updateCache(sk);
    spSkeleton_setToSetupPose(sk);
    spSkeleton_updateWorldTransform(sk);
    return sk;
}

void spSkeleton_dispose(spSkeleton* self) {
    if (!self) return;
    for (spSlot* s : self->slots) {
        delete s->darkColor;
        delete s;
    }
    for (spBone* b : self->bones) delete b;
    for (auto* c : self->ikConstraints) delete c;
    for (auto* c : self->transformConstraints) delete c;
    for (auto* c : self->pathConstraints) delete c;
    delete self;
}

namespace spine_skeleton {

// Adds a bone to the update order after all its ancestors. The sorted flag ends the recursion and
// stops a second entry while the bone's last computed transform is still valid.
void sortBone(spSkeleton* sk, spBone* bone) {
    if (bone->sorted) return;
    if (bone->parent) sortBone(sk, bone->parent);
    bone->sorted = true;
    sk->updateCache.push_back({0, bone});
}

void sortReset(std::vector<spBone*>& bones) {
    for (spBone* b : bones) {
        // A bone that is not sorted has no descendants waiting to be reset, so the walk goes down
        // only through sorted ones. Clearing the flag lets sortBone add the bone again, after the
        // constraint that moved its parent.
        if (b->sorted) sortReset(b->children);
        b->sorted = false;
    }
}

bool inCache(const spSkeleton* sk, const spBone* bone) {
    for (const auto& u : sk->updateCache)
        if (u.kind == 0 && u.item == bone) return true;
    return false;
}

// Collects bones that a constraint reads before any cache entry has computed them. A bone already
// in the cache gets its applied values from its own update and needs no reset. The second check
// avoids duplicates.
void resetLater(spSkeleton* sk, spBone* bone) {
    if (inCache(sk, bone)) return;
    for (spBone* b : sk->updateCacheReset)
        if (b == bone) return;
    sk->updateCacheReset.push_back(bone);
}

void sortPathAttachment(spSkeleton* sk, spAttachment* a, spBone* slotBone) {
    if (!a || a->type != SP_ATTACHMENT_PATH) return;
    auto* path = static_cast<spPathAttachment*>(a);
    // An unweighted path moves with its slot's bone alone. A weighted one depends on every bone
    // named in its count-and-indices list, and all of them must be computed before the constraint
    // measures the path.
    if (path->bones.empty()) {
        sortBone(sk, slotBone);
        return;
    }
    for (size_t i = 0; i < path->bones.size();) {
        int n = path->bones[i++];
        for (int k = 0; k < n && i < path->bones.size(); ++k, ++i)
            sortBone(sk, sk->bones[static_cast<size_t>(path->bones[i])]);
    }
}

void sortSkinPaths(spSkeleton* sk, const spSkin* skin, int slotIndex, spBone* slotBone) {
    if (!skin) return;
    for (const auto& e : skin->entries)
        if (e.slotIndex == slotIndex) sortPathAttachment(sk, e.attachment, slotBone);
}

}  // namespace spine_skeleton

// Rebuilds the order in which bones and constraints are evaluated. It must run again whenever
// something that affects the order changes, such as the skin, whose path attachments decide which
// bones go before a path constraint.
void spSkeleton_updateCache(spSkeleton* self) {
    using namespace spine_skeleton;
    self->updateCache.clear();
    self->updateCacheReset.clear();
    for (spBone* b : self->bones) b->sorted = false;
    const size_t total = self->ikConstraints.size() + self->transformConstraints.size() + self->pathConstraints.size();
    std::vector<bool> done(total, false);
    // Constraints in their shared order; ties and gaps fall back to reading
    // order so every constraint is placed once.
    std::vector<std::pair<int, size_t>> order;  // (order, flat index)
    size_t flat = 0;
    for (auto* c : self->ikConstraints) order.push_back({c->data->order, flat++});
    for (auto* c : self->transformConstraints) order.push_back({c->data->order, flat++});
    for (auto* c : self->pathConstraints) order.push_back({c->data->order, flat++});
    std::stable_sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    const size_t nik = self->ikConstraints.size(), ntc = self->transformConstraints.size();
    // The flat index tells kind and position: with 2 IK and 3 transform constraints, 4 is
    // transform constraint 2 and 5 is path constraint 0. Equal orders keep IK first, then
    // transform, then path.
    for (const auto& [ord, index] : order) {
        (void)ord;
        if (index < nik) {
            spIkConstraint* c = self->ikConstraints[index];
            sortBone(self, c->target);
            // The list must hold at least one bone. For a chain, only the first bone is sorted;
            // the last may not have been computed yet, so its applied values are reset from the
            // local pose before the pass.
            spBone* parent = c->bones[0];
            sortBone(self, parent);
            if (c->bones.size() > 1) resetLater(self, c->bones.back());
            self->updateCache.push_back({1, c});
            // Everything below the chain's first bone has to be computed after the constraint. The
            // last bone is marked sorted again so that no later entry recomputes it from its local
            // pose and undoes the solve. For a chain A, B with a child C of B, the cache holds A,
            // the constraint, then C.
            sortReset(parent->children);
            c->bones.back()->sorted = true;
        } else if (index < nik + ntc) {
            spTransformConstraint* c = self->transformConstraints[index - nik];
            sortBone(self, c->target);
            // A local constraint poses its bones from their applied values,
            // so only their parents need to be ready.
            for (spBone* b : c->bones) {
                if (!c->data->local) {
                    sortBone(self, b);
                } else {
                    if (b->parent) sortBone(self, b->parent);
                    resetLater(self, b);
                }
            }
            self->updateCache.push_back({2, c});
            // Two separate loops are needed: one constrained bone may be a descendant of another,
            // and resetting in the same loop that marks could clear a mark just made.
            for (spBone* b : c->bones) sortReset(b->children);
            for (spBone* b : c->bones) b->sorted = true;
        } else {
            spPathConstraint* c = self->pathConstraints[index - nik - ntc];
            spSlot* slot = c->target;
            const int si = slot->data->index;
            spBone* slotBone = slot->bone;
            // The attachment can change while the cache stays, so the bones of paths in every skin
            // for this slot are placed first, not just those of the path now showing. Sorting a
            // bone twice adds nothing.
            sortSkinPaths(self, self->skin, si, slotBone);
            if (self->data->defaultSkin && self->data->defaultSkin != self->skin)
                sortSkinPaths(self, self->data->defaultSkin, si, slotBone);
            for (const spSkin* skin : self->data->skins) sortSkinPaths(self, skin, si, slotBone);
            sortPathAttachment(self, slot->attachment, slotBone);
            for (spBone* b : c->bones) sortBone(self, b);
            self->updateCache.push_back({3, c});
            for (spBone* b : c->bones) sortReset(b->children);
            for (spBone* b : c->bones) b->sorted = true;
        }
    }
    // Adds the bones no constraint needed, along with those reset because a constraint moved an
    // ancestor. A bone can therefore appear twice in the cache, before and after a constraint.
    for (spBone* b : self->bones) sortBone(self, b);
}

// Computes all world transforms from the current local pose. Run it after the pose has been
// changed and before reading world positions. It follows the cached order as it stands and does
// not rebuild it.
void spSkeleton_updateWorldTransform(spSkeleton* self) {
    // These bones may have no entry before the constraint that reads them, so without this copy
    // that constraint would start from the applied values of the previous pass.
    for (spBone* b : self->updateCacheReset) {
        b->ax = b->x;
        b->ay = b->y;
        b->arotation = b->rotation;
        b->ascaleX = b->scaleX;
        b->ascaleY = b->scaleY;
        b->ashearX = b->shearX;
        b->ashearY = b->shearY;
        b->appliedValid = true;
    }
    for (const auto& u : self->updateCache) {
        // Kinds 0 to 3 stand for bone, IK, transform and path. The item is an untyped pointer, so
        // the kind stored beside it in spSkeleton_updateCache must match for the cast to be valid.
        switch (u.kind) {
            case 0:
                spBone_updateWorldTransform(static_cast<spBone*>(u.item));
                break;
            case 1:
                spIkConstraint_apply(static_cast<spIkConstraint*>(u.item));
                break;
            case 2:
                spTransformConstraint_apply(static_cast<spTransformConstraint*>(u.item));
                break;
            default:
                spPathConstraint_apply(static_cast<spPathConstraint*>(u.item));
                break;
        }
    }
}

void spSkeleton_setToSetupPose(spSkeleton* self) {
    spSkeleton_setBonesToSetupPose(self);
    spSkeleton_setSlotsToSetupPose(self);
}

// Covers the constraints' mixes and settings as well as the bones, since both can be changed at
// run time. World transforms stay as they were until the next spSkeleton_updateWorldTransform.
void spSkeleton_setBonesToSetupPose(spSkeleton* self) {
    for (spBone* b : self->bones) spBone_setToSetupPose(b);
    for (auto* c : self->ikConstraints) {
        c->mix = c->data->mix;
        c->bendDirection = c->data->bendDirection;
        c->compress = c->data->compress;
        c->stretch = c->data->stretch;
    }
    for (auto* c : self->transformConstraints) {
        c->rotateMix = c->data->rotateMix;
        c->translateMix = c->data->translateMix;
        c->scaleMix = c->data->scaleMix;
        c->shearMix = c->data->shearMix;
    }
    for (auto* c : self->pathConstraints) {
        c->position = c->data->position;
        c->spacing = c->data->spacing;
        c->rotateMix = c->data->rotateMix;
        c->translateMix = c->data->translateMix;
    }
}

void spSkeleton_setSlotsToSetupPose(spSkeleton* self) {
    // Restores the drawing order to the order of the slot list, undoing any reordering of the
    // pointers.
    self->drawOrder = self->slots;
    for (spSlot* s : self->slots) spSlot_setToSetupPose(s);
}

spIkConstraint* spSkeleton_findIkConstraint(const spSkeleton* self, const char* name) {
    if (!self || !name) return nullptr;
    for (auto* c : self->ikConstraints)
        if (c->data->name == name) return c;
    return nullptr;
}

spTransformConstraint* spSkeleton_findTransformConstraint(const spSkeleton* self, const char* name) {
    if (!self || !name) return nullptr;
    for (auto* c : self->transformConstraints)
        if (c->data->name == name) return c;
    return nullptr;
}

spPathConstraint* spSkeleton_findPathConstraint(const spSkeleton* self, const char* name) {
    if (!self || !name) return nullptr;
    for (auto* c : self->pathConstraints)
        if (c->data->name == name) return c;
    return nullptr;
}

spBone* spSkeleton_findBone(const spSkeleton* self, const char* name) {
    if (!self || !name) return nullptr;
    for (spBone* b : self->bones)
        if (b->data->name == name) return b;
    return nullptr;
}

spSlot* spSkeleton_findSlot(const spSkeleton* self, const char* name) {
    if (!self || !name) return nullptr;
    for (spSlot* s : self->slots)
        if (s->data->name == name) return s;
    return nullptr;
}

// Changes the skin and updates the slots it affects. Passing null only clears the skin, and slots
// keep whatever they show. A slot also keeps its attachment when the new skin has none under that
// name.
void spSkeleton_setSkin(spSkeleton* self, spSkin* skin) {
    if (skin && !self->skin) {
        // Slots with a setup attachment take what the new skin has for it.
        for (spSlot* s : self->slots)
            if (!s->data->attachmentName.empty())
                if (spAttachment* a = spSkin_getAttachment(skin, s->data->index, s->data->attachmentName))
                    spSlot_setAttachment(s, a);
    } else if (skin && self->skin) {
        // Attachments of the old skin are swapped for the new skin's of the
        // same name.
        for (const auto& e : self->skin->entries) {
            spSlot* s = self->slots[static_cast<size_t>(e.slotIndex)];
            // The slot is touched only if it still shows the old skin's attachment, so one that
            // was set from elsewhere or hidden survives the change.
            if (s->attachment == e.attachment)
                if (spAttachment* a = spSkin_getAttachment(skin, e.slotIndex, e.name)) spSlot_setAttachment(s, a);
        }
    }
    self->skin = skin;
    // Path constraints order their bones by the attachments in the current skin, so the cache is
    // rebuilt even when no slot changed.
    spSkeleton_updateCache(self);
}

// A null name clears the skin and counts as success. An unknown name returns false and leaves the
// current skin in place.
bool spSkeleton_setSkinByName(spSkeleton* self, const char* skinName) {
    if (!self) return false;
    if (!skinName) {
        spSkeleton_setSkin(self, nullptr);
        return true;
    }
    spSkin* skin = spSkeletonData_findSkin(self->data, skinName);
    if (!skin) return false;
    spSkeleton_setSkin(self, skin);
    return true;
}

spAttachment* spSkeleton_getAttachmentForSlotIndex(const spSkeleton* self, int slotIndex, const char* name) {
    if (!name) return nullptr;
    // The current skin wins and the default skin fills its gaps, so a skin only needs to hold the
    // attachments it replaces.
    if (self->skin)
        if (spAttachment* a = spSkin_getAttachment(self->skin, slotIndex, name)) return a;
    if (self->data->defaultSkin) return spSkin_getAttachment(self->data->defaultSkin, slotIndex, name);
    return nullptr;
}

void spSkeleton_update(spSkeleton* self, float delta) {
    // A single NaN or infinite step would spoil the running time for good, because every later sum
    // would inherit it. Such steps are dropped.
    if (std::isfinite(delta)) self->time += delta;
}

// ---------------------------------------------------------------- clipping

spSkeletonClipping* spSkeletonClipping_create() { return new spSkeletonClipping(); }

void spSkeletonClipping_dispose(spSkeletonClipping* self) { delete self; }

int spSkeletonClipping_clipStart(spSkeletonClipping* self, spSlot* slot, spClippingAttachment* clip) {
    // One clip is active at a time: a second start before the first has ended is ignored and
    // returns 0. Fewer than three vertices enclose no area, so they do not start a clip either.
    if (self->clipAttachment || !clip) return 0;
    int n = clip->worldVerticesLength / 2;
    if (n < 3) return 0;
    self->clipAttachment = clip;
    // The buffer is sized and zeroed first because the vertex routine writes through a raw pointer
    // and may write fewer vertices than asked.
    self->clippingPolygon.assign(static_cast<size_t>(n) * 2, 0);
    spVertexAttachment_computeWorldVertices(clip, slot, 0, n * 2, self->clippingPolygon.data(), 0, 2);
    return n;
}

void spSkeletonClipping_clipEnd(spSkeletonClipping* self, spSlot* slot) {
    // Can be called for each slot drawn; the clip ends only at the slot named by the clipping
    // attachment. With no end slot set, it lasts until spSkeletonClipping_clipEnd2 is called.
    if (self->clipAttachment && self->clipAttachment->endSlot == slot->data) spSkeletonClipping_clipEnd2(self);
}

void spSkeletonClipping_clipEnd2(spSkeletonClipping* self) {
    self->clipAttachment = nullptr;
    self->clippingPolygon.clear();
}

bool spSkeletonClipping_isClipping(const spSkeletonClipping* self) { return self->clipAttachment != nullptr; }

namespace spine_skeleton {

// Fixed-point scale of the integer polygon clipper: a thousandth of a unit.
constexpr double clipScale = 1024.0;

}  // namespace spine_skeleton

// Cuts each triangle against the active clip polygon and replaces the three output lists. They are
// cleared before the early return, so without an active clip they end up empty. The stride applies
// to both positions and uvs and counts floats.
void spSkeletonClipping_clipTriangles(spSkeletonClipping* self, const float* vertices, int verticesLength,
                                      const uint16_t* triangles, int trianglesLength, const float* uvs, int stride) {
    using namespace spine_skeleton;
    self->clippedVertices.clear();
    self->clippedUVs.clear();
    self->clippedTriangles.clear();
    if (!self->clipAttachment || stride < 2) return;
    ClipperLib::Path clip;
    // The clipper works on integers, so coordinates are scaled and rounded: 10.5 becomes 10752.
    // The results are divided by the same factor on the way out.
    for (size_t i = 0; i + 1 < self->clippingPolygon.size(); i += 2)
        clip.push_back({static_cast<ClipperLib::cInt>(std::lround(self->clippingPolygon[i] * clipScale)),
                        static_cast<ClipperLib::cInt>(std::lround(self->clippingPolygon[i + 1] * clipScale))});
    int vertexCount = verticesLength / stride;
    for (int t = 0; t + 2 < trianglesLength; t += 3) {
        int idx[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
        // A triangle that names a vertex outside the given array is dropped before any of its
        // coordinates are read.
        if (idx[0] >= vertexCount || idx[1] >= vertexCount || idx[2] >= vertexCount) continue;
        float px[3], py[3], pu[3], pv[3];
        for (int k = 0; k < 3; ++k) {
            px[k] = vertices[idx[k] * stride];
            py[k] = vertices[idx[k] * stride + 1];
            pu[k] = uvs[idx[k] * stride];
            pv[k] = uvs[idx[k] * stride + 1];
        }
        ClipperLib::Path tri;
        for (int k = 0; k < 3; ++k)
            tri.push_back({static_cast<ClipperLib::cInt>(std::lround(px[k] * clipScale)),
                           static_cast<ClipperLib::cInt>(std::lround(py[k] * clipScale))});
        ClipperLib::Clipper c;
        c.AddPath(tri, ClipperLib::ptSubject, true);
        c.AddPath(clip, ClipperLib::ptClip, true);
        ClipperLib::Paths out;
        c.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        // Texture coordinates of the new corners by barycentric weights of
        // the source triangle.
        float d = (py[1] - py[2]) * (px[0] - px[2]) + (px[2] - px[1]) * (py[0] - py[2]);
        // A triangle with no area has no barycentric weights, and dividing by d would fill the uvs
        // with infinities or NaN.
        if (d == 0) continue;
        for (const ClipperLib::Path& poly : out) {
            if (poly.size() < 3) continue;
            // Output indices are 16 bits wide, so the vertex count may not go past 65535. Once the
            // next polygon would exceed that, the work stops and the triangles gathered so far are
            // kept.
            if (self->clippedVertices.size() / 2 + poly.size() > 65535) return;
            auto base = static_cast<uint16_t>(self->clippedVertices.size() / 2);
            for (const ClipperLib::IntPoint& p : poly) {
                float x = static_cast<float>(p.X / clipScale), y = static_cast<float>(p.Y / clipScale);
                // The weights a, b and cw belong to corners 0, 1 and 2 and sum to 1. At corner 0
                // they are 1, 0 and 0, which gives back that corner's own uv.
                float a = ((py[1] - py[2]) * (x - px[2]) + (px[2] - px[1]) * (y - py[2])) / d;
                float b = ((py[2] - py[0]) * (x - px[2]) + (px[0] - px[2]) * (y - py[2])) / d;
                float cw = 1 - a - b;
                self->clippedVertices.push_back(x);
                self->clippedVertices.push_back(y);
                self->clippedUVs.push_back(pu[0] * a + pu[1] * b + pu[2] * cw);
                self->clippedUVs.push_back(pv[0] * a + pv[1] * b + pv[2] * cw);
            }
            // Indices fan out from the polygon's first point: with base 10 and four points, they
            // are 10, 11, 12 and 10, 12, 13.
            for (size_t k = 1; k + 1 < poly.size(); ++k) {
                self->clippedTriangles.push_back(base);
                self->clippedTriangles.push_back(static_cast<uint16_t>(base + k));
                self->clippedTriangles.push_back(static_cast<uint16_t>(base + k + 1));
            }
        }
    }
}
