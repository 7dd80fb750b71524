#pragma once
// PVRTC (2 and 4 bits per pixel) decoded in software, for GPUs that cannot
// sample it.
#include <cstddef>
#include <cstdint>

namespace cairn {

// Bytes of PVRTC data a width x height level occupies: 8 bytes per block of
// 8x4 (two-bit) or 4x4 pixels, at least 2x2 blocks.
size_t pvrtcLevelSize(uint32_t width, uint32_t height, bool twoBitMode);

// Decodes one level (width and height powers of two) into `out`
// (width * height * 4 bytes, RGBA, rows top to bottom). `blocks` must hold
// pvrtcLevelSize bytes. Returns width * height / 2, or 0 without writing
// anything when a size is not a power of two.
int decodePvrtc(const uint8_t* blocks, uint32_t width, uint32_t height, uint8_t* out, bool twoBitMode);

}  // namespace cairn
