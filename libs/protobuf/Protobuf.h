#pragma once
// Protocol-buffer messages for the scripts, module "protobuf.c" (opened by
// the shell at launch; scripts `require "protobuf.c"`). The module is also
// the field `c` of the global table `protobuf` (made if missing; a global
// `protobuf` that is not a table makes opening fail), as Lua 5.1 keeps a
// dotted module, so that pbc's protobuf.lua adopts that table through
// `module "protobuf"`. Besides the three functions below it holds pbc's C
// functions (`_env_new` and the rest), described in protobuf/Pbc.h.
//
//   c.register(bytes)       registers the messages and enums of a binary
//                           FileDescriptorSet (protoc --descriptor_set_out);
//                           true, or nil and a message. A type registered
//                           again replaces the older one.
//   c.encode(type, table)   the message's bytes, or nil and a message
//   c.decode(type, bytes)   a table, or nil and a message
//
// Type names are full names, with or without the leading dot
// ("game.Player"). Fields are table keys by field name; repeated fields are
// arrays; enums are their value names (encode also takes numbers, decode
// gives numbers for values the enum does not name); bytes and strings are
// Lua strings; booleans are booleans. Proto2 and proto3 files both work;
// repeated scalars are read packed or not and written packed where the file
// says so (proto3's default). Encoding writes fields in number order and
// leaves out proto3 fields that hold their zero value; a missing proto2
// required field is an error. Decoding gives every singular scalar field a
// value (its default when absent), every repeated field a table, and an
// absent message field nil; unknown fields are skipped; of a field seen
// twice the last value wins. 64-bit integers a double cannot hold exactly
// (past 2^53) are refused, not rounded; so are numbers outside a field's
// range or with a fraction. Groups and maps as tables of keys are not
// supported (a map field is an array of {key = ..., value = ...} entries).
// Nesting deeper than kMaxDepth levels fails, which also stops cyclic
// tables.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct lua_State;

extern "C" int luaopen_protobuf_c(lua_State* L);

namespace cairn {
namespace pb {

constexpr int kMaxDepth = 64;

enum FieldType : uint8_t {
    kDouble = 1,
    kFloat = 2,
    kInt64 = 3,
    kUInt64 = 4,
    kInt32 = 5,
    kFixed64 = 6,
    kFixed32 = 7,
    kBool = 8,
    kString = 9,
    kGroup = 10,
    kMessage = 11,
    kBytes = 12,
    kUInt32 = 13,
    kEnum = 14,
    kSFixed32 = 15,
    kSFixed64 = 16,
    kSInt32 = 17,
    kSInt64 = 18,
};

struct MessageType;
struct EnumType;

struct Field {
    std::string name;
    uint32_t number = 0;
    FieldType type = kInt32;
    bool repeated = false;
    bool required = false;
    bool packed = false;
    // Proto3 scalars without presence: their zero value is not written.
    bool implicitPresence = false;
    std::string typeName;      // full name without the leading dot
    std::string defaultValue;  // proto2's declared default, as text
    const MessageType* message = nullptr;
    const EnumType* enumType = nullptr;
};

struct MessageType {
    std::string fullName;
    std::vector<Field> fields;  // by number
    const Field* byNumber(uint32_t number) const;
};

struct EnumType {
    std::string fullName;
    std::vector<std::pair<std::string, int32_t>> values;  // in declaration order
    const std::string* nameOf(int32_t value) const;
    bool valueOf(const std::string& name, int32_t& value) const;
};

class Registry {
public:
    // All or nothing: on an error nothing of the set is kept.
    bool addFileDescriptorSet(const uint8_t* data, size_t size, std::string& error);
    const MessageType* message(const std::string& name) const;
    const EnumType* enumType(const std::string& name) const;

private:
    bool resolve(std::string& error);
    std::unordered_map<std::string, MessageType> _messages;
    std::unordered_map<std::string, EnumType> _enums;
};

// The wire format's reader. Every read checks the bytes left; false on a
// truncated or over-long value.
class WireReader {
public:
    WireReader(const uint8_t* data, size_t size) : _p(data), _end(data + size) {}
    bool atEnd() const { return _p >= _end; }
    bool varint(uint64_t& v);
    bool fixed32(uint32_t& v);
    bool fixed64(uint64_t& v);
    bool lengthDelimited(const uint8_t*& data, size_t& size);
    // Skips a value of an unknown field; groups (3, 4) are refused.
    bool skip(uint32_t wireType);

private:
    const uint8_t* _p;
    const uint8_t* _end;
};

}  // namespace pb
}  // namespace cairn
