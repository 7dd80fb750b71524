/*
 * Keeps one constant map from pixel format to GL upload parameters, bits per pixel and alpha flag,
 * and answers lookups in it. Both public functions go through the same function-local static, so
 * callers share one table and get references or pointers into it, not copies.
 */
#include "image/PixelFormat.h"

namespace cairn {

namespace {

constexpr uint32_t kPixelFormatCompressed = 0xFFFFFFFFu;

// Built on first use (decoders may run before main's static initialisers
// have reached this file) and never changed afterwards.
const PixelFormatInfoMap& pixelFormatTable() {
    // Each row follows the field order of PixelFormatInfo: internalFormat, format, type, bpp,
    // compressed, alpha.
    static const PixelFormatInfoMap table = {
        {PixelFormat::BGRA8888, {0x80E1, 0x80E1, 0x1401, 32, false, true}},
        {PixelFormat::RGBA8888, {0x1908, 0x1908, 0x1401, 32, false, true}},
        {PixelFormat::RGBA4444, {0x1908, 0x1908, 0x8033, 16, false, true}},
        {PixelFormat::RGB5A1, {0x1908, 0x1908, 0x8034, 16, false, true}},
        {PixelFormat::RGB565, {0x1907, 0x1907, 0x8363, 16, false, false}},
        {PixelFormat::RGB888, {0x1907, 0x1907, 0x1401, 24, false, false}},
        // Recorded without alpha on purpose: A8 textures are masks.
        {PixelFormat::A8, {0x1906, 0x1906, 0x1401, 8, false, false}},
        {PixelFormat::I8, {0x1909, 0x1909, 0x1401, 8, false, false}},
        {PixelFormat::AI88, {0x190A, 0x190A, 0x1401, 16, false, true}},
        {PixelFormat::PVRTC2, {0x8C01, kPixelFormatCompressed, kPixelFormatCompressed, 2, true, false}},
        {PixelFormat::PVRTC2A, {0x8C03, kPixelFormatCompressed, kPixelFormatCompressed, 2, true, true}},
        {PixelFormat::PVRTC4, {0x8C00, kPixelFormatCompressed, kPixelFormatCompressed, 4, true, false}},
        {PixelFormat::PVRTC4A, {0x8C02, kPixelFormatCompressed, kPixelFormatCompressed, 4, true, true}},
    };
    return table;
}

}  // namespace

const PixelFormatInfoMap& pixelFormatInfoMap() { return pixelFormatTable(); }

const PixelFormatInfo* findPixelFormatInfo(PixelFormat format) {
    const PixelFormatInfoMap& table = pixelFormatTable();
    auto it = table.find(format);
    // A format without a row, such as ETC or AUTO, gives null, so the caller must test the result
    // before reading it.
    return it == table.end() ? nullptr : &it->second;
}

}  // namespace cairn
