// The layout component: edge and stretch rules against the parent's size,
// percent-only mode, a parent of width 0, the exclusions between the flags,
// an inactive component, binding, and widgets that hand their percent size
// and position to it.
#include <gtest/gtest.h>

#include "GeometryMatch.h"
#include "UITestSupport.h"
#include "ui/LayoutComponent.h"
#include "ui/Widget.h"

using namespace cairn;
using namespace cairn::ui;

namespace {

class LayoutComponentTest : public uitest::UITest {
protected:
    // A 100 x 40 node, anchor (0.5, 0.5), at (50, 20) in a parent of `width` x 200.
    LayoutComponent* owned(float width = 400) {
        // Every call builds a new parent and node and overwrites both fields, so the checks that
        // follow a call refer to its pair and not to an earlier one.
        parent = Node::create();
        parent->setContentSize(Size(width, 200));
        node = Node::create();
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        node->setContentSize(Size(100, 40));
        // With the anchor in the middle, the box of the node starts at (0, 0): 50 - 100 / 2 and 20
        // - 40 / 2.
        node->setPosition(Vec2(50, 20));
        parent->addChild(node);
        return LayoutComponent::bindLayoutComponent(node);
    }
    Node* parent = nullptr;
    Node* node = nullptr;
};

using HEdge = LayoutComponent::HorizontalEdge;
using VEdge = LayoutComponent::VerticalEdge;

TEST_F(LayoutComponentTest, HorizontalRules) {
    struct Case {
        const char* what;
        HEdge edge;
        bool stretch;
        bool percentOnly;
        float left, right, percentWidth;
        float wantX, wantWidth;
    };
    // The wanted values are written as sums. Right edge: the parent's 400 less the margin 10 and
    // the half width 50 gives x 340. Centre stretch: 400 - 20 - 30 leaves a width of 350, and x is
    // 20 + 175 = 195. Margins of 250 and 200 exceed 400, so the width stops at 0 instead of going
    // to -50. Without an edge, stretch takes 0.5 * 400 = 200.
    const Case cases[] = {
        {"right edge", HEdge::Right, false, false, 0, 10, 0, 400 - (10 + 50), 100},
        {"left edge", HEdge::Left, false, false, 15, 0, 0, 15 + 50, 100},
        {"centre stretch", HEdge::Center, true, false, 20, 30, 0, 20 + 0.5f * 350, 350},
        {"centre stretch, margins too wide", HEdge::Center, true, false, 250, 200, 0, 250, 0},
        {"no edge stretch takes the percent", HEdge::None, true, false, 5, 0, 0.5f, 5 + 0.5f * 200, 200},
        {"percent only ignores the right edge", HEdge::Right, false, true, 0, 10, 0, 50, 100},
        {"percent only ignores centre stretch", HEdge::Center, true, true, 20, 30, 0, 50, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new node for each row, since the rules change position and size and the percent-only
        // rows expect the starting values 50 and 100.
        LayoutComponent* lc = owned();
        lc->setStretchWidthEnabled(c.stretch);
        lc->setPercentWidth(c.percentWidth);
        lc->setHorizontalEdge(c.edge);
        lc->setLeftMargin(c.left);
        lc->setRightMargin(c.right);
        lc->setPercentOnlyEnabled(c.percentOnly);
        lc->refreshLayout();
        EXPECT_FLOAT_EQ(node->getPositionX(), c.wantX);
        EXPECT_FLOAT_EQ(node->getContentSize().width, c.wantWidth);
    }
}

TEST_F(LayoutComponentTest, VerticalRulesAndPercentOnly) {
    LayoutComponent* lc = owned();
    lc->setVerticalEdge(VEdge::Top);
    lc->setTopMargin(10);
    lc->refreshLayout();
    // The top margin counts from the upper edge of the parent, and 20 is the part of the node
    // above its anchor: 200 - 30 = 170.
    EXPECT_FLOAT_EQ(node->getPositionY(), 200 - (10 + 20));

    // Percent only keeps the fraction rules of a node without an edge.
    lc = owned();
    lc->setPercentOnlyEnabled(true);
    lc->setPositionPercentXEnabled(true);
    lc->setPositionPercentX(0.5f);
    lc->setPercentHeightEnabled(true);
    lc->setPercentHeight(0.5f);
    // The parent is resized after the fractions are set, so the values below belong to the new
    // size: 0.5 * 800 = 400 and 0.5 * 100 = 50.
    parent->setContentSize(Size(800, 100));
    lc->refreshLayout();
    EXPECT_FLOAT_EQ(node->getPositionX(), 400);
    EXPECT_FLOAT_EQ(node->getContentSize().height, 50);
}

TEST_F(LayoutComponentTest, ParentOfWidthZero) {
    LayoutComponent* lc = owned(0);
    lc->setPositionPercentXEnabled(true);
    // A fraction of a width of 0 cannot be computed, so it is taken as 0, and the node lands at x
    // 0 rather than at 30. The vertical axis is unaffected: 100 / 200 = 0.5.
    lc->setPosition(Vec2(30, 100));
    EXPECT_FLOAT_EQ(lc->getPositionPercentX(), 0);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);
    EXPECT_FLOAT_EQ(lc->getPositionPercentY(), 0.5f);
    lc->setPercentWidthEnabled(true);
    // The size follows the same rule: the 60 asked for becomes fraction 0 and with it width 0.
    lc->setSize(Size(60, 20));
    EXPECT_FLOAT_EQ(lc->getPercentWidth(), 0);
    EXPECT_FLOAT_EQ(node->getContentSize().width, 0);
}

TEST_F(LayoutComponentTest, FlagExclusions) {
    LayoutComponent* lc = owned();
    lc->setHorizontalEdge(HEdge::Right);
    // An edge and a percent position exclude each other on the same axis, and the later call wins.
    // The next lines show it in both directions.
    lc->setPositionPercentXEnabled(true);
    EXPECT_EQ(lc->getHorizontalEdge(), HEdge::None);
    lc->setHorizontalEdge(HEdge::Left);
    EXPECT_FALSE(lc->isPositionPercentXEnabled());
    lc->setVerticalEdge(VEdge::Top);
    lc->setPositionPercentYEnabled(true);
    EXPECT_EQ(lc->getVerticalEdge(), VEdge::None);

    lc->setPercentWidthEnabled(true);
    // Turning stretch on clears the percent flag of that axis.
    lc->setStretchWidthEnabled(true);
    EXPECT_FALSE(lc->isPercentWidthEnabled());
    // This call sets the percent flags of both axes but leaves stretch alone, so stretch and
    // percent width are both on afterwards. Code that reads the flags must not count on at most
    // one being set.
    lc->setUsingPercentContentSize(true);
    EXPECT_TRUE(lc->isPercentWidthEnabled());
    EXPECT_TRUE(lc->isPercentHeightEnabled());
    EXPECT_TRUE(lc->isStretchWidthEnabled());
    lc->setPercentHeightEnabled(true);
    lc->setStretchHeightEnabled(true);
    EXPECT_FALSE(lc->isPercentHeightEnabled());
}

TEST_F(LayoutComponentTest, InactiveComponentKeepsItsSettersWorking) {
    LayoutComponent* lc = owned();
    lc->setActiveEnabled(false);
    lc->setHorizontalEdge(HEdge::Right);
    lc->setRightMargin(10);
    // With the component active the right edge would move the node to 400 - (10 + 50) = 340;
    // inactive, the refresh leaves it at 50.
    lc->refreshLayout();
    EXPECT_FLOAT_EQ(node->getPositionX(), 50);
    // The setters still move the node and update the margins. At x 200 the box runs from 150 to
    // 250, which leaves 150 on either side of the 400-wide parent.
    lc->setPosition(Vec2(200, 100));
    EXPECT_EQ(node->getPosition(), Vec2(200, 100));
    EXPECT_FLOAT_EQ(lc->getLeftMargin(), 150);
    EXPECT_FLOAT_EQ(lc->getRightMargin(), 150);
    lc->setSizeWidth(40);
    EXPECT_FLOAT_EQ(node->getContentSize().width, 40);
    // The fraction is kept up to date as well: 40 / 400 = 0.1.
    EXPECT_FLOAT_EQ(lc->getPercentWidth(), 0.1f);
}

TEST_F(LayoutComponentTest, AnchorMoveKeepsTheBox) {
    LayoutComponent* lc = owned();
    const Rect before = node->getBoundingBox();
    // Changing the anchor alone would shift the box, so the position changes with it: from (50,
    // 20) to the corner of the box, (0, 0).
    lc->setAnchorPosition(Vec2(0, 0));
    EXPECT_TRUE(uitest::same(node->getBoundingBox(), before));
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
}

TEST_F(LayoutComponentTest, BindingGivesOneComponentPerNode) {
    LayoutComponent* first = owned();
    // Binding a second time hands back the component the node already has. It is stored on the
    // node under the name below, which is also how the last test gets hold of it.
    EXPECT_EQ(LayoutComponent::bindLayoutComponent(node), first);
    EXPECT_EQ(node->getComponent("__ui_layout"), first);
    EXPECT_EQ(LayoutComponent::bindLayoutComponent(nullptr), nullptr);
}

TEST_F(LayoutComponentTest, RefreshRunsDownTheTree) {
    LayoutComponent* lc = owned();
    lc->setPercentWidthEnabled(true);
    lc->setPercentWidth(0.5f);
    Node* grandchild = Node::create();
    node->addChild(grandchild);
    LayoutComponent* inner = LayoutComponent::bindLayoutComponent(grandchild);
    inner->setPercentWidthEnabled(true);
    inner->setPercentWidth(0.5f);
    // Only the outer component is refreshed by hand. A node must have its new width before its
    // children take their share: 0.5 * 400 = 200, then 0.5 * 200 = 100.
    lc->refreshLayout();
    EXPECT_FLOAT_EQ(node->getContentSize().width, 200);
    EXPECT_FLOAT_EQ(grandchild->getContentSize().width, 100);
}

TEST_F(LayoutComponentTest, WidgetHandsPercentsToTheComponent) {
    Widget* parentWidget = Widget::create();
    parentWidget->ignoreContentAdaptWithSize(false);
    parentWidget->setContentSize(Size(200, 100));
    Widget* w = Widget::create();
    w->ignoreContentAdaptWithSize(false);
    w->setLayoutComponentEnabled(true);
    parentWidget->addChild(w);
    // With the component enabled, setting the percent is enough for the size to follow, 0.5 * 200
    // by 0.25 * 100, with no setSizeType call before it. For the position the type is switched to
    // PERCENT first.
    w->setSizePercent(Vec2(0.5f, 0.25f));
    EXPECT_TRUE(uitest::same(w->getContentSize(), Size(100, 25)));
    w->setPositionType(Widget::PositionType::PERCENT);
    w->setPositionPercent(Vec2(0.25f, 0.5f));
    EXPECT_EQ(w->getPosition(), Vec2(50, 50));
    auto* lc = dynamic_cast<LayoutComponent*>(w->getComponent("__ui_layout"));
    ASSERT_NE(lc, nullptr);
    // The component is changed behind the widget's back, and the widget reports the new value: its
    // percent getters reflect what the component holds. The other axis keeps its 0.5.
    lc->setPositionPercentX(0.75f);
    EXPECT_EQ(w->getPositionPercent(), Vec2(0.75f, 0.5f));
    lc->setPercentWidth(0.1f);
    EXPECT_EQ(w->getSizePercent(), Vec2(0.1f, 0.25f));
    // The size type is passed on too: going back to ABSOLUTE switches the percent size of the
    // component off.
    w->setSizeType(Widget::SizeType::ABSOLUTE);
    EXPECT_FALSE(lc->getUsingPercentContentSize());
}

}  // namespace
