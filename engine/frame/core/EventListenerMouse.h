#pragma once
#include "core/EventListener.h"
#include "core/EventMouse.h"

namespace cairn {

class EventListenerMouse : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerMouse* create();

    EventListenerMouse* clone() override;
    bool checkAvailable() override;

    std::function<void(EventMouse*)> onMouseDown;
    std::function<void(EventMouse*)> onMouseUp;
    std::function<void(EventMouse*)> onMouseMove;
    std::function<void(EventMouse*)> onMouseScroll;

public:
    // Public for the script bindings, which construct and initialise
    // listeners in two steps.
    EventListenerMouse() = default;
    bool init();
};

}  // namespace cairn
