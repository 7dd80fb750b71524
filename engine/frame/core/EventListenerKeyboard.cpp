/*
 * Splits keyboard events into press and release callbacks by the event's pressed flag, and passes
 * on the key code with the event. Both callbacks are public members filled in after create.
 */
#include "core/EventListenerKeyboard.h"

#include <new>

namespace cairn {

const std::string EventListenerKeyboard::LISTENER_ID = "__cc_keyboard";

bool EventListenerKeyboard::init() {
    auto listener = [this](Event* event) {
        auto* keyboardEvent = static_cast<EventKeyboard*>(event);
        if (keyboardEvent->_isPressed) {
            if (onKeyPressed) onKeyPressed(keyboardEvent->_keyCode, event);
        } else {
            if (onKeyReleased) onKeyReleased(keyboardEvent->_keyCode, event);
        }
    };
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, listener);
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* ret = new (std::nothrow) EventListenerKeyboard();
    if (ret && ret->init()) {
        ret->autorelease();
        return ret;
    }
    delete ret;
    return nullptr;
}

// One callback is enough: init's closure tests the one it needs, so a press with only
// onKeyReleased set does nothing.
bool EventListenerKeyboard::checkAvailable() { return onKeyPressed != nullptr || onKeyReleased != nullptr; }

EventListenerKeyboard* EventListenerKeyboard::clone() {
    auto* ret = new (std::nothrow) EventListenerKeyboard();
    // Deleting a null ret does nothing, so both failures share this exit.
    if (!ret || !ret->init()) {
        delete ret;
        return nullptr;
    }
    ret->autorelease();
    ret->onKeyPressed = onKeyPressed;
    ret->onKeyReleased = onKeyReleased;
    return ret;
}

}  // namespace cairn
