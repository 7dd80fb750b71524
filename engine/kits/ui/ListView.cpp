/*
 * Keeps an ordered list of widgets inside a scroll view, sets them in a column or a row, and turns
 * touches and throws into item selections and snaps. Items enter through addChild or
 * insertCustomItem and leave through removeChild or removeAllChildrenWithCleanup, which keep
 * _items, _itemCounts and the selected index in step. requestDoLayout only raises a dirty flag;
 * doLayout later refits margins, z-orders and container size in one pass, so item positions read
 * before it can be stale. That is why the jumps lay out first. Snaps and item scrolls share
 * anchorPositionOfItem to get from item to container coordinates.
 */
#include "ui/ListView.h"

#include <cmath>
#include <new>

#include "base/Log.h"

namespace cairn {
namespace ui {

CAIRN_DRAWN_RECT_UNKNOWN(ListView, "a scroll view: its inner container keeps its children's rectangles itself");

namespace listview {

// Callers pass only the values that lie across their own direction, so a vertical list never hands
// over TOP, BOTTOM or CENTER_VERTICAL.
LinearLayoutParameter::LinearGravity linearGravityOf(ListView::Gravity gravity) {
    switch (gravity) {
        case ListView::Gravity::LEFT:
            return LinearLayoutParameter::LinearGravity::LEFT;
        case ListView::Gravity::RIGHT:
            return LinearLayoutParameter::LinearGravity::RIGHT;
        case ListView::Gravity::CENTER_HORIZONTAL:
            return LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL;
        case ListView::Gravity::TOP:
            return LinearLayoutParameter::LinearGravity::TOP;
        case ListView::Gravity::BOTTOM:
            return LinearLayoutParameter::LinearGravity::BOTTOM;
        case ListView::Gravity::CENTER_VERTICAL:
            return LinearLayoutParameter::LinearGravity::CENTER_VERTICAL;
    }
    // Reached only by a value that is none of the enumerators, since the switch has no default.
    return LinearLayoutParameter::LinearGravity::NONE;
}

// Gives a ratio of width and height, with y growing upwards, that serves for the view and for the
// item alike. TOP is (0.5, 1): the middle of an item's top edge is brought to the middle of the
// view's top edge.
Vec2 anchorOf(ListView::MagneticType type) {
    switch (type) {
        case ListView::MagneticType::CENTER:
            return Vec2(0.5f, 0.5f);
        case ListView::MagneticType::BOTH_END:
            // The top left corner is the leading end in both directions: a column starts at the
            // top, a row at the left. During a throw startAttenuatingAutoScroll replaces it with
            // the end the content is moving towards.
            return Vec2(0.0f, 1.0f);
        case ListView::MagneticType::LEFT:
            return Vec2(0.0f, 0.5f);
        case ListView::MagneticType::RIGHT:
            return Vec2(1.0f, 0.5f);
        case ListView::MagneticType::TOP:
            return Vec2(0.5f, 1.0f);
        case ListView::MagneticType::BOTTOM:
            return Vec2(0.5f, 0.0f);
        default:
            // NONE lands here. The users of magneticAnchor test for NONE beforehand, so this zero
            // is not taken for a snap point.
            return Vec2::ZERO;
    }
}

}  // namespace listview

ListView::ListView() = default;

ListView::~ListView() {
    // Dropped before the items, so that whatever their release sets off finds no listener to call.
    _listViewEventListener = nullptr;
    unlistAllItems();
    CC_SAFE_RELEASE(_model);
}

ListView* ListView::create() {
    auto* view = new (std::nothrow) ListView();
    if (view && view->init()) {
        // The creating reference passes to the autorelease pool, so a caller who wants to keep the
        // view must retain it or add it to a parent. On a failed init the release below gives up
        // that same reference instead.
        view->autorelease();
        return view;
    }
    if (view) view->release();
    return nullptr;
}

Ref* ListView::createInstance() { return create(); }

bool ListView::init() {
    if (!ScrollView::init()) return false;
    // The virtual call sets the layout type and the scroll direction together, so a new list
    // starts as a column with a layout pending.
    setDirection(Direction::VERTICAL);
    return true;
}

// ---- items --------------------------------------------------------------------------

void ListView::setItemModel(Widget* model) {
    // Null leaves the present model in place; it does not clear it.
    if (!model) return;
    // The model is retained: a list that is its own model, or the model of
    // its model, would hold itself and never be freed.
    for (Widget* m = model; m;) {
        if (m == this) {
            log("ListView::setItemModel: the list cannot be its own model");
            return;
        }
        auto* list = dynamic_cast<ListView*>(m);
        m = list ? list->_model : nullptr;
    }
    // Retained before the old model is released: when the same widget is set again, the other
    // order could free it in between.
    model->retain();
    CC_SAFE_RELEASE(_model);
    _model = model;
}

void ListView::pushBackDefaultItem() {
    if (!_model) return;
    // A clone is listed and the model itself stays out of the items, so one model can serve any
    // number of them.
    if (Widget* item = _model->clone()) pushBackCustomItem(item);
}

void ListView::insertDefaultItem(ssize_t index) {
    if (!_model) return;
    // An index equal to the count is valid and appends. insertCustomItem makes the same test, but
    // testing here avoids cloning the model for nothing.
    if (index < 0 || index > _items.size()) {
        log("ListView::insertDefaultItem: index %zd outside 0..%zd, nothing inserted", index, _items.size());
        return;
    }
    if (Widget* item = _model->clone()) insertCustomItem(item, index);
}

void ListView::pushBackCustomItem(Widget* item) {
    // Checked before anything changes: an item the inner container refuses
    // must not be listed or laid out.
    if (!_innerContainer || !_innerContainer->canAdopt(item, "ListView::pushBackCustomItem")) return;
    // The item is not listed yet, so getIndex gives -1 and the margins set here are provisional.
    // The call does give the item a linear layout parameter and its gravity; the pass requested
    // below sets the margins for its real place. The listing itself happens in appendItem, reached
    // through addChild.
    fitItemParameter(item);
    addChild(item);
    requestDoLayout();
}

void ListView::insertCustomItem(Widget* item, ssize_t index) {
    if (index < 0 || index > _items.size()) {
        log("ListView::insertCustomItem: index %zd outside 0..%zd, nothing inserted", index, _items.size());
        return;
    }
    if (!_innerContainer || !_innerContainer->canAdopt(item, "ListView::insertCustomItem")) return;
    // Keeps the selection on the same widget. With item 2 selected, an insertion at 0, 1 or 2
    // pushes it to 3, while one at 3 leaves it alone.
    if (_curSelectedIndex != -1 && index <= _curSelectedIndex) ++_curSelectedIndex;
    // Listed before it becomes a child: if the base call comes back through an overridden
    // addChild, appendItem finds the widget counted already and does not list it a second time at
    // the end.
    listItem(index, item);
    onItemsChanged();
    ScrollView::addChild(item);
    // Already listed, so the fit uses the real index. Neighbours whose role changed, such as a
    // former first item that is now second, wait for the next doLayout.
    fitItemParameter(item);
    requestDoLayout();
}

void ListView::appendItem(Node* child) {
    if (!_innerContainer) return;
    // Children that are not widgets still go into the scroll view, but they never become items and
    // take no part in indices, margins or the container size.
    auto* widget = dynamic_cast<Widget*>(child);
    // A refused child (null, or already another node's) is no item.
    if (!widget || widget->getHolder() != _innerContainer || _itemCounts.count(widget)) return;
    listItem(_items.size(), widget);
    onItemsChanged();
}

void ListView::addChild(Node* child) {
    if (!child) return;
    addChild(child, child->getLocalZOrder(), child->getName());
}

void ListView::addChild(Node* child, int localZOrder) {
    if (!child) return;
    addChild(child, localZOrder, child->getName());
}

void ListView::addChild(Node* child, int localZOrder, int tag) {
    if (!_innerContainer) return;
    // Without its container (made by "new") the view holds no items.
    if (!_innerContainer || !child) return;
    // The base call comes first because appendItem looks at the child's holder to learn whether
    // the container took it.
    ScrollView::addChild(child, localZOrder, tag);
    appendItem(child);
}

void ListView::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!_innerContainer) return;
    if (!_innerContainer || !child) return;
    ScrollView::addChild(child, localZOrder, name);
    appendItem(child);
}

void ListView::removeChild(Node* child, bool cleanup) {
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        // The selection is corrected while the widget is still listed, as getIndex would give -1
        // afterwards. With item 3 selected, removing item 1 makes it 2, and removing item 3 itself
        // leaves -1, no selection.
        if (_curSelectedIndex != -1) {
            const ssize_t index = getIndex(widget);
            if (index != -1) {
                if (index < _curSelectedIndex)
                    --_curSelectedIndex;
                else if (index == _curSelectedIndex)
                    _curSelectedIndex = -1;
            }
        }
        // The counts answer whether the widget is an item without a search, so a plain child or a
        // stranger skips the unlisting and goes straight to the base call.
        if (_itemCounts.count(widget)) {
            unlistItem(widget);
            onItemsChanged();
        }
    }
    ScrollView::removeChild(child, cleanup);
    requestDoLayout();
}

void ListView::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void ListView::removeAllChildrenWithCleanup(bool cleanup) {
    ScrollView::removeAllChildrenWithCleanup(cleanup);
    _curSelectedIndex = -1;
    unlistAllItems();
    onItemsChanged();
}

void ListView::removeItem(ssize_t index) {
    if (Widget* item = getItem(index)) removeChild(item, true);
}

// On an empty list this asks for index -1, which getItem answers with null, so nothing happens.
void ListView::removeLastItem() { removeItem(_items.size() - 1); }

void ListView::removeAllItems() { removeAllChildren(); }

void ListView::changeItemLast(ssize_t index) {
    Widget* item = getItem(index);
    if (!item) return;
    // Erasing drops the list's own reference, so an extra one keeps the item alive until it is
    // pushed back. _itemCounts needs no update because the widget stays listed equally often.
    item->retain();
    _items.erase(index);
    _items.pushBack(item);
    item->release();
    fitItemParameter(item);
    requestDoLayout();
}

Widget* ListView::getItem(ssize_t index) const {
    if (index < 0 || index >= _items.size()) return nullptr;
    return _items.at(index);
}

ssize_t ListView::getIndex(Widget* item) const {
    if (!item) return -1;
    const auto found = _itemCounts.find(item);
    if (found == _itemCounts.end()) return -1;
    // The hint is believed only if the item at that place really is the one asked for, and only
    // for a widget listed once. For one listed several times the search must decide, since callers
    // expect the first place.
    if (found->second == 1 && _indexHint >= 0 && _indexHint < _items.size() && _items.at(_indexHint) == item)
        return _indexHint;
    return _items.getIndex(item);
}

void ListView::listItem(ssize_t index, Widget* item) {
    _items.insert(index, item);
    // A widget seen for the first time starts from 0, the value operator[] gives a new entry.
    ++_itemCounts[item];
}

void ListView::unlistItem(Widget* item) {
    // The first one, as the items' own erase takes.
    _items.eraseObject(item);
    auto found = _itemCounts.find(item);
    // The entry goes when its count reaches 0, so that its mere presence means "is an item", which
    // appendItem and removeChild rely on.
    if (found != _itemCounts.end() && --found->second == 0) _itemCounts.erase(found);
}

void ListView::unlistAllItems() {
    _items.clear();
    _itemCounts.clear();
}

void ListView::onItemsChanged() { _outOfBoundaryAmountDirty = true; }

// ---- layout -------------------------------------------------------------------------

void ListView::fitItemParameter(Widget* item) {
    if (!item) return;
    // An existing linear parameter is changed in place, which keeps whatever else was set on it.
    // An item with none, or with one of another kind, gets a new one, attached only after it has
    // been filled in.
    auto* parameter = dynamic_cast<LinearLayoutParameter*>(item->getLayoutParameter());
    const bool made = !parameter;
    if (made) parameter = LinearLayoutParameter::create();
    const ssize_t index = getIndex(item);
    if (_direction == Direction::HORIZONTAL)
        fitHorizontalItemParameter(parameter, index);
    else if (_direction == Direction::VERTICAL)
        fitVerticalItemParameter(parameter, index);
    if (made) item->setLayoutParameter(parameter);
}

void ListView::fitVerticalItemParameter(LinearLayoutParameter* parameter, ssize_t index) {
    // Only gravities across the column apply. With any other, such as the default CENTER_VERTICAL,
    // the parameter keeps the gravity it had.
    if (_gravity == Gravity::LEFT || _gravity == Gravity::RIGHT || _gravity == Gravity::CENTER_HORIZONTAL)
        parameter->setGravity(listview::linearGravityOf(_gravity));
    const ssize_t last = _items.size() - 1;
    // The gap belongs to the item below it, as its top margin, so the first item takes the top
    // padding instead. With top padding 5, bottom padding 8 and a gap of 10, three items get top
    // margins 5, 10, 10 and bottom margins 0, 0, 8. A single item counts as first, and its bottom
    // padding appears only in the container size.
    if (index == 0)
        parameter->setMargin(Margin(_leftPadding, _topPadding, _rightPadding, 0));
    else if (index == last)
        parameter->setMargin(Margin(_leftPadding, _itemsMargin, _rightPadding, _bottomPadding));
    else
        parameter->setMargin(Margin(_leftPadding, _itemsMargin, _rightPadding, 0));
}

void ListView::fitHorizontalItemParameter(LinearLayoutParameter* parameter, ssize_t index) {
    if (_gravity == Gravity::TOP || _gravity == Gravity::BOTTOM || _gravity == Gravity::CENTER_VERTICAL)
        parameter->setGravity(listview::linearGravityOf(_gravity));
    const ssize_t last = _items.size() - 1;
    // The same scheme turned sideways: the gap is the left margin of each item after the first,
    // and the right padding goes to the last one.
    if (index == 0)
        parameter->setMargin(Margin(_leftPadding, _topPadding, 0, _bottomPadding));
    else if (index == last)
        parameter->setMargin(Margin(_itemsMargin, _topPadding, _rightPadding, _bottomPadding));
    else
        parameter->setMargin(Margin(_itemsMargin, _topPadding, 0, _bottomPadding));
}

void ListView::refreshInnerContainerSize() {
    const ssize_t count = _items.size();
    if (_direction == Direction::VERTICAL) {
        float height = 0;
        if (count > 0) {
            // One gap fewer than there are items. Three items of height 50 with gaps of 10 and
            // paddings of 5 at both ends need 5 + 5 + 20 + 150 = 180. An empty list skips this, as
            // count - 1 would take away a gap, and asks for height 0 without paddings.
            height = _topPadding + _bottomPadding + _itemsMargin * static_cast<float>(count - 1);
            for (Widget* item : _items) height += item->getContentSize().height;
        }
        setInnerContainerSize(Size(_contentSize.width, height));
    } else if (_direction == Direction::HORIZONTAL) {
        float width = 0;
        if (count > 0) {
            width = _leftPadding + _rightPadding + _itemsMargin * static_cast<float>(count - 1);
            for (Widget* item : _items) width += item->getContentSize().width;
        }
        setInnerContainerSize(Size(width, _contentSize.height));
    }
}

void ListView::doLayout() {
    if (!_innerContainer) return;
    // The base layout runs on every call, while the pass over the items below runs only when
    // something has asked for it.
    ScrollView::doLayout();
    if (!_refreshViewDirty) return;
    ssize_t i = 0;
    for (Widget* item : _items) {
        // The z-order follows the list order, so one given to addChild for an item lasts only
        // until the next refresh. This is also how changeItemLast and insertions reach the
        // container.
        item->setLocalZOrder(static_cast<int>(i));
        // Without the hint each fit would search the items for its index.
        _indexHint = i++;
        fitItemParameter(item);
    }
    // The hint is meant for this loop alone; later lookups go back to the search.
    _indexHint = -1;
    // Sized before the forced layout, so that the container places its children within its new
    // extent.
    refreshInnerContainerSize();
    _innerContainer->forceDoLayout();
    // Cleared last, so that requests raised by the steps above do not leave another pass pending.
    _refreshViewDirty = false;
}

void ListView::onSizeChanged() {
    ScrollView::onSizeChanged();
    requestDoLayout();
}

// ---- settings -----------------------------------------------------------------------

void ListView::setDirection(Direction direction) {
    switch (direction) {
        case Direction::VERTICAL:
            setLayoutType(Type::VERTICAL);
            break;
        case Direction::HORIZONTAL:
            setLayoutType(Type::HORIZONTAL);
            break;
        // NONE and BOTH are passed on as scroll directions but leave the layout type as it was.
        // Item fitting and container sizing do nothing for them. Unknown values are dropped
        // altogether.
        case Direction::NONE:
        case Direction::BOTH:
            break;
        default:
            return;
    }
    ScrollView::setDirection(direction);
    requestDoLayout();
}

void ListView::setGravity(Gravity gravity) {
    if (_gravity == gravity) return;
    _gravity = gravity;
    requestDoLayout();
}

void ListView::setMagneticType(MagneticType type) {
    _magneticType = type;
    _outOfBoundaryAmountDirty = true;
    // Takes effect at once: the list starts scrolling to the nearest item without waiting for the
    // next touch.
    snapToMagneticItem();
}

void ListView::setMagneticAllowedOutOfBoundary(bool allowed) {
    _magneticAllowedOutOfBoundary = allowed;
    _outOfBoundaryAmountDirty = true;
}

void ListView::setItemsMargin(float margin) {
    if (_itemsMargin == margin) return;
    _itemsMargin = margin;
    requestDoLayout();
}

void ListView::setPadding(float left, float top, float right, float bottom) {
    if (left == _leftPadding && top == _topPadding && right == _rightPadding && bottom == _bottomPadding) return;
    _leftPadding = left;
    _topPadding = top;
    _rightPadding = right;
    _bottomPadding = bottom;
    requestDoLayout();
}

void ListView::setLeftPadding(float padding) { setPadding(padding, _topPadding, _rightPadding, _bottomPadding); }

void ListView::setTopPadding(float padding) { setPadding(_leftPadding, padding, _rightPadding, _bottomPadding); }

void ListView::setRightPadding(float padding) { setPadding(_leftPadding, _topPadding, padding, _bottomPadding); }

void ListView::setBottomPadding(float padding) { setPadding(_leftPadding, _topPadding, _rightPadding, padding); }

void ListView::setScrollDuration(float seconds) {
    // A negative or NaN duration fails the test and the former one stays.
    if (seconds >= 0) _scrollTime = seconds;
}

// ---- selection ----------------------------------------------------------------------

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    if (!_innerContainer) return;
    ScrollView::interceptTouchEvent(event, sender, touch);
    // The base class sees each event, moves included, but moves neither change the selection nor
    // reach the listeners.
    if (!_touchEnabled || event == TouchEventType::MOVED || !sender) return;
    // The touched widget may be a button deep inside an item, so this climbs until it meets the
    // direct child of the container. If that child is not listed, the selection becomes -1; if the
    // container is never met, the selection stays.
    for (Widget* w = sender; w;) {
        Node* parent = w->getParent();
        if (!parent) break;
        if (parent == _innerContainer) {
            _curSelectedIndex = getIndex(w);
            break;
        }
        w = dynamic_cast<Widget*>(parent);
    }
    // Only the notification depends on the highlight; the selected index has been updated by now.
    // Any event other than BEGAN that gets this far is reported as the end of the selection.
    if (!sender->isHighlighted()) return;
    dispatchItemEvent(event == TouchEventType::BEGAN ? EventType::ON_SELECTED_ITEM_START
                                                     : EventType::ON_SELECTED_ITEM_END);
}

void ListView::dispatchItemEvent(EventType type) {
    // A callback may drop the last outside reference to the list, so it holds itself until both
    // have run.
    retain();
    if (_listViewEventListener) _listViewEventListener(this, type);
    if (_ccEventCallback) _ccEventCallback(this, static_cast<int>(type));
    release();
}

void ListView::setCurSelectedIndex(int index) {
    // An index outside the items is ignored: the selection stays and no event is sent.
    if (!getItem(index)) return;
    _curSelectedIndex = index;
    dispatchItemEvent(EventType::ON_SELECTED_ITEM_END);
}

// ---- closest items and destinations -----------------------------------------------------

Vec2 ListView::anchorPositionOfItem(Widget* item, const Vec2& anchor) const {
    const Size size = item->getContentSize();
    // The result is in the container's coordinates. An item whose bottom is at 400 and whose
    // height is 60 has its centre, anchor y 0.5, at 430.
    return Vec2(item->getLeftBoundary() + size.width * anchor.x, item->getBottomBoundary() + size.height * anchor.y);
}

Widget* ListView::findClosestItemBetween(const Vec2& target, const Vec2& anchor, ssize_t first, float distanceFirst,
                                         ssize_t last, float distanceLast) {
    // Halves the range on the assumption that the items lie in order along
    // the list, so a query costs a logarithmic number of distances.
    while (last - first > 1) {
        // Take five evenly spaced items with centres at 0, 100, 200, 300 and 400, and a target at
        // 290. The end distances 290 and 110 keep items 2 to 4, then 90 and 110 keep items 2 to 3,
        // and of 90 and 10 the smaller picks item 3.
        const ssize_t mid = (first + last) / 2;
        const float distanceMid = target.getDistance(anchorPositionOfItem(_items.at(mid), anchor));
        if (distanceFirst <= distanceLast) {
            last = mid;
            distanceLast = distanceMid;
        } else {
            first = mid;
            distanceFirst = distanceMid;
        }
    }
    if (first == last) return _items.at(first);
    return distanceFirst <= distanceLast ? _items.at(first) : _items.at(last);
}

Widget* ListView::getClosestItemToPosition(const Vec2& target, const Vec2& anchor) {
    // The search reads both ends of the list, so it needs at least one item.
    if (_items.empty()) return nullptr;
    const ssize_t last = _items.size() - 1;
    return findClosestItemBetween(target, anchor, 0, target.getDistance(anchorPositionOfItem(_items.at(0), anchor)),
                                  last, target.getDistance(anchorPositionOfItem(_items.at(last), anchor)));
}

Widget* ListView::getClosestItemToPositionInCurrentView(const Vec2& ratio, const Vec2& anchor) {
    if (!_innerContainer) return nullptr;
    const Vec2 target(ratio.x * _contentSize.width, ratio.y * _contentSize.height);
    // Subtracting the container's position turns a point of the view into container coordinates.
    // With the container at y -400, the middle of a view 300 high, 150, becomes 550.
    return getClosestItemToPosition(target - _innerContainer->getPosition(), anchor);
}

Widget* ListView::getCenterItemInCurrentView() {
    return getClosestItemToPositionInCurrentView(Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
}

Widget* ListView::getLeftmostItemInCurrentView() {
    if (_direction != Direction::HORIZONTAL) return nullptr;
    // Measures item centres against the middle of the view's left edge. The other three edge
    // queries work alike, each giving null when the list does not run along its axis.
    return getClosestItemToPositionInCurrentView(Vec2(0.0f, 0.5f), Vec2(0.5f, 0.5f));
}

Widget* ListView::getRightmostItemInCurrentView() {
    if (_direction != Direction::HORIZONTAL) return nullptr;
    return getClosestItemToPositionInCurrentView(Vec2(1.0f, 0.5f), Vec2(0.5f, 0.5f));
}

Widget* ListView::getTopmostItemInCurrentView() {
    if (_direction != Direction::VERTICAL) return nullptr;
    return getClosestItemToPositionInCurrentView(Vec2(0.5f, 1.0f), Vec2(0.5f, 0.5f));
}

Widget* ListView::getBottommostItemInCurrentView() {
    if (_direction != Direction::VERTICAL) return nullptr;
    return getClosestItemToPositionInCurrentView(Vec2(0.5f, 0.0f), Vec2(0.5f, 0.5f));
}

Vec2 ListView::itemDestination(const Vec2& ratio, Widget* item, const Vec2& anchor) const {
    // This is the container position that brings the item's anchor to the wanted place. For the
    // middle of a view 300 high and an item centred at 400, it is 150 - 400 = -250.
    return Vec2(ratio.x * _contentSize.width, ratio.y * _contentSize.height) - anchorPositionOfItem(item, anchor);
}

void ListView::jumpToItem(ssize_t index, const Vec2& ratio, const Vec2& anchor) {
    if (!_innerContainer) return;
    Widget* item = getItem(index);
    if (!item) return;
    // An item added or resized since the last pass has no valid position yet, so the pending
    // layout must run before the destination is computed.
    doLayout();
    Vec2 destination = itemDestination(ratio, item, anchor);
    // Without bouncing nothing would pull the content back afterwards, so the overshoot of the
    // move is corrected beforehand. An item near an end may then stop short of the requested
    // place.
    if (!_bounceEnabled) destination += getOutOfBoundaryAmount(destination - _innerContainer->getPosition());
    jumpInnerContainerTo(destination);
}

void ListView::scrollToItem(ssize_t index, const Vec2& ratio, const Vec2& anchor) {
    scrollToItem(index, ratio, anchor, _scrollTime);
}

void ListView::scrollToItem(ssize_t index, const Vec2& ratio, const Vec2& anchor, float timeInSec) {
    Widget* item = getItem(index);
    if (!item) return;
    beginAutoScrollToDestination(itemDestination(ratio, item, anchor), timeInSec, true);
}

// ---- jumps refresh first ---------------------------------------------------------------

void ListView::jumpToBottom() {
    // The base jump depends on the container's size, which is out of date while a refresh is
    // pending. The other jumps below lay out first for the same reason.
    doLayout();
    ScrollView::jumpToBottom();
}

void ListView::jumpToTop() {
    doLayout();
    ScrollView::jumpToTop();
}

void ListView::jumpToLeft() {
    doLayout();
    ScrollView::jumpToLeft();
}

void ListView::jumpToRight() {
    doLayout();
    ScrollView::jumpToRight();
}

void ListView::jumpToTopLeft() {
    doLayout();
    ScrollView::jumpToTopLeft();
}

void ListView::jumpToTopRight() {
    doLayout();
    ScrollView::jumpToTopRight();
}

void ListView::jumpToBottomLeft() {
    doLayout();
    ScrollView::jumpToBottomLeft();
}

void ListView::jumpToBottomRight() {
    doLayout();
    ScrollView::jumpToBottomRight();
}

void ListView::jumpToPercentVertical(float percent) {
    doLayout();
    ScrollView::jumpToPercentVertical(percent);
}

void ListView::jumpToPercentHorizontal(float percent) {
    doLayout();
    ScrollView::jumpToPercentHorizontal(percent);
}

void ListView::jumpToPercentBothDirection(const Vec2& percent) {
    doLayout();
    ScrollView::jumpToPercentBothDirection(percent);
}

// ---- magnetic scrolling ----------------------------------------------------------------

Vec2 ListView::magneticAnchor() const { return listview::anchorOf(_magneticType); }

void ListView::snapToMagneticItem() {
    if (!_innerContainer) return;
    if (_items.empty() || _magneticType == MagneticType::NONE) return;
    const Vec2 anchor = magneticAnchor();
    const Vec2 target =
        Vec2(anchor.x * _contentSize.width, anchor.y * _contentSize.height) - _innerContainer->getPosition();
    Widget* item = getClosestItemToPosition(target, anchor);
    // One anchor serves as the place in the view and as the point on the item, so for CENTER
    // centre meets centre and for BOTTOM lower edge meets lower edge.
    scrollToItem(getIndex(item), anchor, anchor, _scrollTime);
}

void ListView::endTouchScroll(Touch* touch) {
    ScrollView::endTouchScroll(touch);
    // If the base class began an automatic scroll on release, that one decides where the list
    // comes to rest, and a snap here would replace it.
    if (!_autoScrolling) snapToMagneticItem();
}

void ListView::startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity) {
    if (!_innerContainer) return;
    Vec2 delta = deltaMove;
    if (!_items.empty() && _magneticType != MagneticType::NONE) {
        const Vec2 d = flattenByDirection(deltaMove);
        const Vec2 out = getOutOfBoundaryAmount(d);
        // Only a throw that ends within bounds is redirected to an item. One that would overshoot
        // keeps its own distance and is left to the base class.
        if (out.x == 0 && out.y == 0) {
            Vec2 anchor = magneticAnchor();
            if (_magneticType == MagneticType::BOTH_END) {
                if (_direction == Direction::VERTICAL)
                    anchor = d.y > 0 ? Vec2(0.5f, 0.0f) : Vec2(0.5f, 1.0f);
                else if (_direction == Direction::HORIZONTAL)
                    anchor = d.x > 0 ? Vec2(0.0f, 0.5f) : Vec2(1.0f, 0.5f);
                else
                    anchor = Vec2(0.0f, 1.0f);
            }
            const Vec2 point =
                Vec2(anchor.x * _contentSize.width, anchor.y * _contentSize.height) - _innerContainer->getPosition();
            // Moving the container by d shifts the watched point by -d in container coordinates.
            // With the point at 550 and a throw of 120, the search is made around 430; if the
            // closest item is anchored at 450, the throw is shortened to 550 - 450 = 100 and ends
            // exactly on it.
            Widget* item = getClosestItemToPosition(point - d, anchor);
            delta = point - anchorPositionOfItem(item, anchor);
        }
    }
    ScrollView::startAttenuatingAutoScroll(delta, initialVelocity);
}

Vec2 ListView::getOutOfBoundaryAmount(const Vec2& addition) {
    if (!_magneticAllowedOutOfBoundary || _items.empty() || _magneticType == MagneticType::NONE ||
        _magneticType == MagneticType::BOTH_END)
        return ScrollView::getOutOfBoundaryAmount(addition);
    // Works on copies, so the view's real boundaries stay untouched for the base class.
    float left = _leftBoundary, right = _rightBoundary, top = _topBoundary, bottom = _bottomBoundary;
    const Size view = _contentSize;
    const Size first = _items.front()->getContentSize();
    const Size last = _items.back()->getContentSize();
    switch (_magneticType) {
        case MagneticType::CENTER:
            // Each limit moves inwards until the end items can rest in the middle. In a view 300
            // high with a first item of 60, the top limit drops by (300 - 60) / 2 = 120.
            left += (view.width - first.width) / 2;
            top -= (view.height - first.height) / 2;
            right -= (view.width - last.width) / 2;
            bottom += (view.height - last.height) / 2;
            break;
        case MagneticType::LEFT:
        case MagneticType::TOP:
            // The last item must be able to reach the leading edge, so the far limits move in by
            // the rest of the view: 240 for a last item of 60 in a view of 300.
            right -= view.width - last.width;
            bottom += view.height - last.height;
            break;
        case MagneticType::RIGHT:
        case MagneticType::BOTTOM:
            // The mirror case: the first item must be able to reach the trailing edge, so the near
            // limits move in by what it leaves free.
            left += view.width - first.width;
            top -= view.height - first.height;
            break;
        default:
            break;
    }
    return outOfBoundaryAgainst(addition, left, right, top, bottom);
}

// ---- clone --------------------------------------------------------------------------

Widget* ListView::createCloneInstance() { return ListView::create(); }

void ListView::copyClonedWidgetChildren(Widget* widget) {
    auto* model = dynamic_cast<ListView*>(widget);
    if (!model) return;
    // Goes through the model's items and not its children, so the copies are listed in the same
    // order. A failed clone is skipped and the later ones move up.
    for (Widget* item : model->_items) {
        Widget* copy = item->clone();
        if (!copy) continue;
        fitItemParameter(copy);
        addChild(copy);
        requestDoLayout();
    }
}

void ListView::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<ListView*>(widget);
    if (!model) return;
    ScrollView::copySpecialProperties(widget);
    // The item model is shared and not cloned: both lists hold a reference to the same widget.
    setItemModel(model->_model);
    setItemsMargin(model->_itemsMargin);
    setGravity(model->_gravity);
    _listViewEventListener = model->_listViewEventListener;
}

}  // namespace ui
}  // namespace cairn
