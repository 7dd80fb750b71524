// Textures rendered from text by the platform's system-font renderer.
#include <cstdlib>

#include "base/MathBase.h"
#include "image/Device.h"
#include "renderer/RenderHost.h"
#include "renderer/Texture2D.h"
#include "image/FontDefinition.h"

namespace cairn {

namespace texture2d_text {

// Falls back to 1 when there is no render host, so points and pixels are then the same.
float contentScale() { return RenderHost::get() ? RenderHost::get()->getContentScaleFactor() : 1.0f; }

// The renderer works in pixels; a definition is in points.
FontDefinition inPixels(const FontDefinition& definition) {
    const float scale = contentScale();
    FontDefinition scaled = definition;
    // At a scale of 2 a 12 point font is rendered at 24 pixels. Dimensions and stroke size must be
    // scaled by the same factor to keep the layout in proportion.
    scaled._fontSize = saturatingInt(static_cast<double>(scaled._fontSize) * scale);
    scaled._dimensions.width *= scale;
    scaled._dimensions.height *= scale;
    scaled._stroke._strokeSize *= scale;
    scaled._shadow._shadowEnabled = false;
    return scaled;
}

}  // namespace texture2d_text

// Packs the separate arguments into a definition with shadow and stroke off and white fill, then
// takes the same path as the overload below.
bool Texture2D::initWithString(const char* text, const std::string& fontName, float fontSize, const Size& dimensions,
                               TextHAlignment hAlignment, TextVAlignment vAlignment, bool enableWrap, int overflow) {
    FontDefinition definition;
    definition._shadow._shadowEnabled = false;
    definition._stroke._strokeEnabled = false;
    definition._fontName = fontName;
    definition._fontSize = saturatingInt(fontSize);
    definition._dimensions = dimensions;
    definition._alignment = hAlignment;
    definition._vertAlignment = vAlignment;
    definition._fontFillColor = Color3B::WHITE;
    definition._enableWrap = enableWrap;
    definition._overflow = overflow;
    return initWithString(text, definition);
}

bool Texture2D::initWithString(const char* text, const FontDefinition& textDefinition) {
    if (!text || !*text) return false;

    // Device alignment codes: high nibble vertical (1 top, 3 centre, 2
    // bottom), low nibble horizontal (1 left, 3 centre, 2 right).
    int vertical = 0;
    // An unknown vertical alignment fails the call, whereas any horizontal value other than centre
    // or left is taken as right. Centre on both axes gives 0x33.
    switch (textDefinition._vertAlignment) {
        case TextVAlignment::TOP:
            vertical = 0x10;
            break;
        case TextVAlignment::CENTER:
            vertical = 0x30;
            break;
        case TextVAlignment::BOTTOM:
            vertical = 0x20;
            break;
        default:
            return false;
    }
    int horizontal = 0x02;
    if (textDefinition._alignment == TextHAlignment::CENTER)
        horizontal = 0x03;
    else if (textDefinition._alignment == TextHAlignment::LEFT)
        horizontal = 0x01;
    const int alignment = vertical | horizontal;

    const FontDefinition scaled = texture2d_text::inPixels(textDefinition);

    int width = 0;
    int height = 0;
    bool premultiplied = false;
    Data bitmap = Device::getTextureDataForText(text, scaled, alignment, width, height, premultiplied);
    if (bitmap.isNull()) return false;

    const PixelFormat target = getDefaultAlphaPixelFormat();
    // Four bytes per RGBA8888 pixel. Widening before multiplying keeps the product out of int
    // range limits, and a bitmap shorter than its reported size is refused before it can be read
    // past its end.
    const ssize_t length = static_cast<ssize_t>(width) * height * 4;
    if (length > bitmap.getSize()) return false;
    unsigned char* pixels = bitmap.getBytes();
    PixelFormat format = PixelFormat::RGBA8888;
    unsigned char* converted = pixels;
    ssize_t convertedLen = length;
    // If this conversion fails, converted still points at pixels and format stays RGBA8888, so the
    // text is uploaded unconverted.
    if (target != PixelFormat::AUTO && target != PixelFormat::RGBA8888)
        format = convertRGBA8888ToFormat(pixels, length, target, &converted, &convertedLen);

    const bool ok = initWithData(converted, convertedLen, format, width, height,
                                 Size(static_cast<float>(width), static_cast<float>(height)));
    // A differing pointer means the converter allocated a block that belongs to this method. The
    // original pixels belong to bitmap.
    if (converted != pixels) std::free(converted);
    // Set after initWithData, so the text renderer's answer is the value that remains.
    _hasPremultipliedAlpha = premultiplied;
    return ok;
}

// Measures with the pixel-scaled definition used for rendering, then divides by the scale to
// return points.
float Texture2D::getTrailingSpaceOfString(const char* text, const FontDefinition& textDefinition) {
    return Device::getTrailingSpaceForText(text, texture2d_text::inPixels(textDefinition)) /
           texture2d_text::contentScale();
}

}  // namespace cairn
