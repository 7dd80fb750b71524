// The JSON skeleton reader, the attachment loaders and the data lookups.
#include <rapidjson/document.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "SkeletonDocument.h"
#include "Spine.h"
#include "Timelines.h"
#include "base/JsonDocument.h"
#include "base/Log.h"

namespace spine_json {

using Value = rapidjson::Value;

float num(const Value& o, const char* key, float def) {
    if (!o.IsObject()) return def;
    auto it = o.FindMember(key);
    if (it == o.MemberEnd() || !it->value.IsNumber()) return def;
    double v = it->value.GetDouble();
    if (!std::isfinite(v) || std::fabs(v) > 1e30) return def;
    return static_cast<float>(v);
}

int integer(const Value& o, const char* key, int def) {
    if (!o.IsObject()) return def;
    auto it = o.FindMember(key);
    if (it == o.MemberEnd() || !it->value.IsInt()) return def;
    return it->value.GetInt();
}

bool boolean(const Value& o, const char* key, bool def) {
    if (!o.IsObject()) return def;
    auto it = o.FindMember(key);
    if (it == o.MemberEnd() || !it->value.IsBool()) return def;
    return it->value.GetBool();
}

const char* str(const Value& o, const char* key, const char* def) {
    if (!o.IsObject()) return def;
    auto it = o.FindMember(key);
    if (it == o.MemberEnd() || !it->value.IsString()) return def;
    return it->value.GetString();
}

const Value* member(const Value& o, const char* key) {
    if (!o.IsObject()) return nullptr;
    auto it = o.FindMember(key);
    return it == o.MemberEnd() ? nullptr : &it->value;
}

int hexByte(const char* s) {
    int v = 0;
    for (int i = 0; i < 2; ++i) {
        char ch = s[i];
        v <<= 4;
        if (ch >= '0' && ch <= '9')
            v |= ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            v |= ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            v |= ch - 'A' + 10;
        else
            return -1;
    }
    return v;
}

// "rrggbbaa" or "rrggbb"; false for anything else.
bool color(const char* s, spColor& out, bool withAlpha) {
    if (!s) return false;
    size_t n = std::strlen(s);
    if (n != (withAlpha ? 8u : 6u)) return false;
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < n / 2; ++i) {
        int b = hexByte(s + i * 2);
        if (b < 0) return false;
        c[i] = b / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

struct Reader {
    spAttachmentLoader* attachmentLoader;
    std::string* error;
    spSkeletonData* data;
    float scale;

    bool fail(const std::string& what, const std::string& name = "") {
        *error = name.empty() ? what : what + ": " + name;
        return false;
    }

    bool floats(const Value* v, std::vector<float>& out, float factor) {
        out.clear();
        if (!v) return true;
        if (!v->IsArray()) return false;
        out.reserve(v->Size());
        for (const Value& e : v->GetArray()) {
            if (!e.IsNumber() || !std::isfinite(e.GetDouble())) return false;
            out.push_back(static_cast<float>(e.GetDouble()) * factor);
        }
        return true;
    }

    bool shorts(const Value* v, std::vector<uint16_t>& out) {
        out.clear();
        if (!v) return true;
        if (!v->IsArray()) return false;
        for (const Value& e : v->GetArray()) {
            if (!e.IsInt() || e.GetInt() < 0 || e.GetInt() > 65535) return false;
            out.push_back(static_cast<uint16_t>(e.GetInt()));
        }
        return true;
    }

    // Vertices of a vertex attachment; weighted when they are more than two
    // floats per vertex.
    bool vertices(const Value& o, spVertexAttachment* a, int verticesLength) {
        std::vector<float> raw;
        if (!floats(member(o, "vertices"), raw, 1)) return fail("bad vertices", a->name);
        a->worldVerticesLength = verticesLength;
        if (static_cast<int>(raw.size()) == verticesLength) {
            for (float& f : raw) f *= scale;
            a->vertices = std::move(raw);
            return true;
        }
        int bonesCount = static_cast<int>(data->bones.size());
        for (size_t i = 0; i < raw.size();) {
            // The floats are range-checked before they become ints: a cast of
            // a value out of int's range (or NaN) is undefined.
            const float countF = raw[i++];
            const size_t room = (raw.size() - i) / 4;
            if (!(countF >= 0.0f) || countF > static_cast<float>(room) || countF != std::floor(countF))
                return fail("bad weighted vertices", a->name);
            const int count = static_cast<int>(countF);
            if (i + static_cast<size_t>(count) * 4 > raw.size()) return fail("bad weighted vertices", a->name);
            a->bones.push_back(count);
            for (int b = 0; b < count; ++b, i += 4) {
                if (!(raw[i] >= 0.0f) || !(raw[i] < static_cast<float>(bonesCount)))
                    return fail("bad vertex bone", a->name);
                const int bone = static_cast<int>(raw[i]);
                a->bones.push_back(bone);
                a->vertices.push_back(raw[i + 1] * scale);
                a->vertices.push_back(raw[i + 2] * scale);
                a->vertices.push_back(raw[i + 3]);
            }
        }
        if (static_cast<int>(a->bones.size()) - static_cast<int>(a->vertices.size()) / 3 != verticesLength / 2)
            return fail("bad weighted vertex count", a->name);
        return true;
    }

    struct PendingLink {
        spMeshAttachment* mesh;
        std::string skin, parent;
        int slotIndex;
    };
    std::vector<PendingLink> links;
    std::vector<std::pair<spClippingAttachment*, std::string>> clipEnds;

    spAttachment* attachment(const Value& o, const std::string& skinName, int slotIndex, const std::string& name) {
        const char* attName = str(o, "name", name.c_str());
        const char* path = str(o, "path", attName);
        std::string type = str(o, "type", "region");
        spAttachmentType kind;
        if (type == "region")
            kind = SP_ATTACHMENT_REGION;
        else if (type == "mesh")
            kind = SP_ATTACHMENT_MESH;
        else if (type == "linkedmesh")
            kind = SP_ATTACHMENT_LINKED_MESH;
        else if (type == "boundingbox")
            kind = SP_ATTACHMENT_BOUNDING_BOX;
        else if (type == "path")
            kind = SP_ATTACHMENT_PATH;
        else if (type == "point")
            kind = SP_ATTACHMENT_POINT;
        else if (type == "clipping")
            kind = SP_ATTACHMENT_CLIPPING;
        else
            return fail("unknown attachment type", type), nullptr;
        spAttachmentLoader* loader = attachmentLoader;
        spAttachment* a = loader->vtable->createAttachment(loader, skinName, kind, attName, path);
        if (!a) return fail(loader->error1 + loader->error2), nullptr;
        bool ok = true;
        switch (kind) {
            case SP_ATTACHMENT_REGION: {
                auto* r = static_cast<spRegionAttachment*>(a);
                r->path = path;
                r->x = num(o, "x", 0) * scale;
                r->y = num(o, "y", 0) * scale;
                r->scaleX = num(o, "scaleX", 1);
                r->scaleY = num(o, "scaleY", 1);
                r->rotation = num(o, "rotation", 0);
                r->width = num(o, "width", 32) * scale;
                r->height = num(o, "height", 32) * scale;
                if (const char* c = str(o, "color", nullptr)) ok = color(c, r->color, true) || fail("bad color", name);
                if (ok) spRegionAttachment_updateOffset(r);
                break;
            }
            case SP_ATTACHMENT_MESH:
            case SP_ATTACHMENT_LINKED_MESH: {
                auto* m = static_cast<spMeshAttachment*>(a);
                m->path = path;
                if (const char* c = str(o, "color", nullptr)) ok = color(c, m->color, true) || fail("bad color", name);
                m->width = num(o, "width", 32) * scale;
                m->height = num(o, "height", 32) * scale;
                if (!ok) break;
                if (kind == SP_ATTACHMENT_LINKED_MESH) {
                    m->inheritDeform = boolean(o, "deform", true);
                    links.push_back({m, str(o, "skin", ""), str(o, "parent", ""), slotIndex});
                    break;
                }
                ok = floats(member(o, "uvs"), m->regionUVs, 1) && shorts(member(o, "triangles"), m->triangles) &&
                     shorts(member(o, "edges"), m->edges);
                if (!ok) {
                    fail("bad mesh", name);
                    break;
                }
                if (m->regionUVs.size() % 2 != 0 || m->regionUVs.size() > 2 * 65536) {
                    ok = fail("bad mesh uvs", name);
                    break;
                }
                for (uint16_t t : m->triangles)
                    if (t >= m->regionUVs.size() / 2) ok = false;
                if (!ok || m->triangles.size() % 3 != 0) {
                    ok = fail("bad mesh triangles", name);
                    break;
                }
                ok = vertices(o, m, static_cast<int>(m->regionUVs.size()));
                m->hullLength = integer(o, "hull", 0) * 2;
                if (ok) spMeshAttachment_updateUVs(m);
                break;
            }
            case SP_ATTACHMENT_BOUNDING_BOX:
            case SP_ATTACHMENT_CLIPPING:
            case SP_ATTACHMENT_PATH: {
                auto* v = static_cast<spVertexAttachment*>(a);
                int count = integer(o, "vertexCount", 0);
                if (count < 0 || count > 65536) {
                    ok = fail("bad vertex count", name);
                    break;
                }
                ok = vertices(o, v, count * 2);
                if (ok && kind == SP_ATTACHMENT_CLIPPING) {
                    clipEnds.push_back({static_cast<spClippingAttachment*>(a), str(o, "end", "")});
                } else if (ok && kind == SP_ATTACHMENT_PATH) {
                    auto* p = static_cast<spPathAttachment*>(a);
                    p->closed = boolean(o, "closed", false);
                    p->constantSpeed = boolean(o, "constantSpeed", true);
                    ok = floats(member(o, "lengths"), p->lengths, scale) || fail("bad lengths", name);
                }
                break;
            }
            case SP_ATTACHMENT_POINT: {
                auto* p = static_cast<spPointAttachment*>(a);
                p->x = num(o, "x", 0) * scale;
                p->y = num(o, "y", 0) * scale;
                p->rotation = num(o, "rotation", 0);
                break;
            }
        }
        if (!ok) {
            spAttachment_dispose(a);
            return nullptr;
        }
        if (kind != SP_ATTACHMENT_LINKED_MESH) spAttachmentLoader_configureAttachment(loader, a);
        return a;
    }

    bool curve(const Value& frame, spCurve& c) {
        const Value* v = member(frame, "curve");
        if (!v) return true;
        if (v->IsString()) {
            std::string s = v->GetString();
            if (s == "stepped")
                c.type = SP_CURVE_STEPPED;
            else if (s != "linear")
                return fail("bad curve", s);
            return true;
        }
        if (v->IsArray() && v->Size() == 4) {
            float p[4];
            for (rapidjson::SizeType i = 0; i < 4; ++i) {
                if (!(*v)[i].IsNumber()) return fail("bad curve");
                p[i] = static_cast<float>((*v)[i].GetDouble());
                if (!std::isfinite(p[i])) return fail("bad curve");
            }
            if (p[0] < 0 || p[0] > 1 || p[2] < 0 || p[2] > 1) return fail("bad curve");
            c = {SP_CURVE_BEZIER, p[0], p[1], p[2], p[3]};
            return true;
        }
        return fail("bad curve");
    }

    // Frames of one property: times rise, values read by `read`.
    template <typename Read>
    spTimeline* frames(const Value& list, spTimelineType type, int index, int valuesPerFrame, Read read) {
        if (!list.IsArray()) return fail("bad timeline"), nullptr;
        auto* t = new spTimeline();
        t->type = type;
        t->index = index;
        t->valuesPerFrame = valuesPerFrame;
        float last = -1;
        for (const Value& f : list.GetArray()) {
            float time = num(f, "time", 0);
            spCurve c;
            if (!f.IsObject() || time < last || !curve(f, c) || !read(f, *t)) {
                delete t;
                return error->empty() ? (fail("bad frame"), nullptr) : nullptr;
            }
            last = time;
            t->curves.push_back(c);
        }
        return t;
    }

    bool animation(const std::string& name, const Value& o) {
        auto* anim = new spAnimation();
        anim->name = name;
        data->animations.push_back(anim);
        auto add = [&](spTimeline* t) {
            if (!t) return false;
            anim->timelines.push_back(t);
            int n = t->frameCount();
            if (n > 0)
                anim->duration =
                    std::max(anim->duration, t->frames[static_cast<size_t>(n - 1) * (t->valuesPerFrame + 1)]);
            return true;
        };
        if (const Value* bones = member(o, "bones"); bones && bones->IsObject()) {
            for (auto& b : bones->GetObject()) {
                spBoneData* bone = spSkeletonData_findBone(data, b.name.GetString());
                if (!bone) return fail("animation bone not found", b.name.GetString());
                if (!b.value.IsObject()) return fail("bad bone timelines");
                for (auto& tl : b.value.GetObject()) {
                    std::string kind = tl.name.GetString();
                    if (kind == "rotate") {
                        if (!add(frames(tl.value, SP_TIMELINE_ROTATE, bone->index, 1,
                                        [&](const Value& f, spTimeline& t) {
                                            t.frames.push_back(num(f, "time", 0));
                                            t.frames.push_back(num(f, "angle", 0));
                                            return true;
                                        })))
                            return false;
                    } else if (kind == "translate" || kind == "scale" || kind == "shear") {
                        spTimelineType type = kind == "translate" ? SP_TIMELINE_TRANSLATE
                                              : kind == "scale"   ? SP_TIMELINE_SCALE
                                                                  : SP_TIMELINE_SHEAR;
                        float def = type == SP_TIMELINE_SCALE ? 1.0f : 0.0f;
                        float factor = type == SP_TIMELINE_TRANSLATE ? scale : 1.0f;
                        if (!add(frames(tl.value, type, bone->index, 2, [&](const Value& f, spTimeline& t) {
                                t.frames.push_back(num(f, "time", 0));
                                t.frames.push_back(num(f, "x", def) * factor);
                                t.frames.push_back(num(f, "y", def) * factor);
                                return true;
                            })))
                            return false;
                    } else {
                        return fail("unknown bone timeline", kind);
                    }
                }
            }
        }
        if (const Value* slots = member(o, "slots"); slots && slots->IsObject()) {
            for (auto& s : slots->GetObject()) {
                spSlotData* slot = spSkeletonData_findSlot(data, s.name.GetString());
                if (!slot) return fail("animation slot not found", s.name.GetString());
                if (!s.value.IsObject()) return fail("bad slot timelines");
                for (auto& tl : s.value.GetObject()) {
                    std::string kind = tl.name.GetString();
                    if (kind == "attachment") {
                        if (!add(frames(tl.value, SP_TIMELINE_ATTACHMENT, slot->index, 0,
                                        [&](const Value& f, spTimeline& t) {
                                            t.frames.push_back(num(f, "time", 0));
                                            t.names.push_back(str(f, "name", ""));
                                            return true;
                                        })))
                            return false;
                        anim->timelines.back()->valuesPerFrame = 0;
                    } else if (kind == "color") {
                        if (!add(
                                frames(tl.value, SP_TIMELINE_COLOR, slot->index, 4, [&](const Value& f, spTimeline& t) {
                                    spColor c;
                                    if (!color(str(f, "color", "ffffffff"), c, true)) return fail("bad color");
                                    t.frames.insert(t.frames.end(), {num(f, "time", 0), c.r, c.g, c.b, c.a});
                                    return true;
                                })))
                            return false;
                    } else if (kind == "twoColor") {
                        if (!add(frames(tl.value, SP_TIMELINE_TWOCOLOR, slot->index, 7,
                                        [&](const Value& f, spTimeline& t) {
                                            spColor l, d;
                                            if (!color(str(f, "light", "ffffffff"), l, true) ||
                                                !color(str(f, "dark", "000000"), d, false))
                                                return fail("bad color");
                                            t.frames.insert(t.frames.end(),
                                                            {num(f, "time", 0), l.r, l.g, l.b, l.a, d.r, d.g, d.b});
                                            return true;
                                        })))
                            return false;
                    } else {
                        return fail("unknown slot timeline", kind);
                    }
                }
            }
        }
        if (const Value* events = member(o, "events")) {
            if (!add(frames(*events, SP_TIMELINE_EVENT, 0, 1, [&](const Value& f, spTimeline& t) {
                    spEventData* ed = spSkeletonData_findEvent(data, str(f, "name", ""));
                    if (!ed) return fail("event not found", str(f, "name", ""));
                    auto* e = new spEvent();
                    e->data = ed;
                    e->time = num(f, "time", 0);
                    e->intValue = integer(f, "int", ed->intValue);
                    e->floatValue = num(f, "float", ed->floatValue);
                    e->stringValue = str(f, "string", ed->stringValue.c_str());
                    t.events.push_back(e);
                    t.frames.push_back(e->time);
                    t.frames.push_back(0);
                    return true;
                })))
                return false;
        }
        const Value* drawOrder = member(o, "drawOrder");
        if (!drawOrder) drawOrder = member(o, "draworder");
        if (drawOrder) {
            int slotCount = static_cast<int>(data->slots.size());
            if (!add(frames(*drawOrder, SP_TIMELINE_DRAWORDER, 0, 1, [&](const Value& f, spTimeline& t) {
                    t.frames.push_back(num(f, "time", 0));
                    t.frames.push_back(0);
                    std::vector<int> order;
                    const Value* offsets = member(f, "offsets");
                    if (offsets) {
                        if (!offsets->IsArray()) return fail("bad draw order");
                        // Slots named with an offset move; the rest keep their
                        // relative order in the gaps.
                        order.assign(static_cast<size_t>(slotCount), -1);
                        std::vector<int> unchanged;
                        int original = 0;
                        for (const Value& off : offsets->GetArray()) {
                            spSlotData* sd = spSkeletonData_findSlot(data, str(off, "slot", ""));
                            if (!sd) return fail("draw order slot not found");
                            if (sd->index < original) return fail("bad draw order");
                            while (original != sd->index) unchanged.push_back(original++);
                            int target = original + integer(off, "offset", 0);
                            if (target < 0 || target >= slotCount || order[static_cast<size_t>(target)] != -1)
                                return fail("bad draw order");
                            order[static_cast<size_t>(target)] = original++;
                        }
                        while (original < slotCount) unchanged.push_back(original++);
                        size_t u = unchanged.size();
                        for (int i = slotCount - 1; i >= 0; --i)
                            if (order[static_cast<size_t>(i)] == -1) {
                                if (u == 0) return fail("bad draw order");
                                order[static_cast<size_t>(i)] = unchanged[--u];
                            }
                    }
                    t.drawOrders.push_back(std::move(order));
                    return true;
                })))
                return false;
        }
        return true;
    }

    bool read(const Value& root) {
        if (!root.IsObject()) return fail("not an object");
        if (const Value* sk = member(root, "skeleton")) {
            data->version = str(*sk, "spine", "");
            data->hash = str(*sk, "hash", "");
            data->width = num(*sk, "width", 0);
            data->height = num(*sk, "height", 0);
        }
        const Value* bones = member(root, "bones");
        if (!bones || !bones->IsArray() || bones->Size() == 0) return fail("no bones");
        for (const Value& b : bones->GetArray()) {
            const char* name = str(b, "name", nullptr);
            if (!name || spSkeletonData_findBone(data, name)) return fail("bad bone name");
            spBoneData* parent = nullptr;
            if (const char* p = str(b, "parent", nullptr)) {
                parent = spSkeletonData_findBone(data, p);
                if (!parent) return fail("parent bone not found", p);
            } else if (!data->bones.empty()) {
                return fail("bone without parent", name);
            }
            auto* bd = new spBoneData();
            bd->index = static_cast<int>(data->bones.size());
            bd->name = name;
            bd->parent = parent;
            data->bones.push_back(bd);
            bd->length = num(b, "length", 0) * scale;
            bd->x = num(b, "x", 0) * scale;
            bd->y = num(b, "y", 0) * scale;
            bd->rotation = num(b, "rotation", 0);
            bd->scaleX = num(b, "scaleX", 1);
            bd->scaleY = num(b, "scaleY", 1);
            bd->shearX = num(b, "shearX", 0);
            bd->shearY = num(b, "shearY", 0);
            std::string mode = str(b, "transform", "normal");
            if (mode == "onlyTranslation")
                bd->transformMode = SP_TRANSFORMMODE_ONLYTRANSLATION;
            else if (mode != "normal")
                return fail("unsupported bone transform", mode);
        }
        if (const Value* slots = member(root, "slots")) {
            if (!slots->IsArray()) return fail("bad slots");
            for (const Value& s : slots->GetArray()) {
                const char* name = str(s, "name", nullptr);
                if (!name || spSkeletonData_findSlot(data, name)) return fail("bad slot name");
                spBoneData* bone = spSkeletonData_findBone(data, str(s, "bone", ""));
                if (!bone) return fail("slot bone not found", name);
                auto* sd = new spSlotData();
                sd->index = static_cast<int>(data->slots.size());
                sd->name = name;
                sd->boneData = bone;
                data->slots.push_back(sd);
                if (const char* c = str(s, "color", nullptr))
                    if (!color(c, sd->color, true)) return fail("bad slot color", name);
                if (const char* d = str(s, "dark", nullptr)) {
                    if (!color(d, sd->darkColor, false)) return fail("bad slot dark color", name);
                    sd->hasDarkColor = true;
                }
                sd->attachmentName = str(s, "attachment", "");
                std::string blend = str(s, "blend", "normal");
                if (blend == "normal")
                    sd->blendMode = SP_BLEND_MODE_NORMAL;
                else if (blend == "additive")
                    sd->blendMode = SP_BLEND_MODE_ADDITIVE;
                else if (blend == "multiply")
                    sd->blendMode = SP_BLEND_MODE_MULTIPLY;
                else if (blend == "screen")
                    sd->blendMode = SP_BLEND_MODE_SCREEN;
                else
                    return fail("bad blend", blend);
            }
        }
        if (const Value* skins = member(root, "skins")) {
            if (!skins->IsObject()) return fail("bad skins");
            for (auto& sk : skins->GetObject()) {
                if (!sk.value.IsObject()) return fail("bad skin");
                auto* skin = new spSkin();
                skin->name = sk.name.GetString();
                data->skins.push_back(skin);
                if (skin->name == "default") data->defaultSkin = skin;
                for (auto& slotMap : sk.value.GetObject()) {
                    spSlotData* slot = spSkeletonData_findSlot(data, slotMap.name.GetString());
                    if (!slot) return fail("skin slot not found", slotMap.name.GetString());
                    if (!slotMap.value.IsObject()) return fail("bad skin slot");
                    for (auto& att : slotMap.value.GetObject()) {
                        if (!att.value.IsObject()) return fail("bad attachment");
                        spAttachment* a = attachment(att.value, skin->name, slot->index, att.name.GetString());
                        if (!a) return false;
                        skin->entries.push_back({slot->index, att.name.GetString(), a});
                    }
                }
            }
        }
        for (PendingLink& l : links) {
            spSkin* skin = l.skin.empty() ? data->defaultSkin : spSkeletonData_findSkin(data, l.skin.c_str());
            spAttachment* parent = skin ? spSkin_getAttachment(skin, l.slotIndex, l.parent) : nullptr;
            if (!parent || parent->type != SP_ATTACHMENT_MESH) return fail("linked mesh parent not found", l.parent);
            auto* p = static_cast<spMeshAttachment*>(parent);
            l.mesh->parentMesh = p;
            l.mesh->bones = p->bones;
            l.mesh->vertices = p->vertices;
            l.mesh->worldVerticesLength = p->worldVerticesLength;
            l.mesh->regionUVs = p->regionUVs;
            l.mesh->triangles = p->triangles;
            l.mesh->hullLength = p->hullLength;
            l.mesh->edges = p->edges;
            spMeshAttachment_updateUVs(l.mesh);
            spAttachmentLoader_configureAttachment(attachmentLoader, l.mesh);
        }
        for (auto& [clip, endName] : clipEnds) {
            clip->endSlot = spSkeletonData_findSlot(data, endName.c_str());
            if (!clip->endSlot) return fail("clipping end slot not found", endName);
        }
        if (const Value* events = member(root, "events")) {
            if (!events->IsObject()) return fail("bad events");
            for (auto& e : events->GetObject()) {
                auto* ed = new spEventData();
                ed->name = e.name.GetString();
                data->events.push_back(ed);
                ed->intValue = integer(e.value, "int", 0);
                ed->floatValue = num(e.value, "float", 0);
                ed->stringValue = str(e.value, "string", "");
            }
        }
        if (const Value* anims = member(root, "animations")) {
            if (!anims->IsObject()) return fail("bad animations");
            for (auto& a : anims->GetObject())
                if (!animation(a.name.GetString(), a.value)) return false;
        }
        return true;
    }
};

}  // namespace spine_json

spSkeletonJson* spSkeletonJson_create(spAttachmentLoader* loader) {
    auto* j = new spSkeletonJson();
    j->attachmentLoader = loader;
    return j;
}

void spSkeletonJson_dispose(spSkeletonJson* self) { delete self; }

spSkeletonData* spReadSkeletonDocument(const rapidjson::Value& root, spAttachmentLoader* loader, float scale,
                                       std::string& error) {
    error.clear();
    auto* data = new spSkeletonData();
    spine_json::Reader r{loader, &error, data, std::isfinite(scale) ? scale : 1.0f, {}, {}};
    if (!r.read(root)) {
        if (error.empty()) error = "bad skeleton";
        cairn::log("Spine: cannot read skeleton: %s", error.c_str());
        spSkeletonData_dispose(data);
        return nullptr;
    }
    return data;
}

spSkeletonData* spSkeletonJson_readSkeletonData(spSkeletonJson* self, const char* json, int length) {
    if (!self || !json || length < 0 || !self->attachmentLoader) return nullptr;
    self->error.clear();
    cairn::JsonDocument doc;
    doc.Parse(json, static_cast<size_t>(length));
    if (doc.HasParseError()) {
        self->error = "invalid JSON";
        cairn::log("Spine: cannot read skeleton: %s", self->error.c_str());
        return nullptr;
    }
    return spReadSkeletonDocument(doc, self->attachmentLoader, self->scale, self->error);
}

spSkeletonData* spSkeletonJson_readSkeletonDataFile(spSkeletonJson* self, const char* path) {
    if (!self || !path) return nullptr;
    int length = 0;
    char* text = _spUtil_readFile(path, &length);
    if (!text) {
        self->error = std::string("cannot read ") + path;
        cairn::log("Spine: cannot read skeleton file %s", path);
        return nullptr;
    }
    spSkeletonData* data = spSkeletonJson_readSkeletonData(self, text, length);
    std::free(text);
    return data;
}

// ---------------------------------------------------------------- data

void spSkeletonData_dispose(spSkeletonData* self) {
    if (!self) return;
    for (spSkin* s : self->skins) {
        for (auto& e : s->entries) spAttachment_dispose(e.attachment);
        delete s;
    }
    for (spAnimation* a : self->animations) spAnimation_dispose(a);
    for (spEventData* e : self->events) delete e;
    for (spSlotData* s : self->slots) delete s;
    for (spBoneData* b : self->bones) delete b;
    delete self;
}

template <typename T>
static T* spineJsonFindByName(const std::vector<T*>& list, const char* name) {
    if (!name) return nullptr;
    for (T* item : list)
        if (item->name == name) return item;
    return nullptr;
}

spBoneData* spSkeletonData_findBone(const spSkeletonData* self, const char* name) {
    return spineJsonFindByName(self->bones, name);
}
spSlotData* spSkeletonData_findSlot(const spSkeletonData* self, const char* name) {
    return spineJsonFindByName(self->slots, name);
}
spSkin* spSkeletonData_findSkin(const spSkeletonData* self, const char* name) {
    return spineJsonFindByName(self->skins, name);
}
spEventData* spSkeletonData_findEvent(const spSkeletonData* self, const char* name) {
    return spineJsonFindByName(self->events, name);
}
spAnimation* spSkeletonData_findAnimation(const spSkeletonData* self, const char* name) {
    return self ? spineJsonFindByName(self->animations, name) : nullptr;
}

spAttachment* spSkin_getAttachment(const spSkin* self, int slotIndex, const std::string& name) {
    if (!self) return nullptr;
    for (const auto& e : self->entries)
        if (e.slotIndex == slotIndex && e.name == name) return e.attachment;
    return nullptr;
}

// ---------------------------------------------------------------- loaders

void spAttachmentLoader_dispose(spAttachmentLoader* self) {
    if (self && self->vtable) self->vtable->dispose(self);
}

void spAttachmentLoader_configureAttachment(spAttachmentLoader* self, spAttachment* attachment) {
    if (self && self->vtable->configureAttachment) self->vtable->configureAttachment(self, attachment);
}

void spAttachmentLoader_disposeAttachment(spAttachmentLoader* self, spAttachment* attachment) {
    if (self && self->vtable->disposeAttachment) self->vtable->disposeAttachment(self, attachment);
}

void spAttachment_dispose(spAttachment* self) {
    if (!self) return;
    spAttachmentLoader_disposeAttachment(self->attachmentLoader, self);
    delete self;
}

namespace spine_json {

void atlasLoaderDispose(spAttachmentLoader* self) { delete static_cast<spAtlasAttachmentLoader*>(self); }

spAttachment* atlasLoaderCreate(spAttachmentLoader* base, const std::string&, spAttachmentType type,
                                const std::string& name, const std::string& path) {
    auto* self = static_cast<spAtlasAttachmentLoader*>(base);
    switch (type) {
        case SP_ATTACHMENT_REGION: {
            spAtlasRegion* region = spAtlas_findRegion(self->atlas, path.c_str());
            if (!region) {
                self->error1 = "region not found: ";
                self->error2 = path;
                return nullptr;
            }
            auto* a = new spRegionAttachment();
            a->name = name;
            a->type = type;
            a->rendererObject = region;
            spRegionAttachment_setUVs(a, region->u, region->v, region->u2, region->v2, region->rotate);
            a->regionOffsetX = region->offsetX;
            a->regionOffsetY = region->offsetY;
            a->regionWidth = region->width;
            a->regionHeight = region->height;
            a->regionOriginalWidth = region->originalWidth;
            a->regionOriginalHeight = region->originalHeight;
            return a;
        }
        case SP_ATTACHMENT_MESH:
        case SP_ATTACHMENT_LINKED_MESH: {
            spAtlasRegion* region = spAtlas_findRegion(self->atlas, path.c_str());
            if (!region) {
                self->error1 = "region not found: ";
                self->error2 = path;
                return nullptr;
            }
            auto* a = new spMeshAttachment();
            a->name = name;
            a->type = type;
            a->rendererObject = region;
            a->regionU = region->u;
            a->regionV = region->v;
            a->regionU2 = region->u2;
            a->regionV2 = region->v2;
            a->regionRotate = region->rotate;
            a->regionOffsetX = region->offsetX;
            a->regionOffsetY = region->offsetY;
            a->regionWidth = region->width;
            a->regionHeight = region->height;
            a->regionOriginalWidth = region->originalWidth;
            a->regionOriginalHeight = region->originalHeight;
            return a;
        }
        case SP_ATTACHMENT_BOUNDING_BOX: {
            auto* a = new spBoundingBoxAttachment();
            a->name = name;
            a->type = type;
            return a;
        }
        case SP_ATTACHMENT_PATH: {
            auto* a = new spPathAttachment();
            a->name = name;
            a->type = type;
            return a;
        }
        case SP_ATTACHMENT_POINT: {
            auto* a = new spPointAttachment();
            a->name = name;
            a->type = type;
            return a;
        }
        case SP_ATTACHMENT_CLIPPING: {
            auto* a = new spClippingAttachment();
            a->name = name;
            a->type = type;
            return a;
        }
    }
    return nullptr;
}

const spAttachmentLoader::Vtable atlasLoaderVtable = {atlasLoaderDispose, atlasLoaderCreate, nullptr, nullptr};

}  // namespace spine_json

spAtlasAttachmentLoader* spAtlasAttachmentLoader_create(spAtlas* atlas) {
    auto* l = new spAtlasAttachmentLoader();
    l->atlas = atlas;
    l->vtable = &spine_json::atlasLoaderVtable;
    return l;
}
