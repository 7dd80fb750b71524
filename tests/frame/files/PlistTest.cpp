/*
 * Sends values through property list files and back, then feeds the reader XML and binary
 * documents made by hand or loaded from fixtures. The fu readers answer a failure, or a root of
 * the wrong kind, with an empty container, which a valid empty document gives too;
 * os::plist::parse() is called directly where the two must be told apart, since it returns false.
 * The binary tests assemble a document as header, objects, offset table and 32-byte trailer, so
 * their offsets have to match the object bytes exactly.
 */
#include <cmath>

#include "FileUtilsTestFixture.h"
#include "base/PropertyList.h"

namespace cairn {
namespace test {
namespace {

using Plist = FileUtilsFixture;

// Only wraps the body, without checking or escaping it, so tests can pass broken markup through.
std::string xmlPlist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

TEST_F(Plist, MapRoundTrip) {
    ValueMap nested;
    nested["inner"] = Value("deep");
    ValueVector list{Value(1), Value("two"), Value(true), Value(ValueMap{{"k", Value(2)}}), Value(ValueVector{})};
    ValueMap dict;
    dict["int"] = Value(-7);
    // Above 127, so a detour through a signed char would come back negative.
    dict["byte"] = Value(static_cast<unsigned char>(200));
    dict["unsigned"] = Value(4000000000u);
    dict["float"] = Value(0.1f);
    dict["double"] = Value(0.1);
    dict["yes"] = Value(true);
    dict["no"] = Value(false);
    // Markup characters, a CR, a tab and multi-byte UTF-8. An XML parser turns a raw CR LF into
    // LF, so the CR survives only if the writer escapes it.
    dict["text"] = Value("a<b>&c\r\n\ttab \xC3\xA9 \xE2\x9C\x93");
    dict["empty"] = Value("");
    dict["list"] = Value(list);
    dict["map"] = Value(nested);
    dict["emptymap"] = Value(ValueMap{});
    dict["key with <&>"] = Value(1);

    const std::string path = data.file("round.plist");
    ASSERT_TRUE(fu->writeValueMapToFile(dict, path));
    ValueMap back = fu->getValueMapFromFile(path);
    // Equal sizes show that the empty text, list and map are written too and not dropped as if
    // they were NONE.
    ASSERT_EQ(back.size(), dict.size());
    EXPECT_EQ(back["int"].getType(), Value::Type::INTEGER);
    EXPECT_EQ(back["int"].asInt(), -7);
    EXPECT_EQ(back["byte"].asInt(), 200);
    // 4000000000 does not fit 32 signed bits: its low 32 bits come back.
    EXPECT_EQ(back["unsigned"].getType(), Value::Type::INTEGER);
    // Held as -294967296, which is 4000000000 - 2^32; read as unsigned, the same bits give the old
    // value.
    EXPECT_EQ(back["unsigned"].asUnsignedInt(), 4000000000u);
    // Every real reads back as a double, never as a float.
    EXPECT_EQ(back["float"].getType(), Value::Type::DOUBLE);
    // Narrowing gives exactly 0.1f again, so the text carries enough digits for the float; the
    // double below has to match without any rounding.
    EXPECT_EQ(static_cast<float>(back["float"].asDouble()), 0.1f);
    EXPECT_EQ(back["double"].getType(), Value::Type::DOUBLE);
    EXPECT_EQ(back["double"].asDouble(), 0.1);
    EXPECT_EQ(back["yes"].getType(), Value::Type::BOOLEAN);
    EXPECT_TRUE(back["yes"].asBool());
    EXPECT_FALSE(back["no"].asBool());
    EXPECT_EQ(back["text"].asString(), dict["text"].asString());
    EXPECT_EQ(back["empty"].getType(), Value::Type::STRING);
    EXPECT_EQ(back["key with <&>"].asInt(), 1);
    ASSERT_EQ(back["list"].getType(), Value::Type::VECTOR);
    const ValueVector& l = back["list"].asValueVector();
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(l[1].asString(), "two");
    EXPECT_EQ(l[3].asValueMap().at("k").asInt(), 2);
    EXPECT_EQ(l[4].getType(), Value::Type::VECTOR);
    EXPECT_EQ(back["map"].asValueMap().at("inner").asString(), "deep");
    EXPECT_EQ(back["emptymap"].getType(), Value::Type::MAP);

    // The same dictionary always gives the same file.
    ASSERT_TRUE(fu->writeToFile(dict, data.file("again.plist")));
    // The second file came through writeToFile(), so both entry points have to give the same
    // bytes.
    EXPECT_EQ(readFile(path), readFile(data.file("again.plist")));
}

TEST_F(Plist, VectorRoundTripAndSpecialReals) {
    // Infinity has no digits to write, and -1.5e300 is far outside the range of a float, so a
    // reader going through float would turn it into infinity.
    ValueVector list{Value(std::numeric_limits<double>::infinity()), Value(-1.5e300), Value(0.0), Value("x")};
    const std::string path = data.file("list.plist");
    ASSERT_TRUE(fu->writeValueVectorToFile(list, path));
    // Copied into the bundle so that the list is read by bare name; the map reader below gets the
    // absolute path.
    put("list.plist", readFile(path));
    ValueVector back = fu->getValueVectorFromFile("list.plist");
    ASSERT_EQ(back.size(), 4u);
    EXPECT_TRUE(std::isinf(back[0].asDouble()));
    EXPECT_EQ(back[1].asDouble(), -1.5e300);
    EXPECT_EQ(back[3].asString(), "x");
    // The root of another kind reads as empty.
    EXPECT_TRUE(fu->getValueMapFromFile(path).empty());
    put("map.plist", xmlPlist("<dict/>"));
    EXPECT_TRUE(fu->getValueVectorFromFile("map.plist").empty());
}

TEST_F(Plist, UnwritableValues) {
    ValueMap dict;
    dict["keep"] = Value(1);
    dict["drop"] = Value();
    // Inside a dictionary, lists are compacted as well: the NONE is dropped and the 2 moves from
    // index 1 to index 0.
    dict["list"] = Value(ValueVector{Value(), Value(2)});
    const std::string path = data.file("compact.plist");
    ASSERT_TRUE(fu->writeValueMapToFile(dict, path));
    ValueMap back = fu->getValueMapFromFile(path);
    EXPECT_EQ(back.size(), 2u);
    EXPECT_EQ(back.count("drop"), 0u);
    ASSERT_EQ(back["list"].asValueVector().size(), 1u);
    EXPECT_EQ(back["list"].asValueVector()[0].asInt(), 2);
    // The caller's dictionary is left alone.
    EXPECT_EQ(dict.size(), 3u);

    // A list is not compacted: a NONE element fails the write, and nothing
    // is written.
    const std::string listPath = data.file("none.plist");
    EXPECT_FALSE(fu->writeValueVectorToFile({Value(1), Value()}, listPath));
    EXPECT_FALSE(fu->isFileExist(listPath));

    ValueMap withIntKeys;
    // Property list keys are strings, so a map with integer keys has no written form and fails the
    // whole write.
    withIntKeys["m"] = Value(ValueMapIntKey{{1, Value(1)}});
    EXPECT_FALSE(fu->writeValueMapToFile(withIntKeys, data.file("intkey.plist")));
    // The text has to be valid UTF-8, and below, U+0001 is a character XML 1.0 does not allow.
    // Both fail the write rather than produce a file that cannot be read.
    EXPECT_FALSE(fu->writeValueMapToFile({{"bad", Value("\xff\xfe")}}, data.file("utf8.plist")));
    EXPECT_FALSE(fu->writeValueMapToFile({{"ctl", Value("a\x01")}}, data.file("ctl.plist")));
    EXPECT_FALSE(fu->writeValueMapToFile({{"a", Value(1)}}, data.file("no/dir/x.plist")));

    // A failed write leaves the old file whole.
    ASSERT_TRUE(fu->writeValueMapToFile({{"old", Value(1)}}, path));
    // The value is refused before the file at path is replaced; otherwise "old" would be lost.
    EXPECT_FALSE(fu->writeValueMapToFile({{"new", Value(ValueMapIntKey{})}}, path));
    EXPECT_EQ(fu->getValueMapFromFile(path).count("old"), 1u);
}

TEST_F(Plist, XmlReadingRules) {
    const std::string doc = xmlPlist(
        "<dict>"
        "<key>big</key><integer>4294967297</integer>"
        "<key>min</key><integer>2147483648</integer>"
        "<key>hex</key><integer>0x10</integer>"
        "<key>neg</key><integer> -12 </integer>"
        "<key>date</key><date>2020-01-01T00:00:00Z</date>"
        "<key>data</key><data>AAE=</data>"
        "<key>amp</key><string>a&amp;b &#x263A;</string>"
        "<key>cdata</key><string><![CDATA[<raw>]]></string>"
        "<key>list</key><array><date>2020-01-01T00:00:00Z</date><integer>1</integer></array>"
        "</dict>");
    ValueMap m = fu->getValueMapFromData(doc.data(), static_cast<int>(doc.size()));
    // All nine keys are present, including date and data, whose values cannot be represented and
    // read as NONE.
    ASSERT_EQ(m.size(), 9u);
    // Integers keep their low 32 bits: 4294967297 is 2^32 + 1 and gives 1, and 2147483648 is 2^31
    // and gives INT32_MIN.
    EXPECT_EQ(m["big"].asInt(), 1);
    EXPECT_EQ(m["min"].asInt(), INT32_MIN);
    EXPECT_EQ(m["hex"].asInt(), 16);
    EXPECT_EQ(m["neg"].asInt(), -12);
    EXPECT_EQ(m["date"].getType(), Value::Type::NONE);
    EXPECT_EQ(m["data"].getType(), Value::Type::NONE);
    EXPECT_EQ(m["amp"].asString(), "a&b \xE2\x98\xBA");
    EXPECT_EQ(m["cdata"].asString(), "<raw>");
    // The date stays in the list as a NONE element, so the integer behind it keeps index 1. Only
    // writing a dictionary compacts lists.
    ASSERT_EQ(m["list"].asValueVector().size(), 2u);
    EXPECT_EQ(m["list"].asValueVector()[0].getType(), Value::Type::NONE);
}

TEST_F(Plist, MalformedInputReadsAsEmpty) {
    std::string deep;
    // Opening tags alone are enough: the nesting limit has to stop the reader long before depth
    // 2000 uses up the stack.
    for (int i = 0; i < 2000; ++i) deep += "<array>";
    const std::string cases[] = {
        "",
        "not xml at all",
        xmlPlist("<dict><key>a</key><integer>1</integer>"),               // cut short
        xmlPlist("<dict><key>a</key></dict>"),                            // key without value
        xmlPlist("<dict><string>a</string><integer>1</integer></dict>"),  // value where a key belongs
        xmlPlist("<dict><key>a</key><integer>12x</integer></dict>"),
        xmlPlist("<dict><key>a</key><integer>99999999999999999999999</integer></dict>"),
        xmlPlist("<dict><key>a</key><real>1.5.5</real></dict>"),
        xmlPlist("<dict><key>a</key><blob/></dict>"),
        xmlPlist(""),
        xmlPlist(deep),
        std::string("bplist00"),
        std::string("bplist00") + std::string(40, '\xff'),
    };
    for (const auto& c : cases) {
        // Shortened because the nested case alone is over 14000 characters long.
        SCOPED_TRACE(c.substr(0, 80));
        LogCapture log;
        EXPECT_TRUE(fu->getValueMapFromData(c.data(), static_cast<int>(c.size())).empty());
        Value v;
        // An empty map could also mean a root of another kind, so the parser itself is asked
        // whether it failed.
        EXPECT_FALSE(os::plist::parse(c.data(), c.size(), v));
        EXPECT_TRUE(v.isNull());
        // Malformed is not worth a line; only the nesting limit may speak.
        if (c != xmlPlist(deep)) {
            EXPECT_TRUE(log.lines().empty()) << log.lines().size() << " lines";
        }
    }
    LogCapture log;
    // The document that is cut short, now read through a file. Together with the missing file it
    // shows that the file readers stay silent too.
    put("bad.plist", cases[2]);
    EXPECT_TRUE(fu->getValueMapFromFile("bad.plist").empty());
    EXPECT_TRUE(fu->getValueVectorFromFile("bad.plist").empty());
    EXPECT_TRUE(fu->getValueMapFromFile("missing.plist").empty());
    EXPECT_TRUE(log.lines().empty()) << log.lines().size() << " lines";
}

TEST_F(Plist, BinaryPropertyLists) {
    const std::string bytes = readFile(fixturePath("files/sample.bplist"));
    ASSERT_FALSE(bytes.empty());
    ValueMap m = fu->getValueMapFromData(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_EQ(m.size(), 12u);
    EXPECT_EQ(m["name"].asString(), "cairn");
    EXPECT_EQ(m["count"].asInt(), 42);
    EXPECT_EQ(m["big"].asInt(), 1);
    EXPECT_EQ(m["neg"].asInt(), -5);
    // A date and a data block read as NONE further down, as in XML, and both still count among the
    // twelve entries.
    EXPECT_EQ(m["ratio"].getType(), Value::Type::DOUBLE);
    EXPECT_EQ(m["ratio"].asDouble(), 0.5);
    EXPECT_TRUE(m["flag"].asBool());
    EXPECT_EQ(m["off"].getType(), Value::Type::BOOLEAN);
    EXPECT_FALSE(m["off"].asBool());
    ASSERT_EQ(m["list"].asValueVector().size(), 3u);
    EXPECT_EQ(m["list"].asValueVector()[2].asDouble(), 3.25);
    EXPECT_EQ(m["nested"].asValueMap().at("k").asString(), "v");
    EXPECT_EQ(m["when"].getType(), Value::Type::NONE);
    EXPECT_EQ(m["blob"].getType(), Value::Type::NONE);
    EXPECT_EQ(m["unicode"].asString(), "h\xC3\xA9llo \xE2\x9C\x93");

    // Every truncation fails cleanly; so does every single damaged byte of
    // the trailer and offset table (the reader never leaves the buffer).
    for (size_t n = 0; n < bytes.size(); n += 7) {
        Value v;
        EXPECT_FALSE(os::plist::parse(bytes.data(), n, v)) << n;
    }
    // Starts at 8 to leave the "bplist00" header intact, without which the binary reader would not
    // be reached. The result is ignored because a flipped byte inside a text may still parse; what
    // counts is that each call returns.
    for (size_t i = 8; i < bytes.size(); ++i) {
        std::string damaged = bytes;
        damaged[i] = static_cast<char>(damaged[i] ^ 0xff);
        Value v;
        os::plist::parse(damaged.data(), damaged.size(), v);
    }
}

// A hand-made binary list: a single-precision real, and an array that holds
// itself.
TEST_F(Plist, BinaryFloatsAndCycles) {
    // Builds a complete document. Offsets count from the start of the file, so the first object is
    // at 8, behind the header. The trailer fields for object count, top object and table position
    // are 8 bytes each, big-endian; only the lowest byte of each is set, so these values have to
    // stay below 256.
    auto make = [](const std::string& objects, const std::vector<uint8_t>& offsets, uint8_t top) {
        std::string b = "bplist00" + objects;
        size_t table = b.size();
        for (uint8_t o : offsets) b += static_cast<char>(o);
        std::string trailer(32, '\0');
        trailer[6] = 1;  // offset size
        trailer[7] = 1;  // ref size
        trailer[15] = static_cast<char>(offsets.size());
        trailer[23] = static_cast<char>(top);
        trailer[31] = static_cast<char>(table);
        return b + trailer;
    };
    // Object 0: array of [1]; object 1: float 1.5 (0x3FC00000).
    std::string floats = make(std::string("\xA1\x01", 2) + std::string("\x22\x3F\xC0\x00\x00", 5), {8, 10}, 0);
    Value v;
    ASSERT_TRUE(os::plist::parse(floats.data(), floats.size(), v));
    ASSERT_EQ(v.getType(), Value::Type::VECTOR);
    // The binary format records the width of a real, so this one stays a FLOAT, while reals from
    // XML come back as DOUBLE.
    EXPECT_EQ(v.asValueVector()[0].getType(), Value::Type::FLOAT);
    EXPECT_EQ(v.asValueVector()[0].asFloat(), 1.5f);

    // The single reference names object 0, the array itself, so following it without a check would
    // recurse without end.
    std::string cycle = make(std::string("\xA1\x00", 2), {8}, 0);
    EXPECT_FALSE(os::plist::parse(cycle.data(), cycle.size(), v));
    // A count far beyond the buffer.
    std::string huge = make(std::string("\xAF\x13\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10), {8}, 0);
    EXPECT_FALSE(os::plist::parse(huge.data(), huge.size(), v));
}

// Shared objects are decoded once per reference: a file of a few hundred
// bytes whose every level is an array of two references to the next names
// 2^40 strings, and must fail as a whole, at once. A real sheet whose
// frames share every string still loads.
TEST_F(Plist, BinarySharingIsBounded) {
    // Object i is an array at 8 + 3 * i holding two references to object i + 1, and the last
    // object is a one-letter string. Expanding n levels gives 2^n strings: 64 for 6 levels.
    auto doubling = [](int levels) {
        std::string b = "bplist00";
        std::vector<uint8_t> offsets;
        for (int i = 0; i < levels; ++i) {
            offsets.push_back(static_cast<uint8_t>(b.size()));
            b += '\xA2';
            b += static_cast<char>(i + 1);
            b += static_cast<char>(i + 1);
        }
        offsets.push_back(static_cast<uint8_t>(b.size()));
        // 0x51 is an ASCII string of length 1 and the "x" is its text; the hex escape ends there
        // because x is not a hex digit.
        b += "\x51x";
        const size_t table = b.size();
        for (uint8_t o : offsets) b += static_cast<char>(o);
        std::string trailer(32, '\0');
        trailer[6] = 1;
        trailer[7] = 1;
        // Byte 23, the top object, stays 0, so decoding starts at the outermost array.
        trailer[15] = static_cast<char>(offsets.size());
        trailer[31] = static_cast<char>(table);
        return b + trailer;
    };
    Value v;
    const std::string small = doubling(6);
    ASSERT_TRUE(os::plist::parse(small.data(), small.size(), v));
    EXPECT_EQ(v.asValueVector()[1].asValueVector()[0].asValueVector().size(), 2u);
    const std::string bomb = doubling(40);
    // 8 header, 120 array, 2 string, 41 table and 32 trailer bytes make 203. Below 256, the
    // one-byte offsets of the builder also hold.
    ASSERT_LT(bomb.size(), 256u);
    {
        LogCapture log;
        EXPECT_FALSE(os::plist::parse(bomb.data(), bomb.size(), v));
        // v still held the tree of the small document, so a failed parse has to clear it and leave
        // no partial result.
        EXPECT_TRUE(v.isNull());
        EXPECT_TRUE(log.contains("expands past"));
    }
    EXPECT_TRUE(fu->getValueMapFromData(bomb.data(), static_cast<int>(bomb.size())).empty());

    const std::string sheet = readFile(fixturePath("files/shared_sheet.bplist"));
    // Makes sure that size times kBinaryExpansion is above kBinaryExpansionFloor, so the fixture
    // is large enough to test more than the floor.
    ASSERT_GT(sheet.size(), os::plist::kBinaryExpansionFloor / os::plist::kBinaryExpansion);
    ValueMap m = fu->getValueMapFromData(sheet.data(), static_cast<int>(sheet.size()));
    ASSERT_EQ(m["frames"].asValueMap().size(), 800u);
    EXPECT_EQ(m["frames"].asValueMap()["frame_0799.png"].asValueMap()["sourceSize"].asString(), "{32,32}");
}

TEST_F(Plist, StoreHoldsDictionariesButNotLists) {
    const std::string dict = xmlPlist("<dict><key>a</key><true/></dict>");
    const std::string list = xmlPlist("<array><true/></array>");
    // An index entry is name, pack file, offset and length, closed by "^". The list starts where
    // the dictionary ends, so the order of the two in pack.bin has to match.
    put("FD", "menu.plist,pack.bin,0," + std::to_string(dict.size()) + "^list.plist,pack.bin," +
                  std::to_string(dict.size()) + "," + std::to_string(list.size()) + "^");
    put("pack.bin", dict + list);
    // A packed entry resolves to a prefixed name and not to a path on disk.
    EXPECT_EQ(fu->fullPathForFilename("menu.plist"), "kwoDecrypt-menu.plist");
    EXPECT_TRUE(fu->getValueMapFromFile("menu.plist")["a"].asBool());
    // The packed bytes are a valid list and the index entry is correct; the list reader still
    // gives nothing for a store entry.
    EXPECT_TRUE(fu->getValueVectorFromFile("list.plist").empty());
}

}  // namespace
}  // namespace test
}  // namespace cairn
