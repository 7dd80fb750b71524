// Key frames on their own: entering, interpolation, easing and the inner
// action frame's range arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

#include "base/AutoreleasePool.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/Frame.h"
#include "scene2d/Node.h"

namespace cairn {
namespace {

using namespace studio::timeline;

// The frames are tested without a running action: a test sets the node, calls enterKeyFrame with
// the next frame, then apply with a percent between 0 and 1, and reads the node. The extra
// reference taken in SetUp keeps that node alive until TearDown gives it back, before the pool is
// cleared.
class TimelineFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        node = Node::create();
        node->retain();
    }
    void TearDown() override {
        node->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    Node* node = nullptr;
};

TEST_F(TimelineFrameTest, LastTweenedFrameEnteredWithItselfSetsNothingButAlpha) {
    PositionFrame* position = PositionFrame::create();
    position->setPosition(Vec2(10, 20));
    ScaleFrame* scale = ScaleFrame::create();
    scale->setScale(2);
    ColorFrame* color = ColorFrame::create();
    color->setColor(Color3B(1, 2, 3));
    AlphaFrame* alpha = AlphaFrame::create();
    alpha->setAlpha(40);
    // A last key frame has no successor and is entered with itself, so there is no difference to
    // interpolate over.
    for (Frame* f : std::vector<Frame*>{position, scale, color, alpha}) {
        f->setNode(node);
        f->enterKeyFrame(f, 0);
    }
    // The node is moved away from the entered values, so that a write by apply would show.
    // Position, scale and colour stay as set here. Alpha is computed as 40 + 0.5 * (40 - 40) and
    // written over the 200.
    node->setPosition(Vec2(-1, -1));
    node->setScale(7);
    node->setColor(Color3B(9, 9, 9));
    node->setOpacity(200);
    for (Frame* f : std::vector<Frame*>{position, scale, color, alpha}) f->apply(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(-1, -1));
    EXPECT_FLOAT_EQ(node->getScaleX(), 7);
    EXPECT_EQ(node->getColor(), Color3B(9, 9, 9));
    EXPECT_EQ(node->getOpacity(), 40);  // alpha interpolates even with nothing between
}

// Halfway, both moving channels stand at 127.5. Falling and rising channels are both cut to 127,
// where rounding would give 128.
TEST_F(TimelineFrameTest, ColourInterpolationTruncates) {
    ColorFrame* from = ColorFrame::create();
    from->setColor(Color3B(255, 0, 0));
    ColorFrame* to = ColorFrame::create();
    to->setColor(Color3B(0, 0, 255));
    from->setNode(node);
    from->enterKeyFrame(to, 0);
    EXPECT_EQ(node->getColor(), Color3B(255, 0, 0));
    from->apply(0.5f);
    EXPECT_EQ(node->getColor(), Color3B(127, 0, 127));
}

// The start frame lies at x = 0 and the next one at x = 100, so the node's x is 100 times the
// eased percent, whatever the curve.
TEST_F(TimelineFrameTest, EasingCurves) {
    // The percent goes straight into the curve as its parameter and the points' x values play no
    // part. With y values 0, 0, 1, 1 the result is 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 =
    // 0.15625, and at 0.5 it is 0.5.
    const std::vector<float> smooth = {0, 0, 0.3f, 0, 0.7f, 1, 1, 1};  // y values 0, 0, 1, 1
    struct Case {
        const char* what;
        int type;
        std::vector<float> params;
        float percent;
        float expected;
    } cases[] = {
        {"custom smooth at 0.5", -1, smooth, 0.5f, 0.5f},
        {"custom smooth at 0.25", -1, smooth, 0.25f, 0.15625f},
        {"custom without points is linear", -1, {}, 0.25f, 0.25f},
        // Four values are too few for a curve: linear, not a read past the end.
        {"custom with two points is linear", -1, {0, 0, 1, 1}, 0.25f, 0.25f},
        {"10000 is linear", 10000, {}, 0.25f, 0.25f},
        {"31 eases as sine in-out", 31, {}, 0.25f, -0.5f * (std::cos(3.14159265f * 0.25f) - 1)},
        {"quad in", 4, {}, 0.5f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PositionFrame* from = PositionFrame::create();
        PositionFrame* to = PositionFrame::create();
        to->setPosition(Vec2(100, 0));
        from->setTweenType(static_cast<tweenfunc::TweenType>(c.type));
        from->setEasingParams(c.params);
        from->setNode(node);
        from->enterKeyFrame(to, 0);
        from->apply(c.percent);
        EXPECT_NEAR(node->getPositionX(), 100 * c.expected, 1e-3);
    }
}

// Converting a NaN or a float far out of range to an 8-bit channel is undefined in C++, so such a
// percent must be dealt with before the conversion. The node has to keep the entered frame's
// values; a huge percent does not push it to the next frame's.
TEST_F(TimelineFrameTest, HostilePercentsKeepChannelsDefined) {
    ColorFrame* color = ColorFrame::create();
    ColorFrame* white = ColorFrame::create();
    color->setColor(Color3B(10, 20, 30));
    AlphaFrame* alpha = AlphaFrame::create();
    AlphaFrame* clear = AlphaFrame::create();
    clear->setAlpha(0);
    alpha->setAlpha(100);
    color->setNode(node);
    alpha->setNode(node);
    color->enterKeyFrame(white, 0);
    alpha->enterKeyFrame(clear, 0);
    for (float percent : {std::nanf(""), 1e30f, -1e30f, INFINITY}) {
        color->apply(percent);
        alpha->apply(percent);
    }
    EXPECT_EQ(node->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(node->getOpacity(), 100);
}

// With tweening off, entering still writes the frame's own value, but apply leaves the node alone.
// With tweening on, the node would stand at x = 50 here.
TEST_F(TimelineFrameTest, TweenOffSetsOnlyOnEnter) {
    PositionFrame* from = PositionFrame::create();
    PositionFrame* to = PositionFrame::create();
    to->setPosition(Vec2(100, 0));
    from->setTween(false);
    from->setNode(node);
    from->enterKeyFrame(to, 0);
    from->apply(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
}

TEST_F(TimelineFrameTest, InnerActionRangeIsCutToTheOuterTimeline) {
    node->setTag(5);
    ActionTimeline* inner = ActionTimeline::create();
    inner->setDuration(40);
    inner->addAnimationInfo(AnimationInfo("run", 4, 8));
    // The frame under test is never given this action. It gets only the node, and has to find the
    // inner timeline among what runs on it.
    node->runAction(inner);

    ActionTimeline* outer = ActionTimeline::create();
    // The outer length is what cuts the inner range: a frame at index 50 of 60 leaves 60 - 50 = 10
    // frames. So 0..30 becomes 0..10, the whole inner timeline of 40 also becomes 0..10, and the
    // clip 4..8 fits and stays as it is.
    outer->setDuration(60);
    Timeline* timeline = Timeline::create();
    outer->addTimeline(timeline);

    struct Case {
        const char* what;
        bool withName;
        const char* name;
        int type;
        int expectedStart, expectedEnd;
        bool expectedLoop;
    } cases[] = {
        {"stored range 0..30 at 50 of 60 plays 0..10", false, "", NoLoopAction, 0, 10, false},
        {"looping", false, "", LoopAction, 0, 10, true},
        {"the whole inner timeline", true, "-- ALL --", NoLoopAction, 0, 10, false},
        {"a clip of the inner timeline", true, "run", NoLoopAction, 4, 8, false},
        {"a name the inner lacks keeps the stored range", true, "nope", NoLoopAction, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InnerActionFrame* frame = InnerActionFrame::create();
        frame->setFrameIndex(50);
        frame->setInnerActionType(c.type);
        frame->setStartFrameIndex(0);
        // Named cases store an end of 0, so an end of 10 or 8 can only have come from the name.
        // The unknown name falls back to this stored range and gives 0..0.
        frame->setEndFrameIndex(c.withName ? 0 : 30);
        // The flag has to come after the start and end indices, because those setters do nothing
        // once it is on.
        frame->setEnterWithName(c.withName);
        frame->setAnimationName(c.name);
        // The frame must be on the timeline before it is entered: it reaches the outer duration
        // through the timeline, and setNode on the timeline is what gives it its node.
        timeline->addFrame(frame);
        timeline->setNode(node);
        frame->enterKeyFrame(frame, 50);
        EXPECT_EQ(inner->getStartFrame(), c.expectedStart);
        EXPECT_EQ(inner->getEndFrame(), c.expectedEnd);
        EXPECT_TRUE(inner->isPlaying());
        // Taking the frame off and pausing the inner action lets the next case start clean, so its
        // isPlaying check cannot pass on what this case started.
        timeline->removeFrame(frame);
        inner->pause();
    }

    // With no type set and no timeline around it, the frame puts the inner action on frame 7 and
    // leaves it stopped.
    InnerActionFrame* single = InnerActionFrame::create();
    single->setSingleFrameIndex(7);
    single->setNode(node);
    single->enterKeyFrame(single, 0);
    EXPECT_EQ(inner->getCurrentFrame(), 7);
    EXPECT_FALSE(inner->isPlaying());
    node->stopAllActions();
}

// The start of 3 is set while the flag is off and is kept. Both 9s arrive with the flag on and are
// dropped, so the end keeps its default of 0.
TEST_F(TimelineFrameTest, InnerActionSettersFollowTheNameFlag) {
    InnerActionFrame* frame = InnerActionFrame::create();
    frame->setAnimationName("ignored");
    frame->setStartFrameIndex(3);
    frame->setEnterWithName(true);
    frame->setStartFrameIndex(9);
    frame->setEndFrameIndex(9);
    EXPECT_EQ(frame->getStartFrameIndex(), 3);
    EXPECT_EQ(frame->getEndFrameIndex(), 0);
}

TEST_F(TimelineFrameTest, EventFrameFiresOnlyFromItsOwnIndexInsideTheRange) {
    ActionTimeline* action = ActionTimeline::create();
    action->setDuration(20);
    // An event is reported only when its index lies inside the playing range, so the range 0..20
    // has to be set before the frame at index 10 is entered.
    action->gotoFrameAndPlay(0, 20, false);
    Timeline* timeline = Timeline::create();
    action->addTimeline(timeline);
    EventFrame* event = EventFrame::create();
    event->setFrameIndex(10);
    event->setEvent("boom");
    timeline->addFrame(event);
    // Both links are needed: a frame without a node does nothing, and the event finds its listener
    // by way of its timeline and that timeline's action.
    timeline->setNode(node);
    std::vector<std::string> fired;
    action->setFrameEventCallFunc([&fired](Frame* f) { fired.push_back(static_cast<EventFrame*>(f)->getEvent()); });
    event->enterKeyFrame(event, 9);
    EXPECT_TRUE(fired.empty());
    event->enterKeyFrame(event, 10);
    EXPECT_EQ(fired, std::vector<std::string>{"boom"});

    // A clone gets the enter-when-passed flag through create, not the copy.
    Frame* copy = event->clone();
    EXPECT_TRUE(copy->isEnterWhenPassed());
    EXPECT_EQ(static_cast<EventFrame*>(copy)->getEvent(), "boom");
    EXPECT_EQ(copy->getFrameIndex(), 10u);
    // A clone belongs to no timeline until it is added to one, so it cannot reach the original's
    // action.
    EXPECT_EQ(copy->getTimeline(), nullptr);
}

TEST_F(TimelineFrameTest, FramesWithoutANodeDoNothing) {
    // The order matters, because the default checks at the end pick the anchor frame as element 7
    // and the blend frame as element 13.
    std::vector<Frame*> frames = {VisibleFrame::create(), TextureFrame::create(),      RotationFrame::create(),
                                  SkewFrame::create(),    RotationSkewFrame::create(), PositionFrame::create(),
                                  ScaleFrame::create(),   AnchorPointFrame::create(),  InnerActionFrame::create(),
                                  ColorFrame::create(),   AlphaFrame::create(),        EventFrame::create(),
                                  ZOrderFrame::create(),  BlendFuncFrame::create(),    PlayableFrame::create()};
    for (Frame* f : frames) {
        f->enterKeyFrame(f, 0);
        f->apply(0.5f);
        Frame* copy = f->clone();
        ASSERT_NE(copy, nullptr);
        // typeid on the dereferenced pointers compares the run-time types, so a clone that built a
        // base class or a sibling frame would fail here.
        EXPECT_EQ(typeid(*copy), typeid(*f));
    }
    auto* anchor = static_cast<AnchorPointFrame*>(frames[7]);
    EXPECT_EQ(anchor->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(static_cast<BlendFuncFrame*>(frames[13])->getBlendFunc(), (BlendFunc{1, 0x0303}));
}

TEST_F(TimelineFrameTest, PlayableFrameStartsAndStopsAPlayableNode) {
    // The frame is handed a plain Node pointer, so it has to discover at run time that the node
    // can also be started and stopped.
    struct PlayableNode : Node, PlayableProtocol {
        int starts = 0, stops = 0;
        void start() override { ++starts; }
        void stop() override { ++stops; }
    };
    // Made with new instead of create, so init has to be called by hand, and the test owns the one
    // reference that it releases at the end.
    auto* playable = new PlayableNode();
    playable->init();
    PlayableFrame* frame = PlayableFrame::create();
    frame->setNode(playable);
    // Repeated acts are not filtered, so two "stop" frames stop the node twice. An act that is
    // neither word, such as "pause", changes neither counter.
    for (const char* act : {"start", "stop", "stop", "pause"}) {
        frame->setPlayableAct(act);
        frame->enterKeyFrame(frame, 0);
    }
    EXPECT_EQ(playable->starts, 1);
    EXPECT_EQ(playable->stops, 2);
    playable->release();
}

}  // namespace
}  // namespace cairn
