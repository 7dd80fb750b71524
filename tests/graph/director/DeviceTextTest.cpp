/*
 * Checks text rendered to pixels through Device, then DPI, vibration, the idle timer, controller
 * notices and accelerometer samples. The text tests build a FontDefinition, pass it through
 * render() and judge the result by its size, its ink box, its colours or a pixel comparison with a
 * second rendering. Comparing renderings with each other leaves exact glyph shapes out of the
 * expectations; those are pinned by the golden pictures. The tests that alter the process-wide
 * device settings save them first and restore them at the end, so that later tests start from the
 * same state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "TestSupport.h"
#include "image/Device.h"
#include "platform/DeviceServicesTesting.h"
#include "platform/SystemFonts.h"

using namespace cairn;

namespace {

// Holds the outcome of one render() call. The starting values double as markers: a failed call
// leaves its outputs alone, so a width of -1 shows that nothing was written.
struct Rendered {
    Data data;
    int width = -1;
    int height = -1;
    bool premultiplied = false;

    test::Pixels pixels() const {
        test::Pixels p;
        p.width = width;
        p.height = height;
        // Takes a copy of the bytes, four per pixel, so the result does not depend on this object
        // staying alive.
        p.rgba.assign(data.getBytes(), data.getBytes() + data.getSize());
        return p;
    }
    // Bounding box of the pixels with any alpha: x0, y0, x1, y1 (exclusive).
    std::array<int, 4> ink() const {
        // Starts inside out, with the minimum at the far edge and the maximum at 0. A picture
        // without ink therefore comes back as {width, height, 0, 0}, with left not below right.
        std::array<int, 4> box{width, height, 0, 0};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (data.getBytes()[(static_cast<size_t>(y) * width + x) * 4 + 3] > 0) {
                    box[0] = std::min(box[0], x);
                    box[1] = std::min(box[1], y);
                    // The added 1 makes the edge exclusive: ink in the last column of a 60 pixel
                    // wide picture, x = 59, gives 60.
                    box[2] = std::max(box[2], x + 1);
                    box[3] = std::max(box[3], y + 1);
                }
        return box;
    }
};

// A 0 for w or h sets no limit on that side. With 80 by 0 the picture is 80 wide and as high as
// its lines need.
FontDefinition definition(const std::string& font, int size, float w = 0, float h = 0) {
    FontDefinition d;
    d._fontName = font;
    d._fontSize = size;
    d._dimensions = Size(w, h);
    return d;
}

// The alignment code is two hex digits. The high one places the text vertically (1 top, 2 bottom,
// 3 middle), the low one horizontally (1 left, 2 right, 3 centre), so the default 0x11 is top
// left.
Rendered render(const char* text, const FontDefinition& def, int align = 0x11) {
    Rendered r;
    r.data = Device::getTextureDataForText(text, def, align, r.width, r.height, r.premultiplied);
    return r;
}

// Compares the natural-size rendering with the same text placed in a box.
bool sameAtOffset(const Rendered& natural, const Rendered& boxed, int dx, int dy) {
    // Only the pixels of the natural rendering are visited. What surrounds them in the box is not
    // compared, and a failed rendering of -1 by -1 has no pixels and counts as equal, so tests
    // check data and sizes separately.
    for (int y = 0; y < natural.height; ++y)
        for (int x = 0; x < natural.width; ++x) {
            const int bx = x + dx, by = y + dy;
            // Text that would stick out of the box is a mismatch, and the check also keeps the
            // read below within the buffer.
            if (bx < 0 || by < 0 || bx >= boxed.width || by >= boxed.height) return false;
            const unsigned char* a = natural.data.getBytes() + (static_cast<size_t>(y) * natural.width + x) * 4;
            const unsigned char* b = boxed.data.getBytes() + (static_cast<size_t>(by) * boxed.width + bx) * 4;
            if (memcmp(a, b, 4) != 0) return false;
        }
    return true;
}

TEST(DeviceText, NaturalSizeIsTheRoundedTextSize) {
    Rendered r = render("Hello", definition("DejaVu Sans", 20));
    ASSERT_FALSE(r.data.isNull());
    auto face = os::FontFace::open(os::systemFontFile(), 20);
    ASSERT_TRUE(face);
    // One line of text is one line height, rounded up to whole pixels. The face is opened from the
    // system font file at the same size to get that number.
    EXPECT_EQ(r.height, static_cast<int>(std::ceil(face->lineHeight())));
    EXPECT_GT(r.width, 30);
    EXPECT_LT(r.width, 80);
    EXPECT_EQ(r.data.getSize(), static_cast<int64_t>(r.width) * r.height * 4);
    EXPECT_TRUE(r.premultiplied);
    auto ink = r.ink();
    EXPECT_LE(ink[0], 3);  // left placement
}

TEST(DeviceText, AlignmentCodesPlaceTheTextInTheBox) {
    const FontDefinition natural = definition("DejaVu Sans", 18);
    Rendered n = render("Align me", natural);
    ASSERT_FALSE(n.data.isNull());
    // The spare 40 by 20 pixels are what alignment hands out: right takes all 40 on the left side,
    // centre takes 20, bottom takes 20 above and middle 10. Code 0x32, middle right, thus moves
    // the text by (40, 10).
    const int W = n.width + 40, H = n.height + 20;
    struct Case {
        int code;
        int dx, dy;
    } cases[] = {
        {0x11, 0, 0},   {0x12, 40, 0}, {0x13, 20, 0},  {0x21, 0, 20},  {0x22, 40, 20},
        {0x23, 20, 20}, {0x31, 0, 10}, {0x32, 40, 10}, {0x33, 20, 10},
    };
    for (const Case& c : cases) {
        Rendered b = render("Align me", definition("DejaVu Sans", 18, W, H), c.code);
        ASSERT_EQ(b.width, W);
        ASSERT_EQ(b.height, H);
        EXPECT_TRUE(sameAtOffset(n, b, c.dx, c.dy)) << std::hex << "code 0x" << c.code;
    }
}

TEST(DeviceText, WrapsWithinTheBoxWidth) {
    const char* text = "one two three four five six";
    Rendered oneLine = render(text, definition("DejaVu Sans", 16));
    Rendered wrapped = render(text, definition("DejaVu Sans", 16, 80, 0));
    ASSERT_FALSE(wrapped.data.isNull());
    EXPECT_EQ(wrapped.width, 80);
    // The single line rendered without a box gives the height of one line, so this asks for at
    // least three lines.
    EXPECT_GE(wrapped.height, 3 * oneLine.height);
    EXPECT_LE(wrapped.ink()[2], 80);
}

TEST(DeviceText, OverflowOneWithoutWrapIsCutAtTheBox) {
    // The box is smaller than the text both ways: 60 is too narrow for the line, and 12 is less
    // than the font size of 16.
    FontDefinition d = definition("DejaVu Sans", 16, 60, 12);
    d._overflow = 1;
    d._enableWrap = false;
    Rendered r = render("a long line that does not fit", d);
    ASSERT_FALSE(r.data.isNull());
    EXPECT_EQ(r.width, 60);
    EXPECT_EQ(r.height, 12);
    EXPECT_EQ(r.ink()[2], 60);  // ink reaches the right edge: the rest is cut off
}

TEST(DeviceText, ShrinkToFitKeepsTheTextInsideTheBox) {
    FontDefinition d = definition("DejaVu Sans", 40, 120, 30);
    // Overflow 2 selects shrinking, where 1 in the test above selects cutting.
    d._overflow = 2;
    Rendered big = render("Shrink this text to fit", definition("DejaVu Sans", 40));
    Rendered r = render("Shrink this text to fit", d);
    ASSERT_FALSE(r.data.isNull());
    // Shows that the text is too wide at its full size; without this the test could pass with no
    // shrinking at all.
    EXPECT_GT(big.width, 120);
    EXPECT_EQ(r.width, 120);
    EXPECT_EQ(r.height, 30);
    auto ink = r.ink();
    // Fails for a picture without ink, whose left edge would be 120 and right edge 0.
    EXPECT_LT(ink[0], ink[2]);
    EXPECT_LE(ink[2], 120);
}

TEST(DeviceText, ShrinkOfTextThatNeverMeasuresIsEmpty) {
    FontDefinition d = definition("DejaVu Sans", 10, 50, 20);
    d._overflow = 2;
    Rendered r = render("   ", d);
    // Spaces alone give the shrinking nothing to measure, and the call answers with null data, not
    // with a blank picture of 50 by 20.
    EXPECT_TRUE(r.data.isNull());
    EXPECT_EQ(r.width, -1);  // outputs untouched on failure
}

TEST(DeviceText, FailuresGiveEmptyDataAndLeaveOutputsAlone) {
    const float inf = std::numeric_limits<float>::infinity();
    // Each row has one reason to fail: no text, empty text, malformed UTF-8 (0x28 cannot continue
    // a sequence opened by 0xC3), font size 0, or a box that is infinite or too large. In the last
    // row the width alone is at fault, as 10 is an ordinary height.
    struct Case {
        const char* text;
        int size;
        float w, h;
    } cases[] = {{nullptr, 12, 0, 0}, {"", 12, 0, 0},      {"bad \xC3\x28 utf8", 12, 0, 0}, {"ok", 0, 0, 0},
                 {"ok", 12, inf, 0},  {"ok", 12, 20, inf}, {"ok", 12, 1e30f, 1e30f},        {"ok", 12, 10001, 10}};
    for (const Case& c : cases) {
        Rendered r = render(c.text, definition("DejaVu Sans", c.size, c.w, c.h));
        EXPECT_TRUE(r.data.isNull()) << (c.text ? c.text : "(null)");
        EXPECT_EQ(r.width, -1);
        EXPECT_EQ(r.height, -1);
        EXPECT_FALSE(r.premultiplied);
    }
}

TEST(DeviceText, UnknownAndPathNamesResolveLikeTheirFonts) {
    Rendered system = render("Fallback", definition("DejaVu Sans", 16));
    // A name that matches no font falls back to the system font instead of failing.
    Rendered unknown = render("Fallback", definition("NoSuchFontAnywhere", 16));
    ASSERT_FALSE(unknown.data.isNull());
    EXPECT_TRUE(sameAtOffset(system, unknown, 0, 0));
    // A font given as a path with an extension is looked up by its base name.
    Rendered arial = render("Fallback", definition("Arial", 16));
    Rendered path = render("Fallback", definition("fonts/Arial.ttf", 16));
    EXPECT_TRUE(sameAtOffset(arial, path, 0, 0));
    // Gives the check above its weight: had Arial itself fallen back to the system font, the path
    // would match it without any lookup by base name.
    EXPECT_FALSE(sameAtOffset(system, arial, 0, 0));
}

// Faces are kept open between calls; a font file replaced on disk under the
// same name is drawn with its new face, and drawing again with a kept face
// gives the same pixels.
TEST(DeviceText, AKeptFaceFollowsItsFileAndDrawsTheSame) {
    const std::string regular = test::readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    const std::string bold = test::readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    if (regular.empty() || bold.empty()) GTEST_SKIP() << "no DejaVu Sans faces installed";
    test::TempDir dir;
    ASSERT_TRUE(dir.write("CairnKeptFace.ttf", regular));
    ASSERT_TRUE(dir.write("CairnOtherFace.ttf", bold));
    // The font is named by the full path of a temporary copy, so the test can overwrite the file
    // without touching an installed font.
    const FontDefinition kept = definition(dir.file("CairnKeptFace.ttf"), 18);
    const Rendered first = render("Kept faces", kept);
    ASSERT_FALSE(first.data.isNull());
    const Rendered again = render("Kept faces", kept);
    // Compared separately because sameAtOffset() accepts a second picture that is larger than the
    // first.
    ASSERT_EQ(again.width, first.width);
    EXPECT_TRUE(sameAtOffset(first, again, 0, 0));

    ASSERT_TRUE(dir.write("CairnKeptFace.ttf", bold));
    const Rendered replaced = render("Kept faces", kept);
    // The bold face under a name not drawn before, so it cannot come from a kept face; it shows
    // what the replaced file should look like.
    const Rendered fresh = render("Kept faces", definition(dir.file("CairnOtherFace.ttf"), 18));
    ASSERT_FALSE(fresh.data.isNull());
    // Bold text runs wider or narrower than regular, so an equal width would mean the old face was
    // still in use.
    EXPECT_NE(replaced.width, first.width);
    ASSERT_EQ(replaced.width, fresh.width);
    EXPECT_TRUE(sameAtOffset(fresh, replaced, 0, 0));
}

TEST(DeviceText, ColoursArePremultiplied) {
    FontDefinition d = definition("DejaVu Sans", 24);
    d._fontFillColor = Color3B(255, 0, 0);
    d._fontAlpha = 128;
    Rendered r = render("M", d);
    ASSERT_FALSE(r.data.isNull());
    int maxAlpha = 0;
    for (int64_t i = 0; i < r.data.getSize(); i += 4) {
        const unsigned char* p = r.data.getBytes() + i;
        // A premultiplied colour cannot exceed its alpha, give or take 1 for rounding. Without
        // premultiplying, red would be 255 beside an alpha of 128.
        EXPECT_LE(p[0], p[3] + 1);
        EXPECT_EQ(p[1], 0);
        maxAlpha = std::max(maxAlpha, int(p[3]));
    }
    // Pixels wholly inside the letter carry the full font alpha of 128, while those on its edges
    // have less, so the maximum is the value to compare.
    EXPECT_NEAR(maxAlpha, 128, 2);
}

TEST(DeviceText, StrokeWidensTheInk) {
    FontDefinition plain = definition("DejaVu Sans", 24, 80, 40);
    FontDefinition stroked = plain;
    stroked._stroke._strokeEnabled = true;
    stroked._stroke._strokeSize = 4;
    stroked._stroke._strokeColor = Color3B(0, 0, 255);
    Rendered a = render("O", plain, 0x33);
    // Both are centred in the same box, so the stroke has to push the ink out on the left and on
    // the right alike.
    Rendered b = render("O", stroked, 0x33);
    auto ia = a.ink(), ib = b.ink();
    EXPECT_LE(ib[0], ia[0] - 1);
    EXPECT_GE(ib[2], ia[2] + 1);
    // Blue outline around a white filling.
    bool blue = false;
    for (int64_t i = 0; i < b.data.getSize(); i += 4) {
        const unsigned char* p = b.data.getBytes() + i;
        // Nearly opaque, strongly blue and almost without red. The white filling cannot match,
        // since its red is as high as its blue.
        if (p[3] > 200 && p[2] > 200 && p[0] < 40) blue = true;
    }
    EXPECT_TRUE(blue);
}

TEST(DeviceText, ReviewedPictures) {
    FontDefinition d = definition("DejaVu Sans", 20, 160, 64);
    d._fontFillColor = Color3B(255, 220, 0);
    d._stroke._strokeEnabled = true;
    d._stroke._strokeSize = 2;
    d._stroke._strokeColor = Color3B(200, 0, 0);
    // The line break gives two lines, and 0x33 centres them in both directions.
    EXPECT_TRUE(test::matchesGolden("device_text_centre_stroke", render("cairn text\nsecond line", d, 0x33).pixels()));
    FontDefinition w = definition("Liberation Serif", 14, 120, 0);
    // Code 0x12 is top right, and the height of 0 lets the paragraph take as many lines as a width
    // of 120 needs.
    EXPECT_TRUE(test::matchesGolden("device_text_wrapped",
                                    render("A wrapped paragraph of serif text, right aligned.", w, 0x12).pixels()));
}

TEST(Device, DpiFromScreenScaleAndIdiom) {
    // The expected values are a base for the idiom times the screen scale: 163 x 3 = 489, 132 x 2
    // = 264 and 160 x 1 = 160.
    struct Case {
        os::DeviceIdiom idiom;
        float scale;
        int dpi;
    } cases[] = {{os::DeviceIdiom::Phone, 3, 489}, {os::DeviceIdiom::Tablet, 2, 264}, {os::DeviceIdiom::Other, 1, 160}};
    const os::DeviceSettings saved = os::deviceSettings();
    for (const Case& c : cases) {
        os::deviceSettings().idiom = c.idiom;
        os::deviceSettings().screenScale = c.scale;
        // Drops the DPI kept from the previous row, so that the new settings are read; the reset
        // at the end does the same for the tests that follow.
        Device::resetDPIForTesting();
        EXPECT_EQ(Device::getDPI(), c.dpi);
    }
    os::deviceSettings() = saved;
    Device::resetDPIForTesting();
}

TEST(Device, VibrateAndKeepScreenOnReachThePlatform) {
    // The list is compared as a whole below, so sounds played by earlier tests have to go first.
    os::clearPlayedSystemSounds();
    const os::DeviceSettings saved = os::deviceSettings();
    os::deviceSettings().model = "iPhone";
    Device::vibrate(0.5f);
    os::deviceSettings().model = "iPad";
    Device::vibrate(0.5f);
    // One entry for each call, in order: the iPhone model plays 1352 and the iPad model 4095.
    EXPECT_EQ(os::playedSystemSounds(), (std::vector<int>{1352, 4095}));
    Device::setKeepScreenOn(true);
    EXPECT_TRUE(os::idleTimerDisabled());
    Device::setKeepScreenOn(false);
    EXPECT_FALSE(os::idleTimerDisabled());
    os::deviceSettings() = saved;
}

TEST(GameControllers, ConnectionNoticesReachTheCallbacks) {
    // Only its address matters: it stands for the controller, and the callbacks check that the
    // same pointer arrives.
    int dummy = 0;
    os::ControllerNoticesTesting::postConnected(&dummy);  // nobody observes yet
    std::vector<std::string> log;
    auto* handler = GCControllerConnectionEventHandler::getInstance();
    handler->observerConnection([&](void* c) { log.push_back(c == &dummy ? "connected" : "?"); },
                                [&](void* c) { log.push_back(c == &dummy ? "disconnected" : "?"); });
    os::ControllerNoticesTesting::postConnected(&dummy);
    os::ControllerNoticesTesting::postDisconnected(&dummy);
    // The callbacks refer to locals of this test, so the handler must be gone before they are; the
    // notice posted afterwards must leave no entry in the log.
    GCControllerConnectionEventHandler::destroyInstance();
    GCControllerConnectionEventHandler::destroyInstance();  // no instance: nothing happens
    os::ControllerNoticesTesting::postConnected(&dummy);
    EXPECT_EQ(log, (std::vector<std::string>{"connected", "disconnected"}));
}

}  // namespace

#include "director/Director.h"
#include "scene2d/EventDispatcher.h"
#include "core/EventListenerAcceleration.h"

namespace {

TEST(Accelerometer, SamplesAreRemappedByOrientation) {
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    // The dispatcher belongs to the shared Director, so delivery is switched on here whatever
    // state it was left in.
    dispatcher->setEnabled(true);
    std::vector<std::array<double, 3>> seen;
    auto* listener = EventListenerAcceleration::create([&](Acceleration* a, Event*) {
        seen.push_back({a->x, a->y, a->z});
    });
    dispatcher->addEventListenerWithFixedPriority(listener, 1);

    // The sample is x = 0.25, y = 0.5 throughout. Orientation 1 passes it on unchanged, 3 gives
    // (-y, x) = (-0.5, 0.25) and 4 gives (y, -x) = (0.5, -0.25). The unknown value 9 logs a
    // message and leaves the sample as it is.
    struct Case {
        int orientation;
        double x, y;
    } cases[] = {{1, 0.25, 0.5}, {2, -0.5, -0.25}, {3, -0.5, 0.25}, {4, 0.5, -0.25}, {9, 0.25, 0.5}};
    const int savedOrientation = os::deviceSettings().statusBarOrientation;
    Device::setAccelerometerEnabled(true);
    test::LogCapture logs;
    for (const Case& c : cases) {
        os::deviceSettings().statusBarOrientation = c.orientation;
        os::MotionSensorTesting::deliverSample({0.25, 0.5, -1.0, 12.0});
    }
    EXPECT_TRUE(logs.contains("unknown orientation"));
    // Has to stop the test on a mismatch, because the loop indexes both lists by the same
    // position.
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_DOUBLE_EQ(seen[i][0], cases[i].x) << "orientation " << cases[i].orientation;
        EXPECT_DOUBLE_EQ(seen[i][1], cases[i].y) << "orientation " << cases[i].orientation;
        EXPECT_DOUBLE_EQ(seen[i][2], -1.0);  // z is never remapped
    }
    Device::setAccelerometerInterval(0.1f);
    // The interval was given as a float, and 0.1f widened to double differs from 0.1, so the
    // expected value has to be the float too.
    EXPECT_DOUBLE_EQ(os::MotionSensor::shared().updateInterval(), 0.1f);
    Device::setAccelerometerEnabled(false);
    os::MotionSensorTesting::deliverSample({1, 1, 1, 13});
    // The sample delivered after switching off must not arrive, so the count stays at five.
    EXPECT_EQ(seen.size(), std::size(cases));
    os::deviceSettings().statusBarOrientation = savedOrientation;
    // The listener writes to a local vector, so it has to leave the shared dispatcher before the
    // test returns.
    dispatcher->removeEventListener(listener);
    CCAccelerometerDispatcher::destroyInstance();
}

}  // namespace
