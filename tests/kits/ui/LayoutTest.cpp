// Layout parameters, the container's layout cycle and backgrounds, its
// clipping, and the three managers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "UITestSupport.h"
#include "image/Image.h"
#include "scene2d/ClippingNode.h"
#include "scene2d/DrawNode.h"
#include "scene2d/Layer.h"
#include "scene2d/RenderTexture.h"
#include "ui/Layout.h"
#include "ui/LayoutManager.h"
#include "ui/Scale9Sprite.h"

using namespace cairn;
using namespace cairn::ui;

namespace {

using Gravity = LinearLayoutParameter::LinearGravity;
using Align = RelativeLayoutParameter::RelativeAlign;

// Both concrete kinds are covered from creation to copying, and then the case where source and
// target differ in kind.
TEST(LayoutParameterTest, KindsDefaultsAndCopies) {
    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    EXPECT_EQ(linear->getLayoutType(), LayoutParameter::Type::LINEAR);
    EXPECT_EQ(linear->getGravity(), Gravity::NONE);
    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    EXPECT_EQ(relative->getLayoutType(), LayoutParameter::Type::RELATIVE);
    EXPECT_EQ(relative->getAlign(), Align::NONE);
    EXPECT_EQ(relative->getRelativeName(), "");
    EXPECT_EQ(relative->getRelativeToWidgetName(), "");
    EXPECT_EQ(LayoutParameter::create()->getLayoutType(), LayoutParameter::Type::NONE);

    linear->setMargin(Margin(1, 2, 3, 4));
    linear->setGravity(Gravity::CENTER_VERTICAL);
    // The clone comes back through the base type, so the cast only succeeds if the copy kept the
    // kind of its source. A copy that lost it stops the test here, before the pointer is used.
    auto* linearCopy = dynamic_cast<LinearLayoutParameter*>(linear->clone());
    ASSERT_NE(linearCopy, nullptr);
    EXPECT_TRUE(linearCopy->getMargin().equals(Margin(1, 2, 3, 4)));
    EXPECT_EQ(linearCopy->getGravity(), Gravity::CENTER_VERTICAL);

    relative->setMargin(Margin(5, 6, 7, 8));
    relative->setAlign(Align::LOCATION_BELOW_CENTER);
    relative->setRelativeName("me");
    relative->setRelativeToWidgetName("you");
    // The mark is raised on the source so that the false read from the clone below means
    // something: it is state of a running layout pass, and a copy starts without it while margin,
    // alignment and names come along.
    relative->_put = true;
    auto* relativeCopy = dynamic_cast<RelativeLayoutParameter*>(relative->clone());
    ASSERT_NE(relativeCopy, nullptr);
    EXPECT_EQ(relativeCopy->getAlign(), Align::LOCATION_BELOW_CENTER);
    EXPECT_EQ(relativeCopy->getRelativeName(), "me");
    EXPECT_EQ(relativeCopy->getRelativeToWidgetName(), "you");
    EXPECT_FALSE(relativeCopy->_put);

    // Across kinds only the margin moves; a null model moves nothing.
    LinearLayoutParameter* other = LinearLayoutParameter::create();
    // A value other than the default is set first. Had the gravity stayed at NONE, a copy that
    // wrongly reset it could not be told from one that left it alone.
    other->setGravity(Gravity::RIGHT);
    other->copyProperties(relative);
    EXPECT_TRUE(other->getMargin().equals(Margin(5, 6, 7, 8)));
    EXPECT_EQ(other->getGravity(), Gravity::RIGHT);
    other->copyProperties(nullptr);
    relative->copyProperties(nullptr);
    EXPECT_TRUE(other->getMargin().equals(Margin(5, 6, 7, 8)));
    EXPECT_EQ(relative->getAlign(), Align::LOCATION_BELOW_CENTER);
}

class LayoutTest : public uitest::UITest {
protected:
    // Adds a child whose size is fixed by hand, which is why adapting to the content is switched
    // off before the size is set. A parent that already has a linear or relative type gives the
    // child a parameter of that kind while adding it, so tests set the layout type before they
    // call this and then use the parameter straight away.
    static Widget* box(Layout* parent, const Size& size, const Vec2& anchor = Vec2(0.5f, 0.5f)) {
        Widget* w = Widget::create();
        w->ignoreContentAdaptWithSize(false);
        w->setContentSize(size);
        w->setAnchorPoint(anchor);
        parent->addChild(w);
        return w;
    }
    // Gives null when the widget has no parameter or one of another kind. Many tests call through
    // the result unchecked, so the parent must be a vertical or horizontal layout by then.
    static LinearLayoutParameter* linear(Widget* w) {
        return dynamic_cast<LinearLayoutParameter*>(w->getLayoutParameter());
    }
    // The counterpart for relative parents, with the same condition: null unless the current
    // parameter is of the relative kind.
    static RelativeLayoutParameter* relative(Widget* w) {
        return dynamic_cast<RelativeLayoutParameter*>(w->getLayoutParameter());
    }
};

TEST_F(LayoutTest, NewLayoutsAreBareAndChildrenGetParametersOfTheirKind) {
    Layout* l = Layout::create();
    EXPECT_TRUE(l->getContentSize().equals(Size::ZERO));
    EXPECT_EQ(l->getAnchorPoint(), Vec2::ZERO);
    EXPECT_FALSE(l->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(l->getLayoutType(), Layout::Type::ABSOLUTE);
    EXPECT_FALSE(l->isClippingEnabled());
    EXPECT_EQ(l->getBackGroundColorType(), Layout::BackGroundColorType::NONE);
    EXPECT_EQ(l->getBackGroundImageRenderer(), nullptr);
    EXPECT_EQ(l->getBackGroundColorVector(), Vec2(0, -1));

    Widget* w = box(l, Size(10, 10));
    // An absolute parent hands out no parameter. It is the later change of type that gives one to
    // a child already there.
    EXPECT_EQ(w->getLayoutParameter(), nullptr);
    l->setLayoutType(Layout::Type::VERTICAL);
    ASSERT_NE(linear(w), nullptr);
    EXPECT_EQ(linear(w)->getGravity(), Gravity::NONE);
    // Kept for comparing addresses at the end of the test. It is not read through again, since the
    // widget has moved on to other parameters by then.
    LinearLayoutParameter* first = linear(w);
    l->setLayoutType(Layout::Type::RELATIVE);
    ASSERT_NE(relative(w), nullptr);
    // The current one is relative now, so the linear kind gets a new one.
    l->setLayoutType(Layout::Type::HORIZONTAL);
    ASSERT_NE(linear(w), nullptr);
    EXPECT_NE(linear(w), first);
}

TEST_F(LayoutTest, ManagersRunOnceAtTheNextDrawAfterAChange) {
    Layout* l = Layout::create();
    l->setContentSize(Size(100, 200));
    l->setLayoutType(Layout::Type::VERTICAL);
    Widget* a = box(l, Size(50, 40));
    Widget* b = box(l, Size(50, 40));
    Widget* c = box(l, Size(50, 40));
    // Adding children and setting the type only mark the layout. The positions below exist after
    // the draw, which also clears the mark.
    EXPECT_TRUE(l->isLayoutDirty());
    render(l);
    EXPECT_FALSE(l->isLayoutDirty());
    // The stack starts at the top edge and goes down. With centre anchors and children 40 high,
    // the first centre is 200 - 20 = 180 and the next ones are 40 lower, at 140 and 100. The top
    // boundaries lie 20 above these.
    EXPECT_FLOAT_EQ(a->getPositionY(), 180);
    EXPECT_FLOAT_EQ(b->getPositionY(), 140);
    EXPECT_FLOAT_EQ(c->getPositionY(), 100);
    EXPECT_FLOAT_EQ(a->getTopBoundary(), 200);
    EXPECT_FLOAT_EQ(b->getTopBoundary(), 160);
    EXPECT_FLOAT_EQ(c->getTopBoundary(), 120);

    // Moving a child by hand lasts until something dirties the layout.
    a->setPosition(Vec2(0, 0));
    // Setting a position does not dirty the layout, so this frame runs no manager and the child
    // stays where it was put.
    frame();
    EXPECT_EQ(a->getPosition(), Vec2(0, 0));
    l->setLayoutType(Layout::Type::HORIZONTAL);
    frame();
    // Now the row runs from the left: centres at 25, 75 and 125 for widths of 50. The y is 200 -
    // 20 = 180 for all three, because children without a gravity sit at the top. The last one ends
    // at 150 in a layout 100 wide, so nothing is wrapped or squeezed.
    EXPECT_EQ(a->getPosition(), Vec2(25, 180));
    EXPECT_EQ(b->getPosition(), Vec2(75, 180));
    EXPECT_EQ(c->getPosition(), Vec2(125, 180));  // runs past the edge
}

TEST_F(LayoutTest, VerticalMarginsGravityAndScale) {
    Layout* l = Layout::create();
    l->setContentSize(Size(100, 200));
    l->setLayoutType(Layout::Type::VERTICAL);
    Widget* a = box(l, Size(20, 40), Vec2::ZERO);
    Widget* b = box(l, Size(20, 40), Vec2::ZERO);
    Widget* c = box(l, Size(20, 10), Vec2::ZERO);
    Widget* d = box(l, Size(20, 10), Vec2::ZERO);
    Node* plain = Node::create();
    plain->setPosition(Vec2(3, 3));
    // A plain node among the widgets has no layout parameter. It must neither take up room in the
    // stack nor be moved, so it should still be at (3, 3) after the pass.
    l->addChild(plain);
    linear(a)->setMargin(Margin(0, 0, 0, 5));
    linear(b)->setMargin(Margin(2, 10, 0, 0));
    linear(b)->setGravity(Gravity::RIGHT);
    c->setScale(2);
    linear(d)->setGravity(Gravity::CENTER_HORIZONTAL);
    l->forceDoLayout();
    // With the anchor at the lower left, the position is the child's bottom left corner: 200 - 40
    // = 160.
    EXPECT_EQ(a->getPosition(), Vec2(0, 160));
    // Neighbouring margins add up and do not collapse: 5 below the first child and 10 above the
    // second make a gap of 15.
    EXPECT_FLOAT_EQ(a->getBottomBoundary() - b->getTopBoundary(), 15);
    // The top is 160 - 15 = 145 and the bottom 145 - 40 = 105. Right gravity gives x = 100 - 20 =
    // 80, and the left margin of 2 is still added, so the child ends at 102, past the edge of the
    // layout.
    EXPECT_EQ(b->getPosition(), Vec2(82, 105));
    // Twice its height (bounding box) in the stack.
    EXPECT_EQ(c->getPosition(), Vec2(0, 85));
    // Below the scaled child, whose bottom is 105 - 20 = 85, this one lands at 85 - 10 = 75.
    // Centred, its x is 50 - 10 = 40.
    EXPECT_EQ(d->getPosition(), Vec2(40, 75));
    EXPECT_EQ(plain->getPosition(), Vec2(3, 3));
}

TEST_F(LayoutTest, HorizontalGravityPutsChildrenOnTheTopUnlessBottomOrCentre) {
    Layout* l = Layout::create();
    l->setContentSize(Size(300, 100));
    l->setLayoutType(Layout::Type::HORIZONTAL);
    struct Case {
        Gravity gravity;
        float y;
    };
    // The layout is 100 high and the children 20, with anchors at the lower left: the top is y =
    // 80, the bottom 0 and the centre 40. Gravities that speak of the other axis fall back to the
    // top.
    const Case cases[] = {{Gravity::NONE, 80},
                          {Gravity::LEFT, 80},
                          {Gravity::TOP, 80},
                          {Gravity::RIGHT, 80},
                          {Gravity::BOTTOM, 0},
                          {Gravity::CENTER_VERTICAL, 40},
                          {Gravity::CENTER_HORIZONTAL, 80}};
    std::vector<Widget*> widgets;
    for (const Case& c : cases) {
        Widget* w = box(l, Size(10, 20), Vec2::ZERO);
        linear(w)->setGravity(c.gravity);
        linear(w)->setMargin(Margin(1, 0, 2, 0));
        widgets.push_back(w);
    }
    l->forceDoLayout();
    for (size_t i = 0; i < widgets.size(); ++i) {
        EXPECT_FLOAT_EQ(widgets[i]->getPositionY(), cases[i].y) << i;
        // Each child takes 1 + 10 + 2 = 13 points of the row, margins included, and starts 1 point
        // in. The fourth one (i = 3) is therefore at 1 + 39 = 40.
        EXPECT_FLOAT_EQ(widgets[i]->getPositionX(), 1 + 13.0f * i) << i;
    }
}

TEST_F(LayoutTest, RelativeAlignmentsChainsAndCycles) {
    Layout* l = Layout::create();
    l->setContentSize(Size(200, 100));
    l->setLayoutType(Layout::Type::RELATIVE);
    // Aligned above "base", which comes later in child order.
    Widget* above = box(l, Size(20, 10), Vec2::ZERO);
    relative(above)->setAlign(Align::LOCATION_ABOVE_LEFTALIGN);
    // The reference goes by the relative name set below, not by the node's own name. Since its
    // target follows in child order, one walk over the children cannot place this child; it has to
    // wait until the base has its position.
    relative(above)->setRelativeToWidgetName("base");
    relative(above)->setMargin(Margin(3, 0, 0, 2));
    Widget* base = box(l, Size(40, 20), Vec2::ZERO);
    relative(base)->setAlign(Align::CENTER_IN_PARENT);
    relative(base)->setRelativeName("base");
    // Aligned to each other: never placed.
    Widget* p = box(l, Size(10, 10));
    Widget* q = box(l, Size(10, 10));
    p->setPosition(Vec2(7, 7));
    q->setPosition(Vec2(8, 8));
    relative(p)->setRelativeName("p");
    relative(p)->setRelativeToWidgetName("q");
    relative(p)->setAlign(Align::LOCATION_BELOW_CENTER);
    relative(q)->setRelativeName("q");
    relative(q)->setRelativeToWidgetName("p");
    relative(q)->setAlign(Align::LOCATION_RIGHT_OF_CENTER);
    // No such sibling: (0, 0) plus the margin of alignment 12.
    Widget* lost = box(l, Size(10, 10));
    relative(lost)->setAlign(Align::LOCATION_ABOVE_RIGHTALIGN);
    relative(lost)->setRelativeToWidgetName("nobody");
    relative(lost)->setMargin(Margin(1, 2, 3, 4));
    // Corners of the parent, with margins.
    Widget* topRight = box(l, Size(10, 10), Vec2::ZERO);
    relative(topRight)->setAlign(Align::PARENT_TOP_RIGHT);
    relative(topRight)->setMargin(Margin(0, 5, 6, 0));
    Widget* none = box(l, Size(10, 10), Vec2::ZERO);
    relative(none)->setMargin(Margin(1, 1, 0, 0));
    // One forced pass settles all that can be settled. The two children that wait for each other
    // must not keep it from ending.
    l->forceDoLayout();

    // Centred in 200 x 100 with a size of 40 x 20: (100 - 20, 50 - 10).
    EXPECT_EQ(base->getPosition(), Vec2(80, 40));
    // Left edges line up at 80 and the left margin adds 3. The base's top is 40 + 20 = 60, and the
    // bottom margin lifts the child by 2 more.
    EXPECT_EQ(above->getPosition(), Vec2(83, 62));
    EXPECT_EQ(p->getPosition(), Vec2(7, 7));
    EXPECT_EQ(q->getPosition(), Vec2(8, 8));
    // The mark shows that the child was left unplaced, and not placed by chance at the position it
    // already had.
    EXPECT_FALSE(relative(p)->_put);
    // The right margin pulls left by 3 and the bottom margin pushes up by 4. The left and top
    // margins play no part in this alignment.
    EXPECT_EQ(lost->getPosition(), Vec2(-3, 4));
    // 200 - 10 - 6 = 184 across and 100 - 10 - 5 = 85 up.
    EXPECT_EQ(topRight->getPosition(), Vec2(184, 85));
    // Without an alignment the child goes to the top left corner: x is the left margin, 1, and y
    // is 100 - 10 - 1 = 89.
    EXPECT_EQ(none->getPosition(), Vec2(1, 89));

    // Right of the base, centred vertically on it; below it, centred.
    Widget* right = box(l, Size(10, 10), Vec2::ZERO);
    relative(right)->setAlign(Align::LOCATION_RIGHT_OF_CENTER);
    relative(right)->setRelativeToWidgetName("base");
    Widget* below = box(l, Size(10, 10), Vec2::ZERO);
    relative(below)->setAlign(Align::LOCATION_BELOW_CENTER);
    relative(below)->setRelativeToWidgetName("base");
    l->forceDoLayout();
    // The second pass places the newcomers against the base at (80, 40): 80 + 40 = 120 across, 40
    // + 10 - 5 = 45 up. The one below gets 80 + 20 - 5 = 95 and 40 - 10 = 30.
    EXPECT_EQ(right->getPosition(), Vec2(120, 45));
    EXPECT_EQ(below->getPosition(), Vec2(95, 30));
}

TEST_F(LayoutTest, BackgroundsSwitchTheirRenderers) {
    Layout* l = Layout::create();
    l->setContentSize(Size(60, 40));
    l->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    ASSERT_NE(l->getBackGroundColorRenderer(), nullptr);
    EXPECT_TRUE(l->getBackGroundColorRenderer()->getContentSize().equals(Size(60, 40)));
    EXPECT_EQ(l->getBackGroundColorRenderer()->getLocalZOrder(), -2);
    // These are set while the solid renderer is in use. The layout has to remember the end colour
    // and the direction, which a single colour cannot show, and pass them to the gradient renderer
    // made next.
    l->setBackGroundColor(Color3B(1, 2, 3), Color3B(4, 5, 6));
    l->setBackGroundColorOpacity(100);
    l->setBackGroundColorVector(Vec2(1, 0));
    l->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    EXPECT_EQ(l->getBackGroundColorRenderer(), nullptr);
    LayerGradient* g = l->getBackGroundGradientRenderer();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->getStartColor(), Color3B(1, 2, 3));
    EXPECT_EQ(g->getEndColor(), Color3B(4, 5, 6));
    EXPECT_EQ(g->getOpacity(), 100);
    EXPECT_EQ(g->getVector(), Vec2(1, 0));
    // One protected child is left, the gradient: the solid renderer was taken out of the tree and
    // not just hidden behind it.
    EXPECT_EQ(l->getProtectedChildren().size(), 1);
    l->setContentSize(Size(80, 50));
    EXPECT_TRUE(g->getContentSize().equals(Size(80, 50)));

    const std::string file = fixture("panel90x30.png");
    l->setBackGroundImage(file);
    Scale9Sprite* image = l->getBackGroundImageRenderer();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getLocalZOrder(), -1);
    EXPECT_TRUE(l->getBackGroundImageTextureSize().equals(Size(90, 30)));
    // The image sits in the middle of the layout, half of 80 x 50. Without nine-slicing it keeps
    // its texture's 90 x 30, even though that is wider than the layout.
    EXPECT_EQ(image->getPosition(), Vec2(40, 25));
    EXPECT_FALSE(image->isScale9Enabled());
    EXPECT_TRUE(image->getPreferredSize().equals(Size(90, 30)));
    // An empty file name is ignored: the renderer and its picture stay. Taking the image away
    // needs the explicit removal further down.
    l->setBackGroundImage("");
    EXPECT_EQ(l->getBackGroundImageRenderer(), image);
    l->setBackGroundImageScale9Enabled(true);
    EXPECT_TRUE(image->isScale9Enabled());
    EXPECT_TRUE(image->getPreferredSize().equals(Size(80, 50)));
    // With no insets given, the middle third of the 90 x 30 texture becomes the part that
    // stretches.
    EXPECT_TRUE(image->getCapInsets().equals(Rect(30, 10, 30, 10)));
    l->setBackGroundImageCapInsets(Rect(5, 5, 80, 20));
    EXPECT_TRUE(image->getCapInsets().equals(Rect(5, 5, 80, 20)));
    EXPECT_EQ(l->getRenderFile().file, file);
    // Removal also resets what is reported about the file, so that nothing saved or cloned from
    // the layout afterwards would name an image it no longer has.
    l->removeBackGroundImage();
    EXPECT_EQ(l->getBackGroundImageRenderer(), nullptr);
    EXPECT_EQ(l->getRenderFile().file, "");
    EXPECT_EQ(l->getRenderFile().type, 0);
    EXPECT_TRUE(l->getBackGroundImageTextureSize().equals(Size::ZERO));
    // Nine-slice on without a file leaves an empty renderer.
    Layout* empty = Layout::create();
    empty->setBackGroundImageScale9Enabled(true);
    EXPECT_NE(empty->getBackGroundImageRenderer(), nullptr);
}

TEST_F(LayoutTest, StencilNodeExistsExactlyWhileStencilClipping) {
    Layout* l = Layout::create();
    l->setContentSize(Size(30, 20));
    // No type was chosen yet, and a stencil appears at once: stencil clipping is what a new layout
    // uses.
    l->setClippingEnabled(true);
    EXPECT_NE(l->getClippingStencil(), nullptr);
    // Changing the type while clipping is on swaps the means without switching clipping off. The
    // flag stays set and the stencil goes.
    l->setClippingType(Layout::ClippingType::SCISSOR);
    EXPECT_EQ(l->getClippingStencil(), nullptr);
    EXPECT_TRUE(l->isClippingEnabled());
    l->setClippingType(Layout::ClippingType::STENCIL);
    EXPECT_NE(l->getClippingStencil(), nullptr);
    l->setClippingEnabled(false);
    EXPECT_EQ(l->getClippingStencil(), nullptr);
}

TEST_F(LayoutTest, ScissorRectanglesAreCutByClippingParents) {
    Layout* outer = Layout::create();
    outer->setContentSize(Size(60, 60));
    outer->setPosition(Vec2(20, 20));  // (20..80)
    outer->setClippingType(Layout::ClippingType::SCISSOR);
    outer->setClippingEnabled(true);
    Layout* mid = Layout::create();  // not clipping: passed over
    outer->addChild(mid);
    Layout* inner = Layout::create();
    inner->setContentSize(Size(50, 50));
    inner->setPosition(Vec2(-10, 30));  // world (10..60, 50..100)
    inner->setClippingType(Layout::ClippingType::SCISSOR);
    inner->setClippingEnabled(true);
    mid->addChild(inner);
    Layout* away = Layout::create();
    away->setContentSize(Size(10, 10));
    away->setPosition(Vec2(100, 100));
    away->setClippingType(Layout::ClippingType::SCISSOR);
    away->setClippingEnabled(true);
    outer->addChild(away);
    // The rectangles are read after a draw, when the nested positions have been worked out.
    render(outer);
    EXPECT_TRUE(outer->getClippingRect().equals(Rect(20, 20, 60, 60)));
    // The inner box spans 10..60 by 50..100 and its clipping ancestor 20..80 both ways. What they
    // share is 20..60 by 50..80, so 40 x 30 at (20, 50).
    EXPECT_TRUE(inner->getClippingRect().equals(Rect(20, 50, 40, 30)));
    // This box lies at (120, 120), wholly outside its parent's clip. The size must come out as
    // zero and not negative; where the empty rectangle sits is left open.
    const Rect& r = away->getClippingRect();
    EXPECT_FLOAT_EQ(r.size.width, 0);
    EXPECT_FLOAT_EQ(r.size.height, 0);
}

// Nested scissor boxes on the left, a stencil inside a stencil on the
// right; each layout draws a colour that overflows it.
TEST_F(LayoutTest, NestedClipsPicture) {
    Node* root = Node::create();
    auto colour = [](const Color3B& c, const Size& s, const Vec2& p) {
        Layout* l = Layout::create();
        l->setContentSize(s);
        l->setPosition(p);
        l->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
        l->setBackGroundColor(c);
        return l;
    };
    for (int kind = 0; kind < 2; ++kind) {
        const auto type = kind == 0 ? Layout::ClippingType::SCISSOR : Layout::ClippingType::STENCIL;
        // Both halves hold the same tree, 64 points apart, so the checks of the right half are
        // those of the left with 64 added to x.
        const float x0 = kind == 0 ? 4.0f : 68.0f;
        Layout* outer = colour(Color3B(0, 0, 255), Size(56, 56), Vec2(x0, 36));
        outer->setClippingType(type);
        outer->setClippingEnabled(true);
        Layout* inner = colour(Color3B(255, 0, 0), Size(40, 40), Vec2(28, 28));
        inner->setClippingType(type);
        inner->setClippingEnabled(true);
        Layout* spill = colour(Color3B(0, 255, 0), Size(60, 12), Vec2(-20, 4));
        inner->addChild(spill);
        outer->addChild(inner);
        root->addChild(outer);
    }
    const test::Pixels p = render(root);
    // The green bar is cut by the inner red box on its left and by the
    // outer blue box on its right.
    EXPECT_TRUE(near(p, 4 + 28 + 2, 36 + 28 + 6, Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(near(p, 4 + 20, 36 + 28 + 6, Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(near(p, 4 + 28 + 10, 36 + 50, Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(p, 4 + 58, 36 + 30, Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(near(p, 68 + 28 + 2, 36 + 28 + 6, Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(near(p, 68 + 58, 36 + 30, Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(test::matchesGolden("ui_layout_clips", p));
}

// A stencil clip drawn into a render texture, by the layout's own green
// stencil and by a clipping node's green one: with a stencil buffer it
// clips; a target made without one cannot, says so, and then draws the
// children whole and the stencil nowhere.
TEST_F(LayoutTest, StencilClipsInARenderTextureClipOnlyWithAStencil) {
    // The depth and stencil format the target is made with, where 0 asks for neither buffer, and
    // whether a stencil clip can work in it.
    struct Target {
        const char* name;
        GLuint depthStencil;
        bool clips;
    };
    const Target targets[] = {
        {"no depth buffer", 0, false},
        {"depth only", GL_DEPTH_COMPONENT16, false},
        {"depth and stencil", GL_DEPTH24_STENCIL8_OES, true},
    };
    // Each clip is 32 x 32 at (16, 16); its red child covers the clip's
    // lower half and reaches 16 past its left side.
    const std::pair<const char*, std::function<Node*(Node*)>> clips[] = {
        {"layout",
         [](Node* child) -> Node* {
             Layout* l = Layout::create();
             l->setContentSize(Size(32, 32));
             l->setClippingType(Layout::ClippingType::STENCIL);
             l->setClippingEnabled(true);
             l->addChild(child);
             return l;
         }},
        {"clipping node",
         [](Node* child) -> Node* {
             DrawNode* stencil = DrawNode::create();
             // Green on purpose: no other part of this scene is green, so a stencil that gets
             // drawn as a picture shows up in the pixels read back.
             stencil->drawSolidRect(Vec2(0, 0), Vec2(32, 32), Color4F(0, 1, 0, 1));
             ClippingNode* clip = ClippingNode::create(stencil);
             clip->addChild(child);
             return clip;
         }},
    };
    for (const Target& target : targets) {
        for (const auto& kind : clips) {
            SCOPED_TRACE(std::string(kind.first) + " in a render texture with " + target.name);
            // Twice the window, so its pixels are the window's points.
            RenderTexture* rt = RenderTexture::create(256, 256, Texture2D::PixelFormat::RGBA8888, target.depthStencil);
            ASSERT_NE(rt, nullptr);
            rt->setAutoDraw(true);
            rt->setClearColor(Color4F(0, 0, 0, 0));
            // The stencil buffer is cleared only for the target that has one.
            rt->setClearFlags(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | (target.clips ? GL_STENCIL_BUFFER_BIT : 0));
            Node* clip = kind.second(LayerColor::create(Color4B(255, 0, 0, 255), 48, 16));
            // The clip's content is its first ordinary child for both kinds. In the target the red
            // bar then covers 0..48 by 16..32, while the clip covers 16..48 both ways.
            clip->getChildren().at(0)->setPosition(Vec2(-16, 0));
            clip->setPosition(Vec2(16, 16));
            rt->addChild(clip);

            // The capture has to be in place before the first draw, or the message about not
            // clipping could be missed.
            test::LogCapture capture;
            render(rt);
            frame();
            // The image belongs to the test from here on and is deleted at the end of the round.
            // It is asked for unflipped, which is why the rows below count from the bottom.
            Image* image = rt->newImage(false);
            ASSERT_TRUE(image && image->getData());
            // Rows run from the bottom.
            auto at = [image](int x, int y) {
                const unsigned char* p = image->getData() + (static_cast<size_t>(y) * image->getWidth() + x) * 4;
                return Color4B(p[0], p[1], p[2], p[3]);
            };
            const Color4B red(255, 0, 0, 255), clear(0, 0, 0, 0);
            auto same = [](Color4B a, Color4B b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
            // Inside the clip but above the bar, which ends at y = 32. The target was cleared to
            // transparent, so any colour here would come from the stencil.
            EXPECT_TRUE(same(at(36, 40), clear)) << "the clip's uncovered part shows its stencil";
            EXPECT_TRUE(same(at(24, 22), red));
            // Left of the clip's edge at 16 and still within the bar: transparent if the clip
            // worked, red if the children were drawn whole.
            EXPECT_TRUE(same(at(6, 22), target.clips ? clear : red)) << "the child past the clip's side";
            // The message must appear exactly when clipping is impossible; a warning for a target
            // that does clip would be as wrong as silence for one that does not.
            EXPECT_EQ(capture.contains("it does not clip"), !target.clips);
            delete image;
        }
    }
}

TEST_F(LayoutTest, GradientAndNineSlicedBackgroundsPicture) {
    Node* root = Node::create();
    Layout* g = Layout::create();
    g->setContentSize(Size(120, 40));
    g->setPosition(Vec2(4, 84));
    g->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    g->setBackGroundColor(Color3B(255, 0, 0), Color3B(0, 0, 255));
    g->setBackGroundColorVector(Vec2(1, 0));
    root->addChild(g);
    Layout* n = Layout::create();
    n->setContentSize(Size(120, 60));
    n->setPosition(Vec2(4, 8));
    n->setBackGroundImage(fixture("panel90x30.png"));
    n->setBackGroundImageScale9Enabled(true);
    root->addChild(n);
    const test::Pixels p = render(root);
    // Corners keep 30 x 10, the centre stretches.
    EXPECT_TRUE(near(p, 4 + 15, 8 + 5, Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(p, 4 + 60, 8 + 5, Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(near(p, 4 + 60, 8 + 30, Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(near(p, 4 + 105, 8 + 55, Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(test::matchesGolden("ui_layout_backgrounds", p));
}

}  // namespace
