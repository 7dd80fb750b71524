/*
 * Holds the state common to all listener kinds; a listener has type UNKNOWN until a subclass runs
 * init.
 */
#include "core/EventListener.h"

namespace cairn {

EventListener::EventListener()
    : _type(Type::UNKNOWN), _isRegistered(false), _fixedPriority(0), _node(nullptr), _paused(false), _isEnabled(true) {}

EventListener::~EventListener() = default;

bool EventListener::init(Type t, const ListenerID& listenerID, const std::function<void(Event*)>& callback) {
    _onEvent = callback;
    _type = t;
    _listenerID = listenerID;
    _isRegistered = false;
    _paused = false;
    _isEnabled = true;
    return true;
}

// Pure virtual yet defined: subclasses must override it, but may call this body for the default
// test.
bool EventListener::checkAvailable() { return _onEvent != nullptr; }

}  // namespace cairn
