/*
 * Implements the shared behaviour of a UI node: states, touch, size, cloning and focus. A touch
 * accepted by onTouchBegan is offered to the parent widgets first, then moves the highlight, and
 * the highlight left at the end decides between a click and a cancel. Size changes run from
 * setContentSize through onSizeChanged into the child widgets, which recompute from their parent's
 * new size. Subclasses join in through hooks such as initRenderer, the onPressStateChanged methods
 * and copySpecialProperties. The focused widget and the D-pad controller are static, so all
 * widgets share them, and a dying widget has to clear itself out of both.
 */
#include "ui/Widget.h"

#include <cfloat>
#include <new>

#include "audio/AudioEngine.h"
#include "core/EventFocus.h"
#include "core/EventListenerKeyboard.h"
#include "core/EventListenerTouch.h"
#include "core/Touch.h"
#include "core/UserDefault.h"
#include "director/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "scene2d/Camera.h"
#include "scene2d/EventDispatcher.h"
#include "ui/Layout.h"
#include "ui/LayoutComponent.h"

namespace cairn {
namespace ui {

namespace widget {

// The player lives in a function-local static, so it is built on first use, whatever the
// initialisation order of other statics. The reference returned lets setClickSoundPlayer replace
// it in place.
ClickSoundPlayer& clickSoundPlayer() {
    static ClickSoundPlayer player = [](const std::string& path) {
        experimental::AudioEngine::play2d(path, false, 1.0f, nullptr);
    };
    return player;
}

// A node without a parent gets a zero size, so callers that divide by the result have to test for
// zero first.
Size parentSizeOf(const Node* node) {
    const Node* parent = node->getParent();
    return parent ? parent->getContentSize() : Size::ZERO;
}

}  // namespace widget

// Passing an empty function silences the clicks, because playSound tests the player before calling
// it. Keep the returned player to put it back later.
ClickSoundPlayer setClickSoundPlayer(ClickSoundPlayer player) {
    ClickSoundPlayer previous = widget::clickSoundPlayer();
    widget::clickSoundPlayer() = std::move(player);
    return previous;
}

// A plain pointer that holds no reference. cleanupWidget resets it when the widget it points to is
// destroyed.
Widget* Widget::_focusedWidget = nullptr;
Widget::FocusNavigationController* Widget::_focusNavigationController = nullptr;

Widget::Widget() { declareDrawnRect<Widget>(DrawnRect::NOTHING); }

Widget::~Widget() { cleanupWidget(); }

// Each step leaves its pointer null or its map empty, so a second call finds nothing left to
// release.
void Widget::cleanupWidget() {
    // The listener's callbacks capture this widget's raw pointer, so it has to leave the
    // dispatcher before the widget's memory goes. The dispatcher itself may already be gone, hence
    // the test.
    if (_touchListener) {
        if (eventDispatcher()) eventDispatcher()->removeEventListener(_touchListener);
        _touchListener->release();
        _touchListener = nullptr;
    }
    // Navigation would start from a dead widget at the next key.
    if (_focusNavigationController && _focusNavigationController->getFirstFocusedWidget() == this)
        _focusNavigationController->setFirstFocusedWidget(nullptr);
    // The death of the focused widget also ends D-pad navigation. It stays off until
    // enableDpadNavigation(true) builds a new controller.
    if (_focusedWidget == this) {
        delete _focusNavigationController;
        _focusNavigationController = nullptr;
        _focusedWidget = nullptr;
    }
    // Pairs with the retain in setLayoutParameter: the map owns one reference to each parameter.
    for (auto& entry : _layoutParameterDictionary) entry.second->release();
    _layoutParameterDictionary.clear();
}

// The result is autoreleased, so a caller who wants to keep it must retain it or add it to a
// parent. Returns null when the allocation or init fails.
Widget* Widget::create() {
    auto* widget = new (std::nothrow) Widget();
    if (widget && widget->init()) {
        widget->autorelease();
        return widget;
    }
    // Drops the reference that came with new, which destroys the half-initialised widget.
    if (widget) widget->release();
    return nullptr;
}

bool Widget::init() {
    if (!ProtectedNode::init()) return false;
    // Renderers are made once: a widget initialised again (a script's init
    // after its "new" or "create") loads into the ones it has rather than
    // stacking another set.
    if (!_renderersMade) {
        // Called from init and not from the constructor, because a virtual call made during
        // construction would not reach the subclass's version.
        initRenderer();
        _renderersMade = true;
    }
    // Comes after initRenderer, since the normal-state hook of a subclass may need its renderers.
    setBright(true);
    // This default is what sets the _focused flags when focus moves. Code that assigns its own
    // focusChangedCallback takes over that work, and can call onFocusChange to keep it.
    focusChangedCallback = [this](Widget* lost, Widget* got) { onFocusChange(lost, got); };
    nextFocusedWidgetCallback = nullptr;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Turns the flag on from its initial false, which gives the widget the size of its renderer.
    // The renderers therefore have to exist by now.
    ignoreContentAdaptWithSize(true);
    return true;
}

// ---- states -----------------------------------------------------------------

void Widget::setEnabled(bool enabled) {
    // Sets _bright as well, so enabled and bright agree after this call. A caller who wants them
    // to differ has to call setBright afterwards, as copyProperties does.
    _enabled = enabled;
    _bright = enabled;
    if (enabled) {
        _brightStyle = BrightStyle::NORMAL;
        onPressStateChangedToNormal();
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setBright(bool bright) {
    // There is no early return for an unchanged value, so calling this again reapplies the
    // picture. Turning bright off leaves _brightStyle as it was; turning it on resets the style to
    // NORMAL.
    _bright = bright;
    if (bright) {
        _brightStyle = BrightStyle::NORMAL;
        onPressStateChangedToNormal();
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setBrightStyle(BrightStyle style) {
    // An unchanged style triggers no hook. That is why setBright and setEnabled write _brightStyle
    // and call the hook themselves: they must refresh the picture even when the style is already
    // NORMAL.
    if (_brightStyle == style) return;
    _brightStyle = style;
    if (style == BrightStyle::NORMAL)
        onPressStateChangedToNormal();
    else if (style == BrightStyle::HIGHLIGHT)
        onPressStateChangedToPressed();
}

// The highlight flag changes even on a widget that is not bright, but such a widget keeps its
// disabled picture. Touch handling reads the flag, not the picture.
void Widget::setHighlighted(bool highlight) {
    if (highlight == _highlight) return;
    _highlight = highlight;
    if (_bright)
        setBrightStyle(highlight ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
    else
        onPressStateChangedToDisabled();
}

// ---- touch ------------------------------------------------------------------

void Widget::setTouchEnabled(bool enable) {
    // Without this test, enabling twice would overwrite the first listener pointer and leave that
    // listener registered.
    if (enable == _touchEnabled) return;
    _touchEnabled = enable;
    if (enable) {
        _touchListener = EventListenerTouchOneByOne::create();
        // The widget's own reference, separate from whatever the dispatcher holds. It keeps
        // _touchListener valid until it is released on disabling or in cleanupWidget.
        _touchListener->retain();
        // A new listener starts out swallowing touches, so a setSwallowTouches(false) made earlier
        // has to be repeated after touch is switched off and on.
        _touchListener->setSwallowTouches(true);
        _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        eventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener, this);
    } else {
        eventDispatcher()->removeEventListener(_touchListener);
        if (_touchListener) _touchListener->release();
        _touchListener = nullptr;
    }
}

void Widget::setSwallowTouches(bool swallow) {
    if (_touchListener) _touchListener->setSwallowTouches(swallow);
}

bool Widget::isSwallowTouches() const { return _touchListener && _touchListener->isSwallowTouches(); }

void Widget::addTouchEventListener(Ref* target, SEL_TouchEvent selector) {
    _touchEventListener = target;
    _touchEventSelector = selector;
}

// Steps from widget to widget and passes over plain nodes in between, since only widgets have an
// enabled state. isAncestorsVisible looks at all the nodes on the way up.
bool Widget::isAncestorsEnabled() {
    for (Widget* w = getWidgetParent(); w; w = w->getWidgetParent())
        if (!w->isEnabled()) return false;
    return true;
}

bool Widget::isAncestorsVisible(Node* node) {
    for (Node* n = node ? node->getParent() : nullptr; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// Starts above the given node, so the node itself is not a candidate. Returns null when there is
// no widget above it or the node is null.
Widget* Widget::getAncestorWidget(Node* node) {
    for (Node* n = node ? node->getParent() : nullptr; n; n = n->getParent())
        if (auto* w = dynamic_cast<Widget*>(n)) return w;
    return nullptr;
}

Widget* Widget::getWidgetParent() { return getAncestorWidget(this); }

// Returning false declines the touch, and its later phases then do not come to this widget.
bool Widget::onTouchBegan(Touch* touch, Event*) {
    _hitted = false;
    if (isVisible() && isEnabled() && isAncestorsEnabled() && isAncestorsVisible(this)) {
        _touchBeganPosition = touch->getLocation();
        // The camera is remembered for the later phases: moves arrive outside this call and must
        // be judged through the same camera that the touch began with.
        const Camera* camera = Camera::getVisitingCamera();
        if (hitTest(_touchBeganPosition, camera, nullptr) && isClippingParentContainsPoint(_touchBeganPosition)) {
            _hittedByCamera = camera;
            _hitted = true;
        }
    }
    if (!_hitted) return false;
    setHighlighted(true);
    // The parents hear of the touch after the highlight is set and before this widget's own
    // callbacks run.
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    _touchMovePosition = touch->getLocation();
    // Sliding off the widget clears the highlight and sliding back restores it. This tests the hit
    // area alone; clipping ancestors are consulted only when the touch begins.
    setHighlighted(hitTest(_touchMovePosition, _hittedByCamera, nullptr));
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::MOVED, this, touch);
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    _touchEndPosition = touch->getLocation();
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::ENDED, this, touch);
    // Read after the parents were told and before the highlight is cleared. A container that calls
    // setHighlighted(false) on the sender in its interceptTouchEvent thus turns the release into a
    // cancel, just as a finger that has slid off does.
    const bool highlight = _highlight;
    setHighlighted(false);
    if (highlight)
        releaseUpEvent();
    else
        cancelUpEvent();
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::CANCELED, this, touch);
    setHighlighted(false);
    cancelUpEvent();
}

void Widget::pushDownEvent() {
    retain();
    if (_touchEventCallback) _touchEventCallback(this, TouchEventType::BEGAN);
    // The numbers 0 to 3 passed to the selector by the four delivery methods equal the
    // TouchEventType values BEGAN to CANCELED.
    if (_touchEventListener && _touchEventSelector) (_touchEventListener->*_touchEventSelector)(this, 0);
    release();
}

void Widget::moveEvent() {
    retain();
    if (_touchEventCallback) _touchEventCallback(this, TouchEventType::MOVED);
    if (_touchEventListener && _touchEventSelector) (_touchEventListener->*_touchEventSelector)(this, 1);
    release();
}

void Widget::releaseUpEvent() {
    retain();
    // Focus is requested ahead of the callbacks, so focus listeners run before the ENDED and click
    // handlers.
    if (_focusEnabled) requestFocus();
    if (_touchEventCallback) _touchEventCallback(this, TouchEventType::ENDED);
    if (_touchEventListener && _touchEventSelector) (_touchEventListener->*_touchEventSelector)(this, 2);
    // Clicks are reported here and not in cancelUpEvent, so a touch that ends off the widget gives
    // CANCELED and no click.
    if (_clickEventListener) _clickEventListener(this);
    // Passes a copy of the path, so the string stays intact even if the member changes while the
    // sound is being started.
    if (_isSoundOn) playSound(std::string(_soundFilePath));
    release();
}

void Widget::cancelUpEvent() {
    retain();
    if (_touchEventCallback) _touchEventCallback(this, TouchEventType::CANCELED);
    if (_touchEventListener && _touchEventSelector) (_touchEventListener->*_touchEventSelector)(this, 3);
    release();
}

// Offers the event to the direct parent only, and a parent that is not a widget ends the chain.
// The climb continues because the default interceptTouchEvent calls this method again on the
// parent.
void Widget::propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    auto* parent = dynamic_cast<Widget*>(_parent);
    if (!parent) return;
    // The parent borrows the camera so that hit tests in its interceptTouchEvent see the touch as
    // the sender did. It is taken back once the call returns.
    parent->_hittedByCamera = _hittedByCamera;
    parent->interceptTouchEvent(type, sender, touch);
    parent->_hittedByCamera = nullptr;
}

// An override that wants the ancestors further up to hear the event too has to call
// propagateTouchEvent itself.
void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    propagateTouchEvent(type, sender, touch);
}

bool Widget::hitTest(const Vec2& pt, const Camera* camera, Vec3* p) const {
    // The rectangle is in the widget's own coordinates: (0, 0) to the content size, unless
    // setHitRect has supplied another.
    const Rect rect = _customHitRect ? _hitRect : Rect(0, 0, _contentSize.width, _contentSize.height);
    return isScreenPointInRect(pt, camera, getWorldToNodeTransform(), rect, p);
}

bool Widget::hitTest(const Vec2& pt) { return hitTest(pt, Camera::getVisitingCamera(), nullptr); }

Widget::ClippingAncestorTest Widget::s_clippingAncestorTest = nullptr;

void Widget::setClippingAncestorTest(ClippingAncestorTest test) { s_clippingAncestorTest = test; }

// Climbs from one clipping Layout to the next, and the point must lie inside each. For a button in
// a clipping list inside a clipping panel, the list is tested first, then the panel, and the
// search ends with true when no clipping ancestor is left.
bool Widget::isClippingParentContainsPoint(const Vec2& pt) {
    Widget* current = this;
    for (;;) {
        Layout* clipping = nullptr;
        for (Node* n = current->getParent(); n; n = n->getParent()) {
            auto* layout = dynamic_cast<Layout*>(n);
            if (layout && layout->isClippingEnabled()) {
                clipping = layout;
                break;
            }
            // Clipping nodes outside this kit (the extension's scroll view)
            // answer too; their answer ends the walk.
            bool hit = false;
            if (s_clippingAncestorTest && s_clippingAncestorTest(n, pt, &hit)) return hit;
        }
        if (!clipping) return true;
        const Camera* camera = Camera::getVisitingCamera();
        // Outside a camera's visit, the camera recorded for the current touch is used instead.
        if (!camera) camera = current->_hittedByCamera;
        if (!clipping->hitTest(pt, camera, nullptr)) return false;
        current = clipping;
    }
}

// Three conditions must hold: the user's setting, which counts as on when it was never stored, a
// widget kind that clicks audibly, and a non-empty player.
void Widget::playSound(const std::string& path) {
    if (!UserDefault::getInstance()->getBoolForKey("isPlayEffectMusic", true)) return;
    if (!playsClickSound()) return;
    if (ClickSoundPlayer& player = widget::clickSoundPlayer()) player(path);
}

// ---- flips ------------------------------------------------------------------

void Widget::setScaleX(float scaleX) { ProtectedNode::setScaleX(_flippedX ? -scaleX : scaleX); }

void Widget::setScaleY(float scaleY) { ProtectedNode::setScaleY(_flippedY ? -scaleY : scaleY); }

// Goes through the overriding setters, so the flip signs are kept.
void Widget::setScale(float scale) {
    setScaleX(scale);
    setScaleY(scale);
    setScaleZ(scale);
}

void Widget::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

// Undoes the sign that setScaleX applied, so callers see the scale they set. With scale 2 and a
// horizontal flip the node holds -2 and this returns 2.
float Widget::getScaleX() const {
    const float s = ProtectedNode::getScaleX();
    return _flippedX ? -s : s;
}

float Widget::getScaleY() const {
    const float s = ProtectedNode::getScaleY();
    return _flippedY ? -s : s;
}

void Widget::setFlippedX(bool flippedX) {
    // The scale must be read before the flag changes, since getScaleX uses the flag. At scale 1.5,
    // turning the flip on reads 1.5 and then stores -1.5 in the node.
    const float s = getScaleX();
    _flippedX = flippedX;
    setScaleX(s);
}

void Widget::setFlippedY(bool flippedY) {
    const float s = getScaleY();
    _flippedY = flippedY;
    setScaleY(s);
}

// ---- size and position ------------------------------------------------------

void Widget::setContentSize(const Size& contentSize) {
    // Also ends the cascade: an unchanged size does not reach onSizeChanged, so the children are
    // not laid out again.
    if (contentSize.equals(_contentSize)) return;
    ProtectedNode::setContentSize(contentSize);
    _customSize = contentSize;
    // A widget that follows its renderer takes the renderer's size as its real size, while
    // _customSize keeps the size asked for.
    if (!_unifySize && _ignoreSize) ProtectedNode::setContentSize(getVirtualRendererSize());
    // Keeps the percentage in step with the size. In a 200 by 100 parent, a size of 50 by 50 gives
    // 0.25 and 0.5; a parent side of zero gives 0 instead of a division by zero.
    if (!_usingLayoutComponent && _running) {
        const Size ps = widget::parentSizeOf(this);
        _sizePercent.x = ps.width > 0 ? _customSize.width / ps.width : 0;
        _sizePercent.y = ps.height > 0 ? _customSize.height / ps.height : 0;
    }
    onSizeChanged();
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    // With unified size the flag is left alone and the custom size is applied again.
    if (_unifySize) {
        setContentSize(_customSize);
        return;
    }
    if (_ignoreSize == ignore) return;
    // Must be set before setContentSize, which reads it to choose between the renderer's size and
    // the given one.
    _ignoreSize = ignore;
    setContentSize(ignore ? getVirtualRendererSize() : _customSize);
}

void Widget::setSizePercent(const Vec2& percent) {
    if (_usingLayoutComponent) {
        if (LayoutComponent* component = LayoutComponent::bindLayoutComponent(this)) {
            component->setUsingPercentContentSize(true);
            component->setPercentContentSize(percent);
            component->refreshLayout();
        }
        return;
    }
    _sizePercent = percent;
    Size size = _customSize;
    // Before the widget is running, the percentage is only stored and the size stays as it was.
    // For a running widget, 0.5 and 0.25 of a 400 by 200 parent give 200 by 50.
    if (_running) {
        const Size ps = widget::parentSizeOf(this);
        size = Size(ps.width * percent.x, ps.height * percent.y);
    }
    setContentSize(_ignoreSize ? getVirtualRendererSize() : size);
    // setContentSize may have put the renderer's size into _customSize, so the size computed from
    // the percentage is written back.
    _customSize = size;
}

void Widget::setSizeType(SizeType type) {
    _sizeType = type;
    if (!_usingLayoutComponent) return;
    if (LayoutComponent* component = LayoutComponent::bindLayoutComponent(this))
        component->setUsingPercentContentSize(type == SizeType::PERCENT);
}

// Returns a reference to the member, which with a layout component is refreshed from the component
// on each call. Copy the value to keep it across calls.
const Vec2& Widget::getSizePercent() {
    if (_usingLayoutComponent)
        if (LayoutComponent* component = LayoutComponent::bindLayoutComponent(this))
            _sizePercent = component->getPercentContentSize();
    return _sizePercent;
}

void Widget::setPosition(const Vec2& pos) {
    // The percentage is tracked only for a running widget whose parent is a widget. At (100, 50)
    // in a 400 by 200 parent it becomes (0.25, 0.25).
    if (!_usingLayoutComponent && _running && dynamic_cast<Widget*>(_parent)) {
        const Size ps = _parent->getContentSize();
        if (ps.width > 0 && ps.height > 0)
            _positionPercent = Vec2(pos.x / ps.width, pos.y / ps.height);
        else
            _positionPercent = Vec2::ZERO;
    }
    ProtectedNode::setPosition(pos);
}

void Widget::setPositionPercent(const Vec2& percent) {
    if (_usingLayoutComponent) {
        if (LayoutComponent* component = LayoutComponent::bindLayoutComponent(this)) {
            component->setPositionPercentX(percent.x);
            component->setPositionPercentY(percent.y);
            component->refreshLayout();
        }
        return;
    }
    _positionPercent = percent;
    // Before the widget is running there is nothing to measure against. The stored percentage is
    // applied by updateSizeAndPosition in onEnter, provided the position type is PERCENT.
    if (_running && dynamic_cast<Widget*>(_parent)) {
        const Size ps = _parent->getContentSize();
        setPosition(Vec2(ps.width * percent.x, ps.height * percent.y));
    }
}

const Vec2& Widget::getPositionPercent() {
    if (_usingLayoutComponent)
        if (LayoutComponent* component = LayoutComponent::bindLayoutComponent(this))
            _positionPercent = Vec2(component->getPositionPercentX(), component->getPositionPercentY());
    return _positionPercent;
}

// Without a layout component this records the type and moves nothing; the next
// updateSizeAndPosition acts on it.
void Widget::setPositionType(PositionType type) {
    _positionType = type;
    if (!_usingLayoutComponent) return;
    if (LayoutComponent* component = LayoutComponent::bindLayoutComponent(this)) {
        component->setPositionPercentXEnabled(type != PositionType::ABSOLUTE);
        component->setPositionPercentYEnabled(type != PositionType::ABSOLUTE);
    }
}

void Widget::updateSizeAndPosition() { updateSizeAndPosition(widget::parentSizeOf(this)); }

// The type decides which value leads. PERCENT derives points from the stored fraction, and
// ABSOLUTE keeps the points and derives the fraction. A PERCENT size of 0.5 by 1 in a 300 by 100
// parent gives 150 by 100. Size and position have separate types and can be mixed.
void Widget::updateSizeAndPosition(const Size& parentSize) {
    if (_sizeType == SizeType::PERCENT) {
        const Size c(parentSize.width * _sizePercent.x, parentSize.height * _sizePercent.y);
        setContentSize(_ignoreSize ? getVirtualRendererSize() : c);
        // Restores the percentage result, because setContentSize stores whatever size it was
        // given, here possibly the renderer's.
        _customSize = c;
    } else {
        setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
        _sizePercent.x = parentSize.width > 0 ? _customSize.width / parentSize.width : 0;
        _sizePercent.y = parentSize.height > 0 ? _customSize.height / parentSize.height : 0;
    }
    Vec2 pos = getPosition();
    if (_positionType == PositionType::PERCENT) {
        pos = Vec2(parentSize.width * _positionPercent.x, parentSize.height * _positionPercent.y);
    } else if (parentSize.width > 0 && parentSize.height > 0) {
        _positionPercent = Vec2(pos.x / parentSize.width, pos.y / parentSize.height);
    } else {
        _positionPercent = Vec2::ZERO;
    }
    setPosition(pos);
}

// For subclasses whose picture has changed: the widget takes the new picture's size if it follows
// its renderer or unifies sizes, and otherwise keeps its custom size.
void Widget::fitContentSizeToRenderer(const Size& rendererSize) {
    if (_unifySize)
        setContentSize(rendererSize);
    else
        setContentSize(_ignoreSize ? rendererSize : _customSize);
}

void Widget::onSizeChanged() {
    if (_usingLayoutComponent) return;
    // Handles direct widget children only. A child whose own size changes passes it on through its
    // setContentSize, so deeper levels are reached only where needed.
    for (Node* child : getChildren())
        if (auto* w = dynamic_cast<Widget*>(child)) w->updateSizeAndPosition();
}

float Widget::getLeftBoundary() const { return getBoundingBox().origin.x; }

float Widget::getBottomBoundary() const { return getBoundingBox().origin.y; }

float Widget::getRightBoundary() const {
    const Rect r = getBoundingBox();
    return r.origin.x + r.size.width;
}

float Widget::getTopBoundary() const {
    const Rect r = getBoundingBox();
    return r.origin.y + r.size.height;
}

// The anchor point in world coordinates. With an anchor of (0.5, 0.5) and a size of 100 by 40, the
// local point converted is (50, 20).
Vec2 Widget::getWorldPosition() const {
    return convertToWorldSpace(Vec2(_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height));
}

// ---- layout parameters ------------------------------------------------------

void Widget::setLayoutParameter(LayoutParameter* parameter) {
    if (!parameter) return;
    const int type = static_cast<int>(parameter->getLayoutType());
    // Retained before the old one is released: when the same object is set again, releasing first
    // could destroy it.
    parameter->retain();
    auto it = _layoutParameterDictionary.find(type);
    if (it != _layoutParameterDictionary.end()) {
        it->second->release();
        it->second = parameter;
    } else {
        _layoutParameterDictionary.emplace(type, parameter);
    }
    _layoutParameterType = parameter->getLayoutType();
}

LayoutParameter* Widget::getLayoutParameter() const { return getLayoutParameter(_layoutParameterType); }

LayoutParameter* Widget::getLayoutParameter(LayoutParameter::Type type) const {
    auto it = _layoutParameterDictionary.find(static_cast<int>(type));
    return it == _layoutParameterDictionary.end() ? nullptr : it->second;
}

// ---- node -------------------------------------------------------------------

void Widget::onEnter() {
    // Percent values set before the widget had a running parent take effect here, before the base
    // class's onEnter.
    if (!_usingLayoutComponent) updateSizeAndPosition();
    ProtectedNode::onEnter();
}

void Widget::onExit() {
    unscheduleUpdate();
    ProtectedNode::onExit();
}

void Widget::visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!renderer) return;
    if (!_visible) return;
    // Pending refits are done just before drawing. A hidden widget returns earlier and keeps them
    // pending until it is shown.
    adaptRenderers();
    ProtectedNode::visitTree(renderer, parentTransform, parentFlags);
}

void Widget::reapplyColorAndOpacity() {
    setColor(getColor());
    setOpacity(getOpacity());
}

// ---- looks ------------------------------------------------------------------

namespace widget {

// Containers and widgets without a picture of their own pass the look on to
// their children only.
Node* lookRenderer(Widget* w) {
    // A widget that is its own renderer must give null here: calling setGrey on it from setGrey
    // would recurse without end.
    Node* r = w->getVirtualRenderer();
    return (r == w || dynamic_cast<Layout*>(r)) ? nullptr : r;
}

}  // namespace widget

void Widget::setGrey() {
    if (Node* r = widget::lookRenderer(this)) r->setGrey();
    for (Node* child : getChildren()) child->setGrey();
}

void Widget::setDark() {
    if (Node* r = widget::lookRenderer(this)) r->setDark();
    for (Node* child : getChildren()) child->setDark();
}

void Widget::restoreGrey() {
    if (Node* r = widget::lookRenderer(this)) r->restoreGrey();
    for (Node* child : getChildren()) child->restoreGrey();
}

void Widget::restoreDark() {
    if (Node* r = widget::lookRenderer(this)) r->restoreDark();
    for (Node* child : getChildren()) child->restoreDark();
}

GLProgramState* Widget::getNormalGLProgramState(Texture2D* texture) const {
    return GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, texture);
}

GLProgramState* Widget::getGrayGLProgramState(Texture2D* texture) const {
    return GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_GRAYSCALE, texture);
}

// ---- clone ------------------------------------------------------------------

Widget* Widget::clone() {
    Widget* clonedWidget = createCloneInstance();
    if (!clonedWidget) return nullptr;
    clonedWidget->copyProperties(this);
    clonedWidget->copyClonedWidgetChildren(this);
    return clonedWidget;
}

// Must return a new instance of the same kind as this widget, since copySpecialProperties in a
// subclass may depend on it.
Widget* Widget::createCloneInstance() { return Widget::create(); }

void Widget::copySpecialProperties(Widget*) {}

void Widget::copyClonedWidgetChildren(Widget* model) {
    for (Node* child : model->getChildren()) {
        auto* w = dynamic_cast<Widget*>(child);
        // Children that are not widgets are left out of the copy.
        if (!w) continue;
        Widget* copy = w->createCloneInstance();
        if (!copy) continue;
        copy->copyProperties(w);
        copy->copyClonedWidgetChildren(w);
        addChild(copy);
    }
}

void Widget::copyProperties(Widget* model) {
    // Has to come before setBright, because setEnabled overwrites the bright state. A model that
    // is disabled but bright would otherwise lose that combination.
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    setBright(model->isBright());
    setTouchEnabled(model->isTouchEnabled());
    setLocalZOrder(model->getLocalZOrder());
    setTag(model->getTag());
    setName(model->getName());
    setActionTag(model->getActionTag());
    // Set before setContentSize, which reads it. _customSize and the percentages are copied
    // afterwards because setContentSize may overwrite them.
    _ignoreSize = model->_ignoreSize;
    setContentSize(model->_contentSize);
    _customSize = model->_customSize;
    _sizeType = model->getSizeType();
    _sizePercent = model->_sizePercent;
    _positionType = model->_positionType;
    _positionPercent = model->_positionPercent;
    setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    // getScaleX gives the scale without the flip sign, and setFlippedX below adds the sign.
    // Copying the node's raw scale would apply the flip twice.
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    setRotation(model->getRotation());
    setRotationSkewX(model->getRotationSkewX());
    setRotationSkewY(model->getRotationSkewY());
    setFlippedX(model->isFlippedX());
    setFlippedY(model->isFlippedY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    setCascadeColorEnabled(model->isCascadeColorEnabled());
    setCascadeOpacityEnabled(model->isCascadeOpacityEnabled());
    _touchEventCallback = model->_touchEventCallback;
    // The copy calls the same target as the model. The target is not retained, so it must outlive
    // both widgets.
    _touchEventListener = model->_touchEventListener;
    _touchEventSelector = model->_touchEventSelector;
    _clickEventListener = model->_clickEventListener;
    _focused = model->_focused;
    _focusEnabled = model->_focusEnabled;
    _propagateTouchEvents = model->_propagateTouchEvents;
    // The copy gets its own extension data; the action tag stays with the
    // model, so a timeline keeps animating the original only.
    if (Component* data = model->getComponent("ComExtensionData")) {
        if (Component* copy = data->createCopyForClonedWidget()) {
            // An existing component of the same name makes way first, so the copied one takes its
            // place.
            if (getComponent(copy->getName())) removeComponent(copy->getName());
            addComponent(copy);
        }
    }
    // Runs after the shared properties are in place, so a subclass can build on them or override
    // them.
    copySpecialProperties(model);
    // Each parameter is cloned, so later changes to one widget's layout settings do not affect the
    // other.
    for (auto& entry : model->_layoutParameterDictionary) setLayoutParameter(entry.second->clone());
}

// ---- focus ------------------------------------------------------------------

void Widget::setFocused(bool focus) {
    _focused = focus;
    if (focus) {
        _focusedWidget = this;
        if (_focusNavigationController) _focusNavigationController->setFirstFocusedWidget(this);
    }
}

void Widget::onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus) {
    if (widgetLostFocus) widgetLostFocus->setFocused(false);
    if (widgetGetFocus) widgetGetFocus->setFocused(true);
}

// Both widgets' callbacks get the same pair, the gaining one first. With the default callbacks
// onFocusChange runs twice, which is harmless because it only sets the same flags again. The
// EventFocus follows, once the flags are settled.
void Widget::dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus) {
    // The caller may name a widget that does not hold the focus; the recorded holder is then used
    // in its place.
    if (widgetLoseFocus && !widgetLoseFocus->isFocused()) widgetLoseFocus = _focusedWidget;
    if (widgetGetFocus == widgetLoseFocus) return;
    if (widgetGetFocus && widgetGetFocus->focusChangedCallback)
        widgetGetFocus->focusChangedCallback(widgetLoseFocus, widgetGetFocus);
    if (widgetLoseFocus && widgetLoseFocus->focusChangedCallback)
        widgetLoseFocus->focusChangedCallback(widgetLoseFocus, widgetGetFocus);
    EventFocus event(widgetLoseFocus, widgetGetFocus);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void Widget::requestFocus() {
    if (this == _focusedWidget) return;
    dispatchFocusEvent(_focusedWidget, this);
}

Widget* Widget::getCurrentFocusedWidget() { return _focusedWidget; }

// The widget's own callback has first say, and its choice receives the focus at once. Otherwise a
// focused widget passes the search to its parent Layout. If nobody takes it over, the current
// widget is returned and focus stays put.
Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    if (nextFocusedWidgetCallback) {
        if (Widget* next = nextFocusedWidgetCallback(direction)) {
            dispatchFocusEvent(this, next);
            return next;
        }
    }
    auto* currentLayout = dynamic_cast<Layout*>(current);
    if (_focused || currentLayout) {
        if (auto* parent = dynamic_cast<Layout*>(_parent)) return parent->findNextFocusedWidget(direction, current);
        // A container that is its own current widget (a scroll view whose
        // search ends here) would hand the search back to itself for ever.
        if (currentLayout && currentLayout != this) return currentLayout->findNextFocusedWidget(direction, current);
        return current;
    }
    return current;
}

void Widget::enableDpadNavigation(bool enable) {
    if (enable) {
        if (!_focusNavigationController) {
            _focusNavigationController = new FocusNavigationController();
            // Starts from the widget already in focus. Without one, keys are ignored until some
            // widget gains focus.
            if (_focusedWidget) _focusNavigationController->setFirstFocusedWidget(_focusedWidget);
        }
        _focusNavigationController->enableFocusNavigation(true);
    } else {
        // The controller's destructor takes its keyboard listener off the dispatcher. Deleting a
        // null pointer is fine, so disabling twice does no harm.
        delete _focusNavigationController;
        _focusNavigationController = nullptr;
    }
}

// The listener's lambda captures this controller, so it must be removed before the controller's
// memory goes.
Widget::FocusNavigationController::~FocusNavigationController() { removeKeyboardEventListener(); }

void Widget::FocusNavigationController::enableFocusNavigation(bool flag) {
    if (_enableFocusNavigation == flag) return;
    _enableFocusNavigation = flag;
    if (flag)
        addKeyboardEventListener();
    else
        removeKeyboardEventListener();
}

void Widget::FocusNavigationController::addKeyboardEventListener() {
    if (_keyboardListener) return;
    _keyboardListener = EventListenerKeyboard::create();
    // Bound to the key release, so holding a direction key down moves the focus once, when it is
    // let go.
    _keyboardListener->onKeyReleased = [this](EventKeyboard::KeyCode code, Event* event) {
        onKeypadKeyPressed(code, event);
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(_keyboardListener,
                                                                                     _keyboardEventPriority);
}

void Widget::FocusNavigationController::removeKeyboardEventListener() {
    if (!_keyboardListener) return;
    Director::getInstance()->getEventDispatcher()->removeEventListener(_keyboardListener);
    _keyboardListener = nullptr;
}

void Widget::FocusNavigationController::onKeypadKeyPressed(EventKeyboard::KeyCode keyCode, Event*) {
    if (!_enableFocusNavigation || !_firstFocusedWidget) return;
    const int first = static_cast<int>(EventKeyboard::KeyCode::KEY_DPAD_LEFT);
    const int key = static_cast<int>(keyCode);
    // Relies on the four D-pad key codes being consecutive and in the order of FocusDirection:
    // left, right, up, down. For example, first + 2 becomes 2, which is UP.
    if (key < first || key > first + 3) return;
    Widget* next =
        _firstFocusedWidget->findNextFocusedWidget(static_cast<FocusDirection>(key - first), _firstFocusedWidget);
    // A focus callback may have destroyed the focused widget, and this
    // controller with it.
    if (_focusNavigationController != this) return;
    // When the search found no other widget, next is the starting widget again, and the following
    // key starts from the same place.
    _firstFocusedWidget = next;
}

}  // namespace ui
}  // namespace cairn
