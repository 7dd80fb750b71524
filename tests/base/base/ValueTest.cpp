/*
 * Pins down how Value converts between types, copies, moves and prints nested containers, and how
 * Data owns its byte buffer. Numeric conversions give a defined result for unparsable,
 * out-of-range and NaN input, and container access on the wrong type yields an empty container.
 * Much of the rest concerns aliasing, where the source of an assignment is the target itself or
 * lives inside it, and the null state left behind by a move.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/Data.h"
#include "base/Value.h"

using cairn::Data;
using cairn::Value;
using cairn::ValueMap;
using cairn::ValueMapIntKey;
using cairn::ValueVector;

namespace {

TEST(ValueConversion, TextToScalars) {
    struct Case {
        const char* text;
        int asInt;
        unsigned asUnsigned;
        unsigned char asByte;
        bool asBool;
    };
    constexpr int kIntMin = std::numeric_limits<int>::min();
    const Case cases[] = {
        {"0", 0, 0, 0, false},
        {"false", 0, 0, 0, false},
        {"False", 0, 0, 0, true},
        {"no", 0, 0, 0, true},
        {" 0", 0, 0, 0, true},
        {"", 0, 0, 0, true},
        {"3.7", 3, 3, 3, true},
        {"abc", 0, 0, 0, true},
        {"-1", -1, 4294967295u, 255, true},
        {"300", 300, 300, 44, true},
        // Out of range: saturated at both ends, never wrapped.
        {"2147483647", 2147483647, 2147483647u, 255, true},
        {"2147483648", 2147483647, 2147483648u, 255, true},
        {"99999999999999999999", 2147483647, 4294967295u, 255, true},
        {"4294967296", 2147483647, 4294967295u, 255, true},
        {"-2147483648", kIntMin, 2147483648u, 0, true},
        {"-2147483649", kIntMin, 2147483648u, 0, true},
        {"-99999999999999999999", kIntMin, 2147483648u, 0, true},
        {"  +42x", 42, 42u, 42, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Value v(c.text);
        EXPECT_EQ(v.getType(), Value::Type::STRING);
        EXPECT_EQ(v.asInt(), c.asInt);
        // Negative text stops at the int minimum and is then taken modulo 2^32: -1 reads as
        // 4294967295, and anything below the minimum as 2147483648.
        EXPECT_EQ(v.asUnsignedInt(), c.asUnsigned);
        // The byte is the low eight bits of the saturated int: 300 - 256 is 44, the int maximum
        // gives 255 and the int minimum gives 0.
        EXPECT_EQ(v.asByte(), c.asByte);
        // Only the exact texts "0" and "false" are false; a leading space, a capital or an empty
        // string makes the value true.
        EXPECT_EQ(v.asBool(), c.asBool);
    }
    // The cast picks the text constructor for the null pointer, which is treated as an empty
    // string.
    EXPECT_EQ(Value(static_cast<const char*>(nullptr)).asString(), "");
}

TEST(ValueConversion, FloatsTruncateAndSaturate) {
    EXPECT_EQ(Value(2.9f).asInt(), 2);
    EXPECT_EQ(Value(-2.9f).asInt(), -2);
    // A negative fraction becomes 0 here, unlike negative text, which wraps to a large unsigned
    // value.
    EXPECT_EQ(Value(-2.9).asUnsignedInt(), 0u);
    EXPECT_EQ(Value(1e20).asInt(), std::numeric_limits<int>::max());
    EXPECT_EQ(Value(-1e20f).asInt(), std::numeric_limits<int>::min());
    EXPECT_EQ(Value(1e20).asUnsignedInt(), 4294967295u);
    EXPECT_EQ(Value(std::nan("")).asInt(), 0);
    // NaN converts to the int 0 but still counts as true, since it does not compare equal to zero.
    EXPECT_TRUE(Value(std::nanf("")).asBool());
    EXPECT_EQ(Value(300).asByte(), 44);
    EXPECT_EQ(Value(300.5).asByte(), 44);
    // Digits beyond the seventh after the point are cut before parsing.
    EXPECT_EQ(Value("1.23456789").asFloat(), 1.2345678f);
    // The digits are cut, not rounded; rounding 3.14159265 to seven places would give 3.1415927.
    EXPECT_DOUBLE_EQ(Value("3.14159265358").asDouble(), 3.1415926);
}

TEST(ValueConversion, AsString) {
    // A byte prints as the character with that code, not as a number.
    EXPECT_EQ(Value(static_cast<unsigned char>(65)).asString(), "A");
    EXPECT_EQ(Value(2.0f).asString(), "2.0000000");
    EXPECT_EQ(Value(0.1f).asString(), "0.1000000");
    EXPECT_EQ(Value(2.0).asString(), "2.0000000000000000");
    EXPECT_EQ(Value(-12).asString(), "-12");
    EXPECT_EQ(Value(4000000000u).asString(), "4000000000");
    EXPECT_EQ(Value(true).asString(), "true");
    EXPECT_EQ(Value(ValueVector{Value(1)}).asString(), "");
    EXPECT_EQ(Value().asString(), "");
    // Huge doubles do not fit a small buffer and must still come out whole.
    EXPECT_EQ(Value(1e300).asString().size(), 301u + 1u + 16u);
}

TEST(ValueContainers, Description) {
    EXPECT_EQ(Value(ValueVector()).getDescription(), "\n[\n]\n");
    ValueMap m;
    m["a"] = 1;
    EXPECT_EQ(Value(m).getDescription(), "\n{\n\ta: 1\n}\n");
    ValueVector nested{Value("x"), Value(ValueVector{Value(true)})};
    // Each level adds one tab, and a nested container starts on a new line after its index.
    EXPECT_EQ(Value(nested).getDescription(), "\n[\n\t0: x\n\t1: \n\t[\n\t\t0: true\n\t]\n]\n");
    ValueMapIntKey im;
    im[-3] = Value(2.5f);
    EXPECT_EQ(Value(im).getDescription(), "\n{\n\t-3: 2.5000000\n}\n");
}

TEST(ValueContainers, CopyIsDeepAndReusesSameTypeContainer) {
    ValueMap m;
    m["k"] = Value(ValueVector{Value(1), Value("two")});
    Value a(m);
    Value b(a);
    // Changing the inner vector of b must not reach a, so nested containers are copied too.
    b.asValueMap()["k"].asValueVector()[1] = "changed";
    EXPECT_EQ(a.asValueMap().at("k").asValueVector()[1].asString(), "two");

    Value target(ValueMap{{"old", Value(1)}});
    const ValueMap* before = &target.asValueMap();
    target = a;
    // The same address shows that the existing map was refilled, not reallocated; the old key must
    // still be gone.
    EXPECT_EQ(&target.asValueMap(), before);
    EXPECT_EQ(target.asValueMap().size(), 1u);
    EXPECT_EQ(target.asValueMap().count("k"), 1u);
}

TEST(ValueContainers, AssignFromOwnElement) {
    // The source lives inside the target's container.
    Value v(ValueVector{Value("inner"), Value(ValueVector{Value(7)})});
    // Releasing the vector of v destroys the element being read, so its content must be secured
    // first.
    v = v.asValueVector()[0];
    EXPECT_EQ(v.asString(), "inner");
    Value w(ValueVector{Value(ValueVector{Value(7), Value(8)})});
    // Both sides are vectors here, so refilling the existing container in place would overwrite
    // the source during the copy.
    w = w.asValueVector()[0];
    ASSERT_EQ(w.getType(), Value::Type::VECTOR);
    EXPECT_EQ(w.asValueVector().size(), 2u);
    Value k(ValueMap{{"key", Value(1)}});
    k = k.asValueMap().begin()->first;
    EXPECT_EQ(k.asString(), "key");
    Value x(ValueVector{Value(1), Value(2)});
    x = x.asValueVector();
    EXPECT_EQ(x.asValueVector().size(), 2u);
}

TEST(ValueContainers, MoveAndSelfAssignment) {
    Value a("text");
    Value& ref = a;
    a = ref;
    EXPECT_EQ(a.asString(), "text");
    // ref and a are one object, so clearing the source after the move would lose the text.
    a = std::move(ref);
    EXPECT_EQ(a.asString(), "text");

    Value b(std::move(a));
    EXPECT_EQ(b.asString(), "text");
    EXPECT_TRUE(a.isNull());  // NOLINT(bugprone-use-after-move): the moved-from state is specified
    a = 5;
    EXPECT_EQ(a.asInt(), 5);

    ValueMap big{{"x", Value(1)}};
    Value c(std::move(big));
    EXPECT_EQ(c.asValueMap().size(), 1u);
}

TEST(ValueContainers, WrongTypeAccessorsAreHarmless) {
    const Value s("abc");
    EXPECT_TRUE(s.asValueVector().empty());
    EXPECT_TRUE(s.asValueMap().empty());
    EXPECT_TRUE(s.asIntKeyMap().empty());
    Value m(7);
    m.asValueMap()["x"] = 1;  // goes to scratch, the Value is untouched
    EXPECT_EQ(m.asInt(), 7);
}

TEST(DataBuffer, CopyMoveTake) {
    Data d;
    EXPECT_TRUE(d.isNull());
    const unsigned char bytes[] = {1, 2, 3};
    d.copy(bytes, 0);
    EXPECT_TRUE(d.isNull());
    // A zero or negative size leaves the buffer null instead of allocating.
    d.copy(bytes, -4);
    EXPECT_TRUE(d.isNull());
    d.copy(bytes, 3);
    EXPECT_EQ(d.getSize(), 3);

    Data c(d);
    EXPECT_NE(c.getBytes(), d.getBytes());
    EXPECT_EQ(c.getBytes()[2], 3);

    Data m(std::move(c));
    EXPECT_TRUE(c.isNull());  // NOLINT(bugprone-use-after-move)
    Data n;
    n = std::move(m);
    EXPECT_EQ(n.getSize(), 3);
    Data& self = n;
    n = self;  // self copy keeps the bytes
    EXPECT_EQ(n.getBytes()[0], 1);

    int64_t size = -1;
    // takeBuffer empties n and leaves the bytes with the caller, until fastSet gives them to
    // adopt.
    unsigned char* taken = n.takeBuffer(&size);
    EXPECT_EQ(size, 3);
    EXPECT_TRUE(n.isNull());
    Data adopt;
    adopt.fastSet(taken, size);
    EXPECT_EQ(adopt.getBytes()[1], 2);

    // Copying a part of its own buffer.
    adopt.copy(adopt.getBytes() + 1, 2);
    // The source lay inside the buffer being replaced, so the bytes had to be copied before the
    // old block was freed: 1, 2, 3 becomes 2, 3.
    ASSERT_EQ(adopt.getSize(), 2);
    EXPECT_EQ(adopt.getBytes()[0], 2);
    EXPECT_EQ(adopt.getBytes()[1], 3);

    Data empty;
    // Starting from 9 shows that the size is written even when there is no buffer to take.
    size = 9;
    EXPECT_EQ(empty.takeBuffer(&size), nullptr);
    EXPECT_EQ(size, 0);
}

}  // namespace
