// Transitions on a real GL context, from a red scene A to a blue scene B
// (64 x 64 points and pixels): frames at chosen times of the animation
// against the pixels they must show.
#include <gtest/gtest.h>

#include <functional>

#include "LayerTestSupport.h"
#include "scene2d/Layer.h"
#include "director/TransitionProgress.h"
#include "director/TransitionScene.h"
#include "director/TransitionTiles.h"

namespace cairn {
namespace layertest {
namespace {

const Color4B kRed(255, 0, 0, 255);
const Color4B kBlue(0, 0, 255, 255);

class TransitionPictureTest : public PixelSceneTest {
protected:
    // A scene filled with `color`; `wide` paints three windows' width, from
    // one window left of the scene, so a scene moved sideways still fills
    // the window and only the drawing order decides what shows.
    Scene* filled(const Color4B& color, bool wide = false) {
        Scene* scene = Scene::create();
        const Size s = director->getWinSize();
        LayerColor* layer = wide ? LayerColor::create(color, 3 * s.width, s.height) : LayerColor::create(color);
        if (wide) layer->setPosition(-s.width, 0);
        scene->addChild(layer);
        return scene;
    }
    // Starts A, installs the transition to B and lets its actions take their
    // first step (at time 0). Returns the first frame.
    test::Pixels install(const std::function<TransitionScene*(Scene*)>& make, bool wide = false) {
        director->runWithScene(filled(kRed, wide));
        director->mainLoop(0);
        b = filled(kBlue, wide);
        TransitionScene* t = make(b);
        EXPECT_NE(t, nullptr);
        director->replaceScene(t);
        director->mainLoop(0);
        return frame(0);
    }
    // The frame after `seconds` more of the animation.
    test::Pixels after(float seconds) { return frame(seconds); }
    test::Pixels toTheEnd() {
        for (int i = 0; i < 20 && director->getRunningScene() != b; ++i) frame(0.25f);
        EXPECT_EQ(director->getRunningScene(), b);
        return frame(0);
    }
    static int count(const test::Pixels& p, const Color4B& want, int tolerance = 8) {
        int n = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (near(p, x, y, want, tolerance)) ++n;
        return n;
    }
    static int all(const test::Pixels& p) { return p.width * p.height; }

    Scene* b = nullptr;
};

TEST_F(TransitionPictureTest, AFadeShowsItsColourHalfWayAndTheInSceneAtTheEnd) {
    const Color4B green(0, 255, 0, 255);
    install([](Scene* s) { return TransitionFade::create(1, s, Color3B(0, 255, 0)); });
    const test::Pixels half = after(0.5f);
    EXPECT_EQ(count(half, green), all(half));
    const test::Pixels end = toTheEnd();
    EXPECT_EQ(count(end, kBlue), all(end));
}

TEST_F(TransitionPictureTest, ACrossFadeHalfWayIsTheEvenMix) {
    install([](Scene* s) { return TransitionCrossFade::create(1, s); });
    const test::Pixels half = after(0.5f);
    // The out snapshot at opacity 128 (its colour premultiplied) over the
    // opaque in snapshot.
    EXPECT_TRUE(near(half, 32, 32, Color4B(128, 0, 127, 255), 4));
    EXPECT_EQ(count(half, Color4B(128, 0, 127, 255), 4), all(half));
}

TEST_F(TransitionPictureTest, SlidesFromTheLeftGoUnderAndFromTheRightOver) {
    const test::Pixels left = install([](Scene* s) { return TransitionSlideInL::create(1, s); }, true);
    EXPECT_EQ(count(left, kRed), all(left));
    toTheEnd();

    const test::Pixels right = install([](Scene* s) { return TransitionSlideInR::create(1, s); }, true);
    EXPECT_EQ(count(right, kBlue), all(right));
}

TEST_F(TransitionPictureTest, AFlipKeepsTheInSceneHiddenForItsFirstHalf) {
    install([](Scene* s) { return TransitionFlipX::create(1, s); });
    for (float t : {0.125f, 0.25f, 0.1f}) {
        const test::Pixels p = after(t);
        EXPECT_EQ(count(p, kBlue), 0) << "before half-way";
    }
    const test::Pixels end = toTheEnd();
    EXPECT_EQ(count(end, kBlue), all(end));
}

TEST_F(TransitionPictureTest, ARadialWipeLeavesAQuarterOfTheOutSceneAtThreeQuarters) {
    install([](Scene* s) { return TransitionProgressRadialCCW::create(1, s); });
    const test::Pixels p = after(0.75f);
    const int red = count(p, kRed);
    EXPECT_NEAR(red, all(p) / 4, all(p) / 32);
    EXPECT_EQ(red + count(p, kBlue), all(p));
}

TEST_F(TransitionPictureTest, AnInOutProgressStartsWithTheOutSceneOnly) {
    const test::Pixels first = install([](Scene* s) { return TransitionProgressInOut::create(1, s); });
    EXPECT_EQ(count(first, kRed), all(first));
    const test::Pixels half = after(0.5f);
    EXPECT_GT(count(half, kBlue), 0);
    EXPECT_GT(count(half, kRed), 0);
}

TEST_F(TransitionPictureTest, TurningOffTilesEndsOnTheInScene) {
    install([](Scene* s) { return TransitionTurnOffTiles::create(1, s); });
    const test::Pixels half = after(0.5f);
    EXPECT_GT(count(half, kBlue), 0);
    EXPECT_GT(count(half, kRed), 0);
    const test::Pixels end = toTheEnd();
    EXPECT_EQ(count(end, kBlue), all(end));
}

}  // namespace
}  // namespace layertest
}  // namespace cairn
