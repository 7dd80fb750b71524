/*
 * Expands DXT1, DXT3 and DXT5 blocks into RGBA pixels. Each block's colours are unpacked into
 * sixteen packed words; for DXT3 and DXT5 a separate alpha half then replaces the top byte of each
 * word. The finished block is copied into the level, clipped at the right and bottom edges. The
 * alpha and store helpers sit in a detail namespace so other decoders can share them.
 */
#include "image/ImageS3TC.h"

#include <algorithm>
#include <cstring>

// Blocks are copied out as raw 32-bit words, so another byte order would store the channels
// reversed.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "packed RGBA words assume a little-endian target");

namespace cairn {

namespace {

inline uint16_t s3tcRead16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t s3tcRead32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t s3tcRead64(const uint8_t* p) {
    return static_cast<uint64_t>(s3tcRead32(p)) | (static_cast<uint64_t>(s3tcRead32(p + 4)) << 32);
}

// The colour half of a block (c0, c1, 32-bit index word) into 16 pixels.
// Red/blue and green are computed in two packed words. Pixels are packed as
// R | G << 8 | B << 16 | A << 24, which is the RGBA byte order in memory on
// the little-endian targets we build for.
void s3tcDecodeColours(const uint8_t* p, bool allowThreeColour, uint32_t pixels[16]) {
    const uint16_t c0 = s3tcRead16(p);
    const uint16_t c1 = s3tcRead16(p + 2);
    const uint32_t indices = s3tcRead32(p + 4);

    // Red in byte 0 and blue in byte 2 of the rb words; green in byte 1.
    const uint32_t rb0 = ((c0 >> 11) << 3) | ((c0 & 0x1Fu) << 19);
    const uint32_t rb1 = ((c1 >> 11) << 3) | ((c1 & 0x1Fu) << 19);
    uint32_t g0 = (c0 >> 5) & 0x3Fu;
    uint32_t g1 = (c1 >> 5) & 0x3Fu;
    g0 = ((g0 << 2) | (g0 >> 4)) << 8;
    g1 = ((g1 << 2) | (g1 >> 4)) << 8;

    uint32_t palette[4];
    palette[0] = rb0 | g0 | 0xFF000000u;
    palette[1] = rb1 | g1 | 0xFF000000u;
    // The raw 16-bit values are compared, and equal endpoints take the three-colour branch. DXT3
    // and DXT5 pass false, so there the endpoint order has no effect.
    if (!allowThreeColour || c0 > c1) {
        // 21/64 stands in for 1/3, avoiding a division. A channel sum is at most 3 * 255 * 21 =
        // 16065, which fits 16 bits, so red cannot carry into blue; the mask drops the fraction
        // bits blue shifts down.
        palette[2] =
            ((((2 * rb0 + rb1) * 21) >> 6) & 0xFF00FFu) | ((((2 * g0 + g1) * 21) >> 6) & 0xFF00u) | 0xFF000000u;
        palette[3] =
            ((((2 * rb1 + rb0) * 21) >> 6) & 0xFF00FFu) | ((((2 * g1 + g0) * 21) >> 6) & 0xFF00u) | 0xFF000000u;
    } else {
        palette[2] = (((rb0 + rb1) >> 1) & 0xFF00FFu) | (((g0 + g1) >> 1) & 0xFF00u) | 0xFF000000u;
        palette[3] = 0;  // transparent black
    }
    for (int i = 0; i < 16; ++i) pixels[i] = palette[(indices >> (2 * i)) & 3u];
}

}  // namespace

namespace detail {

void decodeInterpolatedAlpha(const uint8_t* word, uint8_t alpha[16]) {
    const uint32_t a0 = word[0];
    const uint32_t a1 = word[1];
    uint32_t table[8];
    table[0] = a0;
    table[1] = a1;
    if (a0 > a1) {
        // Six steps between the endpoints: with a0 = 70 and a1 = 0, entries 2 to 7 are 60, 50, 40,
        // 30, 20, 10.
        for (uint32_t i = 2; i < 8; ++i) table[i] = ((8 - i) * a0 + (i - 1) * a1) / 7;
    } else {
        // Equal endpoints also land here. Only four steps are blended, leaving the last two codes
        // for fully clear and fully opaque.
        for (uint32_t i = 2; i < 6; ++i) table[i] = ((6 - i) * a0 + (i - 1) * a1) / 5;
        table[6] = 0;
        table[7] = 255;
    }
    // Drops the two endpoint bytes, leaving 48 bits: sixteen 3-bit codes, first pixel lowest.
    const uint64_t bits = s3tcRead64(word) >> 16;
    for (int i = 0; i < 16; ++i) alpha[i] = static_cast<uint8_t>(table[(bits >> (3 * i)) & 7u]);
}

void decodeExplicitAlpha(const uint8_t* word, uint8_t alpha[16]) {
    const uint64_t bits = s3tcRead64(word);
    // Times 17 repeats the nibble, so 15 becomes 255 and 8 becomes 136.
    for (int i = 0; i < 16; ++i) alpha[i] = static_cast<uint8_t>(((bits >> (4 * i)) & 0xFu) * 17);
}

void storeBlock(const uint32_t block[16], uint8_t* out, uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
    // x and y must lie inside the level, or these unsigned subtractions wrap and the clipping is
    // lost.
    const uint32_t cols = std::min<uint32_t>(4, width - x);
    const uint32_t rows = std::min<uint32_t>(4, height - y);
    for (uint32_t r = 0; r < rows; ++r) {
        std::memcpy(out + (static_cast<size_t>(y + r) * width + x) * 4, block + r * 4, cols * 4);
    }
}

}  // namespace detail

void decodeS3tc(const uint8_t* blocks, uint8_t* out, uint32_t width, uint32_t height, S3tcVariant variant) {
    uint32_t pixels[16];
    uint8_t alpha[16];
    for (uint32_t y = 0; y < height; y += 4) {
        for (uint32_t x = 0; x < width; x += 4) {
            if (variant == S3tcVariant::DXT1) {
                s3tcDecodeColours(blocks, true, pixels);
                blocks += 8;
            } else {
                if (variant == S3tcVariant::DXT3) {
                    detail::decodeExplicitAlpha(blocks, alpha);
                } else {
                    detail::decodeInterpolatedAlpha(blocks, alpha);
                }
                // The colour half follows the 8 alpha bytes.
                s3tcDecodeColours(blocks + 8, false, pixels);
                for (int i = 0; i < 16; ++i)
                    pixels[i] = (pixels[i] & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha[i]) << 24);
                blocks += 16;
            }
            detail::storeBlock(pixels, out, width, height, x, y);
        }
    }
}

}  // namespace cairn
