// Our FastLZ codec: round trips of both levels over sizes and kinds of data,
// hand-written streams decoded to exact bytes, and streams that must be
// refused (truncated, reaching before the start, overfilling the output).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "fastlz/FastLZ.h"

namespace fastlztest {

using Bytes = std::vector<uint8_t>;

// The generator's sequence is fixed by the standard, so a given size and seed give the same bytes
// on each run and a failure can be repeated.
Bytes fastlzRandom(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& c : b) c = static_cast<uint8_t>(rng());
    return b;
}

// Mixes two kinds of repetition in blocks of 997 bytes: 500 bytes of a 27-character text, which
// give matches at a distance, then 497 bytes whose value changes every 64, which give runs that
// overlap themselves.
Bytes fastlzRepetitive(size_t n) {
    Bytes b(n);
    const std::string text = "the walkable floor of tile ";
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i % 997 < 500 ? text[i % text.size()] : (i / 64) & 3);
    return b;
}

TEST(FastLZTest, RoundTripsBothLevelsOverSizesAndKinds) {
    // 31, 32 and 33 lie around the longest literal run, 32 bytes, where a second control byte
    // becomes necessary.
    const size_t sizes[] = {1, 2, 3, 4, 31, 32, 33, 300, 64 * 1024, 1024 * 1024};
    for (const size_t n : sizes) {
        for (int kind = 0; kind < 2; ++kind) {
            const Bytes in = kind ? fastlzRepetitive(n) : fastlzRandom(n, static_cast<uint32_t>(n));
            for (int level = 1; level <= 2; ++level) {
                Bytes packed(fastlz::maxOutputSize(n));
                const size_t c = fastlz::compressLevel(level, in.data(), n, packed.data(), packed.size());
                ASSERT_GT(c, 0u) << n << " " << kind << " " << level;
                // The top three bits of the first byte hold the level less one: 0 for level 1, 1
                // for level 2.
                EXPECT_EQ((packed[0] >> 5) + 1, level) << "the level rides in the first byte";
                // Shrinking is asked only from 300 bytes up; the shorter inputs hold too little
                // repetition to promise it.
                if (kind && n >= 300) {
                    EXPECT_LT(c, n / 2) << n << " repetitive data shrinks";
                }
                Bytes out(n);
                ASSERT_EQ(fastlz::decompress(packed.data(), c, out.data(), out.size()), n) << n << " " << level;
                EXPECT_EQ(out, in) << n << " " << kind << " " << level;
            }
        }
    }
    // The level follows the size.
    Bytes small = fastlzRepetitive(65535), large = fastlzRepetitive(65536);
    // Sized for the larger input, so it serves both calls.
    Bytes packed(fastlz::maxOutputSize(large.size()));
    ASSERT_GT(fastlz::compress(small.data(), small.size(), packed.data(), packed.size()), 0u);
    EXPECT_EQ(packed[0] >> 5, 0);
    ASSERT_GT(fastlz::compress(large.data(), large.size(), packed.data(), packed.size()), 0u);
    // The switch lies exactly at 64 KiB: 65,535 bytes still give level 1, and 65,536 give level 2.
    EXPECT_EQ(packed[0] >> 5, 1);
}

TEST(FastLZTest, EmptyInputAndShortCapacityGiveZero) {
    uint8_t out[64];
    const uint8_t one = 7;
    EXPECT_EQ(fastlz::compress(&one, 0, out, sizeof out), 0u);
    EXPECT_EQ(fastlz::decompress(&one, 0, out, sizeof out), 0u);
    const Bytes in = fastlzRandom(40, 3);
    // Random bytes take 42 (two literal runs); one byte less cannot hold them.
    EXPECT_EQ(fastlz::maxOutputSize(40), 42u);
    EXPECT_EQ(fastlz::compress(in.data(), in.size(), out, 41), 0u);
    EXPECT_EQ(fastlz::compress(in.data(), in.size(), out, 42), 42u);
    // The output is large enough here, so the zero comes from the level, which is neither 1 nor 2.
    EXPECT_EQ(fastlz::compressLevel(3, in.data(), in.size(), out, sizeof out), 0u);
}

// A control byte below 0x20 starts a literal run of its value plus one. Otherwise the top three
// bits give the match length less two, and the offset is stored less one: 0x20, 0x02 copies 3
// bytes from 3 back. Type 7 adds a length byte to 9, so 0xE0, 0x01, 0x00 copies 10. Level 2 goes
// on adding while the byte is 255: 9 + 255 + 1 = 265.
TEST(FastLZTest, HandWrittenStreamsDecodeToExactBytes) {
    struct Case {
        const char* what;
        Bytes stream;
        std::string expected;
    } cases[] = {
        {"one literal run", {0x02, 'a', 'b', 'c'}, "abc"},
        {"level 1 match of 3 at distance 3", {0x02, 'a', 'b', 'c', 0x20, 0x02}, "abcabc"},
        {"level 1 overlapping match (run)", {0x00, 'x', 0xA0, 0x00}, std::string(8, 'x')},
        {"level 1 long match: type 7 and a length byte", {0x00, 'z', 0xE0, 0x01, 0x00}, std::string(11, 'z')},
        {"literal after match", {0x01, 'a', 'b', 0x20, 0x01, 0x00, '!'}, "ababa!"},
        {"level 2 literal", {0x20 | 0x01, 'h', 'i'}, "hi"},
        {"level 2 length chain 255 + 1", {0x20, 'q', 0xE0, 0xFF, 0x01, 0x00}, std::string(1 + 9 + 256, 'q')},
        {"level 2 far distance", {}, ""},
    };
    // Level 2 far match: 8,200 literal bytes, then a match of 3 from the
    // first byte: distance 8,200 = 8,192 + 8 → escape 31/255, then 0, 8.
    Bytes farStream;
    std::string farExpected;
    // The letters repeat every 23, which doesn't divide 8,200, so copying from a slightly wrong
    // distance gives other letters than the expected "abc".
    for (int i = 0; i < 8200; ++i) farExpected += static_cast<char>('a' + i % 23);
    // Cuts the text into literal runs of at most 32: 256 full ones and a last one of 8.
    for (size_t i = 0; i < farExpected.size(); i += 32) {
        const size_t run = std::min<size_t>(32, farExpected.size() - i);
        farStream.push_back(static_cast<uint8_t>(run - 1));
        farStream.insert(farStream.end(), farExpected.begin() + static_cast<long>(i),
                         farExpected.begin() + static_cast<long>(i + run));
    }
    // Marks the stream as level 2. In the first byte the top bits carry the level, so it still
    // starts a literal run of 32.
    farStream[0] |= 0x20;
    farStream.insert(farStream.end(), {0x20 | 31, 0xFF, 0x00, 0x08});
    farExpected += farExpected.substr(0, 3);
    // The index is tied to the table's order: the far case must stay in eighth place, or another
    // case is overwritten.
    cases[7].stream = farStream;
    cases[7].expected = farExpected;

    for (const Case& c : cases) {
        // The 16 spare bytes let a decode that runs too long show up as a wrong count, not as a
        // refusal for lack of room.
        std::string out(c.expected.size() + 16, '\0');
        const size_t n = fastlz::decompress(c.stream.data(), c.stream.size(), &out[0], out.size());
        ASSERT_EQ(n, c.expected.size()) << c.what;
        EXPECT_EQ(out.substr(0, n), c.expected) << c.what;
    }
}

// Each stream breaks off or breaks one rule, and the answer must be 0 even when some bytes were
// decoded first. With one byte written, offset byte 1 means distance 2, before the start; a run of
// 1 + 7 bytes can't fit in 5.
TEST(FastLZTest, RefusesStreamsThatLieAboutTheirData) {
    struct Case {
        const char* what;
        Bytes stream;
        size_t capacity;
    } cases[] = {
        {"literal run past the end", {0x05, 'a', 'b'}, 64},
        {"match without its offset byte", {0x00, 'a', 0x20}, 64},
        {"level 1 type 7 without its length byte", {0x00, 'a', 0xE0}, 64},
        {"level 2 length chain cut", {0x20, 'a', 0xE0, 0xFF}, 64},
        {"level 2 far distance cut", {0x20, 'a', 0x3F, 0xFF, 0x00}, 64},
        {"distance before the start", {0x00, 'a', 0x20, 0x01}, 64},
        {"far distance before the start", {0x20, 'a', 0x3F, 0xFF, 0x00, 0x00}, 64},
        {"unknown level", {0x40, 'a'}, 64},
        {"literals overfill the output", {0x03, 'a', 'b', 'c', 'd'}, 3},
        {"match overfills the output", {0x00, 'a', 0xA0, 0x00}, 5},
    };
    for (const Case& c : cases) {
        // Exactly the capacity, so ASan sees any write past it.
        Bytes out(c.capacity);
        Bytes in = c.stream;
        EXPECT_EQ(fastlz::decompress(in.data(), in.size(), out.data(), out.size()), 0u) << c.what;
    }
    // Every truncation of a real stream is either refused or a prefix.
    const Bytes data = fastlzRepetitive(5000);
    Bytes packed(fastlz::maxOutputSize(data.size()));
    const size_t c = fastlz::compress(data.data(), data.size(), packed.data(), packed.size());
    // A cut may fall between two instructions, where the shorter stream is valid and gives fewer
    // bytes, or inside one, where the answer is 0 and the comparison covers nothing.
    for (size_t cut = 1; cut < c; ++cut) {
        Bytes part(packed.begin(), packed.begin() + static_cast<long>(cut));
        Bytes out(data.size());
        const size_t n = fastlz::decompress(part.data(), part.size(), out.data(), out.size());
        // Checked first, since the comparison below steps n bytes into both buffers.
        ASSERT_LE(n, data.size());
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<long>(n), data.begin())) << cut;
    }
}

}  // namespace fastlztest
