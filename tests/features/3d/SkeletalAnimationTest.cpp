// Attach nodes, skeletal clips and their curves, and the 3D animation
// action: ranges, speed, sampling quality, cross-fades, key-frame events,
// and what a bound action does when its bones or nodes go away.
#include <cmath>
#include <limits>

#include "3d/Animate3D.h"
#include "3d/Animation3D.h"
#include "3d/AttachNode.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3D.h"
#include "3d/Sprite3DCache.h"
#include "3d/Sprite3DMaterial.h"
#include "MeshTestSupport.h"
#include "scene2d/ActionManager.h"
#include "core/EventCustom.h"
#include "scene2d/EventDispatcher.h"
#include "core/EventListenerCustom.h"
#include "files/FileUtils.h"
#include "scene2d/Scene.h"

using namespace cairn;
using namespace cairn::meshtest;

namespace skeletalanimtest {

// Model shared by nearly all the tests here: a three-bone skeleton with the clips "walk" (1 s) and
// "long" (3 s).
const std::string kBones = test::fixturePath("3d/bones3.c3b");
// Matrices are column-major, so elements 12 to 14 hold the translation.
Vec3 translationOf(const Mat4& m) { return Vec3(m.m[12], m.m[13], m.m[14]); }
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Fixture for tests that mostly drive actions by hand. The transition time and the sprite, clip
// and material caches are global, so a test that changes them would affect the next one if they
// were not reset here.
class SkeletalAnimationTest : public MeshGLTest {
protected:
    void SetUp() override {
        MeshGLTest::SetUp();
        // The transition time is static and applies to all Animate3D actions. The expected fade
        // weights are worked out from this 0.1 s.
        Animate3D::setTransitionTime(0.1f);
    }
    // Restores the global state and drops the cached models and materials first, then lets the
    // base class undo its own set-up last, in reverse of SetUp.
    void TearDown() override {
        Animate3D::setTransitionTime(0.1f);
        Sprite3DCache::destroyInstance();
        Sprite3DMaterial::releaseBuiltInMaterial();
        MeshGLTest::TearDown();
    }
    // Repeated calls with one name return the same cached Animation3D, so several actions in a
    // test can share a clip while each keeps its own speed, quality and range.
    Animation3D* clip(const char* name = "walk") { return Animation3D::create(kBones, name); }
    // A sprite of the three-bone model in the running scene.
    Sprite3D* runningSprite() {
        Sprite3D* sprite = Sprite3D::create(kBones);
        render(sprite);
        return sprite;
    }
    // Steps the action manager directly, without drawing a frame. Samples posted to the bones
    // therefore stay there until something rebuilds the bone matrices.
    void frames(int count, float dt) {
        for (int i = 0; i < count; ++i) director->getActionManager()->update(dt);
    }
    // The last sample posted to a bone, then the bone's entries cleared.
    static Bone3D::BoneBlendEntry takeSample(Sprite3D* sprite, const char* bone) {
        Bone3D* b = sprite->getSkeleton()->getBoneByName(bone);
        Bone3D::BoneBlendEntry entry;
        // A weight of -1 marks "no sample", so a caller can tell an untouched bone from one that
        // was posted a zero transform.
        entry.weight = -1;
        if (!b->getBlendEntries().empty()) entry = b->getBlendEntries().back();
        // The rebuild consumes the posted entries, which is why the entry is copied out first.
        // Without it, a later call could return a stale sample.
        sprite->getSkeleton()->updateBoneMatrix();
        return entry;
    }
};

// ------------------------------------------------------------ attach nodes

TEST_F(SkeletalAnimationTest, AttachNodesFollowTheirBone) {
    Bone3D* bone = Bone3D::create("b");
    Mat4 up;
    Mat4::createTranslation(0, 10, 0, &up);
    bone->setRestPose(up);
    // Loads the rest pose into the bone's current local transform, so the node has a height of 10
    // to follow before any sample is posted.
    bone->resetToRestPose();
    AttachNode* attach = AttachNode::create(bone);
    attach->setPosition3D(Vec3(1, 0, 0));
    Node* child = Node::create();
    attach->addChild(child);
    Vec3 at;
    // The bone contributes (0, 10, 0), the attach node (1, 0, 0) and the child nothing, which
    // gives (1, 10, 0).
    at = translationOf(child->getNodeToWorldTransform());
    EXPECT_EQ(at, Vec3(1, 10, 0));
    // Without a parent: bone world matrix times the local transform.
    Vec3 worldToNode;
    worldToNode = translationOf(attach->getWorldToNodeTransform());
    EXPECT_EQ(worldToNode, Vec3(1, 10, 0));

    // The bone moves between frames; nothing is called on the node.
    const float t[3] = {0, 20, 0};
    // The sample replaces the rest translation rather than adding to it, so y becomes 20, not 30.
    // Null rotation and scale leave those parts alone.
    bone->setAnimationValue(t, nullptr, nullptr);
    // Posting a sample does not by itself rebuild the matrix: the bone has to be marked dirty
    // before the refresh can take the new value in.
    bone->markWorldMatDirty(true);
    bone->refreshWorldMatTree();
    at = translationOf(child->getNodeToWorldTransform());
    EXPECT_EQ(at, Vec3(1, 20, 0));

    // A node without a bone follows the identity.
    AttachNode* loose = AttachNode::create(nullptr);
    loose->setPosition3D(Vec3(1, 2, 3));
    at = translationOf(loose->getNodeToParentTransform());
    EXPECT_EQ(at, Vec3(1, 2, 3));
}

TEST_F(SkeletalAnimationTest, AnAttachNodeOutlivesItsSprite) {
    Sprite3D* sprite = Sprite3D::create(kBones);
    ASSERT_NE(sprite, nullptr);
    AttachNode* attach = sprite->getAttachNode("b0");
    ASSERT_NE(attach, nullptr);
    // This reference keeps the node alive when the reload drops the sprite's own; the release at
    // the end of the test balances it.
    attach->retain();
    // Reloading replaces the skeleton; the node keeps reading its bone.
    ASSERT_TRUE(sprite->initWithFile(test::fixturePath("3d/sprite_parts.c3b")));
    EXPECT_EQ(sprite->getSkeleton(), nullptr);
    Vec3 at;
    at = translationOf(attach->getNodeToParentTransform());
    // The node has no offset of its own, so the result is simply the placement of b0.
    EXPECT_EQ(at, Vec3(0, 10, 0));
    attach->release();
}

// ------------------------------------------------------------ clips and curves

TEST_F(SkeletalAnimationTest, CurvesBetweenAndBeyondTheirKeys) {
    using Kind = AnimationCurve<3>::EvalKind;
    const float times[2] = {0, 1};
    const float values[6] = {0, 0, 0, 10, 10, 10};
    // The last argument counts keys, not floats: two keys of three components use all six values.
    AnimationCurve<3>* curve = AnimationCurve<3>::create(times, values, 2);
    struct Case {
        float time;
        Kind kind;
        float x;
    } cases[] = {
        {0.25f, Kind::LINEAR, 2.5f},     {0.5f, Kind::NEAREST, 0},         {0.51f, Kind::NEAREST, 10},
        {-1, Kind::LINEAR, 0},           {-1, Kind::NEAREST, 0},           {-1, Kind::USER_FUNCTION, 0},
        {2, Kind::LINEAR, 10},           {2, Kind::QUAT_SLERP, 10},        {2, Kind::USER_FUNCTION, 10},
        {0.5f, Kind::USER_FUNCTION, -7}, {0.5f, static_cast<Kind>(9), -7},
    };
    for (const Case& c : cases) {
        // The -7 fill shows whether evaluate wrote anything. Between keys, USER_FUNCTION and the
        // unknown kind 9 leave it in place; outside the keys the end value is written whatever the
        // kind. NEAREST at exactly 0.5 is a tie and goes to the earlier key.
        float out[3] = {-7, -7, -7};
        curve->evaluate(c.time, out, c.kind);
        EXPECT_FLOAT_EQ(out[0], c.x) << c.time << " kind " << static_cast<int>(c.kind);
        EXPECT_FLOAT_EQ(out[2], c.x);
    }
    const float one[3] = {4, 5, 6};
    // With a count of 1 only times[0] is used, and the lone key's value is returned for any time,
    // before or after it.
    AnimationCurve<3>* single = AnimationCurve<3>::create(times, one, 1);
    for (float time : {-5.0f, 0.0f, 0.5f, 9.0f}) {
        float out[3] = {};
        single->evaluate(time, out, Kind::LINEAR);
        EXPECT_EQ(out[1], 5) << time;
    }
    EXPECT_EQ(AnimationCurve<3>::create(times, values, 0), nullptr);
}

TEST_F(SkeletalAnimationTest, KeysOutOfOrderAndNaNTimesStayInTheArrays) {
    using Kind = AnimationCurve<3>::EvalKind;
    // Inner keys that do not ascend: no pair brackets 0.5.
    const float times[5] = {0, 0.9f, 0.1f, 0.8f, 1};
    // Key i holds the value i in all components, so any mix of real keys lies between 0 and 4. A
    // result outside that range would mean a read beyond the arrays or an output never written.
    const float values[15] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    AnimationCurve<3>* curve = AnimationCurve<3>::create(times, values, 5);
    for (float time : {0.05f, 0.5f, 0.95f, kNaN}) {
        for (Kind kind : {Kind::LINEAR, Kind::NEAREST}) {
            float out[3] = {-1, -1, -1};
            curve->evaluate(time, out, kind);
            EXPECT_GE(out[0], 0) << time;
            EXPECT_LE(out[0], 4) << time;
        }
    }
    float out[3] = {-1, -1, -1};
    // NaN fails every ordered comparison, so a search by time cannot place it between two keys; it
    // has to end at a defined key instead.
    curve->evaluate(kNaN, out, Kind::LINEAR);
    EXPECT_EQ(out[0], 0) << "a NaN time takes the first key";
    const float descending[3] = {1, 0.5f, 0};
    AnimationCurve<3>* down = AnimationCurve<3>::create(descending, values, 3);
    down->evaluate(0.7f, out, Kind::LINEAR);
    // 0.7 is below the first key's time of 1, and the result is the first key's value, as for any
    // time ahead of the first key.
    EXPECT_EQ(out[0], 0);
}

TEST_F(SkeletalAnimationTest, ClipsAreLoadedOnceAndHoldTheirBones) {
    Animation3D* walk = clip();
    ASSERT_NE(walk, nullptr);
    EXPECT_FLOAT_EQ(walk->getDuration(), 1);
    EXPECT_EQ(clip(), walk);
    // Another spelling of the same file: the full path is the key.
    FileUtils* files = FileUtils::getInstance();
    // The search paths belong to the FileUtils singleton, so they are saved here and put back as
    // soon as the short name has been resolved.
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    files->addSearchPath(test::fixturePath("3d"), true);
    EXPECT_EQ(Animation3D::create("bones3.c3b", "walk"), walk);
    files->setSearchPaths(searchPaths);
    EXPECT_FLOAT_EQ(clip("long")->getDuration(), 3);

    // Each channel has its own curve, and a channel the clip does not animate is null. Callers
    // must check each pointer, not just the BoneCurves.
    Animation3D::BoneCurves* b1 = walk->findBoneCurves("b1");
    ASSERT_NE(b1, nullptr);
    EXPECT_NE(b1->rotationCurve, nullptr);
    EXPECT_EQ(b1->translationCurve, nullptr);
    EXPECT_EQ(b1->scaleCurve, nullptr);
    ASSERT_NE(walk->findBoneCurves("b0"), nullptr);
    EXPECT_NE(walk->findBoneCurves("b0")->translationCurve, nullptr);
    EXPECT_EQ(walk->findBoneCurves("tail"), nullptr);

    EXPECT_EQ(clip("dance"), nullptr);
    const std::string full = FileUtils::getInstance()->fullPathForFilename(kBones);
    // Cache keys are the full path, "#" and the clip name. A failed lookup must leave no entry
    // under that key.
    EXPECT_EQ(Animation3DCache::getInstance()->getAnimation(full + "#dance"), nullptr);
    EXPECT_EQ(Animation3D::create(test::fixturePath("3d/no_such.c3b")), nullptr);
}

// ------------------------------------------------------------ Animate3D

TEST_F(SkeletalAnimationTest, DurationsAndRanges) {
    Sprite3D* sprite = Sprite3D::create(kBones);
    ASSERT_NE(sprite, nullptr);
    Animation3D* longClip = clip("long");
    // In the 3 s clip b0 moves from x = 0 to 10, so one second is worth 10/3. The range 1 to 5 is
    // cut at 3 and lasts 2 s; frames 30 to 60 at 30 per second run from 1 s to 2 s, ending at
    // 20/3.
    struct Case {
        const char* what;
        Animate3D* action;
        float speed;
        float duration;
        float firstX, lastX;  // b0's translation at progress 0 and 1
    } cases[] = {
        {"whole", Animate3D::create(longClip), 1, 3, 0, 10},
        {"twice as fast", Animate3D::create(longClip), 2, 1.5f, 0, 10},
        {"backwards", Animate3D::create(longClip), -1, 3, 10, 0},
        {"from 1 s, cut at the end", Animate3D::create(longClip, 1, 5), 1, 2, 10 / 3.0f, 10},
        {"frames 30 to 60", Animate3D::createWithFrames(longClip, 30, 60, 30), 1, 1, 10 / 3.0f, 20 / 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.action, nullptr);
        // Rows with speed 1 skip the setter, so the next check also covers the default speed.
        if (c.speed != 1) c.action->setSpeed(c.speed);
        EXPECT_FLOAT_EQ(c.action->getSpeed(), c.speed);
        EXPECT_FLOAT_EQ(c.action->getDuration(), c.duration);
        // HIGH interpolates between keys. The default quality snaps to the nearest key and could
        // miss values such as 10/3.
        c.action->setQuality(Animate3D::Quality::HIGH);
        c.action->startWithTarget(sprite);
        // update takes progress from 0 to 1 within the action's range, not seconds.
        c.action->update(0);
        EXPECT_NEAR(takeSample(sprite, "b0").translation.x, c.firstX, 1e-4);
        c.action->update(1);
        EXPECT_NEAR(takeSample(sprite, "b0").translation.x, c.lastX, 1e-4);
        c.action->stop();
    }
    // A reversed copy keeps the range and plays it from its end.
    Animate3D* back = Animate3D::create(longClip, 1, 5)->reverse();
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->getDuration(), 2);
    EXPECT_FLOAT_EQ(back->getSpeed(), -1);
    back->setQuality(Animate3D::Quality::HIGH);
    back->startWithTarget(sprite);
    back->update(0);
    // Going backwards, progress 0 is the end of the cut range, 3 s, where x is 10.
    EXPECT_NEAR(takeSample(sprite, "b0").translation.x, 10, 1e-4);
    back->stop();

    // Capture starts before the failing calls so that their messages are recorded.
    test::LogCapture log;
    EXPECT_EQ(Animate3D::create(nullptr), nullptr);
    EXPECT_EQ(Animate3D::create(nullptr, 0, 1), nullptr);
    EXPECT_EQ(Animate3D::createWithFrames(nullptr, 0, 1), nullptr);
    EXPECT_TRUE(log.contains("no animation"));
}

TEST_F(SkeletalAnimationTest, QualityChoosesTheSampling) {
    Sprite3D* sprite = Sprite3D::create(kBones);
    Animate3D* action = Animate3D::create(clip());
    ASSERT_TRUE(sprite && action);
    EXPECT_EQ(action->getQuality(), Animate3D::Quality::LOW);
    action->startWithTarget(sprite);
    action->update(0.25f);
    Bone3D::BoneBlendEntry b1 = takeSample(sprite, "b1");
    EXPECT_FLOAT_EQ(b1.rotation.z, 0) << "nearest key until HIGH";
    EXPECT_FLOAT_EQ(b1.translation.x, 0) << "no translation curve: nothing posted for it";
    action->setQuality(Animate3D::Quality::HIGH);
    action->update(0.25f);
    // A turn by an angle about z has sin(angle / 2) as its quaternion z, so pi/16 stands for a
    // turn of 22.5 degrees.
    EXPECT_NEAR(takeSample(sprite, "b1").rotation.z, std::sin(M_PI / 16), 1e-4);
    // Reading b1 rebuilt the skeleton and used up the samples, so the same progress is posted
    // again before b2 is read.
    action->update(0.25f);
    EXPECT_NEAR(takeSample(sprite, "b2").scale.x, 1.5, 1e-4);
    // NONE: bones are left alone.
    action->setQuality(Animate3D::Quality::NONE);
    action->update(0.5f);
    // -1 is takeSample's mark for an empty bone: the update posted nothing.
    EXPECT_EQ(takeSample(sprite, "b0").weight, -1);
    action->stop();
}

TEST_F(SkeletalAnimationTest, CrossFadesAndTransitionTimes) {
    Sprite3D* sprite = runningSprite();
    ASSERT_NE(sprite, nullptr);
    // Default transition: the first fades out, the second in, over 0.1 s of
    // play time; then only the second runs.
    Animate3D* first = Animate3D::create(clip());
    Animate3D* second = Animate3D::create(clip());
    sprite->runAction(first);
    frames(3, 0.05f);
    EXPECT_EQ(first->getTransitionState(), Animate3D::TransitionState::RUNNING);
    sprite->runAction(second);
    frames(1, 0.02f);
    EXPECT_EQ(second->getTransitionState(), Animate3D::TransitionState::FADE_IN);
    EXPECT_EQ(first->getTransitionState(), Animate3D::TransitionState::FADE_OUT);
    EXPECT_EQ(second->getWeight(), 0);
    EXPECT_EQ(first->getWeight(), 1);
    // Each fade accumulates from its second update after the start.
    frames(3, 0.02f);
    // The second action has gathered 0.04 s of the 0.1 s fade, giving 0.4; the first has lost 0.06
    // s, giving 1 - 0.6 = 0.4. The fades are a frame apart, so the weights need not add up to 1.
    EXPECT_NEAR(second->getWeight(), 0.4f, 1e-3);
    EXPECT_NEAR(first->getWeight(), 0.4f, 1e-3);
    // Four more frames take the fade-in to 0.12 s, past the end of the transition, so the weight
    // is held at 1.
    frames(4, 0.02f);
    EXPECT_EQ(second->getWeight(), 1);
    EXPECT_EQ(second->getTransitionState(), Animate3D::TransitionState::RUNNING);
    EXPECT_EQ(director->getActionManager()->getNumberOfRunningActionsInTarget(sprite), 1) << "the first stopped";

    // Transition 0: the newcomer starts at weight 1 and both are blended.
    Animate3D::setTransitionTime(-1);
    // A negative or NaN time is ignored and the previous value stays, while 0 is accepted and
    // means no fade.
    EXPECT_FLOAT_EQ(Animate3D::getTransitionTime(), 0.1f);
    Animate3D::setTransitionTime(kNaN);
    EXPECT_FLOAT_EQ(Animate3D::getTransitionTime(), 0.1f);
    Animate3D::setTransitionTime(0);
    Animate3D* third = Animate3D::create(clip());
    // Clears samples left by the earlier frames, so the entry count below reflects only the two
    // actions running now.
    sprite->getSkeleton()->updateBoneMatrix();
    sprite->runAction(third);
    frames(2, 0.02f);
    EXPECT_EQ(third->getWeight(), 1);
    EXPECT_EQ(second->getWeight(), 1);
    EXPECT_EQ(director->getActionManager()->getNumberOfRunningActionsInTarget(sprite), 2);
    Bone3D* b0 = sprite->getSkeleton()->getBoneByName("b0");
    // Two frames of two actions still give two entries, not four: a source that posts again
    // replaces its own entry.
    EXPECT_EQ(b0->getBlendEntries().size(), 2u);

    // The running entry went to the newcomer: the next fade takes it, and
    // leaves the action it had displaced alone.
    Animate3D::setTransitionTime(0.1f);
    Animate3D* fourth = Animate3D::create(clip());
    sprite->runAction(fourth);
    // The states change as soon as the action is run, before any update.
    EXPECT_EQ(third->getTransitionState(), Animate3D::TransitionState::FADE_OUT);
    EXPECT_EQ(second->getTransitionState(), Animate3D::TransitionState::RUNNING);
    EXPECT_EQ(fourth->getTransitionState(), Animate3D::TransitionState::FADE_IN);
    sprite->stopAllActions();
}

TEST_F(SkeletalAnimationTest, KeyFrameEvents) {
    Sprite3D* sprite = Sprite3D::create(kBones);
    ASSERT_NE(sprite, nullptr);
    std::vector<int> fired;
    Node* seenTarget = nullptr;
    // The lambda captures locals by reference, so the listener must be removed before the test
    // returns.
    auto* listener = EventListenerCustom::create("CCAnimate3DDisplayedNotification", [&](EventCustom* e) {
        auto* info = static_cast<Animate3D::KeyFrameEventInfo*>(e->getUserData());
        fired.push_back(info->frame);
        seenTarget = info->target;
        EXPECT_EQ(info->userInfo->at("n").asInt(), info->frame);
    });
    EventDispatcher* dispatcher = director->getEventDispatcher();
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    // Each map carries its own frame number, which lets the listener check that an event arrives
    // with the data registered for that frame.
    auto userInfo = [](int frame) { return ValueMap{{"n", Value(frame)}}; };

    // Frame 15 fires once, on the update that passes 0.5; 30 never.
    Animate3D* action = Animate3D::create(clip());
    action->setKeyFrameUserInfo(15, userInfo(15));
    action->setKeyFrameUserInfo(30, userInfo(30));
    action->startWithTarget(sprite);
    // The clip has 30 frames, so frame 15 sits at 0.5. Reaching 0.5 is not enough; the step to
    // 0.51 passes it. Frame 30 sits at 1.0, which progress can reach but not pass.
    for (float p : {0.0f, 0.25f, 0.5f, 0.51f, 0.75f, 1.0f, 1.0f}) action->update(p);
    EXPECT_EQ(fired, std::vector<int>{15});
    EXPECT_EQ(seenTarget, sprite);
    action->stop();

    // Two in one update: in the order of play.
    for (float speed : {1.0f, -1.0f}) {
        fired.clear();
        Animate3D* both = Animate3D::create(clip());
        // Registered out of order on purpose, so the order of the events cannot come from the
        // order of registration.
        both->setKeyFrameUserInfo(20, userInfo(20));
        both->setKeyFrameUserInfo(10, userInfo(10));
        both->setSpeed(speed);
        both->startWithTarget(sprite);
        // Sets the starting point from which the next update measures the frames it passes.
        both->update(0);
        // Forwards, this step passes 10/30 = 0.33 and then 20/30 = 0.67. Backwards, it plays from
        // 1 down to 0.1 and meets frame 20 first.
        both->update(0.9f);
        EXPECT_EQ(fired, speed > 0 ? (std::vector<int>{10, 20}) : (std::vector<int>{20, 10})) << speed;
        // NONE: no event.
        both->setQuality(Animate3D::Quality::NONE);
        both->update(0);
        both->update(0.9f);
        EXPECT_EQ(fired.size(), 2u);
        both->stop();
    }
    dispatcher->removeEventListener(listener);
}

TEST_F(SkeletalAnimationTest, PlainNodesAreDrivenDepthFirst) {
    Node* root = Node::create();
    Node* limb = Node::create();
    Node* firstArm = Node::create();
    Node* secondArm = Node::create();
    // Puts one "arm" a level deeper but in the earlier branch. A depth-first search finds it
    // first; a level-by-level search would pick the other.
    limb->addChild(firstArm);
    root->addChild(limb);
    root->addChild(secondArm);
    firstArm->setName("arm");
    secondArm->setName("arm");
    Animate3D* action = Animate3D::create(clip());
    action->setQuality(Animate3D::Quality::HIGH);
    action->startWithTarget(root);
    action->update(0.5f);
    Vec3 at;
    at = translationOf(firstArm->getNodeToParentTransform());
    EXPECT_FLOAT_EQ(at.x, 5);
    at = translationOf(secondArm->getNodeToParentTransform());
    // A curve name binds one node only, so the second "arm" does not move.
    EXPECT_FLOAT_EQ(at.x, 0);

    // The bound node is held: freed from the tree, it is still safe to
    // drive; a restart on the same target keeps the bindings.
    firstArm->removeFromParent();
    action->update(0.6f);
    action->startWithTarget(root);
    action->update(0.7f);
    action->stop();

    // A sprite without a skeleton binds nothing, not even its nodes.
    Sprite3D* flat = Sprite3D::create(test::fixturePath("3d/sprite_parts.c3b"));
    Node* arm = Node::create();
    arm->setName("arm");
    flat->addChild(arm);
    Animate3D* onFlat = Animate3D::create(clip());
    onFlat->setQuality(Animate3D::Quality::HIGH);
    onFlat->startWithTarget(flat);
    onFlat->update(0.5f);
    at = translationOf(arm->getNodeToParentTransform());
    // Same curve and progress that moved the plain node to 5, yet this one stays at 0.
    EXPECT_FLOAT_EQ(at.x, 0);
    onFlat->stop();
}

TEST_F(SkeletalAnimationTest, ListenersAndReloadsDoNotLeaveTheActionDangling) {
    Sprite3D* sprite = runningSprite();
    ASSERT_NE(sprite, nullptr);
    Animate3D* action = Animate3D::create(clip());
    // At 30 frames to the clip, frames 3 and 4 sit at 0.1 and 0.13, so a single 0.1 s step can
    // pass both and raise two events in one update.
    action->setKeyFrameUserInfo(3, {});
    action->setKeyFrameUserInfo(4, {});
    int calls = 0;
    auto* listener = EventListenerCustom::create("CCAnimate3DDisplayedNotification", [&](EventCustom*) {
        ++calls;
        // Stops the action and frees the sprite inside its update.
        sprite->removeFromParentAndCleanup(true);
    });
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    // Run before the reload, so the action is bound to the bones of the skeleton about to be
    // replaced.
    sprite->runAction(action);
    // Reloading the model while bound: the action keeps its own bones.
    ASSERT_TRUE(sprite->initWithFile(kBones));
    frames(10, 0.1f);
    // Both events of that one update arrive although the first already took the sprite out of the
    // scene, and the remaining frames add no more.
    EXPECT_EQ(calls, 2);
    director->getEventDispatcher()->removeEventListener(listener);
}

}  // namespace skeletalanimtest
