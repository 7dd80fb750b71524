#pragma once
// The TGA loader: the image decoder's fallback for data of no other known
// format, and the tile-map atlas's reader of its tile index image (which
// reads the record's width, height and pixels directly).
#include <cstddef>
#include <cstdint>
#include <string>

namespace cairn {

enum class TgaStatus : int32_t {
    Ok = 0,
    ReadError = 2,
    IndexedColour = 3,
    OutOfMemory = 4,
    UnsupportedType = 5,
};

struct TgaImage {
    TgaStatus status;
    uint8_t type;
    uint8_t pixelDepth;  // bits
    int16_t width;
    int16_t height;
    uint8_t* imageData;  // malloc'd, bottom row first once loaded
    int32_t flipped;     // set while the rows still have to be reversed
};

// Null when `bytes` is null; otherwise a record whose status tells the
// outcome. The caller releases it with releaseTgaImage in every case.
TgaImage* loadTgaFromBuffer(const uint8_t* bytes, size_t length);
// Reads the file as it is named (no search-path resolution); null when it is
// missing or empty.
TgaImage* loadTgaFromFile(const std::string& name);
// Frees the pixels and the record; null is ignored.
void releaseTgaImage(TgaImage* image);

}  // namespace cairn
