#pragma once
// A scroll view that shows a long list of rows (vertical) or columns
// (horizontal) through the few cells that intersect the view. A data
// source gives the count, the size of each cell and the cell node; cells
// that leave the view go to a free list and come back through dequeueCell.
//
// Limits and contracts:
// - A data source may claim at most kMaxCells cells. A reload sizes every
//   cell (one size call each, a script call for a Lua data source) and
//   keeps a float per cell, so the claim is what a reload costs; past the
//   limit the count is refused as a whole with a logged line and the table
//   shows no cells until a reload sees an acceptable count.
// - The start and end cells are found by bisection over the cumulative
//   positions made at the last reloadData/insert/remove: a data source
//   whose count grows in between shows only the rows counted then.
// - A data source that gives no cell for a row raises
//   "_setIndexForCell cell not be NULL - KwoCrash" through the assertion
//   path; the row stays empty and scrolling goes on.
// - Recycled cells leave the container without cleanup: their actions and
//   schedules survive.
// - The data source and delegate are weak. The delegate's touch forwards
//   come after the table's own handling, once per event.
#include <set>
#include <vector>

#include "base/Vector.h"
#include "extension/scroll-view/ScrollView.h"
#include "extension/scroll-view/TableViewCell.h"

namespace cairn {
namespace extension {

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t /*idx*/) { return cellSizeForTable(table); }
    virtual Size cellSizeForTable(TableView* /*table*/) { return Size::ZERO; }
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual void tableCellTouched(TableView* /*table*/, TableViewCell* /*cell*/) {}
    virtual void tableCellHighlight(TableView* /*table*/, TableViewCell* /*cell*/) {}
    virtual void tableCellUnhighlight(TableView* /*table*/, TableViewCell* /*cell*/) {}
    virtual void tableCellWillRecycle(TableView* /*table*/, TableViewCell* /*cell*/) {}
    virtual void tableViewTouchBegan(TableView* /*table*/, Touch* /*touch*/, Event* /*event*/) {}
    virtual void tableViewTouchMoved(TableView* /*table*/, Touch* /*touch*/, Event* /*event*/) {}
    virtual void tableViewTouchEnded(TableView* /*table*/, Touch* /*touch*/, Event* /*event*/) {}
};

class TableView : public ScrollView, public ScrollViewDelegate {
public:
    enum class VerticalFillOrder { TOP_DOWN = 0, BOTTOM_UP = 1 };

    static constexpr const char* kNullCellMessage = "_setIndexForCell cell not be NULL - KwoCrash";
    // 131,072 cells: a reload stays under a tenth of a second even when a
    // script sizes each cell, and a float position still counts whole
    // pixels (2^24) for cells up to 128 pixels long.
    static constexpr ssize_t kMaxCells = ssize_t(1) << 17;

    TableView();

    static TableView* create(TableViewDataSource* source, Size size);
    static TableView* create(TableViewDataSource* source, Size size, Node* container);
    bool initWithViewSize(const Size& size, Node* container = nullptr);

    void setDataSource(TableViewDataSource* source) { _dataSource = source; }
    TableViewDataSource* getDataSource() const { return _dataSource; }
    void setDelegate(TableViewDelegate* delegate) { _tableViewDelegate = delegate; }
    TableViewDelegate* getDelegate() const { return _tableViewDelegate; }

    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return _vordering; }

    void reloadData();
    TableViewCell* cellAtIndex(ssize_t idx);
    void updateCellAtIndex(ssize_t idx);
    void insertCellAtIndex(ssize_t idx);
    void removeCellAtIndex(ssize_t idx);
    // The oldest free cell (autoreleased), or null when none is free.
    TableViewCell* dequeueCell();
    void _updateContentSize();

    void scrollViewDidScroll(ScrollView* view) override;
    void scrollViewDidZoom(ScrollView* view) override;
    void scrollViewFinishedScroll(ScrollView* view) override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

protected:
    ~TableView() override;

    // The data source's count, or 0 when it claims more than kMaxCells.
    ssize_t numberOfCells();
    // The rows the positions were counted for, bounded by the data source's
    // current count: everything that reads the positions stays within them.
    ssize_t placeableCount();
    void _updateCellOffsets();
    Vec2 _cellOffsetForIndex(ssize_t idx);
    ssize_t _cellIndexAtOffset(const Vec2& offset);
    ssize_t _searchIndexAtOffset(const Vec2& offset);
    void _setIndexForCell(ssize_t idx, TableViewCell* cell);
    void _attachCell(TableViewCell* cell);
    void _recycleCell(TableViewCell* cell);
    void sortUsedCells();
    void setTouchedCell(TableViewCell* cell);
    void reportNullCell();

    TableViewCell* _touchedCell = nullptr;
    VerticalFillOrder _vordering = VerticalFillOrder::BOTTOM_UP;
    std::set<ssize_t> _indices;
    std::vector<float> _cellsPositions;
    Vector<TableViewCell*> _cellsUsed;
    Vector<TableViewCell*> _cellsFreed;
    TableViewDataSource* _dataSource = nullptr;
    TableViewDelegate* _tableViewDelegate = nullptr;
    Direction _oldDirection = Direction::NONE;
    bool _isUsedCellsDirty = false;
};

}  // namespace extension
}  // namespace cairn
