#pragma once
// Property lists: Apple's XML format read and written, the binary format
// ("bplist00") read, and the mapping between property-list objects and
// Values.
//
// Reading: string → STRING, true/false → BOOLEAN, a single-precision real →
// FLOAT, a double-precision real (every XML real) → DOUBLE, integer →
// INTEGER (the low 32 bits), dict → MAP, array → VECTOR, date, data and
// anything else → NONE.
// Writing: BYTE, INTEGER → integer, UNSIGNED → integer, FLOAT, DOUBLE →
// real, BOOLEAN → true/false, STRING → string, VECTOR → array, MAP → dict;
// NONE and INT_KEY_MAP cannot be written and fail the write.
#include <cstddef>
#include <string>

#include "base/Value.h"

namespace cairn {
namespace os {
namespace plist {

// A binary list's objects are shared by reference, so the decoded values
// could be exponentially larger than the file. What one parse decodes
// (16 bytes an object, once per reference, plus the bytes of its text) may
// not pass kBinaryExpansion times the file's size, or kBinaryExpansionFloor
// when that is more; a list that asks for more fails as a whole. Real lists
// stay far below: a sprite sheet whose frames share every string decodes
// to about 8 times its size, one without sharing to about 4.
constexpr size_t kBinaryExpansion = 64;
constexpr size_t kBinaryExpansionFloor = size_t(1) << 20;

// Parses an XML or binary property list into `out` (any root type). On
// malformed input logs why, leaves `out` as NONE and returns false.
bool parse(const void* bytes, size_t size, Value& out);

// Apple's XML form of `root`. False (with `out` unspecified) when the value
// holds something a property list cannot: NONE, INT_KEY_MAP, or text that
// is not valid UTF-8 or holds control characters XML forbids.
bool toXml(const Value& root, std::string& out);

// Writes `root` as an XML property list: to a temporary file beside the
// target, then renamed over it, so the target is either the complete new
// file or the old one.
bool writeXmlFile(const Value& root, const std::string& path);

}  // namespace plist
}  // namespace os
}  // namespace cairn
