// The nine-patch cap-inset parser and the engine constants.
#include <cstring>
#include <limits>

#include "ImageTestSupport.h"
#include "base/AutoreleasePool.h"
#include "base/cairnVersion.h"
#include "director/Director.h"
#include "director/ccFPSImages.h"
#include "renderer/NinePatchImageParser.h"

using namespace cairn;
using namespace cairn::imagetest;

namespace {

// A transparent RGBA image with opaque runs on its border: columns
// [x0, x1) of row `row` and rows [y0, y1) of column `column`.
struct NinePatchSheet {
    int width, height;
    std::vector<unsigned char> pixels;
    NinePatchSheet(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}
    void mark(int x, int y) { pixels[(static_cast<size_t>(y) * width + x) * 4 + 3] = 255; }
    void row(int y, int x0, int x1) {
        for (int x = x0; x < x1; ++x) mark(x, y);
    }
    void column(int x, int y0, int y1) {
        for (int y = y0; y < y1; ++y) mark(x, y);
    }
    void load(ImageHolder& img) const { ASSERT_TRUE(img->initWithRawData(pixels.data(), 0, width, height, 8, false)); }
};

std::string ninePatchText(const Rect& r) {
    char text[80];
    std::snprintf(text, sizeof text, "%g,%g,%g,%g", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
}

TEST(NinePatchImageParser, CapInsetsOfAFullImage) {
    NinePatchSheet sheet(10, 10);
    sheet.row(0, 3, 7);
    sheet.column(0, 2, 8);
    ImageHolder img;
    sheet.load(img);
    NinePatchImageParser parser(img.image, Rect(0, 0, 10, 10), false);
    EXPECT_EQ(ninePatchText(parser.parseCapInset()), "3,2,4,6");

    // Insets are in points: divided by the content scale factor.
    gl::Table previous = gl::install(gl::nullTable());
    Director* director = Director::getInstance();
    director->setContentScaleFactor(2.0f);
    EXPECT_EQ(ninePatchText(parser.parseCapInset()), "1.5,1,2,3");
    director->setContentScaleFactor(1.0f);
    director->end();
    director->mainLoop();
    PoolManager::getInstance()->getCurrentPool()->clear();
    gl::install(previous);
}

TEST(NinePatchImageParser, FrameInsideASheet) {
    // The frame starts at (4, 3) in a larger sheet; offsets are frame-relative.
    NinePatchSheet sheet(20, 16);
    sheet.row(3, 4 + 2, 4 + 5);
    sheet.column(4, 3 + 1, 3 + 6);
    sheet.mark(0, 0);  // outside the frame: ignored
    ImageHolder img;
    sheet.load(img);
    NinePatchImageParser parser;
    parser.setSpriteFrameInfo(img.image, Rect(4, 3, 8, 9), false);
    EXPECT_EQ(ninePatchText(parser.parseCapInset()), "2,1,3,5");
}

TEST(NinePatchImageParser, RotatedFrame) {
    // A frame of 6 x 8 stored turned: it covers 8 x 6 pixels of the image.
    // Top row marks [1, 5), the column at x + height - 1 marks [2, 4).
    NinePatchSheet sheet(8, 6);
    sheet.row(0, 1, 5);
    sheet.column(7, 2, 4);
    ImageHolder img;
    sheet.load(img);
    NinePatchImageParser parser(img.image, Rect(0, 0, 6, 8), true);
    // (y2, height - x2, y2 - y1, x2 - x1)
    EXPECT_EQ(ninePatchText(parser.parseCapInset()), "4,3,2,4");
}

TEST(NinePatchImageParser, UnfinishedRunsAndBadInput) {
    NinePatchSheet sheet(10, 10);
    sheet.row(0, 3, 10);  // opaque up to the last pixel: no end
    sheet.column(0, 2, 8);
    ImageHolder img;
    sheet.load(img);
    NinePatchImageParser parser(img.image, Rect(0, 0, 10, 10), false);
    EXPECT_EQ(ninePatchText(parser.parseCapInset()), "3,2,-3,6");

    // A frame reaching outside the image, no image, or no RGBA: nothing.
    parser.setSpriteFrameInfo(img.image, Rect(5, 5, 10, 10), false);
    EXPECT_EQ(ninePatchText(parser.parseCapInset()), "0,0,0,0");
    NinePatchImageParser empty;
    EXPECT_EQ(ninePatchText(empty.parseCapInset()), "0,0,0,0");
    ImageHolder grey;
    ASSERT_TRUE(grey.load(fixture("grey16.png")));
    NinePatchImageParser wrongFormat(grey.image, Rect(0, 0, 3, 2), false);
    EXPECT_EQ(ninePatchText(wrongFormat.parseCapInset()), "0,0,0,0");
}

// Frame numbers come from sprite sheets: ones outside the int range made
// the casts undefined and x + width wrap, so the scan read far outside the
// image.
TEST(NinePatchImageParser, FramesOutsideTheIntRangeGiveNoInsets) {
    NinePatchSheet sheet(10, 10);
    sheet.row(0, 3, 7);
    sheet.column(0, 2, 8);
    ImageHolder img;
    sheet.load(img);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        Rect frame;
        bool rotated;
    };
    const Case cases[] = {
        {"width past the int range", Rect(1, 0, 2.2e9f, 8), false},
        {"x + width wraps", Rect(2147483000.0f, 0, 2000, 8), false},
        {"rotated height wraps", Rect(0, 0, 8, 2.2e9f), true},
        {"negative origin", Rect(-3e9f, 0, 4, 4), false},
        {"not a number", Rect(nan, 0, 4, 4), false},
        {"infinite size", Rect(0, 0, 4, inf), true},
    };
    for (const Case& c : cases) {
        NinePatchImageParser parser(img.image, c.frame, c.rotated);
        EXPECT_EQ(ninePatchText(parser.parseCapInset()), "0,0,0,0") << c.name;
    }
}

TEST(NinePatchImageParser, NinePatchNames) {
    struct Case {
        const char* path;
        bool expected;
    };
    const Case cases[] = {
        {"a.9.png", true},       {"ui/button.9.png", true}, {".9.png", false},
        {"button.9.PNG", false}, {"button.png", false},     {"button.9.png.bak", false},
    };
    for (const Case& c : cases) EXPECT_EQ(NinePatchImageParser::isNinePatchImage(c.path), c.expected) << c.path;
}

TEST(EngineConstants, VersionAndStatisticsImage) {
    EXPECT_STREQ(cairnVersion(), "cairn-3.17");
    EXPECT_EQ(cc_fps_images_len(), 28127u);
    ImageHolder img;
    ASSERT_TRUE(img->initWithImageData(cc_fps_images_png, cc_fps_images_len()));
    EXPECT_EQ(img->getFileType(), Image::Format::PNG);
    EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(img->getWidth(), 999);
    EXPECT_EQ(img->getHeight(), 54);
    // The cell of "0" (the third, 12 pixels wide, 32 high) holds ink; the
    // space beyond the last glyph and the rows below the cells do not.
    auto inked = [&](int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                if (img.pixel(x, y, 4)[3] != 0) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(inked(2 * 12, 0, 12, 32));
    EXPECT_FALSE(inked(80 * 12, 0, 12, 32));
    EXPECT_FALSE(inked(0, 32, 999, 22));
}

}  // namespace
