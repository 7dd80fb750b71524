/*
 * Holds a container node as a child and turns drags, flings, zooms and animated moves into changes
 * of its position and scale. Drags, flings and zooms end in setContentOffset, which moves the
 * container and tells the delegate; an animated scroll moves it through an action while a
 * scheduled tick does the telling. The touch handlers share the claimed touch list, the dragging
 * flags and the last drag step, which decelerateScroll then uses up. Child calls are passed on to
 * the container. Drawing queues one scissor command before the children and one after, and both
 * run later, when the renderer works through its queue.
 */
#include "extension/scroll-view/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Log.h"
#include "core/EventListenerTouch.h"
#include "core/Touch.h"
#include "director/Director.h"
#include "image/Device.h"
#include "renderer/Renderer.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/CullView.h"
#include "scene2d/EventDispatcher.h"
#include "ui/Widget.h"
#include "view/GLView.h"

namespace cairn {
namespace extension {

CAIRN_DRAWN_RECT_UNKNOWN(ScrollView,
                         "its visit is its own: its children in its own order, under a scissor of its own view");

ScrollView::ScrollView() { _touches.reserve(15); }

ScrollView::~ScrollView() {
    // The move runs on the container, which may outlive us; its end calls
    // back into this view.
    if (_animatedScrollAction) {
        if (_container) _container->stopAction(_animatedScrollAction);
        // Balances the retain in setContentOffsetInDuration. The delegate is not told of this
        // stop, unlike in stopAnimatedContentOffset.
        _animatedScrollAction->release();
        _animatedScrollAction = nullptr;
    }
    releaseTouches();
    CC_SAFE_RELEASE_NULL(_container);
}

// On success the only reference goes to the autorelease pool, so a caller must add the view to a
// parent or retain it to keep it. On failure the view is deleted at once, possibly before it has a
// container, which the destructor allows for.
ScrollView* ScrollView::create(Size size, Node* container) {
    auto* view = new (std::nothrow) ScrollView();
    if (view && view->initWithViewSize(size, container)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

namespace {
// A widget under a clipping scroll view is hit only inside the view.
bool scrollViewClipsHit(Node* node, const Vec2& pt, bool* hit) {
    // When this returns false, hit has not been written and the caller must not read it.
    auto* scroller = dynamic_cast<ScrollView*>(node);
    if (!scroller || !scroller->isClippingToBounds()) return false;
    *hit = scroller->hitTest(pt);
    return true;
}

// Constructing this file-level object registers the test during static initialisation, so widgets
// learn of scroll views without any call from the application.
struct ScrollViewJoins {
    ScrollViewJoins() { ui::Widget::setClippingAncestorTest(scrollViewClipsHit); }
} s_scrollViewJoins;
}  // namespace

ScrollView* ScrollView::create() {
    auto* view = new (std::nothrow) ScrollView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool ScrollView::init() { return initWithViewSize(Size(200, 200), nullptr); }

bool ScrollView::initWithViewSize(const Size& size, Node* container) {
    // Checked before anything changes, so a refused container leaves the view as it was.
    if (container && hasInAncestry(container)) {
        log("ScrollView::initWithViewSize: refused, the container is this view or one of its ancestors");
        return false;
    }
    if (!Layer::init()) return false;
    Node* taken = container;
    // Only the layer made here has its anchor moved to the lower left. A container passed in keeps
    // its own anchor, which minContainerOffset and maxContainerOffset take into account.
    if (!taken) {
        taken = Layer::create();
        if (!taken) return false;
        taken->setIgnoreAnchorPointForPosition(false);
        taken->setAnchorPoint(Vec2(0, 0));
    }
    // Retained before the old one is released, so that passing the current container again cannot
    // drop its last reference in between.
    taken->retain();
    CC_SAFE_RELEASE(_container);
    _container = taken;
    setViewSize(size);
    setTouchEnabled(true);
    _touches.reserve(15);
    _delegate = nullptr;
    _bounceable = true;
    _clippingToBounds = true;
    _direction = Direction::BOTH;
    _container->setPosition(Vec2(0, 0));
    _touchLength = 0;
    // The addChild overrides attach a node to the view itself only when it is _container, so the
    // member must be assigned before this call.
    addChild(_container);
    _minScale = _maxScale = 1.0f;
    return true;
}

// ------------------------------------------------------------ properties

void ScrollView::setViewSize(const Size& size) {
    _viewSize = size;
    // Node's version is named on purpose: this class's own setContentSize resizes the container,
    // and calling it here would change the content instead of the window.
    Node::setContentSize(size);
}

void ScrollView::setContentSize(const Size& size) {
    if (!_container) return;
    _container->setContentSize(size);
    // decelerateScroll reads the stored insets, so a new content size has to renew them.
    updateInset();
}

const Size& ScrollView::getContentSize() const {
    if (!_container) return Size::ZERO;
    return _container->getContentSize();
}

void ScrollView::setContainer(Node* container) {
    if (!container) return;
    // The container becomes a child: the view itself or one of its
    // ancestors would make a loop that every size query follows.
    if (hasInAncestry(container)) {
        log("ScrollView::setContainer: refused, the container is this view or one of its ancestors");
        return;
    }
    // Taken before the tree is cleared, because the new container may be held only by a node that
    // is about to be removed.
    container->retain();
    // This empties the old container as well as detaching it, so content worth keeping has to be
    // moved out before the call.
    removeAllChildrenWithCleanup(true);
    CC_SAFE_RELEASE(_container);
    _container = container;
    _container->setIgnoreAnchorPointForPosition(false);
    _container->setAnchorPoint(Vec2(0, 0));
    addChild(_container);
    setViewSize(_viewSize);
}

void ScrollView::setTouchEnabled(bool enabled) {
    // The old listener goes first, so enabling twice leaves one listener and not two that both
    // deliver each touch.
    if (_touchListener) {
        if (eventDispatcher()) eventDispatcher()->removeEventListener(_touchListener);
        _touchListener = nullptr;
    }
    _touchEnabled = enabled;
    if (enabled) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        _touchListener = listener;
        if (eventDispatcher()) eventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    } else {
        // Without a listener, no end or cancel call can be relied on to clear a gesture in
        // progress, so its state is dropped here.
        _dragging = false;
        _touchMoved = false;
        releaseTouches();
    }
}

// Affects the current listener only. With touch off there is none and nothing happens, and
// setTouchEnabled(true) builds a new one that swallows touches.
void ScrollView::setSwallowTouches(bool swallow) {
    if (auto* listener = dynamic_cast<EventListenerTouchOneByOne*>(_touchListener.get()))
        listener->setSwallowTouches(swallow);
}

// ------------------------------------------------------------ offsets

Vec2 ScrollView::getContentOffset() const { return _container ? _container->getPosition() : Vec2::ZERO; }

float ScrollView::getZoomScale() const { return _container ? _container->getScale() : 1.0f; }

// The container position at which its left and bottom edges meet those of the view. With anchor 0
// that is 0; with anchor 0.5, width 500 and scale 2 it is 0.5 * 500 * 2 = 500.
Vec2 ScrollView::maxContainerOffset() const {
    if (!_container) return Vec2::ZERO;
    const Vec2 anchor = _container->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : _container->getAnchorPoint();
    const Size& c = _container->getContentSize();
    return Vec2(anchor.x * c.width * _container->getScaleX(), anchor.y * c.height * _container->getScaleY());
}

// The position at which the right and top edges meet those of the view. A view 200 wide over
// content 500 wide, with anchor 0 and scale 1, gives 200 - 500 = -300. Content 100 wide gives 100,
// which is above the maximum of 0, so callers cannot assume that min is below max.
Vec2 ScrollView::minContainerOffset() const {
    if (!_container) return Vec2::ZERO;
    const Vec2 anchor = _container->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : _container->getAnchorPoint();
    const Size& c = _container->getContentSize();
    return Vec2(_viewSize.width - (1 - anchor.x) * c.width * _container->getScaleX(),
                _viewSize.height - (1 - anchor.y) * c.height * _container->getScaleY());
}

// Widens the resting range by a fifth of the view on each side. For a view of 200 and content of
// 500 the range -300 to 0 becomes -340 to 40, the room a fling may use before it turns back.
void ScrollView::updateInset() {
    if (!_container) return;
    const Vec2 margin(_viewSize.width * kInsetRatio, _viewSize.height * kInsetRatio);
    _maxInset = maxContainerOffset() + margin;
    _minInset = minContainerOffset() - margin;
}

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
    if (!_container) return;
    // The animated path returns before the limits below, so its target is used exactly as given.
    if (animated) {
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    if (!_bounceable) {
        const Vec2 lo = minContainerOffset();
        const Vec2 hi = maxContainerOffset();
        offset.x = std::max(lo.x, std::min(hi.x, offset.x));
        offset.y = std::max(lo.y, std::min(hi.y, offset.y));
    }
    _container->setPosition(offset);
    if (_delegate) _delegate->scrollViewDidScroll(this);
}

void ScrollView::setContentOffsetInDuration(Vec2 offset, float dt) {
    if (!_container) return;
    // Stopping the earlier move reports its end to the delegate before the new move starts.
    if (_animatedScrollAction) stopAnimatedContentOffset();
    auto* move = MoveTo::create(dt, offset);
    auto* done = CallFuncN::create([this](Node* node) { onAnimatedScrollStopped(node); });
    Action* seq = Sequence::createWithTwoActions(move, done);
    if (!seq) return;
    // The view's own reference keeps the pointer valid for a later stopAction, whatever the action
    // manager does with its own.
    seq->retain();
    _animatedScrollAction = seq;
    _container->runAction(seq);
    // The action sets the container's position without going through setContentOffset, so this
    // tick is what tells the delegate about each frame of the move.
    schedule(CC_SCHEDULE_SELECTOR(ScrollView::onAnimatedScrollTick));
}

void ScrollView::stopAnimatedContentOffset() {
    if (!_animatedScrollAction) return;
    Action* action = _animatedScrollAction;
    // Cleared before the rest, so that onAnimatedScrollStopped below finds null and does not
    // release the action a second time.
    _animatedScrollAction = nullptr;
    if (_container) _container->stopAction(action);
    action->release();
    onAnimatedScrollStopped(this);
}

void ScrollView::onAnimatedScrollTick(float /*dt*/) {
    if (_dragging) {
        unschedule(CC_SCHEDULE_SELECTOR(ScrollView::onAnimatedScrollTick));
        return;
    }
    if (_delegate) _delegate->scrollViewDidScroll(this);
}

void ScrollView::onAnimatedScrollStopped(Node* /*node*/) {
    unschedule(CC_SCHEDULE_SELECTOR(ScrollView::onAnimatedScrollTick));
    // A finished move is let go here, so a later animation or stop does
    // not report its end a second time. The action manager still holds it
    // while this callback runs inside it.
    if (_animatedScrollAction) {
        _animatedScrollAction->release();
        _animatedScrollAction = nullptr;
    }
    if (_delegate) {
        _delegate->scrollViewDidScroll(this);
        _delegate->scrollViewFinishedScroll(this);
    }
}

// For a view of 200 and content of 100, lo is 100 and hi is 0. The x line gives min(max(old, 100),
// 0) = 0, the left edge, and the y line gives max(min(old, 0), 100) = 100, the top edge. An axis
// outside the scroll direction is left alone, and nothing is sent to the delegate when the
// position is already right.
void ScrollView::clampContainerToBounds(bool animated) {
    if (!_container) return;
    const Vec2 lo = minContainerOffset();
    const Vec2 hi = maxContainerOffset();
    const Vec2 old = _container->getPosition();
    Vec2 next = old;
    // The order of min and max matters when the content is smaller than
    // the view: x rests at the left edge, y at the top edge.
    if (_direction == Direction::HORIZONTAL || _direction == Direction::BOTH)
        next.x = std::min(std::max(old.x, lo.x), hi.x);
    if (_direction == Direction::VERTICAL || _direction == Direction::BOTH)
        next.y = std::max(std::min(old.y, hi.y), lo.y);
    if (next.x != old.x || next.y != old.y) setContentOffset(next, animated);
}

void ScrollView::decelerateScroll(float /*dt*/) {
    // A new first touch sets _dragging, which is how a finger put down on moving content ends the
    // fling.
    if (_dragging || !_container) {
        unschedule(CC_SCHEDULE_SELECTOR(ScrollView::decelerateScroll));
        return;
    }
    _container->setPosition(_container->getPosition() + _scrollDistance);
    const Vec2 reached = _container->getPosition();
    const Vec2 lo = _bounceable ? _minInset : minContainerOffset();
    const Vec2 hi = _bounceable ? _maxInset : maxContainerOffset();
    // The decay comes before the stop test, so the test looks at the next step. A last drag step
    // of 10 falls to about 0.99 after 45 calls, having carried the content about 180 points if no
    // inset was met first.
    _scrollDistance = _scrollDistance * kDecelerateRate;
    // The position is already in place. This call adds the limits for a view that does not bounce,
    // and the delegate's notice.
    setContentOffset(_container->getPosition());
    if ((std::fabs(_scrollDistance.x) <= kDecelerateStop && std::fabs(_scrollDistance.y) <= kDecelerateStop) ||
        reached.y >= hi.y || reached.y <= lo.y || reached.x >= hi.x || reached.x <= lo.x) {
        unschedule(CC_SCHEDULE_SELECTOR(ScrollView::decelerateScroll));
        // Brings content that came to rest in the inset zone back to the edge; content inside the
        // range stays where it is.
        clampContainerToBounds(true);
    }
}

// ------------------------------------------------------------ zoom

void ScrollView::setZoomScale(float s) {
    // An unchanged scale returns here, so the delegate hears nothing.
    if (!_container || _container->getScale() == s) return;
    const Vec2 centre =
        _touchLength == 0.0f ? convertToWorldSpace(Vec2(_viewSize.width * 0.5f, _viewSize.height * 0.5f)) : _touchPoint;
    // The content point under the centre is recorded before the scale changes. Where it lands
    // afterwards gives the shift that puts it back.
    const Vec2 oldCentre = _container->convertToNodeSpace(centre);
    // Both limits start at 1, so until they are widened a request for 2 gives max(1, min(1, 2)) =
    // 1 and the view does not zoom.
    _container->setScale(std::max(_minScale, std::min(_maxScale, s)));
    const Vec2 newCentre = _container->convertToWorldSpace(oldCentre);
    const Vec2 shift = centre - newCentre;
    if (_delegate) _delegate->scrollViewDidZoom(this);
    // The delegate therefore gets a scroll notice after each zoom notice.
    setContentOffset(_container->getPosition() + shift);
}

void ScrollView::setZoomScale(float s, bool animated) {
    if (animated)
        setZoomScaleInDuration(s, kBounceDuration);
    else
        setZoomScale(s);
}

void ScrollView::setZoomScaleInDuration(float s, float dt) {
    if (!_container) return;
    if (dt > 0) {
        // The tween runs on the view and returns through updateTweenAction to setZoomScale, so
        // each step is held to the scale limits and recentred like a direct call.
        if (_container->getScale() != s) runAction(ActionTween::create(dt, "zoomScale", _container->getScale(), s));
    } else {
        setZoomScale(s);
    }
}

void ScrollView::updateTweenAction(float value, const std::string& /*key*/) { setZoomScale(value); }

// ------------------------------------------------------------ queries

bool ScrollView::isNodeVisible(Node* node) const {
    if (!node || !_container) return false;
    const Vec2 offset = getContentOffset();
    const float scale = getZoomScale();
    if (scale == 0) return false;
    // The window expressed in the container's own coordinates. With offset -100, scale 2 and a
    // view 200 wide, it starts at 50 and is 100 wide. The node's bounding box is in its parent's
    // space, so the answer holds for direct children of the container.
    const Rect viewRect(-offset.x / scale, -offset.y / scale, _viewSize.width / scale, _viewSize.height / scale);
    return viewRect.intersectsRect(node->getBoundingBox());
}

bool ScrollView::hitTest(const Vec2& worldPoint) const {
    // Moving the point into view space takes rotation into account, which the upright rectangle
    // from getViewRectInWorld cannot do.
    const Vec2 p = convertToNodeSpace(worldPoint);
    return Rect(0, 0, _viewSize.width, _viewSize.height).containsPoint(p);
}

// A node's own visible flag says nothing about its ancestors, so onTouchBegan asks this too before
// it claims a touch.
bool ScrollView::hasVisibleParents() const {
    for (const Node* p = getParent(); p; p = p->getParent())
        if (!p->isVisible()) return false;
    return true;
}

Rect ScrollView::getViewRectInWorld() const {
    Vec2 origin = convertToWorldSpace(Vec2::ZERO);
    float sx = getScaleX();
    float sy = getScaleY();
    for (const Node* p = getParent(); p; p = p->getParent()) {
        sx *= p->getScaleX();
        sy *= p->getScaleY();
    }
    // With a scale of -1, a width of 200 and an origin at 300, the view really covers 100 to 300,
    // so the origin moves to 100 and the width stays 200.
    if (sx < 0) {
        origin.x += _viewSize.width * sx;
        sx = -sx;
    }
    if (sy < 0) {
        origin.y += _viewSize.height * sy;
        sy = -sy;
    }
    return Rect(origin.x, origin.y, _viewSize.width * sx, _viewSize.height * sy);
}

// ------------------------------------------------------------ pause

void ScrollView::pause(Ref* /*sender*/) {
    if (!_container) return;
    _container->pause();
    // Reaches the container and its direct children; this loop does not go deeper.
    for (Node* child : _container->getChildren()) child->pause();
}

void ScrollView::resume(Ref* /*sender*/) {
    if (!_container) return;
    for (Node* child : _container->getChildren()) child->resume();
    _container->resume();
}

// ------------------------------------------------------------ children

void ScrollView::addChild(Node* child, int zOrder, int tag) {
    // Before a container exists, children go to the view itself, as the container does when it is
    // attached.
    if (!_container || child == _container)
        Layer::addChild(child, zOrder, tag);
    else
        _container->addChild(child, zOrder, tag);
}

void ScrollView::addChild(Node* child, int zOrder, const std::string& name) {
    if (!_container || child == _container)
        Layer::addChild(child, zOrder, name);
    else
        _container->addChild(child, zOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    if (!_container || child == _container)
        Layer::removeChild(child, cleanup);
    else
        _container->removeChild(child, cleanup);
}

void ScrollView::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    // The container is emptied first, then detached by the Layer call. _container still points to
    // it, so children added later go into the detached node.
    if (_container) _container->removeAllChildrenWithCleanup(cleanup);
    Layer::removeAllChildrenWithCleanup(cleanup);
}

// ------------------------------------------------------------ drawing

void ScrollView::visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!renderer) return;
    if (!_visible) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    director()->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director()->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);
    // The begin command must enter the queue before the children's commands and the end command
    // after them. In another order children would draw unclipped, or the scissor would carry over
    // to later nodes.
    queueClipBegin(renderer);
    if (!_children.empty()) sortAllChildren();
    GLView* glview = director()->getOpenGLView();
    if (_clippingToBounds && glview && !glview->getVR()) {
        // The scissor the frame sets lies inside the view's frame, met with
        // whatever scissor was there, and the one before comes back after.
        const CullView::Narrowed clip(getViewRectInWorld(), false, _globalZOrder);
        visitChildrenAroundSelf(renderer, flags);
    } else {
        visitChildrenAroundSelf(renderer, flags);
    }
    queueClipEnd(renderer);
    director()->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

// The lambda runs when the renderer reaches the command, not during the visit, so the view's frame
// and the scissor in force are read at that moment. The command is a member because the queue is
// given its address.
void ScrollView::queueClipBegin(Renderer* renderer) {
    _beforeDrawCommand.init(_globalZOrder);
    _beforeDrawCommand.func = [this]() { beginClipScissor(); };
    renderer->addCommand(&_beforeDrawCommand);
}

void ScrollView::queueClipEnd(Renderer* renderer) {
    _afterDrawCommand.init(_globalZOrder);
    _afterDrawCommand.func = [this]() { endClipScissor(); };
    renderer->addCommand(&_afterDrawCommand);
}

void ScrollView::beginClipScissor() {
    if (!_clippingToBounds) return;
    _scissorRestored = false;
    const Rect frame = getViewRectInWorld();
    GLView* glview = director()->getOpenGLView();
    if (!glview || glview->getVR()) return;
    // A scissor already on belongs to something around this view, so the two are intersected. A
    // frame from x 100 to 300 inside a scissor from 0 to 250 gives x 100 and width 150. The outer
    // rectangle is saved in this view, so nested views each restore their own.
    if (glview->isScissorEnabled()) {
        _scissorRestored = true;
        _parentScissorRect = glview->getScissorRect();
        if (frame.intersectsRect(_parentScissorRect)) {
            const float x = std::max(frame.origin.x, _parentScissorRect.origin.x);
            const float y = std::max(frame.origin.y, _parentScissorRect.origin.y);
            const float right = std::min(frame.getMaxX(), _parentScissorRect.getMaxX());
            const float top = std::min(frame.getMaxY(), _parentScissorRect.getMaxY());
            glview->setScissorInPoints(x, y, right - x, top - y);
        } else {
            // Apart from the scissor around it, the view shows nothing: left
            // in force, that scissor would show the content outside the view.
            glview->setScissorInPoints(frame.origin.x, frame.origin.y, 0, 0);
        }
    } else {
        glstate::setScissorTest(true);
        glview->setScissorInPoints(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
    }
}

void ScrollView::endClipScissor() {
    if (!_clippingToBounds) return;
    GLView* glview = director()->getOpenGLView();
    if (!glview || glview->getVR()) return;
    // Mirrors beginClipScissor: a scissor found there is put back, and a test switched on there is
    // switched off.
    if (_scissorRestored) {
        glview->setScissorInPoints(_parentScissorRect.origin.x, _parentScissorRect.origin.y,
                                   _parentScissorRect.size.width, _parentScissorRect.size.height);
    } else {
        glstate::setScissorTest(false);
    }
}

// ------------------------------------------------------------ touches

bool ScrollView::isClaimed(Touch* touch) const {
    return std::find(_touches.begin(), _touches.end(), touch) != _touches.end();
}

void ScrollView::releaseTouches() {
    for (Touch* t : _touches) t->release();
    _touches.clear();
}

void ScrollView::dropTouch(Touch* touch) {
    auto it = std::find(_touches.begin(), _touches.end(), touch);
    if (it == _touches.end()) return;
    // Erased before the release, so the list never holds a pointer to a touch that the release may
    // have freed.
    _touches.erase(it);
    touch->release();
}

bool ScrollView::onTouchBegan(Touch* touch, Event* /*event*/) {
    if (!_container || !touch) return false;
    if (!isVisible() || !hasVisibleParents()) return false;
    // Up to two touches already held lets a third in, though three together neither scroll nor
    // zoom. Once a drag has armed _touchMoved, further fingers are refused, so a pinch has to
    // begin before the first finger has dragged.
    if (_touches.size() > 2 || _touchMoved || !getViewRectInWorld().containsPoint(touch->getLocation())) return false;
    if (!isClaimed(touch)) {
        touch->retain();
        _touches.push_back(touch);
    }
    if (_touches.size() == 1) {
        _touchPoint = convertTouchToNodeSpace(touch);
        _touchMoved = false;
        _dragging = true;
        _scrollDistance = Vec2::ZERO;
        // Zero marks that no pinch is under way, and setZoomScale then zooms about the middle of
        // the view.
        _touchLength = 0;
    } else if (_touches.size() == 2) {
        _touchPoint = convertTouchToNodeSpace(_touches[0]).getMidpoint(convertTouchToNodeSpace(_touches[1]));
        _touchLength = _container->convertTouchToNodeSpace(_touches[0])
                           .getDistance(_container->convertTouchToNodeSpace(_touches[1]));
        // When one finger of a pinch lifts, the other does not start scrolling, because only a
        // first touch on an empty list sets _dragging again.
        _dragging = false;
    }
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* /*event*/) {
    if (!_container || !isVisible() || !isClaimed(touch)) return;
    if (_touches.size() == 1 && _dragging) {
        const Vec2 newPoint = convertTouchToNodeSpace(_touches[0]);
        Vec2 move = newPoint - _touchPoint;
        const Vec2 pos = _container->getPosition();
        const Vec2 lo = minContainerOffset();
        const Vec2 hi = maxContainerOffset();
        // Judged from the position before this step, so the step that crosses the edge moves in
        // full and damping starts with the next one.
        const bool outX = pos.x < lo.x || pos.x > hi.x;
        const bool outY = pos.y < lo.y || pos.y > hi.y;
        float distance = 0;
        if (_direction == Direction::VERTICAL) {
            // Taken before damping, so the threshold below measures how far the finger travelled
            // and not how far the content would move.
            distance = move.y;
            if (outY) move.y *= kOverflowDamping;
        } else if (_direction == Direction::HORIZONTAL) {
            distance = move.x;
            if (outX) move.x *= kOverflowDamping;
        } else {
            distance = move.getLength();
            if (outY) move.y *= kOverflowDamping;
            if (outX) move.x *= kOverflowDamping;
        }
        if (!_touchMoved) {
            float scale = 1.0f;
            if (GLView* glview = director()->getOpenGLView()) scale = (glview->getScaleX() + glview->getScaleY()) / 2;
            const int dpi = Device::getDPI();
            const float inches = dpi > 0 ? distance * scale / static_cast<float>(dpi) : distance;
            // _touchPoint is not updated on this return, so small steps add up. At 160 dpi and
            // scale 1 the threshold is 7 points: a step of 5 returns here, and 3 more make 8 and
            // arm the drag.
            if (std::fabs(inches) < kMoveInch) return;
            // The step that crosses the threshold only arms the drag, so
            // content does not jump by the slop.
            move = Vec2::ZERO;
        }
        _touchPoint = newPoint;
        _touchMoved = true;
        if (_direction == Direction::VERTICAL) move.x = 0;
        if (_direction == Direction::HORIZONTAL) move.y = 0;
        // Kept for decelerateScroll, which starts from the last step after damping and axis
        // locking.
        _scrollDistance = move;
        setContentOffset(_container->getPosition() + move);
    } else if (_touches.size() == 2 && !_dragging) {
        const float length = _container->convertTouchToNodeSpace(_touches[0])
                                 .getDistance(_container->convertTouchToNodeSpace(_touches[1]));
        // Lengths are in container space, which shrinks as the scale grows, so _touchLength stays
        // fixed for the whole pinch. Fingers 100 apart at scale 1 that spread to 150 give 1 * 150
        // / 100 = 1.5. The same fingers then measure 150 / 1.5 = 100, and the next call gives 1.5
        // * 100 / 100 = 1.5 again.
        if (_touchLength > 0) setZoomScale(getZoomScale() * length / _touchLength);
    }
}

void ScrollView::onTouchEnded(Touch* touch, Event* /*event*/) {
    if (!isVisible()) return;
    if (isClaimed(touch)) {
        // Tested before dropTouch, while the last finger still counts. Even a drag that ended at
        // rest is scheduled, since the first tick then clamps content left beyond an edge.
        if (_touches.size() == 1 && _touchMoved && _container)
            schedule(CC_SCHEDULE_SELECTOR(ScrollView::decelerateScroll));
        dropTouch(touch);
    }
    if (_touches.empty()) {
        _dragging = false;
        _touchMoved = false;
    }
}

void ScrollView::onTouchCancelled(Touch* touch, Event* /*event*/) {
    if (!isVisible()) return;
    if (isClaimed(touch)) {
        // A cancelled touch is only let go; unlike a finished one, it starts no deceleration.
        dropTouch(touch);
        if (_touches.empty()) {
            _dragging = false;
            _touchMoved = false;
        }
    }
}

}  // namespace extension
}  // namespace cairn
