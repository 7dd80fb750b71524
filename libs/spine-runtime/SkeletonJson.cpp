// The JSON skeleton reader, the attachment loaders and the data lookups.
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "SkeletonDocument.h"
#include "Spine.h"
#include "Timelines.h"
#include "base/JsonDocument.h"
#include "base/JsonParse.h"
#include "base/Log.h"

namespace spine_json {

using Value = rapidjson::Value;

// Finds the key by hand and falls back to def when the object, the key or a numeric value is
// missing, so a wrongly typed number reads as absent rather than failing the file.
float num(const Value& o, const char* key, float def) {
    if (!o.IsObject()) return def;
    auto it = o.FindMember(key);
    if (it == o.MemberEnd() || !it->value.IsNumber()) return def;
    double v = it->value.GetDouble();
    // The bound is far below the largest float (about 3.4e38), so the cast cannot overflow and a
    // later multiplication by an ordinary scale stays finite. A value of 1e40 therefore gives def.
    if (!std::isfinite(v) || std::fabs(v) > 1e30) return def;
    return static_cast<float>(v);
}

// IsInt accepts only integer literals that fit an int. A file that writes "order": 2.0 holds a
// double for rapidjson, so that key gives def, not 2.
int integer(const Value& o, const char* key, int def) {
    if (!o.IsObject()) return def;
    auto it = o.FindMember(key);
    if (it == o.MemberEnd() || !it->value.IsInt()) return def;
    return it->value.GetInt();
}

// Only JSON true and false count; 0, 1 or "true" give def.
bool boolean(const Value& o, const char* key, bool def) {
    if (!o.IsObject()) return def;
    auto it = o.FindMember(key);
    if (it == o.MemberEnd() || !it->value.IsBool()) return def;
    return it->value.GetBool();
}

// The result points into the parsed document (or is def itself), so it must be copied before the
// document goes away. Callers pass a null def where they need to tell an absent key from a present
// one.
const char* str(const Value& o, const char* key, const char* def) {
    if (!o.IsObject()) return def;
    auto it = o.FindMember(key);
    if (it == o.MemberEnd() || !it->value.IsString()) return def;
    return it->value.GetString();
}

// Returns the value whatever its type, a JSON null included, so each caller has to check the type
// itself. Null means only that the key is absent or that o is not an object.
const Value* member(const Value& o, const char* key) {
    if (!o.IsObject()) return nullptr;
    auto it = o.FindMember(key);
    return it == o.MemberEnd() ? nullptr : &it->value;
}

// Reads exactly two characters, so the caller must have checked the length. "8f" goes 8, then 8 <<
// 4 | 15 = 143. The result is 0 to 255, which leaves -1 free to mean a character that is not a hex
// digit.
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
    // withAlpha fixes the one accepted length: a colour with alpha must have all eight digits, and
    // one without must have six. This check is also what keeps hexByte inside the string.
    if (n != (withAlpha ? 8u : 6u)) return false;
    // Alpha starts at 1 and keeps that value for the six-digit form, where the loop fills only
    // three channels. "ff8000" becomes 1, 0.502, 0, 1.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < n / 2; ++i) {
        int b = hexByte(s + i * 2);
        if (b < 0) return false;
        c[i] = b / 255.0f;
    }
    // out is written only after every digit has passed, so a failed call leaves the caller's
    // colour as it was.
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// Holds the state of one pass over one document. read() walks the sections and appends to data as
// it goes; the first problem fills *error and returns false up the call chain. Objects already
// appended stay in data, so whoever started the pass frees the half-built result through
// spSkeletonData_dispose.
struct Reader {
    spAttachmentLoader* attachmentLoader = nullptr;
    // Must be empty when the pass starts: frames() looks at it to see whether a nested check has
    // already left a more precise message.
    std::string* error = nullptr;
    spSkeletonData* data = nullptr;
    // Multiplies lengths and positions only. Angles, scale factors, mixes and percentages are
    // stored as the file gives them.
    float scale = 1.0f;

    // Names are looked up through maps that follow the lists as they grow
    // (the first of equal names wins, as the public finds answer): a linear
    // find per reference made a file of many bones quadratic.
    template <typename T>
    struct ByName {
        std::unordered_map<std::string, int> first;
        // The number of list items already in the map. It only moves forward, so the list may grow
        // but must not be reordered or shortened, and an item needs its final name before the next
        // lookup.
        size_t indexed = 0;
        int find(const std::vector<T*>& list, const char* name) {
            if (!name) return -1;
            // Catches up with items appended since the last call: with ten bones indexed and an
            // eleventh added, only that one is inserted. emplace does nothing for a name already
            // present, which is what makes the first of equal names win.
            for (; indexed < list.size(); ++indexed) first.emplace(list[indexed]->name, static_cast<int>(indexed));
            auto it = first.find(name);
            return it == first.end() ? -1 : it->second;
        }
        // Turns the index into a pointer. Callers that store list positions, such as the
        // constraint timelines, use find() directly.
        T* get(const std::vector<T*>& list, const char* name) {
            const int i = find(list, name);
            return i < 0 ? nullptr : list[static_cast<size_t>(i)];
        }
    };
    ByName<spBoneData> boneByName;
    ByName<spSlotData> slotByName;
    ByName<spSkin> skinByName;
    ByName<spEventData> eventByName;
    ByName<spIkConstraintData> ikByName;
    ByName<spTransformConstraintData> transformByName;
    ByName<spPathConstraintData> pathByName;
    spBoneData* findBone(const char* name) { return boneByName.get(data->bones, name); }
    spSlotData* findSlot(const char* name) { return slotByName.get(data->slots, name); }
    spSkin* findSkin(const char* name) { return skinByName.get(data->skins, name); }
    spEventData* findEvent(const char* name) { return eventByName.get(data->events, name); }

    // A skin's attachments by slot index and name, the same way.
    struct SkinEntries {
        std::unordered_map<std::string, spAttachment*> first;
        size_t indexed = 0;
    };
    std::unordered_map<const spSkin*, SkinEntries> attachmentsBySkin;
    // The number ends at the first colon, so two different pairs cannot share a key even if a name
    // has colons or digits: slot 1 with "2:a" gives "1:2:a", slot 12 with "a" gives "12:a".
    static std::string attachmentKey(int slotIndex, const std::string& name) {
        return std::to_string(slotIndex) + ':' + name;
    }
    // Looks in the given skin only, with no fallback to the default skin. The index is created on
    // the first request for a skin and then extended by the entries added since.
    spAttachment* attachmentOf(const spSkin* skin, int slotIndex, const std::string& name) {
        if (!skin) return nullptr;
        SkinEntries& index = attachmentsBySkin[skin];
        for (; index.indexed < skin->entries.size(); ++index.indexed) {
            const spSkin::Entry& e = skin->entries[index.indexed];
            index.first.emplace(attachmentKey(e.slotIndex, e.name), e.attachment);
        }
        auto it = index.first.find(attachmentKey(slotIndex, name));
        return it == index.first.end() ? nullptr : it->second;
    }

    // Always returns false, so a check can end with return fail(...). Functions that return a
    // pointer write fail(...), nullptr instead. A later call replaces the earlier message.
    bool fail(const std::string& what, const std::string& name = "") {
        *error = name.empty() ? what : what + ": " + name;
        return false;
    }

    // An absent array counts as success with an empty result, so callers that need values must
    // check the size. On failure out may hold the elements read so far and must not be used.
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
        // The range is checked before the narrowing cast, because 65536 would otherwise wrap to 0
        // and point at a wrong but valid vertex.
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
        // Read with factor 1, because the array may be plain coordinates or a mix of counts, bone
        // indices, coordinates and weights. Which of the two it is shows only in its length, and
        // counts, indices and weights must not be scaled.
        if (!floats(member(o, "vertices"), raw, 1)) return fail("bad vertices", a->name);
        // verticesLength counts floats, two per vertex, not vertices.
        a->worldVerticesLength = verticesLength;
        // Exactly two floats per vertex means plain x, y pairs. The bones list then stays empty,
        // and deformFrames() uses that to tell the two layouts apart.
        if (static_cast<int>(raw.size()) == verticesLength) {
            for (float& f : raw) f *= scale;
            a->vertices = std::move(raw);
            return true;
        }
        // The bone count used for the range check, so the bones section must have been read in
        // full before any attachment.
        int bonesCount = static_cast<int>(data->bones.size());
        for (size_t i = 0; i < raw.size();) {
            // The floats are range-checked before they become ints: a cast of
            // a value out of int's range (or NaN) is undefined.
            const float countF = raw[i++];
            // How many whole influences can still follow, at four floats each (bone, x, y,
            // weight). With 9 floats left before the count, 8 remain after it and room is 2.
            const size_t room = (raw.size() - i) / 4;
            // Written as a negated >= so that a NaN, for which every comparison is false, is
            // refused too. The floor test refuses fractions such as 1.5.
            if (!(countF >= 0.0f) || countF > static_cast<float>(room) || countF != std::floor(countF))
                return fail("bad weighted vertices", a->name);
            const int count = static_cast<int>(countF);
            if (i + static_cast<size_t>(count) * 4 > raw.size()) return fail("bad weighted vertices", a->name);
            // Splits the mixed array in two: bones gets the count and then the indices, vertices
            // gets x, y, weight triples. At scale 2 the input 2, 0, 5, 1, 0.5, 3, 4, 2, 0.5 gives
            // bones 2, 0, 3 and vertices 10, 2, 0.5, 8, 4, 0.5.
            a->bones.push_back(count);
            for (int b = 0; b < count; ++b, i += 4) {
                // The index must name an existing entry of data->bones; the negated tests refuse
                // NaN here as well.
                if (!(raw[i] >= 0.0f) || !(raw[i] < static_cast<float>(bonesCount)))
                    return fail("bad vertex bone", a->name);
                const int bone = static_cast<int>(raw[i]);
                a->bones.push_back(bone);
                a->vertices.push_back(raw[i + 1] * scale);
                a->vertices.push_back(raw[i + 2] * scale);
                a->vertices.push_back(raw[i + 3]);
            }
        }
        // bones holds one count per vertex plus one index per influence, and vertices holds three
        // floats per influence, so the difference is the number of vertices. Three vertices with
        // two bones each give 9 - 18 / 3 = 3, which must equal verticesLength / 2 = 6 / 2.
        if (static_cast<int>(a->bones.size()) - static_cast<int>(a->vertices.size()) / 3 != verticesLength / 2)
            return fail("bad weighted vertex count", a->name);
        return true;
    }

    // A linked mesh takes its geometry from a parent that may stand later in the file or in a
    // later skin. The names are kept here until read() has loaded all the skins. The mesh pointer
    // is borrowed; the skin entry owns the mesh.
    struct PendingLink {
        spMeshAttachment* mesh;
        std::string skin, parent;
        int slotIndex;
    };
    std::vector<PendingLink> links;
    // Clipping attachments with the name of their end slot, filled in by read() after the skins.
    // These pointers are borrowed as well.
    std::vector<std::pair<spClippingAttachment*, std::string>> clipEnds;

    // Builds one attachment and returns it to the caller, who then owns it, or returns null with
    // the error set. name is the key in the skin's map; the caller files the entry under that key
    // even if the object carries a different "name".
    spAttachment* attachment(const Value& o, const std::string& skinName, int slotIndex, const std::string& name) {
        // The defaults form a chain: path falls back to the attachment's name, and that falls back
        // to the map key. Key "head" with "name": "head-a" and no path asks the loader for path
        // "head-a".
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
        // The loader picks the object to create. A null result is a failure, and its reason is the
        // two halves error1 and error2 put together.
        spAttachment* a = loader->vtable->createAttachment(loader, skinName, kind, attName, path);
        if (!a) return fail(loader->error1 + loader->error2), nullptr;
        bool ok = true;
        // The casts in the cases rely on the loader having made the class that belongs to kind. A
        // loader that returns another class for a kind breaks them.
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
                // An absent colour keeps the attachment's default. When color() fails, fail() runs
                // for its message and its false becomes ok, so the object is released below.
                if (const char* c = str(o, "color", nullptr)) ok = color(c, r->color, true) || fail("bad color", name);
                // Called last, after the position, scale, rotation and size have been set, and
                // skipped for an attachment that is about to be dropped.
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
                    // Only the link is recorded. UVs, triangles and vertices in the object are not
                    // read, since read() copies the parent's over.
                    links.push_back({m, str(o, "skin", ""), str(o, "parent", ""), slotIndex});
                    break;
                }
                // Three arrays with one verdict: the chain stops at the first bad one. Absent
                // arrays pass as empty ones. The factor for the UVs is 1 because they are texture
                // coordinates, not lengths.
                ok = floats(member(o, "uvs"), m->regionUVs, 1) && shorts(member(o, "triangles"), m->triangles) &&
                     shorts(member(o, "edges"), m->edges);
                if (!ok) {
                    fail("bad mesh", name);
                    break;
                }
                // UVs come in pairs, and triangles index vertices with 16 bits, so 65536 vertices
                // are the most they can address.
                if (m->regionUVs.size() % 2 != 0 || m->regionUVs.size() > 2 * 65536) {
                    ok = fail("bad mesh uvs", name);
                    break;
                }
                // Each index must be below the number of vertices: with 8 UV floats there are 4
                // vertices, and index 4 is refused.
                for (uint16_t t : m->triangles)
                    if (t >= m->regionUVs.size() / 2) ok = false;
                if (!ok || m->triangles.size() % 3 != 0) {
                    ok = fail("bad mesh triangles", name);
                    break;
                }
                // A mesh has one UV pair and one position per vertex, so the number of UV floats
                // is also the number of world floats expected.
                ok = vertices(o, m, static_cast<int>(m->regionUVs.size()));
                // The file counts hull vertices, the field counts floats, so 4 becomes 8. Clamping
                // before the doubling keeps a huge number from overflowing the int.
                m->hullLength = std::clamp(integer(o, "hull", 0), 0, 65536) * 2;
                // Needs regionUVs from above and the atlas region fields that the loader put on
                // the mesh at creation.
                if (ok) spMeshAttachment_updateUVs(m);
                break;
            }
            case SP_ATTACHMENT_BOUNDING_BOX:
            case SP_ATTACHMENT_CLIPPING:
            case SP_ATTACHMENT_PATH: {
                auto* v = static_cast<spVertexAttachment*>(a);
                int count = integer(o, "vertexCount", 0);
                // Bounded before it is doubled below, so count * 2 stays far inside int. A missing
                // count is 0, which passes only together with an absent or empty vertices array.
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
                    // Path lengths are distances, so they take the scale like the vertices do. An
                    // absent array leaves the list empty.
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
        // The attachment is not in a skin yet, so nothing else would free it. links and clipEnds
        // do not point at it either, as both are filled only after the checks for their kind have
        // passed.
        if (!ok) {
            spAttachment_dispose(a);
            return nullptr;
        }
        // A linked mesh has no geometry at this point. read() calls the configure hook for it
        // after copying the parent's.
        if (kind != SP_ATTACHMENT_LINKED_MESH) spAttachmentLoader_configureAttachment(loader, a);
        return a;
    }

    // Leaves c at its default both for an absent curve and for "linear", so the two mean the same.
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
            // p[0] and p[2] are the time coordinates of the two control points. Keeping them
            // within 0 to 1 gives each moment one value; p[1] and p[3] are free, so a curve may
            // overshoot, as with 0.3, -0.5, 0.7, 1.5.
            if (p[0] < 0 || p[0] > 1 || p[2] < 0 || p[2] > 1) return fail("bad curve");
            c = {SP_CURVE_BEZIER, p[0], p[1], p[2], p[3]};
            return true;
        }
        return fail("bad curve");
    }

    // Frames of one property: times rise, values read by `read`.
    template <typename Read>
    spTimeline* frames(const Value& list, spTimelineType type, int index, int valuesPerFrame, Read read) {
        // The comma expression sets the error and then yields null, as fail() itself returns a
        // bool.
        if (!list.IsArray()) return fail("bad timeline"), nullptr;
        auto* t = new spTimeline();
        t->type = type;
        t->index = index;
        t->valuesPerFrame = valuesPerFrame;
        float last = -1;
        for (const Value& f : list.GetArray()) {
            float time = num(f, "time", 0);
            spCurve c;
            // The order matters: curve() and read() run only on objects whose time is not below
            // the previous one. Equal times pass, so 0, 0.5, 0.5, 1 is accepted and 0, 0.5, 0.4 is
            // refused. read must append exactly one frame.
            if (!f.IsObject() || time < last || !curve(f, c) || !read(f, *t)) {
                delete t;
                // curve() or read may have set a precise message; the generic one is used only
                // when neither did.
                return error->empty() ? (fail("bad frame"), nullptr) : nullptr;
            }
            last = time;
            // One curve per frame, pushed after read has added the values, so curves and frames
            // stay parallel.
            t->curves.push_back(c);
        }
        // The caller owns the timeline until add() in animation() puts it into the animation.
        return t;
    }

    // Constraint bones by name; the constraint kind and name go into the
    // error so a user can find it in the file.
    bool constraintBones(const Value& c, const std::string& where, std::vector<spBoneData*>& out) {
        const Value* bones = member(c, "bones");
        if (!bones || !bones->IsArray() || bones->Size() == 0) return fail(where + ": no bones");
        // The bones are stored in file order, which matters for ik, where the second has to be the
        // child of the first. A name that is not a string fails like an unknown one.
        for (const Value& b : bones->GetArray()) {
            spBoneData* bone = b.IsString() ? findBone(b.GetString()) : nullptr;
            if (!bone) return fail(where + ": bone not found", b.IsString() ? b.GetString() : "");
            out.push_back(bone);
        }
        return true;
    }

    // Runs after the bones and slots, whose names it resolves, and before the animations, which
    // look up constraints by name.
    bool constraints(const Value& root) {
        if (const Value* list = member(root, "ik")) {
            if (!list->IsArray()) return fail("bad ik");
            for (const Value& c : list->GetArray()) {
                auto* d = new spIkConstraintData();
                // Put into data before its fields are checked, here and in the two loops below, so
                // that a failure further on leaves it where spSkeletonData_dispose will free it.
                data->ikConstraints.push_back(d);
                d->name = str(c, "name", "");
                const std::string where = "ik: " + d->name;
                d->order = integer(c, "order", 0);
                if (!constraintBones(c, where, d->bones)) return false;
                if (d->bones.size() > 2) return fail(where + ": more than two bones");
                // Compares the parent pointer: for bones "upper", "lower" the parent of lower must
                // be upper itself. A grandchild is refused.
                if (d->bones.size() == 2 && d->bones[1]->parent != d->bones[0])
                    return fail(where + ": the second bone is not the first one's child");
                d->target = findBone(str(c, "target", ""));
                if (!d->target) return fail(where + ": target bone not found", str(c, "target", ""));
                d->mix = num(c, "mix", 1);
                // The flag becomes a sign, 1 or -1. The ik timeline in animation() stores its bend
                // keys with the same two values.
                d->bendDirection = boolean(c, "bendPositive", true) ? 1 : -1;
                d->compress = boolean(c, "compress", false);
                d->stretch = boolean(c, "stretch", false);
                d->uniform = boolean(c, "uniform", false);
            }
        }
        if (const Value* list = member(root, "transform")) {
            if (!list->IsArray()) return fail("bad transform");
            for (const Value& c : list->GetArray()) {
                auto* d = new spTransformConstraintData();
                data->transformConstraints.push_back(d);
                d->name = str(c, "name", "");
                const std::string where = "transform: " + d->name;
                d->order = integer(c, "order", 0);
                if (!constraintBones(c, where, d->bones)) return false;
                d->target = findBone(str(c, "target", ""));
                if (!d->target) return fail(where + ": target bone not found", str(c, "target", ""));
                d->local = boolean(c, "local", false);
                d->relative = boolean(c, "relative", false);
                // These are amounts to add, so the scale offsets default to 0 and not to 1. Only x
                // and y are lengths and take the skeleton scale.
                d->offsetRotation = num(c, "rotation", 0);
                d->offsetX = num(c, "x", 0) * scale;
                d->offsetY = num(c, "y", 0) * scale;
                d->offsetScaleX = num(c, "scaleX", 0);
                d->offsetScaleY = num(c, "scaleY", 0);
                d->offsetShearY = num(c, "shearY", 0);
                d->rotateMix = num(c, "rotateMix", 1);
                d->translateMix = num(c, "translateMix", 1);
                d->scaleMix = num(c, "scaleMix", 1);
                d->shearMix = num(c, "shearMix", 1);
            }
        }
        if (const Value* list = member(root, "path")) {
            if (!list->IsArray()) return fail("bad path");
            for (const Value& c : list->GetArray()) {
                auto* d = new spPathConstraintData();
                data->pathConstraints.push_back(d);
                d->name = str(c, "name", "");
                const std::string where = "path: " + d->name;
                d->order = integer(c, "order", 0);
                if (!constraintBones(c, where, d->bones)) return false;
                // The target here is a slot, where ik and transform constraints name a bone.
                d->target = findSlot(str(c, "target", ""));
                if (!d->target) return fail(where + ": target slot not found", str(c, "target", ""));
                // An absent mode takes its default, but an unknown word fails the file rather than
                // being read as the default.
                const std::string pm = str(c, "positionMode", "percent"), sm = str(c, "spacingMode", "length"),
                                  rm = str(c, "rotateMode", "tangent");
                if (pm == "fixed")
                    d->positionMode = SP_POSITION_MODE_FIXED;
                else if (pm == "percent")
                    d->positionMode = SP_POSITION_MODE_PERCENT;
                else
                    return fail(where + ": unknown position mode", pm);
                if (sm == "length")
                    d->spacingMode = SP_SPACING_MODE_LENGTH;
                else if (sm == "fixed")
                    d->spacingMode = SP_SPACING_MODE_FIXED;
                else if (sm == "percent")
                    d->spacingMode = SP_SPACING_MODE_PERCENT;
                else
                    return fail(where + ": unknown spacing mode", sm);
                if (rm == "tangent")
                    d->rotateMode = SP_ROTATE_MODE_TANGENT;
                else if (rm == "chain")
                    d->rotateMode = SP_ROTATE_MODE_CHAIN;
                else if (rm == "chainScale")
                    d->rotateMode = SP_ROTATE_MODE_CHAIN_SCALE;
                else
                    return fail(where + ": unknown rotate mode", rm);
                d->offsetRotation = num(c, "rotation", 0);
                d->position = num(c, "position", 0);
                // A fixed position is a distance and must follow the skeleton scale; a percentage
                // must not. At scale 0.5 a fixed 100 becomes 50, while a percent 0.25 stays 0.25.
                if (d->positionMode == SP_POSITION_MODE_FIXED) d->position *= scale;
                d->spacing = num(c, "spacing", 0);
                // Length and fixed spacing are both distances, so only percent is left alone. The
                // path timelines in animation() repeat these two conditions, and they have to
                // change together.
                if (d->spacingMode != SP_SPACING_MODE_PERCENT) d->spacing *= scale;
                d->rotateMix = num(c, "rotateMix", 1);
                d->translateMix = num(c, "translateMix", 1);
            }
        }
        return true;
    }

    // Reads one animation. It refers to slots, bones, constraints, skins and events by name, so
    // all of those must be loaded and linked before this runs.
    bool animation(const std::string& name, const Value& o) {
        auto* anim = new spAnimation();
        anim->name = name;
        // data owns the animation from here, so a failure in any section below needs no cleanup of
        // its own.
        data->animations.push_back(anim);
        const std::string where = "animations: " + name;
        if (!o.IsObject()) return fail(where + ": not an object");
        // Keys of a later format would be lost without a word: refuse them.
        static const char* const sections[] = {"slots",  "bones",     "ik",        "transform", "paths",
                                               "deform", "drawOrder", "draworder", "events"};
        // Each key of the object is checked against the list, so a new section needs its name
        // added there as well as code to read it.
        for (auto& m : o.GetObject()) {
            bool known = false;
            for (const char* k : sections) known = known || std::strcmp(m.name.GetString(), k) == 0;
            if (!known) return fail(where + ": unknown timelines", m.name.GetString());
        }
        // Takes ownership of the timeline and lengthens the animation if needed. A null timeline
        // passes the failure of frames() on, so callers can wrap the call directly.
        auto add = [&](spTimeline* t) {
            if (!t) return false;
            anim->timelines.push_back(t);
            int n = t->frameCount();
            // frames is one flat array with the time first in each frame, so a frame takes
            // valuesPerFrame + 1 floats. For three colour frames with 4 values the last time is at
            // index 2 * 5 = 10. An empty timeline leaves the duration alone.
            if (n > 0)
                anim->duration =
                    std::max(anim->duration, t->frames[static_cast<size_t>(n - 1) * (t->valuesPerFrame + 1)]);
            return true;
        };
        // Frames of plain numbers: the keys and their defaults, each scaled.
        struct Key {
            const char* name;
            float def, factor;
        };
        // The length of the key list becomes valuesPerFrame, so values and stride cannot drift
        // apart. A translate frame with time 0.5 and x 10 at scale 2 is stored as 0.5, 20, 0. The
        // defaults are multiplied by the factor too.
        auto numbers = [&](const Value& list, spTimelineType type, int index, std::initializer_list<Key> keys) {
            return frames(list, type, index, static_cast<int>(keys.size()), [&](const Value& f, spTimeline& t) {
                t.frames.push_back(num(f, "time", 0));
                for (const Key& k : keys) t.frames.push_back(num(f, k.name, k.def) * k.factor);
                return true;
            });
        };
        if (const Value* slots = member(o, "slots")) {
            if (!slots->IsObject()) return fail(where + ": bad slots");
            for (auto& sm : slots->GetObject()) {
                spSlotData* slot = findSlot(sm.name.GetString());
                if (!slot) return fail(where + ": slot not found", sm.name.GetString());
                if (!sm.value.IsObject()) return fail(where + ": bad slot timelines", sm.name.GetString());
                for (auto& tl : sm.value.GetObject()) {
                    std::string kind = tl.name.GetString();
                    if (kind == "attachment") {
                        if (!add(frames(tl.value, SP_TIMELINE_ATTACHMENT, slot->index, 0,
                                        [&](const Value& f, spTimeline& t) {
                                            // Only the time goes into frames, hence 0 values per
                                            // frame; the names sit in a parallel list. A missing
                                            // or null name is stored as an empty string.
                                            t.frames.push_back(num(f, "time", 0));
                                            t.names.push_back(str(f, "name", ""));
                                            return true;
                                        })))
                            return false;
                    } else if (kind == "color") {
                        if (!add(
                                frames(tl.value, SP_TIMELINE_COLOR, slot->index, 4, [&](const Value& f, spTimeline& t) {
                                    spColor c;
                                    // An absent colour is opaque white, while one that is present
                                    // but malformed fails the animation.
                                    if (!color(str(f, "color", "ffffffff"), c, true))
                                        return fail(where + ": bad color");
                                    t.frames.insert(t.frames.end(), {num(f, "time", 0), c.r, c.g, c.b, c.a});
                                    return true;
                                })))
                            return false;
                    } else if (kind == "twoColor") {
                        if (!add(frames(tl.value, SP_TIMELINE_TWOCOLOR, slot->index, 7,
                                        [&](const Value& f, spTimeline& t) {
                                            spColor l, d;
                                            // The light colour needs eight digits and the dark one
                                            // six, as the dark colour has no alpha. That makes the
                                            // 7 values: four for light, three for dark.
                                            if (!color(str(f, "light", "ffffffff"), l, true) ||
                                                !color(str(f, "dark", "000000"), d, false))
                                                return fail(where + ": bad color");
                                            t.frames.insert(t.frames.end(),
                                                            {num(f, "time", 0), l.r, l.g, l.b, l.a, d.r, d.g, d.b});
                                            return true;
                                        })))
                            return false;
                    } else {
                        return fail(where + ": slot " + slot->name + ": unknown timeline", kind);
                    }
                }
            }
        }
        if (const Value* bones = member(o, "bones")) {
            if (!bones->IsObject()) return fail(where + ": bad bones");
            for (auto& b : bones->GetObject()) {
                spBoneData* bone = findBone(b.name.GetString());
                if (!bone) return fail(where + ": bone not found", b.name.GetString());
                if (!b.value.IsObject()) return fail(where + ": bad bone timelines", b.name.GetString());
                for (auto& tl : b.value.GetObject()) {
                    std::string kind = tl.name.GetString();
                    // Scale keys default to 1 and the other kinds to 0, the values that change
                    // nothing. Only translate takes the skeleton scale, since the rest are angles
                    // or factors.
                    spTimeline* t = nullptr;
                    if (kind == "rotate")
                        t = numbers(tl.value, SP_TIMELINE_ROTATE, bone->index, {{"angle", 0, 1}});
                    else if (kind == "translate")
                        t = numbers(tl.value, SP_TIMELINE_TRANSLATE, bone->index, {{"x", 0, scale}, {"y", 0, scale}});
                    else if (kind == "scale")
                        t = numbers(tl.value, SP_TIMELINE_SCALE, bone->index, {{"x", 1, 1}, {"y", 1, 1}});
                    else if (kind == "shear")
                        t = numbers(tl.value, SP_TIMELINE_SHEAR, bone->index, {{"x", 0, 1}, {"y", 0, 1}});
                    else
                        return fail(where + ": bone " + bone->name + ": unknown timeline", kind);
                    if (!add(t)) return false;
                }
            }
        }
        if (const Value* ik = member(o, "ik")) {
            if (!ik->IsObject()) return fail(where + ": bad ik");
            for (auto& c : ik->GetObject()) {
                // The timeline refers to the constraint by its position in data->ikConstraints, so
                // that list must keep its order after loading.
                const int index = ikByName.find(data->ikConstraints, c.name.GetString());
                if (index < 0) return fail(where + ": ik constraint not found", c.name.GetString());
                // The flags are stored as floats so that a frame fits the flat array: time, mix,
                // bend as 1 or -1, then compress and stretch as 1 or 0.
                if (!add(frames(c.value, SP_TIMELINE_IK, index, 4, [&](const Value& f, spTimeline& t) {
                        t.frames.insert(
                            t.frames.end(),
                            {num(f, "time", 0), num(f, "mix", 1), boolean(f, "bendPositive", true) ? 1.0f : -1.0f,
                             boolean(f, "compress", false) ? 1.0f : 0.0f, boolean(f, "stretch", false) ? 1.0f : 0.0f});
                        return true;
                    })))
                    return false;
            }
        }
        if (const Value* tc = member(o, "transform")) {
            if (!tc->IsObject()) return fail(where + ": bad transform");
            for (auto& c : tc->GetObject()) {
                const int index = transformByName.find(data->transformConstraints, c.name.GetString());
                if (index < 0) return fail(where + ": transform constraint not found", c.name.GetString());
                // All four values are mixes, so their factor is 1 and a missing key means full
                // effect.
                if (!add(
                        numbers(c.value, SP_TIMELINE_TRANSFORM, index,
                                {{"rotateMix", 1, 1}, {"translateMix", 1, 1}, {"scaleMix", 1, 1}, {"shearMix", 1, 1}})))
                    return false;
            }
        }
        if (const Value* paths = member(o, "paths")) {
            if (!paths->IsObject()) return fail(where + ": bad paths");
            for (auto& c : paths->GetObject()) {
                const int index = pathByName.find(data->pathConstraints, c.name.GetString());
                // Null only when the lookup failed, and the next line returns in that case, so pc
                // can be used freely after it.
                spPathConstraintData* pc = index < 0 ? nullptr : data->pathConstraints[static_cast<size_t>(index)];
                if (index < 0) return fail(where + ": path constraint not found", c.name.GetString());
                if (!c.value.IsObject()) return fail(where + ": bad path timelines", c.name.GetString());
                for (auto& tl : c.value.GetObject()) {
                    std::string kind = tl.name.GetString();
                    // Keys are scaled by the same rule as the constraint's own position and
                    // spacing in constraints(). Otherwise an animated path would use other units
                    // than the setup pose.
                    spTimeline* t = nullptr;
                    if (kind == "position")
                        t = numbers(tl.value, SP_TIMELINE_PATH_POSITION, index,
                                    {{"position", 0, pc->positionMode == SP_POSITION_MODE_FIXED ? scale : 1}});
                    else if (kind == "spacing")
                        t = numbers(tl.value, SP_TIMELINE_PATH_SPACING, index,
                                    {{"spacing", 0, pc->spacingMode != SP_SPACING_MODE_PERCENT ? scale : 1}});
                    else if (kind == "mix")
                        t = numbers(tl.value, SP_TIMELINE_PATH_MIX, index,
                                    {{"rotateMix", 1, 1}, {"translateMix", 1, 1}});
                    else
                        return fail(where + ": path " + pc->name + ": unknown timeline", kind);
                    if (!add(t)) return false;
                }
            }
        }
        if (const Value* deform = member(o, "deform")) {
            if (!deform->IsObject()) return fail(where + ": bad deform");
            for (auto& sk : deform->GetObject()) {
                spSkin* skin = findSkin(sk.name.GetString());
                if (!skin) return fail(where + ": deform skin not found", sk.name.GetString());
                if (!sk.value.IsObject()) return fail(where + ": bad deform skin", sk.name.GetString());
                for (auto& sm : sk.value.GetObject()) {
                    spSlotData* slot = findSlot(sm.name.GetString());
                    if (!slot) return fail(where + ": deform slot not found", sm.name.GetString());
                    if (!sm.value.IsObject()) return fail(where + ": bad deform slot", sm.name.GetString());
                    for (auto& am : sm.value.GetObject()) {
                        // The lookup goes through the named skin's entries, by the map key and not
                        // by the attachment's own name.
                        spAttachment* a = attachmentOf(skin, slot->index, am.name.GetString());
                        // Region and point attachments have no vertex list and are not vertex
                        // attachments, so this test must come before the cast below.
                        if (!a || a->type == SP_ATTACHMENT_REGION || a->type == SP_ATTACHMENT_POINT)
                            return fail(where + ": deform attachment not found", am.name.GetString());
                        if (!add(deformFrames(am.value, static_cast<spVertexAttachment*>(a), slot->index, where)))
                            return false;
                    }
                }
            }
        }
        // Both spellings are accepted; if a file has both, drawOrder is used and the other is
        // ignored.
        const Value* drawOrder = member(o, "drawOrder");
        if (!drawOrder) drawOrder = member(o, "draworder");
        if (drawOrder) {
            int slotCount = static_cast<int>(data->slots.size());
            if (!add(frames(*drawOrder, SP_TIMELINE_DRAWORDER, 0, 0, [&](const Value& f, spTimeline& t) {
                    t.frames.push_back(num(f, "time", 0));
                    // Stays empty when the frame has no offsets, which means that no slot moves
                    // from its setup place.
                    std::vector<spDrawOrderMove> moves;
                    const Value* offsets = member(f, "offsets");
                    if (offsets) {
                        if (!offsets->IsArray()) return fail(where + ": bad draw order");
                        // Slots named with an offset move; the rest keep their
                        // relative order in the gaps. The moves are kept as
                        // given (slots ascending, places distinct), so a frame
                        // costs what the file spends on it.
                        int next = 0;
                        for (const Value& off : offsets->GetArray()) {
                            spSlotData* sd = findSlot(str(off, "slot", ""));
                            if (!sd) return fail(where + ": draw order slot not found", str(off, "slot", ""));
                            // next is one past the last slot seen, so the slots must ascend and
                            // none may appear twice: after slot 2, slot 2 or 1 is refused.
                            if (sd->index < next) return fail(where + ": bad draw order");
                            // Added in 64 bits, since an offset near the int limit would overflow
                            // an int. Slot 4 with offset -3 goes to place 1; a place outside 0 to
                            // slotCount - 1 is refused.
                            const long long target = static_cast<long long>(sd->index) + integer(off, "offset", 0);
                            if (target < 0 || target >= slotCount) return fail(where + ": bad draw order");
                            moves.push_back({sd->index, static_cast<int>(target)});
                            next = sd->index + 1;
                        }
                        // A sorted copy of the targets finds two slots sent to one place without
                        // disturbing the order of moves: 1, 3, 1 sorts to 1, 1, 3, and the equal
                        // neighbours are refused.
                        std::vector<int> places;
                        places.reserve(moves.size());
                        for (const spDrawOrderMove& m : moves) places.push_back(m.target);
                        std::sort(places.begin(), places.end());
                        if (std::adjacent_find(places.begin(), places.end()) != places.end())
                            return fail(where + ": bad draw order");
                    }
                    // Pushed for each frame, moves or not, so drawOrders stays parallel to the
                    // frame times.
                    t.drawOrders.push_back(std::move(moves));
                    return true;
                })))
                return false;
        }
        if (const Value* events = member(o, "events")) {
            if (!add(frames(*events, SP_TIMELINE_EVENT, 0, 0, [&](const Value& f, spTimeline& t) {
                    spEventData* ed = findEvent(str(f, "name", ""));
                    if (!ed) return fail(where + ": event not found", str(f, "name", ""));
                    auto* e = new spEvent();
                    e->data = ed;
                    e->time = num(f, "time", 0);
                    // A key overrides only what it names; the other values come from the event's
                    // definition. If the definition has int 3 and the key has no int, the event
                    // carries 3.
                    e->intValue = integer(f, "int", ed->intValue);
                    e->floatValue = num(f, "float", ed->floatValue);
                    e->stringValue = str(f, "string", ed->stringValue.c_str());
                    // Volume and balance are read only for events that have an audio path.
                    if (!ed->audioPath.empty()) {
                        e->volume = num(f, "volume", 1);
                        e->balance = num(f, "balance", 0);
                    }
                    t.events.push_back(e);
                    // The time is also kept in frames so that add() can work out the duration as
                    // for the other timelines.
                    t.frames.push_back(e->time);
                    return true;
                })))
                return false;
        }
        return true;
    }

    // Deform keys are kept as keyed: the setup shape plus the keyed offsets
    // (unweighted) or the offsets alone (weighted) are made when applied.
    spTimeline* deformFrames(const Value& list, spVertexAttachment* a, int slotIndex, const std::string& where) {
        // A linked mesh must have its parent's bones and vertices by now, or the length below
        // would be 0. read() sees to that by resolving the links before the animations.
        const bool weighted = !a->bones.empty();
        // The number of floats a key may cover. Weighted vertices are stored as x, y, weight, and
        // only x and y can be moved, so 18 floats allow 12 offsets. Plain vertices are x, y pairs
        // already and count as they are.
        const size_t length = weighted ? a->vertices.size() / 3 * 2 : a->vertices.size();
        spTimeline* t = frames(list, SP_TIMELINE_DEFORM, slotIndex, 0, [&](const Value& f, spTimeline& tl) {
            tl.frames.push_back(num(f, "time", 0));
            spDeformKey key;
            const Value* vertices = member(f, "vertices");
            // A key without vertices keeps an empty list of values, which stands for the
            // undeformed shape at that time.
            if (vertices) {
                if (!floats(vertices, key.values, scale)) return fail(where + ": bad deform vertices", a->name);
                const int offset = integer(f, "offset", 0);
                // offset counts floats, not vertices. It is compared with length first so that the
                // unsigned subtraction cannot wrap. With length 8 and offset 6, two values fit and
                // three are refused.
                if (offset < 0 || static_cast<size_t>(offset) > length ||
                    key.values.size() > length - static_cast<size_t>(offset))
                    return fail(where + ": deform vertices past the attachment's", a->name);
                key.offset = static_cast<size_t>(offset);
            }
            tl.deforms.push_back(std::move(key));
            return true;
        });
        // Known only once frames() has succeeded; on failure t is null and is passed on for add()
        // to reject.
        if (t) t->deformLength = length;
        if (t) t->attachment = a;
        return t;
    }

    // Takes the sections in the order they depend on each other, whatever their order in the file:
    // bones, slots, constraints, skins, mesh links and clip ends, events, animations. Each name is
    // looked up in a list that is already filled, so moving a block up makes valid files fail.
    bool read(const Value& root) {
        if (!root.IsObject()) return fail("not an object");
        // The header is optional; without it these fields keep their defaults.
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
            // Names must be present and unique, since all later references go by name and would
            // reach only the first of two equal ones.
            if (!name || findBone(name)) return fail("bad bone name");
            spBoneData* parent = nullptr;
            if (const char* p = str(b, "parent", nullptr)) {
                // Searches only the bones read so far, so a parent always stands before its
                // children in data->bones, and a cycle cannot be formed.
                parent = findBone(p);
                if (!parent) return fail("parent bone not found", p);
            } else if (!data->bones.empty()) {
                // Only the first bone may have no parent, so a skeleton has exactly one root.
                return fail("bone without parent", name);
            }
            auto* bd = new spBoneData();
            // Taken before the push, so it equals the bone's position in the list. Timelines and
            // weighted vertices refer to bones by this number.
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
            // The position in this table is cast to spTransformMode below, so the order of the
            // words must match the values of that enum.
            static const char* const modes[] = {"normal", "onlyTranslation", "noRotationOrReflection", "noScale",
                                                "noScaleOrReflection"};
            const std::string mode = str(b, "transform", "normal");
            int m = 0;
            while (m < 5 && mode != modes[m]) ++m;
            if (m == 5) return fail("bones: " + std::string(name) + ": unknown transform mode", mode);
            bd->transformMode = static_cast<spTransformMode>(m);
        }
        if (const Value* slots = member(root, "slots")) {
            if (!slots->IsArray()) return fail("bad slots");
            for (const Value& s : slots->GetArray()) {
                const char* name = str(s, "name", nullptr);
                if (!name || findSlot(name)) return fail("bad slot name");
                spBoneData* bone = findBone(str(s, "bone", ""));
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
                    // The flag is separate because the colour itself could not tell a slot with a
                    // black dark colour from one without any.
                    sd->hasDarkColor = true;
                }
                // Stored as a plain name and not checked, as no skin has been read at this point.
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
        if (!constraints(root)) return false;
        if (const Value* skins = member(root, "skins")) {
            if (!skins->IsObject()) return fail("bad skins");
            for (auto& sk : skins->GetObject()) {
                if (!sk.value.IsObject()) return fail("bad skin");
                auto* skin = new spSkin();
                skin->name = sk.name.GetString();
                data->skins.push_back(skin);
                // Remembered for linked meshes that name no skin, which look for their parent
                // here. The pointer is an extra reference; the skins list owns the skin.
                if (skin->name == "default") data->defaultSkin = skin;
                for (auto& slotMap : sk.value.GetObject()) {
                    spSlotData* slot = findSlot(slotMap.name.GetString());
                    if (!slot) return fail("skin slot not found", slotMap.name.GetString());
                    if (!slotMap.value.IsObject()) return fail("bad skin slot");
                    for (auto& att : slotMap.value.GetObject()) {
                        if (!att.value.IsObject()) return fail("bad attachment");
                        spAttachment* a = attachment(att.value, skin->name, slot->index, att.name.GetString());
                        // The place is put in front of the reason, giving for example "skins:
                        // default: head: hat: region not found: hat". The inner message is used on
                        // the right-hand side before it is replaced.
                        if (!a) {
                            *error = "skins: " + skin->name + ": " + slot->name + ": " + att.name.GetString() + ": " +
                                     *error;
                            return false;
                        }
                        // From here on the skin owns the attachment, and it is found under the map
                        // key rather than its own name.
                        skin->entries.push_back({slot->index, att.name.GetString(), a});
                    }
                }
            }
        }
        for (PendingLink& l : links) {
            spSkin* skin = l.skin.empty() ? data->defaultSkin : findSkin(l.skin.c_str());
            spAttachment* parent = skin ? attachmentOf(skin, l.slotIndex, l.parent) : nullptr;
            // The parent has to be a plain mesh with geometry of its own. A linked mesh is not
            // accepted as a parent, so the links can be resolved in any order.
            if (!parent || parent->type != SP_ATTACHMENT_MESH) return fail("linked mesh parent not found", l.parent);
            auto* p = static_cast<spMeshAttachment*>(parent);
            l.mesh->parentMesh = p;
            // The linked mesh gets its own copies of the geometry and keeps its own region, colour
            // and size.
            l.mesh->bones = p->bones;
            l.mesh->vertices = p->vertices;
            l.mesh->worldVerticesLength = p->worldVerticesLength;
            l.mesh->regionUVs = p->regionUVs;
            l.mesh->triangles = p->triangles;
            l.mesh->hullLength = p->hullLength;
            l.mesh->edges = p->edges;
            // Comes after the copy of regionUVs, because the parent's coordinates have to be
            // mapped onto this mesh's own atlas region.
            spMeshAttachment_updateUVs(l.mesh);
            spAttachmentLoader_configureAttachment(attachmentLoader, l.mesh);
        }
        for (auto& [clip, endName] : clipEnds) {
            // An end slot is required: a clipping attachment without a known one fails the whole
            // file.
            clip->endSlot = findSlot(endName.c_str());
            if (!clip->endSlot) return fail("clipping end slot not found", endName);
        }
        if (const Value* events = member(root, "events")) {
            if (!events->IsObject()) return fail("bad events");
            for (auto& e : events->GetObject()) {
                auto* ed = new spEventData();
                ed->name = e.name.GetString();
                data->events.push_back(ed);
                // These values are the defaults for the event's keys, which is why the events are
                // read before the animations.
                ed->intValue = integer(e.value, "int", 0);
                ed->floatValue = num(e.value, "float", 0);
                ed->stringValue = str(e.value, "string", "");
                ed->audioPath = str(e.value, "audio", "");
                if (!ed->audioPath.empty()) {
                    ed->volume = num(e.value, "volume", 1);
                    ed->balance = num(e.value, "balance", 0);
                }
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
    // The loader is only stored. The pointer may be null here, but reading refuses to start
    // without a loader.
    j->attachmentLoader = loader;
    return j;
}

void spSkeletonJson_dispose(spSkeletonJson* self) { delete self; }

spSkeletonData* spReadSkeletonDocument(const rapidjson::Value& root, spAttachmentLoader* loader, float scale,
                                       std::string& error) {
    // Clears what an earlier read left, because frames() decides by an empty string whether to set
    // its generic message.
    error.clear();
    auto* data = new spSkeletonData();
    spine_json::Reader r;
    r.attachmentLoader = loader;
    r.error = &error;
    r.data = data;
    // A NaN or infinite scale would spread into each length, so it is replaced by 1.
    r.scale = std::isfinite(scale) ? scale : 1.0f;
    if (!r.read(root)) {
        // Makes sure that a null result comes with a reason.
        if (error.empty()) error = "bad skeleton";
        cairn::log("Spine: cannot read skeleton: %s", error.c_str());
        // Frees everything that was appended before the failure. The reader keeps pointers to
        // these objects but does not use them again.
        spSkeletonData_dispose(data);
        return nullptr;
    }
    return data;
}

spSkeletonData* spSkeletonJson_readSkeletonData(spSkeletonJson* self, const char* json, int length) {
    // Bad arguments return null without an error text or a log line, and the error of an earlier
    // call is left standing.
    if (!self || !json || length < 0 || !self->attachmentLoader) return nullptr;
    self->error.clear();
    cairn::JsonDocument doc;
    // The engine's one parse of outside JSON: on the heap, and refused (with
    // its own line) past its nesting limit, so no file takes the stack.
    if (!cairn::parseJson(doc, json, static_cast<size_t>(length), "Spine: skeleton JSON",
                          cairn::JsonSyntaxErrors::quiet)) {
        self->error = "invalid JSON";
        cairn::log("Spine: cannot read skeleton: %s", self->error.c_str());
        return nullptr;
    }
    // The document is destroyed on return, so the skeleton data must hold copies and never a
    // pointer obtained from str() or member().
    return spReadSkeletonDocument(doc, self->attachmentLoader, self->scale, self->error);
}

spSkeletonData* spSkeletonJson_readSkeletonDataFile(spSkeletonJson* self, const char* path) {
    if (!self || !path) return nullptr;
    int length = 0;
    // The text comes with its length, which is passed on, so the parser does not depend on a
    // terminating zero. The buffer belongs to this function from here.
    char* text = _spUtil_readFile(path, &length);
    if (!text) {
        self->error = std::string("cannot read ") + path;
        cairn::log("Spine: cannot read skeleton file %s", path);
        return nullptr;
    }
    spSkeletonData* data = spSkeletonJson_readSkeletonData(self, text, length);
    // Released on both outcomes, before the result is returned. It is paired with the C allocation
    // and must not become a delete.
    std::free(text);
    return data;
}

// ---------------------------------------------------------------- data

void spSkeletonData_dispose(spSkeletonData* self) {
    if (!self) return;
    // defaultSkin is one of these skins and needs no delete of its own.
    for (spSkin* s : self->skins) {
        // An attachment that carries a loader is handed to that loader's dispose hook first, so
        // such a loader has to outlive the skeleton data.
        for (auto& e : s->entries) spAttachment_dispose(e.attachment);
        delete s;
    }
    for (spAnimation* a : self->animations) spAnimation_dispose(a);
    for (spEventData* e : self->events) delete e;
    for (spSlotData* s : self->slots) delete s;
    for (spBoneData* b : self->bones) delete b;
    for (auto* c : self->ikConstraints) delete c;
    for (auto* c : self->transformConstraints) delete c;
    for (auto* c : self->pathConstraints) delete c;
    delete self;
}

// A plain scan that builds no index, so the cost of a lookup grows with the list. It gives the
// first of equal names, as the reader's own maps do, and null for a null name or no match.
template <typename T>
static T* spineJsonFindByName(const std::vector<T*>& list, const char* name) {
    if (!name) return nullptr;
    for (T* item : list)
        if (item->name == name) return item;
    return nullptr;
}

// self must not be null here or in the slot, skin and event lookups; the ones from
// spSkeletonData_findAnimation on accept a null self and return null.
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
spIkConstraintData* spSkeletonData_findIkConstraint(const spSkeletonData* self, const char* name) {
    return self ? spineJsonFindByName(self->ikConstraints, name) : nullptr;
}
spTransformConstraintData* spSkeletonData_findTransformConstraint(const spSkeletonData* self, const char* name) {
    return self ? spineJsonFindByName(self->transformConstraints, name) : nullptr;
}
spPathConstraintData* spSkeletonData_findPathConstraint(const spSkeletonData* self, const char* name) {
    return self ? spineJsonFindByName(self->pathConstraints, name) : nullptr;
}

// The public counterpart of Reader::attachmentOf, scanning the entries instead of indexing them.
// Both give the first entry with the same slot and name, and null for a null skin.
spAttachment* spSkin_getAttachment(const spSkin* self, int slotIndex, const std::string& name) {
    if (!self) return nullptr;
    for (const auto& e : self->entries)
        if (e.slotIndex == slotIndex && e.name == name) return e.attachment;
    return nullptr;
}

// ---------------------------------------------------------------- loaders

void spAttachmentLoader_dispose(spAttachmentLoader* self) {
    // The loader frees itself through its own table, since only its own code knows its concrete
    // type.
    if (self && self->vtable) self->vtable->dispose(self);
}

// The hook is optional: a null loader or an empty table entry means that nothing is done.
void spAttachmentLoader_configureAttachment(spAttachmentLoader* self, spAttachment* attachment) {
    if (self && self->vtable->configureAttachment) self->vtable->configureAttachment(self, attachment);
}

// Optional in the same way. It lets a loader release what it tied to the attachment; the object
// itself is deleted by spAttachment_dispose.
void spAttachmentLoader_disposeAttachment(spAttachmentLoader* self, spAttachment* attachment) {
    if (self && self->vtable->disposeAttachment) self->vtable->disposeAttachment(self, attachment);
}

void spAttachment_dispose(spAttachment* self) {
    if (!self) return;
    // The hook must run before the delete, because it is given the attachment itself.
    spAttachmentLoader_disposeAttachment(self->attachmentLoader, self);
    delete self;
}

namespace spine_json {

// Casts back to the type that spAtlasAttachmentLoader_create allocated, so that the delete matches
// the new.
void atlasLoaderDispose(spAttachmentLoader* self) { delete static_cast<spAtlasAttachmentLoader*>(self); }

// Makes the object for one attachment and fills in what the atlas knows; the rest comes from
// Reader::attachment(). The skin name is not used. On a missing region it returns null and leaves
// the reason in error1 and error2.
spAttachment* atlasLoaderCreate(spAttachmentLoader* base, const std::string&, spAttachmentType type,
                                const std::string& name, const std::string& path) {
    auto* self = static_cast<spAtlasAttachmentLoader*>(base);
    switch (type) {
        case SP_ATTACHMENT_REGION: {
            // The region is looked up by path, not by name, so attachments with different names
            // can share one image.
            spAtlasRegion* region = spAtlas_findRegion(self->atlas, path.c_str());
            if (!region) {
                self->error1 = "region not found: ";
                self->error2 = path;
                return nullptr;
            }
            auto* a = new spRegionAttachment();
            a->name = name;
            a->type = type;
            // A pointer to the atlas's own region, not a copy, so the atlas must stay alive as
            // long as the attachment is used.
            a->rendererObject = region;
            // A region can get its texture corners at once. A mesh cannot, because its UVs have
            // not been read yet.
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
            // The region's place in the atlas is only noted here. spMeshAttachment_updateUVs runs
            // later, when the mesh's own UVs have been read or copied from its parent.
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
        // This kind and the three below draw no image, so they need no region and cannot fail for
        // lack of one.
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
    // Reached only for a type value that none of the cases covers.
    return nullptr;
}

// The two null entries are the optional configure and dispose hooks for attachments, so for this
// loader those calls do nothing.
const spAttachmentLoader::Vtable atlasLoaderVtable = {atlasLoaderDispose, atlasLoaderCreate, nullptr, nullptr};

}  // namespace spine_json

spAtlasAttachmentLoader* spAtlasAttachmentLoader_create(spAtlas* atlas) {
    auto* l = new spAtlasAttachmentLoader();
    // Only the pointer is kept. The create function searches this atlas, so it has to be valid for
    // as long as skeletons are read with the loader.
    l->atlas = atlas;
    // The table is a constant with static lifetime, shared by all atlas loaders.
    l->vtable = &spine_json::atlasLoaderVtable;
    return l;
}
