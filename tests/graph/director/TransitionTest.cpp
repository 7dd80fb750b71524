// Scene transitions through the Director: the hand-over's entry and exit
// calls, transitions cut short by another scene or another transition, the
// ones that cannot animate, and the grid sizes the tile and page-turn
// transitions take from the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "SceneGraphTestSupport.h"
#include "scene2d/ActionManager.h"
#include "director/Director.h"
#include "scene2d/EventDispatcher.h"
#include "director/TransitionPageTurn.h"
#include "director/TransitionProgress.h"
#include "director/TransitionScene.h"
#include "director/TransitionTiles.h"

namespace cairn {
namespace sgtest {
namespace {

// Each test steps the Director by hand, one mainLoop per frame, and then compares the node events
// that the scenes left in the shared event log. start() empties that log, so eventsOf() reports
// what happened since the latest start().
class TransitionTest : public SceneGraphTest {
protected:
    void SetUp() override {
        SceneGraphTest::SetUp();
        useView(480, 320);
        useScriptEngine();
    }
    // A scene whose node events go to the event log under `name`.
    Scene* scene(const std::string& name) {
        Scene* s = Scene::create();
        // eventsOf() filters the log on this name, so the scenes compared within one test need
        // different names.
        s->setName(name);
        return s;
    }
    // Works for the first scene as well as for later ones, which lets the tests call it once per
    // loop round. The frame of zero seconds carries out the switch without advancing any
    // animation. Clearing the log afterwards drops the entry of `s`, which is why the lists
    // expected for "A" begin with its exit.
    void start(Scene* s) {
        if (director->getRunningScene())
            director->replaceScene(s);
        else
            director->runWithScene(s);
        director->mainLoop(0);
        eventLog().clear();
    }
    // Frames of `dt` until `s` is the running scene, at most `limit`.
    bool runUntilRunning(Scene* s, float dt = 0.25f, int limit = 40) {
        // The limit keeps a transition that never ends from hanging the test. The defaults allow
        // 40 x 0.25 = 10 seconds, well beyond the one second that the transitions here last at
        // most.
        for (int i = 0; i < limit; ++i) {
            director->mainLoop(dt);
            if (director->getRunningScene() == s) return true;
        }
        return false;
    }
    std::vector<std::string> eventsOf(const std::string& name) {
        std::vector<std::string> out;
        // The space after the name is part of the match, so "A" does not pick up lines of a scene
        // called "AB". The line "A exit" comes back as "exit".
        for (const std::string& line : eventLog())
            if (line.compare(0, name.size() + 1, name + " ") == 0) out.push_back(line.substr(name.size() + 1));
        return out;
    }
    // Transitions switch the whole dispatcher off while they run, so this must be true again
    // however one ends.
    bool inputOn() { return director->getEventDispatcher()->isEnabled(); }
};

using Lines = std::vector<std::string>;

TEST_F(TransitionTest, EveryKindHandsOverWithEachSceneEventOnce) {
    using Maker = TransitionScene* (*)(float, Scene*);
    // The lambdas capture nothing and so convert to plain function pointers. Each spells out its
    // return type because a function returning a derived pointer does not convert to one returning
    // TransitionScene*.
    const std::vector<std::pair<const char*, Maker>> kinds = {
        {"RotoZoom", [](float t, Scene* s) -> TransitionScene* { return TransitionRotoZoom::create(t, s); }},
        {"JumpZoom", [](float t, Scene* s) -> TransitionScene* { return TransitionJumpZoom::create(t, s); }},
        {"MoveInT", [](float t, Scene* s) -> TransitionScene* { return TransitionMoveInT::create(t, s); }},
        {"SlideInB", [](float t, Scene* s) -> TransitionScene* { return TransitionSlideInB::create(t, s); }},
        {"ShrinkGrow", [](float t, Scene* s) -> TransitionScene* { return TransitionShrinkGrow::create(t, s); }},
        {"FlipY", [](float t, Scene* s) -> TransitionScene* { return TransitionFlipY::create(t, s); }},
        {"ZoomFlipAngular",
         [](float t, Scene* s) -> TransitionScene* { return TransitionZoomFlipAngular::create(t, s); }},
        {"Fade", [](float t, Scene* s) -> TransitionScene* { return TransitionFade::create(t, s); }},
        {"CrossFade", [](float t, Scene* s) -> TransitionScene* { return TransitionCrossFade::create(t, s); }},
        {"PageTurnBack", [](float t, Scene* s) -> TransitionScene* { return TransitionPageTurn::create(t, s, true); }},
        {"ProgressVertical",
         [](float t, Scene* s) -> TransitionScene* { return TransitionProgressVertical::create(t, s); }},
        {"TurnOffTiles", [](float t, Scene* s) -> TransitionScene* { return TransitionTurnOffTiles::create(t, s); }},
        {"SplitRows", [](float t, Scene* s) -> TransitionScene* { return TransitionSplitRows::create(t, s); }},
        {"FadeDown", [](float t, Scene* s) -> TransitionScene* { return TransitionFadeDown::create(t, s); }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.first);
        Scene* a = scene("A");
        a->retain();  // to see it after the transition let it go
        // From the second round on this replaces the B of the round before. Its exit events are
        // logged before start() clears the log, so they do not leak into this round.
        start(a);
        Scene* b = scene("B");
        TransitionScene* t = kind.second(1, b);
        ASSERT_NE(t, nullptr);
        director->replaceScene(t);
        // Installs the transition at time 0. Input has to be off from this very frame, not only
        // once the animation has moved.
        director->mainLoop(0);
        EXPECT_FALSE(inputOn());
        EXPECT_TRUE(runUntilRunning(b));
        // A was replaced, not covered by a push, so cleanup follows its exit.
        EXPECT_EQ(eventsOf("A"), (Lines{"exitTransitionStart", "exit", "cleanup"}));
        // B is entered once, by the transition. Becoming the running scene itself at the end must
        // not enter it a second time.
        EXPECT_EQ(eventsOf("B"), (Lines{"enter", "enterTransitionFinish"}));
        EXPECT_TRUE(inputOn());
        // Back at rest: whatever the animation did to the scenes is undone.
        EXPECT_TRUE(b->isVisible());
        // Kinds that move or scale the scenes would leave an offset or a wrong size here if their
        // finish did not reset them.
        EXPECT_EQ(b->getPosition(), Vec2::ZERO);
        EXPECT_FLOAT_EQ(b->getScale(), 1.0f);
        EXPECT_TRUE(a->isVisible());
        a->release();
    }
}

TEST_F(TransitionTest, ThePushedOutSceneIsExitedButNotCleanedUp) {
    Scene* a = scene("A");
    start(a);
    Scene* b = scene("B");
    director->pushScene(TransitionSlideInL::create(0.5f, b));
    EXPECT_TRUE(runUntilRunning(b));
    // A stays on the scene stack below B and will be shown again, so it must keep its actions and
    // callbacks: no cleanup, unlike after replaceScene.
    EXPECT_EQ(eventsOf("A"), (Lines{"exitTransitionStart", "exit"}));
    director->popScene();
    director->mainLoop(0);
    EXPECT_EQ(director->getRunningScene(), a);
    // The log has not been cleared since start(), so this is B's whole life. The pop takes B off
    // the stack for good, hence the cleanup.
    EXPECT_EQ(eventsOf("B"), (Lines{"enter", "enterTransitionFinish", "exitTransitionStart", "exit", "cleanup"}));
}

TEST_F(TransitionTest, AReplacedTransitionStopsWhatItStartedAndExitsItsInScene) {
    // The in-scene outlives the transition here, with the transition's
    // Finish still queued in its actions: it must never fire.
    using Maker = TransitionScene* (*)(Scene*);
    const Maker makers[] = {
        [](Scene* s) -> TransitionScene* { return TransitionMoveInL::create(1, s); },
        [](Scene* s) -> TransitionScene* { return TransitionFlipX::create(1, s); },
        [](Scene* s) -> TransitionScene* { return TransitionJumpZoom::create(1, s); },
        [](Scene* s) -> TransitionScene* { return TransitionPageTurn::create(1, s, false); },
        [](Scene* s) -> TransitionScene* { return TransitionSplitCols::create(1, s); },
    };
    for (Maker make : makers) {
        Scene* a = scene("A");
        start(a);
        Scene* b = scene("B");
        // Keeps B alive after the transition and the Director have let go of it, so that its state
        // can still be read below.
        b->retain();
        director->replaceScene(make(b));
        director->mainLoop(0);
        // A quarter of the one-second animation has now passed, so the transition is cut off while
        // its actions are in progress.
        director->mainLoop(0.25f);
        Scene* c = scene("C");
        director->replaceScene(c);
        director->mainLoop(0.25f);
        ASSERT_EQ(director->getRunningScene(), c);
        // Releases what the autorelease pool still holds before the remaining frames run.
        PoolManager::getInstance()->getCurrentPool()->clear();
        // Eight frames add 2 seconds, longer than the whole transition, so a Finish left in B's
        // actions would have had time to fire.
        for (int i = 0; i < 8; ++i) director->mainLoop(0.25f);
        EXPECT_EQ(director->getRunningScene(), c);
        EXPECT_TRUE(inputOn());
        EXPECT_FALSE(b->isRunning());
        EXPECT_EQ(b->getNumberOfRunningActions(), 0);
        // The missing enterTransitionFinish is the point: B was never fully shown, yet its enter
        // is still matched by an exit and a cleanup.
        EXPECT_EQ(eventsOf("B"), (Lines{"enter", "exitTransitionStart", "exit", "cleanup"}));
        EXPECT_EQ(eventsOf("C"), (Lines{"enter", "enterTransitionFinish"}));
        b->release();
        eventLog().clear();
    }
}

TEST_F(TransitionTest, ASecondTransitionFinishesTheFirstAndStartsFromItsInScene) {
    Scene* a = scene("A");
    start(a);
    Scene* b = scene("B");
    director->replaceScene(TransitionFade::create(1, b));
    director->mainLoop(0);
    director->mainLoop(0.25f);
    Scene* c = scene("C");
    TransitionScene* second = TransitionSlideInR::create(1, c);
    ASSERT_NE(second, nullptr);
    // The first fade is only a quarter done here, and its in-scene B becomes the scene that the
    // second transition leaves.
    director->replaceScene(second);
    director->mainLoop(0);
    EXPECT_EQ(director->getRunningScene(), second);
    EXPECT_FALSE(inputOn());
    EXPECT_TRUE(runUntilRunning(c));
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(eventsOf("A"), (Lines{"exitTransitionStart", "exit"}));
    // Unlike a B cut off by a plain scene, this one does get enterTransitionFinish, and before its
    // exitTransitionStart: the first transition is completed before the second takes B out.
    EXPECT_EQ(eventsOf("B"), (Lines{"enter", "enterTransitionFinish", "exitTransitionStart", "exit", "cleanup"}));
    EXPECT_EQ(eventsOf("C"), (Lines{"enter", "enterTransitionFinish"}));
}

TEST_F(TransitionTest, TransitionsWithNothingToAnimateEndAtOnce) {
    // A window wider than any texture can be: no snapshot can be made.
    useView(20000, 100);
    using Maker = TransitionScene* (*)(Scene*);
    const Maker makers[] = {
        [](Scene* s) -> TransitionScene* { return TransitionCrossFade::create(1, s); },
        [](Scene* s) -> TransitionScene* { return TransitionProgressRadialCCW::create(1, s); },
        [](Scene* s) -> TransitionScene* { return TransitionProgressInOut::create(1, s); },
    };
    for (Maker make : makers) {
        start(scene("A"));
        Scene* b = scene("B");
        // A new capture in each round, so that a message from an earlier kind cannot satisfy the
        // check.
        test::LogCapture logs;
        director->replaceScene(make(b));
        director->mainLoop(0);
        EXPECT_TRUE(logs.contains("no snapshot"));
        // These frames last zero seconds, so a one-second animation could never get to its end.
        // Reaching B within three of them proves that none was started.
        EXPECT_TRUE(runUntilRunning(b, 0.0f, 3));
        EXPECT_TRUE(inputOn());
        EXPECT_TRUE(b->isVisible());
    }
    // The bare progress transition makes no progress node.
    useView(480, 320);
    start(scene("A"));
    Scene* b = scene("B");
    director->replaceScene(TransitionProgress::create(1, b));
    director->mainLoop(0);
    EXPECT_EQ(director->getRunningScene()->getChildByTag(kTransitionProgressTag), nullptr);
    EXPECT_TRUE(runUntilRunning(b, 0.0f, 3));
    EXPECT_TRUE(inputOn());
}

TEST_F(TransitionTest, ScenesThatCannotBeShownAreRefused) {
    Scene* a = scene("A");
    start(a);
    // The four refusals below have two causes: the first two calls pass no scene at all, the last
    // two pass the scene that is already running. Each cause has its own message.
    test::LogCapture logs;
    EXPECT_EQ(TransitionFade::create(1, nullptr), nullptr);
    EXPECT_EQ(TransitionFlipX::create(1, nullptr, 0), nullptr);
    EXPECT_EQ(TransitionPageTurn::create(1, a, false), nullptr);
    EXPECT_EQ(TransitionProgressInOut::create(1, a), nullptr);
    EXPECT_TRUE(logs.contains("no scene to show"));
    EXPECT_TRUE(logs.contains("already on stage"));
    // Nothing was entered or exited on the way.
    EXPECT_TRUE(eventLog().empty());
    EXPECT_TRUE(a->isRunning());
}

TEST_F(TransitionTest, WithNothingRunningTheOutSceneIsAnEmptyEnteredOne) {
    Scene* b = scene("B");
    // There is no start() before this, so the transition is created while the Director has no
    // running scene to leave.
    TransitionScene* t = TransitionMoveInR::create(0.5f, b);
    ASSERT_NE(t, nullptr);
    director->runWithScene(t);
    EXPECT_TRUE(runUntilRunning(b));
    EXPECT_EQ(eventsOf("B"), (Lines{"enter", "enterTransitionFinish"}));
}

TEST_F(TransitionTest, GridSizesFollowTheWindowsAspect) {
    struct Case {
        Size window, tiles, page;
    };
    // The tile grid is 12 high and 12 x width / height wide, cut to a whole number: 1136 x 640
    // gives 21.3, so 21, and 640 x 1136 gives 6.76, so 6. The page grid depends on the orientation
    // alone in these cases, and a square window counts as portrait.
    const Case cases[] = {
        {Size(1136, 640), Size(21, 12), Size(16, 12)},
        {Size(640, 1136), Size(6, 12), Size(12, 16)},
        {Size(480, 480), Size(12, 12), Size(12, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.window.width) + " x " + std::to_string(c.window.height));
        // Both sizes are computed from the window size passed in, so no view has to be set up for
        // each case.
        const Size tiles = tileTransitionGridSize(c.window);
        EXPECT_EQ(tiles.width, c.tiles.width);
        EXPECT_EQ(tiles.height, c.tiles.height);
        const Size page = TransitionPageTurn::gridSizeForWindow(c.window);
        EXPECT_EQ(page.width, c.page.width);
        EXPECT_EQ(page.height, c.page.height);
    }
}

}  // namespace
}  // namespace sgtest
}  // namespace cairn
