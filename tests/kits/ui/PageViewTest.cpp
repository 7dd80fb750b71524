// The page view: page turns on a fast flick, re-centring otherwise, one
// turning event per turn, the indicator's dots, the answers without an
// indicator, and the pass the layout component makes over the pages.
#include <gtest/gtest.h>

#include <vector>

#include "ScrollTestSupport.h"
#include "base/AutoreleasePool.h"
#include "scene2d/Sprite.h"
#include "ui/PageView.h"
#include "ui/PageViewIndicator.h"

using namespace cairn;
using namespace cairn::ui;

namespace {

class PageViewTest : public uitest::ScrollTest {
protected:
    PageView* pages(int count, const Size& size = Size(100, 100)) {
        PageView* pv = PageView::create();
        pv->setContentSize(size);
        pv->setPosition(Vec2(14, 14));
        for (int i = 0; i < count; ++i) pv->addPage(Widget::create());
        pv->addEventListener([this](Ref*, PageView::EventType) { ++turns; });
        return pv;
    }
    // A drag of `drag` points, then a release at `speed` points per second.
    void flick(PageView* pv, float drag, float speed) {
        pv->beginTouchScroll(nullptr);
        if (drag != 0) pv->scrollChildren(Vec2(drag, 0));
        advance(10);
        pv->gatherTouchMove(Vec2(speed / 100, 0));
        pv->endTouchScroll(nullptr);
    }
    static void settle(PageView* pv) {
        for (int i = 0; i < 100 && pv->isAutoScrolling(); ++i) pv->update(0.05f);
    }
    int turns = 0;
};

TEST_F(PageViewTest, FlickTurnsOrRecentres) {
    struct Case {
        int start;
        float drag, speed;
        int page, turns;
    } cases[] = {
        {2, -10, -600, 3, 1},  // fast, leftwards: the next page
        {2, 10, 600, 1, 1},    // fast, rightwards: the previous page
        {4, -10, -600, 4, 0},  // the last page stays
        {2, -10, -400, 2, 0},  // too slow: the nearest page re-centres
        {2, -10, 600, 2, 0},   // the flick carries the page back to the centre
        {2, -60, -100, 3, 1},  // dragged past half a page, a slow release keeps the nearer page
    };
    for (const Case& c : cases) {
        PageView* pv = pages(5);
        pv->setCurrentPageIndex(c.start);
        ASSERT_FLOAT_EQ(pv->getInnerContainerPosition().x, -100.0f * c.start);
        turns = 0;
        flick(pv, c.drag, c.speed);
        settle(pv);
        EXPECT_FALSE(pv->isAutoScrolling());
        EXPECT_EQ(pv->getCurrentPageIndex(), c.page) << c.start << " " << c.speed;
        EXPECT_FLOAT_EQ(pv->getInnerContainerPosition().x, -100.0f * c.page) << c.start << " " << c.speed;
        EXPECT_EQ(turns, c.turns) << c.start << " " << c.speed;
    }
}

TEST_F(PageViewTest, PagesFillTheViewAndRequestsUseTheDuration) {
    PageView* pv = pages(3, Size(100, 80));
    EXPECT_TRUE(pv->getItem(1)->getContentSize().equals(Size(100, 80)));
    pv->setContentSize(Size(90, 70));
    pv->doLayout();
    EXPECT_TRUE(pv->getItem(1)->getContentSize().equals(Size(90, 70)));
    pv->setCurrentPageIndex(9);
    EXPECT_FLOAT_EQ(pv->getInnerContainerPosition().x, 0);
    pv->scrollToPage(2, -1);
    pv->update(0.5f);
    EXPECT_TRUE(pv->isAutoScrolling());
    // The page view stops within 0.001 of the end: about 75 % of the time.
    pv->update(0.26f);
    EXPECT_FALSE(pv->isAutoScrolling());
    EXPECT_FLOAT_EQ(pv->getInnerContainerPosition().x, -180);
    EXPECT_EQ(pv->getCurrentPageIndex(), 2);
}

TEST_F(PageViewTest, IndicatorDotsSitAroundItsAnchor) {
    PageView* pv = PageView::create();
    pv->setContentSize(Size(100, 80));
    pv->setIndicatorEnabled(true);
    for (int i = 0; i < 4; ++i) pv->addPage(Widget::create());
    pv->doLayout();
    PageViewIndicator* ind = pv->getIndicator();
    ASSERT_NE(ind, nullptr);
    EXPECT_EQ(pv->getIndicatorPosition(), Vec2(50, 8));
    const std::vector<Sprite*>& dots = ind->getIndexNodes();
    ASSERT_EQ(dots.size(), 4u);
    const float width = dots[0]->getContentSize().width;
    EXPECT_FLOAT_EQ(width, 32);
    EXPECT_FLOAT_EQ(dots[0]->getPositionX() + dots[3]->getPositionX(), 0) << "centred on the indicator";
    for (size_t i = 1; i < dots.size(); ++i)
        EXPECT_FLOAT_EQ(dots[i]->getPositionX() - dots[i - 1]->getPositionX(), width + 23);
    // The overlay covers the current page's dot, which hides beneath it.
    EXPECT_EQ(ind->getSelectedIndexNode()->getPosition(), dots[0]->getPosition());
    EXPECT_TRUE(ind->getSelectedIndexNode()->isVisible());
    EXPECT_FALSE(dots[0]->isVisible());
    pv->setCurrentPageIndex(2);
    EXPECT_EQ(ind->getSelectedIndexNode()->getPosition(), dots[2]->getPosition());
    EXPECT_TRUE(dots[0]->isVisible());
    // Doubled dots keep the step of the unscaled width.
    pv->setIndicatorIndexNodesScale(2);
    EXPECT_FLOAT_EQ(dots[1]->getPositionX() - dots[0]->getPositionX(), width + 23);
    EXPECT_FLOAT_EQ(dots[1]->getScale(), 2);
    // Removing a page drops the first dot and re-centres the row.
    pv->removePageAtIndex(3);
    ASSERT_EQ(ind->getIndexNodes().size(), 3u);
    EXPECT_FLOAT_EQ(ind->getIndexNodes()[1]->getPositionX(), 0);
}

TEST_F(PageViewTest, IndicatorEnabledLateShowsNoDotsUntilThePagesChange) {
    PageView* pv = pages(3);
    pv->setIndicatorEnabled(true);
    EXPECT_TRUE(pv->getIndicator()->getIndexNodes().empty());
    EXPECT_FALSE(pv->getIndicator()->getSelectedIndexNode()->isVisible());
    pv->addPage(Widget::create());
    EXPECT_EQ(pv->getIndicator()->getIndexNodes().size(), 4u);
    pv->setIndicatorEnabled(false);
    EXPECT_EQ(pv->getIndicator(), nullptr);
}

// Without an indicator the getters answer what a new one would show.
TEST_F(PageViewTest, IndicatorGettersWithoutAnIndicator) {
    PageView* pv = pages(2, Size(200, 100));
    pv->setIndicatorSpaceBetweenIndexNodes(5);
    pv->setIndicatorIndexNodesScale(3);
    pv->setIndicatorIndexNodesColor(Color3B::RED);
    EXPECT_EQ(pv->getIndicatorPosition(), Vec2(100, 10));
    EXPECT_FLOAT_EQ(pv->getIndicatorSpaceBetweenIndexNodes(), 23);
    EXPECT_EQ(pv->getIndicatorSelectedIndexColor(), Color3B::WHITE);
    EXPECT_EQ(pv->getIndicatorIndexNodesColor(), Color3B::WHITE);
    EXPECT_EQ(pv->getIndicatorSelectedIndexOpacity(), 255);
    EXPECT_EQ(pv->getIndicatorIndexNodesOpacity(), 76);
    EXPECT_FLOAT_EQ(pv->getIndicatorIndexNodesScale(), 1);
    pv->setIndicatorEnabled(true);
    EXPECT_EQ(pv->getIndicatorSelectedIndexColor(), Color3B(100, 100, 255));
    EXPECT_EQ(pv->getIndicatorIndexNodesOpacity(), 76);
}

// The page list changed under a held touch sequence: the stored index
// names no page, and the flick starts from the page at the centre.
TEST_F(PageViewTest, FlickAfterThePagesChangedStartsFromTheCentrePage) {
    PageView* pv = pages(5);
    pv->setCurrentPageIndex(4);
    pv->beginTouchScroll(nullptr);
    pv->endTouchScroll(nullptr);
    settle(pv);
    pv->removeAllPages();
    pv->addPage(Widget::create());
    pv->addPage(Widget::create());
    // A release step alone carries the speed: nothing moved the container
    // since the stored index went stale.
    flick(pv, 0, -600);
    settle(pv);
    const ssize_t page = pv->getCurrentPageIndex();
    EXPECT_GE(page, 0);
    EXPECT_LT(page, 2);
    EXPECT_FLOAT_EQ(pv->getInnerContainerPosition().x, -100.0f * static_cast<float>(page));
}

// The model's turning listener belongs to the model; the clone, outliving
// it, turns pages through its own.
TEST_F(PageViewTest, CloneTurnsWithItsOwnListener) {
    PageView* pv = pages(3);
    pv->doLayout();
    pv->retain();
    PageView* copy = dynamic_cast<PageView*>(pv->clone());
    ASSERT_NE(copy, nullptr);
    copy->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    pv->release();
    copy->doLayout();
    turns = 0;
    flick(copy, -10, -600);
    settle(copy);
    EXPECT_EQ(copy->getCurrentPageIndex(), 1);
    EXPECT_EQ(turns, 1);
    copy->release();
}

TEST_F(PageViewTest, LayoutComponentPassRunsOverThePages) {
    PageView* pv = pages(3);
    std::vector<Node*> seen;
    auto pass = [&seen](Node* n) { seen.push_back(n); };
    EXPECT_TRUE(PageView::refreshLayoutOfPages(pv, pass));
    EXPECT_FALSE(pv->isRefreshPending());
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2], pv->getItem(2));
    seen.clear();
    EXPECT_FALSE(PageView::refreshLayoutOfPages(ListView::create(), pass));
    EXPECT_FALSE(PageView::refreshLayoutOfPages(nullptr, pass));
    EXPECT_TRUE(seen.empty());
}

}  // namespace

namespace {

// Reviewed by eye: the second of four pages, with four dots near the
// bottom and the blue overlay on the second.
TEST_F(PageViewTest, GoldenPagesWithDots) {
    PageView* pv = PageView::create();
    pv->setContentSize(Size(120, 90));
    pv->setPosition(Vec2(4, 19));
    pv->setIndicatorEnabled(true);
    const Color3B colours[] = {Color3B(200, 60, 60), Color3B(60, 160, 60), Color3B(60, 60, 200), Color3B(200, 200, 60)};
    for (const Color3B& c : colours) {
        Layout* page = Layout::create();
        page->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
        page->setBackGroundColor(c);
        pv->addPage(page);
    }
    pv->setIndicatorSpaceBetweenIndexNodes(0);
    pv->setIndicatorIndexNodesScale(0.5f);
    pv->setCurrentPageIndex(1);
    const test::Pixels p = render(pv);
    EXPECT_TRUE(near(p, 64, 64, Color4B(60, 160, 60, 255)));
    EXPECT_TRUE(test::matchesGolden("ui_pageview_dots", p));
}

}  // namespace
