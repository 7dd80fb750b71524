// The JSON getters: defaults for missing, null and mistyped members, and
// checked element access.
#include <gtest/gtest.h>

#include "base/JsonDocument.h"
#include "editor-support/studio/JsonDictHelper.h"

using studio::JsonDictHelper;

namespace {

// A text that does not parse is recorded as a failure, but the document is still handed back, so
// the caller's own checks run on and may fail too.
cairn::JsonDocument parse(const char* text) {
    cairn::JsonDocument d;
    d.Parse(text);
    EXPECT_FALSE(d.HasParseError());
    return d;
}

}  // namespace

TEST(JsonDictHelper, ScalarGettersAndTheirDefaults) {
    cairn::JsonDocument d = parse(
        R"({"one": 1, "t": true, "f": false, "s": "true", "nul": null, "three": 3, "half": 2.5,
            "name": "x", "big": 1e300, "obj": {}, "arr": [1, 2]})");
    const JsonDictHelper* h = JsonDictHelper::getInstance();
    // The default is true here on purpose: a false result shows that a present member of another
    // type reads as false and does not fall back to the default. The number 1 and the string
    // "true" both do so.
    EXPECT_FALSE(h->getBoolValue(d, "one", true));
    EXPECT_FALSE(h->getBoolValue(d, "s", true));
    EXPECT_TRUE(h->getBoolValue(d, "t", false));
    EXPECT_FALSE(h->getBoolValue(d, "f", true));
    // A null member counts as absent for the value getters, which give the default, while
    // hasMember still reports its key.
    EXPECT_TRUE(h->getBoolValue(d, "nul", true));
    EXPECT_EQ(h->getIntValue(d, "nul", 42), 42);
    EXPECT_TRUE(h->hasMember(d, "nul"));
    EXPECT_FALSE(h->hasMember(d, "missing"));
    EXPECT_FLOAT_EQ(h->getFloatValue(d, "three", -1.f), 3.0f);
    // A fractional number is no mistyped member: 2.5 is cut to 2, and the default of -1 stays
    // unused.
    EXPECT_EQ(h->getIntValue(d, "half", -1), 2);
    EXPECT_STREQ(h->getStringValue(d, "name", "d"), "x");
    EXPECT_EQ(h->getStringValue(d, "missing"), nullptr);
    EXPECT_EQ(h->getArrayCount(d, "arr", -1), 2);

    // Members of another type than asked for give the default.
    struct {
        const char* key;
    } wrong[] = {{"name"}, {"obj"}, {"arr"}, {"big"}};
    // The entry "big" is a number, yet 1e300 does not fit an int, so it ends at the default of 7
    // like the string, the object and the array.
    for (auto& w : wrong) {
        SCOPED_TRACE(w.key);
        EXPECT_EQ(h->getIntValue(d, w.key, 7), 7);
    }
    EXPECT_FLOAT_EQ(h->getFloatValue(d, "name", 1.5f), 1.5f);
    EXPECT_STREQ(h->getStringValue(d, "three", "d"), "d");
    EXPECT_EQ(h->getArrayCount(d, "obj", 9), 9);
    EXPECT_EQ(h->getArrayCount(d, "name", 9), 9);
    // A keyed lookup on something that is no object.
    EXPECT_EQ(h->getIntValue(d["arr"], "one", 5), 5);
    EXPECT_FALSE(h->hasMember(d["arr"], "one"));
    // The pointer in h must not be used after this; the next test asks getInstance again.
    JsonDictHelper::destroyInstance();
}

TEST(JsonDictHelper, ElementAccessChecksArrayAndBounds) {
    cairn::JsonDocument d = parse(R"({"list": ["a", null, 3], "obj": {"k": 1}, "num": 4})");
    const JsonDictHelper* h = JsonDictHelper::getInstance();
    EXPECT_STREQ(h->getStringValueAt(d, "list", 0, "d"), "a");
    EXPECT_STREQ(h->getStringValueAt(d, "list", 1, "d"), "d");
    EXPECT_FLOAT_EQ(h->getFloatValueAt(d, "list", 2, 0.f), 3.f);
    // The list holds indexes 0 to 2, so 3 is the first one past the end and -1 the first one below
    // it.
    EXPECT_FLOAT_EQ(h->getFloatValueAt(d, "list", 3, -1.f), -1.f);
    EXPECT_FLOAT_EQ(h->getFloatValueAt(d, "list", -1, -1.f), -1.f);
    EXPECT_FLOAT_EQ(h->getFloatValueAt(d, "num", 0, -1.f), -1.f);
    // These getters take no default; a bad index, a value that is no array or a value that is no
    // object gives a null value to test with IsNull.
    EXPECT_TRUE(h->getSubValueAt(d, "list", 9).IsNull());
    EXPECT_TRUE(h->getArrayElement(d, "obj", 0).IsNull());
    EXPECT_TRUE(h->getElementAt(d["num"], 0).IsNull());
    EXPECT_EQ(h->getSubValue(d, "obj")["k"].GetInt(), 1);
    EXPECT_TRUE(h->getSubValue(d["num"], "k").IsNull());

    EXPECT_TRUE(h->hasElement(d["list"], 2));
    EXPECT_FALSE(h->hasElement(d["list"], 3));
    EXPECT_FALSE(h->hasElement(d["list"], -1));
    EXPECT_FALSE(h->hasElement(d["obj"], 0));
    // Index 1 exists, so a bounds check alone would accept it; the element itself is null.
    EXPECT_FALSE(h->isNotNull(d["list"][1]));
}
