/*
 * Converts text between UTF-8 and UTF-32, classifies code points, formats strings, edits UTF-8 by
 * whole characters and escapes text for XML. Two pointer-based converters do the decoding and
 * encoding, moving the caller's source and target pointers as they go; the std::string wrappers
 * size the buffers, ask for strict conversion and change their output only on success. The
 * character list behind StringUTF8 is filled by a splitter that first has the whole text checked,
 * so each entry holds one complete sequence. Lengths and splitting stop at the first NUL, while
 * the UTF-32 wrappers go by the string's size and carry NULs through.
 */
#include "base/StringUtils.h"

#include <cstdarg>
#include <cstdio>

#include "base/Log.h"

namespace cairn {

namespace string_utils_detail {

// Indexed by a sequence's first byte; the value is how many bytes should follow it. It says
// nothing about whether that byte may start a sequence, which isLegalUTF8 decides.
const char trailingBytesForUTF8[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5,
};

// Marker bits accumulated over a sequence of 1 to 6 bytes.
const UTF32 offsetsFromUTF8[6] = {0x00000000UL, 0x00003080UL, 0x000E2080UL, 0x03C82080UL, 0xFA082080UL, 0x82082080UL};

// Lead-byte marker bits, indexed by the length of the whole sequence in bytes, so slot 0 is only
// padding.
const UTF8 firstByteMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

const UTF32 kReplacementChar = 0xFFFD;
const UTF32 kMaxLegalUTF32 = 0x10FFFF;
const UTF32 kSurHighStart = 0xD800;
const UTF32 kSurLowEnd = 0xDFFF;

// Formatting that fails with an error is retried with a larger buffer in
// case the library reported a size problem; past this size the failure is
// taken as final.
const size_t kFormatRetryLimit = 1 << 20;

// Texts up to this many bytes decode through a buffer the thread keeps.
constexpr size_t kKeptDecodeUnits = 16384;

}  // namespace string_utils_detail

// Checks one sequence of `length` bytes, all of which must be readable. The cases fall through
// from the last byte to the first, so after case 2 has read its byte `a` is the second one, the
// only one whose range depends on the lead byte.
bool isLegalUTF8(const UTF8* source, int length) {
    if (length < 1 || length > 4) return false;
    UTF8 a;
    const UTF8* srcptr = source + length;
    switch (length) {
        case 4:
            if ((a = (*--srcptr)) < 0x80 || a > 0xBF) return false;
            [[fallthrough]];
        case 3:
            if ((a = (*--srcptr)) < 0x80 || a > 0xBF) return false;
            [[fallthrough]];
        case 2:
            if ((a = (*--srcptr)) < 0x80 || a > 0xBF) return false;
            // Second-byte limits: after E0 and F0 they exclude overlong forms, after ED the
            // surrogates D800 to DFFF, and after F4 anything above 10FFFF.
            switch (*source) {
                case 0xE0:
                    if (a < 0xA0) return false;
                    break;
                case 0xED:
                    if (a > 0x9F) return false;
                    break;
                case 0xF0:
                    if (a < 0x90) return false;
                    break;
                case 0xF4:
                    if (a > 0x8F) return false;
                    break;
                default:
                    break;
            }
            [[fallthrough]];
        case 1:
            // Excludes a continuation byte in first place, and C0 and C1, which could only start
            // overlong forms of ASCII.
            if (*source >= 0x80 && *source < 0xC2) return false;
            break;
        default:
            return false;
    }
    return *source <= 0xF4;
}

// From 1 to 6. A stray continuation byte gives 1 and an obsolete long form 5 or 6, so check the
// sequence with isLegalUTF8 before relying on the result.
int getNumBytesForUTF8(UTF8 first) { return string_utils_detail::trailingBytesForUTF8[first] + 1; }

// Counts code points up to the terminator. Malformed text gives 0, the same as null or empty text;
// splitUTF8 uses that 0 as its validity test.
int getUTF8StringLength(const UTF8* utf8) {
    if (!utf8 || !*utf8) return 0;
    int count = 0;
    const UTF8* p = utf8;
    while (*p) {
        int len = getNumBytesForUTF8(*p);
        // Never look past the terminator, even for a lead byte that
        // announces more bytes than remain.
        for (int i = 1; i < len; ++i)
            if (p[i] == 0) return 0;
        if (!isLegalUTF8(p, len)) return 0;
        p += len;
        ++count;
    }
    return count;
}

// Both pointers are written back on failure too, so the caller can see where decoding stopped and
// how much was produced. The source then stands at the start of the sequence that could not be
// converted.
ConversionResult ConvertUTF8toUTF32(const UTF8** sourceStart, const UTF8* sourceEnd, UTF32** targetStart,
                                    UTF32* targetEnd, ConversionFlags flags) {
    ConversionResult result = conversionOK;
    const UTF8* source = *sourceStart;
    UTF32* target = *targetStart;
    while (source < sourceEnd) {
        UTF32 ch = 0;
        unsigned short extraBytesToRead =
            static_cast<unsigned short>(string_utils_detail::trailingBytesForUTF8[*source]);
        // Must come before the legality check, which reads the whole sequence: this test proves
        // that its bytes lie before sourceEnd.
        if (extraBytesToRead >= sourceEnd - source) {
            result = sourceExhausted;
            break;
        }
        if (!isLegalUTF8(source, extraBytesToRead + 1)) {
            result = sourceIllegal;
            break;
        }
        // Adds up the raw bytes, marker bits included, and removes all markers with one
        // subtraction afterwards. For C3 A9: 0xC3 << 6 is 0x30C0, plus 0xA9 is 0x3169, minus
        // 0x3080 leaves 0xE9.
        switch (extraBytesToRead) {
            case 5:
                ch += *source++;
                ch <<= 6;
                [[fallthrough]];
            case 4:
                ch += *source++;
                ch <<= 6;
                [[fallthrough]];
            case 3:
                ch += *source++;
                ch <<= 6;
                [[fallthrough]];
            case 2:
                ch += *source++;
                ch <<= 6;
                [[fallthrough]];
            case 1:
                ch += *source++;
                ch <<= 6;
                [[fallthrough]];
            case 0:
                ch += *source++;
                break;
            default:
                break;
        }
        ch -= string_utils_detail::offsetsFromUTF8[extraBytesToRead];

        if (target >= targetEnd) {
            // The sequence has been consumed but not stored; stepping back lets a caller resume
            // with more room and lose nothing.
            source -= (extraBytesToRead + 1);
            result = targetExhausted;
            break;
        }
        if (ch <= string_utils_detail::kMaxLegalUTF32) {
            if (ch >= string_utils_detail::kSurHighStart && ch <= string_utils_detail::kSurLowEnd) {
                if (flags == strictConversion) {
                    source -= (extraBytesToRead + 1);
                    result = sourceIllegal;
                    break;
                }
                *target++ = string_utils_detail::kReplacementChar;
            } else {
                *target++ = ch;
            }
        } else {
            result = sourceIllegal;
            *target++ = string_utils_detail::kReplacementChar;
        }
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

ConversionResult ConvertUTF32toUTF8(const UTF32** sourceStart, const UTF32* sourceEnd, UTF8** targetStart,
                                    UTF8* targetEnd, ConversionFlags flags) {
    ConversionResult result = conversionOK;
    const UTF32* source = *sourceStart;
    UTF8* target = *targetStart;
    while (source < sourceEnd) {
        const UTF32 byteMask = 0xBF;
        const UTF32 byteMark = 0x80;
        UTF32 ch = *source++;
        // Strict mode stops on a surrogate, with the source pointing at it. In the other mode it
        // is encoded like any three-byte value.
        if (flags == strictConversion && ch >= string_utils_detail::kSurHighStart &&
            ch <= string_utils_detail::kSurLowEnd) {
            --source;
            result = sourceIllegal;
            break;
        }
        unsigned short bytesToWrite;
        if (ch < 0x80) {
            bytesToWrite = 1;
        } else if (ch < 0x800) {
            bytesToWrite = 2;
        } else if (ch < 0x10000) {
            bytesToWrite = 3;
        } else if (ch <= string_utils_detail::kMaxLegalUTF32) {
            bytesToWrite = 4;
        } else {
            // Out-of-range values do not stop the loop in either mode: U+FFFD is written in their
            // place and the result reports the problem at the end.
            bytesToWrite = 3;
            ch = string_utils_detail::kReplacementChar;
            result = sourceIllegal;
        }
        // A character is written whole or not at all, so the output never ends in part of a
        // sequence.
        if (bytesToWrite > targetEnd - target) {
            --source;
            result = targetExhausted;
            break;
        }
        // Bytes are filled from last to first, since the low six bits come off first. U+20AC gives
        // AC, then 82, then E0 | 2 = E2, stored as E2 82 AC.
        target += bytesToWrite;
        switch (bytesToWrite) {
            case 4:
                *--target = static_cast<UTF8>((ch | byteMark) & byteMask);
                ch >>= 6;
                [[fallthrough]];
            case 3:
                *--target = static_cast<UTF8>((ch | byteMark) & byteMask);
                ch >>= 6;
                [[fallthrough]];
            case 2:
                *--target = static_cast<UTF8>((ch | byteMark) & byteMask);
                ch >>= 6;
                [[fallthrough]];
            case 1:
                *--target = static_cast<UTF8>(ch | string_utils_detail::firstByteMark[bytesToWrite]);
                break;
            default:
                break;
        }
        // The backward writes left target at the sequence's first byte; move past it again.
        target += bytesToWrite;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

namespace StringUtils {

// Formats into 512 characters first and runs a second pass only when the reported length is
// larger. A format that keeps failing is logged and gives an empty string.
std::string format(const char* fmt, ...) {
    const size_t kInitial = 512;
    std::string buf(kInitial, '\0');
    int n;
    for (;;) {
        // vsnprintf uses up the argument list, so each attempt has to start a fresh one.
        va_list args;
        va_start(args, fmt);
        // The extra 1 is the string's own terminator slot, so exactly 512 characters still fit in
        // the first pass.
        n = vsnprintf(&buf[0], buf.size() + 1, fmt, args);
        va_end(args);
        if (n >= 0) break;
        if (buf.size() >= string_utils_detail::kFormatRetryLimit) {
            log("StringUtils::format: formatting failed for format \"%s\"", fmt);
            return std::string();
        }
        buf.resize(buf.size() + buf.size() / 2);
    }
    size_t len = static_cast<size_t>(n);
    if (len <= buf.size()) {
        buf.resize(len);
        return buf;
    }
    // The first pass was cut short but returned the full length: for 600 characters the buffer
    // grows from 512 to 600 and the text is formatted again.
    buf.resize(len);
    va_list args;
    va_start(args, fmt);
    vsnprintf(&buf[0], len + 1, fmt, args);
    va_end(args);
    return buf;
}

bool UTF8ToUTF32(const std::string& utf8, std::u32string& out) {
    if (utf8.empty()) {
        out.clear();
        return true;
    }
    // Decoded into a buffer kept for the thread, so that a failed
    // conversion leaves `out` as it was, and copied into `out`'s own room:
    // a label re-laid every frame decodes without touching the heap.
    // A rare very long text gets a buffer of its own instead of one the
    // thread would keep.
    thread_local std::u32string kept;
    std::u32string own;
    std::u32string& work = utf8.size() <= string_utils_detail::kKeptDecodeUnits ? kept : own;
    // A sequence of one or more bytes yields one code point, so one unit per byte is always room
    // enough. The kept buffer only grows and may hold older text past the new end, which is why
    // the copy below uses an explicit length.
    if (work.size() < utf8.size()) work.resize(utf8.size());
    const UTF8* src = reinterpret_cast<const UTF8*>(utf8.data());
    const UTF8* srcEnd = src + utf8.size();
    UTF32* dst = &work[0];
    UTF32* dstStart = dst;
    if (ConvertUTF8toUTF32(&src, srcEnd, &dst, dstStart + utf8.size(), strictConversion) != conversionOK) return false;
    out.assign(dstStart, static_cast<size_t>(dst - dstStart));
    return true;
}

// Four bytes per code point is the most the encoder writes, so the target cannot run out. A
// surrogate or a value above 10FFFF fails the whole conversion and leaves `out` untouched.
bool UTF32ToUTF8(const std::u32string& utf32, std::string& out) {
    if (utf32.empty()) {
        out.clear();
        return true;
    }
    std::string work(utf32.size() * 4, '\0');
    const UTF32* src = utf32.data();
    const UTF32* srcEnd = src + utf32.size();
    UTF8* dst = reinterpret_cast<UTF8*>(&work[0]);
    UTF8* dstStart = dst;
    if (ConvertUTF32toUTF8(&src, srcEnd, &dst, dstStart + work.size(), strictConversion) != conversionOK) return false;
    work.resize(static_cast<size_t>(dst - dstStart));
    out = std::move(work);
    return true;
}

// Counts up to the first NUL, even when the string goes on after it; malformed text counts as 0.
long getCharacterCountInUTF8String(const std::string& utf8) {
    return getUTF8StringLength(reinterpret_cast<const UTF8*>(utf8.c_str()));
}

// U+00E9 takes the second branch: 0xC0 | 3 = C3, then 0x80 | 0x29 = A9. Values from 0x110000 up
// append nothing.
void appendUTF8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Includes the non-breaking spaces 00A0, 2007 and 202F, so code looking for a place to break a
// line must also ask isUnicodeNonBreaking.
bool isUnicodeSpace(char32_t ch) {
    return (ch >= 0x0009 && ch <= 0x000D) || ch == 0x0020 || ch == 0x0085 || ch == 0x00A0 || ch == 0x1680 ||
           (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F ||
           ch == 0x3000;
}

// Wider than ideographs: the ranges also take in kana, Hangul syllables and 1F004 to 1F682, where
// many emoji lie. U+3000 is matched here and by isUnicodeSpace, so the order in which a caller
// asks matters.
bool isCJKUnicode(char32_t ch) {
    return (ch >= 0x4E00 && ch <= 0x9FBF) || (ch >= 0x2E80 && ch <= 0x2FDF) || (ch >= 0x2FF0 && ch <= 0x30FF) ||
           (ch >= 0x3100 && ch <= 0x31BF) || (ch >= 0xAC00 && ch <= 0xD7AF) || (ch >= 0xF900 && ch <= 0xFAFF) ||
           (ch >= 0xFE30 && ch <= 0xFE4F) || (ch >= 0x31C0 && ch <= 0x4DFF) || (ch >= 0x1F004 && ch <= 0x1F682);
}

bool isUnicodeNonBreaking(char32_t ch) { return ch == 0x00A0 || ch == 0x202F || ch == 0x2007 || ch == 0x2060; }

namespace {

// Appends to `out` without clearing it, and leaves it alone when the text is empty or malformed.
bool splitUTF8(const std::string& text, StringUTF8::CharUTF8Store& out) {
    if (getUTF8StringLength(reinterpret_cast<const UTF8*>(text.c_str())) == 0) return false;
    // The length check stops at an embedded NUL; split only what it checked.
    size_t end = text.find('\0');
    if (end == std::string::npos) end = text.size();
    size_t i = 0;
    while (i < end) {
        // Only the lead byte is needed here, because the length check above has validated every
        // sequence before `end`.
        size_t n = static_cast<size_t>(getNumBytesForUTF8(static_cast<UTF8>(text[i])));
        out.push_back(StringUTF8::CharUTF8{text.substr(i, n)});
        i += n;
    }
    return true;
}

}  // namespace

// Malformed text leaves the string empty; the old content is not kept.
void StringUTF8::replace(const std::string& text) {
    _str.clear();
    if (text.empty()) return;
    splitUTF8(text, _str);
}

std::string StringUTF8::getAsCharSequence() const { return getAsCharSequence(0, _str.size()); }

std::string StringUTF8::getAsCharSequence(std::size_t pos, std::size_t count) const {
    std::string out;
    if (pos >= _str.size()) return out;
    // Compares with what is left after `pos` because pos + count could overflow: with 5
    // characters, pos 3 and the largest count, end is 5.
    std::size_t end = count > _str.size() - pos ? _str.size() : pos + count;
    for (std::size_t i = pos; i < end; ++i) out += _str[i]._char;
    return out;
}

bool StringUTF8::deleteChar(std::size_t pos) {
    if (pos >= _str.size()) return false;
    _str.erase(_str.begin() + static_cast<std::ptrdiff_t>(pos));
    return true;
}

// `pos` counts characters, and the current length is allowed and appends. True means only that
// `pos` was in range: an empty or malformed insertStr adds nothing.
bool StringUTF8::insert(std::size_t pos, const std::string& insertStr) {
    if (pos > _str.size()) return false;
    CharUTF8Store chars;
    if (!insertStr.empty()) splitUTF8(insertStr, chars);
    _str.insert(_str.begin() + static_cast<std::ptrdiff_t>(pos), chars.begin(), chars.end());
    return true;
}

// Works byte by byte, which suits UTF-8 because the bytes of multi-byte sequences are all 0x80 or
// above and never match a case. Each input byte is looked at once, so the ampersands written here
// are not escaped again.
void appendXmlEscaped(std::string& out, const std::string& text, XmlEscape form) {
    const bool attribute = form == XmlEscape::Attribute;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '\r':
                // An XML parser turns a literal carriage return in text into a line feed; the
                // character reference survives.
                if (attribute)
                    out += c;
                else
                    out += "&#13;";
                break;
            case '"':
                // Quotes could end an attribute value, but are ordinary characters in element
                // text.
                if (attribute)
                    out += "&quot;";
                else
                    out += c;
                break;
            case '\'':
                if (attribute)
                    out += "&apos;";
                else
                    out += c;
                break;
            default:
                out += c;
        }
    }
}

}  // namespace StringUtils
}  // namespace cairn
