/*
 * Keeps a list of invocations per event bit in _dispatchTable and calls them when a subclass
 * reports an event. Adding, removing and sending all split their mask into single bits, so each
 * invocation sits under exactly one bit. The table owns one reference to each invocation, taken
 * when it is added and given back on removal or in the destructor. The colour and rectangle
 * helpers keep no state of their own.
 */
#include "extension/controls/Control.h"

#include <algorithm>
#include <cmath>

#include "director/Director.h"
#include "scene2d/EventDispatcher.h"
#include "core/EventListenerTouch.h"
#include "core/ScriptSupport.h"
#include "core/Touch.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteFrameCache.h"
#include "base/MathBase.h"

namespace cairn {
namespace extension {

Invocation* Invocation::create(Ref* target, Handler action, int controlEvent) {
    auto* inv = new Invocation(target, action, controlEvent);
    inv->autorelease();
    return inv;
}

// A null target or action makes this a no-op. The handler receives the bit it was registered
// under, not the mask that was sent.
void Invocation::invoke(Ref* sender) {
    if (_target && _action) (_target->*_action)(sender, _controlEvent);
}

Sprite* ControlUtils::addSpriteFromFrameName(const char* frameName, Node* target, Vec2 position, Vec2 anchor) {
    if (!frameName || !target) return nullptr;
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) return nullptr;
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    if (!sprite) return nullptr;
    sprite->setPosition(position);
    sprite->setAnchorPoint(anchor);
    target->addChild(sprite);
    return sprite;
}

// (0.2, 0.4, 0.6) has maximum 0.6 and spread 0.4, so v = 0.6, s = 0.667 and, blue being largest, h
// = (4 + (0.2 - 0.4) / 0.4) x 60 = 210. Alpha is dropped.
HSV ControlUtils::hsvFromRgb(RGBA in) {
    HSV out;
    double mn = std::min(std::min(in.r, in.g), in.b);
    double mx = std::max(std::max(in.r, in.g), in.b);
    double delta = mx - mn;
    out.v = mx;
    if (!(mx > 0.0)) {
        out.s = 0.0;
        out.h = -1.0;
        return out;
    }
    out.s = delta / mx;
    // A grey has no hue; 0/0 here would carry a NaN into every later
    // conversion and the hue slider.
    if (delta <= 0.0) {
        out.h = 0.0;
        return out;
    }
    if (in.r >= mx)
        out.h = (in.g - in.b) / delta;
    else if (in.g >= mx)
        out.h = 2.0 + (in.b - in.r) / delta;
    else
        out.h = 4.0 + (in.r - in.g) / delta;
    out.h *= 60.0;
    // Red largest with more blue than green lands below zero: (1, 0, 0.5) gives -30, stored as
    // 330.
    if (out.h < 0.0) out.h += 360.0;
    return out;
}

// Undoes hsvFromRgb: h 210, s 0.667, v 0.6 falls in sector 3 with ff 0.5, so p = 0.2, q = 0.4 and
// the result is (0.2, 0.4, 0.6). Alpha comes back as 1.
RGBA ControlUtils::rgbFromHsv(HSV in) {
    RGBA out;
    out.a = 1;
    if (in.s <= 0.0) {
        // No saturation is a grey of the value, whatever the hue says.
        out.r = out.g = out.b = in.v;
        return out;
    }
    double hh = in.h;
    // A NaN or out-of-range hue would make the sector cast undefined.
    if (!std::isfinite(hh) || hh >= 360.0 || hh < 0.0) hh = 0.0;
    hh /= 60.0;
    // The hue is in [0, 6) by now, so the sector is 0 to 5 and the default case below is sector 5.
    long i = saturatingCast<long>(hh);
    double ff = hh - static_cast<double>(i);
    double p = in.v * (1.0 - in.s);
    double q = in.v * (1.0 - (in.s * ff));
    double t = in.v * (1.0 - (in.s * (1.0 - ff)));
    switch (i) {
        case 0:
            out.r = in.v, out.g = t, out.b = p;
            break;
        case 1:
            out.r = q, out.g = in.v, out.b = p;
            break;
        case 2:
            out.r = p, out.g = in.v, out.b = t;
            break;
        case 3:
            out.r = p, out.g = q, out.b = in.v;
            break;
        case 4:
            out.r = t, out.g = p, out.b = in.v;
            break;
        default:
            out.r = in.v, out.g = p, out.b = q;
            break;
    }
    return out;
}

// An empty rect still counts as a point: (0, 0, 0, 0) joined with (10, 10, 5, 5) gives (0, 0, 15,
// 15).
Rect ControlUtils::rectUnion(const Rect& a, const Rect& b) {
    float x1 = std::min(a.getMinX(), b.getMinX());
    float y1 = std::min(a.getMinY(), b.getMinY());
    float x2 = std::max(a.getMaxX(), b.getMaxX());
    float y2 = std::max(a.getMaxY(), b.getMaxY());
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

Control* Control::create() {
    auto* c = new Control();
    if (c->init()) {
        c->autorelease();
        return c;
    }
    delete c;
    return nullptr;
}

Control::Control() { declareDrawnRect<Control>(DrawnRect::NOTHING); }

Control::~Control() {
    for (auto& entry : _dispatchTable) {
        for (Invocation* inv : *entry.second) inv->release();
        delete entry.second;
    }
}

bool Control::init() {
    if (!Layer::init()) return false;
    _state = State::NORMAL;
    // These setters are virtual, so a subclass's overrides run here, before its own init has
    // continued. ControlButton holds its layout back with _parentInited for this reason.
    setEnabled(true);
    setSelected(false);
    setHighlighted(false);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The lambdas call the virtual handlers, so a subclass gets touches by overriding them and
    // registers no listener itself.
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    _controlListener = listener;
    return true;
}

void Control::setEnabled(bool enabled) {
    _enabled = enabled;
    _state = enabled ? State::NORMAL : State::DISABLED;
    needsLayout();
}

void Control::setSelected(bool selected) {
    _selected = selected;
    needsLayout();
}

void Control::setHighlighted(bool highlighted) {
    _highlighted = highlighted;
    needsLayout();
}

// The reference survives later insertions: a rehash moves only the pointers, and entries stay in
// the table until the destructor, even when their list is empty.
std::vector<Invocation*>& Control::dispatchListForControlEvent(int controlEvent) {
    auto it = _dispatchTable.find(controlEvent);
    if (it != _dispatchTable.end()) return *it->second;
    auto* list = new std::vector<Invocation*>();
    _dispatchTable.emplace(controlEvent, list);
    return *list;
}

void Control::sendActionsForControlEvents(EventType controlEvents) {
    const int mask = static_cast<int>(controlEvents);
    // A handler may drop the last outside reference to this control, and the loop still reads its
    // members afterwards.
    retain();
    for (int i = 0; i < kEventCount; ++i) {
        const int bit = 1 << i;
        if (!(mask & bit)) continue;
        // Handlers may change the list: walk a retained copy.
        std::vector<Invocation*> copy = dispatchListForControlEvent(bit);
        for (Invocation* inv : copy) inv->retain();
        // An invocation removed by an earlier handler still runs in this round; one added for the
        // same bit waits for the next.
        for (Invocation* inv : copy) inv->invoke(this);
        for (Invocation* inv : copy) inv->release();
        if (_scriptType == kScriptTypeLua) {
            if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine()) {
                // Scripts get the whole mask, while C++ handlers get the single bit.
                int value = mask;
                BasicScriptData data(this, &value);
                ScriptEvent event(kControlEvent, &data);
                engine->sendEvent(&event);
            }
        }
    }
    release();
}

// Duplicates are kept: the same pair added twice for a bit is called twice.
void Control::addTargetForControlEvents(Ref* target, Handler action, EventType controlEvents) {
    const int mask = static_cast<int>(controlEvents);
    for (int i = 0; i < kEventCount; ++i) {
        const int bit = 1 << i;
        if (!(mask & bit)) continue;
        Invocation* inv = Invocation::create(target, action, bit);
        // create returns an autoreleased object; this reference is the one the table owns.
        inv->retain();
        dispatchListForControlEvent(bit).push_back(inv);
    }
}

void Control::removeTargetForControlEvents(Ref* target, Handler action, EventType controlEvents) {
    const int mask = static_cast<int>(controlEvents);
    for (int i = 0; i < kEventCount; ++i) {
        const int bit = 1 << i;
        if (mask & bit) removeTargetForControlEvent(target, action, bit);
    }
}

// Null acts as a wildcard: a null target matches every target, a null action every action, and
// both null empty the list.
void Control::removeTargetForControlEvent(Ref* target, Handler action, int controlEvent) {
    std::vector<Invocation*>& list = dispatchListForControlEvent(controlEvent);
    if (!target && !action) {
        std::vector<Invocation*> gone;
        gone.swap(list);
        for (Invocation* inv : gone) inv->release();
        return;
    }
    // Matches are collected first because erasing inside the range loop would invalidate its
    // iterator.
    std::vector<Invocation*> matches;
    for (Invocation* inv : list)
        if ((!target || inv->getTarget() == target) && (!action || inv->getAction() == action)) matches.push_back(inv);
    for (Invocation* inv : matches) {
        auto it = std::find(list.begin(), list.end(), inv);
        if (it == list.end()) continue;
        list.erase(it);
        inv->release();
    }
}

Vec2 Control::getTouchLocation(Touch* touch) {
    if (!touch) return Vec2::ZERO;
    return convertToNodeSpace(touch->getLocation());
}

// The bounding box is in the parent's space, so the touch is converted there and not to this
// node's own space. Edges count as inside; a control without a parent is never hit.
bool Control::isTouchInside(Touch* touch) {
    if (!touch || !getParent()) return false;
    Vec2 p = getParent()->convertToNodeSpace(touch->getLocation());
    Rect box = getBoundingBox();
    return p.x >= box.getMinX() && p.x <= box.getMaxX() && p.y >= box.getMinY() && p.y <= box.getMaxY();
}

// Looks at ancestors only; the caller checks the control's own visibility.
bool Control::hasVisibleParents() const {
    for (const Node* p = getParent(); p; p = p->getParent())
        if (!p->isVisible()) return false;
    return true;
}

void Control::setOpacityModifyRGB(bool value) {
    _opacityModifyRGB = value;
    for (Node* child : getChildren()) child->setOpacityModifyRGB(value);
}

// The base claims no touch; a subclass must return true here to receive the rest of the gesture.
bool Control::onTouchBegan(Touch*, Event*) { return false; }
void Control::onTouchMoved(Touch*, Event*) {}
void Control::onTouchEnded(Touch*, Event*) {}
void Control::onTouchCancelled(Touch*, Event*) {}

}  // namespace extension
}  // namespace cairn
