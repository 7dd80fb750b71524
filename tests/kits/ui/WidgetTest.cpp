// The widget base: the touch pipeline through the GL view and a real
// Director frame, the candidate tests, the click sound, sizes and
// positions, flips, clone and the looks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UITestSupport.h"
#include "scene2d/EventDispatcher.h"
#include "core/EventListenerTouch.h"
#include "core/UserDefault.h"
#include "platform/Bundle.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "scene2d/Sprite.h"
#include "ui/Layout.h"
#include "ui/Widget.h"

using namespace cairn;
using namespace cairn::ui;

namespace {

using Log = std::vector<std::string>;

// The touch callbacks index this table with the integer value of the event type, so the strings
// must stay in the order of the enumerators, and a fifth phase would need a fifth entry.
const char* const kPhase[] = {"BEGAN", "MOVED", "ENDED", "CANCELED"};

// Notes its press-state hooks; a button plays the click sound.
class NotingWidget : public Widget {
public:
    // The log is assigned before init() because init() already runs the normal hook: a fresh
    // widget with a log starts with one "normal" entry. The result is autoreleased, so a caller
    // that keeps it must add it to a parent or retain it.
    static NotingWidget* create(Log* log, bool button = false) {
        auto* w = new NotingWidget();
        w->_log = log;
        w->_button = button;
        w->init();
        w->autorelease();
        return w;
    }
    Log* _log = nullptr;
    bool _button = false;

protected:
    void onPressStateChangedToNormal() override {
        if (_log) _log->push_back("normal");
    }
    void onPressStateChangedToPressed() override {
        if (_log) _log->push_back("pressed");
    }
    void onPressStateChangedToDisabled() override {
        if (_log) _log->push_back("disabled");
    }
    bool playsClickSound() const override { return _button; }
    // The copy gets no log, so its hooks stay silent and a clone can't mix its entries with those
    // of the model. The button flag is carried over.
    Widget* createCloneInstance() override { return NotingWidget::create(nullptr, _button); }
};

// Hooks, touch and click callbacks, the sound player and the fallback listener all append to one
// log, so a single comparison checks both what happened and in which order. The standard widget is
// centred on (64, 64) with a size of 40 by 40 and so covers 44 to 84 on both axes.
class WidgetTouchTest : public uitest::UITest {
protected:
    void SetUp() override {
        uitest::UITest::SetUp();
        // The stored settings are dropped before the directory changes and again in TearDown, so
        // that a sound switch written by one test can't reach the next.
        UserDefault::destroyInstance();
        os::setAppDataDirectory(_data.path());
        // The player is global and the lambda holds this fixture, so the former player is kept and
        // put back in TearDown. Left installed, the lambda would point at a destroyed fixture.
        previousPlayer = setClickSoundPlayer([this](const std::string& path) { log.push_back("sound " + path); });
        root = Node::create();
        widget = make(root, Vec2(64, 64), Size(40, 40), true);
        fallback = EventListenerTouchOneByOne::create();
        // This listener comes after the widgets and hears of a touch when none of them has taken
        // it. "declined" in the log therefore means that the touch fell through. Returning false
        // leaves the touch unclaimed, so its later phases add nothing.
        fallback->onTouchBegan = [this](Touch*, Event*) {
            log.push_back("declined");
            return false;
        };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(fallback, 1);
        render(root);
        // Creating the widget has already logged "normal"; the tests start from an empty log.
        log.clear();
    }
    void TearDown() override {
        // A listener with a fixed priority belongs to no node and doesn't go away with the scene,
        // so it is removed by hand while the fixture it captures still exists.
        director->getEventDispatcher()->removeEventListener(fallback);
        setClickSoundPlayer(previousPlayer);
        UserDefault::destroyInstance();
        uitest::UITest::TearDown();
    }
    NotingWidget* make(Node* parent, const Vec2& pos, const Size& size, bool button = false) {
        NotingWidget* w = NotingWidget::create(&log, button);
        // This comes before the size is set: a widget that ignores its content size takes the
        // renderer's size instead of the one given here.
        w->ignoreContentAdaptWithSize(false);
        w->setContentSize(size);
        w->setPosition(pos);
        w->setTouchEnabled(true);
        w->addTouchEventListener(
            [this](Ref*, Widget::TouchEventType t) { log.push_back(kPhase[static_cast<int>(t)]); });
        w->addClickEventListener([this](Ref*) { log.push_back("click"); });
        parent->addChild(w);
        return w;
    }
    // Press at a point and release at another, with moves between.
    void press(Vec2 from, std::vector<Vec2> moves, Vec2 to) {
        // The first argument is the phase: 0 begins, 1 moves, 2 ends and 3 cancels the touch.
        touch(0, from.x, from.y);
        for (const Vec2& m : moves) touch(1, m.x, m.y);
        touch(2, to.x, to.y);
    }

    test::TempDir _data;
    ClickSoundPlayer previousPlayer;
    Log log;
    Node* root = nullptr;
    NotingWidget* widget = nullptr;
    EventListenerTouchOneByOne* fallback = nullptr;
};

const std::string kSound = "sound other/music/se_ui_btn_click.mp3";

TEST_F(WidgetTouchTest, PressCyclesDeliverPhasesClicksAndTheSound) {
    // Both moves stay within 44 to 84, so the highlight doesn't change and no hook runs between
    // the MOVED entries. The hooks run ahead of the callback of their phase, and the sound comes
    // after the click callback.
    press(Vec2(64, 64), {Vec2(66, 66), Vec2(70, 70)}, Vec2(70, 70));
    EXPECT_EQ(log, (Log{"pressed", "BEGAN", "MOVED", "MOVED", "normal", "ENDED", "click", kSound}));
    EXPECT_EQ(widget->getTouchBeganPosition(), Vec2(64, 64));
    EXPECT_EQ(widget->getTouchEndPosition(), Vec2(70, 70));
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), widget);

    // Out: the highlight follows the finger, no click.
    log.clear();
    // 120 lies past the edge at 84. The first move outside takes the highlight away, hence
    // "normal" before its MOVED; the second finds it already gone. A release without the highlight
    // is reported as CANCELED, with neither click nor sound.
    press(Vec2(64, 64), {Vec2(120, 120), Vec2(121, 121)}, Vec2(121, 121));
    EXPECT_EQ(log, (Log{"pressed", "BEGAN", "normal", "MOVED", "MOVED", "CANCELED"}));

    // Out and back in before the release is a click.
    log.clear();
    press(Vec2(64, 64), {Vec2(120, 120), Vec2(64, 64)}, Vec2(64, 64));
    EXPECT_EQ(log,
              (Log{"pressed", "BEGAN", "normal", "MOVED", "pressed", "MOVED", "normal", "ENDED", "click", kSound}));

    // A cancelled touch.
    log.clear();
    touch(0, 64, 64);
    touch(3, 64, 64);
    EXPECT_EQ(log, (Log{"pressed", "BEGAN", "normal", "CANCELED"}));
}

// Each step changes one condition and looks at the last log entry. The sound follows the click, so
// a last entry of "click" means that no sound was played.
TEST_F(WidgetTouchTest, TheSoundNeedsAButtonTheUserDefaultAndTheFlag) {
    widget->_button = false;
    press(Vec2(64, 64), {}, Vec2(64, 64));
    EXPECT_EQ(log.back(), "click");

    widget->_button = true;
    widget->setSoundFilePath("tap.wav");
    log.clear();
    press(Vec2(64, 64), {}, Vec2(64, 64));
    EXPECT_EQ(log.back(), "sound tap.wav");

    // The stored switch silences even a button that has its own sound path.
    UserDefault::getInstance()->setBoolForKey("isPlayEffectMusic", false);
    log.clear();
    press(Vec2(64, 64), {}, Vec2(64, 64));
    EXPECT_EQ(log.back(), "click");

    UserDefault::getInstance()->setBoolForKey("isPlayEffectMusic", true);
    // A click callback's change of the path applies to the same click.
    widget->addClickEventListener([this](Ref*) { widget->setSoundFilePath("changed.wav"); });
    log.clear();
    press(Vec2(64, 64), {}, Vec2(64, 64));
    // The path is read after the click callback has returned; read earlier, it would still be
    // "tap.wav".
    EXPECT_EQ(log.back(), "sound changed.wav");

    widget->disableSound();
    log.clear();
    press(Vec2(64, 64), {}, Vec2(64, 64));
    // The silent callback set above has replaced the one from make(), so no "click" is logged
    // either, and ENDED is the last entry once the sound is off.
    EXPECT_EQ(log.back(), "ENDED");
}

TEST_F(WidgetTouchTest, AClickThatDropsTheLastReferenceLetsTheDeliveryFinish) {
    // The new callback replaces the one from make(), which is why it logs "click" itself and the
    // log shows one click rather than two. The parent holds the last reference, so the removal
    // would destroy the widget in the middle of its own touch handling unless the delivery kept it
    // alive. The sound after the click shows that the widget is still usable at that point.
    widget->addClickEventListener([this](Ref*) {
        log.push_back("click");
        widget->removeFromParent();
    });
    press(Vec2(64, 64), {}, Vec2(64, 64));
    EXPECT_EQ(log, (Log{"pressed", "BEGAN", "normal", "ENDED", "click", kSound}));
    EXPECT_EQ(root->getChildrenCount(), 0);
    // Focus went with the widget, and navigation with it.
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
    frame();
    log.clear();
    press(Vec2(64, 64), {}, Vec2(64, 64));
    // The same point now reaches the fallback, so the removed widget's listener no longer takes
    // touches.
    EXPECT_EQ(log, (Log{"declined"}));
}

TEST_F(WidgetTouchTest, CandidateTestsDeclineTouches) {
    // Disabled Widget grandparent above a plain node.
    Widget* grand = Widget::create();
    // The plain node stands between the two widgets to show that the search for a disabled
    // ancestor doesn't stop at a parent that is no Widget.
    Node* plain = Node::create();
    grand->addChild(plain);
    root->addChild(grand);
    // Leaving the parent gives up its reference. The extra retain keeps the widget alive until the
    // new parent holds it, and the release after addChild balances the count.
    widget->retain();
    widget->removeFromParent();
    plain->addChild(widget);
    widget->release();
    frame();
    grand->setEnabled(false);
    log.clear();
    touch(0, 64, 64);
    touch(2, 64, 64);
    EXPECT_EQ(log, (Log{"declined"}));
    grand->setEnabled(true);

    // Invisible ancestor.
    plain->setVisible(false);
    log.clear();
    touch(0, 64, 64);
    touch(2, 64, 64);
    EXPECT_EQ(log, (Log{"declined"}));
    plain->setVisible(true);

    // Disabled itself.
    widget->setEnabled(false);
    // Disabling the widget has itself logged "disabled" through the hook; that entry must go
    // before the touch is judged.
    log.clear();
    touch(0, 64, 64);
    touch(2, 64, 64);
    EXPECT_EQ(log, (Log{"declined"}));
    widget->setEnabled(true);

    // Outside the content, then inside an enlarged hit rectangle.
    log.clear();
    // 90 is 6 past the right edge at 84.
    touch(0, 90, 64);
    touch(2, 90, 64);
    EXPECT_EQ(log, (Log{"declined"}));
    // The rectangle is in the widget's own coordinates, whose origin is its lower left corner at
    // 44. It runs from -10 to 50, which is 34 to 94 in the world, so the touch at 90 (46 locally)
    // now hits.
    widget->setHitRect(Rect(-10, -10, 60, 60));
    log.clear();
    touch(0, 90, 64);
    touch(2, 90, 64);
    EXPECT_EQ(log, (Log{"pressed", "BEGAN", "normal", "ENDED", "click", kSound}));
}

TEST_F(WidgetTouchTest, ClippingLayoutsDeclineThePointsTheyCut) {
    Layout* clip = Layout::create();
    clip->setContentSize(Size(30, 30));
    clip->setPosition(Vec2(34, 34));  // covers (34..64, 34..64)
    root->addChild(clip);
    NotingWidget* inner = make(clip, Vec2(30, 30), Size(40, 40));  // world (44..84)
    frame();
    clip->setClippingEnabled(true);
    log.clear();
    touch(0, 75, 75);  // on the inner widget, clipped away; the outer one takes it
    touch(2, 75, 75);
    // Both widgets write to the same log, but the inner one was made without the button flag. The
    // sound entry thus tells that the outer widget took the touch.
    EXPECT_EQ(log, (Log{"pressed", "BEGAN", "normal", "ENDED", "click", kSound}));
    EXPECT_FALSE(inner->isHighlighted());
    // With the outer widget out of the way, the inner one is the remaining candidate, and
    // "declined" shows that it refuses the clipped point by itself.
    widget->setTouchEnabled(false);
    log.clear();
    touch(0, 75, 75);
    touch(2, 75, 75);
    EXPECT_EQ(log, (Log{"declined"}));
    log.clear();
    // 55 lies within the clip (34 to 64) and within the inner widget (44 to 84).
    touch(0, 55, 55);  // inside the clip
    EXPECT_EQ(log, (Log{"pressed", "BEGAN"}));
    touch(2, 55, 55);
    // Without clipping the point at 75 counts again, since the inner widget's own area reaches to
    // 84.
    clip->setClippingEnabled(false);
    log.clear();
    touch(0, 75, 75);
    EXPECT_EQ(log, (Log{"pressed", "BEGAN"}));
    touch(2, 75, 75);
}

// Notes what the enclosing widgets are offered.
class InterceptingWidget : public Widget {
public:
    static InterceptingWidget* create(Log* log) {
        auto* w = new InterceptingWidget();
        w->_log = log;
        w->init();
        w->autorelease();
        return w;
    }
    // The entry is written before the base call, so the log lists the enclosing widgets from the
    // inside out. The camera note is taken at the same moment and shows that the camera has been
    // handed to a widget that was not touched itself.
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override {
        _log->push_back(getName() + " intercepts " + kPhase[static_cast<int>(type)] + " from " + sender->getName() +
                        (_hittedByCamera ? " with camera" : ""));
        Widget::interceptTouchEvent(type, sender, touch);
    }
    Log* _log = nullptr;
};

TEST_F(WidgetTouchTest, EveryPhaseClimbsTheWidgetChainBeforeTheCallbacks) {
    InterceptingWidget* outer = InterceptingWidget::create(&log);
    outer->setName("outer");
    InterceptingWidget* mid = InterceptingWidget::create(&log);
    mid->setName("mid");
    outer->addChild(mid);
    widget->retain();
    widget->removeFromParent();
    widget->setName("w");
    mid->addChild(widget);
    widget->release();
    root->addChild(outer);
    frame();
    log.clear();
    press(Vec2(64, 64), {Vec2(65, 65)}, Vec2(65, 65));
    // The order around the climb differs by phase: the pressed hook runs before the parents are
    // offered BEGAN, while the normal hook waits until they have been offered ENDED. In each phase
    // the widget's own callback comes after both parents.
    EXPECT_EQ(log, (Log{"pressed", "mid intercepts BEGAN from w with camera",
                        "outer intercepts BEGAN from w with camera", "BEGAN", "mid intercepts MOVED from w with camera",
                        "outer intercepts MOVED from w with camera", "MOVED", "mid intercepts ENDED from w with camera",
                        "outer intercepts ENDED from w with camera", "normal", "ENDED", "click", kSound}));
    // Without propagation neither parent is asked, and the widget's own sequence stays the same.
    widget->setPropagateTouchEvents(false);
    log.clear();
    press(Vec2(64, 64), {}, Vec2(64, 64));
    EXPECT_EQ(log, (Log{"pressed", "BEGAN", "normal", "ENDED", "click", kSound}));
}

// The setting lives in the touch listener, and enabling touch makes a listener that swallows. A
// false given before setTouchEnabled(true) is therefore lost, and so is one given before touch is
// switched off and on again: it has to be set after enabling.
TEST_F(WidgetTouchTest, SwallowingReachesOnlyALiveListener) {
    Widget* w = Widget::create();
    w->setSwallowTouches(false);
    EXPECT_FALSE(w->isSwallowTouches());
    w->setTouchEnabled(true);
    EXPECT_TRUE(w->isSwallowTouches());
    w->setSwallowTouches(false);
    EXPECT_FALSE(w->isSwallowTouches());
    w->setTouchEnabled(false);
    w->setTouchEnabled(true);
    EXPECT_TRUE(w->isSwallowTouches());
}

class WidgetTest : public uitest::UITest {};

TEST_F(WidgetTest, StateHooksRunOnChangesOnly) {
    Log log;
    NotingWidget* w = NotingWidget::create(&log);
    // This entry comes from init().
    EXPECT_EQ(log, (Log{"normal"}));
    w->setEnabled(true);  // already enabled: still the normal hook
    w->setBrightStyle(Widget::BrightStyle::NORMAL);
    w->setHighlighted(false);
    EXPECT_EQ(log, (Log{"normal", "normal"}));
    // The first call logs "pressed", the repeat nothing, and setBright(false) logs "disabled"
    // while leaving the widget enabled.
    w->setHighlighted(true);
    w->setHighlighted(true);
    w->setBright(false);
    EXPECT_TRUE(w->isEnabled());
    w->setHighlighted(false);  // not bright: the disabled hook on every change
    w->setEnabled(false);
    EXPECT_FALSE(w->isBright());
    EXPECT_EQ(log, (Log{"normal", "normal", "pressed", "disabled", "disabled", "disabled"}));
}

TEST_F(WidgetTest, SizesAndPositionsFollowTheirTypes) {
    Widget* parent = Widget::create();
    parent->ignoreContentAdaptWithSize(false);
    parent->setContentSize(Size(200, 100));
    Widget* w = Widget::create();
    w->ignoreContentAdaptWithSize(false);
    parent->addChild(w);
    render(parent);

    struct Case {
        Size parentSize;
        Size size;
        Vec2 pos;
        Vec2 sizePercent, posPercent;
    };
    // The percentages are size and position divided by the parent's size: 50/200 is 0.25 and
    // 25/100 is 0.25. A parent side of zero gives 0 instead of a division. For the size this
    // concerns that axis alone (10/100 stays 0.1 beside a zero width), but for the position one
    // zero side makes both values 0.
    const Case cases[] = {
        {Size(200, 100), Size(50, 10), Vec2(100, 25), Vec2(0.25f, 0.1f), Vec2(0.5f, 0.25f)},
        {Size(0, 100), Size(50, 10), Vec2(100, 25), Vec2(0, 0.1f), Vec2(0, 0)},
        {Size(400, 0), Size(40, 20), Vec2(40, 25), Vec2(0.1f, 0), Vec2(0, 0)},
    };
    for (const Case& c : cases) {
        parent->setContentSize(c.parentSize);
        w->setContentSize(c.size);
        w->setPosition(c.pos);
        EXPECT_NEAR(w->getSizePercent().x, c.sizePercent.x, 1e-6f);
        EXPECT_NEAR(w->getSizePercent().y, c.sizePercent.y, 1e-6f);
        EXPECT_NEAR(w->getPositionPercent().x, c.posPercent.x, 1e-6f);
        EXPECT_NEAR(w->getPositionPercent().y, c.posPercent.y, 1e-6f);
    }

    // Percent types follow the parent's size.
    parent->setContentSize(Size(200, 100));
    w->setSizeType(Widget::SizeType::PERCENT);
    w->setPositionType(Widget::PositionType::PERCENT);
    w->setSizePercent(Vec2(0.5f, 0.5f));
    w->setPositionPercent(Vec2(0.25f, 0.75f));
    EXPECT_TRUE(w->getContentSize().equals(Size(100, 50)));
    EXPECT_EQ(w->getPosition(), Vec2(50, 75));
    // Resizing the parent is enough; nothing is called on the child. Half of 400 by 40 is 200 by
    // 20, and the position becomes 0.25 * 400 = 100 and 0.75 * 40 = 30.
    parent->setContentSize(Size(400, 40));
    EXPECT_TRUE(w->getContentSize().equals(Size(200, 20)));
    EXPECT_TRUE(w->getCustomSize().equals(Size(200, 20)));
    EXPECT_EQ(w->getPosition(), Vec2(100, 30));

    // Ignoring the size takes the renderer's (here the content size itself).
    w->ignoreContentAdaptWithSize(true);
    EXPECT_TRUE(w->isIgnoreContentAdaptWithSize());
    // The widget keeps its 200 by 20 and is centred on (100, 30), so the left edge is 100 - 200/2
    // = 0 and the top edge 30 + 20/2 = 40.
    EXPECT_FLOAT_EQ(w->getLeftBoundary(), 100 - 100);
    EXPECT_FLOAT_EQ(w->getTopBoundary(), 30 + 10);
}

class SizeCounter : public Widget {
public:
    static SizeCounter* create() {
        auto* w = new SizeCounter();
        w->init();
        w->autorelease();
        return w;
    }
    int changes = 0;

protected:
    void onSizeChanged() override {
        ++changes;
        Widget::onSizeChanged();
    }
};

TEST_F(WidgetTest, AnEqualSizeChangesNothing) {
    SizeCounter* w = SizeCounter::create();
    w->ignoreContentAdaptWithSize(false);
    w->setContentSize(Size(10, 10));
    // The count is taken after the first resize, so changes made during creation and set-up don't
    // matter.
    const int before = w->changes;
    w->setContentSize(Size(10, 10));
    EXPECT_EQ(w->changes, before);
}

// Widget's getters give the scale without the flip, while the Node getters called by qualified
// name show the signed value that is really stored. Setting a scale later must keep the sign: 3 on
// a flipped axis is stored as -3.
TEST_F(WidgetTest, FlipsLiveInTheSignOfTheScale) {
    Widget* w = Widget::create();
    w->setScale(2);
    w->setFlippedX(true);
    EXPECT_FLOAT_EQ(w->getScaleX(), 2);
    EXPECT_FLOAT_EQ(w->Node::getScaleX(), -2);
    w->setScaleX(3);
    EXPECT_FLOAT_EQ(w->Node::getScaleX(), -3);
    w->setFlippedY(true);
    w->setScale(4, 5);
    EXPECT_FLOAT_EQ(w->Node::getScaleY(), -5);
    EXPECT_FLOAT_EQ(w->getScaleY(), 5);
    // With different factors of 4 and 5, getScale() answers with the horizontal one.
    EXPECT_FLOAT_EQ(w->getScale(), 4);
    w->setFlippedX(false);
    EXPECT_FLOAT_EQ(w->Node::getScaleX(), 4);
}

TEST_F(WidgetTest, CloneCopiesTheListedFieldsAndWidgetChildren) {
    Widget* m = Widget::create();
    m->ignoreContentAdaptWithSize(false);
    m->setContentSize(Size(30, 20));
    m->setPosition(Vec2(5, 6));
    m->setAnchorPoint(Vec2(0.2f, 0.3f));
    m->setScale(2);
    m->setFlippedX(true);
    m->setRotation(15);
    m->setTag(7);
    m->setName("model");
    m->setActionTag(9);
    m->setColor(Color3B(1, 2, 3));
    m->setOpacity(40);
    m->setTouchEnabled(true);
    m->setBright(false);
    m->setFocusEnabled(false);
    m->setPropagateTouchEvents(false);
    // The model has no parent to take a percentage of, so changing the types leaves the size of 30
    // by 20 and the position (5, 6) as they were, and the clone must show the same values.
    m->setSizeType(Widget::SizeType::PERCENT);
    m->setPositionType(Widget::PositionType::PERCENT);
    int touched = 0;
    m->addTouchEventListener([&](Ref*, Widget::TouchEventType) { ++touched; });
    // Not copied:
    m->setSoundFilePath("x.wav");
    m->setHitRect(Rect(0, 0, 100, 100));
    m->setCallbackName("cb");
    m->setUnifySizeEnabled(true);
    // Unlike the four settings above, layout parameters are copied. Two kinds are set, and the
    // second doesn't replace the first but is kept beside it.
    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    linear->setGravity(LinearLayoutParameter::LinearGravity::RIGHT);
    m->setLayoutParameter(linear);
    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    relative->setRelativeName("r");
    m->setLayoutParameter(relative);
    Widget* child = Widget::create();
    child->setName("child");
    // The grandchild is there to show that the copying goes deeper than one level.
    child->addChild(Widget::create());
    m->addChild(child);
    m->addChild(Node::create());

    Widget* c = m->clone();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->getContentSize().equals(Size(30, 20)));
    EXPECT_EQ(c->getPosition(), Vec2(5, 6));
    EXPECT_EQ(c->getAnchorPoint(), Vec2(0.2f, 0.3f));
    EXPECT_FLOAT_EQ(c->getScaleX(), 2);
    EXPECT_TRUE(c->isFlippedX());
    // Scale and flip are copied so that the sign is applied once: 2 to the outside, -2 in the
    // node.
    EXPECT_FLOAT_EQ(c->Node::getScaleX(), -2);
    EXPECT_FLOAT_EQ(c->getRotation(), 15);
    EXPECT_EQ(c->getTag(), 7);
    EXPECT_EQ(c->getName(), "model");
    EXPECT_EQ(c->getActionTag(), 9);
    EXPECT_EQ(c->getColor(), Color3B(1, 2, 3));
    EXPECT_EQ(c->getOpacity(), 40);
    EXPECT_TRUE(c->isTouchEnabled());
    EXPECT_FALSE(c->isBright());
    EXPECT_FALSE(c->isFocusEnabled());
    EXPECT_FALSE(c->isPropagateTouchEvents());
    EXPECT_EQ(c->getSizeType(), Widget::SizeType::PERCENT);
    EXPECT_EQ(c->getPositionType(), Widget::PositionType::PERCENT);
    EXPECT_EQ(c->getSoundFilePath(), "other/music/se_ui_btn_click.mp3");
    EXPECT_EQ(c->getCallbackName(), "");
    EXPECT_FALSE(c->isUnifySizeEnabled());
    EXPECT_FALSE(c->hitTest(Vec2(90, 90), nullptr, nullptr));
    // Parameters are copies; the last one set in map order (relative) is current.
    auto* lp = dynamic_cast<RelativeLayoutParameter*>(c->getLayoutParameter());
    ASSERT_NE(lp, nullptr);
    EXPECT_NE(lp, relative);
    EXPECT_EQ(lp->getRelativeName(), "r");
    // Widget children recursively; the plain node is left behind.
    ASSERT_EQ(c->getChildrenCount(), 1);
    Widget* cc = dynamic_cast<Widget*>(c->getChildren().at(0));
    ASSERT_NE(cc, nullptr);
    EXPECT_NE(cc, child);
    EXPECT_EQ(cc->getName(), "child");
    EXPECT_EQ(cc->getChildrenCount(), 1);
}

// The look reaches the children, never the widget itself.
TEST_F(WidgetTest, GreyAndDarkPassToTheChildren) {
    Widget* w = Widget::create();
    Sprite* s = Sprite::create();
    w->addChild(s);
    GLProgram* own = w->getGLProgram();
    w->setGrey();
    GLProgram* grey = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_GREY);
    // Without this check the next comparison could pass with two null programs.
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(s->getGLProgram(), grey);
    EXPECT_EQ(w->getGLProgram(), own);
    w->restoreGrey();
    EXPECT_NE(s->getGLProgram(), grey);
    w->restoreDark();  // nothing remembered: nothing changes
    Layout* l = Layout::create();
    l->addChild(Sprite::create());
    l->setDark();
    EXPECT_EQ(l->getGLProgram(), nullptr);
}

}  // namespace
