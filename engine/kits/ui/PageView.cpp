/*
 * Keeps one page centred by steering the list view's scrolling, and tracks which page that is.
 * Movement of the inner container passes through moveInnerContainerBy, which recomputes
 * _currentPageIndex and hands it to the indicator. A touch records its starting page in
 * _previousPageIndex, and its release either snaps or starts a scroll to a neighbour. When that
 * scroll ends, the installed scroll listener compares the two indices and raises the turning
 * event. The indicator is optional, so it is tested for null before use, and its place is stored
 * as a fraction of the view's size.
 */
#include "ui/PageView.h"

#include <cmath>
#include <new>
#include <typeinfo>

#include "scene2d/Sprite.h"
#include "ui/PageViewIndicator.h"

namespace cairn {
namespace ui {

CAIRN_DRAWN_RECT_UNKNOWN(PageView, "a scroll view: its inner container keeps its children's rectangles itself");

namespace pageview {

// Release speeds from here on (points per second) turn the page.
constexpr float kTurnVelocity = 500.0f;
constexpr int kIndicatorZ = 10000;
const Color3B kOverlayColor(100, 100, 255);
const Vec2 kCentre(0.5f, 0.5f);

}  // namespace pageview

PageView::PageView() = default;

PageView::~PageView() { _pageViewEventListener = nullptr; }

PageView* PageView::create() {
    auto* view = new (std::nothrow) PageView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    // Reached with a view only when init failed; release then drops the reference that new gave
    // it.
    if (view) view->release();
    return nullptr;
}

Ref* PageView::createInstance() { return create(); }

bool PageView::init() {
    if (!ListView::init()) return false;
    // Runs this class's own override, which also picks the indicator's default place for the
    // direction.
    setDirection(Direction::HORIZONTAL);
    setMagneticType(MagneticType::CENTER);
    setScrollBarEnabled(false);
    return true;
}

ssize_t PageView::centerPageIndex() { return getIndex(getCenterItemInCurrentView()); }

// ---- pages --------------------------------------------------------------------------

void PageView::fitItemParameter(Widget* item) {
    if (!item) return;
    // Each page takes the view's own size, and takes it before the base fits the item, so the base
    // already works with the final size.
    item->setContentSize(_contentSize);
    ListView::fitItemParameter(item);
}

void PageView::onItemsChanged() {
    ListView::onItemsChanged();
    // Keeps one dot per page; indicate ignores an index that has no dot.
    if (_indicator) _indicator->resetIndexNodes(_items.size());
}

void PageView::doLayout() {
    // Read before the base layout runs, so that nothing the layout does to the flag can change the
    // answer.
    const bool refreshing = _refreshViewDirty;
    ListView::doLayout();
    if (refreshing && _indicator) {
        // Positions are settled only after the base call, so the centred page is looked up here
        // and not earlier.
        _currentPageIndex = centerPageIndex();
        _indicator->indicate(_currentPageIndex);
    }
}

void PageView::setCurrentPageIndex(ssize_t index) { jumpToItem(index, pageview::kCentre, pageview::kCentre); }

ssize_t PageView::getCurrentPageIndex() {
    // With a layout pending the stored index may be out of date, so it is looked up again; the
    // layout itself is not run here.
    if (_refreshViewDirty) _currentPageIndex = centerPageIndex();
    return _currentPageIndex;
}

void PageView::scrollToPage(ssize_t index) { scrollToItem(index, _scrollTime); }

void PageView::scrollToPage(ssize_t index, float timeInSec) { scrollToItem(index, timeInSec); }

void PageView::scrollToItem(ssize_t index) { scrollToItem(index, _scrollTime); }

void PageView::scrollToItem(ssize_t index, float timeInSec) {
    // The destination is computed from the page's position, so a pending layout has to be carried
    // out first.
    if (_refreshViewDirty) forceDoLayout();
    Widget* page = getItem(index);
    if (!page) return;
    // A negative time stands for the view's default: -1 gives _scrollTime, while 0 is passed on as
    // it is.
    const float time = timeInSec < 0 ? _scrollTime : timeInSec;
    beginAutoScrollToDestination(itemDestination(pageview::kCentre, page, pageview::kCentre), time, true);
}

// Changing the direction also replaces an indicator place set earlier. In a view of 400 by 300,
// horizontal puts the indicator at (200, 30) and vertical at (40, 150).
void PageView::setDirection(Direction direction) {
    ListView::setDirection(direction);
    if (direction == Direction::HORIZONTAL)
        _indicatorPositionAsAnchorPoint = Vec2(0.5f, 0.1f);
    else if (direction == Direction::VERTICAL)
        _indicatorPositionAsAnchorPoint = Vec2(0.1f, 0.5f);
    if (_indicator) {
        _indicator->setDirection(static_cast<int>(direction));
        refreshIndicatorPosition();
    }
}

void PageView::onSizeChanged() {
    ListView::onSizeChanged();
    // The indicator's place is a fraction of the size, so its position in points has to be worked
    // out again.
    refreshIndicatorPosition();
}

// ---- movement and touches ---------------------------------------------------------------

void PageView::moveInnerContainerBy(const Vec2& delta, bool canStartBounceBack) {
    ListView::moveInnerContainerBy(delta, canStartBounceBack);
    // Looked up after the base has moved the container, so the index and the highlighted dot
    // follow the page that is centred now, during drags and auto scrolls alike.
    _currentPageIndex = centerPageIndex();
    if (_indicator) _indicator->indicate(_currentPageIndex);
}

void PageView::beginTouchScroll(Touch* touch) {
    ListView::beginTouchScroll(touch);
    // The starting page is recorded once per sequence. The flag stays set until a turning event
    // clears it, so a second touch that interrupts a running scroll does not overwrite the page
    // the first one started from.
    if (!_isTouchBegin) {
        _currentPageIndex = centerPageIndex();
        _previousPageIndex = _currentPageIndex;
        _isTouchBegin = true;
    }
}

void PageView::endTouchScroll(Touch* touch) {
    if (!_innerContainer) return;
    // Goes straight to ScrollView's version, so that the choice between snapping and turning is
    // made below.
    ScrollView::endTouchScroll(touch);
    if (_items.empty()) return;
    const Vec2 velocity = flattenByDirection(computeTouchMoveVelocity());
    // A release at exactly 500 already counts as a flick; 499 only snaps.
    if (velocity.getLength() < pageview::kTurnVelocity) {
        snapToMagneticItem();
        return;
    }
    // The stored index goes stale when the page list changed during a
    // touch sequence; the turn needs a page to start from.
    Widget* current = getItem(_currentPageIndex);
    // An index of 4, for example, finds no page once the list has shrunk to 3, and the page
    // centred now takes its place.
    if (!current) {
        _currentPageIndex = centerPageIndex();
        current = getItem(_currentPageIndex);
        if (!current) return;
    }
    // The way the container still has to go to centre the current page.
    const Vec2 recentre = flattenByDirection(itemDestination(pageview::kCentre, current, pageview::kCentre) -
                                             _innerContainer->getPosition());
    // A positive product means the flick already heads the way that recentres the current page, so
    // it brings that page back and does not turn. With recentre.x at 30, a velocity.x of 600
    // snaps, while -600 goes on to turn.
    if (velocity.x * recentre.x > 0 || velocity.y * recentre.y > 0) {
        snapToMagneticItem();
        return;
    }
    // A flick to the left or upwards leads to the next page, any other to the previous one. The
    // clamp keeps the ends in range: with 3 pages and index 2, target 3 becomes 2, and the last
    // page is simply centred again.
    ssize_t target = (velocity.y > 0 || velocity.x < 0) ? _currentPageIndex + 1 : _currentPageIndex - 1;
    target = std::min(target, _items.size() - 1);
    target = std::max<ssize_t>(target, 0);
    _currentPageIndex = target;
    if (_refreshViewDirty) forceDoLayout();
    ListView::scrollToItem(target, pageview::kCentre, pageview::kCentre, _scrollTime);
}

// ---- the turning event ------------------------------------------------------------------

void PageView::addEventListener(const ccPageViewCallback& callback) {
    _pageViewEventListener = callback;
    // The qualified call bypasses the override below, which would clear _turningListenerInstalled.
    // The view has one scroll listener slot, so this takes the place of a scroll callback set
    // before.
    ScrollView::addEventListener([this](Ref*, ScrollView::EventType type) {
        if (type == ScrollView::EventType::AUTOSCROLL_ENDED) pageTurningEvent();
    });
    _turningListenerInstalled = true;
}

void PageView::addEventListener(const ccScrollViewCallback& callback) {
    ScrollView::addEventListener(callback);
    // The caller's callback now holds the slot, so scroll ends no longer lead to pageTurningEvent.
    // The flag tells a later clone not to install a turning listener.
    _turningListenerInstalled = false;
}

void PageView::pageTurningEvent() {
    if (_previousPageIndex == _currentPageIndex) return;
    // A callback may drop the last outside reference to the view; this one keeps it alive until
    // the flag below is written.
    retain();
    if (_pageViewEventListener) _pageViewEventListener(this, EventType::TURNING);
    if (_ccEventCallback) _ccEventCallback(this, static_cast<int>(EventType::TURNING));
    // Lets the next touch record a new starting page.
    _isTouchBegin = false;
    release();
}

// ---- indicator --------------------------------------------------------------------------

void PageView::refreshIndicatorPosition() {
    if (!_indicator) return;
    _indicator->setPosition(Vec2(_contentSize.width * _indicatorPositionAsAnchorPoint.x,
                                 _contentSize.height * _indicatorPositionAsAnchorPoint.y));
}

void PageView::setIndicatorEnabled(bool enabled) {
    if (enabled == (_indicator != nullptr)) return;
    if (!enabled) {
        // Taken out of the tree while _indicator still refers to it; the reference is dropped
        // afterwards.
        removeProtectedChild(_indicator, true);
        _indicator = nullptr;
        return;
    }
    _indicator = PageViewIndicator::create();
    // If creation fails the view simply stays without an indicator, and the getters go on
    // answering defaults.
    if (!_indicator) return;
    _indicator->setDirection(static_cast<int>(_direction));
    addProtectedChild(_indicator, pageview::kIndicatorZ);
    _indicator->getSelectedIndexNode()->setColor(pageview::kOverlayColor);
    refreshIndicatorPosition();
}

void PageView::setIndicatorPositionAsAnchorPoint(const Vec2& anchor) {
    _indicatorPositionAsAnchorPoint = anchor;
    refreshIndicatorPosition();
}

void PageView::setIndicatorPosition(const Vec2& position) {
    if (!_indicator) return;
    // Turned back into a fraction so that the place survives a resize: (100, 30) in 400 by 300 is
    // stored as (0.25, 0.1) and becomes (200, 60) at 800 by 600. A zero width or height stores 0
    // and avoids the division.
    _indicatorPositionAsAnchorPoint = Vec2(_contentSize.width != 0 ? position.x / _contentSize.width : 0.0f,
                                           _contentSize.height != 0 ? position.y / _contentSize.height : 0.0f);
    _indicator->setPosition(position);
}

Vec2 PageView::getIndicatorPosition() const {
    if (_indicator) return _indicator->getPosition();
    // Without an indicator the answer is where one would be placed.
    return Vec2(_contentSize.width * _indicatorPositionAsAnchorPoint.x,
                _contentSize.height * _indicatorPositionAsAnchorPoint.y);
}

// Without an indicator this setter and those below do nothing, and the value is not kept for an
// indicator enabled later.
void PageView::setIndicatorSpaceBetweenIndexNodes(float space) {
    if (_indicator) _indicator->setSpaceBetweenIndexNodes(space);
}

float PageView::getIndicatorSpaceBetweenIndexNodes() const {
    return _indicator ? _indicator->getSpaceBetweenIndexNodes() : PageViewIndicator::kDefaultSpace;
}

void PageView::setIndicatorSelectedIndexColor(const Color3B& color) {
    if (_indicator) _indicator->getSelectedIndexNode()->setColor(color);
}

const Color3B& PageView::getIndicatorSelectedIndexColor() const {
    return _indicator ? _indicator->getSelectedIndexNode()->getColor() : Color3B::WHITE;
}

void PageView::setIndicatorIndexNodesColor(const Color3B& color) {
    if (_indicator) _indicator->setIndexNodesColor(color);
}

const Color3B& PageView::getIndicatorIndexNodesColor() const {
    return _indicator ? _indicator->getIndexNodesColor() : Color3B::WHITE;
}

void PageView::setIndicatorSelectedIndexOpacity(uint8_t opacity) {
    if (_indicator) _indicator->getSelectedIndexNode()->setOpacity(opacity);
}

uint8_t PageView::getIndicatorSelectedIndexOpacity() const {
    return _indicator ? _indicator->getSelectedIndexNode()->getOpacity() : PageViewIndicator::kDefaultSelectedOpacity;
}

void PageView::setIndicatorIndexNodesOpacity(uint8_t opacity) {
    if (_indicator) _indicator->setIndexNodesOpacity(opacity);
}

uint8_t PageView::getIndicatorIndexNodesOpacity() const {
    return _indicator ? _indicator->getIndexNodesOpacity() : PageViewIndicator::kDefaultIndexNodesOpacity;
}

void PageView::setIndicatorIndexNodesScale(float scale) {
    if (!_indicator) return;
    _indicator->setIndexNodesScale(scale);
    _indicator->indicate(_currentPageIndex);
}

float PageView::getIndicatorIndexNodesScale() const { return _indicator ? _indicator->getIndexNodesScale() : 1.0f; }

void PageView::setIndicatorIndexNodesTexture(const std::string& name, TextureResType type) {
    if (!_indicator) return;
    _indicator->setIndexNodesTexture(name, static_cast<int>(type));
    _indicator->indicate(_currentPageIndex);
}

// ---- clone and the layout component --------------------------------------------------------

Widget* PageView::createCloneInstance() { return PageView::create(); }

void PageView::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<PageView*>(widget);
    if (!model) return;
    // The base copy comes first, so that a listener installed below replaces whatever the base
    // brought over.
    ListView::copySpecialProperties(widget);
    // The model's scroll listener calls back into the model; the clone gets
    // one of its own instead.
    if (model->_turningListenerInstalled)
        addEventListener(model->_pageViewEventListener);
    else
        _pageViewEventListener = model->_pageViewEventListener;
    _ccEventCallback = model->_ccEventCallback;
    _currentPageIndex = model->_currentPageIndex;
    _previousPageIndex = model->_previousPageIndex;
    _autoScrollStopEpsilon = model->_autoScrollStopEpsilon;
    _indicatorPositionAsAnchorPoint = model->_indicatorPositionAsAnchorPoint;
    _isTouchBegin = model->_isTouchBegin;
}

bool PageView::refreshLayoutOfPages(Node* owner, const std::function<void(Node*)>& pagePass) {
    // typeid compares the exact dynamic type, so a subclass of PageView is turned away like any
    // other node. The null test has to come first, because typeid on a dereferenced null pointer
    // throws.
    if (!owner || typeid(*owner) != typeid(PageView)) return false;
    auto* view = static_cast<PageView*>(owner);
    // Run before the pass, so that the pages already have their size and place when it sees them.
    view->forceDoLayout();
    if (pagePass) {
        // By index: the pass may change the page list.
        for (ssize_t i = 0; i < view->_items.size(); ++i) pagePass(view->_items.at(i));
    }
    return true;
}

}  // namespace ui
}  // namespace cairn
