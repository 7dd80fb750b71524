#pragma once
// S3TC (DXT1, DXT3, DXT5) blocks decoded in software, for GPUs that cannot
// sample them.
#include <cstddef>
#include <cstdint>

namespace cairn {

enum class S3tcVariant : int { DXT1 = 1, DXT3 = 3, DXT5 = 5 };

// Bytes of one 4x4 block: 8 for DXT1, 16 for DXT3 and DXT5.
inline size_t s3tcBlockSize(S3tcVariant v) { return v == S3tcVariant::DXT1 ? 8 : 16; }

// Decodes a width x height level into `out` (width * height * 4 bytes, RGBA,
// rows top to bottom). `blocks` holds ((width + 3) / 4) x ((height + 3) / 4)
// blocks; pixels of partial blocks past the level's edge are dropped.
void decodeS3tc(const uint8_t* blocks, uint8_t* out, uint32_t width, uint32_t height, S3tcVariant variant);

namespace detail {
// Alpha of the 16 pixels of a DXT5-style interpolated alpha word (also used
// by the ATC interpolated-alpha variant) and of a DXT3-style explicit word.
void decodeInterpolatedAlpha(const uint8_t* word, uint8_t alpha[16]);
void decodeExplicitAlpha(const uint8_t* word, uint8_t alpha[16]);
// Copies a decoded 4x4 RGBA block into the level, clipped at its edges.
void storeBlock(const uint32_t block[16], uint8_t* out, uint32_t width, uint32_t height, uint32_t x, uint32_t y);
}  // namespace detail

}  // namespace cairn
