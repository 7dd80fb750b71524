#pragma once
#include "core/EventKeyboard.h"
#include "core/EventListener.h"

namespace cairn {

class EventListenerKeyboard : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerKeyboard* create();

    EventListenerKeyboard* clone() override;
    bool checkAvailable() override;

    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

public:
    // Public for the script bindings, which construct and initialise
    // listeners in two steps.
    EventListenerKeyboard() = default;
    bool init();
};

}  // namespace cairn
