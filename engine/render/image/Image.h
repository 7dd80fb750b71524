#pragma once
// Decoded image data a texture can be made from: PNG, JPEG, TIFF, WebP and
// TGA through their decoders, the GPU containers PVR, PKM, DDS and KTX with
// their mipmap levels (decoded in software when the GPU cannot sample them),
// optionally wrapped in CCZ or gzip. Also writes PNG and JPEG files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/Ref.h"
#include "image/PixelFormat.h"

namespace cairn {

struct TgaImage;

// One level of an image: its bytes (inside the image's pixel bytes, or a
// buffer of its own when the image was unpacked) and their length.
struct MipmapLevel {
    unsigned char* address = nullptr;
    int len = 0;
};

constexpr int kMaxMipmapLevels = 16;

// The largest image the engine decodes: 8192 pixels a side. GL ES 2.0 on
// the phones we target gives textures of 4096 to 8192 pixels a side, so an
// image past that can never become a texture, and a few bytes of header
// would otherwise cost up to a gigabyte of pixels before that is found out.
// 8192 keeps every atlas and background those phones can draw. The bytes
// follow from the side (four bytes a pixel); the mipmap levels an image
// brings count against them together.
constexpr uint32_t kMaxImageSide = 8192;
constexpr uint64_t kMaxImageBytes = uint64_t(kMaxImageSide) * kMaxImageSide * 4;

// The one check of an image's size: every reader asks it as soon as its
// header gives the size, before a pixel is allocated (PNG, JPEG, TIFF,
// WebP, TGA, the GPU containers, raw pixels). True when width x height
// pixels of `bytesPerPixel` bytes are within the limits, with their byte
// count in `bytes` when given; a side of 0 is each reader's own business.
// Like every refusal of a size, it is the result alone, not a log line.
bool imageSizeWithinLimits(uint64_t width, uint64_t height, uint64_t bytesPerPixel, uint64_t* bytes = nullptr);

// The most one decode and its upload hold at once: the picture and a
// quarter of it beside, for a picture at the limit. Where a decoder keeps
// a whole-picture working copy of its own beside the pixels it hands over
// (a lossless WebP's ARGB picture, a progressive or arithmetic-coded
// JPEG's coefficients, a TIFF's strip or tile decoded whole), pixels and
// copy together must fit, or the image is refused before either is
// allocated: a few dozen bytes of header could otherwise cost twice the
// largest picture.
constexpr uint64_t kMaxImageDecodeBytes = kMaxImageBytes + kMaxImageBytes / 4;

// Besides the size, a header its data cannot fill is refused before
// anything is allocated from it: a PNG's compressed rows shorter than
// deflate's 1032 to 1, a lossy WebP frame whose first partition has fewer
// bits than macroblocks, a WebP container longer than its bytes, a JPEG
// whose scan holds no data at all (logged: the file is malformed, not too
// large).

class Image : public Ref {
public:
    enum class Format {
        JPG = 0,
        PNG = 1,
        TIFF = 2,
        WEBP = 3,
        PVR = 4,
        ETC = 5,
        S3TC = 6,
        ATITC = 7,
        TGA = 8,
        UNKNOWN = 10,
    };

    Image();
    ~Image() override;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Resolves `path` through the search paths and decodes the file.
    bool initWithImageFile(const std::string& path);
    // The same without resolution (the texture cache's loader thread).
    bool initWithFullPath(const std::string& fullPath);
    // Decompresses, detects and decodes; the caller keeps the bytes.
    bool initWithImageData(const unsigned char* data, int64_t length);
    // Wraps width x height RGBA8888 pixels (a copy of width * height * 4
    // bytes); `length` and `bitsPerComponent` are not consulted.
    bool initWithRawData(const unsigned char* data, int64_t length, int width, int height, int bitsPerComponent,
                         bool preMulti = false);

    // Writes PNG when the lower-cased name contains ".png", JPEG otherwise.
    // Only RGBA8888 and RGB888 images are saved. True only once the whole
    // file is on disk.
    bool saveToFile(const std::string& filename, bool isToRGB = true);

    static Format detectFormat(const unsigned char* data, int64_t length);

    unsigned char* getData() const { return _data; }
    int64_t getDataLen() const { return _dataLen; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    Format getFileType() const { return _fileType; }
    PixelFormat getRenderFormat() const { return _renderFormat; }
    int getNumberOfMipmaps() const { return _numberOfMipmaps; }
    const MipmapLevel* getMipmaps() const { return _mipmaps; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool isUnpacked() const { return _unpack; }
    const std::string& getFilePath() const { return _filePath; }

    // From the pixel-format table; 0 / false for a format without an entry.
    int getBitPerPixel() const;
    bool hasAlpha() const;
    bool isCompressed() const;

    // Process-wide; set on the main thread before loading starts.
    static void setPNGPremultipliedAlphaEnabled(bool enabled);
    static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);

protected:
    bool initWithJpgData(const unsigned char* data, size_t length);
    bool initWithPngData(const unsigned char* data, size_t length);
    bool initWithTiffData(const unsigned char* data, size_t length);
    bool initWithWebpData(const unsigned char* data, size_t length);
    bool initWithPVRData(const unsigned char* data, size_t length);
    bool initWithPVRv2Data(const unsigned char* data, size_t length);
    bool initWithPVRv3Data(const unsigned char* data, size_t length);
    bool initWithETCData(const unsigned char* data, size_t length);
    bool initWithS3TCData(const unsigned char* data, size_t length);
    bool initWithATITCData(const unsigned char* data, size_t length);
    bool initWithTGAData(TgaImage* tga);

    bool saveImageToPNG(const std::string& filePath, bool isToRGB);
    bool saveImageToJPG(const std::string& filePath);
    // The encoders take the prepared pixels and free `converted` (a copy
    // made for them, or null) whatever happens.
    bool encodePNG(const std::string& filePath, const unsigned char* source, unsigned char* converted, bool keepAlpha);
    bool encodeJPG(const std::string& filePath, const unsigned char* source, unsigned char* converted);

    void premultipliedAlpha();
    // Frees the pixel bytes and any level buffers, back to an empty image.
    void releaseData();

    unsigned char* _data = nullptr;
    // What frees _data: the C library's free, or the WebP decoder's own
    // release for pixels it allocated.
    void (*_freeData)(void*) = &std::free;
    int64_t _dataLen = 0;
    int _width = 0;
    int _height = 0;
    bool _unpack = false;
    Format _fileType = Format::UNKNOWN;
    PixelFormat _renderFormat = PixelFormat::NONE;
    MipmapLevel _mipmaps[kMaxMipmapLevels];
    int _numberOfMipmaps = 0;
    bool _hasPremultipliedAlpha = false;
    std::string _filePath;
};

}  // namespace cairn
