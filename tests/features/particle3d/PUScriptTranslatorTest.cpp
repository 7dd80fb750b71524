// The translator base (value readers, validation, child routing) and the
// translate manager's choice of translator; the keyword table's layout.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PUScriptTestSupport.h"
#include "particle3d/PUMaterialTranslator.h"
#include "particle3d/PUScriptKeywords.h"
#include "particle3d/PUScriptTranslator.h"
#include "particle3d/PUTranslateManager.h"

using namespace cairn;

namespace pu_script_translator_test {

// A property node `name` with atoms, built by hand (no file needed).
struct PropertyFixture {
    // The root of the hand-made tree, so it has no parent.
    PUPropertyAbstractNode prop{nullptr};
    // Makes one atom per string, in order. Each atom keeps the address of `prop` as its parent, so
    // a fixture must stay where it was built; a copied or moved one would hold atoms that point at
    // the old place.
    explicit PropertyFixture(const std::vector<std::string>& values) {
        prop.name = "p";
        for (const std::string& v : values) {
            auto* atom = new PUAtomAbstractNode(&prop);
            atom->value = v;
            prop.values.push_back(atom);
        }
    }
    // Needs a fixture with at least one value, since front() on an empty list is undefined.
    const PUAbstractNode& first() const { return *prop.values.front(); }
};

// Searches depth first and tests a node before its children, returning the first object whose
// class and name both match, or null. Scripts searched this way need distinct class and name
// pairs, or an earlier match hides the wanted one.
PUObjectAbstractNode* translatorFindObject(const PUAbstractNodeList& nodes, const std::string& cls,
                                           const std::string& name) {
    for (PUAbstractNode* n : nodes) {
        if (n->type != PUAbstractNodeType::OBJECT) continue;
        auto* o = static_cast<PUObjectAbstractNode*>(n);
        if (o->className == cls && o->name == name) return o;
        if (PUObjectAbstractNode* inner = translatorFindObject(o->children, cls, name)) return inner;
    }
    return nullptr;
}

}  // namespace pu_script_translator_test
using namespace pu_script_translator_test;

// The readers accept a leading number and ignore what follows: "12abc" reads as 12, and a blank in
// front is skipped. They fail when no number starts the text, as with "abc" or "e5", where an
// exponent has no digits before it.
TEST(PUScriptTranslator, NumberReadersFollowScanf) {
    PUScriptTranslator t;
    struct FloatCase {
        const char* text;
        bool ok;
        float value;
    };
    const FloatCase floats[] = {
        {"1.5e2", true, 150.0f}, {".5", true, 0.5f}, {"12abc", true, 12.0f}, {"-3", true, -3.0f},
        {" 7", true, 7.0f},      {"abc", false, 0},  {"", false, 0},         {"e5", false, 0},
    };
    for (const FloatCase& c : floats) {
        PropertyFixture f({c.text});
        float v = 0;
        EXPECT_EQ(t.getFloat(f.first(), &v), c.ok) << c.text;
        // The value is compared only after a successful read; what a failed read leaves in `v`
        // isn't pinned here.
        if (c.ok) {
            EXPECT_FLOAT_EQ(v, c.value) << c.text;
        }
    }

    PropertyFixture minusOne({"-1"});
    unsigned int u = 0;
    EXPECT_TRUE(t.getUInt(minusOne.first(), &u));
    // A minus sign is accepted by the unsigned reader and wraps: -1 becomes 2^32 - 1, which is
    // 4294967295.
    EXPECT_EQ(u, 4294967295u);
    PropertyFixture trailing({"12abc"});
    int i = 0;
    EXPECT_TRUE(t.getInt(trailing.first(), &i));
    EXPECT_EQ(i, 12);
    PropertyFixture word({"x1"});
    EXPECT_FALSE(t.getInt(word.first(), &i));
    EXPECT_FALSE(t.getUInt(word.first(), &u));

    // Only atoms are read.
    PropertyFixture outer({});
    auto* inner = new PUPropertyAbstractNode(&outer.prop);
    // The name would read as a number, so the refusals below come from the node's type and not
    // from its text.
    inner->name = "5";
    outer.prop.values.push_back(inner);
    float v = 0;
    bool b = false;
    std::string s;
    EXPECT_FALSE(t.getFloat(*inner, &v));
    EXPECT_FALSE(t.getInt(*inner, &i));
    EXPECT_FALSE(t.getUInt(*inner, &u));
    EXPECT_FALSE(t.getBoolean(*inner, &b));
    EXPECT_FALSE(t.getString(*inner, &s));
}

// The return value says that an atom was read, and the flag carries the answer. "yes" or "1" is
// therefore a successful read of false, not an error, and the comparison is case-sensitive.
TEST(PUScriptTranslator, BooleansAreTrueOnlyForTrue) {
    PUScriptTranslator t;
    const std::pair<const char*, bool> cases[] = {{"true", true}, {"yes", false}, {"True", false},
                                                  {"on", false},  {"1", false},   {"false", false}};
    for (const auto& c : cases) {
        PropertyFixture f({c.first});
        // Starts as the opposite of the expected answer, so a reader that returns true without
        // writing is caught.
        bool b = !c.second;
        EXPECT_TRUE(t.getBoolean(f.first(), &b)) << c.first;
        EXPECT_EQ(b, c.second) << c.first;
    }
}

// Each reader walks from begin towards end, stores as it goes and stops at maxEntries, at the end
// of the range or at a value that isn't a number. It doesn't undo what it has stored, so after a
// false return the target may be partly overwritten.
TEST(PUScriptTranslator, VectorReadersStopAtTheRangeAndTheFirstNonNumber) {
    PUScriptTranslator t;
    PropertyFixture four({"1", "2", "3", "4"});
    const auto begin = four.prop.values.begin();
    const auto end = four.prop.values.end();

    Quaternion q(0, 0, 0, 0);
    EXPECT_TRUE(t.getQuaternion(begin, end, &q));
    // A script lists w first: 1 2 3 4 means w 1, x 2, y 3, z 4.
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(q.x, 2.0f);
    EXPECT_EQ(q.y, 3.0f);
    EXPECT_EQ(q.z, 4.0f);

    // Values past the components are read but not stored.
    Vec3 v3;
    EXPECT_TRUE(t.getVector3(begin, end, &v3, 4));
    EXPECT_EQ(v3, Vec3(1, 2, 3));
    Vec2 v2;
    EXPECT_TRUE(t.getVector2(begin, end, &v2, 1));  // maxEntries reached
    EXPECT_EQ(v2.x, 1.0f);

    PropertyFixture two({"5", "6"});
    // The nines mark components that were never written. Two values fill x and y, then the range
    // ends short of four, so the call fails with z and w still 9.
    Vec4 v4(9, 9, 9, 9);
    EXPECT_FALSE(t.getVector4(two.prop.values.begin(), two.prop.values.end(), &v4));
    EXPECT_EQ(v4, Vec4(5, 6, 9, 9));

    PropertyFixture broken({"1", "x", "3"});
    Vec3 b(9, 9, 9);
    EXPECT_FALSE(t.getVector3(broken.prop.values.begin(), broken.prop.values.end(), &b));
    // Reading stops at "x", so the 3 behind it never reaches z.
    EXPECT_EQ(b, Vec3(1, 9, 9));
    PropertyFixture extraWord({"1", "2", "x"});
    // Both components are filled by then, but a maxEntries of 3 makes the third value count as
    // well, and it isn't a number.
    EXPECT_FALSE(t.getVector2(extraWord.prop.values.begin(), extraWord.prop.values.end(), &v2, 3));
}

// The strictness differs by type. VAL_BOOL lets "maybe" through, and VAL_COLOUR takes three or
// four values without asking for numbers, while VAL_REAL, VAL_INT and VAL_VECTOR3 also reject
// words. The vector and quaternion types want their exact count: four values fail VAL_VECTOR3.
TEST(PUScriptTranslator, ValidationChecksCountAndForm) {
    using V = PUScriptTranslator::ValidationType;
    struct Case {
        std::vector<std::string> values;
        V type;
        bool ok;
    };
    const Case cases[] = {
        {{}, V::VAL_STRING, false},
        {{"1.5"}, V::VAL_REAL, true},
        {{"x"}, V::VAL_REAL, false},
        {{"1", "2"}, V::VAL_REAL, false},
        {{"maybe"}, V::VAL_BOOL, true},
        {{"3"}, V::VAL_UINT, true},
        {{"-3"}, V::VAL_INT, true},
        {{"q"}, V::VAL_INT, false},
        {{"any text"}, V::VAL_STRING, true},
        {{"a", "b"}, V::VAL_STRING, false},
        {{"1", "2"}, V::VAL_VECTOR2, true},
        {{"1", "2"}, V::VAL_VECTOR3, false},
        {{"1", "2", "3"}, V::VAL_VECTOR3, true},
        {{"1", "2", "3", "4"}, V::VAL_VECTOR3, false},
        {{"1", "y", "3"}, V::VAL_VECTOR3, false},
        {{"1", "2", "3", "4"}, V::VAL_VECTOR4, true},
        {{"1", "2", "3", "4"}, V::VAL_QUATERNION, true},
        {{"1", "2", "3"}, V::VAL_QUATERNION, false},
        {{"1", "2"}, V::VAL_COLOUR, false},
        {{"a", "b", "c"}, V::VAL_COLOUR, true},
        {{"1", "2", "3", "4"}, V::VAL_COLOUR, true},
        {{"1", "2", "3", "4", "5"}, V::VAL_COLOUR, false},
    };
    PUScriptTranslator t;
    for (const Case& c : cases) {
        PropertyFixture f(c.values);
        EXPECT_EQ(t.passValidateProperty(nullptr, &f.prop, "p", c.type), c.ok)
            << c.values.size() << " values, type " << c.type;
    }

    PropertyFixture three({"1", "2", "3"});
    PropertyFixture none({});
    // Despite its name this check passes when the property has values and fails when it has none.
    EXPECT_TRUE(t.passValidatePropertyNoValues(nullptr, &three.prop, "p"));
    EXPECT_FALSE(t.passValidatePropertyNoValues(nullptr, &none.prop, "p"));
    EXPECT_TRUE(t.passValidatePropertyNumberOfValues(nullptr, &three.prop, "p", 3));
    EXPECT_FALSE(t.passValidatePropertyNumberOfValues(nullptr, &three.prop, "p", 2));
    // The lower bound is inclusive: three values pass 3 to 4, and fail both 1 to 2 and 4 to 5.
    EXPECT_TRUE(t.passValidatePropertyNumberOfValuesRange(nullptr, &three.prop, "p", 3, 4));
    EXPECT_FALSE(t.passValidatePropertyNumberOfValuesRange(nullptr, &three.prop, "p", 1, 2));
    EXPECT_FALSE(t.passValidatePropertyNumberOfValuesRange(nullptr, &three.prop, "p", 4, 5));
}

// The choice depends on the class word and on the parent. An emitter is accepted in a technique
// but not directly in a system, a handler in an observer but not in a technique, and a technique
// not at top level. An alias parent admits all three, though the alias itself gets no translator.
// The word is case-sensitive, so "Emitter" finds nothing.
TEST(PUTranslateManager, RoutesByClassWordAndParent) {
    puscripttest::ScriptFiles files;
    const PUAbstractNodeList* nodes = files.compile(
        "technique top {\n}\n"
        "alias a {\n  emitter ae {\n  }\n  technique at {\n  }\n  handler ah {\n  }\n}\n"
        "system s {\n"
        "  technique t {\n"
        "    emitter e {\n    }\n    renderer r {\n    }\n    affector f {\n    }\n"
        "    behaviour b {\n    }\n    observer o {\n      handler h {\n      }\n    }\n"
        "    handler loose {\n    }\n    Emitter upper {\n    }\n"
        "  }\n"
        "  emitter misplaced {\n  }\n"
        "  material m {\n  }\n"
        "}\n"
        "property_line 1\n");
    ASSERT_NE(nodes, nullptr);
    PUTranslateManager* manager = PUTranslateManager::getInstance();
    // Looks the node up by class and name and asks the manager for its translator. A node that
    // isn't found also yields null, which would pass for a refused route, so the lookup reports
    // its own failure first.
    auto route = [&](const char* cls, const char* name) {
        PUObjectAbstractNode* node = translatorFindObject(*nodes, cls, name);
        EXPECT_NE(node, nullptr) << cls << " " << name;
        return node ? manager->getTranslator(node) : nullptr;
    };

    EXPECT_EQ(route("technique", "top"), nullptr);
    EXPECT_EQ(route("alias", "a"), nullptr);
    EXPECT_EQ(route("emitter", "misplaced"), nullptr);
    EXPECT_EQ(route("handler", "loose"), nullptr);
    EXPECT_EQ(route("Emitter", "upper"), nullptr);
    EXPECT_EQ(manager->getTranslator(nodes->back()), nullptr);  // a property

    PUScriptTranslator* emitter = route("emitter", "e");
    ASSERT_NE(emitter, nullptr);
    // Translators are shared per class: the emitter in the alias gets the same object as the one
    // in the technique.
    EXPECT_EQ(route("emitter", "ae"), emitter);
    ASSERT_NE(route("technique", "t"), nullptr);
    EXPECT_EQ(route("technique", "at"), route("technique", "t"));
    ASSERT_NE(route("handler", "h"), nullptr);
    EXPECT_EQ(route("handler", "ah"), route("handler", "h"));
    ASSERT_NE(route("system", "s"), nullptr);

    // Each class has a translator of its own.
    std::vector<PUScriptTranslator*> distinct = {
        route("system", "s"),   route("technique", "t"), route("renderer", "r"), emitter,
        route("affector", "f"), route("material", "m"),  route("handler", "h"),  route("observer", "o"),
        route("behaviour", "b")};
    for (size_t i = 0; i < distinct.size(); ++i) {
        ASSERT_NE(distinct[i], nullptr) << i;
        // Compares each pair once, so two classes that were given the same translator are reported
        // with both indices.
        for (size_t j = i + 1; j < distinct.size(); ++j) EXPECT_NE(distinct[i], distinct[j]) << i << " " << j;
    }
    // Distinct pointers don't show which translator is which; the cast ties the material route to
    // its concrete type.
    EXPECT_NE(dynamic_cast<CCPUMaterialTranslator*>(route("material", "m")), nullptr);
}

// Slots are addressed by number, so a word inserted in the middle would shift all the later ones.
// A word may fill more than one slot, as "point" does at 40 and 245, so a word doesn't identify a
// single slot.
TEST(PUScriptKeywords, SlotsKeepTheirWords) {
    EXPECT_EQ(PUScriptKeywords[0], "group_mask");
    EXPECT_EQ(PUScriptKeywords[46], "system");
    EXPECT_EQ(PUScriptKeywords[59], "technique");
    EXPECT_EQ(PUScriptKeywords[40], "point");
    EXPECT_EQ(PUScriptKeywords[245], "point");
    EXPECT_EQ(PUScriptKeywords[101], PUScriptKeywords[322]);
    EXPECT_EQ(PUScriptKeywords[102], PUScriptKeywords[323]);
    EXPECT_EQ(PUScriptKeywords[379], "Box");
    EXPECT_EQ(PUScriptKeywords[381], "Capsule");
    EXPECT_EQ(PUScriptKeywords[kPUScriptKeywordCount - 1], "scene_node_position");
    // The table has more slots than words: indices below kPUScriptKeywordCount must be filled
    // without a gap, and those from there up to kPUScriptKeywordSlots must be empty.
    for (int i = 0; i < kPUScriptKeywordCount; ++i) EXPECT_FALSE(PUScriptKeywords[i].empty()) << i;
    for (int i = kPUScriptKeywordCount; i < kPUScriptKeywordSlots; ++i) EXPECT_TRUE(PUScriptKeywords[i].empty()) << i;
}
