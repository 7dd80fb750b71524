/*
 * Builds atlases from a BMFont configuration and its image, and answers kerning queries from the
 * same configuration. create makes sure that both load, and createFontAtlas later turns the glyph
 * table into letter definitions with the image as page 0. The font retains the configuration until
 * its destructor, so kerning lookups work as long as the font lives.
 */
#include "text/FontFNT.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "renderer/TextureCache.h"
#include "scene2d/SceneHost.h"
#include "text/BMFontConfiguration.h"
#include "text/FontAtlas.h"

namespace cairn {

FontFNT* FontFNT::create(const std::string& fntFilePath, const Vec2& imageOffset) {
    BMFontConfiguration* config = loadBMFontConfiguration(fntFilePath);
    if (!config) return nullptr;
    TextureCache* textures = SceneHost::get()->getTextureCache();
    // The texture isn't kept; this only refuses a font whose image fails to load. createFontAtlas
    // asks the cache for it again.
    if (!textures || !textures->addImage(config->getAtlasName())) return nullptr;
    auto* font = new (std::nothrow) FontFNT(config, imageOffset);
    if (!font) return nullptr;
    font->autorelease();
    return font;
}

void FontFNT::purgeCachedData() { purgeBMFontConfigurations(); }

// The offset is divided by the content scale once here, so createFontAtlas can add it to
// rectangles scaled the same way.
FontFNT::FontFNT(BMFontConfiguration* theContfig, const Vec2& imageOffset)
    : _configuration(theContfig), _imageOffset(imageOffset / SceneHost::get()->getContentScaleFactor()) {
    _configuration->retain();
    _fontSize = static_cast<float>(_configuration->_fontSize);
}

FontFNT::~FontFNT() { _configuration->release(); }

int FontFNT::getFileFontSize() const { return _configuration->_fontSize; }

int FontFNT::getHorizontalKerningForChars(char32_t firstChar, char32_t secondChar) const {
    // Packs the pair with the first character in the high half; the cast has to come before the
    // shift. 65 and 86 ("AV") give 65 * 4294967296 + 86 = 279172874326.
    const uint64_t key = (static_cast<uint64_t>(firstChar) << 32) | (static_cast<uint64_t>(secondChar) & 0xFFFFFFFFu);
    auto it = _configuration->_kerningDictionary.find(key);
    return it == _configuration->_kerningDictionary.end() ? 0 : it->second;
}

// Entry c is the kerning between characters c and c + 1, so the last entry is 0: "AVA" gives the
// amounts for AV and VA, then 0.
int* FontFNT::getHorizontalKerningForTextUTF32(const std::u32string& text, int& outNumLetters) const {
    outNumLetters = static_cast<int>(text.length());
    if (!outNumLetters) return nullptr;
    auto* sizes = new (std::nothrow) int[static_cast<size_t>(outNumLetters)];
    if (!sizes) return nullptr;
    for (int c = 0; c < outNumLetters; ++c)
        sizes[c] = c < outNumLetters - 1 ? getHorizontalKerningForChars(text[c], text[c + 1]) : 0;
    return sizes;
}

FontAtlas* FontFNT::createFontAtlas() {
    BMFontConfiguration* config = _configuration;
    if (config->_fontDefDictionary.empty()) return nullptr;
    if (!config->getCharacterSet() || config->getCharacterSet()->empty()) return nullptr;
    if (config->_commonHeight == 0) return nullptr;

    auto* atlas = new (std::nothrow) FontAtlas(*this);
    if (!atlas) return nullptr;

    const float configSize = static_cast<float>(config->_fontSize);
    // Equal sizes, zero included, give 1 without dividing. Otherwise a line height of 40 in a file
    // of size 32 becomes 20 at size 16.
    const float factor = std::fabs(_fontSize - configSize) < FLT_EPSILON ? 1.0f : _fontSize / configSize;
    atlas->setLineHeight(static_cast<float>(config->_commonHeight) * factor);

    const float scale = SceneHost::get()->getContentScaleFactor();
    for (const auto& item : config->_fontDefDictionary) {
        const BMFontDef& fontDef = item.second;
        if (fontDef.charID > 65535) continue;
        const Rect rect(fontDef.rect.origin.x / scale, fontDef.rect.origin.y / scale, fontDef.rect.size.width / scale,
                        fontDef.rect.size.height / scale);
        FontLetterDefinition def;
        // Offsets and advance stay in pixels, unlike the rectangle.
        def.offsetX = fontDef.xOffset;
        def.offsetY = fontDef.yOffset;
        def.U = rect.origin.x + _imageOffset.x;
        def.V = rect.origin.y + _imageOffset.y;
        def.width = rect.size.width;
        def.height = rect.size.height;
        def.textureID = 0;
        def.validDefinition = true;
        def.xAdvance = fontDef.xAdvance;
        atlas->addLetterDefinition(fontDef.charID, def);
    }

    TextureCache* textures = SceneHost::get()->getTextureCache();
    Texture2D* texture = textures ? textures->addImage(config->getAtlasName()) : nullptr;
    if (!texture) {
        // Giving up the creation reference destroys the filled atlas, whose destructor also
        // releases its hold on this font.
        atlas->release();
        return nullptr;
    }
    atlas->addTexture(texture, 0);
    return atlas;
}

}  // namespace cairn
