#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace cairn {

// Well-formed UTF-8 as the Unicode standard defines it: the converter
// family under the text services.
using UTF8 = unsigned char;
using UTF32 = char32_t;

enum ConversionResult {
    conversionOK = 0,
    sourceExhausted = 1,  // the input ends inside a sequence
    targetExhausted = 2,  // no room for the next character
    sourceIllegal = 3,
};

enum ConversionFlags {
    strictConversion = 0,   // surrogate code points are errors
    lenientConversion = 1,  // surrogate code points become U+FFFD
};

// Both start positions are left just after the last fully converted
// character.
ConversionResult ConvertUTF8toUTF32(const UTF8** sourceStart, const UTF8* sourceEnd, UTF32** targetStart,
                                    UTF32* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF32toUTF8(const UTF32** sourceStart, const UTF32* sourceEnd, UTF8** targetStart,
                                    UTF8* targetEnd, ConversionFlags flags);
bool isLegalUTF8(const UTF8* source, int length);
// Trailing-byte count announced by the lead byte, plus one (1 to 6).
int getNumBytesForUTF8(UTF8 first);
// Characters of a NUL-terminated text; 0 for empty or ill-formed text.
int getUTF8StringLength(const UTF8* utf8);

namespace StringUtils {

// printf into a std::string. A format that fails outright (an invalid
// conversion) gives the empty text and a log line.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Strict conversions; on failure false and `out` untouched.
bool UTF8ToUTF32(const std::string& utf8, std::u32string& out);
bool UTF32ToUTF8(const std::u32string& utf32, std::string& out);

// Appends the 1 to 4 bytes of one code point; one past U+10FFFF appends
// nothing. Surrogate code points are not checked: callers that decode
// UTF-16 have already paired them.
void appendUTF8(std::string& out, char32_t cp);

long getCharacterCountInUTF8String(const std::string& utf8);

// The two escaped forms of XML. Text content escapes & < > and CR (as
// &#13;: a reader's line-end handling would turn a bare CR into LF); an
// attribute value in either quotes escapes & < > " '. Other bytes, UTF-8
// included, are copied as they are.
enum class XmlEscape { Text, Attribute };
void appendXmlEscaped(std::string& out, const std::string& text, XmlEscape form);

bool isUnicodeSpace(char32_t ch);
bool isCJKUnicode(char32_t ch);
bool isUnicodeNonBreaking(char32_t ch);

// An editable sequence of UTF-8 characters (the text-input field edits
// through it).
class StringUTF8 {
public:
    struct CharUTF8 {
        std::string _char;  // the 1 to 4 bytes of one character
        bool isASCII() const { return _char.size() == 1; }
    };
    using CharUTF8Store = std::vector<CharUTF8>;

    StringUTF8() = default;
    explicit StringUTF8(const std::string& text) { replace(text); }

    // Ill-formed text leaves the sequence empty.
    void replace(const std::string& text);
    std::size_t length() const { return _str.size(); }
    std::string getAsCharSequence() const;
    // Characters [pos, pos + count), count clipped; empty when pos is past
    // the end.
    std::string getAsCharSequence(std::size_t pos, std::size_t count) const;
    bool deleteChar(std::size_t pos);
    bool insert(std::size_t pos, const std::string& insertStr);
    const CharUTF8Store& getString() const { return _str; }

private:
    CharUTF8Store _str;
};

}  // namespace StringUtils
}  // namespace cairn
