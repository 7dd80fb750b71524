/*
 * Lays a string out as one row of equally sized quads cut from a character-map texture. The
 * factories and the init overloads lead to the init that takes a texture: the property-list form
 * reads an image name, cell size and first character, and the file form gets its image from the
 * texture cache. That init sets up the atlas with one quad per byte and calls setString, which
 * makes room, stores the text and has updateAtlasValues fill in the quads. updateColor later
 * rewrites only their vertex colours. Atlas, item size and start character must be in place before
 * the layout runs, because it reads them from members.
 */
#include "text/LabelAtlas.h"

#include <algorithm>
#include <new>

#include "base/Log.h"
#include "base/MathBase.h"
#include "base/StringUtils.h"
#include "base/Value.h"
#include "files/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "scene2d/SceneHost.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(LabelAtlas, "an atlas node: draws the quads of its atlas, which a script may set anywhere");

LabelAtlas* LabelAtlas::create() {
    auto* ret = new (std::nothrow) LabelAtlas();
    if (ret) ret->autorelease();
    return ret;
}

LabelAtlas* LabelAtlas::create(const std::string& string, const std::string& charMapFile, int itemWidth, int itemHeight,
                               int startCharMap) {
    auto* ret = new (std::nothrow) LabelAtlas();
    if (ret && ret->initWithString(string, charMapFile, itemWidth, itemHeight, startCharMap)) {
        ret->autorelease();
        return ret;
    }
    // A failed init is deleted directly, as the object was not yet given to the autorelease pool.
    // When the allocation itself failed this deletes null, which does nothing.
    delete ret;
    return nullptr;
}

LabelAtlas* LabelAtlas::create(const std::string& string, const std::string& fntFile) {
    auto* ret = new (std::nothrow) LabelAtlas();
    if (ret && ret->initWithString(string, fntFile)) {
        ret->autorelease();
        return ret;
    }
    delete ret;
    return nullptr;
}

bool LabelAtlas::initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                                int startCharMap) {
    if (!AtlasNode::initWithTexture(texture, itemWidth, itemHeight, static_cast<int>(string.size()))) return false;
    // Set before setString, whose layout subtracts it from every byte to find the cell.
    _mapStartChar = startCharMap;
    setString(string);
    return true;
}

bool LabelAtlas::initWithString(const std::string& string, const std::string& charMapFile, int itemWidth,
                                int itemHeight, int startCharMap) {
    TextureCache* textures = SceneHost::get()->getTextureCache();
    Texture2D* texture = textures ? textures->addImage(charMapFile) : nullptr;
    return initWithString(string, texture, itemWidth, itemHeight, startCharMap);
}

bool LabelAtlas::initWithString(const std::string& theString, const std::string& fntFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string pathStr = files->fullPathForFilename(fntFile);
    // The image name in the list is relative to the list's own folder: "fonts/digits.plist" gives
    // "fonts/".
    const std::string relPathStr = pathStr.substr(0, pathStr.find_last_of('/')) + "/";
    ValueMap dict = files->getValueMapFromFile(pathStr);
    // Looks a key up without inserting it; a missing key yields a default Value.
    auto valueOf = [&dict](const char* key) {
        auto it = dict.find(key);
        return it == dict.end() ? Value() : it->second;
    };
    const std::string textureFilename = relPathStr + valueOf("textureFilename").asString();
    const float scale = SceneHost::get()->getContentScaleFactor();
    // Pixels in the list, points here; a size that is no positive number of
    // points is refused by the atlas node.
    auto points = [scale](int pixels) {
        // With a content scale of 2, 32 pixels become 16 points, while 1 pixel becomes 0.5 and so
        // 0. The upper bound is 2^31, the first value an int cannot hold, and a NaN from a zero
        // scale fails both comparisons.
        const float p = static_cast<float>(pixels) / scale;
        return p >= 1.0f && p < 2147483648.0f ? static_cast<int>(saturatingCast<unsigned int>(p)) : 0;
    };
    const int width = points(valueOf("itemWidth").asInt());
    const int height = points(valueOf("itemHeight").asInt());
    const int startChar = valueOf("firstChar").asInt();
    if (!initWithString(theString, textureFilename, width, height, startChar)) {
        log("LabelAtlas: the character map \"%s\" cannot be used", fntFile.c_str());
        return false;
    }
    return true;
}

void LabelAtlas::setString(const std::string& label) {
    if (!_textureAtlas) {
        // Not initialised: kept for later, nothing to lay out yet.
        _string = label;
        return;
    }
    const auto len = static_cast<int64_t>(label.size());
    // Room is made before any member changes, so a failed resize leaves text, size and quads as
    // they were. With a capacity of 5, a text of 8 bytes asks for 8 quads, and one of 3 keeps the
    // 5.
    if (len > _textureAtlas->getTotalQuads() && len > _textureAtlas->getCapacity() &&
        !_textureAtlas->resizeCapacity(len)) {
        log("LabelAtlas: no room for %lld quads; the text stays \"%s\"", static_cast<long long>(len), _string.c_str());
        return;
    }
    _string = label;
    // Needs the new _string, which it reads instead of taking a parameter.
    updateAtlasValues();
    setContentSize(Size(static_cast<float>(len) * static_cast<float>(_itemWidth), static_cast<float>(_itemHeight)));
    // The atlas's quad total is not lowered for a shorter text, so the length to draw is kept
    // apart: after 8 bytes and then 3, the atlas still counts 8 quads but 3 are to be drawn.
    _quadsToDraw = len;
}

void LabelAtlas::updateAtlasValues() {
    // Zero items per row would make the modulo and the division below divide by zero.
    if (_itemsPerRow == 0 || !_textureAtlas) return;
    // Quads are written straight into the atlas's array, so the count must stay within its
    // capacity.
    const auto n = std::min<int64_t>(static_cast<int64_t>(_string.size()), _textureAtlas->getCapacity());
    Texture2D* texture = _textureAtlas->getTexture();
    if (!texture) return;
    const float textureWide = static_cast<float>(texture->getPixelsWide());
    const float textureHigh = static_cast<float>(texture->getPixelsHigh());
    const float scale = _ignoreContentScaleFactor ? 1.0f : SceneHost::get()->getContentScaleFactor();
    // Item sizes are points but the texture is measured in pixels, so they are scaled up before
    // being divided by the texture size.
    const float itemWidthInPixels = static_cast<float>(_itemWidth) * scale;
    const float itemHeightInPixels = static_cast<float>(_itemHeight) * scale;

    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    const Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    for (int64_t i = 0; i < n; ++i) {
        // The start character is any int a script or a file gives; only the
        // low byte of the difference picks the cell, so it is taken modulo
        // 2^32 instead of as a signed difference that can overflow.
        const unsigned int a = (static_cast<unsigned int>(static_cast<unsigned char>(_string[static_cast<size_t>(i)])) -
                                static_cast<unsigned int>(_mapStartChar)) &
                               0xFFu;
        // Here row is the cell's place across the image and col its place down. With start
        // character 48 and 4 cells per row, the byte 55 gives 7, so row 3 and col 1. Cells of 32
        // pixels on a texture 128 wide then span 0.75 to 1.0 horizontally.
        const float row = static_cast<float>(a % static_cast<unsigned int>(_itemsPerRow));
        const float col = static_cast<float>(a / static_cast<unsigned int>(_itemsPerRow));
        const float left = row * itemWidthInPixels / textureWide;
        const float right = left + itemWidthInPixels / textureWide;
        const float top = col * itemHeightInPixels / textureHigh;
        const float bottom = top + itemHeightInPixels / textureHigh;

        V3F_C4B_T2F_Quad& q = quads[i];
        q.tl.texCoords = Tex2F(left, top);
        q.tr.texCoords = Tex2F(right, top);
        q.bl.texCoords = Tex2F(left, bottom);
        q.br.texCoords = Tex2F(right, bottom);

        // Positions are in points. The right edge of one quad and the left edge of the next come
        // from the same product, so neighbours meet without a gap.
        const float x0 = static_cast<float>(i) * static_cast<float>(_itemWidth);
        const float x1 = static_cast<float>(i + 1) * static_cast<float>(_itemWidth);
        const float h = static_cast<float>(_itemHeight);
        q.bl.vertices = Vec3(x0, 0, 0);
        q.br.vertices = Vec3(x1, 0, 0);
        q.tl.vertices = Vec3(x0, h, 0);
        q.tr.vertices = Vec3(x1, h, 0);
        q.tl.colors = q.tr.colors = q.bl.colors = q.br.colors = color;
    }
    if (n > 0) {
        _textureAtlas->setDirty(true);
        const int64_t total = _textureAtlas->getTotalQuads();
        // Raises the total to n and never lowers it: 5 counted quads and 8 characters add 3.
        if (n > total) _textureAtlas->increaseTotalQuadsWith(n - total);
    }
}

void LabelAtlas::updateColor() {
    if (!_textureAtlas) return;
    Color4B color4(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    if (_isOpacityModifyRGB) {
        // Red 200 at opacity 128 becomes 100. The product is taken in floating point, so it cannot
        // overflow a byte before the division.
        color4.r = saturatingCast<uint8_t>(color4.r * _displayedOpacity / 255.0f);
        color4.g = saturatingCast<uint8_t>(color4.g * _displayedOpacity / 255.0f);
        color4.b = saturatingCast<uint8_t>(color4.b * _displayedOpacity / 255.0f);
    }
    // Bounded by the quads already counted, not by the capacity as in the layout: recolouring adds
    // none.
    const auto n = std::min<int64_t>(static_cast<int64_t>(_string.size()), _textureAtlas->getTotalQuads());
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    for (int64_t index = 0; index < n; ++index) {
        quads[index].bl.colors = color4;
        quads[index].br.colors = color4;
        quads[index].tl.colors = color4;
        quads[index].tr.colors = color4;
        _textureAtlas->updateQuad(&quads[index], index);
    }
}

std::string LabelAtlas::getDescription() const {
    return StringUtils::format("<LabelAtlas | Tag = %d, Label = '%s'>", _tag, _string.c_str());
}

}  // namespace cairn
