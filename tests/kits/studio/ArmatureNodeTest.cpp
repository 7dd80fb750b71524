// The armature node: building from registered records (and refusing records
// that cannot make one), the pose it draws at a key frame and between key
// frames, nested armatures, blend choice, the bone lists and batch groups.
#include <algorithm>

#include "ArmatureNodeSupport.h"
#include "base/AffineTransform.h"
#include "director/Director.h"
#include "editor-support/studio/armature/ColliderDetector.h"
#include "editor-support/studio/armature/Tween.h"
#include "particles/ParticleSystemQuad.h"
#include "platform/GLRecorder.h"
#include "renderer/Renderer.h"
#include "scene2d/Scene.h"

using namespace cairn;
using namespace cairn::armaturetest;
using studio::Armature;
using studio::Bone;

namespace {

// Records and nodes are kept apart here: registerRig stores records under names, and a node exists
// once a test calls Armature::create with such a name. Tests that need a special shape, such as a
// cycle or a chain, register their own small records instead of the rig.
class ArmatureNodeBuildTest : public ArmatureNodeTest {
protected:
    // "rig": root (red) with child arm (green, or a missing frame as display
    // 1), a bone without a track (blue), and a bone showing the nested
    // armature "inner" (one red bone). Movement "walk" has root key frames at
    // 0, 10 and 20 and arm key frames at 0 and 20.
    void registerRig() {
        registerArmature("inner", {boneData("core", "", {spriteDisplay("red.png")})},
                         {movement("still", 1, false, {track("core", {{0, 0, 0}})})});
        // A key frame is written as frame, x, y and an optional event name, so {10, 10, 0, "step"}
        // puts root at (10, 0) in frame 10 and reports "step". The length 21 covers frames 0 to
        // 20. Uneven root spacing (10 units, then 20) makes a wrong choice of key-frame pair show
        // up in the position.
        registerArmature(
            "rig",
            {boneData("root", "", {spriteDisplay("red.png")}),
             boneData("arm", "root", {spriteDisplay("green.png"), spriteDisplay("nothing.png")}),
             boneData("idle", "", {spriteDisplay("blue.png")}), boneData("nest", "", {armatureDisplay("inner")})},
            {movement("walk", 21, false,
                      {track("root", {{0, 0, 0}, {10, 10, 0, "step"}, {20, 30, 0}}),
                       track("arm", {{0, 0, 0}, {20, 0, 20}}), track("nest", {{0, 40, 8}, {20, 40, 28}})})});
    }
};

}  // namespace

TEST_F(ArmatureNodeBuildTest, RecordsThatCannotMakeAnArmatureGiveNull) {
    // The parent named here is in no record, so the child has nothing to hang from.
    registerArmature("orphan", {boneData("child", "nobody", {})}, {movement("m", 2, false, {})});
    // Each bone waits for the other as its parent, so neither can be built first. A build that
    // simply followed parent names would not end.
    registerArmature("cycle", {boneData("a", "b", {}), boneData("b", "a", {})}, {movement("m", 2, false, {})});
    // Here the bones are fine but there is no movement to play.
    registerArmature("still", {boneData("a", "", {})}, {});
    auto* manager = studio::ArmatureDataManager::getInstance();
    // This goes to the manager directly, so an armature record exists without an animation record
    // of the same name.
    manager->addArmatureData("bonesOnly", studio::ArmatureData::create());

    for (const char* name : {"missing", "orphan", "cycle", "still", "bonesOnly"}) {
        // A fresh capture for each name starts the count at zero, so a record that logs twice
        // cannot be balanced by one that logs nothing.
        test::LogCapture log;
        EXPECT_EQ(Armature::create(name), nullptr) << name;
        EXPECT_EQ(log.lines().size(), 1u) << name;
    }
}

TEST_F(ArmatureNodeBuildTest, AnEmptyNameRegistersAnEmptyNewArmature) {
    Armature* a = Armature::create();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getName(), "new_armature");
    EXPECT_TRUE(a->getBoneDic().empty());
    auto* manager = studio::ArmatureDataManager::getInstance();
    // The node and the manager must share the same two records, not equal copies, so that a later
    // change through one is seen by the other.
    EXPECT_EQ(manager->getArmatureData("new_armature"), a->getArmatureData());
    EXPECT_EQ(manager->getAnimationData("new_armature"), a->getAnimation()->getAnimationData());
}

TEST_F(ArmatureNodeBuildTest, BonesAreBuiltParentsFirstInFileOrderAndDrawnInThatOrder) {
    registerRig();
    Armature* a = Armature::create("rig");
    ASSERT_NE(a, nullptr);
    std::vector<std::string> order;
    for (Bone* b : a->getBoneList()) order.push_back(b->getName());
    EXPECT_EQ(order, (std::vector<std::string>{"root", "arm", "idle", "nest"}));
    std::vector<std::string> children;
    for (Node* n : a->getChildren()) children.push_back(n->getName());
    // Children are drawn in this order when they share a z order, so the bone list and the child
    // list must agree for later bones to lie on top.
    EXPECT_EQ(children, order);
    EXPECT_EQ(a->getBone("arm")->getParentBone(), a->getBone("root"));
    // The three are root, idle and nest; arm hangs under root and is left out.
    EXPECT_EQ(a->getTopBoneList().size(), 3);
}

// The picture of the rig, read from the quads the skins are drawn with: at
// frame 0 of the first movement, then at played time 15, halfway between
// the key frames 10 and 20.
TEST_F(ArmatureNodeBuildTest, DrawsThePoseOfTheKeyFramesAndBetweenThem) {
    registerRig();
    Armature* a = Armature::create("rig");
    ASSERT_NE(a, nullptr);
    // A step of no time draws the pose as built, before any movement has been started by name.
    step(a, 0);
    EXPECT_EQ(quadCentre(a->getBone("root")), Vec2(0, 0));
    EXPECT_EQ(quadCentre(a->getBone("arm")), Vec2(0, 0));
    // No track in the first movement: nothing shown.
    EXPECT_EQ(a->getBone("idle")->getDisplayRenderNode(), nullptr);

    a->getAnimation()->play("walk");
    // Fifteen steps end at frame 15, halfway from root's key frame 10 to 20: x = 10 + (30 - 10) *
    // 0.5 = 20. The arm has keys at 0 and 20 alone, so its own y is 20 * 15 / 20 = 15.
    for (int i = 0; i < 15; ++i) step(a);
    const Vec2 root = quadCentre(a->getBone("root"));
    EXPECT_NEAR(root.x, 20, 1e-3);
    EXPECT_NEAR(root.y, 0, 1e-3);
    // The arm is placed through its parent: its own 15 up plus the root's 20.
    const Vec2 arm = quadCentre(a->getBone("arm"));
    EXPECT_NEAR(arm.x, 20, 1e-3);
    EXPECT_NEAR(arm.y, 15, 1e-3);

    // The nested armature's bone follows the outer bone it is shown on.
    Bone* nest = a->getBone("nest");
    // The cast gives null both for an empty display and for one of another type, so the assert
    // below covers both cases.
    auto* inner = dynamic_cast<Armature*>(nest->getDisplayRenderNode());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(nest->getChildArmature(), inner);
    EXPECT_EQ(inner->getParentBone(), nest);
    // The nest track runs from (40, 8) to (40, 28), so at frame 15 its y is 8 + 20 * 15 / 20 = 23.
    // The core bone adds nothing of its own, which makes the outer bone's place the expected one.
    const Vec2 core = quadCentre(inner->getBone("core"));
    EXPECT_NEAR(core.x, 40, 1e-3);
    EXPECT_NEAR(core.y, 23, 1e-3);
}

TEST_F(ArmatureNodeBuildTest, PixelsShowEachBoneInItsColourWhereItsQuadSays) {
    registerRig();
    Armature* a = Armature::create("rig");
    ASSERT_NE(a, nullptr);
    a->getAnimation()->play("walk");
    for (int i = 0; i < 15; ++i) a->update(1.0f / 60.0f);
    a->setPosition(Vec2(10, 10));
    const test::Pixels pixels = render(a);
    // root at (20, 0) plus the node's own (10, 10); arm on top of it at (30,
    // 25); the nested bone at (50, 33).
    auto colourAt = [&](int x, int y) { return pixels.hex(x, pixels.height - 1 - y); };
    EXPECT_EQ(colourAt(30, 10), "255,0,0,255");
    // Root and arm may overlap here, and the arm's green must win because it is drawn after its
    // parent.
    EXPECT_EQ(colourAt(30, 25), "0,255,0,255");
    EXPECT_EQ(colourAt(50, 33), "255,0,0,255");
    EXPECT_EQ(colourAt(5, 5), "0,0,0,255");
}

TEST_F(ArmatureNodeBuildTest, TheDefaultBlendFollowsTheSkinTexture) {
    registerArmature("one", {boneData("b", "", {spriteDisplay("red.png")})},
                     {movement("m", 2, false, {track("b", {{0, 0, 0}})})});
    struct Case {
        bool premultiplied;
        const char* blend;
    };
    // The two calls differ in the source factor: 770 is GL_SRC_ALPHA and 1 is GL_ONE, for colours
    // already multiplied by their alpha. Both use 771, GL_ONE_MINUS_SRC_ALPHA, for the
    // destination.
    for (const Case& c : {Case{false, "glBlendFunc(770, 771)"}, Case{true, "glBlendFunc(1, 771)"}}) {
        // The flag is changed before the armature is created, so the choice comes out the same
        // whether blending is picked at creation or at drawing.
        sheet->setPremultiplied(c.premultiplied);
        Armature* a = Armature::create("one");
        ASSERT_NE(a, nullptr);
        // The cache may already hold the expected blend and would then skip the GL call, leaving
        // the recorder nothing to find.
        glstate::invalidateStateCache();
        gl::Recorder rec(true);
        a->visit(director->getRenderer(), Mat4::IDENTITY, 0);
        director->getRenderer()->render();
        director->getRenderer()->clean();
        const auto blends = rec.texts("glBlendFunc");
        EXPECT_NE(std::find(blends.begin(), blends.end(), c.blend), blends.end()) << c.blend;
    }
}

TEST_F(ArmatureNodeBuildTest, ABoneMovedToAnUnknownParentIsATopBoneOnce) {
    registerRig();
    Armature* a = Armature::create("rig");
    ASSERT_NE(a, nullptr);
    Bone* arm = a->getBone("arm");
    a->changeBoneParent(arm, "nobody");
    // The second, identical call is the point: a bone that is already on the top list must not be
    // added again.
    a->changeBoneParent(arm, "nobody");
    // An empty parent name for a bone that is already on top must leave the list as it was.
    a->changeBoneParent(a->getBone("idle"), "");
    EXPECT_EQ(arm->getParentBone(), nullptr);
    int listed = 0;
    for (Bone* b : a->getTopBoneList()) listed += b == arm;
    EXPECT_EQ(listed, 1);
    // Root, idle and nest were there before; arm makes four.
    EXPECT_EQ(a->getTopBoneList().size(), 4);

    a->changeBoneParent(arm, "idle");
    EXPECT_EQ(arm->getParentBone(), a->getBone("idle"));
    // Gaining a parent has to take the bone off the top list, or it would be updated from two
    // places.
    EXPECT_EQ(a->getTopBoneList().getIndex(arm), -1);
}

TEST_F(ArmatureNodeBuildTest, ABoneRemovedRecursivelyTakesItsDescendantsApart) {
    registerArmature("chain",
                     {boneData("a", "", {}), boneData("b", "a", {}), boneData("c", "b", {spriteDisplay("red.png")})},
                     {movement("m", 2, false, {track("c", {{0, 0, 0}})})});
    // Recursion decides what happens to c when b goes: with it, c loses its parent and its
    // display; without it, c keeps both.
    for (bool recursion : {true, false}) {
        Armature* armature = Armature::create("chain");
        ASSERT_NE(armature, nullptr);
        Bone* b = armature->getBone("b");
        Bone* c = armature->getBone("c");
        armature->removeBone(b, recursion);
        EXPECT_EQ(armature->getBone("b"), nullptr);
        EXPECT_EQ(armature->getBone("a")->getChildBones().size(), 0);
        EXPECT_EQ(c->getParentBone() == nullptr, recursion);
        EXPECT_EQ(c->getDisplayRenderNode() == nullptr, recursion);
        // The update walks the bones that are left and would trip over a removed one still on a
        // list.
        armature->update(1.0f / 60.0f);
    }
}

TEST_F(ArmatureNodeBuildTest, SetAnimationKeepsTheNewAnimationAndFreesTheOldOnce) {
    registerRig();
    Armature* a = Armature::create("rig");
    ASSERT_NE(a, nullptr);
    // The pool is cleared below and lets go of the reference from create, so the test needs one of
    // its own to keep the armature alive.
    a->retain();
    auto* replacement = studio::ArmatureAnimation::create(a);
    // A new animation starts without movements, so it borrows the record of the old one to be able
    // to find "walk".
    replacement->setAnimationData(a->getAnimation()->getAnimationData());
    a->setAnimation(replacement);
    PoolManager::getInstance()->getCurrentPool()->clear();
    // Still alive after the pool let go of its reference.
    EXPECT_EQ(a->getAnimation(), replacement);
    // The one reference left belongs to the armature. A second would leak the animation, and none
    // would leave a dangling pointer.
    EXPECT_EQ(replacement->getReferenceCount(), 1u);
    // The bones report their key frames to the new animation.
    std::vector<std::string> events;
    replacement->setFrameEventCallFunc([&](Bone*, const std::string& name, int, int) { events.push_back(name); });
    replacement->play("walk");
    // Twelve steps pass root's key frame 10 and stop short of 20, so "step" is due exactly once.
    for (int i = 0; i < 12; ++i) a->update(kFrame);
    EXPECT_EQ(events, (std::vector<std::string>{"step"}));
    a->release();
}

TEST_F(ArmatureNodeBuildTest, AnArmatureThatWasNeverInitialisedDoesNothing) {
    auto* bare = new Armature();
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    scene->addChild(bare);
    // The scene holds its own reference from addChild, so giving up the one from new leaves the
    // node alive for the calls that follow.
    bare->release();
    director->mainLoop(1.0f / 60.0f);
    // The main loop has visited the node through the scene; these direct calls reach update and
    // draw even where the loop would have passed them by.
    bare->update(1.0f / 60.0f);
    bare->draw(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(bare->getAnimation(), nullptr);
}

TEST_F(ArmatureNodeBuildTest, ABatchNodeGroupsEachRunOfArmatures) {
    registerRig();
    auto* batch = studio::BatchNode::create();
    Armature* first = Armature::create("rig");
    Armature* last = Armature::create("rig");
    batch->addChild(first);
    // The plain node splits the armatures into two runs, so two groups are expected instead of
    // one.
    batch->addChild(Node::create());
    batch->addChild(last);
    EXPECT_EQ(first->getBatchNode(), batch);

    Renderer* renderer = director->getRenderer();
    std::vector<RenderCommand::Type> seen;
    renderer->setCommandObserver([&](RenderCommand* cmd) {
        if (cmd) seen.push_back(cmd->getType());
    });
    batch->visit(renderer, Mat4::IDENTITY, 0);
    renderer->render();
    // The observer writes to a local vector and must be taken off before that vector goes out of
    // scope.
    renderer->setCommandObserver(nullptr);
    // Each armature's three skins (root, arm, the nested bone) inside its
    // own group; the plain node between them closed the first.
    using T = RenderCommand::Type;
    EXPECT_EQ(seen, (std::vector<T>{T::GROUP, T::TRIANGLES, T::TRIANGLES, T::TRIANGLES, T::GROUP, T::TRIANGLES,
                                    T::TRIANGLES, T::TRIANGLES}));

    batch->removeChild(first, true);
    // The pool has not been cleared, so the removed armature can still be read. Its batch pointer
    // has to be null, as the batch may die before it does.
    EXPECT_EQ(first->getBatchNode(), nullptr);
}

TEST_F(ArmatureNodeBuildTest, TheBoundingBoxLeavesOutBonesThatShowNothing) {
    registerRig();
    Armature* a = Armature::create("rig");
    ASSERT_NE(a, nullptr);
    const Rect before = a->getBoundingBox();
    // Display 1 of the arm names a frame the cache does not hold.
    a->getBone("arm")->changeDisplayWithIndex(1, true);
    // With the display gone the arm has nothing to measure. In the first frame it lay on root at
    // (0, 0), so the box is expected to stay as it was.
    EXPECT_EQ(a->getBone("arm")->getDisplayRenderNode(), nullptr);
    EXPECT_TRUE(a->getBoundingBox().equals(before));

    registerArmature("blank", {boneData("b", "", {})}, {movement("m", 2, false, {track("b", {{0, 0, 0}})})});
    Armature* blank = Armature::create("blank");
    ASSERT_NE(blank, nullptr);
    EXPECT_TRUE(blank->getBoundingBox().equals(Rect::ZERO));
    EXPECT_EQ(blank->getAnchorPoint(), Vec2(0, 0));
}

TEST_F(ArmatureNodeBuildTest, ABoneIsPlacedInTheWorldThroughItsArmature) {
    registerRig();
    Armature* a = Armature::create("rig");
    ASSERT_NE(a, nullptr);
    a->setPosition(100, 0);
    a->setRotation(90);
    Bone* root = a->getBone("root");
    root->setPosition(10, 0);
    root->setTransformDirty(true);
    // A step of no time rebuilds the bone's matrix from the position just set, without letting the
    // clock move the pose.
    a->update(0);
    const Vec2 world = PointApplyTransform(Vec2(0, 0), root->getNodeToWorldTransform());
    // The armature's own conversion gives one expected value and the fixed numbers below a second,
    // so a mistake shared by both conversions still shows. A rotation of 90 is clockwise: (10, 0)
    // turns to (0, -10), and adding (100, 0) gives (100, -10).
    const Vec2 expected = a->convertToWorldSpace(Vec2(10, 0));
    EXPECT_NEAR(world.x, expected.x, 1e-3);
    EXPECT_NEAR(world.y, expected.y, 1e-3);
    EXPECT_NEAR(world.x, 100, 1e-3);
    EXPECT_NEAR(world.y, -10, 1e-3);
}

TEST_F(ArmatureNodeBuildTest, ANestedArmatureOutlivingItsOuterBoneStandsAlone) {
    registerRig();
    Armature* inner = nullptr;
    {
        Armature* a = Armature::create("rig");
        ASSERT_NE(a, nullptr);
        inner = a->getBone("nest")->getChildArmature();
        ASSERT_NE(inner, nullptr);
        inner->retain();
        a->retain();
        // This drops the pool's references, so the release below is the last one and the outer
        // armature dies while the test still holds the inner one.
        PoolManager::getInstance()->getCurrentPool()->clear();
        a->release();
    }
    EXPECT_EQ(inner->getParentBone(), nullptr);
    // Marking the bone dirty makes the update work out its matrix, which is where a leftover
    // pointer to the dead outer bone would be followed.
    inner->getBone("core")->setTransformDirty(true);
    inner->update(kFrame);
    inner->release();
}

TEST_F(ArmatureNodeBuildTest, AnArmatureOutlivesTheRecordsItWasBuiltFrom) {
    registerRig();
    Armature* a = Armature::create("rig");
    ASSERT_NE(a, nullptr);
    auto* manager = studio::ArmatureDataManager::getInstance();
    manager->removeArmatureData("rig");
    manager->removeAnimationData("rig");
    // The rig is destroyed here, after its records have left the manager, so its teardown cannot
    // count on finding them there.
    PoolManager::getInstance()->getCurrentPool()->clear();
    // The records of "inner" were not removed with the rig's, so it can still be built by name.
    a = Armature::create("inner");
    ASSERT_NE(a, nullptr);
    a->retain();
    manager->removeArmatureData("inner");
    PoolManager::getInstance()->getCurrentPool()->clear();
    a->getAnimation()->play("still");
    // Playing and drawing after the removal show that the node holds on to its armature record
    // itself.
    step(a);
    EXPECT_NE(a->getArmatureData(), nullptr);
    a->release();
}
