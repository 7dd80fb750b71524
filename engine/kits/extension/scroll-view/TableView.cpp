/*
 * Keeps cell nodes for the rows that meet the view and recycles the rest. _updateCellOffsets turns
 * the data source's sizes into running positions, _updateContentSize turns their total into the
 * scrollable area, and scrollViewDidScroll searches the positions for the first and last row to
 * show, recycles cells outside that range and asks the source for the missing ones. _cellsUsed
 * holds the shown cells and _indices the rows they show, so the two must change together.
 * Positions must be measured before the content size is set or a cell is placed, since both are
 * read from them.
 */
#include "extension/scroll-view/TableView.h"

#include <algorithm>
#include <new>

#include "base/Log.h"
#include "core/ScriptSupport.h"
#include "core/Touch.h"

namespace cairn {
namespace extension {

CAIRN_DRAWN_RECT_UNKNOWN(TableView, "a scroll view whose visit is its own: its cells under a scissor of its own view");

TableView::TableView() = default;

TableView::~TableView() { CC_SAFE_RELEASE_NULL(_touchedCell); }

TableView* TableView::create(TableViewDataSource* source, Size size) { return create(source, size, nullptr); }

TableView* TableView::create(TableViewDataSource* source, Size size, Node* container) {
    auto* table = new (std::nothrow) TableView();
    if (!table) return nullptr;
    if (!table->initWithViewSize(size, container)) {
        delete table;
        return nullptr;
    }
    table->autorelease();
    table->setDataSource(source);
    table->_updateCellOffsets();
    table->_updateContentSize();
    return table;
}

bool TableView::initWithViewSize(const Size& size, Node* container) {
    if (!ScrollView::initWithViewSize(size, container)) return false;
    _indices.clear();
    _vordering = VerticalFillOrder::BOTTOM_UP;
    setDirection(Direction::VERTICAL);
    // The table listens to its own scrolling. The call is qualified because TableView::setDelegate
    // hides the base one and takes a TableViewDelegate, which gets its scroll events forwarded
    // from here.
    ScrollView::setDelegate(this);
    return true;
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (_vordering == order) return;
    _vordering = order;
    if (!_cellsUsed.empty()) reloadData();
}

ssize_t TableView::numberOfCells() {
    if (!_dataSource) return 0;
    const ssize_t claimed = _dataSource->numberOfCellsInTableView(this);
    return claimed > kMaxCells ? 0 : std::max<ssize_t>(0, claimed);
}

// Positions hold one entry more than there are rows, hence the minus one. Measured for 10 rows, a
// source that now says 12 gives 10 and one that says 7 gives 7.
ssize_t TableView::placeableCount() {
    const ssize_t counted = _cellsPositions.empty() ? 0 : static_cast<ssize_t>(_cellsPositions.size()) - 1;
    return std::min(numberOfCells(), counted);
}

// ------------------------------------------------------------ layout

void TableView::_updateCellOffsets() {
    const ssize_t claimed = _dataSource ? _dataSource->numberOfCellsInTableView(this) : 0;
    if (claimed > kMaxCells)
        log("TableView: the data source claims %lld cells, more than the %lld a table holds; it shows none",
            static_cast<long long>(claimed), static_cast<long long>(kMaxCells));
    const ssize_t count = claimed > kMaxCells ? 0 : std::max<ssize_t>(0, claimed);
    // Entry i is where row i starts and the extra last entry is the total length: sizes 40, 60 and
    // 50 give 0, 40, 100, 150. An empty table still holds a single 0.
    _cellsPositions.assign(static_cast<size_t>(count) + 1, 0.0f);
    if (count < 1) return;
    float running = 0;
    for (ssize_t i = 0; i < count; ++i) {
        _cellsPositions[i] = running;
        const Size size = _dataSource->tableCellSizeForIndex(this, i);
        running += _direction == Direction::HORIZONTAL ? size.width : size.height;
    }
    _cellsPositions[count] = running;
}

void TableView::_updateContentSize() {
    Size size = Size::ZERO;
    const ssize_t count = placeableCount();
    if (count >= 1) {
        const float total = _cellsPositions[count];
        size = _direction == Direction::HORIZONTAL ? Size(total, _viewSize.height) : Size(_viewSize.width, total);
    }
    setContentSize(size);
    // Runs when the direction differs from the last one laid out. reloadData forces that by
    // storing NONE, so a reload sends the view back to its start.
    if (_oldDirection != _direction) {
        if (_direction == Direction::HORIZONTAL)
            setContentOffset(Vec2(0, 0));
        else
            setContentOffset(Vec2(0, minContainerOffset().y));
        _oldDirection = _direction;
    }
}

Vec2 TableView::_cellOffsetForIndex(ssize_t idx) {
    if (_cellsPositions.empty() || idx < 0) return Vec2::ZERO;
    const size_t at = std::min(static_cast<size_t>(idx), _cellsPositions.size() - 1);
    const float start = _cellsPositions[at];
    Vec2 offset = _direction == Direction::HORIZONTAL ? Vec2(start, 0) : Vec2(0, start);
    // Positions count from the first row while y grows upwards, so top-down order flips the start
    // and takes off the cell's own height: in content 200 high, row 1 of 50-high rows starts at 50
    // and sits at y = 200 - 50 - 50 = 100.
    if (_vordering == VerticalFillOrder::TOP_DOWN && _container && _dataSource)
        offset.y =
            _container->getContentSize().height - offset.y - _dataSource->tableCellSizeForIndex(this, idx).height;
    return offset;
}

ssize_t TableView::_searchIndexAtOffset(const Vec2& offset) {
    const ssize_t count = placeableCount();
    const float search = _direction == Direction::HORIZONTAL ? offset.x : offset.y;
    // The first cell whose end reaches the offset: a boundary between two
    // cells always belongs to the lower one, whatever path a plain
    // bisection would take. Written without branches in the loop, which a
    // long table would otherwise mispredict at every level.
    ssize_t low = 0;
    // With ends 50, 100, 150, 200 and a search for 100, half is 2 and 100 < 100 fails, so base
    // stays; then 50 < 100 moves it on by one, giving row 1. A search for 250 stops on the last
    // end, which is still too small, so low becomes 4, equal to count, and the result is -1.
    if (count > 0) {
        const float* ends = _cellsPositions.data() + 1;
        const float* base = ends;
        ssize_t n = count;
        while (n > 1) {
            const ssize_t half = n / 2;
            base = base[half - 1] < search ? base + half : base;
            n -= half;
        }
        low = (base - ends) + (*base < search ? 1 : 0);
    }
    if (low < count && _cellsPositions[low] <= search) return low;
    // Before the first cell (or no cells): 0; beyond the last: -1.
    return low == 0 ? 0 : -1;
}

// Takes a point in container space and gives its row, or -1 past the last row or in an empty
// table. Top-down order flips y first: in content 200 high, y = 190 becomes 10.
ssize_t TableView::_cellIndexAtOffset(const Vec2& offset) {
    Vec2 at = offset;
    if (_vordering == VerticalFillOrder::TOP_DOWN && _container) at.y = _container->getContentSize().height - at.y;
    ssize_t index = _searchIndexAtOffset(at);
    if (index != -1) {
        index = std::max<ssize_t>(index, 0);
        if (index >= placeableCount()) index = -1;
    }
    return index;
}

void TableView::_setIndexForCell(ssize_t idx, TableViewCell* cell) {
    cell->setAnchorPoint(Vec2(0, 0));
    cell->setPosition(_cellOffsetForIndex(idx));
    cell->setIdx(idx);
}

// The cell must already carry its index, since that is what goes into _indices. It is appended
// wherever its row belongs, so the list is marked for sorting.
void TableView::_attachCell(TableViewCell* cell) {
    if (cell->getParent() != _container) _container->addChild(cell);
    _cellsUsed.pushBack(cell);
    _indices.insert(cell->getIdx());
    _isUsedCellsDirty = true;
}

void TableView::_recycleCell(TableViewCell* cell) {
    // Held across the moves below: the used list may hold its last reference.
    cell->retain();
    if (_tableViewDelegate) _tableViewDelegate->tableCellWillRecycle(this, cell);
    _cellsFreed.pushBack(cell);
    _cellsUsed.eraseObject(cell);
    _isUsedCellsDirty = true;
    // Must come before reset, which sets the index to -1 and would leave the row marked as shown.
    _indices.erase(cell->getIdx());
    cell->reset();
    if (_container && cell->getParent() == _container) _container->removeChild(cell, false);
    cell->release();
}

// Sorting waits until the order is needed: scrollViewDidScroll trims the list from both ends, and
// insert and remove shift its tail.
void TableView::sortUsedCells() {
    if (!_isUsedCellsDirty) return;
    _isUsedCellsDirty = false;
    std::sort(_cellsUsed.begin(), _cellsUsed.end(),
              [](const TableViewCell* a, const TableViewCell* b) { return a->getIdx() < b->getIdx(); });
}

void TableView::reportNullCell() {
    if (!cc_assert_script_compatible(kNullCellMessage)) log("Assert failed: %s", kNullCellMessage);
}

// ------------------------------------------------------------ rows

void TableView::reloadData() {
    _oldDirection = Direction::NONE;
    // Taken out first: a delegate that reloads from its recycle callback
    // then sees an empty list rather than one being walked.
    Vector<TableViewCell*> used;
    std::swap(used, _cellsUsed);
    for (TableViewCell* cell : used) {
        if (_tableViewDelegate) _tableViewDelegate->tableCellWillRecycle(this, cell);
        _cellsFreed.pushBack(cell);
        cell->reset();
        if (_container && cell->getParent() == _container) _container->removeChild(cell, false);
    }
    _indices.clear();
    _isUsedCellsDirty = false;
    _updateCellOffsets();
    _updateContentSize();
    if (numberOfCells() > 0) scrollViewDidScroll(this);
}

TableViewCell* TableView::cellAtIndex(ssize_t idx) {
    if (_indices.find(idx) == _indices.end()) return nullptr;
    for (TableViewCell* cell : _cellsUsed)
        if (cell->getIdx() == idx) return cell;
    return nullptr;
}

void TableView::updateCellAtIndex(ssize_t idx) {
    if (idx == TableViewCell::kInvalidIndex || !_container || !_dataSource) return;
    const ssize_t count = placeableCount();
    if (count == 0 || idx < 0 || idx >= count) return;
    // The old cell is recycled before the source is asked, so dequeueCell can already offer it for
    // the same row.
    if (TableViewCell* old = cellAtIndex(idx)) _recycleCell(old);
    TableViewCell* cell = _dataSource->tableCellAtIndex(this, idx);
    if (!cell) {
        reportNullCell();
        // The row is missing from _indices now, so the next scroll pass that covers it asks the
        // source again.
        return;
    }
    _setIndexForCell(idx, cell);
    _attachCell(cell);
}

// The source must already count the new row: appending at index 5 to rows 0 to 4 needs a count of
// 6, or the call returns at once.
void TableView::insertCellAtIndex(ssize_t idx) {
    if (idx == TableViewCell::kInvalidIndex || !_container || !_dataSource) return;
    const ssize_t count = numberOfCells();
    if (count == 0 || idx < 0 || idx >= count) return;
    if (TableViewCell* found = cellAtIndex(idx)) {
        // The set moves with the cells, or the shifted rows would be filled
        // a second time at the next scroll.
        sortUsedCells();
        const ssize_t from = _cellsUsed.getIndex(found);
        // The old indices all go before a new one is added. Shown rows 3, 4, 5 become 4, 5, 6; in
        // a single loop, erasing 4 would undo the entry just made for the cell moved from 3.
        for (ssize_t i = from; i < _cellsUsed.size(); ++i) _indices.erase(_cellsUsed.at(i)->getIdx());
        for (ssize_t i = from; i < _cellsUsed.size(); ++i) {
            TableViewCell* cell = _cellsUsed.at(i);
            _setIndexForCell(cell->getIdx() + 1, cell);
            _indices.insert(cell->getIdx());
        }
    }
    TableViewCell* cell = _dataSource->tableCellAtIndex(this, idx);
    if (!cell) {
        reportNullCell();
    } else {
        _setIndexForCell(idx, cell);
        _attachCell(cell);
    }
    _updateCellOffsets();
    _updateContentSize();
}

void TableView::removeCellAtIndex(ssize_t idx) {
    if (idx == TableViewCell::kInvalidIndex || !_container) return;
    const ssize_t count = numberOfCells();
    if (count == 0 || idx < 0 || idx >= count) return;
    TableViewCell* cell = cellAtIndex(idx);
    if (!cell) return;
    sortUsedCells();
    // Taken after the sort and before the recycle: once the cell is gone, the same slot holds the
    // row behind it. With rows 4, 5, 6, 7 and 5 removed, slot 1 holds 6, which becomes 5, and 7
    // becomes 6.
    const ssize_t from = _cellsUsed.getIndex(cell);
    _recycleCell(cell);
    _isUsedCellsDirty = false;  // still in order: one element left the sorted list
    _indices.erase(idx);
    _updateCellOffsets();
    // Every cell behind the removed one moves up a row, the one right
    // behind it included.
    for (ssize_t i = from; i < _cellsUsed.size(); ++i) _indices.erase(_cellsUsed.at(i)->getIdx());
    for (ssize_t i = from; i < _cellsUsed.size(); ++i) {
        TableViewCell* moved = _cellsUsed.at(i);
        _setIndexForCell(moved->getIdx() - 1, moved);
        _indices.insert(moved->getIdx());
    }
}

TableViewCell* TableView::dequeueCell() {
    if (_cellsFreed.empty()) return nullptr;
    TableViewCell* cell = _cellsFreed.at(0);
    // The free list may hold the last reference, so the cell is retained before it is erased; the
    // autorelease then gives the caller time to add it to a parent.
    cell->retain();
    cell->autorelease();
    _cellsFreed.erase(0);
    return cell;
}

// ------------------------------------------------------------ scrolling

void TableView::scrollViewDidScroll(ScrollView* /*view*/) {
    if (!_container || numberOfCells() == 0) return;
    const ssize_t count = placeableCount();
    if (count == 0) return;
    sortUsedCells();

    const ssize_t maxIdx = std::max<ssize_t>(count - 1, 0);
    const float scaleX = _container->getScaleX();
    const float scaleY = _container->getScaleY();
    Vec2 offset = getContentOffset() * -1;
    // Top-down order starts at the view's upper edge. At scale 1 with content 1000 high, a view of
    // 200, rows of 50 and offset -800, y is 800 + 200 = 1000, which flips to 0, row 0; the lower
    // edge at 800 flips to 200, the end of row 3, so rows 0 to 3 are shown.
    if (_vordering == VerticalFillOrder::TOP_DOWN) offset.y += _viewSize.height / scaleY;
    ssize_t startIdx = _cellIndexAtOffset(offset);
    if (startIdx == -1) startIdx = count - 1;

    if (_vordering == VerticalFillOrder::TOP_DOWN)
        offset.y -= _viewSize.height / scaleY;
    else
        offset.y += _viewSize.height / scaleY;
    offset.x += _viewSize.width / scaleX;
    ssize_t endIdx = _cellIndexAtOffset(offset);
    if (endIdx == -1) endIdx = count - 1;

    while (!_cellsUsed.empty() && _cellsUsed.at(0)->getIdx() < startIdx) _recycleCell(_cellsUsed.at(0));
    while (!_cellsUsed.empty()) {
        const ssize_t last = _cellsUsed.back()->getIdx();
        if (!(last <= maxIdx && last > endIdx)) break;
        _recycleCell(_cellsUsed.back());
    }
    // Rows that already have a cell are not asked for again; changed data shows through
    // updateCellAtIndex or reloadData.
    for (ssize_t i = startIdx; i <= endIdx; ++i)
        if (_indices.find(i) == _indices.end()) updateCellAtIndex(i);

    if (_tableViewDelegate) _tableViewDelegate->scrollViewDidScroll(this);
}

void TableView::scrollViewDidZoom(ScrollView* /*view*/) {}

void TableView::scrollViewFinishedScroll(ScrollView* view) {
    if (_tableViewDelegate) _tableViewDelegate->scrollViewFinishedScroll(view);
}

// ------------------------------------------------------------ touches

void TableView::setTouchedCell(TableViewCell* cell) {
    // Retain comes first so that setting the same cell again cannot destroy it. The reference
    // keeps the cell alive if scrolling recycles it during the touch.
    if (cell) cell->retain();
    CC_SAFE_RELEASE(_touchedCell);
    _touchedCell = cell;
}

bool TableView::onTouchBegan(Touch* touch, Event* event) {
    if (!touch || !isVisible() || !hasVisibleParents()) return false;
    const bool result = ScrollView::onTouchBegan(touch, event);
    // One finger picks the cell under it; a second one drops the pick and its highlight, so a
    // pinch does not end as a tap.
    if (_touches.size() == 1 && _container) {
        const ssize_t index = _cellIndexAtOffset(_container->convertTouchToNodeSpace(touch));
        setTouchedCell(index == -1 ? nullptr : cellAtIndex(index));
        if (_touchedCell && _tableViewDelegate) _tableViewDelegate->tableCellHighlight(this, _touchedCell);
    } else if (_touchedCell) {
        if (_tableViewDelegate) _tableViewDelegate->tableCellUnhighlight(this, _touchedCell);
        setTouchedCell(nullptr);
    }
    if (_tableViewDelegate) _tableViewDelegate->tableViewTouchBegan(this, touch, event);
    return result;
}

void TableView::onTouchMoved(Touch* touch, Event* event) {
    ScrollView::onTouchMoved(touch, event);
    if (_touchedCell && isTouchMoved()) {
        if (_tableViewDelegate) _tableViewDelegate->tableCellUnhighlight(this, _touchedCell);
        setTouchedCell(nullptr);
    }
    if (_tableViewDelegate) _tableViewDelegate->tableViewTouchMoved(this, touch, event);
}

void TableView::onTouchEnded(Touch* touch, Event* event) {
    if (!isVisible()) return;
    if (_touchedCell) {
        Rect bb = getBoundingBox();
        // The box is in the parent's space and the touch location in world space, so the origin is
        // converted before the two are compared.
        if (_parent) bb.origin = _parent->convertToWorldSpace(bb.origin);
        if (touch && bb.containsPoint(touch->getLocation()) && _tableViewDelegate) {
            _tableViewDelegate->tableCellUnhighlight(this, _touchedCell);
            _tableViewDelegate->tableCellTouched(this, _touchedCell);
        }
        setTouchedCell(nullptr);
    }
    ScrollView::onTouchEnded(touch, event);
    if (_tableViewDelegate) _tableViewDelegate->tableViewTouchEnded(this, touch, event);
}

void TableView::onTouchCancelled(Touch* touch, Event* event) {
    ScrollView::onTouchCancelled(touch, event);
    if (_touchedCell) {
        if (_tableViewDelegate) _tableViewDelegate->tableCellUnhighlight(this, _touchedCell);
        setTouchedCell(nullptr);
    }
}

}  // namespace extension
}  // namespace cairn
