// Software block decoders (ETC1, S3TC, ATC, PVRTC), the TGA loader and the
// GPU containers (PVR v2/v3, PKM, DDS, KTX) with and without GPU support.
#include <cstring>

#include "ImageTestSupport.h"
#include "image/ImageATITC.h"
#include "image/ImageETC.h"
#include "image/ImagePVRTC.h"
#include "image/ImageS3TC.h"
#include "image/ImageTGA.h"

using namespace cairn;
using namespace cairn::imagetest;

namespace {

void compressedPut16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void compressedPut32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// ---- ETC1 ----

TEST(ImageEtc1, SixBySixWritesOnlyThePixelsInside) {
    const Bytes pkm = fixture("etc1.pkm");
    ASSERT_TRUE(isValidPkmHeader(pkm.data()));
    ASSERT_EQ(getPkmWidth(pkm.data()), 6);
    ASSERT_EQ(getPkmHeight(pkm.data()), 6);
    // One spare row of 18 bytes after the picture must stay untouched.
    std::vector<unsigned char> out(6 * 6 * 3 + 18, 0xEE);
    ASSERT_EQ(decodeEtc1Image(pkm.data() + 16, out.data(), 6, 6, 3, 18), 0);
    auto px = [&](int x, int y) { return rgb(&out[static_cast<size_t>(y) * 18 + x * 3]); };
    EXPECT_EQ(px(0, 0), "138,70,36");  // individual mode, +2
    EXPECT_EQ(px(3, 3), "138,70,36");
    EXPECT_EQ(px(4, 1), "255,2,2");      // flipped: top half red (clamped)
    EXPECT_EQ(px(5, 2), "2,255,2");      // bottom half green
    EXPECT_EQ(px(1, 4), "127,0,0");      // differential: 132 - 5
    EXPECT_EQ(px(2, 5), "118,0,0");      // second half 123 - 5
    EXPECT_EQ(px(5, 5), "183,183,183");  // black + 183
    for (size_t i = 6 * 6 * 3; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE);
}

TEST(ImageEtc1, Rgb565AndPixelSizes) {
    const Bytes pkm = fixture("etc1.pkm");
    std::vector<unsigned char> out(6 * 6 * 2);
    ASSERT_EQ(decodeEtc1Image(pkm.data() + 16, out.data(), 6, 6, 2, 12), 0);
    // (138, 70, 36) keeps its top 5, 6 and 5 bits: 10001 010001 00100 is
    // 0x8A24, stored low byte first.
    EXPECT_EQ(out[0], 0x24);
    EXPECT_EQ(out[1], 0x8A);
    unsigned char dummy[4];
    EXPECT_EQ(decodeEtc1Image(pkm.data() + 16, dummy, 1, 1, 4, 4), -1);
}

TEST(ImageEtc1, PkmHeaderChecks) {
    const Bytes pkm = fixture("etc1.pkm");
    const Bytes header(pkm.begin(), pkm.begin() + 16);
    EXPECT_TRUE(isValidPkmHeader(header.data()));
    Bytes format1 = header;
    format1[7] = 1;
    EXPECT_FALSE(isValidPkmHeader(format1.data()));
    Bytes wide = header;
    wide[9] = 10;  // encoded width 10 for a width of 6
    EXPECT_FALSE(isValidPkmHeader(wide.data()));
    Bytes narrow = header;
    narrow[9] = 4;  // encoded width below the width
    EXPECT_FALSE(isValidPkmHeader(narrow.data()));
}

// ---- S3TC ----

TEST(ImageS3tc, ColourModesAndAlpha) {
    unsigned char out[16 * 4];
    // c0 <= c1: three-colour mode, index 3 is transparent black.
    unsigned char dxt1[8];
    compressedPut16(dxt1, 0x001F);
    compressedPut16(dxt1 + 2, 0xF800);
    compressedPut32(dxt1 + 4, 0xFFFFFFFF);
    decodeS3tc(dxt1, out, 4, 4, S3tcVariant::DXT1);
    EXPECT_EQ(rgba(out), "0,0,0,0");

    // The same colours in DXT3 use four colours, alpha from the nibbles.
    // Index 3 is two thirds of c1 (red 248) and one third of c0 (blue 248)
    // in the engine's x 21 / 64 arithmetic, worked out by hand: red
    // 496 * 21 = 10416, / 64 = 162; blue 248 * 21 = 5208, / 64 = 81. (An
    // exact third would give 165 and 82.)
    unsigned char dxt3[16] = {0xF8, 0, 0, 0, 0, 0, 0, 0};  // pixel 0 nibble 8, pixel 1 nibble F
    std::memcpy(dxt3 + 8, dxt1, 8);
    decodeS3tc(dxt3, out, 4, 4, S3tcVariant::DXT3);
    EXPECT_EQ(rgba(out), "162,0,81,136");
    EXPECT_EQ(out[4 + 3], 255);
    EXPECT_EQ(out[8 + 3], 0);

    // Green widens with its top bits copied down: 63 -> 255.
    unsigned char green[8];
    compressedPut16(green, 0x07E0);
    compressedPut16(green + 2, 0);
    compressedPut32(green + 4, 0);
    decodeS3tc(green, out, 4, 4, S3tcVariant::DXT1);
    EXPECT_EQ(rgba(out + 15 * 4), "0,255,0,255");
}

TEST(ImageS3tc, Dxt5InterpolatedAlpha) {
    unsigned char out[16 * 4];
    unsigned char block[16] = {};
    // End points 255, 0: eight values. Pixel 0 index 7, pixel 1 index 2.
    block[0] = 255;
    block[1] = 0;
    uint64_t bits = 7ull | (2ull << 3);
    for (int i = 0; i < 6; ++i) block[2 + i] = static_cast<unsigned char>(bits >> (8 * i));
    decodeS3tc(block, out, 4, 4, S3tcVariant::DXT5);
    EXPECT_EQ(out[3], 36);   // (1 * 255 + 6 * 0) / 7
    EXPECT_EQ(out[7], 218);  // (6 * 255 + 1 * 0) / 7
    // End points 0, 255: six values plus 0 and 255. Index 6, then 7.
    block[0] = 0;
    block[1] = 255;
    bits = 6ull | (7ull << 3);
    for (int i = 0; i < 6; ++i) block[2 + i] = static_cast<unsigned char>(bits >> (8 * i));
    decodeS3tc(block, out, 4, 4, S3tcVariant::DXT5);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(out[7], 255);
}

TEST(ImageS3tc, PartialBlocksAreClipped) {
    // A 6 x 2 level spans 2 x 1 blocks; the second block's right half and
    // lower half fall outside.
    unsigned char blocks[16];
    compressedPut16(blocks, 0xF800);
    compressedPut16(blocks + 2, 0);
    compressedPut32(blocks + 4, 0);
    compressedPut16(blocks + 8, 0x001F);
    compressedPut16(blocks + 10, 0);
    compressedPut32(blocks + 12, 0);
    std::vector<unsigned char> out(6 * 2 * 4 + 4, 0xEE);
    decodeS3tc(blocks, out.data(), 6, 2, S3tcVariant::DXT1);
    EXPECT_EQ(rgba(&out[0]), "248,0,0,255");
    EXPECT_EQ(rgba(&out[5 * 4]), "0,0,248,255");
    EXPECT_EQ(rgba(&out[(6 + 4) * 4]), "0,0,248,255");
    EXPECT_EQ(out[6 * 2 * 4], 0xEE);
}

// ---- ATC ----

TEST(ImageAtitc, TransparentBlackAndEndPoints) {
    unsigned char out[16 * 4];
    unsigned char block[8];
    compressedPut16(block, 0x8000);
    compressedPut16(block + 2, 0);
    compressedPut32(block + 4, 0);
    decodeAtitc(block, out, 4, 4, AtitcVariant::ATC_RGB);
    EXPECT_EQ(rgba(out), "0,0,0,0");

    // c0 = 0x7C00 lands in byte 2 (blue) of the packed words.
    compressedPut16(block, 0x7C00);
    decodeAtitc(block, out, 4, 4, AtitcVariant::ATC_RGB);
    EXPECT_EQ(rgba(out), "0,0,248,255");

    // Explicit alpha: nibble 0x8 -> 136 with the same colours.
    unsigned char withAlpha[16] = {0x08};
    std::memcpy(withAlpha + 8, block, 8);
    decodeAtitc(withAlpha, out, 4, 4, AtitcVariant::ATC_EXPLICIT_ALPHA);
    EXPECT_EQ(rgba(out), "0,0,248,136");
}

// ---- PVRTC ----

// The fixtures' colour word: A opaque red, B opaque blue; both the same in
// every block, so bilinear interpolation leaves them exact. The pixels for
// each modulation weight w (of 8) were worked out by hand once: red is
// 255 * (8 - w) / 8 and blue 255 * w / 8, both rounded down.
const char* const kPvrtcWeight0 = "255,0,0,255";
const char* const kPvrtcWeight2 = "191,0,63,255";
const char* const kPvrtcWeight3 = "159,0,95,255";
const char* const kPvrtcWeight5 = "95,0,159,255";
const char* const kPvrtcWeight8 = "0,0,255,255";

TEST(ImagePvrtc, FourBitModulationFollowsTheTwiddledBlocks) {
    const Bytes file = fixture("pvrtc4_v2.pvr");
    std::vector<unsigned char> out(8 * 8 * 4);
    EXPECT_EQ(decodePvrtc(file.data() + 52, 8, 8, out.data(), false), 8 * 8 / 2);
    // Stored block k has code k (weights 0, 3, 5, 8); block (bx, by) is
    // stored at by | bx << 1, so the quarters read, row by row:
    const char* const quarters[2][2] = {{kPvrtcWeight0, kPvrtcWeight5}, {kPvrtcWeight3, kPvrtcWeight8}};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(rgba(&out[(y * 8 + x) * 4]), quarters[y / 4][x / 4]) << x << "," << y;
        }
    }
}

TEST(ImagePvrtc, PunchThroughClearsAlpha) {
    // One colour word with the mode bit set in all four blocks; code 2 is
    // half-way with alpha 0, code 1 half-way opaque.
    unsigned char blocks[4 * 8];
    const uint32_t colour = (0x8000u | 31u) << 16 | (0x8000u | (31u << 10)) | 1u;
    for (int i = 0; i < 4; ++i) {
        compressedPut32(blocks + i * 8, i == 0 ? 0xAAAAAAAAu : 0x55555555u);
        compressedPut32(blocks + i * 8 + 4, colour);
    }
    std::vector<unsigned char> out(8 * 8 * 4);
    decodePvrtc(blocks, 8, 8, out.data(), false);
    // Half-way: 255 * 4 / 8 = 127 of each.
    EXPECT_EQ(rgba(&out[0]), "127,0,127,0");
    EXPECT_EQ(rgba(&out[(7 * 8 + 7) * 4]), "127,0,127,255");
}

TEST(ImagePvrtc, TwoBitSmallLevelUsesTwoByTwoBlocks) {
    EXPECT_EQ(pvrtcLevelSize(8, 8, true), 4u * 8u);
    EXPECT_EQ(pvrtcLevelSize(8, 8, false), 4u * 8u);
    EXPECT_EQ(pvrtcLevelSize(2, 2, false), 4u * 8u);
    const Bytes file = fixture("pvrtc2_v2.pvr");
    std::vector<unsigned char> out(8 * 8 * 4);
    decodePvrtc(file.data() + 52, 8, 8, out.data(), true);
    // The image tiles: pixels left of x = 4 wrap into block column 1. Only
    // block (0, 0) has modulation 0 (colour A); the rest show colour B.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool a = x >= 4 && y < 4;
            EXPECT_EQ(rgba(&out[(y * 8 + x) * 4]), a ? kPvrtcWeight0 : kPvrtcWeight8) << x << "," << y;
        }
    }
}

TEST(ImagePvrtc, TwoBitInterpolatedModulationAveragesNeighbours) {
    // 16 x 8 two-bit: 2 x 2 blocks of 8 x 4, all in interpolated mode
    // (colour bit 0) averaging four neighbours (modulation bit 0 clear).
    // Only block 0's first pixel is stored as code 3 (bit 1 stands in for
    // the flag bit); every other stored pixel is code 0.
    unsigned char blocks[4 * 8];
    const uint32_t colour = (0x8000u | 31u) << 16 | (0x8000u | (31u << 10)) | 1u;
    for (int i = 0; i < 4; ++i) {
        compressedPut32(blocks + i * 8, i == 0 ? 0x2u : 0x0u);
        compressedPut32(blocks + i * 8 + 4, colour);
    }
    std::vector<unsigned char> out(16 * 8 * 4);
    decodePvrtc(blocks, 16, 8, out.data(), true);
    auto at = [&](int x, int y) { return rgba(&out[(y * 16 + x) * 4]); };
    EXPECT_EQ(at(0, 0), kPvrtcWeight8);
    EXPECT_EQ(at(2, 0), kPvrtcWeight0);
    // Unstored pixels next to it: (8 + 0 + 0 + 0 + 2) / 4 = 2, also across
    // the block edge to the left (pixel 15 of the row above wraps).
    EXPECT_EQ(at(1, 0), kPvrtcWeight2);
    EXPECT_EQ(at(0, 1), kPvrtcWeight2);
    EXPECT_EQ(at(15, 0), kPvrtcWeight2);
    EXPECT_EQ(at(3, 0), kPvrtcWeight0);
}

TEST(ImagePvrtc, RefusesSizesThatAreNotPowersOfTwo) {
    unsigned char blocks[64] = {};
    std::vector<unsigned char> out(12 * 8 * 4, 0xEE);
    EXPECT_EQ(decodePvrtc(blocks, 12, 8, out.data(), false), 0);
    EXPECT_EQ(out[0], 0xEE);
}

// ---- TGA loader ----

TEST(ImageTgaLoader, RecordsAndStatuses) {
    EXPECT_EQ(loadTgaFromBuffer(nullptr, 10), nullptr);

    const Bytes tga10 = fixture("type10.tga");
    TgaImage* rle = loadTgaFromBuffer(tga10.data(), tga10.size());
    ASSERT_NE(rle, nullptr);
    EXPECT_EQ(rle->status, TgaStatus::Ok);
    EXPECT_EQ(rle->type, 10);
    EXPECT_EQ(rle->width, 4);
    EXPECT_EQ(rle->height, 2);
    EXPECT_EQ(rle->pixelDepth, 24);
    EXPECT_EQ(rgb(rle->imageData + 9), "1,2,3");
    EXPECT_EQ(rgb(rle->imageData + 12), "10,20,30");
    releaseTgaImage(rle);

    const Bytes tga24 = fixture("type2_24.tga");
    struct Case {
        const char* name;
        Bytes bytes;
        TgaStatus status;
    };
    Bytes indexed = tga24;
    indexed[2] = 1;
    Bytes type9 = tga24;
    type9[2] = 9;
    Bytes deep = tga24;
    deep[16] = 40;
    Bytes odd = tga24;
    odd[16] = 12;
    // A run of 128 over an image of 8 pixels writes only 8.
    Bytes longRun = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 2, 0, 24, 0, 0xFF, 1, 2, 3};
    const Case cases[] = {
        {"17 bytes", Bytes(tga24.begin(), tga24.begin() + 17), TgaStatus::OutOfMemory},
        {"colour-mapped", indexed, TgaStatus::IndexedColour},
        {"type 9", type9, TgaStatus::UnsupportedType},
        {"40 bits", deep, TgaStatus::UnsupportedType},
        {"12 bits", odd, TgaStatus::UnsupportedType},
        {"truncated pixels", Bytes(tga24.begin(), tga24.end() - 1), TgaStatus::ReadError},
        {"truncated packets", Bytes(tga10.begin(), tga10.end() - 3), TgaStatus::ReadError},
        {"packet byte only", Bytes(tga10.begin(), tga10.begin() + 19), TgaStatus::ReadError},
        {"run longer than the image", longRun, TgaStatus::Ok},
    };
    for (const Case& c : cases) {
        TgaImage* t = loadTgaFromBuffer(c.bytes.data(), c.bytes.size());
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->status, c.status) << c.name;
        releaseTgaImage(t);
    }
    releaseTgaImage(nullptr);
}

// ---- containers ----

class ImageContainers : public ::testing::Test {
protected:
    void TearDown() override {
        Image::setPVRImagesHavePremultipliedAlpha(false);
        Configuration::destroyInstance();
    }
};

TEST_F(ImageContainers, PvrtcV2WithoutGpuSupportIsUnpacked) {
    ImageHolder img;
    ASSERT_TRUE(img.load(fixture("pvrtc4_v2.pvr")));
    EXPECT_EQ(img->getFileType(), Image::Format::PVR);
    EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(img->isUnpacked());
    EXPECT_FALSE(img->hasPremultipliedAlpha());
    ASSERT_EQ(img->getNumberOfMipmaps(), 2);
    const MipmapLevel* levels = img->getMipmaps();
    EXPECT_EQ(levels[0].len, 8 * 8 * 4);
    EXPECT_EQ(levels[1].len, 4 * 4 * 4);
    EXPECT_EQ(levels[0].address, img->getData());
    EXPECT_EQ(img->getDataLen(), 8 * 8 * 4);
    EXPECT_EQ(rgba(img.pixel(5, 1, 4)), kPvrtcWeight5);
    EXPECT_EQ(rgba(levels[1].address + 4 * 5), kPvrtcWeight8);
}

TEST_F(ImageContainers, PvrtcV2WithGpuSupportKeepsTheBlocks) {
    GpuExtensions gpu("GL_IMG_texture_compression_pvrtc");
    Image::setPVRImagesHavePremultipliedAlpha(true);
    ImageHolder img;
    ASSERT_TRUE(img.load(fixture("pvrtc4_v2.pvr")));
    EXPECT_EQ(img->getRenderFormat(), PixelFormat::PVRTC4A);
    EXPECT_FALSE(img->isUnpacked());
    EXPECT_TRUE(img->isCompressed());
    EXPECT_EQ(img->getBitPerPixel(), 4);
    EXPECT_TRUE(img->hasPremultipliedAlpha());
    ASSERT_EQ(img->getNumberOfMipmaps(), 2);
    EXPECT_EQ(img->getMipmaps()[0].address, img->getData());
    EXPECT_EQ(img->getMipmaps()[0].len, 32);
    EXPECT_EQ(img->getMipmaps()[1].address, img->getData() + 32);
    EXPECT_EQ(img->getMipmaps()[1].len, 32);
}

TEST_F(ImageContainers, PvrPlainFormats) {
    const unsigned char level0[16] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160};
    ImageHolder v2;
    ASSERT_TRUE(v2.load(fixture("rgba_v2.pvr")));
    EXPECT_EQ(v2->getRenderFormat(), PixelFormat::RGBA8888);
    ASSERT_EQ(v2->getNumberOfMipmaps(), 2);
    EXPECT_EQ(v2->getMipmaps()[0].len, 16);
    // The 1 x 1 level is sized as 2 x 2 pixels and gets the 4 bytes left.
    EXPECT_EQ(v2->getMipmaps()[1].len, 4);
    EXPECT_EQ(0, std::memcmp(v2->getMipmaps()[0].address, level0, 16));

    ImageHolder v3;
    ASSERT_TRUE(v3.load(fixture("rgba_v3.pvr")));
    EXPECT_EQ(v3->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(v3->hasPremultipliedAlpha());
    ASSERT_EQ(v3->getNumberOfMipmaps(), 1);
    EXPECT_EQ(0, std::memcmp(v3->getMipmaps()[0].address, level0, 16));
}

TEST_F(ImageContainers, PvrV3FormatsTheGpuLacks) {
    const Bytes v3 = fixture("rgba_v3.pvr");
    Bytes dxt5 = v3;
    std::memset(&dxt5[8], 0, 8);
    dxt5[8] = 11;
    ImageHolder a;
    EXPECT_FALSE(a.load(dxt5));

    Bytes bgra = v3;
    std::memcpy(&bgra[8], "bgra\x08\x08\x08\x08", 8);
    ImageHolder b;
    EXPECT_FALSE(b.load(bgra));
    GpuExtensions gpu("GL_IMG_texture_format_BGRA8888");
    ImageHolder c;
    ASSERT_TRUE(c.load(bgra));
    EXPECT_EQ(c->getRenderFormat(), PixelFormat::BGRA8888);

    // PVRTC in version 3 and ETC1, decoded in software.
    ImageHolder pvrtc;
    ASSERT_TRUE(pvrtc.load(fixture("pvrtc4_v3.pvr")));
    EXPECT_EQ(pvrtc->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(pvrtc->isUnpacked());
    EXPECT_EQ(rgba(pvrtc.pixel(1, 6, 4)), kPvrtcWeight3);

    ImageHolder etc;
    ASSERT_TRUE(etc.load(fixture("etc1_v3.pvr")));
    EXPECT_EQ(etc->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_TRUE(etc->isUnpacked());
    ASSERT_EQ(etc->getNumberOfMipmaps(), 1);
    EXPECT_EQ(etc->getMipmaps()[0].len, 4 * 4 * 3);
    EXPECT_EQ(rgb(etc.pixel(3, 3, 3)), "138,70,36");
}

TEST_F(ImageContainers, PkmDecodesToRgb) {
    ImageHolder img;
    ASSERT_TRUE(img.load(fixture("etc1.pkm")));
    EXPECT_EQ(img->getFileType(), Image::Format::ETC);
    EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_EQ(img->getNumberOfMipmaps(), 0);
    EXPECT_EQ(img->getDataLen(), 6 * 6 * 3);
    EXPECT_EQ(rgb(img.pixel(4, 3, 3)), "2,255,2");
    EXPECT_EQ(rgb(img.pixel(5, 5, 3)), "183,183,183");
}

TEST_F(ImageContainers, DdsLevelsAreDecoded) {
    ImageHolder img;
    ASSERT_TRUE(img.load(fixture("dxt1.dds")));
    EXPECT_EQ(img->getFileType(), Image::Format::S3TC);
    EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_FALSE(img->isUnpacked());
    ASSERT_EQ(img->getNumberOfMipmaps(), 2);
    EXPECT_EQ(img->getDataLen(), 8 * 8 * 4 + 4 * 4 * 4);
    EXPECT_EQ(img->getMipmaps()[1].address, img->getData() + 8 * 8 * 4);
    EXPECT_EQ(rgba(img.pixel(1, 1, 4)), "248,0,0,255");
    EXPECT_EQ(rgba(img.pixel(6, 2, 4)), "0,0,248,255");
    EXPECT_EQ(rgba(img.pixel(2, 6, 4)), "162,0,81,255");
    EXPECT_EQ(rgba(img.pixel(5, 4, 4)), "0,0,0,0");
    EXPECT_EQ(rgba(img.pixel(5, 5, 4)), "124,0,124,255");
    EXPECT_EQ(rgba(img->getMipmaps()[1].address + 4 * 15), "0,255,0,255");

    Bytes noCount = fixture("dxt1.dds");
    noCount[28] = 0;
    ImageHolder one;
    ASSERT_TRUE(one.load(noCount));
    EXPECT_EQ(one->getNumberOfMipmaps(), 1);
    EXPECT_EQ(one->getDataLen(), 8 * 8 * 4);
}

TEST_F(ImageContainers, KtxAtcLevels) {
    {
        ImageHolder img;
        ASSERT_TRUE(img.load(fixture("atc_rgb.ktx")));
        EXPECT_EQ(img->getFileType(), Image::Format::ATITC);
        EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGBA8888);
        ASSERT_EQ(img->getNumberOfMipmaps(), 3);
        const MipmapLevel* levels = img->getMipmaps();
        EXPECT_EQ(levels[0].len, 64);
        EXPECT_EQ(levels[1].len, 16);
        EXPECT_EQ(levels[2].len, 4);
        EXPECT_EQ(levels[2].address, img->getData() + 80);
        EXPECT_EQ(rgba(levels[0].address + 4 * 9), "0,0,248,255");
        EXPECT_EQ(rgba(levels[1].address), "0,0,0,0");
        EXPECT_EQ(rgba(levels[2].address), "248,0,0,255");
    }
    {
        GpuExtensions gpu("GL_AMD_compressed_ATC_texture");
        ImageHolder img;
        ASSERT_TRUE(img.load(fixture("atc_rgb.ktx")));
        EXPECT_EQ(img->getRenderFormat(), PixelFormat::ATC_RGB);
        ASSERT_EQ(img->getNumberOfMipmaps(), 3);
        // Each later level is preceded by its 4-byte size.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(img->getMipmaps()[i].address, img->getData() + 12 * i);
            EXPECT_EQ(img->getMipmaps()[i].len, 8);
        }
    }
    Bytes none = fixture("atc_rgb.ktx");
    none[56] = 0;
    ImageHolder empty;
    ASSERT_TRUE(empty.load(none));
    EXPECT_EQ(empty->getNumberOfMipmaps(), 0);
    EXPECT_EQ(empty->getRenderFormat(), PixelFormat::NONE);
}

// Headers that lie about their sizes or level counts fail before anything
// is allocated from them.
TEST_F(ImageContainers, LyingHeadersFail) {
    auto set32 = [](Bytes b, size_t at, uint32_t v) {
        if (b.size() < at + 4)
            ADD_FAILURE() << "fixture too short to patch at " << at;
        else
            compressedPut32(&b[at], v);
        return b;
    };
    const Bytes pvrtc = fixture("pvrtc4_v2.pvr");
    const Bytes rgbaV2 = fixture("rgba_v2.pvr");
    const Bytes rgbaV3 = fixture("rgba_v3.pvr");
    const Bytes dds = fixture("dxt1.dds");
    const Bytes ktx = fixture("atc_rgb.ktx");
    const Bytes pkm = fixture("etc1.pkm");
    // A 1 x 1 RGBA image whose data holds 17 levels of 16 bytes.
    Bytes manyLevels = set32(set32(set32(rgbaV2, 4, 1), 8, 1), 20, 17 * 16);
    manyLevels.resize(52 + 17 * 16);

    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"pvr v2 data length past the end", set32(rgbaV2, 20, 1000)},
        {"pvr v2 more than 16 levels", manyLevels},
        {"pvr v2 pvrtc level cut short", set32(Bytes(pvrtc.begin(), pvrtc.end() - 40), 20, 24)},
        {"pvr v2 zero width", set32(rgbaV2, 8, 0)},
        {"pvr v2 not a power of two", set32(rgbaV2, 8, 3)},
        {"pvr v2 unknown format", set32(rgbaV2, 16, 0x14)},
        {"pvr v3 17 levels", set32(rgbaV3, 44, 17)},
        {"pvr v3 levels past the data", set32(rgbaV3, 44, 3)},
        {"pvr v3 metadata past the end", set32(rgbaV3, 48, 0x7FFFFFF0)},
        {"pvr v3 huge size", set32(set32(rgbaV3, 24, 0xFFFFFFFF), 28, 0xFFFFFFFF)},
        // Uncompressed levels were cut to whatever data there was, so the
        // sizes reached the texture upload unchecked.
        {"pvr v3 side past the image limit", set32(set32(rgbaV3, 24, 40000), 28, 40000)},
        {"pvr v2 uncompressed level cut short", set32(set32(rgbaV2, 4, 64), 8, 64)},
        {"dds 17 levels", set32(dds, 28, 17)},
        {"dds blocks cut short", Bytes(dds.begin(), dds.end() - 8)},
        {"dds huge size", set32(set32(dds, 12, 0x40000000), 16, 0x40000000)},
        {"dds header cut", Bytes(dds.begin(), dds.begin() + 100)},
        {"ktx 17 levels", set32(ktx, 56, 17)},
        {"ktx levels past the end", Bytes(ktx.begin(), ktx.end() - 2)},
        {"ktx key/value data past the end", set32(ktx, 60, 0xFFFFFF00)},
        // Formats with no blocks to decode: nothing in the file bounds the
        // pixels, which were once allocated (and zero-filled) from the header.
        {"ktx unknown internal format, 16384 x 16384", set32(set32(set32(ktx, 28, 0x1234), 36, 16384), 40, 16384)},
        {"dds unknown compression, 8192 x 16384", set32(set32(set32(dds, 84, 0x44434241), 12, 16384), 16, 8192)},
        {"dds height 0", set32(dds, 12, 0)},
        {"dds side past the image limit", set32(dds, 16, kMaxImageSide * 2)},
        {"pkm blocks cut short", Bytes(pkm.begin(), pkm.end() - 1)},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        ImageHolder img;
        EXPECT_FALSE(img.load(c.bytes)) << c.name;
        EXPECT_EQ(img->getData(), nullptr) << c.name;
        EXPECT_EQ(img->getNumberOfMipmaps(), 0) << c.name;
        // The result is the whole report: a failed init writes no line.
        EXPECT_TRUE(log.lines().empty()) << c.name << ": " << log.lines().front();
    }
}

}  // namespace
