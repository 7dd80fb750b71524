// Loading bars (the cut to the percent, the two directions, nine-slice mode,
// the lazy fit, clone) and sliders (the value from the touch, the event
// order, hits on the ball or the bar, the maximum, the ball's looks, clone).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UITestSupport.h"
#include "core/UserDefault.h"
#include "platform/Bundle.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "scene2d/Camera.h"
#include "scene2d/Scene.h"
#include "scene2d/Sprite.h"
#include "ui/LoadingBar.h"
#include "ui/Scale9Sprite.h"
#include "ui/Slider.h"

using namespace cairn;
using namespace cairn::ui;

namespace {

using Log = std::vector<std::string>;

// Loads small fixture images into loading bars and sliders and reads back the stored value, the
// width of the texture cut and the renderers' state; the last test reads pixels. Layout is partly
// lazy, so tests that depend on fitted sizes call render() or frame() before they touch or
// measure. touch() takes a phase (0 press, 1 move, 2 release, 3 cancel) and a surface point.
// Slider events collect as text in two lists, one for each kind of listener, and stay there until
// a test clears them.
class BarTest : public uitest::UITest {
protected:
    void SetUp() override {
        uitest::UITest::SetUp();
        // An existing UserDefault is dropped before the data directory changes, so one created
        // later starts with the temporary directory.
        UserDefault::destroyInstance();
        os::setAppDataDirectory(_data.path());
        root = Node::create();
    }
    void TearDown() override {
        // UserDefault goes first, while _data still exists: the fixture's members are destroyed
        // after TearDown() has returned.
        UserDefault::destroyInstance();
        uitest::UITest::TearDown();
    }
    std::string bar() const { return fixture("bar100x10.png"); }
    std::string ball() const { return fixture("ball16.png"); }
    // The width of the texture rectangle shows how much of the image is drawn. It is not the bar's
    // own size, which stays at 100.
    static float cutWidth(const LoadingBar* b) { return b->getBarRenderer()->getTextureRect().size.width; }

    // 100 x 10, centred at (64, 64): node x 0 is screen x 14.
    Slider* makeSlider() {
        Slider* s = Slider::create(bar(), ball());
        s->loadProgressBarTexture(bar());
        s->setPosition(Vec2(64, 64));
        s->addEventListener([this](Ref*, Slider::EventType t) { log.push_back(std::to_string(static_cast<int>(t))); });
        s->addCCSEventListener([this](Ref*, int t) { studio.push_back(std::to_string(t)); });
        return s;
    }

    test::TempDir _data;
    Node* root = nullptr;
    Log log, studio;
};

// ---- loading bar --------------------------------------------------------------

TEST_F(BarTest, LoadingBarCutsTheTextureToThePercent) {
    LoadingBar* b = LoadingBar::create(bar(), 0);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->getContentSize().equals(Size(100, 10)));
    // The stored value is limited to 0 to 100 and the cut follows it: 150 becomes 100 and -5
    // becomes 0. NAN fails every ordered comparison, so range checks alone would not catch it; it
    // has to end as 0.
    const struct {
        float set, stored, width;
    } cases[] = {{40, 40, 40}, {100, 100, 100}, {0, 0, 0}, {150, 100, 100}, {-5, 0, 0}, {NAN, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        b->setPercent(c.set);
        EXPECT_FLOAT_EQ(b->getPercent(), c.stored);
        EXPECT_FLOAT_EQ(cutWidth(b), c.width);
    }
    // The kept part is the start of the image.
    b->setPercent(40);
    EXPECT_FLOAT_EQ(b->getBarRenderer()->getTextureRect().origin.x, 0);
    // An empty name keeps the image and its name.
    b->loadTexture("");
    EXPECT_EQ(b->getRenderFile().file, bar());
    EXPECT_FLOAT_EQ(cutWidth(b), 40);
}

// A plain bar that fills from the right is mirrored and hangs by its right edge at x 100. The
// start of the image then sits at the right end, and a higher percent grows to the left.
TEST_F(BarTest, LoadingBarDirections) {
    LoadingBar* plain = LoadingBar::create(bar(), 40);
    plain->setDirection(LoadingBar::Direction::RIGHT);
    Scale9Sprite* r = plain->getBarRenderer();
    EXPECT_TRUE(r->isFlippedX());
    EXPECT_EQ(r->getAnchorPoint(), Vec2(1, 0.5f));
    EXPECT_EQ(r->getPosition(), Vec2(100, 5));
    EXPECT_FLOAT_EQ(cutWidth(plain), 40);
    plain->setDirection(2);  // kept, moves nothing, but mirrors
    // A number that is neither direction is stored as given. Anchor and position keep the values
    // of the last known direction.
    EXPECT_EQ(plain->getDirection(), 2);
    EXPECT_EQ(r->getAnchorPoint(), Vec2(1, 0.5f));
    plain->setDirection(0);
    EXPECT_FALSE(r->isFlippedX());
    EXPECT_EQ(r->getPosition(), Vec2(0, 5));

    // Sliced: never mirrored, the preferred width shrinks towards the right edge.
    LoadingBar* sliced = LoadingBar::create(bar(), 40);
    sliced->setScale9Enabled(true);
    sliced->setDirection(LoadingBar::Direction::RIGHT);
    Scale9Sprite* s = sliced->getBarRenderer();
    EXPECT_FALSE(s->isFlippedX());
    EXPECT_EQ(s->getAnchorPoint(), Vec2(1, 0.5f));
    EXPECT_EQ(s->getPosition(), Vec2(100, 5));
    // At 40 % the slices are laid out 40 points wide. The texture rectangle stays at 100, since
    // slicing needs the whole image with both of its end caps.
    EXPECT_FLOAT_EQ(s->getPreferredSize().width, 40);
    sliced->setPercent(25);
    EXPECT_FLOAT_EQ(s->getPreferredSize().width, 25);
    EXPECT_FLOAT_EQ(s->getTextureRect().size.width, 100);
}

TEST_F(BarTest, LoadingBarNineSliceModeAndInsets) {
    LoadingBar* b = LoadingBar::create(bar(), 50);
    b->setScale9Enabled(true);
    b->setCapInsets(Rect(10, 2, 200, 20));  // wider and taller than the image
    // Insets that do not fit the 100 x 10 image are replaced by a one-point centre at (50, 5). The
    // second set spans 10 to 90 and 2 to 8, fits, and is kept as it is.
    EXPECT_TRUE(b->getCapInsets().equals(Rect(50, 5, 1, 1)));
    b->setCapInsets(Rect(10, 2, 80, 6));
    EXPECT_TRUE(b->getCapInsets().equals(Rect(10, 2, 80, 6)));
    // Sliced bars are sized by the widget; the old setting comes back after.
    EXPECT_FALSE(b->isIgnoreContentAdaptWithSize());
    b->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(b->isIgnoreContentAdaptWithSize());
    b->setScale9Enabled(false);
    // Leaving nine-slice mode gives back sizing by content and the plain cut: 50 % shows 50 points
    // again.
    EXPECT_TRUE(b->isIgnoreContentAdaptWithSize());
    EXPECT_FLOAT_EQ(cutWidth(b), 50);
}

// A percent set too early is stored and takes effect once the length is known. For a bar sized by
// its content that is when the texture loads, and for one sized by the widget it is the first
// draw.
TEST_F(BarTest, LoadingBarPercentBeforeTheFirstFitShowsAtTheFit) {
    LoadingBar* early = LoadingBar::create();
    early->setPercent(40);
    early->loadTexture(bar());
    EXPECT_FLOAT_EQ(cutWidth(early), 40);

    // Sized by the widget: the length is only known at the first draw.
    LoadingBar* sized = LoadingBar::create();
    sized->ignoreContentAdaptWithSize(false);
    sized->loadTexture(bar());
    EXPECT_FLOAT_EQ(sized->getTotalLength(), 0);
    sized->setPercent(30);
    sized->setPosition(Vec2(64, 64));
    root->addChild(sized);
    render(root);
    EXPECT_FLOAT_EQ(sized->getTotalLength(), 100);
    EXPECT_FLOAT_EQ(cutWidth(sized), 30);
}

// The source is cut to 40 when it is cloned. The copy must measure the full 100 x 10 image and not
// the cut, or 100 % would show 40 points.
TEST_F(BarTest, LoadingBarCloneStartsFromTheWholeImage) {
    LoadingBar* b = LoadingBar::create(bar(), 40);
    b->setDirection(1);
    auto* copy = dynamic_cast<LoadingBar*>(b->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->getPercent(), 40);
    EXPECT_FLOAT_EQ(cutWidth(copy), 40);
    EXPECT_EQ(copy->getDirection(), 1);
    EXPECT_TRUE(copy->getBarRenderer()->isFlippedX());
    EXPECT_TRUE(copy->getVirtualRendererSize().equals(Size(100, 10)));
    copy->setPercent(100);
    EXPECT_FLOAT_EQ(cutWidth(copy), 100);
}

// ---- slider -------------------------------------------------------------------

TEST_F(BarTest, SliderEventsOfADragAndACancel) {
    // The value is the touch's x less the bar's left end at 14: 44 gives 30 and 54 gives 40. Once
    // the press has hit, moves outside the bar still count and are held at the ends: 200 gives 100
    // and -50 gives 0.
    Slider* s = makeSlider();
    root->addChild(s);
    render(root);
    EXPECT_FLOAT_EQ(s->getContentSize().width, 100);

    touch(0, 44, 64);
    EXPECT_EQ(s->getPercent(), 30);
    touch(1, 54, 64);
    EXPECT_EQ(s->getPercent(), 40);
    touch(1, 200, 64);  // past the end
    EXPECT_EQ(s->getPercent(), 100);
    touch(1, -50, 64);
    EXPECT_EQ(s->getPercent(), 0);
    touch(2, -50, 64);
    // The press and cancel further down log 1 and 3 and no 0, so the four 0s here belong to the
    // moves and the release. The second listener gets 0 for all six.
    EXPECT_EQ(log, (Log{"1", "0", "0", "0", "0", "2"}));
    EXPECT_EQ(studio, (Log{"0", "0", "0", "0", "0", "0"}));

    log.clear();
    touch(0, 64, 64);
    touch(3, 64, 64);
    EXPECT_EQ(log, (Log{"1", "3"}));
    // A cancel does not bring back the earlier value. The press at 64 set 50, and ball and
    // progress bar both stay there.
    EXPECT_EQ(s->getPercent(), 50);
    EXPECT_FLOAT_EQ(s->getSlidBallRenderer()->getPositionX(), 50);
    EXPECT_FLOAT_EQ(s->getProgressBarRenderer()->getTextureRect().size.width, 50);
}

TEST_F(BarTest, SliderValueAgainstTheMaximum) {
    Slider* s = makeSlider();
    root->addChild(s);
    render(root);
    s->setMaxPercent(200);
    touch(0, 14 + 37.9f, 64);  // 37.9 / 100 x 200 = 75.8
    touch(3, 14 + 37.9f, 64);
    // The fraction is dropped, not rounded: 75.8 becomes 75. The ball is placed from the stored
    // whole number, 75 / 200 x 100 = 37.5, and so sits slightly left of the finger at 37.9.
    EXPECT_EQ(s->getPercent(), 75);
    EXPECT_FLOAT_EQ(s->getSlidBallRenderer()->getPositionX(), 37.5f);

    const struct { int set, stored; } cases[] = {{0, 0}, {-5, 0}, {250, 200}, {200, 200}, {150, 150}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        s->setPercent(c.set);
        EXPECT_EQ(s->getPercent(), c.stored);
    }
    log.clear();
    s->setPercent(150);
    // Events come from touches; a value set by code tells the listener nothing.
    EXPECT_TRUE(log.empty());

    // A lower maximum leaves the value until the next setPercent.
    s->setMaxPercent(100);
    EXPECT_EQ(s->getPercent(), 150);
    // The same number as the stored one must still be processed, because it is this call that
    // brings 150 down to the new maximum.
    s->setPercent(150);
    EXPECT_EQ(s->getPercent(), 100);

    test::LogCapture logged;
    s->setMaxPercent(0);
    s->setMaxPercent(-3);
    // A maximum of zero or less is refused without a log line and the old one stays, which keeps a
    // valid divisor for placing the ball: 60 / 100 of 100 points is 60.
    EXPECT_EQ(s->getMaxPercent(), 100);
    EXPECT_TRUE(logged.lines().empty());
    s->setPercent(60);
    EXPECT_FLOAT_EQ(s->getSlidBallRenderer()->getPositionX(), 60);
}

// Either part takes the press. The ball is 16 points wide and sits at node x 100, so 118 - 14 =
// 104 is past the bar but on the ball; the value is held at 100.
TEST_F(BarTest, SliderHitsOnTheBallOrTheBar) {
    Slider* s = makeSlider();
    s->setPercent(100);
    root->addChild(s);
    render(root);
    // The ball's right half overhangs the bar's end (node x 100..108).
    touch(0, 118, 64);
    touch(3, 118, 64);
    EXPECT_EQ(log, (Log{"1", "3"}));
    EXPECT_EQ(s->getPercent(), 100);
    // Above the bar, beside the ball: no hit.
    log.clear();
    // 71 would be within the ball's height (56 to 72) but is above the bar (59 to 69), and the
    // ball is far away at the right end.
    touch(0, 30, 71);
    touch(3, 30, 71);
    EXPECT_TRUE(log.empty());
}

// Answers the value under a point as the touch handlers read it.
class ProbeSlider : public Slider {
public:
    // The object is autoreleased after init(), so it has no owner until a parent adds it.
    static ProbeSlider* make() {
        auto* s = new ProbeSlider();
        s->init();
        s->autorelease();
        return s;
    }
    float valueAt(const Vec2& pt) const { return percentAtTouch(pt); }
    // Sets the camera by hand, so that valueAt() can be asked before any touch has reached the
    // slider.
    void hitBy(const Camera* camera) { _hittedByCamera = camera; }
};

TEST_F(BarTest, SliderValueUnderTheTouchStaysInRange) {
    // The empty root is rendered first so that a running scene exists, whose default camera is
    // needed below.
    render(root);
    ProbeSlider* s = ProbeSlider::make();
    s->loadBarTexture(bar());
    s->loadSlidBallTextureNormal(ball());
    s->setPosition(Vec2(64, 64));
    s->addEventListener([this](Ref*, Slider::EventType t) { log.push_back(std::to_string(static_cast<int>(t))); });
    s->setPercent(50);
    root->addChild(s);
    s->hitBy(director->getRunningScene()->getDefaultCamera());
    // Not drawn yet: no length to measure against.
    EXPECT_FLOAT_EQ(s->valueAt(Vec2(40, 64)), 0);
    // The bar sits unfitted around the slider's origin, so a touch there hits.
    touch(0, 20, 60);
    EXPECT_EQ(log, (Log{"1"}));
    // With no length known the press sets 0 in place of the earlier 50, the same answer valueAt()
    // gave, instead of dividing by zero.
    EXPECT_EQ(s->getPercent(), 0);
    touch(3, 20, 60);

    // This frame fits the bar to 100 points. From here a touch maps to its distance from x 14,
    // limited to 0 to 100, and keeps its fraction: valueAt() answers 37.5 where getPercent() would
    // hold a whole number.
    frame();
    const struct { float x, value; } cases[] = {{14 + 37.5f, 37.5f}, {14 + 150, 100}, {14 - 30, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_FLOAT_EQ(s->valueAt(Vec2(c.x, 64)), c.value);
    }
}

// Pressed and disabled looks each have two forms. With an image of its own the state swaps
// sprites; without one the normal ball is changed, enlarged to 1.1 when pressed and drawn in grey
// when disabled.
TEST_F(BarTest, SliderBallLooks) {
    Slider* s = makeSlider();
    root->addChild(s);
    render(root);
    Sprite* normal = s->getSlidBallNormalRenderer();
    touch(0, 64, 64);
    EXPECT_FLOAT_EQ(normal->getScaleX(), 1.1f);
    touch(2, 64, 64);
    EXPECT_FLOAT_EQ(normal->getScaleX(), 1.0f);

    s->loadSlidBallTexturePressed(fixture("square40.png"));
    touch(0, 64, 64);
    // Once a pressed image is loaded the enlargement must stay off: the normal ball keeps scale 1
    // and is hidden instead.
    EXPECT_FLOAT_EQ(normal->getScaleX(), 1.0f);
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(s->getSlidBallPressedRenderer()->isVisible());
    touch(2, 64, 64);
    EXPECT_TRUE(normal->isVisible());

    s->setEnabled(false);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_EQ(normal->getGLProgramState()->getGLProgram(),
              GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_GRAYSCALE));
    // The slider is enabled again before the image loads, so the next setEnabled(false) is a real
    // change of state and picks the new look.
    s->setEnabled(true);
    s->loadSlidBallTextureDisabled(fixture("square40.png"));
    s->setEnabled(false);
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(s->getSlidBallDisabledRenderer()->isVisible());
}

// The progress bar is already cut to 30 when the clone is made. The copy must know the whole
// image, so that 100 % shows all 100 points and not the 30 left by the cut.
TEST_F(BarTest, SliderCloneStartsFromTheWholeImages) {
    Slider* s = makeSlider();
    s->setPercent(30);
    root->addChild(s);
    render(root);
    auto* copy = dynamic_cast<Slider*>(s->clone());
    ASSERT_NE(copy, nullptr);
    root->addChild(copy);
    // The copy has not been drawn yet; this frame fits it before its cut is read.
    frame();
    EXPECT_EQ(copy->getPercent(), 30);
    EXPECT_FLOAT_EQ(copy->getProgressBarRenderer()->getTextureRect().size.width, 30);
    copy->setPercent(100);
    EXPECT_FLOAT_EQ(copy->getProgressBarRenderer()->getTextureRect().size.width, 100);
    EXPECT_EQ(copy->getBackFile().file, "");
}

// Loading bars at 40 % from the left (y 100) and the right (y 80), both
// showing the red start of the image; a slider at 30 over a stretched
// square, its ball at x 44.
TEST_F(BarTest, BarsAndSliderPicture) {
    LoadingBar* left = LoadingBar::create(bar(), 40);
    left->setPosition(Vec2(64, 100));
    root->addChild(left);
    LoadingBar* right = LoadingBar::create(bar(), 40);
    right->setDirection(LoadingBar::Direction::RIGHT);
    right->setPosition(Vec2(64, 80));
    root->addChild(right);
    Slider* s = Slider::create(fixture("square40.png"), ball());
    s->loadProgressBarTexture(bar());
    // Sizing by content is switched off before the size is set, so the square image is stretched
    // to 100 x 10 and the slider spans x 14 to 114.
    s->ignoreContentAdaptWithSize(false);
    s->setContentSize(Size(100, 10));
    s->setPercent(30);
    s->setPosition(Vec2(64, 40));
    root->addChild(s);
    const test::Pixels p = render(root);
    const Color4B red(255, 0, 0, 255), black(0, 0, 0, 255), white(255, 255, 255, 255);
    EXPECT_TRUE(near(p, 20, 100, red));
    EXPECT_TRUE(near(p, 50, 100, red));
    // The left bar fills 14 to 54, so 50 is the last probe inside and 60 shows the background. The
    // right bar fills 74 to 114, with 78 inside and 70 outside.
    EXPECT_TRUE(near(p, 60, 100, black));
    EXPECT_TRUE(near(p, 110, 80, red));
    EXPECT_TRUE(near(p, 78, 80, red));
    EXPECT_TRUE(near(p, 70, 80, black));
    EXPECT_TRUE(near(p, 20, 40, red));
    // 46 is just above the bar, which ends at y 45, and within the ball, which reaches 48, so this
    // pixel belongs to the ball alone.
    EXPECT_TRUE(near(p, 44, 46, white));
    EXPECT_TRUE(near(p, 80, 40, white));
    EXPECT_TRUE(near(p, 110, 40, Color4B(255, 255, 0, 255)));
    // The stored picture covers the pixels between the probes, such as the ball's outline.
    EXPECT_TRUE(test::matchesGolden("ui_bars_slider", p));
}

}  // namespace
