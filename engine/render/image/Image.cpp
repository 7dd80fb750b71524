#include "image/Image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

#include "base/AtomicFile.h"
#include "base/Data.h"
#include "base/Log.h"
#include "base/ZipUtils.h"
#include "files/FileUtils.h"
#include "image/ImageETC.h"
#include "image/ImageTGA.h"

namespace cairn {

namespace {

std::atomic<bool> s_imagePngPremultiplied{true};

// ---- PNG ----

struct ImagePngSource {
    const unsigned char* data;
    size_t size;
    size_t offset;
};

struct ImagePngError {
    char message[200];
};

void imagePngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<ImagePngSource*>(png_get_io_ptr(png));
    if (length > src->size - src->offset) png_error(png, "pngReaderCallback failed");
    std::memcpy(out, src->data + src->offset, length);
    src->offset += length;
}

void imagePngOnError(png_structp png, png_const_charp message) {
    auto* err = static_cast<ImagePngError*>(png_get_error_ptr(png));
    if (err) std::snprintf(err->message, sizeof err->message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

void imagePngOnWarning(png_structp, png_const_charp) {}

// A growing malloc buffer for the encoders; libpng and libjpeg unwind with
// longjmp, so nothing here may need a destructor.
struct ImageByteSink {
    unsigned char* bytes = nullptr;
    size_t size = 0;
    size_t capacity = 0;
    bool failed = false;
};

void imagePngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<ImageByteSink*>(png_get_io_ptr(png));
    if (sink->size + length > sink->capacity) {
        size_t capacity = std::max<size_t>(sink->capacity * 2, sink->size + length + 4096);
        auto* grown = static_cast<unsigned char*>(std::realloc(sink->bytes, capacity));
        if (!grown) {
            sink->failed = true;
            png_error(png, "out of memory");
        }
        sink->bytes = grown;
        sink->capacity = capacity;
    }
    std::memcpy(sink->bytes + sink->size, data, length);
    sink->size += length;
}

void imagePngFlush(png_structp) {}

// ---- JPEG ----

struct ImageJpegError {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX > 200 ? JMSG_LENGTH_MAX : 200];
};

void imageJpegOnError(j_common_ptr info) {
    auto* err = reinterpret_cast<ImageJpegError*>(info->err);
    (*info->err->format_message)(info, err->message);
    longjmp(err->jump, 1);
}

void imageJpegOnMessage(j_common_ptr) {}

// The decoder's warnings. One that its first scan's data ended (a marker
// met while a Huffman decoder still needed bits, or the end of the file)
// before the scan's last row of blocks means the file holds no picture:
// the decoder would make up every block the header claims, which a few
// bytes can make 64 M pixels. An arithmetic-coded scan may legally end
// early (the blocks after its last byte are coded by zeros), so only the
// end of the file counts there. Later scans may still be missing, as in a
// file cut short while it downloads.
void imageJpegOnWarning(j_common_ptr common, int level) {
    if (level >= 0) return;
    auto* err = reinterpret_cast<ImageJpegError*>(common->err);
    ++err->pub.num_warnings;
    if (!common->is_decompressor) return;
    if (err->pub.msg_code != JWRN_HIT_MARKER && err->pub.msg_code != JWRN_JPEG_EOF) return;
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number != 1 || info->input_iMCU_row + 1 >= info->total_iMCU_rows) return;
    log("Image: JPEG of %ux%u refused: its first scan ends in row %u of its %u rows of blocks", info->image_width,
        info->image_height, info->input_iMCU_row + 1, info->total_iMCU_rows);
    std::snprintf(err->message, sizeof err->message, "first scan cut short");
    longjmp(err->jump, 1);
}

// Whether the bytes after a scan header begin with coded data: a marker
// (0xFF, any fill bytes, then anything but a stuffed 0) ends the scan.
bool imageJpegScanHasData(const JOCTET* bytes, size_t length) {
    size_t at = 0;
    if (length == 0) return false;
    if (bytes[0] != 0xFF) return true;
    while (at < length && bytes[at] == 0xFF) ++at;
    return at < length && bytes[at] == 0x00;
}

// ---- TIFF ----

struct ImageTiffSource {
    const unsigned char* data;
    toff_t size;
    toff_t offset;
    char message[200];
};

tmsize_t imageTiffRead(thandle_t fd, void* buf, tmsize_t size) {
    auto* src = static_cast<ImageTiffSource*>(fd);
    if (size < 0 || static_cast<toff_t>(size) > src->size - src->offset) return 0;
    std::memcpy(buf, src->data + src->offset, static_cast<size_t>(size));
    src->offset += static_cast<toff_t>(size);
    return size;
}

tmsize_t imageTiffWrite(thandle_t, void*, tmsize_t) { return 0; }

toff_t imageTiffSeek(thandle_t fd, toff_t off, int whence) {
    auto* src = static_cast<ImageTiffSource*>(fd);
    toff_t target;
    switch (whence) {
        case SEEK_SET:
            target = off;
            break;
        case SEEK_CUR:
            target = src->offset + off;
            break;
        case SEEK_END:
            target = src->size + off;
            break;
        default:
            return static_cast<toff_t>(-1);
    }
    if (target >= src->size) return static_cast<toff_t>(-1);
    src->offset = target;
    return target;
}

int imageTiffClose(thandle_t) { return 0; }
toff_t imageTiffSize(thandle_t fd) { return static_cast<ImageTiffSource*>(fd)->size; }
int imageTiffMap(thandle_t, void**, toff_t*) { return 0; }
void imageTiffUnmap(thandle_t, void*, toff_t) {}

int imageTiffOnError(TIFF*, void* user, const char* module, const char* fmt, va_list args) {
    auto* src = static_cast<ImageTiffSource*>(user);
    if (src->message[0] == 0) {
        char text[160];
        std::vsnprintf(text, sizeof text, fmt, args);
        std::snprintf(src->message, sizeof src->message, "%s: %s", module ? module : "tiff", text);
    }
    return 1;
}

int imageTiffOnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// ---- files ----

// Writes through a temporary file in the same folder and renames it into
// place, so the file is either complete or untouched.
bool imageWriteFileAtomically(const std::string& path, const unsigned char* bytes, size_t size) {
    // Written files get the usual permissions, as any other file would.
    const mode_t mask = umask(0);
    umask(mask);
    bool created = false;
    if (os::writeFileAtomically(path, bytes, size, 0666 & ~mask, &created)) return true;
    if (!created) {
        log("Image: cannot create \"%s\": %s", (path + ".XXXXXX").c_str(), std::strerror(errno));
    } else {
        log("Image: cannot write \"%s\": %s", path.c_str(), std::strerror(errno));
    }
    return false;
}

bool imageSizeFits(uint64_t width, uint64_t height, uint64_t bytesPerPixel, size_t* out) {
    uint64_t n = 0;
    if (__builtin_mul_overflow(width, height, &n) || __builtin_mul_overflow(n, bytesPerPixel, &n)) return false;
    if (n > static_cast<uint64_t>(INT64_MAX)) return false;
    *out = static_cast<size_t>(n);
    return true;
}

bool imageDecodedSizeAllowed(uint64_t width, uint64_t height, uint64_t bytesPerPixel, size_t* out) {
    uint64_t n = 0;
    if (!imageSizeWithinLimits(width, height, bytesPerPixel, &n)) return false;
    *out = static_cast<size_t>(n);
    return true;
}

// Deflate expands at most 1032 to 1: compressed data shorter than that share
// of the rows (each with its filter byte) cannot hold the image.
constexpr uint64_t kImageDeflateMaxRatio = 1032;

// A WebP whose container claims more bytes than it holds is cut short; the
// decoder refuses it only once the pixels are allocated. A lossy key frame
// codes every macroblock's prediction modes in its first partition, under
// fixed probabilities that cost each macroblock more than a bit and a half:
// a partition with fewer bits than macroblocks cannot reach the end of the
// frame, and a header of 8192 x 8192 pixels over a few dozen bytes would
// otherwise cost 200 MB before its decoding fails. Lossless streams have
// no such floor (a code of one symbol costs no bits), so only their
// container is checked.
uint32_t imageWebpLe32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool imageWebpStreamCanHoldImage(const unsigned char* data, size_t length) {
    if (length < 12) return false;
    const uint64_t riffEnd = uint64_t(imageWebpLe32(data + 4)) + 8;
    if (riffEnd > length) return false;
    const size_t end = static_cast<size_t>(riffEnd);
    for (size_t at = 12; at + 8 <= end;) {
        const uint64_t chunkSize = imageWebpLe32(data + at + 4);
        if (at + 8 + chunkSize > end) return false;
        const unsigned char* payload = data + at + 8;
        if (std::memcmp(data + at, "VP8L", 4) == 0) return true;
        if (std::memcmp(data + at, "VP8 ", 4) == 0) {
            if (chunkSize < 10) return false;
            const uint32_t tag = uint32_t(payload[0]) | uint32_t(payload[1]) << 8 | uint32_t(payload[2]) << 16;
            const uint64_t firstPartition = tag >> 5;
            if (10 + firstPartition > chunkSize) return false;
            const uint64_t width = (uint32_t(payload[6]) | uint32_t(payload[7]) << 8) & 0x3FFF;
            const uint64_t height = (uint32_t(payload[8]) | uint32_t(payload[9]) << 8) & 0x3FFF;
            const uint64_t macroblocks = ((width + 15) / 16) * ((height + 15) / 16);
            // The decoder reads a little past a partition's end before it
            // calls it cut short.
            return firstPartition * 8 + 64 >= macroblocks;
        }
        at += 8 + static_cast<size_t>(chunkSize) + (chunkSize & 1);
    }
    return false;
}

}  // namespace

bool imageSizeWithinLimits(uint64_t width, uint64_t height, uint64_t bytesPerPixel, uint64_t* bytes) {
    // Sides within the limit keep the product far from overflowing.
    const bool fits = width <= kMaxImageSide && height <= kMaxImageSide && bytesPerPixel <= 16 &&
                      width * height * bytesPerPixel <= kMaxImageBytes;
    if (!fits) return false;
    if (bytes) *bytes = width * height * bytesPerPixel;
    return true;
}

Image::Image() = default;

Image::~Image() { releaseData(); }

void Image::releaseData() {
    if (_unpack) {
        for (int i = 0; i < _numberOfMipmaps; ++i) std::free(_mipmaps[i].address);
    } else {
        _freeData(_data);
    }
    _freeData = &std::free;
    _data = nullptr;
    _dataLen = 0;
    _width = 0;
    _height = 0;
    _unpack = false;
    _fileType = Format::UNKNOWN;
    _renderFormat = PixelFormat::NONE;
    for (auto& level : _mipmaps) level = MipmapLevel();
    _numberOfMipmaps = 0;
    _hasPremultipliedAlpha = false;
}

void Image::setPNGPremultipliedAlphaEnabled(bool enabled) { s_imagePngPremultiplied = enabled; }

bool Image::initWithImageFile(const std::string& path) {
    _filePath = FileUtils::getInstance()->fullPathForFilename(path);
    Data data = FileUtils::getInstance()->getDataFromFile(_filePath);
    if (data.isNull()) return false;
    return initWithImageData(data.getBytes(), data.getSize());
}

bool Image::initWithFullPath(const std::string& fullPath) {
    _filePath = fullPath;
    Data data = FileUtils::getInstance()->getDataFromFile(_filePath);
    if (data.isNull()) return false;
    return initWithImageData(data.getBytes(), data.getSize());
}

bool Image::initWithImageData(const unsigned char* data, int64_t length) {
    releaseData();
    if (!data || length <= 0) return false;

    unsigned char* inflated = nullptr;
    const unsigned char* bytes = data;
    int64_t size = length;
    if (ZipUtils::isCCZBuffer(data, length)) {
        // A protected buffer is deciphered in place; the caller's bytes stay
        // untouched, so that happens on a copy.
        unsigned char* copy = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(length)));
        if (!copy) return false;
        std::memcpy(copy, data, static_cast<size_t>(length));
        size = ZipUtils::inflateCCZBuffer(copy, length, &inflated);
        std::free(copy);
        bytes = inflated;
    } else if (ZipUtils::isGZipBuffer(data, length)) {
        size = ZipUtils::inflateMemory(data, length, &inflated);
        bytes = inflated;
    }
    if (!bytes || size <= 0) {
        std::free(inflated);
        return false;
    }

    const size_t n = static_cast<size_t>(size);
    bool ok = false;
    const Format format = detectFormat(bytes, size);
    switch (format) {
        case Format::PNG:
            ok = initWithPngData(bytes, n);
            break;
        case Format::JPG:
            ok = initWithJpgData(bytes, n);
            break;
        case Format::TIFF:
            ok = initWithTiffData(bytes, n);
            break;
        case Format::WEBP:
            ok = initWithWebpData(bytes, n);
            break;
        case Format::PVR:
            ok = initWithPVRData(bytes, n);
            break;
        case Format::ETC:
            ok = initWithETCData(bytes, n);
            break;
        case Format::S3TC:
            ok = initWithS3TCData(bytes, n);
            break;
        case Format::ATITC:
            ok = initWithATITCData(bytes, n);
            break;
        default: {
            TgaImage* tga = loadTgaFromBuffer(bytes, n);
            if (tga && tga->status == TgaStatus::Ok) {
                ok = initWithTGAData(tga);
            } else {
                releaseTgaImage(tga);
            }
            break;
        }
    }
    std::free(inflated);
    if (!ok) {
        releaseData();
        return false;
    }
    if (format != Format::UNKNOWN) _fileType = format;
    return true;
}

Image::Format Image::detectFormat(const unsigned char* data, int64_t length) {
    static const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!data || length <= 0) return Format::UNKNOWN;
    if (length > 8 && std::memcmp(data, kPngSignature, 8) == 0) return Format::PNG;
    if (length > 4 && data[0] == 0xFF && data[1] == 0xD8) return Format::JPG;
    if (length > 4 && (std::memcmp(data, "II\x2A\x00", 4) == 0 || std::memcmp(data, "MM\x00\x2A", 4) == 0)) {
        return Format::TIFF;
    }
    if (length > 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0) {
        return Format::WEBP;
    }
    if (length >= 52 && (std::memcmp(data + 44, "PVR!", 4) == 0 || std::memcmp(data, "PVR\x03", 4) == 0)) {
        return Format::PVR;
    }
    if (length >= static_cast<int64_t>(kPkmHeaderSize) && isValidPkmHeader(data)) {
        return Format::ETC;
    }
    if (length >= 3 && std::memcmp(data, "DDS", 3) == 0) return Format::S3TC;
    if (length >= 4 && std::memcmp(data + 1, "KTX", 3) == 0) return Format::ATITC;
    return Format::UNKNOWN;
}

bool Image::initWithRawData(const unsigned char* data, int64_t, int width, int height, int, bool preMulti) {
    releaseData();
    if (!data || width <= 0 || height <= 0) return false;
    size_t size = 0;
    if (!imageDecodedSizeAllowed(static_cast<uint64_t>(width), static_cast<uint64_t>(height), 4, &size)) return false;
    _data = static_cast<unsigned char*>(std::malloc(size));
    if (!_data) return false;
    std::memcpy(_data, data, size);
    _dataLen = static_cast<int64_t>(size);
    _width = width;
    _height = height;
    _hasPremultipliedAlpha = preMulti;
    _renderFormat = PixelFormat::RGBA8888;
    return true;
}

bool Image::initWithPngData(const unsigned char* data, size_t length) {
    if (length < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    ImagePngError err{};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, imagePngOnError, imagePngOnWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Touched between setjmp and a possible longjmp, hence volatile.
    png_bytep* volatile rows = nullptr;
    unsigned char* volatile pixels = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
        std::free(pixels);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    ImagePngSource source{data, length, 0};
    png_set_read_fn(png, &source, imagePngRead);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // Before the library sizes its row buffers from the header.
    if (!imageSizeWithinLimits(width, height, 1)) png_error(png, "image too large");
    const int bitDepth = png_get_bit_depth(png, info);
    int colorType = png_get_color_type(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (bitDepth < 8) png_set_packing(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    colorType = png_get_color_type(png, info);

    PixelFormat format;
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY:
            format = PixelFormat::I8;
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            format = PixelFormat::AI88;
            break;
        case PNG_COLOR_TYPE_RGB:
            format = PixelFormat::RGB888;
            break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            format = PixelFormat::RGBA8888;
            break;
        default:
            png_error(png, "unsupported colour type");
    }
    const size_t rowBytes = png_get_rowbytes(png, info);
    size_t size = 0;
    if (!imageSizeFits(rowBytes, height, 1, &size) || size > kMaxImageBytes) png_error(png, "image too large");
    if ((static_cast<uint64_t>(rowBytes) + 1) * height > static_cast<uint64_t>(length) * kImageDeflateMaxRatio) {
        png_error(png, "image data too short for its size");
    }
    pixels = static_cast<unsigned char*>(std::malloc(size));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!pixels || !rows) png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + y * rowBytes;
    // Chunks after the image data are not read: a file cut after its last
    // image row still decodes.
    png_read_image(png, rows);

    png_destroy_read_struct(&png, &info, nullptr);
    std::free(rows);
    _data = pixels;
    _dataLen = static_cast<int64_t>(size);
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _renderFormat = format;
    if (format == PixelFormat::RGBA8888 && s_imagePngPremultiplied) premultipliedAlpha();
    return true;
}

void Image::premultipliedAlpha() {
    unsigned char* p = _data;
    const int64_t pixels = static_cast<int64_t>(_width) * _height;
    for (int64_t i = 0; i < pixels; ++i, p += 4) {
        const unsigned a = p[3] + 1u;
        p[0] = static_cast<unsigned char>((p[0] * a) >> 8);
        p[1] = static_cast<unsigned char>((p[1] * a) >> 8);
        p[2] = static_cast<unsigned char>((p[2] * a) >> 8);
    }
    _hasPremultipliedAlpha = true;
}

bool Image::initWithJpgData(const unsigned char* data, size_t length) {
    jpeg_decompress_struct info;
    ImageJpegError err;
    std::memset(&info, 0, sizeof info);
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = imageJpegOnError;
    err.pub.output_message = imageJpegOnMessage;
    err.pub.emit_message = imageJpegOnWarning;
    err.message[0] = 0;
    unsigned char* volatile pixels = nullptr;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(pixels);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
    jpeg_read_header(&info, TRUE);
    // The header ends with the first scan's; its coded data follows. With
    // none at all (the file ends, or the next marker comes at once) there
    // is no pixel in the file: the decoder would make every one up, after a
    // progressive or arithmetic-coded picture's coefficients were allocated
    // whole for it.
    if (!imageJpegScanHasData(info.src->next_input_byte, info.src->bytes_in_buffer)) {
        log("Image: JPEG of %ux%u holds no scan data", info.image_width, info.image_height);
        longjmp(err.jump, 1);
    }
    // The decoder makes up whatever data is missing: a sequential Huffman
    // file codes every 8x8 block of every component in at least two bits (a
    // DC and an end-of-block code), so scan data shorter than that is cut
    // short and would cost the whole picture's pixels for a few bytes.
    // Progressive and arithmetic-coded files have no such floor.
    if (!info.progressive_mode && !info.arith_code && info.max_h_samp_factor > 0 && info.max_v_samp_factor > 0) {
        uint64_t blocks = 0;
        for (int c = 0; c < info.num_components; ++c) {
            const jpeg_component_info& comp = info.comp_info[c];
            const uint64_t w =
                (uint64_t(info.image_width) * comp.h_samp_factor + info.max_h_samp_factor - 1) / info.max_h_samp_factor;
            const uint64_t h = (uint64_t(info.image_height) * comp.v_samp_factor + info.max_v_samp_factor - 1) /
                               info.max_v_samp_factor;
            blocks += ((w + 7) / 8) * ((h + 7) / 8);
        }
        // The decoder reads a little past the end before it fills in.
        if (uint64_t(info.src->bytes_in_buffer) * 8 + 64 < blocks * 2) {
            std::snprintf(err.message, sizeof err.message, "scan data too short for a %ux%u image", info.image_width,
                          info.image_height);
            longjmp(err.jump, 1);
        }
    }
    PixelFormat format;
    if (info.jpeg_color_space == JCS_GRAYSCALE) {
        info.out_color_space = JCS_GRAYSCALE;
        format = PixelFormat::I8;
    } else {
        info.out_color_space = JCS_RGB;
        format = PixelFormat::RGB888;
    }
    size_t size = 0;
    if (!imageDecodedSizeAllowed(info.image_width, info.image_height, info.out_color_space == JCS_GRAYSCALE ? 1 : 3,
                                 &size)) {
        std::snprintf(err.message, sizeof err.message, "image of %ux%u is too large", info.image_width,
                      info.image_height);
        longjmp(err.jump, 1);
    }
    // A file of more than one scan (progressive, arithmetic-coded or with
    // its components in scans of their own) keeps every block's
    // coefficients until the last scan is read; they and the pixels must
    // fit the decode's bound together. The library refuses the buffer past
    // what is left, before it allocates it (it has no disk to spill to).
    info.mem->max_memory_to_use = static_cast<long>(kMaxImageDecodeBytes - size);
    jpeg_start_decompress(&info);
    const size_t rowBytes = static_cast<size_t>(info.output_width) * info.output_components;
    if (!imageDecodedSizeAllowed(info.output_width, info.output_height, static_cast<uint64_t>(info.output_components),
                                 &size)) {
        std::snprintf(err.message, sizeof err.message, "image too large");
        longjmp(err.jump, 1);
    }
    pixels = static_cast<unsigned char*>(std::malloc(size));
    if (!pixels) {
        std::snprintf(err.message, sizeof err.message, "out of memory");
        longjmp(err.jump, 1);
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + info.output_scanline * rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    _width = static_cast<int>(info.output_width);
    _height = static_cast<int>(info.output_height);
    // Data after the last scanline is never looked at.
    jpeg_destroy_decompress(&info);
    _data = pixels;
    _dataLen = static_cast<int64_t>(size);
    _renderFormat = format;
    return true;
}

bool Image::initWithTiffData(const unsigned char* data, size_t length) {
    ImageTiffSource source{data, static_cast<toff_t>(length), 0, {0}};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options, imageTiffOnError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options, imageTiffOnWarning, &source);
    TIFF* tif = TIFFClientOpenExt("file.tif", "r", &source, imageTiffRead, imageTiffWrite, imageTiffSeek,
                                  imageTiffClose, imageTiffSize, imageTiffMap, imageTiffUnmap, options);
    TIFFOpenOptionsFree(options);
    if (!tif) {
        return false;
    }
    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    size_t size = 0;
    bool ok = width > 0 && height > 0 && imageDecodedSizeAllowed(width, height, 4, &size);
    // The RGBA reader decodes one strip or tile at a time into a buffer of
    // its own, a plane each when the samples are stored apart: one strip of
    // a whole compressed picture is a second copy of it.
    if (ok) {
        uint16_t planar = PLANARCONFIG_CONTIG;
        TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &planar);
        const uint64_t piece = TIFFIsTiled(tif) ? TIFFTileSize64(tif) : TIFFStripSize64(tif);
        const uint64_t working = piece * (planar == PLANARCONFIG_SEPARATE ? 4 : 1);
        ok = working <= kMaxImageDecodeBytes - size;
    }
    unsigned char* pixels = ok ? static_cast<unsigned char*>(std::malloc(size)) : nullptr;
    // The library's RGBA raster is one 32-bit word per pixel with red in the
    // low byte: R, G, B, A in memory here, already premultiplied. It stops at
    // the first damaged strip or tile; otherwise it would report success over
    // a partly filled picture.
    ok = pixels && TIFFReadRGBAImageOriented(tif, width, height, reinterpret_cast<uint32_t*>(pixels),
                                             ORIENTATION_TOPLEFT, 1) == 1;
    TIFFClose(tif);
    if (!ok) {
        // A raster that cannot be read is a failed image, not a blank one.
        std::free(pixels);
        return false;
    }
    _data = pixels;
    _dataLen = static_cast<int64_t>(size);
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _renderFormat = PixelFormat::RGBA8888;
    _hasPremultipliedAlpha = true;
    return true;
}

bool Image::initWithWebpData(const unsigned char* data, size_t length) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return false;
    if (WebPGetFeatures(data, length, &config.input) != VP8_STATUS_OK || config.input.width <= 0 ||
        config.input.height <= 0 || config.input.has_animation) {
        return false;
    }
    const bool alpha = config.input.has_alpha != 0;
    const int bpp = alpha ? 4 : 3;
    size_t size = 0;
    if (!imageDecodedSizeAllowed(static_cast<uint64_t>(config.input.width), static_cast<uint64_t>(config.input.height),
                                 static_cast<uint64_t>(bpp), &size)) {
        return false;
    }
    if (!imageWebpStreamCanHoldImage(data, length)) return false;
    // The lossless decoder builds the whole picture in ARGB words of its
    // own (and a cache of 17 rows) before it hands rows over.
    if (config.input.format == 2) {
        const uint64_t width = static_cast<uint64_t>(config.input.width);
        const uint64_t working = (width * static_cast<uint64_t>(config.input.height) + 17 * width) * 4;
        if (size + working > kMaxImageDecodeBytes) return false;
    }
    // The decoder allocates the pixels itself, once the stream's own
    // headers (a lossless stream's codes among them) have read cleanly: a
    // buffer of ours would be allocated before a damaged header is seen.
    config.output.colorspace = alpha ? MODE_rgbA : MODE_RGB;
    config.options.use_threads = 0;
    if (WebPDecode(data, length, &config) != VP8_STATUS_OK) {
        WebPFreeDecBuffer(&config.output);
        return false;
    }
    const WebPRGBABuffer& rgba = config.output.u.RGBA;
    const size_t rowBytes = static_cast<size_t>(config.input.width) * static_cast<size_t>(bpp);
    if (rgba.rgba != config.output.private_memory || rgba.stride < 0 || static_cast<size_t>(rgba.stride) < rowBytes ||
        config.output.width != config.input.width || config.output.height != config.input.height) {
        WebPFreeDecBuffer(&config.output);
        return false;
    }
    unsigned char* pixels = rgba.rgba;
    // Rows padded by the decoder are closed up in place, first to last.
    if (static_cast<size_t>(rgba.stride) != rowBytes) {
        for (int y = 1; y < config.input.height; ++y)
            std::memmove(pixels + static_cast<size_t>(y) * rowBytes, pixels + static_cast<size_t>(y) * rgba.stride,
                         rowBytes);
    }
    // The pixels now belong to the image, released as the decoder would.
    config.output.private_memory = nullptr;
    WebPFreeDecBuffer(&config.output);
    _data = pixels;
    _freeData = &WebPFree;
    _dataLen = static_cast<int64_t>(size);
    _width = config.input.width;
    _height = config.input.height;
    _renderFormat = alpha ? PixelFormat::RGBA8888 : PixelFormat::RGB888;
    _hasPremultipliedAlpha = alpha;
    return true;
}

bool Image::initWithTGAData(TgaImage* tga) {
    PixelFormat format = PixelFormat::NONE;
    if (tga->type == 2 || tga->type == 10) {
        if (tga->pixelDepth == 32) format = PixelFormat::RGBA8888;
        if (tga->pixelDepth == 24) format = PixelFormat::RGB888;
        // Passed on as stored.
        if (tga->pixelDepth == 16) format = PixelFormat::RGB5A1;
    } else if (tga->type == 3 && tga->pixelDepth == 8) {
        format = PixelFormat::I8;
    }
    if (format == PixelFormat::NONE) {
        releaseTgaImage(tga);
        return false;
    }
    _width = tga->width;
    _height = tga->height;
    _data = tga->imageData;
    tga->imageData = nullptr;
    _dataLen = static_cast<int64_t>(_width) * _height * (tga->pixelDepth / 8);
    _renderFormat = format;
    _fileType = Format::TGA;
    releaseTgaImage(tga);
    return true;
}

int Image::getBitPerPixel() const {
    const PixelFormatInfo* info = findPixelFormatInfo(_renderFormat);
    return info ? info->bpp : 0;
}

bool Image::hasAlpha() const {
    const PixelFormatInfo* info = findPixelFormatInfo(_renderFormat);
    return info && info->alpha;
}

bool Image::isCompressed() const {
    const PixelFormatInfo* info = findPixelFormatInfo(_renderFormat);
    return info && info->compressed;
}

// ---- saving ----

bool Image::saveToFile(const std::string& filename, bool isToRGB) {
    if (_renderFormat != PixelFormat::RGBA8888 && _renderFormat != PixelFormat::RGB888) {
        log("Image: only RGBA8888 and RGB888 images can be saved");
        return false;
    }
    if (!_data || _width <= 0 || _height <= 0) return false;
    std::string lower = filename;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.find(".png") != std::string::npos) return saveImageToPNG(filename, isToRGB);
    return saveImageToJPG(filename);
}

bool Image::saveImageToPNG(const std::string& filePath, bool isToRGB) {
    const bool sourceAlpha = _renderFormat == PixelFormat::RGBA8888;
    const bool keepAlpha = sourceAlpha && !isToRGB;
    const size_t pixels = static_cast<size_t>(_width) * _height;

    // What goes to the encoder: RGB bytes only, or straight (unpremultiplied)
    // alpha, since PNG stores straight alpha.
    unsigned char* converted = nullptr;
    const unsigned char* source = _data;
    if (sourceAlpha && !keepAlpha) {
        converted = static_cast<unsigned char*>(std::malloc(pixels * 3));
        if (!converted) return false;
        for (size_t i = 0; i < pixels; ++i) std::memcpy(converted + i * 3, _data + i * 4, 3);
        source = converted;
    } else if (keepAlpha && _hasPremultipliedAlpha) {
        converted = static_cast<unsigned char*>(std::malloc(pixels * 4));
        if (!converted) return false;
        for (size_t i = 0; i < pixels; ++i) {
            const unsigned char* s = _data + i * 4;
            unsigned char* d = converted + i * 4;
            const unsigned a = s[3];
            for (int c = 0; c < 3; ++c)
                d[c] = a ? static_cast<unsigned char>(std::min(255u, (s[c] * 255u + a / 2) / a)) : 0;
            d[3] = s[3];
        }
        source = converted;
    }

    return encodePNG(filePath, source, converted, keepAlpha);
}

bool Image::encodePNG(const std::string& filePath, const unsigned char* source, unsigned char* converted,
                      bool keepAlpha) {
    const int outBpp = keepAlpha ? 4 : 3;
    ImageByteSink sink;
    ImagePngError err{};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, imagePngOnError, imagePngOnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    png_bytep* volatile rows = nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        std::free(converted);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        log("Image: PNG encode failed: %s", err.message);
        png_destroy_write_struct(&png, &info);
        std::free(rows);
        std::free(converted);
        std::free(sink.bytes);
        return false;
    }
    png_set_write_fn(png, &sink, imagePngWrite, imagePngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(_width), static_cast<png_uint_32>(_height), 8,
                 keepAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * static_cast<size_t>(_height)));
    if (!rows) png_error(png, "out of memory");
    const size_t rowBytes = static_cast<size_t>(_width) * outBpp;
    for (int y = 0; y < _height; ++y) rows[y] = const_cast<png_bytep>(source) + static_cast<size_t>(y) * rowBytes;
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::free(rows);
    std::free(converted);
    const bool ok = imageWriteFileAtomically(filePath, sink.bytes, sink.size);
    std::free(sink.bytes);
    return ok;
}

bool Image::saveImageToJPG(const std::string& filePath) {
    const size_t pixels = static_cast<size_t>(_width) * _height;
    unsigned char* converted = nullptr;
    const unsigned char* source = _data;
    if (_renderFormat == PixelFormat::RGBA8888) {
        converted = static_cast<unsigned char*>(std::malloc(pixels * 3));
        if (!converted) return false;
        for (size_t i = 0; i < pixels; ++i) std::memcpy(converted + i * 3, _data + i * 4, 3);
        source = converted;
    }
    return encodeJPG(filePath, source, converted);
}

bool Image::encodeJPG(const std::string& filePath, const unsigned char* source, unsigned char* converted) {
    jpeg_compress_struct info;
    ImageJpegError err;
    std::memset(&info, 0, sizeof info);
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = imageJpegOnError;
    err.pub.output_message = imageJpegOnMessage;
    err.message[0] = 0;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    if (setjmp(err.jump)) {
        log("Image: JPEG encode failed: %s", err.message);
        jpeg_destroy_compress(&info);
        std::free(converted);
        std::free(out);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = static_cast<JDIMENSION>(_width);
    info.image_height = static_cast<JDIMENSION>(_height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t rowBytes = static_cast<size_t>(_width) * 3;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(source + info.next_scanline * rowBytes);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::free(converted);
    const bool ok = imageWriteFileAtomically(filePath, out, outSize);
    std::free(out);
    return ok;
}

}  // namespace cairn
