// The animations of old UI files as GUIReader hands them to ActionManagerEx:
// times, poses between frames with their easing, playback and its end check,
// the loop flag of both forms, the version offset, and the frames' actions.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <limits>
#include <string>

#include "StudioTestSupport.h"
#include "TestSupport.h"
#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/JsonDocument.h"
#include "core/Scheduler.h"
#include "director/Director.h"
#include "editor-support/studio/ActionFrame.h"
#include "editor-support/studio/ActionManagerEx.h"
#include "editor-support/studio/loaders/GUIReader.h"
#include "files/FileUtils.h"
#include "ui/Helper.h"
#include "ui/Widget.h"

using namespace cairn;
using studio::ActionManagerEx;

namespace {

// Loads one UI file for each test. Loading also registers the file's animations with
// ActionManagerEx, where the tests look them up by file and action name.
class UIActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        studiotest::resetLoaderRegistry();
        _paths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(test::fixturePath(""), true);
        root = studio::GUIReader::getInstance()->widgetFromJsonFile("studio_scene/ui_actions.json");
        ASSERT_NE(root, nullptr);
        // Held for the whole test and balanced by the release in TearDown.
        root->retain();
        // Searched by action tag, which is separate from the ordinary node tag. The widget belongs
        // to root's tree and is not retained on its own.
        mover = ui::Helper::seekActionWidgetByActionTag(root, 11);
        ASSERT_NE(mover, nullptr);
    }
    void TearDown() override {
        // The manager goes first, while the widgets its actions move still exist.
        ActionManagerEx::destroyInstance();
        // Null when loading failed in SetUp, since TearDown runs after a failed assertion there as
        // well.
        if (root) root->release();
        FileUtils::getInstance()->setSearchPaths(_paths);
    }
    static studio::ActionObject* action(const char* name) {
        // The folder is deliberately made up: lookup goes by the bare file name, so this finds the
        // same action as "ui_actions.json".
        return ActionManagerEx::getInstance()->getActionByName("any/folder/ui_actions.json", name);
    }
    // Advances the scheduler by hand without waiting on a clock: 30 frames of 0.05 s are 1.5 s of
    // animation.
    static void tick(int frames, float dt = 0.05f) {
        for (int i = 0; i < frames; ++i) Director::getInstance()->getScheduler()->update(dt);
    }
    ui::Widget* root = nullptr;
    ui::Widget* mover = nullptr;

private:
    std::vector<std::string> _paths;
};

TEST_F(UIActionsTest, PosesBetweenFramesFollowTheLaterFramesEasing) {
    studio::ActionObject* move = action("move");
    ASSERT_NE(move, nullptr);
    EXPECT_FLOAT_EQ(move->getTotalTime(), 1.0f);
    // Sine-in easing at half time: 1 - cos(pi/4), about 0.293. The "sine" pose therefore lies near
    // (29.3, 14.6) with a rotation of about 47.6.
    const float sineHalf = 1.0f - std::cos(0.5f * float(M_PI) / 2);
    struct Case {
        const char* name;
        float time, x, y, rotation;
    };
    // Without easing, halfway from (0, 0) at 30 degrees to (100, 50) at 90 degrees is (50, 25) at
    // 60. The last case follows the end pose with time 0, so setting a time must also work
    // backwards.
    const Case cases[] = {
        {"move", 0.5f, 50, 25, 60},
        {"sine", 0.5f, 100 * sineHalf, 50 * sineHalf, 30 + 60 * sineHalf},
        {"move", 1.0f, 100, 50, 90},
        {"move", 0.0f, 0, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.time));
        action(c.name)->updateToFrameByTime(c.time);
        EXPECT_NEAR(mover->getPositionX(), c.x, 1e-3);
        EXPECT_NEAR(mover->getPositionY(), c.y, 1e-3);
        EXPECT_NEAR(mover->getRotation(), c.rotation, 1e-3);
        EXPECT_FLOAT_EQ(action(c.name)->getCurrentTime(), c.time);
    }
}

TEST_F(UIActionsTest, PlayingEndsOnceOrLoopsWithItsCallbackEachPass) {
    // The root is in no running scene, so it is entered by hand; onExit at the end of the test is
    // the counterpart.
    root->onEnter();
    int moveDone = 0, fadePasses = 0;
    auto* manager = ActionManagerEx::getInstance();
    studio::ActionObject* move =
        manager->playActionByName("ui_actions.json", "move", CallFunc::create([&] { ++moveDone; }));
    studio::ActionObject* fade =
        manager->playActionByName("ui_actions.json", "fade", CallFunc::create([&] { ++fadePasses; }));
    ASSERT_NE(move, nullptr);
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(move->isPlaying());
    tick(30);  // 1.5 s: the move ends, the 0.2 s fade passes several times
    EXPECT_EQ(moveDone, 1);
    EXPECT_FALSE(move->isPlaying());
    EXPECT_NEAR(mover->getPositionX(), 100, 1e-3);
    // At 0.2 s a pass, 1.5 s has room for seven passes. The lower bound leaves slack for the ticks
    // spent on noticing an end and restarting.
    EXPECT_GE(fadePasses, 4);
    EXPECT_TRUE(fade->isPlaying());
    manager->stopActionByName("ui_actions.json", "fade");
    EXPECT_FALSE(fade->isPlaying());
    // Ten more ticks, 0.5 s, would cover at least one more pass, so an unchanged count shows that
    // stopping ended the loop along with its callback.
    const int passes = fadePasses;
    tick(10);
    EXPECT_EQ(fadePasses, passes);
    fade->play();
    fade->pause();
    EXPECT_FALSE(fade->isPlaying());
    // An unknown action and an unknown file both give null, so callers have to check the result.
    EXPECT_EQ(manager->playActionByName("ui_actions.json", "absent"), nullptr);
    EXPECT_EQ(manager->getActionByName("other.json", "move"), nullptr);
    root->onExit();
}

// The two forms read the flag differently. A JSON number 1 does not loop, whereas in the compact
// file "loopone" loops and "looptrue" does not.
TEST_F(UIActionsTest, TheLoopFlagOfEachForm) {
    EXPECT_FALSE(action("numberloop")->getLoop());  // the JSON number 1
    EXPECT_TRUE(action("fade")->getLoop());
    ui::Widget* compactRoot = studio::GUIReader::getInstance()->widgetFromBinaryFile("studio_scene/ui_actions.compact");
    ASSERT_NE(compactRoot, nullptr);
    auto* manager = ActionManagerEx::getInstance();
    studio::ActionObject* one = manager->getActionByName("ui_actions.compact", "loopone");
    studio::ActionObject* word = manager->getActionByName("ui_actions.compact", "looptrue");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(word, nullptr);
    EXPECT_TRUE(one->getLoop());
    EXPECT_FALSE(word->getLoop());
    EXPECT_NEAR(one->getTotalTime(), 0.4f, 1e-6);
    // Half of the 0.4 s total, so the pose checked below lies midway between frames.
    one->updateToFrameByTime(0.2f);
    // Searched from the compact file's own root: tag 11 exists in both trees, and mover belongs to
    // the JSON one.
    ui::Widget* target = ui::Helper::seekActionWidgetByActionTag(compactRoot, 11);
    EXPECT_NEAR(target->getPositionX(), 4, 1e-3);
    EXPECT_NEAR(target->getPositionY(), 3, 1e-3);
}

TEST_F(UIActionsTest, FilesBefore1600OffsetMovesByTheParentsAnchor) {
    const std::string text = test::readFile(test::fixturePath("studio_scene/ui_actions.json"));
    cairn::JsonDocument doc;
    doc.Parse<0>(text.c_str());
    const Vec2 anchor = root->getAnchorPointInPoints();
    // With a zero anchor both versions would give the same position and the comparison would prove
    // nothing.
    ASSERT_GT(anchor.x, 0);
    for (int version : {1500, 1600}) {
        SCOPED_TRACE(version);
        // Loading again under the same file name replaces the earlier actions, so the lookup below
        // finds those built for this version.
        ActionManagerEx::getInstance()->loadActionsFromJson("ui_actions.json", doc["animation"], root, version);
        EXPECT_EQ(ActionManagerEx::getInstance()->getStudioVersionNumber(), version);
        action("move")->updateToFrameByTime(1.0f);
        // The boundary is strict: 1500 ends at (100, 50) plus the parent's anchor, 1600 at exactly
        // (100, 50).
        const Vec2 offset = version < 1600 ? anchor : Vec2();
        EXPECT_NEAR(mover->getPositionX(), 100 + offset.x, 1e-3);
        EXPECT_NEAR(mover->getPositionY(), 50 + offset.y, 1e-3);
    }
}

// ---- frames --------------------------------------------------------------------

float progressAtHalf(studio::ActionFrame& frame) {
    auto* node = Node::create();
    node->setPosition(0, 0);
    ActionInterval* a = frame.getAction(1.0f);
    a->startWithTarget(node);
    a->update(0.5f);
    return node->getPositionX() / 100.0f;
}

TEST(UIActionFrameTest, EasingTypesAndTheirFallbacks) {
    struct Case {
        int type;
        std::vector<float> params;
        float atHalf;
    };
    const float sineIn = 1.0f - std::cos(0.5f * float(M_PI) / 2);
    // Type 0 is linear and 1 is sine-in. The types 31 and -2 match no easing and fall back to
    // linear, while -1 is the Bezier ease, which takes its values from the parameters.
    const Case cases[] = {
        {0, {}, 0.5f},  {1, {}, sineIn}, {31, {}, 0.5f}, {-2, {}, 0.5f},
        // A Bezier ease short of its four values moves linearly.
        {-1, {0.1f}, 0.5f},
        {-1, {0, 0, 1, 1}, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        studio::ActionMoveFrame frame;
        frame.setPosition(Vec2(100, 0));
        frame.setEasingType(c.type);
        frame.setEasingParameter(c.params);
        EXPECT_NEAR(progressAtHalf(frame), c.atHalf, 1e-4);
    }
    studio::ActionMoveFrame elastic;
    elastic.setEasingType(22);
    elastic.setEasingParameter({5, 5});
    auto* ease = dynamic_cast<EaseElasticIn*>(elastic.getAction(1.0f));
    ASSERT_NE(ease, nullptr);
    // The parameters say 5, yet the period is 0.3: the elastic easing does not take it from the
    // frame.
    EXPECT_FLOAT_EQ(ease->getPeriod(), 0.3f);
}

TEST(UIActionFrameTest, FrameKindsAndTheirActions) {
    studio::ActionFadeFrame fade;
    EXPECT_EQ(fade.getOpacity(), 255);
    fade.setOpacity(128);
    EXPECT_NE(dynamic_cast<FadeTo*>(fade.getAction(1)), nullptr);
    // Every int comes back as given (a float held it before, and the
    // largest did not convert back).
    for (int opacity : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 16777217}) {
        // 16777217 is 2^24 + 1, the smallest positive int that a float cannot represent; it would
        // come back as 16777216.
        fade.setOpacity(opacity);
        EXPECT_EQ(fade.getOpacity(), opacity);
    }

    studio::ActionRotationFrame from, to;
    from.setRotation(30);
    to.setRotation(90);
    auto* node = Node::create();
    // Given the frame before it, a rotation frame yields a relative action of 90 - 30 = 60
    // degrees. The node starts at 0 and so ends at 60, not at 90.
    ActionInterval* by = to.getAction(1, &from);
    ASSERT_NE(dynamic_cast<RotateBy*>(by), nullptr);
    by->startWithTarget(node);
    by->update(1);
    EXPECT_NEAR(node->getRotation(), 60, 1e-4);
    // With no earlier frame there is nothing to subtract, so the action turns to the absolute
    // angle instead.
    EXPECT_NE(dynamic_cast<RotateTo*>(to.getAction(1, nullptr)), nullptr);

    studio::ActionFrame plain;
    test::LogCapture log;
    // The base frame has no animation of its own: it logs a message and returns null, so a caller
    // has to check before using the action.
    EXPECT_EQ(plain.getAction(1), nullptr);
    EXPECT_TRUE(log.contains("Need a definition of <getAction> for ActionFrame"));
}

}  // namespace
