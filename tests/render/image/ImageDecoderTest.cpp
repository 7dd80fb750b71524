// Image decoding: format detection, PNG/JPEG/TIFF/WebP/TGA through Image,
// the CCZ and gzip wrappers, raw data, saving, and damaged input.
#include <cstdio>
#include <cstring>
#include <filesystem>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <webp/encode.h>

#include "ImageTestSupport.h"
#include "image/ImageTGA.h"

using namespace cairn;
using namespace cairn::imagetest;

namespace {

// rgba.png decoded with premultiplication, row by row. The fixture script
// stores (40x + 20, 60y + 10, 200 - 30x) with alpha 0, 1, 127, 200, 255 by
// (x + 2y) mod 5; each colour was worked out once as (c * (a + 1)) >> 8 in
// a separate script and pasted here. Opaque pixels keep their colour and
// alpha 1 rounds almost everything to 0.
const char* const kPremultipliedRgba[4][5] = {
    {"0,0,0,0", "0,0,1,1", "50,5,70,127", "109,7,86,200", "180,10,80,255"},
    {"10,35,100,127", "47,54,133,200", "100,70,140,255", "0,0,0,0", "1,0,0,1"},
    {"20,130,200,255", "0,0,0,0", "0,1,1,1", "70,65,55,127", "141,102,62,200"},
    {"0,1,1,1", "30,95,85,127", "78,149,109,200", "140,190,110,255", "0,0,0,0"},
};

enum class JpegCoding { Sequential, Progressive, Arithmetic, ArithmeticProgressive };

Bytes decoderEncodeJpeg(int width, int height, int components, const unsigned char colour[3],
                        JpegCoding coding = JpegCoding::Sequential) {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (coding == JpegCoding::Progressive || coding == JpegCoding::ArithmeticProgressive)
        jpeg_simple_progression(&info);
    info.arith_code = coding == JpegCoding::Arithmetic || coding == JpegCoding::ArithmeticProgressive;
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * components);
    for (int x = 0; x < width; ++x) std::memcpy(&row[static_cast<size_t>(x) * components], colour, components);
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes bytes(out, out + size);
    free(out);
    return bytes;
}

Bytes decoderEncodeWebp(int width, int height, bool alpha) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * (alpha ? 4 : 3));
    for (int i = 0; i < width * height; ++i) {
        unsigned char* p = &pixels[static_cast<size_t>(i) * (alpha ? 4 : 3)];
        p[0] = 200;
        p[1] = static_cast<unsigned char>(i * 10);
        p[2] = 50;
        if (alpha) p[3] = static_cast<unsigned char>(i % 2 ? 128 : 255);
    }
    uint8_t* out = nullptr;
    size_t size = alpha ? WebPEncodeLosslessRGBA(pixels.data(), width, height, width * 4, &out)
                        : WebPEncodeLosslessRGB(pixels.data(), width, height, width * 3, &out);
    Bytes bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

TEST(ImageDetect, LeadingBytesChooseTheFormat) {
    struct Case {
        const char* name;
        Bytes bytes;
        Image::Format expected;
    };
    Bytes pvr2(52, 0);
    std::memcpy(&pvr2[44], "PVR!", 4);
    Bytes pvr3(52, 0);
    std::memcpy(&pvr3[0], "PVR\x03", 4);
    Bytes pkm = {'P', 'K', 'M', ' ', '1', '0', 0, 0, 0, 8, 0, 8, 0, 6, 0, 6};
    const Case cases[] = {
        {"png needs more than 8 bytes", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, Image::Format::UNKNOWN},
        {"png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0}, Image::Format::PNG},
        {"jpeg of 5 bytes", {0xFF, 0xD8, 0xFF, 0xE0, 0}, Image::Format::JPG},
        {"jpeg needs more than 4 bytes", {0xFF, 0xD8, 0xFF, 0xE0}, Image::Format::UNKNOWN},
        {"tiff little-endian", {'I', 'I', 0x2A, 0, 8}, Image::Format::TIFF},
        {"tiff big-endian", {'M', 'M', 0, 0x2A, 0}, Image::Format::TIFF},
        {"webp", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 0}, Image::Format::WEBP},
        {"webp needs more than 12 bytes", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}, Image::Format::UNKNOWN},
        {"pvr v2", pvr2, Image::Format::PVR},
        {"pvr v2 of 51 bytes", Bytes(pvr2.begin() + 1, pvr2.end()), Image::Format::UNKNOWN},
        {"pvr v3", pvr3, Image::Format::PVR},
        {"pkm", pkm, Image::Format::ETC},
        {"dds", {'D', 'D', 'S', ' '}, Image::Format::S3TC},
        {"ktx", {0xAB, 'K', 'T', 'X', ' '}, Image::Format::ATITC},
        {"anything else", {1, 2, 3, 4, 5, 6}, Image::Format::UNKNOWN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Image::detectFormat(c.bytes.data(), static_cast<int64_t>(c.bytes.size())), c.expected) << c.name;
    }
}

class ImagePng : public ::testing::Test {
protected:
    void TearDown() override { Image::setPNGPremultipliedAlphaEnabled(true); }
};

TEST_F(ImagePng, RgbaIsPremultipliedWhileEnabled) {
    ImageHolder img;
    ASSERT_TRUE(img.load(fixture("rgba.png")));
    EXPECT_EQ(img->getFileType(), Image::Format::PNG);
    EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(img->getWidth(), 5);
    EXPECT_EQ(img->getHeight(), 4);
    EXPECT_EQ(img->getDataLen(), 5 * 4 * 4);
    EXPECT_EQ(img->getNumberOfMipmaps(), 0);
    EXPECT_TRUE(img->hasPremultipliedAlpha());
    EXPECT_TRUE(img->hasAlpha());
    EXPECT_EQ(img->getBitPerPixel(), 32);
    EXPECT_FALSE(img->isCompressed());
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) EXPECT_EQ(rgba(img.pixel(x, y, 4)), kPremultipliedRgba[y][x]) << x << "," << y;
    }
}

TEST_F(ImagePng, PaletteWithTransparencyBecomesRgba) {
    {
        ImageHolder img;
        ASSERT_TRUE(img.load(fixture("palette_trns.png")));
        EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGBA8888);
        EXPECT_TRUE(img->hasPremultipliedAlpha());
        // Row 0: red (opaque), green (alpha 128), blue (alpha 0), white.
        EXPECT_EQ(rgba(img.pixel(0, 0, 4)), "255,0,0,255");
        EXPECT_EQ(rgba(img.pixel(1, 0, 4)), "0,128,0,128");
        EXPECT_EQ(rgba(img.pixel(2, 0, 4)), "0,0,0,0");
        EXPECT_EQ(rgba(img.pixel(3, 0, 4)), "255,255,255,255");
        EXPECT_EQ(rgba(img.pixel(0, 1, 4)), "255,255,255,255");
    }
    Image::setPNGPremultipliedAlphaEnabled(false);
    ImageHolder img;
    ASSERT_TRUE(img.load(fixture("palette_trns.png")));
    EXPECT_FALSE(img->hasPremultipliedAlpha());
    EXPECT_EQ(rgba(img.pixel(1, 0, 4)), "0,255,0,128");
    EXPECT_EQ(rgba(img.pixel(2, 0, 4)), "0,0,255,0");
}

TEST_F(ImagePng, GreyFormats) {
    ImageHolder grey;
    ASSERT_TRUE(grey.load(fixture("grey16.png")));
    EXPECT_EQ(grey->getRenderFormat(), PixelFormat::I8);
    ASSERT_EQ(grey->getDataLen(), 6);
    // 16-bit samples keep their high byte.
    const unsigned char expected[6] = {0x00, 0x12, 0x80, 0xFF, 0x7F, 0x00};
    EXPECT_EQ(0, std::memcmp(grey->getData(), expected, 6));
    EXPECT_FALSE(grey->hasPremultipliedAlpha());

    ImageHolder ga;
    ASSERT_TRUE(ga.load(fixture("grey_alpha.png")));
    EXPECT_EQ(ga->getRenderFormat(), PixelFormat::AI88);
    ASSERT_EQ(ga->getDataLen(), 4);
    const unsigned char gaExpected[4] = {10, 20, 200, 255};
    EXPECT_EQ(0, std::memcmp(ga->getData(), gaExpected, 4));
    EXPECT_FALSE(ga->hasPremultipliedAlpha());
}

TEST(ImageWrapped, GzipAndCczDecodeLikeThePlainFile) {
    ImageHolder plain;
    ASSERT_TRUE(plain.load(fixture("rgba.png")));
    for (const char* name : {"rgba.png.gz", "rgba.png.ccz"}) {
        ImageHolder img;
        ASSERT_TRUE(img.load(fixture(name))) << name;
        EXPECT_EQ(img->getFileType(), Image::Format::PNG) << name;
        ASSERT_EQ(img->getDataLen(), plain->getDataLen()) << name;
        EXPECT_EQ(0, std::memcmp(img->getData(), plain->getData(), static_cast<size_t>(plain->getDataLen()))) << name;
    }
}

TEST(ImageWrapped, CallerBytesAreLeftAlone) {
    Bytes ccz = fixture("rgba.png.ccz");
    const Bytes before = ccz;
    ImageHolder img;
    ASSERT_TRUE(img.load(ccz));
    EXPECT_EQ(ccz, before);
}

TEST(ImageJpeg, GreyAndColour) {
    const unsigned char grey[3] = {128, 0, 0};
    ImageHolder g;
    ASSERT_TRUE(g.load(decoderEncodeJpeg(16, 8, 1, grey)));
    EXPECT_EQ(g->getFileType(), Image::Format::JPG);
    EXPECT_EQ(g->getRenderFormat(), PixelFormat::I8);
    EXPECT_EQ(g->getDataLen(), 16 * 8);
    EXPECT_NEAR(g.pixel(7, 3, 1)[0], 128, 2);

    const unsigned char colour[3] = {200, 50, 100};
    ImageHolder c;
    ASSERT_TRUE(c.load(decoderEncodeJpeg(16, 8, 3, colour)));
    EXPECT_EQ(c->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_EQ(c->getDataLen(), 16 * 8 * 3);
    EXPECT_EQ(c->getWidth(), 16);
    EXPECT_EQ(c->getHeight(), 8);
    const unsigned char* p = c.pixel(9, 5, 3);
    EXPECT_NEAR(p[0], 200, 4);
    EXPECT_NEAR(p[1], 50, 4);
    EXPECT_NEAR(p[2], 100, 4);
    EXPECT_FALSE(c->hasPremultipliedAlpha());

    // One flat colour is the least a sequential file can code its blocks
    // in; large ones still decode, in colour and in grey.
    for (int components : {1, 3}) {
        SCOPED_TRACE(components);
        ImageHolder flat;
        ASSERT_TRUE(flat.load(decoderEncodeJpeg(2048, 1024, components, colour)));
        EXPECT_EQ(flat->getWidth(), 2048);
    }
}

// The offset just past the first scan's header (its SOS segment).
size_t decoderJpegFirstScanData(const Bytes& jpeg) {
    for (size_t i = 2; i + 4 <= jpeg.size();) {
        const size_t length = static_cast<size_t>(jpeg[i + 2]) << 8 | jpeg[i + 3];
        if (jpeg[i + 1] == 0xDA) return i + 2 + length;
        i += 2 + length;
    }
    return 0;
}

// Progressive and arithmetic-coded files hold every block's coefficients
// until their last scan. One whose first scan has no data at all holds no
// pixel: it is malformed, refused with a line that says so, before the
// coefficients are allocated.
TEST(ImageJpeg, MultiScanFilesWithoutScanDataAreMalformed) {
    const unsigned char colour[3] = {120, 60, 200};
    const struct {
        const char* name;
        JpegCoding coding;
    } codings[] = {
        {"sequential", JpegCoding::Sequential},
        {"progressive", JpegCoding::Progressive},
        {"arithmetic", JpegCoding::Arithmetic},
        {"arithmetic progressive", JpegCoding::ArithmeticProgressive},
    };
    for (const auto& coding : codings) {
        for (int components : {1, 3}) {
            SCOPED_TRACE(std::string(coding.name) + (components == 1 ? ", grey" : ", colour"));
            const Bytes whole = decoderEncodeJpeg(64, 48, components, colour, coding.coding);
            ImageHolder decoded;
            ASSERT_TRUE(decoded.load(whole));
            EXPECT_NEAR(decoded.pixel(3, 2, components)[0], colour[0], 6);

            const size_t data = decoderJpegFirstScanData(whole);
            ASSERT_GT(data, 0u);
            Bytes headers(whole.begin(), whole.begin() + static_cast<long>(data));
            Bytes ended = headers;
            ended.insert(ended.end(), {0xFF, 0xFF, 0xD9});
            for (const Bytes& empty : {headers, ended}) {
                test::LogCapture log;
                ImageHolder img;
                EXPECT_FALSE(img.load(empty));
                EXPECT_EQ(img->getData(), nullptr);
                EXPECT_TRUE(log.contains("JPEG of 64x48 holds no scan data"));
            }
        }
    }

    // The coefficients and the pixels of a multi-scan file fit one
    // decode's bound together, or it is refused before either is allocated:
    // 8192 x 8192 in colour (two chroma samples of four) would hold 384 MB.
    Bytes huge = decoderEncodeJpeg(64, 48, 3, colour, JpegCoding::Progressive);
    for (size_t i = 0; i + 9 < huge.size(); ++i) {
        if (huge[i] == 0xFF && huge[i + 1] == 0xC2) {
            huge[i + 5] = huge[i + 7] = 0x20;
            huge[i + 6] = huge[i + 8] = 0x00;
            break;
        }
    }
    ImageHolder img;
    EXPECT_FALSE(img.load(huge));
}

// A file whose first scan's data ends well before the scan covers the
// picture holds no picture: the decoder would make up every block the
// header claims (8192 x 8192 headers over a few zero bytes made 420 MB
// sprites). For Huffman codes the data ends at a marker met while bits are
// still needed, or at the end of the file; an arithmetic-coded scan may
// end early by the format (its last blocks are coded by zeros), so there
// only the end of the file counts. Legitimate files of every coding, flat
// ones included, still decode, and so does one that ends after its first
// scan, as a progressive download may.
TEST(ImageJpeg, AFirstScanCutShortHoldsNoPicture) {
    const unsigned char colour[3] = {120, 60, 200};
    const struct {
        const char* name;
        JpegCoding coding;
        bool arithmetic;
    } codings[] = {
        {"sequential", JpegCoding::Sequential, false},
        {"progressive", JpegCoding::Progressive, false},
        {"arithmetic", JpegCoding::Arithmetic, true},
        {"arithmetic progressive", JpegCoding::ArithmeticProgressive, true},
    };
    for (const auto& coding : codings) {
        for (int components : {1, 3}) {
            SCOPED_TRACE(std::string(coding.name) + (components == 1 ? ", grey" : ", colour"));
            const Bytes whole = decoderEncodeJpeg(1024, 768, components, colour, coding.coding);
            {
                test::LogCapture log;
                ImageHolder decoded;
                ASSERT_TRUE(decoded.load(whole));
                EXPECT_NEAR(decoded.pixel(1000, 700, components)[0], colour[0], 6);
                EXPECT_FALSE(log.contains("first scan ends"));
            }
            const size_t data = decoderJpegFirstScanData(whole);
            ASSERT_GT(data, 0u);
            size_t end = data;
            while (end + 1 < whole.size() && (whole[end] != 0xFF || whole[end + 1] == 0x00)) ++end;
            const Bytes start(whole.begin(), whole.begin() + static_cast<long>(data + std::min<size_t>(2, end - data)));
            // A few blocks' worth of the first scan, then zero bytes and the
            // end marker; and the same bytes with no marker at all.
            Bytes zeros = start;
            zeros.insert(zeros.end(), 20, 0x00);
            zeros.insert(zeros.end(), {0xFF, 0xD9});
            const struct {
                const char* what;
                const Bytes& bytes;
                bool refused;
            } cuts[] = {{"zeros and the end marker", zeros, !coding.arithmetic}, {"end of the file", start, true}};
            for (const auto& cut : cuts) {
                SCOPED_TRACE(cut.what);
                test::LogCapture log;
                ImageHolder img;
                EXPECT_EQ(img.load(cut.bytes), !cut.refused);
                if (!cut.refused || coding.coding == JpegCoding::Sequential) continue;
                EXPECT_EQ(img->getData(), nullptr);
                EXPECT_TRUE(log.contains("refused: its first scan ends in row"))
                    << ::testing::PrintToString(log.lines());
            }
            Bytes firstOnly(whole.begin(), whole.begin() + static_cast<long>(end));
            firstOnly.insert(firstOnly.end(), {0xFF, 0xD9});
            ImageHolder partial;
            ASSERT_TRUE(partial.load(firstOnly));
            EXPECT_EQ(partial->getWidth(), 1024);
        }
    }
}

TEST(ImageTiff, RgbaComesOutPremultiplied) {
    ImageHolder img;
    ASSERT_TRUE(img.load(fixture("rgba.tif")));
    EXPECT_EQ(img->getFileType(), Image::Format::TIFF);
    EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(img->getWidth(), 3);
    EXPECT_EQ(img->getHeight(), 2);
    EXPECT_TRUE(img->hasPremultipliedAlpha());
    const int alpha[3] = {255, 128, 0};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const unsigned char* p = img.pixel(x, y, 4);
            const int a = alpha[x];
            EXPECT_EQ(p[3], a);
            EXPECT_NEAR(p[0], (50 * x + 40) * a / 255.0, 1) << x << "," << y;
            EXPECT_NEAR(p[1], (100 * y + 20) * a / 255.0, 1) << x << "," << y;
            EXPECT_NEAR(p[2], 90 * a / 255.0, 1) << x << "," << y;
        }
    }
}

TEST(ImageWebp, WithAndWithoutAlpha) {
    ImageHolder a;
    ASSERT_TRUE(a.load(decoderEncodeWebp(4, 2, true)));
    EXPECT_EQ(a->getFileType(), Image::Format::WEBP);
    EXPECT_EQ(a->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(a->hasPremultipliedAlpha());
    EXPECT_EQ(a->getDataLen(), 4 * 2 * 4);
    // Pixel 3 has alpha 128 and green 30.
    const unsigned char* p = a.pixel(3, 0, 4);
    EXPECT_EQ(p[3], 128);
    EXPECT_NEAR(p[0], 200 * 128 / 255.0, 1);
    EXPECT_NEAR(p[1], 30 * 128 / 255.0, 1);
    EXPECT_EQ(rgba(a.pixel(0, 1, 4)), "200,40,50,255");

    ImageHolder o;
    ASSERT_TRUE(o.load(decoderEncodeWebp(4, 2, false)));
    EXPECT_EQ(o->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_FALSE(o->hasPremultipliedAlpha());
    EXPECT_EQ(o->getDataLen(), 4 * 2 * 3);
    EXPECT_EQ(rgb(o.pixel(3, 1, 3)), "200,70,50");
}

// A lossy frame of one flat colour is the cheapest a frame can be coded;
// it still decodes, while a header claiming more macroblocks than its first
// partition has bits, or a container longer than its bytes, is refused
// before the pixels are allocated (tests/fuzz/crashes/image holds the
// 76-byte form, which the replay holds to the target's heap bound).
TEST(ImageWebp, StreamsTooShortForTheirFrameAreRefused) {
    const int side = 1024;
    std::vector<unsigned char> flat(static_cast<size_t>(side) * side * 3, 90);
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeRGB(flat.data(), side, side, side * 3, 75, &out);
    ASSERT_GT(size, 30u);
    const Bytes lossy(out, out + size);
    WebPFree(out);
    ASSERT_EQ(std::string(lossy.begin() + 12, lossy.begin() + 16), "VP8 ");
    ImageHolder whole;
    ASSERT_TRUE(whole.load(lossy));
    EXPECT_EQ(whole->getWidth(), side);
    EXPECT_EQ(rgb(whole.pixel(side - 1, side - 1, 3)), rgb(flat.data()));

    auto withSides = [](Bytes b, unsigned w, unsigned h) {
        b[26] = static_cast<unsigned char>(w & 0xFF);
        b[27] = static_cast<unsigned char>(w >> 8);
        b[28] = static_cast<unsigned char>(h & 0xFF);
        b[29] = static_cast<unsigned char>(h >> 8);
        return b;
    };
    // RIFF, a VP8 chunk of 56 bytes: the frame header of 8192 x 8192 pixels
    // and 46 bytes of first partition.
    Bytes tiny = {'R', 'I', 'F', 'F', 68, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', ' ', 56, 0, 0, 0};
    const uint32_t tag = 0x10 | (46u << 5);  // key frame, shown, version 0
    tiny.insert(tiny.end(), {static_cast<unsigned char>(tag), static_cast<unsigned char>(tag >> 8),
                             static_cast<unsigned char>(tag >> 16), 0x9D, 0x01, 0x2A, 0x00, 0x20, 0x00, 0x20});
    tiny.resize(76, 0x55);
    Bytes longRiff = lossy;
    longRiff[4] = static_cast<unsigned char>(longRiff[4] + 2);

    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"76 bytes claiming 8192 x 8192", tiny},
        {"a flat frame's partition under 8192 x 8192", withSides(lossy, 8192, 8192)},
        {"a container longer than the file", longRiff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageHolder img;
        EXPECT_FALSE(img.load(c.bytes));
        EXPECT_EQ(img->getData(), nullptr);
    }
}

TEST(ImageTga, TypesThroughImage) {
    {
        // Bottom-up as stored; rows stay in that order, red and blue swapped.
        ImageHolder img;
        ASSERT_TRUE(img.load(fixture("type2_24.tga")));
        EXPECT_EQ(img->getFileType(), Image::Format::TGA);
        EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGB888);
        EXPECT_EQ(img->getDataLen(), 3 * 2 * 3);
        EXPECT_EQ(rgb(img.pixel(2, 0, 3)), "21,2,32");
        EXPECT_EQ(rgb(img.pixel(1, 1, 3)), "11,22,31");
    }
    {
        // Stored top row first: the rows come out reversed (bottom first).
        ImageHolder img;
        ASSERT_TRUE(img.load(fixture("type2_32_top.tga")));
        EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGBA8888);
        EXPECT_EQ(rgba(img.pixel(0, 0, 4)), "1,22,30,100");
        EXPECT_EQ(rgba(img.pixel(2, 1, 4)), "21,2,32,102");
    }
    {
        ImageHolder img;
        ASSERT_TRUE(img.load(fixture("type3.tga")));
        EXPECT_EQ(img->getRenderFormat(), PixelFormat::I8);
        const unsigned char expected[4] = {0, 85, 170, 255};
        EXPECT_EQ(0, std::memcmp(img->getData(), expected, 4));
    }
    {
        ImageHolder img;
        ASSERT_TRUE(img.load(fixture("type10.tga")));
        EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGB888);
        // One run packet of four, then one raw packet of four.
        const char* const expected[2][4] = {{"1,2,3", "1,2,3", "1,2,3", "1,2,3"},
                                            {"10,20,30", "11,21,31", "12,22,32", "13,23,33"}};
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x) EXPECT_EQ(rgb(img.pixel(x, y, 3)), expected[y][x]) << x << "," << y;
        }
    }
}

// A header claiming 32767 x 32767 pixels of 32 bits over a few bytes of
// data is refused before its gigabytes are allocated, plain or run-length.
TEST(ImageTga, HeaderLargerThanItsDataAllocatesNothing) {
    const Bytes plain = fixture("type2_24.tga");
    struct Case {
        const char* name;
        uint8_t type;
        size_t dataBytes;
    };
    const Case cases[] = {{"uncompressed", 2, 13}, {"run-length", 10, 5}};
    for (const Case& c : cases) {
        Bytes bytes(plain.begin(), plain.begin() + 18);
        bytes[2] = c.type;
        bytes[12] = bytes[14] = 0xFF;
        bytes[13] = bytes[15] = 0x7F;
        bytes[16] = 32;
        bytes.resize(18 + c.dataBytes, 0x81);
        TgaImage* tga = loadTgaFromBuffer(bytes.data(), bytes.size());
        ASSERT_NE(tga, nullptr) << c.name;
        EXPECT_EQ(tga->status, TgaStatus::ReadError) << c.name;
        EXPECT_EQ(tga->imageData, nullptr) << c.name;
        releaseTgaImage(tga);
    }
    // Run-length data that can reach every pixel still loads: 128 pixels
    // from one packet.
    Bytes run(plain.begin(), plain.begin() + 18);
    run[2] = 10;
    run[12] = 128;
    run[13] = 0;
    run[14] = 1;
    run[15] = 0;
    run[16] = 24;
    run.insert(run.end(), {0xFF, 1, 2, 3});
    TgaImage* tga = loadTgaFromBuffer(run.data(), run.size());
    ASSERT_NE(tga, nullptr);
    EXPECT_EQ(tga->status, TgaStatus::Ok);
    releaseTgaImage(tga);
}

TEST(ImageFiles, ReadThroughTheFileUtilities) {
    const std::string path = test::fixturePath("images/rgba.png");
    ImageHolder byName;
    ASSERT_TRUE(byName->initWithImageFile(path));
    EXPECT_EQ(byName->getFilePath(), path);
    EXPECT_EQ(byName->getWidth(), 5);
    ImageHolder byFullPath;
    ASSERT_TRUE(byFullPath->initWithFullPath(path));
    EXPECT_EQ(byFullPath->getFilePath(), path);
    ImageHolder missing;
    EXPECT_FALSE(missing->initWithFullPath(path + ".missing"));

    TgaImage* tga = loadTgaFromFile(test::fixturePath("images/type3.tga"));
    ASSERT_NE(tga, nullptr);
    EXPECT_EQ(tga->status, TgaStatus::Ok);
    EXPECT_EQ(tga->width, 2);
    releaseTgaImage(tga);
    EXPECT_EQ(loadTgaFromFile(test::fixturePath("images/none.tga")), nullptr);
}

TEST(ImageRaw, WrapsRgbaPixels) {
    const unsigned char pixels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ImageHolder img;
    EXPECT_FALSE(img->initWithRawData(pixels, 16, 0, 2, 8, false));
    ASSERT_TRUE(img->initWithRawData(pixels, 0, 2, 2, 8, true));
    EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(img->getDataLen(), 16);
    EXPECT_TRUE(img->hasPremultipliedAlpha());
    EXPECT_NE(img->getData(), pixels);
    EXPECT_EQ(0, std::memcmp(img->getData(), pixels, 16));
}

class ImageSave : public ::testing::Test {
protected:
    test::TempDir dir;

    size_t filesInDir() const {
        return static_cast<size_t>(
            std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()));
    }
};

TEST_F(ImageSave, PngRoundTripKeepsPixels) {
    ImageHolder img;
    ASSERT_TRUE(img.load(fixture("rgba.png")));
    // The extension is matched without regard to case.
    const std::string path = dir.file("copy.PNG");
    ASSERT_TRUE(img->saveToFile(path, false));
    ImageHolder back;
    ASSERT_TRUE(back.load(fileBytes(path)));
    EXPECT_EQ(back->getFileType(), Image::Format::PNG);
    EXPECT_EQ(back->getRenderFormat(), PixelFormat::RGBA8888);
    ASSERT_EQ(back->getDataLen(), img->getDataLen());
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            const unsigned char* a = img.pixel(x, y, 4);
            const unsigned char* b = back.pixel(x, y, 4);
            EXPECT_EQ(a[3], b[3]);
            // Stored straight, premultiplied again on reading.
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[c], b[c], a[3] >= 127 ? 1 : 2) << x << "," << y << " c" << c;
        }
    }
    EXPECT_EQ(filesInDir(), 1u);
}

TEST_F(ImageSave, NameChoosesTheEncoder) {
    ImageHolder img;
    ASSERT_TRUE(img.load(fixture("rgba.png")));

    ASSERT_TRUE(img->saveToFile(dir.file("rgb.png"), true));
    ImageHolder rgbOnly;
    ASSERT_TRUE(rgbOnly.load(fileBytes(dir.file("rgb.png"))));
    EXPECT_EQ(rgbOnly->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_EQ(rgb(rgbOnly.pixel(4, 3, 3)), rgb(img.pixel(4, 3, 4)));

    // ".png" anywhere in the name makes a PNG.
    ASSERT_TRUE(img->saveToFile(dir.file("shot.png.bak"), false));
    EXPECT_EQ(Image::detectFormat(fileBytes(dir.file("shot.png.bak")).data(), 100), Image::Format::PNG);

    ASSERT_TRUE(img->saveToFile(dir.file("shot.jpg"), false));
    ImageHolder jpeg;
    ASSERT_TRUE(jpeg.load(fileBytes(dir.file("shot.jpg"))));
    EXPECT_EQ(jpeg->getFileType(), Image::Format::JPG);
    EXPECT_EQ(jpeg->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_EQ(jpeg->getWidth(), 5);
    EXPECT_EQ(jpeg->getHeight(), 4);
}

TEST_F(ImageSave, FailuresWriteNothing) {
    ImageHolder grey;
    ASSERT_TRUE(grey.load(fixture("grey16.png")));
    EXPECT_FALSE(grey->saveToFile(dir.file("grey.png")));
    ImageHolder img;
    ASSERT_TRUE(img.load(fixture("rgba.png")));
    EXPECT_FALSE(img->saveToFile(dir.file("missing/folder/out.png")));
    EXPECT_FALSE(img->saveToFile(dir.file("missing/folder/out.jpg")));
    EXPECT_EQ(filesInDir(), 0u);
}

// Damaged or hostile input: every case fails cleanly and quietly (the
// sanitizers watch for reads past the buffers).
TEST(ImageDamaged, FailWithoutCrashing) {
    const Bytes png = fixture("rgba.png");
    const Bytes tif = fixture("rgba.tif");
    const Bytes tga24 = fixture("type2_24.tga");
    const Bytes tga10 = fixture("type10.tga");
    const unsigned char grey[3] = {128, 0, 0};
    const Bytes jpeg = decoderEncodeJpeg(16, 8, 1, grey);
    const Bytes webp = decoderEncodeWebp(4, 2, true);

    auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(n)); };
    auto patched = [](Bytes b, size_t at, std::initializer_list<unsigned char> v) {
        std::copy(v.begin(), v.end(), b.begin() + static_cast<long>(at));
        return b;
    };
    // A JPEG frame header claiming 60000 x 60000 pixels: the decoder makes
    // up the missing data, so only the size limit stops gigabytes of grey.
    Bytes hugeJpeg = jpeg;
    for (size_t i = 0; i + 9 < hugeJpeg.size(); ++i) {
        if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) {
            hugeJpeg[i + 5] = hugeJpeg[i + 7] = 0xEA;
            hugeJpeg[i + 6] = hugeJpeg[i + 8] = 0x60;
            break;
        }
    }
    // The same header claiming 2048 x 11008 pixels, within the limit, over
    // the few bytes of scan data that held 16 x 8.
    Bytes tallJpeg = hugeJpeg;
    for (size_t i = 0; i + 9 < tallJpeg.size(); ++i) {
        if (tallJpeg[i] == 0xFF && tallJpeg[i + 1] == 0xC0) {
            tallJpeg[i + 5] = 0x2B;
            tallJpeg[i + 6] = 0x00;
            tallJpeg[i + 7] = 0x08;
            tallJpeg[i + 8] = 0x00;
            break;
        }
    }
    Bytes badCrc = png;
    badCrc[40] ^= 0xFF;  // inside IDAT
    Bytes gzipJunk = {0x1F, 0x8B, 1, 2, 3, 4, 5, 6, 7, 8};
    Bytes cczJunk = {'C', 'C', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 50, 1, 2, 3, 4};

    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"png signature only", cut(png, 8)},
        {"png cut in its image data", cut(png, png.size() - 20)},
        {"png with a damaged chunk", badCrc},
        {"jpeg header only", cut(jpeg, 20)},
        {"jpeg larger than the image limit", hugeJpeg},
        {"jpeg whose scan is too short for its blocks", tallJpeg},
        {"tiff cut inside its strip", cut(tif, 20)},
        {"tiff header only", cut(tif, 8)},
        // The directory is intact but its strip lies past the end.
        {"tiff strip past the end", patched(tif, 110, {0x00, 0x10})},
        {"webp cut short", cut(webp, webp.size() / 2)},
        {"tga truncated", cut(tga24, tga24.size() - 1)},
        {"tga run-length truncated", cut(tga10, tga10.size() - 2)},
        {"tga colour-mapped", patched(tga24, 2, {1})},
        {"tga 16-bit grey", patched(patched(tga24, 2, {3}), 16, {16})},
        {"tga negative width", patched(tga24, 12, {0xFD, 0xFF})},
        {"tga header of 17 bytes", cut(tga24, 17)},
        {"gzip that does not inflate", gzipJunk},
        {"ccz that does not inflate", cczJunk},
        {"random bytes", Bytes{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        ImageHolder img;
        EXPECT_FALSE(img.load(c.bytes)) << c.name;
        EXPECT_EQ(img->getData(), nullptr) << c.name;
        EXPECT_EQ(img->getRenderFormat(), PixelFormat::NONE) << c.name;
        // The result is the whole report: a failed init writes no line.
        EXPECT_TRUE(log.lines().empty()) << c.name << ": " << log.lines().front();
    }
    ImageHolder img;
    EXPECT_FALSE(img->initWithImageData(nullptr, 10));
    EXPECT_FALSE(img->initWithImageData(png.data(), 0));
}

}  // namespace

namespace {

// A TGA of width x height true-colour pixels, stored bottom row first.
Bytes decoderTga24(int width, int height) {
    Bytes b(18, 0);
    b[2] = 2;
    b[12] = static_cast<unsigned char>(width & 0xFF);
    b[13] = static_cast<unsigned char>(width >> 8);
    b[14] = static_cast<unsigned char>(height & 0xFF);
    b[15] = static_cast<unsigned char>(height >> 8);
    b[16] = 24;
    b.resize(b.size() + static_cast<size_t>(width) * height * 3, 0x7F);
    return b;
}

}  // namespace

// The image limit is one check every decoder asks: a picture of 8192
// pixels a side (a real atlas's) decodes, one pixel more does not, in
// whichever direction and format.
TEST(ImageLimit, TheLargestTextureSideDecodesAndOneMoreIsRefused) {
    ASSERT_EQ(kMaxImageSide, 8192u);
    const int side = static_cast<int>(kMaxImageSide);
    struct Case {
        const char* name;
        Bytes bytes;
        int width;
        int height;
    };
    const Case legal[] = {
        {"webp wide", decoderEncodeWebp(side, 2, false), side, 2},
        {"webp tall, alpha", decoderEncodeWebp(2, side, true), 2, side},
        {"tga wide", decoderTga24(side, 1), side, 1},
    };
    for (const Case& c : legal) {
        ImageHolder img;
        ASSERT_TRUE(img.load(c.bytes)) << c.name;
        EXPECT_EQ(img->getWidth(), c.width) << c.name;
        EXPECT_EQ(img->getHeight(), c.height) << c.name;
    }
    const Case past[] = {
        {"webp wide", decoderEncodeWebp(side + 1, 2, false), 0, 0},
        {"webp tall, alpha", decoderEncodeWebp(2, side + 1, true), 0, 0},
        {"tga wide", decoderTga24(side + 1, 1), 0, 0},
    };
    for (const Case& c : past) {
        ImageHolder img;
        EXPECT_FALSE(img.load(c.bytes)) << c.name;
        EXPECT_EQ(img->getData(), nullptr) << c.name;
    }
    // Raw pixels from code too.
    std::vector<unsigned char> row(static_cast<size_t>(side + 1) * 4, 1);
    ImageHolder raw;
    EXPECT_TRUE(raw->initWithRawData(row.data(), 0, side, 1, 8));
    EXPECT_FALSE(raw->initWithRawData(row.data(), 0, side + 1, 1, 8));
}
