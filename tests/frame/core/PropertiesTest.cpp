/*
 * Pins down the text format behind Properties and its accessors: nested namespaces, inheritance,
 * variables, typed values and the refusal of malformed input. Most tests write a short text to a
 * temporary file and load it through createNonRefCounted, as a real file would be loaded; two read
 * a fixture file instead. Helpers walk a namespace and turn its properties or children into string
 * lists, so one comparison checks both content and order. The walk position is kept inside the
 * object, so the helpers rewind first. Tests own just the root and reach the namespaces below it
 * through plain pointers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BaseSupport.h"
#include "base/Mat4.h"
#include "base/Quaternion.h"
#include "base/Vec2.h"
#include "base/Vec3.h"
#include "base/Vec4.h"
#include "core/Properties.h"

using namespace cairn;

namespace {

using PropertiesPtr = std::unique_ptr<Properties>;

class PropertiesText : public ::testing::Test {
protected:
    // Overwrites the same file on each call; a tree parsed earlier stays usable, as the tests with
    // several calls rely on. The result is null when the text is refused.
    PropertiesPtr parse(const std::string& text, const std::string& idPath = "") {
        _dir.write("t.material", text);
        return PropertiesPtr(Properties::createNonRefCounted(_dir.file("t.material") + idPath));
    }
    test::TempDir _dir;
};

// Lists "name=value" in walking order. It starts by rewinding, so a walk the caller had under way
// loses its place.
std::vector<std::string> propertiesNames(Properties* p) {
    std::vector<std::string> names;
    p->rewind();
    while (const char* n = p->getNextProperty()) names.push_back(std::string(n) + "=" + p->getString());
    return names;
}

// Lists each direct child as its type, a blank and its id; a child without an id therefore ends in
// a blank, as in "pass ".
std::vector<std::string> propertiesChildren(Properties* p) {
    std::vector<std::string> names;
    p->rewind();
    while (Properties* c = p->getNextNamespace()) names.push_back(std::string(c->getNamespace()) + " " + c->getId());
    return names;
}

using Strings = std::vector<std::string>;

}  // namespace

TEST(Properties, MaterialFileParsesIntoTheInheritedTree) {
    PropertiesPtr root(Properties::createNonRefCounted(test::fixturePath("settings/sprite.material")));
    ASSERT_TRUE(root);
    EXPECT_EQ(propertiesChildren(root.get()), (Strings{"material base", "material sprite"}));

    Properties* sprite = root->getNamespace("sprite");
    ASSERT_NE(sprite, nullptr);
    // The variable was resolved when the overrides were merged in.
    EXPECT_EQ(propertiesNames(sprite), (Strings{"color=1,0.5,0,1"}));
    EXPECT_EQ(sprite->getType("color"), Properties::VECTOR4);
    Vec4 color;
    EXPECT_TRUE(sprite->getVec4("color", &color));
    EXPECT_FLOAT_EQ(color.y, 0.5f);

    // Inherited children first, overrides merged into them, new ones after.
    EXPECT_EQ(propertiesChildren(sprite), (Strings{"renderState ", "technique t1", "technique t2"}));
    Properties* state = sprite->getNamespace("renderState", true, false);
    ASSERT_NE(state, nullptr);
    // cullFace is true here, while the base's own renderState reads false at the end of the test:
    // overrides go into a copy, not into the shared parent.
    EXPECT_EQ(propertiesNames(state), (Strings{"blend=true", "cullFace=true"}));
    EXPECT_TRUE(state->getBool("blend"));

    // The search by type also looks below the direct children: shader is not among the three
    // listed above, yet it is found.
    Properties* shader = sprite->getNamespace("shader", true);
    ASSERT_NE(shader, nullptr) << "the inherited pass of t1";
    EXPECT_STREQ(shader->getString("vertexShader"), "shaders/sprite.vert");

    Properties* t2 = sprite->getNamespace("t2");
    ASSERT_NE(t2, nullptr);
    Properties* pass = t2->getNextNamespace();
    ASSERT_NE(pass, nullptr);
    EXPECT_STREQ(pass->getId(), "");
    // "culling=" is a property with no value; it is kept with an empty string.
    EXPECT_EQ(propertiesNames(pass), (Strings{"texture=t.png", "culling="}));

    // The base itself is untouched.
    EXPECT_FALSE(root->getNamespace("base")->getNamespace("renderState", true)->getBool("cullFace"));
}

TEST(Properties, UrlIdPathsReachNestedNamespaces) {
    const std::string file = test::fixturePath("settings/sprite.material");
    // The part behind '#' is a path of ids: first the namespace "sprite", then "t2" inside it.
    PropertiesPtr t2(Properties::createNonRefCounted(file + "#sprite/t2"));
    ASSERT_TRUE(t2);
    EXPECT_STREQ(t2->getNamespace(), "technique");
    EXPECT_STREQ(t2->getId(), "t2");
    // The results are the whole report: none of these writes a line.
    test::LogCapture log;
    // An id that is not found and an empty URL both give null. A file that cannot be read gives an
    // empty tree, unless an id was asked for, which cannot be found in it.
    EXPECT_EQ(PropertiesPtr(Properties::createNonRefCounted(file + "#sprite/nosuch")), nullptr);
    EXPECT_EQ(PropertiesPtr(Properties::createNonRefCounted("")), nullptr);
    PropertiesPtr missing(Properties::createNonRefCounted("/nonexistent/x.material"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->getNextNamespace(), nullptr);
    EXPECT_EQ(PropertiesPtr(Properties::createNonRefCounted("/nonexistent/x.material#m")), nullptr);
    // The operands streamed to a gtest assertion are evaluated only when it fails, so front() is
    // not called on an empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(PropertiesText, LineSyntax) {
    PropertiesPtr p = parse(
        "a = b = c\n"
        "blank = \n"
        "texture t.png\n"
        "technique : base {\n"
        "}\n"
        "pass\n"
        "{\n"
        "}\n"
        "m one : two\n"
        "{\n"
        "}\n"
        "/* one line */\n"
        "hidden = 1\n"
        "still hidden */\n"
        "// x = 1\n"
        "culling");
    ASSERT_TRUE(p);
    EXPECT_EQ(propertiesNames(p.get()), (Strings{"a=b = c", "blank=", "texture=t.png", "culling="}));
    // With no id in front of the colon, as in "technique : base", the word behind it becomes the
    // id. "m one : two" keeps the id "one", and a parent that does not exist is no error.
    EXPECT_EQ(propertiesChildren(p.get()), (Strings{"technique base", "pass ", "m one"}));
    Properties* m = p->getNamespace("one");
    ASSERT_NE(m, nullptr);

    struct Ending {
        const char* text;
        Strings properties;
    };
    // Each of these lines ends the namespace it is in; the rest is ignored.
    const Ending endings[] = {
        {"x = 1\n= y\nz = 2\n", {"x=1"}},
        {"x = 1\nw =\nz = 2\n", {"x=1"}},
        {"x = 1\n}\nz = 2\n", {"x=1"}},
    };
    // The three endings are a line without a name, a '=' with nothing at all behind it, and a
    // closing brace that matches no opening one. "blank = " above passes because a blank follows
    // the sign.
    for (const Ending& e : endings) {
        PropertiesPtr q = parse(e.text);
        ASSERT_TRUE(q);
        EXPECT_EQ(propertiesNames(q.get()), e.properties) << e.text;
    }
}

TEST_F(PropertiesText, VariablesAndValueShapes) {
    PropertiesPtr p = parse(
        "${x} = 3\n"
        "v = ${x}\n"
        "w = a${x}\n"
        "u = ${nosuch}\n"
        "n1 = 1.5\nn2 = -3\ns1 = 1e5\nv2 = 1,2\ns2 = 1,2,3,4,5\ne =  \nt = True\n"
        "m = 1,0,0,0,0,1,0,0,0,0,1,0,5,6,7,1\n"
        "c = #FF8000\nc4 = #FF800080\nbad = FF8000\naxis = 0,0,2,180\n");
    ASSERT_TRUE(p);
    // A variable is replaced only when it is the whole value: "${x}" gives "3", but "a${x}" stays
    // as written. An unknown variable counts as no value, so the caller's default is returned.
    EXPECT_STREQ(p->getString("v"), "3");
    EXPECT_EQ(p->getInt("v"), 3);
    EXPECT_STREQ(p->getString("w"), "a${x}");
    EXPECT_STREQ(p->getString("u", "dflt"), "dflt");
    EXPECT_STREQ(p->getString("${x}"), "3");
    // A null value is stored as an empty string; the variable then exists, and the default "d" is
    // not used.
    p->setVariable("fresh", nullptr);
    EXPECT_STREQ(p->getVariable("fresh", "d"), "");

    struct Shape {
        const char* name;
        Properties::Type type;
    };
    // The type follows from the form of the text: one plain number, or the number of
    // comma-separated ones, where 2 make a vector and 16 a matrix. Five fit no type and stay a
    // string, and so does the exponent form "1e5".
    const Shape shapes[] = {{"n1", Properties::NUMBER},  {"n2", Properties::NUMBER},  {"s1", Properties::STRING},
                            {"v2", Properties::VECTOR2}, {"s2", Properties::STRING},  {"e", Properties::STRING},
                            {"m", Properties::MATRIX},   {"nosuch", Properties::NONE}};
    for (const Shape& s : shapes) EXPECT_EQ(p->getType(s.name), s.type) << s.name;

    // An inner definition changes the nearest existing one, the root's.
    PropertiesPtr nested = parse("${x} = 3\nouter\n{\n    ${x} = 4\n    v = ${x}\n}\n");
    ASSERT_TRUE(nested);
    EXPECT_STREQ(nested->getVariable("x"), "4");
    EXPECT_STREQ(nested->getNamespace("outer", true)->getString("v"), "4");

    // Only the exact spelling counts, so "True" is false. The default applies to a missing
    // property, as on the next line.
    EXPECT_FALSE(p->getBool("t"));
    EXPECT_TRUE(p->getBool("nosuch", true));
    EXPECT_FLOAT_EQ(p->getFloat("n1"), 1.5f);
    EXPECT_EQ(p->getLong("n2"), -3);
    // Reading stops at the first comma: "1,2,3,4,5" gives 1.
    EXPECT_EQ(p->getInt("s2"), 1);

    Mat4 m;
    EXPECT_TRUE(p->getMat4("m", &m));
    // The sixteen numbers are stored in the order written, so index 12 holds the 5 that opens the
    // last group of four.
    EXPECT_FLOAT_EQ(m.m[12], 5.0f);
    // A failed read still writes the output, here the identity matrix, so the matrix read before
    // does not survive.
    EXPECT_FALSE(p->getMat4("v2", &m));
    EXPECT_TRUE(m == Mat4::IDENTITY);

    Vec3 c3(9, 9, 9);
    EXPECT_TRUE(p->getColor("c", &c3));
    EXPECT_FLOAT_EQ(c3.x, 1.0f);
    // Hex 80 is 128, and 128 / 255 is about 0.50196.
    EXPECT_NEAR(c3.y, 0.5019608f, 1e-6);
    EXPECT_FLOAT_EQ(c3.z, 0.0f);
    Vec4 c4;
    EXPECT_TRUE(p->getColor("c4", &c4));
    EXPECT_NEAR(c4.w, 128 / 255.0f, 1e-6);
    // Filled with nines again, so that the zeros below can only come from the failed call.
    c3.set(9, 9, 9);
    EXPECT_FALSE(p->getColor("bad", &c3));
    EXPECT_EQ(c3.x + c3.y + c3.z, 0.0f);
    EXPECT_FALSE(Properties::parseColor("#FF80G0", &c3));

    Quaternion q;
    EXPECT_TRUE(p->getQuaternionFromAxisAngle("axis", &q));
    // The axis 0,0,2 is scaled to length 1. Half of 180 degrees is 90, so z is sin 90 = 1 and w is
    // cos 90 = 0.
    EXPECT_NEAR(q.z, 1.0f, 1e-6);
    EXPECT_NEAR(q.w, 0.0f, 1e-6);
    EXPECT_FALSE(Properties::parseAxisAngle("1,2", &q));
    // On failure the rotation is reset to the identity, whose w is 1.
    EXPECT_EQ(q.w, 1.0f);
    Vec2 v2(5, 5);
    EXPECT_FALSE(Properties::parseVec2(nullptr, &v2));
    EXPECT_EQ(v2.x, 0.0f);
    // The output may be null: the text is then merely checked.
    EXPECT_TRUE(Properties::parseVec2("1,2", nullptr));
}

TEST_F(PropertiesText, WalksWrapAroundAndSetStringAppends) {
    PropertiesPtr p = parse("a {\n}\nb {\n}\nk = v\n");
    ASSERT_TRUE(p);
    EXPECT_STREQ(p->getNextNamespace()->getNamespace(), "a");
    EXPECT_STREQ(p->getNextNamespace()->getNamespace(), "b");
    // The end is reported once with null, and the next call starts over at the first child.
    EXPECT_EQ(p->getNextNamespace(), nullptr);
    EXPECT_STREQ(p->getNextNamespace()->getNamespace(), "a");

    EXPECT_FALSE(p->setString(nullptr, "x"));  // cursor at end
    // Properties and namespaces are walked separately, so the steps above have not moved this
    // walk. "k" is now the current property, which setString with a null name overwrites.
    EXPECT_STREQ(p->getNextProperty(), "k");
    EXPECT_TRUE(p->setString(nullptr, "w"));
    EXPECT_STREQ(p->getString("k"), "w");
    // A name not yet present is appended, and a null value still makes it exist.
    EXPECT_TRUE(p->setString("new", nullptr));
    EXPECT_TRUE(p->exists("new"));
    EXPECT_FALSE(p->exists(nullptr));
}

TEST_F(PropertiesText, MalformedFilesFailQuietly) {
    struct Bad {
        std::string text;
        const char* message;
    };
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "n {\n";
    // Each level holds the one before it and two namespaces that inherit
    // it: the text grows by a line a level, the tree threefold.
    std::string tripling = "m b0\n{\n  k = 0\n}\n";
    // Each round wraps the text in a new level and adds two heirs of the previous one, so 29
    // rounds grow it from 4 lines to 265. The tree would grow by powers of three: 3 to the 11th is
    // already 177147, past the limit of 100000.
    for (int i = 1; i < 30; ++i) {
        const std::string below = "b" + std::to_string(i - 1);
        tripling = "m b" + std::to_string(i) + "\n{\n" + tripling + "m x : " + below + "\n{\n}\nm y : " + below +
                   "\n{\n}\n}\n";
    }
    const Bad cases[] = {
        {"a = " + std::string(3000, 'x') + "\n", "line longer than 2047 bytes"},
        {tripling, "copies more than 100000 namespaces and properties"},
        {"m a : b\n{\n}\nm b : a\n{\n}\n", "inheritance cycle"},
        {"m a : a\n{\n}\n", "inheritance cycle"},
        {deep, "nested too deeply"},
    };
    for (const Bad& b : cases) {
        test::LogCapture log;
        // The message only labels a failing case. The refusal itself shows as a null result, with
        // nothing written to the log.
        EXPECT_EQ(parse(b.text), nullptr) << b.message;
        EXPECT_TRUE(log.lines().empty()) << b.message << ": " << log.lines().front();
    }
    // A line just within the buffer is fine.
    PropertiesPtr ok = parse("a = " + std::string(2040, 'x') + "\n");
    ASSERT_TRUE(ok);
    EXPECT_EQ(strlen(ok->getString("a")), 2040u);
}

// A chain declared from its root down resolves in order; declared from its
// far end, each link waits on the next, which used to take a frame of the
// machine's stack a link (16000 overflowed the sanitizer build's). Only the
// root and the last link hold keys, so the copies stay within their budget.
TEST_F(PropertiesText, LongInheritanceChainsStayLinear) {
    struct Case {
        const char* what;
        int links;
        bool rootFirst;
    };
    for (const Case& c : {Case{"root first", 400, true}, Case{"root last", 16000, false}}) {
        SCOPED_TRACE(c.what);
        std::string text;
        for (int n = 0; n < c.links; ++n) {
            // Counts up from 0 when the root comes first; otherwise it runs from 15999 down to 0,
            // so each link names a parent that appears later in the text.
            const int i = c.rootFirst ? n : c.links - 1 - n;
            // Link i inherits i keys when all links have one: 400 links copy 79800 properties,
            // below the limit of 100000, but 16000 would copy about 128 million. The long chain
            // therefore has keys at its two ends only.
            const bool keyed = c.rootFirst || i == 0 || i == c.links - 1;
            // Link 5 of a keyed chain reads "m n5 : n4" with "k5 = 5" inside; link 0 names no
            // parent.
            text += "m n" + std::to_string(i) + (i ? " : n" + std::to_string(i - 1) : std::string()) + "\n{\n" +
                    (keyed ? "  k" + std::to_string(i) + " = " + std::to_string(i) + "\n" : std::string()) + "}\n";
        }
        PropertiesPtr p = parse(text);
        ASSERT_TRUE(p);
        const std::string lastId = "n" + std::to_string(c.links - 1);
        Properties* last = p->getNamespace(lastId.c_str());
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->getInt("k0"), 0);
        EXPECT_EQ(last->getInt(("k" + std::to_string(c.links - 1)).c_str()), c.links - 1);
    }
}

TEST_F(PropertiesText, InheritedCopiesAreNotInheritedAgain) {
    // b inherits n1, whose child a already holds n0's contents: the copy
    // must come over as it is, once.
    PropertiesPtr p = parse(
        "m n2\n{\n  m n1\n  {\n    m n0\n    {\n      k = 0\n    }\n    m a : n0\n    {\n      j = 1\n    }\n  }\n"
        "  m b : n1\n  {\n  }\n}\n");
    ASSERT_TRUE(p);
    Properties* b = p->getNamespace("b");
    ASSERT_NE(b, nullptr);
    // b has no children of its own, so both come from n1, each of them once and in n1's order.
    EXPECT_EQ(propertiesChildren(b), (Strings{"m n0", "m a"}));
    Properties* a = b->getNamespace("a");
    ASSERT_NE(a, nullptr);
    // Inherited properties come before own ones, so n0's k stands in front of j. A second round of
    // inheriting for this copied namespace must add nothing.
    EXPECT_EQ(propertiesNames(a), (Strings{"k=0", "j=1"}));
}
