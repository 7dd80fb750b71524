/*
 * Builds atlases for fonts drawn from a grid image. The plist and file variants of create check
 * the item size, load the image through the texture cache and end in the texture variant, which
 * only wraps the values. createFontAtlas works out the letter definitions by arithmetic and uses
 * the whole image as page 0, so nothing is drawn on demand.
 */
#include "text/FontCharMap.h"

#include <new>

#include "base/Log.h"
#include "base/MathBase.h"
#include "base/Value.h"
#include "files/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene2d/SceneHost.h"
#include "text/FontAtlas.h"

namespace cairn {

namespace fontcharmap {

// createFontAtlas divides by both sizes, so zero must not get that far.
bool sizesUsable(int itemWidth, int itemHeight) {
    if (itemWidth > 0 && itemHeight > 0) return true;
    log("FontCharMap: item size %d x %d refused", itemWidth, itemHeight);
    return false;
}

// A missing key reads as 0, which sizesUsable refuses for an item size and which starts the
// characters at code 0.
int intOf(const ValueMap& dict, const char* key) {
    auto it = dict.find(key);
    return it == dict.end() ? 0 : it->second.asInt();
}

}  // namespace fontcharmap

FontCharMap* FontCharMap::create(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string pathStr = files->fullPathForFilename(plistFile);
    // The image is looked for beside the property list: "fonts/num.plist" gives "fonts/".
    const std::string relPathStr = pathStr.substr(0, pathStr.find_last_of('/')) + "/";
    ValueMap dict = files->getValueMapFromFile(pathStr);
    auto name = dict.find("textureFilename");
    const std::string textureFilename = relPathStr + (name == dict.end() ? std::string() : name->second.asString());
    const int width = fontcharmap::intOf(dict, "itemWidth");
    const int height = fontcharmap::intOf(dict, "itemHeight");
    const int startChar = fontcharmap::intOf(dict, "firstChar");
    if (!fontcharmap::sizesUsable(width, height)) return nullptr;
    TextureCache* textures = SceneHost::get()->getTextureCache();
    Texture2D* tempTexture = textures ? textures->addImage(textureFilename) : nullptr;
    if (!tempTexture) return nullptr;
    return create(tempTexture, width, height, startChar);
}

FontCharMap* FontCharMap::create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    if (!fontcharmap::sizesUsable(itemWidth, itemHeight)) return nullptr;
    TextureCache* textures = SceneHost::get()->getTextureCache();
    Texture2D* tempTexture = textures ? textures->addImage(charMapFile) : nullptr;
    if (!tempTexture) return nullptr;
    return create(tempTexture, itemWidth, itemHeight, startCharMap);
}

// Checks neither texture nor sizes; createFontAtlas returns null for unusable ones. The font is
// autoreleased, so whoever keeps it has to retain it, as its atlas does.
FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    auto* font = new (std::nothrow) FontCharMap(texture, itemWidth, itemHeight, startCharMap);
    if (!font) return nullptr;
    font->autorelease();
    return font;
}

int* FontCharMap::getHorizontalKerningForTextUTF32(const std::u32string& text, int& outNumLetters) const {
    outNumLetters = static_cast<int>(text.length());
    return nullptr;
}

FontAtlas* FontCharMap::createFontAtlas() {
    if (!_texture || !fontcharmap::sizesUsable(_itemWidth, _itemHeight)) return nullptr;
    auto* atlas = new (std::nothrow) FontAtlas(*this);
    if (!atlas) return nullptr;

    const Size s = _texture->getContentSizeInPixels();
    const int itemsPerColumn = saturatingCast<int>(s.height / static_cast<float>(_itemHeight));
    const int itemsPerRow = saturatingCast<int>(s.width / static_cast<float>(_itemWidth));
    atlas->setLineHeight(static_cast<float>(_itemHeight));

    const float scale = SceneHost::get()->getContentScaleFactor();
    FontLetterDefinition def;
    def.offsetX = 0;
    def.offsetY = 0;
    def.textureID = 0;
    def.validDefinition = true;
    def.width = static_cast<float>(_itemWidth) / scale;
    def.height = static_cast<float>(_itemHeight) / scale;
    // The advance stays in pixels while sizes and positions are divided into points.
    def.xAdvance = _itemWidth;

    // Codes past the 32-bit range wrap like the engine's character type.
    auto charId = static_cast<uint32_t>(_mapStartChar);
    // Each cell takes the next code. A 160 x 64 image with 16 x 32 items has 2 rows of 10, so from
    // start 48 the second row begins at code 58. At scale 2, column 3 has U = 48 / 2 = 24.
    for (int row = 0; row < itemsPerColumn; ++row) {
        for (int col = 0; col < itemsPerRow; ++col) {
            def.U = static_cast<float>(_itemWidth * col) / scale;
            def.V = static_cast<float>(_itemHeight * row) / scale;
            atlas->addLetterDefinition(static_cast<char32_t>(charId), def);
            ++charId;
        }
    }
    // The atlas retains the image here; the font itself has only a plain pointer.
    atlas->addTexture(_texture, 0);
    return atlas;
}

}  // namespace cairn
