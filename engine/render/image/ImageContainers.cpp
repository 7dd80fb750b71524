// The GPU texture containers of Image: PVR (versions 2 and 3), PKM (ETC1),
// DDS (S3TC) and KTX (ATITC). Formats the GPU cannot sample are decoded in
// software, level by level.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>

#include "base/Log.h"
#include "core/Configuration.h"
#include "image/Image.h"
#include "image/ImageATITC.h"
#include "image/ImageETC.h"
#include "image/ImagePVRTC.h"
#include "image/ImageS3TC.h"

namespace cairn {

namespace {

std::atomic<bool> s_containerPvrV2Premultiplied{false};

constexpr size_t kPvrV2HeaderSize = 52;
constexpr size_t kPvrV3HeaderSize = 52;
constexpr size_t kDdsHeaderSize = 128;
constexpr size_t kKtxHeaderSize = 64;

inline uint32_t containerRead32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline uint64_t containerRead64(const unsigned char* p) {
    return static_cast<uint64_t>(containerRead32(p)) | (static_cast<uint64_t>(containerRead32(p + 4)) << 32);
}

inline bool containerIsPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// v2 pixel-format byte to engine format. 0x14 (RGB 555) is not supported.
const std::map<uint32_t, PixelFormat>& containerPvrV2Formats() {
    static const std::map<uint32_t, PixelFormat> table = {
        {0x10, PixelFormat::RGBA4444}, {0x11, PixelFormat::RGB5A1},  {0x12, PixelFormat::RGBA8888},
        {0x13, PixelFormat::RGB565},   {0x15, PixelFormat::RGB888},  {0x16, PixelFormat::I8},
        {0x17, PixelFormat::AI88},     {0x18, PixelFormat::PVRTC2A}, {0x19, PixelFormat::PVRTC4A},
        {0x1A, PixelFormat::BGRA8888}, {0x1B, PixelFormat::A8},
    };
    return table;
}

constexpr uint32_t kPvrV2PVRTC2 = 0x18;
constexpr uint32_t kPvrV2PVRTC4 = 0x19;
constexpr uint32_t kPvrV2BGRA8888 = 0x1A;

// v3 codes: a small number for compressed formats, else the channel letters
// in the low four bytes and their widths in bits in the high four.
constexpr uint64_t kPvrV3PVRTC2RGB = 0;
constexpr uint64_t kPvrV3PVRTC2RGBA = 1;
constexpr uint64_t kPvrV3PVRTC4RGB = 2;
constexpr uint64_t kPvrV3PVRTC4RGBA = 3;
constexpr uint64_t kPvrV3ETC1 = 6;
constexpr uint64_t kPvrV3BGRA8888 = 0x0808080861726762ULL;

const std::map<uint64_t, PixelFormat>& containerPvrV3Formats() {
    static const std::map<uint64_t, PixelFormat> table = {
        {kPvrV3PVRTC2RGB, PixelFormat::PVRTC2},
        {kPvrV3PVRTC2RGBA, PixelFormat::PVRTC2A},
        {kPvrV3PVRTC4RGB, PixelFormat::PVRTC4},
        {kPvrV3PVRTC4RGBA, PixelFormat::PVRTC4A},
        {kPvrV3ETC1, PixelFormat::ETC},
        {kPvrV3BGRA8888, PixelFormat::BGRA8888},
        {0x0808080861626772ULL, PixelFormat::RGBA8888},
        {0x0404040461626772ULL, PixelFormat::RGBA4444},
        {0x0105050561626772ULL, PixelFormat::RGB5A1},
        {0x0005060500626772ULL, PixelFormat::RGB565},
        {0x0008080800626772ULL, PixelFormat::RGB888},
        {0x0000000800000061ULL, PixelFormat::A8},
        {0x000000080000006cULL, PixelFormat::I8},
        {0x000008080000616cULL, PixelFormat::AI88},
    };
    return table;
}

PixelFormat containerToDevicePixelFormat(PixelFormat format) {
    switch (format) {
        case PixelFormat::PVRTC4:
        case PixelFormat::PVRTC4A:
        case PixelFormat::PVRTC2:
        case PixelFormat::PVRTC2A:
            return Configuration::getInstance()->supportsPVRTC() ? format : PixelFormat::RGBA8888;
        case PixelFormat::ETC:
            return Configuration::getInstance()->supportsETC() ? format : PixelFormat::RGB888;
        default:
            return format;
    }
}

// How one level of a PVR file is cut from the data.
enum class PvrLevelKind { Plain, PVRTC2, PVRTC4, ETC1 };

struct PvrLevelRule {
    PvrLevelKind kind;
    bool decode;  // software decoding (the image ends up unpacked)
    uint32_t blockWidth;
    uint32_t blockHeight;
    uint32_t bitsPerPixel;
};

// Size of the decoded pixels of one level, refused past the image limits
// (which a level length, 32 bits and signed, always holds).
bool containerDecodedSize(uint64_t width, uint64_t height, uint64_t bytesPerPixel, uint64_t* out) {
    return imageSizeWithinLimits(width, height, bytesPerPixel, out);
}

}  // namespace

void Image::setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
    s_containerPvrV2Premultiplied = haveAlphaPremultiplied;
}

bool Image::initWithPVRData(const unsigned char* data, size_t length) {
    if (initWithPVRv2Data(data, length)) return true;
    releaseData();
    return initWithPVRv3Data(data, length);
}

namespace {

// Shared by both PVR versions: cuts `levels` levels (or, when `levels` is
// negative, as many as the header's data length holds) out of the copied
// payload. Software-decoded levels get buffers of their own, which the
// count covers as soon as each exists.
bool containerCutPvrLevels(unsigned char* payload, uint64_t dataLength, uint32_t width, uint32_t height, int levels,
                           PvrLevelRule rule, MipmapLevel* mipmaps, int* count, bool* unpacked) {
    uint64_t offset = 0;
    int n = 0;
    *unpacked = false;
    while (levels < 0 ? offset < dataLength : n < levels) {
        if (n >= kMaxMipmapLevels) {
            return false;
        }
        uint64_t across = width / rule.blockWidth;
        uint64_t down = height / rule.blockHeight;
        across = std::max<uint64_t>(across, 2);
        down = std::max<uint64_t>(down, 2);
        uint64_t size = 0;
        const uint64_t blockBytes = rule.blockWidth * rule.blockHeight * rule.bitsPerPixel / 8;
        if (__builtin_mul_overflow(across, down, &size) || __builtin_mul_overflow(size, blockBytes, &size)) {
            return false;
        }
        const uint64_t remaining = dataLength - offset;
        if (remaining == 0) {
            return false;
        }
        const uint64_t packet = std::min(size, remaining);
        if (packet > static_cast<uint64_t>(INT32_MAX)) return false;
        // Uncompressed rows are uploaded whole: a level cut short would be
        // read past its end. (Its share is sized as at least 2 x 2 pixels;
        // only its own pixels must be there.)
        if (rule.kind == PvrLevelKind::Plain &&
            packet < static_cast<uint64_t>(width) * height * rule.bitsPerPixel / 8) {
            return false;
        }

        if (rule.decode) {
            // Every block of the level must be there before it is decoded.
            uint64_t needed = size;
            if (rule.kind == PvrLevelKind::ETC1) needed = ((width + 3ull) / 4) * ((height + 3ull) / 4) * 8;
            const uint64_t bpp = rule.kind == PvrLevelKind::ETC1 ? 3 : 4;
            uint64_t decodedSize = 0;
            if (packet < needed || !containerDecodedSize(width, height, bpp, &decodedSize)) {
                return false;
            }
            auto* pixels = static_cast<unsigned char*>(std::malloc(decodedSize));
            if (!pixels) return false;
            // From here on the count owns the buffers, so a failure frees them.
            mipmaps[n].address = pixels;
            mipmaps[n].len = static_cast<int>(decodedSize);
            *unpacked = true;
            *count = n + 1;
            bool ok;
            if (rule.kind == PvrLevelKind::ETC1) {
                ok = decodeEtc1Image(payload + offset, pixels, width, height, 3, width * 3) == 0;
            } else {
                ok = decodePvrtc(payload + offset, width, height, pixels, rule.kind == PvrLevelKind::PVRTC2) != 0;
            }
            if (!ok) {
                return false;
            }
        } else {
            mipmaps[n].address = payload + offset;
            mipmaps[n].len = static_cast<int>(packet);
            *count = n + 1;
        }
        ++n;
        offset += packet;
        width = std::max(width >> 1, 1u);
        height = std::max(height >> 1, 1u);
    }
    *count = n;
    return true;
}

// After software decoding the pixel bytes are level 0's buffer and the
// compressed copy goes.
void containerFinishUnpack(unsigned char*& data, int64_t& dataLen, MipmapLevel* mipmaps, int count) {
    std::free(data);
    data = count > 0 ? mipmaps[0].address : nullptr;
    dataLen = count > 0 ? mipmaps[0].len : 0;
}

}  // namespace

bool Image::initWithPVRv2Data(const unsigned char* data, size_t length) {
    if (length < kPvrV2HeaderSize || std::memcmp(data + 44, "PVR!", 4) != 0) return false;
    const uint32_t height = containerRead32(data + 4);
    const uint32_t width = containerRead32(data + 8);
    const uint32_t flags = containerRead32(data + 16);
    const uint32_t dataLength = containerRead32(data + 20);
    _hasPremultipliedAlpha = s_containerPvrV2Premultiplied;

    Configuration* config = Configuration::getInstance();
    if (!config->supportsNPOT() && (!containerIsPowerOfTwo(width) || !containerIsPowerOfTwo(height))) {
        return false;
    }
    if (width == 0 || height == 0 || !imageSizeWithinLimits(width, height, 0)) {
        return false;
    }
    const uint32_t code = flags & 0xFF;
    auto it = containerPvrV2Formats().find(code);
    if (it == containerPvrV2Formats().end()) {
        return false;
    }
    const PixelFormat device = containerToDevicePixelFormat(it->second);
    const PixelFormatInfo* info = findPixelFormatInfo(device);
    if (!info) return false;
    if (code == kPvrV2BGRA8888 && !config->supportsBGRA8888()) {
        return false;
    }

    PvrLevelRule rule{PvrLevelKind::Plain, false, 1, 1, static_cast<uint32_t>(info->bpp)};
    if (code == kPvrV2PVRTC2) {
        rule = {PvrLevelKind::PVRTC2, !config->supportsPVRTC(), 8, 4, 2};
    } else if (code == kPvrV2PVRTC4) {
        rule = {PvrLevelKind::PVRTC4, !config->supportsPVRTC(), 4, 4, 4};
    }

    const size_t payloadSize = length - kPvrV2HeaderSize;
    if (dataLength > payloadSize) {
        return false;
    }
    _renderFormat = device;
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _dataLen = static_cast<int64_t>(payloadSize);
    _data = static_cast<unsigned char*>(std::malloc(std::max<size_t>(payloadSize, 1)));
    if (!_data) return false;
    std::memcpy(_data, data + kPvrV2HeaderSize, payloadSize);

    // Until the levels are cut the pixel bytes are the compressed copy; a
    // failure part-way must free exactly what was made, which releaseData
    // does from the level count and the unpacked flag.
    unsigned char* payload = _data;
    bool unpacked = false;
    const bool ok =
        containerCutPvrLevels(payload, dataLength, width, height, -1, rule, _mipmaps, &_numberOfMipmaps, &unpacked);
    if (unpacked) {
        _unpack = true;
        containerFinishUnpack(_data, _dataLen, _mipmaps, _numberOfMipmaps);
    }
    return ok;
}

bool Image::initWithPVRv3Data(const unsigned char* data, size_t length) {
    if (length < kPvrV3HeaderSize || std::memcmp(data, "PVR\x03", 4) != 0) return false;
    const uint32_t flags = containerRead32(data + 4);
    const uint64_t code = containerRead64(data + 8);
    const uint32_t height = containerRead32(data + 24);
    const uint32_t width = containerRead32(data + 28);
    const uint32_t levels = containerRead32(data + 44);
    const uint32_t metadataLength = containerRead32(data + 48);

    Configuration* config = Configuration::getInstance();
    auto it = containerPvrV3Formats().find(code);
    if (it == containerPvrV3Formats().end()) {
        return false;
    }
    if (code == kPvrV3BGRA8888 && !config->supportsBGRA8888()) {
        return false;
    }
    const PixelFormat device = containerToDevicePixelFormat(it->second);
    const PixelFormatInfo* info = findPixelFormatInfo(device);
    if (!info) return false;
    if (width == 0 || height == 0 || !imageSizeWithinLimits(width, height, 0)) {
        return false;
    }
    if (levels > static_cast<uint32_t>(kMaxMipmapLevels)) {
        return false;
    }
    if (metadataLength > length - kPvrV3HeaderSize) {
        return false;
    }
    _hasPremultipliedAlpha = (flags & 2) != 0;

    PvrLevelRule rule{PvrLevelKind::Plain, false, 1, 1, static_cast<uint32_t>(info->bpp)};
    if (code == kPvrV3PVRTC2RGB || code == kPvrV3PVRTC2RGBA) {
        rule = {PvrLevelKind::PVRTC2, !config->supportsPVRTC(), 8, 4, 2};
    } else if (code == kPvrV3PVRTC4RGB || code == kPvrV3PVRTC4RGBA) {
        rule = {PvrLevelKind::PVRTC4, !config->supportsPVRTC(), 4, 4, 4};
    } else if (code == kPvrV3ETC1) {
        rule = {PvrLevelKind::ETC1, true, 4, 4, 4};
    }

    const size_t payloadSize = length - kPvrV3HeaderSize - metadataLength;
    _renderFormat = device;
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _dataLen = static_cast<int64_t>(payloadSize);
    _data = static_cast<unsigned char*>(std::malloc(std::max<size_t>(payloadSize, 1)));
    if (!_data) return false;
    std::memcpy(_data, data + kPvrV3HeaderSize + metadataLength, payloadSize);

    unsigned char* payload = _data;
    bool unpacked = false;
    const bool ok = containerCutPvrLevels(payload, payloadSize, width, height, static_cast<int>(levels), rule, _mipmaps,
                                          &_numberOfMipmaps, &unpacked);
    if (unpacked) {
        _unpack = true;
        containerFinishUnpack(_data, _dataLen, _mipmaps, _numberOfMipmaps);
    }
    return ok;
}

bool Image::initWithETCData(const unsigned char* data, size_t length) {
    if (length < kPkmHeaderSize || !isValidPkmHeader(data)) return false;
    const uint32_t width = getPkmWidth(data);
    const uint32_t height = getPkmHeight(data);
    if (width == 0 || height == 0 || !imageSizeWithinLimits(width, height, 3)) return false;
    if (length - kPkmHeaderSize < getPkmDataSize(data)) {
        return false;
    }
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _renderFormat = PixelFormat::RGB888;
    _dataLen = static_cast<int64_t>(width) * height * 3;
    _data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(_dataLen)));
    if (!_data) return false;
    if (decodeEtc1Image(data + kPkmHeaderSize, _data, width, height, 3, width * 3) != 0) {
        std::free(_data);
        _data = nullptr;
        _dataLen = 0;
        return false;
    }
    return true;
}

namespace {

// The levels of a block-compressed container decoded one after another into
// one RGBA8888 buffer. `blocksAt(level)` gives each level's blocks (null for
// data that cannot be decoded, which stays zero-filled).
struct ContainerLevelPlan {
    uint32_t width[kMaxMipmapLevels];
    uint32_t height[kMaxMipmapLevels];
    uint64_t offset[kMaxMipmapLevels];   // into the decoded buffer
    uint64_t decoded[kMaxMipmapLevels];  // bytes
    uint64_t blocks[kMaxMipmapLevels];   // compressed bytes
    int count = 0;
    uint64_t total = 0;
};

bool containerPlanLevel(ContainerLevelPlan& plan, uint32_t width, uint32_t height, size_t blockSize) {
    const int i = plan.count;
    uint64_t decoded = 0;
    if (!containerDecodedSize(width, height, 4, &decoded)) return false;
    plan.width[i] = width;
    plan.height[i] = height;
    plan.offset[i] = plan.total;
    plan.decoded[i] = decoded;
    plan.blocks[i] = ((width + 3ull) / 4) * ((height + 3ull) / 4) * blockSize;
    plan.total += decoded;
    plan.count = i + 1;
    return plan.total <= kMaxImageBytes;
}

}  // namespace

bool Image::initWithS3TCData(const unsigned char* data, size_t length) {
    if (length < kDdsHeaderSize || std::memcmp(data, "DDS ", 4) != 0) return false;
    uint32_t height = containerRead32(data + 12);
    uint32_t width = containerRead32(data + 16);
    uint32_t levels = containerRead32(data + 28);
    if (levels == 0) levels = 1;
    if (levels > static_cast<uint32_t>(kMaxMipmapLevels)) {
        return false;
    }
    // A side of 0 describes no pixels; the levels would still be sized from
    // a side of 1 and the texture from 0.
    if (width == 0 || height == 0 || !imageSizeWithinLimits(width, height, 0)) {
        return false;
    }
    const unsigned char* fourCC = data + 84;
    int variant = 0;
    if (std::memcmp(fourCC, "DXT1", 4) == 0) variant = 1;
    if (std::memcmp(fourCC, "DXT3", 4) == 0) variant = 3;
    if (std::memcmp(fourCC, "DXT5", 4) == 0) variant = 5;
    // Without blocks to decode, nothing in the file bounds the pixels.
    if (variant == 0) {
        return false;
    }
    const size_t blockSize = variant == 1 ? 8 : 16;

    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    ContainerLevelPlan plan;
    for (uint32_t i = 0; i < levels && (width || height); ++i) {
        if (!containerPlanLevel(plan, std::max(width, 1u), std::max(height, 1u), blockSize)) return false;
        width >>= 1;
        height >>= 1;
    }
    uint64_t compressed = 0;
    for (int i = 0; i < plan.count; ++i) compressed += plan.blocks[i];
    if (compressed > length - kDdsHeaderSize) {
        return false;
    }
    // S3TC is never sampled on this platform: every level is decoded.
    _renderFormat = PixelFormat::RGBA8888;
    _dataLen = static_cast<int64_t>(plan.total);
    _data = static_cast<unsigned char*>(std::calloc(std::max<uint64_t>(plan.total, 1), 1));
    if (!_data) return false;
    const unsigned char* blocks = data + kDdsHeaderSize;
    for (int i = 0; i < plan.count; ++i) {
        unsigned char* out = _data + plan.offset[i];
        decodeS3tc(blocks, out, plan.width[i], plan.height[i], static_cast<S3tcVariant>(variant));
        blocks += plan.blocks[i];
        _mipmaps[i].address = out;
        _mipmaps[i].len = static_cast<int>(plan.decoded[i]);
    }
    _numberOfMipmaps = plan.count;
    return true;
}

bool Image::initWithATITCData(const unsigned char* data, size_t length) {
    if (length < kKtxHeaderSize) return false;
    const uint32_t internalFormat = containerRead32(data + 28);
    uint32_t width = containerRead32(data + 36);
    uint32_t height = containerRead32(data + 40);
    const uint32_t levels = containerRead32(data + 56);
    const uint32_t keyValueBytes = containerRead32(data + 60);
    if (levels > static_cast<uint32_t>(kMaxMipmapLevels)) {
        return false;
    }
    if (!imageSizeWithinLimits(width, height, 0)) {
        return false;
    }
    // Level data starts after the key/value data and the first level's size.
    const uint64_t start = kKtxHeaderSize + static_cast<uint64_t>(keyValueBytes) + 4;
    if (levels > 0 && start > length) {
        return false;
    }
    size_t blockSize = 0;
    PixelFormat gpuFormat = PixelFormat::NONE;
    AtitcVariant variant = AtitcVariant::ATC_RGB;
    switch (internalFormat) {
        case 0x8C92:
            blockSize = 8;
            gpuFormat = PixelFormat::ATC_RGB;
            variant = AtitcVariant::ATC_RGB;
            break;
        case 0x8C93:
            blockSize = 16;
            gpuFormat = PixelFormat::ATC_EXPLICIT_ALPHA;
            variant = AtitcVariant::ATC_EXPLICIT_ALPHA;
            break;
        case 0x87EE:
            blockSize = 16;
            gpuFormat = PixelFormat::ATC_INTERPOLATED_ALPHA;
            variant = AtitcVariant::ATC_INTERPOLATED_ALPHA;
            break;
        default:
            break;
    }
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    if (levels == 0) return true;  // no levels: the render format stays NONE
    // Without blocks to decode, nothing in the file bounds the pixels.
    if (blockSize == 0) {
        _width = _height = 0;
        return false;
    }

    // Each level's blocks, with the 4-byte size in front of every level after
    // the first, must lie inside the file.
    uint64_t blockOffset[kMaxMipmapLevels];
    uint64_t blockLength[kMaxMipmapLevels];
    uint64_t offset = start;
    ContainerLevelPlan plan;
    for (uint32_t i = 0; i < levels; ++i) {
        if (!containerPlanLevel(plan, std::max(width, 1u), std::max(height, 1u), blockSize)) return false;
        blockOffset[i] = offset;
        blockLength[i] = plan.blocks[i];
        offset += blockLength[i] + 4;
        if (blockOffset[i] + blockLength[i] > length) {
            return false;
        }
        width = std::max(width >> 1, 1u);
        height = std::max(height >> 1, 1u);
    }

    if (Configuration::getInstance()->supportsATITC() && gpuFormat != PixelFormat::NONE) {
        const size_t copied = length - static_cast<size_t>(start);
        _dataLen = static_cast<int64_t>(copied);
        _data = static_cast<unsigned char*>(std::malloc(std::max<size_t>(copied, 1)));
        if (!_data) return false;
        std::memcpy(_data, data + start, copied);
        for (uint32_t i = 0; i < levels; ++i) {
            _mipmaps[i].address = _data + (blockOffset[i] - start);
            _mipmaps[i].len = static_cast<int>(blockLength[i]);
        }
        _numberOfMipmaps = static_cast<int>(levels);
        _renderFormat = gpuFormat;
        return true;
    }

    _renderFormat = PixelFormat::RGBA8888;
    _dataLen = static_cast<int64_t>(plan.total);
    _data = static_cast<unsigned char*>(std::calloc(std::max<uint64_t>(plan.total, 1), 1));
    if (!_data) return false;
    for (int i = 0; i < plan.count; ++i) {
        unsigned char* out = _data + plan.offset[i];
        decodeAtitc(data + blockOffset[i], out, plan.width[i], plan.height[i], variant);
        _mipmaps[i].address = out;
        _mipmaps[i].len = static_cast<int>(plan.decoded[i]);
    }
    _numberOfMipmaps = plan.count;
    return true;
}

}  // namespace cairn
