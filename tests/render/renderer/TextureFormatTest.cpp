// Pixel-format conversions byte for byte, the cases that leave the data
// alone, and the format queries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "renderer/Texture2D.h"

using namespace cairn;
using PF = Texture2D::PixelFormat;

namespace {

// Lays out 16-bit pixels as bytes in the machine's own order. Copying with memcpy lets the
// expected values be written as words such as 0xF800 and compared with a byte buffer, without
// assuming an endianness.
std::vector<unsigned char> formatTestWords(std::initializer_list<uint16_t> words) {
    std::vector<unsigned char> bytes(words.size() * 2);
    size_t i = 0;
    for (uint16_t w : words) {
        std::memcpy(&bytes[i], &w, 2);
        i += 2;
    }
    return bytes;
}

// One row of the conversion table: the input bytes and the exact bytes expected after converting
// them. The name labels a failing row through SCOPED_TRACE.
struct ConversionCase {
    const char* name;
    PF from;
    PF to;
    std::vector<unsigned char> input;
    std::vector<unsigned char> expected;
};

// Two pixels per source where that shows the channel order; red, green and
// blue of RGBA8888 are also the reference luminances 76, 150 and 29.
std::vector<ConversionCase> formatTestCases() {
    // Red, green, blue and white with four different alphas, so that a swapped channel or a lost
    // alpha shows. Cut to four bits the alphas 255, 128, 0, 17 give F, 8, 0, 1; cut to one bit
    // they give 1, 1, 0, 0.
    const std::vector<unsigned char> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 255, 255, 255, 17};
    // No channel repeats, and the luminances need real weighting: 0.299 * 10 + 0.587 * 20 + 0.114
    // * 30 = 18.15, stored as 18, and 48.15 for the second pixel, stored as 48.
    const std::vector<unsigned char> rgb = {10, 20, 30, 40, 50, 60};
    // 0x80 has just its top bit set, so each channel keeps a single leading 1: 10000 100000 10000
    // is 0x8410 in RGB565, and 10000 10000 10000 1 is 0x8421 in RGB5A1 with opaque alpha.
    const std::vector<unsigned char> i8 = {0xFF, 0x80};
    // Two pixels as intensity then alpha: (0xFF, 0x00) and (0x80, 0xC0). The bright pixel is
    // transparent, so mixing up the two bytes changes every result that keeps either of them.
    const std::vector<unsigned char> ai = {0xFF, 0x00, 0x80, 0xC0};
    return {
        {"RGBA8888 to RGB888", PF::RGBA8888, PF::RGB888, rgba, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}},
        {"RGBA8888 to RGB565", PF::RGBA8888, PF::RGB565, rgba, formatTestWords({0xF800, 0x07E0, 0x001F, 0xFFFF})},
        {"RGBA8888 to A8", PF::RGBA8888, PF::A8, rgba, {255, 128, 0, 17}},
        {"RGBA8888 to I8", PF::RGBA8888, PF::I8, rgba, {76, 150, 29, 255}},
        {"RGBA8888 to AI88", PF::RGBA8888, PF::AI88, rgba, {76, 255, 150, 128, 29, 0, 255, 17}},
        {"RGBA8888 to RGBA4444", PF::RGBA8888, PF::RGBA4444, rgba, formatTestWords({0xF00F, 0x0F08, 0x00F0, 0xFFF1})},
        {"RGBA8888 to RGB5A1", PF::RGBA8888, PF::RGB5A1, rgba, formatTestWords({0xF801, 0x07C1, 0x003E, 0xFFFE})},
        {"RGB888 to RGBA8888", PF::RGB888, PF::RGBA8888, rgb, {10, 20, 30, 255, 40, 50, 60, 255}},
        // Top bits by hand: (10, 20, 30) -> 00001 000101 00011, (40, 50, 60) -> 00101 001100 00111.
        {"RGB888 to RGB565", PF::RGB888, PF::RGB565, rgb, formatTestWords({0x08A3, 0x2987})},
        {"RGB888 to A8 (luminance)", PF::RGB888, PF::A8, rgb, {18, 48}},
        {"RGB888 to I8", PF::RGB888, PF::I8, rgb, {18, 48}},
        {"RGB888 to AI88", PF::RGB888, PF::AI88, rgb, {18, 255, 48, 255}},
        {"RGB888 to RGBA4444", PF::RGB888, PF::RGBA4444, rgb, formatTestWords({0x011F, 0x233F})},
        // 00001 00010 00011 1 and 00101 00110 00111 1.
        {"RGB888 to RGB5A1", PF::RGB888, PF::RGB5A1, rgb, formatTestWords({0x0887, 0x298F})},
        {"I8 to RGBA8888", PF::I8, PF::RGBA8888, i8, {0xFF, 0xFF, 0xFF, 255, 0x80, 0x80, 0x80, 255}},
        {"I8 to RGB888", PF::I8, PF::RGB888, i8, {0xFF, 0xFF, 0xFF, 0x80, 0x80, 0x80}},
        {"I8 to RGB565", PF::I8, PF::RGB565, i8, formatTestWords({0xFFFF, 0x8410})},
        {"I8 to AI88", PF::I8, PF::AI88, i8, {0xFF, 255, 0x80, 255}},
        {"I8 to RGBA4444", PF::I8, PF::RGBA4444, i8, formatTestWords({0xFFFF, 0x888F})},
        {"I8 to RGB5A1", PF::I8, PF::RGB5A1, i8, formatTestWords({0xFFFF, 0x8421})},
        {"AI88 to RGBA8888", PF::AI88, PF::RGBA8888, ai, {0xFF, 0xFF, 0xFF, 0x00, 0x80, 0x80, 0x80, 0xC0}},
        {"AI88 to RGB888", PF::AI88, PF::RGB888, ai, {0xFF, 0xFF, 0xFF, 0x80, 0x80, 0x80}},
        {"AI88 to RGB565", PF::AI88, PF::RGB565, ai, formatTestWords({0xFFFF, 0x8410})},
        {"AI88 to A8", PF::AI88, PF::A8, ai, {0x00, 0xC0}},
        {"AI88 to I8", PF::AI88, PF::I8, ai, {0xFF, 0x80}},
        {"AI88 to RGBA4444", PF::AI88, PF::RGBA4444, ai, formatTestWords({0xFFF0, 0x888C})},
        {"AI88 to RGB5A1", PF::AI88, PF::RGB5A1, ai, formatTestWords({0xFFFE, 0x8421})},
    };
}

}  // namespace

// A real conversion returns the target format and hands over a new buffer, which the caller must
// free.
TEST(TexturePixelFormat, ConversionsProduceTheExactBytes) {
    for (const ConversionCase& c : formatTestCases()) {
        SCOPED_TRACE(c.name);
        unsigned char* out = nullptr;
        // Starts at a length no conversion can produce, so a converter that forgets to set it is
        // noticed.
        ssize_t outLen = -1;
        const PF result = Texture2D::convertDataToFormat(c.input.data(), static_cast<ssize_t>(c.input.size()), c.from,
                                                         c.to, &out, &outLen);
        EXPECT_EQ(result, c.to);
        ASSERT_NE(out, nullptr);
        // Fatal on purpose: the buffer is freed below, and freeing the vector's own storage would
        // corrupt the heap.
        ASSERT_NE(out, c.input.data());
        EXPECT_EQ(std::vector<unsigned char>(out, out + outLen), c.expected);
        std::free(out);
    }
}

// When no conversion happens, the function returns the source format, and the output pointer is
// the input itself with its length unchanged. Nothing was allocated, so this loop must not free
// it; a caller has to compare the pointers, or the formats, before it frees.
TEST(TexturePixelFormat, WhatCannotBeConvertedComesBackUntouched) {
    const std::vector<unsigned char> data = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        PF from;
        PF to;
    };
    // Same format, AUTO, a pair without a converter, and sources that have none.
    const Case cases[] = {
        {PF::RGBA8888, PF::RGBA8888}, {PF::RGB888, PF::AUTO},     {PF::I8, PF::A8},
        {PF::RGBA8888, PF::BGRA8888}, {PF::RGBA8888, PF::PVRTC4}, {PF::RGB565, PF::RGBA8888},
        {PF::RGBA4444, PF::RGB888},   {PF::RGB5A1, PF::RGBA8888}, {PF::A8, PF::RGBA8888},
        {PF::BGRA8888, PF::RGBA8888}, {PF::PVRTC2, PF::RGBA8888}, {PF::NONE, PF::RGBA8888},
    };
    for (const Case& c : cases) {
        // Puts both enum values into one number, the source format in the hundreds.
        SCOPED_TRACE(static_cast<int>(c.from) * 100 + static_cast<int>(c.to));
        unsigned char* out = nullptr;
        ssize_t outLen = 0;
        EXPECT_EQ(Texture2D::convertDataToFormat(data.data(), 8, c.from, c.to, &out, &outLen), c.from);
        EXPECT_EQ(out, data.data());
        EXPECT_EQ(outLen, 8);
    }
}

TEST(TexturePixelFormat, OnlyWholeSourcePixelsAreConverted) {
    const unsigned char rgb[] = {10, 20, 30, 40, 50, 60, 70};
    unsigned char* out = nullptr;
    ssize_t outLen = 0;
    // 7 bytes hold 7 / 3 = 2 whole RGB888 pixels, so 8 bytes come out and the trailing 70 is
    // dropped instead of being read as part of a third pixel.
    ASSERT_EQ(Texture2D::convertDataToFormat(rgb, 7, PF::RGB888, PF::RGBA8888, &out, &outLen), PF::RGBA8888);
    EXPECT_EQ(std::vector<unsigned char>(out, out + outLen),
              (std::vector<unsigned char>{10, 20, 30, 255, 40, 50, 60, 255}));
    std::free(out);

    // Half an RGBA8888 pixel is not a pixel either.
    const unsigned char rgba[] = {255, 255, 255, 255, 1, 2};
    // 6 bytes hold one RGBA8888 pixel, which becomes one 2-byte RGB565 word. The pointer freed
    // above is overwritten by this call.
    ASSERT_EQ(Texture2D::convertDataToFormat(rgba, 6, PF::RGBA8888, PF::RGB565, &out, &outLen), PF::RGB565);
    EXPECT_EQ(outLen, 2);
    std::free(out);
}

TEST(TexturePixelFormat, QueriesAndTheDefault) {
    EXPECT_EQ(Texture2D::getPixelFormatInfoMap().size(), 13u);
    // 0 bits is a regular answer, also for a real compressed format such as ETC below, so code
    // that computes a size from it has to expect 0.
    EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(PF::NONE), 0u);
    EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(PF::AUTO), 0u);
    EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(PF::PVRTC2A), 2u);
    EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(PF::RGB888), 24u);
    EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(PF::ETC), 0u);

    Texture2D texture;
    // The name is a null pointer here, not an empty string, so it must be checked before it is
    // used as text.
    EXPECT_EQ(texture.getStringForFormat(), nullptr);  // AUTO
    EXPECT_EQ(texture.getBitsPerPixelForFormat(), 0u);

    // The default alpha format is static and outlives this test, so it is put back at the end. The
    // check in between is an EXPECT, which lets the restore run even when it fails.
    const PF saved = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(PF::RGBA4444);
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), PF::RGBA4444);
    Texture2D::setDefaultAlphaPixelFormat(saved);
}
