#pragma once
// The glyph source of TrueType labels: one FreeType face at one size. It
// renders single glyphs into 8-bit coverage bitmaps (with a stroked outline
// in a second channel, or as a distance map), reports advances, kerning
// and line height, and creates the atlas that caches what it rendered.
//
// Font files are read once per name and shared by every size through a
// process-wide font-data cache; faces open from those bytes. The FreeType
// library starts with the first font that needs it and ends with
// shutdownFreeType (the Director's reset); fonts destroyed after that skip
// their FreeType calls and render nothing. Main thread only.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include <cstdint>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "text/Font.h"
#include "text/TTFConfig.h"

namespace cairn {

class FontFreeType : public Font {
public:
    // Spread of a distance map around its glyph, in pixels.
    static constexpr int DistanceMapSpread = 3;

    // Null when the file is missing or unreadable, FreeType cannot open the
    // face, it has no usable charmap, or the size is refused. `outline` is
    // in points.
    static FontFreeType* create(const std::string& fontName, float fontSize, GlyphCollection glyphs,
                                const char* customGlyphs, bool distanceFieldEnabled = false, float outline = 0);

    static void shutdownFreeType();
    // Whether the library is up (started by the first font that needs it).
    static bool isFreeTypeInitialized() { return _FTInitialized; }
    // Bytes of a file shared by every open face of that name; for checks.
    static size_t cachedFontDataCount();

    FontAtlas* createFontAtlas() override;
    int* getHorizontalKerningForTextUTF32(const std::u32string& text, int& outNumLetters) const override;
    int getHorizontalKerningForChars(uint64_t firstChar, uint64_t secondChar) const;
    int getFontMaxHeight() const override { return _lineHeight; }
    int getFontAscender() const;
    FT_Encoding getEncoding() const { return _encoding; }
    float getOutlineSize() const { return _outlineSize; }
    bool isDistanceFieldEnabled() const { return _distanceFieldEnabled; }
    const std::string& getFontName() const { return _fontName; }

    // The glyph's coverage, its size in pixels, its rect (x = bearing, y =
    // minus the top bearing) and advance; null for an invalid glyph, and
    // for an outline wider or taller than an atlas page (never drawn). Plain
    // glyphs return the face's own buffer; outline glyphs a buffer from
    // new[] that renderCharAt (or the caller) frees.
    unsigned char* getGlyphBitmap(uint64_t theChar, long& outWidth, long& outHeight, Rect& outRect, int& xAdvance);
    // Copies a glyph into a page buffer (512 pixels a row) at (posX, posY),
    // as its distance map, as two channels, or as one; nothing outside
    // the page is written. Frees what getGlyphBitmap allocated.
    void renderCharAt(unsigned char* dest, int posX, int posY, unsigned char* bitmap, long bitmapWidth,
                      long bitmapHeight);
    // (width + 6) x (height + 6) bytes from new[]: 128 on the edge, 16 a
    // pixel of distance, higher inside.
    unsigned char* makeDistanceMap(const unsigned char* img, long width, long height);

protected:
    FontFreeType(bool distanceFieldEnabled, float outline);
    ~FontFreeType() override;

    bool createFontObject(const std::string& fontName, float fontSize);
    // The stroked outline's coverage over its grid-fitted box (`bbox`),
    // rows from the top; empty when there is none.
    std::vector<unsigned char> getGlyphBitmapWithOutline(uint64_t code, FT_BBox& bbox);
    const char* getGlyphCollection() const;
    static bool initFreeType();
    static FT_Library getFTLibrary();

    static FT_Library _FTlibrary;
    static bool _FTInitialized;
    // Counts library starts: a face (and its font data) belongs to the
    // library that was up when it opened, and dies with it.
    static unsigned int _FTGeneration;
    bool libraryAlive() const;

    FT_Face _fontRef = nullptr;
    FT_Stroker _stroker = nullptr;
    FT_Encoding _encoding = FT_ENCODING_UNICODE;
    std::string _fontName;
    bool _distanceFieldEnabled = false;
    float _outlineSize = 0;
    int _lineHeight = 0;
    FontAtlas* _fontAtlas = nullptr;
    GlyphCollection _usedGlyphs = GlyphCollection::ASCII;
    std::string _customGlyphs;
    // Whether this font holds a reference to its font-data entry.
    bool _holdsFontData = false;
    unsigned int _generation = 0;
    // Rows of a padded bitmap, repacked to its width.
    std::vector<unsigned char> _glyphScratch;
    // Kerning of character pairs already asked for: the face's size never
    // changes, and a label re-laid every frame asks for the same pairs each
    // time. Direct-mapped, so it never grows; made on the first query.
    struct KerningEntry {
        uint64_t pair;
        int kerning;
        bool used;
    };
    static constexpr size_t kKerningCacheSize = 1024;
    mutable std::vector<KerningEntry> _kerningCache;
    int lookUpKerning(uint64_t firstChar, uint64_t secondChar) const;

    // The atlas forgets itself here when it dies before the font.
    friend class FontAtlas;
};

}  // namespace cairn
