/*
 * Keeps the cursor's current, previous and start points in view coordinates and converts them
 * through the frame host on request; without a host the view point is returned unchanged.
 */
#include "core/EventMouse.h"

#include "core/FrameHost.h"

namespace cairn {

EventMouse::EventMouse(MouseEventType mouseEventCode)
    : Event(Type::MOUSE),
      _mouseEventType(mouseEventCode),
      _mouseButton(-1),
      _x(0.0f),
      _y(0.0f),
      _scrollX(0.0f),
      _scrollY(0.0f),
      _startPointCaptured(false) {}

void EventMouse::setCursorPosition(float x, float y) {
    _x = x;
    _y = y;
    // Must run before _point changes. Reports of (10, 20) then (13, 24) leave previous and start
    // at (10, 20).
    _prevPoint = _point;
    _point.x = x;
    _point.y = y;
    // Unlike a touch, the previous point is not reset on the first report.
    if (!_startPointCaptured) {
        _startPoint = _point;
        _startPointCaptured = true;
    }
}

Vec2 EventMouse::getLocation() const { return FrameHost::get() ? FrameHost::get()->convertToGL(_point) : _point; }

Vec2 EventMouse::getPreviousLocation() const {
    return FrameHost::get() ? FrameHost::get()->convertToGL(_prevPoint) : _prevPoint;
}

Vec2 EventMouse::getStartLocation() const {
    return FrameHost::get() ? FrameHost::get()->convertToGL(_startPoint) : _startPoint;
}

// Subtracts converted points, so an installed host's conversion decides the axes of the result.
Vec2 EventMouse::getDelta() const { return getLocation() - getPreviousLocation(); }

}  // namespace cairn
