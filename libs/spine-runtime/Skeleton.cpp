// Skeleton instances: poses, world transforms, skins, world vertices and
// clipping.
#include <clipper.hpp>
#include <cmath>

#include "Spine.h"

namespace spine_skeleton {

constexpr float degRad = 3.14159265358979323846f / 180.0f;

}  // namespace spine_skeleton

// ---------------------------------------------------------------- attachments

void spRegionAttachment_setUVs(spRegionAttachment* self, float u, float v, float u2, float v2, bool rotate) {
    // Vertices run bottom-left, top-left, top-right, bottom-right; v grows
    // down the page. A rotated region was turned a quarter clockwise when
    // packed, so its top edge lies along the packed right edge.
    float* uv = self->uvs;
    if (rotate) {
        float r[8] = {u, v, u2, v, u2, v2, u, v2};
        for (int i = 0; i < 8; ++i) uv[i] = r[i];
    } else {
        float r[8] = {u, v2, u, v, u2, v, u2, v2};
        for (int i = 0; i < 8; ++i) uv[i] = r[i];
    }
}

void spRegionAttachment_updateOffset(spRegionAttachment* self) {
    using namespace spine_skeleton;
    float ow = self->regionOriginalWidth > 0 ? static_cast<float>(self->regionOriginalWidth) : self->width;
    float oh = self->regionOriginalHeight > 0 ? static_cast<float>(self->regionOriginalHeight) : self->height;
    float rw = self->regionWidth > 0 ? static_cast<float>(self->regionWidth) : ow;
    float rh = self->regionHeight > 0 ? static_cast<float>(self->regionHeight) : oh;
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
        self->offset[i] = px * cs - py * sn + self->x;
        self->offset[i + 1] = px * sn + py * cs + self->y;
    }
}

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
    float w = self->regionU2 - self->regionU, h = self->regionV2 - self->regionV;
    size_t n = self->regionUVs.size();
    self->uvs.resize(n);
    for (size_t i = 0; i + 1 < n; i += 2) {
        if (self->regionRotate) {
            // quarter turn, as for regions
            self->uvs[i] = self->regionU + (1 - self->regionUVs[i + 1]) * w;
            self->uvs[i + 1] = self->regionV + self->regionUVs[i] * h;
        } else {
            self->uvs[i] = self->regionU + self->regionUVs[i] * w;
            self->uvs[i + 1] = self->regionV + self->regionUVs[i + 1] * h;
        }
    }
}

void spVertexAttachment_computeWorldVertices(spVertexAttachment* self, spSlot* slot, int start, int count, float* out,
                                             int offset, int stride) {
    if (stride <= 0 || count <= 0 || start < 0) return;
    int n = count / stride;
    int first = start / 2;
    int available = self->worldVerticesLength / 2 - first;
    if (n > available) n = available;
    if (n <= 0) return;
    const std::vector<float>* verts = &self->vertices;
    if (self->bones.empty()) {
        const spBone* bone = slot->bone;
        if (!slot->attachmentVertices.empty() && slot->attachmentVertices.size() == self->vertices.size())
            verts = &slot->attachmentVertices;
        for (int i = 0; i < n; ++i) {
            float vx = (*verts)[static_cast<size_t>(first + i) * 2],
                  vy = (*verts)[static_cast<size_t>(first + i) * 2 + 1];
            out[offset] = vx * bone->a + vy * bone->b + bone->worldX;
            out[offset + 1] = vx * bone->c + vy * bone->d + bone->worldY;
            offset += stride;
        }
        return;
    }
    const std::vector<spBone*>& bones = slot->bone->skeleton->bones;
    size_t v = 0, b = 0;
    for (int i = 0; i < first; ++i) {
        int c = self->bones[v];
        v += static_cast<size_t>(c) + 1;
        b += static_cast<size_t>(c) * 3;
    }
    for (int i = 0; i < n; ++i) {
        float wx = 0, wy = 0;
        int c = self->bones[v++];
        for (int k = 0; k < c; ++k, ++v, b += 3) {
            const spBone* bone = bones[static_cast<size_t>(self->bones[v])];
            float vx = self->vertices[b], vy = self->vertices[b + 1], w = self->vertices[b + 2];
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

void spBone_updateWorldTransform(spBone* self) {
    using namespace spine_skeleton;
    float rx = (self->rotation + self->shearX) * degRad;
    float ry = (self->rotation + 90 + self->shearY) * degRad;
    float la = std::cos(rx) * self->scaleX, lb = std::cos(ry) * self->scaleY;
    float lc = std::sin(rx) * self->scaleX, ld = std::sin(ry) * self->scaleY;
    spSkeleton* sk = self->skeleton;
    float fx = sk->flipX ? -1.0f : 1.0f, fy = sk->flipY ? -1.0f : 1.0f;
    const spBone* p = self->parent;
    if (!p) {
        self->a = la * fx;
        self->b = lb * fx;
        self->c = lc * fy;
        self->d = ld * fy;
        self->worldX = self->x * fx + sk->x;
        self->worldY = self->y * fy + sk->y;
        return;
    }
    self->worldX = p->a * self->x + p->b * self->y + p->worldX;
    self->worldY = p->c * self->x + p->d * self->y + p->worldY;
    if (self->data->transformMode == SP_TRANSFORMMODE_ONLYTRANSLATION) {
        self->a = la * fx;
        self->b = lb * fx;
        self->c = lc * fy;
        self->d = ld * fy;
        return;
    }
    self->a = p->a * la + p->b * lc;
    self->b = p->a * lb + p->b * ld;
    self->c = p->c * la + p->d * lc;
    self->d = p->c * lb + p->d * ld;
}

void spSlot_setAttachment(spSlot* self, spAttachment* attachment) {
    if (self->attachment == attachment) return;
    self->attachment = attachment;
    self->attachmentVertices.clear();
}

void spSlot_setToSetupPose(spSlot* self) {
    self->color = self->data->color;
    if (self->darkColor) *self->darkColor = self->data->darkColor;
    spSkeleton* sk = self->bone->skeleton;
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
    sk->drawOrder = sk->slots;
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
    delete self;
}

void spSkeleton_updateWorldTransform(spSkeleton* self) {
    // Bones are stored parents first.
    for (spBone* b : self->bones) spBone_updateWorldTransform(b);
}

void spSkeleton_setToSetupPose(spSkeleton* self) {
    spSkeleton_setBonesToSetupPose(self);
    spSkeleton_setSlotsToSetupPose(self);
}

void spSkeleton_setBonesToSetupPose(spSkeleton* self) {
    for (spBone* b : self->bones) spBone_setToSetupPose(b);
}

void spSkeleton_setSlotsToSetupPose(spSkeleton* self) {
    self->drawOrder = self->slots;
    for (spSlot* s : self->slots) spSlot_setToSetupPose(s);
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

void spSkeleton_setSkin(spSkeleton* self, spSkin* skin) {
    if (skin && !self->skin) {
        // Slots showing nothing take what the new skin has for their setup
        // attachment.
        for (spSlot* s : self->slots)
            if (!s->attachment && !s->data->attachmentName.empty())
                if (spAttachment* a = spSkin_getAttachment(skin, s->data->index, s->data->attachmentName))
                    spSlot_setAttachment(s, a);
    } else if (skin && self->skin) {
        // Attachments of the old skin are swapped for the new skin's of the
        // same name.
        for (const auto& e : self->skin->entries) {
            spSlot* s = self->slots[static_cast<size_t>(e.slotIndex)];
            if (s->attachment == e.attachment)
                if (spAttachment* a = spSkin_getAttachment(skin, e.slotIndex, e.name)) spSlot_setAttachment(s, a);
        }
    }
    self->skin = skin;
}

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
    if (self->skin)
        if (spAttachment* a = spSkin_getAttachment(self->skin, slotIndex, name)) return a;
    if (self->data->defaultSkin) return spSkin_getAttachment(self->data->defaultSkin, slotIndex, name);
    return nullptr;
}

void spSkeleton_update(spSkeleton* self, float delta) {
    if (std::isfinite(delta)) self->time += delta;
}

// ---------------------------------------------------------------- clipping

spSkeletonClipping* spSkeletonClipping_create() { return new spSkeletonClipping(); }

void spSkeletonClipping_dispose(spSkeletonClipping* self) { delete self; }

int spSkeletonClipping_clipStart(spSkeletonClipping* self, spSlot* slot, spClippingAttachment* clip) {
    if (self->clipAttachment || !clip) return 0;
    int n = clip->worldVerticesLength / 2;
    if (n < 3) return 0;
    self->clipAttachment = clip;
    self->clippingPolygon.assign(static_cast<size_t>(n) * 2, 0);
    spVertexAttachment_computeWorldVertices(clip, slot, 0, n * 2, self->clippingPolygon.data(), 0, 2);
    return n;
}

void spSkeletonClipping_clipEnd(spSkeletonClipping* self, spSlot* slot) {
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

void spSkeletonClipping_clipTriangles(spSkeletonClipping* self, const float* vertices, int verticesLength,
                                      const uint16_t* triangles, int trianglesLength, const float* uvs, int stride) {
    using namespace spine_skeleton;
    self->clippedVertices.clear();
    self->clippedUVs.clear();
    self->clippedTriangles.clear();
    if (!self->clipAttachment || stride < 2) return;
    ClipperLib::Path clip;
    for (size_t i = 0; i + 1 < self->clippingPolygon.size(); i += 2)
        clip.push_back({static_cast<ClipperLib::cInt>(std::lround(self->clippingPolygon[i] * clipScale)),
                        static_cast<ClipperLib::cInt>(std::lround(self->clippingPolygon[i + 1] * clipScale))});
    int vertexCount = verticesLength / stride;
    for (int t = 0; t + 2 < trianglesLength; t += 3) {
        int idx[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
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
        if (d == 0) continue;
        for (const ClipperLib::Path& poly : out) {
            if (poly.size() < 3) continue;
            if (self->clippedVertices.size() / 2 + poly.size() > 65535) return;
            auto base = static_cast<uint16_t>(self->clippedVertices.size() / 2);
            for (const ClipperLib::IntPoint& p : poly) {
                float x = static_cast<float>(p.X / clipScale), y = static_cast<float>(p.Y / clipScale);
                float a = ((py[1] - py[2]) * (x - px[2]) + (px[2] - px[1]) * (y - py[2])) / d;
                float b = ((py[2] - py[0]) * (x - px[2]) + (px[0] - px[2]) * (y - py[2])) / d;
                float cw = 1 - a - b;
                self->clippedVertices.push_back(x);
                self->clippedVertices.push_back(y);
                self->clippedUVs.push_back(pu[0] * a + pu[1] * b + pu[2] * cw);
                self->clippedUVs.push_back(pv[0] * a + pv[1] * b + pv[2] * cw);
            }
            for (size_t k = 1; k + 1 < poly.size(); ++k) {
                self->clippedTriangles.push_back(base);
                self->clippedTriangles.push_back(static_cast<uint16_t>(base + k));
                self->clippedTriangles.push_back(static_cast<uint16_t>(base + k + 1));
            }
        }
    }
}
