// Frame animations and the animation cache with both plist formats.
#include "SpriteTestSupport.h"
#include "scene2d/Animation.h"
#include "scene2d/AnimationCache.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteFrame.h"
#include "scene2d/SpriteFrameCache.h"

namespace cairn {
namespace {

using AnimationTest = spritetest::SpriteGLTest;

// Three frames with no weights of their own count one unit each, so at 0.1 s a unit the duration
// is 3 x 0.1 = 0.3 s. The later steps build on the total this first init leaves behind.
TEST_F(AnimationTest, DelayUnitsAddUpAndClonesShareOrCopyAsTheyShould) {
    Vector<SpriteFrame*> frames;
    for (int i = 0; i < 3; ++i) frames.pushBack(SpriteFrame::createWithTexture(nullptr, Rect(0, 0, 4, 4)));
    Animation* a = Animation::createWithSpriteFrames(frames, 0.1f);
    EXPECT_EQ(a->getFrames().size(), 3);
    EXPECT_FLOAT_EQ(a->getTotalDelayUnits(), 3);
    EXPECT_FLOAT_EQ(a->getDuration(), 0.3f);
    EXPECT_EQ(a->getLoops(), 1u);

    a->initWithSpriteFrames(frames, 0.1f, 2);  // adds to the running total
    EXPECT_FLOAT_EQ(a->getTotalDelayUnits(), 6);
    // The clone takes over the total of 6 as it stands and holds the same AnimationFrame objects
    // as its source, so a change to a shared frame shows in both animations.
    Animation* copy = a->clone();
    EXPECT_FLOAT_EQ(copy->getTotalDelayUnits(), 6);
    EXPECT_EQ(copy->getFrames().at(0), a->getFrames().at(0));

    // One frame now stands against a total of 6 units. The duration stays 6 x 0.1 = 0.6 s, where a
    // fresh count would give 0.1 s.
    Vector<AnimationFrame*> one;
    one.pushBack(a->getFrames().at(0));
    a->setFrames(one);
    EXPECT_FLOAT_EQ(a->getDuration(), 0.6f);  // setFrames keeps the total

    // Cloning a single frame goes deeper than cloning the animation: the copy gets a sprite frame
    // object of its own and keeps the delay of one unit.
    AnimationFrame* frameCopy = a->getFrames().at(0)->clone();
    EXPECT_NE(frameCopy->getSpriteFrame(), a->getFrames().at(0)->getSpriteFrame());
    EXPECT_FLOAT_EQ(frameCopy->getDelayUnits(), 1);
}

TEST_F(AnimationTest, TheCacheHoldsOneAnimationPerName) {
    AnimationCache* cache = AnimationCache::getInstance();
    Animation* first = Animation::create();
    Animation* second = Animation::create();
    // This extra reference keeps the object valid for the count checks whatever the cache does,
    // and is given back on the last line of the test.
    first->retain();
    cache->addAnimation(first, "a");
    cache->addAnimation(first, "a");            // the same object again is safe
    EXPECT_EQ(first->getReferenceCount(), 3u);  // ours, the pool's, the cache's
    // Replacing the entry under the same name makes the cache let go of the old animation, so its
    // count falls from 3 to 2.
    cache->addAnimation(second, "a");
    EXPECT_EQ(cache->getAnimation("a"), second);
    EXPECT_EQ(first->getReferenceCount(), 2u);
    cache->removeAnimation("");
    EXPECT_EQ(cache->getAnimation("a"), second);
    cache->removeAnimation("a");
    EXPECT_EQ(cache->getAnimation("a"), nullptr);
    first->release();
}

TEST_F(AnimationTest, FormatOneSkipsUnknownFramesAndEmptyAnimations) {
    // The sheet is loaded by hand first, because the animation file's frame names are looked up in
    // the sprite frame cache.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet_v2.plist");
    AnimationCache* cache = AnimationCache::getInstance();
    cache->addAnimationsWithFile(test::fixturePath("sprites/anim_v1.plist"));
    Animation* walk = cache->getAnimation("walk");
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(walk->getFrames().size(), 2);
    // Pointers are compared: the animation holds the cache's own sprite frame, not a copy of it.
    EXPECT_EQ(walk->getFrames().at(1)->getSpriteFrame(),
              SpriteFrameCache::getInstance()->getSpriteFrameByName("trimmed.png"));
    EXPECT_FLOAT_EQ(walk->getDelayPerUnit(), 0.25f);
    // Two frames of one unit each at 0.25 s give 0.5 s, so a skipped frame adds no time.
    EXPECT_FLOAT_EQ(walk->getDuration(), 0.5f);
    EXPECT_EQ(cache->getAnimation("ghost"), nullptr);
}

TEST_F(AnimationTest, FormatTwoLoadsItsSheetsAndReadsUnitsLoopsAndNotifications) {
    AnimationCache* cache = AnimationCache::getInstance();
    cache->addAnimationsWithFile(test::fixturePath("sprites/anim_v2.plist"));
    // Unlike the format one test, nothing here loads a sheet by hand; the frame is expected from
    // the sheets that the animation file names.
    EXPECT_TRUE(SpriteFrameCache::getInstance()->getSpriteFrameByName("rotated.png") != nullptr);
    Animation* jump = cache->getAnimation("jump");
    ASSERT_NE(jump, nullptr);
    ASSERT_EQ(jump->getFrames().size(), 2);
    // Two frames add up to 3 units, so they are not both at the usual one unit. With 1.5 s in all,
    // a unit lasts 0.5 s.
    EXPECT_FLOAT_EQ(jump->getTotalDelayUnits(), 3);
    EXPECT_FLOAT_EQ(jump->getDuration(), 1.5f);
    EXPECT_EQ(jump->getLoops(), 3u);
    EXPECT_TRUE(jump->getRestoreOriginalFrame());
    EXPECT_EQ(jump->getFrames().at(0)->getUserInfo().at("step").asString(), "up");
    EXPECT_TRUE(jump->getFrames().at(1)->getUserInfo().empty());

    // Every frame missing: still added, with defaults.
    Animation* defaults = cache->getAnimation("defaults");
    // Format one leaves such an animation out of the cache. Format two keeps it under its name, so
    // callers get a valid object with no frames and must not index into it.
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->getFrames().size(), 0);
    EXPECT_EQ(defaults->getLoops(), 1u);
    EXPECT_FLOAT_EQ(defaults->getDuration(), 0);

    // A sprite shows a frame of a cached animation by index.
    Sprite* s = Sprite::create();
    // The index counts from zero, so 1 picks the second frame of the two; the sprite takes over
    // that frame's rotation flag and its size.
    s->setDisplayFrameWithAnimationName("jump", 1);
    EXPECT_TRUE(s->isTextureRectRotated());
    EXPECT_TRUE(s->getContentSize().equals(Size(64, 32)));
}

TEST_F(AnimationTest, MissingFilesAndOtherFormatsAddNothing) {
    // The capture has to exist before the calls whose messages it checks.
    test::LogCapture logs;
    AnimationCache* cache = AnimationCache::getInstance();
    cache->addAnimationsWithFile("");
    EXPECT_TRUE(logs.contains("addAnimationsWithFile error:file name is empty!"));
    cache->addAnimationsWithFile("none.plist");
    EXPECT_TRUE(logs.contains("AnimationCache::addAnimationsWithFile error:none.plist not exist!"));

    // A dictionary built in memory, complete except that its format number is neither of the two
    // loaded above.
    ValueMap props;
    props.emplace("format", Value(3));
    ValueVector sheets;
    sheets.push_back(Value("sheet_v2.plist"));
    props.emplace("spritesheets", Value(sheets));
    ValueMap anim;
    ValueVector names;
    names.push_back(Value("whole.png"));
    anim.emplace("frames", Value(names));
    anim.emplace("delay", Value(0.1f));
    ValueMap animations;
    animations.emplace("x", Value(anim));
    ValueMap root;
    root.emplace("properties", Value(props));
    root.emplace("animations", Value(animations));
    cache->addAnimationsWithDictionary(root, test::fixturePath("sprites/anim_v2.plist"));
    // The sheets are loaded whatever the format is, so their frames stay in the sprite frame cache
    // even though no animation is added.
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("whole.png"), nullptr);
    EXPECT_EQ(cache->getAnimation("x"), nullptr);
}

}  // namespace
}  // namespace cairn
