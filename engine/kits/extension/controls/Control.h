#pragma once
// The base of the extension controls: enabled/selected/highlighted flags, a
// state, its own one-by-one touch listener, and per event bit a list of
// (target, handler) invocations. Subclasses decide when an event happens and
// call sendActionsForControlEvents.
//
// Contracts:
// - Targets are weak: a target removes its handlers or outlives the control.
// - A handler may add or remove invocations (its own too) while an event is
//   dispatched: the walk goes over a retained copy of the list.
// - A Lua-scripted control also raises one control script event per set bit.
#include <unordered_map>
#include <vector>

#include "base/Geometry.h"
#include "base/Types.h"
#include "scene2d/Layer.h"

namespace cairn {

class Touch;
class Event;
class EventListenerTouchOneByOne;
class Sprite;

namespace extension {

class Control;

// Handler of a control event: (sender, the single event bit).
typedef void (Ref::*Handler)(Ref*, int);
#define cccontrol_selector(_SELECTOR) static_cast<cairn::extension::Handler>(&_SELECTOR)

class Invocation : public Ref {
public:
    static Invocation* create(Ref* target, Handler action, int controlEvent);
    Invocation(Ref* target, Handler action, int controlEvent)
        : _action(action), _target(target), _controlEvent(controlEvent) {}

    void invoke(Ref* sender);

    virtual Handler getAction() const { return _action; }
    virtual Ref* getTarget() const { return _target; }
    virtual int getControlEvent() const { return _controlEvent; }

private:
    Handler _action;
    Ref* _target;
    int _controlEvent;
};

struct HSV {
    double h = 0, s = 0, v = 0;
};
struct RGBA {
    double r = 0, g = 0, b = 0, a = 0;
};

class ControlUtils {
public:
    // Null (and nothing added) when the frame is not in the frame cache.
    static Sprite* addSpriteFromFrameName(const char* frameName, Node* target, Vec2 position, Vec2 anchor);
    // A grey (no spread between components) has hue 0, black hue -1.
    static HSV hsvFromRgb(RGBA value);
    static RGBA rgbFromHsv(HSV value);
    static Rect rectUnion(const Rect& a, const Rect& b);
};

class Control : public Layer {
public:
    enum class EventType : int {
        TOUCH_DOWN = 1 << 0,
        DRAG_INSIDE = 1 << 1,
        DRAG_OUTSIDE = 1 << 2,
        DRAG_ENTER = 1 << 3,
        DRAG_EXIT = 1 << 4,
        TOUCH_UP_INSIDE = 1 << 5,
        TOUCH_UP_OUTSIDE = 1 << 6,
        TOUCH_CANCEL = 1 << 7,
        VALUE_CHANGED = 1 << 8,
    };
    enum class State : int { NORMAL = 1, HIGHLIGHTED = 2, DISABLED = 4 };
    static constexpr int kEventCount = 9;

    static Control* create();
    Control();
    ~Control() override;
    bool init() override;

    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const { return _enabled; }
    virtual void setSelected(bool selected);
    virtual bool isSelected() const { return _selected; }
    virtual void setHighlighted(bool highlighted);
    virtual bool isHighlighted() const { return _highlighted; }
    virtual void needsLayout() {}
    virtual void sendActionsForControlEvents(EventType controlEvents);
    virtual void addTargetForControlEvents(Ref* target, Handler action, EventType controlEvents);
    virtual void removeTargetForControlEvents(Ref* target, Handler action, EventType controlEvents);
    virtual Vec2 getTouchLocation(Touch* touch);
    virtual bool isTouchInside(Touch* touch);
    virtual State getState() const { return _state; }

    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    bool hasVisibleParents() const;
    // The (possibly empty) list of one event bit; created on first use.
    std::vector<Invocation*>& dispatchListForControlEvent(int controlEvent);

    // Int masks for callers that combine bits.
    void sendActionsForControlEvents(int mask) { sendActionsForControlEvents(static_cast<EventType>(mask)); }
    void addTargetForControlEvents(Ref* target, Handler action, int mask) {
        addTargetForControlEvents(target, action, static_cast<EventType>(mask));
    }
    void removeTargetForControlEvents(Ref* target, Handler action, int mask) {
        removeTargetForControlEvents(target, action, static_cast<EventType>(mask));
    }

protected:
    void removeTargetForControlEvent(Ref* target, Handler action, int controlEvent);

    bool _enabled = false;
    bool _selected = false;
    bool _highlighted = false;
    std::unordered_map<int, std::vector<Invocation*>*> _dispatchTable;
    bool _opacityModifyRGB = false;
    State _state = State::NORMAL;
    EventListenerTouchOneByOne* _controlListener = nullptr;
};

inline int operator|(Control::EventType a, Control::EventType b) { return static_cast<int>(a) | static_cast<int>(b); }

}  // namespace extension
}  // namespace cairn
