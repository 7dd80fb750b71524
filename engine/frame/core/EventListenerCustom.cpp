/*
 * Adapts a typed custom-event callback to the general listener, using the event name itself as the
 * listener ID. Both create and clone go through init, and hand back an autoreleased object or
 * null.
 */
#include "core/EventListenerCustom.h"

#include <new>

namespace cairn {

bool EventListenerCustom::init(const ListenerID& listenerId, const std::function<void(EventCustom*)>& callback) {
    _onCustomEvent = callback;
    // Captures this, not the callback, so each listener needs its own init: a copied closure would
    // call the original's member.
    auto listener = [this](Event* event) {
        if (_onCustomEvent) _onCustomEvent(static_cast<EventCustom*>(event));
    };
    return EventListener::init(Type::CUSTOM, listenerId, listener);
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
    auto* ret = new (std::nothrow) EventListenerCustom();
    if (ret && ret->init(eventName, callback)) {
        ret->autorelease();
        return ret;
    }
    delete ret;
    return nullptr;
}

bool EventListenerCustom::checkAvailable() { return EventListener::checkAvailable() && _onCustomEvent != nullptr; }

EventListenerCustom* EventListenerCustom::clone() {
    auto* ret = new (std::nothrow) EventListenerCustom();
    if (ret && ret->init(_listenerID, _onCustomEvent)) {
        ret->autorelease();
        return ret;
    }
    delete ret;
    return nullptr;
}

}  // namespace cairn
