// Playing armature movements: the phases and the events they report, chains,
// speed, jumps, the clock's dropped steps, and the key-frame search of the
// bone tweens (events passed once, easing, tracks built out of order).
#include "ArmatureNodeSupport.h"
#include "editor-support/studio/armature/Tween.h"

using namespace cairn;
using namespace cairn::armaturetest;
using studio::Armature;
using studio::ArmatureAnimation;
using studio::MovementEventType;

namespace {

// SetUp builds the armature "clip" afresh for each test. The listeners turn what the animation
// reports into strings in events, so a test compares a whole sequence at once, order and repeats
// included.
class ArmaturePlaybackTest : public ArmatureNodeTest {
protected:
    void SetUp() override {
        ArmatureNodeTest::SetUp();
        registerArmature("inner", {boneData("core", "", {spriteDisplay("red.png")})},
                         {movement("still", 1, false, {track("core", {{0, 0, 0}})})});
        // The scale is no argument of movement(), so this record is made first and changed before
        // it is registered.
        auto* slow = movement("slow", 11, true, {track("b", {{0, 0, 0}, {10, 10, 0}}), track("nest", {{0, 0, 0}})});
        slow->scale = 0.5f;
        // In "once" the bone's x tells the played frame: it rises by 1 a frame up to frame 10 and
        // by 2 a frame after it, so x 20 means frame 15. In "pair" two bones carry an event on the
        // same frame 0.
        registerArmature(
            "clip", {boneData("b", "", {spriteDisplay("red.png")}), boneData("nest", "", {armatureDisplay("inner")})},
            {movement("once", 21, false,
                      {track("b", {{0, 0, 0, "begin"}, {10, 10, 0, "mid"}, {20, 30, 0, "end"}}),
                       track("nest", {{0, 0, 0}})}),
             movement("loop", 11, true, {track("b", {{0, 0, 0}, {10, 10, 0}})}),
             movement("a", 3, false, {track("b", {{0, 0, 0}, {2, 2, 0}})}),
             movement("c", 3, false, {track("b", {{0, 0, 0}, {2, 2, 0}})}),
             movement("pair", 3, true, {track("b", {{0, 0, 0, "first"}}), track("nest", {{0, 0, 0, "second"}})}),
             slow});
        armature = Armature::create("clip");
        // A failed assert in SetUp keeps the test body from running, so the tests may use armature
        // and anim without checking them.
        ASSERT_NE(armature, nullptr);
        anim = armature->getAnimation();
    }

    void listenToMovements() {
        anim->setMovementEventCallFunc([this](Armature*, MovementEventType type, const std::string& id) {
            // The event type is used as an index, so the names must stand in the order of the
            // enum's values.
            static const char* names[] = {"START", "COMPLETE", "LOOP_COMPLETE"};
            events.push_back(std::string(names[type]) + " " + id);
        });
    }
    void listenToFrames() {
        anim->setFrameEventCallFunc([this](studio::Bone*, const std::string& name, int origin, int current) {
            // The text is the event, the frame of its key and the frame reached, so "mid 10@15" is
            // the key at 10 reported when playback had got to 15.
            events.push_back(name + " " + std::to_string(origin) + "@" + std::to_string(current));
        });
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) armature->update(kFrame);
    }
    // This reads the tween's own value, so it is current after an update without anything being
    // drawn.
    float boneX() const { return armature->getBone("b")->getTweenData()->x; }

    Armature* armature = nullptr;
    ArmatureAnimation* anim = nullptr;
    std::vector<std::string> events;
};

}  // namespace

TEST_F(ArmaturePlaybackTest, AMovementPlayedOnceStartsAtOnceAndCompletesAfterItsLength) {
    listenToMovements();
    anim->play("once", 0);
    EXPECT_EQ(events, (std::vector<std::string>{"START once"}));
    // A length of 21 has its last key at frame 20, so twenty steps finish it: nothing is reported
    // after nineteen, and the next one completes it.
    run(19);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(anim->getCurrentMovementID(), "once");
    run(1);
    EXPECT_EQ(events, (std::vector<std::string>{"START once", "COMPLETE once"}));
    // The name is cleared on completion, while the bone stays in its last pose at x 30.
    EXPECT_EQ(anim->getCurrentMovementID(), "");
    EXPECT_FLOAT_EQ(boneX(), 30);
}

TEST_F(ArmaturePlaybackTest, ATransitionDelaysTheStartUntilItEnds) {
    listenToMovements();
    anim->play("once", 5);
    run(4);
    EXPECT_TRUE(events.empty());
    // A transition of 5 takes five steps, and START comes with the last of them.
    run(1);
    EXPECT_EQ(events, (std::vector<std::string>{"START once"}));
}

TEST_F(ArmaturePlaybackTest, ALoopingMovementReportsEachWrapAndNeverCompletes) {
    listenToMovements();
    anim->play("loop");
    // Three turns of 11 frames fit into 35 steps and a fourth does not.
    run(35);
    EXPECT_EQ(events, (std::vector<std::string>{"START loop", "LOOP_COMPLETE loop", "LOOP_COMPLETE loop",
                                                "LOOP_COMPLETE loop"}));
}

TEST_F(ArmaturePlaybackTest, ChainsPlayEachEntryOnceOrLoopThroughTheList) {
    struct Case {
        bool loop;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {false, {"START a", "COMPLETE a", "START c", "COMPLETE c"}},
        {true, {"START a", "COMPLETE a", "START c", "COMPLETE c", "START a", "COMPLETE a", "START c"}},
    };
    for (const Case& c : cases) {
        events.clear();
        listenToMovements();
        anim->playWithNames({"a", "c"}, -1, c.loop);
        // An entry of length 3 takes two steps. The looping chain has thus completed three entries
        // after six steps, and the seventh falls within the fourth.
        run(7);
        EXPECT_EQ(events, c.expected) << c.loop;
        // A looping chain would otherwise still be running when the next case begins.
        anim->stop();
    }
}

TEST_F(ArmaturePlaybackTest, BadIndexesAndEmptyChainsAreLoggedAndChangeNothing) {
    listenToMovements();
    anim->play("loop");
    run(3);
    const float x = boneX();
    {
        test::LogCapture log;
        anim->playWithIndex(99);
        anim->playWithIndex(-1);
        // One bad index refuses the whole list, although 0 is valid, and gives one line for the
        // list.
        anim->playWithIndexes({0, 99});
        EXPECT_EQ(log.lines().size(), 3u);
    }
    anim->playWithNames({}, -1, true);
    EXPECT_EQ(anim->getCurrentMovementID(), "loop");
    EXPECT_FLOAT_EQ(boneX(), x);
    // The movement must still be running, not just hold its pose. Frame 4 is well before the wrap,
    // so x can only grow.
    run(1);
    EXPECT_GT(boneX(), x);
}

TEST_F(ArmaturePlaybackTest, AStepLongerThanASecondIsDropped) {
    anim->play("once", 0);
    // Starting from the middle tells a dropped step apart from one that restarts the movement or
    // runs it to its end.
    run(5);
    const float x = boneX();
    const int frame = anim->getCurrentFrameIndex();
    armature->update(1.5f);
    EXPECT_FLOAT_EQ(boneX(), x);
    EXPECT_EQ(anim->getCurrentFrameIndex(), frame);
}

TEST_F(ArmaturePlaybackTest, KeyFramesPassedInOneStepAreEachReportedOnce) {
    listenToFrames();
    anim->play("once", 0);
    EXPECT_EQ(events, (std::vector<std::string>{"begin 0@0"}));
    // The half frame keeps rounding from landing just short of a key. Position uses the fraction,
    // x = 10 + 20 * 5.5 / 10 = 21, while the event reports the whole frame 15.
    armature->update(15.5f * kFrame);
    EXPECT_EQ(events, (std::vector<std::string>{"begin 0@0", "mid 10@15"}));
    EXPECT_NEAR(boneX(), 21, 1e-3);

    events.clear();
    anim->play("once", 0);
    // Playing again reports "begin" at once, so the list is cleared a second time to leave the
    // events of the long step alone.
    events.clear();
    armature->update(20.5f * kFrame);
    EXPECT_EQ(events, (std::vector<std::string>{"mid 10@20", "end 20@20"}));
}

TEST_F(ArmaturePlaybackTest, AFrameListenerThatPlaysGetsNoEventsFromThatPlay) {
    bool replayed = false;
    anim->setFrameEventCallFunc([&](studio::Bone*, const std::string& name, int, int) {
        events.push_back(name);
        // The flag lets the listener restart once; without it every pass over "mid" would start
        // the movement anew.
        if (name == "mid" && !replayed) {
            replayed = true;
            anim->play("once", 0);
        }
    });
    anim->play("once", 0);
    // Ten steps reach "mid" and restart the movement. Its "begin" at frame 0 must not be reported
    // from inside the listener, and the two steps left do not reach "mid" again.
    run(12);
    EXPECT_TRUE(replayed);
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "mid"}));
}

TEST_F(ArmaturePlaybackTest, TheJumpItselfReportsNoFrameEvents) {
    listenToFrames();
    anim->play("once", 0);
    events.clear();
    // The jump passes the key at 10 without reporting "mid", yet the pose follows at once: x = 10
    // + 20 * 0.5 = 20.
    anim->gotoAndPlay(15);
    EXPECT_TRUE(events.empty());
    EXPECT_FLOAT_EQ(boneX(), 20);
    // Frame 99 is beyond the movement, so the call is refused as a whole and does not even pause.
    anim->gotoAndPause(99);
    EXPECT_TRUE(anim->isPlaying());
}

TEST_F(ArmaturePlaybackTest, SpeedScaleMultipliesTheMovementScaleIntoTweensAndChildArmatures) {
    anim->play("slow");
    // The speed is changed after play, so it has to reach tweens and child armatures that are
    // already running: 0.5 * 2 = 1.
    anim->setSpeedScale(2);
    EXPECT_FLOAT_EQ(armature->getBone("b")->getTween()->getProcessScale(), 1);
    auto* inner = armature->getBone("nest")->getChildArmature();
    ASSERT_NE(inner, nullptr);
    EXPECT_FLOAT_EQ(inner->getAnimation()->getSpeedScale(), 1);
}

TEST_F(ArmaturePlaybackTest, CustomEasingWithoutItsEightParametersIsLinear) {
    struct Case {
        std::vector<float> params;
        bool linear;
    };
    // Four parameters are as useless as none, because the curve needs eight. The full set rises
    // early, so halfway it lies well above the linear value of 5.
    const Case cases[] = {{{}, true}, {{0, 0, 0, 0.9f}, true}, {{0, 0, 0, 0.9f, 0, 0.9f, 0, 1}, false}};
    for (const Case& c : cases) {
        studio::FrameData* first =
            armature->getAnimation()->getAnimationData()->getMovement("loop")->getMovementBoneData("b")->getFrameData(
                0);
        first->tweenEasing = -1;
        // The frame record owns its array, so the old one is freed with delete[] and the new one
        // comes from new[]. The count is set along with it, as it tells the tween how much may be
        // read.
        delete[] first->easingParams;
        first->easingParams = nullptr;
        first->easingParamCount = static_cast<int>(c.params.size());
        if (!c.params.empty()) {
            first->easingParams = new float[c.params.size()];
            std::copy(c.params.begin(), c.params.end(), first->easingParams);
        }
        anim->play("loop", 0);
        // Five steps are halfway between the keys at 0 and 10, where easing shows clearly.
        run(5);
        if (c.linear)
            EXPECT_FLOAT_EQ(boneX(), 5) << c.params.size();
        else
            EXPECT_GT(boneX(), 6) << c.params.size();
    }
}

TEST_F(ArmaturePlaybackTest, ATrackBuiltOutOfOrderStillEndsEachStep) {
    // The keys are listed as 10, 0, 5. A search that expects rising frames could run round this
    // track without finding a matching pair.
    studio::MovementData* m = movement("shuffled", 11, true, {track("b", {{10, 10, 0}, {0, 0, 0}, {5, 5, 0}})});
    anim->getAnimationData()->addMovement(m);
    anim->play("shuffled", 0);
    // The steps are 0, 1, 2 and 3 frames long in turn, 43 frames in all, so the search meets
    // standstill, skipped frames and several wraps.
    for (int i = 0; i < 30; ++i) armature->update(kFrame * static_cast<float>(i % 4));
    EXPECT_TRUE(anim->isPlaying());
}

TEST_F(ArmaturePlaybackTest, AQueuedFrameEventOutlivesItsBoneBeingRemoved) {
    std::vector<std::string> names;
    anim->setFrameEventCallFunc([&](studio::Bone* bone, const std::string& name, int, int) {
        names.push_back(name + " " + bone->getName());
        // Both events are already queued when this removes the bone of the second one. The queue
        // must keep that bone alive, since the listener still asks for its name.
        if (name == "first") armature->removeBone(armature->getBone("nest"), false);
    });
    anim->play("pair", 0);
    EXPECT_EQ(names, (std::vector<std::string>{"first b", "second nest"}));
    EXPECT_EQ(armature->getBone("nest"), nullptr);
    armature->retain();
    // Clearing the pool lets the removed bone really go; while the pool held it, a tween left on
    // the animation's list could be stepped unnoticed.
    PoolManager::getInstance()->getCurrentPool()->clear();
    // The removed bone's tween is no longer stepped.
    run(5);
    armature->release();
}
