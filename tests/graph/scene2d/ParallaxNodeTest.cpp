// Parallax: children follow their ratio of the node's absolute position,
// plain addChild forms are refused, and removal forgets the ratio.
#include <gtest/gtest.h>

#include "SceneGraphTestSupport.h"
#include "renderer/Renderer.h"
#include "scene2d/ParallaxNode.h"

using namespace cairn;
using namespace cairn::sgtest;

namespace {

class ParallaxNodeTest : public SceneGraphTest {
protected:
    // The tests move nodes first and call this before checking positions, because the children are
    // repositioned during a visit. Whatever root is passed starts from an identity transform with
    // no flags set.
    void visit(Node* root) { root->visit(director->getRenderer(), Mat4::IDENTITY, 0); }
};

TEST_F(ParallaxNodeTest, ChildrenMoveByTheirRatioOfTheAbsolutePosition) {
    Node* root = Node::create();
    ParallaxNode* parallax = ParallaxNode::create();
    root->addChild(parallax);
    Node* half = namedNode("half");
    Node* fixed = namedNode("fixed");
    Node* full = namedNode("full");
    parallax->addChild(half, 0, Vec2(0.5f, 0.5f), Vec2(10, 0));
    parallax->addChild(fixed, 1, Vec2(0, 0), Vec2(0, 5));
    parallax->addChild(full, 2, Vec2(1, 1), Vec2(3, 3));
    EXPECT_EQ(childNames(parallax), (std::vector<std::string>{"half", "fixed", "full"}));

    parallax->setPosition(100, 0);
    visit(root);
    // A child's local position is offset + ratio * absolute - absolute, per axis. Here x is 10 +
    // 0.5 * 100 - 100 = -40.
    EXPECT_EQ(half->getPosition(), Vec2(-40, 0));
    // In world space the node's own 100 cancels out, leaving offset + ratio * absolute: 10 + 50 =
    // 60.
    EXPECT_EQ(half->convertToWorldSpace(Vec2::ZERO), Vec2(60, 0));
    EXPECT_EQ(fixed->getPosition(), Vec2(-100, 5));
    EXPECT_EQ(full->getPosition(), Vec2(3, 3));

    // The parent's position counts; its scale does not.
    root->setPosition(0, 40);
    root->setScale(3);
    visit(root);
    // The absolute position is now (100, 40), so y is 0 + 20 - 40 = -20. Had the scale of 3
    // counted, x would have changed too.
    EXPECT_EQ(half->getPosition(), Vec2(-40, -20));
    EXPECT_EQ(fixed->getPosition(), Vec2(-100, -35));

    // Unchanged position: direct positions survive until the next move.
    half->setPosition(7, 7);
    visit(root);
    EXPECT_EQ(half->getPosition(), Vec2(7, 7));
}

TEST_F(ParallaxNodeTest, PlainAddIsRefusedAndRemovalForgetsTheRatio) {
    ParallaxNode* parallax = ParallaxNode::create();
    parallax->addChild(namedNode("a"));
    parallax->addChild(namedNode("b"), 1);
    parallax->addChild(namedNode("c"), 1, 5);
    parallax->addChild(namedNode("d"), 1, "d");
    EXPECT_EQ(parallax->getChildrenCount(), 0);

    Node* child = namedNode("child");
    // Keeps the child alive through removeChild so that the same node can be added again.
    child->retain();
    parallax->addChild(child, 0, Vec2(0.5f, 0.5f), Vec2::ZERO);
    parallax->removeChild(child);
    EXPECT_EQ(parallax->getParallaxArray().size(), 0);
    // A different ratio from the first add, so a leftover entry would show in the array size or in
    // the position below.
    parallax->addChild(child, 0, Vec2(0, 0), Vec2::ZERO);
    child->release();
    ASSERT_EQ(parallax->getParallaxArray().size(), 1);
    parallax->setPosition(10, 10);
    visit(parallax);
    // Ratio 0 gives 0 - 10 = -10; the forgotten 0.5 would give -5.
    EXPECT_EQ(child->getPosition(), Vec2(-10, -10));
    parallax->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(parallax->getParallaxArray().size(), 0);
}

TEST_F(ParallaxNodeTest, NodeAtTheSentinelPositionIsNotRepositionedOnItsFirstVisit) {
    ParallaxNode* parallax = ParallaxNode::create();
    Node* child = namedNode("child");
    parallax->addChild(child, 0, Vec2(0, 0), Vec2::ZERO);
    parallax->setPosition(-100, -100);
    child->setPosition(1, 2);
    visit(parallax);
    // A reposition would have put the child at 0 - (-100) = 100 on both axes.
    EXPECT_EQ(child->getPosition(), Vec2(1, 2));
}

}  // namespace
