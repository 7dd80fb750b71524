#pragma once
// The engine's texture pixel formats and the table of the formats a texture
// can be uploaded in. Texture2D exposes both under its own names
// (Texture2D::PixelFormat, Texture2D::PixelFormatInfo,
// Texture2D::getPixelFormatInfoMap); the image decoder uses them directly so
// that it does not depend on the texture class.
#include <cstdint>
#include <map>

namespace cairn {

// 16-bit formats are one 16-bit word per pixel in native byte order.
enum class PixelFormat : int {
    NONE = -1,
    AUTO = 0,  // no layout of its own: the source's format stays
    BGRA8888 = 1,
    RGBA8888 = 2,
    RGB888 = 3,
    RGB565 = 4,  // red 15-11, green 10-5, blue 4-0
    A8 = 5,
    I8 = 6,
    AI88 = 7,      // intensity, then alpha
    RGBA4444 = 8,  // red 15-12, green 11-8, blue 7-4, alpha 3-0
    RGB5A1 = 9,    // red 15-11, green 10-6, blue 5-1, alpha bit 0
    PVRTC4 = 10,
    PVRTC4A = 11,
    PVRTC2 = 12,
    PVRTC2A = 13,
    ETC = 14,
    S3TC_DXT1 = 15,
    S3TC_DXT3 = 16,
    S3TC_DXT5 = 17,
    ATC_RGB = 18,
    ATC_EXPLICIT_ALPHA = 19,
    ATC_INTERPOLATED_ALPHA = 20,
};

// How one uploadable format goes to GL. `format` and `type` are 0xFFFFFFFF
// for compressed formats, which are uploaded as compressed images.
struct PixelFormatInfo {
    uint32_t internalFormat;
    uint32_t format;
    uint32_t type;
    int bpp;
    bool compressed;
    bool alpha;
};

using PixelFormatInfoMap = std::map<PixelFormat, const PixelFormatInfo>;

// The thirteen uploadable formats. ETC, S3TC and ATC have names but no entry:
// no texture of those formats can be made on this platform.
const PixelFormatInfoMap& pixelFormatInfoMap();

// The entry of `format`, or null when it has none.
const PixelFormatInfo* findPixelFormatInfo(PixelFormat format);

}  // namespace cairn
