/*
 * Feeds small XML documents through the parser's two in-memory routes, parse and parseIntrusive,
 * and checks the callbacks each one raises. A recording delegator turns callbacks into lines of
 * text, and one helper per route returns those lines with the parser's result, so a test can
 * compare a whole event list at once. Failing documents are judged by the result and by a captured
 * log message. The last test takes the same delegator through parsing by file path.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BaseSupport.h"
#include "files/SAXParser.h"

using namespace cairn;

namespace {

// Records every event as one readable line.
class Recorder : public SAXDelegator {
public:
    std::vector<std::string> events;
    void startElement(void*, const char* name, const char** attributes) override {
        std::string e = std::string("start ") + name;
        // The array alternates names and values and ends at a null pointer, so x='1' y="2" is
        // recorded as "x 1 y 2".
        for (const char** a = attributes; *a; ++a) e += std::string(" ") + *a;
        events.push_back(e);
    }
    void endElement(void*, const char* name) override { events.push_back(std::string("end ") + name); }
    void textHandler(void*, const char* text, int length) override {
        // The length decides where the text ends; a terminating zero is not relied on.
        events.push_back("text [" + std::string(text, static_cast<size_t>(length)) + "]");
    }
};

struct SaxRun {
    bool ok;
    std::vector<std::string> events;
};

SaxRun runTinyxml(const std::string& doc) {
    Recorder r;
    SAXParser p;
    p.init("UTF-8");
    p.setDelegator(&r);
    bool ok = p.parse(doc.data(), doc.size());
    return {ok, r.events};
}

// The parser is given a writable, zero-terminated copy, while the size passed leaves the added
// zero out. The recorded events are strings of their own, so they outlive the buffer.
SaxRun runIntrusive(const std::string& doc) {
    std::vector<char> buf(doc.begin(), doc.end());
    buf.push_back(0);
    Recorder r;
    SAXParser p;
    p.setDelegator(&r);
    bool ok = p.parseIntrusive(buf.data(), doc.size());
    return {ok, r.events};
}

using Events = std::vector<std::string>;

}  // namespace

TEST(SAXParser, SmallDocumentGivesTheSameEventsOnBothPaths) {
    const std::string doc =
        "<?xml version=\"1.0\"?>\n<!-- map -->\n<map w='2'>\n  <a x='1' y=\"2\"/>\n  <t>hi</t>\n</map>\n";
    Events expected = {"start map w 2", "start a x 1 y 2", "end a", "start t", "text [hi]", "end t", "end map"};
    SaxRun tiny = runTinyxml(doc);
    EXPECT_TRUE(tiny.ok);
    // tinyxml2 keeps the whitespace-only text between tags (whitespace is
    // preserved); the intrusive path drops it.
    Events tinyElements;
    // rfind with position 0 matches at the start only, so "text [hi]" stays while text beginning
    // with a line break goes.
    for (auto& e : tiny.events)
        if (e.rfind("text [\n", 0) != 0) tinyElements.push_back(e);
    EXPECT_EQ(tinyElements, expected);

    SaxRun in = runIntrusive(doc);
    EXPECT_TRUE(in.ok);
    EXPECT_EQ(in.events, expected);
}

TEST(SAXParser, IntrusiveTextKeepsSpacesAndDecodesEntities) {
    SaxRun r = runIntrusive("<a>  hi&amp;bye  <b/>  </a>");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.events, (Events{"start a", "text [  hi&bye  ]", "start b", "end b", "end a"}));

    r = runIntrusive("<a v='&lt;&gt;&quot;&apos;&unknown;'>&#65;&#x42;&#20320;</a>");
    ASSERT_TRUE(r.ok);
    // 65 and hex 42 are A and B; 20320 is U+4F60, three bytes in UTF-8. The unknown entity stays
    // as written.
    EXPECT_EQ(r.events, (Events{"start a v <>\"'&unknown;", "text [AB\xE4\xBD\xA0]", "end a"}));

    // A byte-order mark, a doctype with nested brackets, CDATA and a
    // processing instruction raise nothing of their own.
    r = runIntrusive("\xEF\xBB\xBF<!DOCTYPE a [<!ENTITY x [y]>]><a><![CDATA[<zz>]]><?pi x?></a>");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.events, (Events{"start a", "end a"}));

    // The closing name is not compared with the opening one.
    r = runIntrusive("<a></b>");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.events, (Events{"start a", "end a"}));
}

TEST(SAXParser, IntrusiveErrorsAreReported) {
    struct Case {
        const char* doc;
        const char* message;
    };
    // Hex 110000 is one past the last Unicode code point, and the long decimal is too big for 64
    // bits.
    const Case cases[] = {
        {"x<a/>", "expected <"},
        {"<a><!-- never closed", "unexpected end of data"},
        {"<a>text", "unexpected end of data"},
        {"< a/>", "expected element name"},
        {"<a x></a>", "expected ="},
        {"<a x=1/>", "expected ' or \""},
        {"<a x='1/>", "expected ' or \""},
        {"<a/ >", "expected >"},
        {"<a>&#65</a>", "expected ;"},
        {"<a>&#x110000;</a>", "invalid numeric character entity"},
        {"<a>&#99999999999999999999999;</a>", "invalid numeric character entity"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that an earlier message cannot satisfy a later check.
        test::LogCapture log;
        SaxRun r = runIntrusive(c.doc);
        EXPECT_FALSE(r.ok) << c.doc;
        EXPECT_TRUE(log.contains(c.message)) << c.doc;
    }
    // Events before the error have been delivered.
    SaxRun r = runIntrusive("<a><b/>x");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.events, (Events{"start a", "start b", "end b", "text [x]"}));
}

TEST(SAXParser, DeepNestingIsRefusedNotOverflowed) {
    std::string doc;
    for (int i = 0; i < 100000; ++i) doc += "<a>";
    test::LogCapture log;
    SaxRun r = runIntrusive(doc);
    EXPECT_FALSE(r.ok);
    // The tags are also never closed, so failure alone would not prove the depth limit; the
    // message does.
    EXPECT_TRUE(log.contains("nested too deeply"));
    EXPECT_FALSE(runTinyxml(doc).ok);
}

TEST(SAXParser, TinyxmlPathReportsMalformedDocuments) {
    test::LogCapture log;
    // The intrusive route accepts a mismatched closing name; this one must not.
    SaxRun r = runTinyxml("<a><b></a>");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(log.contains("SAXParser:"));
    // Text before the root is legal for tinyxml2, not for the tokenizer.
    EXPECT_TRUE(runTinyxml("x<a/>").ok);
    // An empty buffer succeeds without events, whereas an empty file is refused.
    SaxRun empty = runTinyxml("");
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.events.empty());
}

TEST(SAXParser, ParsesFilesAndRefusesMissingOnes) {
    test::TempDir dir;
    ASSERT_TRUE(dir.write("m.xml", "<m><p k='v'>t</p></m>"));
    ASSERT_TRUE(dir.write("empty.xml", ""));
    Recorder r;
    SAXParser p;
    p.setDelegator(&r);
    EXPECT_TRUE(p.parse(dir.file("m.xml")));
    EXPECT_EQ(r.events, (Events{"start m", "start p k v", "text [t]", "end p", "end m"}));
    EXPECT_FALSE(p.parse(dir.file("empty.xml")));
    EXPECT_FALSE(p.parse(dir.file("missing.xml")));
}
