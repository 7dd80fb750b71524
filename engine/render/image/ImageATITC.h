#pragma once
// ATC (AMD_compressed_ATC_texture) blocks decoded in software, for GPUs that
// cannot sample them.
#include <cstddef>
#include <cstdint>

namespace cairn {

enum class AtitcVariant : int { ATC_RGB = 1, ATC_EXPLICIT_ALPHA = 3, ATC_INTERPOLATED_ALPHA = 5 };

inline size_t atitcBlockSize(AtitcVariant v) { return v == AtitcVariant::ATC_RGB ? 8 : 16; }

// Decodes a width x height level into `out` (width * height * 4 bytes, RGBA,
// rows top to bottom) from ((width + 3) / 4) x ((height + 3) / 4) blocks.
void decodeAtitc(const uint8_t* blocks, uint8_t* out, uint32_t width, uint32_t height, AtitcVariant variant);

}  // namespace cairn
