// The widget scroll view and its bars: drag steps with their edge and
// bounce events, the release velocity and the inertial and bounce-back
// auto-scrolls on a fixed clock, the takeover of a child's touch, and the
// bars' length, position and fade.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ScrollTestSupport.h"
#include "extension/scroll-view/ScrollView.h"
#include "scene2d/Sprite.h"
#include "ui/ScrollViewBar.h"
#include "ui/UIScrollView.h"

using namespace cairn;
using namespace cairn::ui;

namespace {

using Events = std::vector<int>;

// Drives scroll views by direct calls or by touches on the rendered surface, then checks the
// container's position, the numbers of the events raised and whether an auto-scroll still runs.
// make() builds a view and attaches the recorder; take() hands over the recorded events and
// empties the list, so a check covers the steps since the previous take(). The container's y is
// the view height less the container height at the top (100 - 300 = -200) and 0 at the bottom.
// Time has two sources: advance() moves the clock behind the velocity samples, while update()
// steps auto-scrolls and bar fades. The derived fixtures add a touchable child or scroll bars.
class ScrollViewTest : public uitest::ScrollTest {
protected:
    // A vertical view of `view` points at (14, 4) over a container of
    // `inner`, scrolled to the top.
    ScrollView* make(const Size& view, const Size& inner) {
        ScrollView* sv = ScrollView::create();
        sv->setContentSize(view);
        sv->setPosition(Vec2(14, 4));
        sv->setInnerContainerSize(inner);
        // The recorder is attached last, so the size, position and container set above leave no
        // events in the list.
        record(sv);
        return sv;
    }
    float y(ScrollView* sv) const { return sv->getInnerContainerPosition().y; }
};

// With bounce off the container cannot pass 0: 150 points lead from -200 to -50, the next 80 would
// end at 30 and are cut to 50, and a further 30 are cut to nothing.
TEST_F(ScrollViewTest, BounceOffDragStopsExactlyAtTheBottomEdge) {
    ScrollView* sv = make(Size(100, 100), Size(100, 300));
    ASSERT_FLOAT_EQ(y(sv), -200);
    take();
    sv->scrollChildren(Vec2(0, 150));
    EXPECT_FLOAT_EQ(y(sv), -50);
    // Here 9 comes with a change of position, 10 with the first step of the drag but not the
    // second, and 4 with both steps that scroll. The 1 in the next check is added on arrival at
    // the bottom edge.
    EXPECT_EQ(take(), (Events{9, 10, 4}));
    // The step that reaches the edge is shortened to it.
    sv->scrollChildren(Vec2(0, 80));
    EXPECT_FLOAT_EQ(y(sv), 0);
    EXPECT_EQ(take(), (Events{9, 4, 1}));
    // Later pushes are clamped to nothing and say nothing.
    sv->scrollChildren(Vec2(0, 30));
    EXPECT_FLOAT_EQ(y(sv), 0);
    EXPECT_EQ(take(), Events{});
}

// The first step starts on the edge and counts in full, -200 to -220. The next two start beyond it
// and count half, so 20 points of finger move the container 10: -230, then -240.
TEST_F(ScrollViewTest, BounceOnOvershootsAtHalfSpeedAndReturnsInOneSecond) {
    ScrollView* sv = make(Size(100, 100), Size(100, 300));
    sv->setBounceEnabled(true);
    take();
    sv->beginTouchScroll(nullptr);
    sv->scrollChildren(Vec2(0, -20));
    EXPECT_FLOAT_EQ(y(sv), -220);
    // 5 tells of the overshoot past the top and 0 of the top edge. Both come again with the later
    // outward steps, while 10 stays with the first one.
    EXPECT_EQ(take(), (Events{5, 9, 10, 4, 0}));
    for (float expected : {-230.0f, -240.0f}) {
        sv->scrollChildren(Vec2(0, -20));
        EXPECT_FLOAT_EQ(y(sv), expected);
        EXPECT_EQ(take(), (Events{5, 9, 4, 0}));
    }
    // Sideways finger movement in a vertical view moves nothing, so it
    // raises neither scrolling nor left and right edge events.
    sv->scrollChildren(Vec2(12, 0));
    EXPECT_FLOAT_EQ(y(sv), -240);
    EXPECT_EQ(take(), Events{});
    // A fast flick was sampled, yet the release bounces back instead.
    sv->gatherTouchMove(Vec2(0, -300));
    advance(50);
    sv->gatherTouchMove(Vec2(0, -300));
    // At release the container is 40 points past the top, so the auto-scroll that starts here has
    // to head back to -200 and not follow the sampled 600 points further out.
    sv->endTouchScroll(nullptr);
    EXPECT_TRUE(sv->isAutoScrolling());
    EXPECT_EQ(take().back(), 11);
    for (int i = 0; i < 9; ++i) sv->update(0.1f);
    EXPECT_TRUE(sv->isAutoScrolling());
    // After 0.9 s the return has slowed to within about half a point of the edge but has not
    // reached it; the tenth step completes the second and must land on -200 exactly.
    EXPECT_GT(y(sv), -200.01f - 0.5f);
    EXPECT_LT(y(sv), -200.0f);
    take();
    sv->update(0.1f);
    EXPECT_FALSE(sv->isAutoScrolling());
    EXPECT_FLOAT_EQ(y(sv), -200);
    const Events tail = take();
    ASSERT_FALSE(tail.empty());
    // The end event 12 is raised before the last change of position is reported, so it stands
    // first in the list. A listener that reads the position on 12 cannot rely on having seen the
    // final 9.
    EXPECT_EQ(tail.front(), 12);
}

// Here y may run from -200 to 0 and x has no room at all, so 5 points beyond either limit name one
// side. The last case lies outside on two sides and raises two bounce events, 6 before 7.
TEST_F(ScrollViewTest, BounceEventsNameEverySide) {
    struct Case {
        Vec2 position;
        Events bounces;
    } cases[] = {
        {Vec2(0, -205), {5}}, {Vec2(0, 5), {6}}, {Vec2(5, -200), {7}}, {Vec2(-5, -200), {8}}, {Vec2(5, 5), {6, 7}},
    };
    for (const Case& c : cases) {
        ScrollView* sv = make(Size(100, 100), Size(100, 300));
        // Both directions are enabled so that the sideways cases count as well; the take() below
        // then drops whatever the two setters raised.
        sv->setDirection(ScrollView::Direction::BOTH);
        sv->setBounceEnabled(true);
        take();
        sv->setInnerContainerPosition(c.position);
        Events want = c.bounces;
        // The report of the move, 9, follows the bounce events, and there is one of it even when
        // two sides bounce.
        want.push_back(9);
        EXPECT_EQ(take(), want) << c.position.x << ", " << c.position.y;
        // The same position again is no move.
        sv->setInnerContainerPosition(c.position);
        EXPECT_EQ(take(), Events{});
    }
}

// Touches through the GL view: four moves and the release step of 20
// points, 20 ms apart, give 1000 points per second.
TEST_F(ScrollViewTest, ReleaseVelocityStartsAnInertialScroll) {
    // Both runs drag the same 100 points, release step included. At 20 ms a step they take 0.1 s,
    // at 100 ms they take 0.5 s, so the pace alone decides whether inertia starts.
    for (int stepMs : {20, 100}) {
        ScrollView* sv = make(Size(100, 120), Size(100, 1000));
        render(sv);
        take();
        touch(0, 50, 10);
        for (float fy : {30.0f, 50.0f, 70.0f, 90.0f}) {
            advance(stepMs);
            touch(1, 50, fy);
        }
        // The clock moves before the release as well, because the release is the fifth sample and
        // needs its own share of time.
        advance(stepMs);
        touch(2, 50, 110);
        // The top is at 120 - 1000 = -880. Four moves of 20 points scroll 80 of them, which leaves
        // -800; the release adds its 20 points to the speed and not to the position.
        EXPECT_FLOAT_EQ(y(sv), -880 + 80) << "the release step is sampled, not scrolled";
        if (stepMs == 100) {
            // 0.5 s of samples is too slow a release for inertia.
            EXPECT_FALSE(sv->isAutoScrolling());
            continue;
        }
        ASSERT_TRUE(sv->isAutoScrolling());
        // The expected duration is the fourth root of a fifth of the speed: 1000 / 5 = 200, and
        // its fourth root is about 3.76 s.
        const float total = std::sqrt(std::sqrt(1000.0f / 5.0f));
        EXPECT_NEAR(total, 3.76f, 0.01f);
        // The speed of 1000 carries the container 700 points, from -800 to -100. That target lies
        // short of the bottom edge at 0, so no bounce disturbs the curve. At half time 700 x
        // 0.96875 = 678.125 points are done, which gives -121.875.
        sv->update(total / 2);
        // The quintic ease-out at half time: (-0.5)^5 + 1.
        EXPECT_NEAR(y(sv), -800 + 700 * 0.96875f, 0.01f);
        take();
        sv->update(total / 2);
        EXPECT_NEAR(y(sv), -100, 0.01f);
        EXPECT_FALSE(sv->isAutoScrolling());
        EXPECT_EQ(take(), (Events{12, 9}));
    }
}

// The huge first sample has to drop out once five more have come in. Those five make 50 points in
// 0.05 s, or 1000 per second; with the first still counted it would be 5050 points in 0.06 s,
// about 84,000.
TEST_F(ScrollViewTest, VelocityKeepsTheLastFiveSamples) {
    ScrollView* sv = make(Size(100, 100), Size(100, 300));
    sv->beginTouchScroll(nullptr);
    advance(10);
    sv->gatherTouchMove(Vec2(0, 5000));
    for (int i = 0; i < 5; ++i) {
        advance(10);
        sv->gatherTouchMove(Vec2(0, 10));
    }
    const Vec2 v = sv->computeTouchMoveVelocity();
    EXPECT_NEAR(v.y, 1000, 0.01f);
    EXPECT_FLOAT_EQ(v.x, 0);
}

// An auto-scroll can be cut short in two ways: a press ends it without an event, while
// stopAutoScroll() raises 12. Calling stopAutoScroll() when nothing runs raises nothing.
TEST_F(ScrollViewTest, PressStopsAnAutoScrollSilently) {
    ScrollView* sv = make(Size(100, 100), Size(100, 300));
    sv->startAttenuatingAutoScroll(Vec2(0, 100), Vec2(0, 1000));
    sv->update(0.1f);
    ASSERT_TRUE(sv->isAutoScrolling());
    take();
    sv->beginTouchScroll(nullptr);
    EXPECT_FALSE(sv->isAutoScrolling());
    EXPECT_EQ(take(), Events{});
    sv->stopAutoScroll();
    EXPECT_EQ(take(), Events{});
    sv->scrollToBottom(1.0f, true);
    // No update() has run since the scroll was started, so the container has not moved and 12
    // stands alone, without a 9.
    sv->stopAutoScroll();
    EXPECT_EQ(take(), Events{12});
}

// scrollToBottom() with a time of 0 still waits for update(). The first frame, however short, is
// past the whole duration and must put the container on the edge itself.
TEST_F(ScrollViewTest, ZeroTimeAutoScrollCompletesOnTheNextFrame) {
    ScrollView* sv = make(Size(100, 100), Size(100, 300));
    sv->scrollToBottom(0, true);
    sv->update(1.0f / 60);
    EXPECT_FALSE(sv->isAutoScrolling());
    EXPECT_FLOAT_EQ(y(sv), 0);
}

// There are 200 points of travel each way. Vertically 0 % is y -200 and 100 % is y 0, so 50 %
// gives -100; horizontally 0 % is x 0 and 100 % is x -200.
TEST_F(ScrollViewTest, DestinationsAndPercentages) {
    ScrollView* sv = make(Size(100, 100), Size(300, 300));
    EXPECT_FLOAT_EQ(sv->getScrolledPercentVertical(), 0);
    sv->jumpToBottom();
    EXPECT_FLOAT_EQ(sv->getScrolledPercentVertical(), 100);
    sv->jumpToPercentVertical(50);
    EXPECT_FLOAT_EQ(y(sv), -100);
    // Corner and both-direction requests need direction 3.
    sv->jumpToTopLeft();
    sv->jumpToPercentBothDirection(Vec2(0, 0));
    sv->scrollToBottomLeft(0, false);
    EXPECT_FALSE(sv->isAutoScrolling());
    // The three requests above leave the container where the 50 % jump put it, since the view is
    // still vertical.
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, -100));
    sv->setDirection(ScrollView::Direction::BOTH);
    sv->jumpToRight();
    EXPECT_FLOAT_EQ(sv->getInnerContainerPosition().x, -200);
    EXPECT_FLOAT_EQ(sv->getScrolledPercentHorizontal(), 100);
    sv->jumpToTopLeft();
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, -200));
    sv->jumpToPercentBothDirection(Vec2(50, 100));
    // 50 % of the horizontal travel is x -100 and 100 % of the vertical travel is y 0.
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(-100, 0));
}

// A container no larger than the view has nothing to scroll: 0 % rather
// than a division by zero.
TEST_F(ScrollViewTest, ScrolledPercentIsZeroWithoutRoomToScroll) {
    ScrollView* sv = make(Size(100, 100), Size(40, 40));
    // The requested 40 x 40 is raised to the view's own size, which leaves a travel of zero. The
    // percentages are compared with 0 directly, and a NaN from 0 / 0 would fail that.
    EXPECT_TRUE(sv->getInnerContainerSize().equals(Size(100, 100)));
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, 0));
    EXPECT_EQ(sv->getScrolledPercentVertical(), 0);
    EXPECT_EQ(sv->getScrolledPercentHorizontal(), 0);
    EXPECT_EQ(sv->getScrolledPercentBothDirection(), Vec2::ZERO);
}

// Adds a touchable child inside the view and records its touch phases, to show who owns a touch.
// The container starts at 120 - 400 = -280, so the child's y of 340 appears at 60 in the view and,
// with the view at (14, 4), at 64 on the surface.
class ScrollTouchTest : public ScrollViewTest {
protected:
    void SetUp() override {
        ScrollViewTest::SetUp();
        sv = make(Size(100, 120), Size(100, 400));
        child = Widget::create();
        // Sizing by content is switched off first so that the 60 x 60 set next is the size that
        // holds.
        child->ignoreContentAdaptWithSize(false);
        child->setContentSize(Size(60, 60));
        child->setPosition(Vec2(50, 340));
        child->setTouchEnabled(true);
        child->addTouchEventListener([this](Ref*, Widget::TouchEventType t) { phases.push_back(static_cast<int>(t)); });
        sv->addChild(child);
        render(sv);
        take();
    }
    ScrollView* sv = nullptr;
    Widget* child = nullptr;
    std::vector<int> phases;
};

// At 160 DPI and a scale of 1, 0.04375 inch is exactly 7 points.
TEST_F(ScrollTouchTest, ChildKeepsItsTouchUntilTheCancelOffset) {
    EXPECT_FLOAT_EQ(sv->pointsToInches(Vec2(0, 8)), 0.05f);
    // The child's centre sits at (64, 64) on the surface.
    touch(0, 64, 64);
    ASSERT_TRUE(child->isHighlighted());
    // 6.4 points are 0.04 inch, still below the offset, so the child stays highlighted and the
    // container does not move.
    touch(1, 64, 64 + 6.4f);
    EXPECT_TRUE(child->isHighlighted());
    EXPECT_FLOAT_EQ(y(sv), -280);
    // The distance is counted from the press: 8 points are 0.05 inch and exceed the offset. The
    // view then scrolls by this last step alone, 8 - 6.4 = 1.6 points, so the container does not
    // jump by the distance held back before.
    touch(1, 64, 64 + 8);
    EXPECT_FALSE(child->isHighlighted());
    EXPECT_FLOAT_EQ(y(sv), -280 + 1.6f);
    touch(2, 64, 64 + 8);
    // The child's release is a cancel: no click.
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 1, 3}));
}

// The child covers y 34 to 94 on the surface, so a press at 10 lands on the view itself. No cancel
// offset applies then, and the first move scrolls its full 20 points.
TEST_F(ScrollTouchTest, TouchOnTheViewItselfScrolls) {
    touch(0, 64, 10);
    touch(1, 64, 30);
    EXPECT_FLOAT_EQ(y(sv), -260);
    touch(2, 64, 30);
    EXPECT_EQ(take(), (Events{9, 10, 4, 11}));
}

// ---- bars ---------------------------------------------------------------------------

class ScrollBarTest : public ScrollViewTest {
protected:
    // make() sized the container before there were any bars. The size is set again once they
    // exist, so the bars are measured with the container in place.
    ScrollView* withBars(const Size& inner) {
        ScrollView* sv = make(Size(400, 400), inner);
        sv->setScrollBarEnabled(true);
        sv->setInnerContainerSize(inner);
        return sv;
    }
    // The body's vertical scale serves as the bar's length in points.
    static float length(ScrollViewBar* bar) { return bar->getBody()->getScaleY(); }
};

// The bar keeps 20 points from the view's ends, which leaves a track of 360. Half of an 800-point
// container is visible, so the bar takes 180; at the top it starts at 20 + 180 = 200 and ends at
// 380.
TEST_F(ScrollBarTest, LengthAndPositionFollowTheContainer) {
    ScrollView* sv = withBars(Size(400, 800));
    ScrollViewBar* bar = sv->getVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(sv->getHorizontalScrollBar(), nullptr);
    EXPECT_FLOAT_EQ(length(bar), 180);
    EXPECT_FLOAT_EQ(bar->getPosition().y, 200);
    EXPECT_FLOAT_EQ(bar->getPosition().x, 380);
    EXPECT_FLOAT_EQ(bar->getUpperHalfCircle()->getPositionY(), 180);
    // Pulled 10 points beyond the top, each point counts 20 times.
    sv->setBounceEnabled(true);
    sv->moveInnerContainerBy(Vec2(0, -10), false);
    // The 10 points count as 200 more of container: 360 x 400 / (800 + 200) = 144.
    EXPECT_FLOAT_EQ(length(bar), 144);

    ScrollView* flat = withBars(Size(400, 400));
    // A container as large as the view has no travel to divide by, and the bar rests at the lower
    // margin of 20.
    EXPECT_FLOAT_EQ(flat->getVerticalScrollBar()->getPosition().y, 20);
}

// The bar's own update() is called by hand, so the fade advances by exactly the times given. Half
// of the opacity is gone after 0.1 s, and the second call runs past the end and must stop at 0.
TEST_F(ScrollBarTest, AutoHideFadesAfterTheLastStep) {
    ScrollView* sv = withBars(Size(400, 800));
    ScrollViewBar* bar = sv->getVerticalScrollBar();
    sv->moveInnerContainerBy(Vec2(0, 10), false);
    EXPECT_EQ(bar->getDisplayedOpacity(), 102);
    bar->update(0.1f);
    EXPECT_EQ(bar->getDisplayedOpacity(), 51);
    bar->update(0.2f);
    EXPECT_EQ(bar->getDisplayedOpacity(), 0);
    // With auto-hide off, a new opacity waits for the next switch.
    sv->setScrollBarAutoHideEnabled(false);
    // Switching auto-hide off brings a faded bar back at once, without another scroll step.
    EXPECT_EQ(bar->getDisplayedOpacity(), 102);
    sv->setScrollBarOpacity(200);
    EXPECT_EQ(bar->getDisplayedOpacity(), 102);
    sv->setScrollBarAutoHideEnabled(false);
    EXPECT_EQ(bar->getDisplayedOpacity(), 200);
}

TEST_F(ScrollBarTest, WidthScalesBodyAndCaps) {
    ScrollView* sv = withBars(Size(400, 800));
    ScrollViewBar* bar = sv->getVerticalScrollBar();
    sv->setScrollBarWidth(6);
    EXPECT_FLOAT_EQ(sv->getScrollBarWidth(), 6);
    EXPECT_FLOAT_EQ(bar->getUpperHalfCircle()->getScaleX(), 0.5f);
    // The lower cap is turned over by a negative scale, so a change of width has to keep the sign
    // as well as the size.
    EXPECT_FLOAT_EQ(bar->getLowerHalfCircle()->getScaleY(), -0.5f);
}

// Bars start out for a vertical view, and setDirection() has to add or remove them to match. NONE
// gets both bars, just as BOTH does.
TEST_F(ScrollBarTest, DirectionChoosesTheBars) {
    struct Case {
        ScrollView::Direction direction;
        bool vertical, horizontal;
    } cases[] = {
        {ScrollView::Direction::NONE, true, true},
        {ScrollView::Direction::VERTICAL, true, false},
        {ScrollView::Direction::HORIZONTAL, false, true},
        {ScrollView::Direction::BOTH, true, true},
    };
    for (const Case& c : cases) {
        ScrollView* sv = withBars(Size(800, 800));
        sv->setDirection(c.direction);
        EXPECT_EQ(sv->getVerticalScrollBar() != nullptr, c.vertical) << static_cast<int>(c.direction);
        EXPECT_EQ(sv->getHorizontalScrollBar() != nullptr, c.horizontal) << static_cast<int>(c.direction);
    }
    ScrollView* sv = withBars(Size(800, 800));
    sv->setDirection(ScrollView::Direction::HORIZONTAL);
    sv->setScrollBarPositionFromCorner(Vec2(30, 10));
    ScrollViewBar* bar = sv->getHorizontalScrollBar();
    EXPECT_EQ(bar->getPositionFromCorner(), Vec2(30, 10));
    // The bar's place is read after a one-point scroll, which lays it out with the new corner
    // distance; its y is then the 10 given above.
    sv->moveInnerContainerBy(Vec2(-1, 0), false);
    EXPECT_FLOAT_EQ(bar->getPosition().y, 10);
    EXPECT_FLOAT_EQ(bar->getRotation(), 90);
}

// A bar that does not exist is neither written nor read.
TEST_F(ScrollBarTest, MissingBarsAreLeftAlone) {
    ScrollView* off = make(Size(100, 100), Size(100, 300));
    off->setScrollBarPositionFromCornerForVertical(Vec2(5, 5));
    off->setScrollBarPositionFromCornerForHorizontal(Vec2(5, 5));
    off->setScrollBarPositionFromCorner(Vec2(5, 5));
    EXPECT_EQ(off->getScrollBarPositionFromCornerForVertical(), Vec2::ZERO);
    EXPECT_EQ(off->getScrollBarPositionFromCornerForHorizontal(), Vec2::ZERO);
    EXPECT_FLOAT_EQ(off->getScrollBarWidth(), 0);
    EXPECT_EQ(off->getScrollBarOpacity(), 255);

    ScrollView* vertical = withBars(Size(400, 800));
    vertical->setScrollBarPositionFromCornerForHorizontal(Vec2(7, 7));
    vertical->setScrollBarPositionFromCorner(Vec2(30, 40));
    EXPECT_EQ(vertical->getScrollBarPositionFromCornerForVertical(), Vec2(30, 40));
    EXPECT_EQ(vertical->getScrollBarPositionFromCornerForHorizontal(), Vec2::ZERO);
}

TEST_F(ScrollViewTest, CloneCopiesDirectionContainerAndBars) {
    ScrollView* sv = make(Size(100, 100), Size(100, 300));
    sv->setBounceEnabled(true);
    sv->setScrollBarEnabled(true);
    sv->setScrollBarWidth(6);
    Widget* item = Widget::create();
    sv->addChild(item);
    auto* copy = dynamic_cast<ScrollView*>(sv->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isBounceEnabled());
    EXPECT_TRUE(copy->getInnerContainerSize().equals(Size(100, 300)));
    ASSERT_NE(copy->getVerticalScrollBar(), nullptr);
    EXPECT_FLOAT_EQ(copy->getScrollBarWidth(), 6);
    // Both counts have to be 1: the item is copied once, into the inner container, and neither
    // that container nor the bars count as children of the copy.
    EXPECT_EQ(copy->getChildrenCount(), 1);
    EXPECT_EQ(copy->getInnerContainer()->getChildrenCount(), 1);
}

// The extension's scroll view, clipping to its bounds, is a clipping
// ancestor of the widgets inside it.
TEST_F(ScrollViewTest, ExtensionScrollViewClipsWidgetTouches) {
    extension::ScrollView* scroller = extension::ScrollView::create(Size(40, 40));
    ASSERT_NE(scroller, nullptr);
    scroller->setPosition(Vec2(10, 10));
    Widget* w = Widget::create();
    scroller->addChild(w);
    render(scroller);
    // The scroller covers 10 to 50 on both axes, so (20, 20) lies inside and (70, 70) outside.
    // With clipping switched off below, it no longer limits the widget and the outer point passes
    // too.
    EXPECT_TRUE(w->isClippingParentContainsPoint(Vec2(20, 20)));
    EXPECT_FALSE(w->isClippingParentContainsPoint(Vec2(70, 70)));
    scroller->setClippingToBounds(false);
    EXPECT_TRUE(w->isClippingParentContainsPoint(Vec2(70, 70)));
}

}  // namespace
