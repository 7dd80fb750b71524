/*
 * Passes focus changes to a public callback as two widgets, the loser first. The callback is not
 * an init argument, so checkAvailable stays false on a created listener until the owner assigns
 * it.
 */
#include "core/EventListenerFocus.h"

#include <new>

namespace cairn {

const std::string EventListenerFocus::LISTENER_ID = "__cc_focus_event";

EventListenerFocus::~EventListenerFocus() = default;

bool EventListenerFocus::init() {
    auto listener = [this](Event* event) {
        auto* focusEvent = static_cast<EventFocus*>(event);
        if (onFocusChanged) onFocusChanged(focusEvent->_widgetLoseFocus, focusEvent->_widgetGetFocus);
    };
    return EventListener::init(Type::FOCUS, LISTENER_ID, listener);
}

EventListenerFocus* EventListenerFocus::create() {
    auto* ret = new (std::nothrow) EventListenerFocus();
    if (ret && ret->init()) {
        ret->autorelease();
        return ret;
    }
    delete ret;
    return nullptr;
}

bool EventListenerFocus::checkAvailable() { return onFocusChanged != nullptr; }

EventListenerFocus* EventListenerFocus::clone() {
    auto* ret = new (std::nothrow) EventListenerFocus();
    // A fresh init binds the closure to the copy; the callback must then be carried over by hand,
    // since init leaves it empty.
    if (ret && ret->init()) {
        ret->autorelease();
        ret->onFocusChanged = onFocusChanged;
        return ret;
    }
    delete ret;
    return nullptr;
}

}  // namespace cairn
