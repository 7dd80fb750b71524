// The value controls driven by touches: slider and stepper.
#include "ControlTestSupport.h"
#include "extension/controls/ControlPotentiometer.h"
#include "extension/controls/ControlSlider.h"
#include "extension/controls/ControlStepper.h"
#include "extension/controls/ControlSwitch.h"
#include "scene2d/ClippingNode.h"
#include "scene2d/ProgressTimer.h"
#include "text/Label.h"

namespace cairn {
namespace controltest {
namespace {

using extension::ControlPotentiometer;
using extension::ControlSlider;
using extension::ControlStepper;
using extension::ControlSwitch;
using extension::ControlSwitchSprite;

// ---- slider: a 60 x 10 track and a 10 x 20 thumb, centred at (32, 32),
// so the track runs from x 2 to x 62.

class SliderTest : public ControlTest {
protected:
    // Shows the slider in a running scene, because the tests send their touches through the GL
    // view rather than calling the handlers. The range stays at its default of 0 to 1. Each call
    // makes a new slider, so a loop over cases starts every case from a fresh control.
    ControlSlider* placed() {
        ControlSlider* s = ControlSlider::create(
            fixture("track60x10.png").c_str(), fixture("progress60x10.png").c_str(), fixture("thumb10x20.png").c_str());
        EXPECT_NE(s, nullptr);
        s->setPosition(Vec2(32, 32));
        show(s);
        return s;
    }
};

// A touch gives (x - 2) / 60 of the range: with 0 to 100, x 32 gives 30 / 60, so 50. The result is
// then held within the allowed bounds, so x 62 gives 100 when the allowed maximum is 100, but 80
// when it is 80.
TEST_F(SliderTest, TouchesSetTheValueWithinTheAllowedRange) {
    struct Case {
        const char* name;
        float minimumAllowed, maximumAllowed;
        std::vector<float> path;  // x of began, moves..., ended
        float want;
    };
    const Case cases[] = {
        {"left end", 0, 100, {2}, 0},
        {"left end above the allowed minimum", 20, 100, {2}, 20},
        {"middle", 0, 100, {32}, 50},
        {"right end", 0, 100, {10, 62}, 100},
        {"beyond the right end", 0, 100, {10, 40, 90}, 100},
        {"right end below the allowed maximum", 0, 80, {10, 62}, 80},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ControlSlider* s = placed();
        s->setMaximumValue(100);
        s->setMinimumAllowedValue(k.minimumAllowed);
        s->setMaximumAllowedValue(k.maximumAllowed);
        begin(k.path.front(), 32);
        EXPECT_TRUE(s->isSelected());
        // A pressed slider swaps its two thumb sprites instead of tinting one, so both
        // visibilities are checked: exactly one thumb may show.
        EXPECT_FALSE(s->getThumbSprite()->isVisible());
        EXPECT_TRUE(s->getSelectedThumbSprite()->isVisible());
        // The last x is both moved to and released at: {10, 62} begins at 10, moves to 62 and ends
        // there. A path of one point is a press and release with no move between.
        for (size_t i = 1; i < k.path.size(); ++i) move(k.path[i], 32);
        end(k.path.back(), 32);
        EXPECT_FLOAT_EQ(s->getValue(), k.want);
        EXPECT_FALSE(s->isSelected());
        EXPECT_TRUE(s->getThumbSprite()->isVisible());
        // The progress bar always ends where the thumb stands.
        EXPECT_FLOAT_EQ(s->getProgressSprite()->getTextureRect().size.width, s->getThumbSprite()->getPosition().x);
    }
    // setValue() ignores the allowed range that holds touches back: with an allowed maximum of 80
    // a value of 100 stays 100, and the thumb goes to 60, the full length of the track.
    ControlSlider* s = placed();
    s->setMaximumValue(100);
    s->setMaximumAllowedValue(80);
    s->setValue(100);
    EXPECT_FLOAT_EQ(s->getValue(), 100);
    EXPECT_FLOAT_EQ(s->getThumbSprite()->getPosition().x, 60);
}

// Each of the three setter calls below must send exactly one event, including those that push the
// other bound or pull the value along. The target listens with the full mask, so an event of
// another kind would fail the comparison too.
TEST_F(SliderTest, BoundsKeepTheirOrderAndEveryChangeIsSent) {
    ControlSlider* s = placed();
    watch(s);
    // A minimum at or above the maximum pushes the maximum to one more than itself: 5 against the
    // default 1 gives 6. The value 0 then lies below the range and rises to 5.
    s->setMinimumValue(5);
    EXPECT_FLOAT_EQ(s->getMaximumValue(), 6);
    EXPECT_FLOAT_EQ(s->getValue(), 5);
    // The mirror case: -3 is below the minimum 5, so the minimum drops to -3 - 1 = -4, and the
    // value 5 falls to the new maximum.
    s->setMaximumValue(-3);
    EXPECT_FLOAT_EQ(s->getMinimumValue(), -4);
    EXPECT_FLOAT_EQ(s->getValue(), -3);
    s->setValue(-3);  // unchanged, still sent
    EXPECT_EQ(recorder.events(), (std::vector<int>(3, kValueChanged)));
}

TEST_F(SliderTest, CancelledSlideEndsWithoutAFinalChange) {
    ControlSlider* s = placed();
    watch(s);
    begin(20, 32);
    move(32, 32);
    // Forgets the events of the press and the move, so that whatever is recorded from here on
    // comes from the cancel alone.
    recorder.calls.clear();
    touch(3, 32, 32);
    EXPECT_FALSE(s->isSelected());
    EXPECT_TRUE(s->getThumbSprite()->isVisible());
    EXPECT_FALSE(s->getSelectedThumbSprite()->isVisible());
    // The value reached by the last move stays: (32 - 2) / 60 = 0.5. A cancel ends the slide but
    // does not roll it back.
    EXPECT_FLOAT_EQ(s->getValue(), 0.5f);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(SliderTest, DisabledSliderDimsItsThumbAndRefusesTouches) {
    ControlSlider* s = placed();
    s->setEnabled(false);
    EXPECT_EQ(s->getThumbSprite()->getOpacity(), 128);
    tap(32, 32);
    // A touch that the slider does not claim falls through to the fixture's fallback listener,
    // which counts it. This tells a refused touch from one that was claimed without changing the
    // value.
    EXPECT_EQ(refused, 1);
    EXPECT_FLOAT_EQ(s->getValue(), 0);
    s->setEnabled(true);
    EXPECT_EQ(s->getThumbSprite()->getOpacity(), 255);
    // The widened box takes half a thumb beyond each end.
    tap(62 + 5, 32);
    EXPECT_EQ(refused, 1);
    // The box ends at 62 + 5 = 67 and its edge still counts as inside, so 68 is the first whole
    // point to be refused.
    tap(62 + 6, 32);
    EXPECT_EQ(refused, 2);
}

TEST_F(SliderTest, MissingImagesFailWithALogLine) {
    test::LogCapture log;
    EXPECT_EQ(ControlSlider::create(fixture("none.png").c_str(), fixture("progress60x10.png").c_str(),
                                    fixture("thumb10x20.png").c_str()),
              nullptr);
    // The cast picks the overload that takes file names; a bare nullptr would fit the sprite
    // overload as well. Null names must fail like a file that is not there.
    EXPECT_EQ(ControlSlider::create(static_cast<const char*>(nullptr), nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(ControlSlider::create(static_cast<Sprite*>(nullptr), nullptr, nullptr), nullptr);
    EXPECT_TRUE(log.contains("ControlSlider: a sprite is missing"));
    EXPECT_TRUE(log.contains("ControlSlider: the thumb sprite is missing"));
}

// The touch tests check positions and sizes; this one checks that the sprites are drawn in the
// right order and place. The track covers y 27 to 37 and the thumb y 22 to 42.
TEST_F(SliderTest, PictureAtAQuarter) {
    ControlSlider* s = placed();
    s->setValue(0.25f);
    test::Pixels p = frame();
    // Progress green up to the thumb at x 2 + 15, grey track after it; the
    // blue thumb covers 12..22.
    EXPECT_TRUE(near(p, 8, 30, Color4B(0, 255, 0, 255)));
    // At y 40 the point is above the track, so blue here can come from the thumb alone.
    EXPECT_TRUE(near(p, 17, 40, Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(near(p, 40, 30, Color4B(128, 128, 128, 255)));
    // Above the track and right of the thumb nothing may be drawn, so the background shows.
    EXPECT_TRUE(near(p, 40, 40, Color4B(0, 0, 0, 255)));
}

// ---- stepper: two 20 x 20 halves centred at (32, 32): minus from x 12 to
// 32, plus from 32 to 52.

class StepperTest : public ControlTest {
protected:
    // Watches after the stepper is made and shown, so events sent during creation are not in the
    // recorder.
    ControlStepper* placed() {
        ControlStepper* s = ControlStepper::create(sprite("minus20x20.png"), sprite("plus20x20.png"));
        EXPECT_NE(s, nullptr);
        s->setPosition(Vec2(32, 32));
        show(s);
        watch(s, kValueChanged);
        return s;
    }
    static constexpr float kMinusX = 20;
    static constexpr float kPlusX = 44;
    // The first two are label colours, for a half that can still step and for one at its end; the
    // third tints the half sprite while it is pressed.
    const Color3B enabled{55, 55, 55};
    const Color3B disabled{147, 147, 147};
    const Color3B grey{166, 166, 166};
};

// The default range is 0 to 100 with a step of 1. Without wrapping, a step past an end leaves the
// value there; with wrapping, plus at 100 goes to 0 and minus at 0 goes to 100. A wrapping stepper
// has no exhausted end, so neither label is dimmed.
TEST_F(StepperTest, TapsStepOnReleaseAndGreyExhaustedEnds) {
    struct Case {
        const char* name;
        double start;
        bool wraps;
        float x;
        double want;
        Color3B minusLabel, plusLabel;
    };
    const Case cases[] = {
        {"plus at 0", 0, false, kPlusX, 1, enabled, enabled},
        {"minus at 1", 1, false, kMinusX, 0, disabled, enabled},
        {"plus at the maximum", 100, false, kPlusX, 100, enabled, disabled},
        {"plus at the maximum wrapping", 100, true, kPlusX, 0, enabled, enabled},
        {"minus at the minimum", 0, false, kMinusX, 0, disabled, enabled},
        {"minus at the minimum wrapping", 0, true, kMinusX, 100, enabled, enabled},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ControlStepper* s = placed();
        s->setWraps(k.wraps);
        // Sets the start value silently, and the recorder is cleared as well because it is shared
        // by all cases of the loop.
        s->setValueWithSendingEvent(k.start, false);
        recorder.calls.clear();
        tap(k.x, 32);
        EXPECT_DOUBLE_EQ(s->getValue(), k.want);
        // One event per tap is expected even when the value cannot change, as for plus at 100
        // without wrapping.
        EXPECT_EQ(recorder.events(), (std::vector<int>{kValueChanged}));
        EXPECT_EQ(s->getMinusLabel()->getColor(), k.minusLabel);
        EXPECT_EQ(s->getPlusLabel()->getColor(), k.plusLabel);
    }
}

// A held half steps on a timer and the release adds one more step. Frames last 1/60 s, so 26
// frames are 0.43 s, just short of the first step at 0.45 s, and 60 frames are 1.0 s.
TEST_F(StepperTest, HoldRepeatsOnTheSchedule) {
    ControlStepper* s = placed();
    begin(kPlusX, 32);
    EXPECT_EQ(s->getTouchedPart(), ControlStepper::Part::PLUS);
    EXPECT_EQ(s->getPlusSprite()->getColor(), grey);
    frames(26);  // 0.43 s: nothing yet
    EXPECT_DOUBLE_EQ(s->getValue(), 0);
    frames(34);  // 1.0 s: the steps at 0.45 and 0.90
    EXPECT_DOUBLE_EQ(s->getValue(), 2);
    end(kPlusX, 32);
    // Two repeated steps and the one made by the release give 3, with one event for each.
    EXPECT_DOUBLE_EQ(s->getValue(), 3);
    EXPECT_EQ(recorder.events(), (std::vector<int>(3, kValueChanged)));
    EXPECT_EQ(s->getPlusSprite()->getColor(), Color3B(255, 255, 255));
    // Another second without a touch: the value would climb here if the release left the timer
    // running.
    frames(60);
    EXPECT_DOUBLE_EQ(s->getValue(), 3);

    // Every third tick for the first twelve (0.45, 0.90, 1.35, 1.80 s), then
    // every tick (2.25 ... 2.85 s at 2.9 s).
    s->setValueWithSendingEvent(0, false);
    begin(kPlusX, 32);
    // 174 frames are 2.9 s: four steps in the slow stretch and five in the fast one make 9, before
    // the release adds its own.
    frames(174);
    EXPECT_DOUBLE_EQ(s->getValue(), 9);
    end(kPlusX, 32);
}

// At value 0 the minus half has nowhere to go, so pressing it neither tints the sprite nor starts
// the repeat. The release still sends one change event, though the value stays at 0.
TEST_F(StepperTest, PressAtAnExhaustedEndMarksNoPart) {
    ControlStepper* s = placed();
    begin(kMinusX, 32);
    EXPECT_EQ(s->getTouchedPart(), ControlStepper::Part::NONE);
    EXPECT_EQ(s->getMinusSprite()->getColor(), Color3B(255, 255, 255));
    frames(60);
    EXPECT_TRUE(recorder.calls.empty());
    end(kMinusX, 32);
    EXPECT_DOUBLE_EQ(s->getValue(), 0);
    EXPECT_EQ(recorder.events(), (std::vector<int>{kValueChanged}));
}

TEST_F(StepperTest, DragOutStopsTheRepeatAndBackInRestartsIt) {
    ControlStepper* s = placed();
    begin(kPlusX, 32);
    frames(30);  // 0.5 s: one step
    EXPECT_DOUBLE_EQ(s->getValue(), 1);
    // The stepper covers x 12 to 52 and y 22 to 42, so (60, 60) is outside both halves while the
    // finger is still down.
    move(60, 60);
    EXPECT_EQ(s->getTouchedPart(), ControlStepper::Part::NONE);
    frames(60);
    EXPECT_DOUBLE_EQ(s->getValue(), 1);
    move(kPlusX, 32);
    // Coming back restarts the schedule from zero: 26 frames are 0.43 s and add nothing, and two
    // more pass 0.45 s and give one step. Had the old schedule run on, the step would have come
    // earlier.
    frames(26);
    EXPECT_DOUBLE_EQ(s->getValue(), 1);
    frames(2);
    EXPECT_DOUBLE_EQ(s->getValue(), 2);
    end(60, 60);  // released outside: no step
    EXPECT_DOUBLE_EQ(s->getValue(), 2);
}

// Unlike a release, a cancel must not add its own step: the one event recorded is the repeat at
// 0.45 s. The 120 frames after it show that the timer has stopped.
TEST_F(StepperTest, CancelledPressStopsTheRepeatWithoutAStep) {
    ControlStepper* s = placed();
    begin(kPlusX, 32);
    frames(30);
    EXPECT_DOUBLE_EQ(s->getValue(), 1);
    touch(3, kPlusX, 32);
    EXPECT_EQ(s->getPlusSprite()->getColor(), Color3B(255, 255, 255));
    frames(120);
    EXPECT_DOUBLE_EQ(s->getValue(), 1);
    EXPECT_EQ(recorder.events(), (std::vector<int>{kValueChanged}));
    // The next press starts clean.
    tap(kPlusX, 32);
    EXPECT_DOUBLE_EQ(s->getValue(), 2);
}

TEST_F(StepperTest, MissingHalfFailsWithALogLine) {
    test::LogCapture log;
    EXPECT_EQ(ControlStepper::create(sprite("minus20x20.png"), nullptr), nullptr);
    // The one call without a minus sprite, so the message about the minus half must come from it.
    // The other message can already come from the call before.
    EXPECT_EQ(ControlStepper::create(nullptr, sprite("none.png")), nullptr);
    EXPECT_TRUE(log.contains("ControlStepper: the plus sprite is missing"));
    EXPECT_TRUE(log.contains("ControlStepper: the minus sprite is missing"));
    // A stepper made without init ignores touches.
    auto* bare = new ControlStepper();
    // Nothing is asserted from here on; it is enough that the calls return. The stepper has no
    // half sprites or labels yet, and the handlers get a null touch, so they must return before
    // using either.
    bare->setValue(3);
    bare->updateLayoutUsingTouchLocation(Vec2(1, 1));
    bare->onTouchEnded(nullptr, nullptr);
    bare->onTouchCancelled(nullptr, nullptr);
    delete bare;
}

// ---- switch: a 60 x 20 mask, 50-wide sides and a 20-wide thumb centred at
// (32, 32), so the switch runs from x 2 to 62 and its middle is at 32.

class SwitchTest : public ControlTest {
protected:
    // Sliding is measured from the on position at 0 to the off position at -40, which is the width
    // of the on side less half a thumb: 50 - 10.
    ControlSwitch* placed() {
        ControlSwitch* s = ControlSwitch::create(sprite("mask60x20.png"), sprite("on50x20.png"), sprite("off50x20.png"),
                                                 sprite("thumb20x20.png"));
        EXPECT_NE(s, nullptr);
        s->setPosition(Vec2(32, 32));
        show(s);
        watch(s, kValueChanged);
        return s;
    }
    // Stretches the 50-wide picture to another width, so that a strip of other proportions can be
    // tested without more image files.
    static Sprite* sized(float width) {
        Sprite* s = sprite("on50x20.png");
        s->setContentSize(Size(width, 20));
        return s;
    }
};

// With 100-wide sides and a 40-wide thumb the off position is -(100 - 20) = -80. Positions beyond
// either end are held there: -200 becomes -80 and 15 becomes 0, while -30 is kept.
TEST_F(SwitchTest, SliderPositionIsHeldBetweenOffAndOn) {
    ControlSwitchSprite* strip =
        ControlSwitchSprite::create(sprite("mask60x20.png"), sized(100), sized(100), sized(40), nullptr, nullptr);
    ASSERT_NE(strip, nullptr);
    EXPECT_FLOAT_EQ(strip->getOffPosition(), -80);
    const float cases[][2] = {{-200, -80}, {15, 0}, {-30, -30}, {-80, -80}};
    for (auto& k : cases) {
        strip->setSliderXPosition(k[0]);
        EXPECT_FLOAT_EQ(strip->getSliderXPosition(), k[1]) << k[0];
    }
    // Without labels only the images and the thumb are laid out.
    EXPECT_EQ(strip->getClipper()->getChildrenCount(), 3);
    // The thumb's centre follows the seam between the two sides: the on width plus the slider
    // position, 100 - 80 = 20.
    EXPECT_FLOAT_EQ(strip->getThumbSprite()->getPosition().x, 100 - 80);
}

TEST_F(SwitchTest, SetOnMovesAtOnceAndAlwaysSends) {
    ControlSwitch* s = placed();
    EXPECT_TRUE(s->isOn());
    s->setOn(false);
    EXPECT_FLOAT_EQ(s->getSwitchSprite()->getSliderXPosition(), -40);
    // Repeats the state the switch already has: nothing moves, but the second event must still be
    // sent.
    s->setOn(false);
    EXPECT_FALSE(s->isOn());
    EXPECT_EQ(recorder.events(), (std::vector<int>(2, kValueChanged)));
}

// A press without a move flips the state. After a move, the release point decides: left of the
// middle at 32 is off, and the middle itself counts as on. So {40, 30, 31} ends off and {40, 32}
// ends on.
TEST_F(SwitchTest, TouchesToggleOrSettleOnTheNearerSide) {
    struct Case {
        const char* name;
        bool startOn;
        std::vector<float> path;  // x of began, moves..., ended
        bool wantOn;
    };
    const Case cases[] = {
        {"tap on", true, {32}, false},
        {"tap off", false, {32}, true},
        {"drag released left of the middle", true, {40, 30, 31}, false},
        {"drag released right of the middle", false, {20, 30, 50}, true},
        {"drag released on the middle", false, {40, 32}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ControlSwitch* s = placed();
        s->setOn(k.startOn);
        recorder.calls.clear();
        begin(k.path.front(), 32);
        EXPECT_EQ(s->getSwitchSprite()->getThumbSprite()->getColor(), Color3B(166, 166, 166));
        for (size_t i = 1; i < k.path.size(); ++i) move(k.path[i], 32);
        end(k.path.back(), 32);
        EXPECT_EQ(s->getSwitchSprite()->getThumbSprite()->getColor(), Color3B(255, 255, 255));
        EXPECT_EQ(s->isOn(), k.wantOn);
        EXPECT_EQ(s->hasMoved(), k.path.size() > 1);
        // The state and its single event come at the release, before the thumb has finished
        // sliding.
        EXPECT_EQ(recorder.events(), (std::vector<int>{kValueChanged}));
        // Slides there in 0.2 s (the first frame starts the tween).
        const float from = s->getSwitchSprite()->getSliderXPosition();
        const float to = k.wantOn ? 0 : -40;
        frames(6);
        const float mid = s->getSwitchSprite()->getSliderXPosition();
        // Six frames give five of progress: 5 / 60 s of 0.2 s is about 0.417. For a tap on an off
        // switch that is -40 + 40 * 0.417, about -23.3.
        EXPECT_NEAR(mid, from + (to - from) * (5.0f / 60) / 0.2f, 0.01f);
        // Thirteen frames in all, so twelve of progress: 12 / 60 s is the full 0.2 s and the thumb
        // has arrived.
        frames(7);
        EXPECT_FLOAT_EQ(s->getSwitchSprite()->getSliderXPosition(), k.wantOn ? 0 : -40);
    }
}

TEST_F(SwitchTest, DisabledSwitchIsDimAndStaysNormal) {
    ControlSwitch* s = placed();
    s->setEnabled(false);
    EXPECT_EQ(s->getSwitchSprite()->getOpacity(), 128);
    // Disabling shows in the opacity but not in the state, so code that wants to know whether the
    // switch is disabled cannot rely on getState().
    EXPECT_EQ(s->getState(), Control::State::NORMAL);
    tap(32, 32);
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(s->isOn());
}

TEST_F(SwitchTest, MissingPartsFailWithALogLine) {
    test::LogCapture log;
    EXPECT_EQ(ControlSwitch::create(sprite("none.png"), sprite("on50x20.png"), sprite("off50x20.png"),
                                    sprite("thumb20x20.png")),
              nullptr);
    EXPECT_EQ(ControlSwitch::create(sprite("mask60x20.png"), sprite("on50x20.png"), nullptr, nullptr), nullptr);
    EXPECT_TRUE(log.contains("ControlSwitch: a part is missing"));
}

// When on, the on side covers x 2 to 52 and the thumb is centred on the seam at 52. When off,
// everything is 40 further left, so the thumb covers 2 to 22 and the off side ends at 62.
TEST_F(SwitchTest, PicturesOnAndOff) {
    ControlSwitch* s = placed();
    test::Pixels on = frame();
    EXPECT_TRUE(near(on, 2 + 10, 32, Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(near(on, 2 + 55, 32, Color4B(0, 0, 255, 255)));
    // The off side runs on beyond the mask and is clipped there.
    EXPECT_TRUE(near(on, 63, 32, Color4B(0, 0, 0, 255)));
    s->setOn(false);
    test::Pixels off = frame();
    EXPECT_TRUE(near(off, 2 + 5, 32, Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(near(off, 2 + 40, 32, Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(off, 1, 32, Color4B(0, 0, 0, 255)));
}

// ---- potentiometer: a 40 x 40 knob centred at (32, 32).

class KnobTest : public ControlTest {
protected:
    ControlPotentiometer* made() {
        return ControlPotentiometer::create(fixture("knobtrack40.png").c_str(), fixture("knobprogress40.png").c_str(),
                                            fixture("knobthumb8.png").c_str());
    }
    ControlPotentiometer* placed() {
        ControlPotentiometer* k = made();
        EXPECT_NE(k, nullptr);
        k->setPosition(Vec2(32, 32));
        show(k);
        watch(k, kValueChanged);
        return k;
    }
};

// No target can be added before create() returns, so the event sent during creation is caught
// through the script engine instead.
TEST_F(KnobTest, CreationSendsOneChangeAtZero) {
    std::vector<std::pair<void*, int>> heard;
    auto* engine = new ControlScriptEngine();
    engine->heard = &heard;
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    ControlPotentiometer* k = made();
    // Taken out straight after creation, so later events are not noted and the engine does not
    // stay installed with a pointer to this test's local vector.
    ScriptEngineManager::getInstance()->setScriptEngine(nullptr);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(heard, (std::vector<std::pair<void*, int>>{{k, kValueChanged}}));
    EXPECT_FLOAT_EQ(k->getValue(), 0);
    EXPECT_FLOAT_EQ(k->getProgressTimer()->getPercentage(), 0);
    EXPECT_FLOAT_EQ(k->getThumbSprite()->getRotation(), 0);
}

TEST_F(KnobTest, ValuesAndBounds) {
    ControlPotentiometer* k = placed();
    k->setValue(2);
    EXPECT_FLOAT_EQ(k->getValue(), 1);
    EXPECT_FLOAT_EQ(k->getProgressTimer()->getPercentage(), 100);
    EXPECT_FLOAT_EQ(k->getThumbSprite()->getRotation(), 360);
    k->setMinimumValue(5);
    EXPECT_FLOAT_EQ(k->getMaximumValue(), 6);
    // A changed minimum moves the value to the maximum, not to the nearest bound: 1 would
    // otherwise become 5. The slider differs here and keeps to the nearest.
    EXPECT_FLOAT_EQ(k->getValue(), 6);
    k->setMinimumValue(0);
    k->setMaximumValue(1);
    k->setMaximumValue(-3);
    EXPECT_FLOAT_EQ(k->getMinimumValue(), -4);
    // A changed maximum moves the value to the minimum in the same way: -4, where the nearest
    // bound would be -3.
    EXPECT_FLOAT_EQ(k->getValue(), -4);
}

// A drag adds the angle between successive points to the value, a full turn being the whole range.
// The press itself changes nothing: the second case starts at 0.5 though the finger lands at the
// quarter mark, and a quarter turn back leaves 0.25.
TEST_F(KnobTest, DragsAddTheAngleSwept) {
    struct Case {
        const char* name;
        float start;
        std::vector<Vec2> path;
        float want;
    };
    const Case cases[] = {
        {"quarter turn clockwise", 0, {Vec2(32, 42), Vec2(39, 39), Vec2(42, 32)}, 0.25f},
        {"quarter turn back", 0.5f, {Vec2(42, 32), Vec2(32, 42)}, 0.25f},
        // atan2 jumps a full turn below the centre; the step stays small.
        {"across the bottom", 0.5f, {Vec2(33, 22), Vec2(31, 22)}, 0.5f + 0.0317f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlPotentiometer* k = placed();
        k->setValue(c.start);
        begin(c.path.front().x, c.path.front().y);
        EXPECT_TRUE(k->isSelected());
        EXPECT_EQ(k->getThumbSprite()->getColor(), Color3B(166, 166, 166));
        for (size_t i = 1; i < c.path.size(); ++i) move(c.path[i].x, c.path[i].y);
        end(c.path.back().x, c.path.back().y);
        // The tolerance allows for the rounded 0.0317: from (1, -10) to (-1, -10) about the centre
        // is 2 * atan(0.1) = 0.199 rad, or 0.0317 of a turn.
        EXPECT_NEAR(k->getValue(), c.want, 1e-3);
        EXPECT_FALSE(k->isSelected());
        EXPECT_EQ(k->getThumbSprite()->getColor(), Color3B(255, 255, 255));
    }
}

// The radius is 20 and the rim itself is outside, so 19 from the centre is claimed and 20 is not.
// The corner point lies 15 * sqrt(2), about 21.2, from the centre.
TEST_F(KnobTest, OnlyTouchesInsideTheCircleAreClaimed) {
    ControlPotentiometer* k = placed();
    tap(32 + 19, 32);
    EXPECT_EQ(refused, 0);
    tap(32 + 20, 32);
    tap(32 + 15, 32 + 15);  // inside the square, outside the circle
    EXPECT_EQ(refused, 2);
    k->setEnabled(false);
    EXPECT_EQ(k->getThumbSprite()->getOpacity(), 128);
    tap(32, 32);
    EXPECT_EQ(refused, 3);
}

TEST_F(KnobTest, MissingPartsFailWithALogLine) {
    test::LogCapture log;
    EXPECT_EQ(ControlPotentiometer::create(fixture("knobtrack40.png").c_str(), fixture("none.png").c_str(),
                                           fixture("knobthumb8.png").c_str()),
              nullptr);
    EXPECT_EQ(ControlPotentiometer::create(nullptr, nullptr, nullptr), nullptr);
    EXPECT_TRUE(log.contains("ControlPotentiometer: a part is missing"));
}

TEST_F(KnobTest, PictureAtAHalf) {
    ControlPotentiometer* k = placed();
    k->setValue(0.5f);
    test::Pixels p = frame();
    // Filled clockwise from the top: the right half red over the blue track.
    EXPECT_TRUE(near(p, 32 + 12, 32 + 6, Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(p, 32 + 12, 32 - 6, Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(p, 32 - 12, 32 + 6, Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(near(p, 32 - 12, 32 - 6, Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(near(p, 32, 32, Color4B(255, 255, 255, 255)));
}

}  // namespace
}  // namespace controltest
}  // namespace cairn
