#pragma once
// The glyphs of one font at one size: letter definitions keyed by UTF-32
// character and the texture pages they are drawn from. A TrueType font's
// atlas renders missing glyphs on demand into 512 x 512 pages and opens a
// new page when one fills; bitmap fonts and character maps fill the atlas
// once with their own definitions and image as page 0.
//
// Page data is row-major, 512 pixels a row: one byte a pixel (A8), or two
// with an outline (AI88: outline coverage as luminance, fill as alpha).
// Only the current page keeps a buffer; only rows written since the last
// upload are sent to GL.
#include <iconv.h>

#include <string>
#include <unordered_map>

#include "base/Ref.h"

namespace cairn {

class Font;
class FontFreeType;
class Texture2D;

struct FontLetterDefinition {
    float U = 0;  // top-left in the page, points
    float V = 0;
    float width = 0;  // points, margins included
    float height = 0;
    float offsetX = 0;  // pixels, pen to the glyph's left edge
    float offsetY = 0;  // pixels, line top down to the glyph's top edge
    int textureID = 0;  // page id
    bool validDefinition = false;
    int xAdvance = 0;  // pixels
};

class FontAtlas : public Ref {
public:
    static constexpr int CacheTextureWidth = 512;
    static constexpr int CacheTextureHeight = 512;
    static const char* CMD_PURGE_FONTATLAS;  // "__cc_PURGE_FONTATLAS"
    static const char* CMD_RESET_FONTATLAS;  // "__cc_RESET_FONTATLAS"

    explicit FontAtlas(Font& theFont);
    ~FontAtlas() override;
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    void addLetterDefinition(char32_t utf32Char, const FontLetterDefinition& letterDefinition);
    // False when the character has no entry; otherwise its valid flag.
    bool getLetterDefinitionForChar(char32_t utf32Char, FontLetterDefinition& letterDefinition) const;
    // The definition itself when it is valid, else null; good until the
    // atlas adds, scales or drops definitions.
    const FontLetterDefinition* findLetterDefinition(char32_t utf32Char) const {
        auto it = _letterDefinitions.find(utf32Char);
        return it != _letterDefinitions.end() && it->second.validDefinition ? &it->second : nullptr;
    }

    // Renders the characters of `utf32Text` that have no definition yet.
    // False for fonts that are not TrueType, and when nothing was new.
    bool prepareLetterDefinitions(const std::u32string& utf32Text);

    void addTexture(Texture2D* texture, int slot);  // retains
    // Null when the page does not exist (the entry is made empty).
    Texture2D* getTexture(int slot);
    const std::unordered_map<ssize_t, Texture2D*>& getTextures() const { return _atlasTextures; }

    float getLineHeight() const { return _lineHeight; }
    void setLineHeight(float newHeight) { _lineHeight = newHeight; }
    Font* getFont() const { return _font; }

    // Scales sizes, offsets and advances of every definition; U and V stay.
    void scaleFontLetterDefinition(float scaleFactor);

    // TrueType only: back to the just-created state, then the purge and the
    // reset events go out with this atlas as their user data, so the labels
    // drop their pages and rebuild their letters.
    void purgeTextures();

    void setAntiAliasTexParameters();
    void setAliasTexParameters();

    int getCurrentPage() const { return _currentPage; }

protected:
    void reset();
    void releaseTextures();
    void createFirstPage();
    Texture2D* newPageTexture();
    void findNewCharacters(const std::u32string& u32Text, std::unordered_map<char32_t, unsigned int>& charCodeMap);
    void convertToGB2312(const std::u32string& newChars, std::unordered_map<char32_t, unsigned int>& charCodeMap);
    void uploadRows(int firstRow, int endRow);

    std::unordered_map<ssize_t, Texture2D*> _atlasTextures;
    // Labels read (and, while shrinking text, swap and scale) this table.
    std::unordered_map<char32_t, FontLetterDefinition> _letterDefinitions;
    float _lineHeight = 0;
    Font* _font = nullptr;
    FontFreeType* _fontFreeType = nullptr;
    iconv_t _iconv = reinterpret_cast<iconv_t>(-1);
    bool _iconvOpened = false;

    int _currentPage = 0;
    unsigned char* _currentPageData = nullptr;
    int _currentPageDataSize = 0;
    float _currentPageOrigX = 0;
    float _currentPageOrigY = 0;
    int _letterPadding = 0;
    int _letterEdgeExtend = 0;
    int _fontAscender = 0;
    bool _antialiasEnabled = true;
    int _currLineHeight = 0;

    friend class Label;
};

}  // namespace cairn
