// pbc's environments, readers, writers and patterns behind its Lua layer.
// The contract is in Pbc.h; this file keeps pbc's names and texts.
#include "protobuf/Pbc.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "protobuf/Protobuf.h"

#include "base/MathBase.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace cairn {
namespace pbc {
namespace pbc_cpp {

using pb::WireReader;

// The numbers match the LABEL_ entries in kBuiltinEnums, so addFieldFrom can cast a decoded label
// straight into FieldT::label. Changing one here without the other would make registered fields
// change their label.
enum Label { kOptional = 1, kRequired = 2, kRepeated = 3 };

// Values of these types are byte runs: they carry their own length on the wire, are stored in
// Val::s or Val::m instead of Val::bits, and cannot be packed. Most paths below branch on this
// test first.
bool isLengthType(int t) { return t == pb::kString || t == pb::kBytes || t == pb::kMessage; }
bool isRealType(int t) { return t == pb::kDouble || t == pb::kFloat; }
// Everything in 1 to 18 that is not a group, a byte run or a real, so bool and enum count as
// integers here. That is why writeInteger and the integer pattern letters accept them.
bool isIntegerType(int t) { return t >= 1 && t <= 18 && t != pb::kGroup && !isLengthType(t) && !isRealType(t); }
// Tells asDouble which reading of the 64 stored bits to take. With all bits set, a uint64 gives
// about 1.8e19 while an int64 gives -1.
bool isUnsignedType(int t) { return t == pb::kUInt32 || t == pb::kUInt64 || t == pb::kFixed32 || t == pb::kFixed64; }

// The wire type one value of the field has when it stands alone; elements of a packed run have the
// same form, so readElement takes this number too. A group or an unknown type falls to 0, which is
// why the decoders skip group fields before asking.
uint32_t naturalWire(int t) {
    switch (t) {
        case pb::kDouble:
        case pb::kFixed64:
        case pb::kSFixed64:
            return 1;
        case pb::kFloat:
        case pb::kFixed32:
        case pb::kSFixed32:
            return 5;
        case pb::kString:
        case pb::kBytes:
        case pb::kMessage:
            return 2;
        default:
            return 0;
    }
}

// ---- numbers

double bitsToDouble(uint64_t b) {
    // Copied with memcpy because reading a uint64_t through a double pointer would break the
    // aliasing rules. Real values travel through Val::bits in this form, so each use has to know
    // from the field type that the bits are a double.
    double d;
    std::memcpy(&d, &b, 8);
    return d;
}
uint64_t doubleToBits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

// Truncated toward zero, modulo 2^64; NaN and infinities give 0.
uint64_t toU64(double d) { return cairn::wrappingBits(d); }
// A C int as pbc takes it, sign-extended to 64 bits.
uint64_t toInt32Bits(double d) {
    // Drops to 32 bits first and then widens with the sign: 3000000000 becomes -1294967296, whose
    // upper 32 bits are all ones. A plain cast from double to int32_t would be undefined for such
    // a number.
    return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(toU64(d)))));
}
// Ignores the upper half of v, so 0x00000000ffffffff and a full 64-bit -1 both come out as the
// 64-bit -1. Code that compares or stores 32-bit signed values relies on that single form.
uint64_t signExtend32(uint64_t v) {
    return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(v))));
}

// Turns what the wire held into the 64-bit form of Val::bits: integers as two's complement, bools
// as 0 or 1, and both real types as the bits of a double. Readers, the callback decoder and
// patterns all go through it, so their getters can share one set of conversions.
uint64_t fromWire(int type, uint64_t raw) {
    switch (type) {
        // A negative value may arrive as ten bytes or, as encodeInteger writes enums, as five
        // bytes holding 32 bits. Extending the sign gives both the same result.
        case pb::kInt32:
        case pb::kEnum:
            return signExtend32(raw);
        // Undoes the zigzag mapping, where the lowest bit is the sign: raw 3 gives (3 >> 1) ^
        // 0xffffffff, that is ~1, or -2; raw 4 gives 2.
        case pb::kSInt32: {
            const uint32_t z = static_cast<uint32_t>(raw);
            return signExtend32((z >> 1) ^ (0u - (z & 1u)));
        }
        case pb::kSInt64:
            return (raw >> 1) ^ (0 - (raw & 1));
        // The upper half is zero after this, for sfixed32 as well. asInt32 recovers the sign of
        // such a value by narrowing it to 32 bits.
        case pb::kUInt32:
        case pb::kFixed32:
        case pb::kSFixed32:
            return raw & 0xffffffffu;
        case pb::kBool:
            return raw != 0;
        // A float is widened to a double at once, so later code can treat both real types alike. A
        // double needs no step of its own: its raw bits pass through the default branch.
        case pb::kFloat: {
            const uint32_t b = static_cast<uint32_t>(raw);
            float f;
            std::memcpy(&f, &b, 4);
            return doubleToBits(static_cast<double>(f));
        }
        default:
            return raw;
    }
}

// Values compared for default omission, in the width the field keeps.
uint64_t normalized(int type, uint64_t v) {
    // Without this the same number could miss its default. An int32 of -1 written through a light
    // userdata arrives as 0x00000000ffffffff, while the default text "-1" parses to 64 set bits;
    // both become the latter here.
    switch (type) {
        case pb::kInt32:
        case pb::kSInt32:
        case pb::kEnum:
        case pb::kSFixed32:
            return signExtend32(v);
        case pb::kUInt32:
        case pb::kFixed32:
            return v & 0xffffffffu;
        case pb::kBool:
            return v != 0;
        default:
            return v;
    }
}

// Writes seven bits per byte, lowest first, with the top bit set on each byte but the last. 300
// gives 0xAC 0x02, and 0 gives one zero byte. Ten bytes are enough, since nine of them carry 63
// bits.
void putVarint(std::string& out, uint64_t v) {
    char buf[10];
    int n = 0;
    while (v >= 0x80) {
        buf[n++] = static_cast<char>((v & 0x7f) | 0x80);
        v >>= 7;
    }
    buf[n++] = static_cast<char>(v);
    out.append(buf, static_cast<size_t>(n));
}
// Shifting byte by byte gives little-endian output whatever the host's byte order. `bytes` may not
// exceed the 8 bytes of buf; the callers pass 4 or 8.
void putFixed(std::string& out, uint64_t v, int bytes) {
    char buf[8];
    for (int i = 0; i < bytes; ++i) buf[i] = static_cast<char>(v >> (8 * i));
    out.append(buf, static_cast<size_t>(bytes));
}
// The field number sits above three bits of wire type: field 2 with wire type 5 gives (2 << 3) | 5
// = 21. A value must follow at once, or the next reader takes the following tag for it.
void putTag(std::string& out, uint32_t number, uint32_t wire) {
    putVarint(out, (static_cast<uint64_t>(number) << 3) | wire);
}

// `v` is the value as a 64-bit two's complement integer.
void encodeInteger(std::string& out, int type, uint64_t v) {
    // The value alone is written, with no tag, so the same code serves single fields and elements
    // of a packed run.
    switch (type) {
        // The low 32 bits go out, so an enum of -1 takes five bytes. An int32 falls to the default
        // branch instead, where a sign-extended -1 takes ten.
        case pb::kUInt32:
        case pb::kEnum:
        case pb::kBool:
            putVarint(out, v & 0xffffffffu);
            return;
        // Zigzag keeps small negative numbers short: for -2, x << 1 is 0xfffffffc and the mask is
        // all ones, which gives 3. fromWire maps 3 back to -2.
        case pb::kSInt32: {
            const uint32_t x = static_cast<uint32_t>(v);
            putVarint(out, (x << 1) ^ (0u - (x >> 31)));
            return;
        }
        case pb::kSInt64:
            putVarint(out, (v << 1) ^ (0 - (v >> 63)));
            return;
        case pb::kFixed32:
        case pb::kSFixed32:
            putFixed(out, v, 4);
            return;
        case pb::kFixed64:
        case pb::kSFixed64:
            putFixed(out, v, 8);
            return;
        default:
            putVarint(out, v);
            return;
    }
}
// Like encodeInteger, writes the value without a tag. In the float branch a NaN fails both range
// comparisons and so reaches the plain cast, which keeps it a NaN.
void encodeReal(std::string& out, int type, double d) {
    if (type == pb::kDouble) {
        putFixed(out, doubleToBits(d), 8);
        return;
    }
    // Past the float range: an infinity, not an undefined conversion.
    const float f = d > static_cast<double>(FLT_MAX)    ? HUGE_VALF
                    : d < -static_cast<double>(FLT_MAX) ? -HUGE_VALF
                                                        : static_cast<float>(d);
    uint32_t b;
    std::memcpy(&b, &f, 4);
    putFixed(out, b, 4);
}

// pbc's 64-bit string form: the low 32 bits first, each half in host order.
void push64(lua_State* L, uint64_t v) {
    // The value is split by shifting, so the order of the halves does not depend on the host.
    // read64 is the exact inverse and has to change together with this.
    const uint32_t halves[2] = {static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)};
    char buf[8];
    std::memcpy(buf, &halves[0], 4);
    std::memcpy(buf + 4, &halves[1], 4);
    lua_pushlstring(L, buf, 8);
}
// Reads 8 bytes without a check. Callers must have made sure of the length first, as wmessageInt64
// does itself and as checkPackValue does for packValue.
uint64_t read64(const char* s) {
    uint32_t halves[2];
    std::memcpy(&halves[0], s, 4);
    std::memcpy(&halves[1], s + 4, 4);
    return halves[0] | (static_cast<uint64_t>(halves[1]) << 32);
}
// The pointer is a carrier for a 32-bit number and refers to no memory. wmessageInt32 and the
// pattern letter 'p' turn it back into the number; a value of 0 arrives in Lua as a null light
// userdata.
void pushPointerValue(lua_State* L, uint32_t v) {
    lua_pushlightuserdata(L, reinterpret_cast<void*>(static_cast<uintptr_t>(v)));
}

// ---- types

struct EnumT {
    // Values keep the order of the descriptor, and that order matters: the first one is the
    // default of a field without default text, and nameOf gives the first name when several share
    // a number.
    std::string name;
    std::vector<std::pair<std::string, int32_t>> values;
    // The length is compared before the bytes, so a name that is merely a prefix of another does
    // not match. The result points into `values` and holds only as long as that vector is not
    // changed.
    const int32_t* find(const char* s, size_t n) const {
        for (const auto& v : values)
            if (v.first.size() == n && std::memcmp(v.first.data(), s, n) == 0) return &v.second;
        return nullptr;
    }
    const std::string* nameOf(int32_t number) const {
        for (const auto& v : values)
            if (v.second == number) return &v.first;
        return nullptr;
    }
};

struct MsgT;
// A field of a registered type. MsgT owns it through a unique_ptr, so its address stays the same
// while more fields are added; the lookup maps, patterns and open writers all keep raw pointers to
// it.
struct FieldT {
    std::string name;
    uint32_t number = 0;
    int type = pb::kDouble;
    int label = kOptional;
    // True just for repeated number fields, which addField enforces. It decides how values are
    // written; the decoders accept both forms for any repeated number field.
    bool packed = false;
    // The field's place in MsgT::fields, and with that its slot in RMsg::slots. It comes from the
    // order of registration and has nothing to do with the field number.
    size_t index = 0;
    // The full name without a leading dot, the form in which Env's maps are keyed; empty for
    // fields that are neither message nor enum.
    std::string typeName;
    // The default as descriptor text, parsed again at each use by defaultBits or defaultEnumName.
    // Empty stands for no default given, which reads as zero, false, the first enum value or an
    // empty string.
    std::string defaultText;
    // Found on first use: a type may be registered after the field naming it.
    mutable const MsgT* message = nullptr;
    mutable const EnumT* enumType = nullptr;
    bool repeated() const { return label == kRepeated; }
    bool optional() const { return label == kOptional; }
};

// The vector owns the fields and the two maps index the same objects. A type can gain fields after
// readers of it were made, through a later registration or an extension.
struct MsgT {
    std::string name;
    std::vector<std::unique_ptr<FieldT>> fields;
    std::unordered_map<std::string, FieldT*> byName;
    std::unordered_map<uint32_t, FieldT*> byNumber;
    const FieldT* field(const char* s, size_t n) const {
        auto it = byName.find(std::string(s, n));
        return it == byName.end() ? nullptr : it->second;
    }
    const FieldT* field(uint32_t number) const {
        auto it = byNumber.find(number);
        return it == byNumber.end() ? nullptr : it->second;
    }
};

// The type number Lua sees from _env_type, also used by pushDecodedNumber to choose a Lua
// representation. Repeated fields add 128, so a repeated int32 is 129 and masking with 127 gives 1
// back.
int codeOf(const FieldT& f) {
    int code = 0;
    switch (f.type) {
        case pb::kInt32:
        case pb::kSInt32:
            code = 1;
            break;
        case pb::kDouble:
        case pb::kFloat:
            code = 2;
            break;
        case pb::kBool:
            code = 3;
            break;
        case pb::kEnum:
            code = 4;
            break;
        case pb::kString:
            code = 5;
            break;
        case pb::kMessage:
            code = 6;
            break;
        case pb::kFixed64:
        case pb::kSFixed64:
            code = 7;
            break;
        case pb::kFixed32:
        case pb::kSFixed32:
            code = 8;
            break;
        case pb::kBytes:
            code = 9;
            break;
        case pb::kInt64:
        case pb::kSInt64:
            code = 10;
            break;
        case pb::kUInt32:
        case pb::kUInt64:
            code = 11;
            break;
        default:
            // Returned before the repeated flag is added, so 0 means "no usable type" for single
            // and repeated fields alike. envType gives the same 0 for an unknown field.
            return 0;
    }
    return f.repeated() ? code + 128 : code;
}

// ---- objects

enum class Kind { Env, Reader, Writer, Pattern };
const char* kindName(Kind k) {
    switch (k) {
        case Kind::Env:
            return "environment";
        case Kind::Reader:
            return "rmessage";
        case Kind::Writer:
            return "wmessage";
        default:
            return "pattern";
    }
}

struct Env;
struct RMsg;
struct WMsg;
struct Pattern;

// Lua holds environments, readers, writers and patterns as bare addresses, which say nothing about
// whether the object still exists. This registry is what each such address is checked against
// before it is used.
struct Module {
    // Maps an address to the kind of object living there. An entry must go before its object is
    // freed, which the forget and delete functions see to.
    std::unordered_map<const void*, Kind> handles;
    // Start address to byte length of the buffers that Lua may name by pointer: writer buffers and
    // the copies made for unpacked slices. It is ordered because inRegion searches for the nearest
    // start below an address.
    std::map<uintptr_t, size_t> regions;
    std::vector<Env*> envs;
    // How many module functions are running at the moment. It exceeds 1 when the callback of
    // _decode calls back into the module.
    int calls = 0;
    // Releases asked for while a call was running. They wait here until the outermost call ends
    // and flush works them off.
    std::vector<std::pair<Kind, const void*>> doomed;

    // Uses the address as a key and does not look at what it points to, so an address whose object
    // is gone can be asked about. The kind must match too, or a writer could be taken for a
    // reader.
    bool live(const void* p, Kind k) const {
        auto it = handles.find(p);
        return it != handles.end() && it->second == k;
    }
    void addRegion(const void* p, size_t n) { regions[reinterpret_cast<uintptr_t>(p)] = n; }
    void removeRegion(const void* p) { regions.erase(reinterpret_cast<uintptr_t>(p)); }
    // Finds the last region starting at or below p. For a region at 1000 with 50 bytes, 10 bytes
    // at 1040 fit and 11 do not. Comparing n with what remains after the offset, instead of adding
    // n to the address, keeps a huge n from wrapping around.
    bool inRegion(const void* p, size_t n) const {
        const uintptr_t a = reinterpret_cast<uintptr_t>(p);
        auto it = regions.upper_bound(a);
        if (it == regions.begin()) return false;
        --it;
        const uintptr_t offset = a - it->first;
        return offset <= it->second && n <= it->second - offset;
    }
    void release(Kind k, const void* p);
    void releaseNow(Kind k, const void* p);
    void flush();
    void closeAll();
};

// The module's state as the Lua userdata holds it.
struct ModuleBox {
    Module* module;
    // Set once the module is deleted. Finalizers that run later in a closing Lua state look at
    // this before they touch `module`.
    bool closed;
};

// One value of a reader. The field type tells which member counts: `bits` for numbers, in the form
// fromWire gives, `s` for strings and bytes, and `m` for a sub-message, which this value then
// owns.
struct Val {
    uint64_t bits = 0;
    std::string s;
    std::unique_ptr<RMsg> m;
};

// A decoded message. `slots` gets its size when the reader is made, while its type may gain fields
// afterwards; therefore every access compares FieldT::index with slots.size(), and a field added
// later reads as absent.
struct RMsg {
    Env* env;
    const MsgT* type;
    RMsg* parent = nullptr;
    bool isDefault = false;
    // One list per field, indexed by FieldT::index. A field that is not repeated has at most one
    // entry, and an empty list means the field was absent.
    std::vector<std::vector<Val>> slots;
    RMsg(Env* e, const MsgT* t) : env(e), type(t), slots(t->fields.size()) {}
};

// A message being written, spread over three parts that serialize joins. Each field uses exactly
// one of the parts, so the elements of a repeated field keep their order even though different
// fields may change places.
struct WMsg {
    Env* env;
    const MsgT* type;
    WMsg* parent = nullptr;
    int depth = 0;
    // Finished records, tag included, in the order they were written.
    std::string direct;
    // For each packed field the elements so far, without tag or length. They wait apart because
    // the length comes before them on the wire and is unknown until the last element is in.
    std::vector<std::pair<const FieldT*, std::string>> packed;
    // Sub-writers stay open after they are attached, since Lua goes on filling them; their bytes
    // are therefore made at serialization and not here. The parent owns them.
    std::vector<std::pair<const FieldT*, std::unique_ptr<WMsg>>> subs;
    // The bytes behind the pointer wmessageBuffer last returned. That pointer holds until the next
    // _wmessage_buffer on this writer or until the writer is deleted.
    std::string buffer;
    bool hasBuffer = false;
    WMsg(Env* e, const MsgT* t) : env(e), type(t) {}
};

struct PField {
    const FieldT* f;
    char kind;
};
// A message type with a chosen list of its fields. The order of `fields` is the order of the
// values in pack and unpack calls, so value i belongs to fields[i].
struct Pattern {
    Env* env;
    const MsgT* type;
    std::vector<PField> fields;
    std::vector<size_t> byNumber;  // indexes of `fields` in ascending field-number order
};

// Owns a set of registered types and, through the three pointer sets, the objects made from them.
// Those objects point back at the environment and its types, so they must not outlive it;
// deleteEnv keeps that order.
struct Env {
    Module* module;
    std::unordered_map<std::string, std::unique_ptr<MsgT>> messages;
    std::unordered_map<std::string, std::unique_ptr<EnumT>> enums;
    // Names of the files registered so far. registerSet checks dependencies against it and passes
    // over a file whose name is already here.
    std::unordered_set<std::string> files;
    // The text of the last failure, kept until Lua fetches it with _last_error. Successful calls
    // do not clear it.
    std::string lastError;
    // One empty reader per message type, given out for absent sub-messages. They live as long as
    // the environment and are not in `readers`.
    std::unordered_map<const MsgT*, std::unique_ptr<RMsg>> defaults;
    // Top-level readers only. A sub-reader belongs to its parent, so membership here is the test
    // for whether a reader may be deleted on its own; `writers` works the same way.
    std::unordered_set<RMsg*> readers;
    std::unordered_set<WMsg*> writers;
    std::unordered_set<Pattern*> patterns;

    explicit Env(Module* m);
    // Returns false so that a failing function can record the reason and leave in one statement.
    bool fail(const char* text) {
        lastError = text;
        return false;
    }
    const MsgT* message(const std::string& name) const {
        auto it = messages.find(name);
        return it == messages.end() ? nullptr : it->second.get();
    }
    const EnumT* enumNamed(const std::string& name) const {
        auto it = enums.find(name);
        return it == enums.end() ? nullptr : it->second.get();
    }
    // Creates an empty type when the name is new. An extension can thus be registered before the
    // message it extends, and a later definition adds its fields to the same object.
    MsgT& messageNamed(const std::string& name) {
        std::unique_ptr<MsgT>& m = messages[name];
        if (!m) {
            m.reset(new MsgT());
            m->name = name;
        }
        return *m;
    }
    // Resolves the type name at first use and remembers it in the field. Null means the type is
    // not registered yet, and the next call tries again.
    const MsgT* messageOf(const FieldT& f) const {
        if (!f.message && f.type == pb::kMessage) f.message = message(f.typeName);
        return f.message;
    }
    const EnumT* enumOf(const FieldT& f) const {
        if (!f.enumType && f.type == pb::kEnum) f.enumType = enumNamed(f.typeName);
        return f.enumType;
    }
    void addField(MsgT& m, const std::string& name, uint32_t number, int label, int type, const std::string& typeName,
                  const std::string& defaultText, bool packed) {
        // The first definition wins: a field whose name or number is taken is dropped whole.
        // Registering a fuller descriptor.proto therefore adds fields to the built-in types but
        // replaces none.
        if (m.byName.count(name) || m.byNumber.count(number)) return;
        std::unique_ptr<FieldT> f(new FieldT());
        f->name = name;
        f->number = number;
        f->label = label;
        f->type = type;
        f->packed = packed && label == kRepeated && !isLengthType(type);
        f->typeName = typeName;
        f->defaultText = defaultText;
        // Must be read before the push_back below, so that the index equals the position the field
        // then gets.
        f->index = m.fields.size();
        // The raw pointers are taken before the unique_ptr is moved from; the move hands over
        // ownership and leaves the FieldT at its address.
        m.byName[name] = f.get();
        m.byNumber[number] = f.get();
        m.fields.push_back(std::move(f));
    }
    // Makes the reader on first request and returns the same one afterwards. Its slots are all
    // empty, so each getter falls back to the field's default.
    RMsg* defaultReader(const MsgT* t) {
        std::unique_ptr<RMsg>& r = defaults[t];
        if (!r) {
            r.reset(new RMsg(this, t));
            r->isDefault = true;
            module->handles[r.get()] = Kind::Reader;
        }
        return r.get();
    }
};

// ---- defaults

const std::string* defaultEnumName(const Env& env, const FieldT& f) {
    // Gives null when the enum is not registered or has no values. Otherwise a default text that
    // names a value wins, and a missing or unknown one falls back to the first value declared.
    const EnumT* e = env.enumOf(f);
    if (!e || e->values.empty()) return nullptr;
    if (!f.defaultText.empty())
        for (const auto& v : e->values)
            if (v.first == f.defaultText) return &v.first;
    return &e->values.front().first;
}

// Parses the default text into the 64-bit form that the getters use in place of Val::bits, with
// reals as the bits of a double. Both the readers, for absent fields, and the writers, for leaving
// out defaults, depend on it.
uint64_t defaultBits(const Env& env, const FieldT& f) {
    const std::string& d = f.defaultText;
    switch (f.type) {
        case pb::kEnum: {
            const EnumT* e = env.enumOf(f);
            const std::string* name = defaultEnumName(env, f);
            const int32_t* n = name ? e->find(name->data(), name->size()) : nullptr;
            return n ? signExtend32(static_cast<uint32_t>(*n)) : 0;
        }
        // Just the exact text "true" counts; an empty text and anything else mean false.
        case pb::kBool:
            return d == "true";
        case pb::kDouble:
        case pb::kFloat:
            // strtod also takes "inf", "-inf" and "nan", the spellings descriptors use for those
            // defaults.
            return doubleToBits(d.empty() ? 0.0 : std::strtod(d.c_str(), nullptr));
        case pb::kUInt32:
        case pb::kFixed32:
            return d.empty() ? 0 : std::strtoull(d.c_str(), nullptr, 10) & 0xffffffffu;
        case pb::kUInt64:
        case pb::kFixed64:
            return d.empty() ? 0 : std::strtoull(d.c_str(), nullptr, 10);
        default:
            return d.empty() ? 0 : static_cast<uint64_t>(std::strtoll(d.c_str(), nullptr, 10));
    }
}

// The value of a number field as each getter gives it.
int32_t asInt32(const FieldT& f, uint64_t bits) {
    // A real is truncated toward zero and wrapped to 32 bits, so 3.9 gives 3 and 4294967297.0
    // gives 1. For integers the low 32 bits are taken, also from 64-bit fields.
    if (isRealType(f.type)) return static_cast<int32_t>(static_cast<uint32_t>(toU64(bitsToDouble(bits))));
    return static_cast<int32_t>(static_cast<uint32_t>(bits));
}
// The field type decides the sign, which makes this the reading that follows the declaration.
// Numbers beyond 2^53 are rounded, as a double cannot hold each integer up there.
double asDouble(const FieldT& f, uint64_t bits) {
    if (isRealType(f.type)) return bitsToDouble(bits);
    if (isUnsignedType(f.type)) return static_cast<double>(bits);
    return static_cast<double>(static_cast<int64_t>(bits));
}
uint64_t asBits64(const FieldT& f, uint64_t bits) { return isRealType(f.type) ? toU64(bitsToDouble(bits)) : bits; }

// ---- the wire

struct Raw {
    // `u` holds the value for wire types 0, 1 and 5, while `p` and `n` describe a length-delimited
    // run. `p` points into the input instead of owning a copy, so the input must stay in place as
    // long as the Raw is used.
    uint64_t u = 0;
    const uint8_t* p = nullptr;
    size_t n = 0;
};

// One record; false on a malformed one, a group, or a key past 32 bits.
bool readRecord(WireReader& r, uint32_t& number, uint32_t& wire, Raw& raw) {
    uint64_t tag = 0;
    // A tag of 0x12 splits into number 2 and wire type 2. Number 0 is not refused here; it simply
    // matches no field, because registered numbers start at 1.
    if (!r.varint(tag) || tag > 0xffffffffu) return false;
    number = static_cast<uint32_t>(tag >> 3);
    wire = static_cast<uint32_t>(tag & 7);
    switch (wire) {
        case 0:
            return r.varint(raw.u);
        case 1:
            return r.fixed64(raw.u);
        case 2:
            return r.lengthDelimited(raw.p, raw.n);
        case 5: {
            uint32_t v = 0;
            if (!r.fixed32(v)) return false;
            raw.u = v;
            return true;
        }
        // Wire types 3 and 4 delimit groups and 6 and 7 are undefined. None of them has a length
        // to skip by, so the rest of the message could not be read and the record counts as
        // malformed.
        default:
            return false;
    }
}

// Reads one element of a packed run, which has no tag of its own. Any `wire` other than 0 and 1 is
// read as four bytes, so callers must pass the naturalWire of a number type.
bool readElement(WireReader& r, uint32_t wire, uint64_t& u) {
    if (wire == 0) return r.varint(u);
    if (wire == 1) return r.fixed64(u);
    uint32_t v = 0;
    if (!r.fixed32(v)) return false;
    u = v;
    return true;
}

// Converts a raw number and stores it: a repeated field gains an element, while for other fields
// the last value wins.
void storeNumber(const Env& env, const FieldT& f, std::vector<Val>& slot, uint64_t raw) {
    const uint64_t bits = fromWire(f.type, raw);
    // A number the enum does not define is dropped, and so is any value of an unregistered enum.
    // The test comes before slot.clear(), so an earlier good value survives a later unknown one.
    if (f.type == pb::kEnum) {
        const EnumT* e = env.enumOf(f);
        if (!e || !e->nameOf(static_cast<int32_t>(static_cast<uint32_t>(bits)))) return;
    }
    if (!f.repeated()) slot.clear();
    slot.emplace_back();
    slot.back().bits = bits;
}

// Fills a reader. Strict: any bad field fails the whole (registration);
// otherwise a bad field is skipped with a last-error text.
bool buildReader(Env& env, RMsg& out, const uint8_t* data, size_t size, int depth, bool strict) {
    // Walks the records once and fills out.slots, calling itself for sub-messages. The reader is
    // not registered anywhere yet, so on failure the caller can simply delete it.
    WireReader r(data, size);
    while (!r.atEnd()) {
        uint32_t number = 0, wire = 0;
        Raw raw;
        // A broken record fails the message in both modes, because there is no way to tell where
        // the next one starts.
        if (!readRecord(r, number, wire, raw)) return false;
        const FieldT* f = out.type->field(number);
        if (!f || f->index >= out.slots.size() || f->type == pb::kGroup) continue;
        std::vector<Val>& slot = out.slots[f->index];
        if (isLengthType(f->type)) {
            if (wire != 2) {
                if (strict) return false;
                env.lastError = f->repeated() ? "rmessage decode repeated data error" : "rmessage decode data error";
                continue;
            }
            Val v;
            if (f->type == pb::kMessage) {
                const MsgT* sub = env.messageOf(*f);
                // With the sub-message's type not registered, the field is treated like an unknown
                // one, in strict mode too and without an error text.
                if (!sub) continue;
                std::unique_ptr<RMsg> child(new RMsg(&env, sub));
                child->parent = &out;
                // The depth limit bounds the recursion, which input could otherwise drive as deep
                // as it is long. When not strict, a child that fails is destroyed whole and the
                // rest of its parent is still read.
                if (depth + 1 >= kMaxNesting || !buildReader(env, *child, raw.p, raw.n, depth + 1, strict)) {
                    if (strict) return false;
                    env.lastError = "rmessage decode data error";
                    continue;
                }
                v.m = std::move(child);
            } else {
                v.s.assign(reinterpret_cast<const char*>(raw.p), raw.n);
            }
            // A second occurrence of a single field replaces the first. This holds for
            // sub-messages as well: their contents are not merged.
            if (!f->repeated()) slot.clear();
            slot.push_back(std::move(v));
            continue;
        }
        const uint32_t natural = naturalWire(f->type);
        // A lone element is taken for packed fields too, so both encodings of a repeated number
        // can be mixed in one message.
        if (wire == natural) {
            storeNumber(env, *f, slot, raw.u);
            continue;
        }
        // A length-delimited run is accepted for any repeated number field, declared packed or
        // not. The elements are gathered first, so a run that breaks off in the middle adds none
        // of them.
        if (wire == 2 && f->repeated()) {
            std::vector<uint64_t> values;
            WireReader packed(raw.p, raw.n);
            bool good = true;
            while (good && !packed.atEnd()) {
                uint64_t u = 0;
                good = readElement(packed, natural, u);
                if (good) values.push_back(u);
            }
            if (!good) {
                if (strict) return false;
                env.lastError = "Unpack packed field error";
                continue;
            }
            for (uint64_t u : values) storeNumber(env, *f, slot, u);
            continue;
        }
        if (strict) return false;
        env.lastError = f->packed       ? "rmessage decode packed data error"
                        : f->repeated() ? "rmessage decode repeated data error"
                                        : "rmessage decode data error";
    }
    return true;
}

// ---- registration

const std::vector<Val>* valuesOf(const RMsg& r, const char* name) {
    // The slot of a named field, or null when the type lacks the field or the reader was made
    // before the field was added. Registration reads descriptors through this and its helpers, by
    // the names given in kBuiltinFields.
    const FieldT* f = r.type->field(name, std::strlen(name));
    if (!f || f->index >= r.slots.size()) return nullptr;
    return &r.slots[f->index];
}
// An absent field and an empty text both give an empty string. Should a single field ever hold
// several values, the last would count.
std::string textOf(const RMsg& r, const char* name) {
    const std::vector<Val>* v = valuesOf(r, name);
    return v && !v->empty() ? v->back().s : std::string();
}
// `fallback` stands in for an absent field. The descriptor's declared defaults are not consulted,
// so each caller passes the one it wants.
int64_t numberOf(const RMsg& r, const char* name, int64_t fallback) {
    const std::vector<Val>* v = valuesOf(r, name);
    return v && !v->empty() ? static_cast<int64_t>(v->back().bits) : fallback;
}
// The pointers refer to children that `r` owns and are good for as long as `r` is.
std::vector<const RMsg*> childrenOf(const RMsg& r, const char* name) {
    std::vector<const RMsg*> out;
    if (const std::vector<Val>* v = valuesOf(r, name))
        for (const Val& x : *v)
            if (x.m) out.push_back(x.m.get());
    return out;
}
// Descriptors write full names as ".pkg.Msg", while the maps in Env are keyed by "pkg.Msg".
// Without this step no field would find its type.
std::string withoutDot(std::string s) {
    if (!s.empty() && s[0] == '.') s.erase(0, 1);
    return s;
}

void addFieldFrom(Env& env, MsgT& m, const RMsg& f, const std::string& name) {
    const int64_t number = numberOf(f, "number", 0);
    // 536870911 is 2^29 - 1, the largest field number that leaves room for the three wire type
    // bits in a 32-bit tag. A field outside the range is left out without an error.
    if (number < 1 || number > 536870911) return;
    bool packed = false;
    for (const RMsg* o : childrenOf(f, "options")) packed = numberOf(*o, "packed", 0) != 0;
    // The casts see known labels and types or the fallbacks given here, because storeNumber has
    // already dropped any enum number missing from the built-in lists.
    env.addField(m, name, static_cast<uint32_t>(number), static_cast<int>(numberOf(f, "label", kOptional)),
                 static_cast<int>(numberOf(f, "type", pb::kDouble)), withoutDot(textOf(f, "type_name")),
                 textOf(f, "default_value"), packed);
}

// Adds the field to the extended message under a name qualified by where it was declared: scope
// "pkg.Outer" and name "ext" give "pkg.Outer.ext". Without a scope the plain name is used.
void addExtension(Env& env, const std::string& scope, const RMsg& x) {
    const std::string name = textOf(x, "name");
    MsgT& target = env.messageNamed(withoutDot(textOf(x, "extendee")));
    addFieldFrom(env, target, x, scope.empty() ? name : scope + "." + name);
}

void addEnum(Env& env, const std::string& fullName, const RMsg& e) {
    // As with fields, the first definition stays. FieldT::enumType may already point at it, so
    // replacing the object would leave such pointers dangling.
    if (env.enums.count(fullName)) return;
    std::unique_ptr<EnumT> t(new EnumT());
    t->name = fullName;
    for (const RMsg* v : childrenOf(e, "value"))
        t->values.emplace_back(textOf(*v, "name"), static_cast<int32_t>(numberOf(*v, "number", 0)));
    env.enums[fullName] = std::move(t);
}

// `prefix` is empty or ends in a dot: "pkg." and "Outer" make "pkg.Outer", and nested types get
// the prefix "pkg.Outer.". The recursion is as deep as the decoded descriptor, whose nesting
// buildReader has limited.
void addMessage(Env& env, const std::string& prefix, const RMsg& m) {
    const std::string fullName = prefix + textOf(m, "name");
    MsgT& t = env.messageNamed(fullName);
    for (const RMsg* f : childrenOf(m, "field")) addFieldFrom(env, t, *f, textOf(*f, "name"));
    for (const RMsg* x : childrenOf(m, "extension")) addExtension(env, fullName, *x);
    for (const RMsg* e : childrenOf(m, "enum_type")) addEnum(env, fullName + "." + textOf(*e, "name"), *e);
    for (const RMsg* n : childrenOf(m, "nested_type")) addMessage(env, fullName + ".", *n);
}

// The order of the three loops is free, since type names are resolved at first use and a missing
// extendee is created. Note that messages take the prefix with its dot, extensions the bare
// package.
void registerFile(Env& env, const RMsg& file) {
    const std::string package = textOf(file, "package");
    const std::string prefix = package.empty() ? std::string() : package + ".";
    for (const RMsg* e : childrenOf(file, "enum_type")) addEnum(env, prefix + textOf(*e, "name"), *e);
    for (const RMsg* m : childrenOf(file, "message_type")) addMessage(env, prefix, *m);
    for (const RMsg* x : childrenOf(file, "extension")) addExtension(env, package, *x);
}

// Works in three stages: split the set into its file records, decode them all strictly, then
// register them in dependency order. A file that does not decode is therefore noticed before any
// type is added.
bool registerSet(Env& env, const uint8_t* data, size_t size) {
    std::vector<Raw> files;
    WireReader r(data, size);
    while (!r.atEnd()) {
        uint32_t number = 0, wire = 0;
        Raw raw;
        // Field 1 of the set holds the files and must be length-delimited. Other fields are read
        // over.
        if (!readRecord(r, number, wire, raw) || (number == 1 && wire != 2))
            return env.fail("register open google.protobuf.FileDescriptorSet fail");
        if (number == 1) files.push_back(raw);
    }
    if (files.empty()) return env.fail("register empty");
    const MsgT* fileType = env.message("google.protobuf.FileDescriptorProto");
    std::vector<std::unique_ptr<RMsg>> pending;
    for (const Raw& f : files) {
        // fileType exists in each environment, because the constructor of Env adds the built-in
        // descriptor types.
        std::unique_ptr<RMsg> reader(new RMsg(&env, fileType));
        if (!buildReader(env, *reader, f.p, f.n, 0, true)) return env.fail("register open fail");
        pending.push_back(std::move(reader));
    }
    // Repeats passes over the waiting files until none is left. With a set of [a, b] where a
    // depends on b, the first pass skips a and registers b, and the second registers a.
    while (!pending.empty()) {
        bool progress = false;
        for (auto it = pending.begin(); it != pending.end();) {
            const std::string name = textOf(**it, "name");
            bool ready = !env.files.count(name);
            if (ready)
                if (const std::vector<Val>* deps = valuesOf(**it, "dependency"))
                    for (const Val& d : *deps) ready = ready && env.files.count(d.s) > 0;
            // A name registered earlier, or twice in the same set, is dropped without being read
            // again. It counts as progress, so a set made up of known files succeeds.
            if (env.files.count(name)) {
                it = pending.erase(it);
                progress = true;
            } else if (ready) {
                registerFile(env, **it);
                // Recorded at once, so files further on in the same pass already see this
                // dependency as met.
                env.files.insert(name);
                it = pending.erase(it);
                progress = true;
            } else {
                ++it;
            }
        }
        // A pass that moved nothing means a missing dependency or a cycle. Files registered in
        // earlier passes stay registered.
        if (!progress) return env.fail("register dependency error");
    }
    return true;
}

// The older, smaller descriptor.proto every environment starts with.
struct BuiltinField {
    const char* message;
    const char* name;
    int number;
    int label;
    int type;
    // Relative to google.protobuf, which the constructor of Env puts in front; empty for types
    // that need no name.
    const char* typeName;
    const char* defaultText;
};

// Descriptors are themselves protobuf messages, so these types must exist before the first
// registration can be decoded. The names are also what textOf, numberOf and childrenOf ask for, so
// renaming a row would make its value silently read as absent.
const BuiltinField kBuiltinFields[] = {
    {"FileDescriptorSet", "file", 1, kRepeated, pb::kMessage, "FileDescriptorProto", ""},
    {"FileDescriptorProto", "name", 1, kOptional, pb::kString, "", ""},
    {"FileDescriptorProto", "package", 2, kOptional, pb::kString, "", ""},
    {"FileDescriptorProto", "dependency", 3, kRepeated, pb::kString, "", ""},
    {"FileDescriptorProto", "message_type", 4, kRepeated, pb::kMessage, "DescriptorProto", ""},
    {"FileDescriptorProto", "enum_type", 5, kRepeated, pb::kMessage, "EnumDescriptorProto", ""},
    {"FileDescriptorProto", "service", 6, kRepeated, pb::kMessage, "ServiceDescriptorProto", ""},
    {"FileDescriptorProto", "extension", 7, kRepeated, pb::kMessage, "FieldDescriptorProto", ""},
    {"FileDescriptorProto", "options", 8, kOptional, pb::kMessage, "FileOptions", ""},
    {"FileDescriptorProto", "source_code_info", 9, kOptional, pb::kMessage, "SourceCodeInfo", ""},
    {"DescriptorProto", "name", 1, kOptional, pb::kString, "", ""},
    {"DescriptorProto", "field", 2, kRepeated, pb::kMessage, "FieldDescriptorProto", ""},
    {"DescriptorProto", "nested_type", 3, kRepeated, pb::kMessage, "DescriptorProto", ""},
    {"DescriptorProto", "enum_type", 4, kRepeated, pb::kMessage, "EnumDescriptorProto", ""},
    {"DescriptorProto", "extension_range", 5, kRepeated, pb::kMessage, "DescriptorProto.ExtensionRange", ""},
    {"DescriptorProto", "extension", 6, kRepeated, pb::kMessage, "FieldDescriptorProto", ""},
    {"DescriptorProto", "options", 7, kOptional, pb::kMessage, "MessageOptions", ""},
    {"DescriptorProto.ExtensionRange", "start", 1, kOptional, pb::kInt32, "", ""},
    {"DescriptorProto.ExtensionRange", "end", 2, kOptional, pb::kInt32, "", ""},
    {"FieldDescriptorProto", "name", 1, kOptional, pb::kString, "", ""},
    {"FieldDescriptorProto", "extendee", 2, kOptional, pb::kString, "", ""},
    {"FieldDescriptorProto", "number", 3, kOptional, pb::kInt32, "", ""},
    {"FieldDescriptorProto", "label", 4, kOptional, pb::kEnum, "FieldDescriptorProto.Label", ""},
    {"FieldDescriptorProto", "type", 5, kOptional, pb::kEnum, "FieldDescriptorProto.Type", ""},
    {"FieldDescriptorProto", "type_name", 6, kOptional, pb::kString, "", ""},
    {"FieldDescriptorProto", "default_value", 7, kOptional, pb::kString, "", ""},
    {"FieldDescriptorProto", "options", 8, kOptional, pb::kMessage, "FieldOptions", ""},
    {"EnumDescriptorProto", "name", 1, kOptional, pb::kString, "", ""},
    {"EnumDescriptorProto", "value", 2, kRepeated, pb::kMessage, "EnumValueDescriptorProto", ""},
    {"EnumDescriptorProto", "options", 3, kOptional, pb::kMessage, "EnumOptions", ""},
    {"EnumValueDescriptorProto", "name", 1, kOptional, pb::kString, "", ""},
    {"EnumValueDescriptorProto", "number", 2, kOptional, pb::kInt32, "", ""},
    {"EnumValueDescriptorProto", "options", 3, kOptional, pb::kMessage, "EnumValueOptions", ""},
    {"ServiceDescriptorProto", "name", 1, kOptional, pb::kString, "", ""},
    {"ServiceDescriptorProto", "method", 2, kRepeated, pb::kMessage, "MethodDescriptorProto", ""},
    {"ServiceDescriptorProto", "options", 3, kOptional, pb::kMessage, "ServiceOptions", ""},
    {"MethodDescriptorProto", "name", 1, kOptional, pb::kString, "", ""},
    {"MethodDescriptorProto", "input_type", 2, kOptional, pb::kString, "", ""},
    {"MethodDescriptorProto", "output_type", 3, kOptional, pb::kString, "", ""},
    {"MethodDescriptorProto", "options", 4, kOptional, pb::kMessage, "MethodOptions", ""},
    {"FileOptions", "java_package", 1, kOptional, pb::kString, "", ""},
    {"FileOptions", "java_outer_classname", 8, kOptional, pb::kString, "", ""},
    {"FileOptions", "optimize_for", 9, kOptional, pb::kEnum, "FileOptions.OptimizeMode", "SPEED"},
    {"FileOptions", "java_multiple_files", 10, kOptional, pb::kBool, "", "false"},
    {"FileOptions", "cc_generic_services", 16, kOptional, pb::kBool, "", "false"},
    {"FileOptions", "java_generic_services", 17, kOptional, pb::kBool, "", "false"},
    {"FileOptions", "py_generic_services", 18, kOptional, pb::kBool, "", "false"},
    {"FileOptions", "java_generate_equals_and_hash", 20, kOptional, pb::kBool, "", "false"},
    {"FileOptions", "uninterpreted_option", 999, kRepeated, pb::kMessage, "UninterpretedOption", ""},
    {"MessageOptions", "message_set_wire_format", 1, kOptional, pb::kBool, "", "false"},
    {"MessageOptions", "no_standard_descriptor_accessor", 2, kOptional, pb::kBool, "", "false"},
    {"MessageOptions", "uninterpreted_option", 999, kRepeated, pb::kMessage, "UninterpretedOption", ""},
    {"FieldOptions", "ctype", 1, kOptional, pb::kEnum, "FieldOptions.CType", "STRING"},
    {"FieldOptions", "packed", 2, kOptional, pb::kBool, "", ""},
    {"FieldOptions", "deprecated", 3, kOptional, pb::kBool, "", "false"},
    {"FieldOptions", "experimental_map_key", 9, kOptional, pb::kString, "", ""},
    {"FieldOptions", "uninterpreted_option", 999, kRepeated, pb::kMessage, "UninterpretedOption", ""},
    {"EnumOptions", "uninterpreted_option", 999, kRepeated, pb::kMessage, "UninterpretedOption", ""},
    {"EnumValueOptions", "uninterpreted_option", 999, kRepeated, pb::kMessage, "UninterpretedOption", ""},
    {"ServiceOptions", "uninterpreted_option", 999, kRepeated, pb::kMessage, "UninterpretedOption", ""},
    {"MethodOptions", "uninterpreted_option", 999, kRepeated, pb::kMessage, "UninterpretedOption", ""},
    {"UninterpretedOption", "name", 2, kRepeated, pb::kMessage, "UninterpretedOption.NamePart", ""},
    {"UninterpretedOption", "identifier_value", 3, kOptional, pb::kString, "", ""},
    {"UninterpretedOption", "positive_int_value", 4, kOptional, pb::kUInt64, "", ""},
    {"UninterpretedOption", "negative_int_value", 5, kOptional, pb::kInt64, "", ""},
    {"UninterpretedOption", "double_value", 6, kOptional, pb::kDouble, "", ""},
    {"UninterpretedOption", "string_value", 7, kOptional, pb::kBytes, "", ""},
    {"UninterpretedOption", "aggregate_value", 8, kOptional, pb::kString, "", ""},
    {"UninterpretedOption.NamePart", "name_part", 1, kRequired, pb::kString, "", ""},
    {"UninterpretedOption.NamePart", "is_extension", 2, kRequired, pb::kBool, "", ""},
    {"SourceCodeInfo", "location", 1, kRepeated, pb::kMessage, "SourceCodeInfo.Location", ""},
    {"SourceCodeInfo.Location", "path", 1, kRepeated, pb::kInt32, "", ""},
    {"SourceCodeInfo.Location", "span", 2, kRepeated, pb::kInt32, "", ""},
};

struct BuiltinEnum {
    const char* name;
    // Separated by single spaces, each item with an equals sign, which the parsing loop in Env's
    // constructor takes for granted.
    const char* values;  // "NAME=number NAME=number ..."
};
// The lists decide which labels and types a descriptor may use, since storeNumber drops numbers
// that are not in them.
const BuiltinEnum kBuiltinEnums[] = {
    {"FieldDescriptorProto.Type",
     "TYPE_DOUBLE=1 TYPE_FLOAT=2 TYPE_INT64=3 TYPE_UINT64=4 TYPE_INT32=5 TYPE_FIXED64=6 TYPE_FIXED32=7 TYPE_BOOL=8 "
     "TYPE_STRING=9 TYPE_GROUP=10 TYPE_MESSAGE=11 TYPE_BYTES=12 TYPE_UINT32=13 TYPE_ENUM=14 TYPE_SFIXED32=15 "
     "TYPE_SFIXED64=16 TYPE_SINT32=17 TYPE_SINT64=18"},
    {"FieldDescriptorProto.Label", "LABEL_OPTIONAL=1 LABEL_REQUIRED=2 LABEL_REPEATED=3"},
    {"FileOptions.OptimizeMode", "SPEED=1 CODE_SIZE=2 LITE_RUNTIME=3"},
    {"FieldOptions.CType", "STRING=0 CORD=1 STRING_PIECE=2"},
};

Env::Env(Module* m) : module(m) {
    const std::string ns = "google.protobuf.";
    for (const BuiltinEnum& e : kBuiltinEnums) {
        std::unique_ptr<EnumT> t(new EnumT());
        t->name = ns + e.name;
        const char* p = e.values;
        // Each turn takes one item: p stands at the name, eq at the sign, and strtol stops at the
        // space or the end. "SPEED=1 CODE_SIZE=2" gives SPEED with 1 and leaves p at the C of
        // CODE_SIZE.
        while (*p) {
            const char* eq = std::strchr(p, '=');
            char* end = nullptr;
            const long n = std::strtol(eq + 1, &end, 10);
            t->values.emplace_back(std::string(p, eq), static_cast<int32_t>(n));
            p = *end ? end + 1 : end;
        }
        enums[t->name] = std::move(t);
    }
    // Several rows share a message; messageNamed creates it at the first and finds it again for
    // the others.
    for (const BuiltinField& f : kBuiltinFields)
        addField(messageNamed(ns + f.message), f.name, static_cast<uint32_t>(f.number), f.label, f.type,
                 *f.typeName ? ns + f.typeName : std::string(), f.defaultText, false);
    // Files that list "descriptor" as a dependency can then be registered without supplying it,
    // and a file of that name in a set is passed over.
    files.insert("descriptor");
}

// ---- freeing

void forgetReader(Module& m, RMsg& r) {
    // Removes the reader and all readers below it from the registry. Sub-readers that Lua never
    // asked for have no entry, and erasing those does nothing. This has to run while the objects
    // still exist.
    m.handles.erase(&r);
    for (auto& slot : r.slots)
        for (Val& v : slot)
            if (v.m) forgetReader(m, *v.m);
}
void forgetWriter(Module& m, WMsg& w) {
    m.handles.erase(&w);
    // The region is found by the address of the buffer, so it must be removed before the buffer is
    // freed; otherwise Lua could still name memory that is gone.
    if (w.hasBuffer) m.removeRegion(w.buffer.data());
    for (auto& s : w.subs) forgetWriter(m, *s.second);
}
// For top-level readers only, as a sub-reader is owned by its parent's Val and would be freed
// twice. Deleting the reader frees the whole tree below it.
void deleteReader(RMsg* r) {
    Env& env = *r->env;
    forgetReader(*env.module, *r);
    env.readers.erase(r);
    delete r;
}
// The same rule holds as for deleteReader: sub-writers go with their top-level writer.
void deleteWriter(WMsg* w) {
    Env& env = *w->env;
    forgetWriter(*env.module, *w);
    env.writers.erase(w);
    delete w;
}
void deletePattern(Pattern* p) {
    Env& env = *p->env;
    env.module->handles.erase(p);
    env.patterns.erase(p);
    delete p;
}
// Objects go before the environment because they reach their registries through it. Each delete
// function takes its object out of the set, which is what ends these loops.
void deleteEnv(Env* e) {
    Module& m = *e->module;
    while (!e->patterns.empty()) deletePattern(*e->patterns.begin());
    while (!e->writers.empty()) deleteWriter(*e->writers.begin());
    while (!e->readers.empty()) deleteReader(*e->readers.begin());
    // Default readers are freed with `defaults` when the environment is deleted, so only their
    // registry entries need care here.
    for (auto& d : e->defaults) forgetReader(m, *d.second);
    m.handles.erase(e);
    m.envs.erase(std::remove(m.envs.begin(), m.envs.end(), e), m.envs.end());
    delete e;
}

void Module::releaseNow(Kind k, const void* p) {
    // The handle may be gone by now, for instance when it was listed twice or when its environment
    // was freed earlier in the same batch. The check must precede any use of the pointer.
    if (!live(p, k)) return;
    switch (k) {
        case Kind::Pattern:
            deletePattern(const_cast<Pattern*>(static_cast<const Pattern*>(p)));
            break;
        case Kind::Reader: {
            RMsg* r = const_cast<RMsg*>(static_cast<const RMsg*>(p));
            // A sub-reader or a default reader is live but not in `readers`; asking to release one
            // has no effect.
            if (r->env->readers.count(r)) deleteReader(r);
            break;
        }
        case Kind::Writer: {
            WMsg* w = const_cast<WMsg*>(static_cast<const WMsg*>(p));
            if (w->env->writers.count(w)) deleteWriter(w);
            break;
        }
        case Kind::Env:
            deleteEnv(const_cast<Env*>(static_cast<const Env*>(p)));
            break;
    }
}
void Module::release(Kind k, const void* p) {
    // Lua can run a finalizer at almost any allocation, also in the middle of a function that is
    // using the object. With a call in progress the release is therefore noted and done later.
    if (calls > 0)
        doomed.emplace_back(k, p);
    else
        releaseNow(k, p);
}
void Module::flush() {
    while (!doomed.empty()) {
        std::vector<std::pair<Kind, const void*>> batch;
        // Swapped out first, so that a release added meanwhile lands in a fresh list instead of
        // disturbing the loop; the outer loop then picks it up.
        batch.swap(doomed);
        for (const auto& d : batch) releaseNow(d.first, d.second);
    }
}
void Module::closeAll() {
    while (!envs.empty()) deleteEnv(envs.back());
    // What is still waiting here was deleted together with its environment, so the pointers must
    // not be followed any more.
    doomed.clear();
    regions.clear();
}

// ---- the Lua side

// Upvalues of every function: the module box, the weak table that ties
// unpacked slices to their keepers, the keeper metatable, the cleanup
// object metatable.
const int kBoxUpvalue = 1, kSlicesUpvalue = 2, kKeeperMtUpvalue = 3, kGcMtUpvalue = 4;

// The first step of nearly every function below. Once the box is finalized its module pointer is
// null, so the closed flag has to be tested first; luaL_error does not return.
Module& moduleOf(lua_State* L) {
    auto* box = static_cast<ModuleBox*>(lua_touserdata(L, lua_upvalueindex(kBoxUpvalue)));
    if (box->closed) luaL_error(L, "protobuf.c is closed");
    return *box->module;
}

// Keeps a call's count so that finalizers running inside it defer their
// frees to its end.
struct Call {
    Module& m;
    explicit Call(Module& module) : m(module) { ++m.calls; }
    ~Call() {
        // The release waits for the outermost call: when the callback of _decode calls another
        // function, that inner call leaves the count at 1 and frees nothing the decoder still
        // uses.
        if (--m.calls == 0) m.flush();
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
};

template <class T>
T* handleAt(lua_State* L, Module& m, int idx, Kind kind) {
    // lua_touserdata gives null for any value that is not a userdata, so a string or a number in
    // this place is reported as nil too. T and `kind` have to be given as a matching pair, since
    // the cast trusts the registry's kind alone.
    void* p = lua_touserdata(L, idx);
    if (!p) {
        luaL_error(L, "userdata %d is nil", idx);
        return nullptr;
    }
    if (!m.live(p, kind)) {
        luaL_error(L, "userdata %d is not a live %s", idx, kindName(kind));
        return nullptr;
    }
    return static_cast<T*>(p);
}

// Data at idx: a string, or a userdata followed by its length.
void dataAt(lua_State* L, Module& m, int idx, const char* notData, const uint8_t*& p, size_t& n) {
    // The type is tested instead of calling lua_tolstring right away, because that would accept a
    // number and convert it in place.
    const int t = lua_type(L, idx);
    if (t == LUA_TSTRING) {
        p = reinterpret_cast<const uint8_t*>(lua_tolstring(L, idx, &n));
        return;
    }
    void* ud = lua_touserdata(L, idx);
    if (!ud) {
        luaL_error(L, notData, idx);
        return;
    }
    const double length = luaL_checknumber(L, idx + 1);
    // The limit is 2^53, up to which a double holds each integer exactly. Written as a negation so
    // that a NaN length is refused as well.
    if (!(length >= 0 && length <= 9007199254740992.0)) {
        luaL_error(L, "bad length %f for userdata %d", length, idx);
        return;
    }
    n = static_cast<size_t>(length);
    // A full userdata knows its own size. A light one is just an address, so the whole range must
    // lie in a region the module has registered.
    const bool fits = t == LUA_TUSERDATA ? n <= lua_objlen(L, idx) : m.inRegion(ud, n);
    if (!fits) {
        luaL_error(L, "userdata %d is not a buffer protobuf.c holds, or shorter than %d bytes", idx,
                   static_cast<int>(std::min<size_t>(n, 0x7fffffff)));
        return;
    }
    p = static_cast<const uint8_t*>(ud);
}

// Raises when the argument is not a string, but returns null for a name the type lacks; what an
// unknown field means is left to each caller.
const FieldT* fieldAt(lua_State* L, const MsgT& t, int idx) {
    size_t n = 0;
    const char* s = luaL_checklstring(L, idx, &n);
    return t.field(s, n);
}

// ---- environment

int envNew(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    Env* e = new Env(&m);
    m.envs.push_back(e);
    m.handles[e] = Kind::Env;
    // Lua never finalizes a light userdata, so the environment stays until a cleanup object
    // releases it or the module closes.
    lua_pushlightuserdata(L, e);
    return 1;
}

// Two levels of error: the Lua error says just that registration failed, while _last_error gives
// the reason that registerSet stored.
int envRegister(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    Env* e = handleAt<Env>(L, m, 1, Kind::Env);
    size_t n = 0;
    const char* s = luaL_checklstring(L, 2, &n);
    if (!registerSet(*e, reinterpret_cast<const uint8_t*>(s), n)) return luaL_error(L, "register fail");
    return 0;
}

// Answers two questions. With a type name alone it returns whether the type exists; with a field
// name it returns the codeOf number and, for messages and enums, the type's name as a second
// result.
int envType(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    Env* e = handleAt<Env>(L, m, 1, Kind::Env);
    const MsgT* t = e->message(luaL_checkstring(L, 2));
    if (lua_isnoneornil(L, 3)) {
        lua_pushboolean(L, t != nullptr);
        return 1;
    }
    // The comma expression still checks argument 3 when the type is unknown, so a wrong argument
    // raises in either case.
    const FieldT* f = t ? fieldAt(L, *t, 3) : (luaL_checkstring(L, 3), nullptr);
    const int code = f ? codeOf(*f) : 0;
    lua_pushinteger(L, code);
    // The test for 0 comes first because f may be null then.
    if (code == 0 || (f->type != pb::kMessage && f->type != pb::kEnum)) return 1;
    lua_pushlstring(L, f->typeName.data(), f->typeName.size());
    return 2;
}

// Returns no value at all when the enum or the name is unknown, and sets no error text.
int envEnumId(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    Env* e = handleAt<Env>(L, m, 1, Kind::Env);
    const EnumT* t = e->enumNamed(luaL_checkstring(L, 2));
    size_t n = 0;
    const char* name = luaL_checklstring(L, 3, &n);
    const int32_t* v = t ? t->find(name, n) : nullptr;
    if (!v) return 0;
    lua_pushinteger(L, *v);
    return 1;
}

// Reading clears the text: a second call gives an empty string until something fails again. The
// text must be pushed before it is cleared.
int lastError(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    Env* e = handleAt<Env>(L, m, 1, Kind::Env);
    lua_pushlstring(L, e->lastError.data(), e->lastError.size());
    e->lastError.clear();
    return 1;
}

// ---- readers

int rmessageNew(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    Env* e = handleAt<Env>(L, m, 1, Kind::Env);
    const char* name = luaL_checkstring(L, 2);
    const uint8_t* p = nullptr;
    size_t n = 0;
    dataAt(L, m, 3, "userdata %d is nil", p, n);
    const MsgT* t = e->message(name);
    if (!t) {
        e->lastError = "Proto not found";
        return 0;
    }
    RMsg* r = new RMsg(e, t);
    // Not strict, so a field of the wrong wire type is skipped and just leaves an error text. Only
    // a broken record in the top-level message makes this fail.
    if (!buildReader(*e, *r, p, n, 0, false)) {
        delete r;
        e->lastError = "rmessage decode context error";
        return 0;
    }
    // Ownership and handle are set up after decoding succeeded, so the failure path above can use
    // a plain delete. Sub-readers get their handles later, when rmessageMessage gives them out.
    e->readers.insert(r);
    m.handles[r] = Kind::Reader;
    lua_pushlightuserdata(L, r);
    return 1;
}

int rmessageDelete(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    // A null or dead handle raises here, unlike in wmessageDelete.
    RMsg* r = handleAt<RMsg>(L, m, 1, Kind::Reader);
    // Sub-readers belong to their parent, default readers to the env.
    if (r->env->readers.count(r)) deleteReader(r);
    return 0;
}

// The field and the value a getter reads; value null when absent.
struct Read {
    Env* env = nullptr;
    const FieldT* f = nullptr;
    Val* v = nullptr;
};
// Shared by the getters: checks the reader, finds the field and picks the value. `f` is null for
// an unknown field and `v` is null for an absent value, which the getters answer with 0, an empty
// string or the field's default.
Read readAt(lua_State* L, Module& m, bool lenientIndex) {
    Read out;
    RMsg* r = handleAt<RMsg>(L, m, 1, Kind::Reader);
    out.env = r->env;
    out.f = fieldAt(L, *r->type, 2);
    // With lenientIndex a missing or non-numeric index reads as 0; otherwise it raises.
    const double index = lenientIndex ? lua_tonumber(L, 3) : luaL_checknumber(L, 3);
    if (!out.f || out.f->index >= r->slots.size()) return out;
    std::vector<Val>& slot = r->slots[out.f->index];
    // The index is ignored for single fields. For repeated ones it counts from 0, a fraction is
    // cut off, and anything out of range, NaN included, leaves the value null.
    if (!out.f->repeated()) {
        if (!slot.empty()) out.v = &slot.back();
    } else if (index >= 0 && index < static_cast<double>(slot.size())) {
        out.v = &slot[static_cast<size_t>(index)];
    }
    return out;
}
// Needs r.f, so callers test the field first. An index past the end of a repeated field gives the
// default as well, not an error.
uint64_t bitsOf(const Read& r) { return r.v ? r.v->bits : defaultBits(*r.env, *r.f); }

// Gives a Lua number wrapped to 32 bits; unknown fields and byte runs read as 0.
int rmessageInteger(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    const Read r = readAt(L, m, false);
    lua_pushinteger(L, r.f && !isLengthType(r.f->type) ? asInt32(*r.f, bitsOf(r)) : 0);
    return 1;
}
// Passes the low 32 bits inside a light userdata, the form wmessageInt32 accepts.
int rmessageInt32(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    const Read r = readAt(L, m, false);
    pushPointerValue(L, r.f && !isLengthType(r.f->type) ? static_cast<uint32_t>(asBits64(*r.f, bitsOf(r))) : 0);
    return 1;
}
// Passes all 64 bits as an 8-byte string, so no precision is lost; wmessageInt64 takes the same
// form back.
int rmessageInt64(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    const Read r = readAt(L, m, false);
    push64(L, r.f && !isLengthType(r.f->type) ? asBits64(*r.f, bitsOf(r)) : 0);
    return 1;
}
// Reads the bits as signed and returns a double, which is exact up to 2^53. For stored bits that
// are all ones the result is -1, where rmessageUint52 gives about 1.8e19.
int rmessageInt52(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    const Read r = readAt(L, m, false);
    double d = 0;
    if (r.f && !isLengthType(r.f->type)) {
        const uint64_t b = bitsOf(r);
        d = isRealType(r.f->type) ? bitsToDouble(b) : static_cast<double>(static_cast<int64_t>(b));
    }
    lua_pushnumber(L, d);
    return 1;
}
int rmessageUint52(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    const Read r = readAt(L, m, false);
    double d = 0;
    if (r.f && !isLengthType(r.f->type)) {
        const uint64_t b = bitsOf(r);
        d = isRealType(r.f->type) ? bitsToDouble(b) : static_cast<double>(b);
    }
    lua_pushnumber(L, d);
    return 1;
}
// Differs from the two getters above in that the declared type, not the function called, decides
// between signed and unsigned.
int rmessageReal(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    const Read r = readAt(L, m, false);
    lua_pushnumber(L, r.f && !isLengthType(r.f->type) ? asDouble(*r.f, bitsOf(r)) : 0.0);
    return 1;
}
int rmessageString(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    const Read r = readAt(L, m, true);
    if (r.f && (r.f->type == pb::kString || r.f->type == pb::kBytes)) {
        const std::string& s = r.v ? r.v->s : r.f->defaultText;
        lua_pushlstring(L, s.data(), s.size());
    } else if (r.f && r.f->type == pb::kEnum) {
        // Enums are returned by name. A stored value was checked against the enum by storeNumber;
        // an absent one gives the default name, and an enum that is not registered gives an empty
        // string.
        const EnumT* e = r.env->enumOf(*r.f);
        const std::string* name = r.v && e ? e->nameOf(static_cast<int32_t>(static_cast<uint32_t>(r.v->bits)))
                                           : defaultEnumName(*r.env, *r.f);
        if (name)
            lua_pushlstring(L, name->data(), name->size());
        else
            lua_pushliteral(L, "");
    } else {
        lua_pushliteral(L, "");
    }
    return 1;
}
int rmessageMessage(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    const Read r = readAt(L, m, false);
    const MsgT* t = r.f && r.f->type == pb::kMessage ? r.env->messageOf(*r.f) : nullptr;
    // An unknown field, one that is no message, or one whose type is not registered gives a null
    // light userdata and an error text instead of raising.
    if (!t) {
        r.env->lastError = "Invalid key for sub-message";
        lua_pushlightuserdata(L, nullptr);
        return 1;
    }
    // An absent sub-message is replaced by the type's shared empty reader, so Lua can go on
    // reading defaults from it. The same address therefore comes back for each absent sub-message
    // of that type.
    RMsg* sub = r.v && r.v->m ? r.v->m.get() : r.env->defaultReader(t);
    // A sub-reader becomes a valid handle at this point. It stays one until its top-level reader
    // is deleted, when forgetReader removes the whole tree.
    m.handles[sub] = Kind::Reader;
    lua_pushlightuserdata(L, sub);
    return 1;
}
int rmessageSize(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    RMsg* r = handleAt<RMsg>(L, m, 1, Kind::Reader);
    const FieldT* f = fieldAt(L, *r->type, 2);
    // For a single field this is 0 or 1, which tells Lua whether it was present.
    lua_pushinteger(L, f && f->index < r->slots.size() ? static_cast<lua_Integer>(r->slots[f->index].size()) : 0);
    return 1;
}

// ---- writers

std::string& valueTarget(WMsg& w, const FieldT& f) {
    // Returns the string to append the next value to. A packed field gets its own run, created at
    // the first value. The reference holds until another packed field is added, so it has to be
    // used at once.
    if (f.repeated() && f.packed) {
        for (auto& p : w.packed)
            if (p.first == &f) return p.second;
        w.packed.emplace_back(&f, std::string());
        return w.packed.back().second;
    }
    // The tag is already written on return, so the caller must append exactly one value, and must
    // have decided before the call that there is one to write.
    putTag(w.direct, f.number, naturalWire(f.type));
    return w.direct;
}

// Whether `v` is what an optional field holds anyway, so it is not written.
bool omitInteger(const Env& env, const FieldT& f, uint64_t v) {
    // Both sides are brought to the same width before comparing. Writing 0 to an optional int32
    // without a default adds no bytes, while required and repeated fields are written whatever
    // they hold.
    return f.optional() && normalized(f.type, v) == normalized(f.type, defaultBits(env, f));
}

// A field of another type is ignored without an error. The test for the default stands before
// valueTarget, which would otherwise leave a tag without a value.
void writeInteger(WMsg& w, const FieldT& f, uint64_t v) {
    if (!isIntegerType(f.type) || omitInteger(*w.env, f, v)) return;
    encodeInteger(valueTarget(w, f), f.type, v);
}
void writeReal(WMsg& w, const FieldT& f, double d) {
    if (!isRealType(f.type)) return;
    // Compared as doubles, before any narrowing to float. A NaN equals nothing and is therefore
    // written, while -0.0 equals a default of 0 and is left out.
    if (f.optional() && d == bitsToDouble(defaultBits(*w.env, f))) return;
    encodeReal(valueTarget(w, f), f.type, d);
}
// Also used for packed runs and sub-messages, which have the same form of tag, length and bytes.
void writeBytes(std::string& out, const FieldT& f, const char* s, size_t n) {
    putTag(out, f.number, 2);
    putVarint(out, n);
    out.append(s, n);
}

// Joins the parts in the order direct, packed, subs, which need not be the order of the calls from
// Lua. The writer stays as it is, so more can be written and serialized again.
void serialize(const WMsg& w, std::string& out) {
    out += w.direct;
    for (const auto& p : w.packed) {
        putTag(out, p.first->number, 2);
        putVarint(out, p.second.size());
        out += p.second;
    }
    // Each sub-message is built in full first because its length precedes it. One holding the
    // bytes 08 01 in field 3 becomes 1A 02 08 01; an empty one still gives a tag and a zero
    // length.
    for (const auto& s : w.subs) {
        std::string sub;
        serialize(*s.second, sub);
        writeBytes(out, *s.first, sub.data(), sub.size());
    }
}

int wmessageNew(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    Env* e = handleAt<Env>(L, m, 1, Kind::Env);
    const MsgT* t = e->message(luaL_checkstring(L, 2));
    // An unknown type gives nil and no error text, unlike rmessageNew.
    if (!t) {
        lua_pushnil(L);
        return 1;
    }
    WMsg* w = new WMsg(e, t);
    e->writers.insert(w);
    m.handles[w] = Kind::Writer;
    lua_pushlightuserdata(L, w);
    return 1;
}

int wmessageDelete(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    // No check: a null or unknown handle is nothing to free.
    auto* w = static_cast<WMsg*>(lua_touserdata(L, 1));
    // The registry is asked before w->env is read, as the pointer may be stale. A sub-writer is
    // not in `writers`, so deleting one does nothing and its parent keeps it.
    if (w && m.live(w, Kind::Writer) && w->env->writers.count(w)) deleteWriter(w);
    return 0;
}

struct Write {
    WMsg* w;
    const FieldT* f;
};
// Checks the writer and finds the field. An unknown name sets the error text and returns a null
// field; the caller then still checks its other arguments and, in the number setters, writes
// nothing.
Write writeAt(lua_State* L, Module& m, const char* unknownKey) {
    WMsg* w = handleAt<WMsg>(L, m, 1, Kind::Writer);
    const FieldT* f = fieldAt(L, *w->type, 2);
    if (!f && unknownKey) w->env->lastError = unknownKey;
    return {w, f};
}

int wmessageInteger(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    const Write x = writeAt(L, m, "wmessage_interger query key error");
    const double d = luaL_checknumber(L, 3);
    // Wraps to 32 bits even when the field is 64 bits wide: 3000000000 is written as -1294967296.
    // Larger values need one of the 52 or 64 bit setters.
    if (x.f) writeInteger(*x.w, *x.f, toInt32Bits(d));
    return 0;
}
int wmessageReal(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    const Write x = writeAt(L, m, "wmessage_real query key error");
    const double d = luaL_checknumber(L, 3);
    if (x.f) writeReal(*x.w, *x.f, d);
    return 0;
}
// Keeps up to 64 bits, in contrast to wmessageInteger; a fraction is cut off toward zero.
int wmessageInt52(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    const Write x = writeAt(L, m, "wmessage_interger query key error");
    const double d = luaL_checknumber(L, 3);
    if (x.f) writeInteger(*x.w, *x.f, toU64(d));
    return 0;
}
int wmessageUint52(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    const Write x = writeAt(L, m, "wmessage_interger query key error");
    const double d = luaL_checknumber(L, 3);
    // Checked before the field, so a negative number raises even for an unknown one.
    if (d < 0) return luaL_error(L, "negative number : %f passed to unsigned field", d);
    if (x.f) writeInteger(*x.w, *x.f, toU64(d));
    return 0;
}
int wmessageInt32(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    const Write x = writeAt(L, m, "wmessage_interger query key error");
    if (lua_type(L, 3) != LUA_TLIGHTUSERDATA) return luaL_error(L, "Need a lightuserdata for int32");
    // The upper half of the value is zero here. normalized restores the sign when it is compared
    // with a default, and fromWire does so when an int32 or enum field is read.
    const uint32_t v = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(lua_touserdata(L, 3)));
    if (x.f) writeInteger(*x.w, *x.f, v);
    return 0;
}
int wmessageInt64(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    const Write x = writeAt(L, m, "wmessage_interger query key error");
    uint64_t v = 0;
    // The exact type is tested, so a plain number is refused instead of being turned into its
    // digits.
    if (lua_type(L, 3) == LUA_TSTRING) {
        size_t n = 0;
        const char* s = lua_tolstring(L, 3, &n);
        if (n != 8) return luaL_error(L, "Need an 8 length string for int64");
        v = read64(s);
    } else if (lua_type(L, 3) == LUA_TLIGHTUSERDATA) {
        v = reinterpret_cast<uintptr_t>(lua_touserdata(L, 3));
    } else {
        return luaL_error(L, "Need an int64 type");
    }
    if (x.f) writeInteger(*x.w, *x.f, v);
    return 0;
}
int wmessageString(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    const Write x = writeAt(L, m, "wmessage_string query key error");
    size_t n = 0;
    const char* s = luaL_checklstring(L, 3, &n);
    // Unlike the number setters, an unknown field raises here.
    if (!x.f) return luaL_error(L, "Write string error : %s", s);
    const FieldT& f = *x.f;
    if (f.type == pb::kEnum) {
        const EnumT* e = x.w->env->enumOf(f);
        const int32_t* v = e ? e->find(s, n) : nullptr;
        if (!v) {
            x.w->env->lastError = f.packed ? "wmessage_string packed invalid enum" : "wmessage_string invalid enum";
            return luaL_error(L, "Write string error : %s", s);
        }
        // The name was mapped to its number, which then follows the usual way: left out when it is
        // the default, or collected in a packed run.
        writeInteger(*x.w, f, signExtend32(static_cast<uint32_t>(*v)));
    } else if (f.type == pb::kString) {
        // Without a default text this leaves out empty strings. A repeated field is exempt, since
        // dropping an element would shift the others.
        if (!(f.optional() && f.defaultText.size() == n && std::memcmp(f.defaultText.data(), s, n) == 0))
            writeBytes(x.w->direct, f, s, n);
    } else if (f.type == pb::kBytes) {
        // For bytes just emptiness counts, not the default text, which descriptors hold in
        // C-escaped form.
        if (!(f.optional() && n == 0)) writeBytes(x.w->direct, f, s, n);
    }
    return 0;
}
int wmessageMessage(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    const Write x = writeAt(L, m, "wmessage_message query key error");
    const MsgT* t = x.f && x.f->type == pb::kMessage ? x.w->env->messageOf(*x.f) : nullptr;
    if (!t) {
        x.w->env->lastError = "wmessage_message query key error";
        lua_pushlightuserdata(L, nullptr);
        return 1;
    }
    // The same limit as in buildReader, so a message made here is not too deep to be read back. It
    // also bounds the recursion of serialize and forgetWriter.
    if (x.w->depth + 1 >= kMaxNesting) return luaL_error(L, "messages nested deeper than %d levels", kMaxNesting);
    std::unique_ptr<WMsg> sub(new WMsg(x.w->env, t));
    sub->parent = x.w;
    sub->depth = x.w->depth + 1;
    WMsg* p = sub.get();
    // Each call adds another sub-message, for a single field too; all of them are serialized, and
    // buildReader then keeps the last.
    x.w->subs.emplace_back(x.f, std::move(sub));
    // The raw pointer stays good while `subs` grows, because the vector moves the owning pointers
    // and not the writers.
    m.handles[p] = Kind::Writer;
    lua_pushlightuserdata(L, p);
    return 1;
}
int wmessageBuffer(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    WMsg* w = handleAt<WMsg>(L, m, 1, Kind::Writer);
    std::string out;
    serialize(*w, out);
    // The old region has to go before the swap, while data() still gives its address. The old
    // bytes are freed on return, so a pointer from an earlier call ends here.
    if (w->hasBuffer) m.removeRegion(w->buffer.data());
    w->buffer.swap(out);
    w->hasBuffer = true;
    // The address is taken after the swap, since a short string can live inside the string object
    // and then moves with it.
    m.addRegion(w->buffer.data(), w->buffer.size());
    lua_pushlightuserdata(L, const_cast<char*>(w->buffer.data()));
    lua_pushinteger(L, static_cast<lua_Integer>(w->buffer.size()));
    return 2;
}
int wmessageBufferString(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    WMsg* w = handleAt<WMsg>(L, m, 1, Kind::Writer);
    std::string out;
    serialize(*w, out);
    // Lua makes its own copy, so neither `buffer` nor a pointer given out earlier is affected.
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

// ---- the callback decoder

// Stores the value on top of the stack under the field's name of the
// target, or appends it to the field's array made in this call (`arrays`
// maps field numbers to them).
void storeDecoded(lua_State* L, const FieldT& f, int target, int arrays) {
    // A single value goes straight into the target: the name is slipped under the value and rawset
    // pops both. A later occurrence overwrites an earlier one. `target` must be an absolute index,
    // as the stack grows meanwhile.
    if (!f.repeated()) {
        lua_pushlstring(L, f.name.data(), f.name.size());
        lua_insert(L, -2);
        lua_rawset(L, target);
        return;
    }
    lua_rawgeti(L, arrays, static_cast<int>(f.number));
    // The first element makes the array and stores it in two places: under the number for the next
    // elements, and under the name in the target, replacing whatever the target held there.
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_rawseti(L, arrays, static_cast<int>(f.number));
        lua_pushlstring(L, f.name.data(), f.name.size());
        lua_pushvalue(L, -2);
        lua_rawset(L, target);
    }
    // Puts the array below the value, so that rawseti can append at length + 1 and pop the value;
    // the final pop removes the array and leaves the stack one value shorter than on entry.
    lua_insert(L, -2);
    lua_rawseti(L, -2, static_cast<int>(lua_objlen(L, -2) + 1));
    lua_pop(L, 1);
}

// Pushes a number field's value as _decode gives it; false for an enum
// number the enum does not define.
bool pushDecodedNumber(lua_State* L, const Env& env, const FieldT& f, uint64_t raw) {
    const uint64_t bits = fromWire(f.type, raw);
    // The mask removes the repeated flag, so an element is pushed in the same form as a single
    // value.
    switch (codeOf(f) & 127) {
        case 1:
            lua_pushinteger(L, static_cast<int32_t>(static_cast<uint32_t>(bits)));
            return true;
        case 2:
            lua_pushnumber(L, bitsToDouble(bits));
            return true;
        case 3:
            lua_pushboolean(L, bits != 0);
            return true;
        case 4: {
            const EnumT* e = env.enumOf(f);
            const std::string* name = e ? e->nameOf(static_cast<int32_t>(static_cast<uint32_t>(bits))) : nullptr;
            // Nothing has been pushed at this point, so a caller that gets false must not store
            // anything.
            if (!name) return false;
            lua_pushlstring(L, name->data(), name->size());
            return true;
        }
        // All 64-bit fixed types go out as 8-byte strings, which keep each bit; 32-bit fixed types
        // below travel in a light userdata. The varint 64-bit types become plain numbers, rounded
        // beyond 2^53.
        case 7:
            push64(L, bits);
            return true;
        case 8:
            pushPointerValue(L, static_cast<uint32_t>(bits));
            return true;
        case 10:
            lua_pushnumber(L, static_cast<double>(static_cast<int64_t>(bits)));
            return true;
        default:
            lua_pushnumber(L, static_cast<double>(bits));
            return true;
    }
}

// Heap-free, since the callback may raise through it.
bool decodeInto(lua_State* L, const Env& env, const MsgT& t, const uint8_t* data, size_t size, int callback, int target,
                int arrays) {
    WireReader r(data, size);
    while (!r.atEnd()) {
        uint32_t number = 0, wire = 0;
        Raw raw;
        if (!readRecord(r, number, wire, raw)) return false;
        const FieldT* f = t.field(number);
        if (!f || f->type == pb::kGroup) continue;
        if (isLengthType(f->type)) {
            // The wrong wire type ends the whole decode, where buildReader would skip the field.
            // What was stored before stays in the target.
            if (wire != 2) return false;
            // Sub-messages are not decoded here: the callback gets the type name and the bytes,
            // and its one result is stored as the field's value.
            if (f->type == pb::kMessage) {
                lua_pushvalue(L, callback);
                lua_pushlstring(L, f->typeName.data(), f->typeName.size());
                lua_pushlstring(L, reinterpret_cast<const char*>(raw.p), raw.n);
                lua_call(L, 2, 1);
            } else {
                lua_pushlstring(L, reinterpret_cast<const char*>(raw.p), raw.n);
            }
            storeDecoded(L, *f, target, arrays);
            continue;
        }
        const uint32_t natural = naturalWire(f->type);
        if (wire == natural) {
            if (pushDecodedNumber(L, env, *f, raw.u)) storeDecoded(L, *f, target, arrays);
            continue;
        }
        if (wire == 2 && f->repeated()) {
            WireReader packed(raw.p, raw.n);
            // Elements are stored as they are read, so a run that breaks off leaves its earlier
            // elements in the array.
            while (!packed.atEnd()) {
                uint64_t u = 0;
                if (!readElement(packed, natural, u)) return false;
                if (pushDecodedNumber(L, env, *f, u)) storeDecoded(L, *f, target, arrays);
            }
        }
        // A number under another wire type carries no value of this field.
    }
    return true;
}

int decode(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    Env* e = handleAt<Env>(L, m, 1, Kind::Env);
    // Arguments are the environment, the callback, the target table, the type name and the data,
    // with a length after it if the data is a userdata.
    luaL_checktype(L, 2, LUA_TFUNCTION);
    luaL_checktype(L, 3, LUA_TTABLE);
    const char* name = luaL_checkstring(L, 4);
    const uint8_t* p = nullptr;
    size_t n = 0;
    dataAt(L, m, 5, "userdata %d is nil", p, n);
    // The callback could free a writer whose buffer this is: read a copy.
    if (lua_type(L, 5) != LUA_TSTRING) {
        // The copy is a Lua string left on the stack, which keeps it from being collected until
        // the function returns.
        lua_pushlstring(L, reinterpret_cast<const char*>(p), n);
        p = reinterpret_cast<const uint8_t*>(lua_tostring(L, -1));
    }
    const MsgT* t = e->message(name);
    if (!t) {
        e->lastError = "Proto not found";
        lua_pushboolean(L, 0);
        return 1;
    }
    // This table lives on top of the stack and is new for each call, so arrays found in the target
    // from earlier are replaced and not extended.
    lua_newtable(L);
    const bool ok = decodeInto(L, *e, *t, p, n, 2, 3, lua_gettop(L));
    if (!ok) e->lastError = "decode context error";
    lua_pushboolean(L, ok);
    return 1;
}

// ---- patterns

bool kindFits(const FieldT& f, char kind) {
    // The letter 'a' is for repeated fields and the others are for single ones, so one of the two
    // alone is refused.
    if (f.repeated() != (kind == 'a')) return false;
    switch (kind) {
        case 'a':
            return f.type != pb::kGroup;
        // Sub-messages and bytes go by 's' too, not just strings.
        case 's':
            return isLengthType(f.type);
        case 'F':
        case 'f':
            return isRealType(f.type);
        case 'd':
        case 'D':
        case 'b':
        case 'h':
        case 'c':
            return isIntegerType(f.type);
        default:
            return false;
    }
}

// Reads a layout such as "@id %d tags %a" and returns null or an error text. On an error `out` may
// be partly filled, so the caller has to throw it away.
const char* parsePattern(Env& env, const char* name, const std::string& layout, Pattern& out) {
    out.type = env.message(name);
    if (!out.type) return "Pattern new can't find proto";
    if (layout.empty() || layout[0] != '@') return "Pattern @new use an invalid ctype";
    size_t i = 1;
    // Takes the next run without spaces or tabs and moves i past it; false means the layout is
    // used up.
    auto token = [&](std::string& t) {
        while (i < layout.size() && (layout[i] == ' ' || layout[i] == '\t')) ++i;
        const size_t start = i;
        while (i < layout.size() && layout[i] != ' ' && layout[i] != '\t') ++i;
        t = layout.substr(start, i - start);
        return !t.empty();
    };
    std::string fieldName, ctype;
    while (token(fieldName)) {
        // The test of ctype[1] against zero is needed because strchr also finds the terminating
        // zero of its string and would accept it as a letter.
        if (!token(ctype) || ctype.size() != 2 || ctype[0] != '%' || !ctype[1] || !std::strchr("dDFfsabhc", ctype[1]))
            return "Pattern @new use an invalid ctype";
        const FieldT* f = out.type->field(fieldName.data(), fieldName.size());
        if (!f) return "Pattern @new query none exist field";
        if (!kindFits(*f, ctype[1])) return "Pattern @new ctype check error";
        out.fields.push_back({f, ctype[1]});
    }
    // For fields numbered 3, 1, 2 the result is 1, 2, 0. The stable sort keeps a field that is
    // listed twice in layout order.
    for (size_t k = 0; k < out.fields.size(); ++k) out.byNumber.push_back(k);
    std::stable_sort(out.byNumber.begin(), out.byNumber.end(),
                     [&](size_t a, size_t b) { return out.fields[a].f->number < out.fields[b].f->number; });
    return nullptr;
}

int patternNew(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    Env* e = handleAt<Env>(L, m, 1, Kind::Env);
    const char* name = luaL_checkstring(L, 2);
    size_t n = 0;
    const char* layout = luaL_checklstring(L, 3, &n);
    Pattern* p = new Pattern();
    p->env = e;
    const char* error = parsePattern(*e, name, std::string(layout, n), *p);
    if (error) {
        // Freed before luaL_error, which does not return. At this point the pattern is in no
        // registry yet, so a plain delete is enough.
        delete p;
        e->lastError = error;
        return luaL_error(L, "create patten %s (%s) failed", name, layout);
    }
    e->patterns.insert(p);
    m.handles[p] = Kind::Pattern;
    lua_pushlightuserdata(L, p);
    return 1;
}

int patternDelete(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    auto* p = static_cast<Pattern*>(lua_touserdata(L, 1));
    if (p && m.live(p, Kind::Pattern)) deletePattern(p);
    return 0;
}

// Adds up fixed byte counts per letter: "ir" gives 4 + 8 = 12. It uses no module state, so it
// works without the check in moduleOf.
int patternSize(lua_State* L) {
    size_t n = 0;
    const char* s = luaL_checklstring(L, 1, &n);
    lua_Integer size = 0;
    for (size_t i = 0; i < n; ++i) {
        switch (s[i]) {
            case 'i':
            case 'b':
            case 'p':
                size += 4;
                break;
            case 'r':
            case 'x':
            case 'u':
            case 'd':
                size += 8;
                break;
            case 's':
            case 'm':
                // A pointer, an int and the padding up to a pointer's size: 16 bytes where
                // pointers have 8.
                size += static_cast<lua_Integer>(sizeof(void*) + sizeof(int) + (sizeof(void*) - sizeof(int)));
                break;
            default:
                // Upper-case letters, which stand for arrays, take this branch, as does any letter
                // not listed.
                size += 64;
        }
    }
    lua_pushinteger(L, size);
    return 1;
}

// An upper-case letter means a Lua array whose elements have the form of the lower-case one: 'I'
// is a table of 'i' values.
bool isArrayLetter(char c) { return c >= 'A' && c <= 'Z'; }
char lowerLetter(char c) { return isArrayLetter(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// A sub-message given to pack: a string, or a {pointer, length} slice.
bool sliceAt(lua_State* L, Module& m, int idx, const char*& s, size_t& n) {
    if (lua_type(L, idx) == LUA_TSTRING) {
        s = lua_tolstring(L, idx, &n);
        return true;
    }
    if (!lua_istable(L, idx)) return false;
    lua_rawgeti(L, idx, 1);
    lua_rawgeti(L, idx, 2);
    // Both values are read before the pop. The pointer came from Lua, so together with the length
    // it counts only if it lies in a registered region, such as a writer's buffer or a keeper's
    // copy.
    void* p = lua_touserdata(L, -2);
    const double len = lua_tonumber(L, -1);
    lua_pop(L, 2);
    if (!p || !(len >= 0 && len <= 9007199254740992.0)) return false;
    n = static_cast<size_t>(len);
    if (!m.inRegion(p, n)) return false;
    s = static_cast<const char*>(p);
    return true;
}

// Checks one value of a pack argument; raises on a bad one.
void checkPackValue(lua_State* L, Module& m, char letter, int idx, int arg) {
    switch (letter) {
        case 'i':
        case 'r':
        case 'd':
        case 'u':
            // lua_isnumber also accepts a string that spells a number, and packValue converts it
            // in the same way.
            if (!lua_isnumber(L, idx)) luaL_argerror(L, arg, "number expected");
            return;
        // Any value will do: 'b' goes by Lua truth, and 'p' reads everything but a light userdata
        // as 0.
        case 'b':
        case 'p':
            return;
        case 'x':
            if (lua_type(L, idx) != LUA_TSTRING) luaL_error(L, "Need an int64 type");
            // packValue hands these bytes to read64 without looking at the length again.
            if (lua_objlen(L, idx) != 8) luaL_error(L, "Need an 8 length string for int64");
            return;
        case 's':
            if (!lua_isstring(L, idx)) luaL_argerror(L, arg, "string expected");
            return;
        case 'm': {
            const char* s = nullptr;
            size_t n = 0;
            // A nil is allowed and stands for a sub-message that is not written.
            if (!lua_isnil(L, idx) && !sliceAt(L, m, idx, s, n))
                luaL_argerror(L, arg, "a message's bytes, or a {pointer, length} slice protobuf.c holds, expected");
            return;
        }
        default:
            luaL_error(L, "unknown format %c", letter);
    }
}

// The value of a pack argument as a number or as bytes.
struct PackValue {
    // `isBytes` selects `s` and `n`, `isReal` selects `real`, and otherwise `bits` holds an
    // integer. `absent` is set only for a missing sub-message.
    bool isReal = false, isBytes = false, absent = false;
    uint64_t bits = 0;
    double real = 0;
    const char* s = nullptr;
    size_t n = 0;
};
// Expects that checkPackValue has passed the value. For byte values the result points into a Lua
// string or a region, so it must be used before the value leaves the stack.
PackValue packValue(lua_State* L, Module& m, char letter, int idx) {
    PackValue v;
    switch (letter) {
        case 'i':
            v.bits = toInt32Bits(lua_tonumber(L, idx));
            break;
        case 'b':
            v.bits = lua_toboolean(L, idx) ? 1 : 0;
            break;
        case 'r':
            v.isReal = true;
            v.real = lua_tonumber(L, idx);
            break;
        case 'd':
        case 'u':
            v.bits = toU64(lua_tonumber(L, idx));
            break;
        case 'x':
            v.bits = read64(lua_tostring(L, idx));
            break;
        case 'p':
            v.bits = lua_type(L, idx) == LUA_TLIGHTUSERDATA
                         ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(lua_touserdata(L, idx)))
                         : 0;
            break;
        case 's':
            v.isBytes = true;
            v.s = lua_tolstring(L, idx, &v.n);
            break;
        default:
            v.isBytes = true;
            v.absent = !sliceAt(L, m, idx, v.s, v.n);
            break;
    }
    return v;
}

// Writes one value to `out`, or to `packed` for an element of a packed field, which the caller
// then wraps with tag and length. A value whose form does not fit the field, such as bytes for a
// number, is left out.
void packField(const Env& env, std::string& out, std::string& packed, const FieldT& f, const PackValue& v,
               bool single) {
    if (v.absent) return;
    if (isLengthType(f.type)) {
        if (!v.isBytes) return;
        // Leaving out defaults applies to single fields of type string here; an empty bytes value
        // is written, which differs from wmessageString.
        if (single && f.optional() && f.type == pb::kString && f.defaultText.size() == v.n &&
            std::memcmp(f.defaultText.data(), v.s, v.n) == 0)
            return;
        writeBytes(out, f, v.s, v.n);
        return;
    }
    if (v.isBytes) return;
    std::string* target = &packed;
    if (!(f.repeated() && f.packed)) {
        target = &out;
        if (isRealType(f.type)) {
            // An integer given for a real field is converted by value, so 1 becomes 1.0 and its
            // bits are not taken for a double.
            const double d = v.isReal ? v.real : static_cast<double>(static_cast<int64_t>(v.bits));
            if (single && f.optional() && d == bitsToDouble(defaultBits(env, f))) return;
        } else if (single && omitInteger(env, f, v.isReal ? toU64(v.real) : v.bits)) {
            return;
        }
        putTag(out, f.number, naturalWire(f.type));
    }
    if (isRealType(f.type))
        encodeReal(*target, f.type, v.isReal ? v.real : static_cast<double>(static_cast<int64_t>(v.bits)));
    else
        encodeInteger(*target, f.type, v.isReal ? toU64(v.real) : v.bits);
}

int patternPack(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    Pattern* p = handleAt<Pattern>(L, m, 1, Kind::Pattern);
    size_t count = 0;
    const char* letters = luaL_checklstring(L, 2, &count);
    // Fewer letters than fields are fine: the remaining fields are not written. The values start
    // at argument 4, one for each letter.
    if (count > p->fields.size())
        return luaL_error(L, "%d formats for a pattern of %d fields",
                          static_cast<int>(std::min<size_t>(count, 1 << 30)), static_cast<int>(p->fields.size()));
    if (!lua_checkstack(L, 8)) return luaL_error(L, "too many values to pack");
    // Every argument is checked before anything is built, so that an error
    // leaves nothing half made.
    for (size_t i = 0; i < count; ++i) {
        const int arg = static_cast<int>(4 + i);
        const char letter = letters[i];
        if (!isArrayLetter(letter)) {
            checkPackValue(L, m, letter, arg, arg);
            continue;
        }
        if (!lua_istable(L, arg)) return luaL_error(L, "need table for array type");
        // An array ends at its first nil, in this loop and in the one that builds the bytes, so
        // both see the same elements.
        for (int k = 1;; ++k) {
            lua_rawgeti(L, arg, k);
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            // The index is taken from lua_gettop because checkPackValue and sliceAt push values of
            // their own, which would shift a negative index.
            checkPackValue(L, m, lowerLetter(letter), lua_gettop(L), arg);
            lua_pop(L, 1);
        }
    }
    std::string out, packed;
    // Goes by ascending field number, so the bytes come out in that order whatever order the
    // layout has. j still selects the letter and the argument.
    for (size_t j : p->byNumber) {
        if (j >= count) continue;
        const FieldT& f = *p->fields[j].f;
        const int arg = static_cast<int>(4 + j);
        const char letter = letters[j];
        if (!isArrayLetter(letter)) {
            packField(*p->env, out, packed, f, packValue(L, m, letter, arg), !f.repeated());
            continue;
        }
        packed.clear();
        for (int k = 1;; ++k) {
            lua_rawgeti(L, arg, k);
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            packField(*p->env, out, packed, f, packValue(L, m, lowerLetter(letter), lua_gettop(L)), false);
            lua_pop(L, 1);
        }
        // An empty array of a packed field writes nothing, not an empty run.
        if (!packed.empty()) writeBytes(out, f, packed.data(), packed.size());
    }
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

// Holds a copy of the data that unpacked sub-message slices point into.
struct Keeper {
    // The header of a userdata whose remaining bytes, from k + 1 on, are the copied data. `size`
    // lets keeperCollect confirm that a userdata really has this shape.
    ModuleBox* box;
    size_t size;
};

struct Unpacked {
    // `bits` is for numbers, in the form of fromWire, while `p` and `n` point into the data for
    // byte runs.
    uint64_t bits = 0;
    const uint8_t* p = nullptr;
    size_t n = 0;
};

// `got` must have one list for each field of the pattern. False leaves an error text, and the
// lists may then be partly filled.
bool unpackInto(const Pattern& pat, const uint8_t* data, size_t size, std::vector<std::vector<Unpacked>>& got,
                Env& env) {
    WireReader r(data, size);
    while (!r.atEnd()) {
        uint32_t number = 0, wire = 0;
        Raw raw;
        if (!readRecord(r, number, wire, raw)) return env.fail("Pattern unpack open context error");
        // The loop goes on after a match, because a pattern may name the same field twice and each
        // place wants the value.
        for (size_t j = 0; j < pat.fields.size(); ++j) {
            const FieldT& f = *pat.fields[j].f;
            if (f.number != number) continue;
            std::vector<Unpacked>& slot = got[j];
            if (isLengthType(f.type)) {
                if (wire != 2) return env.fail("Pattern unpack field error");
                // The last occurrence of a single field wins, as in buildReader. Enum numbers are
                // kept even without a name, in contrast to storeNumber.
                if (!f.repeated()) slot.clear();
                slot.push_back({0, raw.p, raw.n});
                continue;
            }
            const uint32_t natural = naturalWire(f.type);
            if (wire == natural) {
                if (!f.repeated()) slot.clear();
                slot.push_back({fromWire(f.type, raw.u), nullptr, 0});
            } else if (wire == 2 && f.repeated()) {
                WireReader packed(raw.p, raw.n);
                while (!packed.atEnd()) {
                    uint64_t u = 0;
                    if (!readElement(packed, natural, u)) return env.fail("Pattern unpack field error");
                    slot.push_back({fromWire(f.type, u), nullptr, 0});
                }
            }
        }
    }
    return true;
}

void pushUnpacked(lua_State* L, const Env& env, const FieldT& f, char letter, const Unpacked* v, int slices,
                  int keeper) {
    // A null v means the field was absent, and the default takes its place. Array elements pass a
    // real value, so defaults appear for single letters alone.
    const uint64_t bits = v ? v->bits : defaultBits(env, f);
    switch (letter) {
        case 'i':
            lua_pushinteger(L, asInt32(f, bits));
            return;
        case 'b':
            lua_pushboolean(L, bits != 0);
            return;
        case 'r':
            lua_pushnumber(L, asDouble(f, bits));
            return;
        case 'd':
            lua_pushnumber(L,
                           isRealType(f.type) ? bitsToDouble(bits) : static_cast<double>(static_cast<int64_t>(bits)));
            return;
        case 'u':
            lua_pushnumber(L, isRealType(f.type) ? bitsToDouble(bits) : static_cast<double>(bits));
            return;
        case 'x':
            push64(L, asBits64(f, bits));
            return;
        case 'p':
            pushPointerValue(L, static_cast<uint32_t>(asBits64(f, bits)));
            return;
        case 's':
            if (v)
                lua_pushlstring(L, reinterpret_cast<const char*>(v->p), v->n);
            else
                lua_pushlstring(L, f.defaultText.data(), f.defaultText.size());
            return;
        case 'm':
            // A sub-message comes as {pointer, length}, the form sliceAt accepts; an absent one is
            // {null, 0}.
            lua_createtable(L, 2, 0);
            lua_pushlightuserdata(L, v ? const_cast<uint8_t*>(v->p) : nullptr);
            lua_rawseti(L, -2, 1);
            lua_pushinteger(L, v ? static_cast<lua_Integer>(v->n) : 0);
            lua_rawseti(L, -2, 2);
            // Ties the copy to this table: the entry keeps the keeper alive for as long as the
            // slice table itself is reachable.
            if (v && keeper) {
                lua_pushvalue(L, -1);
                lua_pushvalue(L, keeper);
                lua_rawset(L, slices);
            }
            return;
        default:
            lua_pushnil(L);
    }
}

int patternUnpack(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    Pattern* p = handleAt<Pattern>(L, m, 1, Kind::Pattern);
    size_t count = 0;
    const char* letters = luaL_checklstring(L, 2, &count);
    const uint8_t* data = nullptr;
    size_t size = 0;
    dataAt(L, m, 4, "Need a userdata", data, size);
    // The bound keeps the cast to int in range, and the 8 extra places are for the keeper and the
    // work of pushUnpacked.
    if (count > 100000 || !lua_checkstack(L, static_cast<int>(count) + 8))
        return luaL_error(L, "too many values to unpack");
    for (size_t i = 0; i < count; ++i)
        if (!letters[i] || !std::strchr("ibrduxpsmIBRDUXPSM", letters[i]))
            return luaL_error(L, "unknown format %c", letters[i]);
    // Slices point into a copy that lives as long as any slice table does.
    int keeper = 0;
    // The copy is made only when a slice is asked for and there is data; the other letters give
    // values that Lua copies anyway.
    if (size > 0 && std::string(letters, count).find_first_of("mM") != std::string::npos) {
        auto* k = static_cast<Keeper*>(lua_newuserdata(L, sizeof(Keeper) + size));
        k->box = static_cast<ModuleBox*>(lua_touserdata(L, lua_upvalueindex(kBoxUpvalue)));
        k->size = size;
        uint8_t* copy = reinterpret_cast<uint8_t*>(k + 1);
        std::memcpy(copy, data, size);
        // The header is filled in before the metatable is set, so that the finalizer cannot meet
        // an unset box or size.
        lua_pushvalue(L, lua_upvalueindex(kKeeperMtUpvalue));
        lua_setmetatable(L, -2);
        // Once registered, the slices can be passed on to _pattern_pack, _rmessage_new or _decode
        // like any other buffer.
        m.addRegion(copy, size);
        // From here on the copy is decoded, which makes the pointers in `got` point into it.
        data = copy;
        keeper = lua_gettop(L);
    }
    std::vector<std::vector<Unpacked>> got(p->fields.size());
    // Returns no values at all on bad data; the reason is in the error text.
    if (!unpackInto(*p, data, size, got, *p->env)) return 0;
    const int slices = lua_upvalueindex(kSlicesUpvalue);
    for (size_t i = 0; i < count; ++i) {
        // Letters beyond the pattern's fields give nil, so Lua still gets one result for each
        // letter.
        if (i >= p->fields.size()) {
            lua_pushnil(L);
            continue;
        }
        const FieldT& f = *p->fields[i].f;
        const char letter = letters[i];
        if (!isArrayLetter(letter)) {
            pushUnpacked(L, *p->env, f, letter, got[i].empty() ? nullptr : &got[i].back(), slices, keeper);
            continue;
        }
        // The size is a hint to Lua and capped at 2^20; the table grows past it if needed. An
        // absent repeated field gives an empty table.
        lua_createtable(L, static_cast<int>(std::min<size_t>(got[i].size(), 1 << 20)), 0);
        int k = 0;
        for (const Unpacked& v : got[i]) {
            pushUnpacked(L, *p->env, f, lowerLetter(letter), &v, slices, keeper);
            lua_rawseti(L, -2, ++k);
        }
    }
    // The results are the topmost values of the stack, so the keeper below them is not returned.
    return static_cast<int>(count);
}

// ---- cleanup object

struct GcObject {
    // Holds plain addresses and owns none of the objects. Any of them may be deleted before this
    // object is collected, which Module::release copes with by asking the registry.
    const void* env;
    std::vector<const void*> patterns;
    std::vector<const void*> readers;
    bool done;
};

// Accepts a userdata if its size and then its metatable match. It reads the metatable from the
// fourth upvalue, so it works in the functions of addFunctions and not in the finalizers, which
// have two upvalues and do the check themselves.
GcObject* gcObjectAt(lua_State* L, int idx) {
    auto* g = static_cast<GcObject*>(lua_touserdata(L, idx));
    if (!g || lua_type(L, idx) != LUA_TUSERDATA || lua_objlen(L, idx) != sizeof(GcObject) || !lua_getmetatable(L, idx))
        return nullptr;
    const bool ours = lua_rawequal(L, -1, lua_upvalueindex(kGcMtUpvalue)) != 0;
    lua_pop(L, 1);
    return ours ? g : nullptr;
}

int gcNew(lua_State* L) {
    Module& m = moduleOf(L);
    Call call(m);
    // Not checked here: a null or unknown address is ignored when it is released.
    void* env = lua_touserdata(L, 1);
    void* memory = lua_newuserdata(L, sizeof(GcObject));
    // Built inside memory that Lua owns and will free without running a destructor; gcCollect
    // therefore has to give back what the vectors hold.
    auto* g = new (memory) GcObject();
    g->env = env;
    g->done = false;
    // Comes last, so __gc cannot run on memory that holds no finished object.
    lua_pushvalue(L, lua_upvalueindex(kGcMtUpvalue));
    lua_setmetatable(L, -2);
    return 1;
}

int addToGc(lua_State* L, Kind kind) {
    Module& m = moduleOf(L);
    Call call(m);
    GcObject* g = gcObjectAt(L, 1);
    if (!g) return luaL_error(L, "userdata 1 is not a protobuf.c cleanup object");
    const void* h = kind == Kind::Pattern ? static_cast<const void*>(handleAt<Pattern>(L, m, 2, kind))
                                          : static_cast<const void*>(handleAt<RMsg>(L, m, 2, kind));
    // After collection nothing would release a newly added handle, so it is not recorded.
    if (!g->done) (kind == Kind::Pattern ? g->patterns : g->readers).push_back(h);
    return 0;
}
int addPattern(lua_State* L) { return addToGc(L, Kind::Pattern); }
int addRmessage(lua_State* L) { return addToGc(L, Kind::Reader); }

// __gc of the cleanup object; upvalues: the box, the metatable.
int gcCollect(lua_State* L) {
    auto* box = static_cast<ModuleBox*>(lua_touserdata(L, lua_upvalueindex(1)));
    auto* g = static_cast<GcObject*>(lua_touserdata(L, 1));
    if (!g || lua_type(L, 1) != LUA_TUSERDATA || lua_objlen(L, 1) != sizeof(GcObject) || !lua_getmetatable(L, 1))
        return 0;
    const bool ours = lua_rawequal(L, -1, lua_upvalueindex(2)) != 0;
    lua_pop(L, 1);
    if (!ours || g->done) return 0;
    // Set before the work starts, so a second run of __gc ends at the test above.
    g->done = true;
    if (!box->closed) {
        Module& m = *box->module;
        // Patterns and readers go before the environment. If they went after it they would no
        // longer be live, since deleteEnv frees all that belongs to it.
        for (const void* p : g->patterns) m.release(Kind::Pattern, p);
        for (const void* r : g->readers) m.release(Kind::Reader, r);
        m.release(Kind::Env, g->env);
    }
    // Emptied rather than destroyed: a second __gc (through the debug
    // library) finds `done` still readable.
    std::vector<const void*>().swap(g->patterns);
    std::vector<const void*>().swap(g->readers);
    return 0;
}

// __gc of a keeper; upvalues: the box, the metatable.
int keeperCollect(lua_State* L) {
    auto* box = static_cast<ModuleBox*>(lua_touserdata(L, lua_upvalueindex(1)));
    auto* k = static_cast<Keeper*>(lua_touserdata(L, 1));
    if (!k || lua_type(L, 1) != LUA_TUSERDATA || lua_objlen(L, 1) < sizeof(Keeper) || !lua_getmetatable(L, 1)) return 0;
    const bool ours = lua_rawequal(L, -1, lua_upvalueindex(2)) != 0;
    lua_pop(L, 1);
    // A null box marks a keeper that was already collected. The exact size test guards the address
    // k + 1, which removeRegion is about to use.
    if (!ours || !k->box || lua_objlen(L, 1) != sizeof(Keeper) + k->size) return 0;
    // Must happen before Lua frees the userdata, or inRegion would go on accepting pointers into
    // it.
    if (!box->closed) box->module->removeRegion(k + 1);
    k->box = nullptr;
    return 0;
}

// __gc of the module box; upvalue: its metatable.
int moduleCollect(lua_State* L) {
    auto* box = static_cast<ModuleBox*>(lua_touserdata(L, 1));
    if (!box || lua_type(L, 1) != LUA_TUSERDATA || lua_objlen(L, 1) != sizeof(ModuleBox) || !lua_getmetatable(L, 1))
        return 0;
    const bool ours = lua_rawequal(L, -1, lua_upvalueindex(1)) != 0;
    lua_pop(L, 1);
    if (!ours || box->closed) return 0;
    // closeAll frees the environments while the registry still exists, and the module goes after
    // that. The box itself is Lua's memory and stays readable, so moduleOf and the other
    // finalizers can still see `closed`.
    box->module->closeAll();
    delete box->module;
    box->module = nullptr;
    box->closed = true;
    return 0;
}

// A metatable whose __gc is `fn` with upvalues (box, the metatable), hidden
// from getmetatable.
void pushFinalizerMetatable(lua_State* L, int box, lua_CFunction fn) {
    lua_newtable(L);
    lua_pushvalue(L, box);
    // After the box is pushed, -2 is the new table, so the closure gets its own metatable as
    // second upvalue and can recognise its objects by it. The finished table is left on the stack.
    lua_pushvalue(L, -2);
    lua_pushcclosure(L, fn, 2);
    lua_setfield(L, -2, "__gc");
    // With this field set, getmetatable returns false and setmetatable raises, so scripts cannot
    // reach or swap the finalizer.
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
}

}  // namespace pbc_cpp

// `table` has to be an absolute index, as values are pushed above it before it is used. The stack
// is left at its height on entry.
void addFunctions(lua_State* L, int table) {
    using namespace pbc_cpp;
    auto* box = static_cast<ModuleBox*>(lua_newuserdata(L, sizeof(ModuleBox)));
    box->module = new Module();
    box->closed = false;
    const int boxIndex = lua_gettop(L);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_pushcclosure(L, moduleCollect, 1);
    lua_setfield(L, -2, "__gc");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, boxIndex);
    // The table for slices, with weak keys: when a slice table is collected, its entry goes too,
    // and a keeper without entries can be collected after it.
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    // The box, the slices table and these two metatables now stand next to each other from
    // boxIndex on. Their order must match kBoxUpvalue to kGcMtUpvalue.
    pushFinalizerMetatable(L, boxIndex, keeperCollect);
    pushFinalizerMetatable(L, boxIndex, gcCollect);
    const struct {
        const char* name;
        lua_CFunction fn;
    } functions[] = {
        {"_env_new", envNew},
        {"_env_register", envRegister},
        {"_env_type", envType},
        {"_env_enum_id", envEnumId},
        {"_last_error", lastError},
        {"_rmessage_new", rmessageNew},
        {"_rmessage_delete", rmessageDelete},
        {"_rmessage_integer", rmessageInteger},
        {"_rmessage_int32", rmessageInt32},
        {"_rmessage_int64", rmessageInt64},
        {"_rmessage_int52", rmessageInt52},
        {"_rmessage_uint52", rmessageUint52},
        {"_rmessage_real", rmessageReal},
        {"_rmessage_string", rmessageString},
        {"_rmessage_message", rmessageMessage},
        {"_rmessage_size", rmessageSize},
        {"_wmessage_new", wmessageNew},
        {"_wmessage_delete", wmessageDelete},
        {"_wmessage_integer", wmessageInteger},
        {"_wmessage_real", wmessageReal},
        {"_wmessage_string", wmessageString},
        {"_wmessage_message", wmessageMessage},
        {"_wmessage_int32", wmessageInt32},
        {"_wmessage_int64", wmessageInt64},
        {"_wmessage_int52", wmessageInt52},
        {"_wmessage_uint52", wmessageUint52},
        {"_wmessage_buffer", wmessageBuffer},
        {"_wmessage_buffer_string", wmessageBufferString},
        {"_pattern_new", patternNew},
        {"_pattern_delete", patternDelete},
        {"_pattern_size", patternSize},
        {"_pattern_pack", patternPack},
        {"_pattern_unpack", patternUnpack},
        {"_decode", decode},
        {"_gc", gcNew},
        {"_add_pattern", addPattern},
        {"_add_rmessage", addRmessage},
    };
    for (const auto& f : functions) {
        // Pushes the four shared values in order, so they become upvalues 1 to 4 of each function.
        // All functions refer to the same box and the same slices table.
        for (int u = 0; u < 4; ++u) lua_pushvalue(L, boxIndex + u);
        lua_pushcclosure(L, f.fn, 4);
        lua_setfield(L, table, f.name);
    }
    // Drops the four shared values from the stack; the closures hold on to them from now on.
    lua_settop(L, boxIndex - 1);
}

}  // namespace pbc
}  // namespace cairn
