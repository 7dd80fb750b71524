/*
 * Adapts the general event callback to one that takes an acceleration sample. Both create and
 * clone go through init, which installs a wrapper that unpacks the event.
 */
#include "core/EventListenerAcceleration.h"

#include <new>

namespace cairn {

const std::string EventListenerAcceleration::LISTENER_ID = "__cc_acceleration";

EventListenerAcceleration::~EventListenerAcceleration() = default;

bool EventListenerAcceleration::init(const std::function<void(Acceleration*, Event*)>& callback) {
    // Captures this and reads onAccelerationEvent at delivery time, so assigning that member after
    // the base init, as below, still takes effect.
    auto listener = [this](Event* event) {
        auto* accEvent = static_cast<EventAcceleration*>(event);
        // A listener made with an empty callback still registers; it then
        // simply receives nothing.
        if (onAccelerationEvent) onAccelerationEvent(&accEvent->_acc, event);
    };
    if (!EventListener::init(Type::ACCELERATION, LISTENER_ID, listener)) return false;
    onAccelerationEvent = callback;
    return true;
}

EventListenerAcceleration* EventListenerAcceleration::create(
    const std::function<void(Acceleration*, Event*)>& callback) {
    auto* ret = new (std::nothrow) EventListenerAcceleration();
    if (ret && ret->init(callback)) {
        ret->autorelease();
        return ret;
    }
    // Reached with null when allocation failed, which delete accepts.
    delete ret;
    return nullptr;
}

bool EventListenerAcceleration::checkAvailable() { return true; }

// Passes the user callback through init rather than copying _onEvent, whose captured pointer would
// still lead to the source listener.
EventListenerAcceleration* EventListenerAcceleration::clone() {
    auto* ret = new (std::nothrow) EventListenerAcceleration();
    if (ret && ret->init(onAccelerationEvent)) {
        ret->autorelease();
        return ret;
    }
    delete ret;
    return nullptr;
}

}  // namespace cairn
