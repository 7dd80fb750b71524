/*
 * Runs a set of touchable items as one menu and lays them out. A listener made during init feeds
 * the touch handlers: a touch that lands on an item moves the state from waiting to tracking,
 * moves shift the selection, and an end or a cancel returns to waiting. The handlers share _state,
 * _selectedItem and the camera the touch began under, and removeChild and onExit reset what would
 * go stale. The align functions are separate from this: they set child positions once, so they
 * have to be called again after items are added, removed or resized.
 */
#include "menus/Menu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "base/Log.h"
#include "base/MathBase.h"
#include "core/EventListenerTouch.h"
#include "core/Touch.h"
#include "menus/MenuItem.h"
#include "scene2d/Camera.h"
#include "scene2d/EventDispatcher.h"
#include "scene2d/SceneHost.h"

namespace cairn {

namespace {

// The larger of the two, truncated to unsigned; a NaN candidate loses.
// A measured side plus a margin, as the int the layout adds up: what a
// script's sizes make of it saturates instead of wrapping.
int menuWithMargin(unsigned int side, int margin) { return saturatingCast<int>(static_cast<double>(side) + margin); }

unsigned int menuTallest(unsigned int current, float candidate) {
    // std::max returns its first argument when the comparison fails, so a NaN candidate yields
    // current. With current 32, a candidate of 40.7 ends up as 40.
    float m = std::max(static_cast<float>(current), candidate);
    if (std::isnan(m) || m < 0) return current;
    // As a float this literal rounds to 2^32, one past the unsigned range, so values reaching it
    // are capped before the cast.
    if (m >= 4294967295.0f) return 0xffffffffu;
    return saturatingCast<unsigned int>(m);
}

// A count as the 32-bit integer the layout works with.
// A count past any menu's size lays the row out as the largest one would;
// bounded, the sums and the spacing of the layout stay in range.
constexpr int kMaxMenuCount = 1 << 20;

// The index is not checked, so callers keep it below counts.size(). A count of -3 becomes 0, and a
// row with count 0 still takes one item, because the layout loops count the item before comparing.
int menuCountAt(const ValueVector& counts, size_t index) {
    return std::max(0, std::min(counts[index].asInt(), kMaxMenuCount));
}

}  // namespace

Menu* Menu::create() { return createWithArray(Vector<MenuItem*>()); }

Menu* Menu::createWithItem(MenuItem* item) {
    Vector<MenuItem*> items;
    if (item) items.pushBack(item);
    return createWithArray(items);
}

// The menu comes back autoreleased: a caller that wants to keep it must retain it or add it to a
// parent. If the allocation fails, delete gets a null pointer, which does nothing.
Menu* Menu::createWithArray(const Vector<MenuItem*>& items) {
    auto* menu = new (std::nothrow) Menu();
    if (menu && menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool Menu::init() { return initWithArray(Vector<MenuItem*>()); }

bool Menu::initWithArray(const Vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    _enabled = true;
    const Size winSize = SceneHost::get()->getWinSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(winSize);
    setPosition(winSize.width / 2, winSize.height / 2);

    int z = 0;
    for (MenuItem* item : items) {
        if (item) addChild(item, z);
        // z advances for null entries too, so an item's z order is its index in the given list.
        ++z;
    }
    _selectedItem = nullptr;
    _state = State::WAITING;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The lambdas hold a bare this, so the listener must not outlive the menu. It is registered
    // against this node, and without a dispatcher init still succeeds but this listener is not
    // registered.
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    if (eventDispatcher()) eventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

std::string Menu::getDescription() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "<Menu | Tag = %d>", _tag);
    return buf;
}

void Menu::removeChild(Node* child, bool cleanup) {
    // Cleared before the base call, which may drop the last reference to the item. The state stays
    // as it is, so a touch in progress can still move on to another item.
    if (child && child == _selectedItem) _selectedItem = nullptr;
    Node::removeChild(child, cleanup);
}

void Menu::onExit() {
    // A menu that leaves the scene in the middle of a touch may not see it end. Left in
    // TRACKING_TOUCH, it would refuse every later touch in onTouchBegan.
    if (_state == State::TRACKING_TOUCH) {
        if (_selectedItem) {
            _selectedItem->unselected();
            _selectedItem = nullptr;
        }
        _state = State::WAITING;
        _selectedWithCamera = nullptr;
    }
    Layer::onExit();
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    const Camera* camera = Camera::getVisitingCamera();
    // Refusing unless WAITING limits the menu to one touch at a time, so a second finger cannot
    // replace the selection of the first.
    if (_state != State::WAITING || !_visible || !_enabled || !camera) return false;
    // A node's own flag says nothing about its ancestors, so a hidden parent anywhere up the chain
    // also turns the touch away.
    for (Node* p = _parent; p; p = p->getParent())
        if (!p->isVisible()) return false;
    _selectedItem = getItemForTouch(touch, camera);
    if (!_selectedItem) return false;
    _state = State::TRACKING_TOUCH;
    _selectedWithCamera = camera;
    _selectedItem->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    // Uses the camera stored when the touch began, as the visiting camera may differ by now. Off
    // every item the result is null: the old item is unselected, and lifting the finger there
    // activates nothing.
    MenuItem* current = getItemForTouch(touch, _selectedWithCamera);
    if (current == _selectedItem) return;
    if (_selectedItem) _selectedItem->unselected();
    _selectedItem = current;
    if (_selectedItem) _selectedItem->selected();
}

void Menu::onTouchEnded(Touch*, Event*) {
    // The callback run by activate may release the menu itself, and the members written afterwards
    // need it alive. The item is held in a local because removeChild or onExit may clear
    // _selectedItem during that call.
    retain();
    if (_selectedItem) {
        // A callback may remove the item; keep it alive through both calls.
        MenuItem* item = _selectedItem;
        item->retain();
        item->unselected();
        item->activate();
        item->release();
    }
    _state = State::WAITING;
    _selectedWithCamera = nullptr;
    release();
}

void Menu::onTouchCancelled(Touch*, Event*) {
    retain();
    // A cancelled touch only removes the highlight; the item is not activated.
    if (_selectedItem) _selectedItem->unselected();
    _state = State::WAITING;
    _selectedWithCamera = nullptr;
    release();
}

MenuItem* Menu::getItemForTouch(Touch* touch, const Camera* camera) {
    if (!touch || !camera) return nullptr;
    const Vec2 location = touch->getLocation();
    // The first match in child order wins where items overlap. The rectangle is in the item's own
    // space, so its position, scale and rotation enter through the world-to-node transform.
    for (Node* child : _children) {
        auto* item = dynamic_cast<MenuItem*>(child);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        const Size s = item->getContentSize();
        const Rect rect(0, 0, s.width, s.height);
        if (isScreenPointInRect(location, camera, item->getWorldToNodeTransform(), rect, nullptr)) return item;
    }
    return nullptr;
}

void Menu::alignItemsVertically() { alignItemsVerticallyWithPadding(5); }
void Menu::alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }

void Menu::alignItemsVerticallyWithPadding(float padding) {
    // Starting at -padding cancels the surplus gap, as n items have n - 1 gaps. Heights 40 and 20
    // with padding 5 total 65, so y starts at 32.5 and the items land at 12.5 and -22.5.
    float height = -padding;
    for (Node* child : _children) height += child->getContentSize().height * child->getScaleY() + padding;
    float y = height / 2.0f;
    for (Node* child : _children) {
        const float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(0, y - h / 2.0f);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    // Widths 30 and 50 with padding 10 total 90, so x starts at -45 and the items land at -30 and
    // 20.
    float width = -padding;
    for (Node* child : _children) width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width / 2.0f;
    for (Node* child : _children) {
        const float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(x + w / 2.0f, 0);
        x += w + padding;
    }
}

// Each entry is the number of columns in one row, filled in child order. One pass finds how many
// children the counts cover, a second sums the row heights, and a third places the items. With
// counts 2 and 1, a content width of 300 and three items 30 high, the height is -5 + 35 + 35 = 65,
// the first row sits at x -50 and 50, and the second at x 0.
void Menu::alignItemsInColumnsWithArray(const ValueVector& rows) {
    // Only the children the counts cover take part; the rest keep their place.
    size_t covered = 0;
    {
        size_t row = 0;
        int occupied = 0;
        for (size_t i = 0; i < static_cast<size_t>(_children.size()); ++i) {
            if (row >= rows.size()) break;
            ++covered;
            if (++occupied >= menuCountAt(rows, row)) {
                occupied = 0;
                ++row;
            }
        }
        if (covered < static_cast<size_t>(_children.size()))
            log("Menu: %zu column counts place %zu of %zu items; the rest stay where they are", rows.size(), covered,
                static_cast<size_t>(_children.size()));
    }

    int height = -5;
    size_t row = 0;
    unsigned int rowHeight = 0;
    int columnsOccupied = 0;
    for (size_t i = 0; i < covered; ++i) {
        Node* child = _children.at(static_cast<ssize_t>(i));
        const int rowColumns = menuCountAt(rows, row);
        rowHeight = menuTallest(rowHeight, child->getContentSize().height);
        ++columnsOccupied;
        if (columnsOccupied >= rowColumns) {
            height = saturatingAdd(height, menuWithMargin(rowHeight, 5));
            columnsOccupied = 0;
            rowHeight = 0;
            ++row;
        }
    }

    const Size winSize = getContentSize();
    row = 0;
    rowHeight = 0;
    int rowColumns = 0;
    float w = 0.0f;
    float x = 0.0f;
    float y = static_cast<float>(height / 2);
    for (size_t i = 0; i < covered; ++i) {
        Node* child = _children.at(static_cast<ssize_t>(i));
        // Zero marks the start of a row. n columns split the width into n + 1 equal steps, which
        // also keeps the divisor above zero.
        if (rowColumns == 0) {
            rowColumns = menuCountAt(rows, row);
            w = winSize.width / static_cast<float>(rowColumns + 1);
            x = w;
        }
        rowHeight = menuTallest(rowHeight, child->getContentSize().height);
        child->setPosition(x - winSize.width / 2, y - child->getContentSize().height / 2);
        x += w;
        ++columnsOccupied;
        if (columnsOccupied >= rowColumns) {
            y -= static_cast<float>(rowHeight) + 5;
            columnsOccupied = 0;
            rowColumns = 0;
            rowHeight = 0;
            ++row;
        }
    }
}

// The counterpart of the column layout: each entry is the number of rows in one column, filled
// from top to bottom in child order.
void Menu::alignItemsInRowsWithArray(const ValueVector& columns) {
    size_t covered = 0;
    {
        size_t column = 0;
        int occupied = 0;
        for (size_t i = 0; i < static_cast<size_t>(_children.size()); ++i) {
            if (column >= columns.size()) break;
            ++covered;
            if (++occupied >= menuCountAt(columns, column)) {
                occupied = 0;
                ++column;
            }
        }
        if (covered < static_cast<size_t>(_children.size()))
            log("Menu: %zu row counts place %zu of %zu items; the rest stay where they are", columns.size(), covered,
                static_cast<size_t>(_children.size()));
    }

    // Both vectors gain one entry when a column reaches its count, so the column number indexes
    // them. With counts 2 and 1 and three items 40 wide and 20 high, the widths are 40 and 40 and
    // the heights 45 and 20.
    std::vector<int> columnWidths;
    std::vector<int> columnHeights;
    int width = -10;
    int columnHeight = -5;
    size_t column = 0;
    unsigned int columnWidth = 0;
    int rowsOccupied = 0;
    for (size_t i = 0; i < covered; ++i) {
        Node* child = _children.at(static_cast<ssize_t>(i));
        const int columnRows = menuCountAt(columns, column);
        columnWidth = menuTallest(columnWidth, child->getContentSize().width);
        columnHeight = saturatingAdd(columnHeight, saturatingCast<int>(child->getContentSize().height + 5));
        ++rowsOccupied;
        if (rowsOccupied >= columnRows) {
            columnWidths.push_back(menuWithMargin(columnWidth, 0));
            columnHeights.push_back(columnHeight);
            width = saturatingAdd(width, menuWithMargin(columnWidth, 10));
            rowsOccupied = 0;
            columnWidth = 0;
            columnHeight = -5;
            ++column;
        }
    }

    const Size winSize = getContentSize();
    column = 0;
    columnWidth = 0;
    int columnRows = 0;
    float x = static_cast<float>(-width / 2);
    float y = 0.0f;
    for (size_t i = 0; i < covered; ++i) {
        Node* child = _children.at(static_cast<ssize_t>(i));
        if (columnRows == 0) {
            columnRows = menuCountAt(columns, column);
            // A column the first pass left open (its count not reached) has
            // no measured height; it starts at the top of an empty column.
            y = column < columnHeights.size() ? static_cast<float>(columnHeights[column]) : 0.0f;
        }
        columnWidth = menuTallest(columnWidth, child->getContentSize().width);
        // columnWidth is only the widest item so far, so a closed column uses its measured width
        // to put all its items on one x.
        const int measured = column < columnWidths.size() ? columnWidths[column] : menuWithMargin(columnWidth, 0);
        child->setPosition(x + static_cast<float>(measured / 2), y - winSize.height / 2);
        y -= child->getContentSize().height + 10;
        ++rowsOccupied;
        if (rowsOccupied >= columnRows) {
            x += static_cast<float>(columnWidth) + 5;
            rowsOccupied = 0;
            columnRows = 0;
            columnWidth = 0;
            ++column;
        }
    }
}

}  // namespace cairn
