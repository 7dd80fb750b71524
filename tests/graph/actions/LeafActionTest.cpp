// Leaf and instant actions on a node of a running scene, through real
// Director frames of a fixed dt (the first frame of an action is its first
// tick and counts no time).
#include <cmath>
#include <cstdlib>

#include "TestSupport.h"
#include "ActionTestSupport.h"
#include "scene2d/Scene.h"
#include "scene2d/Sprite.h"

namespace cairn {
namespace {

// Runs leaf and instant actions on nodes of a live scene and checks the state each node is left
// in. The tests, except the last, start their actions with runAction and then call frames(n, dt),
// which takes the director's main loop as the path to the node. Since an action's first frame
// counts no time, n frames carry it to (n - 1) * dt: three frames of 0.5 finish a one-second
// action, two bring it half-way. The last test starts and updates its actions by hand, to pass
// progress values far outside 0..1.
class LeafActionTest : public actiontest::ActionTest {
protected:
    void SetUp() override {
        actiontest::ActionTest::SetUp();
        scene = Scene::create();
        director->runWithScene(scene);
        // One frame of zero length is spent after the scene is handed over, so the tests add their
        // nodes to a scene that has already been through the main loop.
        director->mainLoop(0);
    }
    // To bring a newly started action to time T, ask for T / dt + 1 frames. An action that has had
    // its first tick needs only T / dt.
    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) director->mainLoop(dt);
    }
    Scene* scene = nullptr;
};

// One row of the table: prepare sets the node up, make builds the action, and check looks at the
// node once the frames have run. A null prepare leaves the node as created. The action reaches
// (frames - 1) * dt, so a change to either number moves the moment at which check looks.
struct LeafCase {
    const char* name;
    std::function<void(Node*)> prepare;
    std::function<Action*()> make;  // null: prepare ran everything
    int frames;
    float dt;
    std::function<void(Node*)> check;
};

TEST_F(LeafActionTest, FramesOfFixedDtLeaveTheNodeInThisState) {
    // Several rows stop half-way on purpose, to show rounding and direction. A fade from 0 to 255
    // stands at 127.5 there and is cut to 127. The tint from 200 by +100 gives 300, which keeps
    // its low byte: 300 - 256 = 44.
    const std::vector<LeafCase> cases = {
        {"RotateTo 350 -> 10 turns the short way, mid-way at 360", [](Node* n) { n->setRotation(350); },
         [] { return RotateTo::create(1, 10); }, 2, 0.5f, [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 360); }},
        {"RotateTo 350 -> 10 ends at 370", [](Node* n) { n->setRotation(350); }, [] { return RotateTo::create(1, 10); },
         3, 0.5f,
         [](Node* n) {
             // The difference 10 - 350 = -340 is more than half a turn, so 360 is added and the
             // node turns by +20. The end is 350 + 20 = 370; the angle is not folded back into
             // 0..360.
             EXPECT_FLOAT_EQ(n->getRotationSkewX(), 370);
             EXPECT_FLOAT_EQ(n->getRotationSkewY(), 370);
         }},
        {"RotateTo with different x and y sets the skews apart", nullptr, [] { return RotateTo::create(1, 90, -90); },
         3, 0.5f,
         [](Node* n) {
             EXPECT_FLOAT_EQ(n->getRotationSkewX(), 90);
             EXPECT_FLOAT_EQ(n->getRotationSkewY(), -90);
         }},
        {"two MoveBy on one node stack",
         [](Node* n) {
             // The first move starts here, in prepare, and the second in make, so both run over
             // the same frames. Each must add its own share to the position instead of overwriting
             // it: (5, 5) + (100, 0) + (0, 100) = (105, 105).
             n->setPosition(5, 5);
             n->runAction(MoveBy::create(1, Vec2(100, 0)));
         },
         [] { return MoveBy::create(1, Vec2(0, 100)); }, 5, 0.25f,
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(105, 105)); }},
        {"MoveTo under another move lands shifted by it", [](Node* n) { n->runAction(MoveBy::create(1, Vec2(0, 50))); },
         [] { return MoveTo::create(1, Vec2(200, 0)); }, 5, 0.25f,
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(200, 50)); }},
        {"JumpBy peaks at t = 1/6", nullptr, [] { return JumpBy::create(1, Vec2(60, 0), 50, 3); }, 2, 1.0f / 6,
         [](Node* n) {
             // Three jumps in one second last 1/3 each, so the tops lie at 1/6, 1/2 and 5/6. Two
             // frames of 1/6 reach the first one, where x has covered 60 / 6 = 10.
             EXPECT_NEAR(n->getPositionX(), 10, 1e-4);
             EXPECT_NEAR(n->getPositionY(), 50, 1e-4);
         }},
        {"JumpBy peaks at t = 1/2", nullptr, [] { return JumpBy::create(1, Vec2(60, 0), 50, 3); }, 4, 1.0f / 6,
         [](Node* n) { EXPECT_NEAR(n->getPositionY(), 50, 1e-3); }},
        {"JumpBy lands on the delta", nullptr, [] { return JumpBy::create(1, Vec2(60, 30), 50, 3); }, 7, 1.0f / 6,
         [](Node* n) {
             // Seven frames count six sixths, the full second. The arc's height is back to 0 there
             // and only the delta remains; the tolerance takes up the rounding of the summed
             // sixths.
             EXPECT_NEAR(n->getPositionX(), 60, 1e-3);
             EXPECT_NEAR(n->getPositionY(), 30, 1e-3);
         }},
        {"BezierBy at t = 0.5", nullptr,
         [] {
             // The control points are offsets from the node's start, here (0, 0). At 0.5 the
             // weights are 1/8, 3/8, 3/8 and 1/8: x = 37.5 + 12.5 = 50 and y = 37.5 + 37.5 = 75.
             ccBezierConfig c;
             c.controlPoint_1 = Vec2(0, 100);
             c.controlPoint_2 = Vec2(100, 100);
             c.endPosition = Vec2(100, 0);
             return BezierBy::create(1, c);
         },
         2, 0.5f, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(50, 75)); }},
        {"ScaleBy 2 from 1.5", [](Node* n) { n->setScale(1.5f); }, [] { return ScaleBy::create(1, 2); }, 3, 0.5f,
         [](Node* n) { EXPECT_FLOAT_EQ(n->getScaleX(), 3); }},
        {"SkewTo wraps x by 180 and y by 360",
         [](Node* n) {
             // Both skews start at 270, so the two wrap rules give different results: 270 is 90
             // past 180, but still lies within 360.
             n->setSkewX(270);
             n->setSkewY(270);
         },
         [] { return SkewTo::create(1, 90, 270); }, 1, 0.5f,
         [](Node* n) {
             // The single frame counts no time, so this is the wrapped start value written back at
             // progress 0. The targets equal the wrapped starts, which leaves nothing to travel on
             // either axis.
             EXPECT_FLOAT_EQ(n->getSkewX(), 90);
             EXPECT_FLOAT_EQ(n->getSkewY(), 270);
         }},
        {"FadeTo 0 -> 255 is 127 half-way", [](Node* n) { n->setOpacity(0); }, [] { return FadeTo::create(1, 255); }, 2,
         0.5f, [](Node* n) { EXPECT_EQ(n->getOpacity(), 127); }},
        {"TintBy +100 from 200 wraps to 44", [](Node* n) { n->setColor(Color3B(200, 10, 10)); },
         [] { return TintBy::create(1, 100, 0, -10); }, 3, 0.5f,
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(44, 10, 0)); }},
        {"TintTo", [](Node* n) { n->setColor(Color3B(0, 100, 200)); }, [] { return TintTo::create(1, 100, 100, 0); }, 2,
         0.5f, [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(50, 100, 100)); }},
        {"a fade in and its reverse bring the opacity back", [](Node* n) { n->setOpacity(100); },
         [] {
             // The reverse is taken before the fade in has run, so it cannot know the 100 yet; it
             // has to end on the opacity found when its partner started. Both halves take one
             // second, and the six frames count 1.25.
             FadeIn* in = FadeIn::create(0.5f);
             return Sequence::create(in, in->reverse(), nullptr);
         },
         6, 0.25f, [](Node* n) { EXPECT_EQ(n->getOpacity(), 100); }},
        {"Blink restores the visibility found at start", nullptr, [] { return Blink::create(1, 2); }, 6, 0.25f,
         [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"Show then Hide leave it hidden; Place places", nullptr,
         [] { return Sequence::create(Show::create(), Hide::create(), Place::create(Vec2(100, 50)), nullptr); }, 1,
         0.25f,
         [](Node* n) {
             // The three instants take no time, so the one frame runs them all, in order. Hide
             // comes after Show and decides the visibility.
             EXPECT_FALSE(n->isVisible());
             EXPECT_EQ(n->getPosition(), Vec2(100, 50));
         }},
        {"ToggleVisibility twice", nullptr,
         [] { return Sequence::create(ToggleVisibility::create(), ToggleVisibility::create(), nullptr); }, 1, 0.25f,
         [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
    };

    for (const LeafCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh node for each row keeps position, opacity and running actions from leaking into
        // the next one.
        Node* node = Node::create();
        scene->addChild(node);
        // Prepare goes first because the action reads its start values from the node, and because
        // a move started in prepare must already be there when the tested one joins it.
        if (c.prepare) c.prepare(node);
        if (c.make) node->runAction(c.make());
        frames(c.frames, c.dt);
        c.check(node);
        // Cleanup also drops actions that are still under way, such as the rows stopped half-way;
        // otherwise they would go on taking part in the frames of later rows.
        node->removeFromParentAndCleanup(true);
    }
}

// Two strengths, 10 for x and 4 for y, show that each axis keeps its own bound.
TEST_F(LeafActionTest, ShakeStaysWithinItsStrengthAndPutsTheNodeBack) {
    Node* node = Node::create();
    node->setPosition(100, 100);
    scene->addChild(node);
    std::srand(12345);
    // The delay keeps the sequence alive after the shake's second is over. Twenty frames of 1/16
    // count 19/16 seconds, so the shake ends inside the loop while the sequence still runs.
    // Sixteenths are exact in binary, so the sum meets 1 without rounding.
    node->runAction(Sequence::create(Shake::create(1, 10, 4), DelayTime::create(1), nullptr));
    // Without this flag a shake that never moved the node would pass both bounds.
    bool moved = false;
    for (int i = 0; i < 20; ++i) {
        frames(1, 1.0f / 16);
        const Vec2 p = node->getPosition();
        if (node->getNumberOfRunningActions() == 0) break;
        EXPECT_LE(std::fabs(p.x - 100), 10);
        EXPECT_LE(std::fabs(p.y - 100), 4);
        moved = moved || p != Vec2(100, 100);
    }
    EXPECT_TRUE(moved);
    // The sequence stopped the shake when its part of the timeline ended.
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));

    // The draws are the C generator's: the same seed, the same path.
    auto path = [&] {
        // Position and seed are both set again, so the second run starts from the same state
        // whatever the first one left behind. The three frames reach only 0.2 of the second, hence
        // the stop before returning.
        node->setPosition(100, 100);
        std::srand(99);
        node->runAction(Shake::create(1, 10));
        std::vector<Vec2> out;
        for (int i = 0; i < 3; ++i) {
            frames(1, 0.1f);
            out.push_back(node->getPosition());
        }
        node->stopAllActions();
        return out;
    };
    EXPECT_EQ(path(), path());
}

// The node removes itself while the manager is stepping it. The frames reach 0, 0.25, 0.5 and
// 0.75, so RemoveSelf runs in the third one and a further frame passes over the emptied manager.
TEST_F(LeafActionTest, RemoveSelfEndsASequenceSafely) {
    bool gone = false;
    Node* node = actiontest::MortalNode::create(&gone);
    // Counted before the node is added, so equality at the end means that the node has left the
    // scene.
    const ssize_t children = scene->getChildrenCount();
    scene->addChild(node);
    node->runAction(Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), RemoveSelf::create(), nullptr));
    // This five-second turn is far from done when the node goes. A count of 0 in the manager
    // therefore shows that the removal took the node's other action along too.
    node->runAction(RotateBy::create(5, 90));
    frames(4, 0.25f);
    EXPECT_TRUE(gone);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0);
    EXPECT_EQ(scene->getChildrenCount(), children);
}

TEST_F(LeafActionTest, ACallbackAddingAnActionToItsNodeSeesItStartAndStepInTheSamePass) {
    Node* node = Node::create();
    scene->addChild(node);
    Node* seen = nullptr;
    // The second frame reaches 0.25 and ends the delay, so the callback adds an action while the
    // node's own actions are being stepped. No third frame follows: had the new move been left for
    // the next pass, x would still be 0.
    node->runAction(Sequence::create(DelayTime::create(0.25f), CallFuncN::create([&](Node* n) {
                                         seen = n;
                                         n->runAction(MoveBy::create(0, Vec2(7, 0)));
                                     }),
                                     nullptr));
    frames(2, 0.25f);
    EXPECT_EQ(seen, node);
    EXPECT_EQ(node->getPositionX(), 7);  // the zero-length move ran in the same pass
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(LeafActionTest, ReversesAndClonesUseTheConstructionArguments) {
    Node* node = Node::create();
    scene->addChild(node);
    node->setPosition(10, 10);
    MoveBy* move = MoveBy::create(1, Vec2(30, 0));
    // The reverse is built from the delta (30, 0), not from where the node stands, so it can be
    // made before the move has run. Five frames of 0.5 count the two seconds.
    node->runAction(Sequence::create(move, move->reverse(), nullptr));
    frames(5, 0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));

    // These actions hold only an end value, and their start is unknown until they run, so reverse
    // gives null.
    EXPECT_EQ(MoveTo::create(1, Vec2(1, 1))->reverse(), nullptr);
    EXPECT_EQ(RotateTo::create(1, 5)->reverse(), nullptr);
    EXPECT_EQ(FadeTo::create(1, 5)->reverse(), nullptr);
    // Reversing negates the flag: flip sets false and again sets true.
    auto* flip = FlipX::create(true)->reverse();
    auto* again = flip->reverse();
    ASSERT_NE(again, nullptr);
    Sprite* sprite = Sprite::create();
    scene->addChild(sprite);
    sprite->runAction(Sequence::create(flip, DelayTime::create(0.25f), again, nullptr));
    // This first frame counts no time, yet it runs the leading instant. The next frame of 0.25
    // completes the delay and sets the second flip.
    frames(1, 0.1f);
    EXPECT_FALSE(sprite->isFlippedX());
    frames(2, 0.25f);
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_EQ(ScaleBy::create(1, 2, 4, 8)->reverse()->getDuration(), 1);

    // The capture must exist before the refused calls. The expected texts differ in the blank
    // after the colon, so they have to be kept letter for letter.
    test::LogCapture logs;
    EXPECT_EQ(JumpBy::create(1, Vec2(), 1, -1), nullptr);
    EXPECT_EQ(JumpTo::create(1, Vec2(), 1, -1), nullptr);
    EXPECT_EQ(Blink::create(1, -1), nullptr);
    EXPECT_TRUE(logs.contains("JumpBy::initWithDuration error: Number of jumps must be >= 0"));
    EXPECT_TRUE(logs.contains("JumpTo::initWithDuration error:Number of jumps must be >= 0"));
    EXPECT_TRUE(logs.contains("Blink::initWithDuration error:blinks should be >= 0"));
}

TEST_F(LeafActionTest, AFadeReverseStartedAfterItsPartnerDiedStillWorks) {
    Node* node = Node::create();
    scene->addChild(node);
    node->setOpacity(40);
    FadeTo* back = nullptr;
    {
        FadeOut* out = FadeOut::create(0.5f);
        // Taken before out has started, when the opacity of 40 has not been recorded anywhere in
        // the pair.
        back = out->reverse();
        // This reference carries back through the frames below, in which nothing else here runs or
        // holds it; the release at the end matches it.
        back->retain();
        node->runAction(out);
        frames(3, 0.25f);  // out ran, was removed and its pool reference went
        EXPECT_EQ(node->getOpacity(), 0);
    }
    // Back to the opacity the partner found at its start.
    node->runAction(back);
    frames(3, 0.25f);
    EXPECT_EQ(node->getOpacity(), 40);
    back->release();
}

TEST_F(LeafActionTest, FlipsOnAPlainNodeAreLoggedAndChangeNothing) {
    test::LogCapture logs;
    Node* node = Node::create();
    scene->addChild(node);
    // A wrong target is reported but does not stall the sequence: both flips run and the action
    // count falls to 0.
    node->runAction(Sequence::create(FlipX::create(true), FlipY::create(true), nullptr));
    frames(2, 0.1f);
    EXPECT_TRUE(logs.contains("FlipX::update error: the target is not a Sprite"));
    EXPECT_TRUE(logs.contains("FlipY::update error: the target is not a Sprite"));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

// Converting a NaN or an out-of-range float to an integer is undefined in C++, so the fades and
// tints must bring the value into range before they cast it to a byte.
TEST_F(LeafActionTest, OvershootingAndNaNProgressDoNotReachUndefinedCasts) {
    Node* node = Node::create();
    scene->addChild(node);
    node->setOpacity(10);
    node->setColor(Color3B(1, 2, 3));
    // The order matters: the opacity is compared only after the loop, so 3 has to stay last. The
    // other three values just have to pass through both updates.
    for (float t : {NAN, 1e30f, -1e30f, 3.0f}) {
        // Reset before the start, because the fade takes its start value from the node and would
        // otherwise begin at the previous round's result.
        node->setOpacity(10);
        FadeTo* fade = FadeTo::create(1, 255);
        TintBy* tint = TintBy::create(1, 100, 100, 100);
        fade->startWithTarget(node);
        tint->startWithTarget(node);
        fade->update(t);
        tint->update(t);
    }
    // 10 + 245 * 3 = 745 -> low byte 233
    EXPECT_EQ(node->getOpacity(), 233);
}

}  // namespace
}  // namespace cairn
