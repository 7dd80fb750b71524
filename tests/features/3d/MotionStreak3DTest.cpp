// The 3D motion streak over fixed-dt frames: array sizes from the fade,
// refused fades, recording and fading, the head-only position setters, and
// the strip drawn headless against the analytic colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "LayerTestSupport.h"
#include "3d/MotionStreak3D.h"
#include "TestSupport.h"
#include "platform/GLRecorder.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/ccGLStateCache.h"
#include "SceneGraphTestSupport.h"

using namespace cairn;

namespace motionstreak3dtest {

constexpr float kDt = 1.0f / 60;

class MotionStreak3DTest : public sgtest::SceneGraphTest {
protected:
    void SetUp() override {
        SceneGraphTest::SetUp();
        useView(480, 320);
    }
    MotionStreak3D* streak(float fade, float minSeg, float stroke) {
        return MotionStreak3D::create(fade, minSeg, stroke, Color3B(10, 20, 30), static_cast<Texture2D*>(nullptr));
    }
};

TEST_F(MotionStreak3DTest, SizedFromTheFadeAndRefusingUnusableFades) {
    struct Case {
        float fade;
        unsigned int maxPoints;
    } cases[] = {{1.0f, 62}, {0.5f, 32}, {0.01f, 2}, {2.5f, 152}};
    for (const Case& c : cases) {
        MotionStreak3D* s = streak(c.fade, 0, 1);
        ASSERT_NE(s, nullptr) << c.fade;
        EXPECT_EQ(s->getMaxPoints(), c.maxPoints) << c.fade;
    }
    EXPECT_FLOAT_EQ(streak(1, -1, 10)->getMinSegmentSquared(), 4.0f) << "stroke / 5, squared";
    EXPECT_FLOAT_EQ(streak(1, 3, 10)->getMinSegmentSquared(), 9.0f);

    test::LogCapture log;
    const float bad[] = {0.0f,
                         -0.0f,
                         -1.0f,
                         std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         1e30f,
                         std::numeric_limits<float>::max()};
    for (const float fade : bad) {
        EXPECT_EQ(streak(fade, 0, 1), nullptr) << fade;
        EXPECT_EQ(MotionStreak3D::create(fade, 0, 1, Color3B::WHITE, std::string("none.png")), nullptr) << fade;
    }
    EXPECT_TRUE(log.contains("MotionStreak3D: fade time"));

    // Made by "new" and never initialised: nothing to record into.
    auto* bare = new MotionStreak3D();
    bare->setPosition3D(Vec3(1, 2, 3));
    bare->update(kDt);
    bare->tintWithColor(Color3B::RED);
    EXPECT_EQ(bare->getPointCount(), 0u);
    // A failed second init leaves a usable, empty streak.
    EXPECT_TRUE(bare->initWithFade(1, 0, 2, Color3B::WHITE, static_cast<Texture2D*>(nullptr)));
    EXPECT_FALSE(bare->initWithFade(-1, 0, 2, Color3B::WHITE, static_cast<Texture2D*>(nullptr)));
    EXPECT_EQ(bare->getMaxPoints(), 62u);
    bare->release();
}

TEST_F(MotionStreak3DTest, RecordsFadesAndCompacts) {
    MotionStreak3D* s = streak(1, 2, 10);
    s->update(kDt);
    EXPECT_EQ(s->getPointCount(), 0u) << "nothing before the first position";

    // A standing head records one point, which dies after the fade time;
    // then the empty list takes the same position again.
    s->setPosition3D(Vec3(1, 2, 3));
    s->update(kDt);
    ASSERT_EQ(s->getPointCount(), 1u);
    EXPECT_EQ(s->getVertices()[0].y, 2 + 5.0f) << "+ side of the sweep axis";
    EXPECT_EQ(s->getVertices()[1].y, 2 - 5.0f);
    EXPECT_EQ(s->getVertices()[0].z, 3.0f);
    for (int i = 0; i < 30; ++i) s->update(kDt);
    EXPECT_EQ(s->getPointCount(), 1u);
    EXPECT_NEAR(s->getPointStates()[0], 0.5f, 1e-5f);
    EXPECT_EQ(s->getVertexColors()[3], 127) << "state 0.5";
    EXPECT_EQ(s->getVertexColors()[7], 127);
    for (int i = 0; i < 40 && s->getPointStates()[0] < 0.9f; ++i) s->update(kDt);
    EXPECT_EQ(s->getPointCount(), 1u);
    EXPECT_GT(s->getPointStates()[0], 0.9f) << "recorded anew once the old point died";

    // Short moves record nothing; a move from the second-newest point must
    // clear twice the squared minimum too.
    s->reset();
    EXPECT_EQ(s->getPointCount(), 0u);
    const struct Step {
        Vec3 head;
        unsigned int points;
    } steps[] = {
        {{0, 0, 0}, 1}, {{1.9f, 0, 0}, 1}, {{2.1f, 0, 0}, 2}, {{0.5f, 0, 0}, 2}, {{4.1f, 0, 0}, 3}, {{6.2f, 0, 0}, 4},
    };
    for (const Step& step : steps) {
        s->setPosition3D(step.head);
        s->update(kDt);
        EXPECT_EQ(s->getPointCount(), step.points) << "head at x " << step.head.x;
    }
    // Texture coordinates run along the length, the newest short of 1.
    EXPECT_FLOAT_EQ(s->getTexCoords()[7].v, 3.0f / 4);
    EXPECT_EQ(s->getTexCoords()[7].u, 1.0f);
    EXPECT_EQ(s->getTexCoords()[6].u, 0.0f);

    // Tint recolours at once and keeps the fade.
    const GLubyte alpha = s->getVertexColors()[3];
    s->tintWithColor(Color3B(200, 100, 50));
    EXPECT_EQ(s->getVertexColors()[0], 200);
    EXPECT_EQ(s->getVertexColors()[13], 100);
    EXPECT_EQ(s->getVertexColors()[3], alpha);
    EXPECT_LT(alpha, 255);

    // Points die oldest first and the survivors move down with their data.
    MotionStreak3D* run = streak(0.1f, 0, 2);
    for (int i = 0; i < 5; ++i) {
        run->setPosition3D(Vec3(static_cast<float>(i), 0, 0));
        run->update(kDt);
    }
    EXPECT_EQ(run->getPointCount(), 5u);
    run->setStartingPositionInitialized(false);
    run->update(kDt);
    EXPECT_EQ(run->getPointCount(), 5u) << "not initialised: update does nothing";
    run->setStartingPositionInitialized(true);
    // States 1/3, 1/2, 2/3, 5/6 and 1: a step of 0.6 kills two.
    run->update(kDt * 3.6f);
    EXPECT_EQ(run->getPointCount(), 4u) << "two died, the head was recorded again";
    EXPECT_EQ(run->getPointPositions()[0].x, 2.0f);
    EXPECT_EQ(run->getVertices()[0].x, 2.0f);
    EXPECT_EQ(run->getVertexColors()[4 * 0], 10) << "colours moved down";
}

TEST_F(MotionStreak3DTest, FullArraysRecordNothingAndStandingWithoutMinimum) {
    // With no minimum segment a standing head records a point every frame
    // until the arrays are full.
    MotionStreak3D* s = streak(0.1f, 0, 2);
    ASSERT_EQ(s->getMaxPoints(), 8u);
    s->setPosition3D(Vec3(5, 5, 5));
    for (int i = 0; i < 7; ++i) s->update(kDt / 10);
    EXPECT_EQ(s->getPointCount(), 7u);
    s->update(kDt / 10);
    EXPECT_EQ(s->getPointCount(), 8u);
    const Vec3 before = s->getPointPositions()[7];
    s->setPosition3D(Vec3(50, 50, 50));
    s->update(kDt / 10);
    EXPECT_EQ(s->getPointCount(), 8u) << "full: nothing recorded";
    EXPECT_EQ(s->getPointPositions()[7].x, before.x);
}

TEST_F(MotionStreak3DTest, PositionSettersMoveTheHeadOnly) {
    MotionStreak3D* s = streak(1, 0, 2);
    EXPECT_FALSE(s->isStartingPositionInitialized());
    s->setPosition3D(Vec3(1, 2, 3));
    EXPECT_TRUE(s->isStartingPositionInitialized());
    s->setPositionZ(7);
    EXPECT_EQ(s->getPosition3D(), Vec3(1, 2, 7)) << "z from the node's own position";
    EXPECT_EQ(s->Node::getPosition(), Vec2::ZERO) << "the node does not move";
    s->setPosition(4.0f, 5.0f);
    s->update(kDt);
    EXPECT_EQ(s->getPointPositions()[0], Vec3(4, 5, 3)) << "setPosition(x, y) keeps z";
    s->setPosition(Vec2(6, 7));
    s->update(kDt);
    EXPECT_EQ(s->getPointPositions()[1], Vec3(6, 7, 0)) << "setPosition(Vec2) resets z";
    EXPECT_EQ(s->getPosition(), Vec2(6, 7));
    s->setPositionX(8);
    s->setPositionY(9);
    float x = 0, y = 0;
    s->getPosition(&x, &y);
    EXPECT_EQ(x, 8);
    EXPECT_EQ(y, 9);
    EXPECT_EQ(s->getPositionX(), 8);
    EXPECT_EQ(s->getPositionY(), 9);
    s->setRotation3D(Vec3(10, 20, 30));
    EXPECT_EQ(s->getRotation3D(), Vec3(0, 0, 0)) << "rotation is ignored";
    s->setOpacity(100);
    EXPECT_EQ(s->getOpacity(), 0);

    s->setSweepAxis(Vec3(0, 0, 4));
    EXPECT_EQ(s->getSweepAxis(), Vec3(0, 0, 1));
    s->setSweepAxis(Vec3(0, 0, 0));
    EXPECT_EQ(s->getSweepAxis(), Vec3(0, 0, 0)) << "the zero axis is kept";
    EXPECT_EQ(s->getBlendFunc().src, static_cast<GLenum>(GL_SRC_ALPHA));
}

// Draws straight from its arrays, recording in the default state block
// what it changes outside it.
class OpenStreak3D : public MotionStreak3D {
public:
    using MotionStreak3D::onDraw;
};

TEST_F(MotionStreak3DTest, DrawsOneStripAndRecordsItsState) {
    auto* s = new OpenStreak3D();
    ASSERT_TRUE(s->initWithFade(1, 0, 2, Color3B::WHITE, static_cast<Texture2D*>(nullptr)));
    RenderState::StateBlock* defaults = RenderState::StateBlock::getDefaultState();
    ASSERT_NE(defaults, nullptr);
    Renderer* renderer = director->getRenderer();

    s->setPosition3D(Vec3(0, 0, 0));
    s->update(kDt);
    s->draw(renderer, Mat4::IDENTITY, 0);
    gl::Recorder recorder;
    renderer->render();
    EXPECT_EQ(recorder.count("glDrawArrays"), 0u) << "one point is not drawn";

    s->setPosition3D(Vec3(5, 0, 0));
    s->update(kDt);
    defaults->setCullFace(true);
    defaults->setDepthTest(false);
    glstate::invalidateStateCache();
    recorder.clear();
    s->onDraw(Mat4::IDENTITY, 0);
    EXPECT_EQ(recorder.texts("glDrawArrays"), std::vector<std::string>{"glDrawArrays(5, 0, 4)"});
    EXPECT_EQ(recorder.texts("glBindTexture"), std::vector<std::string>{"glBindTexture(3553, 0)"})
        << "no texture: texture 0";
    EXPECT_EQ(recorder.texts("glDisable"), std::vector<std::string>{"glDisable(2884)"});
    const std::vector<std::string> enabled = recorder.texts("glEnable");
    EXPECT_NE(std::find(enabled.begin(), enabled.end(), "glEnable(2929)"), enabled.end()) << "depth test on";
    EXPECT_FALSE(defaults->isCullFace());
    EXPECT_TRUE(defaults->isDepthTest());
    s->release();
}

// A streak swept along x over a black clear, drawn by one Director frame.
class MotionStreak3DPictureTest : public layertest::PixelSceneTest {
protected:
    // Heads at x = 8, 12, .., 56 on y = 32, one a frame; fade 0.25 s.
    test::Pixels sweep(MotionStreak3D* s) {
        render(s);
        test::Pixels p;
        for (int k = 0; k <= 12; ++k) {
            s->setPosition3D(Vec3(8.0f + 4 * k, 32, 0));
            p = frame(kDt);
        }
        return p;
    }
    // The alpha the strip has at pixel column centre x: the bytes of the
    // two points around it, interpolated along the strip.
    static float alphaAt(const MotionStreak3D* s, float x) {
        const float u = (x - 8.0f) / 4.0f;
        const int j = static_cast<int>(u);
        const float f = u - static_cast<float>(j);
        const GLubyte* colors = s->getVertexColors();
        return (colors[j * 8 + 3] * (1 - f) + colors[(j + 1) * 8 + 3] * f) / 255.0f;
    }
};

TEST_F(MotionStreak3DPictureTest, TexturedStripFadesFromHeadToTail) {
    test::TempDir dir;
    test::Pixels texel;
    texel.width = texel.height = 2;
    texel.rgba.assign(16, 255);
    for (int i = 0; i < 4; ++i) texel.rgba[i * 4] = 128;
    ASSERT_TRUE(test::writePng(dir.file("texel.png"), texel));

    MotionStreak3D* s = MotionStreak3D::create(0.25f, 0, 10, Color3B(255, 128, 64), dir.file("texel.png"));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->getTexture(), nullptr);
    const test::Pixels p = sweep(s);
    ASSERT_EQ(s->getPointCount(), 13u);
    EXPECT_EQ(s->getPointPositions()[0].x, 8.0f);
    EXPECT_EQ(s->getVertexColors()[12 * 8 + 3], 255) << "the head is opaque";
    EXPECT_LT(s->getVertexColors()[3], 100) << "the tail has faded most of the way";
    // Vertex colour (255, 128, 64) times the texel (128, 255, 255), faded.
    for (const int x : {55, 40, 20, 9}) {
        const float a = alphaAt(s, static_cast<float>(x) + 0.5f);
        EXPECT_TRUE(near(
            p, x, 32,
            Color4B(static_cast<GLubyte>(128 * a), static_cast<GLubyte>(128 * a), static_cast<GLubyte>(64 * a), 255),
            4))
            << "column " << x << " alpha " << a;
    }
    EXPECT_GT(at(p, 55, 32).r, at(p, 9, 32).r + 60) << "the head is brighter than the tail";
    EXPECT_TRUE(near(p, 40, 35, at(p, 40, 32), 2)) << "even across the width";
    EXPECT_TRUE(near(p, 40, 40, Color4B(0, 0, 0, 255))) << "outside the stroke";
    EXPECT_TRUE(near(p, 60, 32, Color4B(0, 0, 0, 255))) << "ahead of the head";
    EXPECT_TRUE(near(p, 4, 32, Color4B(0, 0, 0, 255))) << "behind the tail";
}

TEST_F(MotionStreak3DPictureTest, PathThatDoesNotLoadDrawsUntextured) {
    MotionStreak3D* s = MotionStreak3D::create(0.25f, 0, 10, Color3B(255, 128, 64), std::string("no/such/file.png"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getTexture(), nullptr);
    const test::Pixels p = sweep(s);
    EXPECT_EQ(s->getPointCount(), 13u);
    // Texture 0 samples as opaque black: the strip covers the black clear
    // with black, and nothing else is touched.
    for (const int x : {55, 20, 60}) EXPECT_TRUE(near(p, x, 32, Color4B(0, 0, 0, 255))) << "column " << x;
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 26u) << "the strip was drawn";
}

}  // namespace motionstreak3dtest
