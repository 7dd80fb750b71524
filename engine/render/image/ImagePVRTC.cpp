#include "image/ImagePVRTC.h"

#include <algorithm>

namespace cairn {

namespace {

struct PvrtcColour {
    int r, g, b, a;  // 5-bit colour, 4-bit alpha
};

inline uint32_t pvrtcRead32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline bool pvrtcIsPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

inline int pvrtcWiden4(int v) { return (v << 1) | (v >> 3); }
inline int pvrtcWiden3(int v) { return (v << 2) | (v >> 1); }

// Colour B: the high half of the colour word.
PvrtcColour pvrtcColourB(uint32_t word) {
    const int h = static_cast<int>(word >> 16);
    if (h & 0x8000) return {(h >> 10) & 31, (h >> 5) & 31, h & 31, 15};
    return {pvrtcWiden4((h >> 8) & 15), pvrtcWiden4((h >> 4) & 15), pvrtcWiden4(h & 15), ((h >> 12) & 7) << 1};
}

// Colour A: bits 1-15 of the colour word (bit 0 is the modulation mode), one
// bit less of blue than colour B.
PvrtcColour pvrtcColourA(uint32_t word) {
    const int l = static_cast<int>(word & 0xFFFF);
    if (l & 0x8000) return {(l >> 10) & 31, (l >> 5) & 31, pvrtcWiden4((l >> 1) & 15), 15};
    return {pvrtcWiden4((l >> 8) & 15), pvrtcWiden4((l >> 4) & 15), pvrtcWiden3((l >> 1) & 7), ((l >> 12) & 7) << 1};
}

// Position of block (x, y) in the twiddled block order.
uint32_t pvrtcTwiddle(uint32_t x, uint32_t y, uint32_t across, uint32_t down) {
    const uint32_t smaller = std::min(across, down);
    uint32_t index = 0;
    uint32_t shift = 0;
    for (uint32_t bit = 1; bit < smaller; bit <<= 1, shift += 2) {
        if (y & bit) index |= 1u << shift;
        if (x & bit) index |= 1u << (shift + 1);
    }
    const uint32_t rest = across > down ? x : y;
    return index | ((rest / smaller) << shift);
}

// Modulation of the 2x2 blocks around a pixel, unpacked on a grid of
// (2 * blockWidth) x 8 pixels.
struct PvrtcQuad {
    PvrtcColour a[4], b[4];  // P, Q, R, S
    int value[8][16];        // [y][x], 2-bit codes (4-bit: weights already)
    int mode[8][16];
};

void pvrtcUnpackModulation(const uint8_t* block, bool twoBit, int ox, int oy, PvrtcQuad& q) {
    uint32_t bits = pvrtcRead32(block);
    const uint32_t colour = pvrtcRead32(block + 4);
    int mode = static_cast<int>(colour & 1);
    if (twoBit) {
        if (mode) {
            // Interpolated: only the checkerboard's even pixels are stored.
            // Bit 0 chooses between averaging all four neighbours and the
            // H-only / V-only forms (told apart by the centre pixel's low
            // bit, whose value then comes from its high bit alone).
            if (bits & 1) {
                mode = (bits & (1u << 20)) ? 3 : 2;
                if (bits & (1u << 21)) {
                    bits |= 1u << 20;
                } else {
                    bits &= ~(1u << 20);
                }
            }
            if (bits & 2) {
                bits |= 1;
            } else {
                bits &= ~1u;
            }
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 8; ++x) {
                    q.mode[oy + y][ox + x] = mode;
                    if (((x ^ y) & 1) == 0) {
                        q.value[oy + y][ox + x] = static_cast<int>(bits & 3);
                        bits >>= 2;
                    }
                }
            }
        } else {
            // One bit per pixel, read as the codes 0 and 3.
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 8; ++x) {
                    q.mode[oy + y][ox + x] = 0;
                    q.value[oy + y][ox + x] = (bits & 1) ? 3 : 0;
                    bits >>= 1;
                }
            }
        }
        return;
    }
    // Four-bit: weights out of 8; 14 marks a punch-through pixel (weight 4,
    // alpha 0).
    static const int kDirect[4] = {0, 3, 5, 8};
    static const int kPunch[4] = {0, 4, 14, 8};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            q.mode[oy + y][ox + x] = mode;
            q.value[oy + y][ox + x] = (mode ? kPunch : kDirect)[bits & 3];
            bits >>= 2;
        }
    }
}

int pvrtcModulation(const PvrtcQuad& q, int x, int y, bool twoBit) {
    if (!twoBit) return q.value[y][x];
    static const int kWeights[4] = {0, 3, 5, 8};
    const int mode = q.mode[y][x];
    if (mode == 0 || ((x ^ y) & 1) == 0) return kWeights[q.value[y][x]];
    if (mode == 1) {
        return (kWeights[q.value[y - 1][x]] + kWeights[q.value[y + 1][x]] + kWeights[q.value[y][x - 1]] +
                kWeights[q.value[y][x + 1]] + 2) /
               4;
    }
    if (mode == 2) return (kWeights[q.value[y][x - 1]] + kWeights[q.value[y][x + 1]] + 1) / 2;
    return (kWeights[q.value[y - 1][x]] + kWeights[q.value[y + 1][x]] + 1) / 2;
}

// Bilinear interpolation of four block colours at offset (dx, dy) from P's
// centre, widened to 8 bits.
void pvrtcInterpolate(const PvrtcColour c[4], int dx, int dy, int blockWidth, int out[4]) {
    const int blockHeight = 4;
    const int w[4] = {(blockWidth - dx) * (blockHeight - dy), dx * (blockHeight - dy), (blockWidth - dx) * dy, dx * dy};
    int sum[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        sum[0] += c[i].r * w[i];
        sum[1] += c[i].g * w[i];
        sum[2] += c[i].b * w[i];
        sum[3] += c[i].a * w[i];
    }
    // The sums are the channels scaled by blockWidth * 4 (16 or 32); the
    // shifts replicate the high bits the way a 5- or 4-bit widening does.
    if (blockWidth == 4) {
        for (int i = 0; i < 3; ++i) out[i] = (sum[i] >> 6) + (sum[i] >> 1);
        out[3] = (sum[3] >> 4) + sum[3];
    } else {
        for (int i = 0; i < 3; ++i) out[i] = (sum[i] >> 7) + (sum[i] >> 2);
        out[3] = (sum[3] >> 5) + (sum[3] >> 1);
    }
}

}  // namespace

size_t pvrtcLevelSize(uint32_t width, uint32_t height, bool twoBitMode) {
    const uint32_t blockWidth = twoBitMode ? 8 : 4;
    const size_t across = std::max<uint32_t>(2, width / blockWidth);
    const size_t down = std::max<uint32_t>(2, height / 4);
    return across * down * 8;
}

int decodePvrtc(const uint8_t* blocks, uint32_t width, uint32_t height, uint8_t* out, bool twoBitMode) {
    // The block walk and the twiddled order only cover power-of-two sizes;
    // anything else would index past the blocks.
    if (!pvrtcIsPowerOfTwo(width) || !pvrtcIsPowerOfTwo(height)) return 0;
    const uint32_t blockWidth = twoBitMode ? 8 : 4;
    const uint32_t blockHeight = 4;
    const uint32_t across = std::max<uint32_t>(2, width / blockWidth);
    const uint32_t down = std::max<uint32_t>(2, height / blockHeight);
    // Pixels are visited word by word: a word is the blockWidth x 4 area
    // between the centres of four neighbouring blocks, so its pixels share
    // those blocks, which are unpacked once. The image tiles: a pixel at
    // position p within the word grid lies at p + half a block, wrapped.
    const uint32_t wordsAcross = (width + blockWidth - 1) / blockWidth;
    const uint32_t wordsDown = (height + blockHeight - 1) / blockHeight;
    PvrtcQuad q;
    for (uint32_t by0 = 0; by0 < wordsDown; ++by0) {
        const uint32_t by1 = (by0 + 1) % down;
        for (uint32_t bx0 = 0; bx0 < wordsAcross; ++bx0) {
            const uint32_t bx1 = (bx0 + 1) % across;
            const uint32_t ids[4] = {pvrtcTwiddle(bx0, by0, across, down), pvrtcTwiddle(bx1, by0, across, down),
                                     pvrtcTwiddle(bx0, by1, across, down), pvrtcTwiddle(bx1, by1, across, down)};
            for (int i = 0; i < 4; ++i) {
                const uint8_t* block = blocks + static_cast<size_t>(ids[i]) * 8;
                const uint32_t colour = pvrtcRead32(block + 4);
                q.a[i] = pvrtcColourA(colour);
                q.b[i] = pvrtcColourB(colour);
                pvrtcUnpackModulation(block, twoBitMode, (i & 1) * static_cast<int>(blockWidth), (i >> 1) * 4, q);
            }
            for (uint32_t dy = 0; dy < blockHeight; ++dy) {
                const uint32_t py = by0 * blockHeight + dy;
                if (py >= height) break;
                uint32_t y = py + blockHeight / 2;
                while (y >= height) y -= height;
                uint8_t* row = out + static_cast<size_t>(y) * width * 4;
                for (uint32_t dx = 0; dx < blockWidth; ++dx) {
                    const uint32_t px = bx0 * blockWidth + dx;
                    if (px >= width) break;
                    uint32_t x = px + blockWidth / 2;
                    while (x >= width) x -= width;
                    int ca[4], cb[4];
                    pvrtcInterpolate(q.a, static_cast<int>(dx), static_cast<int>(dy), static_cast<int>(blockWidth), ca);
                    pvrtcInterpolate(q.b, static_cast<int>(dx), static_cast<int>(dy), static_cast<int>(blockWidth), cb);
                    int m =
                        pvrtcModulation(q, static_cast<int>(dx + blockWidth / 2), static_cast<int>(dy + 2), twoBitMode);
                    bool punchThrough = false;
                    if (m > 10) {
                        punchThrough = true;
                        m -= 10;
                    }
                    uint8_t* o = row + static_cast<size_t>(x) * 4;
                    for (int c = 0; c < 4; ++c) o[c] = static_cast<uint8_t>((ca[c] * 8 + m * (cb[c] - ca[c])) >> 3);
                    if (punchThrough) o[3] = 0;
                }
            }
        }
    }
    return static_cast<int>(width * height / 2);
}

}  // namespace cairn
