/*
 * Keeps a finger's first, previous and latest points as reported, and converts them through the
 * current FrameHost only when a location is read.
 */
#include "core/Touch.h"

#include "core/FrameHost.h"

namespace cairn {

Touch::Touch() : _id(0), _startPointCaptured(false), _curForce(0.0f), _maxForce(0.0f) {}

// With no FrameHost, the view point is returned unconverted.
Vec2 Touch::getLocation() const { return FrameHost::get() ? FrameHost::get()->convertToGL(_point) : _point; }

Vec2 Touch::getPreviousLocation() const {
    return FrameHost::get() ? FrameHost::get()->convertToGL(_prevPoint) : _prevPoint;
}

Vec2 Touch::getStartLocation() const {
    return FrameHost::get() ? FrameHost::get()->convertToGL(_startPoint) : _startPoint;
}

Vec2 Touch::getDelta() const { return getLocation() - getPreviousLocation(); }

void Touch::setTouchInfo(int id, float x, float y) { setTouchInfo(id, x, y, 0.0f, 0.0f); }

void Touch::setTouchInfo(int id, float x, float y, float force, float maxForce) {
    _id = id;
    // Must come before _point is overwritten: reports at x 10, then 14, leave 10 here.
    _prevPoint = _point;
    _point.x = x;
    _point.y = y;
    _curForce = force;
    _maxForce = maxForce;
    // Latched once per object, so a later call with a different id keeps the old start point.
    if (!_startPointCaptured) {
        _startPoint = _point;
        _startPointCaptured = true;
        // The first report has no earlier point: its delta is zero.
        _prevPoint = _point;
    }
}

}  // namespace cairn
