// Image readers: every decoder and container behind Image's detection (with
// CCZ and gzip unwrapping), the texture upload of what decodes, the TGA
// loader the tile-map atlas calls directly, and the nine-patch inset scan.
#include <cstring>
#include <vector>

#include "FuzzTarget.h"
#include "image/Image.h"
#include "image/ImageTGA.h"
#include "renderer/NinePatchImageParser.h"
#include "renderer/Texture2D.h"

using namespace cairn;

// What the readers promise: one decode and its upload hold at most the
// largest picture and a quarter of it beside (kMaxImageDecodeBytes,
// image/Image.h), whatever the file's length, since a flat picture costs
// a lossless format next to no bits. The multiple is what a gzip or CCZ
// wrapper inflates to (deflate's 1032 to 1), held while its contents
// decode; the 4 MB, the decoders' own tables.
CAIRN_FUZZ_MEMORY_BOUND(image, 1100.0, static_cast<int64_t>(kMaxImageDecodeBytes) + (int64_t(4) << 20));

CAIRN_FUZZ_TARGET(image) {
    Image* image = new Image();
    if (image->initWithImageData(data, static_cast<int64_t>(size))) {
        // The upload is where level sizes and row lengths are turned into
        // GL arguments; the GL table does nothing.
        Texture2D* texture = new Texture2D();
        texture->initWithImage(image);
        texture->release();
    }
    image->release();
}

CAIRN_FUZZ_TARGET(tga) {
    TgaImage* tga = loadTgaFromBuffer(data, size);
    if (tga && tga->status == TgaStatus::Ok && tga->imageData) {
        // Touch the last pixel the record claims to hold.
        const size_t bytes = static_cast<size_t>(tga->width) * tga->height * (tga->pixelDepth / 8);
        volatile uint8_t last = tga->imageData[bytes - 1];
        (void)last;
    }
    releaseTgaImage(tga);
}

namespace {

float readFloat(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

}  // namespace

// 16 bytes of frame rectangle (four floats), one byte of rotation, then the
// image: decoded when it is one, else a fixed 16x16 sheet with a border.
CAIRN_FUZZ_TARGET(nine_patch) {
    if (size < 17) return;
    const Rect frame(readFloat(data), readFloat(data + 4), readFloat(data + 8), readFloat(data + 12));
    const bool rotated = (data[16] & 1) != 0;
    Image* image = new Image();
    if (!image->initWithImageData(data + 17, static_cast<int64_t>(size - 17))) {
        std::vector<unsigned char> pixels(16 * 16 * 4, 0);
        for (int i = 3; i < 13; ++i) {
            pixels[static_cast<size_t>(i) * 4 + 3] = 255;
            pixels[static_cast<size_t>(i) * 16 * 4 + 3] = 255;
        }
        image->initWithRawData(pixels.data(), static_cast<int64_t>(pixels.size()), 16, 16, 8);
    }
    NinePatchImageParser parser(image, frame, rotated);
    parser.parseCapInset();
    image->release();
}
