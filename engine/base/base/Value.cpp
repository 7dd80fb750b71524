/*
 * Implements a variant that holds nothing, a scalar, a string or a nested container, with a type
 * tag saying which member of the union is live. Strings and containers sit on the heap and belong
 * to exactly one Value: copies are deep, moves hand over the pointer. Constructors start from NONE
 * and go through the assignment operators, which rely on reset to free the old payload and
 * allocate the new one. The getters convert between types without changing the Value, and fall
 * back to zero, false or empty content where no conversion exists.
 */
#include "base/Value.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/Log.h"
#include "base/MathBase.h"
#include "base/ccUtils.h"

namespace cairn {

// Shared empty objects: the const container getters return references to the first three when the
// type does not match, so those references stay valid after the Value is gone.
const ValueVector ValueVectorNull;
const ValueMap ValueMapNull;
const ValueMapIntKey ValueMapIntKeyNull;
const Value Value::Null;

namespace value_detail {

// Saturating float-to-integer conversions: out-of-range values clamp, NaN
// gives 0 (a plain cast would be undefined behaviour).
int toInt(double v) { return saturatingInt(v); }

// Negative numbers give 0 here, unlike a stored INTEGER, whose bits asUnsignedInt reinterprets:
// -3.0 gives 0, but the integer -3 gives 4294967293.
unsigned int toUnsigned(double v) {
    if (std::isnan(v) || v <= 0.0) return 0;
    if (v >= 4294967295.0) return std::numeric_limits<unsigned int>::max();
    return saturatingCast<unsigned int>(v);
}

// Unsigned text as strtoul reads it, with "-1" still the all-ones value
// files rely on: negative text gives the bits of its signed reading, and
// text past the largest value saturates there rather than keeping its low
// bits.
unsigned int textToUnsigned(const std::string& text) {
    // Leading space is skipped by hand so that the sign test below sees the first real character.
    // The cast matters because isspace is undefined for negative char values.
    const char* p = text.c_str();
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    // This must come before strtoull, which accepts a minus sign and negates the result in 64
    // bits.
    if (*p == '-') return static_cast<unsigned int>(utils::atoi(p));
    // strtoull sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // look like a failure.
    errno = 0;
    const unsigned long long v = strtoull(p, nullptr, 10);
    // Two limits are needed where unsigned long long is wider than unsigned int: "4294967296"
    // parses without an error and is caught by the comparison, while a 30-digit number overflows
    // the parse itself and sets ERANGE.
    if (errno == ERANGE || v > std::numeric_limits<unsigned int>::max())
        return std::numeric_limits<unsigned int>::max();
    return static_cast<unsigned int>(v);
}

// Prints with a fixed number of decimals and no exponent. The stack buffer serves ordinary values;
// a double such as 1e60 with 16 decimals needs over 70 characters and takes the second path.
std::string fixed(double v, int digits) {
    char small[64];
    int n = snprintf(small, sizeof(small), "%.*f", digits, v);
    if (n < 0) return std::string();
    if (n < static_cast<int>(sizeof(small))) return std::string(small, static_cast<size_t>(n));
    // snprintf returned the length without the terminator, so the string gets n characters and the
    // second call is allowed n + 1; the final NUL falls on the string's own terminator.
    std::string out(static_cast<size_t>(n), '\0');
    snprintf(&out[0], out.size() + 1, "%.*f", digits, v);
    return out;
}

// Appends v to out, recursing into containers with one more tab per level. Each call ends its
// output with a newline, so the caller can start the next entry at once. The vector holding 1 and
// 2 at depth 0 gives "[", then "0: 1" and "1: 2" each behind one tab, then "]".
void describe(const Value& v, int depth, std::string& out) {
    auto tabs = [&out](int d) { out.append(static_cast<size_t>(d), '\t'); };
    switch (v.getType()) {
        case Value::Type::VECTOR: {
            // A nested container follows its "key: " on the same line, so it breaks the line
            // first; its bracket then lines up under the key. At depth 0 no key precedes it.
            if (depth > 0) out += '\n';
            tabs(depth);
            out += "[\n";
            int i = 0;
            for (const auto& e : v.asValueVector()) {
                tabs(depth + 1);
                out += std::to_string(i++);
                out += ": ";
                describe(e, depth + 1, out);
            }
            tabs(depth);
            out += "]\n";
            break;
        }
        case Value::Type::MAP: {
            if (depth > 0) out += '\n';
            tabs(depth);
            out += "{\n";
            for (const auto& e : v.asValueMap()) {
                tabs(depth + 1);
                out += e.first;
                out += ": ";
                describe(e.second, depth + 1, out);
            }
            tabs(depth);
            out += "}\n";
            break;
        }
        case Value::Type::INT_KEY_MAP: {
            if (depth > 0) out += '\n';
            tabs(depth);
            out += "{\n";
            for (const auto& e : v.asIntKeyMap()) {
                tabs(depth + 1);
                out += std::to_string(e.first);
                out += ": ";
                describe(e.second, depth + 1, out);
            }
            tabs(depth);
            out += "}\n";
            break;
        }
        // Scalars, strings and NONE print on the rest of the key's line; NONE leaves it blank.
        default:
            out += v.asString();
            out += '\n';
            break;
    }
}

}  // namespace value_detail

Value::Value() : _type(Type::NONE) { _field.raw = 0; }

// Delegating to Value() first is required: the assignment operators read _type and may free what
// it describes, so the tag must be valid before they run. It also means the destructor cleans up
// if the assignment throws.
Value::Value(unsigned char v) : Value() { *this = v; }
Value::Value(int v) : Value() { *this = v; }
Value::Value(unsigned int v) : Value() { *this = v; }
Value::Value(float v) : Value() { *this = v; }
Value::Value(double v) : Value() { *this = v; }
Value::Value(bool v) : Value() { *this = v; }
// Without this overload a string literal would convert to bool, because that built-in conversion
// is preferred to building a std::string.
Value::Value(const char* v) : Value() { *this = v; }
Value::Value(const std::string& v) : Value() { *this = v; }
Value::Value(const ValueVector& v) : Value() { *this = v; }
Value::Value(ValueVector&& v) : Value() { *this = std::move(v); }
Value::Value(const ValueMap& v) : Value() { *this = v; }
Value::Value(ValueMap&& v) : Value() { *this = std::move(v); }
Value::Value(const ValueMapIntKey& v) : Value() { *this = v; }
Value::Value(ValueMapIntKey&& v) : Value() { *this = std::move(v); }
Value::Value(const Value& other) : Value() { *this = other; }

// Takes over the payload, pointer included, and leaves the source NONE so that one owner remains.
// Being noexcept lets a growing std::vector move its elements instead of deep-copying them.
Value::Value(Value&& other) noexcept : _type(other._type) {
    _field.raw = other._field.raw;
    other._type = Type::NONE;
    other._field.raw = 0;
}

Value::~Value() { clear(); }

Value& Value::operator=(const Value& other) {
    if (this == &other) return *this;
    // The test relies on the container types being numbered from VECTOR upwards. A string or
    // scalar cannot contain another Value, so those cases go straight to copyFrom.
    if (_type >= Type::VECTOR) {
        // `other` may live inside our own container; copy it out before the
        // old content is overwritten or freed.
        Value copy;
        copy.copyFrom(other);
        // With equal types the contents are swapped and our container object stays, so references
        // to the container itself still refer to it. The old elements, perhaps including other,
        // are destroyed with copy at the end of the block.
        if (_type == other._type) {
            swapContainer(copy);
        } else {
            *this = std::move(copy);
        }
        return *this;
    }
    copyFrom(other);
    return *this;
}

// Reset comes first so that the heap object of the right type exists before it is assigned to. The
// source must not live inside this Value's container, which operator= ensures by copying into a
// fresh Value.
void Value::copyFrom(const Value& other) {
    reset(other._type);
    switch (other._type) {
        case Type::STRING:
            *_field.strVal = *other._field.strVal;
            break;
        case Type::VECTOR:
            *_field.vectorVal = *other._field.vectorVal;
            break;
        case Type::MAP:
            *_field.mapVal = *other._field.mapVal;
            break;
        case Type::INT_KEY_MAP:
            *_field.intKeyMapVal = *other._field.intKeyMapVal;
            break;
        default:
            _field.raw = other._field.raw;
            break;
    }
}

// Both Values must hold the same type, since the tag of this one selects the member read from
// both.
void Value::swapContainer(Value& other) {
    switch (_type) {
        case Type::VECTOR:
            _field.vectorVal->swap(*other._field.vectorVal);
            break;
        case Type::MAP:
            _field.mapVal->swap(*other._field.mapVal);
            break;
        case Type::INT_KEY_MAP:
            _field.intKeyMapVal->swap(*other._field.intKeyMapVal);
            break;
        default:
            break;
    }
}

Value& Value::operator=(Value&& other) noexcept {
    if (this == &other) return *this;
    clear();
    _field.raw = other._field.raw;
    _type = other._type;
    // The source gives up the pointer; otherwise both destructors would delete it.
    other._field.raw = 0;
    other._type = Type::NONE;
    return *this;
}

Value& Value::operator=(unsigned char v) {
    reset(Type::BYTE);
    // Clearing the whole slot before writing a narrower member leaves no old bytes beside it,
    // since copies and moves carry raw. The other small scalars do the same.
    _field.raw = 0;
    _field.byteVal = v;
    return *this;
}

Value& Value::operator=(int v) {
    reset(Type::INTEGER);
    _field.raw = 0;
    _field.intVal = v;
    return *this;
}

Value& Value::operator=(unsigned int v) {
    reset(Type::UNSIGNED);
    _field.raw = 0;
    _field.unsignedVal = v;
    return *this;
}

Value& Value::operator=(float v) {
    reset(Type::FLOAT);
    _field.raw = 0;
    _field.floatVal = v;
    return *this;
}

Value& Value::operator=(double v) {
    reset(Type::DOUBLE);
    _field.doubleVal = v;
    return *this;
}

Value& Value::operator=(bool v) {
    reset(Type::BOOLEAN);
    _field.raw = 0;
    _field.boolVal = v;
    return *this;
}

// A null pointer is stored as an empty STRING, not as NONE.
Value& Value::operator=(const char* v) { return *this = std::string(v ? v : ""); }

Value& Value::operator=(const std::string& v) {
    if (_type == Type::STRING) {
        if (_field.strVal != &v) *_field.strVal = v;
        return *this;
    }
    // The text may live inside the container we are about to free.
    std::string copy(v);
    // When the old payload was a container, this frees it, so v must not be read from here on.
    reset(Type::STRING);
    *_field.strVal = std::move(copy);
    return *this;
}

Value& Value::operator=(const ValueVector& v) {
    if (_type == Type::VECTOR && _field.vectorVal == &v) return *this;
    // The source may live inside this Value (an element of our own vector):
    // copy before the old content goes away.
    ValueVector copy(v);
    reset(Type::VECTOR);
    *_field.vectorVal = std::move(copy);
    return *this;
}

// The contents are moved out before reset for the same reason as in the copying overload. If this
// is already a VECTOR, reset does nothing and the move assignment replaces the old elements.
Value& Value::operator=(ValueVector&& v) {
    if (_type == Type::VECTOR && _field.vectorVal == &v) return *this;
    ValueVector taken(std::move(v));
    reset(Type::VECTOR);
    *_field.vectorVal = std::move(taken);
    return *this;
}

Value& Value::operator=(const ValueMap& v) {
    if (_type == Type::MAP && _field.mapVal == &v) return *this;
    // Copying before reset also means that a failed allocation in the copy leaves the old content
    // in place.
    ValueMap copy(v);
    reset(Type::MAP);
    *_field.mapVal = std::move(copy);
    return *this;
}

Value& Value::operator=(ValueMap&& v) {
    if (_type == Type::MAP && _field.mapVal == &v) return *this;
    ValueMap taken(std::move(v));
    reset(Type::MAP);
    *_field.mapVal = std::move(taken);
    return *this;
}

Value& Value::operator=(const ValueMapIntKey& v) {
    if (_type == Type::INT_KEY_MAP && _field.intKeyMapVal == &v) return *this;
    ValueMapIntKey copy(v);
    reset(Type::INT_KEY_MAP);
    *_field.intKeyMapVal = std::move(copy);
    return *this;
}

Value& Value::operator=(ValueMapIntKey&& v) {
    if (_type == Type::INT_KEY_MAP && _field.intKeyMapVal == &v) return *this;
    ValueMapIntKey taken(std::move(v));
    reset(Type::INT_KEY_MAP);
    *_field.intKeyMapVal = std::move(taken);
    return *this;
}

// Numbers keep their low 8 bits: 300 gives 44 and -1 gives 255. Floats are first clamped to the
// int range, so 1e10 becomes 2147483647 and then 255.
unsigned char Value::asByte() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal;
        case Type::INTEGER:
            return static_cast<unsigned char>(_field.intVal & 0xFF);
        case Type::UNSIGNED:
            return static_cast<unsigned char>(_field.unsignedVal & 0xFF);
        case Type::FLOAT:
            return static_cast<unsigned char>(value_detail::toInt(_field.floatVal) & 0xFF);
        case Type::DOUBLE:
            return static_cast<unsigned char>(value_detail::toInt(_field.doubleVal) & 0xFF);
        case Type::BOOLEAN:
            return _field.boolVal ? 1 : 0;
        case Type::STRING:
            return static_cast<unsigned char>(utils::atoi(_field.strVal->c_str()) & 0xFF);
        default:
            return 0;
    }
}

int Value::asInt() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal;
        case Type::INTEGER:
            return _field.intVal;
        case Type::UNSIGNED:
            // Values above 2147483647 come out negative: 4294967295 gives -1.
            return static_cast<int>(_field.unsignedVal);
        case Type::FLOAT:
            return value_detail::toInt(_field.floatVal);
        case Type::DOUBLE:
            return value_detail::toInt(_field.doubleVal);
        case Type::BOOLEAN:
            return _field.boolVal ? 1 : 0;
        case Type::STRING:
            return utils::atoi(_field.strVal->c_str());
        default:
            return 0;
    }
}

unsigned int Value::asUnsignedInt() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal;
        case Type::INTEGER:
            return static_cast<unsigned int>(_field.intVal);
        case Type::UNSIGNED:
            return _field.unsignedVal;
        case Type::FLOAT:
            return value_detail::toUnsigned(_field.floatVal);
        case Type::DOUBLE:
            return value_detail::toUnsigned(_field.doubleVal);
        case Type::BOOLEAN:
            return _field.boolVal ? 1u : 0u;
        case Type::STRING:
            return value_detail::textToUnsigned(*_field.strVal);
        default:
            return 0;
    }
}

float Value::asFloat() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal;
        case Type::INTEGER:
            // A float holds 24 significant bits, so large integers are rounded: 16777217 gives
            // 16777216.
            return static_cast<float>(_field.intVal);
        case Type::UNSIGNED:
            return static_cast<float>(_field.unsignedVal);
        case Type::FLOAT:
            return _field.floatVal;
        case Type::DOUBLE:
            return static_cast<float>(_field.doubleVal);
        case Type::BOOLEAN:
            return _field.boolVal ? 1.0f : 0.0f;
        case Type::STRING:
            return static_cast<float>(utils::atof(_field.strVal->c_str()));
        default:
            return 0.0f;
    }
}

double Value::asDouble() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal;
        case Type::INTEGER:
            return _field.intVal;
        case Type::UNSIGNED:
            return _field.unsignedVal;
        case Type::FLOAT:
            // Widening is exact but shows the float's own rounding: a stored 0.1f gives about
            // 0.100000001.
            return _field.floatVal;
        case Type::DOUBLE:
            return _field.doubleVal;
        case Type::BOOLEAN:
            return _field.boolVal ? 1.0 : 0.0;
        case Type::STRING:
            return utils::atof(_field.strVal->c_str());
        default:
            return 0.0;
    }
}

bool Value::asBool() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal != 0;
        case Type::INTEGER:
            return _field.intVal != 0;
        case Type::UNSIGNED:
            return _field.unsignedVal != 0;
        case Type::FLOAT:
            return _field.floatVal != 0.0f;
        case Type::DOUBLE:
            return _field.doubleVal != 0.0;
        case Type::BOOLEAN:
            return _field.boolVal;
        case Type::STRING:
            // The match is exact and case-sensitive, so "False", "0.0" and "no" all count as true.
            return !(*_field.strVal == "0" || *_field.strVal == "false");
        default:
            return false;
    }
}

std::string Value::asString() const {
    switch (_type) {
        case Type::STRING:
            return *_field.strVal;
        case Type::BYTE:
            // A byte becomes one character, not digits: 65 gives "A", while asInt gives 65.
            return std::string(1, static_cast<char>(_field.byteVal));
        case Type::INTEGER:
            return std::to_string(_field.intVal);
        case Type::UNSIGNED:
            return std::to_string(_field.unsignedVal);
        case Type::FLOAT:
            // 1.5f gives "1.5000000"; trailing zeros are kept.
            return value_detail::fixed(_field.floatVal, 7);
        case Type::DOUBLE:
            return value_detail::fixed(_field.doubleVal, 16);
        case Type::BOOLEAN:
            return _field.boolVal ? "true" : "false";
        default:
            return std::string();
    }
}

// Returns the live container, so edits through the reference change this Value. On any other type
// the caller gets a per-thread scratch vector: writes to it never reach the Value, and the next
// mismatched call on the same thread empties it. Assign a ValueVector first to change the type.
// The map getters below work the same way.
ValueVector& Value::asValueVector() {
    if (_type == Type::VECTOR) return *_field.vectorVal;
    log("Value: asValueVector called on a Value of type %u", static_cast<unsigned>(_type));
    static thread_local ValueVector scratch;
    scratch.clear();
    return scratch;
}

// The const form returns the shared empty vector without logging; a non-const Value picks the
// logging form even when the caller merely reads.
const ValueVector& Value::asValueVector() const { return _type == Type::VECTOR ? *_field.vectorVal : ValueVectorNull; }

ValueMap& Value::asValueMap() {
    if (_type == Type::MAP) return *_field.mapVal;
    log("Value: asValueMap called on a Value of type %u", static_cast<unsigned>(_type));
    static thread_local ValueMap scratch;
    scratch.clear();
    return scratch;
}

const ValueMap& Value::asValueMap() const { return _type == Type::MAP ? *_field.mapVal : ValueMapNull; }

ValueMapIntKey& Value::asIntKeyMap() {
    if (_type == Type::INT_KEY_MAP) return *_field.intKeyMapVal;
    log("Value: asIntKeyMap called on a Value of type %u", static_cast<unsigned>(_type));
    static thread_local ValueMapIntKey scratch;
    scratch.clear();
    return scratch;
}

const ValueMapIntKey& Value::asIntKeyMap() const {
    return _type == Type::INT_KEY_MAP ? *_field.intKeyMapVal : ValueMapIntKeyNull;
}

// The text starts with a newline and ends with one: the integer 5 gives a blank line, then "5".
std::string Value::getDescription() const {
    std::string out("\n");
    value_detail::describe(*this, 0, out);
    return out;
}

// Deleting a container runs the destructor of each element, which clears nested Values in turn.
// The tag and slot are reset afterwards, so a second call finds nothing to free.
void Value::clear() {
    switch (_type) {
        case Type::STRING:
            delete _field.strVal;
            break;
        case Type::VECTOR:
            delete _field.vectorVal;
            break;
        case Type::MAP:
            delete _field.mapVal;
            break;
        case Type::INT_KEY_MAP:
            delete _field.intKeyMapVal;
            break;
        default:
            break;
    }
    _field.raw = 0;
    _type = Type::NONE;
}

// Makes the tag match type, with an empty heap object for strings and containers. When the type
// already matches it returns early and keeps the old content, so callers must overwrite it
// themselves.
void Value::reset(Type type) {
    if (_type == type) return;
    clear();
    switch (type) {
        case Type::STRING:
            _field.strVal = new std::string();
            break;
        case Type::VECTOR:
            _field.vectorVal = new ValueVector();
            break;
        case Type::MAP:
            _field.mapVal = new ValueMap();
            break;
        case Type::INT_KEY_MAP:
            _field.intKeyMapVal = new ValueMapIntKey();
            break;
        default:
            break;
    }
    // Set last: if an allocation above throws, the Value is still NONE from clear and owns
    // nothing.
    _type = type;
}

}  // namespace cairn
