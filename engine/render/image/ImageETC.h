#pragma once
// ETC1 blocks (OES_compressed_ETC1_RGB8_texture) and the 16-byte PKM header
// that carries them. GPUs here do not sample ETC1, so the blocks are always
// decoded in software.
#include <cstddef>
#include <cstdint>

namespace cairn {

constexpr size_t kPkmHeaderSize = 16;

// `header` must hold kPkmHeaderSize bytes.
bool isValidPkmHeader(const uint8_t* header);
// The unpadded size stored in the header.
uint16_t getPkmWidth(const uint8_t* header);
uint16_t getPkmHeight(const uint8_t* header);
// Size of the block data a header describes (the padded size in 4x4
// blocks of 8 bytes).
size_t getPkmDataSize(const uint8_t* header);

// Decodes width x height pixels from `blocks` (((width + 3) / 4) x
// ((height + 3) / 4) blocks of 8 bytes, block rows top to bottom) into `out`
// as RGB (pixelSize 3) or little-endian RGB 565 (pixelSize 2), rows `stride`
// bytes apart. Returns 0, or -1 for any other pixel size.
int decodeEtc1Image(const uint8_t* blocks, uint8_t* out, uint32_t width, uint32_t height, int pixelSize,
                    uint32_t stride);

}  // namespace cairn
