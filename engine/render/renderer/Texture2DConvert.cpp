// Repacking of pixel data between the uncompressed layouts. Each conversion
// is one allocation and one branch-free pass; the per-layout readers and
// writers are inlined into a loop per (source, target) pair.
#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "image/Image.h"
#include "renderer/Texture2D.h"

namespace cairn {

namespace texture2d_convert {

// The step between every reader and writer. Each channel holds 0 to 255 in an unsigned int, so the
// packing shifts and the weighted luminance sum have headroom and stay unsigned.
struct Rgba {
    unsigned r, g, b, a;
};

// Integer luminance, rounded.
inline unsigned luminance(const Rgba& c) { return (299u * c.r + 587u * c.g + 114u * c.b + 500u) / 1000u; }

// A reader gives the byte stride of its layout and expands the pixel at p. It reads kBytes bytes
// from p, so the caller must make sure a whole pixel is left.
struct FromRGBA8888 {
    static constexpr int kBytes = 4;
    static Rgba read(const unsigned char* p) { return {p[0], p[1], p[2], p[3]}; }
};
// Alpha is filled in as 255, so a target with an alpha channel comes out opaque.
struct FromRGB888 {
    static constexpr int kBytes = 3;
    static Rgba read(const unsigned char* p) { return {p[0], p[1], p[2], 255u}; }
};
// Grey goes into all three channels. Luminance maps equal channels back to the same value, so I8
// to AI88 keeps the intensity exactly.
struct FromI8 {
    static constexpr int kBytes = 1;
    static Rgba read(const unsigned char* p) { return {p[0], p[0], p[0], 255u}; }
};
// Byte 0 is intensity and byte 1 is alpha, the same order ToAI88 writes.
struct FromAI88 {
    static constexpr int kBytes = 2;
    static Rgba read(const unsigned char* p) { return {p[0], p[0], p[0], p[1]}; }
};

// Stores the word in the machine's own byte order, which is how OpenGL reads packed 16-bit pixel
// types. Writing the bytes by hand in a fixed order would scramble the channels on machines of the
// other order.
inline void put16(unsigned char* out, unsigned value) {
    const uint16_t word = static_cast<uint16_t>(value);
    std::memcpy(out, &word, 2);
}

// A writer mirrors a reader: kBytes is the stride in the output, and write fills exactly that many
// bytes. The narrowing casts lose nothing because the readers produce values up to 255.
struct ToRGBA8888 {
    static constexpr int kBytes = 4;
    static void write(unsigned char* o, const Rgba& c) {
        o[0] = static_cast<unsigned char>(c.r);
        o[1] = static_cast<unsigned char>(c.g);
        o[2] = static_cast<unsigned char>(c.b);
        o[3] = static_cast<unsigned char>(c.a);
    }
};
// Alpha is dropped, not multiplied in, so a fully transparent pixel keeps its stored colour.
struct ToRGB888 {
    static constexpr int kBytes = 3;
    static void write(unsigned char* o, const Rgba& c) {
        o[0] = static_cast<unsigned char>(c.r);
        o[1] = static_cast<unsigned char>(c.g);
        o[2] = static_cast<unsigned char>(c.b);
    }
};
struct ToRGB565 {
    static constexpr int kBytes = 2;
    static void write(unsigned char* o, const Rgba& c) {
        // Low bits are cut off, not rounded. For r=255, g=128, b=64 the parts are 0xF800, 0x0400
        // and 0x0008, giving 0xFC08.
        put16(o, ((c.r & 0xF8u) << 8) | ((c.g & 0xFCu) << 3) | (c.b >> 3));
    }
};
// Takes the mask from the source's own alpha and ignores colour, so it is paired with the readers
// that load a real alpha byte.
struct ToA8 {
    static constexpr int kBytes = 1;
    static void write(unsigned char* o, const Rgba& c) { o[0] = static_cast<unsigned char>(c.a); }
};
// RGB888 has no alpha to keep, so its luminance becomes the mask.
struct ToA8FromLuminance {
    static constexpr int kBytes = 1;
    static void write(unsigned char* o, const Rgba& c) { o[0] = static_cast<unsigned char>(luminance(c)); }
};
// The weights add up to 1000, so the result cannot pass 255 and grey stays as it was. Pure red 255
// gives (76245 + 500) / 1000 = 76.
struct ToI8 {
    static constexpr int kBytes = 1;
    static void write(unsigned char* o, const Rgba& c) { o[0] = static_cast<unsigned char>(luminance(c)); }
};
struct ToAI88 {
    static constexpr int kBytes = 2;
    static void write(unsigned char* o, const Rgba& c) {
        o[0] = static_cast<unsigned char>(luminance(c));
        o[1] = static_cast<unsigned char>(c.a);
    }
};
struct ToRGBA4444 {
    static constexpr int kBytes = 2;
    static void write(unsigned char* o, const Rgba& c) {
        // Keeps the top four bits of each channel, red highest and alpha lowest. For 255, 128, 64,
        // 255 the word is 0xF84F.
        put16(o, ((c.r & 0xF0u) << 8) | ((c.g & 0xF0u) << 4) | (c.b & 0xF0u) | (c.a >> 4));
    }
};
struct ToRGB5A1 {
    static constexpr int kBytes = 2;
    static void write(unsigned char* o, const Rgba& c) {
        // Alpha shrinks to one bit: 128 and above become 1, 127 and below become 0. For 255, 128,
        // 64, 255 the word is 0xFC11.
        put16(o, ((c.r & 0xF8u) << 8) | ((c.g & 0xF8u) << 3) | ((c.b & 0xF8u) >> 2) | (c.a >> 7));
    }
};

// Only whole source pixels are converted; a trailing partial pixel is
// dropped and the output is sized for the whole ones.
template <typename From, typename To>
bool repack(const unsigned char* data, ssize_t dataLen, unsigned char** outData, ssize_t* outDataLen) {
    // Ten bytes of RGB888 make 3 pixels, so RGBA8888 output is 12 bytes. A zero or negative length
    // counts as no pixels.
    const ssize_t pixels = dataLen > 0 ? dataLen / From::kBytes : 0;
    const ssize_t outLen = pixels * To::kBytes;
    // Checked before allocating. On this and the next failure the out parameters are left
    // untouched, which lets run() fill them through keep().
    if (static_cast<uint64_t>(outLen) > kMaxImageBytes) {
        log("Texture2D: converting %ld bytes of pixels would take %ld bytes, more than the %llu an image may",
            static_cast<long>(dataLen), static_cast<long>(outLen), static_cast<unsigned long long>(kMaxImageBytes));
        return false;
    }
    // malloc(0) may return null, which would look like a failed allocation, so at least one byte
    // is requested. Empty input therefore succeeds with a block the caller still has to free.
    auto* out = static_cast<unsigned char*>(std::malloc(outLen > 0 ? static_cast<size_t>(outLen) : 1));
    if (!out) {
        log("Texture2D: cannot allocate %ld bytes to convert pixel data", static_cast<long>(outLen));
        return false;
    }
    const unsigned char* src = data;
    unsigned char* dst = out;
    // Source and target advance by their own strides. They are separate buffers, so a wider target
    // cannot overwrite pixels that are still to be read.
    for (ssize_t i = 0; i < pixels; ++i, src += From::kBytes, dst += To::kBytes) To::write(dst, From::read(src));
    *outData = out;
    *outDataLen = outLen;
    return true;
}

// Hands the input back as the output without copying. The const_cast only fits the out parameter's
// type; the caller must compare *outData with its own pointer before freeing, and must not free it
// when they match.
inline PixelFormat keep(const unsigned char* data, ssize_t dataLen, PixelFormat origin, unsigned char** outData,
                        ssize_t* outDataLen) {
    *outData = const_cast<unsigned char*>(data);
    *outDataLen = dataLen;
    return origin;
}

template <typename From, typename To>
PixelFormat run(const unsigned char* data, ssize_t dataLen, PixelFormat origin, PixelFormat target,
                unsigned char** outData, ssize_t* outDataLen) {
    // A failed conversion falls back to the unconverted input and reports the origin format, so
    // the returned format still describes the bytes in *outData.
    if (!repack<From, To>(data, dataLen, outData, outDataLen)) return keep(data, dataLen, origin, outData, outDataLen);
    return target;
}

}  // namespace texture2d_convert

// The caller must go on with the returned format, not the requested one, since the two differ when
// no conversion took place.
PixelFormat Texture2D::convertRGBA8888ToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat format,
                                               unsigned char** outData, ssize_t* outDataLen) {
    using namespace texture2d_convert;
    constexpr PixelFormat o = PixelFormat::RGBA8888;
    switch (format) {
        case PixelFormat::RGB888:
            return run<FromRGBA8888, ToRGB888>(data, dataLen, o, format, outData, outDataLen);
        case PixelFormat::RGB565:
            return run<FromRGBA8888, ToRGB565>(data, dataLen, o, format, outData, outDataLen);
        case PixelFormat::A8:
            return run<FromRGBA8888, ToA8>(data, dataLen, o, format, outData, outDataLen);
        case PixelFormat::I8:
            return run<FromRGBA8888, ToI8>(data, dataLen, o, format, outData, outDataLen);
        case PixelFormat::AI88:
            return run<FromRGBA8888, ToAI88>(data, dataLen, o, format, outData, outDataLen);
        case PixelFormat::RGBA4444:
            return run<FromRGBA8888, ToRGBA4444>(data, dataLen, o, format, outData, outDataLen);
        case PixelFormat::RGB5A1:
            return run<FromRGBA8888, ToRGB5A1>(data, dataLen, o, format, outData, outDataLen);
        // RGBA8888 itself and any format without a writer here come back as the untouched input.
        default:
            return keep(data, dataLen, o, outData, outDataLen);
    }
}

PixelFormat Texture2D::convertRGB888ToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat format,
                                             unsigned char** outData, ssize_t* outDataLen) {
    using namespace texture2d_convert;
    constexpr PixelFormat o = PixelFormat::RGB888;
    switch (format) {
        case PixelFormat::RGBA8888:
            return run<FromRGB888, ToRGBA8888>(data, dataLen, o, format, outData, outDataLen);
        case PixelFormat::RGB565:
            return run<FromRGB888, ToRGB565>(data, dataLen, o, format, outData, outDataLen);
        // FromRGB888 sets alpha to 255, so plain ToA8 would give a solid mask; luminance gives one
        // with the picture's shape.
        case PixelFormat::A8:
            return run<FromRGB888, ToA8FromLuminance>(data, dataLen, o, format, outData, outDataLen);
        case PixelFormat::I8:
            return run<FromRGB888, ToI8>(data, dataLen, o, format, outData, outDataLen);
        case PixelFormat::AI88:
            return run<FromRGB888, ToAI88>(data, dataLen, o, format, outData, outDataLen);
        case PixelFormat::RGBA4444:
            return run<FromRGB888, ToRGBA4444>(data, dataLen, o, format, outData, outDataLen);
        case PixelFormat::RGB5A1:
            return run<FromRGB888, ToRGB5A1>(data, dataLen, o, format, outData, outDataLen);
        default:
            return keep(data, dataLen, o, outData, outDataLen);
    }
}

PixelFormat Texture2D::convertI8ToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat format,
                                         unsigned char** outData, ssize_t* outDataLen) {
    using namespace texture2d_convert;
    constexpr PixelFormat o = PixelFormat::I8;
    switch (format) {
        case PixelFormat::RGBA8888:
            return run<FromI8, ToRGBA8888>(data, dataLen, o, format, outData, outDataLen);
        case PixelFormat::RGB888:
            return run<FromI8, ToRGB888>(data, dataLen, o, format, outData, outDataLen);
        case PixelFormat::RGB565:
            return run<FromI8, ToRGB565>(data, dataLen, o, format, outData, outDataLen);
        case PixelFormat::AI88:
            return run<FromI8, ToAI88>(data, dataLen, o, format, outData, outDataLen);
        case PixelFormat::RGBA4444:
            return run<FromI8, ToRGBA4444>(data, dataLen, o, format, outData, outDataLen);
        case PixelFormat::RGB5A1:
            return run<FromI8, ToRGB5A1>(data, dataLen, o, format, outData, outDataLen);
        // A8 has no case above, so I8 data asked to become A8 stays I8 and is reported as such.
        default:
            return keep(data, dataLen, o, outData, outDataLen);
    }
}

PixelFormat Texture2D::convertAI88ToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat format,
                                           unsigned char** outData, ssize_t* outDataLen) {
    using namespace texture2d_convert;
    constexpr PixelFormat o = PixelFormat::AI88;
    switch (format) {
        case PixelFormat::RGBA8888:
            return run<FromAI88, ToRGBA8888>(data, dataLen, o, format, outData, outDataLen);
        case PixelFormat::RGB888:
            return run<FromAI88, ToRGB888>(data, dataLen, o, format, outData, outDataLen);
        case PixelFormat::RGB565:
            return run<FromAI88, ToRGB565>(data, dataLen, o, format, outData, outDataLen);
        case PixelFormat::A8:
            return run<FromAI88, ToA8>(data, dataLen, o, format, outData, outDataLen);
        // All three channels hold the intensity, so luminance returns it unchanged and only the
        // alpha byte is lost.
        case PixelFormat::I8:
            return run<FromAI88, ToI8>(data, dataLen, o, format, outData, outDataLen);
        case PixelFormat::RGBA4444:
            return run<FromAI88, ToRGBA4444>(data, dataLen, o, format, outData, outDataLen);
        case PixelFormat::RGB5A1:
            return run<FromAI88, ToRGB5A1>(data, dataLen, o, format, outData, outDataLen);
        default:
            return keep(data, dataLen, o, outData, outDataLen);
    }
}

PixelFormat Texture2D::convertDataToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat originFormat,
                                           PixelFormat format, unsigned char** outData, ssize_t* outDataLen) {
    // AUTO means no particular target, so it is treated like a request for the format the data
    // already has.
    if (format == originFormat || format == PixelFormat::AUTO)
        return texture2d_convert::keep(data, dataLen, originFormat, outData, outDataLen);
    switch (originFormat) {
        case PixelFormat::RGBA8888:
            return convertRGBA8888ToFormat(data, dataLen, format, outData, outDataLen);
        case PixelFormat::RGB888:
            return convertRGB888ToFormat(data, dataLen, format, outData, outDataLen);
        case PixelFormat::I8:
            return convertI8ToFormat(data, dataLen, format, outData, outDataLen);
        case PixelFormat::AI88:
            return convertAI88ToFormat(data, dataLen, format, outData, outDataLen);
        // Origins without a reader, such as the packed 16-bit layouts, pass through unconverted.
        default:
            return texture2d_convert::keep(data, dataLen, originFormat, outData, outDataLen);
    }
}

}  // namespace cairn
