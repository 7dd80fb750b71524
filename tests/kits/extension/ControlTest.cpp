// The control base (dispatch table, states, script events), its colour and
// geometry helpers, and the button.
#include <cmath>

#include "ControlTestSupport.h"
#include "scene2d/ActionManager.h"
#include "extension/controls/ControlButton.h"
#include "text/Label.h"
#include "ui/Scale9Sprite.h"

namespace cairn {
namespace controltest {
namespace {

using extension::ControlButton;
using extension::ControlUtils;
using extension::HSV;
using extension::Invocation;
using extension::RGBA;
using State = Control::State;

// The cast turns a Recorder member pointer into the base handler type. It may be called only on a
// target that really is a Recorder, and the compiler does not check that.
const extension::Handler kHeard = static_cast<extension::Handler>(&Recorder::heard);
// Logs the event number plus 1000, so a 1001 in the expected lists is event 1 heard through this
// handler.
const extension::Handler kHeardOther = static_cast<extension::Handler>(&Recorder::heardOther);

TEST_F(ControlTest, MaskRegistersOneInvocationPerBitAndSendsTheSingleBit) {
    Control* c = Control::create();
    ASSERT_NE(c, nullptr);
    // The mask is 1 | 32 = 33. It is split when it is registered, so the lists for 1 and 32 get an
    // entry each and nothing is filed under 33.
    c->addTargetForControlEvents(&recorder, kHeard, Event::TOUCH_DOWN | Event::TOUCH_UP_INSIDE);
    EXPECT_EQ(c->dispatchListForControlEvent(1).size(), 1u);
    EXPECT_EQ(c->dispatchListForControlEvent(32).size(), 1u);
    EXPECT_EQ(c->dispatchListForControlEvent(2).size(), 0u);
    c->sendActionsForControlEvents(Event::TOUCH_UP_INSIDE);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].first, c);
    // The handler is given the bit that matched its registration, so it can compare the number
    // directly without masking.
    EXPECT_EQ(recorder.calls[0].second, 32);
}

TEST_F(ControlTest, HandlersRunInRegistrationOrderAndBitsAscending) {
    Control* c = Control::create();
    c->addTargetForControlEvents(&recorder, kHeard, Event::VALUE_CHANGED | Event::TOUCH_DOWN);
    c->addTargetForControlEvents(&recorder, kHeardOther, Event::TOUCH_DOWN | Event::VALUE_CHANGED);
    c->sendActionsForControlEvents(Event::VALUE_CHANGED | Event::TOUCH_DOWN);
    // Bits form the outer loop and handlers the inner one: both handlers hear 1 before either
    // hears 256. The order in which a mask is written makes no difference, since it is one number.
    EXPECT_EQ(recorder.events(), (std::vector<int>{1, 1001, 256, 1256}));
}

TEST_F(ControlTest, RemovalMatchesTargetAndHandlerWithNullAsWildcard) {
    Recorder other;
    struct Case {
        const char* name;
        Ref* target;
        extension::Handler action;
        std::vector<int> left;  // events heard after the removal
    };
    // With nothing removed the list would be 1, 1001, 1: two handlers of recorder, then one of
    // other. Removing by kHeardOther alone leaves 1, 1; removing the pair recorder and kHeard
    // leaves 1001, 1.
    const Case cases[] = {
        {"both null empties the list", nullptr, nullptr, {}},
        {"target only", &recorder, nullptr, {1}},
        {"handler only", nullptr, kHeardOther, {1, 1}},
        {"pair", &recorder, kHeard, {1001, 1}},
        {"unknown pair changes nothing", &other, kHeardOther, {1, 1001, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new control for each case, so a removal in one does not thin out the next one's list.
        // The recorders are shared, which is why they are cleared before the send.
        Control* c = Control::create();
        c->addTargetForControlEvents(&recorder, kHeard, Event::TOUCH_DOWN);
        c->addTargetForControlEvents(&recorder, kHeardOther, Event::TOUCH_DOWN);
        c->addTargetForControlEvents(&other, kHeard, Event::TOUCH_DOWN);
        c->removeTargetForControlEvents(k.target, k.action, Event::TOUCH_DOWN);
        recorder.calls.clear();
        other.calls.clear();
        c->sendActionsForControlEvents(Event::TOUCH_DOWN);
        // The calls are collected per recorder, recorder first and then other, so this list does
        // not show how the two targets' calls interleaved.
        std::vector<int> heard = recorder.events();
        for (int e : other.events()) heard.push_back(e);
        EXPECT_EQ(heard, k.left);
    }
}

// Removes its own handlers and the next target's from inside a dispatch.
class SelfRemover : public Ref {
public:
    // The parameters must match the handler type, or the cast at registration does not compile.
    // The sender is the control that is dispatching, so both removals change the list while it is
    // being walked.
    void heard(Ref* sender, int) {
        ++count;
        auto* c = static_cast<Control*>(sender);
        c->removeTargetForControlEvents(this, nullptr, Event::TOUCH_DOWN);
        c->removeTargetForControlEvents(next, nullptr, Event::TOUCH_DOWN);
    }
    // Must be set before the first dispatch. Left null, the second removal would have neither
    // target nor handler and would empty the whole list.
    Ref* next = nullptr;
    int count = 0;
};

TEST_F(ControlTest, HandlerRemovingItselfAndTheNextMidDispatch) {
    Control* c = Control::create();
    SelfRemover remover;
    remover.next = &recorder;
    c->addTargetForControlEvents(&remover, static_cast<extension::Handler>(&SelfRemover::heard), Event::TOUCH_DOWN);
    c->addTargetForControlEvents(&recorder, kHeard, Event::TOUCH_DOWN);
    c->sendActionsForControlEvents(Event::TOUCH_DOWN);
    EXPECT_EQ(remover.count, 1);
    EXPECT_TRUE(c->dispatchListForControlEvent(1).empty());
    // Whether recorder still hears the dispatch that removed it is left open: its calls are
    // dropped here, and only the second send is checked.
    recorder.calls.clear();
    c->sendActionsForControlEvents(Event::TOUCH_DOWN);
    EXPECT_EQ(remover.count, 1);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(ControlTest, EnabledSwitchesBetweenDisabledAndNormal) {
    Control* c = Control::create();
    EXPECT_TRUE(c->isEnabled());
    EXPECT_EQ(c->getState(), State::NORMAL);
    c->setHighlighted(true);
    c->setEnabled(false);
    // The numbers are part of what is checked: disabled is 4 and normal is 1. Enabling again goes
    // to normal, so the earlier highlight is not restored.
    EXPECT_EQ(static_cast<int>(c->getState()), 4);
    c->setEnabled(true);
    EXPECT_EQ(static_cast<int>(c->getState()), 1);
}

TEST_F(ControlTest, InvocationWithoutTargetOrHandlerIsSkipped) {
    Invocation::create(nullptr, kHeard, 1)->invoke(nullptr);
    Invocation::create(&recorder, nullptr, 1)->invoke(nullptr);
    Invocation::create(&recorder, kHeard, 4)->invoke(nullptr);
    // Of the three only the complete invocation calls the recorder. It passes on the event it was
    // created with, and a null sender is no obstacle.
    EXPECT_EQ(recorder.events(), (std::vector<int>{4}));
}

TEST_F(ControlTest, LuaScriptedControlRaisesOneScriptEventPerBit) {
    // Declared before the engines, which keep a pointer to it and write into it until they are
    // taken out of the manager.
    std::vector<std::pair<void*, int>> heard;
    auto* engine = new ControlScriptEngine();
    engine->heard = &heard;
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    // Created while an engine is installed, native below while none is. That difference at
    // creation decides which of them raises script events later, although an engine is present
    // during both sends.
    Control* scripted = Control::create();
    // Held for the length of the test and released on the last line, so the pointer compared below
    // stays valid while the engines change.
    scripted->retain();
    ScriptEngineManager::getInstance()->setScriptEngine(nullptr);
    Control* native = Control::create();
    engine = new ControlScriptEngine();
    engine->heard = &heard;
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    scripted->sendActionsForControlEvents(Event::TOUCH_DOWN | Event::DRAG_EXIT);
    native->sendActionsForControlEvents(Event::TOUCH_DOWN);
    ScriptEngineManager::getInstance()->setScriptEngine(nullptr);
    // 1 | 16 = 17 has two bits, so there are two events. Both carry the whole mask, unlike native
    // handlers, which get the single bit. The native control adds nothing.
    EXPECT_EQ(heard, (std::vector<std::pair<void*, int>>{{scripted, 17}, {scripted, 17}}));
    scripted->release();
}

TEST(ControlUtilsTest, HsvAndRgbConversions) {
    struct ToHsv {
        RGBA in;
        HSV want;
    };
    // Hues are in degrees. Black alone gets a hue of -1, while the other greys get 0. For magenta
    // the usual formula gives -60, which has to be brought into range as 300.
    const ToHsv toHsv[] = {
        {{1, 0, 0, 1}, {0, 1, 1}},
        {{0, 0, 0, 1}, {-1, 0, 0}},
        {{0, 1, 0, 1}, {120, 1, 1}},
        {{0, 0, 1, 1}, {240, 1, 1}},
        {{1, 0, 1, 1}, {300, 1, 1}},
        // A grey has no spread: hue 0, not 0/0.
        {{0.5, 0.5, 0.5, 1}, {0, 0, 0.5}},
        {{1, 1, 1, 1}, {0, 0, 1}},
    };
    for (const ToHsv& k : toHsv) {
        HSV got = ControlUtils::hsvFromRgb(k.in);
        SCOPED_TRACE(::testing::Message() << k.in.r << "," << k.in.g << "," << k.in.b);
        // NaN compares unequal to everything, itself included, so a 0/0 in the hue fails here
        // rather than slipping through.
        EXPECT_DOUBLE_EQ(got.h, k.want.h);
        EXPECT_DOUBLE_EQ(got.s, k.want.s);
        EXPECT_DOUBLE_EQ(got.v, k.want.v);
    }
    struct ToRgb {
        HSV in;
        RGBA want;
    };
    const double nan = std::nan("");
    // For hue 30, saturation 0.5 and value 1 the lowest channel is 1 * (1 - 0.5) = 0.5, and green,
    // halfway from red to yellow, is 0.75. Hue 360 is the same red as 0.
    const ToRgb toRgb[] = {
        {{120, 1, 1}, {0, 1, 0, 1}},
        {{360, 1, 1}, {1, 0, 0, 1}},
        {{0, 1, 1}, {1, 0, 0, 1}},
        {{240, 1, 0.5}, {0, 0, 0.5, 1}},
        {{30, 0.5, 1}, {1, 0.75, 0.5, 1}},
        // No saturation: a grey of the value, whatever the hue.
        {{0, 0, 0.5}, {0.5, 0.5, 0.5, 1}},
        {{nan, 0, 0.25}, {0.25, 0.25, 0.25, 1}},
        // A hue that is no number or out of range is read as 0.
        {{nan, 1, 1}, {1, 0, 0, 1}},
        {{-30, 1, 1}, {1, 0, 0, 1}},
        {{1e300, 1, 1}, {1, 0, 0, 1}},
    };
    for (const ToRgb& k : toRgb) {
        RGBA got = ControlUtils::rgbFromHsv(k.in);
        SCOPED_TRACE(::testing::Message() << k.in.h << "," << k.in.s << "," << k.in.v);
        EXPECT_DOUBLE_EQ(got.r, k.want.r);
        EXPECT_DOUBLE_EQ(got.g, k.want.g);
        EXPECT_DOUBLE_EQ(got.b, k.want.b);
        // The input has no alpha, so the result is opaque in every row.
        EXPECT_DOUBLE_EQ(got.a, 1);
    }
    // The round trip of a grey reaches the integer conversion with a number.
    RGBA back = ControlUtils::rgbFromHsv(ControlUtils::hsvFromRgb({0.2, 0.2, 0.2, 1}));
    // The value passes through both conversions unchanged, so the comparison needs no wider
    // tolerance.
    EXPECT_DOUBLE_EQ(back.r, 0.2);
}

TEST(ControlUtilsTest, RectUnion) {
    struct Case {
        Rect a, b, want;
    };
    // In the second row x runs from -5 to 15 and y from 5 to 22, which gives 20 by 17. The far
    // edges have to be compared, not the sizes.
    const Case cases[] = {
        {Rect(0, 0, 10, 10), Rect(5, 5, 10, 10), Rect(0, 0, 15, 15)},
        {Rect(5, 5, 10, 10), Rect(-5, 20, 2, 2), Rect(-5, 5, 20, 17)},
        // An empty rectangle at the origin widens the union to the origin.
        {Rect(5, 5, 10, 10), Rect(), Rect(0, 0, 15, 15)},
    };
    for (const Case& k : cases) {
        Rect got = ControlUtils::rectUnion(k.a, k.b);
        EXPECT_TRUE(got.equals(k.want)) << got.origin.x << "," << got.origin.y << " " << got.size.width << "x"
                                        << got.size.height;
    }
}

// ---- button

class ButtonTest : public ControlTest {
protected:
    // Puts the button at (32, 32) and shows it, which it needs to receive touches. In these tests
    // a touch at (32, 32) hits it and one at (1, 1) misses.
    ControlButton* placed(ControlButton* b) {
        b->setPosition(Vec2(32, 32));
        show(b);
        return b;
    }
};

TEST_F(ButtonTest, TitleButtonIsItsLabelPlusMargins) {
    ControlButton* b = ControlButton::create("OK", "Arial", 12);
    ASSERT_NE(b, nullptr);
    Size label = b->getTitleLabel()->getBoundingBox().size;
    // Stops here if the text has no width, since the size checks below would then compare nothing
    // but the margins.
    ASSERT_GT(label.width, 0);
    // The default margins are 8 on the left and right and 2 above and below, so 16 and 4 in total.
    EXPECT_FLOAT_EQ(b->getContentSize().width, label.width + 16);
    EXPECT_FLOAT_EQ(b->getContentSize().height, label.height + 4);
    EXPECT_EQ(b->getCurrentTitle(), "OK");
    EXPECT_FLOAT_EQ(b->getScaleRatio(), 1.1f);
    EXPECT_TRUE(b->getZoomOnTouchDown());
    EXPECT_EQ(b->getTitleTTFForState(State::NORMAL), "Arial");
    EXPECT_FLOAT_EQ(b->getTitleTTFSizeForState(State::NORMAL), 12);
}

TEST_F(ButtonTest, PreferredSizeSizesTheBackground) {
    ControlButton* b = ControlButton::create("OK", "Arial", 12);
    b->setPreferredSize(Size(100, 40));
    // A preferred size stops the background from following the title. Size::ZERO, further down, is
    // not a size but the way to return to following it.
    EXPECT_FALSE(b->doesAdjustBackgroundImage());
    EXPECT_FLOAT_EQ(b->getBackgroundSprite()->getContentSize().width, 100);
    EXPECT_FLOAT_EQ(b->getBackgroundSprite()->getContentSize().height, 40);
    EXPECT_FLOAT_EQ(b->getContentSize().width, 100);
    EXPECT_FLOAT_EQ(b->getContentSize().height, 40);
    b->setPreferredSize(Size::ZERO);
    EXPECT_TRUE(b->doesAdjustBackgroundImage());
    EXPECT_LT(b->getContentSize().width, 100);
}

TEST_F(ButtonTest, EmptiedHighlightedTitleFallsBackToNormal) {
    ControlButton* b = ControlButton::create("Normal", "Arial", 12);
    b->setTitleForState("Pressed", State::HIGHLIGHTED);
    b->setTitleColorForState(Color3B(255, 0, 0), State::HIGHLIGHTED);
    b->setHighlighted(true);
    EXPECT_EQ(b->getCurrentTitle(), "Pressed");
    EXPECT_EQ(b->getCurrentTitleColor(), Color3B(255, 0, 0));
    // An empty title counts as none, so the lookup goes on to the normal state. The button is
    // still highlighted, so its label has to change at once, not at the next change of state.
    b->setTitleForState("", State::HIGHLIGHTED);
    EXPECT_EQ(b->getCurrentTitle(), "Normal");
    EXPECT_EQ(dynamic_cast<Label*>(b->getTitleLabel())->getString(), "Normal");
}

TEST_F(ButtonTest, PressZoomsToTheRatioAndBack) {
    ControlButton* b = placed(ControlButton::create("OK", "Arial", 12));
    begin(32, 32);
    EXPECT_TRUE(b->isPushed());
    EXPECT_EQ(b->getState(), State::HIGHLIGHTED);
    // The zoom is an action found by its tag, and it must be there as soon as the touch begins.
    // The scale itself changes over the following frames, so it is read after frames(4).
    ASSERT_NE(b->getActionByTag(ControlButton::kZoomActionTag), nullptr);
    frames(4);
    EXPECT_NEAR(b->getScale(), 1.1f, 1e-5);
    end(32, 32);
    frames(4);
    EXPECT_NEAR(b->getScale(), 1.0f, 1e-5);
    EXPECT_FALSE(b->isPushed());

    // With the zoom off a press must leave the scale alone, though the same touch is sent.
    b->setZoomOnTouchDown(false);
    begin(32, 32);
    frames(4);
    EXPECT_FLOAT_EQ(b->getScale(), 1.0f);
    end(32, 32);
}

TEST_F(ButtonTest, DragOutAndBackInSendsEachEvent) {
    ControlButton* b = placed(ControlButton::create("OK", "Arial", 12));
    watch(b);
    begin(32, 32);
    move(33, 32);
    move(1, 1);
    move(2, 1);
    move(32, 32);
    move(33, 33);
    end(33, 33);
    // Traced in order: press 1, move inside 2, crossing out 16, move outside 4, crossing back in
    // 8, move inside 2, release inside 32. A move that crosses the edge sends the crossing event
    // instead of a plain move.
    EXPECT_EQ(recorder.events(), (std::vector<int>{1, 2, 16, 4, 8, 2, 32}));
    for (auto& call : recorder.calls) EXPECT_EQ(call.first, b);

    recorder.calls.clear();
    begin(32, 32);
    // Released outside with no move in between, which gives 64 where a release on the button gives
    // 32. The second press is ended by touch(3, ...) and gives 128.
    end(1, 1);
    begin(32, 32);
    touch(3, 32, 32);
    EXPECT_EQ(recorder.events(), (std::vector<int>{1, 64, 1, 128}));
    EXPECT_EQ(b->getState(), State::NORMAL);
}

TEST_F(ButtonTest, DisabledButtonRefusesTouchesAndUnhighlightsToNormal) {
    ControlButton* b = placed(ControlButton::create("OK", "Arial", 12));
    b->setEnabled(false);
    EXPECT_EQ(b->getState(), State::DISABLED);
    b->setHighlighted(false);
    // Taking the highlight away resets the state even on a disabled button. The tap below must
    // still be refused, so refusal cannot rest on the state alone.
    EXPECT_EQ(b->getState(), State::NORMAL);
    watch(b);
    tap(32, 32);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(refused, 1);
}

TEST_F(ButtonTest, LuaScriptedButtonSendsOneScriptEventPerTouchEvent) {
    std::vector<std::pair<void*, int>> heard;
    auto* engine = new ControlScriptEngine();
    engine->heard = &heard;
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    // The engine has to be installed before this line, because a control made without one raises
    // no script events.
    ControlButton* b = placed(ControlButton::create("OK", "Arial", 12));
    tap(32, 32);
    ScriptEngineManager::getInstance()->setScriptEngine(nullptr);
    EXPECT_EQ(heard, (std::vector<std::pair<void*, int>>{{b, 1}, {b, 32}}));
}

TEST_F(ButtonTest, MissingOrWrongPartsFailWithALogLine) {
    test::LogCapture log;
    Node* notALabel = Node::create();
    EXPECT_EQ(ControlButton::create(nullptr, ui::Scale9Sprite::create()), nullptr);
    EXPECT_EQ(ControlButton::create(notALabel, ui::Scale9Sprite::create()), nullptr);
    EXPECT_EQ(ControlButton::create(Label::createWithSystemFont("x", "Arial", 12), nullptr), nullptr);
    // The cast picks the overload that takes a sprite; a bare nullptr would not say which one is
    // meant.
    EXPECT_EQ(ControlButton::create(static_cast<ui::Scale9Sprite*>(nullptr)), nullptr);
    EXPECT_TRUE(log.contains("ControlButton: the title is not a label"));
    EXPECT_TRUE(log.contains("ControlButton: the background sprite is missing"));

    // A button made without init lays out nothing and survives its setters.
    auto* bare = new ControlButton();
    // There is no label or background yet, so the setters must cope with finding nothing to lay
    // out.
    bare->setTitleForState("x", State::NORMAL);
    bare->setPreferredSize(Size(10, 10));
    bare->setBackgroundSpriteFrameForState(nullptr, State::NORMAL);
    bare->setHighlighted(true);
    EXPECT_EQ(bare->getTitleLabel(), nullptr);
    // Never given to the autorelease pool, so the test still holds the one reference from new and
    // deletes the button itself.
    delete bare;
}

TEST_F(ButtonTest, PerStateLabelsAndSpritesAreHiddenChildren) {
    ControlButton* b = ControlButton::create("OK", "Arial", 12);
    Label* pressed = Label::createWithSystemFont("P", "Arial", 20);
    ui::Scale9Sprite* pressedBack = ui::Scale9Sprite::create();
    b->setTitleLabelForState(pressed, State::HIGHLIGHTED);
    b->setBackgroundSpriteForState(pressedBack, State::HIGHLIGHTED);
    EXPECT_EQ(pressed->getParent(), b);
    // The button is in its normal state, so a part stored for another state becomes a child but
    // stays hidden until that state is entered.
    EXPECT_FALSE(pressed->isVisible());
    b->setHighlighted(true);
    EXPECT_EQ(b->getTitleLabel(), pressed);
    EXPECT_EQ(b->getBackgroundSprite(), pressedBack);
    EXPECT_TRUE(pressed->isVisible());
    // Setting the stored label again keeps it alive.
    b->setTitleLabelForState(pressed, State::HIGHLIGHTED);
    // Storing the same label replaces it with itself. If the old one were let go first, its last
    // reference could vanish before the new one is taken.
    EXPECT_EQ(b->getTitleLabelForState(State::HIGHLIGHTED), pressed);
    b->setHighlighted(false);
    EXPECT_FALSE(pressed->isVisible());
    // Nothing was stored for the disabled state, so the lookup falls back to the normal label
    // instead of returning null.
    EXPECT_EQ(b->getTitleLabelForState(State::DISABLED), b->getTitleLabelForState(State::NORMAL));
}

}  // namespace
}  // namespace controltest
}  // namespace cairn
