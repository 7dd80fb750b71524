/*
 * Scrolls content by moving one inner container behind a clipped view. Child calls are forwarded
 * to that container, so what users add to the view lives inside it. A drag, a jump or a frame of
 * timed scrolling ends in moveInnerContainerBy, which drops the locked axis, sets the position,
 * raises the events and refreshes the bars. A touch runs begin, move and end; the end may start a
 * bounce back or an inertia scroll, which update then advances once a frame. The methods share the
 * cached distance outside the boundaries, which a change of position marks as stale.
 */
#include "ui/UIScrollView.h"

#include <cfloat>
#include <cmath>
#include <new>

#include "actions/TweenFunction.h"
#include "base/ccUtils.h"
#include "director/Director.h"
#include "core/Touch.h"
#include "image/Device.h"
#include "scene2d/ChildCull.h"
#include "view/GLView.h"
#include "ui/ScrollViewBar.h"

namespace cairn {
namespace ui {

CAIRN_DRAWN_RECT_UNKNOWN(ScrollView, "its inner container keeps its children's rectangles itself (ChildCull)");

namespace uiscrollview {

// Distances up to this size on both axes count as inside the boundary, so float rounding neither
// starts a bounce back nor ends a scroll.
constexpr float kOutOfBoundaryBreathing = 0.0001f;
constexpr float kBounceBackDuration = 1.0f;
// In seconds, as beginAutoScroll takes it.
constexpr float kInertiaDeceleration = 0.7f;
// While braking, distance is multiplied by this factor and time divided by it: 0.05 gives a
// twentieth of the overshoot and a clock running 20 times as fast.
constexpr float kBrakingFactor = 0.05f;
// The release speed is averaged over at most this many of the latest moves, so the early part of a
// long drag does not count.
constexpr size_t kTouchSamples = 5;

bool fuzzyNonZero(const Vec2& v) {
    return std::fabs(v.x) > kOutOfBoundaryBreathing || std::fabs(v.y) > kOutOfBoundaryBreathing;
}

}  // namespace uiscrollview

ScrollView::ScrollView() {
    setTouchEnabled(true);
    setPropagateTouchEvents(false);
}

// The link to the container is cut while the container is still alive, and the pointer is nulled
// after the release, so base destructors that reach a guarded method find no container.
ScrollView::~ScrollView() {
    _eventCallback = nullptr;
    _touchMoveDisplacements.clear();
    _touchMoveTimeDeltas.clear();
    relink(_innerContainer, nullptr);
    CC_SAFE_RELEASE_NULL(_innerContainer);
}

// The returned view is autoreleased, so a caller that keeps it must retain it or add it to a
// parent. When init fails, release drops the creation reference and null is returned.
ScrollView* ScrollView::create() {
    auto* view = new (std::nothrow) ScrollView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    if (view) view->release();
    return nullptr;
}

Ref* ScrollView::createInstance() { return create(); }

Node* ScrollView::linkedNode() const { return _innerContainer; }

// Layout::init has to leave _innerContainer set, since it is used right after without a check. The
// bars come last because they are added beside the container.
bool ScrollView::init() {
    if (!Layout::init()) return false;
    setClippingEnabled(true);
    _innerContainer->setTouchEnabled(false);
    if (_scrollBarEnabled) createScrollBars();
    return true;
}

void ScrollView::initRenderer() {
    Layout::initRenderer();
    // Retained: a protected child, but removeAllProtectedChildren may take
    // it away, and every child call goes through it.
    Layout* const was = _innerContainer;
    _innerContainer = Layout::create();
    CC_SAFE_RETAIN(_innerContainer);
    relink(was, _innerContainer);
    // The old container is released only after relink has received both pointers, so relink never
    // sees a freed node.
    CC_SAFE_RELEASE(was);
    _innerContainer->setColor(Color3B::WHITE);
    _innerContainer->setOpacity(255);
    _innerContainer->setCascadeColorEnabled(true);
    _innerContainer->setCascadeOpacityEnabled(true);
    ChildCull::keepOn(_innerContainer);
    // Z-order 1 puts the container below the scroll bars, which createScrollBars adds at 2.
    addProtectedChild(_innerContainer, 1, 1);
}

// Timed scrolling depends on this scheduling: without it update would not run and beginAutoScroll
// would only set up state.
void ScrollView::onEnter() {
    Layout::onEnter();
    scheduleUpdate();
}

// Ends a drag or timed scroll still in progress, so listeners can receive the ended events while
// the view is leaving the scene.
void ScrollView::onExit() {
    Layout::onExit();
    stopOverallScroll();
}

void ScrollView::update(float dt) {
    if (_autoScrolling) processAutoScrolling(dt);
}

// ---- children ---------------------------------------------------------------------

void ScrollView::addChild(Node* child) {
    // The short overloads name ScrollView::addChild explicitly, which bypasses virtual dispatch: a
    // subclass that overrides the full overload is not entered from here.
    if (!child) return;
    ScrollView::addChild(child, child->getLocalZOrder(), child->getTag());
}

void ScrollView::addChild(Node* child, int localZOrder) {
    if (!child) return;
    ScrollView::addChild(child, localZOrder, child->getTag());
}

void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    if (!_innerContainer) return;
    if (!child) return;
    // The child takes the view's global z-order before it is added, replacing whatever it had, so
    // it is ordered together with the view.
    child->setGlobalZOrder(_globalZOrder);
    _innerContainer->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!_innerContainer) return;
    if (!child) return;
    child->setGlobalZOrder(_globalZOrder);
    _innerContainer->addChild(child, localZOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    if (!_innerContainer) return;
    _innerContainer->removeChild(child, cleanup);
}

void ScrollView::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    if (!_innerContainer) return;
    _innerContainer->removeAllChildrenWithCleanup(cleanup);
}

// Returns the content, not the container itself, so code that walks the children sees what was
// added through addChild. The reference is the container's own list, and changing it changes the
// container.
Vector<Node*>& ScrollView::getChildren() {
    return _innerContainer ? _innerContainer->getChildren() : Layout::getChildren();
}

const Vector<Node*>& ScrollView::getChildren() const {
    if (!_innerContainer) return Layout::getChildren();
    // The cast to const selects the const overload of getChildren, because the pointer itself
    // leads to a non-const Layout.
    return static_cast<const Layout*>(_innerContainer)->getChildren();
}

ssize_t ScrollView::getChildrenCount() const {
    if (!_innerContainer) return 0;
    return _innerContainer->getChildrenCount();
}

Node* ScrollView::getChildByTag(int tag) const {
    if (!_innerContainer) return nullptr;
    return _innerContainer->getChildByTag(tag);
}

Node* ScrollView::getChildByName(const std::string& name) const {
    if (!_innerContainer) return nullptr;
    return _innerContainer->getChildByName(name);
}

// The layout type belongs to the container, since that is the node whose children are to be
// arranged.
void ScrollView::setLayoutType(Type type) {
    if (!_innerContainer) return;
    _innerContainer->setLayoutType(type);
}

Layout::Type ScrollView::getLayoutType() const {
    if (!_innerContainer) return {};
    return _innerContainer->getLayoutType();
}

// Only clears the flag. The view has no content of its own to arrange; the children sit in the
// container, which carries the layout type.
void ScrollView::doLayout() {
    if (!_doLayoutDirty) return;
    _doLayoutDirty = false;
}

// A vertical or horizontal container searches its own children. For other layout types the search
// goes straight to Widget's version, passing over the one in Layout.
Widget* ScrollView::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    if (!_innerContainer) return nullptr;
    const Type type = _innerContainer->getLayoutType();
    if (type == Type::VERTICAL || type == Type::HORIZONTAL)
        return _innerContainer->findNextFocusedWidget(direction, current);
    return Widget::findNextFocusedWidget(direction, current);
}

// ---- inner container -----------------------------------------------------------------

void ScrollView::onSizeChanged() {
    // The size can change before initRenderer has made the container, and the pointer is tested
    // again after the base handler has run.
    if (!_innerContainer) return;
    Layout::onSizeChanged();
    if (!_innerContainer) return;
    _topBoundary = _contentSize.height;
    _rightBoundary = _contentSize.width;
    const Size inner = _innerContainer->getContentSize();
    // The container is never left smaller than the view, so its edges can cover the view on both
    // axes and the scroll range does not turn negative.
    const float width = std::max(_contentSize.width, inner.width);
    const float height = std::max(_contentSize.height, inner.height);
    _innerContainer->setContentSize(Size(width, height));
    // Puts the container's left and top edges on the view's. With a view 100 high and a container
    // 300 high, y becomes 100 - 300 = -200. A change of view size therefore returns the scroll to
    // the top left.
    setInnerContainerPosition(Vec2(0, _contentSize.height - height));
    updateScrollBars(getOutOfBoundaryAmount(Vec2::ZERO));
}

// Resizes the container, clamped to at least the view's size, then moves it back to the left and
// top edges if the new size left it elsewhere. A scrolled view thus jumps to the top left.
void ScrollView::setInnerContainerSize(const Size& size) {
    if (!_innerContainer) return;
    const float width = std::max(_contentSize.width, size.width);
    const float height = std::max(_contentSize.height, size.height);
    _innerContainer->setContentSize(Size(width, height));
    Vec2 pos = _innerContainer->getPosition();
    const Vec2 anchor = _innerContainer->getAnchorPoint();
    // Solves for the position that puts the left edge at 0, whatever the anchor is.
    if (_innerContainer->getLeftBoundary() != 0.0f) pos.x = anchor.x * width;
    if (_innerContainer->getTopBoundary() != _contentSize.height)
        pos.y = _contentSize.height - (1.0f - anchor.y) * height;
    setInnerContainerPosition(pos);
    // Both edges have just been aligned, so the bars are told that nothing is out of bounds.
    updateScrollBars(Vec2::ZERO);
}

const Size& ScrollView::getInnerContainerSize() const {
    return _innerContainer ? _innerContainer->getContentSize() : Size::ZERO;
}

// The single place that moves the container. An unchanged position returns early and raises no
// event. With bounce on, the events for the sides that are out of bounds come first, repeated on
// each move while outside, and CONTAINER_MOVED follows.
void ScrollView::setInnerContainerPosition(const Vec2& position) {
    if (!_innerContainer) return;
    if (position.equals(_innerContainer->getPosition())) return;
    _innerContainer->setPosition(position);
    // Must precede the side checks below, which would otherwise read the distance cached for the
    // old position.
    _outOfBoundaryAmountDirty = true;
    if (_bounceEnabled) {
        for (int side = 0; side < 4; ++side)
            if (isOutOfBoundaryAt(side)) dispatchScrollEvent(static_cast<EventType>(5 + side));
    }
    dispatchScrollEvent(EventType::CONTAINER_MOVED);
}

const Vec2& ScrollView::getInnerContainerPosition() const {
    return _innerContainer ? _innerContainer->getPosition() : Vec2::ZERO;
}

// ---- boundaries --------------------------------------------------------------------

Vec2 ScrollView::getOutOfBoundaryAmount(const Vec2& addition) {
    return outOfBoundaryAgainst(addition, _leftBoundary, _rightBoundary, _topBoundary, _bottomBoundary);
}

// Only the question about the present position, with a zero addition, is cached; a trial move is
// worked out afresh and leaves the cache alone.
Vec2 ScrollView::outOfBoundaryAgainst(const Vec2& addition, float left, float right, float top, float bottom) {
    if (!_innerContainer) return {};
    const bool zero = addition.isZero();
    if (zero && !_outOfBoundaryAmountDirty) return _outOfBoundaryAmount;
    Vec2 out;
    const float l = _innerContainer->getLeftBoundary() + addition.x;
    const float r = _innerContainer->getRightBoundary() + addition.x;
    const float t = _innerContainer->getTopBoundary() + addition.y;
    const float b = _innerContainer->getBottomBoundary() + addition.y;
    if (l > left)
        out.x = left - l;
    else if (r < right)
        out.x = right - r;
    if (t < top)
        out.y = top - t;
    else if (b > bottom)
        out.y = bottom - b;
    if (zero) {
        _outOfBoundaryAmount = out;
        _outOfBoundaryAmountDirty = false;
    }
    return out;
}

// Sides are 0 top, 1 bottom, 2 left and 3 right. The signs follow from the correction: a top edge
// hanging below the boundary needs an upward move, so y is positive.
bool ScrollView::isOutOfBoundaryAt(int side) {
    const Vec2 out = getOutOfBoundaryAmount(Vec2::ZERO);
    switch (side) {
        case 0:
            return out.y > 0;
        case 1:
            return out.y < 0;
        case 2:
            return out.x < 0;
        case 3:
            return out.x > 0;
        default:
            return false;
    }
}

// Removes movement across the scroll axis. BOTH and NONE pass unchanged.
Vec2 ScrollView::flattenByDirection(const Vec2& v) const {
    Vec2 result = v;
    if (_direction == Direction::VERTICAL) result.x = 0;
    if (_direction == Direction::HORIZONTAL) result.y = 0;
    return result;
}

// The common path for drags, jumps and timed steps. A drag passes false for canStartBounceBack, so
// the container is not pulled back while the finger still holds it.
void ScrollView::moveInnerContainerBy(const Vec2& delta, bool canStartBounceBack) {
    if (!_innerContainer) return;
    setInnerContainerPosition(_innerContainer->getPosition() + flattenByDirection(delta));
    updateScrollBars(getOutOfBoundaryAmount(Vec2::ZERO));
    if (_bounceEnabled && canStartBounceBack) startBounceBackIfNeeded();
}

void ScrollView::updateScrollBars(const Vec2& outOfBoundary) {
    if (_verticalScrollBar) _verticalScrollBar->updateForScroll(outOfBoundary);
    if (_horizontalScrollBar) _horizontalScrollBar->updateForScroll(outOfBoundary);
}

// The reference held here keeps the view alive between the two callbacks even if the first
// listener removes it from its parent.
void ScrollView::dispatchScrollEvent(EventType type) {
    retain();
    if (_eventCallback) _eventCallback(this, type);
    if (_ccEventCallback) _ccEventCallback(this, static_cast<int>(type));
    release();
}

// ---- dragging ----------------------------------------------------------------------

void ScrollView::scrollChildren(const Vec2& delta) {
    if (!_innerContainer) return;
    Vec2 realMove = delta;
    if (_bounceEnabled) {
        const Vec2 out = getOutOfBoundaryAmount(Vec2::ZERO);
        // With bounce on, an axis that is already outside follows the finger at half speed: a drag
        // of 10 moves it 5.
        realMove.x *= out.x == 0 ? 1.0f : 0.5f;
        realMove.y *= out.y == 0 ? 1.0f : 0.5f;
    } else {
        // Without bounce the move is cut to end on the boundary. With the left edge at -5 and the
        // left boundary at 0, a drag of 20 would reach 15; the correction is -15, so the move is
        // 5.
        realMove += getOutOfBoundaryAmount(realMove);
    }
    realMove = flattenByDirection(realMove);

    // Edge arrival is worked out from the edges before the move, since moving changes them and
    // runs listeners. Direction matters too: a container resting on an edge does not report it
    // unless the move heads that way.
    bool reachedTop = false, reachedBottom = false, reachedLeft = false, reachedRight = false;
    const float t = _innerContainer->getTopBoundary();
    const float b = _innerContainer->getBottomBoundary();
    const float l = _innerContainer->getLeftBoundary();
    const float r = _innerContainer->getRightBoundary();
    if (realMove.y > 0) reachedBottom = _bottomBoundary <= b + realMove.y;
    if (realMove.y < 0) reachedTop = t + realMove.y <= _topBoundary;
    if (realMove.x < 0) reachedRight = r + realMove.x <= _rightBoundary;
    if (realMove.x > 0) reachedLeft = _leftBoundary <= l + realMove.x;

    // Listeners hear of the container's move first, then of the scrolling, and last of the edges
    // reached. A move cut to zero raises none of these.
    moveInnerContainerBy(realMove, false);
    if (realMove.x != 0 || realMove.y != 0) raiseScrollingEvents();

    if (reachedBottom) dispatchScrollEvent(EventType::SCROLL_TO_BOTTOM);
    if (reachedTop) dispatchScrollEvent(EventType::SCROLL_TO_TOP);
    if (reachedLeft) dispatchScrollEvent(EventType::SCROLL_TO_LEFT);
    if (reachedRight) dispatchScrollEvent(EventType::SCROLL_TO_RIGHT);
}

// SCROLLING_BEGAN is raised once per gesture, at the first real movement rather than at the touch.
// The flag is set before the event, and the end of the gesture raises SCROLLING_ENDED only if it
// is set.
void ScrollView::raiseScrollingEvents() {
    if (!_scrolling) {
        _scrolling = true;
        dispatchScrollEvent(EventType::SCROLLING_BEGAN);
    }
    dispatchScrollEvent(EventType::SCROLLING);
}

// The two queues are pushed and popped together, so each displacement keeps its own time. The
// first interval counts from the time stored by beginTouchScroll.
void ScrollView::gatherTouchMove(const Vec2& delta) {
    while (_touchMoveDisplacements.size() >= uiscrollview::kTouchSamples) {
        _touchMoveDisplacements.pop_front();
        _touchMoveTimeDeltas.pop_front();
    }
    const int64_t now = utils::getTimeInMilliseconds();
    _touchMoveDisplacements.push_back(delta);
    _touchMoveTimeDeltas.push_back(static_cast<float>(now - _touchMovePreviousTimestamp) / 1000.0f);
    _touchMovePreviousTimestamp = now;
}

// Average speed in points per second over the kept samples: five moves of 10 points in 0.1 s in
// all give 500. A total of zero would divide by zero, and a total at or above the threshold is too
// slow for a flick; both give no speed.
Vec2 ScrollView::computeTouchMoveVelocity() const {
    float total = 0;
    for (float t : _touchMoveTimeDeltas) total += t;
    if (total == 0 || total >= _touchTotalTimeThreshold) return Vec2::ZERO;
    Vec2 distance;
    for (const Vec2& d : _touchMoveDisplacements) distance += d;
    return distance / total;
}

// Uses hitTest to turn the touch's present and previous screen points into node coordinates
// through the camera that was hit. If either test fails the outputs must not be used, as
// `previous` may not have been written.
bool ScrollView::touchPointsInNodeSpace(Touch* touch, Vec3* current, Vec3* previous) {
    if (!_hittedByCamera || !touch) return false;
    return hitTest(touch->getLocation(), _hittedByCamera, current) &&
           hitTest(touch->getPreviousLocation(), _hittedByCamera, previous);
}

// A touch halts a running timed scroll without raising AUTOSCROLL_ENDED. Clearing the samples
// keeps the last gesture's speed out of this one.
void ScrollView::beginTouchScroll(Touch*) {
    _bePressed = true;
    _autoScrolling = false;
    _touchMovePreviousTimestamp = utils::getTimeInMilliseconds();
    _touchMoveDisplacements.clear();
    _touchMoveTimeDeltas.clear();
    if (_verticalScrollBar) _verticalScrollBar->notifyTouchBegan();
    if (_horizontalScrollBar) _horizontalScrollBar->notifyTouchBegan();
}

void ScrollView::moveTouchScroll(Touch* touch) {
    if (!_bePressed) return;
    Vec3 current, previous;
    if (!touchPointsInNodeSpace(touch, &current, &previous)) return;
    const Vec2 delta(current.x - previous.x, current.y - previous.y);
    scrollChildren(delta);
    // The raw finger movement is recorded, not the halved or cut one, so the release speed
    // reflects the finger.
    gatherTouchMove(delta);
}

// A touch that did not begin here is ignored, which also makes a second call for the same release
// harmless. The last movement only feeds the speed; it does not move the container.
void ScrollView::endTouchScroll(Touch* touch) {
    if (!_bePressed) return;
    Vec3 current, previous;
    if (touchPointsInNodeSpace(touch, &current, &previous))
        gatherTouchMove(Vec2(current.x - previous.x, current.y - previous.y));
    _bePressed = false;
    // Bounce back takes precedence: both it and inertia use the same timed-scroll state, so
    // starting inertia afterwards would overwrite the return to the boundary.
    const bool bounced = startBounceBackIfNeeded();
    if (!bounced && _inertiaScrollEnabled) {
        const Vec2 v = computeTouchMoveVelocity();
        // The distance is 0.7 of a second at release speed: 80 points per second gives 56 points.
        if (v.x != 0 || v.y != 0) startAttenuatingAutoScroll(v * uiscrollview::kInertiaDeceleration, v);
    }
    if (_verticalScrollBar) _verticalScrollBar->notifyTouchEnded();
    if (_horizontalScrollBar) _horizontalScrollBar->notifyTouchEnded();
    if (_scrolling) {
        _scrolling = false;
        dispatchScrollEvent(EventType::SCROLLING_ENDED);
    }
}

// Layout's handler runs first and _hitted is read after it. While a child is forwarding its touch
// through interceptTouchEvent, the view's own handlers leave the scrolling to that path, so one
// gesture is not applied twice.
bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    const bool pass = Layout::onTouchBegan(touch, event);
    if (!_isInterceptTouch && _hitted) beginTouchScroll(touch);
    return pass;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    if (!_isInterceptTouch) moveTouchScroll(touch);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    if (!_isInterceptTouch) endTouchScroll(touch);
    _isInterceptTouch = false;
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    if (!_isInterceptTouch) endTouchScroll(touch);
    _isInterceptTouch = false;
}

// Receives touches that began on a child widget and turns them into a scroll once the finger has
// gone far enough. With the view's touch disabled, the event is handed on to Layout instead.
void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    if (!_touchEnabled) {
        Layout::interceptTouchEvent(event, sender, touch);
        return;
    }
    if (_direction == Direction::NONE || !sender || !touch) return;
    const Vec2 location = touch->getLocation();
    switch (event) {
        case TouchEventType::BEGAN:
            // Makes the view's own touch handlers stand back until this gesture is over.
            _isInterceptTouch = true;
            _touchBeganPosition = location;
            beginTouchScroll(touch);
            break;
        case TouchEventType::MOVED: {
            _touchMovePosition = location;
            // Travel is measured from where the child was first touched and along the scroll axis
            // only, so a sideways slip in a vertical list does not take the touch from the child.
            const Vec2 began = sender->getTouchBeganPosition();
            Vec2 travelled;
            if (_direction == Direction::VERTICAL)
                travelled = Vec2(0, std::fabs(began.y - location.y));
            else if (_direction == Direction::HORIZONTAL)
                travelled = Vec2(std::fabs(began.x - location.x), 0);
            else
                travelled = began - location;
            // Below the threshold the child keeps its press and nothing moves. Beyond it the child
            // loses its highlight and the current step scrolls; the distance covered before is not
            // made up.
            if (pointsToInches(travelled) > _childFocusCancelOffsetInInch) {
                sender->setHighlighted(false);
                moveTouchScroll(touch);
            }
            break;
        }
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED:
            _touchEndPosition = location;
            endTouchScroll(touch);
            // If the child does not swallow touches the flag stays set, so the view's own
            // onTouchEnded or onTouchCancelled skips a second ending and then clears it.
            if (sender->isSwallowTouches()) _isInterceptTouch = false;
            break;
    }
}

// Points are scaled to pixels per axis and divided by the screen density: 32 points at scale 2 on
// 320 dpi are 0.2 inch. An unknown density gives 0, which exceeds no threshold of zero or more.
float ScrollView::pointsToInches(const Vec2& distance) const {
    GLView* view = Director::getInstance()->getOpenGLView();
    const float sx = view ? view->getScaleX() : 1.0f;
    const float sy = view ? view->getScaleY() : 1.0f;
    const float dpi = static_cast<float>(Device::getDPI());
    if (dpi <= 0) return 0;
    const float x = distance.x * sx / dpi;
    const float y = distance.y * sy / dpi;
    return std::sqrt(x * x + y * y);
}

// ---- auto-scrolling -----------------------------------------------------------------

void ScrollView::beginAutoScroll(const Vec2& delta, float timeInSec, bool attenuated) {
    if (!_innerContainer) return;
    _autoScrollTargetDelta = flattenByDirection(delta);
    _autoScrolling = true;
    _autoScrollAttenuate = attenuated;
    _autoScrollStartPosition = _innerContainer->getPosition();
    _autoScrollTotalTime = timeInSec;
    _autoScrollAccumulatedTime = 0;
    _autoScrollBraking = false;
    _autoScrollBrakingStartPosition = Vec2::ZERO;
    const Vec2 current = getOutOfBoundaryAmount(Vec2::ZERO);
    // Starting outside is noted so that checkAutoScrollBraking does not mistake it for a fresh
    // crossing. A bounce back ends on the boundary, so `after` is 0, the products are 0 and it
    // runs unbraked; a target still outside on the same side brakes from the start.
    if (uiscrollview::fuzzyNonZero(current)) {
        _autoScrollCurrentlyOutOfBoundary = true;
        const Vec2 after = getOutOfBoundaryAmount(_autoScrollTargetDelta);
        if (current.x * after.x > 0 || current.y * after.y > 0) _autoScrollBraking = true;
    }
}

// Turns an absolute position into a distance. Since beginAutoScroll drops the locked axis, that
// part of the destination has no effect.
void ScrollView::beginAutoScrollToDestination(const Vec2& destination, float timeInSec, bool attenuated) {
    if (!_innerContainer) return;
    beginAutoScroll(destination - _innerContainer->getPosition(), timeInSec, attenuated);
}

void ScrollView::startAttenuatingAutoScroll(const Vec2& delta, const Vec2& initialVelocity) {
    // The duration is the fourth root of a fifth of the speed: 80 points per second gives 80 / 5 =
    // 16 and so 2 s. It grows slowly, so a hard flick runs faster rather than much longer.
    const float time = std::sqrt(std::sqrt(initialVelocity.getLength() / 5.0f));
    beginAutoScroll(delta, time, true);
}

// Braking begins at the step that finds the container newly outside, and then lasts until the next
// beginAutoScroll. A scroll that started outside is left unbraked until it has been inside once,
// after which leaving again brakes it.
bool ScrollView::checkAutoScrollBraking() {
    if (!_innerContainer) return false;
    if (_autoScrollBraking) return true;
    if (!uiscrollview::fuzzyNonZero(getOutOfBoundaryAmount(Vec2::ZERO))) {
        _autoScrollCurrentlyOutOfBoundary = false;
        return false;
    }
    if (_autoScrollCurrentlyOutOfBoundary) return false;
    _autoScrollCurrentlyOutOfBoundary = true;
    _autoScrollBraking = true;
    // Overshoot is measured from this point, so the container slows down from where it is instead
    // of jumping.
    _autoScrollBrakingStartPosition = _innerContainer->getPosition();
    return true;
}

// Advances the scroll by one frame. The position is computed from the start point and the elapsed
// share of the time rather than added up, so rounding does not accumulate.
void ScrollView::processAutoScrolling(float dt) {
    if (!_innerContainer) return;
    const float factor = checkAutoScrollBraking() ? uiscrollview::kBrakingFactor : 1.0f;
    // A braked frame of 0.016 s counts as 0.32 s, which brings the scroll to its end, and so to
    // the bounce back, sooner.
    _autoScrollAccumulatedTime += dt * (1.0f / factor);
    // A zero duration completes at once rather than dividing by zero.
    float percent = _autoScrollTotalTime > 0 ? std::min(1.0f, _autoScrollAccumulatedTime / _autoScrollTotalTime) : 1.0f;
    // The easing is fast first and slow last: at half the time, 1 - 0.5^5 = 0.97 of the distance
    // is covered.
    if (_autoScrollAttenuate) percent = tweenfunc::quintEaseOut(percent);
    bool reachedEnd = std::fabs(percent - 1.0f) <= getAutoScrollStopEpsilon();
    Vec2 newPosition = reachedEnd ? _autoScrollStartPosition + _autoScrollTargetDelta
                                  : _autoScrollStartPosition + _autoScrollTargetDelta * percent;
    if (_bounceEnabled) {
        // With factor 1 this leaves the position as it is. While braking, a point 40 beyond the
        // braking start is drawn in to 2 beyond it.
        newPosition = _autoScrollBrakingStartPosition + (newPosition - _autoScrollBrakingStartPosition) * factor;
    } else {
        // Without bounce the step is cut at the boundary, and reaching it ends the scroll early,
        // as the remaining distance could not be shown.
        const Vec2 out = getOutOfBoundaryAmount(newPosition - _innerContainer->getPosition());
        if (uiscrollview::fuzzyNonZero(out)) {
            newPosition += out;
            reachedEnd = true;
        }
    }
    if (reachedEnd) {
        // The flag has to be cleared before the last move, because that move may start a bounce
        // back, which sets it again. The ended event therefore reaches listeners before the
        // container takes its final position.
        _autoScrolling = false;
        dispatchScrollEvent(EventType::AUTOSCROLL_ENDED);
    }
    moveInnerContainerBy(newPosition - _innerContainer->getPosition(), reachedEnd);
}

// The out-of-bounds amount is itself the distance back, so it serves as the scroll's target. The
// result tells endTouchScroll whether to skip inertia.
bool ScrollView::startBounceBackIfNeeded() {
    if (!_bounceEnabled) return false;
    const Vec2 out = getOutOfBoundaryAmount(Vec2::ZERO);
    if (!uiscrollview::fuzzyNonZero(out)) return false;
    beginAutoScroll(out, uiscrollview::kBounceBackDuration, true);
    return true;
}

float ScrollView::getAutoScrollStopEpsilon() const { return FLT_EPSILON; }

// Moves at once, dropping a running timed scroll without AUTOSCROLL_ENDED. A destination outside
// the boundaries starts a bounce back if bounce is enabled.
void ScrollView::jumpInnerContainerTo(const Vec2& destination) {
    if (!_innerContainer) return;
    _autoScrolling = false;
    moveInnerContainerBy(destination - _innerContainer->getPosition(), true);
}

// Ends a drag as if the finger had lifted, but without inertia. Clearing _bePressed makes later
// moves of the same touch have no effect.
void ScrollView::stopScroll() {
    if (!_scrolling) return;
    if (_verticalScrollBar) _verticalScrollBar->notifyTouchEnded();
    if (_horizontalScrollBar) _horizontalScrollBar->notifyTouchEnded();
    _scrolling = false;
    _bePressed = false;
    startBounceBackIfNeeded();
    dispatchScrollEvent(EventType::SCROLLING_ENDED);
}

void ScrollView::stopAutoScroll() {
    if (!_autoScrolling) return;
    if (_verticalScrollBar) _verticalScrollBar->notifyTouchEnded();
    if (_horizontalScrollBar) _horizontalScrollBar->notifyTouchEnded();
    _autoScrolling = false;
    _autoScrollAttenuate = true;
    _autoScrollTotalTime = 0;
    _autoScrollAccumulatedTime = 0;
    dispatchScrollEvent(EventType::AUTOSCROLL_ENDED);
}

// The order matters: stopScroll may start a bounce back, and stopAutoScroll then ends that as
// well.
void ScrollView::stopOverallScroll() {
    stopScroll();
    stopAutoScroll();
}

// ---- destinations ------------------------------------------------------------------

void ScrollView::scrollToBottom(float time, bool attenuated) {
    if (!_innerContainer) return;
    beginAutoScrollToDestination(Vec2(_innerContainer->getPosition().x, 0), time, attenuated);
}

// The top edges meet at view height minus container height: 100 - 300 = -200.
void ScrollView::scrollToTop(float time, bool attenuated) {
    if (!_innerContainer) return;
    beginAutoScrollToDestination(
        Vec2(_innerContainer->getPosition().x, _contentSize.height - _innerContainer->getContentSize().height), time,
        attenuated);
}

void ScrollView::scrollToLeft(float time, bool attenuated) {
    if (!_innerContainer) return;
    beginAutoScrollToDestination(Vec2(0, _innerContainer->getPosition().y), time, attenuated);
}

void ScrollView::scrollToRight(float time, bool attenuated) {
    if (!_innerContainer) return;
    beginAutoScrollToDestination(
        Vec2(_contentSize.width - _innerContainer->getContentSize().width, _innerContainer->getPosition().y), time,
        attenuated);
}

// The corner calls do nothing unless both axes scroll, here and in the jump versions.
void ScrollView::scrollToTopLeft(float time, bool attenuated) {
    if (!_innerContainer) return;
    if (_direction != Direction::BOTH) return;
    beginAutoScrollToDestination(Vec2(0, _contentSize.height - _innerContainer->getContentSize().height), time,
                                 attenuated);
}

void ScrollView::scrollToTopRight(float time, bool attenuated) {
    if (!_innerContainer) return;
    if (_direction != Direction::BOTH) return;
    const Size inner = _innerContainer->getContentSize();
    beginAutoScrollToDestination(Vec2(_contentSize.width - inner.width, _contentSize.height - inner.height), time,
                                 attenuated);
}

void ScrollView::scrollToBottomLeft(float time, bool attenuated) {
    if (_direction != Direction::BOTH) return;
    beginAutoScrollToDestination(Vec2::ZERO, time, attenuated);
}

void ScrollView::scrollToBottomRight(float time, bool attenuated) {
    if (!_innerContainer) return;
    if (_direction != Direction::BOTH) return;
    beginAutoScrollToDestination(Vec2(_contentSize.width - _innerContainer->getContentSize().width, 0), time,
                                 attenuated);
}

// 0 is the top and 100 the bottom. With a view 100 high and a container 300 high, m is -200; 25
// percent gives -200 + 50 = -150. The percentage is not clamped.
void ScrollView::scrollToPercentVertical(float percent, float time, bool attenuated) {
    if (!_innerContainer) return;
    const float m = _contentSize.height - _innerContainer->getContentSize().height;
    beginAutoScrollToDestination(Vec2(_innerContainer->getPosition().x, m - m * percent / 100.0f), time, attenuated);
}

// 0 is the left edge and 100 the right. With a view 200 wide and a container 500 wide, w is 300
// and 25 percent gives x = -75.
void ScrollView::scrollToPercentHorizontal(float percent, float time, bool attenuated) {
    if (!_innerContainer) return;
    const float w = _innerContainer->getContentSize().width - _contentSize.width;
    beginAutoScrollToDestination(Vec2(-w * percent / 100.0f, _innerContainer->getPosition().y), time, attenuated);
}

void ScrollView::scrollToPercentBothDirection(const Vec2& percent, float time, bool attenuated) {
    if (!_innerContainer) return;
    if (_direction != Direction::BOTH) return;
    const float m = _contentSize.height - _innerContainer->getContentSize().height;
    const float w = _innerContainer->getContentSize().width - _contentSize.width;
    beginAutoScrollToDestination(Vec2(-w * percent.x / 100.0f, m - m * percent.y / 100.0f), time, attenuated);
}

// The jump calls use the destinations of their scrolling counterparts but arrive at once, through
// jumpInnerContainerTo.
void ScrollView::jumpToBottom() {
    if (!_innerContainer) return;
    jumpInnerContainerTo(Vec2(_innerContainer->getPosition().x, 0));
}

void ScrollView::jumpToTop() {
    if (!_innerContainer) return;
    jumpInnerContainerTo(
        Vec2(_innerContainer->getPosition().x, _contentSize.height - _innerContainer->getContentSize().height));
}

void ScrollView::jumpToLeft() {
    if (!_innerContainer) return;
    jumpInnerContainerTo(Vec2(0, _innerContainer->getPosition().y));
}

void ScrollView::jumpToRight() {
    if (!_innerContainer) return;
    jumpInnerContainerTo(
        Vec2(_contentSize.width - _innerContainer->getContentSize().width, _innerContainer->getPosition().y));
}

void ScrollView::jumpToTopLeft() {
    if (!_innerContainer) return;
    if (_direction != Direction::BOTH) return;
    jumpInnerContainerTo(Vec2(0, _contentSize.height - _innerContainer->getContentSize().height));
}

void ScrollView::jumpToTopRight() {
    if (!_innerContainer) return;
    if (_direction != Direction::BOTH) return;
    const Size inner = _innerContainer->getContentSize();
    jumpInnerContainerTo(Vec2(_contentSize.width - inner.width, _contentSize.height - inner.height));
}

void ScrollView::jumpToBottomLeft() {
    if (_direction != Direction::BOTH) return;
    jumpInnerContainerTo(Vec2::ZERO);
}

void ScrollView::jumpToBottomRight() {
    if (!_innerContainer) return;
    if (_direction != Direction::BOTH) return;
    jumpInnerContainerTo(Vec2(_contentSize.width - _innerContainer->getContentSize().width, 0));
}

void ScrollView::jumpToPercentVertical(float percent) {
    if (!_innerContainer) return;
    const float m = _contentSize.height - _innerContainer->getContentSize().height;
    jumpInnerContainerTo(Vec2(_innerContainer->getPosition().x, m - m * percent / 100.0f));
}

void ScrollView::jumpToPercentHorizontal(float percent) {
    if (!_innerContainer) return;
    const float w = _innerContainer->getContentSize().width - _contentSize.width;
    jumpInnerContainerTo(Vec2(-w * percent / 100.0f, _innerContainer->getPosition().y));
}

void ScrollView::jumpToPercentBothDirection(const Vec2& percent) {
    if (!_innerContainer) return;
    if (_direction != Direction::BOTH) return;
    const float m = _contentSize.height - _innerContainer->getContentSize().height;
    const float w = _innerContainer->getContentSize().width - _contentSize.width;
    jumpInnerContainerTo(Vec2(-w * percent.x / 100.0f, m - m * percent.y / 100.0f));
}

// The inverse of scrollToPercentVertical: with m = -200 and y = -150 the result is (1 - 0.75) *
// 100 = 25. During an overshoot it leaves the range 0 to 100; y = 20 gives 110. When the content
// just fits there is nothing to divide by, and the answer is 0.
float ScrollView::getScrolledPercentVertical() const {
    if (!_innerContainer) return 0;
    const float m = _contentSize.height - _innerContainer->getContentSize().height;
    if (m == 0) return 0;
    return (1.0f - _innerContainer->getPosition().y / m) * 100.0f;
}

// Here m is negative, as x is when scrolled: -75 / -300 gives 25 percent.
float ScrollView::getScrolledPercentHorizontal() const {
    if (!_innerContainer) return 0;
    const float m = _contentSize.width - _innerContainer->getContentSize().width;
    if (m == 0) return 0;
    return _innerContainer->getPosition().x / m * 100.0f;
}

Vec2 ScrollView::getScrolledPercentBothDirection() const {
    return Vec2(getScrolledPercentHorizontal(), getScrolledPercentVertical());
}

// ---- settings and bars -----------------------------------------------------------------

void ScrollView::setDirection(Direction direction) {
    _direction = direction;
    if (_scrollBarEnabled) {
        removeScrollBars();
        createScrollBars();
    }
}

void ScrollView::setScrollBarEnabled(bool enabled) {
    if (_scrollBarEnabled == enabled) return;
    if (_scrollBarEnabled) removeScrollBars();
    _scrollBarEnabled = enabled;
    if (_scrollBarEnabled) createScrollBars();
}

// VERTICAL gets only the vertical bar and HORIZONTAL only the horizontal one; BOTH and NONE get
// the two. A bar that already exists is kept.
void ScrollView::createScrollBars() {
    if (_direction != Direction::HORIZONTAL && !_verticalScrollBar) {
        _verticalScrollBar = ScrollViewBar::create(this, 1);
        if (_verticalScrollBar) addProtectedChild(_verticalScrollBar, 2);
    }
    if (_direction == Direction::VERTICAL) return;
    if (!_horizontalScrollBar) {
        _horizontalScrollBar = ScrollViewBar::create(this, 2);
        if (_horizontalScrollBar) addProtectedChild(_horizontalScrollBar, 2);
    }
}

// The pointers are nulled along with the removal, because the bar accessors and createScrollBars
// take a non-null pointer to mean a usable bar.
void ScrollView::removeScrollBars() {
    if (_verticalScrollBar) {
        removeProtectedChild(_verticalScrollBar, true);
        _verticalScrollBar = nullptr;
    }
    if (_horizontalScrollBar) {
        removeProtectedChild(_horizontalScrollBar, true);
        _horizontalScrollBar = nullptr;
    }
}

void ScrollView::setScrollBarPositionFromCorner(const Vec2& position) {
    // One offset is applied to both bars; the two calls below set them separately.
    if (_direction != Direction::HORIZONTAL) setScrollBarPositionFromCornerForVertical(position);
    if (_direction != Direction::VERTICAL) setScrollBarPositionFromCornerForHorizontal(position);
}

void ScrollView::setScrollBarPositionFromCornerForVertical(const Vec2& position) {
    if (_verticalScrollBar) _verticalScrollBar->setPositionFromCorner(position);
}

Vec2 ScrollView::getScrollBarPositionFromCornerForVertical() const {
    return _verticalScrollBar ? _verticalScrollBar->getPositionFromCorner() : Vec2::ZERO;
}

void ScrollView::setScrollBarPositionFromCornerForHorizontal(const Vec2& position) {
    if (_horizontalScrollBar) _horizontalScrollBar->setPositionFromCorner(position);
}

Vec2 ScrollView::getScrollBarPositionFromCornerForHorizontal() const {
    return _horizontalScrollBar ? _horizontalScrollBar->getPositionFromCorner() : Vec2::ZERO;
}

// The bar settings are stored in the bars alone, so a call made while no bar exists is lost.
void ScrollView::setScrollBarWidth(float width) {
    if (_verticalScrollBar) _verticalScrollBar->setWidth(width);
    if (_horizontalScrollBar) _horizontalScrollBar->setWidth(width);
}

// The vertical bar answers for both when it exists, so differing values set on the bars directly
// would not show here.
float ScrollView::getScrollBarWidth() const {
    if (_verticalScrollBar) return _verticalScrollBar->getWidth();
    if (_horizontalScrollBar) return _horizontalScrollBar->getWidth();
    return 0;
}

void ScrollView::setScrollBarColor(const Color3B& color) {
    if (_verticalScrollBar) _verticalScrollBar->setColor(color);
    if (_horizontalScrollBar) _horizontalScrollBar->setColor(color);
}

const Color3B& ScrollView::getScrollBarColor() const {
    if (_verticalScrollBar) return _verticalScrollBar->getColor();
    if (_horizontalScrollBar) return _horizontalScrollBar->getColor();
    return Color3B::WHITE;
}

void ScrollView::setScrollBarOpacity(uint8_t opacity) {
    if (_verticalScrollBar) _verticalScrollBar->setOpacity(opacity);
    if (_horizontalScrollBar) _horizontalScrollBar->setOpacity(opacity);
}

uint8_t ScrollView::getScrollBarOpacity() const {
    if (_verticalScrollBar) return _verticalScrollBar->getOpacity();
    if (_horizontalScrollBar) return _horizontalScrollBar->getOpacity();
    return 255;
}

void ScrollView::setScrollBarAutoHideEnabled(bool enabled) {
    if (_verticalScrollBar) _verticalScrollBar->setAutoHideEnabled(enabled);
    if (_horizontalScrollBar) _horizontalScrollBar->setAutoHideEnabled(enabled);
}

bool ScrollView::isScrollBarAutoHideEnabled() const {
    if (_verticalScrollBar) return _verticalScrollBar->isAutoHideEnabled();
    if (_horizontalScrollBar) return _horizontalScrollBar->isAutoHideEnabled();
    return false;
}

void ScrollView::setScrollBarAutoHideTime(float seconds) {
    if (_verticalScrollBar) _verticalScrollBar->setAutoHideTime(seconds);
    if (_horizontalScrollBar) _horizontalScrollBar->setAutoHideTime(seconds);
}

float ScrollView::getScrollBarAutoHideTime() const {
    if (_verticalScrollBar) return _verticalScrollBar->getAutoHideTime();
    if (_horizontalScrollBar) return _horizontalScrollBar->getAutoHideTime();
    return 0;
}

// ---- clone -----------------------------------------------------------------------

Widget* ScrollView::createCloneInstance() { return ScrollView::create(); }

// For a scroll view model, getChildren yields the container's content, and addChild places the
// copies in this view's container. Children that are not widgets are left out.
void ScrollView::copyClonedWidgetChildren(Widget* model) {
    for (Node* child : model->getChildren()) {
        auto* w = dynamic_cast<Widget*>(child);
        if (!w) continue;
        if (Widget* copy = w->clone()) addChild(copy);
    }
}

void ScrollView::copySpecialProperties(Widget* widget) {
    if (!_innerContainer) return;
    auto* model = dynamic_cast<ScrollView*>(widget);
    if (!model || !model->_innerContainer || !_innerContainer) return;
    Layout::copySpecialProperties(widget);
    // The Layout's copy set the container's layout type from the model's
    // own field; the model's children were laid out by its container's.
    setLayoutType(model->getLayoutType());
    // Comes before the bar settings at the end, since it rebuilds the bars.
    setDirection(model->_direction);
    setInnerContainerPosition(model->getInnerContainerPosition());
    setInnerContainerSize(model->getInnerContainerSize());
    _topBoundary = model->_topBoundary;
    _bottomBoundary = model->_bottomBoundary;
    _leftBoundary = model->_leftBoundary;
    _rightBoundary = model->_rightBoundary;
    _bePressed = model->_bePressed;
    _childFocusCancelOffsetInInch = model->_childFocusCancelOffsetInInch;
    _touchMoveDisplacements = model->_touchMoveDisplacements;
    _touchMoveTimeDeltas = model->_touchMoveTimeDeltas;
    _touchMovePreviousTimestamp = model->_touchMovePreviousTimestamp;
    _touchTotalTimeThreshold = model->_touchTotalTimeThreshold;
    _scrolling = model->_scrolling;
    // The progress of a timed scroll is copied as well, so a clone made in the middle of one
    // carries on from the same point once it is updated.
    _autoScrolling = model->_autoScrolling;
    _autoScrollAttenuate = model->_autoScrollAttenuate;
    _autoScrollStartPosition = model->_autoScrollStartPosition;
    _autoScrollTargetDelta = model->_autoScrollTargetDelta;
    _autoScrollTotalTime = model->_autoScrollTotalTime;
    _autoScrollAccumulatedTime = model->_autoScrollAccumulatedTime;
    _autoScrollCurrentlyOutOfBoundary = model->_autoScrollCurrentlyOutOfBoundary;
    _autoScrollBraking = model->_autoScrollBraking;
    _autoScrollBrakingStartPosition = model->_autoScrollBrakingStartPosition;
    _inertiaScrollEnabled = model->_inertiaScrollEnabled;
    _bounceEnabled = model->_bounceEnabled;
    // The listeners are copied after the container has been placed, so on a fresh clone those
    // moves are not reported to the model's listeners.
    _eventCallback = model->_eventCallback;
    _ccEventCallback = model->_ccEventCallback;
    // The bars must exist before their settings are copied, because the setters skip a missing
    // bar.
    setScrollBarEnabled(model->_scrollBarEnabled);
    if (_scrollBarEnabled) {
        if (_direction != Direction::HORIZONTAL)
            setScrollBarPositionFromCornerForVertical(model->getScrollBarPositionFromCornerForVertical());
        if (_direction != Direction::VERTICAL)
            setScrollBarPositionFromCornerForHorizontal(model->getScrollBarPositionFromCornerForHorizontal());
        setScrollBarWidth(model->getScrollBarWidth());
        setScrollBarColor(model->getScrollBarColor());
        setScrollBarAutoHideEnabled(model->isScrollBarAutoHideEnabled());
        setScrollBarAutoHideTime(model->getScrollBarAutoHideTime());
    }
}

}  // namespace ui
}  // namespace cairn
