/*
 * Holds an action that forwards scaled frame time to an inner action, and one that shifts its
 * target against a followed node's position. Both keep a counted reference to what they work on
 * and release it in the destructor. Follow derives its limits once, at init, and step then only
 * clamps against them.
 */
#include "actions/ActionSpeedFollow.h"

#include <algorithm>
#include <new>

#include "actions/ActionInterval.h"
#include "base/Log.h"
#include "scene2d/Node.h"
#include "scene2d/SceneHost.h"

namespace cairn {

// ------------------------------------------------------------ Speed

Speed* Speed::create(ActionInterval* action, float speed) {
    // A failed init deletes the object before it is ever autoreleased, so the caller gets either
    // an autoreleased action or null.
    auto* ret = new (std::nothrow) Speed();
    if (ret && ret->initWithAction(action, speed)) return static_cast<Speed*>(ret->autorelease());
    delete ret;
    return nullptr;
}

bool Speed::initWithAction(ActionInterval* action, float speed) {
    if (!action) {
        log("Speed::initWithAction error: action is nullptr!");
        return false;
    }
    // An action that already runs this one would close a loop: step and stop would call each other
    // without end, and the two references would keep both alive.
    if (action->runsAction(this)) {
        log("Speed::initWithAction: refused, the action runs this one");
        return false;
    }
    setInnerAction(action);
    _speed = speed;
    return true;
}

Speed::~Speed() { CC_SAFE_RELEASE(_innerAction); }

void Speed::setInnerAction(ActionInterval* action) {
    // The old action is released before the new one is retained, so without this return, setting
    // the same action again could destroy it in between.
    if (_innerAction == action) return;
    if (action && action->runsAction(this)) {
        log("Speed::setInnerAction: refused, the action runs this one");
        return;
    }
    CC_SAFE_RELEASE(_innerAction);
    _innerAction = action;
    CC_SAFE_RETAIN(_innerAction);
}

// Walks down the chain of inner actions, which is what lets the checks above find a loop several
// levels deep.
bool Speed::runsAction(const Action* action) const {
    return action == this || (_innerAction && _innerAction->runsAction(action));
}

Speed* Speed::clone() const { return _innerAction ? Speed::create(_innerAction->clone(), _speed) : nullptr; }

// An inner action with no reverse returns null; initWithAction then refuses it, and the result
// here is null too.
Speed* Speed::reverse() const { return _innerAction ? Speed::create(_innerAction->reverse(), _speed) : nullptr; }

void Speed::startWithTarget(Node* target) {
    if (!target || !_innerAction) {
        log("Speed::startWithTarget error: target(%p) or _innerAction(%p) is nullptr!", static_cast<void*>(target),
            static_cast<void*>(_innerAction));
        return;
    }
    Action::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void Speed::stop() {
    if (_innerAction) _innerAction->stop();
    Action::stop();
}

void Speed::step(float dt) {
    // At speed 2 a frame of 0.016 reaches the inner action as 0.032; at speed 0 the inner action
    // still steps, but no time passes for it.
    if (_innerAction) _innerAction->step(dt * _speed);
}

// Without an inner action there is nothing left to run.
bool Speed::isDone() const { return !_innerAction || _innerAction->isDone(); }

// ------------------------------------------------------------ Follow

Follow::~Follow() { CC_SAFE_RELEASE(_followedNode); }

Follow* Follow::create(Node* followedNode, const Rect& rect) { return createWithOffset(followedNode, 0, 0, rect); }

Follow* Follow::createWithOffset(Node* followedNode, float xOffset, float yOffset, const Rect& rect) {
    auto* ret = new (std::nothrow) Follow();
    if (ret && ret->initWithTargetAndOffset(followedNode, xOffset, yOffset, rect))
        return static_cast<Follow*>(ret->autorelease());
    delete ret;
    return nullptr;
}

bool Follow::initWithTarget(Node* followedNode, const Rect& rect) {
    return initWithTargetAndOffset(followedNode, 0, 0, rect);
}

bool Follow::initWithTargetAndOffset(Node* followedNode, float xOffset, float yOffset, const Rect& rect) {
    if (!followedNode) {
        log("Follow::initWithTarget error: followedNode is nullptr!");
        return false;
    }
    safeAssign(_followedNode, followedNode);
    _worldRect = rect;
    _offsetX = xOffset;
    _offsetY = yOffset;
    _boundaryFullyCovered = false;
    // A zero rectangle stands for no limits, so the target then follows freely.
    _boundarySet = !rect.equals(Rect::ZERO);

    SceneHost* host = SceneHost::get();
    const Size win = host ? host->getWinSize() : Size::ZERO;
    _fullScreenSize = Vec2(win.width, win.height);
    // The offset is folded into the screen middle: an 800 x 600 window with an x offset of 50
    // holds the followed node at (450, 300).
    _halfScreenSize = Vec2(_fullScreenSize.x * 0.5f + xOffset, _fullScreenSize.y * 0.5f + yOffset);

    if (_boundarySet) {
        // These are limits on the target's position, not the followed node's. A world from 0 to
        // 2000 in an 800 wide window lets x run from -1200 to 0, so neither world edge comes
        // inside the window.
        _leftBoundary = -((rect.origin.x + rect.size.width) - _fullScreenSize.x);
        _rightBoundary = -rect.origin.x;
        _topBoundary = -rect.origin.y;
        _bottomBoundary = -((rect.origin.y + rect.size.height) - _fullScreenSize.y);
        // A world smaller than the window turns the limits round, so both become their mean: 400
        // wide in 800 gives 400 and 0, hence 200, which centres it.
        if (_rightBoundary < _leftBoundary) _rightBoundary = _leftBoundary = (_leftBoundary + _rightBoundary) / 2;
        if (_topBoundary < _bottomBoundary) _topBoundary = _bottomBoundary = (_topBoundary + _bottomBoundary) / 2;
        if (_topBoundary == _bottomBoundary && _leftBoundary == _rightBoundary) _boundaryFullyCovered = true;
    }
    return true;
}

// Passes on the raw offset and rectangle, so the limits are worked out again from the window size
// at the time of cloning.
Follow* Follow::clone() const {
    return _followedNode ? createWithOffset(_followedNode, _offsetX, _offsetY, _worldRect) : nullptr;
}

namespace follow {
// Takes its two bounds in either order.
float clampBetween(float value, float a, float b) {
    const float lo = std::min(a, b);
    const float hi = std::max(a, b);
    return value < lo ? lo : (value > hi ? hi : value);
}
}  // namespace follow

void Follow::step(float) {
    if (!_target || !_followedNode) return;
    const Vec2& followed = _followedNode->getPosition();
    // Moves the target opposite to the followed node: at x = 1000 with the middle at 400, the
    // target goes to -600, and a child at 1000 shows at 400.
    const Vec2 p(_halfScreenSize.x - followed.x, _halfScreenSize.y - followed.y);
    if (!_boundarySet) {
        _target->setPosition(p);
        return;
    }
    if (_boundaryFullyCovered) return;
    _target->setPosition(Vec2(follow::clampBetween(p.x, _leftBoundary, _rightBoundary),
                              follow::clampBetween(p.y, _bottomBoundary, _topBoundary)));
}

bool Follow::isDone() const { return !_followedNode || !_followedNode->isRunning(); }

void Follow::stop() { Action::stop(); }

}  // namespace cairn
