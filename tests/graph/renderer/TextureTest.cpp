// Textures on a real context: images become textures of the right format
// and bytes, uploads choose their alignment and filters, failed uploads are
// failures, and the companion and nine-patch data.
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "TextureTestSupport.h"
#include "base/Log.h"
#include "image/FontDefinition.h"
#include "image/Image.h"
#include "platform/GLRecorder.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"

using namespace cairn;
using namespace cairn::texturetest;
using PF = Texture2D::PixelFormat;

namespace {

class TextureTest : public TextureGLTest {};

Image* textureTestImage(const std::string& fixture) {
    auto* image = new Image();
    EXPECT_TRUE(image->initWithImageFile(test::fixturePath("textures/" + fixture))) << fixture;
    image->autorelease();
    return image;
}

}  // namespace

TEST_F(TextureTest, GreyPngBecomesAnRgba8888TextureWithTheGreyBytes) {
    Image* image = textureTestImage("grey.png");
    ASSERT_EQ(image->getRenderFormat(), PF::I8);

    Texture2D texture;
    ASSERT_TRUE(texture.initWithImage(image));
    EXPECT_EQ(texture.getPixelFormat(), PF::RGBA8888);
    EXPECT_EQ(texture.getPixelsWide(), 3);
    EXPECT_EQ(texture.getPixelsHigh(), 2);
    EXPECT_FLOAT_EQ(texture.getMaxS(), 1.0f);
    EXPECT_FLOAT_EQ(texture.getMaxT(), 1.0f);
    EXPECT_NE(texture.getName(), 0u);
    EXPECT_EQ(texture.getPath(), image->getFilePath());

    // Row 0 of the texture is the first row of the file.
    const std::vector<unsigned char> pixels = readTexture(texture.getName(), 3, 2);
    const unsigned char grey[] = {0, 60, 120, 180, 240, 255};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pixels[i * 4 + 0], grey[i]);
        EXPECT_EQ(pixels[i * 4 + 1], grey[i]);
        EXPECT_EQ(pixels[i * 4 + 2], grey[i]);
        EXPECT_EQ(pixels[i * 4 + 3], 255);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureTest, RequestedFormatDecidesTheLayout) {
    Image* image = textureTestImage("rgb.png");
    ASSERT_EQ(image->getRenderFormat(), PF::RGB888);

    Texture2D packed;
    ASSERT_TRUE(packed.initWithImage(image, PF::RGB565));
    EXPECT_EQ(packed.getPixelFormat(), PF::RGB565);
    EXPECT_EQ(packed.getBitsPerPixelForFormat(), 16u);
    EXPECT_STREQ(packed.getStringForFormat(), "RGB565");

    Texture2D kept;
    ASSERT_TRUE(kept.initWithImage(image, PF::AUTO));
    EXPECT_EQ(kept.getPixelFormat(), PF::RGB888);
    const std::vector<unsigned char> pixels = readTexture(kept.getName(), 2, 2);
    EXPECT_EQ(std::vector<unsigned char>(pixels.begin(), pixels.begin() + 8),
              (std::vector<unsigned char>{255, 0, 0, 255, 0, 255, 0, 255}));
}

TEST_F(TextureTest, UnpackAlignmentFollowsTheRowLength) {
    struct Case {
        PF format;
        int width;
        int height;
        int levels;
        const char* expected;
    };
    const Case cases[] = {
        {PF::RGB888, 3, 3, 1, "glPixelStorei(3317, 1)"},   {PF::RGB888, 2, 2, 1, "glPixelStorei(3317, 2)"},
        {PF::RGBA8888, 1, 1, 1, "glPixelStorei(3317, 4)"}, {PF::RGBA8888, 2, 2, 1, "glPixelStorei(3317, 8)"},
        {PF::RGBA8888, 2, 2, 2, "glPixelStorei(3317, 1)"},
    };
    std::vector<unsigned char> bytes(64, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        MipmapInfo levels[2] = {{bytes.data(), 48}, {bytes.data(), 16}};
        Texture2D texture;
        gl::Recorder rec(true);
        ASSERT_TRUE(texture.initWithMipmaps(levels, c.levels, c.format, c.width, c.height));
        EXPECT_EQ(rec.texts("glPixelStorei"), std::vector<std::string>{c.expected});
    }
}

TEST_F(TextureTest, MipmapChainHalvesEachLevelAndPicksMipmapFilters) {
    std::vector<unsigned char> bytes(4 * 2 * 4, 90);
    MipmapInfo levels[3] = {{bytes.data(), 32}, {bytes.data(), 8}, {bytes.data(), 4}};
    Texture2D texture;
    gl::Recorder rec(true);
    ASSERT_TRUE(texture.initWithMipmaps(levels, 3, PF::RGBA8888, 4, 2));
    std::vector<std::string> sizes;
    for (const gl::Call& call : rec.calls())
        if (call.name == "glTexImage2D")
            sizes.push_back(std::to_string(static_cast<int>(call.args[1])) + ":" +
                            std::to_string(static_cast<int>(call.args[3])) + "x" +
                            std::to_string(static_cast<int>(call.args[4])));
    EXPECT_EQ(sizes, (std::vector<std::string>{"0:4x2", "1:2x1", "2:1x1"}));
    EXPECT_TRUE(texture.hasMipmaps());
    EXPECT_FALSE(texture.hasPremultipliedAlpha());
    const std::vector<std::string> params = rec.texts("glTexParameteri");
    ASSERT_FALSE(params.empty());
    EXPECT_EQ(params[0], "glTexParameteri(3553, 10241, 9985)");  // MIN filter LINEAR_MIPMAP_NEAREST
}

TEST_F(TextureTest, AliasingWithoutANameOnlyChangesTheNextUpload) {
    Texture2D texture;
    {
        gl::Recorder rec(true);
        texture.setAliasTexParameters();
        EXPECT_TRUE(rec.calls().empty());
    }
    unsigned char pixel[4] = {1, 2, 3, 4};
    gl::Recorder rec(true);
    ASSERT_TRUE(texture.initWithData(pixel, 4, PF::RGBA8888, 1, 1, Size(1, 1)));
    const std::vector<std::string> params = rec.texts("glTexParameteri");
    ASSERT_GE(params.size(), 2u);
    EXPECT_EQ(params[0], "glTexParameteri(3553, 10241, 9728)");  // NEAREST
    EXPECT_EQ(params[1], "glTexParameteri(3553, 10240, 9728)");
}

TEST_F(TextureTest, FailedUploadIsAFailure) {
    Image* image = textureTestImage("grey.png");
    Texture2D texture;
    {
        FailingUploads failing;
        test::LogCapture logs;
        EXPECT_FALSE(texture.initWithImage(image));
        EXPECT_TRUE(logs.contains("OpenGL error 0x0505 in"));
    }
    // Size and format stay as they were: nothing was uploaded.
    EXPECT_EQ(texture.getPixelFormat(), PF::AUTO);
    EXPECT_EQ(texture.getPixelsWide(), 0);
    EXPECT_FALSE(texture.updateWithData(image->getData(), 0, 0, 1, 1));

    // Rejections before GL is touched: no levels, a format without an
    // entry say nothing; an image larger than the GPU allows is refused
    // with a line, as every size a file can ask for past a bound is.
    unsigned char pixel[4] = {0, 0, 0, 0};
    MipmapInfo level{pixel, 4};
    SmallTextureLimit gpu;
    gl::Recorder rec(true);
    test::LogCapture logs;
    EXPECT_FALSE(texture.initWithMipmaps(&level, 0, PF::RGBA8888, 1, 1));
    EXPECT_FALSE(texture.initWithMipmaps(&level, 1, PF::ETC, 1, 1));
    EXPECT_FALSE(texture.initWithMipmaps(&level, 1, PF::AUTO, 1, 1));
    EXPECT_TRUE(logs.lines().empty()) << logs.lines().size() << " lines";
    const int maxSize = Configuration::getInstance()->getMaxTextureSize();
    ASSERT_GT(maxSize, 0);
    Image wide;
    std::vector<unsigned char> row(static_cast<size_t>(maxSize + 1) * 4, 0);
    ASSERT_TRUE(wide.initWithRawData(row.data(), 0, maxSize + 1, 1, 8));
    EXPECT_FALSE(texture.initWithImage(&wide));
    EXPECT_EQ(rec.count("glGenTextures"), 0u);
    EXPECT_TRUE(logs.contains("larger than")) << "the GPU's size refusal is logged";
}

// Sizes from file headers reach the upload: a DDS of height 0 gave a row
// length that overflowed an int, and a level shorter than its pixels would
// be read past by GL.
TEST_F(TextureTest, UploadRefusesSizesItCannotHonour) {
    std::vector<unsigned char> bytes(64, 0);
    struct Case {
        const char* name;
        PF format;
        int width;
        int height;
        int levels;
        int len;
    };
    const Case cases[] = {
        {"height 0 with a row past the int range", PF::RGBA8888, 0x4000000, 0, 1, 64},
        {"width 0", PF::RGBA8888, 0, 4, 1, 64},
        {"row past the int range", PF::RGBA8888, 0x20000000, 1, 1, 64},
        {"negative height", PF::RGB888, 4, -1, 1, 64},
        {"first level shorter than its pixels", PF::RGBA8888, 4, 4, 1, 63},
        {"second level shorter than its pixels", PF::RGBA8888, 8, 2, 2, 16},
    };
    for (const Case& c : cases) {
        MipmapInfo levels[2] = {{bytes.data(), c.len}, {bytes.data(), 3}};
        Texture2D texture;
        gl::Recorder rec(true);
        EXPECT_FALSE(texture.initWithMipmaps(levels, c.levels, c.format, c.width, c.height)) << c.name;
        EXPECT_EQ(rec.count("glTexImage2D"), 0u) << c.name;
    }
    // No bytes at all is a texture whose pixels come later.
    MipmapInfo none{nullptr, 0};
    Texture2D texture;
    EXPECT_TRUE(texture.initWithMipmaps(&none, 1, PF::RGBA8888, 4, 4));
}

// An image whose pixel bytes end before its rows do.
class TextureTestShortImage : public Image {
public:
    TextureTestShortImage() {
        _width = 4;
        _height = 4;
        _renderFormat = PF::RGBA8888;
        _dataLen = 4 * 4 * 4 - 1;
        _data = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(_dataLen), 1));
    }
};

TEST_F(TextureTest, ImageWithTooFewBytesIsRefusedBeforeUpload) {
    TextureTestShortImage image;
    Texture2D texture;
    test::LogCapture logs;
    gl::Recorder rec(true);
    EXPECT_FALSE(texture.initWithImage(&image, PF::AUTO));
    EXPECT_FALSE(texture.initWithImage(&image, PF::RGB565));
    EXPECT_EQ(rec.count("glTexImage2D"), 0u);
    EXPECT_TRUE(logs.contains("fewer than its 4 x 4 pixels need"));
}

// A grey image that the decoders take (one byte a pixel, far below their
// bound) but that would pass it four times over as RGBA.
class TextureTestWideGreyImage : public Image {
public:
    TextureTestWideGreyImage(int width, int height) {
        _width = width;
        _height = height;
        _renderFormat = PF::I8;
        _dataLen = static_cast<ssize_t>(width) * height;
        // Never written, so the pages are never touched.
        _data = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(_dataLen), 1));
    }
};

TEST_F(TextureTest, ConversionPastTheImageBoundIsRefusedBeforeItsBuffer) {
    const int maxSize = Configuration::getInstance()->getMaxTextureSize();
    ASSERT_GT(maxSize, 0);
    const int height = static_cast<int>(kMaxImageBytes / 4 / static_cast<uint64_t>(maxSize)) + 1;
    ASSERT_LE(height, maxSize);
    TextureTestWideGreyImage grey(maxSize, height);
    ASSERT_NE(grey.getData(), nullptr);
    {
        Texture2D texture;
        test::LogCapture logs;
        gl::Recorder rec(true);
        EXPECT_FALSE(texture.initWithImage(&grey, PF::RGBA8888));
        EXPECT_EQ(rec.count("glTexImage2D"), 0u);
        EXPECT_TRUE(logs.contains("bytes once converted, more than the"));
    }
    // The conversion itself holds the same bound for its other callers: the
    // bytes come back as they were.
    unsigned char* out = nullptr;
    ssize_t outLen = 0;
    test::LogCapture logs;
    EXPECT_EQ(Texture2D::convertDataToFormat(grey.getData(), grey.getDataLen(), PF::I8, PF::RGBA8888, &out, &outLen),
              PF::I8);
    EXPECT_EQ(out, grey.getData());
    EXPECT_EQ(outLen, grey.getDataLen());
    EXPECT_TRUE(logs.contains("would take"));
    // Within the bound the same conversion is made.
    EXPECT_EQ(Texture2D::convertDataToFormat(grey.getData(), 64, PF::I8, PF::RGBA8888, &out, &outLen), PF::RGBA8888);
    EXPECT_EQ(outLen, 256);
    std::free(out);
}

// An RGB image of a pattern no two rows share, taller than one band of the
// conversion.
class TextureTestPatternImage : public Image {
public:
    TextureTestPatternImage(int width, int height) {
        _width = width;
        _height = height;
        _renderFormat = PF::RGB888;
        _dataLen = static_cast<ssize_t>(width) * height * 3;
        _data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(_dataLen)));
        for (ssize_t i = 0; i < _dataLen; ++i) _data[i] = static_cast<unsigned char>(i * 7 + i / 3 / width);
    }
};

// A converted upload holds a band of rows at a time, not a second picture:
// the texture is allocated empty and filled band by band, and holds the
// bytes the whole conversion makes.
TEST_F(TextureTest, ConvertedUploadGoesUpInBandsWithTheWholeConversionsBytes) {
    const int width = 600;
    const int height = 700;
    TextureTestPatternImage image(width, height);
    unsigned char* whole = nullptr;
    ssize_t wholeLen = 0;
    ASSERT_EQ(Texture2D::convertDataToFormat(image.getData(), image.getDataLen(), PF::RGB888, PF::RGBA8888, &whole,
                                             &wholeLen),
              PF::RGBA8888);
    std::vector<unsigned char> expected(whole, whole + wholeLen);
    std::free(whole);

    Texture2D texture;
    gl::Recorder rec(true);
    ASSERT_TRUE(texture.initWithImage(&image, PF::RGBA8888));
    EXPECT_EQ(texture.getPixelFormat(), PF::RGBA8888);
    ASSERT_EQ(rec.count("glTexImage2D"), 1u);
    int covered = 0;
    int bands = 0;
    for (const gl::Call& call : rec.calls()) {
        if (call.name == "glTexImage2D") {
            EXPECT_EQ(call.args[8], 0.0) << "allocated with pixels";
        }
        if (call.name != "glTexSubImage2D") continue;
        EXPECT_EQ(static_cast<int>(call.args[3]), covered) << "bands in order";
        EXPECT_EQ(static_cast<int>(call.args[4]), width);
        covered += static_cast<int>(call.args[5]);
        ++bands;
    }
    EXPECT_EQ(covered, height);
    EXPECT_GT(bands, 1);

    // Read back bottom row first: row y of the image is GL row y.
    const std::vector<unsigned char> pixels = readTexture(texture.getName(), width, height);
    ASSERT_EQ(pixels.size(), expected.size());
    EXPECT_TRUE(pixels == expected);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureTest, AlphaCompanionIsBoundOnUnitOne) {
    unsigned char pixel[4] = {9, 9, 9, 9};
    Texture2D texture;
    ASSERT_TRUE(texture.initWithData(pixel, 4, PF::RGBA8888, 1, 1, Size(1, 1)));
    {
        glstate::invalidateStateCache();
        gl::Recorder rec(true);
        glstate::bindTexture2D(&texture);
        EXPECT_EQ(rec.count("glBindTexture"), 1u);
        for (const std::string& unit : rec.texts("glActiveTexture")) EXPECT_EQ(unit, "glActiveTexture(33984)");
    }

    texture.setAlphaTexture(nullptr);
    EXPECT_FALSE(texture.hasPremultipliedAlpha());
    auto* alpha = new Texture2D();
    ASSERT_TRUE(alpha->initWithData(pixel, 4, PF::RGBA8888, 1, 1, Size(1, 1)));
    texture.setAlphaTexture(alpha);
    alpha->release();
    EXPECT_TRUE(texture.hasPremultipliedAlpha());
    EXPECT_EQ(texture.getAlphaTextureName(), alpha->getName());

    glstate::invalidateStateCache();
    gl::Recorder rec(true);
    glstate::bindTexture2D(&texture);
    const std::vector<std::string> binds = rec.texts("glBindTexture");
    EXPECT_EQ(binds, (std::vector<std::string>{"glBindTexture(3553, " + std::to_string(texture.getName()) + ")",
                                               "glBindTexture(3553, " + std::to_string(alpha->getName()) + ")"}));
    EXPECT_EQ(rec.texts("glActiveTexture").back(), "glActiveTexture(33985)");
}

// A ring of alpha companions would keep every texture in it alive for ever
// (the leak checker of the sanitizer run sees it): a companion that has one
// of its own is refused, and so is the texture itself.
TEST_F(TextureTest, AlphaCompanionsCannotFormARing) {
    auto* a = new Texture2D();
    auto* b = new Texture2D();
    a->setAlphaTexture(a);
    EXPECT_EQ(a->getAlphaTexture(), nullptr);
    a->setAlphaTexture(b);
    EXPECT_EQ(a->getAlphaTexture(), b);
    b->setAlphaTexture(a);
    EXPECT_EQ(b->getAlphaTexture(), nullptr);
    a->release();
    b->release();
}

TEST_F(TextureTest, CapInsetsPerFrameFallBackToTheTextureWide) {
    Texture2D texture;
    EXPECT_FALSE(texture.isContain9PatchInfo());
    auto* frame = reinterpret_cast<SpriteFrame*>(&texture);  // only compared as a key
    texture.addSpriteFrameCapInset(nullptr, Rect(1, 2, 3, 4));
    texture.addSpriteFrameCapInset(frame, Rect(5, 6, 7, 8));
    EXPECT_TRUE(texture.isContain9PatchInfo());
    EXPECT_TRUE(texture.getSpriteFrameCapInset(frame).equals(Rect(5, 6, 7, 8)));
    EXPECT_TRUE(texture.getSpriteFrameCapInset(nullptr).equals(Rect(1, 2, 3, 4)));
    texture.removeSpriteFrameCapInset(frame);
    EXPECT_TRUE(texture.getSpriteFrameCapInset(frame).equals(Rect(1, 2, 3, 4)));
}

TEST_F(TextureTest, TextRendersIntoTheDefaultFormat) {
    Texture2D texture;
    EXPECT_FALSE(texture.initWithString("", "Arial", 20));
    EXPECT_FALSE(texture.initWithString(nullptr, "Arial", 20));
    FontDefinition def;
    def._fontName = "Arial";
    def._fontSize = 20;
    def._vertAlignment = static_cast<TextVAlignment>(3);
    EXPECT_FALSE(texture.initWithString("cairn", def));
    EXPECT_EQ(texture.getName(), 0u);

    ASSERT_TRUE(texture.initWithString("cairn", "Arial", 20));
    EXPECT_EQ(texture.getPixelFormat(), PF::RGBA8888);
    EXPECT_GT(texture.getPixelsWide(), 10);
    EXPECT_GT(texture.getPixelsHigh(), 5);
    EXPECT_TRUE(texture.hasPremultipliedAlpha());
    // Somewhere in the bitmap the white glyphs are opaque.
    const std::vector<unsigned char> pixels =
        readTexture(texture.getName(), texture.getPixelsWide(), texture.getPixelsHigh());
    unsigned char brightest = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) brightest = std::max(brightest, pixels[i + 3]);
    EXPECT_GT(brightest, 200);

    Texture2D::setDefaultAlphaPixelFormat(PF::RGBA4444);
    ASSERT_TRUE(texture.initWithString("cairn", "Arial", 20));
    EXPECT_EQ(texture.getPixelFormat(), PF::RGBA4444);
}

// A script hands the font size as any number: beyond an int it is held at
// the int range (no out-of-range conversion), and NaN is no size at all.
TEST_F(TextureTest, FontSizesBeyondAnIntAreHeldInRange) {
    for (float size : {3e9f, -3e9f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        Texture2D texture;
        const bool made = texture.initWithString("cairn", "Arial", size);
        EXPECT_TRUE(!made || (texture.getPixelsWide() > 0 && texture.getPixelsHigh() > 0)) << size;
    }
}

TEST_F(TextureTest, UploadsInstallThePositionTextureProgramWhichDrawsThem) {
    const unsigned char red[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    Texture2D texture;
    EXPECT_EQ(texture.getGLProgram(), nullptr);
    ASSERT_TRUE(texture.initWithData(red, 16, PF::RGBA8888, 2, 2, Size(2, 2)));
    GLProgram* program = texture.getGLProgram();
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program, GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE));

    // With identity matrices a 2 x 2 texture at (-1, -1) covers clip space.
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glstate::blendFunc(BlendFunc::DISABLE.src, BlendFunc::DISABLE.dst);
    texture.drawAtPoint(Vec2(-1, -1));
    test::Pixels p = readAll();
    EXPECT_EQ(p.hex(5, 5), "255,0,0,255");
    EXPECT_EQ(p.hex(60, 60), "255,0,0,255");

    glClear(GL_COLOR_BUFFER_BIT);
    texture.drawInRect(Rect(0, 0, 1, 1));  // the top-right quarter only
    p = readAll();
    EXPECT_EQ(p.hex(48, 16), "255,0,0,255");
    EXPECT_EQ(p.hex(16, 48), "0,0,255,255");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
