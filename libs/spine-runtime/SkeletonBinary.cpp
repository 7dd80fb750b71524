// The binary skeleton reader: decodes the tagged tree described in Spine.h
// into the document the JSON reader builds, then reads the skeleton from it.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "SkeletonDocument.h"
#include "Spine.h"
#include "base/JsonDocument.h"
#include "base/Log.h"

namespace spine_binary {

// Deeper than any skeleton nests (attachment frames sit at depth 6); a
// bound keeps a crafted file from exhausting the stack.
constexpr int kMaxDepth = 32;

struct Decoder {
    const unsigned char* p;
    const unsigned char* end;
    rapidjson::MemoryPoolAllocator<>& alloc;
    std::string error;

    size_t left() const { return static_cast<size_t>(end - p); }

    bool fail(const char* what) {
        if (error.empty()) error = what;
        return false;
    }

    bool varint(uint32_t& out) {
        out = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            if (p == end) return fail("truncated");
            unsigned char byte = *p++;
            if (shift == 28 && (byte & 0x70)) return fail("number out of range");
            out |= static_cast<uint32_t>(byte & 0x7f) << shift;
            if (!(byte & 0x80)) return true;
        }
        return fail("number out of range");
    }

    // A byte length or an element count; each element takes at least one
    // byte, so a count past what is left is a lie.
    bool count(uint32_t& out) { return varint(out) && (out <= left() || fail("count past the end")); }

    bool string(rapidjson::Value& out) {
        uint32_t n = 0;
        if (!count(n)) return false;
        out.SetString(reinterpret_cast<const char*>(p), static_cast<rapidjson::SizeType>(n), alloc);
        p += n;
        return true;
    }

    bool value(rapidjson::Value& out, int depth) {
        if (depth > kMaxDepth) return fail("nested too deep");
        if (p == end) return fail("truncated");
        unsigned char tag = *p++;
        switch (tag) {
            case SP_BINARY_NULL:
                out.SetNull();
                return true;
            case SP_BINARY_FALSE:
            case SP_BINARY_TRUE:
                out.SetBool(tag == SP_BINARY_TRUE);
                return true;
            case SP_BINARY_INT: {
                uint32_t z = 0;
                if (!varint(z)) return false;
                out.SetInt(static_cast<int32_t>((z >> 1) ^ (~(z & 1) + 1)));
                return true;
            }
            case SP_BINARY_FLOAT: {
                if (left() < 4) return fail("truncated");
                uint32_t bits = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
                p += 4;
                float f;
                std::memcpy(&f, &bits, 4);
                if (!std::isfinite(f)) return fail("number not finite");
                out.SetDouble(f);
                return true;
            }
            case SP_BINARY_STRING:
                return string(out);
            case SP_BINARY_ARRAY: {
                uint32_t n = 0;
                if (!count(n)) return false;
                out.SetArray();
                out.Reserve(static_cast<rapidjson::SizeType>(n), alloc);
                for (uint32_t i = 0; i < n; ++i) {
                    rapidjson::Value item;
                    if (!value(item, depth + 1)) return false;
                    out.PushBack(item, alloc);
                }
                return true;
            }
            case SP_BINARY_OBJECT: {
                uint32_t n = 0;
                if (!count(n)) return false;
                out.SetObject();
                for (uint32_t i = 0; i < n; ++i) {
                    rapidjson::Value key, item;
                    if (!string(key) || !value(item, depth + 1)) return false;
                    out.AddMember(key, item, alloc);
                }
                return true;
            }
            default:
                return fail("unknown value tag");
        }
    }
};

}  // namespace spine_binary

spSkeletonBinary* spSkeletonBinary_create(spAttachmentLoader* loader) {
    auto* b = new spSkeletonBinary();
    b->attachmentLoader = loader;
    return b;
}

void spSkeletonBinary_dispose(spSkeletonBinary* self) { delete self; }

spSkeletonData* spSkeletonBinary_readSkeletonData(spSkeletonBinary* self, const unsigned char* binary, int length) {
    if (!self || !binary || length < 0 || !self->attachmentLoader) return nullptr;
    self->error.clear();
    const size_t magicLength = std::strlen(SP_BINARY_MAGIC);
    if (static_cast<size_t>(length) < magicLength + 1 || std::memcmp(binary, SP_BINARY_MAGIC, magicLength) != 0) {
        self->error = "not a binary skeleton";
    } else if (binary[magicLength] != SP_BINARY_VERSION) {
        self->error = "unsupported binary skeleton version " + std::to_string(binary[magicLength]);
    } else {
        cairn::JsonDocument doc;
        spine_binary::Decoder d{binary + magicLength + 1, binary + length, doc.GetAllocator(), {}};
        if (!d.value(doc, 0))
            self->error = d.error;
        else if (d.p != d.end)
            self->error = "bytes after the skeleton";
        else
            return spReadSkeletonDocument(doc, self->attachmentLoader, self->scale, self->error);
    }
    cairn::log("Spine: cannot read skeleton: %s", self->error.c_str());
    return nullptr;
}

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
    std::free(bytes);
    return data;
}
