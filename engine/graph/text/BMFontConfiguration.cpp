/*
 * Turns a .fnt descriptor, text or binary, into the fields of a BMFontConfiguration and keeps the
 * parsed objects in a cache keyed by file name. Loading looks in the cache first; on a miss,
 * create leads through initWithFNTfile to parseConfigFile, which picks the reader by the leading
 * bytes. Both readers fill the same dictionaries and metrics directly and return a heap-allocated
 * set of character ids. That set also carries the result: null means the load failed, while an
 * empty set still counts as success.
 */
#include "text/BMFontConfiguration.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/Log.h"
#include "base/Map.h"
#include "base/StringUtils.h"
#include "files/FileUtils.h"

namespace cairn {

namespace bmfont {

// Null until the first load and again after a purge. Keys are the names as callers passed them,
// not resolved paths, so two spellings of one file are parsed and cached separately.
Map<std::string, BMFontConfiguration*>* s_configurations = nullptr;

// Lines are read through a buffer of this size, as the tools that write
// .fnt files expect: longer lines are cut.
constexpr size_t kLineBuffer = 512;
// Applies to page names in the text form only; longer names are cut to this many characters.
constexpr size_t kMaxPageName = 254;

// The number at `p` (after blanks), as the C reader would take it; false
// when there is none. Out-of-range values saturate instead of overflowing.
bool readLong(const char* p, long& out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    // strtol leaves `end` at the start when it finds no digits. `out` is then untouched, so a
    // field keeps its earlier value, as with the other readers below.
    if (end == p) return false;
    out = v;
    return true;
}

// Clamps to the int range whatever the width of long: 99999999999 reads as 2147483647.
bool readInt(const char* p, int& out) {
    long v = 0;
    if (!readLong(p, v)) return false;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    out = static_cast<int>(v);
    return true;
}

// Wraps where readInt clamps: 65535 becomes -1 and 70000 becomes 4464.
bool readShort(const char* p, int16_t& out) {
    long v = 0;
    if (!readLong(p, v)) return false;
    // A 16-bit field keeps the low 16 bits, as a short conversion does.
    out = static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned long>(v) & 0xFFFFu));
    return true;
}

// strtoul accepts a minus sign and wraps, so "-1" yields 4294967295. A character with id=-1 is
// therefore stored under that key.
bool readUnsigned(const char* p, uint32_t& out) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(p, &end, 10);
    if (end == p) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

bool readFloat(const char* p, float& out) {
    char* end = nullptr;
    const float v = std::strtof(p, &end);
    if (end == p) return false;
    out = v;
    return true;
}

// Finds `key` in `line` from `from` on; the text just behind it, or null.
const char* after(const char* from, const char* key) {
    const char* found = std::strstr(from, key);
    return found ? found + std::strlen(key) : nullptr;
}

// The binary form is little-endian. Building values byte by byte works on any host byte order and
// at unaligned offsets: bytes 34 12 (hex) give 0x1234.
uint16_t u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int16_t s16(const unsigned char* p) { return static_cast<int16_t>(u16(p)); }
uint32_t u32(const unsigned char* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more shifted by
    // 24 would run into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Widening `first` before the shift keeps its bits, and the two halves cannot overlap, so each
// ordered pair has its own key. The pair 65, 66 gives 279172874306, and 66, 65 gives a different
// one.
uint64_t kerningKey(uint32_t first, uint32_t second) { return (static_cast<uint64_t>(first) << 32) | second; }

}  // namespace bmfont

BMFontConfiguration* loadBMFontConfiguration(const std::string& fntFile) {
    if (!bmfont::s_configurations) bmfont::s_configurations = new Map<std::string, BMFontConfiguration*>();
    BMFontConfiguration* ret = bmfont::s_configurations->at(fntFile);
    if (ret) return ret;
    ret = BMFontConfiguration::create(fntFile);
    // Only successes are stored, so a name that failed is read again on the next call.
    if (ret) bmfont::s_configurations->insert(fntFile, ret);
    return ret;
}

void purgeBMFontConfigurations() {
    // Deleting a null pointer is harmless, so this may run before any load or twice in a row.
    // Resetting the pointer lets the next load build a new map.
    delete bmfont::s_configurations;
    bmfont::s_configurations = nullptr;
}

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile) {
    auto* ret = new (std::nothrow) BMFontConfiguration();
    if (ret && ret->initWithFNTfile(fntFile)) {
        // Autoreleased only after a successful parse; on failure the object is still exclusively
        // owned here and is deleted directly.
        ret->autorelease();
        return ret;
    }
    delete ret;
    return nullptr;
}

bool BMFontConfiguration::initWithFNTfile(const std::string& fntFile) {
    // Takes ownership of the raw set the parser returns. The dictionaries are not cleared
    // beforehand, so calling this again on the same object adds to what they hold.
    _characterSet.reset(parseConfigFile(fntFile));
    return _characterSet != nullptr;
}

std::string BMFontConfiguration::getDescription() const {
    return StringUtils::format("<BMFontConfiguration = %p | Glphys:%d Kernings:%d | Image = %s>",
                               static_cast<const void*>(this), static_cast<int>(_fontDefDictionary.size()),
                               static_cast<int>(_kerningDictionary.size()), _atlasName.c_str());
}

std::set<unsigned int>* BMFontConfiguration::parseConfigFile(const std::string& controlFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(controlFile);
    const std::string data = fullPath.empty() ? std::string() : files->getStringFromFile(fullPath);
    // An unresolved path and an empty file both end here. This check must precede the look at
    // data[0] below.
    if (data.empty()) {
        log("BMFontConfiguration: cannot read \"%s\"", controlFile.c_str());
        return nullptr;
    }
    // The resolved path, not the caller's name, is passed on, because the page image is located
    // relative to it.
    if (data.size() >= 3 && std::memcmp(data.data(), "BMF", 3) == 0)
        return parseBinaryConfigFile(reinterpret_cast<const unsigned char*>(data.data()), data.size(), fullPath);
    if (data[0] == 0) {
        log("BMFontConfiguration: \"%s\" is no font descriptor", controlFile.c_str());
        return nullptr;
    }
    return parseTextConfigFile(data, fullPath);
}

std::set<unsigned int>* BMFontConfiguration::parseTextConfigFile(const std::string& contents,
                                                                 const std::string& controlFile) {
    auto* validChars = new (std::nothrow) std::set<unsigned int>();
    if (!validChars) return nullptr;
    // Text after the last line break is not read.
    const size_t end = contents.rfind('\n');
    // Without a single line break nothing is parsed, yet the empty set is returned, not null, so
    // the load succeeds.
    if (end == std::string::npos) return validChars;

    char line[bmfont::kLineBuffer];
    size_t start = 0;
    // `end` is the position of the last line break, so while `start` has not passed it the find
    // below always succeeds and `stop` is a valid index.
    while (start <= end) {
        const size_t stop = contents.find('\n', start);
        size_t length = stop - start;
        // Leaves room for the terminator, so at most 511 characters are kept. The rest of a long
        // line is dropped, since `start` moves past the real line break.
        if (length > sizeof line - 1) length = sizeof line - 1;
        std::memcpy(line, contents.data() + start, length);
        line[length] = '\0';
        start = stop + 1;

        // Prefixes must match at column 0 with exactly this spacing; other lines are ignored.
        // "chars c" is tested before "char" because the shorter prefix would match those lines
        // too.
        if (std::strncmp(line, "info face", 9) == 0) {
            parseInfoArguments(line);
        } else if (std::strncmp(line, "common lineHeight", 17) == 0) {
            parseCommonArguments(line);
        } else if (std::strncmp(line, "page id", 7) == 0) {
            parseImageFileName(line, controlFile);
        } else if (std::strncmp(line, "chars c", 7) == 0) {
            // The count is implied by the char lines.
        } else if (std::strncmp(line, "char", 4) == 0) {
            parseCharacterDefinition(line, *validChars);
        } else if (std::strncmp(line, "kerning first", 13) == 0) {
            parseKerningEntry(line);
        }
    }
    return validChars;
}

void BMFontConfiguration::parseInfoArguments(const char* line) {
    if (const char* p = bmfont::after(line, "size=")) bmfont::readInt(p, _fontSize);
    const char* p = bmfont::after(line, "padding=");
    if (!p) return;
    // Written top, right, bottom, left.
    int* order[4] = {&_padding.top, &_padding.right, &_padding.bottom, &_padding.left};
    for (int i = 0; i < 4; ++i) {
        char* next = nullptr;
        const long v = std::strtol(p, &next, 10);
        // Sides already read keep their new values when the list breaks off: "padding=1,2" sets
        // top and right and leaves bottom and left alone.
        if (next == p) return;
        *order[i] = static_cast<int>(v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : v));
        if (i < 3) {
            if (*next != ',') return;
            p = next + 1;
        }
    }
}

void BMFontConfiguration::parseCommonArguments(const char* line) {
    if (const char* p = bmfont::after(line, "lineHeight=")) bmfont::readInt(p, _commonHeight);
}

void BMFontConfiguration::parseImageFileName(const char* line, const std::string& fntFile) {
    const char* quote = std::strchr(line, '"');
    if (!quote) return;
    const char* name = quote + 1;
    size_t length = 0;
    while (name[length] && name[length] != '"' && length < bmfont::kMaxPageName) ++length;
    if (length == 0) return;
    // Each page line overwrites the name, so with several pages the last one stays.
    _atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(std::string(name, length), fntFile);
}

void BMFontConfiguration::parseCharacterDefinition(const char* line, std::set<unsigned int>& validChars) {
    const char* p = bmfont::after(line, "id=");
    BMFontDef def;
    if (!p || !bmfont::readUnsigned(p, def.charID)) return;
    // Each key is looked for behind the one before; the first one missing
    // ends the line with what was read so far.
    do {
        if (!(p = bmfont::after(p, "x=")) || !bmfont::readFloat(p, def.rect.origin.x)) break;
        if (!(p = bmfont::after(p, "y=")) || !bmfont::readFloat(p, def.rect.origin.y)) break;
        if (!(p = bmfont::after(p, "width=")) || !bmfont::readFloat(p, def.rect.size.width)) break;
        if (!(p = bmfont::after(p, "height=")) || !bmfont::readFloat(p, def.rect.size.height)) break;
        if (!(p = bmfont::after(p, "xoffset=")) || !bmfont::readShort(p, def.xOffset)) break;
        if (!(p = bmfont::after(p, "yoffset=")) || !bmfont::readShort(p, def.yOffset)) break;
        if (!(p = bmfont::after(p, "xadvance=")) || !bmfont::readShort(p, def.xAdvance)) break;
    } while (false);
    // Reached after an early break as well: a line that ends after "width=8" is stored with that
    // width and an xAdvance of 0. A repeated id replaces the earlier definition.
    _fontDefDictionary[def.charID] = def;
    validChars.insert(def.charID);
}

void BMFontConfiguration::parseKerningEntry(const char* line) {
    int first = 0;
    int second = 0;
    int amount = 0;
    const char* p = bmfont::after(line, "first=");
    if (!p || !bmfont::readInt(p, first)) return;
    if (!(p = bmfont::after(p, "second=")) || !bmfont::readInt(p, second)) return;
    if (!(p = bmfont::after(p, "amount=")) || !bmfont::readInt(p, amount)) return;
    // Unlike a character line, an incomplete kerning line stores nothing: all three numbers must
    // have been read to get here.
    _kerningDictionary[bmfont::kerningKey(static_cast<uint32_t>(first), static_cast<uint32_t>(second))] = amount;
}

std::set<unsigned int>* BMFontConfiguration::parseBinaryConfigFile(const unsigned char* data, size_t size,
                                                                   const std::string& controlFile) {
    auto* validChars = new (std::nothrow) std::set<unsigned int>();
    if (!validChars) return nullptr;
    size_t pos = 4;  // "BMF" and the version, which is not checked
    while (pos < size) {
        // A block that would run past the end ends the reading; what came
        // before it stays.
        if (size - pos < 5) break;
        const unsigned char blockId = data[pos];
        const uint32_t blockSize = bmfont::u32(data + pos + 1);
        pos += 5;
        // Compared with the bytes left, not as pos + blockSize, so a huge size from the file
        // cannot overflow the sum.
        if (blockSize > size - pos) break;
        const unsigned char* block = data + pos;

        if (blockId == 1) {
            // The size checks let a short block supply the fields it does contain; the others keep
            // their values.
            if (blockSize >= 2) _fontSize = bmfont::u16(block);
            if (blockSize >= 11) {
                _padding.top = block[7];
                _padding.right = block[8];
                _padding.bottom = block[9];
                _padding.left = block[10];
            }
        } else if (blockId == 2) {
            if (blockSize >= 2) _commonHeight = bmfont::u16(block);
        } else if (blockId == 3) {
            // Stops at the first zero byte or the block's end, so only the first page name is
            // used, and an unterminated one cannot read past the block.
            size_t length = 0;
            while (length < blockSize && block[length]) ++length;
            if (length > 0) {
                _atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(
                    std::string(reinterpret_cast<const char*>(block), length), controlFile);
            }
        } else if (blockId == 4) {
            // Records are 20 bytes, of which the last two are not read. Division drops a partial
            // record: a 50-byte block yields two.
            const uint32_t count = blockSize / 20;
            for (uint32_t i = 0; i < count; ++i) {
                const unsigned char* r = block + static_cast<size_t>(i) * 20;
                BMFontDef def;
                def.charID = bmfont::u32(r);
                def.rect.origin.x = static_cast<float>(bmfont::u16(r + 4));
                def.rect.origin.y = static_cast<float>(bmfont::u16(r + 6));
                def.rect.size.width = static_cast<float>(bmfont::u16(r + 8));
                def.rect.size.height = static_cast<float>(bmfont::u16(r + 10));
                // Offsets and advance are signed, unlike the rectangle: bytes FF FF mean -1 here
                // but 65535 there.
                def.xOffset = bmfont::s16(r + 12);
                def.yOffset = bmfont::s16(r + 14);
                def.xAdvance = bmfont::s16(r + 16);
                _fontDefDictionary[def.charID] = def;
                validChars->insert(def.charID);
            }
        } else if (blockId == 5) {
            // Records are 10 bytes: two 32-bit characters and a signed 16-bit amount. The key is
            // built as in the text form, so lookups need not know which form was loaded.
            const uint32_t count = blockSize / 10;
            for (uint32_t i = 0; i < count; ++i) {
                const unsigned char* r = block + static_cast<size_t>(i) * 10;
                _kerningDictionary[bmfont::kerningKey(bmfont::u32(r), bmfont::u32(r + 4))] = bmfont::s16(r + 8);
            }
        }
        // Advances by the declared size, not by what was consumed, which skips unknown block types
        // and leftover bytes.
        pos += blockSize;
    }
    return validChars;
}

}  // namespace cairn
