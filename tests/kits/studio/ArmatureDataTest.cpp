// Armature data records and the transform conversions the readers and the
// runtime share.
#include <gtest/gtest.h>

#include <cmath>

#include "base/AutoreleasePool.h"
#include "editor-support/studio/armature/ArmatureDatas.h"
#include "editor-support/studio/armature/ArmatureTransformHelper.h"
#include "scene2d/Sprite.h"

using namespace studio;

namespace {

// Checks the plain data records and the conversions between a record and a matrix, without
// building a live armature. Most tests fill records by hand, call one operation such as subtract,
// copy or nodeToMatrix, and compare the receiver field by field; tables of cases cover the
// branches. Records come either from the stack or from create(), and the fixture clears the
// current autorelease pool after each test for the sake of the latter. The last test leaves the
// records and checks the point test on a sprite.
class ArmatureDataTest : public ::testing::Test {
protected:
    void TearDown() override { cairn::PoolManager::getInstance()->getCurrentPool()->clear(); }
};

}  // namespace

TEST_F(ArmatureDataTest, NewRecordsHoldTheirDefaults) {
    BaseData* base = BaseData::create();
    EXPECT_EQ(base->scaleX, 1);
    EXPECT_EQ(base->scaleY, 1);
    EXPECT_EQ(base->skewX, 0);
    EXPECT_FALSE(base->useColor);
    // Compares the sum, 1020, so a failure here does not tell which channel is off.
    EXPECT_EQ(base->a + base->r + base->g + base->b, 4 * 255);
    TextureData* tex = TextureData::create();
    EXPECT_EQ(tex->pivotX, 0.5f);
    EXPECT_EQ(tex->pivotY, 0.5f);
    EXPECT_EQ(tex->width, 0);
    FrameData* frame = FrameData::create();
    EXPECT_EQ(frame->duration, 1);
    EXPECT_TRUE(frame->tweenFrame);
    EXPECT_EQ(frame->blendFunc.src, 1u);
    EXPECT_EQ(frame->blendFunc.dst, 0x303u);
    MovementData* mov = MovementData::create();
    EXPECT_TRUE(mov->loop);
    EXPECT_EQ(mov->scale, 1);
    EXPECT_FLOAT_EQ(ArmatureData::create()->dataVersion, 0.1f);
    EXPECT_EQ(DisplayData::create()->displayType, DISPLAY_NONE);
    EXPECT_EQ(SpriteDisplayData::create()->displayType, DISPLAY_SPRITE);
    EXPECT_EQ(ArmatureDisplayData::create()->displayType, DISPLAY_ARMATURE);
    EXPECT_EQ(ParticleDisplayData::create()->displayType, DISPLAY_PARTICLE);
}

// The limit flag decides whether a skew difference wider than half a turn is brought back by a
// full one. From 3 to -3 the raw difference is -6; limited, it becomes -6 + 6.283 = 0.283. Whole
// turns asked for by tweenRotate come on top, added to X and taken from Y.
TEST_F(ArmatureDataTest, SubtractTakesTheShortWayOnlyWhenLimited) {
    struct Case {
        float fromSkew, toSkew, toTurns;
        bool limit;
        float wantSkewX, wantSkewY;
    };
    const float twoPi = 6.2831855f;
    const Case cases[] = {
        {3.0f, -3.0f, 0, true, -6.0f + twoPi, -6.0f + twoPi},  // about 0.283
        {3.0f, -3.0f, 0, false, -6.0f, -6.0f},
        {-3.0f, 3.0f, 0, true, 6.0f - twoPi, 6.0f - twoPi},
        {0.0f, 1.0f, 1, false, 1.0f + twoPi, 1.0f - twoPi},  // X spins one way, Y the other
    };
    for (const Case& c : cases) {
        BaseData from, to, diff;
        from.skewX = from.skewY = c.fromSkew;
        to.skewX = to.skewY = c.toSkew;
        // The turns are read from the target record; the starting record keeps its default.
        to.tweenRotate = c.toTurns;
        to.x = 5;
        to.scaleX = 3;
        // The result is target minus start: x gives 5 - 0 and scaleX gives 3 - 1 = 2, whatever the
        // limit flag says.
        diff.subtract(&from, &to, c.limit);
        EXPECT_NEAR(diff.skewX, c.wantSkewX, 1e-5) << c.fromSkew << " " << c.toSkew << " " << c.limit;
        EXPECT_NEAR(diff.skewY, c.wantSkewY, 1e-5) << c.fromSkew << " " << c.toSkew << " " << c.limit;
        EXPECT_EQ(diff.x, 5);
        EXPECT_EQ(diff.scaleX, 2);
    }
}

// One flag among the three records, the receiver's included, is enough to turn colour on: alpha
// then gives 150 - 200 = -50. With no flag set the difference must be 0 although the alphas
// differ.
TEST_F(ArmatureDataTest, SubtractColoursOnlyWhenAnyRecordUsesColour) {
    struct Case {
        bool selfColour, fromColour, toColour;
        bool wantColour;
        int wantA;
    };
    const Case cases[] = {
        {false, false, false, false, 0},  // even with different channel values
        {true, false, false, true, -50},
        {false, true, false, true, -50},
        {false, false, true, true, -50},
    };
    for (const Case& c : cases) {
        BaseData from, to, diff;
        from.a = 200;
        to.a = 150;
        from.useColor = c.fromColour;
        to.useColor = c.toColour;
        diff.useColor = c.selfColour;
        diff.subtract(&from, &to, false);
        EXPECT_EQ(diff.useColor, c.wantColour);
        EXPECT_EQ(diff.a, c.wantA);
        // Red is equal on both sides, so its difference is 0 in the coloured cases as well.
        EXPECT_EQ(diff.r, 0);
    }
}

// A frame copied from a frame takes the easing values in an array of its own. A frame copied from
// a BaseData takes the shared fields and keeps what a frame adds to them.
TEST_F(ArmatureDataTest, FrameCopiesAreIndependentAndPlainBaseCopiesOnlyTheTransform) {
    FrameData src;
    src.x = 3;
    src.duration = 7;
    src.tweenEasing = 5;
    src.frameIndex = 11;
    src.eventName = "hit";
    src.easingParamCount = 3;
    // The count and the array are separate fields, so both have to be set together.
    src.easingParams = new float[3]{0.1f, 0.2f, 0.3f};
    FrameData copy;
    copy.copy(&src);
    // Written after the copy: if the two frames shared one array, the copy would read 9 here
    // instead of 0.1.
    src.easingParams[0] = 9;
    // Fatal on purpose, since the checks below index the copied array up to element 2.
    ASSERT_EQ(copy.easingParamCount, 3);
    ASSERT_NE(copy.easingParams, src.easingParams);
    EXPECT_FLOAT_EQ(copy.easingParams[0], 0.1f);
    EXPECT_FLOAT_EQ(copy.easingParams[2], 0.3f);
    EXPECT_EQ(copy.duration, 7);
    EXPECT_EQ(copy.frameIndex, 0);  // position and names stay the receiver's
    EXPECT_EQ(copy.eventName, "");

    BaseData plain;
    plain.x = 8;
    plain.a = 12;
    copy.copy(&plain);
    EXPECT_EQ(copy.x, 8);
    EXPECT_EQ(copy.a, 12);
    // Duration and easing count still come from the first copy; a BaseData has no such fields to
    // offer.
    EXPECT_EQ(copy.duration, 7);
    EXPECT_EQ(copy.easingParamCount, 3);
}

TEST_F(ArmatureDataTest, ContainersKeepTheLaterRecordAndGuardIndexes) {
    AnimationData* anim = AnimationData::create();
    MovementData* first = MovementData::create();
    MovementData* second = MovementData::create();
    first->name = second->name = "run";
    anim->addMovement(first);
    anim->addMovement(second);
    EXPECT_EQ(anim->getMovementCount(), 1);
    // The name list takes an entry for each add, so a repeated name stands in it twice while the
    // lookup holds one movement. Its size is no substitute for getMovementCount().
    EXPECT_EQ(anim->movementNames.size(), 2u);
    EXPECT_EQ(anim->getMovement("run"), second);
    EXPECT_EQ(anim->getMovement("walk"), nullptr);

    BoneData* bone = BoneData::create();
    bone->addDisplayData(SpriteDisplayData::create());
    EXPECT_NE(bone->getDisplayData(0), nullptr);
    MovementBoneData* track = MovementBoneData::create();
    track->addFrameData(FrameData::create());
    TextureData* tex = TextureData::create();
    tex->addContourData(ContourData::create());
    // Each container holds one record, so index 0 alone is valid. The three probes lie below the
    // range, just past its end and far beyond it.
    for (int index : {-1, 1, 1 << 30}) {
        EXPECT_EQ(bone->getDisplayData(index), nullptr);
        EXPECT_EQ(track->getFrameData(index), nullptr);
        EXPECT_EQ(tex->getContourData(index), nullptr);
    }
}

// Only the part after the last dot goes; folders and earlier dots stay, and a name without a dot
// is returned whole.
TEST_F(ArmatureDataTest, DisplayToTextureCutsAtTheLastDot) {
    EXPECT_EQ(DisplayData::changeDisplayToTexture("hero/arm.png"), "hero/arm");
    EXPECT_EQ(DisplayData::changeDisplayToTexture("arm"), "arm");
    EXPECT_EQ(DisplayData::changeDisplayToTexture("a.b.png"), "a.b");
}

// Converts one record to a matrix and back through both matrix types, then checks the relative
// operations. The two skews differ, so swapping them or treating them as a single rotation would
// show.
TEST_F(ArmatureDataTest, MatrixRoundTripsAndRelativeTransforms) {
    BaseData node;
    node.x = 12;
    node.y = -3;
    // Both angles lie within half a turn of zero. Angles a full turn apart give the same matrix,
    // so a larger one could not be told apart on the way back.
    node.skewX = 0.4f;
    node.skewY = -1.2f;
    node.scaleX = 2;
    node.scaleY = 0.5f;
    for (int form = 0; form < 2; ++form) {
        BaseData back;
        if (form == 0) {
            cairn::AffineTransform m;
            ArmatureTransformHelper::nodeToMatrix(node, m);
            ArmatureTransformHelper::matrixToNode(m, back);
        } else {
            cairn::Mat4 m;
            ArmatureTransformHelper::nodeToMatrix(node, m);
            // This is the third diagonal element: a flat transform must leave depth unscaled.
            EXPECT_EQ(m.m[10], 1);
            ArmatureTransformHelper::matrixToNode(m, back);
        }
        EXPECT_NEAR(back.x, 12, 1e-5);
        EXPECT_NEAR(back.y, -3, 1e-5);
        EXPECT_NEAR(back.skewX, 0.4f, 1e-5);
        EXPECT_NEAR(back.skewY, -1.2f, 1e-5);
        EXPECT_NEAR(back.scaleX, 2, 1e-5);
        EXPECT_NEAR(back.scaleY, 0.5f, 1e-5);
    }

    BaseData self;
    self.copy(&node);
    // Rewrites self relative to the given parent. Here both are the same transform, so what
    // remains is the identity: no offset, no skew, scale 1.
    ArmatureTransformHelper::transformFromParent(self, node);
    EXPECT_NEAR(self.x, 0, 1e-4);
    EXPECT_NEAR(self.y, 0, 1e-4);
    EXPECT_NEAR(self.skewX, 0, 1e-5);
    EXPECT_NEAR(self.skewY, 0, 1e-5);
    EXPECT_NEAR(self.scaleX, 1, 1e-5);
    EXPECT_NEAR(self.scaleY, 1, 1e-5);

    BaseData target;
    target.zOrder = 4;
    target.a = 9;
    ArmatureTransformHelper::nodeConcat(target, node);
    // Undoes the concat above, so the transform returns to the defaults target started with. The
    // draw order and alpha set beforehand must come through the pair unchanged.
    ArmatureTransformHelper::nodeSub(target, node);
    EXPECT_FLOAT_EQ(target.scaleX, 1);
    EXPECT_FLOAT_EQ(target.skewY, 0);
    EXPECT_FLOAT_EQ(target.x, 0);
    EXPECT_EQ(target.zOrder, 4);
    EXPECT_EQ(target.a, 9);
}

TEST_F(ArmatureDataTest, SpriteContainsItsEdgesButNotOnePointOutside) {
    cairn::Sprite* sprite = cairn::Sprite::create();
    sprite->setContentSize(cairn::Size(10, 20));
    // With the anchor in the corner the sprite covers x 100 to 110 and y 50 to 70. A centred
    // anchor would shift that to 95 to 105 and 40 to 60.
    sprite->setAnchorPoint(cairn::Vec2(0, 0));
    sprite->setPosition(cairn::Vec2(100, 50));
    cairn::Vec2 local;
    // The far corner counts as inside, and the point comes back in the sprite's own space: 110 -
    // 100 = 10 and 70 - 50 = 20.
    EXPECT_TRUE(spriteContainsPoint(sprite, cairn::Vec2(110, 70), local));
    EXPECT_FLOAT_EQ(local.x, 10);
    EXPECT_FLOAT_EQ(local.y, 20);
    EXPECT_TRUE(spriteContainsPoint(sprite, cairn::Vec2(100, 50), local));
    // One axis stays on the edge while the other is a unit outside, so each axis is shown to
    // refuse on its own.
    EXPECT_FALSE(spriteContainsPoint(sprite, cairn::Vec2(111, 70), local));
    EXPECT_FALSE(spriteContainsPoint(sprite, cairn::Vec2(110, 71), local));
    EXPECT_FALSE(spriteContainsPoint(nullptr, cairn::Vec2(0, 0), local));
}
