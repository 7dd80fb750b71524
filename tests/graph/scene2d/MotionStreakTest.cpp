// Motion streaks over fixed-dt frames: point counts, fading, the minimum
// segment, tint, and the strip's vertex offsets at corners.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SceneGraphTestSupport.h"
#include "renderer/Texture2D.h"
#include "scene2d/MotionStreak.h"

using namespace cairn;
using namespace cairn::sgtest;

namespace {

class MotionStreakTest : public SceneGraphTest {
protected:
    void SetUp() override {
        SceneGraphTest::SetUp();
        director->setAnimationInterval(1.0f / 60);
    }
    MotionStreak* streak(float fade, float minSeg, float stroke) {
        return MotionStreak::create(fade, minSeg, stroke, Color3B(10, 20, 30), static_cast<Texture2D*>(nullptr));
    }
};

TEST_F(MotionStreakTest, PointsAppendAgeAndFadeOverFixedFrames) {
    EXPECT_EQ(streak(0.5f, -1, 10)->getMaxPoints(), 31u);
    MotionStreak* s = streak(1, -1, 10);
    EXPECT_EQ(s->getMaxPoints(), 61u);
    EXPECT_EQ(s->getPosition(), Vec2::ZERO);
    const float dt = 1.0f / 60;

    s->update(dt);
    EXPECT_EQ(s->getPointCount(), 0u) << "nothing before the first position";
    s->setPosition(5, 5);
    EXPECT_EQ(s->getPosition(), Vec2(5, 5));
    EXPECT_EQ(s->Node::getPosition(), Vec2::ZERO) << "only the head moves";
    s->update(dt);
    s->update(dt);
    EXPECT_EQ(s->getPointCount(), 1u) << "a head that stays adds only its first point";

    // Stroke 10 and minimum -1: points closer than 2 to the last are skipped.
    s->setPosition(6.9f, 5);
    s->update(dt);
    EXPECT_EQ(s->getPointCount(), 1u);
    s->setPosition(7.5f, 5);
    s->update(dt);
    EXPECT_EQ(s->getPointCount(), 2u);
    const GLubyte* colours = s->getColorPointer();
    EXPECT_EQ(colours[0], 10);
    EXPECT_EQ(colours[3], static_cast<GLubyte>((1.0f - 3 * dt) * 255)) << "the oldest point faded three frames";
    EXPECT_EQ(colours[7], colours[3]);
    EXPECT_EQ(colours[11], 255);

    // One new point per frame while moving; after a second the first ones go.
    for (int i = 0; i < 30; ++i) {
        s->setPosition(10.0f + i * 3, 5);
        s->update(dt);
    }
    EXPECT_EQ(s->getPointCount(), 32u);
    for (int i = 0; i < 30; ++i) s->update(dt);
    EXPECT_LT(s->getPointCount(), 32u);
    for (int i = 0; i < 40; ++i) s->update(dt);
    EXPECT_EQ(s->getPointCount(), 1u) << "all faded; the resting head starts again";

    s->reset();
    EXPECT_EQ(s->getPointCount(), 0u);
    s->setPosition(0, 0);
    s->update(dt);
    s->setPosition(0, 10);
    s->update(dt);
    s->tintWithColor(Color3B(200, 100, 50));
    EXPECT_EQ(s->getColorPointer()[4], 200);
    EXPECT_EQ(s->getColorPointer()[3], static_cast<GLubyte>((1.0f - dt) * 255)) << "the fade is kept";
    s->setOpacity(0);
    EXPECT_EQ(s->getOpacity(), 0);
}

// A second initialisation sizes the trail anew and starts it empty; under
// the leak checker the first one's arrays must not be left behind.
TEST_F(MotionStreakTest, InitialisingAgainStartsAFreshTrail) {
    MotionStreak* s = streak(1, -1, 10);
    const float dt = 1.0f / 60;
    for (int i = 0; i < 10; ++i) {
        s->setPosition(10.0f + i * 3, 5);
        s->update(dt);
    }
    ASSERT_EQ(s->getPointCount(), 10u);
    ASSERT_TRUE(s->initWithFade(0.5f, -1, 10, Color3B(1, 2, 3), static_cast<Texture2D*>(nullptr)));
    EXPECT_EQ(s->getMaxPoints(), 31u);
    EXPECT_EQ(s->getPointCount(), 0u);
    for (int i = 0; i < 40; ++i) {
        s->setPosition(10.0f + i * 3, 5);
        s->update(dt);
    }
    const unsigned int trail = s->getPointCount();
    EXPECT_GT(trail, 10u);
    EXPECT_LE(trail, 31u) << "the new arrays hold the new count, no more";
    EXPECT_EQ(s->getColorPointer()[0], 1);

    EXPECT_FALSE(s->initWithFade(std::numeric_limits<float>::quiet_NaN(), -1, 10, Color3B(1, 2, 3), static_cast<Texture2D*>(nullptr)));
    EXPECT_EQ(s->getMaxPoints(), 31u) << "a refused fade leaves the trail as it was";
    EXPECT_EQ(s->getPointCount(), trail);
}

TEST_F(MotionStreakTest, StripOffsetsFollowTheCornerAngle) {
    // A right angle uses the bisector itself: the middle pair sits on the
    // diagonal of the corner (in the order that keeps the quad untwisted).
    Vec2 corner[3] = {{0, 0}, {10, 0}, {10, 10}};
    Vec2 vertices[6];
    ccVertexLineToPolygon(corner, 2, vertices, 0, 3);
    const float d = std::sqrt(0.5f);
    EXPECT_NEAR(vertices[2].x, 10 + d, 1e-4f);
    EXPECT_NEAR(vertices[2].y, -d, 1e-4f);
    EXPECT_NEAR(vertices[3].x, 10 - d, 1e-4f);
    EXPECT_NEAR(vertices[3].y, d, 1e-4f);
    // A sharp turn uses the bisector's perpendicular.
    Vec2 sharp[3] = {{0, 0}, {10, 0}, {0, 1}};
    ccVertexLineToPolygon(sharp, 2, vertices, 0, 3);
    const Vec2 bisector = ((Vec2(-1, 0) + Vec2(-10, 1).getNormalized()) * 0.5f).getNormalized();
    const Vec2 offset = vertices[2] - Vec2(10, 0);
    EXPECT_NEAR(std::fabs(offset.dot(bisector)), 0, 1e-4f);
    EXPECT_NEAR(offset.getLength(), 1, 1e-4f);

    // A straight run uses the perpendicular of the chord.
    Vec2 straight[3] = {{0, 0}, {10, 0}, {20, 0}};
    ccVertexLineToPolygon(straight, 2, vertices, 0, 3);
    EXPECT_NEAR(vertices[2].x, 10, 1e-4f);
    EXPECT_NEAR(std::fabs(vertices[2].y), 1, 1e-4f);
    EXPECT_NEAR(vertices[2].y, -vertices[3].y, 1e-4f);

    float t = 0;
    EXPECT_FALSE(ccVertexLineIntersect(0, 0, 0, 0, 1, 1, 2, 2, &t));
    EXPECT_FALSE(ccVertexLineIntersect(0, 0, 1, 0, 0, 1, 1, 1, &t)) << "parallel";
    ASSERT_TRUE(ccVertexLineIntersect(0, 0, 4, 0, 1, -1, 1, 1, &t));
    EXPECT_NEAR(t, 0.25f, 1e-6f);
}

TEST_F(MotionStreakTest, FastModeOffRecomputesTheWholeStrip) {
    MotionStreak* s = streak(1, 1, 2);
    s->setFastMode(false);
    const float dt = 1.0f / 60;
    const Vec2 path[3] = {{0, 0}, {10, 0}, {10, 10}};
    for (const Vec2& p : path) {
        s->setPosition(p);
        s->update(dt);
    }
    ASSERT_EQ(s->getPointCount(), 3u);
    const float d = std::sqrt(0.5f);
    EXPECT_NEAR(s->getVertices()[2].x, 10 + d, 1e-4f);
    EXPECT_NEAR(s->getTexCoords()[5].v, 2.0f / 3, 1e-6f);
    EXPECT_EQ(s->getTexCoords()[5].u, 1.0f);
}

}  // namespace
