// The Lua side of "protobuf.c": tables to wire bytes and back.
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "protobuf/Pbc.h"
#include "protobuf/Protobuf.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace cairn {
namespace pb {

namespace luapb {

const char kRegistryType[] = "protobuf.c registry";

struct Failure {
    std::string message;
    bool set(const std::string& m) {
        if (message.empty()) message = m;
        return false;
    }
};

std::string where(const Field& f, const MessageType& m) { return "field '" + f.name + "' of '" + m.fullName + "'"; }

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

void putFixed(std::string& out, uint64_t v, int bytes) {
    char buf[8];
    for (int i = 0; i < bytes; ++i) buf[i] = static_cast<char>(v >> (8 * i));
    out.append(buf, static_cast<size_t>(bytes));
}

uint32_t wireTypeOf(FieldType t) {
    switch (t) {
        case kDouble:
        case kFixed64:
        case kSFixed64:
            return 1;
        case kFloat:
        case kFixed32:
        case kSFixed32:
            return 5;
        case kString:
        case kBytes:
        case kMessage:
            return 2;
        default:
            return 0;
    }
}

// A whole number within [lo, hi].
bool wholeIn(double v, double lo, double hi) { return std::isfinite(v) && std::floor(v) == v && v >= lo && v <= hi; }

bool encodeMessage(lua_State* L, int index, const MessageType& m, std::string& out, int depth, Failure& fail);

// The value at the top of the stack, for a field (no tag). `isDefault`
// tells whether it is the type's zero value.
bool encodeValue(lua_State* L, const Field& f, const MessageType& m, std::string& out, int depth, Failure& fail,
                 bool& isDefault) {
    const int t = lua_type(L, -1);
    isDefault = false;
    if (f.type == kString || f.type == kBytes) {
        if (t != LUA_TSTRING) return fail.set(where(f, m) + ": string expected, got " + lua_typename(L, t));
        size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        isDefault = n == 0;
        putVarint(out, n);
        out.append(s, n);
        return true;
    }
    if (f.type == kMessage) {
        if (t != LUA_TTABLE) return fail.set(where(f, m) + ": table expected, got " + lua_typename(L, t));
        std::string sub;
        if (!encodeMessage(L, lua_gettop(L), *f.message, sub, depth + 1, fail)) return false;
        putVarint(out, sub.size());
        out += sub;
        return true;
    }
    if (f.type == kBool) {
        if (t != LUA_TBOOLEAN) return fail.set(where(f, m) + ": boolean expected, got " + lua_typename(L, t));
        const bool b = lua_toboolean(L, -1) != 0;
        isDefault = !b;
        putVarint(out, b ? 1 : 0);
        return true;
    }
    double v = 0;
    if (f.type == kEnum) {
        if (t == LUA_TSTRING) {
            int32_t value = 0;
            if (!f.enumType->valueOf(lua_tostring(L, -1), value))
                return fail.set(where(f, m) + ": '" + lua_tostring(L, -1) + "' is not a value of '" +
                                f.enumType->fullName + "'");
            v = value;
        } else if (t == LUA_TNUMBER) {
            v = lua_tonumber(L, -1);
            if (!wholeIn(v, -2147483648.0, 2147483647.0)) return fail.set(where(f, m) + ": enum number out of range");
        } else {
            return fail.set(where(f, m) + ": enum name expected, got " + lua_typename(L, t));
        }
        isDefault = v == 0;
        putVarint(out, static_cast<uint64_t>(static_cast<int64_t>(v)));
        return true;
    }
    if (t != LUA_TNUMBER) return fail.set(where(f, m) + ": number expected, got " + lua_typename(L, t));
    v = lua_tonumber(L, -1);
    if (f.type == kDouble || f.type == kFloat) {
        isDefault = v == 0 && !std::signbit(v);
        if (f.type == kDouble) {
            uint64_t bits;
            std::memcpy(&bits, &v, 8);
            putFixed(out, bits, 8);
        } else {
            // Past the float range: an infinity, not an undefined conversion.
            const float fv = v > static_cast<double>(FLT_MAX)    ? HUGE_VALF
                             : v < -static_cast<double>(FLT_MAX) ? -HUGE_VALF
                                                                 : static_cast<float>(v);
            uint32_t bits;
            std::memcpy(&bits, &fv, 4);
            putFixed(out, bits, 4);
        }
        return true;
    }
    const double two63 = 9223372036854775808.0, two64 = 18446744073709551616.0;
    bool inRange = false;
    switch (f.type) {
        case kInt32:
        case kSInt32:
        case kSFixed32:
            inRange = wholeIn(v, -2147483648.0, 2147483647.0);
            break;
        case kUInt32:
        case kFixed32:
            inRange = wholeIn(v, 0, 4294967295.0);
            break;
        case kInt64:
        case kSInt64:
        case kSFixed64:
            inRange = wholeIn(v, -two63, two63) && v < two63;
            break;
        default:
            inRange = wholeIn(v, 0, two64) && v < two64;
            break;
    }
    if (!inRange) return fail.set(where(f, m) + ": not a whole number in the field's range");
    isDefault = v == 0;
    const bool negative = v < 0;
    const int64_t s = negative ? static_cast<int64_t>(v) : 0;
    const uint64_t u = negative ? static_cast<uint64_t>(s) : static_cast<uint64_t>(v);
    switch (f.type) {
        case kSInt32:
        case kSInt64:
            putVarint(out, negative ? ((~u) << 1) | 1 : u << 1);
            break;
        case kFixed32:
        case kSFixed32:
            putFixed(out, u, 4);
            break;
        case kFixed64:
        case kSFixed64:
            putFixed(out, u, 8);
            break;
        default:
            putVarint(out, u);
            break;  // negative int32 and int64 take ten bytes
    }
    return true;
}

void putTag(std::string& out, const Field& f, uint32_t wireType) {
    putVarint(out, (static_cast<uint64_t>(f.number) << 3) | wireType);
}

bool encodeMessage(lua_State* L, int index, const MessageType& m, std::string& out, int depth, Failure& fail) {
    if (depth > kMaxDepth) return fail.set("messages nested deeper than " + std::to_string(kMaxDepth) + " levels");
    if (!lua_checkstack(L, 8)) return fail.set("out of Lua stack");
    for (const Field& f : m.fields) {
        lua_pushlstring(L, f.name.data(), f.name.size());
        lua_rawget(L, index);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            if (f.required) return fail.set(where(f, m) + " is required");
            continue;
        }
        bool isDefault = false;
        if (!f.repeated) {
            std::string value;
            if (!encodeValue(L, f, m, value, depth, fail, isDefault)) return false;
            lua_pop(L, 1);
            if (f.implicitPresence && isDefault) continue;
            putTag(out, f, wireTypeOf(f.type));
            out += value;
            continue;
        }
        if (!lua_istable(L, -1)) return fail.set(where(f, m) + ": array expected");
        const int array = lua_gettop(L);
        const size_t n = lua_objlen(L, array);
        if (f.packed) {
            if (n > 0) {
                std::string packed;
                for (size_t i = 1; i <= n; ++i) {
                    lua_rawgeti(L, array, static_cast<int>(i));
                    if (!encodeValue(L, f, m, packed, depth, fail, isDefault)) return false;
                    lua_pop(L, 1);
                }
                putTag(out, f, 2);
                putVarint(out, packed.size());
                out += packed;
            }
        } else {
            for (size_t i = 1; i <= n; ++i) {
                lua_rawgeti(L, array, static_cast<int>(i));
                putTag(out, f, wireTypeOf(f.type));
                if (!encodeValue(L, f, m, out, depth, fail, isDefault)) return false;
                lua_pop(L, 1);
            }
        }
        lua_pop(L, 1);
    }
    return true;
}

// Checked on the integer, before a conversion could round it.
constexpr uint64_t kExactBound = uint64_t(1) << 53;
bool pushExactUnsigned(lua_State* L, uint64_t v, const Field& f, const MessageType& m, Failure& fail) {
    if (v > kExactBound) return fail.set(where(f, m) + ": value does not fit a Lua number exactly");
    lua_pushnumber(L, static_cast<double>(v));
    return true;
}
bool pushExactSigned(lua_State* L, int64_t v, const Field& f, const MessageType& m, Failure& fail) {
    if (v > static_cast<int64_t>(kExactBound) || v < -static_cast<int64_t>(kExactBound))
        return fail.set(where(f, m) + ": value does not fit a Lua number exactly");
    lua_pushnumber(L, static_cast<double>(v));
    return true;
}

bool decodeMessage(lua_State* L, const MessageType& m, const uint8_t* data, size_t size, int depth, Failure& fail);

// Reads one value of the field and pushes it.
bool decodeValue(lua_State* L, WireReader& r, const Field& f, const MessageType& m, int depth, Failure& fail) {
    uint64_t u = 0;
    uint32_t u32 = 0;
    switch (f.type) {
        case kDouble: {
            if (!r.fixed64(u)) return fail.set(where(f, m) + " is truncated");
            double d;
            std::memcpy(&d, &u, 8);
            lua_pushnumber(L, d);
            return true;
        }
        case kFloat: {
            if (!r.fixed32(u32)) return fail.set(where(f, m) + " is truncated");
            float fv;
            std::memcpy(&fv, &u32, 4);
            lua_pushnumber(L, static_cast<double>(fv));
            return true;
        }
        case kFixed32:
            if (!r.fixed32(u32)) return fail.set(where(f, m) + " is truncated");
            lua_pushnumber(L, u32);
            return true;
        case kSFixed32:
            if (!r.fixed32(u32)) return fail.set(where(f, m) + " is truncated");
            lua_pushnumber(L, static_cast<int32_t>(u32));
            return true;
        case kFixed64:
            if (!r.fixed64(u)) return fail.set(where(f, m) + " is truncated");
            return pushExactUnsigned(L, u, f, m, fail);
        case kSFixed64:
            if (!r.fixed64(u)) return fail.set(where(f, m) + " is truncated");
            return pushExactSigned(L, static_cast<int64_t>(u), f, m, fail);
        case kString:
        case kBytes: {
            const uint8_t* d = nullptr;
            size_t n = 0;
            if (!r.lengthDelimited(d, n)) return fail.set(where(f, m) + ": length past the end of the data");
            lua_pushlstring(L, reinterpret_cast<const char*>(d), n);
            return true;
        }
        case kMessage: {
            const uint8_t* d = nullptr;
            size_t n = 0;
            if (!r.lengthDelimited(d, n)) return fail.set(where(f, m) + ": length past the end of the data");
            return decodeMessage(L, *f.message, d, n, depth + 1, fail);
        }
        default:
            break;
    }
    if (!r.varint(u)) return fail.set(where(f, m) + ": truncated or over-long varint");
    switch (f.type) {
        case kBool:
            lua_pushboolean(L, u != 0);
            return true;
        case kInt32:
            lua_pushnumber(L, static_cast<int32_t>(static_cast<uint32_t>(u)));
            return true;
        case kUInt32:
            lua_pushnumber(L, static_cast<uint32_t>(u));
            return true;
        case kSInt32: {
            const uint32_t z = static_cast<uint32_t>(u);
            lua_pushnumber(L, static_cast<int32_t>((z >> 1) ^ (~(z & 1) + 1)));
            return true;
        }
        case kInt64:
            return pushExactSigned(L, static_cast<int64_t>(u), f, m, fail);
        case kUInt64:
            return pushExactUnsigned(L, u, f, m, fail);
        case kSInt64:
            return pushExactSigned(L, static_cast<int64_t>((u >> 1) ^ (~(u & 1) + 1)), f, m, fail);
        case kEnum: {
            const int32_t value = static_cast<int32_t>(static_cast<uint32_t>(u));
            if (const std::string* name = f.enumType->nameOf(value))
                lua_pushlstring(L, name->data(), name->size());
            else
                lua_pushnumber(L, value);
            return true;
        }
        default:
            return fail.set(where(f, m) + " has a type this reader does not know");
    }
}

void pushDefault(lua_State* L, const Field& f) {
    const std::string& d = f.defaultValue;
    switch (f.type) {
        case kString:
        case kBytes:
            lua_pushlstring(L, d.data(), d.size());
            return;
        case kBool:
            lua_pushboolean(L, d == "true");
            return;
        case kEnum:
            if (!d.empty()) {
                lua_pushlstring(L, d.data(), d.size());
            } else if (!f.enumType->values.empty()) {
                const std::string& first = f.enumType->values.front().first;
                lua_pushlstring(L, first.data(), first.size());
            } else {
                lua_pushnumber(L, 0);
            }
            return;
        default:
            lua_pushnumber(L, d.empty() ? 0.0 : std::strtod(d.c_str(), nullptr));
            return;
    }
}

bool decodeMessage(lua_State* L, const MessageType& m, const uint8_t* data, size_t size, int depth, Failure& fail) {
    if (depth > kMaxDepth) return fail.set("messages nested deeper than " + std::to_string(kMaxDepth) + " levels");
    if (!lua_checkstack(L, 8)) return fail.set("out of Lua stack");
    lua_newtable(L);
    const int table = lua_gettop(L);
    WireReader r(data, size);
    while (!r.atEnd()) {
        uint64_t tag = 0;
        if (!r.varint(tag)) return fail.set("'" + m.fullName + "': truncated or over-long varint in a tag");
        if (tag > 0xffffffffu || (tag >> 3) == 0) return fail.set("'" + m.fullName + "': bad field number");
        const uint32_t wireType = static_cast<uint32_t>(tag & 7);
        const Field* f = m.byNumber(static_cast<uint32_t>(tag >> 3));
        if (!f) {
            if (!r.skip(wireType))
                return fail.set("'" + m.fullName + "': unknown field " + std::to_string(tag >> 3) +
                                " is malformed or a group");
            continue;
        }
        const uint32_t expected = wireTypeOf(f->type);
        const bool packedForm = f->repeated && wireType == 2 && expected != 2;
        if (wireType != expected && !packedForm)
            return fail.set(where(*f, m) + ": wrong wire type " + std::to_string(wireType));
        if (!f->repeated) {
            lua_pushlstring(L, f->name.data(), f->name.size());
            if (!decodeValue(L, r, *f, m, depth, fail)) return false;
            lua_rawset(L, table);
            continue;
        }
        lua_pushlstring(L, f->name.data(), f->name.size());
        lua_rawget(L, table);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushlstring(L, f->name.data(), f->name.size());
            lua_pushvalue(L, -2);
            lua_rawset(L, table);
        }
        const int array = lua_gettop(L);
        int n = static_cast<int>(lua_objlen(L, array));
        if (packedForm) {
            const uint8_t* d = nullptr;
            size_t len = 0;
            if (!r.lengthDelimited(d, len)) return fail.set(where(*f, m) + ": length past the end of the data");
            WireReader packed(d, len);
            while (!packed.atEnd()) {
                if (!decodeValue(L, packed, *f, m, depth, fail)) return false;
                lua_rawseti(L, array, ++n);
            }
        } else {
            if (!decodeValue(L, r, *f, m, depth, fail)) return false;
            lua_rawseti(L, array, ++n);
        }
        lua_pop(L, 1);
    }
    for (const Field& f : m.fields) {
        if (f.type == kMessage && !f.repeated) continue;
        lua_pushlstring(L, f.name.data(), f.name.size());
        lua_rawget(L, table);
        const bool present = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (present) continue;
        lua_pushlstring(L, f.name.data(), f.name.size());
        if (f.repeated)
            lua_newtable(L);
        else
            pushDefault(L, f);
        lua_rawset(L, table);
    }
    return true;
}

Registry* registryOf(lua_State* L) {
    return static_cast<Registry*>(luaL_checkudata(L, lua_upvalueindex(1), kRegistryType));
}

int failWith(lua_State* L, int base, const std::string& message) {
    lua_settop(L, base);
    lua_pushnil(L);
    lua_pushlstring(L, message.data(), message.size());
    return 2;
}

const MessageType* typeArgument(lua_State* L, Registry* registry, std::string& error) {
    if (lua_type(L, 1) != LUA_TSTRING) {
        error = "message type name expected";
        return nullptr;
    }
    const MessageType* m = registry->message(lua_tostring(L, 1));
    if (!m) error = std::string("unknown message type '") + lua_tostring(L, 1) + "'";
    return m;
}

int registerSet(lua_State* L) {
    Registry* registry = registryOf(L);
    if (lua_type(L, 1) != LUA_TSTRING) return failWith(L, lua_gettop(L), "descriptor set bytes expected");
    size_t n = 0;
    const char* s = lua_tolstring(L, 1, &n);
    std::string error;
    if (!registry->addFileDescriptorSet(reinterpret_cast<const uint8_t*>(s), n, error))
        return failWith(L, lua_gettop(L), error);
    lua_pushboolean(L, 1);
    return 1;
}

int encode(lua_State* L) {
    Registry* registry = registryOf(L);
    const int base = lua_gettop(L);
    std::string error;
    const MessageType* m = typeArgument(L, registry, error);
    if (!m) return failWith(L, base, error);
    if (!lua_istable(L, 2)) return failWith(L, base, "message table expected");
    std::string out;
    Failure fail;
    if (!encodeMessage(L, 2, *m, out, 0, fail)) return failWith(L, base, fail.message);
    lua_settop(L, base);
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

int decode(lua_State* L) {
    Registry* registry = registryOf(L);
    const int base = lua_gettop(L);
    std::string error;
    const MessageType* m = typeArgument(L, registry, error);
    if (!m) return failWith(L, base, error);
    if (lua_type(L, 2) != LUA_TSTRING) return failWith(L, base, "message bytes expected");
    size_t n = 0;
    const char* s = lua_tolstring(L, 2, &n);
    Failure fail;
    if (!decodeMessage(L, *m, reinterpret_cast<const uint8_t*>(s), n, 0, fail)) return failWith(L, base, fail.message);
    return 1;
}

int collect(lua_State* L) {
    auto* registry = static_cast<Registry*>(luaL_checkudata(L, 1, kRegistryType));
    registry->~Registry();
    return 0;
}

}  // namespace luapb

}  // namespace pb
}  // namespace cairn

extern "C" int luaopen_protobuf_c(lua_State* L) {
    using namespace cairn::pb;
    lua_newtable(L);
    void* memory = lua_newuserdata(L, sizeof(Registry));
    new (memory) Registry();
    if (luaL_newmetatable(L, luapb::kRegistryType)) {
        lua_pushcfunction(L, luapb::collect);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    const struct {
        const char* name;
        lua_CFunction fn;
    } functions[] = {{"register", luapb::registerSet}, {"encode", luapb::encode}, {"decode", luapb::decode}};
    for (const auto& f : functions) {
        lua_pushvalue(L, -1);
        lua_pushcclosure(L, f.fn, 1);
        lua_setfield(L, -3, f.name);
    }
    lua_pop(L, 1);
    cairn::pbc::addFunctions(L, lua_gettop(L));
    // Lua 5.1's dotted module name: the field `c` of the global `protobuf`,
    // which pbc's protobuf.lua then adopts through `module "protobuf"`.
    const int module = lua_gettop(L);
    lua_getglobal(L, "protobuf");
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, "protobuf");
    } else if (!lua_istable(L, -1)) {
        return luaL_error(L, "name conflict for module 'protobuf.c'");
    }
    lua_pushvalue(L, module);
    lua_setfield(L, -2, "c");
    lua_pop(L, 1);
    // Scripts reach it by require, which finds it already loaded.
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "loaded");
        if (lua_istable(L, -1)) {
            lua_pushvalue(L, -3);
            lua_setfield(L, -2, "protobuf.c");
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return 1;
}
