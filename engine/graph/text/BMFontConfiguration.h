#pragma once
// A bitmap-font descriptor (.fnt, text or binary form) read into character
// definitions, kerning pairs, line height, padding, font size, the page
// image's full path and the set of characters present. Configurations are
// cached by file name until FontFNT::purgeCachedData.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "base/Geometry.h"
#include "base/Ref.h"

namespace cairn {

struct BMFontDef {
    uint32_t charID = 0;
    Rect rect;  // pixels on the page image, origin top left
    int16_t xOffset = 0;
    int16_t yOffset = 0;
    int16_t xAdvance = 0;
};

struct BMFontPadding {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class BMFontConfiguration : public Ref {
public:
    // Null for a missing or empty file, one whose first byte is 0, and a
    // text file with no character set.
    static BMFontConfiguration* create(const std::string& fntFile);

    BMFontConfiguration() = default;
    ~BMFontConfiguration() override = default;

    std::string getDescription() const;
    const std::string& getAtlasName() const { return _atlasName; }
    void setAtlasName(const std::string& atlasName) { _atlasName = atlasName; }
    std::set<unsigned int>* getCharacterSet() const { return _characterSet.get(); }

    std::unordered_map<uint32_t, BMFontDef> _fontDefDictionary;
    int _commonHeight = 0;
    BMFontPadding _padding;
    std::string _atlasName;
    // Key: first character << 32 | second character.
    std::unordered_map<uint64_t, int> _kerningDictionary;
    int _fontSize = 0;

    bool initWithFNTfile(const std::string& fntFile);

private:
    std::unique_ptr<std::set<unsigned int>> _characterSet;

    std::set<unsigned int>* parseConfigFile(const std::string& controlFile);
    std::set<unsigned int>* parseBinaryConfigFile(const unsigned char* data, size_t size,
                                                  const std::string& controlFile);
    std::set<unsigned int>* parseTextConfigFile(const std::string& contents, const std::string& controlFile);
    void parseCharacterDefinition(const char* line, std::set<unsigned int>& validChars);
    void parseInfoArguments(const char* line);
    void parseCommonArguments(const char* line);
    void parseImageFileName(const char* line, const std::string& fntFile);
    void parseKerningEntry(const char* line);
};

// The cached configuration of `fntFile`, parsed on first use; null (and
// nothing cached) when it cannot be read.
BMFontConfiguration* loadBMFontConfiguration(const std::string& fntFile);
// Releases every cached configuration (FontFNT::purgeCachedData).
void purgeBMFontConfigurations();

}  // namespace cairn
