#include <gtest/gtest.h>

#include <string>

#include "support/BaseSupport.h"
#include "base/JsonParse.h"

using namespace cairn;

namespace {

std::string jsonParseNested(unsigned levels, const std::string& inner = "1") {
    std::string text;
    for (unsigned i = 0; i < levels; ++i) text += i % 2 ? "[" : "{\"k\":";
    text += inner;
    for (unsigned i = levels; i-- > 0;) text += i % 2 ? "]" : "}";
    return text;
}

}  // namespace

// What every reader of outside JSON relies on: the limit reads, one level
// more does not, whatever the text's size, and each refusal leaves a null
// document and one line that names the reader.
TEST(JsonParseTest, NestingUpToTheLimitReadsAndPastItIsRefused) {
    JsonDocument doc;
    ASSERT_TRUE(parseJson(doc, jsonParseNested(kJsonMaxDepth), "test"));
    EXPECT_TRUE(doc.IsObject());
    // Brackets inside strings are text.
    ASSERT_TRUE(parseJson(doc, "{\"s\": \"" + std::string(100000, '[') + "\\\"\"}", "test"));
    EXPECT_EQ(doc["s"].GetStringLength(), 100001u);

    struct Case {
        std::string text;
        const char* logged;
    } cases[] = {
        {jsonParseNested(kJsonMaxDepth + 1), "deep reader: arrays and objects nested too deeply (past 256 levels"},
        {std::string(300000, '['), "deep reader: arrays and objects nested too deeply"},
        {"{\"a\": [1, 2}", "deep reader: not valid JSON ("},
        {"", "deep reader: not valid JSON (The document is empty."},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(parseJson(doc, "[1]", "test"));
        test::LogCapture log;
        EXPECT_FALSE(parseJson(doc, c.text, "deep reader")) << c.logged;
        EXPECT_TRUE(doc.IsNull()) << c.logged;
        EXPECT_EQ(log.lines().size(), 1u) << c.logged;
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
    }

    // A reader that takes plain text as well hears only of the nesting.
    test::LogCapture log;
    EXPECT_FALSE(parseJson(doc, "plain", "quiet", JsonSyntaxErrors::quiet));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(parseJson(doc, std::string(1000, '['), "quiet", JsonSyntaxErrors::quiet));
    EXPECT_TRUE(log.contains("quiet: arrays and objects nested too deeply"));
}
