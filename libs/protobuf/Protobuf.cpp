/*
 * Reads protobuf wire bytes and builds searchable type tables from a binary FileDescriptorSet. The
 * set passes through forEach, which cuts bytes into items with a WireReader, and through a Parser,
 * which turns nested items into messages and enums held in maps local to the call. Once every type
 * name a field uses is found there or among the registered types, the new types move into the
 * Registry. A last pass then links fields to their types by pointer, so lookups that follow need
 * no search by name.
 */
#include "protobuf/Protobuf.h"

#include <algorithm>
#include <cstring>

namespace cairn {
namespace pb {

// Seven bits per byte, lowest group first: the bytes AC 02 give 0x2c + (2 << 7) = 300. On failure
// v may hold a partial value and the cursor stays where reading stopped.
bool WireReader::varint(uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 70; shift += 7) {
        if (_p >= _end) return false;
        const uint8_t b = *_p++;
        // The tenth byte may carry only the top bit of 64.
        if (shift == 63 && b > 1) return false;
        v |= static_cast<uint64_t>(b & 0x7f) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

// Shifting byte by byte gives little-endian values on any host and needs no alignment. When fewer
// than four bytes are left, neither the cursor nor v changes.
bool WireReader::fixed32(uint32_t& v) {
    if (_end - _p < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(_p[i]) << (8 * i);
    _p += 4;
    return true;
}

bool WireReader::fixed64(uint64_t& v) {
    if (_end - _p < 8) return false;
    v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(_p[i]) << (8 * i);
    _p += 8;
    return true;
}

// The result points into the reader's own buffer, so it lives no longer than that buffer. A length
// of zero succeeds.
bool WireReader::lengthDelimited(const uint8_t*& data, size_t& size) {
    uint64_t n = 0;
    if (!varint(n)) return false;
    // Comparing in 64 bits before narrowing keeps a huge length from wrapping in size_t and from
    // moving the cursor past the end.
    if (n > static_cast<uint64_t>(_end - _p)) return false;
    data = _p;
    size = static_cast<size_t>(n);
    _p += size;
    return true;
}

// The value is read by the ordinary readers and dropped, so a truncated one fails here too.
bool WireReader::skip(uint32_t wireType) {
    uint64_t v = 0;
    uint32_t v32 = 0;
    const uint8_t* d = nullptr;
    size_t n = 0;
    switch (wireType) {
        case 0:
            return varint(v);
        case 1:
            return fixed64(v);
        case 2:
            return lengthDelimited(d, n);
        case 5:
            return fixed32(v32);
        default:
            return false;
    }
}

// Binary search: the fields must be sorted by number, which parseMessage does before it stores the
// type. The pointer leads into the vector and dies when that changes.
const Field* MessageType::byNumber(uint32_t number) const {
    auto it =
        std::lower_bound(fields.begin(), fields.end(), number, [](const Field& f, uint32_t n) { return f.number < n; });
    return it != fields.end() && it->number == number ? &*it : nullptr;
}

// When several names share a value, the first declared one is returned.
const std::string* EnumType::nameOf(int32_t value) const {
    for (const auto& v : values)
        if (v.second == value) return &v.first;
    return nullptr;
}

// An unknown name leaves value untouched.
bool EnumType::valueOf(const std::string& name, int32_t& value) const {
    for (const auto& v : values)
        if (v.first == name) {
            value = v.second;
            return true;
        }
    return false;
}

namespace descriptor_cpp {

// One field of a descriptor message: its number, wire type and value.
struct Item {
    uint32_t number;
    uint32_t wireType;
    // Holds the value for wire types 0, 1 and 5; data and size are set for wire type 2 alone and
    // point into the input.
    uint64_t varint;
    const uint8_t* data;
    size_t size;
};

// Hands each item to f in input order. False means either malformed bytes or a refusal by f, and
// items before that point have already been handled. Empty input succeeds without a call.
template <typename F>
bool forEach(const uint8_t* data, size_t size, F f) {
    WireReader r(data, size);
    while (!r.atEnd()) {
        uint64_t tag = 0;
        // A tag is the field number shifted left by three plus the wire type: 0x12 is field 2,
        // wire type 2.
        if (!r.varint(tag) || tag > 0xffffffffu || (tag >> 3) == 0) return false;
        Item item{static_cast<uint32_t>(tag >> 3), static_cast<uint32_t>(tag & 7), 0, nullptr, 0};
        uint32_t v32 = 0;
        bool ok = false;
        switch (item.wireType) {
            case 0:
                ok = r.varint(item.varint);
                break;
            case 1:
                ok = r.fixed64(item.varint);
                break;
            case 2:
                ok = r.lengthDelimited(item.data, item.size);
                break;
            case 5:
                ok = r.fixed32(v32);
                item.varint = v32;
                break;
            default:
                ok = false;
        }
        if (!ok || !f(item)) return false;
    }
    return true;
}

// Copies the bytes, so names outlive the input. The item must be of wire type 2, as data is null
// otherwise.
std::string text(const Item& i) { return std::string(reinterpret_cast<const char*>(i.data), i.size); }

struct Parser {
    std::unordered_map<std::string, MessageType>& messages;
    std::unordered_map<std::string, EnumType>& enums;
    std::string& error;
    // State of the file being parsed: parseFile sets it before any field is read, and parseField
    // derives packing and presence from it.
    bool proto3 = false;

    // Keeps the first message. A failure passes through the fail calls of the outer levels on its
    // way up, and the innermost one says most.
    bool fail(const std::string& what) {
        if (error.empty()) error = what;
        return false;
    }

    bool parseEnum(const Item& item, const std::string& scope) {
        EnumType e;
        std::string name;
        bool ok = forEach(item.data, item.size, [&](const Item& i) {
            if (i.number == 1 && i.wireType == 2) name = text(i);
            if (i.number == 2 && i.wireType == 2) {
                std::string valueName;
                int32_t value = 0;
                if (!forEach(i.data, i.size, [&](const Item& v) {
                        if (v.number == 1 && v.wireType == 2) valueName = text(v);
                        // A negative enum value arrives sign-extended to 64 bits; its low 32 bits
                        // give the number back.
                        if (v.number == 2 && v.wireType == 0) value = static_cast<int32_t>(v.varint);
                        return true;
                    }))
                    return false;
                if (valueName.empty()) return fail("an enum value without a name");
                e.values.emplace_back(valueName, value);
            }
            return true;
        });
        if (!ok) return fail("a malformed enum descriptor");
        if (name.empty()) return fail("an enum without a name");
        e.fullName = scope.empty() ? name : scope + "." + name;
        // The key is read before the assignment moves e. A second enum of the same name replaces
        // the first.
        enums[e.fullName] = std::move(e);
        return true;
    }

    // Raw values are collected first and checked after, since items may come in any order; m
    // changes only when every check has passed.
    bool parseField(const Item& item, MessageType& m) {
        Field f;
        int label = 1;
        int type = 0;
        bool hasOneof = false, proto3Optional = false, packedSet = false, packedValue = false;
        uint64_t number = 0;
        bool ok = forEach(item.data, item.size, [&](const Item& i) {
            switch (i.number) {
                case 1:
                    if (i.wireType == 2) f.name = text(i);
                    break;
                case 3:
                    if (i.wireType == 0) number = i.varint;
                    break;
                case 4:
                    if (i.wireType == 0) label = static_cast<int>(i.varint & 0xff);
                    break;
                case 5:
                    // A value over 255 becomes 0, which the range check below refuses, instead of
                    // being narrowed into a valid type.
                    if (i.wireType == 0) type = static_cast<int>(i.varint > 255 ? 0 : i.varint);
                    break;
                case 6:
                    if (i.wireType == 2) f.typeName = text(i);
                    break;
                case 7:
                    if (i.wireType == 2) f.defaultValue = text(i);
                    break;
                case 8:
                    if (i.wireType == 2)
                        return forEach(i.data, i.size, [&](const Item& o) {
                            if (o.number == 2 && o.wireType == 0) {
                                // Remembers that the option was present, so an explicit false can
                                // override the proto3 default.
                                packedSet = true;
                                packedValue = o.varint != 0;
                            }
                            return true;
                        });
                    break;
                case 9:
                    hasOneof = true;
                    break;
                case 17:
                    if (i.wireType == 0) proto3Optional = i.varint != 0;
                    break;
                default:
                    break;
            }
            return true;
        });
        if (!ok) return fail("a malformed field descriptor in '" + m.fullName + "'");
        if (f.name.empty()) return fail("a field without a name in '" + m.fullName + "'");
        const std::string where = "field '" + f.name + "' of '" + m.fullName + "'";
        // 536870911 is 2^29 - 1, the largest number that leaves room for the three wire type bits
        // in a 32-bit tag.
        if (number < 1 || number > 536870911) return fail(where + " has a bad number");
        if (type < 1 || type > 18) return fail(where + " has an unknown type");
        if (type == kGroup) return fail(where + " is a group; groups are not supported");
        if (label < 1 || label > 3) return fail(where + " has an unknown label");
        f.number = static_cast<uint32_t>(number);
        f.type = static_cast<FieldType>(type);
        f.repeated = label == 3;
        f.required = label == 2;
        // The maps are keyed without the leading dot: ".game.Player" is looked up as
        // "game.Player".
        if (!f.typeName.empty() && f.typeName[0] == '.') f.typeName.erase(0, 1);
        if ((type == kMessage || type == kEnum) && f.typeName.empty()) return fail(where + " names no type");
        // Enums count as numeric here, so repeated enums can be packed.
        const bool scalarNumeric = type != kString && type != kBytes && type != kMessage;
        f.packed = f.repeated && scalarNumeric && (packedSet ? packedValue : proto3);
        // Members of a oneof and proto3 optional fields track presence, so their zero values must
        // still be written.
        f.implicitPresence = proto3 && !f.repeated && type != kMessage && !hasOneof && !proto3Optional;
        for (const Field& other : m.fields)
            if (other.number == f.number || other.name == f.name) return fail(where + " is declared twice");
        m.fields.push_back(std::move(f));
        return true;
    }

    // Makes two passes, as nested types and error texts need the full name before their own items
    // are handled. Top-level messages enter at depth 0.
    bool parseMessage(const Item& item, const std::string& scope, int depth) {
        if (depth > kMaxDepth) return fail("messages nested too deeply");
        // The name comes first in protoc's output, but nothing requires it.
        std::string name;
        if (!forEach(item.data, item.size, [&](const Item& i) {
                if (i.number == 1 && i.wireType == 2) name = text(i);
                return true;
            }))
            return fail("a malformed message descriptor");
        if (name.empty()) return fail("a message without a name");
        MessageType m;
        m.fullName = scope.empty() ? name : scope + "." + name;
        bool ok = forEach(item.data, item.size, [&](const Item& i) {
            if (i.wireType != 2) return true;
            if (i.number == 2) return parseField(i, m);
            if (i.number == 3) return parseMessage(i, m.fullName, depth + 1);
            if (i.number == 4) return parseEnum(i, m.fullName);
            return true;
        });
        if (!ok) return fail("a malformed message descriptor '" + m.fullName + "'");
        std::sort(m.fields.begin(), m.fields.end(), [](const Field& a, const Field& b) { return a.number < b.number; });
        // The name is copied because m is moved from in the next statement.
        const std::string fullName = m.fullName;
        messages[fullName] = std::move(m);
        return true;
    }

    // Package and syntax are gathered in a first pass, because they decide the names and the field
    // flags of whatever the second pass builds.
    bool parseFile(const Item& item) {
        std::string package;
        // Without this a file that states no syntax would inherit the setting of the file before
        // it.
        proto3 = false;
        if (!forEach(item.data, item.size, [&](const Item& i) {
                if (i.number == 2 && i.wireType == 2) package = text(i);
                if (i.number == 12 && i.wireType == 2) proto3 = text(i) == "proto3";
                return true;
            }))
            return fail("a malformed file descriptor");
        return forEach(item.data, item.size,
                       [&](const Item& i) {
                           if (i.wireType != 2) return true;
                           if (i.number == 4) return parseMessage(i, package, 0);
                           if (i.number == 5) return parseEnum(i, package);
                           return true;
                       }) ||
               fail("a malformed file descriptor");
    }
};

}  // namespace descriptor_cpp

// Everything is parsed into local maps, so an error can return before the registry is touched.
bool Registry::addFileDescriptorSet(const uint8_t* data, size_t size, std::string& error) {
    error.clear();
    std::unordered_map<std::string, MessageType> messages;
    std::unordered_map<std::string, EnumType> enums;
    descriptor_cpp::Parser parser{messages, enums, error};
    bool ok = descriptor_cpp::forEach(data, size, [&](const descriptor_cpp::Item& i) {
        if (i.number != 1) return true;
        if (i.wireType != 2) return parser.fail("not a file descriptor set");
        return parser.parseFile(i);
    });
    if (!ok) {
        // Malformed bytes at the outermost level fail without a message of their own.
        if (error.empty()) error = "not a file descriptor set";
        return false;
    }
    // Every named type must be known once the set is in.
    for (const auto& m : messages)
        for (const Field& f : m.second.fields) {
            // Checked after the whole set is parsed, so files and types may refer to each other in
            // any order, and to types registered earlier.
            if (f.type == kMessage && !messages.count(f.typeName) && !_messages.count(f.typeName)) {
                error = "field '" + f.name + "' of '" + m.first + "' names unknown message '" + f.typeName + "'";
                return false;
            }
            if (f.type == kEnum && !enums.count(f.typeName) && !_enums.count(f.typeName)) {
                error = "field '" + f.name + "' of '" + m.first + "' names unknown enum '" + f.typeName + "'";
                return false;
            }
        }
    // Assigning to an existing key keeps the element's address, but its old fields are gone.
    for (auto& m : messages) _messages[m.first] = std::move(m.second);
    for (auto& e : enums) _enums[e.first] = std::move(e.second);
    return resolve(error);
}

// Links every registered field anew, older types included, since a replaced type may be one they
// name. The pointers stay good while the maps grow, because unordered_map does not move its
// elements on a rehash.
bool Registry::resolve(std::string& error) {
    for (auto& m : _messages)
        for (Field& f : m.second.fields) {
            f.message = nullptr;
            f.enumType = nullptr;
            if (f.type == kMessage) {
                auto it = _messages.find(f.typeName);
                if (it == _messages.end()) {
                    error = "unknown message '" + f.typeName + "'";
                    return false;
                }
                f.message = &it->second;
            } else if (f.type == kEnum) {
                auto it = _enums.find(f.typeName);
                if (it == _enums.end()) {
                    error = "unknown enum '" + f.typeName + "'";
                    return false;
                }
                f.enumType = &it->second;
            }
        }
    return true;
}

const MessageType* Registry::message(const std::string& name) const {
    auto it = _messages.find(!name.empty() && name[0] == '.' ? name.substr(1) : name);
    return it == _messages.end() ? nullptr : &it->second;
}

const EnumType* Registry::enumType(const std::string& name) const {
    auto it = _enums.find(!name.empty() && name[0] == '.' ? name.substr(1) : name);
    return it == _enums.end() ? nullptr : &it->second;
}

}  // namespace pb
}  // namespace cairn
