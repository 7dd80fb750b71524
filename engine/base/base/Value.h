#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace cairn {

class Value;

using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

extern const ValueVector ValueVectorNull;
extern const ValueMap ValueMapNull;
extern const ValueMapIntKey ValueMapIntKeyNull;

// The engine's tagged variant: a scalar, a text or a container of Values.
// Property lists, settings and everything exchanged with scripts travel in
// this form. Texts and containers live on the heap so that a Value stays
// small and a move is a pointer swap.
class Value {
public:
    static const Value Null;

    enum class Type : uint32_t {
        NONE = 0,
        BYTE,
        INTEGER,
        UNSIGNED,
        FLOAT,
        DOUBLE,
        BOOLEAN,
        STRING,
        VECTOR,
        MAP,
        INT_KEY_MAP,
    };

    Value();
    explicit Value(unsigned char v);
    explicit Value(int v);
    explicit Value(unsigned int v);
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(bool v);
    explicit Value(const char* v);
    explicit Value(const std::string& v);
    explicit Value(const ValueVector& v);
    explicit Value(ValueVector&& v);
    explicit Value(const ValueMap& v);
    explicit Value(ValueMap&& v);
    explicit Value(const ValueMapIntKey& v);
    explicit Value(ValueMapIntKey&& v);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value();

    // Safe when `other` lives inside this Value's own container; assigning
    // a container onto one of the same type keeps this Value's heap object.
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    Value& operator=(unsigned char v);
    Value& operator=(int v);
    Value& operator=(unsigned int v);
    Value& operator=(float v);
    Value& operator=(double v);
    Value& operator=(bool v);
    Value& operator=(const char* v);
    Value& operator=(const std::string& v);
    Value& operator=(const ValueVector& v);
    Value& operator=(ValueVector&& v);
    Value& operator=(const ValueMap& v);
    Value& operator=(ValueMap&& v);
    Value& operator=(const ValueMapIntKey& v);
    Value& operator=(ValueMapIntKey&& v);

    // Text reads as a decimal integer from its start; out-of-range text and
    // floats saturate at the type's limits (asByte keeps the low 8 bits of
    // the saturated int), NaN reads 0.
    unsigned char asByte() const;
    int asInt() const;
    unsigned int asUnsignedInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    // Valid on a Value of the matching type. On any other type the
    // read-only forms give the empty constants and the mutable forms log an
    // error and give a scratch container, so a mistaken caller cannot
    // corrupt memory.
    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;
    ValueMapIntKey& asIntKeyMap();
    const ValueMapIntKey& asIntKeyMap() const;

    bool isNull() const { return _type == Type::NONE; }
    Type getType() const { return _type; }

    std::string getDescription() const;

    // Back to NONE, releasing any text or container.
    void clear();

private:
    // Makes the Value hold `type`: keeps the heap object when the type is
    // unchanged, otherwise releases the old content and creates an empty
    // object of the new kind.
    void reset(Type type);
    void copyFrom(const Value& other);
    // Exchanges container contents with a Value of the same container type,
    // keeping both heap objects.
    void swapContainer(Value& other);

    union {
        unsigned char byteVal;
        int intVal;
        unsigned int unsignedVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
        std::string* strVal;
        ValueVector* vectorVal;
        ValueMap* mapVal;
        ValueMapIntKey* intKeyMapVal;
        uint64_t raw;
    } _field;
    Type _type;
};

}  // namespace cairn
