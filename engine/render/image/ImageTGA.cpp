/*
 * Loads TGA images from memory or a file into a heap record with its own pixel buffer. The header
 * is parsed and checked before the pixels are allocated; raw data is then copied, or run-length
 * packets are expanded, with blue and red swapped on the way. Rows are reversed last if the header
 * flag asks for it. Most failures are reported through the status of a returned record, so callers
 * must check it and release the record even after an error.
 */
#include "image/ImageTGA.h"

#include <cstdlib>
#include <cstring>

#include "base/Data.h"
#include "files/FileUtils.h"
#include "image/Image.h"

namespace cairn {

namespace {

constexpr size_t kTgaHeaderSize = 18;

inline int16_t tgaRead16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

inline void tgaSwapRB(uint8_t* pixel, size_t bytesPerPixel) {
    // One- and two-byte pixels have no separate red and blue bytes, so they pass through
    // unchanged.
    if (bytesPerPixel >= 3) {
        const uint8_t t = pixel[0];
        pixel[0] = pixel[2];
        pixel[2] = t;
    }
}

// Run-length packets until every pixel is produced. A packet may not write
// past the image, and data that ends before the image is complete is a read
// error rather than a half-filled picture.
bool tgaDecodeRle(const uint8_t* data, size_t length, uint8_t* out, size_t pixels, size_t bpp) {
    // Offsets count from the start of the whole buffer, so reading begins after the header.
    size_t in = kTgaHeaderSize;
    size_t done = 0;
    while (done < pixels) {
        if (in >= length) return false;
        const uint8_t packet = data[in++];
        // The low seven bits hold the count minus one: 0x83 repeats one pixel 4 times, 0x03 is
        // followed by 4 separate pixels.
        size_t count = (packet & 0x7Fu) + 1u;
        if (count > pixels - done) count = pixels - done;
        if (packet & 0x80u) {
            // in never exceeds length here, so the subtraction cannot wrap. The 4-byte pixel
            // buffer relies on the loader rejecting depths above 32 bits.
            if (length - in < bpp) return false;
            uint8_t pixel[4];
            std::memcpy(pixel, data + in, bpp);
            in += bpp;
            tgaSwapRB(pixel, bpp);
            for (size_t i = 0; i < count; ++i) std::memcpy(out + (done + i) * bpp, pixel, bpp);
        } else {
            // Dividing the remaining bytes avoids a multiplication and ensures the whole run is
            // present before copying.
            if ((length - in) / bpp < count) return false;
            for (size_t i = 0; i < count; ++i) {
                uint8_t* dst = out + (done + i) * bpp;
                std::memcpy(dst, data + in, bpp);
                tgaSwapRB(dst, bpp);
                in += bpp;
            }
        }
        // count is at least 1, so each packet makes progress and the loop ends.
        done += count;
    }
    return true;
}

bool tgaFlipRows(TgaImage* image, size_t bpp) {
    const size_t rowBytes = static_cast<size_t>(image->width) * bpp;
    uint8_t* row = static_cast<uint8_t*>(std::malloc(rowBytes));
    if (!row) return false;
    // Swaps rows from the outside in; with height 5 it swaps 0 with 4 and 1 with 3, and row 2
    // stays. If the row buffer cannot be allocated, nothing has been moved yet.
    for (int y = 0; y < image->height / 2; ++y) {
        uint8_t* top = image->imageData + static_cast<size_t>(y) * rowBytes;
        uint8_t* bottom = image->imageData + static_cast<size_t>(image->height - 1 - y) * rowBytes;
        std::memcpy(row, top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, row, rowBytes);
    }
    std::free(row);
    return true;
}

}  // namespace

TgaImage* loadTgaFromBuffer(const uint8_t* bytes, size_t length) {
    if (!bytes) return nullptr;
    // Zeroed memory keeps imageData null on the early returns, so releasing such a record is
    // valid. A null result means null input or that this allocation failed.
    TgaImage* image = static_cast<TgaImage*>(std::calloc(1, sizeof(TgaImage)));
    if (!image) return nullptr;
    if (length < kTgaHeaderSize) {
        image->status = TgaStatus::OutOfMemory;
        return image;
    }
    image->type = bytes[2];
    image->width = tgaRead16(bytes + 12);
    image->height = tgaRead16(bytes + 14);
    image->pixelDepth = bytes[16];
    image->flipped = (bytes[17] & 0x20) ? 1 : 0;

    if (image->type == 1) {
        image->status = TgaStatus::IndexedColour;
        return image;
    }
    if (image->type != 2 && image->type != 3 && image->type != 10) {
        image->status = TgaStatus::UnsupportedType;
        return image;
    }
    // Depths that are not whole bytes would leave pixels unread.
    if (image->pixelDepth == 0 || image->pixelDepth > 32 || image->pixelDepth % 8 != 0) {
        image->status = TgaStatus::UnsupportedType;
        return image;
    }
    // The sizes are signed in the record; a header with no pixels or a
    // negative size describes no image.
    if (image->width <= 0 || image->height <= 0) {
        image->status = TgaStatus::ReadError;
        return image;
    }
    const size_t bpp = image->pixelDepth / 8u;
    const size_t pixels = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
    const size_t size = pixels * bpp;
    // The header alone decides nothing: the pixels it claims must fit the
    // image limits and the data that follows it (a run-length packet of
    // 1 + bpp bytes gives at most 128 pixels) before anything is allocated.
    const size_t payload = length - kTgaHeaderSize;
    // An upper bound, not a promise: 10 payload bytes at 3 bytes per pixel allow 10 / 4 * 128 =
    // 256 run-length pixels. The packet decoder still checks each read.
    const size_t reachable = image->type == 10 ? payload / (1 + bpp) * 128 : payload / bpp;
    if (!imageSizeWithinLimits(static_cast<uint32_t>(image->width), static_cast<uint32_t>(image->height), bpp) ||
        pixels > reachable) {
        image->status = TgaStatus::ReadError;
        return image;
    }
    image->imageData = static_cast<uint8_t*>(std::malloc(size));
    if (!image->imageData) {
        image->status = TgaStatus::OutOfMemory;
        return image;
    }
    if (image->type == 10) {
        if (!tgaDecodeRle(bytes, length, image->imageData, pixels, bpp)) {
            image->status = TgaStatus::ReadError;
            // The partly filled buffer stays attached to the record and is freed with it.
            return image;
        }
    } else {
        if (length - kTgaHeaderSize < size) {
            image->status = TgaStatus::ReadError;
            return image;
        }
        std::memcpy(image->imageData, bytes + kTgaHeaderSize, size);
        if (bpp >= 3) {
            for (size_t i = 0; i < pixels; ++i) tgaSwapRB(image->imageData + i * bpp, bpp);
        }
    }
    image->status = TgaStatus::Ok;
    if (image->flipped) {
        if (tgaFlipRows(image, bpp)) {
            // Cleared once the rows are reversed. If that fails, the flag stays set and the pixels
            // keep their stored order.
            image->flipped = 0;
        } else {
            image->status = TgaStatus::OutOfMemory;
        }
    }
    return image;
}

TgaImage* loadTgaFromFile(const std::string& name) {
    Data data = FileUtils::getInstance()->getDataFromFile(name);
    if (data.isNull()) return nullptr;
    // The loader copies the pixels into its own buffer, so the result does not point into data.
    return loadTgaFromBuffer(data.getBytes(), static_cast<size_t>(data.getSize()));
}

void releaseTgaImage(TgaImage* image) {
    // Accepts null, so callers can pass on a failed load directly.
    if (!image) return;
    std::free(image->imageData);
    std::free(image);
}

}  // namespace cairn
