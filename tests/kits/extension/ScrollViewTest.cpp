// Scroll views in a running scene: the drag threshold, elastic bounds,
// deceleration and the bounce back, pinch zoom, which touches are claimed,
// the scissor around the children, and lifetimes of the container and the
// animated move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CullTableSupport.h"
#include "ExtensionTestSupport.h"
#include "actions/ActionInterval.h"
#include "platform/GLRecorder.h"
#include "scene2d/ClippingRectangleNode.h"
#include "scene2d/Layer.h"

using namespace cairn;
using namespace cairn::exttest;
using extension::ScrollView;
using Direction = extension::ScrollView::Direction;

namespace {

// A 40 x 40 view at (10, 10) over a container of `content`: the container
// offsets run from (40, 40) - content to (0, 0).
class ScrollViewTest : public ViewTest {
protected:
    ScrollView* show(Direction direction, Size content = Size(100, 100)) {
        view = ScrollView::create(Size(40, 40));
        view->setPosition(10, 10);
        view->setDirection(direction);
        view->setContentSize(content);
        view->setDelegate(&delegate);
        render(view);
        delegate.log.clear();
        return view;
    }
    Vec2 offset() const { return view->getContentOffset(); }
    long count(const std::string& what) const { return std::count(delegate.log.begin(), delegate.log.end(), what); }

    ScrollView* view = nullptr;
    NotingScrollDelegate delegate;
};

TEST_F(ScrollViewTest, DragMovesOnlyPastTheThresholdAndSkipsTheArmingStep) {
    struct Step {
        Vec2 to;
        Vec2 offset;
    };
    struct Case {
        const char* name;
        Direction direction;
        bool arms;
        std::vector<Step> steps;
    } cases[] = {
        {"vertical",
         Direction::VERTICAL,
         true,
         {{{30, 25}, {0, 0}}, {{30, 20}, {0, 0}}, {{30, 12}, {0, -8}}, {{30, 11}, {0, -9}}}},
        {"horizontal", Direction::HORIZONTAL, true, {{{25, 30}, {0, 0}}, {{20, 30}, {0, 0}}, {{12, 30}, {-8, 0}}}},
        // Both axes measure the length of the step: 5.7 points stays, 7.1 arms.
        {"both", Direction::BOTH, true, {{{26, 26}, {0, 0}}, {{25, 25}, {0, 0}}, {{20, 22}, {-5, -3}}}},
        // Sideways motion never arms a vertical drag.
        {"vertical, sideways", Direction::VERTICAL, false, {{{10, 30}, {0, 0}}, {{45, 31}, {0, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.direction);
        begin(30, 30);
        for (const Step& s : c.steps) {
            move(s.to.x, s.to.y);
            EXPECT_NEAR(offset().x, s.offset.x, 1e-4);
            EXPECT_NEAR(offset().y, s.offset.y, 1e-4);
        }
        EXPECT_EQ(view->isTouchMoved(), c.arms);
        touch(3, 30, 30);
    }
}

TEST_F(ScrollViewTest, BeyondTheBoundsTheContentFollowsAtAThirdOfTheFinger) {
    show(Direction::VERTICAL);
    begin(30, 30);
    move(30, 38);  // arms
    move(30, 48);  // from the edge: still in bounds before the step
    EXPECT_FLOAT_EQ(offset().y, 10);
    move(30, 58);
    EXPECT_FLOAT_EQ(offset().y, 13.5f);
    move(30, 48);
    EXPECT_FLOAT_EQ(offset().y, 10);
    touch(3, 30, 48);
}

TEST_F(ScrollViewTest, AFlingDecaysPerFrameUntilSlowOrAtAnInsetThenBouncesBackOnce) {
    const struct {
        float lastTo;  // where the finger ends, from 10
        int frames;    // deceleration frames
        bool bounces;
    } cases[] = {
        {10, 7, true},   // passes the inset 8 points below the lower offset (-68)
        {7, 22, false},  // 3 points a frame fall to 1 inside the bounds
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastTo);
        show(Direction::VERTICAL);
        begin(30, 30);
        move(30, 20);
        move(30, 10);
        float y = -10;
        float step = -10;
        if (c.lastTo != 10) {
            move(30, c.lastTo);
            step = c.lastTo - 10;
            y += step;
        }
        ASSERT_FLOAT_EQ(offset().y, y);
        end(30, c.lastTo);
        frames(1);  // the scheduler lets a new timer's first frame pass
        ASSERT_FLOAT_EQ(offset().y, y);
        // The last step repeats at once, then shrinks by 0.95 a frame.
        int decelerating = 0;
        do {
            y += step;
            step *= 0.95f;
            frames(1);
            ++decelerating;
            ASSERT_NEAR(offset().y, y, 1e-3) << "frame " << decelerating;
        } while (y > -68 && std::fabs(step) > 1);
        EXPECT_EQ(decelerating, c.frames);
        delegate.log.clear();
        frames(10);  // 0.15 s, after the frame the move is started in
        EXPECT_NEAR(offset().y, c.bounces ? -60 : y, 1e-3);
        frames(3);
        EXPECT_EQ(count("finished"), c.bounces ? 1 : 0);
        if (c.bounces) {
            ASSERT_GE(delegate.log.size(), 2u);
            EXPECT_EQ(delegate.log.back(), "finished");
            EXPECT_EQ(delegate.log[delegate.log.size() - 2], "scroll");
        } else {
            EXPECT_TRUE(delegate.log.empty());
        }
    }
}

TEST_F(ScrollViewTest, PauseStopsTheContentsActionsUntilResumed) {
    show(Direction::BOTH);
    Node* child = Node::create();
    view->addChild(child);
    child->runAction(MoveBy::create(1, Vec2(60, 0)));
    view->pause(nullptr);
    frames(5);
    EXPECT_FLOAT_EQ(child->getPositionX(), 0);
    view->resume(nullptr);
    frames(5);
    EXPECT_GT(child->getPositionX(), 0);
}

TEST_F(ScrollViewTest, AReleaseRunsOneDecelerationFrameEvenForATinyStep) {
    show(Direction::VERTICAL);
    begin(30, 30);
    move(30, 22);
    move(30, 21);
    ASSERT_FLOAT_EQ(offset().y, -1);
    end(30, 21);
    frames(2);  // the scheduler lets a new timer's first frame pass
    EXPECT_FLOAT_EQ(offset().y, -2);
    frames(3);
    EXPECT_FLOAT_EQ(offset().y, -2);
    EXPECT_EQ(count("finished"), 0);  // in bounds: no bounce
}

TEST_F(ScrollViewTest, WithoutBounceTheContainerStaysWithinItsOffsets) {
    show(Direction::BOTH);
    view->setBounceable(false);
    const struct {
        Vec2 asked, placed;
    } cases[] = {{{30, 30}, {0, 0}}, {{-100, -100}, {-60, -60}}, {{-20, 5}, {-20, 0}}, {{-30, -30}, {-30, -30}}};
    for (const auto& c : cases) {
        view->setContentOffset(c.asked);
        EXPECT_EQ(offset(), c.placed) << c.asked.x << "," << c.asked.y;
    }
    view->setContentOffset(Vec2(0, 0));
    begin(30, 30);
    move(30, 40);
    move(40, 49);
    move(49, 49);
    EXPECT_EQ(offset(), Vec2(0, 0));
    end(49, 49);
    for (int i = 0; i < 20; ++i) {
        frames(1);
        ASSERT_EQ(offset(), Vec2(0, 0));
    }
}

TEST_F(ScrollViewTest, SmallContentRestsAtTheTopOrTheLeft) {
    const struct {
        Direction direction;
        Vec2 drag;
        Vec2 rest;
    } cases[] = {{Direction::VERTICAL, {0, -10}, {0, 20}}, {Direction::HORIZONTAL, {10, 0}, {0, 0}}};
    for (const auto& c : cases) {
        show(c.direction, Size(20, 20));
        begin(30, 30);
        move(30 + c.drag.x, 30 + c.drag.y);
        move(30 + 2 * c.drag.x, 30 + 2 * c.drag.y);
        end(30 + 2 * c.drag.x, 30 + 2 * c.drag.y);
        frames(30);
        EXPECT_NEAR(offset().x, c.rest.x, 1e-3);
        EXPECT_NEAR(offset().y, c.rest.y, 1e-3);
    }
}

TEST_F(ScrollViewTest, APinchReportsZoomThenScrollAndScalesWithinTheLimits) {
    show(Direction::BOTH);
    begin(20, 30, 1);
    begin(40, 30, 2);
    EXPECT_FALSE(view->isDragging());
    move(45, 30, 2);
    EXPECT_EQ(delegate.log, (Log{"zoom", "scroll"}));
    EXPECT_FLOAT_EQ(view->getZoomScale(), 1);
    EXPECT_EQ(offset(), Vec2(0, 0));

    view->setMaxScale(2);
    move(50, 30, 2);  // 30 / 20 of the starting spread
    EXPECT_NEAR(view->getZoomScale(), 1.5f, 1e-4);
    end(50, 30, 2);
    end(20, 30, 1);
    EXPECT_FALSE(view->isDragging());
}

TEST_F(ScrollViewTest, AThirdFingerIsClaimedAndAFourthRefused) {
    show(Direction::BOTH);
    view->setMaxScale(3);
    begin(20, 20, 1);
    begin(40, 40, 2);
    begin(30, 30, 3);
    EXPECT_EQ(refused, 0);
    begin(35, 35, 4);
    EXPECT_EQ(refused, 1);
    move(10, 10, 1);
    move(48, 48, 2);
    EXPECT_EQ(offset(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(view->getZoomScale(), 1);
    EXPECT_TRUE(delegate.log.empty());
    for (intptr_t id = 1; id <= 4; ++id) end(30, 30, id);
    EXPECT_FALSE(view->isDragging());
    EXPECT_FALSE(view->isTouchMoved());
}

TEST_F(ScrollViewTest, TouchesOutsideTheViewRectangleAreRefused) {
    const struct {
        float scaleX;
        Vec2 position;
        Vec2 at;
        bool claimed;
    } cases[] = {
        {1, {10, 10}, {5, 30}, false},
        {1, {10, 10}, {10, 10}, true},
        {1, {10, 10}, {50, 50}, true},
        // Flipped about its centre, the view covers the same square.
        {1, {10, 10}, {51, 30}, false},
        {-1, {10, 10}, {30, 30}, true},
        {-1, {10, 10}, {55, 30}, false},
        {-1, {10, 10}, {5, 30}, false},
    };
    for (const auto& c : cases) {
        show(Direction::BOTH);
        view->setScaleX(c.scaleX);
        view->setPosition(c.position);
        frames(1);
        refused = 0;
        begin(c.at.x, c.at.y);
        EXPECT_EQ(refused, c.claimed ? 0 : 1) << "scale " << c.scaleX << " at " << c.at.x << "," << c.at.y;
        end(c.at.x, c.at.y);
    }
}

TEST_F(ScrollViewTest, HitTestCoversTheViewRectangleEdgesIncludedWhateverTheOffset) {
    show(Direction::BOTH);
    for (Vec2 o : {Vec2(0, 0), Vec2(-30, -45)}) {
        view->setContentOffset(o);
        EXPECT_TRUE(view->hitTest(Vec2(10, 10)));
        EXPECT_TRUE(view->hitTest(Vec2(50, 50)));
        EXPECT_FALSE(view->hitTest(Vec2(9, 30)));
        EXPECT_FALSE(view->hitTest(Vec2(51, 30)));
        EXPECT_FALSE(view->hitTest(Vec2(30, 51)));
    }
}

TEST_F(ScrollViewTest, NodesAreVisibleOnlyInsideTheWindowAndChildrenGoToTheContainer) {
    show(Direction::BOTH);
    Node* node = Node::create();
    node->setContentSize(Size(10, 10));
    view->addChild(node);
    EXPECT_EQ(node->getParent(), view->getContainer());
    EXPECT_TRUE(view->isNodeVisible(node));
    view->setContentOffset(Vec2(-30, -30));
    EXPECT_FALSE(view->isNodeVisible(node));
    EXPECT_FALSE(view->isNodeVisible(nullptr));
    view->removeChild(node);
    EXPECT_EQ(node->getParent(), nullptr);
}

TEST_F(ScrollViewTest, AnAnimatedOffsetEndsOnceAndIsNotReportedAgain) {
    show(Direction::BOTH);
    view->setContentOffset(Vec2(-30, -30), true);
    frames(12);
    EXPECT_EQ(offset(), Vec2(-30, -30));
    EXPECT_EQ(count("finished"), 1);
    EXPECT_EQ(delegate.log.back(), "finished");
    delegate.log.clear();
    view->stopAnimatedContentOffset();
    EXPECT_TRUE(delegate.log.empty());
    view->setContentOffsetInDuration(Vec2(-10, -10), 0.1f);
    frames(10);
    EXPECT_EQ(count("finished"), 1);
    EXPECT_EQ(offset(), Vec2(-10, -10));
    // A stop in the middle ends it there, once.
    delegate.log.clear();
    view->setContentOffset(Vec2(-40, -40), true);
    frames(2);
    view->stopAnimatedContentOffset();
    view->stopAnimatedContentOffset();
    frames(12);
    EXPECT_EQ(count("finished"), 1);
    EXPECT_GT(offset().x, -40);
}

TEST_F(ScrollViewTest, TheZoomTweenReachesItsScale) {
    show(Direction::BOTH);
    view->setMaxScale(2);
    view->setZoomScale(2, true);
    frames(12);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 2);
    EXPECT_GE(count("zoom"), 2);
}

TEST_F(ScrollViewTest, WithoutAContainerEveryOperationDoesNothing) {
    show(Direction::BOTH);
    Node* container = view->getContainer();
    view->removeAllChildren();
    EXPECT_EQ(container->getParent(), nullptr);
    view->setContentOffset(Vec2(-10, -10));
    view->setContentOffset(Vec2(-20, -20), true);
    view->setZoomScale(2, true);
    begin(30, 30);
    move(30, 10);
    move(30, 5);
    end(30, 5);
    view->pause(nullptr);
    view->resume(nullptr);
    frames(20);

    // A view made without init, as scripts may: no container at all.
    auto* bare = new ScrollView();
    bare->setContentSize(Size(10, 10));
    bare->setContentOffset(Vec2(1, 1), true);
    bare->stopAnimatedContentOffset();
    bare->setZoomScaleInDuration(2, 0.1f);
    bare->updateInset();
    bare->pause(nullptr);
    bare->resume(nullptr);
    EXPECT_EQ(bare->getContentOffset(), Vec2::ZERO);
    EXPECT_TRUE(bare->getContentSize().equals(Size::ZERO));
    EXPECT_FALSE(bare->isNodeVisible(container));
    EXPECT_FALSE(bare->isNodeVisible(nullptr));
    view->getParent()->addChild(bare);
    frames(2);
    bare->removeFromParent();
    bare->release();
}

TEST_F(ScrollViewTest, AViewDestroyedMidAnimationLeavesItsContainerSafe) {
    show(Direction::BOTH);
    Node* container = view->getContainer();
    container->retain();
    Node* scene = view->getParent();
    view->setContentOffset(Vec2(-30, -30), true);
    frames(2);
    view->removeFromParent();
    frames(1);  // the view dies with the frame's pool
    const Vec2 stopped = container->getPosition();
    EXPECT_NE(stopped, Vec2(-30, -30));
    scene->addChild(container);
    frames(15);
    // The tween died with its view: back in a scene, the container stays put.
    EXPECT_EQ(container->getPosition(), stopped);
    EXPECT_EQ(container->getNumberOfRunningActions(), 0);
    container->removeFromParent();
    container->release();
}

// Picture: a 40 x 40 view at (8, 8) and a 32 x 32 view inside its
// container at (24, 24), so at (32, 32) in the window, each over a
// container filled with one colour.
class ScrollViewClipTest : public ViewTest {};

TEST_F(ScrollViewClipTest, NestedViewsClipToTheirIntersection) {
    auto* outer = ScrollView::create(Size(40, 40), LayerColor::create(Color4B(255, 0, 0, 255), 64, 64));
    outer->setPosition(8, 8);
    auto* inner = ScrollView::create(Size(32, 32), LayerColor::create(Color4B(0, 255, 0, 255), 64, 64));
    inner->setPosition(24, 24);
    outer->addChild(inner);
    Node* holder = Node::create();
    holder->addChild(outer);
    const test::Pixels p = render(holder);
    const Color4B red(255, 0, 0, 255), green(0, 255, 0, 255), black(0, 0, 0, 255);
    EXPECT_TRUE(near(p, 12, 12, red));
    EXPECT_TRUE(near(p, 46, 12, red));
    EXPECT_TRUE(near(p, 34, 34, green));
    EXPECT_TRUE(near(p, 46, 46, green));
    EXPECT_TRUE(near(p, 52, 36, black));  // inner view, outside the outer one
    EXPECT_TRUE(near(p, 36, 52, black));
    EXPECT_TRUE(near(p, 4, 4, black));
    // The outer scissor is back for what the outer container draws after.
    EXPECT_TRUE(near(p, 12, 44, red));
}

TEST_F(ScrollViewClipTest, ALoneViewEnablesThenDisablesTheScissorTest) {
    auto* view = ScrollView::create(Size(20, 20), LayerColor::create(Color4B(0, 0, 255, 255), 30, 30));
    render(view);
    gl::Recorder recorder(true);
    frames(1);
    std::vector<std::string> scissor;
    for (const gl::Call& c : recorder.calls())
        if ((c.name == "glEnable" || c.name == "glDisable") && !c.args.empty() && c.args[0] == GL_SCISSOR_TEST)
            scissor.push_back(c.name);
    EXPECT_EQ(scissor, (std::vector<std::string>{"glEnable", "glDisable"}));
    // The box is the one the first frame gave GL: it is not sent again.
    EXPECT_EQ(recorder.count("glScissor"), 0u);
}

// A view's scissor narrows what its content is judged against, by the same
// table as every clip; and apart from the scissor around it, the view shows
// nothing rather than its content outside itself.
class ScrollViewCullTest : public culltable::CullTable<ViewTest> {
protected:
    // A 32 x 32 view at the window's origin over a container that does not
    // move.
    static ScrollView* viewAround(Node* node) {
        auto* view = ScrollView::create(Size(32, 32));
        view->setContentSize(Size(32, 32));
        view->setContentOffset(Vec2::ZERO);
        view->addChild(node);
        return view;
    }
};

TEST_F(ScrollViewCullTest, TheViewsScissorNarrowsTheView) {
    aClipNarrowsTheView(culltable::planeKinds(), [](Node* node) { return static_cast<Node*>(viewAround(node)); });
}

TEST_F(ScrollViewCullTest, WhatTheScissorLetsThroughIsWhatIsJudged) {
    struct Case {
        const char* name;
        // The scissor around the view, if any.
        bool enclosed;
        Rect around;
        bool clipping;
        Vec2 at;
        bool shows;
    } cases[] = {
        {"met with the scissor around it, inside both", true, Rect(16, 16, 48, 48), true, Vec2(18, 18), true},
        {"met with the scissor around it, in that one only", true, Rect(16, 16, 48, 48), true, Vec2(40, 40), false},
        {"apart from the scissor around it", true, Rect(40, 40, 24, 24), true, Vec2(40, 40), false},
        {"not clipping", false, Rect(), false, Vec2(40, 40), true},
        {"not clipping, under a scissor", true, Rect(16, 16, 48, 48), false, Vec2(40, 40), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* thing = Sprite::createWithTexture(culltable::whiteTexture(16));
        thing->setAnchorPoint(Vec2::ZERO);
        thing->setPosition(c.at);
        ScrollView* view = viewAround(thing);
        view->setClippingToBounds(c.clipping);
        Node* root = view;
        if (c.enclosed) {
            root = ClippingRectangleNode::create(c.around);
            root->addChild(view);
        }
        render(root);
        gl::Recorder rec(true);
        const test::Pixels p = frame();
        EXPECT_EQ(draws(rec), c.shows ? 1u : 0u);
        EXPECT_EQ(near(p, static_cast<int>(c.at.x) + 4, static_cast<int>(c.at.y) + 4, Color4B::WHITE), c.shows);
        EXPECT_EQ(dark(p), !c.shows);
    }
}

}  // namespace
