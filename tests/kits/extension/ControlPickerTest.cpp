// The hue ring, the saturation/brightness panel and the colour picker over
// the sheet our fixture script draws (tests/fixtures/controls/extensions).
#include <cmath>

#include "ControlTestSupport.h"
#include "extension/controls/ControlButton.h"
#include "extension/controls/ControlColourPicker.h"
#include "extension/controls/ControlPotentiometer.h"
#include "extension/controls/ControlSlider.h"
#include "extension/controls/ControlStepper.h"
#include "extension/controls/ControlSwitch.h"
#include "files/FileUtils.h"
#include "scene2d/SpriteFrame.h"

namespace cairn {
namespace controltest {
namespace {

using extension::ControlColourPicker;
using extension::ControlHuePicker;
using extension::ControlSaturationBrightnessPicker;
using extension::HSV;

// The using-declaration makes the inherited method callable from the tests, which can then try
// single points without sending touches.
struct HueProbe : ControlHuePicker {
    using ControlHuePicker::checkSliderPosition;
};
struct PanelProbe : ControlSaturationBrightnessPicker {
    using ControlSaturationBrightnessPicker::checkSliderPosition;
};

class PickerTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // Search paths are global to the process. They are saved before the fixture folder is
        // added and restored in TearDown.
        _savedPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(test::fixturePath("controls"), true);
        // Has to follow addSearchPath(), because the sheet is looked up through the search paths.
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(ControlColourPicker::kSheetPlist);
    }
    void TearDown() override {
        // Drops the loaded frames along with any a test put under the same names, as
        // PanelBoxClampsTheValues does, so the next test starts from the sheet again.
        SpriteFrameCache::destroyInstance();
        FileUtils::getInstance()->setSearchPaths(_savedPaths);
        ControlTest::TearDown();
    }
    // Does the work of create() for a probe type, since the class's own create() would build the
    // plain picker. The reference from new passes to the autorelease pool, so the caller does not
    // release the result.
    template <class T>
    T* probe(Node* target, Vec2 pos) {
        auto* p = new T();
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does
        // not compile in a function that returns a pointer.
        EXPECT_TRUE(p->initWithTargetAndPos(target, pos));
        p->autorelease();
        return p;
    }

private:
    std::vector<std::string> _savedPaths;
};

TEST_F(PickerTest, HuePercentagePlacesTheSliderOnTheRing) {
    Node* target = Node::create();
    ControlHuePicker* hue = ControlHuePicker::create(target, Vec2(8, 8));
    ASSERT_NE(hue, nullptr);
    const float width = hue->getBackground()->getBoundingBox().size.width;
    // The start position is the lower left corner of the ring. The width serves for both axes, so
    // the background is taken to be square.
    const Vec2 centre(8 + width / 2, 8 + width / 2);
    hue->setHuePercentage(0.5f);
    EXPECT_FLOAT_EQ(hue->getHue(), 180);
    // Half of 360 degrees puts the slider at the right end of the ring, on a circle 15 inside the
    // background's edge. Hue 0, below, is the left end, so the ring's angle is the hue minus 180
    // degrees.
    EXPECT_NEAR(hue->getSlider()->getPosition().x, centre.x + width / 2 - 15, 1e-3);
    EXPECT_NEAR(hue->getSlider()->getPosition().y, centre.y, 1e-3);
    hue->setHue(0);
    EXPECT_NEAR(hue->getSlider()->getPosition().x, centre.x - (width / 2 - 15), 1e-3);
    // The ring's sprites are added to the target passed to create(), not to the picker.
    EXPECT_EQ(hue->getBackground()->getParent(), target);
    hue->setEnabled(false);
    EXPECT_EQ(hue->getSlider()->getOpacity(), 128);
}

TEST_F(PickerTest, RingHitTestUsesItsFixedCircle) {
    Node* target = Node::create();
    auto* hue = probe<HueProbe>(target, Vec2(-92, -82));
    watch(hue);
    struct Case {
        Vec2 at;
        bool claimed;
    };
    // The points lie 70, 50, 85, 70 and 59 away from (-10, 0). The band that takes touches
    // therefore starts beyond 59 and ends before 85.
    const Case cases[] = {{Vec2(-10, 70), true},
                          {Vec2(-10, 50), false},
                          {Vec2(-10, 85), false},
                          {Vec2(-10 - 70, 0), true},
                          {Vec2(-10, 59), false}};
    for (const Case& k : cases) EXPECT_EQ(hue->checkSliderPosition(k.at), k.claimed) << k.at.x << "," << k.at.y;
    // Two of the five points are claimed and each raises one event; a refused point raises none.
    EXPECT_EQ(recorder.events(), (std::vector<int>(2, kValueChanged)));
}

TEST_F(PickerTest, PanelBoxClampsTheValues) {
    // A 180-wide panel: the box is 90 wide, 35 in from the start position.
    Texture2D* texture = SpriteFrameCache::getInstance()->getSpriteFrameByName("colourPicker.png")->getTexture();
    // Swaps the panel's frames for 180 by 180 ones under the same names, so the expected numbers
    // do not depend on the sheet's artwork. This must happen before the panel is built.
    for (const char* name : {"colourPickerBackground.png", "colourPickerOverlay.png", "colourPickerShadow.png"})
        SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 180, 180)),
                                                        name);
    Node* target = Node::create();
    auto* panel = probe<PanelProbe>(target, Vec2::ZERO);
    EXPECT_EQ(panel->getBoxSize(), 90);
    struct Case {
        Vec2 at;
        bool claimed;
        float saturation, brightness;
    };
    // The box covers 35 to 125 on both axes. At x = 150 the position stops at 124, which gives 1 -
    // 89/90, so the right edge never quite reaches 0; at the top y = 170 stops at 125 and gives a
    // full 1. Saturation falls from left to right. At y = 90 the brightness is (90 - 35) / 90.
    const Case cases[] = {
        {Vec2(150, 90), true, 1 - 89.0f / 90, 55.0f / 90},  // beyond the box's right edge
        {Vec2(30, 90), true, 1, 55.0f / 90},                // left of the box
        {Vec2(130, 30), true, 1 - 89.0f / 90, 0},           // below the box: its bottom edge
        {Vec2(90, 170), true, 1 - 55.0f / 90, 1},           // above the box
        {Vec2(170, 170), false, 1 - 55.0f / 90, 1},         // outside the circle: unchanged
    };
    // One panel goes through the table in order. The last point is about 113 from the centre (90,
    // 90), outside the radius of 90, and must leave the values of the row before it.
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.at.x << "," << k.at.y);
        EXPECT_EQ(panel->checkSliderPosition(k.at), k.claimed);
        EXPECT_NEAR(panel->getSaturation(), k.saturation, 1e-5);
        EXPECT_NEAR(panel->getBrightness(), k.brightness, 1e-5);
    }
    // The slider itself stays within the circle.
    panel->updateDraggerWithHSV(HSV{0, -2, 3});
    // On the scale of the table above, saturation -2 and brightness 3 would put the slider at
    // (305, 305), so it has to be pulled back towards the centre.
    const Vec2 s = panel->getSlider()->getPosition();
    // The extra 0.01 leaves room for float rounding on the circle itself.
    EXPECT_LE(std::hypot(s.x - 90, s.y - 90), 90.01f);
}

class ColourPickerTest : public PickerTest {};

TEST_F(ColourPickerTest, SetColorShowsTheHueAndPaintsThePanel) {
    ControlColourPicker* picker = ControlColourPicker::create();
    ASSERT_NE(picker, nullptr);
    picker->setColor(Color3B(255, 0, 0));
    EXPECT_DOUBLE_EQ(picker->getHSV().h, 0);
    EXPECT_DOUBLE_EQ(picker->getHSV().s, 1);
    EXPECT_DOUBLE_EQ(picker->getHSV().v, 1);
    EXPECT_FLOAT_EQ(picker->getHuePicker()->getHue(), 0);
    // The background shows the hue at full saturation and brightness, not the chosen colour; the
    // grey further down leaves it red for the same reason.
    EXPECT_EQ(picker->getcolourPicker()->getBackground()->getColor(), Color3B(255, 0, 0));

    // The panel, read back without its overlay, shadow and slider, is red
    // around its centre at (-10, 0) from the picker's.
    picker->setPosition(Vec2(42, 32));
    picker->getcolourPicker()->getOverlay()->setVisible(false);
    picker->getcolourPicker()->getShadow()->setVisible(false);
    picker->getcolourPicker()->getSlider()->setVisible(false);
    test::Pixels p = show(picker);
    // The picker is at (42, 32), so the panel's centre is at (32, 32). The second point is 22 left
    // of it and 18 above, still on the panel.
    EXPECT_TRUE(near(p, 32, 32, Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(p, 10, 50, Color4B(255, 0, 0, 255)));

    // A grey keeps a hue of 0 and a finite panel colour.
    picker->setColor(Color3B(128, 128, 128));
    EXPECT_DOUBLE_EQ(picker->getHSV().h, 0);
    EXPECT_EQ(picker->getcolourPicker()->getBackground()->getColor(), Color3B(255, 0, 0));
}

TEST_F(ColourPickerTest, DraggingTheRingChangesTheColourFromBothPickers) {
    ControlColourPicker* picker = ControlColourPicker::create();
    ASSERT_NE(picker, nullptr);
    picker->setColor(Color3B(255, 0, 0));
    // The ring's centre at (70, 32) on screen: its left side is in view.
    picker->setPosition(Vec2(80, 32));
    show(picker);
    // The same recorder listens twice: heard() stores the ring's event as it is, heardOther()
    // stores the picker's with 1000 added, so the two can be told apart in one list.
    picker->getHuePicker()->addTargetForControlEvents(&recorder, static_cast<extension::Handler>(&Recorder::heard),
                                                      kValueChanged);
    picker->addTargetForControlEvents(&recorder, static_cast<extension::Handler>(&Recorder::heardOther), kValueChanged);
    // 65 from the ring's centre, within its band; the move to (10, 10) is about 64 away and stays
    // in it.
    begin(5, 32);
    move(10, 10);  // below the centre line: hue just past 0 (reds to yellows)
    end(10, 10);
    // The begin and the move each give a pair, with the picker's event ahead of this test's
    // handler on the ring. Lifting the finger adds nothing.
    EXPECT_EQ(recorder.events(),
              (std::vector<int>{1000 + kValueChanged, kValueChanged, 1000 + kValueChanged, kValueChanged}));
    // atan2(-22, -60) is about -159.9 degrees, so the hue is about 20.1. Between 0 and 60 red
    // stays full, green rises and blue is 0, which the checks below rely on.
    const double hue = std::atan2(10 - 32, 10 - 70) * 180 / M_PI + 180;
    EXPECT_NEAR(picker->getHSV().h, hue, 1e-3);
    EXPECT_EQ(picker->getColor().r, 255);
    EXPECT_GT(picker->getColor().g, 0);
    EXPECT_EQ(picker->getColor().b, 0);
    EXPECT_EQ(refused, 0);
}

TEST_F(ColourPickerTest, ThePickerItselfClaimsNoTouch) {
    ControlColourPicker* picker = ControlColourPicker::create();
    ASSERT_NE(picker, nullptr);
    // A panel corner (-95, -85) from the centre: outside the ring and panel.
    picker->setPosition(Vec2(100, 90));
    show(picker);
    tap(5, 5);
    // The touch must fall through to whatever lies below: the picker spans this point but does not
    // swallow it.
    EXPECT_EQ(refused, 1);
    picker->setEnabled(false);
    EXPECT_EQ(picker->getHuePicker()->getSlider()->getOpacity(), 128);
    EXPECT_EQ(picker->getcolourPicker()->getSlider()->getOpacity(), 128);
}

TEST_F(ColourPickerTest, MissingSheetOrFrameFailsWithALogLine) {
    test::LogCapture log;
    FileUtils* files = FileUtils::getInstance();
    // The sheet loaded in SetUp would still supply the missing frames. The cache is therefore
    // dropped before each of the three attempts, not just the first.
    SpriteFrameCache::destroyInstance();
    files->setSearchPaths({test::fixturePath("controls/nopanel")});
    EXPECT_EQ(ControlColourPicker::create(), nullptr);
    EXPECT_TRUE(log.contains("ControlColourPicker: the frame \"menuColourPanelBackground.png\" is missing"));

    SpriteFrameCache::destroyInstance();
    files->setSearchPaths({test::fixturePath("controls/noshadow")});
    EXPECT_EQ(ControlColourPicker::create(), nullptr);
    // The failure arises in the inner panel, and the outer create() must pass it on as null.
    EXPECT_TRUE(log.contains("ControlSaturationBrightnessPicker: the frame \"colourPickerShadow.png\" is missing"));

    SpriteFrameCache::destroyInstance();
    files->setSearchPaths({});
    EXPECT_EQ(ControlColourPicker::create(), nullptr);
    EXPECT_TRUE(log.contains("ControlColourPicker: no sheet image"));

    // A null target is refused. The two calls after it have a target but find no frames, because
    // the cache was emptied above and nothing has been loaded since.
    EXPECT_EQ(ControlHuePicker::create(nullptr, Vec2::ZERO), nullptr);
    EXPECT_EQ(ControlHuePicker::create(Node::create(), Vec2::ZERO), nullptr);
    EXPECT_EQ(ControlSaturationBrightnessPicker::create(Node::create(), Vec2::ZERO), nullptr);
    EXPECT_TRUE(log.contains("ControlHuePicker: the frame \"huePickerBackground.png\" is missing"));
}

// Scripts' "new" makes controls without init: without their parts every
// operation does nothing.
TEST(ControlWithoutInitTest, OperationsDoNothing) {
    {
        // Each control lives on the stack in its own block, so its destructor also runs without
        // the parts. The null touch and event mean that these methods must return before they use
        // either argument.
        extension::ControlSlider bare;
        bare.setValue(0.5f);
        bare.setMinimumValue(3);
        bare.setEnabled(false);
        bare.onTouchMoved(nullptr, nullptr);
        bare.onTouchEnded(nullptr, nullptr);
        bare.onTouchCancelled(nullptr, nullptr);
        EXPECT_FALSE(bare.isTouchInside(nullptr));
    }
    {
        extension::ControlPotentiometer bare;
        bare.setValue(0.5f);
        bare.setEnabled(false);
        bare.potentiometerBegan(Vec2::ZERO);
        bare.potentiometerMoved(Vec2(1, 1));
        bare.potentiometerEnded(Vec2::ZERO);
        bare.onTouchMoved(nullptr, nullptr);
        EXPECT_FALSE(bare.isTouchInside(nullptr));
    }
    {
        extension::ControlSwitch bare;
        bare.setOn(false, true);
        bare.setEnabled(false);
        bare.onTouchMoved(nullptr, nullptr);
        bare.onTouchEnded(nullptr, nullptr);
        EXPECT_FALSE(bare.isOn());
    }
    {
        extension::ControlStepper bare;
        bare.setWraps(true);
        bare.setValue(4);
        bare.onTouchMoved(nullptr, nullptr);
        bare.onTouchEnded(nullptr, nullptr);
    }
    {
        extension::ControlHuePicker bare;
        bare.setHuePercentage(0.5f);
        bare.setEnabled(false);
        bare.onTouchMoved(nullptr, nullptr);
        // The hue is kept even without a slider to move: 0.5 of 360 is 180.
        EXPECT_FLOAT_EQ(bare.getHue(), 180);
    }
    {
        extension::ControlSaturationBrightnessPicker bare;
        bare.updateWithHSV(HSV{10, 1, 1});
        bare.updateDraggerWithHSV(HSV{10, 1, 1});
        bare.onTouchMoved(nullptr, nullptr);
    }
    {
        ControlColourPicker bare;
        bare.setColor(Color3B(1, 2, 3));
        bare.setEnabled(false);
        // Without its parts the picker refuses the touch instead of claiming it.
        EXPECT_FALSE(bare.onTouchBegan(nullptr, nullptr));
    }
    {
        extension::ControlButton bare;
        bare.setTitleForState("x", Control::State::NORMAL);
        bare.setMargins(1, 1);
        bare.onTouchMoved(nullptr, nullptr);
        bare.onTouchEnded(nullptr, nullptr);
        EXPECT_EQ(bare.getTitleLabel(), nullptr);
    }
}

}  // namespace
}  // namespace controltest
}  // namespace cairn
