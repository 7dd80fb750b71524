// Bone displays: forced changes against key frames, hiding, replacing the
// shown display, hit tests by display kind, particle displays following
// their bone, and the collider contours carried along with the bone.
#include "ArmatureNodeSupport.h"
#include "editor-support/studio/armature/ColliderDetector.h"
#include "particles/ParticleSystemQuad.h"
#include "platform/GLRecorder.h"

using namespace cairn;
using namespace cairn::armaturetest;
using studio::Armature;
using studio::Bone;

namespace {

// Drives one armature whose bone "b" can show two sprites or a nested armature, and whose bone
// "hit" has a sprite with a collider contour. SetUp registers the records first and creates the
// armature last, since creation looks them up by name. The tests then switch displays, step the
// armature with update() and read the result from the display manager, the particle node or the
// calculated contour. Display changes and transforms are separate steps: a newly shown display
// gets its position at an update.
class ArmatureDisplayTest : public ArmatureNodeTest {
protected:
    void SetUp() override {
        ArmatureNodeTest::SetUp();
        auto* texture = studio::TextureData::create();
        texture->name = "green";
        auto* contour = studio::ContourData::create();
        for (Vec2 v : {Vec2(0, 0), Vec2(4, 0), Vec2(4, 4)}) contour->addVertex(v);
        texture->addContourData(contour);
        // The key has no suffix: the display "green.png" finds this record by its name cut at the
        // last dot.
        studio::ArmatureDataManager::getInstance()->addTextureData("green", texture);

        registerArmature("inner", {boneData("core", "", {spriteDisplay("red.png")})},
                         {movement("still", 1, false, {track("core", {{0, 0, 0}})})});
        // Bone "b" gets displays 0 to 2 in this order, and its three keys all ask for display 0.
        // Bone "hit" has no track, so playing "keys" does not show it.
        registerArmature(
            "shows",
            {boneData("b", "", {spriteDisplay("red.png"), spriteDisplay("blue.png"), armatureDisplay("inner")}),
             boneData("hit", "", {spriteDisplay("green.png")})},
            {movement("keys", 21, true, {track("b", {{0, 0, 0}, {5, 5, 0}, {10, 10, 0}})})});
        armature = Armature::create("shows");
        ASSERT_NE(armature, nullptr);
        bone = armature->getBone("b");
    }

    // Neither pointer is retained or released by this fixture; the base TearDown clears the pool.
    Armature* armature = nullptr;
    Bone* bone = nullptr;
};

}  // namespace

TEST_F(ArmatureDisplayTest, AForcedChangeHoldsAgainstKeyFramesUntilAnUnforcedOne) {
    armature->getAnimation()->play("keys");
    bone->changeDisplayWithIndex(1, true);
    // Twelve frames run past the keys at 5 and 10, which both carry display 0.
    for (int i = 0; i < 12; ++i) armature->update(kFrame);
    EXPECT_EQ(bone->getDisplayManager()->getCurrentDisplayIndex(), 1);

    // The index stays the same; what changes is the hold, which an unforced call lifts. Six frames
    // later the track has put display 0 back.
    bone->changeDisplayWithIndex(1, false);
    for (int i = 0; i < 6; ++i) armature->update(kFrame);
    EXPECT_EQ(bone->getDisplayManager()->getCurrentDisplayIndex(), 0);
}

TEST_F(ArmatureDisplayTest, HidingAndReplacingTheShownDisplay) {
    Node* before = bone->getDisplayRenderNode();
    ASSERT_NE(before, nullptr);
    // Index -1 is a valid request that hides the bone, unlike an index past the end, which leaves
    // the current state alone.
    bone->changeDisplayWithIndex(-1, false);
    EXPECT_EQ(bone->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(bone->getDisplayRenderNodeType(), studio::DISPLAY_NONE);
    // Past the end: refused.
    bone->changeDisplayWithIndex(7, false);
    EXPECT_EQ(bone->getDisplayManager()->getCurrentDisplayIndex(), -1);

    bone->changeDisplayWithIndex(0, false);
    // Index 0 is in use and shown, so the new display replaces the old one on screen with no
    // further change call.
    bone->addDisplay(spriteDisplay("blue.png"), 0);
    auto* skin = dynamic_cast<studio::Skin*>(bone->getDisplayRenderNode());
    ASSERT_NE(skin, nullptr);
    EXPECT_NE(skin, before);
    EXPECT_EQ(skin->getDisplayName(), "blue.png");
}

TEST_F(ArmatureDisplayTest, OnlySpriteDisplaysContainPoints) {
    // Indexes 0 to 2 are taken, so 3 appends. The cases below cover a sprite, the nested armature
    // and this particle system.
    bone->addDisplay(ParticleSystemQuad::createWithTotalParticles(4), 3);
    // A step of zero time places the displays without moving any animation on.
    armature->update(0);
    struct Case {
        int display;
        bool contains;
    };
    for (const Case& c : {Case{0, true}, Case{2, false}, Case{3, false}}) {
        bone->changeDisplayWithIndex(c.display, true);
        EXPECT_EQ(bone->getDisplayManager()->containPoint(0.5f, 0.5f), c.contains) << c.display;
    }
    bone->changeDisplayWithIndex(0, false);
    // "hit" is still hidden and cannot be found, though its sprite would cover the same point.
    EXPECT_EQ(armature->getBoneAtPoint(0.5f, 0.5f), bone);
    // The last drawn is found first.
    armature->getBone("hit")->changeDisplayWithIndex(0, false);
    EXPECT_EQ(armature->getBoneAtPoint(0.5f, 0.5f), armature->getBone("hit"));
    EXPECT_EQ(armature->getBoneAtPoint(30, 30), nullptr);
}

TEST_F(ArmatureDisplayTest, AParticleDisplayFollowsPositionAndScaleButNotRotation) {
    ParticleSystemQuad* particles = ParticleSystemQuad::createWithTotalParticles(4);
    bone->addDisplay(particles, 3);
    bone->changeDisplayWithIndex(3, true);
    // The particle system hangs directly under the armature, so its position is in the armature's
    // space and can be compared with the bone's.
    EXPECT_EQ(particles->getParent(), armature);
    bone->setPosition(5, 6);
    bone->setScale(2);
    bone->setRotation(30);
    bone->setTransformDirty(true);
    armature->update(kFrame);
    EXPECT_NEAR(particles->getPositionX(), 5, 1e-4);
    EXPECT_NEAR(particles->getPositionY(), 6, 1e-4);
    EXPECT_NEAR(particles->getScaleX(), 2, 1e-4);
    EXPECT_NEAR(particles->getScaleY(), 2, 1e-4);
    // The bone was turned by 30 degrees; none of that reaches the particle system.
    EXPECT_FLOAT_EQ(particles->getRotation(), 0);
}

TEST_F(ArmatureDisplayTest, ContoursAreZeroUntilShownThenFollowMovesOnly) {
    Bone* hit = armature->getBone("hit");
    // No track in the first movement: not shown, so never transformed.
    studio::ColliderDetector* detector =
        hit->getDisplayManager()->getDecorativeDisplayByIndex(0)->getColliderDetector();
    ASSERT_NE(detector, nullptr);
    // The bone hands out the detector of the display it shows, so a hidden bone has none even
    // though the display owns one.
    EXPECT_EQ(hit->getColliderDetector(), nullptr);
    studio::ColliderBody* body = detector->getColliderBodyList().at(0);
    EXPECT_EQ(body->getCalculatedVertexList(), (std::vector<Vec2>(3, Vec2(0, 0))));

    // Showing the display makes its detector reachable but calculates nothing; the vertices stay
    // zero until the next update with a dirty transform.
    hit->changeDisplayWithIndex(0, false);
    EXPECT_EQ(hit->getColliderDetector(), detector);
    EXPECT_EQ(body->getCalculatedVertexList(), (std::vector<Vec2>(3, Vec2(0, 0))));

    hit->setTransformDirty(true);
    armature->update(kFrame);
    // The contour's origin sits at the skin's anchor, the bone's origin.
    EXPECT_EQ(body->getCalculatedVertexList(), (std::vector<Vec2>{Vec2(0, 0), Vec2(4, 0), Vec2(4, 4)}));

    // The calculated vertices include the armature's own position, so x 0 and 4 become 100 and
    // 104. Moving the armature is enough; the bone need not be marked dirty.
    armature->setPosition(100, 0);
    armature->update(kFrame);
    EXPECT_EQ(body->getCalculatedVertexList(), (std::vector<Vec2>{Vec2(100, 0), Vec2(104, 0), Vec2(104, 4)}));

    // The debug outline draws the calculated polygon.
    {
        gl::Recorder rec(true);
        armature->drawContour();
        EXPECT_GE(rec.count("glDrawArrays"), 1u);
    }

    // Nothing moves: the stored vertices are not recomputed.
    body->getContourData()->vertices[0] = Vec2(50, 50);
    // A recalculation would have given (150, 50) from the edited vertex. Changing contour data
    // therefore takes effect only once the bone or armature moves or is marked dirty.
    armature->update(kFrame);
    EXPECT_EQ(body->getCalculatedVertexList()[0], Vec2(100, 0));
}
