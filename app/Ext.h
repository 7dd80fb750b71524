#pragma once
// Text helpers of the script services: JSON texts from and to Values, hex
// and base64url. Failures are empty optionals, never exceptions.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Value.h"

namespace cairn {
namespace ext {

using Bytes = std::vector<uint8_t>;

// Compact JSON of an array, object keys sorted, any value allowed at the top.
std::optional<std::string> toJsonString(const ValueVector& array);
// Pretty-printed JSON of a dictionary (keys sorted, so answers are stable).
std::optional<std::string> toJsonString(const ValueMap& dict);
// Compact JSON of any value.
std::optional<std::string> toJsonValueString(const Value& value);
// A JSON object text parsed into a dictionary; nothing when the text is not
// JSON or holds no object, and nothing with a log line when it nests deeper
// than kJsonMaxDepth (base/JsonParse.h). Text that is not JSON is no fault:
// it is not logged.
std::optional<ValueMap> toDict(const std::string& text);

// A compact JSON object of text values in the given key order, as the
// services' fixed answer formats have them. Values are escaped.
std::string jsonObject(const std::vector<std::pair<std::string, std::string>>& fields);
// The same with values of any kind (numbers stay numbers).
std::string jsonObject(const std::vector<std::pair<std::string, Value>>& fields);

// Pairs of hexadecimal digits to bytes; no character is rejected, a last
// unpaired one is ignored.
Bytes hexToData(const std::string& text);
// Lower-case hexadecimal, two digits per byte.
std::string dataToHex(const Bytes& data);
// RFC 4648 URL-safe alphabet with "=" padding.
std::string base64urlEncode(const Bytes& data);
// Standard base64 (RFC 4648 section 4) on one line.
std::string base64Encode(const Bytes& data);
// White space and "=" are skipped; any other foreign character, or a
// dangling single symbol, gives nothing.
std::optional<Bytes> base64urlDecode(const std::string& text);

// A notice for the player; the shell shows none.
void show(const std::string& title, const std::string& confirm);

// A Value as the platform describes it in texts: numbers without trailing
// zeros, whole numbers without a fraction, texts as they are.
std::string describe(const Value& value);

}  // namespace ext
}  // namespace cairn
