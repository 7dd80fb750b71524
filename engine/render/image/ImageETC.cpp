/*
 * Checks PKM headers and turns ETC1 blocks into RGB or 16-bit 565 pixels. The header test should
 * come first, because the functions that read sizes from the header check nothing themselves.
 * Decoding expands one block at a time into a small RGB scratch buffer, then copies out only the
 * part that lies inside the image. No state is kept between calls.
 */
#include "image/ImageETC.h"

#include <algorithm>
#include <cstring>

namespace cairn {

namespace {

// Positive modifier pairs of the eight intensity tables.
const int kEtc1Modifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};

inline uint16_t etcReadBE16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

inline uint8_t etcClamp(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

inline int etcExpand4(int v) { return (v << 4) | v; }
// Repeating the top bits at the bottom makes the range reach both ends: 31 becomes 255 and 16
// becomes 132.
inline int etcExpand5(int v) { return (v << 3) | (v >> 2); }

// One 8-byte block into 4x4 RGB pixels, rows of 12 bytes.
void etcDecodeBlock(const uint8_t* b, uint8_t rgb[4 * 4 * 3]) {
    int base[2][3];
    const bool differential = (b[3] & 2) != 0;
    const bool flip = (b[3] & 1) != 0;
    if (differential) {
        for (int c = 0; c < 3; ++c) {
            const int v = b[c] >> 3;
            int d = b[c] & 7;
            // The delta is three-bit two's complement, so 7 means -1 and 4 means -4.
            if (d >= 4) d -= 8;
            base[0][c] = etcExpand5(v);
            base[1][c] = etcExpand5((v + d) & 31);
        }
    } else {
        for (int c = 0; c < 3; ++c) {
            base[0][c] = etcExpand4(b[c] >> 4);
            base[1][c] = etcExpand4(b[c] & 15);
        }
    }
    const int table[2] = {b[3] >> 5, (b[3] >> 2) & 7};
    const uint32_t bits =
        (static_cast<uint32_t>(b[4]) << 24) | (b[5] << 16) | (b[6] << 8) | static_cast<uint32_t>(b[7]);
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            // With flip the halves are the top and bottom two rows, otherwise the left and right
            // two columns.
            const int sub = flip ? (y >= 2) : (x >= 2);
            // Pixels are numbered down the columns.
            const int i = x * 4 + y;
            const int lsb = (bits >> i) & 1;
            const int msb = (bits >> (i + 16)) & 1;
            // The low bit picks the size and the high bit the sign, so with table 0 the codes 0,
            // 1, 2, 3 give 2, 8, -2, -8.
            int m = kEtc1Modifiers[table[sub]][lsb];
            if (msb) m = -m;
            uint8_t* p = rgb + (y * 4 + x) * 3;
            for (int c = 0; c < 3; ++c) p[c] = etcClamp(base[sub][c] + m);
        }
    }
}

}  // namespace

bool isValidPkmHeader(const uint8_t* header) {
    if (std::memcmp(header, "PKM 10", 6) != 0) return false;
    if (etcReadBE16(header + 6) != 0) return false;  // ETC1 RGB without mipmaps
    const uint16_t encodedWidth = etcReadBE16(header + 8);
    const uint16_t encodedHeight = etcReadBE16(header + 10);
    const uint16_t width = etcReadBE16(header + 12);
    const uint16_t height = etcReadBE16(header + 14);
    // The >= tests matter because the subtraction is done in int, where a negative difference
    // would pass < 4. Width 5 accepts an encoded width of 8 but not 9.
    return encodedWidth >= width && encodedWidth - width < 4 && encodedHeight >= height && encodedHeight - height < 4;
}

uint16_t getPkmWidth(const uint8_t* header) { return etcReadBE16(header + 12); }
uint16_t getPkmHeight(const uint8_t* header) { return etcReadBE16(header + 14); }

size_t getPkmDataSize(const uint8_t* header) {
    // Rounds up to whole blocks: 5x5 pixels need 2 x 2 blocks, 32 bytes.
    const size_t w = (getPkmWidth(header) + 3u) / 4u;
    const size_t h = (getPkmHeight(header) + 3u) / 4u;
    return w * h * 8u;
}

int decodeEtc1Image(const uint8_t* blocks, uint8_t* out, uint32_t width, uint32_t height, int pixelSize,
                    uint32_t stride) {
    if (pixelSize != 2 && pixelSize != 3) return -1;
    uint8_t block[4 * 4 * 3];
    for (uint32_t y = 0; y < height; y += 4) {
        const uint32_t rows = std::min<uint32_t>(4, height - y);
        for (uint32_t x = 0; x < width; x += 4) {
            etcDecodeBlock(blocks, block);
            // Advances a full block even when the edge clips it.
            blocks += 8;
            const uint32_t cols = std::min<uint32_t>(4, width - x);
            for (uint32_t r = 0; r < rows; ++r) {
                const uint8_t* src = block + r * 12;
                uint8_t* dst = out + static_cast<size_t>(y + r) * stride + static_cast<size_t>(x) * pixelSize;
                if (pixelSize == 3) {
                    std::memcpy(dst, src, cols * 3);
                } else {
                    for (uint32_t c = 0; c < cols; ++c) {
                        const uint8_t* p = src + c * 3;
                        const uint16_t v =
                            static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
                        // Low byte first by hand, whatever the host order: (255, 128, 0) packs to
                        // 0xFC00 and is stored as 00 FC.
                        dst[c * 2] = static_cast<uint8_t>(v & 0xFF);
                        dst[c * 2 + 1] = static_cast<uint8_t>(v >> 8);
                    }
                }
            }
        }
    }
    return 0;
}

}  // namespace cairn
