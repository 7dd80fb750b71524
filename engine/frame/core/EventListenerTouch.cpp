/*
 * Builds the two touch listener kinds, one taking touches singly and one taking them as a list.
 * Neither gives the base a general callback, so touches are delivered through the public callback
 * members. Both kinds follow the same path: create or clone allocates, runs init to set the type
 * and listener ID, and returns an autoreleased object, or null on failure.
 */
#include "core/EventListenerTouch.h"

#include <new>

namespace cairn {

const std::string EventListenerTouchOneByOne::LISTENER_ID = "__cc_touch_one_by_one";
const std::string EventListenerTouchAllAtOnce::LISTENER_ID = "__cc_touch_all_at_once";

EventListenerTouchOneByOne::EventListenerTouchOneByOne() : _needSwallow(false) {}

EventListenerTouchOneByOne::~EventListenerTouchOneByOne() = default;

bool EventListenerTouchOneByOne::init() {
    // The dispatcher calls the touch callbacks itself: no general callback.
    return EventListener::init(Type::TOUCH_ONE_BY_ONE, LISTENER_ID, nullptr);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* ret = new (std::nothrow) EventListenerTouchOneByOne();
    if (ret && ret->init()) {
        ret->autorelease();
        return ret;
    }
    delete ret;
    return nullptr;
}

// Only onTouchBegan is required: it is what claims a touch, and without a claim the other
// callbacks have nothing to receive.
bool EventListenerTouchOneByOne::checkAvailable() { return onTouchBegan != nullptr; }

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() {
    auto* ret = new (std::nothrow) EventListenerTouchOneByOne();
    if (!ret || !ret->init()) {
        delete ret;
        return nullptr;
    }
    ret->autorelease();
    ret->onTouchBegan = onTouchBegan;
    ret->onTouchMoved = onTouchMoved;
    ret->onTouchEnded = onTouchEnded;
    ret->onTouchCancelled = onTouchCancelled;
    // The claims are copied as they stand, so a touch already claimed by the original counts as
    // claimed by the copy too.
    ret->_claimedTouches = _claimedTouches;
    ret->_needSwallow = _needSwallow;
    return ret;
}

EventListenerTouchAllAtOnce::EventListenerTouchAllAtOnce() = default;

EventListenerTouchAllAtOnce::~EventListenerTouchAllAtOnce() = default;

bool EventListenerTouchAllAtOnce::init() { return EventListener::init(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID, nullptr); }

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* ret = new (std::nothrow) EventListenerTouchAllAtOnce();
    if (ret && ret->init()) {
        ret->autorelease();
        return ret;
    }
    delete ret;
    return nullptr;
}

// Unlike the one-by-one kind there is no claim to win first, so any single callback makes the
// listener usable.
bool EventListenerTouchAllAtOnce::checkAvailable() {
    return onTouchesBegan != nullptr || onTouchesMoved != nullptr || onTouchesEnded != nullptr ||
           onTouchesCancelled != nullptr;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() {
    auto* ret = new (std::nothrow) EventListenerTouchAllAtOnce();
    if (!ret || !ret->init()) {
        delete ret;
        return nullptr;
    }
    ret->autorelease();
    ret->onTouchesBegan = onTouchesBegan;
    ret->onTouchesMoved = onTouchesMoved;
    ret->onTouchesEnded = onTouchesEnded;
    ret->onTouchesCancelled = onTouchesCancelled;
    return ret;
}

}  // namespace cairn
