#include "image/ImageATITC.h"

#include "image/ImageS3TC.h"

namespace cairn {

namespace {

inline uint32_t atitcRead16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
inline uint32_t atitcRead32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The colour half of an ATC block into 16 pixels. The end points are read
// into packed words whose byte 0, 1 and 2 are the output's red, green and
// blue; the arithmetic wraps at 32 bits on purpose.
void atitcDecodeColours(const uint8_t* p, bool opaque, uint32_t pixels[16]) {
    const uint32_t c0 = atitcRead16(p);
    const uint32_t c1 = atitcRead16(p + 2);
    const uint32_t indices = atitcRead32(p + 4);

    const uint32_t rb0 = ((c0 << 3) | (c0 << 9)) & 0xF800F8u;
    const uint32_t rb1 = ((c1 << 3) | (c1 << 8)) & 0xF800F8u;
    uint32_t g0 = (c0 << 6) & 0xFC00u;
    uint32_t g1 = (c1 << 5) & 0xFC00u;
    g0 += (g0 >> 6) & 0x300u;
    g1 += (g1 >> 6) & 0x300u;

    uint32_t palette[4];
    if ((c0 & 0x8000u) == 0) {
        palette[0] = rb0 | g0;
        palette[3] = rb1 | g1;
        palette[1] = ((((2 * rb0 + rb1) * 21) >> 6) & 0xFF00FFu) + ((((2 * g0 + g1) * 21) >> 6) & 0xFF00u);
        palette[2] = ((((2 * rb1 + rb0) * 21) >> 6) & 0xFF00FFu) + ((((2 * g1 + g0) * 21) >> 6) & 0xFF00u);
    } else {
        palette[0] = 0;
        palette[1] = ((rb0 - (rb1 >> 2)) & 0xFF00FFu) + ((g0 - (g1 >> 2)) & 0xFF00u);
        palette[2] = rb0 | g0;
        palette[3] = rb1 | g1;
    }
    // Transparent black keeps alpha 0 (bit-15 mode, index 0); every other
    // colour is opaque.
    const bool blackIsTransparent = (c0 & 0x8000u) != 0;
    for (int i = 0; i < 4; ++i) {
        if (opaque && !(blackIsTransparent && i == 0)) palette[i] |= 0xFF000000u;
    }
    for (int i = 0; i < 16; ++i) pixels[i] = palette[(indices >> (2 * i)) & 3u];
}

}  // namespace

void decodeAtitc(const uint8_t* blocks, uint8_t* out, uint32_t width, uint32_t height, AtitcVariant variant) {
    uint32_t pixels[16];
    uint8_t alpha[16];
    for (uint32_t y = 0; y < height; y += 4) {
        for (uint32_t x = 0; x < width; x += 4) {
            if (variant == AtitcVariant::ATC_RGB) {
                atitcDecodeColours(blocks, true, pixels);
                blocks += 8;
            } else {
                if (variant == AtitcVariant::ATC_EXPLICIT_ALPHA) {
                    detail::decodeExplicitAlpha(blocks, alpha);
                } else {
                    detail::decodeInterpolatedAlpha(blocks, alpha);
                }
                atitcDecodeColours(blocks + 8, false, pixels);
                for (int i = 0; i < 16; ++i) pixels[i] |= static_cast<uint32_t>(alpha[i]) << 24;
                blocks += 16;
            }
            detail::storeBlock(pixels, out, width, height, x, y);
        }
    }
}

}  // namespace cairn
