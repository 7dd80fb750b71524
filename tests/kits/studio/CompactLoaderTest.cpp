// The compact binary tree: stored and compressed files, node kinds and
// names, and refusal of damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "TestSupport.h"
#include "editor-support/studio/CompactLoader.h"

using namespace studio;

namespace {

std::string fixture(const char* name) {
    return cairn::test::readFile(cairn::test::fixturePath(std::string("studio/") + name));
}

// name -> (type, value) of the root's direct children.
std::map<std::string, std::pair<int, std::string>> members(CompactLoader& l) {
    // The root is used without a null check, so call this after a parse that succeeded. Names are
    // the keys: of two children with one name, the later wins.
    std::map<std::string, std::pair<int, std::string>> out;
    stExpCompactNode* root = l.getRootNode();
    stExpCompactNode* kids = root->getChildren(&l);
    for (int i = 0; i < root->getChildCount(); ++i)
        out[kids[i].getName(&l)] = {kids[i].getType(&l), kids[i].getValue(&l)};
    return out;
}

}  // namespace

TEST(CompactLoader, StoredAndCompressedGiveTheSameNodes) {
    std::string stored = fixture("tree_stored.compact"), packed = fixture("tree_zlib.compact");
    CompactLoader a, b;
    ASSERT_TRUE(a.parseBuffer(stored.data(), stored.size()));
    ASSERT_TRUE(b.parseBuffer(packed.data(), packed.size()));
    // Shows that the second file really is compressed; with two stored files the comparison below
    // would prove nothing about inflating.
    EXPECT_NE(b.header().compressedSize, 0u);
    auto ma = members(a);
    EXPECT_EQ(ma, members(b));
    EXPECT_EQ(a.getRootNode()->getType(&a), 3);
    EXPECT_EQ(ma["name"], std::make_pair(5, std::string("panel")));
    EXPECT_EQ(ma["width"], std::make_pair(6, std::string("120.5")));
    EXPECT_EQ(ma["text"].first, 0);
    EXPECT_EQ(ma["children"].first, 4);
    EXPECT_EQ(ma["options"].first, 3);
}

TEST(CompactLoader, BooleansByFirstCharacterNullStringsEmptyAndObjectNames) {
    std::string stored = fixture("tree_stored.compact");
    CompactLoader l;
    ASSERT_TRUE(l.parseBuffer(stored.data(), stored.size()));
    auto m = members(l);
    EXPECT_EQ(m["visible"].first, 2);
    EXPECT_EQ(m["hidden"].first, 1);
    // Stored as a string attribute: "true" is a string, not a boolean.
    EXPECT_EQ(m["flag"].first, 5);
    // "null" is emptied in the body, so a second read sees it too.
    EXPECT_EQ(m["note"].second, "");
    EXPECT_EQ(members(l)["note"].second, "");

    stExpCompactNode* root = l.getRootNode();
    EXPECT_STREQ(root->getName(&l), "Widget");
    stExpCompactNode* kids = root->getChildren(&l);
    for (int i = 0; i < root->getChildCount(); ++i) {
        if (std::strcmp(kids[i].getName(&l), "children") != 0) continue;
        stExpCompactNode* items = kids[i].getChildren(&l);
        // The count is checked before items[1] is read, since the pointer itself carries no
        // length.
        ASSERT_EQ(kids[i].getChildCount(), 2);
        EXPECT_STREQ(items[0].getName(&l), "first");
        EXPECT_STREQ(items[1].getName(&l), "Widget");
    }
    for (int i = 0; i < root->getChildCount(); ++i) {
        if (std::strcmp(kids[i].getName(&l), "sizes") != 0) continue;
        stExpCompactNode* items = kids[i].getChildren(&l);
        ASSERT_EQ(kids[i].getChildCount(), 3);
        // Array elements are named by their index from zero: the third one, items[2], is named "2"
        // and holds the number 3 as text.
        EXPECT_EQ(items[2].getType(&l), 6);
        EXPECT_STREQ(items[2].getValue(&l), "3");
        EXPECT_STREQ(items[2].getName(&l), "2");
    }
}

TEST(CompactLoader, SecondParseKeepsTheFirstBody) {
    std::string stored = fixture("tree_stored.compact"), packed = fixture("tree_zlib.compact");
    CompactLoader l;
    ASSERT_TRUE(l.parseBuffer(stored.data(), stored.size()));
    // This pointer must stay valid across the second parse, which returns true but leaves the body
    // and the header alone: compressedSize is still the stored file's 0.
    stExpCompactNode* root = l.getRootNode();
    EXPECT_TRUE(l.parseBuffer(packed.data(), packed.size()));
    EXPECT_EQ(l.getRootNode(), root);
    EXPECT_EQ(l.header().compressedSize, 0u);
}

TEST(CompactLoader, DamagedFilesFailWithALogLine) {
    // Each file is paired with part of its log line, so a case passes only when the file is
    // refused for the expected reason and not by some other check.
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        {"damaged_header.compact", "header"},
        {"damaged_offset.compact", "past the end of the body"},
        {"damaged_class.compact", "class that does not exist"},
        {"damaged_zlib.compact", "inflate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string bytes = fixture(c.file);
        // An empty fixture could be refused as well, but for the wrong reason.
        ASSERT_FALSE(bytes.empty());
        // Made anew for each case, so a line logged for one file can't satisfy the next.
        cairn::test::LogCapture log;
        CompactLoader l;
        EXPECT_FALSE(l.parseBuffer(bytes.data(), bytes.size()));
        EXPECT_EQ(l.getRootNode(), nullptr);
        EXPECT_TRUE(log.contains(c.message)) << (log.lines().empty() ? "" : log.lines().front());
        // A refused file does not poison the loader for a good one.
        std::string good = fixture("tree_stored.compact");
        EXPECT_TRUE(l.parseBuffer(good.data(), good.size()));
    }
}

TEST(CompactLoader, CyclicChildrenAndHugeSizesAreRefused) {
    std::string stored = fixture("tree_stored.compact");
    uint32_t nodeOff;
    // Copied out with memcpy because the string's bytes need not be aligned for a uint32_t.
    std::memcpy(&nodeOff, stored.data() + 80, 4);
    // The root's children start at the root itself.
    std::string cyclic = stored;
    uint32_t zero = 0;
    // The offset read above counts from byte 88 of the file. If it were 100, the four zero bytes
    // would land at 88 + 100 + 12 = 200.
    std::memcpy(&cyclic[88 + nodeOff + 12], &zero, 4);
    CompactLoader a;
    EXPECT_FALSE(a.parseBuffer(cyclic.data(), cyclic.size()));

    std::string huge = stored;
    // This is 16 short of 2^32, so a 32-bit sum that adds 16 or more to it wraps round to a small
    // number.
    uint32_t big = 0xFFFFFFF0u;
    std::memcpy(&huge[64], &big, 4);
    CompactLoader b;
    EXPECT_FALSE(b.parseBuffer(huge.data(), huge.size()));
    CompactLoader c;
    EXPECT_FALSE(c.parseBuffer(nullptr, 0));

    // Under the limit, but more than deflate makes of the compressed bytes:
    // refused before the body is allocated.
    std::string inflated = fixture("tree_zlib.compact");
    // 32 × 1048576 = 33554432 bytes, written to the same field at byte 64 as the huge size above.
    uint32_t claim = 32u << 20;
    std::memcpy(&inflated[64], &claim, 4);
    // Starts after the earlier refusals, so the line looked for can only come from this parse.
    cairn::test::LogCapture log;
    CompactLoader d;
    EXPECT_FALSE(d.parseBuffer(inflated.data(), inflated.size()));
    EXPECT_TRUE(log.contains("compressed bytes can hold"));
}
