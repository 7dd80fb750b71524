// The binary skeleton reader: decodes the editor's `.skel` export into the
// document the JSON reader builds (names in place of indices, colours as
// hex), then reads the skeleton from it, so both files of one skeleton go
// through one set of checks.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include "SkeletonDocument.h"
#include "Spine.h"
#include "base/JsonDocument.h"
#include "base/Log.h"

namespace spine_binary {

using Value = rapidjson::Value;

// The five tables below turn a number in the file into the word the document uses, so the position
// of a word is part of the format: blend mode 2 is "multiply". Their sizes are repeated by hand
// where they are used (5, 4, 2, 3 and 3 in the enumeration() calls, kind > 6 for the attachment
// kinds), so a table and its bound have to change together.
const char* const transformModes[] = {"normal", "onlyTranslation", "noRotationOrReflection", "noScale",
                                      "noScaleOrReflection"};
const char* const blendModes[] = {"normal", "additive", "multiply", "screen"};
const char* const positionModes[] = {"fixed", "percent"};
const char* const spacingModes[] = {"length", "fixed", "percent"};
const char* const rotateModes[] = {"tangent", "chain", "chainScale"};
const char* const attachmentKinds[] = {"region", "boundingbox", "mesh", "linkedmesh", "path", "point", "clipping"};

// A cursor over the bytes from p up to end, plus the tables of names that later sections refer to
// by index. A reader moves p past what it took and returns true, or returns false with error set,
// and callers pass that false straight up. The struct is filled by position in
// spSkeletonBinary_readSkeletonData(), so a field added, removed or moved here has to be matched
// in that list.
struct Decoder {
    const unsigned char* p;
    const unsigned char* end;
    // Belongs to the document being built. Strings copied into it live as long as that document,
    // not as long as the decoder.
    rapidjson::MemoryPoolAllocator<>& alloc;
    std::string error;
    std::string section;  // where the reader is, for the error
    // Set by header() and read by later sections: it decides whether the file holds certain extra
    // fields. A wrong value would shift the reads that follow them.
    bool nonessential = false;
    // Names in file order, filled as each section is read. The position of a name is the number
    // that later parts of the file use for it.
    std::vector<std::string> bones, slots, skins, events;
    // Runs in step with events, one flag for each, so one index serves both. animation() looks
    // here to know whether an event frame goes on with volume and balance.
    std::vector<bool> eventAudio;
    // The names already given to the animations object.
    std::unordered_set<std::string> animsNames;

    // Whether `name` is new to an object being built: HasMember is a linear
    // search, once per member it made a file of many slots quadratic.
    static bool firstUse(std::unordered_set<std::string>& used, const std::string& name) {
        // insert() gives false in `second` when the name is already in the set, so a single hash
        // lookup both asks and records.
        return used.insert(name).second;
    }

    // p never passes end, because each reader checks before it advances, so the difference is not
    // negative and the cast keeps its value.
    size_t left() const { return static_cast<size_t>(end - p); }

    // Keeps only the first failure, with the section it happened in, such as "bones: head:
    // truncated". It returns false so that a reader can fail in one statement.
    bool fail(const std::string& what) {
        if (error.empty()) error = section.empty() ? what : section + ": " + what;
        return false;
    }

    // out is zeroed first, so it has a defined value even when the data has run out.
    bool byte(uint8_t& out) {
        out = 0;
        if (p == end) return fail("truncated");
        out = *p++;
        return true;
    }

    bool boolean(bool& out) {
        uint8_t b = 0;
        if (!byte(b)) return false;
        out = b != 0;
        return true;
    }

    // Four bytes, highest first: 00 00 01 02 gives 258. The widening casts come before the shifts,
    // since a byte of 0x80 or more shifted by 24 would not fit a signed int.
    bool i32(uint32_t& out) {
        out = 0;
        if (left() < 4) return fail("truncated");
        out = static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
              p[3];
        p += 4;
        return true;
    }

    bool f32(float& out) {
        uint32_t bits = 0;
        if (!i32(bits)) return false;
        // Copies the bit pattern instead of casting the pointer, which would break the aliasing
        // rules. 3f 80 00 00 becomes 1.0.
        std::memcpy(&out, &bits, 4);
        // NaN and the infinities stop here, so no number that reaches the document through this
        // reader is one of them.
        if (!std::isfinite(out)) return fail("a number is not finite");
        return true;
    }

    // Seven bits to a byte, lowest group first, with the top bit saying that another byte follows:
    // ac 02 is 0x2c + (2 << 7) = 300. The shifts run 0, 7, 14, 21, 28, so of a fifth byte only the
    // low four bits fit in the result, and a fifth byte that still has its top bit set is an
    // error.
    bool varint(uint32_t& out) {
        out = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            uint8_t b = 0;
            if (!byte(b)) return false;
            out |= static_cast<uint32_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return true;
        }
        return fail("a number runs past five bytes");
    }

    bool signedVarint(int32_t& out) {
        uint32_t n = 0;
        if (!varint(n)) return false;
        // Undoes the zigzag form, where the lowest bit holds the sign: 0, 1, 2, 3 stand for 0, -1,
        // 1, -2. For n = 3 this is 1 ^ 0xffffffff = 0xfffffffe, which is -2. The arithmetic stays
        // unsigned until the last cast.
        out = static_cast<int32_t>((n >> 1) ^ (0u - (n & 1)));
        return true;
    }

    // A count of items that each take at least `least` bytes: one past what
    // is left is a corrupt file, not a reason to allocate.
    bool count(size_t& out, size_t least = 1) {
        uint32_t n = 0;
        if (!varint(n)) return false;
        // Dividing what is left, rather than multiplying n, keeps the test free of overflow. With
        // 100 bytes left and 8 for each item, 12 passes and 13 fails. `least` must not be zero; a
        // value lower than the true size only makes the test looser, since the items check their
        // own bytes as well.
        if (n > left() / least) return fail("a count runs past the end of the file");
        out = n;
        return true;
    }

    // Reads a reference into a table of `limit` entries. As the limit is the size the table has at
    // that moment, a section can refer only to what was read before it, and an empty table refuses
    // any index.
    bool index(size_t& out, size_t limit, const char* what) {
        uint32_t n = 0;
        if (!varint(n)) return false;
        if (n >= limit) return fail(std::string("unknown ") + what + " " + std::to_string(n));
        out = n;
        return true;
    }

    // Null strings come back as false in isNull.
    bool string(std::string& out, bool& isNull) {
        uint32_t n = 0;
        if (!varint(n)) return false;
        // The stored number is the length plus one, so that 0 can mean null and 1 the empty
        // string. 05 followed by "root" is 5 - 1 = 4 characters. In both short cases out is left
        // empty and only isNull tells them apart.
        isNull = n == 0;
        out.clear();
        if (n <= 1) return true;
        if (n - 1 > left()) return fail("a string runs past the end of the file");
        out.assign(reinterpret_cast<const char*>(p), n - 1);
        p += n - 1;
        return true;
    }

    // For fields where null and empty need no telling apart: both come back as an empty string.
    bool string(std::string& out) {
        bool isNull = false;
        return string(out, isNull);
    }

    // Passing the allocator makes rapidjson copy the characters. The strings given here are often
    // locals that are gone before the document is read, so a mere reference to them would dangle.
    Value str(const std::string& s) { return Value(s.c_str(), static_cast<rapidjson::SizeType>(s.size()), alloc); }

    static std::string hex(const uint8_t* c, int n) {
        // Room for four bytes as eight digits and the closing zero, so n may be at most 4. Each
        // snprintf writes two digits and a zero, and the next one overwrites that zero: ff 80 00
        // ff becomes "ff8000ff".
        char buf[9] = {};
        for (int i = 0; i < n; ++i) std::snprintf(buf + i * 2, 3, "%02x", c[i]);
        return buf;
    }

    bool rgba(std::string& out) {
        if (left() < 4) return fail("truncated");
        out = hex(p, 4);
        p += 4;
        return true;
    }

    // The dark colour: one unused byte then red, green, blue; all four 0xff
    // means none.
    bool dark(std::string& out, bool& none) {
        if (left() < 4) return fail("truncated");
        none = p[0] == 0xff && p[1] == 0xff && p[2] == 0xff && p[3] == 0xff;
        // Filled in even when none is set, so a caller that cares has to look at the flag; the
        // text alone would read "ffffff".
        out = hex(p + 1, 3);
        p += 4;
        return true;
    }

    // The key is stored by reference and not copied, so it must outlive the document: pass
    // literals or entries of the static tables, never the c_str() of a std::string. The value is
    // taken over by AddMember, which is why arrays and objects are handed in with std::move.
    void add(Value& o, const char* key, Value v) { o.AddMember(rapidjson::StringRef(key), v, alloc); }
    void addNum(Value& o, const char* key, float v) { add(o, key, Value(static_cast<double>(v))); }
    void addStr(Value& o, const char* key, const std::string& v) { add(o, key, str(v)); }
    // The variant for keys that come from the file: the key is copied into the document, as its
    // std::string may not last.
    void addNamed(Value& o, const std::string& key, Value v) { o.AddMember(str(key), v, alloc); }

    bool floats(Value& o, const char* key, size_t n) {
        // Checked for the whole array at once, so a huge n fails before anything is appended. Zero
        // is fine and gives an empty array.
        if (n > left() / 4) return fail("truncated");
        Value a(rapidjson::kArrayType);
        for (size_t i = 0; i < n; ++i) {
            float f = 0;
            if (!f32(f)) return false;
            a.PushBack(Value(static_cast<double>(f)), alloc);
        }
        add(o, key, std::move(a));
        return true;
    }

    // A count followed by that many unsigned 16-bit numbers, high byte first: 01 02 is 258.
    // count() has already made sure of two bytes for each, so the loop moves p without a check of
    // its own. With a null key the list is read past and dropped.
    bool shorts(Value& o, const char* key) {
        size_t n = 0;
        if (!count(n, 2)) return false;
        Value a(rapidjson::kArrayType);
        for (size_t i = 0; i < n; ++i, p += 2) a.PushBack(Value((static_cast<unsigned>(p[0]) << 8) | p[1]), alloc);
        if (key) add(o, key, std::move(a));
        return true;
    }

    // Steps over fields that are in the file only when the header's flag is set and that the
    // document does not carry. Without the flag they take no bytes, so p must stay where it is.
    bool skipNonessential(size_t bytes) {
        if (!nonessential) return true;
        if (left() < bytes) return fail("truncated");
        p += bytes;
        return true;
    }

    // Reads n vertices in either of two layouts, chosen by a leading flag. Unweighted is a plain
    // run of x, y pairs. Weighted gives, for each vertex, the number of bones and then bone, x, y
    // and weight for each of them, so a vertex on bones 2 and 5 becomes the nine numbers 2, 2, x,
    // y, w, 5, x, y, w.
    bool vertices(Value& o, size_t n) {
        bool weighted = false;
        if (!boolean(weighted)) return false;
        if (!weighted) return floats(o, "vertices", n * 2);
        Value a(rapidjson::kArrayType);
        for (size_t v = 0; v < n; ++v) {
            size_t k = 0;
            // An influence takes at least 13 bytes: one for the bone's index and four for each of
            // the three floats.
            if (!count(k, 13)) return false;
            a.PushBack(Value(static_cast<unsigned>(k)), alloc);
            for (size_t i = 0; i < k; ++i) {
                size_t bone = 0;
                float x = 0, y = 0, w = 0;
                if (!index(bone, bones.size(), "bone") || !f32(x) || !f32(y) || !f32(w)) return false;
                // Here the bone stays an index, since the array holds only numbers. It is still
                // checked against the bones read so far.
                a.PushBack(Value(static_cast<unsigned>(bone)), alloc);
                a.PushBack(Value(static_cast<double>(x)), alloc);
                a.PushBack(Value(static_cast<double>(y)), alloc);
                a.PushBack(Value(static_cast<double>(w)), alloc);
            }
        }
        add(o, "vertices", std::move(a));
        return true;
    }

    bool enumeration(Value& o, const char* key, const char* const* names, size_t n, const char* what) {
        uint32_t v = 0;
        if (!varint(v)) return false;
        // Must come before names[v] is touched. The word itself is stored by reference, which
        // works because the tables are static.
        if (v >= n) return fail(std::string("unknown ") + what + " " + std::to_string(v));
        add(o, key, Value(rapidjson::StringRef(names[v])));
        return true;
    }

    bool header(Value& root) {
        section = "skeleton";
        Value sk(rapidjson::kObjectType);
        std::string hash, version;
        float w = 0, h = 0;
        // The operands of || run left to right and stop at the first failure, so the order written
        // here is the order of the fields in the file. The same holds for the long conditions
        // further down: swapping two operands changes what is decoded.
        if (!string(hash) || !string(version) || !f32(w) || !f32(h) || !boolean(nonessential)) return false;
        addStr(sk, "hash", hash);
        addStr(sk, "spine", version);
        addNum(sk, "width", w);
        addNum(sk, "height", h);
        if (nonessential) {
            float fps = 0;
            std::string images, audio;
            // Not wanted in the document, but they must still be read, or the bones would start in
            // the wrong place.
            if (!f32(fps) || !string(images) || !string(audio)) return false;
        }
        add(root, "skeleton", std::move(sk));
        return true;
    }

    bool readBones(Value& root) {
        section = "bones";
        size_t n = 0;
        if (!count(n)) return false;
        Value list(rapidjson::kArrayType);
        for (size_t i = 0; i < n; ++i) {
            Value b(rapidjson::kObjectType);
            std::string name;
            if (!string(name)) return false;
            section = "bones: " + name;
            addStr(b, "name", name);
            // The first bone has no parent field at all; reading one would consume part of its
            // rotation.
            if (i > 0) {
                size_t parent = 0;
                // The limit is i and not the final number of bones, so a parent is always an
                // earlier bone. This rules out a bone that is its own parent, and with it any
                // cycle. Bone 3 may name 0, 1 or 2.
                if (!index(parent, i, "parent bone")) return false;
                addStr(b, "parent", bones[parent]);
            }
            // Eight floats in the order of the file. Moving a key here would put the values under
            // the wrong names without any error.
            static const char* const keys[] = {"rotation", "x", "y", "scaleX", "scaleY", "shearX", "shearY", "length"};
            for (const char* k : keys) {
                float f = 0;
                if (!f32(f)) return false;
                addNum(b, k, f);
            }
            if (!enumeration(b, "transform", transformModes, 5, "transform mode") || !skipNonessential(4)) return false;
            // Added only once the bone is fully read, in step with i, so that bones[k] is the name
            // of the k-th bone.
            bones.push_back(name);
            list.PushBack(b, alloc);
        }
        add(root, "bones", std::move(list));
        return true;
    }

    bool readSlots(Value& root) {
        section = "slots";
        size_t n = 0;
        if (!count(n)) return false;
        Value list(rapidjson::kArrayType);
        for (size_t i = 0; i < n; ++i) {
            Value s(rapidjson::kObjectType);
            std::string name, color, darkColor, attachment;
            bool noDark = false, noAttachment = false;
            size_t bone = 0;
            if (!string(name)) return false;
            section = "slots: " + name;
            if (!index(bone, bones.size(), "bone") || !rgba(color) || !dark(darkColor, noDark) ||
                !string(attachment, noAttachment))
                return false;
            addStr(s, "name", name);
            addStr(s, "bone", bones[bone]);
            addStr(s, "color", color);
            // A missing colour or attachment is shown by leaving the member out, not by an empty
            // string.
            if (!noDark) addStr(s, "dark", darkColor);
            if (!noAttachment) addStr(s, "attachment", attachment);
            if (!enumeration(s, "blend", blendModes, 4, "blend mode")) return false;
            slots.push_back(name);
            list.PushBack(s, alloc);
        }
        add(root, "slots", std::move(list));
        return true;
    }

    // The part that the three kinds of constraint share: name, order, and the list of bones they
    // act on. From here on section names the constraint, so a failure in the fields its caller
    // reads next is reported under that name.
    bool constraintHead(Value& c, const char* kind) {
        std::string name;
        uint32_t order = 0;
        size_t n = 0;
        if (!string(name)) return false;
        section = std::string(kind) + ": " + name;
        if (!varint(order) || !count(n)) return false;
        addStr(c, "name", name);
        // Clearing the top bit keeps the cast to int from turning negative.
        add(c, "order", Value(static_cast<int>(order & 0x7fffffff)));
        Value list(rapidjson::kArrayType);
        for (size_t i = 0; i < n; ++i) {
            size_t b = 0;
            if (!index(b, bones.size(), "bone")) return false;
            list.PushBack(str(bones[b]), alloc);
        }
        add(c, "bones", std::move(list));
        return true;
    }

    // One float for each key, read in the order the keys are listed; that list therefore describes
    // the file's layout as well as the member names.
    bool numbers(Value& o, std::initializer_list<const char*> keys) {
        for (const char* k : keys) {
            float f = 0;
            if (!f32(f)) return false;
            addNum(o, k, f);
        }
        return true;
    }

    // Three lists one after another, each with its own count: ik, transform, path. An empty list
    // is still added to the document, and constraintNames() depends on finding all three.
    bool readConstraints(Value& root) {
        size_t n = 0;
        section = "ik";
        if (!count(n)) return false;
        Value ik(rapidjson::kArrayType);
        for (size_t i = 0; i < n; ++i) {
            Value c(rapidjson::kObjectType);
            size_t target = 0;
            float mix = 0;
            uint8_t bend = 0;
            bool compress = false, stretch = false, uniform = false;
            if (!constraintHead(c, "ik") || !index(target, bones.size(), "target bone") || !f32(mix) || !byte(bend) ||
                !boolean(compress) || !boolean(stretch) || !boolean(uniform))
                return false;
            addStr(c, "target", bones[target]);
            addNum(c, "mix", mix);
            // The direction is a signed byte: 01 is +1 and gives true, ff is -1 and gives false.
            add(c, "bendPositive", Value(static_cast<int8_t>(bend) >= 0));
            add(c, "compress", Value(compress));
            add(c, "stretch", Value(stretch));
            add(c, "uniform", Value(uniform));
            ik.PushBack(c, alloc);
        }
        add(root, "ik", std::move(ik));
        section = "transform";
        if (!count(n)) return false;
        Value tc(rapidjson::kArrayType);
        for (size_t i = 0; i < n; ++i) {
            Value c(rapidjson::kObjectType);
            size_t target = 0;
            bool local = false, relative = false;
            if (!constraintHead(c, "transform") || !index(target, bones.size(), "target bone") || !boolean(local) ||
                !boolean(relative))
                return false;
            addStr(c, "target", bones[target]);
            add(c, "local", Value(local));
            add(c, "relative", Value(relative));
            if (!numbers(c, {"rotation", "x", "y", "scaleX", "scaleY", "shearY", "rotateMix", "translateMix",
                             "scaleMix", "shearMix"}))
                return false;
            tc.PushBack(c, alloc);
        }
        add(root, "transform", std::move(tc));
        section = "path";
        if (!count(n)) return false;
        Value pc(rapidjson::kArrayType);
        for (size_t i = 0; i < n; ++i) {
            Value c(rapidjson::kObjectType);
            size_t target = 0;
            // A path constraint aims at a slot, not a bone, so the index is checked against slots.
            // This is why the slots have to be read before the constraints.
            if (!constraintHead(c, "path") || !index(target, slots.size(), "target slot")) return false;
            addStr(c, "target", slots[target]);
            if (!enumeration(c, "positionMode", positionModes, 2, "position mode") ||
                !enumeration(c, "spacingMode", spacingModes, 3, "spacing mode") ||
                !enumeration(c, "rotateMode", rotateModes, 3, "rotate mode") ||
                !numbers(c, {"rotation", "position", "spacing", "rotateMix", "translateMix"}))
                return false;
            pc.PushBack(c, alloc);
        }
        add(root, "path", std::move(pc));
        return true;
    }

    // Reads one attachment and files it in slotMap under its key. The key is its name within the
    // skin's slot; the attachment's own name and its path are optional and fall back in turn. With
    // key "head" and both others null, name and path are "head" too.
    bool attachment(Value& slotMap, const std::string& skin, const std::string& slot) {
        std::string key, name, path;
        bool nameNull = false, pathNull = false;
        uint8_t kind = 0;
        if (!string(key)) return false;
        section = "skins: " + skin + ": " + slot + ": " + key;
        if (!string(name, nameNull) || !byte(kind)) return false;
        // Guards the lookup in attachmentKinds below, and leaves the switch with 0 to 6, so its
        // default branch is reached only for 6, "clipping".
        if (kind > 6) return fail("unknown attachment type " + std::to_string(kind));
        if (nameNull) name = key;
        Value a(rapidjson::kObjectType);
        add(a, "type", Value(rapidjson::StringRef(attachmentKinds[kind])));
        addStr(a, "name", name);
        std::string color;
        size_t v = 0;
        switch (kind) {
            case 0:
                if (!string(path, pathNull)) return false;
                addStr(a, "path", pathNull ? name : path);
                if (!numbers(a, {"rotation", "x", "y", "scaleX", "scaleY", "width", "height"}) || !rgba(color))
                    return false;
                addStr(a, "color", color);
                break;
            case 1:
                if (!count(v, 1) || !vertices(a, v) || !skipNonessential(4)) return false;
                // The number of vertices cannot be told from the length of the array: four
                // unweighted ones give 8 numbers, four weighted ones with a single bone each give
                // 4 * 5 = 20. So it is written out.
                add(a, "vertexCount", Value(static_cast<unsigned>(v)));
                break;
            case 2: {
                // At least 8 bytes for each vertex, as its two texture coordinates follow as
                // floats.
                if (!string(path, pathNull) || !rgba(color) || !count(v, 8)) return false;
                addStr(a, "path", pathNull ? name : path);
                addStr(a, "color", color);
                // The triangles carry their own count, while uvs and vertices both use v, so the
                // two arrays describe the same vertices.
                if (!floats(a, "uvs", v * 2) || !shorts(a, "triangles") || !vertices(a, v)) return false;
                uint32_t hull = 0;
                if (!varint(hull)) return false;
                add(a, "hull", Value(static_cast<int>(hull & 0x7fffffff)));
                // Unlike the fields that skipNonessential() passes over, these are kept in the
                // document when the file has them.
                if (nonessential) {
                    float w = 0, h = 0;
                    if (!shorts(a, "edges") || !f32(w) || !f32(h)) return false;
                    addNum(a, "width", w);
                    addNum(a, "height", h);
                }
                break;
            }
            case 3: {
                std::string skinName, parent;
                bool skinNull = false, parentNull = false, deform = false;
                if (!string(path, pathNull) || !rgba(color) || !string(skinName, skinNull) ||
                    !string(parent, parentNull) || !boolean(deform))
                    return false;
                // The size sits between the deform flag and the next attachment only in files with
                // the extra fields, so it has to be read at this point.
                if (nonessential) {
                    float w = 0, h = 0;
                    if (!f32(w) || !f32(h)) return false;
                    addNum(a, "width", w);
                    addNum(a, "height", h);
                }
                addStr(a, "path", pathNull ? name : path);
                addStr(a, "color", color);
                // Left out when null, so the document can tell "no skin given" from a skin with a
                // name.
                if (!skinNull) addStr(a, "skin", skinName);
                addStr(a, "parent", parent);
                add(a, "deform", Value(deform));
                break;
            }
            case 4: {
                bool closed = false, constantSpeed = false;
                // One length for every three vertices: 12 vertices are followed by 4 lengths.
                if (!boolean(closed) || !boolean(constantSpeed) || !count(v, 1) || !vertices(a, v) ||
                    !floats(a, "lengths", v / 3) || !skipNonessential(4))
                    return false;
                add(a, "closed", Value(closed));
                add(a, "constantSpeed", Value(constantSpeed));
                add(a, "vertexCount", Value(static_cast<unsigned>(v)));
                break;
            }
            case 5:
                if (!numbers(a, {"rotation", "x", "y"}) || !skipNonessential(4)) return false;
                break;
            default: {
                size_t endSlot = 0;
                if (!index(endSlot, slots.size(), "end slot") || !count(v, 1) || !vertices(a, v) ||
                    !skipNonessential(4))
                    return false;
                addStr(a, "end", slots[endSlot]);
                add(a, "vertexCount", Value(static_cast<unsigned>(v)));
                break;
            }
        }
        addNamed(slotMap, key, std::move(a));
        return true;
    }

    bool skin(Value& skinsObj, const std::string& name, bool isDefault) {
        section = "skins: " + name;
        size_t slotCount = 0;
        if (!count(slotCount)) return false;
        // The default skin's part is in the file even when it is empty. It then gets no entry in
        // the document and, more importantly, none in skins, so the first named skin has index 0.
        // When the default skin has slots it takes index 0 itself, and the named ones start at 1.
        // Deform timelines count by this table.
        if (isDefault && slotCount == 0) return true;
        Value s(rapidjson::kObjectType);
        for (size_t i = 0; i < slotCount; ++i) {
            size_t slot = 0, n = 0;
            if (!index(slot, slots.size(), "slot") || !count(n)) return false;
            Value slotMap(rapidjson::kObjectType);
            for (size_t k = 0; k < n; ++k)
                if (!attachment(slotMap, name, slots[slot])) return false;
            addNamed(s, slots[slot], std::move(slotMap));
        }
        addNamed(skinsObj, name, std::move(s));
        skins.push_back(name);
        return true;
    }

    bool readSkins(Value& root) {
        Value s(rapidjson::kObjectType);
        // The default skin comes first and has no name in the file, so the name is supplied here.
        // The skins after it have a count and a name each.
        if (!skin(s, "default", true)) return false;
        // skin() leaves section at the last slot or attachment it read, so it is set back before
        // the count.
        section = "skins";
        size_t n = 0;
        if (!count(n)) return false;
        for (size_t i = 0; i < n; ++i) {
            std::string name;
            if (!string(name) || !skin(s, name, false)) return false;
        }
        add(root, "skins", std::move(s));
        return true;
    }

    bool readEvents(Value& root) {
        section = "events";
        size_t n = 0;
        if (!count(n)) return false;
        Value o(rapidjson::kObjectType);
        for (size_t i = 0; i < n; ++i) {
            std::string name, string_, audio;
            bool stringNull = false, audioNull = false;
            int32_t iv = 0;
            float fv = 0;
            if (!string(name)) return false;
            section = "events: " + name;
            if (!signedVarint(iv) || !f32(fv) || !string(string_, stringNull) || !string(audio, audioNull))
                return false;
            Value e(rapidjson::kObjectType);
            add(e, "int", Value(iv));
            addNum(e, "float", fv);
            if (!stringNull) addStr(e, "string", string_);
            // Volume and balance are in the file only when there is an audio path; reading them
            // regardless would consume the start of the next event.
            if (!audioNull) {
                addStr(e, "audio", audio);
                if (!numbers(e, {"volume", "balance"})) return false;
            }
            addNamed(o, name, std::move(e));
            events.push_back(name);
            eventAudio.push_back(!audioNull && !audio.empty());
        }
        add(root, "events", std::move(o));
        return true;
    }

    // The curve after a frame; not after the last.
    bool curve(Value& frame, bool last) {
        // The last frame has no curve byte in the file. Reading one would take the first byte of
        // whatever comes next.
        if (last) return true;
        uint8_t type = 0;
        if (!byte(type)) return false;
        if (type == 1) {
            add(frame, "curve", Value("stepped"));
        } else if (type == 2) {
            Value c(rapidjson::kArrayType);
            for (int i = 0; i < 4; ++i) {
                float f = 0;
                if (!f32(f)) return false;
                c.PushBack(Value(static_cast<double>(f)), alloc);
            }
            add(frame, "curve", std::move(c));
        } else if (type != 0) {
            // Type 0 needs neither data nor a member: the frame simply has no "curve". Anything
            // but 0, 1 and 2 ends the read, since the number of bytes after it would be unknown.
            return fail("unknown curve type " + std::to_string(type));
        }
        return true;
    }

    // Frames of numbers after the time, each with a curve.
    bool numberFrames(Value& list, size_t frames, std::initializer_list<const char*> keys) {
        for (size_t f = 0; f < frames; ++f) {
            Value frame(rapidjson::kObjectType);
            // Callers bound the frames with at least 8 bytes each: four for the time and four for
            // the smallest set of keys, a single number. The curve byte is not counted, as the
            // last frame lacks it.
            if (!numbers(frame, {"time"}) || !numbers(frame, keys) || !curve(frame, f + 1 == frames)) return false;
            list.PushBack(frame, alloc);
        }
        return true;
    }

    // Reads one animation: slots, bones, the ik, transform and path constraints, deforms, draw
    // order and events, in that order, each behind its own count. Names are looked up in the
    // tables that read() filled earlier. The object is added to anims only at the end, after its
    // name proves new.
    bool animation(Value& anims) {
        std::string name;
        if (!string(name)) return false;
        // Kept apart from section, which the parts below overwrite, so that each part can build
        // its own location from it.
        const std::string where = "animations: " + name;
        section = where;
        Value a(rapidjson::kObjectType);
        size_t n = 0, frames = 0;
        // slots
        if (!count(n)) return false;
        Value slotsObj(rapidjson::kObjectType);
        // One set for each object being built, so a name counts as repeated only within the same
        // object.
        std::unordered_set<std::string> slotsObjNames;
        for (size_t i = 0; i < n; ++i) {
            size_t slot = 0, timelines = 0;
            if (!index(slot, slots.size(), "slot") || !count(timelines)) return false;
            section = where + ": slot " + slots[slot];
            Value tl(rapidjson::kObjectType);
            for (size_t t = 0; t < timelines; ++t) {
                uint8_t kind = 0;
                // Four bytes is the time alone, the part that the three kinds of slot frame have
                // in common.
                if (!byte(kind) || !count(frames, 4)) return false;
                // Checked before the frames: a timeline may have none.
                if (kind > 2) return fail("unknown slot timeline type " + std::to_string(kind));
                Value list(rapidjson::kArrayType);
                for (size_t f = 0; f < frames; ++f) {
                    Value frame(rapidjson::kObjectType);
                    if (!numbers(frame, {"time"})) return false;
                    std::string c, d;
                    bool isNull = false;
                    if (kind == 0) {
                        if (!string(c, isNull)) return false;
                        // A null name becomes a JSON null, which keeps "show nothing" distinct
                        // from an attachment whose name is empty.
                        add(frame, "name", isNull ? Value() : str(c));
                    } else if (kind == 1) {
                        if (!rgba(c) || !curve(frame, f + 1 == frames)) return false;
                        addStr(frame, "color", c);
                    } else {
                        // The flag for "none" goes unused here: in a frame four 0xff bytes are
                        // simply the colour ffffff.
                        if (!rgba(c) || !dark(d, isNull) || !curve(frame, f + 1 == frames)) return false;
                        addStr(frame, "light", c);
                        addStr(frame, "dark", d);
                    }
                    list.PushBack(frame, alloc);
                }
                static const char* const keys[] = {"attachment", "color", "twoColor"};
                // HasMember is cheap enough here, as tl can hold at most three members, one for
                // each kind.
                if (tl.HasMember(keys[kind])) return fail(std::string("a second ") + keys[kind] + " timeline");
                add(tl, keys[kind], std::move(list));
            }
            if (!firstUse(slotsObjNames, slots[slot])) return fail("the slot's timelines come twice");
            addNamed(slotsObj, slots[slot], std::move(tl));
        }
        add(a, "slots", std::move(slotsObj));
        // bones
        section = where;
        if (!count(n)) return false;
        Value bonesObj(rapidjson::kObjectType);
        std::unordered_set<std::string> bonesObjNames;
        for (size_t i = 0; i < n; ++i) {
            size_t bone = 0, timelines = 0;
            if (!index(bone, bones.size(), "bone") || !count(timelines)) return false;
            section = where + ": bone " + bones[bone];
            Value tl(rapidjson::kObjectType);
            for (size_t t = 0; t < timelines; ++t) {
                uint8_t kind = 0;
                if (!byte(kind) || !count(frames, 8)) return false;
                static const char* const keys[] = {"rotate", "translate", "scale", "shear"};
                // Comes before numberFrames() and keys[kind]: the kind decides how many floats a
                // frame has, one for "rotate" and two for the others.
                if (kind > 3) return fail("unknown bone timeline type " + std::to_string(kind));
                Value list(rapidjson::kArrayType);
                if (kind == 0 ? !numberFrames(list, frames, {"angle"}) : !numberFrames(list, frames, {"x", "y"}))
                    return false;
                if (tl.HasMember(keys[kind])) return fail(std::string("a second ") + keys[kind] + " timeline");
                add(tl, keys[kind], std::move(list));
            }
            if (!firstUse(bonesObjNames, bones[bone])) return fail("the bone's timelines come twice");
            addNamed(bonesObj, bones[bone], std::move(tl));
        }
        add(a, "bones", std::move(bonesObj));
        // constraints, by their index in the data
        section = where + ": ik";
        if (!count(n)) return false;
        Value ikObj(rapidjson::kObjectType);
        std::unordered_set<std::string> ikObjNames;
        for (size_t i = 0; i < n; ++i) {
            size_t c = 0;
            // The index counts constraints of this kind only, in the order of the setup section,
            // so ik constraint 0 and path constraint 0 are different things.
            if (!index(c, ikNames.size(), "ik constraint") || !count(frames, 8)) return false;
            Value list(rapidjson::kArrayType);
            for (size_t f = 0; f < frames; ++f) {
                Value frame(rapidjson::kObjectType);
                uint8_t bend = 0;
                bool compress = false, stretch = false;
                if (!numbers(frame, {"time", "mix"}) || !byte(bend) || !boolean(compress) || !boolean(stretch) ||
                    !curve(frame, f + 1 == frames))
                    return false;
                add(frame, "bendPositive", Value(static_cast<int8_t>(bend) >= 0));
                add(frame, "compress", Value(compress));
                add(frame, "stretch", Value(stretch));
                list.PushBack(frame, alloc);
            }
            if (!firstUse(ikObjNames, ikNames[c])) return fail("the constraint's timeline comes twice");
            addNamed(ikObj, ikNames[c], std::move(list));
        }
        add(a, "ik", std::move(ikObj));
        section = where + ": transform";
        if (!count(n)) return false;
        Value tcObj(rapidjson::kObjectType);
        std::unordered_set<std::string> tcObjNames;
        for (size_t i = 0; i < n; ++i) {
            size_t c = 0;
            if (!index(c, transformNames.size(), "transform constraint") || !count(frames, 8)) return false;
            Value list(rapidjson::kArrayType);
            if (!numberFrames(list, frames, {"rotateMix", "translateMix", "scaleMix", "shearMix"})) return false;
            if (!firstUse(tcObjNames, transformNames[c])) return fail("the constraint's timeline comes twice");
            addNamed(tcObj, transformNames[c], std::move(list));
        }
        add(a, "transform", std::move(tcObj));
        section = where + ": paths";
        if (!count(n)) return false;
        Value pathsObj(rapidjson::kObjectType);
        std::unordered_set<std::string> pathsObjNames;
        for (size_t i = 0; i < n; ++i) {
            size_t c = 0, timelines = 0;
            // No frames are counted at this level: a path constraint has a list of timelines, as
            // bones and slots do, while the ik and transform constraints above have a single one
            // each.
            if (!index(c, pathNames.size(), "path constraint") || !count(timelines)) return false;
            Value tl(rapidjson::kObjectType);
            for (size_t t = 0; t < timelines; ++t) {
                uint8_t kind = 0;
                if (!byte(kind) || !count(frames, 8)) return false;
                Value list(rapidjson::kArrayType);
                static const char* const keys[] = {"position", "spacing", "mix"};
                if (kind > 2) return fail("unknown path timeline type " + std::to_string(kind));
                bool ok = kind == 0   ? numberFrames(list, frames, {"position"})
                          : kind == 1 ? numberFrames(list, frames, {"spacing"})
                                      : numberFrames(list, frames, {"rotateMix", "translateMix"});
                if (!ok) return false;
                if (tl.HasMember(keys[kind])) return fail(std::string("a second ") + keys[kind] + " timeline");
                add(tl, keys[kind], std::move(list));
            }
            if (!firstUse(pathsObjNames, pathNames[c])) return fail("the constraint's timelines come twice");
            addNamed(pathsObj, pathNames[c], std::move(tl));
        }
        add(a, "paths", std::move(pathsObj));
        // deform
        section = where + ": deform";
        if (!count(n)) return false;
        Value deformObj(rapidjson::kObjectType);
        std::unordered_set<std::string> deformObjNames;
        for (size_t i = 0; i < n; ++i) {
            size_t skin = 0, slotCount = 0;
            if (!index(skin, skins.size(), "skin") || !count(slotCount)) return false;
            Value skinObj(rapidjson::kObjectType);
            std::unordered_set<std::string> skinObjNames;
            for (size_t s = 0; s < slotCount; ++s) {
                size_t slot = 0, attachments = 0;
                if (!index(slot, slots.size(), "slot") || !count(attachments)) return false;
                Value slotObj(rapidjson::kObjectType);
                std::unordered_set<std::string> slotObjNames;
                for (size_t k = 0; k < attachments; ++k) {
                    std::string key;
                    // Four bytes of time and at least one for the number of values.
                    if (!string(key) || !count(frames, 5)) return false;
                    Value list(rapidjson::kArrayType);
                    for (size_t f = 0; f < frames; ++f) {
                        Value frame(rapidjson::kObjectType);
                        uint32_t e = 0;
                        if (!numbers(frame, {"time"}) || !varint(e)) return false;
                        // e is the number of floats that changed, not of vertices. At 0 neither
                        // the offset nor the values are in the file, and the frame gets only its
                        // time and curve. With e = 4 and start = 6, the four floats are stored
                        // with offset 6.
                        if (e != 0) {
                            uint32_t start = 0;
                            if (!varint(start)) return false;
                            // Keeps the cast below from giving a negative offset.
                            if (start > 0x7fffffff) return fail("a deform offset is out of range");
                            add(frame, "offset", Value(static_cast<int>(start)));
                            if (!floats(frame, "vertices", e)) return false;
                        }
                        if (!curve(frame, f + 1 == frames)) return false;
                        list.PushBack(frame, alloc);
                    }
                    if (!firstUse(slotObjNames, key)) return fail("the attachment's deform comes twice");
                    addNamed(slotObj, key, std::move(list));
                }
                if (!firstUse(skinObjNames, slots[slot])) return fail("the slot's deform comes twice");
                addNamed(skinObj, slots[slot], std::move(slotObj));
            }
            if (!firstUse(deformObjNames, skins[skin])) return fail("the skin's deform comes twice");
            addNamed(deformObj, skins[skin], std::move(skinObj));
        }
        add(a, "deform", std::move(deformObj));
        // draw order
        section = where + ": draw order";
        if (!count(n, 5)) return false;
        // Draw order and events are left out of the document when they have no frames, whereas the
        // parts above are added even when empty.
        if (n > 0) {
            Value list(rapidjson::kArrayType);
            for (size_t f = 0; f < n; ++f) {
                Value frame(rapidjson::kObjectType);
                size_t offsets = 0;
                // Two bytes at the least for each entry, one for the slot and one for the offset.
                // An entry count of 0 is allowed and gives an empty list.
                if (!numbers(frame, {"time"}) || !count(offsets, 2)) return false;
                Value o(rapidjson::kArrayType);
                for (size_t k = 0; k < offsets; ++k) {
                    size_t slot = 0;
                    uint32_t offset = 0;
                    if (!index(slot, slots.size(), "slot") || !varint(offset)) return false;
                    Value pair(rapidjson::kObjectType);
                    addStr(pair, "slot", slots[slot]);
                    // A plain varint and not the zigzag form: a move downwards is stored as a
                    // 32-bit two's complement number, so ff ff ff ff 0f is 0xffffffff, or -1.
                    // signedVarint() would decode these wrongly.
                    add(pair, "offset", Value(static_cast<int32_t>(offset)));
                    o.PushBack(pair, alloc);
                }
                add(frame, "offsets", std::move(o));
                list.PushBack(frame, alloc);
            }
            add(a, "drawOrder", std::move(list));
        }
        // events
        section = where + ": events";
        if (!count(n, 6)) return false;
        if (n > 0) {
            Value list(rapidjson::kArrayType);
            for (size_t f = 0; f < n; ++f) {
                Value frame(rapidjson::kObjectType);
                size_t e = 0;
                int32_t iv = 0;
                float fv = 0;
                bool hasString = false;
                // The number and the float are in each frame, not only in the event's setup. The
                // string is different: the flag read last says whether one follows.
                if (!numbers(frame, {"time"}) || !index(e, events.size(), "event") || !signedVarint(iv) || !f32(fv) ||
                    !boolean(hasString))
                    return false;
                addStr(frame, "name", events[e]);
                add(frame, "int", Value(iv));
                addNum(frame, "float", fv);
                if (hasString) {
                    std::string s;
                    if (!string(s)) return false;
                    addStr(frame, "string", s);
                }
                // Whether these two floats are present is not marked in the frame itself; it
                // follows from the event's setup, which is why readEvents() has to run before the
                // animations.
                if (eventAudio[e] && !numbers(frame, {"volume", "balance"})) return false;
                list.PushBack(frame, alloc);
            }
            add(a, "events", std::move(list));
        }
        if (!firstUse(animsNames, name)) return fail("a second animation of that name");
        addNamed(anims, name, std::move(a));
        return true;
    }

    // Empty until constraintNames() has run; before that, any constraint index in a timeline would
    // be refused as unknown.
    std::vector<std::string> ikNames, transformNames, pathNames;

    // Takes the names back out of the finished lists instead of collecting them while reading. The
    // lists keep the file's order, so a position here equals the index that the timelines use.
    // Call it after readConstraints(), which adds the three members it looks up.
    void constraintNames(const Value& root) {
        auto names = [](const Value& list, std::vector<std::string>& out) {
            for (const Value& c : list.GetArray()) out.push_back(c["name"].GetString());
        };
        names(root["ik"], ikNames);
        names(root["transform"], transformNames);
        names(root["path"], pathNames);
    }

    // Drives the whole decoding. The order is that of the file, and also what the parts need from
    // one another: the header sets nonessential, slots refer to bones, constraints to both, and
    // animations to slots, bones, constraints, skins and events. On false, root is only partly
    // built and is not to be used.
    bool read(Value& root) {
        root.SetObject();
        if (!header(root) || !readBones(root) || !readSlots(root) || !readConstraints(root)) return false;
        constraintNames(root);
        if (!readSkins(root) || !readEvents(root)) return false;
        section = "animations";
        size_t n = 0;
        if (!count(n)) return false;
        Value anims(rapidjson::kObjectType);
        for (size_t i = 0; i < n; ++i)
            if (!animation(anims)) return false;
        add(root, "animations", std::move(anims));
        // Whatever is wrong from here on belongs to no section, so the message stands without a
        // prefix.
        section.clear();
        // Leftover bytes mean that the reader and the file disagree about the layout somewhere,
        // even if each single read went through.
        if (p != end) return fail("bytes after the skeleton");
        return true;
    }
};

}  // namespace spine_binary

// The loader is held by pointer and used at each read, so it has to be there for as long as
// skeletons are read with this object. Pair with spSkeletonBinary_dispose(), which accepts null
// because delete does.
spSkeletonBinary* spSkeletonBinary_create(spAttachmentLoader* loader) {
    auto* b = new spSkeletonBinary();
    b->attachmentLoader = loader;
    return b;
}

void spSkeletonBinary_dispose(spSkeletonBinary* self) { delete self; }

// Decodes the bytes into a document held by this call and then builds the skeleton from that.
// Returns null on failure. Unusable arguments return null at once and leave error as it was; a
// length of 0 gets further and fails in the header with "skeleton: truncated".
spSkeletonData* spSkeletonBinary_readSkeletonData(spSkeletonBinary* self, const unsigned char* binary, int length) {
    if (!self || !binary || length < 0 || !self->attachmentLoader) return nullptr;
    self->error.clear();
    cairn::JsonDocument doc;
    // By position, in the order of Decoder's fields. doc is declared first because the decoder
    // keeps a reference to its allocator and writes into it.
    spine_binary::Decoder d{binary, binary + length, doc.GetAllocator(), {}, {}, false, {}, {}, {}, {}, {}, {}, {}, {},
                            {}};
    // The scale is applied from here on and not while decoding, so the document holds the file's
    // own numbers. self->error is handed over for failures at this stage.
    if (d.read(doc)) return spReadSkeletonDocument(doc, self->attachmentLoader, self->scale, self->error);
    self->error = d.error;
    cairn::log("Spine: cannot read skeleton: %s", self->error.c_str());
    return nullptr;
}

// Reads the file into memory and passes it to the function above, which reports its own errors.
// Only a file that could not be read is reported here.
spSkeletonData* spSkeletonBinary_readSkeletonDataFile(spSkeletonBinary* self, const char* path) {
    if (!self || !path) return nullptr;
    int length = 0;
    char* bytes = _spUtil_readFile(path, &length);
    if (!bytes) {
        self->error = std::string("cannot read ") + path;
        cairn::log("Spine: cannot read skeleton file %s", path);
        return nullptr;
    }
    spSkeletonData* data =
        spSkeletonBinary_readSkeletonData(self, reinterpret_cast<const unsigned char*>(bytes), length);
    // Freed whether or not the read worked. Nothing points into the buffer any more, since the
    // decoder copies strings and converts numbers.
    std::free(bytes);
    return data;
}
