// Reading response heads line by line: heads replace each other, repeats
// join, folded lines continue, trailers and noise are skipped, malformed
// status lines and lengths that are not one length stop the reading; and
// the Content-Range reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/HttpHeadParser.h"

namespace cairn {
namespace {

// The parser hands its fields over by reference, so each head is kept here as a copy that later
// lines can't change.
struct Head {
    long code;
    os::HttpFields fields;
};

std::vector<Head> readHeads(const std::vector<std::string>& lines, bool* ok = nullptr) {
    std::vector<Head> heads;
    os::HttpHeadParser parser([&](long code, os::HttpFields& fields) { heads.push_back({code, fields}); });
    bool good = true;
    // feedLine stands left of the && so that lines after a failure are still fed; the other way
    // round, the loop would stop calling the parser and could not show that it stays stopped. Once
    // false, the result stays false.
    for (const auto& l : lines) good = parser.feedLine(l.data(), l.size()) && good;
    if (ok) *ok = good;
    return heads;
}

TEST(HttpHeadParserTest, HeadsFieldsRepeatsAndFolding) {
    const auto heads = readHeads({"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 302 Found\r\n", "Location: /x\r\n",
                                  "\r\n", "HTTP/2 200\r\n", "Set-Cookie: a=1\r\n", "X-Long: first\r\n",
                                  "\t continued \r\n", "set-cookie:b=2\r\n", "no colon here\r\n", ": no name\r\n",
                                  "\r\n", "Trailer-Field: after the body\r\n"});
    // The line after the last blank one is a trailer and opens no fourth head.
    ASSERT_EQ(heads.size(), 3u);
    EXPECT_EQ(heads[0].code, 100);
    EXPECT_TRUE(heads[0].fields.empty());
    EXPECT_EQ(heads[1].code, 302);
    EXPECT_EQ(heads[2].code, 200);
    // The two cookies join with a comma under the spelling seen first. The folded line loses its
    // surrounding blanks and is attached with one space. The line without a colon and the one
    // without a name vanish without failing the reading.
    const os::HttpFields want = {{"Set-Cookie", "a=1, b=2"}, {"X-Long", "first continued"}};
    EXPECT_EQ(heads[2].fields, want);
    ASSERT_NE(os::httpField(heads[2].fields, "x-long"), nullptr);
    EXPECT_EQ(os::httpField(heads[2].fields, "Trailer-Field"), nullptr);
}

// The codes are in turn absent, too short, not a number, below 100 and too long. A well-formed
// head follows each, and it must not be delivered, since a failure is final for the parser.
TEST(HttpHeadParserTest, MalformedStatusLinesStopTheReading) {
    for (const char* status : {"HTTP/1.1", "HTTP/1.1 20", "HTTP/1.1 2x0 OK", "HTTP/1.1 099 Low", "HTTP/1.1 2000"}) {
        SCOPED_TRACE(status);
        bool ok = true;
        const auto heads = readHeads({status, "A: b", "", "HTTP/1.1 200 OK", ""}, &ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(heads.empty());
    }
}

TEST(HttpHeadParserTest, AFinalHeadNeedsOneContentLength) {
    struct Case {
        std::vector<std::string> fields;
        bool ok;
    };
    // Lengths are compared as numbers, so 0005 and 5 agree. 9223372036854775807 is the largest
    // signed 64-bit value and passes; one more is refused. 18446744073709551616 is 2 to the power
    // of 64 and would wrap to 0 in unchecked 64-bit arithmetic.
    const Case cases[] = {
        {{"Content-Length: 5"}, true},
        {{"Content-Length: 5", "Content-Length: 5"}, true},
        {{"Content-Length: 0005, 5"}, true},
        {{"Content-Length: 9223372036854775807"}, true},
        {{"Content-Length: 3", "Content-Length: 6"}, false},
        {{"Content-Length: 18446744073709551616"}, false},
        {{"Content-Length: 9223372036854775808"}, false},
        {{"Content-Length: -5"}, false},
        {{"Content-Length: 5x"}, false},
        {{"Content-Length:"}, false},
        {{"Content-Length: 5,"}, false},
        // The chunks frame the body; the length is not read.
        {{"Transfer-Encoding: chunked", "Content-Length: -5"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields[0] + (c.fields.size() > 1 ? " + " + c.fields[1] : ""));
        std::vector<std::string> lines = {"HTTP/1.1 200 OK"};
        lines.insert(lines.end(), c.fields.begin(), c.fields.end());
        lines.push_back("");
        bool ok = true;
        // The parser works without a callback; its state alone tells the outcome.
        os::HttpHeadParser parser(nullptr);
        for (const auto& l : lines) ok = parser.feedLine(l.data(), l.size()) && ok;
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(parser.complete(), c.ok);
        EXPECT_EQ(parser.failed(), !c.ok);
    }
    // An interim head frames no body.
    EXPECT_EQ(readHeads({"HTTP/1.1 100 Continue", "Content-Length: x", "", "HTTP/1.1 200 OK", ""}).size(), 2u);
}

TEST(HttpHeadParserTest, ContentRange) {
    struct Case {
        const char* text;
        bool ok;
        int64_t first, last, total;
    };
    // Positions count from 0 and the last one is included, so "5-9/9" fails: a last position of 9
    // needs a total of at least 10. An unknown total, written as a star, is reported as -1.
    const Case cases[] = {
        {"bytes 100-199/200", true, 100, 199, 200},
        {"bytes 0-0/*", true, 0, 0, -1},
        {"bytes 10-14/20", true, 10, 14, 20},
        {"bytes 5-4/10", false, 0, 0, 0},
        {"bytes 5-9/9", false, 0, 0, 0},
        {"bytes -5/10", false, 0, 0, 0},
        {"items 0-1/2", false, 0, 0, 0},
        {"bytes 1-2", false, 0, 0, 0},
        {"bytes 1-99999999999999999999/9", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int64_t first = -7, total = -7, last = -7;
        EXPECT_EQ(os::parseContentRange(c.text, first, total, &last), c.ok);
        if (c.ok) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(last, c.last);
            EXPECT_EQ(total, c.total);
        }
    }
}

}  // namespace
}  // namespace cairn
