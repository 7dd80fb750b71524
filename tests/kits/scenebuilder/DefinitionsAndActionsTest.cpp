// The conversions every builder document uses, and the builder's own
// actions run on nodes of a running scene with fixed-dt frames.
#include "BuilderTestSupport.h"
#include "actions/ActionInterval.h"
#include "editor-support/scenebuilder/CCBActions.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteFrame.h"

namespace cairn {
namespace {

using scenebuilder::CCBReader;
using PT = CCBReader::PositionType;

class BuilderDefinitionsTest : public buildertest::BuilderTest {};

// Each case resolves a point inside a parent of 100 by 50 and compares both coordinates with the
// expected result.
TEST_F(BuilderDefinitionsTest, AbsolutePositionOfEveryPositionType) {
    struct Case {
        int type;
        Vec2 point;
        float resolutionScale;
        Vec2 expected;
    };
    // Type 0 keeps the point. Type 1 measures y from the top (50 - 20 = 30), type 3 measures x
    // from the right (100 - 10 = 90), and type 2 does both. Type 4 takes percentages of the
    // parent, so 33.3 percent of 100 becomes the whole number 33. Type 5 multiplies by the
    // resolution scale, here 2. The values 6 and -1 lie outside the known types and give the zero
    // point.
    const std::vector<Case> cases = {
        {0, {10, 20}, 1, {10, 20}}, {1, {10, 20}, 1, {10, 30}}, {2, {10, 20}, 1, {90, 30}},
        {3, {10, 20}, 1, {90, 20}}, {4, {50, 50}, 1, {50, 25}}, {4, {33.3f, 10}, 1, {33, 5}},
        {5, {10, 20}, 2, {20, 40}}, {6, {10, 20}, 1, {0, 0}},   {-1, {10, 20}, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        // Set for each case, because the scale is global and the value of an earlier case would
        // otherwise carry over.
        CCBReader::setResolutionScale(c.resolutionScale);
        const Vec2 got = scenebuilder::getAbsolutePosition(c.point, static_cast<PT>(c.type), Size(100, 50), "position");
        EXPECT_EQ(got, c.expected) << "type " << c.type << " got " << got.x << ", " << got.y;
    }
}

TEST_F(BuilderDefinitionsTest, RelativeScaleMultipliesOnlyTypeOne) {
    CCBReader::setResolutionScale(2);
    EXPECT_FLOAT_EQ(CCBReader::getResolutionScale(), 2);
    Node* node = Node::create();
    scenebuilder::setRelativeScale(node, 1.5f, 2, CCBReader::ScaleType::MULTIPLY_RESOLUTION, "scale");
    EXPECT_FLOAT_EQ(node->getScaleX(), 3);
    EXPECT_FLOAT_EQ(node->getScaleY(), 4);
    // Uses the same node again, which also shows that the call replaces the old scale of 3 and 4
    // and does not build on it.
    scenebuilder::setRelativeScale(node, 1.5f, 2, CCBReader::ScaleType::ABSOLUTE, "scale");
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 2);
}

class BuilderActionsTest : public buildertest::BuilderTest {
protected:
    Node* addNode() {
        Node* n = Node::create();
        scene->addChild(n);
        return n;
    }
};

// Going from 10 to 350 tells a plain interpolation from one that takes the shorter way round. The
// plain one is at 10 + 340 / 2 = 180 halfway, while the shorter way would turn back by 20 degrees
// and pass through 0.
TEST_F(BuilderActionsTest, RotationsInterpolateInDegreesWithoutWrapping) {
    struct Case {
        const char* name;
        std::function<ActionInterval*()> make;
        std::function<void(Node*, float)> set;
        std::function<float(Node*)> get;
        float from, to, expectedAtHalf;
    };
    const std::vector<Case> cases = {
        {"rotation 30 -> 90", [] { return scenebuilder::CCBRotateTo::create(2, 90); },
         [](Node* n, float v) { n->setRotation(v); }, [](Node* n) { return n->getRotation(); }, 30, 90, 60},
        {"rotation 10 -> 350 turns 340", [] { return scenebuilder::CCBRotateTo::create(2, 350); },
         [](Node* n, float v) { n->setRotation(v); }, [](Node* n) { return n->getRotation(); }, 10, 350, 180},
        {"rotation X", [] { return scenebuilder::CCBRotateXTo::create(2, 90); },
         [](Node* n, float v) { n->setRotationSkewX(v); }, [](Node* n) { return n->getRotationSkewX(); }, 30, 90, 60},
        {"rotation Y", [] { return scenebuilder::CCBRotateYTo::create(2, -90); },
         [](Node* n, float v) { n->setRotationSkewY(v); }, [](Node* n) { return n->getRotationSkewY(); }, 0, -90, -45},
    };
    for (const Case& c : cases) {
        // A new node for each case keeps the actions and angles of earlier cases out of the
        // result.
        Node* node = addNode();
        c.set(node, c.from);
        node->runAction(c.make());
        // The first frame only starts the action, and the other two add 2 * 0.5 = 1 second, which
        // is half of the 2 second duration.
        frames(1 + 2, 0.5f);
        EXPECT_FLOAT_EQ(c.get(node), c.expectedAtHalf) << c.name;
        frames(2, 0.5f);
        EXPECT_FLOAT_EQ(c.get(node), c.to) << c.name;
    }
}

TEST_F(BuilderActionsTest, InstantEaseJumpsToTheEndOnTheFirstFrame) {
    Node* node = addNode();
    // The inner move lasts a whole second, so reaching its end after one frame, when no time has
    // been counted, can only come from the ease.
    node->runAction(scenebuilder::CCBEaseInstant::create(MoveTo::create(1, Vec2(100, 0))));
    frames(1);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
    // Without an inner action there is nothing to wrap, and create returns null, so callers that
    // pass on an unchecked action must test the result.
    EXPECT_EQ(scenebuilder::CCBEaseInstant::create(nullptr), nullptr);
}

// A copy must not share its inner action: two eases running on two nodes
// would both drive the one inner action, and the first node would stop
// where the second one was sent.
TEST_F(BuilderActionsTest, InstantEaseCopyRunsBesideItsOriginal) {
    Node* a = addNode();
    Node* b = addNode();
    // The two nodes start apart, so a relative move has to end at a different place on each: 0 +
    // 100 for the first and 500 + 100 for the second.
    b->setPosition(500, 500);
    auto* original = scenebuilder::CCBEaseInstant::create(MoveBy::create(1, Vec2(100, 0)));
    auto* copy = original->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->getInnerAction(), original->getInnerAction());
    a->runAction(original);
    b->runAction(copy);
    // Six frames count 1.25 seconds, past the 1 second duration, so the positions are checked
    // after both actions have ended.
    frames(6);
    EXPECT_EQ(a->getPosition(), Vec2(100, 0));
    EXPECT_EQ(b->getPosition(), Vec2(600, 500));
}

// The action is made with pitch 2, pan -1 and gain 0.5, yet the engine receives 1, 0 and 1. The
// values given to create can be read back from the action but do not reach playback.
TEST_F(BuilderActionsTest, SoundEffectPlaysWithFixedPitchPanAndGain) {
    Node* node = addNode();
    auto* effect = scenebuilder::CCBSoundEffect::create("hit.wav", 2, -1, 0.5f);
    node->runAction(effect);
    frames(1);
    // Stops the test when nothing was played, since the lines below index the first entry.
    ASSERT_EQ(audio.played.size(), 1u);
    EXPECT_EQ(audio.played[0].file, "hit.wav");
    EXPECT_FALSE(audio.played[0].loop);
    EXPECT_FLOAT_EQ(audio.played[0].pitch, 1);
    EXPECT_FLOAT_EQ(audio.played[0].pan, 0);
    EXPECT_FLOAT_EQ(audio.played[0].gain, 1);
}

TEST_F(BuilderActionsTest, ReversesAndCopies) {
    // These three actions have no reverse and answer with null, so a caller must check before
    // running the result.
    EXPECT_EQ(scenebuilder::CCBRotateTo::create(1, 10)->reverse(), nullptr);
    EXPECT_EQ(scenebuilder::CCBRotateXTo::create(1, 10)->reverse(), nullptr);
    EXPECT_EQ(scenebuilder::CCBRotateYTo::create(1, 10)->reverse(), nullptr);

    auto* sound = scenebuilder::CCBSoundEffect::create("a.wav", 2, -1, 0.5f);
    // Reversing a sound gives the same thing as cloning it: a separate object with the same file,
    // pitch, pan and gain.
    for (auto* copy : {sound->reverse(), sound->clone()}) {
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, sound);
        EXPECT_EQ(copy->getSoundFile(), "a.wav");
        EXPECT_FLOAT_EQ(copy->getPitch(), 2);
        EXPECT_FLOAT_EQ(copy->getPan(), -1);
        EXPECT_FLOAT_EQ(copy->getGain(), 0.5f);
    }

    // The frame has no texture, which is enough here because the check below compares the frame
    // pointer alone.
    SpriteFrame* frame = SpriteFrame::createWithTexture(nullptr, Rect(0, 0, 4, 4));
    auto* set = scenebuilder::CCBSetSpriteFrame::create(frame);
    // The reversed action sets the same frame again; it does not bring back what the sprite showed
    // before.
    auto* reversed = set->reverse();
    ASSERT_NE(reversed, nullptr);
    Sprite* sprite = Sprite::create();
    scene->addChild(sprite);
    sprite->runAction(reversed);
    // A node that is no sprite is left alone.
    addNode()->runAction(set->clone());
    frames(1);
    EXPECT_EQ(sprite->getSpriteFrame(), frame);
}

// Follows the reference count: new gives 1, the first setObject raises it to 2, and setting the
// same object again must leave it at 2. A setter that retained without releasing the old value
// would show 3.
TEST_F(BuilderActionsTest, KeyframeGivenOneObjectTwiceKeepsIt) {
    auto* object = new Node();
    // Not autoreleased, so the release below destroys the keyframe at once and its effect on the
    // object's count can be checked.
    auto* k = new buildertest::CCBKeyframe();
    k->setObject(object);
    k->setObject(object);
    EXPECT_EQ(object->getReferenceCount(), 2u);
    EXPECT_EQ(k->getObject(), object);
    k->release();
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->release();
}

}  // namespace
}  // namespace cairn
