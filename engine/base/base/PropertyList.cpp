/*
 * Reads XML and binary property lists into a Value tree and writes such a tree back as XML. parse
 * picks the reader by the first eight bytes; both readers descend recursively under one depth
 * limit, and the binary one also keeps a budget on the decoded size. toXmlAt walks the tree in the
 * other direction, and writeXmlFile passes the finished text to an atomic file write. Failures
 * travel up as false: one bad element or value fails the whole list.
 */
#include "base/PropertyList.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/AtomicFile.h"
#include "base/Log.h"
#include "base/StringUtils.h"

namespace cairn {
namespace os {
namespace plist {

namespace propertylist_cpp {

// Deeper nesting than this is refused rather than recursed into.
constexpr int kMaxDepth = 512;

// The charge of one decoded object towards kBinaryExpansion, beside the
// bytes of its text: about what a Value takes.
constexpr size_t kObjectCost = 16;

// ------------------------------------------------------------ XML reader

std::string textOf(const tinyxml2::XMLElement* e) {
    std::string text;
    // Joins the direct text children, so a string interrupted by a comment still comes out whole:
    // a, a comment, then b gives "ab". Text inside nested elements is not collected.
    for (const tinyxml2::XMLNode* n = e->FirstChild(); n; n = n->NextSibling()) {
        if (const tinyxml2::XMLText* t = n->ToText()) text += t->Value();
    }
    return text;
}

std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Decimal or 0x-hexadecimal, optional sign, up to 64 bits.
bool parseInteger(const std::string& raw, int64_t& out) {
    // Blanks around the number are allowed, blanks inside are not: " 42 " gives 42, while "4 2"
    // fails at the space.
    std::string s = trimmed(raw);
    if (s.empty()) return false;
    size_t i = 0;
    bool negative = false;
    // The sign comes before the base prefix, so "-0x10" gives -16.
    if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
    int base = 10;
    if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Only a sign or a prefix was there, as in "-" or "0x".
    if (i >= s.size()) return false;
    uint64_t value = 0;
    for (; i < s.size(); ++i) {
        int digit;
        char c = s[i];
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        // Tested before multiplying, since the product itself would wrap. After
        // 1844674407370955161 a digit 5 still fits and gives exactly UINT64_MAX; a digit 6 lowers
        // the quotient to 1844674407370955160 and is refused.
        if (value > (UINT64_MAX - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) return false;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    // Negated while unsigned, so the magnitude 9223372036854775808 becomes the lowest int64_t
    // without signed overflow. Magnitudes too large for int64_t wrap instead of failing:
    // 18446744073709551615 comes out as -1.
    out = negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
    return true;
}

// strtod must consume the whole trimmed text, so "1.5x" fails. It also accepts "nan" and
// "+infinity", which are spellings realText writes.
bool parseReal(const std::string& raw, double& out) {
    std::string s = trimmed(raw);
    if (s.empty()) return false;
    char* end = nullptr;
    out = strtod(s.c_str(), &end);
    return end && *end == '\0';
}

// The low 32 bits, as a signed integer.
Value integerValue(int64_t v) {
    // Both readers narrow their integers here, so the two formats agree: 4294967295 becomes -1 and
    // 4294967296 becomes 0. An UNSIGNED value above INT_MAX written by toXmlAt therefore reads
    // back negative.
    return Value(static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)))));
}

// Converts one element and recurses for the children of arrays and dictionaries. Containers are
// built in locals and moved to out at the end, so a failing child leaves no partial container
// there.
bool fromXml(const tinyxml2::XMLElement* e, Value& out, int depth) {
    // The root has depth 0, so depth 512 is still read and 513 is refused.
    if (depth > kMaxDepth) {
        cairn::log("plist: nesting too deep");
        return false;
    }
    const char* name = e->Name();
    if (strcmp(name, "string") == 0) {
        // Strings keep their surrounding blanks; only numbers are trimmed.
        out = Value(textOf(e));
    } else if (strcmp(name, "integer") == 0) {
        int64_t v;
        if (!parseInteger(textOf(e), v)) {
            return false;
        }
        out = integerValue(v);
    } else if (strcmp(name, "real") == 0) {
        double v;
        if (!parseReal(textOf(e), v)) {
            return false;
        }
        out = Value(v);
    } else if (strcmp(name, "true") == 0) {
        out = Value(true);
    } else if (strcmp(name, "false") == 0) {
        out = Value(false);
    } else if (strcmp(name, "date") == 0 || strcmp(name, "data") == 0) {
        // The content is dropped, but the default Value still takes up its array slot or
        // dictionary key, so later array items keep their indexes.
        out = Value();
    } else if (strcmp(name, "array") == 0) {
        ValueVector list;
        for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            Value item;
            if (!fromXml(c, item, depth + 1)) return false;
            list.push_back(std::move(item));
        }
        out = Value(std::move(list));
    } else if (strcmp(name, "dict") == 0) {
        ValueMap dict;
        for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            // Children must alternate between key and value. The body steps c on to the value and
            // the loop header steps to the next key, so a trailing key without a value fails.
            if (strcmp(c->Name(), "key") != 0) return false;
            std::string key = textOf(c);
            c = c->NextSiblingElement();
            if (!c) return false;
            Value item;
            if (!fromXml(c, item, depth + 1)) return false;
            // A repeated key replaces the earlier value.
            dict[key] = std::move(item);
        }
        out = Value(std::move(dict));
    } else {
        return false;
    }
    return true;
}

bool parseXml(const char* bytes, size_t size, Value& out) {
    // Line breaks and runs of blanks inside strings are kept as written, and entities are decoded.
    // Numbers can thus arrive with blanks around them, which trimmed removes.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(bytes, size) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) return false;
    // The plist wrapper is optional. Inside it only the first child element is read.
    if (strcmp(root->Name(), "plist") == 0) {
        root = root->FirstChildElement();
        if (!root) return false;
    }
    return fromXml(root, out, 0);
}

// --------------------------------------------------------- binary reader

class BinaryReader {
public:
    // Only the pointer is kept, so the bytes must outlive the reader.
    BinaryReader(const unsigned char* bytes, size_t size) : _b(bytes), _n(size) {}

    // The trailer is checked completely before the first object is decoded, because offsetOf and
    // decode index the buffer relying on these limits.
    bool read(Value& out) {
        // Header, then the 32-byte trailer at the very end.
        if (_n < 8 + 32) return fail("too short");
        const unsigned char* t = _b + _n - 32;
        _offsetSize = t[6];
        _refSize = t[7];
        // The trailer holds the object count, the index of the top object and the position of the
        // offset table, each as eight big-endian bytes.
        uint64_t objects = be(t + 8, 8);
        uint64_t top = be(t + 16, 8);
        uint64_t table = be(t + 24, 8);
        if (_offsetSize < 1 || _offsetSize > 8 || _refSize < 1 || _refSize > 8) return fail("bad trailer sizes");
        if (objects == 0 || top >= objects) return fail("bad object count");
        uint64_t tableEnd = _n - 32;
        // Dividing avoids a wrap in objects * _offsetSize. In a 100-byte file tableEnd is 68, so a
        // table at 60 with 1-byte offsets holds at most 8 objects. This also bounds the size of
        // _visiting by the file size.
        if (table < 8 || table > tableEnd || objects > (tableEnd - table) / _offsetSize)
            return fail("offset table out of range");
        _objects = objects;
        _table = static_cast<size_t>(table);
        _visiting.assign(static_cast<size_t>(objects), false);
        // The budget grows with the file, has a floor for small ones, and is capped at SIZE_MAX
        // where the product would wrap.
        _budget = _n > SIZE_MAX / kBinaryExpansion ? SIZE_MAX : std::max(kBinaryExpansionFloor, _n * kBinaryExpansion);
        _spent = 0;
        return object(top, out, 0);
    }

private:
    // A malformed list reads as empty without a word; only the limits
    // kept on what a list may ask for are logged.
    bool fail(const char*) { return false; }
    bool refuse(const char* why) {
        cairn::log("plist: binary property list refused (%s)", why);
        return false;
    }

    // Most significant byte first: 01 02 gives 258. Callers pass at most 8 bytes, as more would
    // push the leading ones out.
    static uint64_t be(const unsigned char* p, size_t n) {
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
        return v;
    }

    // Turns an object index into a byte position between the header and the offset table. Since at
    // ends up below _table, decode can read the marker byte without another test.
    bool offsetOf(uint64_t ref, size_t& at) {
        if (ref >= _objects) return false;
        uint64_t off = be(_b + _table + ref * _offsetSize, _offsetSize);
        if (off < 8 || off >= _table) return false;
        at = static_cast<size_t>(off);
        return true;
    }

    // The count of a container or string: the low nibble, or a following
    // integer object when the nibble is 0xF. `at` moves past it.
    bool count(size_t& at, unsigned nibble, uint64_t& n) {
        // For example, the bytes 5F 10 14 start a string of 20 characters: nibble F, then a
        // one-byte integer object holding 0x14.
        if (nibble != 0xF) {
            n = nibble;
            return true;
        }
        if (at >= _table) return false;
        unsigned char marker = _b[at++];
        if ((marker & 0xF0) != 0x10) return false;
        // The exponent reaches 15, so the width can come out as 32768; anything above the 8 bytes
        // that be can hold is refused.
        size_t width = size_t(1) << (marker & 0x0F);
        if (width > 8 || at + width > _table) return false;
        n = be(_b + at, width);
        at += width;
        return true;
    }

    // Objects are shared by reference, so a small file can name a tree far
    // larger than itself (each level an array of two references to the one
    // below); the decoded size is counted against the budget as it grows.
    bool charge(size_t cost) {
        // Compared with what is left, because _spent + cost could wrap. _spent does not exceed
        // _budget, so the subtraction cannot.
        if (cost <= _budget - _spent) {
            _spent += cost;
            return true;
        }
        cairn::log("plist: binary property list of %zu bytes expands past %zu bytes of values; refused", _n, _budget);
        return false;
    }

    // Each reference passes through here, from the top object down. An object referenced twice is
    // decoded and charged twice, which is what makes the budget cover shared trees.
    bool object(uint64_t ref, Value& out, int depth) {
        if (depth > kMaxDepth) return refuse("nesting too deep");
        if (!charge(kObjectCost)) return false;
        size_t at;
        if (!offsetOf(ref, at)) return fail("object offset out of range");
        // The flag marks objects on the current path, not objects seen before. Two array slots may
        // name the same object, but an array that reaches itself again is refused on the second
        // entry.
        if (_visiting[ref]) return refuse("object contains itself");
        _visiting[ref] = true;
        bool ok = decode(at, out, depth);
        _visiting[ref] = false;
        return ok;
    }

    // The marker's high nibble gives the type and the low one a size or count. Payloads must end
    // before limit, the start of the offset table.
    bool decode(size_t at, Value& out, int depth) {
        const unsigned char marker = _b[at++];
        const unsigned type = marker >> 4;
        const unsigned nibble = marker & 0x0F;
        const size_t limit = _table;
        switch (type) {
            case 0x0:
                // 0x08 is false and 0x09 is true; the other markers of this type give a default
                // Value.
                if (marker == 0x08 || marker == 0x09) {
                    out = Value(marker == 0x09);
                } else {
                    out = Value();
                }
                return true;
            case 0x1: {
                // Nibbles 0 to 4 give widths of 1 to 16 bytes; larger ones are refused.
                size_t width = size_t(1) << nibble;
                if (width > 16 || at + width > limit) return fail("integer out of range");
                // 16-byte integers keep their low 64 bits.
                uint64_t v = width == 16 ? be(_b + at + 8, 8) : be(_b + at, width);
                out = integerValue(static_cast<int64_t>(v));
                return true;
            }
            case 0x2: {
                size_t width = size_t(1) << nibble;
                if ((width != 4 && width != 8) || at + width > limit) return fail("bad real");
                uint64_t bits = be(_b + at, width);
                if (width == 4) {
                    // be has already put the bits in host order, and memcpy reinterprets them
                    // without breaking aliasing rules. A 4-byte real stays a float, so toXmlAt
                    // later prints it with float precision.
                    uint32_t b32 = static_cast<uint32_t>(bits);
                    float f;
                    memcpy(&f, &b32, sizeof(f));
                    out = Value(f);
                } else {
                    double d;
                    memcpy(&d, &bits, sizeof(d));
                    out = Value(d);
                }
                return true;
            }
            case 0x3:  // date
                out = Value();
                return true;
            case 0x4:  // data
            case 0x8:  // uid
                out = Value();
                return true;
            case 0x5: {
                uint64_t n;
                // count must run first: it moves at past an extended length, and the room left is
                // measured from there.
                if (!count(at, nibble, n) || n > limit - at) return fail("string out of range");
                // Charged before the copy, so a string over the budget is not allocated.
                if (!charge(static_cast<size_t>(n))) return false;
                out = Value(std::string(reinterpret_cast<const char*>(_b + at), static_cast<size_t>(n)));
                return true;
            }
            case 0x6: {
                uint64_t n;
                // n counts 16-bit units, so 10 remaining bytes hold at most 5.
                if (!count(at, nibble, n) || n > (limit - at) / 2) return fail("string out of range");
                std::string text;
                if (!utf16ToUtf8(_b + at, static_cast<size_t>(n), text)) return fail("bad UTF-16 string");
                // The UTF-8 size is known only after conversion, so this charge comes later than
                // the one for plain strings.
                if (!charge(text.size())) return false;
                out = Value(text);
                return true;
            }
            case 0xA:
            case 0xC: {  // array, set
                uint64_t n;
                // Each reference takes _refSize bytes of the file, which keeps n, and so the
                // reserve below, within what the file can really hold.
                if (!count(at, nibble, n) || n > (limit - at) / _refSize) return fail("array out of range");
                ValueVector list;
                list.reserve(static_cast<size_t>(n));
                for (uint64_t i = 0; i < n; ++i) {
                    Value item;
                    if (!object(be(_b + at + i * _refSize, _refSize), item, depth + 1)) return false;
                    list.push_back(std::move(item));
                }
                out = Value(std::move(list));
                return true;
            }
            case 0xD: {
                uint64_t n;
                // A dictionary stores n key references followed by n value references, hence the
                // extra division by 2.
                if (!count(at, nibble, n) || n > (limit - at) / _refSize / 2) return fail("dictionary out of range");
                ValueMap dict;
                for (uint64_t i = 0; i < n; ++i) {
                    Value key, item;
                    if (!object(be(_b + at + i * _refSize, _refSize), key, depth + 1)) return false;
                    // Keys are decoded like any other object, so their type has to be tested
                    // before asString.
                    if (key.getType() != Value::Type::STRING) return fail("dictionary key is not a string");
                    // With n = 3 and 1-byte references, key 0 is at offset 0 and its value at
                    // offset 3.
                    if (!object(be(_b + at + (n + i) * _refSize, _refSize), item, depth + 1)) return false;
                    dict[key.asString()] = std::move(item);
                }
                out = Value(std::move(dict));
                return true;
            }
            default:
                return fail("unknown object type");
        }
    }

    static bool utf16ToUtf8(const unsigned char* p, size_t units, std::string& out) {
        for (size_t i = 0; i < units; ++i) {
            uint32_t u = static_cast<uint32_t>(p[2 * i] << 8 | p[2 * i + 1]);
            // A high surrogate must be followed by a low one, and the pair becomes one code point:
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A surrogate on its own fails the
            // string.
            if (u >= 0xD800 && u <= 0xDBFF) {
                if (i + 1 >= units) return false;
                uint32_t low = static_cast<uint32_t>(p[2 * i + 2] << 8 | p[2 * i + 3]);
                if (low < 0xDC00 || low > 0xDFFF) return false;
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else if (u >= 0xDC00 && u <= 0xDFFF) {
                return false;
            }
            StringUtils::appendUTF8(out, u);
        }
        return true;
    }

    const unsigned char* _b;
    size_t _n;
    size_t _offsetSize = 0;
    size_t _refSize = 0;
    uint64_t _objects = 0;
    // Start of the offset table, which is also the end of the object data.
    size_t _table = 0;
    std::vector<bool> _visiting;
    size_t _budget = 0;
    size_t _spent = 0;
};

// ------------------------------------------------------------ XML writer

bool validText(const std::string& s) {
    // Accepts only well-formed UTF-8 whose characters XML 1.0 allows. Escaping cannot make other
    // text valid, so without this check the writer could produce a file that an XML parser
    // rejects.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = s.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = p[i];
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        // The lead byte gives the length and the first bits of the code point. A stray
        // continuation byte, or one from 0xF8 up, matches no branch and fails.
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // The smallest code point for each length, which rejects overlong forms: C0 AF decodes to
        // 0x2F, below the 0x80 that two bytes require.
        static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
            return false;
        i += len;
    }
    return true;
}

// The shortest decimal form that reads back as the same number.
template <typename T>
std::string realText(T v, int minDigits, int maxDigits) {
    // NaN equals nothing, itself included, so the round-trip test below could not recognise it.
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "+infinity" : "-infinity";
    char buf[64];
    for (int digits = minDigits; digits <= maxDigits; ++digits) {
        // As a float, one third fails to read back from 6 or 7 digits and succeeds with 8, giving
        // 0.33333334. The callers' maxima, 9 for float and 17 for double, are enough for every
        // finite value, so the last attempt is exact.
        snprintf(buf, sizeof(buf), "%.*g", digits, static_cast<double>(v));
        if (static_cast<T>(strtod(buf, nullptr)) == v) break;
    }
    return buf;
}

bool toXmlAt(const Value& v, int depth, std::string& out) {
    // Depth counts from 0 at the root, as in the readers, and bounds the recursion.
    if (depth > kMaxDepth) return false;
    // One tab per level. Text is appended as the walk proceeds, so out holds an unfinished
    // document when a deeper call returns false.
    std::string indent(static_cast<size_t>(depth), '\t');
    out += indent;
    switch (v.getType()) {
        case Value::Type::BYTE:
        case Value::Type::INTEGER:
            out += "<integer>" + std::to_string(v.asInt()) + "</integer>\n";
            return true;
        case Value::Type::UNSIGNED:
            out += "<integer>" + std::to_string(v.asUnsignedInt()) + "</integer>\n";
            return true;
        case Value::Type::FLOAT:
            // The XML form does not record the width, so a float reads back as a double.
            out += "<real>" + realText(v.asFloat(), 6, 9) + "</real>\n";
            return true;
        case Value::Type::DOUBLE:
            out += "<real>" + realText(v.asDouble(), 15, 17) + "</real>\n";
            return true;
        case Value::Type::BOOLEAN:
            out += v.asBool() ? "<true/>\n" : "<false/>\n";
            return true;
        case Value::Type::STRING: {
            const std::string& s = v.asString();
            // Text that XML cannot carry fails the whole write instead of being dropped or
            // altered.
            if (!validText(s)) return false;
            out += "<string>";
            StringUtils::appendXmlEscaped(out, s, StringUtils::XmlEscape::Text);
            out += "</string>\n";
            return true;
        }
        case Value::Type::VECTOR: {
            const ValueVector& list = v.asValueVector();
            if (list.empty()) {
                out += "<array/>\n";
                return true;
            }
            out += "<array>\n";
            for (const auto& item : list) {
                if (!toXmlAt(item, depth + 1, out)) return false;
            }
            out += indent + "</array>\n";
            return true;
        }
        case Value::Type::MAP: {
            const ValueMap& dict = v.asValueMap();
            if (dict.empty()) {
                out += "<dict/>\n";
                return true;
            }
            // Sorted keys: the same dictionary always gives the same file.
            std::vector<const ValueMap::value_type*> entries;
            // Sorting pointers avoids copying the values; they stay valid because dict is not
            // changed meanwhile.
            entries.reserve(dict.size());
            for (const auto& entry : dict) entries.push_back(&entry);
            std::sort(entries.begin(), entries.end(),
                      [](const ValueMap::value_type* a, const ValueMap::value_type* b) { return a->first < b->first; });
            out += "<dict>\n";
            for (const auto* entry : entries) {
                if (!validText(entry->first)) return false;
                // The key is indented here by one extra tab, while the value indents itself
                // through depth + 1.
                out += indent + "\t<key>";
                StringUtils::appendXmlEscaped(out, entry->first, StringUtils::XmlEscape::Text);
                out += "</key>\n";
                if (!toXmlAt(entry->second, depth + 1, out)) return false;
            }
            out += indent + "</dict>\n";
            return true;
        }
        // Property lists get no form for these types here, so one such value anywhere in the tree
        // fails the write.
        case Value::Type::NONE:
        case Value::Type::INT_KEY_MAP:
        default:
            return false;
    }
}

}  // namespace propertylist_cpp

bool parse(const void* bytes, size_t size, Value& out) {
    // Cleared first, so after any failure the caller holds a default Value and not its earlier
    // content.
    out = Value();
    if (!bytes || size == 0) return false;
    const unsigned char* b = static_cast<const unsigned char*>(bytes);
    Value parsed;
    bool ok;
    // The size test keeps memcmp inside the buffer. Whatever lacks this exact header is handed to
    // the XML parser.
    if (size >= 8 && memcmp(b, "bplist00", 8) == 0) {
        propertylist_cpp::BinaryReader reader(b, size);
        ok = reader.read(parsed);
    } else {
        ok = propertylist_cpp::parseXml(static_cast<const char*>(bytes), size, parsed);
    }
    if (ok) out = std::move(parsed);
    return ok;
}

bool toXml(const Value& root, std::string& out) {
    // Replaces what out held before. The root is written at depth 0, so it is not indented inside
    // the plist element.
    out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    if (!propertylist_cpp::toXmlAt(root, 0, out)) return false;
    out += "</plist>\n";
    return true;
}

bool writeXmlFile(const Value& root, const std::string& path) {
    std::string xml;
    // The text is complete before the path is touched, so a tree that cannot be written leaves an
    // existing file as it was.
    if (!toXml(root, xml)) return false;
    if (path.empty()) return false;
    bool created = false;
    const bool ok = writeFileAtomically(path, xml.data(), xml.size(), 0644, &created);
    // Logged only when created was set by the write; a rejected tree or an empty path returns
    // false without a message.
    if (!ok && created) cairn::log("plist: writing %s failed (%s)", path.c_str(), strerror(errno));
    return ok;
}

}  // namespace plist
}  // namespace os
}  // namespace cairn
