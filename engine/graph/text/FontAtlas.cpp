/*
 * Packs the glyphs of a FreeType font into 512 x 512 pages and keeps the letter table and page
 * textures, which other fonts fill through addLetterDefinition and addTexture. For new text,
 * prepareLetterDefinitions asks findNewCharacters which characters lack an entry, draws them at
 * the page cursor, records where they went and sends the touched rows out with uploadRows. The
 * cursor, the row height, the page number and the buffer carry over between calls, so a later text
 * continues on the row where the last one stopped. reset drops them together with the definitions,
 * which point into the pages by id and position.
 */
#include "text/FontAtlas.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "base/Log.h"
#include "base/MathBase.h"
#include "renderer/Texture2D.h"
#include "scene2d/EventDispatcher.h"
#include "scene2d/SceneHost.h"
#include "text/FontFreeType.h"

namespace cairn {

const char* FontAtlas::CMD_PURGE_FONTATLAS = "__cc_PURGE_FONTATLAS";
const char* FontAtlas::CMD_RESET_FONTATLAS = "__cc_RESET_FONTATLAS";

// The font is retained because the atlas reads heights and glyphs from it until it dies. Only a
// FreeType font gets a page here; for others _fontFreeType stays null and prepareLetterDefinitions
// returns false at once.
FontAtlas::FontAtlas(Font& theFont) : _font(&theFont) {
    _font->retain();
    _fontFreeType = dynamic_cast<FontFreeType*>(_font);
    if (_fontFreeType) {
        // Must be set before createFirstPage, which adds the outline on top of it.
        _lineHeight = static_cast<float>(_font->getFontMaxHeight());
        _fontAscender = _fontFreeType->getFontAscender();
        _currentPage = 0;
        _currentPageOrigX = 0;
        _currentPageOrigY = 0;
        _letterEdgeExtend = 2;
        _letterPadding = _fontFreeType->isDistanceFieldEnabled() ? 2 * FontFreeType::DistanceMapSpread : 0;
        createFirstPage();
    }
}

FontAtlas::~FontAtlas() {
    // The font may point back at this atlas, so the link is cleared while the font is still held;
    // the release below may destroy it. A link to another atlas is left alone.
    if (_fontFreeType && _fontFreeType->_fontAtlas == this) _fontFreeType->_fontAtlas = nullptr;
    _font->release();
    releaseTextures();
    delete[] _currentPageData;
    if (_iconvOpened) iconv_close(_iconv);
}

void FontAtlas::releaseTextures() {
    for (auto& item : _atlasTextures) CC_SAFE_RELEASE(item.second);
    _atlasTextures.clear();
}

// Needs _lineHeight to hold the plain font height, because each call adds the outline twice: 30
// with outline 2 becomes 34. Without memory for the buffer there is no page, and
// prepareLetterDefinitions and uploadRows both stop on the null pointer.
void FontAtlas::createFirstPage() {
    delete[] _currentPageData;
    _currentPageData = nullptr;
    // One byte a pixel makes 262144 bytes, doubled to 524288 for an outline. uploadRows works the
    // pixel size back out of this number.
    _currentPageDataSize = CacheTextureWidth * CacheTextureHeight;
    const float outlineSize = _fontFreeType->getOutlineSize();
    if (outlineSize > 0) {
        _lineHeight += 2 * outlineSize;
        _currentPageDataSize *= 2;
    }
    _currentPageData = new (std::nothrow) unsigned char[static_cast<size_t>(_currentPageDataSize)];
    if (!_currentPageData) {
        log("FontAtlas: no memory for a glyph page");
        _currentPageDataSize = 0;
        return;
    }
    std::memset(_currentPageData, 0, static_cast<size_t>(_currentPageDataSize));
    Texture2D* texture = newPageTexture();
    if (texture) {
        addTexture(texture, 0);
        texture->release();
    }
}

// The caller owns the reference from new. The format has to agree with the buffer size chosen in
// createFirstPage; both follow from the outline size.
Texture2D* FontAtlas::newPageTexture() {
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) return nullptr;
    const auto format = _fontFreeType->getOutlineSize() > 0 ? PixelFormat::AI88 : PixelFormat::A8;
    texture->initWithData(_currentPageData, _currentPageDataSize, format, CacheTextureWidth, CacheTextureHeight,
                          Size(CacheTextureWidth, CacheTextureHeight));
    return texture;
}

// An entry left behind would name a place that the fresh page doesn't fill, and findNewCharacters
// would skip its character as already known.
void FontAtlas::reset() {
    releaseTextures();
    _currLineHeight = 0;
    _currentPage = 0;
    _currentPageOrigX = 0;
    _currentPageOrigY = 0;
    _letterDefinitions.clear();
    // The first page adds the outline to the font's height again.
    _lineHeight = static_cast<float>(_font->getFontMaxHeight());
    createFirstPage();
}

void FontAtlas::purgeTextures() {
    if (!_fontFreeType) return;
    // Emptied before the events go out, so a listener that asks for letters during the dispatch
    // gets them drawn on the new first page.
    reset();
    EventDispatcher* dispatcher = SceneHost::get()->getEventDispatcher();
    if (!dispatcher) return;
    dispatcher->dispatchCustomEvent(CMD_PURGE_FONTATLAS, this);
    dispatcher->dispatchCustomEvent(CMD_RESET_FONTATLAS, this);
}

void FontAtlas::addLetterDefinition(char32_t utf32Char, const FontLetterDefinition& letterDefinition) {
    _letterDefinitions[utf32Char] = letterDefinition;
}

// An entry whose flag is clear is copied as well, so the output can change even when the result is
// false.
bool FontAtlas::getLetterDefinitionForChar(char32_t utf32Char, FontLetterDefinition& letterDefinition) const {
    auto it = _letterDefinitions.find(utf32Char);
    if (it == _letterDefinitions.end()) return false;
    letterDefinition = it->second;
    return letterDefinition.validDefinition;
}

// Works on the stored values, so calls add up: two calls with 0.5 take a width of 20 down to 5.
void FontAtlas::scaleFontLetterDefinition(float scaleFactor) {
    for (auto& item : _letterDefinitions) {
        FontLetterDefinition& d = item.second;
        d.width *= scaleFactor;
        d.height *= scaleFactor;
        d.offsetX *= scaleFactor;
        d.offsetY *= scaleFactor;
        d.xAdvance = saturatingCast<int>(static_cast<float>(d.xAdvance) * scaleFactor);
    }
}

void FontAtlas::addTexture(Texture2D* texture, int slot) {
    // Retaining first keeps a texture alive when it replaces itself in its slot. Null is stored as
    // an empty entry, which is why loops over the pages test for it.
    if (texture) texture->retain();
    auto it = _atlasTextures.find(slot);
    if (it != _atlasTextures.end()) CC_SAFE_RELEASE(it->second);
    _atlasTextures[slot] = texture;
}

Texture2D* FontAtlas::getTexture(int slot) { return _atlasTextures[slot]; }

void FontAtlas::setAntiAliasTexParameters() {
    // Remembered because pages that prepareLetterDefinitions opens later take their filter from
    // this flag.
    _antialiasEnabled = true;
    for (auto& item : _atlasTextures)
        if (item.second) item.second->setAntiAliasTexParameters();
}

void FontAtlas::setAliasTexParameters() {
    _antialiasEnabled = false;
    for (auto& item : _atlasTextures)
        if (item.second) item.second->setAliasTexParameters();
}

// An invalid entry also counts as known, so a glyph that failed isn't tried again while its entry
// stays. Repeated characters may pass through newChars, but the map keeps one of each. Encodings
// other than these two leave the map empty, and nothing is drawn.
void FontAtlas::findNewCharacters(const std::u32string& u32Text,
                                  std::unordered_map<char32_t, unsigned int>& charCodeMap) {
    std::u32string newChars;
    if (_letterDefinitions.empty()) {
        newChars = u32Text;
    } else {
        newChars.reserve(u32Text.size());
        for (char32_t c : u32Text)
            if (_letterDefinitions.find(c) == _letterDefinitions.end()) newChars.push_back(c);
    }
    if (newChars.empty()) return;
    switch (_fontFreeType->getEncoding()) {
        case FT_ENCODING_UNICODE:
            for (char32_t c : newChars) charCodeMap.emplace(c, static_cast<unsigned int>(c));
            break;
        case FT_ENCODING_PRC:
            convertToGB2312(newChars, charCodeMap);
            break;
        default:
            break;
    }
}

void FontAtlas::convertToGB2312(const std::u32string& newChars,
                                std::unordered_map<char32_t, unsigned int>& charCodeMap) {
    const size_t n = newChars.size();
    // Zero-filled, so without a converter the characters above 255 get code 0.
    std::vector<char> gb(n * 2, 0);
    // An open converter is kept until the destructor closes it; a failed one is tried again with
    // the next new text.
    if (!_iconvOpened) {
        _iconv = iconv_open("GBK//TRANSLIT", "UTF-32LE");
        _iconvOpened = _iconv != reinterpret_cast<iconv_t>(-1);
        if (!_iconvOpened) log("FontAtlas: no converter to GBK");
    }
    if (_iconvOpened) {
        std::vector<char> in(n * 4);
        // Written low byte first to match UTF-32LE whatever the machine's own byte order.
        for (size_t i = 0; i < n; ++i) {
            const auto c = static_cast<uint32_t>(newChars[i]);
            in[i * 4] = static_cast<char>(c & 0xFF);
            in[i * 4 + 1] = static_cast<char>((c >> 8) & 0xFF);
            in[i * 4 + 2] = static_cast<char>((c >> 16) & 0xFF);
            in[i * 4 + 3] = static_cast<char>((c >> 24) & 0xFF);
        }
        char* inPtr = in.data();
        size_t inLeft = in.size();
        char* outPtr = gb.data();
        size_t outLeft = gb.size();
        iconv(_iconv, &inPtr, &inLeft, &outPtr, &outLeft);
        // With null buffers iconv goes back to its initial state, so a conversion that stopped
        // midway doesn't affect the next one.
        iconv(_iconv, nullptr, nullptr, nullptr, nullptr);
    }
    size_t k = 0;
    for (char32_t c : newChars) {
        if (c <= 255) {
            charCodeMap.emplace(c, static_cast<unsigned int>(c));
            k += 1;
        } else {
            // Two bytes are joined high byte first: 0xB0 0xA1 gives 176 * 256 + 161 = 45217.
            unsigned int code = 0;
            if (k + 1 < gb.size())
                code = static_cast<unsigned int>(static_cast<unsigned char>(gb[k])) * 256 +
                       static_cast<unsigned char>(gb[k + 1]);
            charCodeMap.emplace(c, code);
            k += 2;
        }
    }
}

// Sends whole rows of the current page, endRow not included; an empty range does nothing. Row 10
// of a page with two bytes a pixel starts at 10 * 512 * 2 = byte 10240.
void FontAtlas::uploadRows(int firstRow, int endRow) {
    endRow = std::min(endRow, CacheTextureHeight);
    if (firstRow < 0) firstRow = 0;
    if (endRow <= firstRow || !_currentPageData) return;
    Texture2D* texture = getTexture(_currentPage);
    if (!texture) return;
    const int bytesPerPixel = _currentPageDataSize / (CacheTextureWidth * CacheTextureHeight);
    texture->updateWithData(_currentPageData + static_cast<size_t>(firstRow) * CacheTextureWidth * bytesPerPixel, 0,
                            firstRow, CacheTextureWidth, endRow - firstRow);
}

bool FontAtlas::prepareLetterDefinitions(const std::u32string& utf32Text) {
    if (!_fontFreeType || !_currentPageData) return false;
    std::unordered_map<char32_t, unsigned int> codeMapOfNewChar;
    findNewCharacters(utf32Text, codeMapOfNewChar);
    if (codeMapOfNewChar.empty()) return false;

    const int padding = _letterPadding;
    const int edge = _letterEdgeExtend;
    const float scaleFactor = SceneHost::get()->getContentScaleFactor();
    // Starts at the top of the row left open by the last call, since new glyphs may land beside
    // the old ones.
    int startY = saturatingCast<int>(_currentPageOrigY);
    const int pageBytes = _currentPageDataSize;

    Rect tempRect;
    FontLetterDefinition tempDef;
    for (const auto& item : codeMapOfNewChar) {
        long bitmapWidth = 0;
        long bitmapHeight = 0;
        int xAdvance = 0;
        tempRect = Rect();
        unsigned char* bitmap =
            _fontFreeType->getGlyphBitmap(item.second, bitmapWidth, bitmapHeight, tempRect, xAdvance);
        // With an outline the bitmap is a heap array. The paths that don't draw it delete it here;
        // the drawing path hands it to renderCharAt.
        const bool allocated = bitmap && _fontFreeType->getOutlineSize() > 0;

        if (bitmap && bitmapWidth > 0 && bitmapHeight > 0) {
            // What renderCharAt writes: the bitmap, grown by the distance
            // map's spread on both sides, then the edge around it.
            const long spanWidth = std::max(saturatingCast<long>(tempRect.size.width), bitmapWidth) + padding + edge;
            const long spanHeight = std::max(saturatingCast<long>(tempRect.size.height), bitmapHeight) + padding + edge;
            // Neither a new row nor a new page would help a glyph larger than a page. Its invalid
            // entry keeps later texts from trying it again.
            if (spanWidth > CacheTextureWidth || spanHeight > CacheTextureHeight) {
                log("FontAtlas: glyph U+%04X of %ld x %ld pixels does not fit a %d x %d page",
                    static_cast<unsigned int>(item.first), bitmapWidth, bitmapHeight, CacheTextureWidth,
                    CacheTextureHeight);
                if (allocated) delete[] bitmap;
                tempDef = FontLetterDefinition();
                _currentPageOrigX += 1;
                _letterDefinitions[item.first] = tempDef;
                continue;
            }

            tempDef.validDefinition = true;
            tempDef.width = tempRect.size.width + static_cast<float>(padding + edge);
            tempDef.height = tempRect.size.height + static_cast<float>(padding + edge);
            tempDef.offsetX = tempRect.origin.x - static_cast<float>(padding / 2) - static_cast<float>(edge / 2);
            tempDef.offsetY = static_cast<float>(_fontAscender) + tempRect.origin.y - static_cast<float>(padding / 2) -
                              static_cast<float>(edge / 2);

            // Moves down by the tallest glyph of the finished row. A span of 22 at x 490 ends at
            // 512 and stays; at 491 it wraps.
            if (_currentPageOrigX + static_cast<float>(spanWidth) > CacheTextureWidth ||
                _currentPageOrigX + tempDef.width > CacheTextureWidth) {
                _currentPageOrigY += static_cast<float>(_currLineHeight);
                _currLineHeight = 0;
                _currentPageOrigX = 0;
            }
            // A glyph taller than the font's line would also run off the
            // page's last row; it opens the next page like a full one.
            if (_currentPageOrigY + _lineHeight + static_cast<float>(padding + edge) >= CacheTextureHeight ||
                _currentPageOrigY + static_cast<float>(spanHeight) > CacheTextureHeight) {
                // The full page has to go out before the buffer is cleared and _currentPage moves
                // on, because uploadRows reads both. With line height 30, edge 2 and no padding, y
                // 480 leads here, as 480 + 32 reaches 512.
                uploadRows(startY, CacheTextureHeight);
                startY = 0;
                _currentPageOrigY = 0;
                std::memset(_currentPageData, 0, static_cast<size_t>(pageBytes));
                _currentPage++;
                Texture2D* texture = newPageTexture();
                if (texture) {
                    if (_antialiasEnabled)
                        texture->setAntiAliasTexParameters();
                    else
                        texture->setAliasTexParameters();
                    addTexture(texture, _currentPage);
                    texture->release();
                }
            }
            _currLineHeight = std::max(_currLineHeight, static_cast<int>(bitmapHeight) + padding + edge);
            // Half the edge stays free at the top and left: with edge 2 the glyph is drawn one
            // pixel in from the recorded corner.
            _fontFreeType->renderCharAt(_currentPageData, saturatingCast<int>(_currentPageOrigX) + edge / 2,
                                        saturatingCast<int>(_currentPageOrigY) + edge / 2, bitmap, bitmapWidth,
                                        bitmapHeight);

            tempDef.U = _currentPageOrigX;
            tempDef.V = _currentPageOrigY;
            tempDef.textureID = _currentPage;
            // Has to run before the divisions below, because the cursor counts pixels and the
            // definition ends up in points. A glyph 20 wide with edge 2 and no padding moves it by
            // 22 + 1 = 23.
            _currentPageOrigX += tempDef.width + 1;
            tempDef.width /= scaleFactor;
            tempDef.height /= scaleFactor;
            tempDef.U /= scaleFactor;
            tempDef.V /= scaleFactor;
        } else {
            if (allocated) delete[] bitmap;
            // A glyph without pixels, such as a space, is valid as long as it moves the pen.
            // tempDef is reused, so its fields are cleared of the previous glyph's values.
            tempDef.validDefinition = xAdvance != 0;
            tempDef.width = 0;
            tempDef.height = 0;
            tempDef.U = 0;
            tempDef.V = 0;
            tempDef.offsetX = 0;
            tempDef.offsetY = 0;
            tempDef.textureID = 0;
            _currentPageOrigX += 1;
        }
        tempDef.xAdvance = xAdvance;
        _letterDefinitions[item.first] = tempDef;
    }

    // The row still open is included, as the cursor hasn't moved below it: y 52 with row height 26
    // sends rows up to 78.
    uploadRows(startY, saturatingCast<int>(_currentPageOrigY) + _currLineHeight);
    return true;
}

}  // namespace cairn
