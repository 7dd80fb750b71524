/*
 * Turns one font face at one size into glyph bitmaps, metrics and kerning for a FontAtlas. A font
 * opens its face from bytes held in a name-keyed, reference-counted cache, and each glyph then
 * passes through getGlyphBitmap and later renderCharAt, which must agree on the bitmap's layout
 * and on who frees it. The library handle, the font-data cache and the list of strokers are
 * process-wide state. A generation number ties each font to the library start it was opened under,
 * so a font that outlives shutdownFreeType makes no calls on freed handles.
 */
#include "text/FontFreeType.h"

#include FT_GLYPH_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Data.h"
#include "base/Log.h"
#include "base/MathBase.h"
#include "base/StringUtils.h"
#include "platform/OutlineCoverage.h"
#include "files/FileUtils.h"
#include "scene2d/SceneHost.h"
#include "text/DistanceTransform.h"
#include "text/FontAtlas.h"

namespace cairn {

namespace fontfreetype {

// One font file's bytes and the number of FontFreeType objects using them. FreeType reads a memory
// face straight from these bytes without copying them, so an entry must outlive the faces opened
// from it.
struct FontDataEntry {
    Data data;
    unsigned int referenceCount = 0;
};

// Keyed by the font name as the caller gave it, not by the resolved path. The function-local
// static is built on first use, so it does not depend on the initialisation order of other
// globals.
std::unordered_map<std::string, FontDataEntry>& fontDataCache() {
    static std::unordered_map<std::string, FontDataEntry> cache;
    return cache;
}

// The library frees its faces when it ends, but not the strokers made from
// it: the fonts holding one are listed so that shutdown frees them first.
std::unordered_set<FontFreeType*>& fontsWithStrokers() {
    static std::unordered_set<FontFreeType*> fonts;
    return fonts;
}

// An outlined glyph wider or taller than this cannot go on a 512-pixel
// page anyway; it is not drawn at all rather than drawn into a huge buffer.
constexpr long kMaxBitmapSide = 1024;

// Builds the characters an atlas prepares in advance. NEHE gives 0x21 to 0x7E plus the space, 95
// in all; ASCII adds 0xA1 to 0xFE, which makes 189. DYNAMIC gives an empty string, as do custom
// glyphs that fail to decode, and createFontAtlas then prepares nothing.
std::u32string glyphCollection(GlyphCollection glyphs, const std::string& custom) {
    std::u32string out;
    switch (glyphs) {
        case GlyphCollection::NEHE:
            for (char32_t c = 0x21; c <= 0x7E; ++c) out.push_back(c);
            out.push_back(0x20);
            break;
        case GlyphCollection::ASCII:
            out.push_back(0x22);
            out.push_back(0x21);
            for (char32_t c = 0x23; c <= 0x7E; ++c) out.push_back(c);
            for (char32_t c = 0xA1; c <= 0xFE; ++c) out.push_back(c);
            out.push_back(0x20);
            break;
        case GlyphCollection::CUSTOM:
            if (!StringUtils::UTF8ToUTF32(custom, out)) {
                log("FontFreeType: the custom glyphs are not valid UTF-8");
                // A failed decode may have written part of the text, so the result is emptied
                // rather than left half filled.
                out.clear();
            }
            break;
        case GlyphCollection::DYNAMIC:
            break;
    }
    return out;
}

}  // namespace fontfreetype

FT_Library FontFreeType::_FTlibrary = nullptr;
bool FontFreeType::_FTInitialized = false;
// Starts at 0 and becomes 1 with the first successful library start, so a font still holding its
// initial generation of 0 does not match a library that is up.
unsigned int FontFreeType::_FTGeneration = 0;

// Builds the font in two steps, because the constructor cannot report failure. When
// createFontObject fails at any point, deleting the font runs the destructor, which gives back
// whatever was taken so far: the stroker, the face and the font-data reference.
FontFreeType* FontFreeType::create(const std::string& fontName, float fontSize, GlyphCollection glyphs,
                                   const char* customGlyphs, bool distanceFieldEnabled, float outline) {
    auto* font = new (std::nothrow) FontFreeType(distanceFieldEnabled, outline);
    if (!font) return nullptr;
    font->_usedGlyphs = glyphs;
    if (glyphs == GlyphCollection::CUSTOM) font->_customGlyphs = customGlyphs ? customGlyphs : "";
    if (!font->createFontObject(fontName, fontSize)) {
        delete font;
        return nullptr;
    }
    font->autorelease();
    return font;
}

// Safe to call repeatedly: once the library is up it returns true at once. The generation goes up
// only on a successful start, and after a failure the next call tries again.
bool FontFreeType::initFreeType() {
    if (!_FTInitialized) {
        if (FT_Init_FreeType(&_FTlibrary) != 0) {
            log("FontFreeType: the FreeType library did not start");
            _FTlibrary = nullptr;
            return false;
        }
        _FTInitialized = true;
        ++_FTGeneration;
    }
    return true;
}

// The order matters: strokers are freed while their library still exists, then the library closes
// its faces, and only then are the font bytes dropped, because open faces read from them. Fonts
// that are still alive keep a stale face pointer, which libraryAlive stops them from using.
void FontFreeType::shutdownFreeType() {
    if (!_FTInitialized) return;
    for (FontFreeType* font : fontfreetype::fontsWithStrokers()) {
        FT_Stroker_Done(font->_stroker);
        font->_stroker = nullptr;
    }
    fontfreetype::fontsWithStrokers().clear();
    FT_Done_FreeType(_FTlibrary);
    _FTlibrary = nullptr;
    fontfreetype::fontDataCache().clear();
    _FTInitialized = false;
}

FT_Library FontFreeType::getFTLibrary() {
    initFreeType();
    return _FTlibrary;
}

size_t FontFreeType::cachedFontDataCount() { return fontfreetype::fontDataCache().size(); }

FontFreeType::FontFreeType(bool distanceFieldEnabled, float outline) : _distanceFieldEnabled(distanceFieldEnabled) {
    if (outline > 0) {
        // Points become pixels here. An outline of 2 at a content scale of 1.5 gives 3 pixels, and
        // the stroker radius below becomes 3 * 64 = 192.
        _outlineSize = outline * SceneHost::get()->getContentScaleFactor();
        if (initFreeType() && FT_Stroker_New(_FTlibrary, &_stroker) == 0) {
            // Outlines wider than a glyph page are of no use; the limit keeps
            // the 16.16 radius representable.
            const float radius = std::min(_outlineSize, 1024.0f) * 64.0f;
            FT_Stroker_Set(_stroker, saturatingCast<FT_Fixed>(radius), FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
            fontfreetype::fontsWithStrokers().insert(this);
        } else {
            // The outline size stays set without a stroker. getGlyphBitmapWithOutline then returns
            // no coverage, and getGlyphBitmap reports a glyph that has pixels as invalid.
            _stroker = nullptr;
        }
    }
}

FontFreeType::~FontFreeType() {
    // shutdownFreeType freed the stroker already; the face and the font
    // data went with that library.
    if (_stroker) {
        fontfreetype::fontsWithStrokers().erase(this);
        FT_Stroker_Done(_stroker);
    }
    // Past this point the face and the cache entry are touched only if they belong to the running
    // library. After a restart the cache may hold a new entry under the same name, and lowering
    // its count would free bytes that other fonts still use.
    if (!libraryAlive()) return;
    if (_fontRef) FT_Done_Face(_fontRef);
    if (_holdsFontData) {
        auto& cache = fontfreetype::fontDataCache();
        auto it = cache.find(_fontName);
        if (it != cache.end() && --it->second.referenceCount == 0) cache.erase(it);
    }
}

// Both tests are needed. A font opened at generation 1 fails the first after a shutdown, and fails
// the second once another font has started the library again as generation 2.
bool FontFreeType::libraryAlive() const { return _FTInitialized && _generation == _FTGeneration; }

// Acquires the font data, the face, the charmap and the size in that order, recording each
// resource in a member as soon as it is held. Failure paths therefore just return false and leave
// the cleanup to the destructor.
bool FontFreeType::createFontObject(const std::string& fontName, float fontSize) {
    _fontName = fontName;
    if (!initFreeType()) return false;
    _generation = _FTGeneration;
    auto& cache = fontfreetype::fontDataCache();
    auto it = cache.find(fontName);
    // Another font of this name already loaded the file, perhaps at another size, so only the
    // count goes up and the disk is not read.
    if (it != cache.end()) {
        ++it->second.referenceCount;
        _holdsFontData = true;
    } else {
        const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(fontName);
        Data bytes = fullPath.empty() ? Data() : FileUtils::getInstance()->getDataFromFile(fullPath);
        // The entry is made and counted even when the read gave nothing. The failure return below
        // then leads to the destructor, which lowers the count to 0 and erases the empty entry, so
        // a later attempt reads the file again.
        auto& entry = cache[fontName];
        entry.referenceCount = 1;
        entry.data = std::move(bytes);
        _holdsFontData = true;
        it = cache.find(fontName);
        if (it->second.data.isNull()) {
            log("FontFreeType: cannot read the font \"%s\"", fontName.c_str());
            return false;
        }
    }
    const Data& data = it->second.data;
    if (data.isNull()) return false;

    FT_Face face = nullptr;
    if (FT_New_Memory_Face(_FTlibrary, data.getBytes(), static_cast<FT_Long>(data.getSize()), 0, &face) != 0) {
        log("FontFreeType: \"%s\" is no font FreeType can open", fontName.c_str());
        return false;
    }
    // Stored before the charmap and size checks, so that a failure in either still closes the
    // face.
    _fontRef = face;

    // Without a Unicode charmap, the first one with a known encoding is selected instead.
    // Character codes passed to this font are then looked up in that encoding, which getEncoding
    // reports.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        int found = -1;
        for (int i = 0; i < face->num_charmaps; ++i) {
            if (face->charmaps[i]->encoding != FT_ENCODING_NONE) {
                found = i;
                break;
            }
        }
        if (found < 0) {
            log("FontFreeType: \"%s\" has no usable charmap", fontName.c_str());
            return false;
        }
        _encoding = face->charmaps[found]->encoding;
        if (FT_Select_Charmap(face, _encoding) != 0) {
            log("FontFreeType: \"%s\" refuses its own charmap", fontName.c_str());
            return false;
        }
    }

    // Converts points to 26.6 pixels: size 24 at a content scale of 2 gives 24 * 64 * 2 = 3072,
    // which is 48 pixels. The upper limit below is 8192 pixels.
    const float scaled = fontSize * 64.0f * SceneHost::get()->getContentScaleFactor();
    // FreeType takes 26.6 sizes in a long; NaN and sizes past what a glyph
    // page could ever hold are refused before the conversion.
    if (!(scaled > 0.0f) || scaled > 64.0f * 8192.0f) {
        log("FontFreeType: size %g of \"%s\" refused", static_cast<double>(fontSize), fontName.c_str());
        return false;
    }
    const auto s = saturatingCast<FT_F26Dot6>(scaled);
    // At 72 dots per inch one point is one pixel, so the value computed above is the pixel size
    // itself.
    if (FT_Set_Char_Size(face, s, s, 72, 72) != 0) {
        log("FontFreeType: size %g of \"%s\" refused", static_cast<double>(fontSize), fontName.c_str());
        return false;
    }
    // FreeType's descender is normally negative, so subtracting it adds the part below the
    // baseline. An ascender of 1200 and a descender of -320 give 1520, and the shift drops the
    // fraction of 23.75 to leave 23.
    _lineHeight = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    return true;
}

// Creates the atlas on the first call and returns the same one afterwards. The pointer is kept
// without a retain, so the font does not keep its atlas alive. Glyphs of a fixed set are prepared
// at once, while DYNAMIC glyphs wait until a text asks for them.
FontAtlas* FontFreeType::createFontAtlas() {
    if (!_fontAtlas) {
        _fontAtlas = new (std::nothrow) FontAtlas(*this);
        if (_fontAtlas && _usedGlyphs != GlyphCollection::DYNAMIC) {
            const std::u32string text = fontfreetype::glyphCollection(_usedGlyphs, _customGlyphs);
            if (!text.empty()) _fontAtlas->prepareLetterDefinitions(text);
        }
    }
    return _fontAtlas;
}

// Returns one entry per character from new[], which the caller must delete[]. Entry c holds the
// adjustment between characters c-1 and c, so entry 0 is always 0; a text of three characters
// needs two lookups. Null comes back for an empty text, a failed allocation or a font whose
// library is gone, and in that last case outNumLetters is not written.
int* FontFreeType::getHorizontalKerningForTextUTF32(const std::u32string& text, int& outNumLetters) const {
    if (!_fontRef || !libraryAlive()) return nullptr;
    outNumLetters = static_cast<int>(text.length());
    if (!outNumLetters) return nullptr;
    auto* sizes = new (std::nothrow) int[static_cast<size_t>(outNumLetters)];
    if (!sizes) return nullptr;
    std::memset(sizes, 0, static_cast<size_t>(outNumLetters) * sizeof(int));
    if (FT_HAS_KERNING(_fontRef)) {
        for (int c = 1; c < outNumLetters; ++c) sizes[c] = getHorizontalKerningForChars(text[c - 1], text[c]);
    }
    return sizes;
}

// Answers from a fixed table in which each pair has exactly one slot. For 'A' (65) and 'V' (86)
// the slot is (65 * 31 + 86) % 1024 = 53. Another pair landing on the same slot overwrites it,
// which costs a new lookup later but never gives a wrong value, because the full pair is compared.
int FontFreeType::getHorizontalKerningForChars(uint64_t firstChar, uint64_t secondChar) const {
    if (!_fontRef || !libraryAlive()) return 0;
    // Codes above 32 bits cannot be packed into one 64-bit key without mixing with other pairs, so
    // they skip the cache.
    if (firstChar > 0xFFFFFFFFu || secondChar > 0xFFFFFFFFu) return lookUpKerning(firstChar, secondChar);
    if (_kerningCache.empty()) _kerningCache.assign(kKerningCacheSize, KerningEntry{0, 0, false});
    const uint64_t pair = firstChar << 32 | secondChar;
    KerningEntry& entry = _kerningCache[static_cast<size_t>((firstChar * 31 + secondChar) % kKerningCacheSize)];
    // The used flag tells an empty slot from a stored pair of two zero codes, whose key is also 0.
    if (entry.used && entry.pair == pair) return entry.kerning;
    entry = KerningEntry{pair, lookUpKerning(firstChar, secondChar), true};
    return entry.kerning;
}

// Glyph index 0 means that the font lacks the character, so such a pair gets no kerning. The
// result is in 26.6 units, and the shift turns -128 into -2 pixels.
int FontFreeType::lookUpKerning(uint64_t firstChar, uint64_t secondChar) const {
    const FT_UInt first = FT_Get_Char_Index(_fontRef, static_cast<FT_ULong>(firstChar));
    if (!first) return 0;
    const FT_UInt second = FT_Get_Char_Index(_fontRef, static_cast<FT_ULong>(secondChar));
    if (!second) return 0;
    FT_Vector kerning;
    if (FT_Get_Kerning(_fontRef, first, second, FT_KERNING_DEFAULT, &kerning) != 0) return 0;
    return static_cast<int>(kerning.x >> 6);
}

int FontFreeType::getFontAscender() const {
    return _fontRef && libraryAlive() ? static_cast<int>(_fontRef->size->metrics.ascender >> 6) : 0;
}

namespace {
// The atlas is the only reader of these bitmaps, and it refuses a glyph
// wider or taller than one of its pages: rendering one costs its whole box
// (with a distance map, ten times over) for nothing.
constexpr int kFontFreeTypeMaxGlyphSide = FontAtlas::CacheTextureWidth < FontAtlas::CacheTextureHeight
                                              ? FontAtlas::CacheTextureWidth
                                              : FontAtlas::CacheTextureHeight;
}  // namespace

unsigned char* FontFreeType::getGlyphBitmap(uint64_t theChar, long& outWidth, long& outHeight, Rect& outRect,
                                            int& xAdvance) {
    // Shared failure exit: an empty rect and no advance, so an undrawable character takes up no
    // room in a line.
    auto invalid = [&]() -> unsigned char* {
        outRect.size.width = 0;
        outRect.size.height = 0;
        xAdvance = 0;
        return nullptr;
    };
    outWidth = 0;
    outHeight = 0;
    if (!_fontRef || !libraryAlive()) return invalid();
    FT_Int32 flags = FT_LOAD_NO_AUTOHINT;
    // Hinting moves outlines to fit the pixel grid at one size, while a distance map is meant to
    // be scaled, so those glyphs are loaded with their true shape.
    if (_distanceFieldEnabled) flags |= FT_LOAD_NO_HINTING;
    if (FT_Load_Char(_fontRef, static_cast<FT_ULong>(theChar), flags) != 0) return invalid();

    FT_GlyphSlot slot = _fontRef->glyph;
    // A damaged font can give a glyph an outline of any extent, and
    // rendering fills its whole box: a glyph far beyond any atlas page is
    // refused before it is rendered.
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // The control box encloses all points of the outline and is cheap to get without
        // rendering. Its corners are converted to double before subtracting, so that extreme
        // coordinates cannot overflow.
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        const double w = (static_cast<double>(box.xMax) - static_cast<double>(box.xMin)) / 64.0;
        const double h = (static_cast<double>(box.yMax) - static_cast<double>(box.yMin)) / 64.0;
        if (w > kFontFreeTypeMaxGlyphSide || h > kFontFreeTypeMaxGlyphSide) {
            log("FontFreeType: glyph %llu of \"%s\" is %.0f x %.0f pixels, more than %d a side; not drawn",
                static_cast<unsigned long long>(theChar), _fontName.c_str(), w, h, kFontFreeTypeMaxGlyphSide);
            return invalid();
        }
    }
    // A glyph that comes from an embedded bitmap is already rendered and goes straight on.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return invalid();
    const FT_Glyph_Metrics& metrics = slot->metrics;
    // Metrics are 26.6 fixed point with y pointing up, while the rect has y pointing down. A top
    // bearing of 1152 is 18 pixels above the baseline and becomes y = -18.
    outRect.origin.x = static_cast<float>(metrics.horiBearingX >> 6);
    outRect.origin.y = static_cast<float>(-(metrics.horiBearingY >> 6));
    outRect.size.width = static_cast<float>(metrics.width >> 6);
    outRect.size.height = static_cast<float>(metrics.height >> 6);
    xAdvance = static_cast<int>(metrics.horiAdvance >> 6);

    const FT_Bitmap& bitmap = slot->bitmap;
    // The atlas takes one byte a pixel, so 1-bit or colour bitmaps are refused. Glyphs without
    // pixels, such as a space, pass this test and keep their advance.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0 && bitmap.width > 0) {
        log("FontFreeType: glyph %llu of \"%s\" is not an 8-bit coverage bitmap",
            static_cast<unsigned long long>(theChar), _fontName.c_str());
        return invalid();
    }
    outWidth = static_cast<long>(bitmap.width);
    outHeight = static_cast<long>(bitmap.rows);
    unsigned char* buffer = bitmap.buffer;
    // The atlas reads rows of exactly `width` bytes; a padded or bottom-up
    // bitmap is repacked into the font's scratch buffer.
    if (buffer && outWidth > 0 && outHeight > 0 && bitmap.pitch != static_cast<int>(bitmap.width)) {
        _glyphScratch.resize(static_cast<size_t>(outWidth) * static_cast<size_t>(outHeight));
        const int pitch = bitmap.pitch;
        for (long row = 0; row < outHeight; ++row) {
            // With a negative pitch the rows are taken in reverse. For three rows at a pitch of
            // -8, row 0 is read from offset 2 * 8 = 16 and row 2 from offset 0.
            const unsigned char* src = pitch >= 0 ? buffer + row * pitch : buffer + (outHeight - 1 - row) * (-pitch);
            std::memcpy(&_glyphScratch[static_cast<size_t>(row * outWidth)], src, static_cast<size_t>(outWidth));
        }
        buffer = _glyphScratch.data();
    }

    // Plain and blank glyphs end here. The returned buffer belongs to the face or to the scratch
    // vector, so it holds only until the next glyph is loaded and must not be freed.
    if (_outlineSize <= 0 || !buffer || outWidth <= 0 || outHeight <= 0) return buffer;

    // The outline is stroked from the outline glyph; the fill keeps the
    // rendered bitmap. Both are placed in one two-channel image whose box
    // covers them.
    const long glyphWidth = outWidth;
    const long glyphHeight = outHeight;
    // Stroking loads the character into the same glyph slot again, which replaces the rendered
    // bitmap, so the fill is copied out first.
    std::vector<unsigned char> copy(buffer, buffer + glyphWidth * glyphHeight);

    FT_BBox bbox;
    const std::vector<unsigned char> outlineCoverage = getGlyphBitmapWithOutline(theChar, bbox);
    if (outlineCoverage.empty()) return invalid();
    const unsigned char* outlineBitmap = outlineCoverage.data();

    // Puts the fill back into y-up coordinates to compare it with the outline's box. A glyph 20
    // rows high with y = -18 spans from -20 + 18 = -2 up to 18.
    const long glyphMinX = saturatingCast<long>(outRect.origin.x);
    const long glyphMaxX = glyphMinX + glyphWidth;
    const long glyphMinY = -glyphHeight - saturatingCast<long>(outRect.origin.y);
    const long glyphMaxY = -saturatingCast<long>(outRect.origin.y);

    const long outlineMinX = static_cast<long>(bbox.xMin >> 6);
    const long outlineMaxX = static_cast<long>(bbox.xMax >> 6);
    const long outlineMinY = static_cast<long>(bbox.yMin >> 6);
    const long outlineMaxY = static_cast<long>(bbox.yMax >> 6);
    const long outlineWidth = outlineMaxX - outlineMinX;
    const long outlineHeight = outlineMaxY - outlineMinY;

    // The image covers both boxes. If the fill spans x 1 to 11 and y -2 to 18, and the outline
    // spans x -1 to 13 and y -4 to 20, the image is 14 x 24 and the fill starts 2 pixels in from
    // its left and top edges.
    const long blendImageMinX = std::min(outlineMinX, glyphMinX);
    const long blendImageMaxY = std::max(outlineMaxY, glyphMaxY);
    const long blendWidth = std::max(outlineMaxX, glyphMaxX) - blendImageMinX;
    const long blendHeight = blendImageMaxY - std::min(outlineMinY, glyphMinY);

    outRect.origin.x = static_cast<float>(blendImageMinX);
    // Adding the outline size moves the reported top back down by the stroke's thickness. With a
    // top of 20 and an outline of 2 this gives -18, the same y as the glyph without its outline,
    // so both kinds share a baseline.
    outRect.origin.y = static_cast<float>(-blendImageMaxY) + _outlineSize;

    unsigned char* blendImage = nullptr;
    if (blendWidth > 0 && blendHeight > 0 && blendWidth <= fontfreetype::kMaxBitmapSide &&
        blendHeight <= fontfreetype::kMaxBitmapSide) {
        const size_t count = static_cast<size_t>(blendWidth) * static_cast<size_t>(blendHeight) * 2;
        blendImage = new (std::nothrow) unsigned char[count];
        if (blendImage) {
            std::memset(blendImage, 0, count);
            // Writes one coverage image into every second byte. Channel 0 takes the outline and
            // channel 1 the fill, and pixels covered by neither stay 0 from the memset.
            auto place = [&](const unsigned char* src, long w, long h, long px, long py, int channel) {
                for (long y = 0; y < h; ++y) {
                    for (long x = 0; x < w; ++x) {
                        const long dx = px + x;
                        const long dy = py + y;
                        if (dx < 0 || dy < 0 || dx >= blendWidth || dy >= blendHeight) continue;
                        blendImage[(dy * blendWidth + dx) * 2 + channel] = src[y * w + x];
                    }
                }
            };
            place(outlineBitmap, outlineWidth, outlineHeight, outlineMinX - blendImageMinX,
                  blendImageMaxY - outlineMaxY, 0);
            place(copy.data(), glyphWidth, glyphHeight, glyphMinX - blendImageMinX, blendImageMaxY - glyphMaxY, 1);
        }
    }
    outRect.size.width = static_cast<float>(blendWidth);
    outRect.size.height = static_cast<float>(blendHeight);
    outWidth = blendWidth;
    outHeight = blendHeight;
    return blendImage;
}

std::vector<unsigned char> FontFreeType::getGlyphBitmapWithOutline(uint64_t code, FT_BBox& bbox) {
    std::vector<unsigned char> coverage;
    if (!_stroker) return coverage;
    // Embedded bitmaps are skipped here because the stroker needs curves. A face that has only
    // bitmaps for this character yields no coverage.
    if (FT_Load_Char(_fontRef, static_cast<FT_ULong>(code), FT_LOAD_NO_BITMAP) != 0) return coverage;
    if (_fontRef->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return coverage;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(_fontRef->glyph, &glyph) != 0) return coverage;

    // The arguments 0 and 1 ask for the outer border and for the source glyph to be destroyed on
    // success. On failure the original pointer stays in place, so the single FT_Done_Glyph below
    // is right in both cases.
    if (FT_Glyph_StrokeBorder(&glyph, _stroker, 0, 1) == 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
        FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &bbox);
        const long width = static_cast<long>((bbox.xMax - bbox.xMin) >> 6);
        const long rows = static_cast<long>((bbox.yMax - bbox.yMin) >> 6);
        // A glyph larger than an atlas takes is not made at all.
        if (width <= fontfreetype::kMaxBitmapSide && rows <= fontfreetype::kMaxBitmapSide)
            os::rasteriseOutline(_FTlibrary, outline, static_cast<long>(bbox.xMin >> 6),
                                 static_cast<long>(bbox.yMin >> 6), width, rows, coverage);
    }
    FT_Done_Glyph(glyph);
    return coverage;
}

// Runs the distance transform twice over the padded coverage, once for the distance to the glyph
// from outside and once, on inverted coverage, for the distance to the edge from inside. The
// padding leaves room for values that fall off beyond the glyph's own box.
unsigned char* FontFreeType::makeDistanceMap(const unsigned char* img, long width, long height) {
    const long spread = DistanceMapSpread;
    const long w = width + 2 * spread;
    const long h = height + 2 * spread;
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::vector<double> data(n, 0.0);
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x)
            data[static_cast<size_t>((y + spread) * w + x + spread)] = img[y * width + x] / 255.0;

    std::vector<double> gx(n, 0.0), gy(n, 0.0), outside(n), inside(n);
    std::vector<int16_t> xdist(n), ydist(n);
    const int iw = static_cast<int>(w);
    const int ih = static_cast<int>(h);
    computegradient(data.data(), iw, ih, gx.data(), gy.data());
    edtaa3(data.data(), gx.data(), gy.data(), iw, ih, xdist.data(), ydist.data(), outside.data());
    for (double& v : outside)
        if (v < 0.0) v = 0.0;

    // The gradient buffers are used again for the inverted image, so values from the first pass
    // are cleared.
    std::fill(gx.begin(), gx.end(), 0.0);
    std::fill(gy.begin(), gy.end(), 0.0);
    for (double& v : data) v = 1.0 - v;
    computegradient(data.data(), iw, ih, gx.data(), gy.data());
    edtaa3(data.data(), gx.data(), gy.data(), iw, ih, xdist.data(), ydist.data(), inside.data());
    for (double& v : inside)
        if (v < 0.0) v = 0.0;

    auto* out = new (std::nothrow) unsigned char[n];
    if (!out) return nullptr;
    for (size_t i = 0; i < n; ++i) {
        // Two pixels outside the edge gives 128 - 2 * 16 = 96, and two pixels inside gives 160.
        // Distances of about 8 pixels or more reach the ends of the byte range and are clamped.
        double v = 128.0 - (outside[i] - inside[i]) * 16.0;
        if (v < 0.0) v = 0.0;
        if (v > 255.0) v = 255.0;
        out[i] = saturatingCast<unsigned char>(v);
    }
    return out;
}

// The three branches match what getGlyphBitmap returned for the same font settings: two bytes a
// pixel for outlines, and one byte a pixel for the others. The position is the corner of what gets
// written, so for a distance map the caller must leave room for the glyph plus 6 pixels each way.
void FontFreeType::renderCharAt(unsigned char* dest, int posX, int posY, unsigned char* bitmap, long bitmapWidth,
                                long bitmapHeight) {
    const long pageWidth = FontAtlas::CacheTextureWidth;
    const long pageHeight = FontAtlas::CacheTextureHeight;
    // Rows and columns outside the page are dropped: the packing keeps
    // glyphs inside, and this keeps the buffer safe if it ever did not.
    auto copy = [&](const unsigned char* src, long w, long h, int bytesPerPixel) {
        for (long y = 0; y < h; ++y) {
            const long py = posY + y;
            if (py < 0 || py >= pageHeight) continue;
            long x0 = 0;
            long x1 = w;
            if (posX < 0) x0 = -posX;
            // Clips each row on the right: on a 512-pixel page, a glyph 10 wide placed at x = 508
            // copies only 4 columns.
            if (posX + x1 > pageWidth) x1 = pageWidth - posX;
            if (x1 <= x0) continue;
            std::memcpy(dest + (py * pageWidth + posX + x0) * bytesPerPixel, src + (y * w + x0) * bytesPerPixel,
                        static_cast<size_t>((x1 - x0) * bytesPerPixel));
        }
    };
    if (_outlineSize > 0) {
        copy(bitmap, bitmapWidth, bitmapHeight, 2);
        // Only the outline image was allocated for the caller. The other two branches leave the
        // bitmap alone, because it belongs to the face or to the scratch vector.
        delete[] bitmap;
    } else if (_distanceFieldEnabled) {
        unsigned char* map = makeDistanceMap(bitmap, bitmapWidth, bitmapHeight);
        if (!map) return;
        copy(map, bitmapWidth + 2 * DistanceMapSpread, bitmapHeight + 2 * DistanceMapSpread, 1);
        delete[] map;
    } else {
        copy(bitmap, bitmapWidth, bitmapHeight, 1);
    }
}

}  // namespace cairn
