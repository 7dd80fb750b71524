#pragma once
#include "core/EventCustom.h"
#include "core/EventListener.h"

namespace cairn {

// Receives the custom events whose name is its listener ID.
class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName, const std::function<void(EventCustom*)>& callback);

    bool checkAvailable() override;
    EventListenerCustom* clone() override;

public:
    // Public for the script bindings, which construct and initialise
    // listeners in two steps.
    EventListenerCustom() = default;
    bool init(const ListenerID& listenerId, const std::function<void(EventCustom*)>& callback);

protected:
    std::function<void(EventCustom*)> _onCustomEvent;
};

}  // namespace cairn
