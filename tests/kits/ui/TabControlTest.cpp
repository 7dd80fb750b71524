// Tab controls: header and container geometry for the four docks, the
// selection (insert, tap, index, removal) with the enlarged header in
// front, the title's three font kinds, clone, and headers that outlive
// their control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UITestSupport.h"
#include "core/UserDefault.h"
#include "platform/Bundle.h"
#include "text/Label.h"
#include "ui/Layout.h"
#include "ui/TabControl.h"

using namespace cairn;
using namespace cairn::ui;

namespace {

using Log = std::vector<std::string>;

// Runs tab controls through layout, selection, resizing, titles, cloning and teardown, using
// headers built from two 30 x 30 pictures. The helper control() hangs a listener on each control
// it makes, and the listener writes each event into the shared log as "index,kind"; tests compare
// that log with the getters' answers. Geometry checks need no frame, whereas the tap and picture
// tests first hang the control under the shared root and render it. Tests that look at one
// action's events clear the log beforehand.
class TabControlTest : public uitest::UITest {
protected:
    void SetUp() override {
        uitest::UITest::SetUp();
        // Dropped before the directory moves, so no instance made under the earlier directory is
        // carried into the test.
        UserDefault::destroyInstance();
        os::setAppDataDirectory(_data.path());
        root = Node::create();
    }
    void TearDown() override {
        // The temporary directory is a member and outlives this call, so the instance goes while
        // its directory still exists.
        UserDefault::destroyInstance();
        uitest::UITest::TearDown();
    }
    TabHeader* header(const std::string& title) {
        return TabHeader::create(title, fixture("box30.png"), fixture("cross30.png"));
    }
    TabControl* control(int tabs) {
        TabControl* c = TabControl::create();
        // Set before the first insert, because that insert already selects tab 0 and its "0,0" has
        // to reach the log.
        c->setTabChangedEventListener([this](int index, TabControl::EventType kind) {
            log.push_back(std::to_string(index) + "," + std::to_string(static_cast<int>(kind)));
        });
        for (int i = 0; i < tabs; ++i) c->insertTab(i, header("T" + std::to_string(i)), Layout::create());
        return c;
    }

    test::TempDir _data;
    Node* root = nullptr;
    Log log;
};

TEST_F(TabControlTest, HeaderAndContainerGeometryForEachDock) {
    const struct {
        int dock;
        // Header i is expected at first + step * i. The anchor is the middle of the header edge
        // that touches the container: at dock 0 a 50 x 20 header stands with its bottom on y 180,
        // which is 200 - 20.
        Vec2 first, step, anchor, containerAt;
        // The container gets what the header strip leaves: 200 - 20 high for docks 0 and 2, 200 -
        // 50 wide for docks 1 and 3.
        Size containerSize;
    } cases[] = {
        {0, Vec2(25, 180), Vec2(50, 0), Vec2(0.5f, 0), Vec2(0, 0), Size(200, 180)},
        {1, Vec2(50, 190), Vec2(0, -20), Vec2(1, 0.5f), Vec2(50, 0), Size(150, 200)},
        {2, Vec2(25, 20), Vec2(50, 0), Vec2(0.5f, 1), Vec2(0, 20), Size(200, 180)},
        {3, Vec2(150, 190), Vec2(0, -20), Vec2(0, 0.5f), Vec2(0, 0), Size(150, 200)},
    };
    // Both orders must end in the same layout: inserts have to follow a dock already set, and a
    // change of dock has to move tabs already there.
    for (bool dockFirst : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.dock) + (dockFirst ? " before the tabs" : " after the tabs"));
            TabControl* t = TabControl::create();
            EXPECT_TRUE(t->getContentSize().equals(Size(200, 200)));
            EXPECT_EQ(t->getAnchorPoint(), Vec2::ZERO);
            if (dockFirst) t->setHeaderDockPlace(c.dock);
            for (int i = 0; i < 3; ++i) t->insertTab(i, header("T"), Layout::create());
            if (!dockFirst) t->setHeaderDockPlace(c.dock);
            for (int i = 0; i < 3; ++i) {
                TabHeader* h = t->getTabHeader(i);
                // For dock 3 and i = 2 this is (150, 190) + 2 * (0, -20) = (150, 150).
                EXPECT_EQ(h->getPosition(), c.first + c.step * static_cast<float>(i)) << "header " << i;
                EXPECT_EQ(h->getAnchorPoint(), c.anchor);
                EXPECT_TRUE(h->getContentSize().equals(Size(50, 20)));
                EXPECT_EQ(t->getTabContainer(i)->getPosition(), c.containerAt);
                EXPECT_TRUE(t->getTabContainer(i)->getContentSize().equals(c.containerSize));
            }
        }
    }
}

TEST_F(TabControlTest, SelectionFollowsInsertsTapsAndIndices) {
    TabControl* t = control(1);
    // The first tab of an empty control is selected and reported; the later inserts below leave
    // both the selection and the log alone.
    EXPECT_EQ(log, (Log{"0,0"}));
    t->insertTab(1, header("T1"), Layout::create());
    t->insertTab(2, header("T2"), Layout::create());
    t->insertTab(9, header("no"), Layout::create());  // past the end
    // Index 3 would be a legal place to append, so it is the null header that gets this insert
    // refused.
    t->insertTab(3, nullptr, Layout::create());
    EXPECT_EQ(t->getTabCount(), 3u);
    EXPECT_EQ(log, (Log{"0,0"}));
    EXPECT_TRUE(t->getTabContainer(0)->isVisible());
    EXPECT_FALSE(t->getTabContainer(1)->isVisible());
    // The default zoom of 0.1 is added to 1. The selected header's z order of -1 puts it in front
    // of the others at -2.
    EXPECT_FLOAT_EQ(t->getTabHeader(0)->getScaleX(), 1.1f);
    EXPECT_EQ(t->getTabHeader(0)->getLocalZOrder(), -1);
    EXPECT_EQ(t->getTabHeader(1)->getIndexInTabControl(), 1);

    // On a 128-point surface the top headers sit at y 108..128.
    t->setContentSize(Size(128, 128));
    root->addChild(t);
    render(root);
    log.clear();
    // Headers are 50 wide, so x 80 falls in the second one, which spans 50 to 100.
    touch(0, 80, 118);
    touch(2, 80, 118);
    EXPECT_EQ(log, (Log{"1,0"}));
    EXPECT_EQ(t->getSelectedTabIndex(), 1);
    EXPECT_FLOAT_EQ(t->getTabHeader(0)->getScaleX(), 1.0f);
    EXPECT_EQ(t->getTabHeader(0)->getLocalZOrder(), -2);
    EXPECT_FALSE(t->getTabHeader(0)->isSelected());
    EXPECT_FALSE(t->getTabContainer(0)->isVisible());
    EXPECT_FLOAT_EQ(t->getTabHeader(1)->getScaleX(), 1.1f);
    EXPECT_TRUE(t->getTabContainer(1)->isVisible());
    log.clear();
    touch(0, 80, 118);
    touch(2, 80, 118);
    // A tap on the header already selected reports nothing and, as the next step relies on, leaves
    // tab 1 selected.
    EXPECT_TRUE(log.empty());

    t->setHeaderSelectedZoom(0.2f);
    EXPECT_FLOAT_EQ(t->getTabHeader(1)->getScaleX(), 1.2f);
    EXPECT_FLOAT_EQ(t->getTabHeader(0)->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(t->getTabHeader(2)->getScaleX(), 1.0f);

    // The steps share one control and each starts from the selection the previous one left, so
    // their order matters. Selecting the current tab again reports by index but not by header. An
    // index outside clears the selection and reports -1, while removing the selected tab clears it
    // silently.
    const struct {
        const char* name;
        std::function<void()> act;
        Log expected;
        int selectedAfter;
    } steps[] = {
        {"same index again", [&] { t->setSelectTab(1); }, {"1,0"}, 1},
        {"same header again", [&] { t->setSelectTab(t->getTabHeader(1)); }, {}, 1},
        {"by header", [&] { t->setSelectTab(t->getTabHeader(2)); }, {"2,0"}, 2},
        {"index outside", [&] { t->setSelectTab(7); }, {"-1,0"}, -1},
        {"by index", [&] { t->setSelectTab(0); }, {"0,0"}, 0},
        {"remove outside", [&] { t->removeTab(3); }, {}, 0},
        {"remove the selected", [&] { t->removeTab(0); }, {}, -1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        log.clear();
        s.act();
        EXPECT_EQ(log, s.expected);
        EXPECT_EQ(t->getSelectedTabIndex(), s.selectedAfter);
    }
    // The rest moved up a place.
    EXPECT_EQ(t->getTabCount(), 2u);
    // With "T0" gone, "T1" takes index 0 and the first header's place, its bottom at 128 - 20 =
    // 108.
    EXPECT_EQ(t->getTabHeader(0)->getTitleText(), "T1");
    EXPECT_EQ(t->getTabHeader(0)->getPosition(), Vec2(25, 108));
    EXPECT_EQ(t->getTabHeader(2), nullptr);
}

TEST_F(TabControlTest, HeaderSizesFollowTheControl) {
    TabControl* t = control(2);
    t->setHeaderWidth(40.9f);  // whole points
    EXPECT_EQ(t->getHeaderWidth(), 40);
    // The second header's middle is at 40 + 40 / 2 = 60; a width kept at 40.9 would put it past
    // 61.
    EXPECT_EQ(t->getTabHeader(1)->getPosition(), Vec2(60, 180));
    // NaN ends up as height 0, and the next call shows that a usable height is still accepted
    // afterwards.
    t->setHeaderHeight(NAN);
    EXPECT_EQ(t->getHeaderHeight(), 0);
    t->setHeaderHeight(30);
    EXPECT_TRUE(t->getTabContainer(0)->getContentSize().equals(Size(200, 170)));

    // Headers at their texture size, then back at the control's.
    t->ignoreHeadersTextureSize(false);
    EXPECT_TRUE(t->getTabHeader(0)->getContentSize().equals(Size(30, 30)));
    t->ignoreHeadersTextureSize(true);
    EXPECT_TRUE(t->getTabHeader(0)->getContentSize().equals(Size(40, 30)));
    // The 30-point cross is stretched to the 40-point header width, so its scale follows the
    // header's size.
    EXPECT_FLOAT_EQ(t->getTabHeader(0)->getRendererFrontCross()->getScaleX(), 40.0f / 30);
}

TEST_F(TabControlTest, TitleFontKinds) {
    // A BMFont file refers to its page picture by name, so the picture is copied beside it under
    // its own name.
    ASSERT_TRUE(_data.write("block_page.png", test::readFile(test::fixturePath("fonts/block_page.png"))));
    ASSERT_TRUE(_data.write("Title.FNT.v2", test::readFile(test::fixturePath("fonts/text_lf.fnt"))));
    // The TTF case reads this system path, so the font has to be installed where the test runs.
    const std::string dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    TabHeader* h = header("Tab");
    h->setTitleFontSize(18);
    const struct {
        std::string name;
        LabelType kind;
    } cases[] = {
        {_data.file("Title.FNT.v2"), LabelType::BMFONT},  // ".fnt" anywhere, in any case
        {dejaVu, LabelType::TTF},
        {"NoSuchFontName", LabelType::SYSTEM_FONT},
    };
    // One header goes through all the kinds in turn, so each case also checks the switch from the
    // kind before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h->setTitleFontName(c.name);
        EXPECT_EQ(h->getTitleFontName(), c.name);
        h->getTitleRenderer()->getContentSize();  // lays the title out
        EXPECT_EQ(h->getTitleRenderer()->getLabelType(), c.kind);
    }
    h->setTitleFontName(dejaVu);
    // The size set before any font name has survived the three changes of kind.
    EXPECT_FLOAT_EQ(h->getTitleRenderer()->getTTFConfig().fontSize, 18);
    h->setTitleFontSize(24);
    EXPECT_FLOAT_EQ(h->getTitleRenderer()->getTTFConfig().fontSize, 24);
    // The title sits in the middle of the header, which belongs to no control and has its
    // texture's 30 x 30 size.
    EXPECT_EQ(h->getTitleRenderer()->getPosition(), Vec2(15, 15));
}

TEST_F(TabControlTest, ClonesKeepTheirClass) {
    TabControl* t = control(2);
    t->setHeaderDockPlace(TabControl::Dock::LEFT);
    t->setHeaderWidth(60);
    t->setHeaderSelectedZoom(0.3f);
    auto* copy = dynamic_cast<TabControl*>(t->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getHeaderDockPlace(), 1);
    EXPECT_EQ(copy->getHeaderWidth(), 60);
    EXPECT_FLOAT_EQ(copy->getHeaderSelectedZoom(), 0.3f);
    EXPECT_EQ(copy->getTabCount(), 0u);  // tabs are not copied

    TabHeader* h = t->getTabHeader(1);
    h->setTitleFontSize(20);
    auto* headerCopy = dynamic_cast<TabHeader*>(h->clone());
    ASSERT_NE(headerCopy, nullptr);
    EXPECT_FLOAT_EQ(headerCopy->getTitleFontSize(), 20);
    // The source header has index 1, but its copy belongs to no control and so reports -1.
    EXPECT_EQ(headerCopy->getIndexInTabControl(), -1);
}

TEST_F(TabControlTest, HeaderOutlivingItsControlCallsNothing) {
    TabControl* t = control(2);
    root->addChild(t);
    render(root);
    TabHeader* kept = t->getTabHeader(1);
    // This reference keeps the header alive when its control goes. It is given back only once root
    // holds the header; t must not be used after its removal.
    kept->retain();
    t->removeFromParent();  // the control dies
    EXPECT_EQ(kept->getIndexInTabControl(), -1);
    kept->setPosition(Vec2(64, 64));
    kept->removeFromParent();
    root->addChild(kept);
    kept->release();
    frame();
    // The header keeps its 50 x 20 size and bottom-middle anchor, so at (64, 64) it covers x 39 to
    // 89 and y 64 to 84, and the tap lands inside.
    touch(0, 64, 70);
    touch(2, 64, 70);
    // The header still toggles its own state on a tap; only the report to the dead control's
    // listener is absent.
    EXPECT_TRUE(kept->isSelected());
    EXPECT_EQ(log, (Log{"0,0"}));  // only the first insert
}

// Three tabs docked at the top of a 120 x 100 control at (4, 4); the second
// is selected: its green container shows and its header is enlarged.
TEST_F(TabControlTest, TabControlPicture) {
    TabControl* t = TabControl::create();
    t->setContentSize(Size(120, 100));
    // Three headers of 40 fill the control's width of 120 exactly.
    t->setHeaderWidth(40);
    t->setPosition(Vec2(4, 4));
    const Color3B colours[] = {Color3B(255, 0, 0), Color3B(0, 255, 0), Color3B(0, 0, 255)};
    for (int i = 0; i < 3; ++i) {
        Layout* page = Layout::create();
        page->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
        page->setBackGroundColor(colours[i]);
        t->insertTab(i, header(std::to_string(i + 1)), page);
    }
    // The first insert selected tab 0, so the second has to be chosen explicitly.
    t->setSelectTab(1);
    root->addChild(t);
    const test::Pixels p = render(root);
    // In the control this is (60, 36), inside the 120 x 80 container below the headers.
    EXPECT_TRUE(near(p, 64, 40, Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(near(p, 12, 90, Color4B(0, 0, 255, 255)));          // the first header's box
    // Scaled by 1.1 about its bottom edge, the header is 22 high and reaches from y 84 to 106
    // instead of 104.
    EXPECT_TRUE(near(p, 64, 103, Color4B(255, 255, 255, 255), 8));  // the second's frame, enlarged
    EXPECT_TRUE(test::matchesGolden("ui_tab_control", p));
}

}  // namespace
