// A builder animation manager filled in code, as the document reader fills
// it, run on nodes of a running scene with fixed-dt frames of 0.25 s; the
// values are read frame by frame.
#include <cmath>

#include "TestSupport.h"
#include "BuilderTestSupport.h"
#include "editor-support/scenebuilder/CCBSelectorResolver.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteFrame.h"

namespace cairn {
namespace {

using buildertest::keyframe;
using buildertest::property;
using buildertest::sequence;
using buildertest::xy;
using buildertest::xyType;
using scenebuilder::CCBAnimationManager;
using scenebuilder::CCBKeyframe;
using scenebuilder::CCBReader;
using scenebuilder::CCBSequence;
using scenebuilder::CCBSequenceProperty;

// Notes every call-func keyframe that reaches it, with the node that ran it.
struct CallNotes {
    // One entry per resolved call, in the order the calls ran; the text carries the sender's name,
    // so a test can check both how often and on which node.
    std::vector<std::string> calls;
};

// Serves as the document root and as the selector resolver at once, so a callback keyframe that
// names "onHit" ends in this node's own onHit.
class ResolvingNode : public Node, public scenebuilder::CCBSelectorResolver {
public:
    // The returned node is autoreleased, so the caller has to attach it to something that keeps
    // it. The notes pointer is borrowed and must outlive the node.
    static ResolvingNode* create(CallNotes* notes) {
        auto* n = new ResolvingNode();
        n->init();
        n->notes = notes;
        n->autorelease();
        return n;
    }
    scenebuilder::SEL_MenuHandler onResolveMenuItemSelector(Ref*, const char*) override { return nullptr; }
    // Matches the exact text "onHit" and answers null for other names. The name must not be null,
    // since it is turned into a std::string. The cast gives a pointer to a member of this class
    // the resolver's type, so it may be invoked only on an object that really is a ResolvingNode.
    scenebuilder::SEL_CallFuncN onResolveCallFuncSelector(Ref*, const char* name) override {
        if (std::string(name) == "onHit") return static_cast<scenebuilder::SEL_CallFuncN>(&ResolvingNode::onHit);
        return nullptr;
    }
    void onHit(Node* sender) { notes->calls.push_back(std::string("onHit from ") + sender->getName()); }
    CallNotes* notes = nullptr;
};

// Holds one manager, a 200 x 100 root in the running scene and one child. Tests describe
// animations with addSequence and animate, start a run, then step frames. The first frame after a
// start is at time 0, so frames(n) reaches (n - 1) * 0.25 s: three frames read the state at 0.5 s.
class AnimationManagerTest : public buildertest::BuilderTest {
protected:
    // The base set-up comes first because the scene used below belongs to it. The root's height of
    // 100 is what the top-left position checks count from, and its size differs from the container
    // size of 480 x 320 so that the two cannot be mixed up.
    void SetUp() override {
        buildertest::BuilderTest::SetUp();
        root = ResolvingNode::create(&notes);
        root->setName("root");
        root->setContentSize(Size(200, 100));
        scene->addChild(root);
        node = Node::create();
        node->setName("child");
        root->addChild(node);
        // Created with new, so the fixture owns this reference and TearDown gives it back. A test
        // that releases the manager itself has to put another one here.
        manager = new CCBAnimationManager();
        manager->setRootNode(root);
        manager->setRootContainerSize(Size(480, 320));
    }
    void TearDown() override {
        manager->release();
        buildertest::BuilderTest::TearDown();
    }
    // One property map per sequence id for the node.
    void animate(Node* n, int seqId, std::initializer_list<CCBSequenceProperty*> props) {
        // Works on the node's accumulated map and hands the whole of it to addNode again. After
        // calls for sequence 0 and then 1, the second addNode carries both, whatever addNode does
        // with an earlier entry.
        auto seqs = nodeSeqs[n];
        for (CCBSequenceProperty* p : props) seqs[seqId].insert(p->getName(), p);
        nodeSeqs[n] = seqs;
        manager->addNode(n, seqs);
    }
    // A chained id of -1 means that nothing follows when the sequence ends; its own id makes it
    // loop. Lookups by name depend on the order of these calls when two sequences share a name.
    CCBSequence* addSequence(int id, const char* name, float duration, int chained = -1) {
        CCBSequence* s = sequence(id, name, duration, chained);
        manager->getSequences().pushBack(s);
        return s;
    }

    CallNotes notes;
    ResolvingNode* root = nullptr;
    Node* node = nullptr;
    CCBAnimationManager* manager = nullptr;
    // What animate has built so far, by node. A test that describes the same node afresh has to
    // clear it, or the old properties come back with the next call.
    std::map<Node*, CCBAnimationManager::SequenceMap> nodeSeqs;
};

// No frame is stepped here: the values must be in place when the run call returns. The position
// type of 1 turns y = 20 into 100 - 20 = 80, and a lone keyframe leaves no action on the node.
TEST_F(AnimationManagerTest, SingleKeyframeOnlySetsTheFirstState) {
    addSequence(0, "A", 1);
    manager->setBaseValue(xyType(0, 0, 1), node, "position");
    animate(node, 0, {property("position", {keyframe(0, xy(10, 20))}), property("rotation", {keyframe(0, Value(45))})});
    manager->runAnimationsForSequenceNamed("A");
    // Top-left in the parent's 200 x 100.
    EXPECT_EQ(node->getPosition(), Vec2(10, 80));
    EXPECT_FLOAT_EQ(node->getRotation(), 45);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

// Keyframes at 0 and 1 s with a tween of 0.5 s: the node tweens to the
// first value over 0.5 s, then the chain runs; the channels keep their own
// times from the start and the run completes at 1.5 s.
TEST_F(AnimationManagerTest, TweenThenChainWhileChannelsKeepTheirTimes) {
    // The node's chain is shifted by the tween but the channels are not: the callback at 0.75 s
    // arrives in frame 3 and the sound at 1 s in frame 4, while x has only reached 25 and 50.
    CCBSequence* seq = addSequence(0, "A", 1);
    auto* callbacks = property("", {keyframe(0.75f, Value(ValueVector{Value("onHit"), Value(1)}))});
    seq->setCallbackChannel(callbacks);
    // Beside the file name the keyframe carries 2, -1 and 0.5; the played entry is still expected
    // to have a pitch of 1.
    auto* sounds =
        property("", {keyframe(1, Value(ValueVector{Value("hit.wav"), Value(2.0f), Value(-1.0f), Value(0.5f)}))});
    seq->setSoundChannel(sounds);
    manager->setBaseValue(xyType(0, 0, 0), node, "position");
    animate(node, 0, {property("position", {keyframe(0, xy(0, 0)), keyframe(1, xy(100, 0))})});
    // The start of the tween. From x = 50 to the first keyframe's 0 over 0.5 s gives 50, 25, 0 in
    // the first three samples.
    node->setPosition(50, 0);

    // Before a first run the running name is a null pointer, while the last completed name is an
    // empty string; the two need different checks.
    EXPECT_EQ(manager->getRunningSequenceName(), nullptr);
    EXPECT_EQ(manager->getLastCompletedSequenceName(), "");
    manager->runAnimationsForSequenceIdTweenDuration(0, 0.5f);
    EXPECT_STREQ(manager->getRunningSequenceName(), "A");

    struct Sample {
        float x;
        size_t calls, sounds;
        bool running;
    };
    // Frame k (from 0) is at k * 0.25 s.
    const std::vector<Sample> samples = {
        {50, 0, 0, true}, {25, 0, 0, true}, {0, 0, 0, true},    {25, 1, 0, true},
        {50, 1, 1, true}, {75, 1, 1, true}, {100, 1, 1, false}, {100, 1, 1, false},
    };
    for (size_t k = 0; k < samples.size(); ++k) {
        // Steps before it checks, so sample 0 sees the actions started but not advanced. Sample 6
        // is at 1.5 s, where the tween of 0.5 s and the sequence of 1 s have both passed and the
        // running name is null again.
        frames(1);
        SCOPED_TRACE("at " + std::to_string(0.25 * static_cast<double>(k)) + " s");
        EXPECT_NEAR(node->getPosition().x, samples[k].x, 1e-3);
        EXPECT_EQ(notes.calls.size(), samples[k].calls);
        EXPECT_EQ(audio.played.size(), samples[k].sounds);
        EXPECT_EQ(manager->getRunningSequenceName() != nullptr, samples[k].running);
    }
    // Fatal on a mismatch, because the next line indexes the first call.
    ASSERT_EQ(notes.calls.size(), 1u);
    EXPECT_EQ(notes.calls[0], "onHit from root");
    EXPECT_EQ(audio.played[0].file, "hit.wav");
    EXPECT_FLOAT_EQ(audio.played[0].pitch, 1);
    EXPECT_EQ(manager->getLastCompletedSequenceName(), "A");
}

float managerTestBounceTime(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// All the curves run side by side on nodes of their own, so one run and one reading cover the
// table. The easing code sits on the keyframe that begins a step and shapes the way to the next
// keyframe.
TEST_F(AnimationManagerTest, EasingCodesFollowTheirCurves) {
    const float pi = 3.14159265358979f;
    // Sets how far types 11 to 13 swing outside the range. Type 11 at a quarter gives 0.0625 *
    // (2.70158 * 0.25 - 1.70158), about -0.064, so a rotation of about -6.4 is correct there.
    const float o = 1.70158f;
    struct Case {
        int type;
        float option;
        float expected;  // progress at a quarter of the step
    };
    const float t = 0.25f;
    // Type 0 expects 1 because it jumps to the end value at once. With an option of 2, types 2, 3
    // and 4 give 0.0625, 0.5 and 0.125 at a quarter.
    const std::vector<Case> cases = {
        {0, 0, 1},
        {1, 0, t},
        {2, 2, std::pow(t, 2.0f)},
        {3, 2, std::pow(t, 0.5f)},
        {4, 2, 0.5f * std::pow(2 * t, 2.0f)},
        {5, 0.3f, -std::pow(2.0f, 10 * (t - 1)) * std::sin((t - 1 - 0.3f / 4) * 2 * pi / 0.3f)},
        {6, 0.3f, std::pow(2.0f, -10 * t) * std::sin((t - 0.3f / 4) * 2 * pi / 0.3f) + 1},
        {7, 0.45f, -0.5f * std::pow(2.0f, 10 * (2 * t - 1)) * std::sin((2 * t - 1 - 0.45f / 4) * 2 * pi / 0.45f)},
        {8, 0, 1 - managerTestBounceTime(1 - t)},
        {9, 0, managerTestBounceTime(t)},
        {10, 0, (1 - managerTestBounceTime(1 - 2 * t)) * 0.5f},
        {11, 0, t * t * ((o + 1) * t - o)},
        {12, 0, (t - 1) * (t - 1) * ((o + 1) * (t - 1) + o) + 1},
        {13, 0, (2 * t) * (2 * t) * ((o * 1.525f + 1) * 2 * t - o * 1.525f) / 2},
    };
    addSequence(0, "A", 1);
    for (const Case& c : cases) {
        Node* n = Node::create();
        root->addChild(n);
        animate(n, 0, {property("rotation", {keyframe(0, Value(0.0f), c.type, c.option), keyframe(1, Value(100.0f))})});
    }
    manager->runAnimationsForSequenceNamed("A");
    // The first frame starts the actions at 0 and the second brings them to 0.25 s, a quarter of
    // the one-second step that the table was computed for.
    frames(2);
    for (size_t i = 0; i < cases.size(); ++i) {
        // The child made in SetUp sits at index 0, so the node of case i is at i + 1. Adding
        // another child to the root before the loop would shift every comparison.
        Node* n = root->getChildren().at(static_cast<ssize_t>(i + 1));
        EXPECT_NEAR(n->getRotation(), 100 * cases[i].expected, 1e-2) << "easing " << cases[i].type;
    }
}

// B leaves the rotation alone that A animated: it returns to its base
// value, at once without a tween and linearly over one.
TEST_F(AnimationManagerTest, NextSequenceReturnsOtherPropertiesToTheirBase) {
    for (float tween : {0.0f, 0.5f}) {
        SCOPED_TRACE("tween " + std::to_string(tween));
        // The second pass adds ids 0 and 1 again; without this the list would hold each of them
        // twice.
        manager->getSequences().clear();
        addSequence(0, "A", 1);
        addSequence(1, "B", 1);
        manager->setBaseValue(Value(10.0f), node, "rotation");
        manager->setBaseValue(xyType(0, 0, 0), node, "position");
        animate(node, 0, {property("rotation", {keyframe(0, Value(10.0f)), keyframe(1, Value(90.0f))})});
        animate(node, 1, {property("position", {keyframe(0, xy(5, 5)), keyframe(1, xy(50, 50))})});
        manager->runAnimationsForSequenceNamed("A");
        frames(3);
        // Half of the way from 10 to 90, which leaves the rotation well off its base when B takes
        // over in mid-run.
        EXPECT_FLOAT_EQ(node->getRotation(), 50);
        manager->runAnimationsForSequenceNamedTweenDuration("B", tween);
        if (tween == 0) {
            // Read without stepping a frame, so the return to the base has to happen inside the
            // run call.
            EXPECT_FLOAT_EQ(node->getRotation(), 10);
        } else {
            // Reaches 0.25 s of the 0.5 s tween, half of the way from 50 back to 10, hence 30. One
            // more frame ends it.
            frames(2);
            EXPECT_FLOAT_EQ(node->getRotation(), 30);
            frames(1);
            EXPECT_FLOAT_EQ(node->getRotation(), 10);
        }
        // Enough to finish B in both passes: 1.75 s without a tween, and 2.5 s in total with one,
        // where 1.5 s are needed. It also shows that the rotation stays at its base after B
        // completes.
        frames(8);
        EXPECT_FLOAT_EQ(node->getRotation(), 10);
        EXPECT_EQ(node->getPosition(), Vec2(50, 50));
        // Makes the next pass build the node's map from nothing rather than on top of this one.
        nodeSeqs.clear();
    }
}

TEST_F(AnimationManagerTest, SequenceChainedToItselfLoops) {
    // The chained id equals the sequence's own id, so each completion starts the same sequence
    // again.
    CCBSequence* seq = addSequence(3, "loop", 0.5f, 3);
    seq->setCallbackChannel(property("", {keyframe(0.25f, Value(ValueVector{Value("onHit"), Value(1)}))}));
    manager->runAnimationsForSequenceIdTweenDuration(3, 0);
    // Each restart starts its actions on the frame after the completion.
    frames(1 + 12);
    // A round takes three frames (0, 0.25 and 0.5 s) with its call in the second, so thirteen
    // frames give about four calls. The lower bound leaves room for a frame of drift.
    EXPECT_GE(notes.calls.size(), 3u);
    EXPECT_STREQ(manager->getRunningSequenceName(), "loop");
    // Both names are "loop" at the same time: a completion is recorded even though the chained run
    // has already begun.
    EXPECT_EQ(manager->getLastCompletedSequenceName(), "loop");
}

// The third value of the base selects the scale type, and type 1 multiplies by the resolution
// scale. The "set" sequence covers values applied directly, 1.5 and 2 becoming 3 and 4; "tween"
// covers values reached by an action, ending at 2 * 2 = 4 and 3 * 2 = 6.
TEST_F(AnimationManagerTest, ScaleTypeOneUsesTheResolutionScale) {
    // A static setting, not one of this manager, so it holds beyond the manager used here.
    CCBReader::setResolutionScale(2);
    addSequence(0, "set", 1);
    addSequence(1, "tween", 1);
    manager->setBaseValue(xyType(1, 1, 1), node, "scale");
    animate(node, 0, {property("scale", {keyframe(0, xy(1.5f, 2))})});
    animate(node, 1, {property("scale", {keyframe(0, xy(1, 1)), keyframe(1, xy(2, 3))})});
    manager->runAnimationsForSequenceNamed("set");
    EXPECT_FLOAT_EQ(node->getScaleX(), 3);
    EXPECT_FLOAT_EQ(node->getScaleY(), 4);
    manager->runAnimationsForSequenceNamed("tween");
    EXPECT_FLOAT_EQ(node->getScaleX(), 2);
    frames(6);
    EXPECT_FLOAT_EQ(node->getScaleX(), 4);
    EXPECT_FLOAT_EQ(node->getScaleY(), 6);
}

TEST_F(AnimationManagerTest, ScriptCallbackKeyRunsACloneOfTheRegisteredAction) {
    manager->setJSControlled(true);
    int taps = 0;
    CallFunc* registered = CallFunc::create([&taps] { ++taps; });
    // The key is built from the keyframe's second value, a colon and its name. The keyframe at
    // 0.25 s matches "1:onTap"; the one at 0.5 s asks for "2:onTap", which is not registered, and
    // so adds no tap.
    manager->setCallFuncForLuaCallbackNamed(registered, "1:onTap");
    CCBSequence* seq = addSequence(0, "A", 1);
    seq->setCallbackChannel(property("", {keyframe(0.25f, Value(ValueVector{Value("onTap"), Value(1)})),
                                          keyframe(0.5f, Value(ValueVector{Value("onTap"), Value(2)}))}));
    manager->runAnimationsForSequenceNamed("A");
    frames(4);
    EXPECT_EQ(taps, 1);
    // The registered action itself was not run on a target; a copy was. That keeps it usable for
    // further keyframes and runs.
    EXPECT_EQ(registered->getOriginalTarget(), nullptr);
    // Script-controlled documents never ask the resolver.
    EXPECT_TRUE(notes.calls.empty());
}

// "bogus" has two keyframes and fails while its action is made; "wobble" has one and fails while
// its value is set, hence two different messages. The easing codes 14 and -1 lie just outside the
// known 0 to 13, and both steps go on linearly: 50 at half time.
TEST_F(AnimationManagerTest, UnknownNamesAndEasingsLogAndTheRestRuns) {
    test::LogCapture log;
    addSequence(0, "A", 1);
    animate(
        node, 0,
        {property("bogus", {keyframe(0, Value(1)), keyframe(1, Value(2))}), property("wobble", {keyframe(0, Value(1))}),
         property("rotation", {keyframe(0, Value(0.0f), 14), keyframe(1, Value(100.0f))}),
         property("rotationX", {keyframe(0, Value(0.0f), -1), keyframe(1, Value(100.0f))})});
    manager->runAnimationsForSequenceNamed("A");
    frames(3);
    EXPECT_TRUE(log.contains("CCBReader: Failed to create animation for property: bogus"));
    EXPECT_TRUE(log.contains("unsupported property name is wobble"));
    EXPECT_TRUE(log.contains("CCBReader: Unknown easing type 14"));
    EXPECT_TRUE(log.contains("CCBReader: Unknown easing type -1"));
    EXPECT_FLOAT_EQ(node->getRotation(), 50);
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 50);
}

TEST_F(AnimationManagerTest, UnknownSequenceIdChangesNothing) {
    test::LogCapture log;
    addSequence(0, "A", 1);
    animate(node, 0, {property("rotation", {keyframe(0, Value(0.0f)), keyframe(1, Value(100.0f))})});
    manager->runAnimationsForSequenceNamed("A");
    frames(2);
    // An unknown name is looked up as id -1, which is what the message shows. The next call passes
    // an unknown id directly; neither may stop A or reset its progress.
    manager->runAnimationsForSequenceNamed("missing");
    manager->runAnimationsForSequenceIdTweenDuration(7, 0.5f);
    EXPECT_TRUE(log.contains("CCBReader: No sequence with id -1 to run"));
    EXPECT_STREQ(manager->getRunningSequenceName(), "A");
    // The third frame of the same run, 0.5 s, so the rotation is 50. A restart by one of the
    // failed calls would have put it back near 0.
    frames(1);
    EXPECT_FLOAT_EQ(node->getRotation(), 50);
    frames(3);
    EXPECT_EQ(manager->getLastCompletedSequenceName(), "A");
}

// Values of the wrong form, missing position types and frames on nodes
// that cannot show one are skipped (logged), never read as something else.
TEST_F(AnimationManagerTest, ValuesOfTheWrongFormAreSkipped) {
    // The log is captured from here on, so this has to stand before the runs whose messages are
    // checked.
    test::LogCapture log;
    addSequence(0, "A", 1);
    Node* other = Node::create();
    root->addChild(other);
    // A position away from the origin, so that a wrong value read as zero would show.
    other->setPosition(7, 7);
    // No base value at all: position type 0.
    animate(node, 0,
            {property("position", {keyframe(0, xy(10, 20)), keyframe(1, xy(30, 40))}),
             property("displayFrame", {keyframe(0, Value())})});
    // A float "position", a list "rotation", a colour without "b".
    animate(other, 0,
            {property("position", {keyframe(0, Value(3.0f)), keyframe(1, Value(4.0f))}),
             property("rotation", {keyframe(0, xy(1, 2))}),
             property("color", {keyframe(0, Value(ValueMap{{"r", Value(1)}, {"g", Value(2)}}))}),
             property("scale", {keyframe(0, Value("big"))})});
    // The base value has the wrong form too: a number where scale takes a list. The scale must
    // stay 1 whether the keyframe or the base is tried.
    manager->setBaseValue(Value(5), other, "scale");
    // The texture may be null because no test here draws the frame; only which frame object is set
    // matters.
    SpriteFrame* frame = SpriteFrame::createWithTexture(nullptr, Rect(0, 0, 4, 4));
    // A frame keyframe on a plain node: skipped, set or tweened.
    CCBKeyframe* withFrame = keyframe(0, Value());
    withFrame->setObject(frame);
    CCBKeyframe* withFrame2 = keyframe(1, Value());
    withFrame2->setObject(frame);
    Node* plain = Node::create();
    root->addChild(plain);
    animate(plain, 0, {property("displayFrame", {withFrame, withFrame2})});
    // Gives the plain node a base object as well, so that a return to the base is covered beside
    // the keyframes.
    manager->setObject(frame, plain, "displayFrame");

    manager->runAnimationsForSequenceNamedTweenDuration("A", 0);
    EXPECT_EQ(node->getPosition(), Vec2(10, 20));
    EXPECT_EQ(other->getPosition(), Vec2(7, 7));
    EXPECT_FLOAT_EQ(other->getRotation(), 0);
    EXPECT_EQ(other->getColor(), Color3B::WHITE);
    EXPECT_FLOAT_EQ(other->getScaleX(), 1);
    // Two position keyframes would normally make a chain. With both values unusable, no action is
    // left running on the node.
    EXPECT_EQ(other->getNumberOfRunningActions(), 0);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0);
    EXPECT_TRUE(log.contains("CCBReader: Keyframe value of property position has the wrong form"));
    frames(6);
    EXPECT_EQ(node->getPosition(), Vec2(30, 40));
    EXPECT_EQ(other->getPosition(), Vec2(7, 7));
    // Over a tween the same values make no action (the chains keep only
    // their starting delay).
    manager->runAnimationsForSequenceNamedTweenDuration("A", 0.5f);
    frames(8);
    EXPECT_EQ(other->getPosition(), Vec2(7, 7));
    EXPECT_FLOAT_EQ(other->getRotation(), 0);
    EXPECT_EQ(other->getColor(), Color3B::WHITE);
}

// Frames are compared as pointers. The first is set inside the run call, the second at 0.5 s,
// which is the third frame.
TEST_F(AnimationManagerTest, SpriteFramesSwitchOnSprites) {
    addSequence(0, "A", 1);
    Sprite* sprite = Sprite::create();
    root->addChild(sprite);
    SpriteFrame* first = SpriteFrame::createWithTexture(nullptr, Rect(0, 0, 4, 4));
    SpriteFrame* second = SpriteFrame::createWithTexture(nullptr, Rect(0, 0, 8, 8));
    CCBKeyframe* k0 = keyframe(0, Value());
    k0->setObject(first);
    CCBKeyframe* k1 = keyframe(0.5f, Value());
    k1->setObject(second);
    // Neither no frame nor an object that is no frame replaces the frame.
    CCBKeyframe* k2 = keyframe(0.75f, Value());
    CCBKeyframe* k3 = keyframe(1, Value());
    k3->setObject(Node::create());
    animate(sprite, 0, {property("displayFrame", {k0, k1, k2, k3})});
    manager->runAnimationsForSequenceNamed("A");
    EXPECT_EQ(sprite->getSpriteFrame(), first);
    frames(2);
    EXPECT_EQ(sprite->getSpriteFrame(), first);
    frames(1);
    EXPECT_EQ(sprite->getSpriteFrame(), second);
    // Reaches 1.5 s, past the keyframe without an object at 0.75 s and the one holding a plain
    // Node at 1 s; the second frame has to survive both.
    frames(4);
    EXPECT_EQ(sprite->getSpriteFrame(), second);
}

TEST_F(AnimationManagerTest, PositionTypeComesOnlyFromAWellFormedBaseValue) {
    struct Case {
        const char* name;
        // A value of type NONE stands for "set no base at all"; the loop below then skips
        // setBaseValue.
        Value base;
        Vec2 expected;
    };
    const std::vector<Case> cases = {
        {"no base value", Value(), Vec2(10, 20)},
        {"a float", Value(5.0f), Vec2(10, 20)},
        {"a list of two", xy(0, 0), Vec2(10, 20)},
        {"a list with a text type", Value(ValueVector{Value(0), Value(0), Value("1")}), Vec2(10, 20)},
        {"top-left", xyType(0, 0, 1), Vec2(10, 80)},
    };
    addSequence(0, "A", 1);
    std::vector<Node*> nodes;
    for (const Case& c : cases) {
        Node* n = Node::create();
        root->addChild(n);
        nodes.push_back(n);
        if (c.base.getType() != Value::Type::NONE) manager->setBaseValue(c.base, n, "position");
        // Both keyframes hold the same point, so the expected position is the same right after the
        // start, where it is set directly, and after 1.25 s, where the action has set it. The two
        // ways must agree on the position type. Reading the text "1" as type 1 would give (10, 80)
        // instead of (10, 20).
        animate(n, 0, {property("position", {keyframe(0, xy(10, 20)), keyframe(1, xy(10, 20))})});
    }
    manager->runAnimationsForSequenceNamed("A");
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(nodes[i]->getPosition(), cases[i].expected) << cases[i].name;
    frames(6);
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(nodes[i]->getPosition(), cases[i].expected) << cases[i].name;
}

// Both kinds of data have to move: the keyframed opacity and the base rotation, which A does not
// animate and which is therefore applied as a base. Afterwards the placeholder keeps its own
// rotation and has no base value left.
TEST_F(AnimationManagerTest, MovedAnimationsRunOnTheNewNode) {
    addSequence(0, "A", 1);
    Node* placeholder = Node::create();
    manager->setBaseValue(Value(30.0f), placeholder, "rotation");
    animate(placeholder, 0, {property("opacity", {keyframe(0, Value(static_cast<unsigned char>(100)))})});
    manager->moveAnimationsFromNode(placeholder, node);
    manager->runAnimationsForSequenceNamed("A");
    EXPECT_FLOAT_EQ(node->getRotation(), 30);
    EXPECT_EQ(node->getOpacity(), 100);
    EXPECT_FLOAT_EQ(placeholder->getRotation(), 0);
    EXPECT_EQ(manager->baseValueFor(placeholder, "rotation").getType(), Value::Type::NONE);
}

// A script may hand the manager another root while a run is pending on the
// first; the completion left there must not reach the manager once it is
// gone.
TEST_F(AnimationManagerTest, CompletionOnAFormerRootOutlivesTheManager) {
    addSequence(0, "A", 0.5f);
    manager->runAnimationsForSequenceNamed("A");
    // The order matters: the run has left its completion on the old root, and after this call the
    // manager no longer refers to that root when it is released.
    manager->setRootNode(node);
    manager->release();
    // Gives TearDown a manager to release in place of the one already given back.
    manager = new CCBAnimationManager();
    // Runs to 1.25 s, well past the 0.5 s at which the pending completion is due.
    frames(6);
    EXPECT_EQ(root->getNumberOfRunningActions(), 0);
}

// Where two sequences share a name, the one added first answers: id 4 and 2.5 s. Names are
// case-sensitive; an unknown or null name gives -1, and the duration of an unknown one is 0.
TEST_F(AnimationManagerTest, LookupsAndDocumentLists) {
    addSequence(4, "intro", 2.5f);
    addSequence(5, "intro", 9);
    EXPECT_EQ(manager->getSequenceId("intro"), 4);
    EXPECT_EQ(manager->getSequenceId("Intro"), -1);
    EXPECT_EQ(manager->getSequenceId(nullptr), -1);
    EXPECT_FLOAT_EQ(manager->getSequenceDuration("intro"), 2.5f);
    EXPECT_FLOAT_EQ(manager->getSequenceDuration("none"), 0);
    // Compares addresses, not sizes: a null node must yield the stored root container size itself.
    // A real node yields its own content size.
    EXPECT_EQ(&manager->getContainerSize(nullptr), &manager->getRootContainerSize());
    EXPECT_TRUE(manager->getContainerSize(root).equals(Size(200, 100)));
    manager->addDocumentCallbackNode(node);
    manager->addDocumentCallbackName("onPlay");
    manager->addDocumentCallbackControlEvents(32);
    manager->addDocumentOutletNode(root);
    manager->addDocumentOutletName("title");
    EXPECT_EQ(manager->getDocumentCallbackNodes().at(0), node);
    EXPECT_EQ(manager->getDocumentCallbackNames().at(0).asString(), "onPlay");
    EXPECT_EQ(manager->getDocumentCallbackControlEvents().at(0).asInt(), 32);
    EXPECT_EQ(manager->getDocumentOutletNodes().at(0), root);
    EXPECT_EQ(manager->getDocumentOutletNames().at(0).asString(), "title");
}

}  // namespace
}  // namespace cairn
