// Action timelines driven at a fixed step over a node tree tagged through
// the extension component: what reaches the nodes, and when the callbacks
// and listeners run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/ComExtensionData.h"
#include "scene2d/Node.h"

namespace cairn {
namespace {

using namespace studio::timeline;

// The step that moves an action by exactly one frame at speed 1, so tests can count steps as
// frames.
constexpr float kFrame = 1 / 60.0f;

// Makes a key frame of the wanted type at an index. The other values keep their defaults, which
// the fixture relies on for its start frames: position (0, 0) and alpha 255.
template <class F>
F* keyFrame(unsigned int index) {
    F* f = F::create();
    f->setFrameIndex(index);
    return f;
}

// The tree is root, a, b, with a tagged 1 and b tagged 2. Over frames 0..10 node a moves from (0,
// 0) to (100, 50), which is 10 and 5 per frame, and turns from red to blue; b fades from 255 to 5,
// which is 25 per frame. Events sit at frames 1 and 10. Listeners append to one log, so tests can
// check the order of calls as well as their number.
class TimelinePlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = Node::create();
        root->retain();
        a = Node::create();
        b = Node::create();
        root->addChild(a);
        a->addChild(b);
        // Timelines find their nodes through this tag, not through the node's name or its place in
        // the tree.
        studio::attachComExtensionData(a, "", 1);
        studio::attachComExtensionData(b, "", 2);

        action = ActionTimeline::create();
        action->retain();
        action->setDuration(10);
        Timeline* position = Timeline::create();
        position->setActionTag(1);
        position->addFrame(keyFrame<PositionFrame>(0));
        auto* p10 = keyFrame<PositionFrame>(10);
        p10->setPosition(Vec2(100, 50));
        position->addFrame(p10);
        Timeline* color = Timeline::create();
        color->setActionTag(1);
        auto* c0 = keyFrame<ColorFrame>(0);
        c0->setColor(Color3B(255, 0, 0));
        auto* c10 = keyFrame<ColorFrame>(10);
        c10->setColor(Color3B(0, 0, 255));
        color->addFrame(c0);
        color->addFrame(c10);
        Timeline* alpha = Timeline::create();
        alpha->setActionTag(2);
        alpha->addFrame(keyFrame<AlphaFrame>(0));
        auto* a10 = keyFrame<AlphaFrame>(10);
        a10->setAlpha(5);
        alpha->addFrame(a10);
        events = Timeline::create();
        events->setActionTag(2);
        for (unsigned int i : {1u, 10u}) {
            auto* e = keyFrame<EventFrame>(i);
            e->setEvent("e" + std::to_string(i));
            events->addFrame(e);
        }
        for (Timeline* t : {position, color, alpha, events}) action->addTimeline(t);
        // Binds the timelines to the tagged nodes, so it has to come after the tree is tagged and
        // the timelines are added. A timeline added later needs its node set by hand.
        action->startWithTarget(root);
        action->setFrameEventCallFunc(
            [this](Frame* f) { log.push_back("event " + static_cast<EventFrame*>(f)->getEvent()); });
        action->setLastFrameCallFunc([this]() { log.push_back("last"); });
    }
    // Releases whatever the action member points to at that time, so a test that replaces the
    // action must retain the new one.
    void TearDown() override {
        action->release();
        root->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // Logs "end N" when the action ends a step on frame N, so that tests can see where this call
    // falls among the event and last-frame calls.
    void onFrameEnd(int frame) {
        action->addFrameEndCallFunc(frame, "k", [this, frame]() { log.push_back("end " + std::to_string(frame)); });
    }

    Node* root = nullptr;
    Node* a = nullptr;
    Node* b = nullptr;
    Timeline* events = nullptr;
    ActionTimeline* action = nullptr;
    std::vector<std::string> log;
};

TEST_F(TimelinePlaybackTest, Defaults) {
    ActionTimeline* fresh = ActionTimeline::create();
    EXPECT_FLOAT_EQ(fresh->getTimeSpeed(), 1.0f);
    EXPECT_EQ(fresh->getDuration(), 0);
    EXPECT_EQ(fresh->getCurrentFrame(), 0);
    EXPECT_EQ(fresh->getStartFrame(), 0);
    EXPECT_EQ(fresh->getEndFrame(), 0);
    EXPECT_FALSE(fresh->isPlaying());
    EXPECT_FALSE(fresh->isDone());
    EXPECT_EQ(root->getTag(), action->getTag());
}

TEST_F(TimelinePlaybackTest, NodesFollowTheFramesStepByStep) {
    action->gotoFrameAndPlay(0, 10, false);
    // The jump itself writes the start values; no step is needed before the nodes show frame 0.
    EXPECT_EQ(a->getPosition(), Vec2(0, 0));
    EXPECT_EQ(a->getColor(), Color3B(255, 0, 0));
    EXPECT_EQ(b->getOpacity(), 255);
    // Colours are truncated: at frame 1 red is 255 * 0.9 = 229.5, so 229, and blue is 25.5, so 25.
    // Alpha is 255 - 25 = 230. The y position is not listed because it is half of x.
    struct Expect {
        int frame;
        float x;
        Color3B color;
        uint8_t alpha;
    } expected[] = {
        {1, 10, Color3B(229, 0, 25), 230},
        {2, 20, Color3B(204, 0, 51), 205},
        {5, 50, Color3B(127, 0, 127), 130},
        {10, 100, Color3B(0, 0, 255), 5},
    };
    // The count carries over from one row to the next, so the whole table is checked along a
    // single run of ten steps.
    int at = 0;
    for (const Expect& e : expected) {
        while (at < e.frame) {
            action->step(kFrame);
            ++at;
        }
        SCOPED_TRACE(e.frame);
        EXPECT_EQ(action->getCurrentFrame(), e.frame);
        EXPECT_NEAR(a->getPositionX(), e.x, 1e-3);
        EXPECT_NEAR(a->getPositionY(), e.x / 2, 1e-3);
        EXPECT_EQ(a->getColor(), e.color);
        EXPECT_EQ(b->getOpacity(), e.alpha);
    }
}

// Time left over from a step is kept. Two halves add up to one frame, while the first half alone
// moves nothing.
TEST_F(TimelinePlaybackTest, StepsShorterThanAFrameWaitForAWholeFrame) {
    action->gotoFrameAndPlay(0, 10, false);
    action->step(kFrame / 2);
    EXPECT_EQ(action->getCurrentFrame(), 0);
    action->step(kFrame / 2);
    EXPECT_EQ(action->getCurrentFrame(), 1);
}

TEST_F(TimelinePlaybackTest, ADoubleStepFiresTheSkippedEventButNotItsFrameEndCallback) {
    onFrameEnd(1);
    onFrameEnd(2);
    action->gotoFrameAndPlay(0, 10, false);
    // The step goes from frame 0 to 2 without stopping at 1. The event at 1 is still entered
    // because it was passed, but frame-end callbacks run only for the frame the step lands on.
    action->step(2 * kFrame);
    EXPECT_EQ(action->getCurrentFrame(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"event e1", "end 2"}));
    EXPECT_NEAR(a->getPositionX(), 20, 1e-3);
}

TEST_F(TimelinePlaybackTest, LoopingRestartRunsNoCallbacks) {
    onFrameEnd(0);
    onFrameEnd(10);
    action->gotoFrameAndPlay(0, 10, true);
    for (int i = 0; i < 10; ++i) action->step(kFrame);
    // On the last frame the order is fixed: first the event, then the frame-end callback, then the
    // last-frame listener.
    EXPECT_EQ(log, (std::vector<std::string>{"event e1", "event e10", "end 10", "last"}));
    log.clear();
    // The eleventh step wraps to frame 0 and puts the node back at its start. The callback
    // registered for frame 0 stays silent, because the restart is a jump and not a played frame.
    action->step(kFrame);
    EXPECT_TRUE(action->isPlaying());
    EXPECT_EQ(action->getCurrentFrame(), 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(a->getPosition(), Vec2(0, 0));
}

TEST_F(TimelinePlaybackTest, NonLoopingEndCallsTheLastFrameListenerOnce) {
    action->gotoFrameAndPlay(0, 10, false);
    int lastCalls = 0;
    // Replaces the listener from SetUp. Five of the fifteen steps come after the end, and none of
    // them may call it again or move the node.
    action->setLastFrameCallFunc([&lastCalls]() { ++lastCalls; });
    for (int i = 0; i < 15; ++i) action->step(kFrame);
    EXPECT_EQ(lastCalls, 1);
    EXPECT_FALSE(action->isPlaying());
    EXPECT_EQ(action->getCurrentFrame(), 10);
    EXPECT_NEAR(a->getPositionX(), 100, 1e-3);
}

TEST_F(TimelinePlaybackTest, SetCurrentFrameMovesOnlyTheCounterInsideTheRange) {
    action->gotoFrameAndPlay(0, 10, false);
    action->setCurrentFrame(5);
    EXPECT_EQ(action->getCurrentFrame(), 5);
    EXPECT_EQ(a->getPosition(), Vec2(0, 0));
    action->setCurrentFrame(11);
    EXPECT_EQ(action->getCurrentFrame(), 5);
    // The step continues from the counter that was set: 5 becomes 6 and the node catches up at x =
    // 60. The 11 was ignored, as it lies outside 0..10.
    action->step(kFrame);
    EXPECT_EQ(action->getCurrentFrame(), 6);
    EXPECT_NEAR(a->getPositionX(), 60, 1e-3);
}

TEST_F(TimelinePlaybackTest, NegativeSpeedPlaysBackwards) {
    // The third number is the frame to begin at, within the range 0..10. Starting at 8 leaves room
    // to play backwards without meeting the start of the range.
    action->gotoFrameAndPlay(0, 10, 8, false);
    action->setTimeSpeed(-1);
    action->step(kFrame);
    EXPECT_EQ(action->getCurrentFrame(), 7);
    action->step(kFrame);
    EXPECT_EQ(action->getCurrentFrame(), 6);
    EXPECT_NEAR(a->getPositionX(), 60, 1e-3);
}

TEST_F(TimelinePlaybackTest, WildStepsAndSpeedsStayDefined) {
    action->gotoFrameAndPlay(0, 10, false);
    // The frame stays within the timeline and the node between its key frames.
    const auto inRange = [this](const std::string& what) {
        EXPECT_GE(action->getCurrentFrame(), 0) << what;
        EXPECT_LE(action->getCurrentFrame(), 10) << what;
        const Vec2 p = a->getPosition();
        // Comparisons with NaN are false, so a position that became NaN fails this check as well.
        EXPECT_TRUE(p.x >= 0 && p.x <= 100 && p.y >= 0 && p.y <= 50) << what << ": " << p.x << ", " << p.y;
    };
    for (float dt : {1e30f, -1e30f, std::nanf(""), -kFrame * 3, 1e-30f}) {
        // An extreme step can run a non-looping action to its end and stop it, and a stopped
        // action would ignore the next value. Resuming makes each one count.
        action->resume();
        action->step(dt);
        inRange("a step of " + std::to_string(dt));
    }
    action->setTimeSpeed(-1e30f);
    action->resume();
    action->step(kFrame);
    inRange("a speed of -1e30");
}

TEST_F(TimelinePlaybackTest, JumpBeforeTheFirstKeyFrameShowsIt) {
    Timeline* late = Timeline::create();
    late->setActionTag(2);
    auto* first = keyFrame<ScaleFrame>(5);
    first->setScale(3);
    late->addFrame(first);
    auto* second = keyFrame<ScaleFrame>(10);
    late->addFrame(second);
    action->addTimeline(late);
    // SetUp has already bound the action's timelines, so this later one gets its node directly.
    late->setNode(b);
    action->gotoFrameAndPause(2);
    EXPECT_FLOAT_EQ(b->getScaleX(), 3);
    // Puts in a value that no key frame before frame 5 would write, so the next jump shows whether
    // the first frame is entered again.
    b->setScale(1);
    action->gotoFrameAndPause(3);  // already current and before it: not entered again
    EXPECT_FLOAT_EQ(b->getScaleX(), 1);
    // Frame 7 is (7 - 5) / (10 - 5) = 0.4 of the way from scale 3 to the default 1, which gives 3
    // - 2 * 0.4 = 2.2.
    action->gotoFrameAndPause(7);
    EXPECT_FLOAT_EQ(b->getScaleX(), 3 - 2 * 0.4f);
    action->gotoFrameAndPause(1);  // from after it: entered again
    EXPECT_FLOAT_EQ(b->getScaleX(), 3);
}

TEST_F(TimelinePlaybackTest, GotoPastTheLastFrameReentersOnlyEnterWhenPassedFrames) {
    // Frame 20 lies past the last key frame at 10, so the node takes that frame's value, x = 100.
    // The second jump finds the same key frame already current and does not write the position
    // again, which is why the node stays where the test moved it.
    action->gotoFrameAndPlay(0, 30, 20, false);
    EXPECT_NEAR(a->getPositionX(), 100, 1e-3);
    a->setPosition(Vec2(-5, -5));
    action->gotoFrameAndPlay(0, 30, 25, false);
    EXPECT_EQ(a->getPosition(), Vec2(-5, -5));
    // The event frame fires at every jump.
    EXPECT_EQ(log, (std::vector<std::string>{"event e10", "event e10"}));
    // Not outside the playing range.
    log.clear();
    action->gotoFrameAndPause(20);
    EXPECT_TRUE(log.empty());
}

TEST_F(TimelinePlaybackTest, ClipsAndCallbacks) {
    int walkEnds = 0;
    AnimationInfo walk("walk", 2, 4);
    walk.clipEndCallBack = [&walkEnds]() { ++walkEnds; };
    action->addAnimationInfo(walk);
    action->addAnimationInfo(AnimationInfo("walk", 0, 9));  // an existing name is kept
    action->addAnimationInfo(AnimationInfo("idle", 6, 8));
    EXPECT_EQ(action->getAnimationInfo("walk").endIndex, 4);
    // An unknown name yields an info with an empty name instead of an error, and playing an
    // unknown name, as below, starts nothing.
    EXPECT_EQ(action->getAnimationInfo("missing").name, "");

    action->play("nothing", false);
    EXPECT_FALSE(action->isPlaying());
    action->play("walk", false);
    EXPECT_EQ(action->getStartFrame(), 2);
    EXPECT_NEAR(a->getPositionX(), 20, 1e-3);
    // Two steps take the clip from 2 to 4 and the third goes past its end. The end callback must
    // still have run only once.
    for (int i = 0; i < 3; ++i) action->step(kFrame);
    EXPECT_EQ(walkEnds, 1);

    // A clone keeps the clips and their end callbacks, not the listeners.
    ActionTimeline* copy = action->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsAnimationInfoExists("walk"));
    EXPECT_TRUE(copy->IsAnimationInfoExists("idle"));
    EXPECT_EQ(copy->getTimelines().size(), action->getTimelines().size());
    EXPECT_NE(copy->getTimelines().at(0), action->getTimelines().at(0));
    EXPECT_FALSE(copy->isPlaying());
    // The copy has timelines of its own, so it must be bound to the tree before it can play, even
    // though the original already is.
    copy->startWithTarget(root);
    log.clear();
    copy->play("walk", false);
    // Ten steps are far more than the clip needs, and they add one call to the count. The log
    // stays empty because the "last" listener was not copied.
    for (int i = 0; i < 10; ++i) copy->step(kFrame);
    EXPECT_EQ(walkEnds, 2);
    EXPECT_TRUE(log.empty());

    // Removing the clip must also remove its end callback from frame 4. The range 2..6 played next
    // crosses that frame, and the count stays at 2.
    action->removeAnimationInfo("walk");
    action->play("idle", true);  // its path crosses frame 4: no callback left there
    action->gotoFrameAndPlay(2, 6, false);
    for (int i = 0; i < 3; ++i) action->step(kFrame);
    EXPECT_EQ(walkEnds, 2);
}

TEST_F(TimelinePlaybackTest, TimelinesAddedOnceAndRemovedCleanly) {
    Timeline* t = action->getTimelines().at(0);
    // Adding a timeline twice must not list it twice, and removing one that was never added must
    // change nothing. After a real removal, the timeline's link back to the action is cleared.
    action->addTimeline(t);
    EXPECT_EQ(action->getTimelines().size(), 4);
    Timeline* stranger = Timeline::create();
    action->removeTimeline(stranger);
    EXPECT_EQ(action->getTimelines().size(), 4);
    action->removeTimeline(t);
    EXPECT_EQ(action->getTimelines().size(), 3);
    EXPECT_EQ(t->getActionTimeline(), nullptr);
}

TEST_F(TimelinePlaybackTest, FramesOutOfOrderStillEndBothSearches) {
    // Each key frame puts the node at x = its index: whatever the search
    // finds, the node stays between the smallest and the largest.
    const auto at = [](unsigned int index) {
        auto* f = keyFrame<PositionFrame>(index);
        f->setPosition(Vec2(static_cast<float>(index), 0));
        return f;
    };
    Timeline* t = Timeline::create();
    for (unsigned int i : {0u, 10u, 20u}) t->addFrame(at(i));
    // The inserts leave the list as 30, 0, 10, 20, 5, so neither a forward nor a backward search
    // can rely on rising indices.
    t->insertFrame(at(30), 0);
    t->insertFrame(at(5), 4);
    t->setNode(a);
    // The values jump both forwards and backwards. For the largest one, i + 1 wraps to 0, so the
    // step after it goes from the far end back to the start.
    for (unsigned int i : {0u, 3u, 7u, 12u, 25u, 40u, 2u, 100u, 4294967295u}) {
        t->gotoFrame(i);
        EXPECT_TRUE(a->getPositionX() >= 0 && a->getPositionX() <= 30) << "goto " << i << ": " << a->getPositionX();
        t->stepToFrame(i);
        t->stepToFrame(i + 1);
        EXPECT_TRUE(a->getPositionX() >= 0 && a->getPositionX() <= 30) << "step " << i << ": " << a->getPositionX();
        EXPECT_EQ(a->getPositionY(), 0) << i;
    }
}

TEST_F(TimelinePlaybackTest, NodesAndTimelinesLeftBehindStaySafe) {
    PoolManager::getInstance()->getCurrentPool()->clear();  // the tree alone holds the nodes
    action->gotoFrameAndPlay(0, 10, false);
    // With the pool cleared and the parent gone, only the animation's own hold on the node keeps
    // it alive. The three steps must still move it to x = 30.
    a->removeFromParent();  // a script drops an animated node mid-animation
    for (int i = 0; i < 3; ++i) action->step(kFrame);
    EXPECT_NEAR(a->getPositionX(), 30, 1e-3);

    // A script keeps a timeline of its own after the action has gone.
    log.clear();
    // Without this reference the timeline would go together with the action that held it.
    events->retain();
    action->release();
    // TearDown releases the action member, so it has to point to a live, retained action again.
    action = ActionTimeline::create();
    action->retain();
    EXPECT_EQ(events->getActionTimeline(), nullptr);
    // These jumps land on both event frames. With the link to the action cleared, there is no
    // listener to reach and nothing may be logged.
    events->gotoFrame(10);
    events->gotoFrame(1);
    EXPECT_TRUE(log.empty());
    events->release();
}

// With no key frames there is nothing to search or enter, so jumps and steps must return without
// touching the node.
TEST_F(TimelinePlaybackTest, TimelineWithoutFramesIgnoresJumpsAndSteps) {
    Timeline* empty = Timeline::create();
    empty->setNode(a);
    empty->gotoFrame(3);
    empty->stepToFrame(4);
    EXPECT_EQ(empty->getFrames().size(), 0);
}

// The root starts under another parent. A node can have only one, so create has to detach it
// before adding it, and the old parent ends with no children. This test has no fixture, so it
// clears the pool itself.
TEST(ActionTimelineNodeTest, MovesTheRootUnderItself) {
    Node* parent = Node::create();
    Node* root = Node::create();
    parent->addChild(root);
    ActionTimeline* action = ActionTimeline::create();
    ActionTimelineNode* holder = ActionTimelineNode::create(root, action);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(root->getParent(), holder);
    EXPECT_EQ(holder->getRoot(), root);
    EXPECT_EQ(holder->getActionTimeline(), action);
    EXPECT_EQ(parent->getChildrenCount(), 0);
    PoolManager::getInstance()->getCurrentPool()->clear();
}

}  // namespace
}  // namespace cairn
