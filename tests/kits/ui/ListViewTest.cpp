// The list view: items laid out with paddings and margins behind the
// refresh flag, the selection through inserts, removals and touches,
// moving an item last, the closest-item search and magnetic snapping.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "3d/Light.h"
#include "ScrollTestSupport.h"
#include "TestSupport.h"
#include "editor-support/scenebuilder/CCBFile.h"
#include "extension/controls/ControlButton.h"
#include "extension/scroll-view/TableViewCell.h"
#include "menus/Menu.h"
#include "menus/MenuItem.h"
#include "renderer/Renderer.h"
#include "scene2d/Camera.h"
#include "scene2d/Layer.h"
#include "scene2d/ProtectedNode.h"
#include "scene2d/Scene.h"
#include "scene2d/Sprite.h"
#include "text/Label.h"
#include "text/LabelBMFont.h"
#include "ui/Box.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/ListView.h"
#include "ui/LoadingBar.h"
#include "ui/RadioButton.h"
#include "ui/RichText.h"
#include "ui/Scale9Sprite.h"
#include "ui/Slider.h"
#include "ui/TabControl.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"
#include "ui/TextField.h"

using namespace cairn;
using namespace cairn::ui;

namespace {

// Fixture for lists of fixed-size items in a 100 x 100 view. The numbers in the tests rest on its
// helpers: ten items 40 high give a container 400 high, whose y runs from -300 at the top of the
// list to 0 at its end.
class ListViewTest : public uitest::ScrollTest {
protected:
    // An item that draws nothing. The size must hold as given, so adapting to content is turned
    // off before it is set.
    static Widget* item(float width, float height) {
        Widget* w = Widget::create();
        w->ignoreContentAdaptWithSize(false);
        w->setContentSize(Size(width, height));
        return w;
    }
    // At (14, 14) the view covers 14..114 both ways on the 128 point window. That leaves a border
    // on every side where the picture tests can check that nothing spills out.
    static ListView* list(const Size& size) {
        ListView* lv = ListView::create();
        lv->setContentSize(size);
        lv->setPosition(Vec2(14, 14));
        return lv;
    }
    // Items are as wide as the view, so only their height matters. The forced layout at the end
    // applies the pending refresh, and callers can read positions and scroll without drawing a
    // frame first.
    static ListView* filled(int count, float height) {
        ListView* lv = list(Size(100, 100));
        for (int i = 0; i < count; ++i) lv->pushBackCustomItem(item(100, height));
        lv->forceDoLayout();
        return lv;
    }
    // Reads through the item's parameter without a check, so the item must already have been given
    // one by the list.
    static Margin marginOf(Widget* w) { return w->getLayoutParameter()->getMargin(); }
};

TEST_F(ListViewTest, PaddingsAndItemsMarginShapeTheContainer) {
    ListView* lv = list(Size(100, 100));
    for (float h : {50.0f, 60.0f, 70.0f}) lv->pushBackCustomItem(item(80, h));
    lv->setItemsMargin(10);
    lv->setPadding(5, 8, 5, 12);
    // Pushing items and setting paddings only raise the flag. Margins and container size are
    // settled together by the layout call that follows, which lowers it again.
    EXPECT_TRUE(lv->isRefreshPending());
    lv->doLayout();
    EXPECT_FALSE(lv->isRefreshPending());
    // Top padding, items with the spacing between them, bottom padding: 8 + 50 + 10 + 60 + 10 + 70
    // + 12 = 220.
    EXPECT_FLOAT_EQ(lv->getInnerContainerSize().height, 220);
    // Paddings and spacing are written into the items' own margins. The first item carries the top
    // padding, later ones carry the spacing as their top margin, and the last one also carries the
    // bottom padding. An item that changes place therefore needs new margins.
    const Margin want[] = {Margin(5, 8, 5, 0), Margin(5, 10, 5, 0), Margin(5, 10, 5, 12)};
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(marginOf(lv->getItem(i)).equals(want[i])) << "item " << i;
    // The linear layout puts them top down from the top padding.
    EXPECT_FLOAT_EQ(lv->getItem(0)->getTopBoundary(), 212);
    EXPECT_FLOAT_EQ(lv->getItem(1)->getTopBoundary(), 212 - 50 - 10);
    EXPECT_FLOAT_EQ(lv->getItem(2)->getBottomBoundary(), 12);
    // A horizontal list's last item keeps the right padding.
    lv->setDirection(ScrollView::Direction::HORIZONTAL);
    lv->doLayout();
    // The roles turn with the direction: the spacing is now the left margin, the right padding of
    // 5 closes the row, and top and bottom paddings apply to the item as they are.
    EXPECT_TRUE(marginOf(lv->getItem(2)).equals(Margin(10, 8, 5, 12)));
    EXPECT_FLOAT_EQ(lv->getInnerContainerSize().width, 5 + 5 + 20 + 240);
}

TEST_F(ListViewTest, DirectionAndGravity) {
    ListView* lv = filled(2, 40);
    lv->setGravity(ListView::Gravity::CENTER_HORIZONTAL);
    // Narrower than the list, so that centring becomes visible: (100 - 50) / 2 = 25.
    lv->getItem(0)->setContentSize(Size(50, 40));
    lv->doLayout();
    auto* p = dynamic_cast<LinearLayoutParameter*>(lv->getItem(0)->getLayoutParameter());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getGravity(), LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL);
    EXPECT_FLOAT_EQ(lv->getItem(0)->getLeftBoundary(), 25);
    // A gravity of the other axis leaves the items' own.
    lv->setGravity(ListView::Gravity::BOTTOM);
    lv->doLayout();
    EXPECT_EQ(p->getGravity(), LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL);
    // A value outside the enumeration is refused and the list stays vertical.
    lv->setDirection(static_cast<ScrollView::Direction>(7));
    EXPECT_EQ(lv->getDirection(), ScrollView::Direction::VERTICAL);
    lv->setDirection(ScrollView::Direction::BOTH);
    EXPECT_EQ(lv->getDirection(), ScrollView::Direction::BOTH);
    // Scrolling both ways is accepted as a direction, but items still need one axis to line up on,
    // and the list keeps the vertical one. There is no leftmost item to ask for in this state.
    EXPECT_EQ(lv->getLayoutType(), Layout::Type::VERTICAL);
    EXPECT_EQ(lv->getLeftmostItemInCurrentView(), nullptr);
    // A negative duration is refused and the default of one second stays. The magnetic tests step
    // through that same second.
    lv->setScrollDuration(-1);
    EXPECT_FLOAT_EQ(lv->getScrollDuration(), 1.0f);
}

TEST_F(ListViewTest, SelectionFollowsInsertsAndRemovals) {
    ListView* lv = filled(5, 40);
    std::vector<int> ends;
    // The events are recorded as numbers: as the touch test shows, 0 comes when an item is pressed
    // and 1 when a tap on it ends.
    lv->addEventListener([&ends](Ref*, ListView::EventType e) { ends.push_back(static_cast<int>(e)); });
    lv->setCurSelectedIndex(3);
    EXPECT_EQ(lv->getCurSelectedIndex(), 3);
    // Selecting by code reports the end event alone, with no start before it.
    EXPECT_EQ(ends, std::vector<int>{1});
    // An index past the last item is refused and the old selection stays.
    lv->setCurSelectedIndex(9);
    EXPECT_EQ(lv->getCurSelectedIndex(), 3);
    // Inserting in front of the selected item moves its index from 3 to 4, and removing the first
    // item brings it back to 3. The index follows the item.
    lv->insertCustomItem(item(100, 40), 1);
    EXPECT_EQ(lv->getCurSelectedIndex(), 4);
    lv->removeItem(0);
    EXPECT_EQ(lv->getCurSelectedIndex(), 3);
    // This removes the selected item itself. Nothing takes its place: the index becomes -1
    // although an item now stands at that position.
    lv->removeItem(3);
    EXPECT_EQ(lv->getCurSelectedIndex(), -1);
    // 5 + 1 - 2 = 4. Both counts are checked here because the list keeps its items apart from the
    // container's children, and the two must agree.
    EXPECT_EQ(lv->getItems().size(), 4);
    EXPECT_EQ(lv->getChildrenCount(), 4);
    lv->removeAllItems();
    EXPECT_EQ(lv->getItems().size(), 0);
    EXPECT_EQ(lv->getChildrenCount(), 0);
}

// An index outside 0..count is refused: list, children and selection stay.
TEST_F(ListViewTest, InsertOutsideTheListIsRefused) {
    ListView* lv = filled(3, 40);
    // With a model set, the default insert has something to copy, so its refusal below can come
    // from the index alone.
    lv->setItemModel(item(100, 40));
    lv->setCurSelectedIndex(1);
    for (ssize_t index : {ssize_t(-1), ssize_t(4), ssize_t(1000)}) {
        // A capture for each index: the message must be written anew every time and not be left
        // over from an earlier round.
        test::LogCapture logs;
        lv->insertCustomItem(item(100, 40), index);
        lv->insertDefaultItem(index);
        EXPECT_TRUE(logs.contains("outside 0..3")) << index;
        EXPECT_EQ(lv->getItems().size(), 3) << index;
        EXPECT_EQ(lv->getChildrenCount(), 3) << index;
        EXPECT_EQ(lv->getCurSelectedIndex(), 1) << index;
    }
    // The end itself is a valid place.
    lv->insertDefaultItem(3);
    EXPECT_EQ(lv->getItems().size(), 4);
    // A null item is ignored; it must not leave an empty entry in the list.
    lv->pushBackCustomItem(nullptr);
    EXPECT_EQ(lv->getItems().size(), 4);
}

// An item taken out of the container behind the list's back stays listed:
// pushed again it keeps its place, and is listed once.
TEST_F(ListViewTest, AnItemTakenOutBehindTheListsBackIsListedOnce) {
    ListView* lv = filled(3, 40);
    Widget* middle = lv->getItem(1);
    // The extra reference keeps the item alive while it has no parent, so that the same object can
    // be pushed again.
    middle->retain();
    middle->removeFromParent();
    // The removal went straight to the container's child and not through the list, so the list
    // still counts the item at its old index.
    EXPECT_EQ(lv->getIndex(middle), 1);
    lv->pushBackCustomItem(middle);
    middle->release();
    EXPECT_EQ(lv->getItems().size(), 3);
    EXPECT_EQ(lv->getIndex(middle), 1);
    // Between first and last: the middle margin at once and after a refresh.
    EXPECT_EQ(marginOf(middle).bottom, 0);
    lv->doLayout();
    // The refresh gives items their indices as z-orders. An item pushed again at the end thus
    // returns to the middle of the child order too.
    EXPECT_EQ(middle->getLocalZOrder(), 1);
    Widget* added = item(100, 40);
    lv->pushBackCustomItem(added);
    EXPECT_EQ(lv->getIndex(added), 3);
    // This removal does go through the list, so the entry goes with the child and the item behind
    // it moves up from 3 to 2.
    lv->removeChild(middle);
    EXPECT_EQ(lv->getIndex(middle), -1);
    EXPECT_EQ(lv->getIndex(added), 2);
    lv->removeAllItems();
    EXPECT_EQ(lv->getIndex(added), -1);
}

// The deepest tree the engine takes, as nested widgets in a scroll view:
// drawn (the view measures what it holds to cull it), touched, and gone.
TEST_F(ListViewTest, TheDeepestWidgetChainInAScrollViewDrawsAndGoes) {
    ui::ScrollView* sv = ui::ScrollView::create();
    sv->setContentSize(Size(100, 100));
    sv->setInnerContainerSize(Size(100, 300));
    Layer* layer = Layer::create();
    layer->addChild(sv);
    render(layer);
    Node* deepest = sv->getInnerContainer();
    // The loop asks for the depth in the whole tree, so the layer, the view and its container
    // count towards the limit as well. It stops with the last widget exactly at the limit.
    while (deepest->depthInTree() < Node::kMaxTreeDepth) {
        Widget* w = Widget::create();
        w->ignoreContentAdaptWithSize(false);
        w->setContentSize(Size(50, 50));
        w->setPosition(Vec2(1, 1));
        deepest->addChild(w);
        deepest = w;
    }
    test::LogCapture logs;
    // One level more is refused with a message, and the tree stays at its greatest allowed depth
    // for the steps that follow.
    deepest->addChild(Widget::create());
    EXPECT_TRUE(logs.contains("more than 1000 levels deep"));
    // From here on there is nothing to compare. Measuring, drawing, touching and taking down the
    // chain all go through every level, and getting to the end of the test is the check.
    frame(1.0f / 60);
    sv->jumpToBottom();
    frame(1.0f / 60);
    touch(0, 30, 30);
    touch(2, 30, 30);
    frame(1.0f / 60);
    layer->removeAllChildren();
    frame(1.0f / 60);
}

TEST_F(ListViewTest, ChangeItemLastReordersAtTheNextRefresh) {
    ListView* lv = filled(3, 40);
    Widget* first = lv->getItem(0);
    lv->setCurSelectedIndex(1);
    const Vec2 scrolled = lv->getInnerContainerPosition();
    // The list's own order changes at once, while the child keeps its place on screen and its
    // z-order until the refresh.
    lv->changeItemLast(0);
    EXPECT_EQ(lv->getIndex(first), 2);
    // The selection stays as a number and does not follow its item here: index 1 now names the
    // item that was at 2 before.
    EXPECT_EQ(lv->getCurSelectedIndex(), 1);
    lv->doLayout();
    EXPECT_FLOAT_EQ(first->getBottomBoundary(), 0);
    EXPECT_EQ(first->getLocalZOrder(), 2);
    // The new order must not move what the player is looking at, so the container keeps its scroll
    // position through the refresh.
    EXPECT_EQ(lv->getInnerContainerPosition(), scrolled);
    // An index outside the list changes nothing.
    lv->changeItemLast(7);
    EXPECT_EQ(lv->getIndex(first), 2);
}

TEST_F(ListViewTest, ClosestItemSearch) {
    ListView* lv = filled(10, 40);
    // Item i's centre lies at 400 - 20 - 40 i in the container.
    struct Case {
        Vec2 target;
        // Centres run 380, 340, 300 and so on down to 20. So 345 is nearest to 340 (item 1) and
        // 141 to 140 (item 6), while targets above or below all items give the first and the last.
        int index;
    } cases[] = {{Vec2(50, 1000), 0}, {Vec2(50, 381), 0}, {Vec2(50, 345), 1}, {Vec2(50, 141), 6}, {Vec2(50, -50), 9}};
    for (const Case& c : cases)
        EXPECT_EQ(lv->getIndex(lv->getClosestItemToPosition(c.target, Vec2(0.5f, 0.5f))), c.index) << c.target.y;
    // At the top, the view's centre (50, 350) is nearest item 1.
    EXPECT_EQ(lv->getIndex(lv->getCenterItemInCurrentView()), 1);
    EXPECT_EQ(lv->getIndex(lv->getTopmostItemInCurrentView()), 0);
    // The view's lower edge, at 300, runs through the middle of item 2, which spans 280..320. An
    // item cut by the edge still counts.
    EXPECT_EQ(lv->getIndex(lv->getBottommostItemInCurrentView()), 2);
    // An empty list has no closest item and answers null.
    EXPECT_EQ(ListView::create()->getClosestItemToPosition(Vec2::ZERO, Vec2::ZERO), nullptr);
}

TEST_F(ListViewTest, JumpAndScrollToAnItem) {
    ListView* lv = filled(10, 40);
    // The first vector names a place in the view, the second a place in the item, both as
    // fractions. The jump brings the two together.
    lv->jumpToItem(5, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
    // Item 5's centre (180) at the view's centre (50).
    EXPECT_FLOAT_EQ(lv->getInnerContainerPosition().y, -130);
    // Beyond the end the jump is held at the boundary without bounce.
    lv->jumpToItem(9, Vec2(0.5f, 1.0f), Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(lv->getInnerContainerPosition().y, 0);
    // Top of the item to top of the view: 100 - 400 = -300. One update with the full half second
    // finishes the scroll.
    lv->scrollToItem(0, Vec2(0.5f, 1.0f), Vec2(0.5f, 1.0f), 0.5f);
    lv->update(0.5f);
    EXPECT_FLOAT_EQ(lv->getInnerContainerPosition().y, -300);
    // There is no item 10, so the list stays where it is.
    lv->jumpToItem(10, Vec2::ZERO, Vec2::ZERO);
    EXPECT_FLOAT_EQ(lv->getInnerContainerPosition().y, -300);
}

TEST_F(ListViewTest, MagneticCentreSnapsOverTheScrollDuration) {
    ListView* lv = filled(10, 40);
    // Choosing a magnetic type starts a snap at once, without waiting for a touch. It lasts the
    // scroll duration of one second, hence the two half steps with the list still moving after the
    // first.
    lv->setMagneticType(ListView::MagneticType::CENTER);
    ASSERT_TRUE(lv->isAutoScrolling());
    lv->update(0.5f);
    EXPECT_TRUE(lv->isAutoScrolling());
    lv->update(0.5f);
    EXPECT_FALSE(lv->isAutoScrolling());
    // Item 1's centre, 340, now sits at the view's centre.
    EXPECT_FLOAT_EQ(lv->getInnerContainerPosition().y, 50 - 340);
    // The widened boundaries let the first item reach the centre.
    lv->jumpToItem(0, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
    // -330 lies beyond the usual limit of -300. Without the wider boundaries the first item could
    // never be centred, and the jump would be held back.
    EXPECT_FLOAT_EQ(lv->getInnerContainerPosition().y, 50 - 380);
    // A slow drag released between items snaps the nearest one.
    lv->beginTouchScroll(nullptr);
    // From -330 to -312 the view's centre is at 362 in the container: 18 from item 0 and 22 from
    // item 1, so the list goes back to item 0.
    lv->scrollChildren(Vec2(0, 18));
    lv->endTouchScroll(nullptr);
    ASSERT_TRUE(lv->isAutoScrolling());
    lv->update(1.0f);
    EXPECT_FLOAT_EQ(lv->getInnerContainerPosition().y, 50 - 380);
    lv->beginTouchScroll(nullptr);
    // Four points further, at -308, the centre is at 358. Now item 1 is nearer, 18 against 22, and
    // the snap goes on to it. The two drags lie on either side of the midpoint between the items,
    // at 360.
    lv->scrollChildren(Vec2(0, 22));
    lv->endTouchScroll(nullptr);
    lv->update(1.0f);
    EXPECT_FLOAT_EQ(lv->getInnerContainerPosition().y, 50 - 340);
}

// A fast flick that would end inside the content ends with an item centred.
TEST_F(ListViewTest, MagneticInertiaLandsOnAnItem) {
    ListView* lv = filled(20, 40);
    lv->setMagneticType(ListView::MagneticType::CENTER);
    // Finishes the snap started by setting the type. The flick then starts from a list at rest
    // with an item centred, and the distance moved is a whole number of items.
    lv->update(1.0f);
    const float start = lv->getInnerContainerPosition().y;
    // Left alone, the scroll would cover 213 points. Items are 40 apart, so the candidates are 200
    // and 240, and 200 is nearer. The target is corrected at the start; the list does not stop
    // first and snap afterwards.
    lv->startAttenuatingAutoScroll(Vec2(0, 213), Vec2(0, 1000));
    while (lv->isAutoScrolling()) lv->update(0.25f);
    const float moved = lv->getInnerContainerPosition().y - start;
    EXPECT_NEAR(moved, 200, 0.01f) << "the item nearest the flick's natural end, 5 items on";
}

// A list of ten touchable items that is already on screen, for tests that go through real touches
// and not through the list's methods.
class ListTouchTest : public ListViewTest {
protected:
    void SetUp() override {
        ListViewTest::SetUp();
        lv = list(Size(100, 100));
        for (int i = 0; i < 10; ++i) {
            Widget* w = item(100, 40);
            // The items must accept touches themselves: selection starts from the item that was
            // hit.
            w->setTouchEnabled(true);
            lv->pushBackCustomItem(w);
        }
        lv->addEventListener([this](Ref*, ListView::EventType e) { events.push_back(static_cast<int>(e)); });
        // The draw lays out the items and places them on the surface, so that touches find them.
        // Events up to this point are dropped, and tests see only what their own touches cause.
        render(lv);
        events.clear();
    }
    ListView* lv = nullptr;
};

TEST_F(ListTouchTest, TapSelectsDragDoesNot) {
    // Item 1 spans 14 + 20 .. 14 + 60 on the surface.
    touch(0, 64, 50);
    touch(2, 64, 50);
    EXPECT_EQ(events, (std::vector<int>{0, 1}));
    EXPECT_EQ(lv->getCurSelectedIndex(), 1);
    events.clear();
    // Item 0 covers 74..114 on the surface. Two moves of 10 points take the finger far enough for
    // the list to treat the touch as a scroll.
    touch(0, 64, 90);
    touch(1, 64, 100);
    touch(1, 64, 110);
    touch(2, 64, 110);
    // The press was already reported and made item 0 current. The drag only suppresses the end
    // event.
    EXPECT_EQ(events, std::vector<int>{0});
    EXPECT_EQ(lv->getCurSelectedIndex(), 0);
    // The list follows the finger by the full 20 points.
    EXPECT_FLOAT_EQ(lv->getInnerContainerPosition().y, -300 + 20);
}

TEST_F(ListViewTest, CloneCopiesItemsAndSettings) {
    ListView* lv = filled(3, 40);
    lv->setItemsMargin(4);
    lv->setGravity(ListView::Gravity::RIGHT);
    auto* copy = dynamic_cast<ListView*>(lv->clone());
    ASSERT_NE(copy, nullptr);
    // Items and children are both counted: a clone that copied the children as well as the items
    // would hold them twice.
    EXPECT_EQ(copy->getItems().size(), 3);
    EXPECT_EQ(copy->getChildrenCount(), 3);
    EXPECT_FLOAT_EQ(copy->getItemsMargin(), 4);
    EXPECT_EQ(copy->getGravity(), ListView::Gravity::RIGHT);
}

}  // namespace

namespace {

// An item that can be seen: a layout filled with one colour. Unlike the plain items above it draws
// something, so the picture tests and the draw counts can use it.
Layout* swatch(const Size& size, const Color3B& colour) {
    Layout* l = Layout::create();
    l->setContentSize(size);
    l->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    l->setBackGroundColor(colour);
    return l;
}

// Reviewed by eye: ten alternating bands, clipped to the view, with the
// dark bar a third of the way down the right edge.
TEST_F(ListViewTest, GoldenListWithItsBar) {
    ListView* lv = list(Size(100, 100));
    lv->setItemsMargin(4);
    for (int i = 0; i < 10; ++i)
        lv->pushBackCustomItem(swatch(Size(100, 30), i % 2 ? Color3B(120, 200, 230) : Color3B(230, 200, 120)));
    lv->setScrollBarEnabled(true);
    // With hiding on, the bar's look would depend on the time since the last scroll. Off, the
    // picture is the same on every run.
    lv->setScrollBarAutoHideEnabled(false);
    lv->jumpToPercentVertical(30);
    const test::Pixels p = render(lv);
    // x = 5 is left of the view, which starts at 14.
    EXPECT_TRUE(near(p, 5, 60, Color4B(0, 0, 0, 255))) << "nothing outside the view";
    EXPECT_TRUE(test::matchesGolden("ui_listview_bar", p));
}

// Items outside the clip are not visited, and the picture is still the one
// of every item drawn: the last item is far below the view, but the marker
// it holds reaches up into it. A list brought to its middle through the top
// and the bottom draws exactly what a list drawn there at once does.
TEST_F(ListViewTest, GoldenItemsPartlyOutsideTheClip) {
    const auto build = [] {
        ListView* lv = list(Size(100, 100));
        lv->setItemsMargin(2);
        // Heights and spacing give 24 * 17 + 23 * 2 = 454 points of content, so 354 to scroll. The
        // red part grows by 8 per item up to 244, which still fits a byte and makes every item's
        // colour its own: a wrong item in the picture is noticed.
        for (int i = 0; i < 24; ++i)
            lv->pushBackCustomItem(swatch(Size(100, 17), Color3B(static_cast<uint8_t>(60 + i * 8), 180, 120)));
        // The last item is at 0..17 in the container, so the marker reaches from 17 to 217.
        // Halfway down, the view shows 177..277 and the marker's top 40 points are in it.
        LayerColor* marker = LayerColor::create(Color4B(250, 40, 40, 255), 12, 200);
        marker->setPosition(80, 17);
        lv->getItem(23)->addChild(marker);
        return lv;
    };
    ListView* travelled = build();
    // The top and the bottom are both drawn before the middle, so the list has skipped different
    // items by the time the picture is taken. Anything it kept wrongly from those frames would
    // show up here.
    travelled->jumpToPercentVertical(0);
    render(travelled);
    travelled->jumpToPercentVertical(100);
    frame();
    travelled->jumpToPercentVertical(50);
    const test::Pixels p = frame();
    // Six items in view, and the marker: far fewer draws than 24 items.
    EXPECT_LT(director->getRenderer()->getDrawnBatches(), 12u);
    // In the container this point is at (86, 193): inside the marker, and far above the item that
    // holds it.
    EXPECT_TRUE(near(p, 100, 30, Color4B(250, 40, 40, 255))) << "the marker of the last item";
    EXPECT_TRUE(near(p, 5, 60, Color4B(0, 0, 0, 255))) << "nothing outside the view";
    EXPECT_TRUE(test::matchesGolden("ui_listview_outside_clip", p));

    // Built the same way but drawn in the middle at once, so it has no earlier frames to remember.
    // Comparing every byte also catches differences too small for the golden picture.
    ListView* direct = build();
    direct->jumpToPercentVertical(50);
    const test::Pixels q = render(direct);
    ASSERT_EQ(p.rgba.size(), q.rgba.size());
    EXPECT_TRUE(p.rgba == q.rgba) << "the same picture whatever the list went through";
}

// A list remembers where its items draw from one frame to the next: a
// change deep in an item skipped so far, that brings part of it into view,
// shows in the next frame just as in a list built with it. The last item
// lies far below the view; what changes in it reaches up into it.
TEST_F(ListViewTest, ChangesOutsideTheClipShowInTheNextFrame) {
    // One kind of change. Both functions get the last item; together they must bring something
    // into the visible part of the container, 177..277.
    struct Case {
        const char* name;
        // Adds what the case needs to the last item, before the first frame.
        std::function<void(Layout*)> prepare;
        std::function<void(Layout*)> change;
    };
    // Named so that it can be found again. Each case runs on two separate lists, so the functions
    // look the node up in the item they are given and keep no pointer to it.
    const auto marker = [](float height) {
        LayerColor* m = LayerColor::create(Color4B(250, 40, 40, 255), 12, height);
        m->setName("marker");
        return m;
    };
    const auto markerIn = [](Layout* item) { return item->getChildByName("marker"); };
    const Case cases[] = {
        {"moved",
         [&](Layout* item) {
             item->addChild(marker(200));
             // From -300 to -100 the marker is below everything the view shows; moved to 17 it
             // reaches 217.
             markerIn(item)->setPosition(80, -300);
         },
         [&](Layout* item) { markerIn(item)->setPosition(80, 17); }},
        {"grown",
         [&](Layout* item) {
             item->addChild(marker(10));
             // Here the lower edge stays at 17 and only the height changes, from a top at 27 to
             // one at 217. The position is never touched, so the change of size alone must be
             // noticed.
             markerIn(item)->setPosition(80, 17);
         },
         [&](Layout* item) { markerIn(item)->setContentSize(Size(12, 200)); }},
        {"shown",
         [&](Layout* item) {
             item->addChild(marker(200));
             markerIn(item)->setVisible(false);
         },
         [&](Layout* item) { markerIn(item)->setVisible(true); }},
        {"added", [](Layout*) {}, [&](Layout* item) { item->addChild(marker(200)); }},
        {"moved two levels down",
         [&](Layout* item) {
             Node* holder = Node::create();
             holder->setName("holder");
             holder->addChild(marker(200));
             item->addChild(holder);
             // The change happens two levels below the item, in a holder that itself stays as it
             // was. The item must learn of it all the same.
             holder->getChildByName("marker")->setPosition(80, -300);
         },
         [&](Layout* item) { item->getChildByName("holder")->getChildByName("marker")->setPosition(80, 17); }},
        {"reparented from the first item",
         [&](Layout* item) {
             // The first child of the container is the first item, at the other end of the list.
             // The marker is hidden there, so only its move and its showing bring it into the
             // picture.
             Layout* first = static_cast<Layout*>(item->getParent()->getChildren().at(0));
             first->addChild(marker(200));
             markerIn(first)->setPosition(80, 17);
             markerIn(first)->setVisible(false);
         },
         [&](Layout* item) {
             Layout* first = static_cast<Layout*>(item->getParent()->getChildren().at(0));
             Node* m = markerIn(first);
             // Held by hand between the two parents, since leaving the first one could drop its
             // last reference.
             m->retain();
             m->removeFromParent();
             item->addChild(m);
             m->release();
             m->setVisible(true);
         }},
        {"sprite given a taller rectangle",
         [](Layout* item) {
             Sprite* s = Sprite::create();
             s->setName("sprite");
             s->setTextureRect(Rect(0, 0, 12, 10));
             // Anchored at its lower left, the sprite grows only upwards: its top goes from 27 to
             // 217 while its position stays.
             s->setAnchorPoint(Vec2(0, 0));
             s->setPosition(80, 17);
             item->addChild(s);
         },
         [](Layout* item) {
             static_cast<Sprite*>(item->getChildByName("sprite"))->setTextureRect(Rect(0, 0, 12, 200));
         }},
        // Its image is fitted to its size at its next visit, not at the
        // change: until then where it draws is not yet known.
        {"image view sized to reach up",
         [](Layout* item) {
             ImageView* i = ImageView::create(fixture("square40.png"));
             i->setName("image");
             i->ignoreContentAdaptWithSize(false);
             i->setAnchorPoint(Vec2(0, 0));
             i->setPosition(Vec2(80, 17));
             i->setContentSize(Size(12, 10));
             item->addChild(i);
         },
         [](Layout* item) { static_cast<ImageView*>(item->getChildByName("image"))->setContentSize(Size(12, 200)); }},
        {"text of many lines",
         [](Layout* item) {
             Text* t = Text::create("x", "Arial", 18);
             t->setName("text");
             t->setAnchorPoint(Vec2(0, 0));
             t->setPosition(Vec2(60, 17));
             t->setTextColor(Color4B(250, 250, 40, 255));
             item->addChild(t);
         },
         [](Layout* item) {
             std::string lines;
             // Each line break adds a line, and with the anchor at the bottom the text rises into
             // the view.
             for (int i = 0; i < 20; ++i) lines += "W\n";
             static_cast<Text*>(item->getChildByName("text"))->setString(lines);
         }},
        {"bitmap-font text of many lines",
         [](Layout* item) {
             TextBMFont* t = TextBMFont::create("a", fixture("../fonts/layout_block.fnt"));
             t->setName("text");
             t->setAnchorPoint(Vec2(0, 0));
             t->setPosition(Vec2(60, 17));
             item->addChild(t);
         },
         [](Layout* item) {
             std::string lines;
             for (int i = 0; i < 20; ++i) lines += "ab\n";
             static_cast<TextBMFont*>(item->getChildByName("text"))->setString(lines);
         }},
        // Laid out again at its next visit: until then what it holds is not
        // yet where it goes.
        {"column box whose text grows up",
         [](Layout* item) {
             VBox* b = VBox::create(Size(30, 10));
             b->setName("box");
             b->setPosition(Vec2(60, 17));
             Text* t = Text::create("x", "Arial", 18);
             t->setTextColor(Color4B(250, 250, 40, 255));
             b->addChild(t);
             item->addChild(b);
         },
         [](Layout* item) {
             auto* b = static_cast<VBox*>(item->getChildByName("box"));
             // The text is placed by the box, so both change together: the taller box moves its
             // top up, and the longer text has to be laid out inside it anew.
             b->setContentSize(Size(30, 400));
             std::string lines;
             for (int i = 0; i < 20; ++i) lines += "W\n";
             static_cast<Text*>(b->getChildren().at(0))->setString(lines);
         }},
        {"radio button of a group moved up",
         [](Layout* item) {
             RadioButtonGroup* g = RadioButtonGroup::create();
             g->setName("group");
             RadioButton* r = RadioButton::create(fixture("box30.png"), fixture("cross30.png"));
             r->setPosition(Vec2(80, -300));
             g->addChild(r);
             // Being a child makes the button draw, being registered makes it part of the group.
             // The two are separate calls, and the group needs both.
             g->addRadioButton(r);
             item->addChild(g);
         },
         [](Layout* item) { item->getChildByName("group")->getChildren().at(0)->setPosition(Vec2(80, 200)); }},
    };
    const auto build = [](const std::function<void(Layout*)>& prepare) {
        ListView* lv = list(Size(100, 100));
        lv->setItemsMargin(2);
        for (int i = 0; i < 24; ++i)
            lv->pushBackCustomItem(swatch(Size(100, 17), Color3B(static_cast<uint8_t>(60 + i * 8), 180, 120)));
        // Runs after all items are in, because one case reaches from the last item to the first
        // through their common parent.
        prepare(static_cast<Layout*>(lv->getItem(23)));
        return lv;
    };
    // The picture without any change, as a counter-check: if a case brought nothing into view, the
    // changed and the direct list would agree and prove nothing.
    ListView* plain = build([](Layout*) {});
    plain->jumpToPercentVertical(50);
    const test::Pixels unchanged = render(plain);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListView* changed = build(c.prepare);
        changed->jumpToPercentVertical(50);
        render(changed);
        // A second frame before the change, so that the list has already drawn once from what it
        // remembered of the first.
        frame();
        c.change(static_cast<Layout*>(changed->getItem(23)));
        const test::Pixels p = frame();
        // The right picture alone would also come from drawing everything. The limit makes sure
        // that the change did not simply turn the skipping off.
        EXPECT_LT(director->getRenderer()->getDrawnBatches(), 14u) << "the items out of view are still skipped";

        // Preparation and change both happen before the first frame here, so this list never held
        // an outdated extent.
        ListView* direct = build([&](Layout* item) {
            c.prepare(item);
            c.change(item);
        });
        direct->jumpToPercentVertical(50);
        const test::Pixels q = render(direct);
        ASSERT_EQ(p.rgba.size(), q.rgba.size());
        EXPECT_TRUE(p.rgba == q.rgba) << "drawn as in a list built changed";
        EXPECT_FALSE(p.rgba == unchanged.rgba) << "the change reaches into the view";
    }
}

// A node that runs a hook once, at its next visit.
class VisitHook : public Node {
public:
    static VisitHook* create() {
        auto* hook = new VisitHook();
        hook->init();
        hook->autorelease();
        return hook;
    }
    // The hook is moved out and cleared before it runs, so it runs once even if it causes another
    // visit or sets a new hook. It comes before the node's own visit, so its changes are made
    // before anything below this node is drawn.
    void visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override {
        if (hook) {
            const std::function<void()> once = std::move(hook);
            hook = nullptr;
            once();
        }
        Node::visitTree(renderer, parentTransform, parentFlags);
    }
    std::function<void()> hook;
};

// An item's visit that swaps a child of the list out of view for one in
// view keeps the count of children the same, and the new child may take
// the address of the one that died; it is drawn in that very frame, as in a
// list built with it.
TEST_F(ListViewTest, AChildSwappedInDuringTheFrameIsDrawnInIt) {
    // The two variants differ in the extra child only: blue at x = -200, outside the view, or red
    // at x = 80, inside it. Its y of 200..240 lies within the visible 177..277 in both.
    const auto build = [](bool swapped) {
        ListView* lv = list(Size(100, 100));
        lv->setItemsMargin(2);
        for (int i = 0; i < 24; ++i)
            lv->pushBackCustomItem(swatch(Size(100, 17), Color3B(static_cast<uint8_t>(60 + i * 8), 180, 120)));
        LayerColor* child = LayerColor::create(swapped ? Color4B(250, 40, 40, 255) : Color4B(40, 40, 250, 255), 12, 40);
        child->setName("child");
        child->setPosition(swapped ? 80 : -200, 200);
        // Above the items, which take their indices for z-orders: it is the
        // last child.
        lv->getInnerContainer()->addChild(child, 1000);
        lv->jumpToPercentVertical(50);
        return lv;
    };
    ListView* lv = build(false);
    render(lv);
    frame();
    VisitHook* hook = VisitHook::create();
    // Item 10 is among the six in view at the middle of the list, so it is visited and its hook
    // gets to run.
    lv->getItem(10)->addChild(hook);
    // With the hook still empty, this frame settles the list with its new node. The swap in the
    // next frame is then the only thing that changed.
    frame();
    hook->hook = [lv] {
        Node* inner = lv->getInnerContainer();
        inner->removeChildByName("child");
        LayerColor* red = LayerColor::create(Color4B(250, 40, 40, 255), 12, 40);
        red->setPosition(80, 200);
        // The same z-order as the child it replaces, so it comes after all items and has not been
        // passed yet when item 10 is visited.
        inner->addChild(red, 1000);
    };
    const test::Pixels p = frame();
    EXPECT_TRUE(near(p, 100, 60, Color4B(250, 40, 40, 255))) << "the child swapped in";

    ListView* direct = build(true);
    // An empty hook node is added here too, so both lists hold the same tree.
    direct->getItem(10)->addChild(VisitHook::create());
    const test::Pixels q = render(direct);
    ASSERT_EQ(p.rgba.size(), q.rgba.size());
    EXPECT_TRUE(p.rgba == q.rgba) << "drawn as in a list built with it";
}

// What a visit does for scripts happens to an item outside the clip too: its
// pending child order and layout are the same as those of an item in view.
TEST_F(ListViewTest, ItemsOutsideTheClipStillSortAndLayOut) {
    // What can be read from the last item after a frame: whether its children were sorted, and
    // where its layout put them.
    struct Seen {
        bool lowerFirst;
        float upperY, lowerY;
    };
    const auto run = [this](float percent) {
        ListView* lv = list(Size(100, 100));
        for (int i = 0; i < 12; ++i) lv->pushBackCustomItem(swatch(Size(100, 30), Color3B(90, 90, 200)));
        Layout* last = Layout::create();
        last->setLayoutType(Layout::Type::VERTICAL);
        last->setContentSize(Size(100, 30));
        lv->pushBackCustomItem(last);
        // With 0 the last item is far below the view, with 100 it is in it. All else is the same
        // in both runs.
        lv->jumpToPercentVertical(percent);
        render(lv);
        Widget* upper = item(20, 10);
        Widget* lower = item(20, 10);
        last->addChild(upper);
        last->addChild(lower);
        // Changing the z-order after both were added leaves the order pending: the child array is
        // sorted by a later visit, not by this call. The frame below has to do that even when
        // nothing of the item is drawn.
        lower->setLocalZOrder(-1);
        frame();
        return Seen{last->getChildren().at(0) == lower, upper->getPositionY(), lower->getPositionY()};
    };
    const Seen outside = run(0);
    const Seen inside = run(100);
    // Checked on its own first. If sorting failed in both runs, comparing the runs with each other
    // would still succeed.
    EXPECT_TRUE(inside.lowerFirst);
    EXPECT_EQ(outside.lowerFirst, inside.lowerFirst);
    EXPECT_FLOAT_EQ(outside.upperY, inside.upperY);
    EXPECT_FLOAT_EQ(outside.lowerY, inside.lowerY);
    // Two children at the same height would mean that the layout never ran, and the equal
    // positions above would say nothing.
    EXPECT_NE(inside.upperY, inside.lowerY);
}

}  // namespace

namespace {

// An item the list cannot tell about: a kind of its own, which may draw or
// visit otherwise, so every one is visited wherever it is.
class OwnItem : public Layout {
public:
    static OwnItem* create() {
        auto* item = new OwnItem();
        item->init();
        item->autorelease();
        return item;
    }
};

// Items out of view are not visited under every kind of view the list may
// be seen through (its stencil, a scissor, only the window, a camera of
// its own), and the list draws as one whose items are all visited.
TEST_F(ListViewTest, ItemsOutOfViewAreNotVisitedUnderEveryView) {
    struct Case {
        const char* name;
        std::function<void(ListView*)> prepare;
        bool ownCamera;
    };
    const Case cases[] = {
        {"its stencil", [](ListView*) {}, false},
        {"a scissor", [](ListView* lv) { lv->setClippingType(Layout::ClippingType::SCISSOR); }, false},
        {"only the window", [](ListView* lv) { lv->setClippingEnabled(false); }, false},
        {"a camera of its own", [](ListView*) {}, true},
    };
    // The picture, and whether an item far outside and one inside the view were visited in the
    // last frame.
    struct Seen {
        test::Pixels picture;
        bool farItemVisited, nearItemVisited;
    };
    const auto run = [this](const Case& c, bool ownItems) {
        ListView* lv = list(Size(100, 100));
        lv->setItemsMargin(2);
        for (int i = 0; i < 24; ++i) {
            Layout* l = ownItems ? OwnItem::create() : Layout::create();
            l->setContentSize(Size(100, 17));
            l->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
            l->setBackGroundColor(Color3B(static_cast<uint8_t>(60 + i * 8), 180, 120));
            lv->pushBackCustomItem(l);
        }
        // Applied after the items are in and before the list is put in a scene, so the first frame
        // already runs with the clipping under test.
        c.prepare(lv);
        Scene* scene = Scene::create();
        if (c.ownCamera) {
            // It stands 30 points to the right: the list shows on the left.
            Camera* other = Camera::create();
            // The flag and the list's mask share the same bit, which ties the list to this camera.
            // What counts as out of view must then be judged through it.
            other->setCameraFlag(2);
            other->setPositionX(other->getPositionX() + 30);
            scene->addChild(other);
            lv->setCameraMask(2);
        }
        scene->addChild(lv);
        // The runs share one director. The first one starts it with a scene, the later ones
        // replace the scene of the run before.
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        lv->jumpToPercentVertical(50);
        frame();
        // A visit updates a node's transform, so a transform that changes after scrolling shows
        // that the node was visited. Both are copied before the list moves.
        const Mat4 far = lv->getItem(0)->getModelViewTransform();
        const Mat4 close = lv->getItem(12)->getModelViewTransform();
        // 5 percent of 354 is about 18 points. Item 12, at 209..226, is in view before and after,
        // and item 0, at 437..454, in neither.
        lv->jumpToPercentVertical(45);
        // The frame is drawn while this is being filled in, so the two transforms read below are
        // those after the scroll.
        Seen seen{frame(), false, false};
        seen.farItemVisited = lv->getItem(0)->getModelViewTransform() != far;
        seen.nearItemVisited = lv->getItem(12)->getModelViewTransform() != close;
        return seen;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Seen skipping = run(c, false);
        const Seen visiting = run(c, true);
        EXPECT_FALSE(skipping.farItemVisited);
        EXPECT_TRUE(skipping.nearItemVisited);
        EXPECT_TRUE(visiting.farItemVisited) << "an item of a kind of its own is visited";
        ASSERT_EQ(skipping.picture.rgba.size(), visiting.picture.rgba.size());
        EXPECT_TRUE(skipping.picture.rgba == visiting.picture.rgba);
        // Two empty pictures would be equal as well. This point is inside the list in all four
        // cases, also with the camera moved by 30.
        EXPECT_FALSE(near(skipping.picture, 60, 60, Color4B(0, 0, 0, 255))) << "the list shows";
    }
}

// Every widget kind a game builds its list items from answers for what it
// draws: an item far out of view is not visited. One changed while out of
// view (its texture, size, insets, title, state) shows as changed when it
// is scrolled back, as in a list built changed, with no more draw calls.
TEST_F(ListViewTest, EveryWidgetKindIsSkippedOutOfViewAndShowsItsChanges) {
    // One widget kind: how to make it, and a change that alters what it draws. The change runs on
    // a fresh widget in one list and on one already drawn and out of view in the other, so it must
    // not rely on either state.
    struct Case {
        const char* name;
        std::function<Node*()> make;
        std::function<void(Node*)> change;
    };
    const std::string normal = fixture("button_normal.png"), pressed = fixture("button_pressed.png"),
                      disabled = fixture("button_disabled.png"), box = fixture("box30.png"),
                      cross = fixture("cross30.png"), bar = fixture("bar100x10.png"), ball = fixture("ball16.png"),
                      square = fixture("square40.png"), bmfont = fixture("../fonts/layout_block.fnt"),
                      digits = fixture("digits16x24.png");
    const Case cases[] = {
        {"text", [] { return Text::create("text", "Arial", 12); },
         [](Node* n) {
             auto* t = static_cast<Text*>(n);
             t->setString("a longer text");
             t->setTextColor(Color4B(250, 250, 40, 255));
         }},
        {"nine-sliced button with a title",
         [=] {
             Button* b = Button::create(normal, pressed, disabled);
             b->setScale9Enabled(true);
             b->setCapInsets(Rect(4, 4, 4, 4));
             b->setContentSize(Size(50, 15));
             b->setTitleText("ok");
             return b;
         },
         [=](Node* n) {
             auto* b = static_cast<Button*>(n);
             b->setTitleText("a longer title");
             b->setContentSize(Size(90, 15));
             b->setCapInsets(Rect(2, 2, 2, 2));
             // Besides text, size and insets this switches the button to another of its three
             // pictures, so the change also covers which renderer is in use.
             b->setBright(false);
         }},
        {"image view",
         [=] {
             ImageView* i = ImageView::create(square);
             i->ignoreContentAdaptWithSize(false);
             i->setContentSize(Size(15, 15));
             return i;
         },
         [=](Node* n) {
             auto* i = static_cast<ImageView*>(n);
             i->loadTexture(box);
             i->setScale9Enabled(true);
             i->setContentSize(Size(90, 15));
         }},
        {"check box", [=] { return CheckBox::create(box, cross); },
         [](Node* n) { static_cast<CheckBox*>(n)->setSelected(true); }},
        {"radio button with disabled images", [=] { return RadioButton::create(box, "", cross, square, ball); },
         [](Node* n) {
             auto* r = static_cast<RadioButton*>(n);
             r->setSelected(true);
             // Both states change together, so the button ends up with its disabled pictures. They
             // are given when it is made for this reason.
             r->setEnabled(false);
         }},
        {"tab header with its title", [=] { return TabHeader::create("tab", box, cross); },
         [=](Node* n) {
             auto* t = static_cast<TabHeader*>(n);
             t->setTitleText("a longer tab");
             t->setTitleFontSize(16);
             t->setTitleColor(Color4B(250, 250, 40, 255));
             t->loadTextureBackGround(square);
             t->setSelected(true);
         }},
        {"slider",
         [=] {
             Slider* s = Slider::create(bar, ball);
             s->loadProgressBarTexture(bar);
             s->setPercent(10);
             return s;
         },
         [](Node* n) { static_cast<Slider*>(n)->setPercent(90); }},
        {"loading bar", [=] { return LoadingBar::create(bar, 10); },
         [](Node* n) { static_cast<LoadingBar*>(n)->setPercent(90); }},
        {"nine-slice sprite",
         [=] {
             Scale9Sprite* s = Scale9Sprite::create(square);
             s->setContentSize(Size(20, 15));
             return s;
         },
         [](Node* n) {
             auto* s = static_cast<Scale9Sprite*>(n);
             s->setCapInsets(Rect(5, 5, 30, 30));
             s->setContentSize(Size(90, 12));
         }},
        {"rich text",
         [] {
             RichText* r = RichText::create();
             r->pushBackElement(RichElementText::create(1, Color3B::WHITE, 255, "rich", "Arial", 12));
             return r;
         },
         [](Node* n) {
             // The new element is appended to the one already shown, so the line has to be
             // formatted again as a whole.
             static_cast<RichText*>(n)->pushBackElement(
                 RichElementText::create(2, Color3B(250, 40, 40), 255, " and more", "Arial", 12));
         }},
        {"row box laying out its texts",
         [] {
             HBox* b = HBox::create(Size(90, 15));
             b->addChild(Text::create("row", "Arial", 12));
             return b;
         },
         [](Node* n) {
             n->addChild(Text::create("and more", "Arial", 12));
             // The first text grows after the second was added, so the second has to move along:
             // the box must lay out again, not just draw the newcomer.
             static_cast<Text*>(n->getChildren().at(0))->setString("a row");
         }},
        {"column box laying out its texts",
         [] {
             VBox* b = VBox::create(Size(90, 15));
             b->addChild(Text::create("column", "Arial", 8));
             return b;
         },
         [](Node* n) {
             static_cast<VBox*>(n)->setContentSize(Size(60, 15));
             n->addChild(Text::create("more", "Arial", 6));
         }},
        {"relative box placing its text at its right",
         [] {
             RelativeBox* b = RelativeBox::create(Size(40, 15));
             Text* t = Text::create("right", "Arial", 12);
             auto* p = RelativeLayoutParameter::create();
             p->setAlign(RelativeLayoutParameter::RelativeAlign::PARENT_RIGHT_CENTER_VERTICAL);
             // The parameter goes on before the text joins the box. Widening the box from 40 to 90
             // then moves the text with the right edge, although nobody sets its position.
             t->setLayoutParameter(p);
             b->addChild(t);
             return b;
         },
         [](Node* n) {
             static_cast<RelativeBox*>(n)->setContentSize(Size(90, 15));
             static_cast<Text*>(n->getChildren().at(0))->setString("righter");
         }},
        {"bitmap-font text", [=] { return TextBMFont::create("abc", bmfont); },
         [](Node* n) { static_cast<TextBMFont*>(n)->setString("cabbage"); }},
        {"atlas text", [=] { return TextAtlas::create("12", digits, 16, 24, "0"); },
         [](Node* n) { static_cast<TextAtlas*>(n)->setString("98765"); }},
        {"text field",
         [] {
             TextField* f = TextField::create("type here", "Arial", 12);
             f->setPlaceHolderColor(Color4B(40, 250, 40, 255));
             return f;
         },
         [](Node* n) {
             auto* f = static_cast<TextField*>(n);
             f->setString("typed text");
             f->setTextColor(Color4B(250, 250, 40, 255));
         }},
        {"radio button group holding its buttons",
         [=] {
             RadioButtonGroup* g = RadioButtonGroup::create();
             for (float x : {-20.0f, 20.0f}) {
                 RadioButton* r = RadioButton::create(box, cross);
                 r->setPosition(Vec2(x, 0));
                 g->addChild(r);
                 g->addRadioButton(r);
             }
             return g;
         },
         [](Node* n) { static_cast<RadioButtonGroup*>(n)->setSelectedButton(1); }},
        {"tab control with two tabs",
         [=] {
             TabControl* t = TabControl::create();
             t->setContentSize(Size(90, 15));
             t->setHeaderHeight(15);
             for (int i = 0; i < 2; ++i) {
                 Layout* page = Layout::create();
                 page->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
                 page->setBackGroundColor(i ? Color3B(250, 40, 40) : Color3B(40, 40, 250));
                 t->insertTab(i, TabHeader::create(i ? "two" : "one", box, cross), page);
             }
             // Selected by code, so the start does not depend on a default. Switching to the other
             // tab changes both the headers and the page shown.
             t->setSelectTab(0);
             return t;
         },
         [](Node* n) { static_cast<TabControl*>(n)->setSelectTab(1); }},
        {"menu of labels, images and a toggle",
         [=] {
             Vector<MenuItem*> items;
             items.pushBack(MenuItemLabel::create(Label::createWithSystemFont("label", "Arial", 10)));
             items.pushBack(MenuItemImage::create(box, cross));
             Vector<MenuItem*> states;
             states.pushBack(MenuItemFont::create("on"));
             states.pushBack(MenuItemFont::create("off"));
             items.pushBack(MenuItemToggle::createWithCallback(nullptr, states));
             Menu* m = Menu::createWithArray(items);
             m->alignItemsHorizontallyWithPadding(2);
             return m;
         },
         [](Node* n) {
             // The items are children in the order of the array they were made from: label, image,
             // toggle. The menu is not aligned again after the change, so the longer label grows
             // in its place.
             const Vector<Node*>& items = n->getChildren();
             static_cast<Label*>(static_cast<MenuItemLabel*>(items.at(0))->getLabel())->setString("a longer label");
             static_cast<MenuItemImage*>(items.at(1))->selected();
             static_cast<MenuItemToggle*>(items.at(2))->setSelectedIndex(1);
         }},
        {"control button with its title", [] { return extension::ControlButton::create("ok", "Arial", 12); },
         [](Node* n) {
             auto* b = static_cast<extension::ControlButton*>(n);
             b->setTitleForState("a longer title", extension::Control::State::NORMAL);
             b->setTitleColorForState(Color3B(250, 250, 40), extension::Control::State::NORMAL);
         }},
        {"radial gradient",
         [] {
             LayerRadialGradient* g =
                 LayerRadialGradient::create(Color4B(250, 40, 40, 255), Color4B(40, 40, 250, 255), 8, Vec2(8, 6), 0);
             g->setContentSize(Size(16, 12));
             return g;
         },
         [](Node* n) {
             auto* g = static_cast<LayerRadialGradient*>(n);
             g->setContentSize(Size(60, 12));
             // The middle of the new 60 x 12 area. Size, centre and radius all change, since each
             // of them decides which pixels the gradient covers.
             g->setCenter(Vec2(30, 6));
             g->setRadius(20);
         }},
        // Nodes that draw nothing of their own, one in the other down to a
        // sprite that changes.
        {"layer, multiplex, table cell, builder file, light and protected node around a sprite",
         [=] {
             Sprite* sprite = Sprite::create(square);
             sprite->setScale(0.3f);
             ProtectedNode* inner = ProtectedNode::create();
             inner->addProtectedChild(sprite);
             Node* holder = inner;
             // Wraps from the inside out: protected node, light, builder file, table cell, then
             // the layer and the multiplex. A single one of these that could not tell what it
             // draws would have the whole item visited.
             for (Node* outer :
                  std::initializer_list<Node*>{AmbientLight::create(Color3B::WHITE), scenebuilder::CCBFile::create(),
                                               extension::TableViewCell::create()}) {
                 outer->addChild(holder);
                 holder = outer;
             }
             Layer* layer = Layer::create();
             layer->setContentSize(Size(20, 15));
             layer->addChild(holder);
             Vector<Layer*> layers;
             layers.pushBack(layer);
             return LayerMultiplex::createWithArray(layers);
         },
         [=](Node* n) {
             Node* inner = n;
             // Five steps down through ordinary children: layer, cell, builder file, light,
             // protected node. The sprite is a protected child, so the last step has to use the
             // other list.
             for (int depth = 0; depth < 5; ++depth) inner = inner->getChildren().at(0);
             auto* sprite = static_cast<Sprite*>(static_cast<ProtectedNode*>(inner)->getProtectedChildren().at(0));
             sprite->setTexture(box);
             sprite->setScale(0.5f);
             sprite->setColor(Color3B(250, 40, 40));
         }},
        {"bitmap-font label of older scripts", [=] { return LabelBMFont::create("abc", bmfont); },
         [](Node* n) { static_cast<LabelBMFont*>(n)->setString("cabbage bag"); }},
        {"label with its shadow",
         [] {
             Label* l = Label::createWithSystemFont("shadow", "Arial", 12);
             l->enableShadow(Color4B(250, 40, 40, 255), Size(2, -2), 0);
             return l;
         },
         [](Node* n) {
             auto* l = static_cast<Label*>(n);
             l->setString("a longer shadow");
             // The shadow moves further out than before. What the label draws is larger than its
             // text, and the extent must grow with the offset too.
             l->enableShadow(Color4B(40, 40, 250, 255), Size(6, -3), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 24 items, each holding one widget of the kind in its middle.
        const auto build = [&](bool changed) {
            ListView* lv = list(Size(100, 100));
            lv->setItemsMargin(2);
            for (int i = 0; i < 24; ++i) {
                Layout* l = Layout::create();
                l->setContentSize(Size(100, 17));
                Node* widget = c.make();
                widget->setName("widget");
                // The middle of an item of 100 x 17.
                widget->setPosition(Vec2(50, 8.5f));
                if (changed && i == 23) c.change(widget);
                l->addChild(widget);
                lv->pushBackCustomItem(l);
            }
            return lv;
        };
        const auto widgetOf = [](ListView* lv, ssize_t i) { return lv->getItem(i)->getChildByName("widget"); };

        ListView* direct = build(true);
        // At 100 percent the container is at y = 0 and the view shows its lowest 100 points, with
        // the last item at the bottom.
        direct->jumpToPercentVertical(100);
        const test::Pixels wanted = render(direct);
        // Read right after the draw it belongs to, as the frames below count anew. It is the limit
        // for the other list.
        const size_t wantedDraws = director->getRenderer()->getDrawnBatches();

        ListView* lv = build(false);
        lv->jumpToPercentVertical(0);
        render(lv);
        frame();
        // The transform left by the frames at the top of the list. If the small scroll below made
        // the list visit the widget, it would come out different.
        const Mat4 far = widgetOf(lv, 23)->getModelViewTransform();
        lv->jumpToPercentVertical(5);
        frame();
        EXPECT_EQ(widgetOf(lv, 23)->getModelViewTransform(), far) << "the kind answers for what it draws";
        // Changed while far out of view, and followed by a frame in which it is still skipped. The
        // change has to survive that frame unseen and show when the item comes back.
        c.change(widgetOf(lv, 23));
        frame();
        lv->jumpToPercentVertical(100);
        const test::Pixels back = frame();
        // The same picture could also be reached with extra draws, for instance by items outside
        // the view. The list may need no more than the one built changed.
        EXPECT_LE(director->getRenderer()->getDrawnBatches(), wantedDraws);
        ASSERT_EQ(back.rgba.size(), wanted.rgba.size());
        EXPECT_TRUE(back.rgba == wanted.rgba) << "drawn as in a list built changed";
        // Out and back again.
        lv->jumpToPercentVertical(0);
        frame();
        lv->jumpToPercentVertical(100);
        EXPECT_TRUE(frame().rgba == wanted.rgba) << "scrolled out and back";
    }
}

}  // namespace
