/*
 * Holds one mouse event: its type, button, scroll amounts and cursor points. Each cursor report
 * shifts the current point into the previous one, so getDelta spans the last two reports made to
 * the same object.
 */
#pragma once
#include "base/Vec2.h"
#include "core/Event.h"

namespace cairn {

// A mouse event as the scripts build it; points are in view coordinates.
class EventMouse : public Event {
public:
    enum class MouseEventType {
        MOUSE_NONE = 0,
        MOUSE_DOWN = 1,
        MOUSE_UP = 2,
        MOUSE_MOVE = 3,
        MOUSE_SCROLL = 4,
    };

    explicit EventMouse(MouseEventType mouseEventCode);

    void setScrollData(float scrollX, float scrollY) {
        _scrollX = scrollX;
        _scrollY = scrollY;
    }
    float getScrollX() const { return _scrollX; }
    float getScrollY() const { return _scrollY; }

    void setCursorPosition(float x, float y);
    // After setCursorPosition, the same value as the x of getLocationInView.
    float getCursorX() const { return _x; }
    float getCursorY() const { return _y; }

    // -1 means no button.
    void setMouseButton(int button) { _mouseButton = button; }
    int getMouseButton() const { return _mouseButton; }

    // Converted to GL coordinates through the Director.
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    Vec2 getDelta() const;

    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }

private:
    MouseEventType _mouseEventType;
    int _mouseButton;
    float _x;
    float _y;
    float _scrollX;
    float _scrollY;
    // Set by the first setCursorPosition and never cleared, so the start point stays fixed for the
    // object's life.
    bool _startPointCaptured;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;

    // The event type has no getter; friendship lets the listener read it.
    friend class EventListenerMouse;
};

}  // namespace cairn
