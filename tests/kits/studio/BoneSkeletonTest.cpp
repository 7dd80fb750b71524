// Bone and skeleton nodes: the typed child lists, the skeleton's bone map,
// skin switching, the skeleton-wide skin order and the batched racks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SceneGraphTestSupport.h"
#include "TestSupport.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "editor-support/studio/timeline/SkeletonNode.h"
#include "platform/GLRecorder.h"
#include "renderer/Renderer.h"
#include "scene2d/Sprite.h"

namespace cairn {
namespace {

using namespace studio::timeline;

// The bone comes back autoreleased, so it must be added to a parent or retained before the pool is
// next cleared.
BoneNode* namedBone(const std::string& name, int z = 0) {
    BoneNode* bone = BoneNode::create();
    bone->setName(name);
    bone->setLocalZOrder(z);
    return bone;
}

// Gives each test its own skeleton and a GL table that does nothing, so node and renderer code can
// run without a graphics context.
class BoneSkeletonTest : public ::testing::Test {
protected:
    // The null table goes in before the view and the skeleton are made, so GL calls made on the
    // way already land in it. The table it replaces is kept for TearDown.
    void SetUp() override {
        // Tests of this program that end the Director take its view along.
        _oldTable = gl::install(gl::nullTable());
        if (!Director::getInstance()->getOpenGLView()) sgtest::installView(Director::getInstance(), 128, 128);
        sgtest::eventLog().clear();
        skeleton = SkeletonNode::create();
        // The pool alone owns a newly created node. This reference keeps the skeleton alive when a
        // test clears the pool.
        skeleton->retain();
    }
    // The order matters. The release gives up the test's reference, clearing the pool then
    // destroys the nodes left over, and the old table returns last so that their clean-up still
    // meets the null table.
    void TearDown() override {
        skeleton->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
        gl::install(_oldTable);
    }
    // The skins drawn by one visit, in order.
    std::vector<std::string> drawnSkins() {
        // The event log is shared by the whole program, so it is emptied before the visit. Log
        // nodes write their line while being visited; the commands queued by then are thrown away
        // by clean() without rendering. Skins that are not log nodes do not show up in the result.
        sgtest::eventLog().clear();
        Renderer* renderer = Director::getInstance()->getRenderer();
        skeleton->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        renderer->clean();
        return sgtest::eventLog();
    }
    SkeletonNode* skeleton = nullptr;

private:
    gl::Table _oldTable{};
};

TEST_F(BoneSkeletonTest, NewBonesAndSkeletons) {
    BoneNode* bone = BoneNode::create();
    EXPECT_FLOAT_EQ(bone->getDebugDrawLength(), 50);
    EXPECT_FLOAT_EQ(bone->getDebugDrawWidth(), 20);
    EXPECT_EQ(bone->getDebugDrawColor(), Color4F::WHITE);
    // The outer parentheses are for the macro: the preprocessor would otherwise split its
    // arguments at the comma inside the braces.
    EXPECT_EQ(bone->getBlendFunc(), (BlendFunc{0x0302, 0x0303}));
    EXPECT_FALSE(bone->isDebugDrawEnabled());
    EXPECT_EQ(bone->getRootSkeletonNode(), nullptr);
    // The length is cut to a whole number, so 12.7 becomes 12.
    bone->setDebugDrawLength(12.7f);
    EXPECT_FLOAT_EQ(bone->getDebugDrawLength(), 12);
    // Converting NaN to an integer is undefined in C++, so the setter needs a defined answer for
    // it, which is 0.
    bone->setDebugDrawWidth(std::nanf(""));
    EXPECT_FLOAT_EQ(bone->getDebugDrawWidth(), 0);

    EXPECT_FLOAT_EQ(skeleton->getDebugDrawLength(), 20);
    EXPECT_FLOAT_EQ(skeleton->getDebugDrawWidth(), 20);
    EXPECT_EQ(skeleton->getRootSkeletonNode(), skeleton);
}

TEST_F(BoneSkeletonTest, ChildrenSplitIntoBonesAndSkinsAndJoinTheSkeleton) {
    BoneNode* arm = namedBone("arm");
    BoneNode* hand = namedBone("hand");
    // The hand is attached before the arm joins the skeleton. Joining therefore has to register
    // the whole subtree and not just the bone that was added.
    arm->addChild(hand);
    Sprite* sprite = Sprite::create();
    arm->addChild(sprite);
    EXPECT_EQ(arm->getChildBones().size(), 1);
    EXPECT_EQ(arm->getSkins().size(), 1);
    // A skin takes over the bone's blend function when it is added, and later changes of the
    // bone's are passed on to it.
    EXPECT_EQ(sprite->getBlendFunc(), arm->getBlendFunc());

    skeleton->addChild(arm);
    EXPECT_EQ(skeleton->getBoneNode("arm"), arm);
    EXPECT_EQ(skeleton->getBoneNode("hand"), hand);
    EXPECT_EQ(hand->getRootSkeletonNode(), skeleton);

    arm->setBlendFunc(BlendFunc::ADDITIVE);
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ADDITIVE);

    // Removing the arm must also unregister the hand below it. Both can still be used afterwards
    // because the pool holds a reference to them until TearDown.
    skeleton->removeChild(arm);
    EXPECT_EQ(skeleton->getBoneNode("arm"), nullptr);
    EXPECT_EQ(skeleton->getBoneNode("hand"), nullptr);
    EXPECT_EQ(hand->getRootSkeletonNode(), nullptr);
}

TEST_F(BoneSkeletonTest, RenamingMovesTheMapEntryUnlessTheNameIsTaken) {
    BoneNode* arm = namedBone("arm");
    BoneNode* leg = namedBone("leg");
    skeleton->addChild(arm);
    skeleton->addChild(leg);
    arm->setName("wing");
    EXPECT_EQ(skeleton->getBoneNode("wing"), arm);
    EXPECT_EQ(skeleton->getBoneNode("arm"), nullptr);
    // The name belongs to another bone, so its entry is not overwritten. The renamed bone stays
    // reachable under its former key "wing" instead of dropping out of the map.
    arm->setName("leg");
    EXPECT_EQ(skeleton->getBoneNode("leg"), leg);
    EXPECT_EQ(skeleton->getBoneNode("wing"), arm);
}

TEST_F(BoneSkeletonTest, RemovingABoneKeepsAnotherBoneOfTheSameName) {
    BoneNode* first = namedBone("arm");
    first->addChild(sgtest::LogNode::create("first skin"));
    BoneNode* twin = namedBone("arm");
    skeleton->addChild(first);
    skeleton->addChild(twin);  // its name is taken: no entry of its own
    EXPECT_EQ(skeleton->getBoneNode("arm"), first);

    twin->setName("other");  // the entry is the first bone's: it stays
    EXPECT_EQ(skeleton->getBoneNode("arm"), first);
    EXPECT_EQ(skeleton->getBoneNode("other"), nullptr);
    twin->setName("arm");

    // Removal has to compare the bone itself with the map entry. Going by name alone would delete
    // the entry of the first bone, which is still in the skeleton.
    skeleton->removeChild(twin);
    EXPECT_EQ(skeleton->getBoneNode("arm"), first);
    EXPECT_EQ(drawnSkins(), std::vector<std::string>{"draw first skin"});
}

TEST_F(BoneSkeletonTest, SkinsAreDrawnInOneSkeletonWideOrder) {
    BoneNode* high = namedBone("high", 2);
    BoneNode* middle = namedBone("middle", 0);
    BoneNode* low = namedBone("low", -1);
    high->addChild(sgtest::LogNode::create("high skin"));
    low->addChild(sgtest::LogNode::create("low skin"));
    middle->addChild(sgtest::LogNode::create("middle skin"));
    skeleton->addChild(high);
    skeleton->addChild(middle);
    middle->addChild(low);
    // The z orders are -1, 0 and 2. They are compared across the skeleton, so neither the order of
    // adding nor the place in the tree decides.
    EXPECT_EQ(drawnSkins(), (std::vector<std::string>{"draw low skin", "draw middle skin", "draw high skin"}));

    // Hiding a bone takes its skins and those of the bones below it along.
    middle->setVisible(false);
    EXPECT_EQ(drawnSkins(), std::vector<std::string>{"draw high skin"});
    middle->setVisible(true);
    // With z order 5 the low bone is drawn after the high one with 2, although its parent has 0. A
    // nested order would keep it next to its parent. The change comes after earlier visits, so an
    // order already built has to be renewed.
    low->setLocalZOrder(5);
    EXPECT_EQ(drawnSkins(), (std::vector<std::string>{"draw middle skin", "draw high skin", "draw low skin"}));
}

TEST_F(BoneSkeletonTest, SkinSwitching) {
    BoneNode* arm = namedBone("arm");
    skeleton->addChild(arm);
    Node* sword = Node::create();
    sword->setName("sword");
    Node* shield = Node::create();
    shield->setName("shield");
    arm->addSkin(shield, true);
    // The third argument hides the skins that were there before, which is why the shield goes
    // dark.
    arm->addSkin(sword, true, true);
    EXPECT_FALSE(shield->isVisible());
    EXPECT_TRUE(sword->isVisible());

    // The second entry names a bone the skeleton does not have. Changing to the group must pass
    // over it and still switch the arm.
    skeleton->addSkinGroup("defend", {{"arm", "shield"}, {"nobody", "x"}});
    skeleton->addSkinGroup("defend", {{"arm", "sword"}});  // the first map stays
    skeleton->changeSkins("defend");
    EXPECT_TRUE(shield->isVisible());
    EXPECT_FALSE(sword->isVisible());
    // An unknown group name changes nothing; in particular it does not hide the current skins.
    skeleton->changeSkins("never added");
    EXPECT_TRUE(shield->isVisible());
    skeleton->changeSkins(std::map<std::string, std::string>{{"arm", "sword"}});
    EXPECT_TRUE(sword->isVisible());
    EXPECT_FALSE(shield->isVisible());
    EXPECT_EQ(arm->getVisibleSkins().size(), 1);
}

TEST_F(BoneSkeletonTest, RackVerticesFollowLengthAndAnchor) {
    BoneNode* bone = BoneNode::create(100);
    bone->setContentSize(Size(40, 20));
    bone->setAnchorPoint(Vec2(0.5f, 0.5f));
    Renderer* renderer = Director::getInstance()->getRenderer();
    bone->draw(renderer, Mat4::IDENTITY, 0);
    renderer->clean();
    const Vec3* v = bone->getRackViewVertices();
    // The anchor lies at (0.5 * 40, 0.5 * 20) = (20, 10), where the second vertex sits. The tip is
    // one bone length further along x: 20 + 100 = 120. The other two lie 10 above and below the
    // axis.
    const Vec3 expected[] = {{30, 0, 0}, {20, 10, 0}, {30, 20, 0}, {120, 10, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i].y) << i;
    }
}

TEST_F(BoneSkeletonTest, AllRacksGoThroughOneBatchedCommand) {
    BoneNode* parent = skeleton;
    for (int i = 0; i < 30; ++i) {
        BoneNode* bone = namedBone("bone" + std::to_string(i));
        // Inside a skeleton a bone's own flag has no effect on its rack. Setting it on every other
        // bone makes sure that a reader of that flag would draw 15 racks instead of 30.
        bone->setDebugDrawEnabled(i % 2 == 0);  // the skeleton's flag decides
        // Half in a chain, half side by side.
        if (i < 15) {
            parent->addChild(bone);
            parent = bone;
        } else {
            skeleton->addChild(bone);
        }
    }
    skeleton->setDebugDrawEnabled(true);
    Renderer* renderer = Director::getInstance()->getRenderer();
    gl::Recorder recorder(false);
    renderer->clearDrawStats();
    // The second frame must give the same counts as the first, so racks left in the batch from an
    // earlier frame would be noticed.
    for (int frame = 0; frame < 2; ++frame) {
        recorder.clear();
        renderer->clearDrawStats();
        skeleton->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        renderer->render();
        const auto draws = recorder.texts("glDrawArrays");
        // rfind with position 0 can match only at the start of the text, so this is a test for the
        // prefix.
        const auto fans = std::count_if(draws.begin(), draws.end(),
                                        [](const std::string& d) { return d.rfind("glDrawArrays(6,", 0) == 0; });
        const auto strips = std::count_if(draws.begin(), draws.end(),
                                          [](const std::string& d) { return d.rfind("glDrawArrays(5,", 0) == 0; });
        EXPECT_EQ(fans, 30) << frame;
        EXPECT_EQ(strips, 2) << frame;  // the skeleton's own rack
        // There is still one GL call for each bone rack, 30 + 2 = 32. What the batching saves is
        // state changes between them, hence the two batches checked next.
        EXPECT_EQ(draws.size(), 32u) << frame;
        // One batch for all bone racks, one for the skeleton's own.
        EXPECT_EQ(renderer->getDrawnBatches(), 2u) << frame;
        // Four vertices for each of the 30 bones and 8 for the skeleton make 128.
        EXPECT_EQ(renderer->getDrawnVertices(), 30u * 4 + 8) << frame;
    }

    // Without debug draw no rack at all.
    skeleton->setDebugDrawEnabled(false);
    recorder.clear();
    skeleton->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    renderer->render();
    EXPECT_EQ(recorder.count("glDrawArrays"), 0u);
}

TEST_F(BoneSkeletonTest, ABoneOutsideASkeletonDrawsItsOwnRack) {
    BoneNode* bone = BoneNode::create();
    bone->retain();
    // Without a root skeleton the bone's own flag decides, and the bone draws its rack itself as a
    // single fan of 4 vertices.
    bone->setDebugDrawEnabled(true);
    bone->addChild(sgtest::LogNode::create("skin"));
    Renderer* renderer = Director::getInstance()->getRenderer();
    gl::Recorder recorder(false);
    sgtest::eventLog().clear();
    bone->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    renderer->render();
    EXPECT_EQ(recorder.texts("glDrawArrays"), std::vector<std::string>{"glDrawArrays(6, 0, 4)"});
    EXPECT_EQ(sgtest::eventLog(), std::vector<std::string>{"draw skin"});
    bone->release();
}

TEST_F(BoneSkeletonTest, BonesOutliveTheirSkeletonSafely) {
    BoneNode* arm = namedBone("arm");
    BoneNode* twin = namedBone("arm");
    // These references keep the bones alive past the skeleton. The skeleton created next gets
    // none, so clearing the pool destroys it.
    arm->retain();
    twin->retain();
    SkeletonNode* doomed = SkeletonNode::create();
    doomed->addChild(arm);
    doomed->addChild(twin);
    PoolManager::getInstance()->getCurrentPool()->clear();  // the skeleton dies
    EXPECT_EQ(arm->getRootSkeletonNode(), nullptr);
    // The twin has no map entry because its name was taken. Its link to the skeleton must be cut
    // all the same, so going through the map would not be enough.
    EXPECT_EQ(twin->getRootSkeletonNode(), nullptr);
    // Both setters concern the skeleton's drawing order. With a link left over they would reach
    // into the destroyed skeleton.
    twin->setLocalZOrder(3);
    twin->setVisible(false);
    arm->release();
    twin->release();
}

TEST_F(BoneSkeletonTest, BoundingBoxUnitesTheVisibleSkins) {
    BoneNode* arm = namedBone("arm");
    arm->setPosition(Vec2(100, 0));
    Node* skin = Node::create();
    skin->setContentSize(Size(10, 10));
    arm->addChild(skin);
    Node* hidden = Node::create();
    hidden->setContentSize(Size(500, 500));
    hidden->setVisible(false);
    arm->addChild(hidden);
    skeleton->addChild(arm);
    skeleton->setPosition(Vec2(5, 5));
    // The box is in the space of the skeleton's parent: x is 5 + 100 = 105 and y is 5 + 0 = 5. The
    // width stays 10 because the hidden skin of 500 does not count.
    const Rect box = skeleton->getBoundingBox();
    EXPECT_FLOAT_EQ(box.origin.x, 105);
    EXPECT_FLOAT_EQ(box.origin.y, 5);
    EXPECT_FLOAT_EQ(box.size.width, 10);
    // A bone without skins gives the zero rectangle, not one left at some starting value.
    EXPECT_TRUE(BoneNode::create()->getVisibleSkinsRect().equals(Rect::ZERO));
}

}  // namespace
}  // namespace cairn
