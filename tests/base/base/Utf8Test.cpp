/*
 * Exercises string formatting and UTF-8/UTF-32 conversion, mainly at length boundaries and on
 * malformed text. The whole-string converters report bad input through their return value and
 * leave the output alone, whereas the character count and StringUTF8 fall back to zero or empty.
 * StringUTF8 is addressed by character, not by byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/StringUtils.h"
#include "BaseSupport.h"

namespace su = cairn::StringUtils;

namespace {

TEST(StringFormat, LengthsAroundTheFirstBuffer) {
    // 511, 512 and 513 straddle a 512-byte buffer, in which the terminating null takes one place;
    // the larger sizes need a longer buffer.
    for (size_t n : {0u, 1u, 511u, 512u, 513u, 2000u, 100000u}) {
        std::string s = su::format("%s", std::string(n, 'x').c_str());
        EXPECT_EQ(s.size(), n);
        EXPECT_EQ(s, std::string(n, 'x'));
    }
    EXPECT_EQ(su::format("%d-%s-%.2f", 7, "a", 1.5), "7-a-1.50");
    // The width comes from the argument 1500, so a tiny number yields long output: 1498 zeros and
    // then 42.
    std::string wide = su::format("%0*d", 1500, 42);
    EXPECT_EQ(wide.size(), 1500u);
    EXPECT_EQ(wide.substr(1498), "42");
}

TEST(StringFormat, PersistentErrorIsBounded) {
    // In the C locale a non-ASCII wide character cannot be converted, so
    // every attempt fails; the retries must stop with a logged error.
    cairn::test::LogCapture logs;
    const wchar_t wide[] = {0x00E9, 0};
    EXPECT_EQ(su::format("%ls", wide), "");
    EXPECT_TRUE(logs.contains("StringUtils::format: formatting failed"));
}

TEST(Utf8Conversion, Utf8ToUtf32Table) {
    struct Case {
        std::string bytes;
        bool ok;
        std::u32string expect;
    };
    // The rejected sequences would decode to something if only their bits were read: E0 80 AF
    // gives U+002F, ED A0 80 gives U+D800 and F4 90 80 80 gives U+110000.
    const Case cases[] = {
        {"", true, U""},
        {"abc", true, U"abc"},
        {"\xC3\xA9", true, U"\u00E9"},
        {"\xF0\x9F\x98\x80", true, U"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", true, U"\U0010FFFF"},
        {"\xC0\x80", false, U""},          // overlong
        {"\xE0\x80\xAF", false, U""},      // overlong three-byte form
        {"\xE4\xB8", false, U""},          // truncated
        {"\xED\xA0\x80", false, U""},      // encoded surrogate
        {"\xF4\x90\x80\x80", false, U""},  // beyond U+10FFFF
        {"\xF8\x88\x80\x80\x80", false, U""},
        {"a\x80", false, U""},  // stray continuation byte
        {"\xFF", false, U""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        // The preset text shows both that a failure leaves the output alone and that converting an
        // empty string clears it.
        std::u32string out = U"untouched";
        EXPECT_EQ(su::UTF8ToUTF32(c.bytes, out), c.ok);
        EXPECT_EQ(out, c.ok ? c.expect : U"untouched");
    }
}

TEST(Utf8Conversion, Utf32ToUtf8) {
    std::string out;
    ASSERT_TRUE(su::UTF32ToUTF8(U"\U0001F600", out));
    EXPECT_EQ(out, "\xF0\x9F\x98\x80");
    ASSERT_TRUE(su::UTF32ToUTF8(U"a\u00E9\u4E2D", out));
    EXPECT_EQ(out, "a\xC3\xA9\xE4\xB8\xAD");
    out = "keep";
    // Built from a number because a surrogate or a value past U+10FFFF cannot be written as an
    // escape in a literal.
    EXPECT_FALSE(su::UTF32ToUTF8(std::u32string(1, char32_t(0xD800)), out));
    EXPECT_FALSE(su::UTF32ToUTF8(std::u32string(1, char32_t(0x110000)), out));
    EXPECT_EQ(out, "keep");
    // Round trip over every plane boundary.
    std::u32string all = U"\u007F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF";
    std::u32string back;
    ASSERT_TRUE(su::UTF32ToUTF8(all, out));
    ASSERT_TRUE(su::UTF8ToUTF32(out, back));
    EXPECT_EQ(back, all);
}

// The single code-point appender must agree with the strict converter at
// every length boundary, and append nothing past the last code point.
TEST(Utf8Conversion, AppendOneCodePoint) {
    for (char32_t cp : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
        SCOPED_TRACE(static_cast<unsigned>(cp));
        std::string expect;
        ASSERT_TRUE(su::UTF32ToUTF8(std::u32string(1, cp), expect));
        // The initial x proves that the function appends instead of overwriting. For code point 0
        // a real null byte must be added, giving size 2.
        std::string out = "x";
        su::appendUTF8(out, cp);
        EXPECT_EQ(out, "x" + expect);
    }
    std::string out = "x";
    su::appendUTF8(out, 0x110000);
    EXPECT_EQ(out, "x");
}

TEST(Utf8Conversion, ConverterStopsAtTargetEnd) {
    const std::string text = "a\xC3\xA9z";
    const cairn::UTF8* src = reinterpret_cast<const cairn::UTF8*>(text.data());
    cairn::UTF32 buf[2];
    cairn::UTF32* dst = buf;
    // The converter advances both pointers through their addresses. The two slots take a and the
    // two-byte character, so z is left unread.
    EXPECT_EQ(cairn::ConvertUTF8toUTF32(&src, src + text.size(), &dst, buf + 2, cairn::strictConversion),
              cairn::targetExhausted);
    EXPECT_EQ(dst - buf, 2);
    EXPECT_EQ(*src, 'z');  // left just after the last converted character
}

TEST(Utf8Length, CountsAndRejects) {
    EXPECT_EQ(su::getCharacterCountInUTF8String("h\xC3\xA9llo"), 5);
    EXPECT_EQ(su::getCharacterCountInUTF8String(""), 0);
    // Malformed text counts as 0, the same answer as empty text, so the result alone cannot tell
    // them apart.
    EXPECT_EQ(su::getCharacterCountInUTF8String("ab\xE4\xB8"), 0);  // ends inside a sequence
    EXPECT_EQ(su::getCharacterCountInUTF8String("\xFC\x80"), 0);    // announces 6 bytes
    EXPECT_EQ(cairn::getNumBytesForUTF8(0xF0), 4);
    // This looks at the lead byte alone, so it answers 6 even though the count above rejects such
    // a sequence.
    EXPECT_EQ(cairn::getNumBytesForUTF8(0xFC), 6);
}

TEST(StringUTF8, EditCharacters) {
    su::StringUTF8 s("h\xC3\xA9llo");
    EXPECT_EQ(s.length(), 5u);
    EXPECT_EQ(s.getAsCharSequence(1, 2), "\xC3\xA9l");
    // A length running past the end is cut to what remains, and a start past the end gives an
    // empty string.
    EXPECT_EQ(s.getAsCharSequence(3, 99), "lo");
    EXPECT_EQ(s.getAsCharSequence(9, 1), "");
    EXPECT_TRUE(s.deleteChar(1));
    EXPECT_EQ(s.getAsCharSequence(), "hllo");
    // Four characters remain, so 4 is no valid index to delete, yet it is a valid insertion point:
    // the end.
    EXPECT_FALSE(s.deleteChar(4));
    EXPECT_TRUE(s.insert(4, "ab"));
    EXPECT_EQ(s.getAsCharSequence(), "hlloab");
    EXPECT_FALSE(s.insert(7, "x"));
    EXPECT_TRUE(s.insert(0, "\xE4\xB8\xAD"));
    EXPECT_EQ(s.length(), 7u);
    // One bad sequence discards the whole text, including its valid start and the previous
    // contents.
    s.replace("bad\xC0\x80");
    EXPECT_EQ(s.length(), 0u);
}

TEST(UnicodeClasses, Boundaries) {
    EXPECT_TRUE(su::isUnicodeSpace(0x0009));
    EXPECT_TRUE(su::isUnicodeSpace(0x3000));
    // U+200B, the zero width space, is not counted as a space despite its name.
    EXPECT_FALSE(su::isUnicodeSpace(0x200B));
    EXPECT_TRUE(su::isCJKUnicode(0x3042));
    EXPECT_TRUE(su::isCJKUnicode(0x1F600));
    EXPECT_FALSE(su::isCJKUnicode('A'));
    EXPECT_TRUE(su::isUnicodeNonBreaking(0x2060));
    EXPECT_FALSE(su::isUnicodeNonBreaking(0x0020));
}

}  // namespace
