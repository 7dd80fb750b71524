/*
 * Turns Values into JSON text and parsed JSON back into Values, and converts bytes to and from hex
 * and base64. Writing runs through writeValue and writeMap, which call each other for nested data
 * and report failure as false; toJsonString and toJsonValueString then drop the partial text.
 * Reading runs through toDict, whose parsed document fromJson copies piece by piece. Both base64
 * encoders share encodeWith and differ in the alphabet they pass, and decoding uses a reverse
 * table filled once on first use.
 */
#include "Ext.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/JsonDocument.h"
#include "base/JsonParse.h"
#include "base/Log.h"

namespace cairn {
namespace ext {
namespace ext_json {

template <typename Writer>
bool writeValue(Writer& w, const Value& v);

template <typename Writer>
bool writeMap(Writer& w, const ValueMap& m) {
    // Sorts pointers, so no key text is copied; they stay valid because the map does not change
    // meanwhile. Order is by byte: "b10" comes before "b9", and "Z" before "a".
    std::vector<const std::string*> keys;
    keys.reserve(m.size());
    for (const auto& kv : m) keys.push_back(&kv.first);
    std::sort(keys.begin(), keys.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
    if (!w.StartObject()) return false;
    for (const std::string* k : keys) {
        if (!w.Key(k->data(), static_cast<rapidjson::SizeType>(k->size()))) return false;
        if (!writeValue(w, m.at(*k))) return false;
    }
    return w.EndObject();
}

template <typename Writer>
bool writeNumber(Writer& w, double d) {
    // JSON has no NaN or infinity, so such a number fails here.
    if (!std::isfinite(d)) return false;
    // Whole doubles below 2^53 in size go out as integers: 3.0 becomes 3, while 2.5 stays 2.5. The
    // bound also keeps the cast to int64_t in range.
    if (std::floor(d) == d && std::fabs(d) < 9007199254740992.0) return w.Int64(static_cast<int64_t>(d));
    return w.Double(d);
}

template <typename Writer>
bool writeValue(Writer& w, const Value& v) {
    switch (v.getType()) {
        case Value::Type::NONE:
            return w.Null();
        case Value::Type::BOOLEAN:
            return w.Bool(v.asBool());
        case Value::Type::BYTE:
        case Value::Type::INTEGER:
            return w.Int(v.asInt());
        case Value::Type::UNSIGNED:
            return w.Uint(v.asUnsignedInt());
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE:
            return writeNumber(w, v.asDouble());
        case Value::Type::STRING: {
            const std::string s = v.asString();
            return w.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
        }
        case Value::Type::VECTOR: {
            if (!w.StartArray()) return false;
            for (const Value& e : v.asValueVector())
                if (!writeValue(w, e)) return false;
            return w.EndArray();
        }
        case Value::Type::MAP:
            return writeMap(w, v.asValueMap());
        default:
            return false;
    }
}

// Copies a parsed tree by recursion. When an object repeats a key, the later member overwrites the
// earlier one. JSON null matches none of the tests and ends as an empty Value.
Value fromJson(const rapidjson::Value& j) {
    if (j.IsObject()) {
        ValueMap m;
        for (auto it = j.MemberBegin(); it != j.MemberEnd(); ++it)
            m[std::string(it->name.GetString(), it->name.GetStringLength())] = fromJson(it->value);
        return Value(std::move(m));
    }
    if (j.IsArray()) {
        ValueVector a;
        for (const auto& e : j.GetArray()) a.push_back(fromJson(e));
        return Value(std::move(a));
    }
    if (j.IsString()) return Value(std::string(j.GetString(), j.GetStringLength()));
    if (j.IsBool()) return Value(j.GetBool());
    // Must come before the IsNumber test, which integers pass too: 7 stays an integer, while
    // 3000000000 does not fit an int and becomes a double.
    if (j.IsInt()) return Value(j.GetInt());
    if (j.IsNumber()) return Value(j.GetDouble());
    return Value();
}

// 127 marks bytes outside the alphabet.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

const unsigned char* decodingTable() {
    static const auto table = [] {
        static unsigned char t[256];
        std::fill(t, t + 256, 127);
        for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
        return t;
    }();
    return table;
}

// 'C' is 67 - 55 = 12 and 'c' is 99 - 87 = 12. Characters that are no hex digit also reach the
// last line, where the result may be negative or above 15.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - 48;
    if (c >= 'A' && c <= 'F') return c - 55;
    return c - 87;
}

}  // namespace ext_json

using namespace ext_json;

std::optional<std::string> toJsonString(const ValueVector& array) {
    cairn::JsonStringBuffer buf;
    cairn::JsonWriter<cairn::JsonStringBuffer> w(buf);
    if (!writeValue(w, Value(array))) return std::nullopt;
    return std::string(buf.GetString(), buf.GetSize());
}

std::optional<std::string> toJsonString(const ValueMap& dict) {
    cairn::JsonStringBuffer buf;
    cairn::JsonPrettyWriter<cairn::JsonStringBuffer> w(buf);
    w.SetIndent(' ', 2);
    if (!writeMap(w, dict)) return std::nullopt;
    return std::string(buf.GetString(), buf.GetSize());
}

std::optional<std::string> toJsonValueString(const Value& value) {
    cairn::JsonStringBuffer buf;
    cairn::JsonWriter<cairn::JsonStringBuffer> w(buf);
    if (!writeValue(w, value)) return std::nullopt;
    return std::string(buf.GetString(), buf.GetSize());
}

std::optional<ValueMap> toDict(const std::string& text) {
    cairn::JsonDocument doc;
    if (!cairn::parseJson(doc, text, "ext::toDict", cairn::JsonSyntaxErrors::quiet) || !doc.IsObject()) return std::nullopt;
    Value v = fromJson(doc);
    return std::move(v.asValueMap());
}

std::string jsonObject(const std::vector<std::pair<std::string, std::string>>& fields) {
    cairn::JsonStringBuffer buf;
    cairn::JsonWriter<cairn::JsonStringBuffer> w(buf);
    w.StartObject();
    for (const auto& f : fields) {
        w.Key(f.first.data(), static_cast<rapidjson::SizeType>(f.first.size()));
        w.String(f.second.data(), static_cast<rapidjson::SizeType>(f.second.size()));
    }
    w.EndObject();
    return std::string(buf.GetString(), buf.GetSize());
}

std::string jsonObject(const std::vector<std::pair<std::string, Value>>& fields) {
    cairn::JsonStringBuffer buf;
    cairn::JsonWriter<cairn::JsonStringBuffer> w(buf);
    w.StartObject();
    for (const auto& f : fields) {
        w.Key(f.first.data(), static_cast<rapidjson::SizeType>(f.first.size()));
        // A field that is itself NaN or infinite fails before anything is written, so null takes
        // its place and the key still has a value.
        if (!writeValue(w, f.second)) w.Null();
    }
    w.EndObject();
    return std::string(buf.GetString(), buf.GetSize());
}

Bytes hexToData(const std::string& text) {
    Bytes out;
    out.reserve(text.size() / 2);
    // Testing i + 1 instead of size() - 1 avoids unsigned wrap-around on an empty text. "4a7"
    // yields the byte 0x4a and leaves the 7.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int v = hexValue(text[i]) * 16 + hexValue(text[i + 1]);
        // The mask fits results from stray characters into a byte: "zz" gives 35 * 16 + 35 = 595,
        // stored as 83.
        out.push_back(static_cast<uint8_t>(v & 0xFF));
    }
    return out;
}

std::string dataToHex(const Bytes& data) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (uint8_t b : data) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

namespace ext_json {
std::string encodeWith(const Bytes& data, const char* alphabet) {
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        // Packs three bytes into 24 bits and cuts them into four 6-bit indexes: 77, 97, 110 become
        // 19, 22, 5, 46, which is "TWFu".
        uint32_t n = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    // One or two bytes may be left over; they are padded with zero bits, and "=" fills the group
    // to four symbols. 77 alone gives "TQ==", and 77, 97 give "TWE=".
    size_t rest = data.size() - i;
    if (rest == 1) {
        uint32_t n = uint32_t(data[i]) << 16;
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        uint32_t n = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}
}  // namespace ext_json

std::string base64urlEncode(const Bytes& data) { return encodeWith(data, kAlphabet); }

std::string base64Encode(const Bytes& data) {
    return encodeWith(data, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
}

std::optional<Bytes> base64urlDecode(const std::string& text) {
    Bytes out;
    if (text.empty()) return out;
    const unsigned char* table = decodingTable();
    out.reserve((text.size() + 3) / 4 * 3);
    uint32_t group[4];
    int n = 0;
    // Turns count symbols into count - 1 bytes. Positions past count are taken as zero, since
    // group holds old or unset values there. "TQ" is 19 and 16, so its one byte is 19 * 4 + 1 =
    // 77.
    auto flush = [&](int count) {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v = (v << 6) | (k < count ? group[k] : 0);
        out.push_back(static_cast<uint8_t>(v >> 16));
        if (count > 2) out.push_back(static_cast<uint8_t>(v >> 8));
        if (count > 3) out.push_back(static_cast<uint8_t>(v));
    };
    for (unsigned char c : text) {
        if (c >= 0x80) return std::nullopt;  // not ASCII
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '=') continue;
        unsigned char v = table[c];
        if (v == 127) return std::nullopt;
        group[n++] = v;
        if (n == 4) {
            flush(4);
            n = 0;
        }
    }
    // One leftover symbol carries 6 bits, too few for a byte. Two or three are enough for one or
    // two bytes, so "TQ" decodes like "TQ==".
    if (n == 1) return std::nullopt;
    if (n > 1) flush(n);
    return out;
}

void show(const std::string&, const std::string&) {}

std::string describe(const Value& value) {
    switch (value.getType()) {
        case Value::Type::NONE:
            return "(null)";
        case Value::Type::BOOLEAN:
            return value.asBool() ? "1" : "0";
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE: {
            double d = value.asDouble();
            char buf[32];
            // Whole numbers below 1e15 print all their digits, 3.0 as "3"; from there on the other
            // branch applies and 1e15 reads "1e+15".
            if (std::floor(d) == d && std::fabs(d) < 1e15) {
                std::snprintf(buf, sizeof buf, "%.0f", d);
            } else {
                // Fifteen digits keep 0.1 as "0.1". If the text does not read back as the same
                // double, as with 0.1 + 0.2, seventeen digits are used, which are enough to
                // identify a double.
                std::snprintf(buf, sizeof buf, "%.15g", d);
                if (std::strtod(buf, nullptr) != d) std::snprintf(buf, sizeof buf, "%.17g", d);
            }
            return buf;
        }
        case Value::Type::STRING:
            return value.asString();
        case Value::Type::MAP:
        case Value::Type::VECTOR: {
            auto s = toJsonValueString(value);
            return s ? *s : value.getDescription();
        }
        default:
            return value.asString();
    }
}

}  // namespace ext
}  // namespace cairn
