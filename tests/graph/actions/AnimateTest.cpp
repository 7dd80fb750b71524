// Animate on frames of the sprite-sheet fixture: which frames show at which
// progress, the frame-displayed notifications, loops and the original frame.
#include "SpriteTestSupport.h"
#include "actions/ActionInterval.h"
#include "core/EventCustom.h"
#include "scene2d/EventDispatcher.h"
#include "core/EventListenerCustom.h"
#include "scene2d/Animation.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteFrame.h"
#include "scene2d/SpriteFrameCache.h"

namespace cairn {
namespace {

class AnimateTest : public spritetest::SpriteGLTest {
protected:
    void SetUp() override {
        spritetest::SpriteGLTest::SetUp();
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet_v2.plist");
        listener = EventListenerCustom::create("CCAnimationFrameDisplayedNotification", [this](EventCustom* e) {
            auto* info = static_cast<Animate::AnimationFrameData*>(e->getUserData());
            EXPECT_EQ(info->target, sprite);
            notified.push_back(info->userInfo->at("n").asInt());
        });
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        original = SpriteFrame::create("opaque.png", Rect(0, 0, 4, 4));
        sprite = Sprite::createWithSpriteFrame(original);
    }
    void TearDown() override {
        director->getEventDispatcher()->removeEventListener(listener);
        spritetest::SpriteGLTest::TearDown();
    }

    static SpriteFrame* frame(const char* name) { return SpriteFrameCache::getInstance()->getSpriteFrameByName(name); }

    // whole (1 unit, n = 0), rotated (1 unit, no user info), trimmed (2
    // units, n = 2); 0.1 s per unit.
    static Animation* threeFrames(unsigned loops) {
        Vector<AnimationFrame*> frames;
        ValueMap zero{{"n", Value(0)}};
        ValueMap two{{"n", Value(2)}};
        frames.pushBack(AnimationFrame::create(frame("whole.png"), 1, zero));
        frames.pushBack(AnimationFrame::create(frame("rotated.png"), 1, ValueMap()));
        frames.pushBack(AnimationFrame::create(frame("trimmed.png"), 2, two));
        return Animation::create(frames, 0.1f, loops);
    }

    EventListenerCustom* listener = nullptr;
    SpriteFrame* original = nullptr;
    Sprite* sprite = nullptr;
    std::vector<int> notified;
};

TEST_F(AnimateTest, FramesShowInOrderWithOneNotificationPerFrameWithUserInfo) {
    Animation* animation = threeFrames(1);
    animation->setRestoreOriginalFrame(true);
    Animate* animate = Animate::create(animation);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.4f);
    animate->startWithTarget(sprite);

    animate->step(0);  // t = 0 shows the first frame at once
    EXPECT_EQ(sprite->getSpriteFrame(), frame("whole.png"));
    EXPECT_EQ(notified, std::vector<int>({0}));
    animate->step(0.04f);  // t = 0.1: still the first
    EXPECT_EQ(animate->getCurrentFrameIndex(), 0);
    animate->step(0.32f);  // t = 0.9: the two others, in order, in one update
    EXPECT_EQ(animate->getCurrentFrameIndex(), 2);
    EXPECT_EQ(sprite->getSpriteFrame(), frame("trimmed.png"));
    EXPECT_EQ(notified, std::vector<int>({0, 2}));
    animate->step(0.1f);
    EXPECT_TRUE(animate->isDone());

    sprite->setBlendFunc(BlendFunc::ADDITIVE);
    animate->stop();
    EXPECT_EQ(sprite->getSpriteFrame(), original);
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ADDITIVE);  // the frame change keeps the blending

    // Without the restore flag the last frame stays.
    Animate* keep = Animate::create(threeFrames(1));
    keep->startWithTarget(sprite);
    for (float dt : {0.0f, 0.4f}) keep->step(dt);
    keep->stop();
    EXPECT_EQ(sprite->getSpriteFrame(), frame("trimmed.png"));
}

TEST_F(AnimateTest, LoopsRestartTheFramesAndLoopCountZeroShowsThemAllAtOnce) {
    Animate* twice = Animate::create(threeFrames(2));
    EXPECT_FLOAT_EQ(twice->getDuration(), 0.8f);
    twice->startWithTarget(sprite);
    twice->step(0);
    twice->step(0.48f);  // t = 0.6: the second loop begins at its first frame
    EXPECT_EQ(twice->getCurrentFrameIndex(), 0);
    EXPECT_EQ(notified, std::vector<int>({0, 0}));
    twice->step(0.5f);  // t = 1: the rest of the last loop
    EXPECT_EQ(notified, std::vector<int>({0, 0, 2}));
    EXPECT_TRUE(twice->isDone());

    notified.clear();
    Animate* none = Animate::create(threeFrames(0));
    EXPECT_FLOAT_EQ(none->getDuration(), 0);
    none->startWithTarget(sprite);
    none->step(0.016f);
    EXPECT_EQ(notified, std::vector<int>({0, 2}));
    EXPECT_EQ(sprite->getSpriteFrame(), frame("trimmed.png"));
    EXPECT_TRUE(none->isDone());
}

TEST_F(AnimateTest, TheReverseKeepsEachFramesDelay) {
    Animate* back = Animate::create(threeFrames(1))->reverse();
    ASSERT_NE(back, nullptr);
    const Vector<AnimationFrame*>& frames = back->getAnimation()->getFrames();
    ASSERT_EQ(frames.size(), 3);
    EXPECT_EQ(frames.at(0)->getDelayUnits(), 2);
    EXPECT_EQ(frames.at(2)->getDelayUnits(), 1);
    back->startWithTarget(sprite);
    back->step(0);
    back->step(0.24f);  // t = 0.6: the 2-unit frame has had half of the loop
    EXPECT_EQ(back->getCurrentFrameIndex(), 1);
    EXPECT_EQ(notified, std::vector<int>({2}));
}

TEST_F(AnimateTest, FramesChangedAfterCreationAndPlainNodesAreSafe) {
    Animation* animation = threeFrames(1);
    Animate* animate = Animate::create(animation);
    // Fewer frames than the split table knows.
    Vector<AnimationFrame*> one;
    one.pushBack(animation->getFrames().at(0));
    animation->setFrames(one);
    animate->startWithTarget(sprite);
    animate->step(0.1f);
    animate->step(1);
    EXPECT_EQ(animate->getCurrentFrameIndex(), 0);

    // More frames than it knows: only the known ones are walked.
    Vector<AnimationFrame*> many = threeFrames(1)->getFrames();
    many.pushBack(AnimationFrame::create(frame("whole.png"), 1, ValueMap()));
    animation->setFrames(many);
    animate->startWithTarget(sprite);
    animate->step(0);
    animate->step(1);
    EXPECT_EQ(animate->getCurrentFrameIndex(), 2);

    // A listener that swaps the animation mid-walk ends the walk.
    listener->setEnabled(false);
    Animate* swapped = Animate::create(threeFrames(0));
    auto* swapper = EventListenerCustom::create("CCAnimationFrameDisplayedNotification",
                                                [&](EventCustom*) { swapped->setAnimation(threeFrames(1)); });
    director->getEventDispatcher()->addEventListenerWithFixedPriority(swapper, 2);
    swapped->startWithTarget(sprite);
    swapped->step(0);
    EXPECT_EQ(swapped->getCurrentFrameIndex(), 0);
    director->getEventDispatcher()->removeEventListener(swapper);

    test::LogCapture logs;
    Node* plain = Node::create();
    Animate* onNode = Animate::create(threeFrames(1));
    onNode->startWithTarget(plain);
    onNode->step(0);
    onNode->step(1);
    onNode->stop();
    EXPECT_TRUE(onNode->isDone());
    EXPECT_TRUE(logs.contains("Animate::startWithTarget error: target is not a Sprite"));
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    EXPECT_TRUE(logs.contains("Animate::initWithAnimation: argument Animation must be non-nullptr"));
}

}  // namespace
}  // namespace cairn
