// Table views: which cells exist, how they are recycled and dequeued, the
// fill orders, insert and remove, the touch cycle of a cell, and data
// sources that misbehave.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include "ExtensionTestSupport.h"
#include "extension/scroll-view/TableView.h"

using namespace cairn;
using namespace cairn::exttest;
using extension::TableView;
using extension::TableViewCell;
using FillOrder = extension::TableView::VerticalFillOrder;

namespace {

// Rows of one height; cells come from the free list when it has one, else
// new, named "c<n>" in order of creation. `nullRow` gets no cell.
class NotingSource : public extension::TableViewDataSource {
public:
    NotingSource(ssize_t rows, float height) : rows(rows), height(height) {}
    Size tableCellSizeForIndex(TableView*, ssize_t) override {
        ++sized;
        return Size(40, height);
    }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override {
        asked.push_back(idx);
        if (idx == nullRow) return nullptr;
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            cell->setName("c" + std::to_string(created++));
        }
        cell->setContentSize(Size(40, height));
        given.push_back(cell->getName());
        return cell;
    }
    ssize_t numberOfCellsInTableView(TableView*) override { return rows; }

    ssize_t rows;
    float height;
    ssize_t nullRow = -2;
    int created = 0;
    long long sized = 0;
    std::vector<ssize_t> asked;
    std::vector<std::string> given;
};

class NotingTableDelegate : public extension::TableViewDelegate {
public:
    void scrollViewDidScroll(extension::ScrollView*) override { log.push_back("scroll"); }
    void scrollViewDidZoom(extension::ScrollView*) override { log.push_back("zoom"); }
    void tableCellTouched(TableView*, TableViewCell* c) override { note("touched", c); }
    void tableCellHighlight(TableView*, TableViewCell* c) override { note("highlight", c); }
    void tableCellUnhighlight(TableView*, TableViewCell* c) override { note("unhighlight", c); }
    void tableCellWillRecycle(TableView*, TableViewCell* c) override {
        recycled.push_back(c->getIdx());
        recycledNames.push_back(c->getName());
        note("recycle", c);
    }
    void tableViewTouchBegan(TableView*, Touch*, Event*) override { log.push_back("began"); }
    void tableViewTouchMoved(TableView*, Touch*, Event*) override { log.push_back("moved"); }
    void tableViewTouchEnded(TableView*, Touch*, Event*) override { log.push_back("ended"); }
    void note(const char* what, TableViewCell* c) {
        log.push_back(std::string(what) + " " + std::to_string(c->getIdx()));
    }
    long count(const std::string& what) const { return std::count(log.begin(), log.end(), what); }

    Log log;
    std::vector<ssize_t> recycled;
    std::vector<std::string> recycledNames;
};

class TableViewTest : public ViewTest {
protected:
    TableView* show(Size viewSize, FillOrder order = FillOrder::TOP_DOWN) {
        table = TableView::create(&source, viewSize);
        table->setVerticalFillOrder(order);
        table->setDelegate(&delegate);
        table->setPosition(10, 10);
        table->reloadData();
        render(table);
        // Cells laid out before the fill order was set wait in the free
        // list; each test starts with it empty.
        while (table->dequeueCell()) {
        }
        source.asked.clear();
        source.given.clear();
        delegate.log.clear();
        delegate.recycled.clear();
        delegate.recycledNames.clear();
        return table;
    }
    // Index -> how many cells in the container carry it.
    std::map<ssize_t, int> cellsByIndex() const {
        std::map<ssize_t, int> out;
        for (Node* child : table->getContainer()->getChildren())
            if (auto* cell = dynamic_cast<TableViewCell*>(child)) ++out[cell->getIdx()];
        return out;
    }
    static std::map<ssize_t, int> oneEach(ssize_t from, ssize_t to) {
        std::map<ssize_t, int> out;
        for (ssize_t i = from; i <= to; ++i) out[i] = 1;
        return out;
    }
    void scrollBy(float dy) { table->setContentOffset(table->getContentOffset() + Vec2(0, dy)); }

    NotingSource source{1000, 40};
    NotingTableDelegate delegate;
    TableView* table = nullptr;
};

TEST_F(TableViewTest, OnlyVisibleCellsExistAndScrollingRecyclesThemInOrder) {
    show(Size(200, 200));
    EXPECT_EQ(cellsByIndex(), oneEach(0, 4));
    // 400 points on: rows 0-4 leave in ascending order, row 9 touches the
    // top edge, and only rows that were not shown are asked for.
    scrollBy(400);
    EXPECT_EQ(delegate.recycled, (std::vector<ssize_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(source.asked, (std::vector<ssize_t>{9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(cellsByIndex(), oneEach(9, 14));
    // The free list gives its oldest cell first; once empty, a new one is made.
    std::vector<std::string> expected = delegate.recycledNames;
    expected.push_back("c" + std::to_string(source.created - 1));
    EXPECT_EQ(source.given, expected);
    EXPECT_EQ(delegate.log.back(), "scroll");  // after the cells are in place
    source.asked.clear();
    scrollBy(0);
    EXPECT_TRUE(source.asked.empty());
}

TEST_F(TableViewTest, FillOrdersPutRowZeroAtTheTopOrTheBottom) {
    source.rows = 20;
    const struct {
        FillOrder order;
        float rowZeroY;  // in the container
    } cases[] = {{FillOrder::TOP_DOWN, 760}, {FillOrder::BOTTOM_UP, 0}};
    for (const auto& c : cases) {
        show(Size(200, 200), c.order);
        TableViewCell* zero = nullptr;
        for (Node* child : table->getContainer()->getChildren())
            if (static_cast<TableViewCell*>(child)->getIdx() == 0) zero = static_cast<TableViewCell*>(child);
        // The table starts at the top of its content: row 0 is in view only
        // when it is filled from the top.
        if (c.order == FillOrder::TOP_DOWN) {
            ASSERT_NE(zero, nullptr);
            EXPECT_FLOAT_EQ(zero->getPositionY(), c.rowZeroY);
            EXPECT_FLOAT_EQ(zero->getPositionY() + 40 + table->getContentOffset().y, 200);
        } else {
            EXPECT_EQ(zero, nullptr);
            EXPECT_EQ(cellsByIndex(), oneEach(14, 19));  // row 14 touches the bottom edge
            table->setContentOffset(Vec2(0, 0));
            ASSERT_TRUE(cellsByIndex().count(0));
            for (Node* child : table->getContainer()->getChildren())
                if (static_cast<TableViewCell*>(child)->getIdx() == 0) {
                    EXPECT_FLOAT_EQ(child->getPositionY(), 0);
                }
        }
    }
}

// The search is reached through touches: a touch exactly on the line
// between two rows picks the upper row of a top-down table (the lower index).
TEST_F(TableViewTest, ATouchOnARowBoundaryPicksTheLowerIndex) {
    source.rows = 20;
    source.height = 10;
    for (float y : {40.0f, 30.0f, 20.0f}) {
        show(Size(40, 40));
        begin(30, y);
        end(30, y);
        // Rows are 10 high from the view's top edge at 50.
        const int expected = static_cast<int>((50 - y) / 10) - 1;
        EXPECT_EQ(delegate.count("touched " + std::to_string(expected)), 1) << "at " << y;
    }
}

// Rows of 10, 20 and 30 in turn, searched at every 5 points from before the
// first row to past the last one, against a walk over the rows.
class ProbeTable : public TableView {
public:
    using TableView::_cellIndexAtOffset;
};

class VariableRows : public NotingSource {
public:
    using NotingSource::NotingSource;
    Size tableCellSizeForIndex(TableView*, ssize_t idx) override { return Size(40, 10.0f * (idx % 3 + 1)); }
};

TEST_F(TableViewTest, TheSearchFindsTheFirstRowReachingAnOffset) {
    for (ssize_t rows : {0, 1, 2, 3, 7, 100}) {
        VariableRows rowsSource(rows, 0);
        auto* probe = new ProbeTable();
        ASSERT_TRUE(probe->initWithViewSize(Size(40, 40)));
        probe->setDataSource(&rowsSource);
        probe->reloadData();
        std::vector<float> starts{0};
        for (ssize_t i = 0; i < rows; ++i) starts.push_back(starts.back() + 10.0f * (i % 3 + 1));
        for (float y = -5; y <= starts.back() + 5; y += 5) {
            ssize_t expected = y < 0 ? 0 : -1;
            for (ssize_t i = 0; i < rows && expected == -1; ++i)
                if (starts[i] <= y && y <= starts[i + 1]) expected = i;
            if (rows == 0) expected = -1;
            EXPECT_EQ(probe->_cellIndexAtOffset(Vec2(0, y)), expected) << rows << " rows, at " << y;
        }
        probe->release();
    }
}

TEST_F(TableViewTest, NoRowsMakeNoRequest) {
    source.rows = 0;
    show(Size(200, 200));
    table->reloadData();
    EXPECT_TRUE(source.asked.empty());
    EXPECT_TRUE(delegate.log.empty());
    EXPECT_TRUE(table->getContentSize().equals(Size::ZERO));
    scrollBy(-50);
    EXPECT_TRUE(source.asked.empty());
    EXPECT_TRUE(cellsByIndex().empty());
}

TEST_F(TableViewTest, InsertAndRemoveLeaveOneCellPerVisibleRow) {
    show(Size(200, 200));
    ++source.rows;
    table->insertCellAtIndex(3);
    --source.rows;
    table->removeCellAtIndex(5);
    scrollBy(0);
    // Rows from 0 on, each with one cell (the content height stays as the
    // insert left it, so one more row may show).
    const std::map<ssize_t, int> cells = cellsByIndex();
    ASSERT_GE(cells.size(), 5u);
    EXPECT_EQ(cells, oneEach(0, static_cast<ssize_t>(cells.size()) - 1));
    // Removing a row that is not shown changes nothing.
    source.asked.clear();
    table->removeCellAtIndex(500);
    EXPECT_EQ(cellsByIndex(), cells);
    EXPECT_TRUE(source.asked.empty());
    for (ssize_t bad : {ssize_t(-1), ssize_t(1000), ssize_t(5000)}) {
        table->insertCellAtIndex(bad);
        table->removeCellAtIndex(bad);
        table->updateCellAtIndex(bad);
    }
    EXPECT_TRUE(source.asked.empty());
}

// A 40 x 40 table at (10, 10) with rows 10 high: row 0 spans y 40-50.
TEST_F(TableViewTest, ATapHighlightsUnhighlightsAndTouchesItsCell) {
    source.rows = 20;
    source.height = 10;
    show(Size(40, 40));
    begin(30, 45);
    end(30, 45);
    EXPECT_EQ(delegate.log, (Log{"highlight 0", "began", "unhighlight 0", "touched 0", "ended"}));
}

TEST_F(TableViewTest, ADragPastTheThresholdUnhighlightsAndNeverTouches) {
    source.rows = 20;
    source.height = 10;
    show(Size(40, 40));
    begin(30, 45);
    move(30, 47);  // under the threshold: still highlighted
    EXPECT_EQ(delegate.count("unhighlight 0"), 0);
    move(30, 35);
    move(30, 30);
    end(30, 30);
    EXPECT_EQ(delegate.count("highlight 0"), 1);
    EXPECT_EQ(delegate.count("unhighlight 0"), 1);
    EXPECT_EQ(delegate.count("touched 0"), 0);
    EXPECT_EQ(delegate.count("began"), 1);
    EXPECT_EQ(delegate.count("moved"), 3);
    EXPECT_EQ(delegate.count("ended"), 1);
    // Each forward follows the table's own work for that event.
    const auto at = [&](const std::string& s) { return std::find(delegate.log.begin(), delegate.log.end(), s); };
    EXPECT_LT(at("highlight 0"), at("began"));
    ASSERT_NE(at("unhighlight 0"), delegate.log.end());
    EXPECT_EQ(*(at("unhighlight 0") + 1), "moved");
    EXPECT_EQ(delegate.log.back(), "ended");
    frames(40);
}

TEST_F(TableViewTest, APinchReachesTheDelegateAsScrollsOnly) {
    source.rows = 20;
    source.height = 10;
    show(Size(40, 40));
    table->setMaxScale(2);
    begin(20, 30, 1);
    begin(40, 30, 2);
    move(48, 30, 2);
    end(48, 30, 2);
    end(20, 30, 1);
    EXPECT_EQ(delegate.count("zoom"), 0);
    EXPECT_GE(delegate.count("scroll"), 1);
}

TEST_F(TableViewTest, ANullCellIsReportedAndItsRowStaysEmpty) {
    source.nullRow = 2;
    test::LogCapture capture;
    show(Size(200, 200));
    EXPECT_TRUE(capture.contains("Assert failed: _setIndexForCell cell not be NULL - KwoCrash"));
    std::map<ssize_t, int> expected = oneEach(0, 4);
    expected.erase(2);
    EXPECT_EQ(cellsByIndex(), expected);
    scrollBy(400);
    EXPECT_EQ(cellsByIndex(), oneEach(9, 14));
    // Insert takes the same path.
    source.nullRow = 10;
    ++source.rows;
    test::LogCapture again;
    table->insertCellAtIndex(10);
    EXPECT_TRUE(again.contains("_setIndexForCell cell not be NULL - KwoCrash"));
    EXPECT_EQ(cellsByIndex().count(10), 0u);
}

TEST_F(TableViewTest, ASourceThatGrowsWithoutReloadStaysWithinTheCountedRows) {
    source.rows = 10;
    show(Size(200, 200));
    source.rows = 1000;
    for (float dy : {-400.0f, 100.0f, 1000.0f, 5000.0f, -20000.0f}) {
        scrollBy(dy);
        for (const auto& entry : cellsByIndex()) EXPECT_LT(entry.first, 10);
    }
    table->updateCellAtIndex(500);
    table->insertCellAtIndex(600);
    table->reloadData();
    scrollBy(-2000);
    EXPECT_FALSE(cellsByIndex().empty());
}

// A reload sizes every cell the source claims, so a claim past the limit is
// refused whole: no size is asked, no cell made, and what the table showed
// before is gone rather than left half laid out. The next acceptable count
// shows again.
TEST_F(TableViewTest, ACountPastTheLimitIsRefusedWholeAndLogged) {
    source.rows = 20;
    source.height = 10;
    show(Size(40, 40));
    const std::map<ssize_t, int> before = cellsByIndex();
    ASSERT_EQ(before, oneEach(0, 3));
    const struct {
        ssize_t rows;
        bool shown;
    } cases[] = {
        {TableView::kMaxCells, true},
        {TableView::kMaxCells + 1, false},
        {(ssize_t(1) << 31) - 2, false},
        {std::numeric_limits<ssize_t>::max(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        source.rows = c.rows;
        source.sized = 0;
        source.asked.clear();
        test::LogCapture capture;
        table->reloadData();
        scrollBy(-100);
        table->insertCellAtIndex(5);
        table->updateCellAtIndex(3);
        EXPECT_EQ(capture.contains("more than the 131072 a table holds"), !c.shown);
        if (c.shown) {
            // One size a cell for the reload and again for the insert; the
            // cells in view are the only ones made.
            EXPECT_LE(source.sized, 2 * c.rows + 64);
            EXPECT_FALSE(cellsByIndex().empty());
            EXPECT_LE(source.asked.size(), 16u);
        } else {
            EXPECT_EQ(source.sized, 0);
            EXPECT_TRUE(source.asked.empty());
            EXPECT_TRUE(cellsByIndex().empty());
            EXPECT_EQ(table->getContainer()->getContentSize().height, 0);
        }
    }
    source.rows = 20;
    table->reloadData();
    EXPECT_EQ(cellsByIndex(), before);
}

TEST_F(TableViewTest, WithoutAContainerOrInitNothingBreaks) {
    source.rows = 20;
    source.height = 10;
    show(Size(40, 40));
    table->removeAllChildren();
    table->reloadData();
    scrollBy(-30);
    table->insertCellAtIndex(1);
    table->removeCellAtIndex(1);
    begin(30, 45);
    move(30, 30);
    end(30, 30);
    frames(20);

    auto* bare = new TableView();
    bare->setDataSource(&source);
    bare->reloadData();
    bare->updateCellAtIndex(0);
    bare->insertCellAtIndex(0);
    bare->removeCellAtIndex(0);
    EXPECT_EQ(bare->cellAtIndex(0), nullptr);
    EXPECT_EQ(bare->dequeueCell(), nullptr);
    bare->release();
}

}  // namespace
